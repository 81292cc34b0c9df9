// A one-line text field: text, enabled, read-only, shown. Edits by the user arrive through
// userEdit() so the logic can tell them from its own changes (and react, as the live copy of a
// nickname does); the logic may ask for the keyboard focus with the caret at the end.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class Field : public QObject {
    Q_OBJECT
  public:
    explicit Field(QString text = {}, QObject* parent = nullptr)
        : QObject(parent), m_text(std::move(text)) {}

    const QString& text() const { return m_text; }
    bool isEnabled() const { return m_enabled; }
    bool isReadOnly() const { return m_readOnly; }
    bool isShown() const { return m_shown; }

    void setText(const QString& text);
    void clear() { setText({}); }
    void setEnabled(bool enabled);
    void setReadOnly(bool readOnly);
    void setShown(bool shown);
    void requestFocus() { Q_EMIT focusRequested(); }

    // Called by the view (or a test) when the user changed the text.
    void userEdit(const QString& text);

  Q_SIGNALS:
    void changed();
    void edited(const QString& text);
    void focusRequested();

  private:
    QString m_text;
    bool m_enabled = true;
    bool m_readOnly = false;
    bool m_shown = true;
};

}  // namespace quorvane
