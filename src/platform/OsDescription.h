// The operating-system text a person shows in a room's "Operating System" column: product name,
// word size and service-pack text joined by single spaces. The service-pack text is usually
// empty, so the text usually ends with a space; members and hosts compare and show it as sent.
#pragma once

#include <QString>

namespace quorvane::platform {

// What Windows reports about itself, as far as the product name depends on it.
struct WindowsVersion {
    enum class Platform { Win32s, Windows9x, NT, Other };
    Platform platform = Platform::Other;
    int major = 0;
    int minor = 0;
    QString servicePack;
};

// The product name Windows versions are known by ("Windows 10", "Windows 98 SE", ...).
QString windowsProductName(const WindowsVersion& version);

// The PRETTY_NAME of an os-release file's text, unquoted; empty when it has none.
QString osReleasePrettyName(const QString& osReleaseText);

class OsDescription {
  public:
    // Product name, then "64 bit" on a 64-bit system and "32 Bit" otherwise (the capitals
    // differ on purpose: peers have always shown them so), then the service-pack text. The
    // text travels inside "~" and "," separated lines, so those and characters above 127
    // become "?".
    OsDescription(const QString& productName, bool sixtyFourBitSystem, const QString& servicePack);

    // This machine's description.
    static OsDescription ofThisMachine();

    const QString& text() const { return m_text; }

  private:
    QString m_text;
};

}  // namespace quorvane::platform
