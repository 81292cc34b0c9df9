// The country table: its 249 rows, the names as players see them, and which flag each shows.
#include "location/CountryTable.h"
#include "support/TestSupport.h"

#include <set>

namespace quorvane::testing {
namespace {

QString location(const char* code) {
    const CountryTable::Row* row = CountryTable::find(QString::fromLatin1(code));
    return row ? row->locationText() : QStringLiteral("<none>");
}

// Returns the row's flag image, or -100 when find gives null, so a code missing from the table
// shows up as a wrong number rather than a crash.
int flag(const char* code) {
    const CountryTable::Row* row = CountryTable::find(QString::fromLatin1(code));
    return row ? row->flagImage : -100;
}

// The table must hold exactly 249 rows running from AD to ZW, every code two characters long, no
// code twice, and each code must lead find back to its own row.
TEST(CountryTableTest, HasOneSortedRowPerCodeFromAndorraToZimbabwe) {
    const auto rows = CountryTable::rows();
    ASSERT_EQ(rows.size(), 249u);
    EXPECT_EQ(rows.front().code, "AD");
    EXPECT_EQ(rows.back().code, "ZW");
    std::set<std::string_view> codes;
    for (const auto& row : rows) {
        EXPECT_EQ(row.code.size(), 2u);
        codes.insert(row.code);
        // Comparing pointers checks that find hands back the row stored in rows() itself, not an
        // equal copy. The length 2 is passed because a string_view's data need not end in a null.
        EXPECT_EQ(CountryTable::find(QString::fromLatin1(row.code.data(), 2)), &row) << row.code;
    }
    EXPECT_EQ(codes.size(), 249u);
}

TEST(CountryTableTest, FlagImagesFollowTheCodesAndStepOverTheUnusedOnes) {
    // Pairs such as AM 8 and AO 10, or CA 37 and CC 39, pin the image numbers on both sides of a
    // jump. The kNoFlag rows are the nine codes that show no flag.
    const std::pair<const char*, int> cases[] = {
        {"AD", 2},
        {"AM", 8},
        {"AO", 10},
        {"CA", 37},
        {"CC", 39},
        {"EH", 66},
        {"ER", 68},
        {"ET", 70},
        {"FI", 73},
        {"MN", 146},
        {"SC", 194},
        {"SD", 196},
        {"VU", 240},
        {"WF", 242},
        {"ZW", 248},
        {"AQ", CountryTable::kNoFlag},
        {"BL", CountryTable::kNoFlag},
        {"BQ", CountryTable::kNoFlag},
        {"GG", CountryTable::kNoFlag},
        {"IM", CountryTable::kNoFlag},
        {"JE", CountryTable::kNoFlag},
        {"MF", CountryTable::kNoFlag},
        {"SS", CountryTable::kNoFlag},
        {"SX", CountryTable::kNoFlag},
    };
    for (const auto& [code, image] : cases) {
        // Streaming the code into the failure message names the row that broke.
        EXPECT_EQ(flag(code), image) << code;
    }

    // Every image from 2 to 248 belongs to exactly one code, except the seven unused ones.
    std::set<int> used;
    // Rows marked kNoFlag are counted and left out of the image set, and there must be exactly
    // nine of them.
    int withoutFlag = 0;
    for (const auto& row : CountryTable::rows()) {
        if (row.flagImage == CountryTable::kNoFlag) {
            ++withoutFlag;
            continue;
        }
        // insert reports false for an image already taken, so two codes sharing one flag fail and
        // name the second code.
        EXPECT_TRUE(used.insert(row.flagImage).second) << row.code;
    }
    EXPECT_EQ(withoutFlag, 9);
    std::set<int> expected;
    // The range 2 to 248 holds 247 images. Taking away the seven unused ones leaves 240, which is
    // 249 rows minus the 9 without a flag.
    for (int image = 2; image <= 248; ++image) {
        expected.insert(image);
    }
    for (const int unused : CountryTable::kUnusedFlagImages) {
        expected.erase(unused);
    }
    // Set equality checks both ways: no image outside the range is used, and no image inside it,
    // other than the unused ones, is left without a code.
    EXPECT_EQ(used, expected);
}

TEST(CountryTableTest, NamesAreShownExactlyAsWritten) {
    // Expected texts are compared character for character, so every parenthesis, comma and
    // accented letter in them has to match the table.
    const std::pair<const char*, const char*> cases[] = {
        {"AQ", "Antarctica"},
        {"MN", "Mongolia"},
        {"BQ", "Bonaire, Sint Eustatius and Saba)"},
        {"CC", "Cocos (Keeling) Islands)"},
        {"CI", "Côte d'Ivoire"},
        {"RE", "Réunion"},
        {"AX", "Åland Islands"},
        {"BL", "Saint Barthélemy"},
        {"CW", "Curaçao"},
        {"GB", "United Kingdom of Great Britain and Northern Ireland"},
        {"KP", "Korea (Democratic People's Republic of)"},
        {"VI", "Virgin Islands (U.S.)"},
    };
    for (const auto& [code, name] : cases) {
        // fromUtf8 is needed because several expected names hold non-ASCII letters such as Å, ç
        // and é.
        EXPECT_EQ(location(code), QString::fromUtf8(name)) << code;
    }
}

TEST(CountryTableTest, FindsOnlyExactCodes) {
    // Lower-case and mixed-case codes, padded codes, too short or blank input, codes absent from
    // the table and non-ASCII letters must all give null: find neither folds case nor trims.
    for (const char* code : {"mn", "Mn", "MN ", " MN", "M", "", "XK", "EU", "ZZ", "ÅX"}) {
        EXPECT_EQ(CountryTable::find(QString::fromUtf8(code)), nullptr) << code;
    }
}

}  // namespace
}  // namespace quorvane::testing
