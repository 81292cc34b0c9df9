/*
 * Keeps a list's entries, chosen position and shown text consistent: changes go through choose()
 * or setText(), which emit changed() only for a real difference, and the user methods add a second
 * signal so the logic can tell the user's doing from its own.
 */
#include "elements/ChoiceList.h"

#include "elements/Change.h"

namespace quorvane {

bool ChoiceList::isHeading(const QString& entry) {
    return entry.startsWith(QLatin1String("--- "));
}

ChoiceList::ChoiceList(QStringList entries, int chosen, QObject* parent)
    : QObject(parent), m_entries(std::move(entries)) {
    choose(chosen);
}

void ChoiceList::setEntries(const QStringList& entries, int chosen) {
    m_entries = entries;
    // The reset also drops typed text, so an out-of-range chosen leaves the list blank.
    m_chosen = -1;
    m_text.clear();
    choose(chosen);
    Q_EMIT changed();
}

void ChoiceList::choose(int position) {
    const bool valid = position >= 0 && position < m_entries.size();
    const int newChosen = valid ? position : -1;
    // Out of range, an editable list keeps its typed text and a plain one shows nothing: choose(5)
    // on three entries gives chosen -1.
    const QString newText = valid ? m_entries.at(position) : (m_editable ? m_text : QString());
    if (newChosen == m_chosen && newText == m_text) {
        return;
    }
    m_chosen = newChosen;
    m_text = newText;
    Q_EMIT changed();
}

void ChoiceList::setText(const QString& text) {
    // Text equal to an entry chooses its first occurrence; other text is held apart with nothing
    // chosen.
    const int position = static_cast<int>(m_entries.indexOf(text));
    if (position >= 0) {
        choose(position);
        return;
    }
    if (text != m_text || m_chosen != -1) {
        m_text = text;
        m_chosen = -1;
        Q_EMIT changed();
    }
}

void ChoiceList::setEnabled(bool enabled) {
    if (changeValue(m_enabled, enabled)) {
        Q_EMIT changed();
    }
}

void ChoiceList::setEditable(bool editable) {
    if (changeValue(m_editable, editable)) {
        Q_EMIT changed();
    }
}

void ChoiceList::setShown(bool shown) {
    if (changeValue(m_shown, shown)) {
        Q_EMIT changed();
    }
}

void ChoiceList::userChoose(int position) {
    choose(position);
    // Reports the resulting position, -1 when it was out of range.
    Q_EMIT chosenByUser(m_chosen);
}

void ChoiceList::userEdit(const QString& text) {
    setText(text);
    Q_EMIT editedByUser(text);
}

}  // namespace quorvane
