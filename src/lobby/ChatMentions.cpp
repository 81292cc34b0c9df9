/*
 * Finds where a chat text names a nickname, as spans of start and length. mentionsIn searches
 * without regard to case and keeps a hit only when the characters on both sides are not letters,
 * digits or "_". mentionsInOthersLine cuts the "sender: " prefix off, searches only the text after
 * it, and moves the spans back to positions in the whole line.
 */
#include "lobby/ChatMentions.h"

namespace quorvane {

namespace {

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

}  // namespace

QVector<TextSpan> mentionsIn(const QString& text, const QString& nickname) {
    QVector<TextSpan> spans;
    if (nickname.isEmpty()) {
        return spans;
    }
    // Searching again from at + 1 rather than from end still finds a hit that starts inside a
    // rejected one.
    for (qsizetype at = text.indexOf(nickname, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(nickname, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + nickname.size();
        const bool startsWord = at == 0 || !isWordCharacter(text[at - 1]);
        const bool endsWord = end == text.size() || !isWordCharacter(text[end]);
        if (startsWord && endsWord) {
            spans.append({at, nickname.size()});
        }
    }
    return spans;
}

QVector<TextSpan> mentionsInOthersLine(const QString& line, const QString& myNickname) {
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    // A colon at 0 means an empty sender. The sender is compared with the nickname exactly, letter
    // case included.
    if (colon <= 0 || line.left(colon) == myNickname) {
        return {};
    }
    QVector<TextSpan> spans = mentionsIn(line.mid(colon + 2), myNickname);
    // For "al: hi bob" the colon is at 2, so a hit at 3 in "hi bob" becomes 7 in the line.
    for (TextSpan& span : spans) {
        span.start += colon + 2;
    }
    return spans;
}

}  // namespace quorvane
