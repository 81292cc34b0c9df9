// The start-up step that asks the router to forward the room port (TCP), the game port (UDP)
// and the map file server's port (TCP) to this machine. The router is asked off the event loop;
// the start-up tasks that follow wait for the step to end, while the windows stay live.
#pragma once

#include "platform/PortMapper.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace quorvane {

class MessageLog;

// The three mappings, in the order they are requested, all for `localAddress` and described
// "Form1". A port that is not a number from 1 to 65535 ends the list before its mapping: the
// router is never sent what it could only refuse.
QList<platform::PortMapping> startupPortMappings(const QString& localAddress,
                                                 const QString& gamePort, const QString& roomPort);

class StartupPortMapping : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kSuccessLine =
        "Adding all three of the UPnP Ports to the router was successful.";
    static constexpr const char* kDescription = "Form1";
    static constexpr int kMappingCount = 3;

    // mapper: the router; without one the step ends at once, as on a network without a gateway.
    StartupPortMapping(MessageLog& lobbyLog, platform::PortMapper* mapper,
                       QObject* parent = nullptr);

    // The ports are the ones start-up settled on. On a machine whose only address is loopback
    // nothing is asked. Failures are silent: the player learns of one by the missing line.
    void run(const QString& localAddress, const QString& gamePort, const QString& roomPort);

    bool isRunning() const { return m_running; }
    // Calls `next` once the step has ended; at once when it is not running.
    void afterEnd(std::function<void()> next);

  Q_SIGNALS:
    // Once per run(), also when nothing was asked.
    void ended();

  private:
    void mapperFinished(const platform::PortMappingOutcome& outcome);

    MessageLog& m_lobbyLog;
    platform::PortMapper* m_mapper;
    bool m_running = false;
    int m_requested = 0;
    std::vector<std::function<void()>> m_afterEnd;
};

}  // namespace quorvane
