// Keyboard filters for fields that take only some characters: typed characters outside the
// field's alphabet, the copy, cut and paste keys, the middle-button paste, drops and the context
// menu are all swallowed, so nothing outside the alphabet can get in by any usual way. Backspace,
// Delete and the caret keys still work.
#pragma once

class QLineEdit;

namespace quorvane {

// The nickname alphabet: letters, digits and ( ) * - [ ] _ { }.
void restrictToNicknameAlphabet(QLineEdit* field, int maxLength);
// Digits only.
void restrictToDigits(QLineEdit* field, int maxLength);

}  // namespace quorvane
