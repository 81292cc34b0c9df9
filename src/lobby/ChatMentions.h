// Where chat names the player: the log marks it, and a notification can tell of it. A nickname
// counts as a word of its own in any letter case ("hi Bob!" names "bob", "bobby" does not).
#pragma once

#include "lobby/WebLink.h"

#include <QString>
#include <QVector>

namespace quorvane {

QVector<TextSpan> mentionsIn(const QString& text, const QString& nickname);

// In a chat line as the logs show it ("sender: text"), where someone else names the player;
// nothing in the player's own lines or in lines without a sender.
QVector<TextSpan> mentionsInOthersLine(const QString& line, const QString& myNickname);

}  // namespace quorvane
