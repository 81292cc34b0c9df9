/*
 * Checks that isRoomNameCharacter accepts exactly the expected characters among the first 0x200
 * code points, by collecting every accepted one and comparing the result as a single string.
 */
#include "room/RoomNameAlphabet.h"

#include "support/TestSupport.h"

namespace quorvane {
namespace {

TEST(RoomNameAlphabetTest, AcceptsExactlyTheRoomNameCharacters) {
    QString accepted;
    for (char16_t code = 0; code < 0x200; ++code) {
        if (isRoomNameCharacter(QChar(code))) {
            accepted += QChar(code);
        }
    }
    // Characters are gathered in ascending code-point order, so this expected string must stay
    // sorted that way.
    EXPECT_EQ(accepted, QStringLiteral("\b ()-./0123456789:@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]_"
                                       "abcdefghijklmnopqrstuvwxyz{}"));
}

}  // namespace
}  // namespace quorvane
