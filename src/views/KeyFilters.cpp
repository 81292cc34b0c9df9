/*
 * Installs event filters that limit what reaches a line edit or a combo box. Each filter is
 * parented to its widget, so it lives as long as the widget, and it returns true to swallow an
 * event. CharacterFilter tests typed and committed text against a per-character rule and names
 * what it dropped in a tip at the caret. TypingFilter drops any printable key in a list, and
 * EnterFilter turns Enter into a call.
 */
#include "views/KeyFilters.h"

#include "room/RoomNameAlphabet.h"
#include "settings/NicknameAlphabet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

namespace quorvane {

namespace {

class EnterFilter : public QObject {
  public:
    // Parented to the field, so the filter and its callback go with the field.
    EnterFilter(QLineEdit* field, std::function<void()> send)
        : QObject(field), m_send(std::move(send)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_send();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_send;
};

using CharacterRule = bool (*)(QChar);

class CharacterFilter : public QObject {
  public:
    // takes: what the field takes, said when it drops a typed character (empty: drops quietly).
    CharacterFilter(QLineEdit* field, CharacterRule accepts, QString takes)
        : QObject(field), m_field(field), m_accepts(accepts), m_takes(std::move(takes)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                return swallowsKey(static_cast<QKeyEvent*>(event));
            case QEvent::InputMethod: {
                const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
                // Committed text is taken or dropped whole: one refused character drops the entire
                // commit, and its accepted characters are lost with it.
                if (acceptsAll(text)) {
                    return false;
                }
                sayDropped(text);
                return true;
            }
            // Every mouse event of the middle button is swallowed; other buttons pass through.
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // The X11 selection is pasted by the middle button.
                return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
            default:
                return QObject::eventFilter(watched, event);
        }
    }

  private:
    bool acceptsAll(const QString& text) const {
        return std::all_of(text.begin(), text.end(), m_accepts);
    }

    bool swallowsKey(QKeyEvent* key) const {
        switch (key->key()) {
            // Checked before the text test: these keys can carry control characters as text, which
            // the rule would refuse, so Backspace would be dropped and reported.
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                return false;
            default:
                break;
        }
        // The clipboard keys are swallowed outright, with no tip.
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::Cut)) {
            return true;
        }
        const QString text = key->text();
        if (text.isEmpty()) {
            return false;  // caret movement, modifiers alone
        }
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const bool altGr = modifiers.testFlag(Qt::ControlModifier) &&
                           modifiers.testFlag(Qt::AltModifier);  // how Windows reports AltGr
        // With AltGr the character goes on to the rule test.
        if (!altGr &&
            (modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier))) {
            return true;  // a shortcut, never a character
        }
        // A press may carry more than one character; it passes only if the rule accepts each of
        // them.
        if (acceptsAll(text)) {
            return false;
        }
        sayDropped(text);
        return true;
    }

    // Right at the caret, so the player sees that the key did reach the field.
    void sayDropped(const QString& text) const {
        // An empty takes keeps the filter silent.
        if (m_takes.isEmpty()) {
            return;
        }
        QString dropped;
        for (const QChar c : text) {
            // Each refused character is named once, and a space shows as the word blank: if # and
            // space are refused, "# #" is reported as #blank.
            if (!m_accepts(c) && !dropped.contains(c)) {
                dropped.append(c.isSpace() ? QStringLiteral("blank") : QString(c));
            }
        }
        // The tip hangs from the bottom-left corner of the caret rectangle, mapped to screen
        // coordinates.
        const QPoint at = m_field->mapToGlobal(
            m_field->inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft());
        QToolTip::showText(at, QStringLiteral("\"%1\" is left out. %2").arg(dropped, m_takes),
                           m_field);
    }

    QLineEdit* m_field;
    CharacterRule m_accepts;
    QString m_takes;
};

// Drops every key press that would type a character. Tab, Enter, Escape and the caret keys
// carry no printable text and keep their work: moving the focus, closing the drop-down.
class TypingFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
        }
        if (event->type() == QEvent::InputMethod) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Closes the other ways in besides typing: no context menu to paste from, no drops and no drags.
// The field's tooltip is set only when takes has text.
void restrict(QLineEdit* field, int maxLength, CharacterRule accepts, QString takes = {}) {
    field->setMaxLength(maxLength);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setAcceptDrops(false);
    field->setDragEnabled(false);
    if (!takes.isEmpty()) {
        field->setToolTip(takes);
    }
    field->installEventFilter(new CharacterFilter(field, accepts, std::move(takes)));
}

}  // namespace

void restrictToNicknameAlphabet(QLineEdit* field, int maxLength) {
    // Blanks, "~" and "," would split the server's lines; the rest is not plain ASCII.
    restrict(field, maxLength, &isNicknameCharacter,
             QStringLiteral("A nickname takes letters A-Z and a-z, digits and ( ) * - [ ] _ { } "
                            "only."));
}

void restrictToDigits(QLineEdit* field, int maxLength) {
    // With no takes, refused characters drop quietly and the tooltip is left alone.
    restrict(field, maxLength, &isPortCharacter);
}

void restrictToRoomNameAlphabet(QLineEdit* field, int maxLength) {
    restrict(field, maxLength, &isRoomNameCharacter);
}

void refuseTyping(QComboBox* list) {
    // One filter serves both the list and its drop-down view, which takes the keys while open;
    // parented to the list, it goes with it.
    auto* filter = new TypingFilter(list);
    list->installEventFilter(filter);
    list->view()->installEventFilter(filter);
}

void sendOnEnter(QLineEdit* field, std::function<void()> send) {
    field->installEventFilter(new EnterFilter(field, std::move(send)));
}

}  // namespace quorvane
