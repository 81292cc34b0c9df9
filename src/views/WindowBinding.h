// Ties a top-level widget to its window's logic: the logic's show, hide, resize and focus
// requests reach the widget, and the widget's window events (activated, lost the focus, resized,
// closed by the user) reach the logic.
#pragma once

#include <QObject>

class QWidget;

namespace quorvane {

class WindowLogic;

class WindowBinding : public QObject {
    Q_OBJECT
  public:
    // Installs itself on widget and lives as long as it.
    static void bind(QWidget* widget, WindowLogic& logic);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    WindowBinding(QWidget* widget, WindowLogic& logic);

    QWidget* m_widget;
    WindowLogic& m_logic;
    bool m_hidingOnRequest = false;
};

}  // namespace quorvane
