#include "location/EchoPass.h"

#include "location/PingText.h"

#include <QTimer>

namespace quorvane {

using platform::EchoResult;
using platform::IcmpEcho;

EchoPass::EchoPass(QObject* parent)
    : EchoPass({IcmpEcho::SocketKind::Datagram, IcmpEcho::SocketKind::Raw}, parent) {}

EchoPass::EchoPass(const QList<IcmpEcho::SocketKind>& socketKinds, QObject* parent)
    : QObject(parent), m_echo(new IcmpEcho(socketKinds, this)) {
    connect(
        m_echo, &IcmpEcho::finished, this,
        [this](quint64 probe, const QString&, EchoResult result) { echoFinished(probe, result); });
}

bool EchoPass::start(const QStringList& addresses) {
    if (m_running) {
        return false;
    }
    m_running = true;
    ++m_pass;
    if (m_echo->socketKind() == IcmpEcho::SocketKind::None && !m_unavailableTold) {
        m_unavailableTold = true;
        Q_EMIT echoUnavailable(echoUnavailableLine(m_echo->socketProblem()));
    }
    m_addresses = addresses;
    m_position = 0;
    // Reported from the event loop, like every result, even for an empty list.
    QTimer::singleShot(0, this, [this, pass = m_pass] {
        if (m_running && m_pass == pass) {
            sendNext();
        }
    });
    return true;
}

void EchoPass::cancel() {
    m_running = false;
    ++m_pass;
    m_probe = 0;
    m_unavailableTold = false;
}

void EchoPass::sendNext() {
    if (m_position >= m_addresses.size()) {
        end(true);
        return;
    }
    m_probe = m_echo->send(m_addresses[m_position]);
}

void EchoPass::echoFinished(quint64 probe, EchoResult result) {
    if (!m_running || probe != m_probe) {
        return;  // a probe of a cancelled pass
    }
    if (result.outcome == EchoResult::Outcome::Failed) {
        end(false);
        return;
    }
    const quint64 pass = m_pass;
    const int position = m_position++;
    // A reply later than the limit (the loop was busy) is a time-out like any other.
    const std::optional<qint64> reading =
        result.outcome == EchoResult::Outcome::Reply && result.milliseconds < kEchoTimeoutReading
            ? std::optional(result.milliseconds)
            : std::nullopt;
    Q_EMIT measured(position, m_addresses[position], reading);
    // A receiver may have cancelled this pass, or cancelled it and started another.
    if (m_running && m_pass == pass) {
        sendNext();
    }
}

void EchoPass::end(bool complete) {
    m_running = false;
    m_probe = 0;
    Q_EMIT finished(complete);
}

}  // namespace quorvane
