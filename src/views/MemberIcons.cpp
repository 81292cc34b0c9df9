#include "views/MemberIcons.h"

#include "location/CountryTable.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <utility>

namespace quorvane {
namespace {

// The image list has always run through the whole flag set in the order of its file names,
// so the seven images no code points to hold the set's flags that are not countries.
constexpr std::pair<int, const char*> kUnusedFlags[] = {
    {9, "an"},   {38, "catalonia"}, {67, "england"}, {71, "europeanunion"},
    {72, "fam"}, {195, "scotland"}, {241, "wales"},
};
static_assert(std::size(kUnusedFlags) == CountryTable::kUnusedFlagImages.size());

QImage blankImage() {
    QImage image(MemberIcons::kSize, MemberIcons::kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage readyStateImage(bool ready) {
    QImage image = blankImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ready ? QColor(0x10, 0x60, 0x10) : QColor(0x70, 0x10, 0x10), 1));
    painter.setBrush(ready ? QColor(0x30, 0xc0, 0x30) : QColor(0xd0, 0x30, 0x30));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (ready) {
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
    } else {
        painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    return image;
}

// Flags sit in the middle of the square, like the set's pictures in a 16x16 list.
QImage padded(const QImage& flag) {
    QImage image = blankImage();
    QPainter painter(&image);
    painter.drawImage(
        QPoint((MemberIcons::kSize - flag.width()) / 2, (MemberIcons::kSize - flag.height()) / 2),
        flag);
    return image;
}

QPolygonF star(QPointF centre, qreal radius) {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal r = i % 2 == 0 ? radius : radius * 0.4;
        points << centre + QPointF(r * qCos(angle), r * qSin(angle));
    }
    return points;
}

// Curaçao, which the set lacks: blue with a yellow stripe below the middle and two white stars
// near the hoist.
QImage curacaoFlag() {
    QImage flag(16, 11, QImage::Format_ARGB32_Premultiplied);
    flag.fill(QColor(0x00, 0x2b, 0x7f));
    QPainter painter(&flag);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 11.0 * 5 / 8, 16, 11.0 / 8 + 0.5), QColor(0xf9, 0xe8, 0x14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(star(QPointF(2.5, 2.2), 1.6));
    painter.drawPolygon(star(QPointF(5.0, 4.3), 2.1));
    return padded(flag);
}

// Any other code whose picture the installed set lacks: a plain grey flag rather than a gap.
QImage plainFlag() {
    QImage flag(16, 11, QImage::Format_ARGB32_Premultiplied);
    flag.fill(QColor(0xc0, 0xc0, 0xc0));
    QPainter painter(&flag);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawRect(0, 0, 15, 10);
    return padded(flag);
}

}  // namespace

QImage MemberIcons::flagFromSet(const QString& name) {
    const QImage flag(QStringLiteral(":/flags/%1.png").arg(name));
    if (flag.isNull()) {
        return {};
    }
    return padded(flag.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

MemberIcons::MemberIcons() : m_images(kCount, blankImage()) {
    m_images[kReady] = readyStateImage(true);
    m_images[kNotReady] = readyStateImage(false);
    m_drawn << kReady << kNotReady;

    auto place = [this](int index, const QString& name) {
        QImage flag = flagFromSet(name);
        if (flag.isNull()) {
            flag = name == QStringLiteral("cw") ? curacaoFlag() : plainFlag();
            m_drawn << index;
        }
        m_images[index] = flag;
    };
    for (const CountryTable::Row& row : CountryTable::rows()) {
        if (row.flagImage != CountryTable::kNoFlag) {
            place(row.flagImage,
                  QString::fromLatin1(row.code.data(), static_cast<qsizetype>(row.code.size()))
                      .toLower());
        }
    }
    for (const auto& [index, name] : kUnusedFlags) {
        place(index, QString::fromLatin1(name));
    }
}

const QImage& MemberIcons::image(int index) const {
    static const QImage none;
    return index >= 0 && index < m_images.size() ? m_images[index] : none;
}

QVector<QIcon> MemberIcons::icons() const {
    QVector<QIcon> icons;
    icons.reserve(m_images.size());
    for (const QImage& image : m_images) {
        icons.append(QIcon(QPixmap::fromImage(image)));
    }
    return icons;
}

}  // namespace quorvane
