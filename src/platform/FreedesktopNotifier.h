// Desktop notes through the freedesktop notification service on the session bus. Where no
// session bus or no such service runs, a note simply goes nowhere: the call is sent without
// waiting for its answer, and a bus that cannot be reached is looked for once, not at every note.
#pragma once

#include "platform/DesktopNotifier.h"

#include <QObject>

#include <optional>

namespace quorvane::platform {

class FreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT
  public:
    static constexpr qsizetype kMaxSummary = 100;
    static constexpr qsizetype kMaxBody = 300;

    explicit FreedesktopNotifier(QString applicationName, QObject* parent = nullptr);

    void notify(const QString& summary, const QString& body) override;

    // The text a note's body carries: services may read the body as markup, and a peer's chat
    // must show as typed. Cut to kMaxBody characters.
    static QString bodyText(const QString& text);

  private:
    // The session bus's address, or nothing when there is none to reach.
    static QString sessionBusAddress();

    QString m_applicationName;
    std::optional<bool> m_busReached;  // looked for on the first note
};

}  // namespace quorvane::platform
