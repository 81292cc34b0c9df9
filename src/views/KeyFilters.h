// Keyboard filters for fields that take only some characters: typed characters outside the
// field's alphabet, the copy, cut and paste keys, the middle-button paste, drops and the context
// menu are all swallowed, so nothing outside the alphabet can get in by any usual way. Backspace,
// Delete and the caret keys still work.
#pragma once

#include <functional>

class QComboBox;
class QLineEdit;

namespace quorvane {

// The nickname alphabet: letters, digits and ( ) * - [ ] _ { }. A dropped character is named
// in a tip at the caret, and the field's tooltip says what it takes.
void restrictToNicknameAlphabet(QLineEdit* field, int maxLength);
// Digits only.
void restrictToDigits(QLineEdit* field, int maxLength);
// The room name and password alphabet: letters, digits, space and ( ) - . / : @ [ \ ] _ { }.
void restrictToRoomNameAlphabet(QLineEdit* field, int maxLength);

// A list whose value can only be picked from its entries: typed characters are dropped, in the
// list and in its open drop-down, so typing never jumps to an entry. Caret keys still work.
void refuseTyping(QComboBox* list);

// Enter (either key) in the field calls send and goes no further.
void sendOnEnter(QLineEdit* field, std::function<void()> send);

}  // namespace quorvane
