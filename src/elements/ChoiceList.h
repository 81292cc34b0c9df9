// A drop-down list: its entries, the chosen position (-1 for none) and the shown text, which
// may be held apart from any entry (typed into an editable list, or set by the program as what
// a list shows before anything is chosen).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvane {

class ChoiceList : public QObject {
    Q_OBJECT
  public:
    explicit ChoiceList(QStringList entries = {}, int chosen = -1, QObject* parent = nullptr);

    // An entry written "--- name ..." heads the entries after it (an episode of maps, say):
    // it is shown but cannot be chosen.
    static bool isHeading(const QString& entry);

    const QStringList& entries() const { return m_entries; }
    int chosen() const { return m_chosen; }
    const QString& text() const { return m_text; }
    bool isEnabled() const { return m_enabled; }
    bool isEditable() const { return m_editable; }
    bool isShown() const { return m_shown; }

    void setEntries(const QStringList& entries, int chosen = -1);
    void choose(int position);  // out of range chooses nothing
    void setText(const QString& text);
    void setEnabled(bool enabled);
    void setEditable(bool editable);
    void setShown(bool shown);

    // Called by the view (or a test) for the user's choice or typing.
    void userChoose(int position);
    void userEdit(const QString& text);

  Q_SIGNALS:
    void changed();
    void chosenByUser(int position);
    void editedByUser(const QString& text);

  private:
    QStringList m_entries;
    int m_chosen = -1;
    QString m_text;
    bool m_enabled = true;
    bool m_editable = false;
    bool m_shown = true;
};

}  // namespace quorvane
