// Character classes of the plain ASCII alphabet. Texts from peers and links are checked against
// them rather than QChar's Unicode classes, which would let any script's letters and digits in.
#pragma once

#include <QChar>
#include <QStringView>

namespace quorvane {

inline bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

inline bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline bool isAsciiLetterOrDigit(QChar c) {
    return isAsciiLetter(c) || isAsciiDigit(c);
}

// An alphabet of the ASCII letters and digits and the given signs, as the fields players type
// into keep to.
inline bool isAsciiLetterDigitOrSign(QChar c, QStringView signs) {
    return isAsciiLetterOrDigit(c) || signs.contains(c);
}

}  // namespace quorvane
