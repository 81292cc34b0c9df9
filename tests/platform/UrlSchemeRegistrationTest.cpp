// Registering the "quorvex" scheme for the current user: the desktop entry and the default
// handler in mimeapps.list, written into a temporary home.
#include "platform/UrlSchemeRegistration.h"
#include "support/TestSupport.h"

#include <QDir>

namespace quorvane::testing {
namespace {

// Both targets lie inside the sandbox's home folder, so registering never touches the real user's
// desktop files.
class UrlSchemeRegistrationTest : public SandboxTest {
  protected:
    platform::UrlSchemeTargets targets() const {
        // The first target is the folder that receives the desktop entry; the second is the
        // mimeapps.list file whose default handler is set.
        return {sandboxPath(QStringLiteral("home/.local/share/applications")),
                sandboxPath(QStringLiteral("home/.config/mimeapps.list"))};
    }
};

// With neither file present, both are created. The entry's Exec line quotes the program path and
// passes the link as %u after -url, and NoDisplay keeps the entry out of application menus.
TEST_F(UrlSchemeRegistrationTest, WritesTheDesktopEntryAndMakesItTheDefaultHandler) {
    ASSERT_TRUE(platform::registerUrlScheme(QStringLiteral("/opt/quorvane/quorvane"), targets()));
    EXPECT_EQ(readFile(QStringLiteral("home/.local/share/applications/quorvane-quorvex.desktop")),
              QByteArray("[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Quorvane\n"
                         "Comment=Join a Quorvane game room from a web link\n"
                         "Icon=quorvane\n"
                         "Exec=\"/opt/quorvane/quorvane\" -url %u\n"
                         "MimeType=x-scheme-handler/quorvex;\n"
                         "NoDisplay=true\n"
                         "Terminal=false\n"));
    EXPECT_EQ(readFile(QStringLiteral("home/.config/mimeapps.list")),
              QByteArray("[Default Applications]\n"
                         "x-scheme-handler/quorvex=quorvane-quorvex.desktop\n"));
}

// Registering twice with different program paths must leave one quorvex line in its old place.
// Every other section and line, blank lines included, keeps its order.
TEST_F(UrlSchemeRegistrationTest, EveryStartRewritesItKeepingTheUsersOtherChoices) {
    QDir(sandboxPath()).mkpath(QStringLiteral("home/.config"));
    writeFile(QStringLiteral("home/.config/mimeapps.list"),
              "[Added Associations]\n"
              "text/plain=editor.desktop;\n"
              "\n"
              "[Default Applications]\n"
              "x-scheme-handler/quorvex=old.desktop\n"
              "text/html=browser.desktop\n"
              "\n"
              "[Removed Associations]\n");
    ASSERT_TRUE(platform::registerUrlScheme(QStringLiteral("/first/quorvane"), targets()));
    ASSERT_TRUE(platform::registerUrlScheme(QStringLiteral("/moved/quorvane"), targets()));
    EXPECT_EQ(readFile(QStringLiteral("home/.config/mimeapps.list")),
              QByteArray("[Added Associations]\n"
                         "text/plain=editor.desktop;\n"
                         "\n"
                         "[Default Applications]\n"
                         "x-scheme-handler/quorvex=quorvane-quorvex.desktop\n"
                         "text/html=browser.desktop\n"
                         "\n"
                         "[Removed Associations]\n"));
    // The desktop entry is written again on each registration, so it points at the last program
    // path given.
    EXPECT_TRUE(readFile(QStringLiteral("home/.local/share/applications/quorvane-quorvex.desktop"))
                    .contains("Exec=\"/moved/quorvane\" -url %u\n"));
}

TEST(UrlSchemeTextTest, MimeAppsGainsTheEntryWhereverItsSectionIs) {
    struct Case {
        QString before;
        QString after;
    };
    const QString entry = QStringLiteral("x-scheme-handler/quorvex=q.desktop");
    // The four cases cover empty text, which gets a new section, and text without the section,
    // which gets it after one blank line. Where the section exists, the entry is added at the
    // section's end, before the blank line that precedes the next section, and a missing final
    // newline is supplied.
    const Case cases[] = {
        {QString(), "[Default Applications]\n" + entry + "\n"},
        {QStringLiteral("[Added Associations]\na=b\n"),
         "[Added Associations]\na=b\n\n[Default Applications]\n" + entry + "\n"},
        {QStringLiteral("[Default Applications]\na=b\n\n[Other]\nc=d"),
         "[Default Applications]\na=b\n" + entry + "\n\n[Other]\nc=d\n"},
        {"[Default Applications]\n" + entry.left(24) + "=x\n" + entry.left(24) + "=y\n",
         "[Default Applications]\n" + entry + "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::withUrlSchemeDefault(c.before, QStringLiteral("q.desktop")), c.after)
            << c.before.toStdString();
    }
}

TEST(UrlSchemeTextTest, ExecQuotesPathsWithSpecialCharacters) {
    // The path holds a space, a percent sign, double quotes, a dollar sign and a backslash, each
    // needing its own treatment in the Exec line.
    const QString entry =
        platform::urlSchemeDesktopEntry(QStringLiteral("/home/a b/100% \"q\"/$x/back\\slash"));
    EXPECT_TRUE(entry.contains(QStringLiteral(
        "Exec=\"/home/a b/100%% \\\\\"q\\\\\"/\\\\$x/back\\\\\\\\slash\" -url %u\n")))
        << entry.toStdString();
}

}  // namespace
}  // namespace quorvane::testing
