/*
 * Checks how the operating system is put into words: Windows platform and version numbers are
 * mapped to product names, the product is joined with word size and service pack into one line of
 * 7-bit text, and the pretty name is read from os-release text. The first three tests are pure
 * functions fed fixed input. The last runs on the real machine, so it checks only the shape of the
 * line, not its content.
 */
#include "platform/OsDescription.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane::platform {
namespace {

// Each case is a platform, major and minor number and service-pack text, traced to the name
// expected from them.
TEST(OsDescriptionTest, WindowsProductNames) {
    using Platform = WindowsVersion::Platform;
    struct Case {
        WindowsVersion version;
        const char* name;
    };
    // The service-pack text counts only in set forms: " B" and " C" mark OSR2 but "B" without its
    // leading space does not, and " A " marks 98 SE. Numbers outside the known pairs, such as 9x
    // 4.20, NT 6.4 or NT 11.0, and any Other platform even at 10.0, all give the unknown name,
    // while NT 4.7 still counts as NT 4.x.
    const std::vector<Case> cases = {
        {{Platform::Win32s, 3, 1, {}}, "Windows 32S"},
        {{Platform::Windows9x, 4, 0, {}}, "Windows 95"},
        {{Platform::Windows9x, 4, 0, QStringLiteral(" C")}, "Windows 95 OSR2"},
        {{Platform::Windows9x, 4, 0, QStringLiteral(" B")}, "Windows 95 OSR2"},
        {{Platform::Windows9x, 4, 0, QStringLiteral("B")}, "Windows 95"},
        {{Platform::Windows9x, 4, 10, {}}, "Windows 98"},
        {{Platform::Windows9x, 4, 10, QStringLiteral(" A ")}, "Windows 98 SE"},
        {{Platform::Windows9x, 4, 90, {}}, "Windows Millenium"},
        {{Platform::Windows9x, 4, 20, {}}, "Unknown Windows Version"},
        {{Platform::NT, 10, 0, {}}, "Windows 10"},
        {{Platform::NT, 6, 3, {}}, "Windows 8.1"},
        {{Platform::NT, 6, 2, {}}, "Windows 8"},
        {{Platform::NT, 6, 1, QStringLiteral("Service Pack 1")}, "Windows 7"},
        {{Platform::NT, 6, 0, {}}, "Windows Vista"},
        {{Platform::NT, 5, 2, {}}, "Windows Server 2003"},
        {{Platform::NT, 5, 1, {}}, "Windows XP"},
        {{Platform::NT, 5, 0, {}}, "Windows 2000"},
        {{Platform::NT, 4, 0, {}}, "Windows NT 4.x"},
        {{Platform::NT, 4, 7, {}}, "Windows NT 4.x"},
        {{Platform::NT, 3, 51, {}}, "Windows NT 3.x"},
        {{Platform::NT, 6, 4, {}}, "Unknown Windows Version"},
        {{Platform::NT, 11, 0, {}}, "Unknown Windows Version"},
        {{Platform::Other, 10, 0, {}}, "Unknown Windows Version"},
    };
    for (const Case& c : cases) {
        // On failure the message prints the version as major.minor and service pack, so the
        // failing row can be found.
        EXPECT_EQ(windowsProductName(c.version), QString::fromLatin1(c.name))
            << c.version.major << '.' << c.version.minor << ' '
            << c.version.servicePack.toStdString();
    }
}

TEST(OsDescriptionTest, JoinsProductWordSizeAndServicePackWithSingleSpaces) {
    // An empty service pack still leaves the space after the word size, so the text ends "64 bit
    // ". The 64-bit form uses a lower-case b and the 32-bit form a capital B.
    EXPECT_EQ(OsDescription(QStringLiteral("Windows 10"), true, {}).text(),
              QStringLiteral("Windows 10 64 bit "));
    EXPECT_EQ(
        OsDescription(QStringLiteral("Windows XP"), false, QStringLiteral("Service Pack 3")).text(),
        QStringLiteral("Windows XP 32 Bit Service Pack 3"));
    // The text travels inside "~" and "," separated lines and as 7-bit text.
    EXPECT_EQ(
        OsDescription(QStringLiteral("Débian~12, \"x\""), true, QStringLiteral("a\r\nb")).text(),
        QStringLiteral("D?bian?12? \"x\" 64 bit a??b"));
}

TEST(OsDescriptionTest, PrettyNameOfOsRelease) {
    // The value may be in double quotes, in single quotes or bare, and backslash escapes inside
    // double quotes are undone. No PRETTY_NAME key, a longer key that merely ends in PRETTY_NAME,
    // or empty text all give an empty name.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral(
             "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
             "ID=debian\n"),
         QStringLiteral("Debian GNU/Linux 12 (bookworm)")},
        {QStringLiteral("PRETTY_NAME='Alpine Linux v3.19'"), QStringLiteral("Alpine Linux v3.19")},
        {QStringLiteral("PRETTY_NAME=Arch"), QStringLiteral("Arch")},
        {QStringLiteral("PRETTY_NAME=\"Say \\\"hi\\\"\""), QStringLiteral("Say \"hi\"")},
        {QStringLiteral("NAME=Fedora\nVERSION_ID=40\n"), QString()},
        {QStringLiteral("XPRETTY_NAME=\"No\""), QString()},
        {QString(), QString()},
    };
    for (const auto& [text, name] : cases) {
        EXPECT_EQ(osReleasePrettyName(text), name) << text.toStdString();
    }
}

TEST(OsDescriptionTest, ThisMachineIsDescribedInTheSameForm) {
    // The real machine's answer varies, so only its form is checked.
    const QString text = OsDescription::ofThisMachine().text();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 64 bit ")) ||
                text.endsWith(QStringLiteral(" 32 Bit ")))
        << text.toStdString();
    // " 64 bit " and " 32 Bit " are 8 characters each, so more than 8 means a product name stands
    // in front of them.
    EXPECT_GT(text.size(), 8);
}

}  // namespace
}  // namespace quorvane::platform
