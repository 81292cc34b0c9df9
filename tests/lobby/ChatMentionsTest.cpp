// Where chat names the player: whole words in any letter case, and never in his own lines.
#include "lobby/ChatMentions.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(ChatMentionsTest, OthersNamingThePlayerAsAWordAreFoundAndNothingElse) {
    struct Case {
        const char* line;
        QVector<qsizetype> starts;  // where each mention of "Bob" starts
    };
    const Case cases[] = {
        {"Ann: hi Bob!", {8}},
        {"Ann: bob, BOB and bob_", {5, 10}},  // any case; "bob_" is another word
        {"Ann: bobby and abob", {}},
        {"Bob: I am Bob", {}},  // his own line
        {"Bobby: Bob?", {7}},   // someone else whose name begins like his
        {"no sender names Bob", {}},
        {"Ann: ", {}},
    };
    for (const Case& c : cases) {
        QVector<qsizetype> starts;
        for (const TextSpan& span : mentionsInOthersLine(QString::fromLatin1(c.line), "Bob")) {
            EXPECT_EQ(span.length, 3) << c.line;
            starts.append(span.start);
        }
        EXPECT_EQ(starts, c.starts) << c.line;
    }
    EXPECT_TRUE(mentionsInOthersLine("Ann: hi Bob", QString()).isEmpty());
}

}  // namespace
}  // namespace quorvane
