// One copy of the program per user. A copy that starts while another runs hands its command
// line (a room link, say) to the running one over a local socket and ends, so a player is never
// signed in twice; the running copy joins the linked room and comes to the front.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvane {

class RunningCopy : public QObject {
    Q_OBJECT
  public:
    // What a later copy may hand over; more is cut off. A link is far shorter.
    static constexpr qint64 kMaxHandOverBytes = 4096;

    // name: the socket's name, the same for every copy of one user (defaultName()).
    explicit RunningCopy(QString name, QObject* parent = nullptr);

    static QString defaultName();

    // Hands the arguments to the copy already running, if there is one; true when it took
    // them and this copy must end. Waits at most a moment: a local socket that nobody
    // answers fails at once.
    bool handOver(const QStringList& arguments);
    // Becomes the running copy. False when the socket cannot be had; the program then runs
    // alone all the same.
    bool listen();
    bool isListening() const { return m_server.isListening(); }
    // Where the listening copy answers (a path, where the system names sockets by path).
    QString serverName() const { return m_server.fullServerName(); }

  Q_SIGNALS:
    // A later copy was started with these arguments (possibly none).
    void argumentsReceived(const QStringList& arguments);

  private:
    void accept();

    QString m_name;
    QLocalServer m_server;
};

}  // namespace quorvane
