#include "core/LaunchArguments.h"

#include "support/TestSupport.h"

namespace quorvane {
namespace {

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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launchArguments(c.given), c.expected) << c.given.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace quorvane
