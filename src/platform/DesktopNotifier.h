// A note on the desktop for something the player should see while looking elsewhere. The
// program hands it over and never waits for an answer; tests put a recording fake in its place.
#pragma once

#include <QString>

namespace quorvane::platform {

class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    // summary and body are plain text, whoever wrote them.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

}  // namespace quorvane::platform
