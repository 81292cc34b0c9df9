// A desktop that keeps every note it is given.
#pragma once

#include "platform/DesktopNotifier.h"

#include <QStringList>

namespace quorvane::testing {

class RecordingNotifier : public platform::DesktopNotifier {
  public:
    void notify(const QString& summary, const QString& body) override {
        notes.append(summary + QStringLiteral(" | ") + body);
    }
    QStringList notes;
};

}  // namespace quorvane::testing
