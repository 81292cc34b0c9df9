// What may be typed into the nickname and port fields. The nickname alphabet leaves out the
// blank, "~" and ",": they separate the fields of the master server's messages, so a nickname
// holding one would split the lines it travels in.
#pragma once

#include <QChar>
#include <QString>

namespace quorvane {

// Letters A-Z and a-z, digits and ( ) * - [ ] _ { }.
bool isNicknameCharacter(QChar character);
bool isPortCharacter(QChar character);

// A nickname of fewer than two characters is stored as "NoNick".
QString nicknameToStore(const QString& nickname);

}  // namespace quorvane
