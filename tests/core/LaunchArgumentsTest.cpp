/*
 * Tests launchArguments(), which splits a command line into the lobby's arguments, the --master
 * and --map-repository values, and messages about options it could not use.
 */
#include "core/LaunchArguments.h"

#include "support/TestSupport.h"

namespace quorvane {
namespace {

// Traced through the table: "-url" alone or followed by an empty string is dropped, while "-url"
// with a link is kept as given. Both server options are removed together with their values,
// wherever they stand among the arguments.
TEST(LaunchArguments, OnlyALinklessUrlFromTheMenuIsDropped) {
    const QString link = QStringLiteral("quorvex://192.0.2.7:23513");
    const struct {
        QStringList given;
        QStringList expected;
    } cases[] = {
        {{QStringLiteral("-url")}, {}},
        {{QStringLiteral("-url"), QString()}, {}},
        {{QStringLiteral("-url"), link}, {QStringLiteral("-url"), link}},
        {{}, {}},
        {{QStringLiteral("--other")}, {QStringLiteral("--other")}},
        // The server options are taken out wherever they stand.
        {{QStringLiteral("--master"), QStringLiteral("m.example"), QStringLiteral("-url")}, {}},
        {{QStringLiteral("-url"), link, QStringLiteral("--map-repository=http://maps")},
         {QStringLiteral("-url"), link}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launchArguments(c.given).lobby, c.expected) << c.given.join(' ').toStdString();
    }
}

// Each option is accepted either as two arguments ("--master", value) or as one joined by "=".
TEST(LaunchArguments, ServerOptionsInBothFormsAndWithoutTheirValue) {
    const LaunchArguments separate =
        launchArguments({QStringLiteral("--master"), QStringLiteral("m.example:4500"),
                         QStringLiteral("--map-repository"), QStringLiteral("https://maps")});
    EXPECT_EQ(separate.master, QStringLiteral("m.example:4500"));
    EXPECT_EQ(separate.mapRepository, QStringLiteral("https://maps"));
    EXPECT_TRUE(separate.problems.isEmpty());

    const LaunchArguments joined = launchArguments({QStringLiteral("--master=m.example")});
    EXPECT_EQ(joined.master, QStringLiteral("m.example"));
    // mapRepository stays unset when only --master was given.
    EXPECT_FALSE(joined.mapRepository);

    // A value-less option at the end is reported, not taken from nowhere.
    const LaunchArguments missing = launchArguments({QStringLiteral("--map-repository")});
    EXPECT_FALSE(missing.mapRepository);
    EXPECT_EQ(missing.problems,
              QStringList{QStringLiteral("The option --map-repository needs a value; it was "
                                         "ignored.")});
    EXPECT_TRUE(missing.lobby.isEmpty());
}

}  // namespace
}  // namespace quorvane
