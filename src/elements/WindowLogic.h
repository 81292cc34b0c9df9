// What every window's logic class shares: its title, whether it is shown, the size it asks for,
// and the window events the view reports (shown, activated, lost the focus, closed by the user).
// The logic asks to be shown or hidden through signals; a test simply calls the same methods and
// checks the elements, with no widget anywhere.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>

namespace quorvane {

class WindowLogic : public QObject {
    Q_OBJECT
  public:
    explicit WindowLogic(QString title, QSize designedSize, QObject* parent = nullptr);

    const QString& title() const { return m_title; }
    // Windows whose caption follows what they show (the kind of room, say) change it here.
    void setTitle(const QString& title);
    bool isShown() const { return m_shown; }
    // Each showing gets a new number, so late work of an earlier showing can tell it is stale.
    quint64 showing() const { return m_showing; }
    bool isShowing(quint64 showing) const { return m_shown && showing == m_showing; }

    QSize designedSize() const { return m_designedSize; }
    // The size the window has now, as last reported by the view (the designed one without a view).
    QSize currentSize() const { return m_currentSize; }
    QSize minimumSize() const { return m_minimumSize; }

    // Requests from the logic or from another window.
    void show();
    void close();
    void requestResize(QSize size);
    void requestFocus() { Q_EMIT focusRequested(); }

    // Events reported by the view.
    void reportActivated();
    void reportFocusLost();
    void reportResized(QSize size) { m_currentSize = size; }
    // The user closed the window (title-bar button, Alt+F4). Returns whether the view may close
    // it now; the main window ends the program instead.
    bool reportCloseRequested();

  Q_SIGNALS:
    void titleChanged(const QString& title);
    // Comes just before every showRequested, so a view made only when first needed is in place
    // to take the request.
    void aboutToShow();
    void showRequested();
    void hideRequested();
    void resizeRequested(QSize size);
    void minimumSizeRequested(QSize size);
    void focusRequested();
    void visibilityChanged(bool shown);

  protected:
    void setMinimumSize(QSize size);

    // Hooks for the window's own steps.
    virtual void onFirstShown() {}
    virtual void onShown() {}
    virtual void onActivated() {}
    virtual void onFocusLost() {}
    virtual void onClosed() {}
    // Return false to keep the window open when the user closes it.
    virtual bool onCloseRequested() { return true; }

  private:
    void finishClose();

    QString m_title;
    QSize m_designedSize;
    QSize m_currentSize;
    QSize m_minimumSize;
    bool m_shown = false;
    bool m_everShown = false;
    quint64 m_showing = 0;
};

}  // namespace quorvane
