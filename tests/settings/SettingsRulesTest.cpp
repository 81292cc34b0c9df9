/*
 * Checks the plain settings rules that the windows build on, by calling free functions directly
 * with no window or config file. The rules are which characters a nickname field and a port field
 * accept, and how a too-short nickname is replaced before it is stored. They also cover the fixed
 * table of source-port rows with their config keys and page indices, and how a stored "description
 * |pattern" filter is turned into Qt's file-dialog form.
 */
#include "settings/NicknameAlphabet.h"
#include "settings/SourcePortRows.h"

#include "support/TestSupport.h"

namespace quorvane {
namespace {

TEST(NicknameAlphabetTest, AcceptsLettersDigitsAndTheNineSigns) {
    // The ends of each letter and digit range plus the nine signs, so a range test that is off by
    // one at either end fails here.
    const QString accepted = QStringLiteral("AZaz09()*-[]_{}");
    for (QChar c : accepted) {
        EXPECT_TRUE(isNicknameCharacter(c)) << QString(c).toStdString();
    }
    // The blank, "~" and "," separate protocol fields; the rest are simply not in the alphabet.
    const QString refused = QStringLiteral(" ~,.;:'\"!@#$%^&+=/\\|<>?`\t\u00e9\u00ff\u0100\u4e2d");
    for (QChar c : refused) {
        // Logs the code point rather than the character, because several refused characters are
        // blanks, tabs or non-ASCII and would print unreadably.
        EXPECT_FALSE(isNicknameCharacter(c)) << int(c.unicode());
    }
}

TEST(NicknameAlphabetTest, AcceptsExactlyTheNicknameCharactersAndPortsExactlyDigits) {
    QString nickname;
    QString port;
    // Sweeps every code point below 0x200, which covers ASCII, Latin-1 and the start of Latin
    // Extended, so any extra accepted character shows up in the collected string.
    for (char16_t code = 0; code < 0x200; ++code) {
        if (isNicknameCharacter(QChar(code))) {
            nickname += QChar(code);
        }
        if (isPortCharacter(QChar(code))) {
            port += QChar(code);
        }
    }
    // Characters are collected in code-point order, so the expected string is the alphabet sorted:
    // the signs before the digits, then upper case, then "[]_", then lower case, then "{}".
    EXPECT_EQ(nickname, QStringLiteral("()*-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_"
                                       "abcdefghijklmnopqrstuvwxyz{}"));
    EXPECT_EQ(port, QStringLiteral("0123456789"));
}

TEST(NicknameAlphabetTest, PortFieldsTakeDigitsOnly) {
    for (QChar c : QStringLiteral("0123456789")) {
        EXPECT_TRUE(isPortCharacter(c));
    }
    // Signs, letters and a non-ASCII decimal digit are all refused, so the port rule accepts ASCII
    // digits only.
    for (QChar c : QStringLiteral(" -+.aZ\u0660")) {  // U+0660: an Arabic-Indic zero
        EXPECT_FALSE(isPortCharacter(c)) << int(c.unicode());
    }
}

// nicknameToStore only checks length and does not filter by the alphabet: the blank in the last
// case survives even though isNicknameCharacter refuses it.
TEST(NicknameAlphabetTest, FewerThanTwoCharactersAreStoredAsNoNick) {
    EXPECT_EQ(nicknameToStore(QString()), "NoNick");
    EXPECT_EQ(nicknameToStore(QStringLiteral("a")), "NoNick");
    EXPECT_EQ(nicknameToStore(QStringLiteral("ab")), "ab");
    EXPECT_EQ(nicknameToStore(QStringLiteral("Build-game player")), "Build-game player");
}

TEST(SourcePortRowsTest, RowsKeysAndPagesInLoadOrder) {
    QStringList seen;
    for (const SourcePortRow& row : sourcePortRows()) {
        // One "page|caption|tick key|path key|filter" string per row, so a single comparison
        // checks every field and the row order. row.page indexes sourcePortPages().
        seen.append(QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(sourcePortPages()[row.page], row.caption, row.tickBoxKey, row.pathKey,
                             row.fileFilter));
    }
    EXPECT_EQ(seen,
              (QStringList{
                  "Duke Nukem 3D|NetDuke32|NetDuke32 Checkbox|NetDuke32 Path|NetDuke32 Executable "
                  "|netduke32.exe",
                  "Duke Nukem 3D|hDuke|hDuke Checkbox|hDuke Path|hDuke Executable |hduke.exe",
                  "Duke Nukem 3D|nDuke|nDuke Checkbox|nDuke Path|nDuke Executable |nduke.exe",
                  "Duke Nukem 3D|EDuke32|EDuke32 Checkbox|EDuke32 Path|EDuke32 Executable "
                  "|eduke32.exe",
                  "Blood|nBlood|nBlood Checkbox|nBlood Path|nBlood Executable |nblood.exe",
                  "Shadow Warrior|VoidSW|VoidSW Checkbox|VoidSW Path|VoidSW Executable "
                  "|voidsw.exe"}));
    // Five page names, though the rows above use only three of them.
    EXPECT_EQ(sourcePortPages().size(), 5);
    ASSERT_EQ(usermapsRows().size(), 3);
    // The third user-map row belongs to page 2, the same page as the last port row.
    EXPECT_EQ(usermapsRows()[2].key, "Shadow Warrior Usermaps Path");
    EXPECT_EQ(usermapsRows()[2].page, 2);
}

// toQtFileFilter turns "description |pattern" into "description (pattern)". With withoutExe it
// also adds the pattern minus its ".exe", matched without regard to case ("GAME.EXE" gives
// "GAME"). Nothing is added when no name is left or there is no ".exe" suffix.
TEST(SourcePortRowsTest, FiltersTurnIntoQtsForm) {
    struct Case {
        const char* filter;
        bool withoutExe;
        const char* expected;
    };
    const Case cases[] = {
        {"hDuke Executable |hduke.exe", false, "hDuke Executable (hduke.exe)"},
        {"hDuke Executable |hduke.exe", true, "hDuke Executable (hduke.exe hduke)"},
        {"EDuke32 Executable |eduke32.exe", true, "EDuke32 Executable (eduke32.exe eduke32)"},
        {"Odd |GAME.EXE", true, "Odd (GAME.EXE GAME)"},
        {"Bare |.exe", true, "Bare (.exe)"},  // no name left without the extension
        {"Script |run.sh", true, "Script (run.sh)"},
        {"Already (x.exe)", true, "Already (x.exe)"},  // no bar: taken as Qt's form
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toQtFileFilter(QString::fromLatin1(c.filter), c.withoutExe),
                  QString::fromLatin1(c.expected))
            << c.filter;
    }
}

}  // namespace
}  // namespace quorvane
