// Dialogs for tests: records every dialog the logic opens and answers from queues, at once or
// when the test says so.
#pragma once

#include "elements/Dialogs.h"

#include <QStringList>

#include <deque>
#include <optional>

namespace quorvane::testing {

class ScriptedDialogs : public Dialogs {
  public:
    struct Shown {
        QString kind;  // "message", "yesno", "text", "openfile", "folder"
        QString caption;
        QString text;              // the message, question or prompt; the filter for "openfile"
        QString initialText = {};  // what a text box opened with
    };

    // Answers given in order; a question with no answer queued gets "No" / cancelled.
    void queueYesNo(bool yes) { m_yesNo.push_back(yes); }
    // A text to confirm, or nullopt: cancelled, a text box still holding what it opened with.
    void queueText(std::optional<QString> text) {
        m_texts.push_back({text.value_or(QString()), text.has_value(), text.has_value()});
    }
    // A text box where the user typed `typed` and then cancelled (a picker just cancels).
    void queueCancelledText(QString typed) { m_texts.push_back({std::move(typed), true, false}); }

    // While held, message boxes stay open until the test closes them.
    void holdMessages(bool hold) { m_holdMessages = hold; }
    void closePendingMessages();

    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

    void showMessage(const QString& caption, const QString& text, Icon icon, Done done) override;
    void askYesNo(const QString& caption, const QString& text, YesNoAnswer answer) override;
    void askText(const QString& caption, const QString& prompt, Echo echo,
                 const QString& initialText, TextBoxAnswer answer) override;
    void chooseOpenFile(const QString& caption, const QString& startFolder, const QString& filter,
                        TextAnswer answer) override;
    void chooseFolder(const QString& caption, const QString& startFolder,
                      TextAnswer answer) override;

  private:
    struct TextReply {
        QString text;
        bool typed = false;  // false: the box keeps the text it opened with
        bool confirmed = false;
    };
    TextReply nextReply();
    std::optional<QString> nextText();

    std::vector<Shown> m_shown;
    std::deque<bool> m_yesNo;
    std::deque<TextReply> m_texts;
    std::vector<Done> m_pendingMessages;
    bool m_holdMessages = false;
};

}  // namespace quorvane::testing
