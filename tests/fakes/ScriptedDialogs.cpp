/*
 * Stands in for the dialogs. Every call records a Shown entry first, then answers at once: yes/no
 * questions from one queue, text boxes and both pickers from one shared text queue. Message boxes
 * call done immediately unless held; held callbacks wait until closePendingMessages.
 */
#include "fakes/ScriptedDialogs.h"

namespace quorvane::testing {

QStringList ScriptedDialogs::texts() const {
    QStringList texts;
    for (const auto& shown : m_shown) {
        texts.append(shown.text);
    }
    return texts;
}

void ScriptedDialogs::closePendingMessages() {
    // Moving out first means a callback that opens another held message queues it for the next
    // close instead of changing the list being walked.
    auto pending = std::move(m_pendingMessages);
    m_pendingMessages.clear();
    for (auto& done : pending) {
        if (done) {
            done();
        }
    }
}

ScriptedDialogs::TextReply ScriptedDialogs::nextReply() {
    if (m_texts.empty()) {
        // An empty queue gives typed and confirmed both false: the box keeps its text and is
        // cancelled.
        return {};
    }
    TextReply reply = m_texts.front();
    m_texts.pop_front();
    return reply;
}

std::optional<QString> ScriptedDialogs::nextText() {
    const TextReply reply = nextReply();
    // Pickers ignore typed, so a cancelled text box reply yields nullopt here.
    return reply.confirmed ? std::optional<QString>(reply.text) : std::nullopt;
}

void ScriptedDialogs::showMessage(const QString& caption, const QString& text, Icon, Done done) {
    m_shown.push_back({QStringLiteral("message"), caption, text});
    if (m_holdMessages) {
        m_pendingMessages.push_back(std::move(done));
    } else if (done) {
        done();
    }
}

void ScriptedDialogs::askYesNo(const QString& caption, const QString& text, YesNoAnswer answer) {
    m_shown.push_back({QStringLiteral("yesno"), caption, text});
    bool yes = false;
    if (!m_yesNo.empty()) {
        yes = m_yesNo.front();
        m_yesNo.pop_front();
    }
    if (answer) {
        answer(yes);
    }
}

void ScriptedDialogs::askText(const QString& caption, const QString& prompt, Echo,
                              const QString& initialText, TextBoxAnswer answer) {
    m_shown.push_back({QStringLiteral("text"), caption, prompt, initialText});
    const TextReply reply = nextReply();
    if (answer) {
        // queueCancelledText("abc") answers ("abc", false); queueText(nullopt) answers
        // (initialText, false).
        answer(reply.typed ? reply.text : initialText, reply.confirmed);
    }
}

void ScriptedDialogs::chooseOpenFile(const QString& caption, const QString&, const QString& filter,
                                     TextAnswer answer) {
    m_shown.push_back({QStringLiteral("openfile"), caption, filter});
    if (answer) {
        answer(nextText());
    }
}

void ScriptedDialogs::chooseFolder(const QString& caption, const QString&, TextAnswer answer) {
    m_shown.push_back({QStringLiteral("folder"), caption, QString()});
    if (answer) {
        answer(nextText());
    }
}

}  // namespace quorvane::testing
