/*
 * Checks isSafeMapFileName against a table of names. Names that Windows keeps for devices are
 * refused in any case and with any extension, and the other names pass.
 */
#include "core/MapName.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(MapNameTest, NamesWindowsKeepsForDevicesAreRefusedInAnyCaseWithAnyExtension) {
    struct Case {
        QString name;
        bool safe;
    };
    // "con .map" is refused although a space follows the device name, and so is "com" with one
    // extra character before ".map". "COM0", "COM10", "LPT" without a digit, and names that merely
    // contain a device name pass.
    const Case cases[] = {
        {QStringLiteral("CON.map"), false},
        {QStringLiteral("con.map"), false},
        {QStringLiteral("Prn.MAP"), false},
        {QStringLiteral("aux.map"), false},
        {QStringLiteral("nul.tar.map"), false},
        {QStringLiteral("COM1.map"), false},
        {QStringLiteral("com9.map"), false},
        {QStringLiteral("lpt1.map"), false},
        {QStringLiteral("LPT9.map"), false},
        {QStringLiteral("con .map"), false},
        {QString(QStringLiteral("com") + QChar(0x00b9) + QStringLiteral(".map")), false},
        // Only the whole part before the first dot counts.
        {QStringLiteral("COM0.map"), true},
        {QStringLiteral("COM10.map"), true},
        {QStringLiteral("LPT.map"), true},
        {QStringLiteral("console.map"), true},
        {QStringLiteral("icon.map"), true},
        {QStringLiteral("dm-con.map"), true},
        {QStringLiteral("aux1.map"), true},
        {QStringLiteral(".map"), true},
        {QStringLiteral("dm1.map"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSafeMapFileName(c.name), c.safe) << c.name.toStdString();
    }
}

}  // namespace
}  // namespace quorvane
