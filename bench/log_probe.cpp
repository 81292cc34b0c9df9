// Loaded into the real program with LD_PRELOAD by bench/log-flood.sh, so the same probe measures
// any build of it, old or new, without a hook in the program: it finds the lobby's log by its
// accessible name ("Messages"), presses "Connect" as a player would, and watches the log's
// viewport paint. A flood line counts as on screen at the end of the first paint of the log
// after it is in the document (the log stays at its bottom throughout the flood).
//
// QUORVANE_LOG_PROBE_OUT names the file it writes, one line per flood line first drawn:
// "SEQUENCE SENT_US SHOWN_US", both times in CLOCK_MONOTONIC microseconds.
#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

long long monotonicMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A flood line in the log reads "chatterN: L<sequence>@<sent microseconds> ...".
bool floodStamp(const QString& text, long long& sequence, long long& sent) {
    const qsizetype at = text.indexOf(QStringLiteral(": L"));
    if (at < 0 || at > 40) {
        return false;
    }
    const qsizetype sign = text.indexOf(u'@', at);
    const qsizetype end = text.indexOf(u' ', sign);
    if (sign < 0 || end < 0) {
        return false;
    }
    bool sequenceOk = false;
    bool sentOk = false;
    sequence = text.mid(at + 3, sign - at - 3).toLongLong(&sequenceOk);
    sent = text.mid(sign + 1, end - sign - 1).toLongLong(&sentOk);
    return sequenceOk && sentOk;
}

class Probe : public QObject {
  public:
    explicit Probe(std::FILE* out) : m_out(out) {
        connect(&m_find, &QTimer::timeout, this, &Probe::find);
        m_find.start(50);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_painting || m_log == nullptr ||
            watched != m_log->viewport()) {
            return false;
        }
        // Paint now, inside this filter, so the time taken is the time the paint ended.
        m_painting = true;
        QCoreApplication::sendEvent(watched, event);
        m_painting = false;
        const long long shown = monotonicMicroseconds();
        // The newest lines are at the end: walk back to the newest line already seen.
        bool wrote = false;
        for (QTextBlock block = m_log->document()->lastBlock(); block.isValid();
             block = block.previous()) {
            long long sequence = 0;
            long long sent = 0;
            if (!floodStamp(block.text().left(64), sequence, sent) || sequence < 0) {
                continue;
            }
            const auto index = static_cast<std::size_t>(sequence);
            if (index < m_seen.size() && m_seen[index]) {
                break;
            }
            if (index >= m_seen.size()) {
                m_seen.resize(index + 1024, false);
            }
            m_seen[index] = true;
            std::fprintf(m_out, "%lld %lld %lld\n", sequence, sent, shown);
            wrote = true;
        }
        if (wrote) {
            std::fflush(m_out);
        }
        return true;
    }

  private:
    void find() {
        QPlainTextEdit* log = nullptr;
        QAbstractButton* connectButton = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!widget->isVisible()) {
                continue;
            }
            if (auto* edit = qobject_cast<QPlainTextEdit*>(widget);
                edit != nullptr && edit->accessibleName() == QStringLiteral("Messages")) {
                log = edit;
            }
            if (auto* button = qobject_cast<QAbstractButton*>(widget);
                button != nullptr && button->text().remove(u'&') == QStringLiteral("Connect")) {
                connectButton = button;
            }
        }
        if (log == nullptr || connectButton == nullptr) {
            return;
        }
        m_find.stop();
        m_log = log;
        m_log->viewport()->installEventFilter(this);
        connectButton->click();
    }

    std::FILE* m_out;
    QTimer m_find;
    QPlainTextEdit* m_log = nullptr;
    bool m_painting = false;
    std::vector<bool> m_seen;
};

void startProbe() {
    const QByteArray path = qgetenv("QUORVANE_LOG_PROBE_OUT");
    if (path.isEmpty() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    std::FILE* out = std::fopen(path.constData(), "w");
    if (out == nullptr) {
        std::perror(path.constData());
        return;
    }
    new Probe(out);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
