// A check box: caption, ticked, enabled, shown. User clicks arrive through userToggle().
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class TickBox : public QObject {
    Q_OBJECT
  public:
    explicit TickBox(QString caption = {}, bool ticked = false, QObject* parent = nullptr)
        : QObject(parent), m_caption(std::move(caption)), m_ticked(ticked) {}

    const QString& caption() const { return m_caption; }
    bool isTicked() const { return m_ticked; }
    bool isEnabled() const { return m_enabled; }
    bool isShown() const { return m_shown; }

    void setTicked(bool ticked);
    void setEnabled(bool enabled);
    void setShown(bool shown);

    // Called by the view (or a test) when the user ticked or cleared the box.
    void userToggle(bool ticked);

  Q_SIGNALS:
    void changed();
    // The user ticked or cleared the box.
    void toggled(bool ticked);
    // The tick changed, by the user or by the program.
    void tickChanged(bool ticked);

  private:
    QString m_caption;
    bool m_ticked = false;
    bool m_enabled = true;
    bool m_shown = true;
};

}  // namespace quorvane
