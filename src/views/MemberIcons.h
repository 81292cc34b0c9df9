// The images of the members lists in both room windows: image 0 and 1 are the ready states
// of the first column, images 2 to 248 the flags the "Location" column shows (the country
// table says which code shows which). Flags come from the famfamfam set embedded at build
// time, padded from 16x11 to 16x16; what the set lacks is drawn here.
#pragma once

#include <QIcon>
#include <QImage>
#include <QVector>

namespace quorvane {

class MemberIcons {
  public:
    static constexpr int kCount = 249;
    static constexpr int kReady = 0;
    static constexpr int kNotReady = 1;
    static constexpr int kSize = 16;

    MemberIcons();

    // The image at `index`; a null image outside 0..248.
    const QImage& image(int index) const;
    const QVector<QImage>& images() const { return m_images; }
    // The list as a table binding takes it.
    QVector<QIcon> icons() const;
    // Whether the image was drawn here rather than taken from the flag set.
    bool isDrawn(int index) const { return m_drawn.contains(index); }

    // The flag set's picture for a lower-case file name ("mn"), padded to 16x16; a null image
    // when the set has none.
    static QImage flagFromSet(const QString& name);

  private:
    QVector<QImage> m_images;
    QVector<int> m_drawn;
};

}  // namespace quorvane
