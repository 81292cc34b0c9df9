// The members lists' images: two ready states, and every code's flag at the index the country
// table gives it, taken from the installed flag set or drawn where the set lacks it.
#include "elements/Table.h"
#include "location/CountryTable.h"
#include "support/TestSupport.h"
#include "views/Binders.h"
#include "views/MemberIcons.h"

#include <QColor>
#include <QFile>
#include <QTableView>

namespace quorvane::testing {
namespace {

// The installed flag set the tests compare against. The coverage test skips codes whose file is
// absent here, so its expected count depends on this set being installed.
const QString kFlagSet = QStringLiteral("/usr/share/flags/countries/16x11/");

// Looks up a two-letter code's flag image index; the code must be in the country table, because
// the result of find is dereferenced without a check.
int flagOf(const char* code) {
    return CountryTable::find(QString::fromLatin1(code))->flagImage;
}

// True when some fully opaque pixel is within 39 of wanted on each of red, green and blue. For
// example, (0x40,0xb0,0x50) matches (0x30,0xc0,0x30). Partly transparent pixels never count.
bool hasColourNear(const QImage& image, QColor wanted) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() == 255 && qAbs(colour.red() - wanted.red()) < 40 &&
                qAbs(colour.green() - wanted.green()) < 40 &&
                qAbs(colour.blue() - wanted.blue()) < 40) {
                return true;
            }
        }
    }
    return false;
}

class MemberIconsTest : public ::testing::Test {
  protected:
    MemberIcons m_icons;
};

TEST_F(MemberIconsTest, HoldsTwoHundredFortyNineSquareImagesWithTransparency) {
    ASSERT_EQ(m_icons.images().size(), MemberIcons::kCount);
    for (int index = 0; index < MemberIcons::kCount; ++index) {
        const QImage& image = m_icons.image(index);
        EXPECT_EQ(image.size(), QSize(16, 16)) << index;
        EXPECT_TRUE(image.hasAlphaChannel()) << index;
        EXPECT_EQ(image.depth(), 32) << index;
    }
    EXPECT_TRUE(m_icons.image(-1).isNull());
    EXPECT_TRUE(m_icons.image(249).isNull());
    EXPECT_EQ(m_icons.icons().size(), MemberIcons::kCount);
}

TEST_F(MemberIconsTest, ReadyIsGreenAndNotReadyRed) {
    // Each state must show its own colour and not the other's, within the same per-channel
    // tolerance.
    EXPECT_TRUE(hasColourNear(m_icons.image(MemberIcons::kReady), QColor(0x30, 0xc0, 0x30)));
    EXPECT_FALSE(hasColourNear(m_icons.image(MemberIcons::kReady), QColor(0xd0, 0x30, 0x30)));
    EXPECT_TRUE(hasColourNear(m_icons.image(MemberIcons::kNotReady), QColor(0xd0, 0x30, 0x30)));
    EXPECT_FALSE(hasColourNear(m_icons.image(MemberIcons::kNotReady), QColor(0x30, 0xc0, 0x30)));
}

// The set's picture sits in the middle of the square and everything around it is clear
// (compared premultiplied, so fully transparent pixels match whatever colour they carry).
void expectPaddedFlag(const QImage& shown, const QString& file, const std::string& code) {
    // Both images are converted to premultiplied ARGB so that pixel values compare directly.
    const QImage source = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(source.isNull()) << file.toStdString();
    ASSERT_LE(source.width(), 16);
    ASSERT_LE(source.height(), 16);
    // The picture is centred with integer halving. A 16x11 flag gets offset (0, 2), leaving two
    // clear rows above it and three below.
    const QPoint offset((16 - source.width()) / 2, (16 - source.height()) / 2);
    const QImage argb = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QPoint inSource = QPoint(x, y) - offset;
            const QRgb expected =
                source.rect().contains(inSource) ? source.pixel(inSource) : qRgba(0, 0, 0, 0);
            // ASSERT stops at the first pixel that differs, so a bad flag reports one position
            // rather than all 256.
            ASSERT_EQ(argb.pixel(x, y), expected) << code << " at " << x << "," << y;
        }
    }
}

TEST_F(MemberIconsTest, EveryCodeShowsItsOwnFlagFromTheSetPaddedToASquare) {
    int compared = 0;
    for (const CountryTable::Row& row : CountryTable::rows()) {
        // The file name is the code's two letters, lowercased, plus ".png"; for example, "MN"
        // gives "mn.png".
        const QString file = kFlagSet + QString::fromLatin1(row.code.data(), 2).toLower() + ".png";
        // Codes with no flag index, and codes whose file the set lacks, are skipped and left out
        // of the count.
        if (row.flagImage == CountryTable::kNoFlag || !QFile::exists(file)) {
            continue;
        }
        expectPaddedFlag(m_icons.image(row.flagImage), file, std::string(row.code));
        // A flag taken from the set must not be marked as drawn.
        EXPECT_FALSE(m_icons.isDrawn(row.flagImage)) << row.code;
        ++compared;
    }
    EXPECT_EQ(compared, 239);  // every code with a flag but Curaçao, which the set lacks
}

TEST_F(MemberIconsTest, TheUnusedImagesHoldTheSetsOtherFlags) {
    // Indexes that no country code in the table uses still hold pictures from the set, each
    // checked against its own file name.
    const std::pair<int, const char*> cases[] = {
        {9, "an"},   {38, "catalonia"}, {67, "england"}, {71, "europeanunion"},
        {72, "fam"}, {195, "scotland"}, {241, "wales"},
    };
    for (const auto& [index, name] : cases) {
        expectPaddedFlag(m_icons.image(index), kFlagSet + QString::fromLatin1(name) + ".png", name);
    }
}

TEST_F(MemberIconsTest, CuracaoIsDrawnBlueWithAYellowStripeAndWhiteStars) {
    const int curacao = flagOf("CW");
    // The set has no "cw" file, so the image at Curaçao's index must be drawn. The checks pin one
    // pixel's colour, require some yellow and some white, and require a transparent top-middle
    // pixel.
    EXPECT_TRUE(MemberIcons::flagFromSet(QStringLiteral("cw")).isNull());
    EXPECT_TRUE(m_icons.isDrawn(curacao));
    const QImage& image = m_icons.image(curacao);
    EXPECT_EQ(image.pixelColor(15, 3), QColor(0x00, 0x2b, 0x7f));
    EXPECT_TRUE(hasColourNear(image, QColor(0xf9, 0xe8, 0x14)));
    EXPECT_TRUE(hasColourNear(image, Qt::white));
    EXPECT_EQ(image.pixelColor(8, 0).alpha(), 0);

    QVector<int> drawn;
    for (int index = 0; index < MemberIcons::kCount; ++index) {
        if (m_icons.isDrawn(index)) {
            drawn << index;
        }
    }
    // Only three images are drawn, the two ready states and Curaçao; every other index comes from
    // the set.
    EXPECT_EQ(drawn, QVector<int>({MemberIcons::kReady, MemberIcons::kNotReady, curacao}));
}

TEST_F(MemberIconsTest, AMembersListShowsTheImageOfEachRow) {
    Table members({QStringLiteral("Ready"), QStringLiteral("Location")});
    members.setImageColumn(0);
    members.addRow({QString(), QStringLiteral("Mongolia")}, MemberIcons::kReady);
    members.addRow({QString(), QStringLiteral("Mongolia")}, flagOf("MN"));
    QTableView view;
    bindTable(&view, members, m_icons.icons());
    for (int row = 0; row < 2; ++row) {
        const QIcon icon = view.model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull()) << row;
        // Both sides are converted to ARGB32 so that a difference in format alone cannot fail the
        // comparison.
        EXPECT_EQ(icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                  m_icons.image(members.image(row)).convertToFormat(QImage::Format_ARGB32))
            << row;
    }
}

TEST_F(MemberIconsTest, TheLocationCellShowsItsFlagBesideTheRowsReadyIcon) {
    // A row has one row image, shown in column 0, and separate per-cell images. Here column 2 of
    // the first row carries a flag, while column 1 carries none.
    Table members(
        {QStringLiteral("Ready"), QStringLiteral("Nicknames"), QStringLiteral("Location")});
    members.setImageColumn(0);
    members.addRow({QString(), QStringLiteral("Ann"), QStringLiteral("Mongolia")},
                   MemberIcons::kNotReady);
    members.addRow({QString(), QStringLiteral("Bob"), QStringLiteral("Antarctica")},
                   MemberIcons::kReady);
    members.setCellImage(0, 2, flagOf("MN"));
    // kNoFlag as a cell image gives no decoration.
    members.setCellImage(1, 2, CountryTable::kNoFlag);  // AQ has none
    QTableView view;
    bindTable(&view, members, m_icons.icons());
    const auto shown = [&](int row, int column) {
        const QIcon icon = view.model()->index(row, column).data(Qt::DecorationRole).value<QIcon>();
        return icon.isNull() ? QImage()
                             : icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto imageOf = [&](int index) {
        return m_icons.image(index).convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(shown(0, 0), imageOf(MemberIcons::kNotReady));
    EXPECT_EQ(shown(0, 2), imageOf(flagOf("MN")));
    EXPECT_TRUE(shown(0, 1).isNull());
    EXPECT_EQ(shown(1, 0), imageOf(MemberIcons::kReady));
    EXPECT_TRUE(shown(1, 2).isNull());

    // The ready state changes alone; a row that leaves takes its flag along.
    members.setImage(0, MemberIcons::kReady);
    EXPECT_EQ(shown(0, 2), imageOf(flagOf("MN")));
    // Removing row 0 takes its cell image with it, so Bob's row, now first, still shows no flag.
    members.removeRowAt(0);
    EXPECT_TRUE(shown(0, 2).isNull());
    members.setRow(0, {QString(), QStringLiteral("Cy"), QString()}, MemberIcons::kReady);
    members.setCellImage(0, 2, flagOf("MN"));
    // setRow replaces the whole row, cell images included, so the second call drops the flag set
    // just before it.
    members.setRow(0, {QString(), QStringLiteral("Cy"), QString()}, MemberIcons::kReady);
    EXPECT_TRUE(shown(0, 2).isNull());
}

}  // namespace
}  // namespace quorvane::testing
