// The member's lines beyond the designed conversation, spoken only with a host that named its
// extensions: the private room's password, given when the host asks for it, and what happened
// in the room.
#include "room/RoomWindow.h"

#include "core/ProgramTitle.h"
#include "core/Timing.h"
#include "net/RoomMessages.h"

namespace quorvane {

// These names are sent to the host right after the introduction; hostSpeaks later checks the
// host's own list, not this one.
std::vector<std::string> RoomWindow::extensions() {
    return {std::string(net::kPasswordExtension), std::string(net::kEventsExtension),
            std::string(net::kMapHashExtension)};
}

// Both the announcement and the name in it are needed; before any announcement, every extension
// counts as unspoken.
bool RoomWindow::hostSpeaks(std::string_view extension) const {
    return m_hostAnnounced && net::hasExtension(m_hostExtensions, extension);
}

// Returning true means the line was taken here, which ends dispatch. Only the first announcement
// is kept; a repeat is swallowed without changing the list.
bool RoomWindow::dispatchExtension(const net::Fields& fields) {
    const std::string& keyword = fields.keyword();
    if (keyword == net::kQuorvaneRoomExtensions) {
        if (!m_hostAnnounced) {
            m_hostAnnounced = true;
            m_hostExtensions = net::parseQuorvaneRoomExtensions(fields);
        }
        return true;
    }
    // Events are tried before the map and password lines; an event keyword that dispatchEvent does
    // not know falls through.
    if (hostSpeaks(net::kEventsExtension) && dispatchEvent(fields)) {
        return true;
    }
    if (keyword == net::kQuorvaneRoomMap && hostSpeaks(net::kMapHashExtension)) {
        // A map line that does not parse is still taken, so it never reaches the regular keywords.
        if (const auto map = net::parseQuorvaneRoomMap(fields)) {
            m_mapAgreement.announced(*map);
        }
        return true;
    }
    // Without the password extension, password keywords fall through to the regular dispatch like
    // any unknown line.
    if (!hostSpeaks(net::kPasswordExtension)) {
        return false;
    }
    if (keyword == net::kQuorvanePasswordWanted || keyword == net::kQuorvanePasswordWrong) {
        presentPassword(keyword == net::kQuorvanePasswordWrong);
        return true;
    }
    if (keyword == net::kQuorvanePasswordLocked) {
        // A missing or unreadable wait shows as 0 seconds.
        const long long seconds = net::parseQuorvanePasswordLocked(fields).value_or(0);
        // The host closes the connection now: this box says why, not the lost-connection one.
        m_connectionWatch.stop();
        close();
        m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                      QString::fromLatin1(kPasswordLocked).arg(seconds),
                                      Dialogs::Icon::Warning);
        return true;
    }
    return false;
}

void RoomWindow::presentPassword(bool wrong) {
    // While a box is open, further wanted or wrong lines are dropped, their log line included.
    if (m_passwordBoxOpen) {
        return;
    }
    if (wrong) {
        appendBounded(m_roomLog, QString::fromLatin1(kWrongPassword));
    }
    // The password the join asked for goes once; after that, and when the join knew of no
    // password, the player is asked.
    if (!wrong && m_joinTarget.passwordGiven) {
        sendPassword(m_joinTarget.password);
        return;
    }
    m_passwordBoxOpen = true;
    // The answer is ignored if the window has been closed or reopened since; onShown clears the
    // open flag for the new opening.
    const quint64 opening = showing();
    const QString prompt = wrong ? QString::fromLatin1(kWrongPassword) + QStringLiteral(". ") +
                                       QString::fromLatin1(kPasswordPrompt)
                                 : QString::fromLatin1(kPasswordPrompt);
    m_context.dialogs.askText(QString::fromLatin1(kPasswordCaption), prompt,
                              Dialogs::Echo::Password, QString(),
                              [this, opening](const QString& password, bool confirmed) {
                                  if (!isShowing(opening)) {
                                      return;
                                  }
                                  m_passwordBoxOpen = false;
                                  if (!confirmed) {
                                      close();  // the player gave up on the room
                                      return;
                                  }
                                  sendPassword(password);
                              });
}

void RoomWindow::sendPassword(const QString& password) {
    // With no connection, the password is dropped without notice.
    if (isLinkConnected()) {
        m_link->sendLine(
            QString::fromStdString(net::buildQuorvanePassword(password.toStdString())));
    }
}

bool RoomWindow::dispatchEvent(const net::Fields& fields) {
    const std::string& keyword = fields.keyword();
    // Field 1 is the person's name for all three events; only the not-started event also reads
    // field 2, the reason.
    const QString first = QString::fromStdString(net::parseEventText(fields, 1));
    if (keyword == net::kQuorvaneGameNotStarted) {
        appendBounded(m_roomLog,
                      QString::fromLatin1(kGameNotStarted)
                          .arg(first, QString::fromStdString(net::parseEventText(fields, 2))));
    } else if (keyword == net::kQuorvanePressReady) {
        appendBounded(m_roomLog, QString::fromLatin1(kPressReady).arg(first));
    } else if (keyword == net::kQuorvaneRoomClosed) {
        // Said in place of the lost-connection box that would follow the closing.
        m_connectionWatch.stop();
        close();
        m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                      QString::fromLatin1(kRoomClosed).arg(first),
                                      Dialogs::Icon::Information);
    } else {
        // Unknown keywords return false, so dispatchExtension goes on to the map and password
        // lines.
        return false;
    }
    return true;
}

void RoomWindow::gameCouldNotStart(const QString& reason) {
    // A host without the events extension is not told, so the failure stays local.
    if (isLinkConnected() && hostSpeaks(net::kEventsExtension)) {
        m_link->sendLine(
            QString::fromStdString(net::buildQuorvaneGameNotStarted(reason.toStdString())));
    }
}

}  // namespace quorvane
