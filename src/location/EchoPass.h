// One echo pass over a members list: an ICMP echo to each row's address in turn, the next
// sent when the previous one has its reply or time-out. A window keeps one and starts no pass
// while one runs, so a slow pass over silent rows never piles up behind the next timer event.
#pragma once

#include "platform/IcmpEcho.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace quorvane {

class EchoPass : public QObject {
    Q_OBJECT
  public:
    explicit EchoPass(QObject* parent = nullptr);
    // Pins the echo client's socket kinds down (tests).
    EchoPass(const QList<platform::IcmpEcho::SocketKind>& socketKinds, QObject* parent = nullptr);

    // Starts a pass over `addresses` (the rows to measure, in order) and returns true, or
    // returns false and does nothing while a pass is running.
    bool start(const QStringList& addresses);
    bool isRunning() const { return m_running; }
    // Ends a running pass at once; nothing more is reported for it. The pass after it explains a
    // missing socket again (a new room, a new log).
    void cancel();

    const platform::IcmpEcho& echo() const { return *m_echo; }

  Q_SIGNALS:
    // The echo to addresses[position] came back after `milliseconds`, or timed out (nullopt).
    void measured(int position, const QString& address, std::optional<qint64> milliseconds);
    // The pass is over: `complete` is false when it ended at a row whose echo could not be sent
    // (a blank address, a name that does not resolve), which leaves that row and the rest alone.
    void finished(bool complete);
    // A pass was started where no ICMP socket could be opened: the log line that says why and how
    // to allow it. Once until the next cancel().
    void echoUnavailable(const QString& line);

  private:
    void sendNext();
    void echoFinished(quint64 probe, platform::EchoResult result);
    void end(bool complete);

    platform::IcmpEcho* m_echo;
    QStringList m_addresses;
    int m_position = 0;
    quint64 m_probe = 0;
    quint64 m_pass = 0;
    bool m_running = false;
    bool m_unavailableTold = false;
};

}  // namespace quorvane
