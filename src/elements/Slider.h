// A slider over a range of whole numbers: position, enabled, shown. Moves by the user arrive
// through userMove() so the logic can follow them.
#pragma once

#include <QObject>

namespace quorvane {

class Slider : public QObject {
    Q_OBJECT
  public:
    Slider(int minimum, int maximum, int position = 0, QObject* parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int position() const { return m_position; }
    bool isEnabled() const { return m_enabled; }
    bool isShown() const { return m_shown; }

    // A position outside the range is taken as the nearest end.
    void setPosition(int position);
    void setEnabled(bool enabled);
    void setShown(bool shown);

    // Called by the view (or a test) when the user moved the slider.
    void userMove(int position);

  Q_SIGNALS:
    void changed();
    // The position changed, by the user or by the program.
    void moved(int position);

  private:
    int m_minimum;
    int m_maximum;
    int m_position;
    bool m_enabled = true;
    bool m_shown = true;
};

}  // namespace quorvane
