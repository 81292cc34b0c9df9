// A push button as the window's logic sees it: caption, enabled, shown. The view mirrors it
// and forwards clicks as calls on the logic class.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class Button : public QObject {
    Q_OBJECT
  public:
    explicit Button(QString caption = {}, bool enabled = true, QObject* parent = nullptr)
        : QObject(parent), m_caption(std::move(caption)), m_enabled(enabled) {}

    const QString& caption() const { return m_caption; }
    bool isEnabled() const { return m_enabled; }
    bool isShown() const { return m_shown; }

    void setCaption(const QString& caption);
    void setEnabled(bool enabled);
    void setShown(bool shown);

  Q_SIGNALS:
    void changed();

  private:
    QString m_caption;
    bool m_enabled = true;
    bool m_shown = true;
};

}  // namespace quorvane
