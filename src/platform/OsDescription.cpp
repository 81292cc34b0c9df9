/*
 * Builds the operating-system text this machine reports: a product name, a word size and a
 * service-pack text. On Windows the name comes from the version numbers through a table lookup.
 * Elsewhere it comes from the PRETTY_NAME of an os-release file, with the kernel type as the last
 * fallback. The constructor joins the parts and replaces characters that would break the comma-
 * and tilde-separated lines the text travels in.
 */
#include "platform/OsDescription.h"

#include <QFile>
#include <QOperatingSystemVersion>
#include <QStringList>
#include <QSysInfo>

namespace quorvane::platform {

namespace {

// Gives a null QChar for texts shorter than two characters, so a short service-pack text matches
// none of the letters.
QChar secondCharacter(const QString& text) {
    return text.size() >= 2 ? text.at(1) : QChar();
}

// Windows 95 becomes OSR2 when the service-pack text's second character is 'C' or 'B', and 98
// becomes SE when it is 'A'; any other 4.x minor gives an empty name.
QString windows9xProductName(int major, int minor, const QString& servicePack) {
    if (major == 4 && minor == 0) {
        const QChar letter = secondCharacter(servicePack);
        return letter == u'C' || letter == u'B' ? QStringLiteral("Windows 95 OSR2")
                                                : QStringLiteral("Windows 95");
    }
    if (major == 4 && minor == 10) {
        return secondCharacter(servicePack) == u'A' ? QStringLiteral("Windows 98 SE")
                                                    : QStringLiteral("Windows 98");
    }
    if (major == 4 && minor == 90) {
        return QStringLiteral("Windows Millenium");
    }
    return {};
}

QString windowsNtProductName(int major, int minor) {
    struct Known {
        int major;
        int minor;
        const char* name;
    };
    static constexpr Known kKnown[] = {
        {10, 0, "Windows 10"}, {6, 3, "Windows 8.1"},   {6, 2, "Windows 8"},
        {6, 1, "Windows 7"},   {6, 0, "Windows Vista"}, {5, 2, "Windows Server 2003"},
        {5, 1, "Windows XP"},  {5, 0, "Windows 2000"},
    };
    // Only an exact major and minor match counts: 6.4 finds nothing here and, being above 4, ends
    // empty.
    for (const Known& known : kKnown) {
        if (known.major == major && known.minor == minor) {
            return QString::fromLatin1(known.name);
        }
    }
    if (major == 4) {
        return QStringLiteral("Windows NT 4.x");
    }
    // Any major below 4, including 0, counts as NT 3.x.
    if (major < 4) {
        return QStringLiteral("Windows NT 3.x");
    }
    return {};
}

// Strips matching outer quotes. Inside double quotes a backslash keeps the next character
// literally, so "a\"b" gives a"b, and a trailing lone backslash stays. Single-quoted text keeps
// its inside as is.
QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        const QChar quote = value.front();
        value = value.mid(1, value.size() - 2);
        if (quote == u'"') {
            QString plain;
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value.at(i) == u'\\' && i + 1 < value.size()) {
                    ++i;
                }
                plain.append(value.at(i));
            }
            return plain;
        }
    }
    return value;
}

#ifndef Q_OS_WIN
// Reads at most 64 KiB; a file that will not open gives an empty text, which has no PRETTY_NAME.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.read(64 * 1024));
}
#endif

}  // namespace

QString windowsProductName(const WindowsVersion& version) {
    QString name;
    switch (version.platform) {
        case WindowsVersion::Platform::Win32s:
            name = QStringLiteral("Windows 32S");
            break;
        case WindowsVersion::Platform::Windows9x:
            name = windows9xProductName(version.major, version.minor, version.servicePack);
            break;
        case WindowsVersion::Platform::NT:
            name = windowsNtProductName(version.major, version.minor);
            break;
        case WindowsVersion::Platform::Other:
            break;
    }
    // Apart from Win32s, an empty name from the helpers and Platform::Other both end as the
    // unknown text.
    return name.isEmpty() ? QStringLiteral("Unknown Windows Version") : name;
}

QString osReleasePrettyName(const QString& osReleaseText) {
    static const QString kKey = QStringLiteral("PRETTY_NAME=");
    // Only the first PRETTY_NAME line counts, and spaces before the key are allowed.
    const QStringList lines = osReleaseText.split(u'\n');
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(kKey)) {
            return unquoted(trimmed.mid(kKey.size()));
        }
    }
    return {};
}

OsDescription::OsDescription(const QString& productName, bool sixtyFourBitSystem,
                             const QString& servicePack) {
    const QString joined =
        productName + u' ' +
        (sixtyFourBitSystem ? QStringLiteral("64 bit") : QStringLiteral("32 Bit")) + u' ' +
        servicePack;
    // Each character maps to exactly one, so the result is as long as the joined text. Example:
    // "Windows 10", 64 bit and no service pack give "Windows 10 64 bit ".
    m_text.reserve(joined.size());
    for (const QChar c : joined) {
        const bool unsafe = c == u'~' || c == u',' || c.unicode() > 127 || c == u'\r' || c == u'\n';
        m_text.append(unsafe ? QChar(u'?') : c);
    }
}

OsDescription OsDescription::ofThisMachine() {
    // Any architecture name containing "64", such as x86_64 or arm64, counts as a 64-bit system.
    const bool sixtyFourBit = QSysInfo::currentCpuArchitecture().contains(QStringLiteral("64"));
#ifdef Q_OS_WIN
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    WindowsVersion version;
    // Every Windows is treated as NT here, and no service-pack text is passed.
    version.platform = WindowsVersion::Platform::NT;
    version.major = current.majorVersion();
    version.minor = current.minorVersion();
    return OsDescription(windowsProductName(version), sixtyFourBit, QString());
#else
    QString name = osReleasePrettyName(readFile(QStringLiteral("/etc/os-release")));
    // /usr/lib/os-release is tried only when /etc/os-release gave no name.
    if (name.isEmpty()) {
        name = osReleasePrettyName(readFile(QStringLiteral("/usr/lib/os-release")));
    }
    if (name.isEmpty()) {
        name = QSysInfo::kernelType();
    }
    return OsDescription(name, sixtyFourBit, QString());
#endif
}

}  // namespace quorvane::platform
