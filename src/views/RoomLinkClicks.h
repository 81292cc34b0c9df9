// Room links in a log: a "quorvex://" link in chat is underlined, the pointer becomes a hand
// over it, and a click opens it. Where myNickname is given, someone else's chat naming the
// player is marked too. The log stays plain text: both are found in the text as it stands, so
// a chat line can never bring markup of its own.
#pragma once

#include <QString>

#include <functional>

class QPlainTextEdit;

namespace quorvane {

void makeRoomLinksClickable(QPlainTextEdit* log, std::function<void(const QString& link)> open,
                            std::function<QString()> myNickname = {});

// The log's context menu gains "Copy room link", which puts the link made by `link` on the
// clipboard (nothing when it is empty).
void addCopyRoomLinkEntry(QPlainTextEdit* log, std::function<QString()> link);

}  // namespace quorvane
