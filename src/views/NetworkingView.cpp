/*
 * Builds the networking settings window as a top-level widget holding a FlatTabs with two pages,
 * profile then networking, captioned from NetworkingWindow::pageCaptions in that order. Each page
 * builder creates its widgets as children of the page, restricts their input, binds them to the
 * matching NetworkingWindow parts and returns the page for the constructor to add. After both
 * pages exist, the window is bound to its logic, fixed at the designed size, kept above the owner
 * and closed on Escape.
 */
#include "views/NetworkingView.h"

#include "settings/NetworkingWindow.h"
#include "views/Binders.h"
#include "views/FlatTabs.h"
#include "views/KeyFilters.h"
#include "views/SettingsWindowFlags.h"
#include "views/WindowBinding.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quorvane {

NetworkingView::NetworkingView(NetworkingWindow& logic, QWidget* owner)
    : QWidget(nullptr, kSettingsWindowFlags) {
    auto* layout = new QVBoxLayout(this);
    // This must be created before either builder runs, because both parent their page to m_pages.
    m_pages = new FlatTabs(this);
    layout->addWidget(m_pages);
    // The captions are taken by position, so the list needs at least two entries: index 0 captions
    // the profile page and index 1 the networking page.
    const QStringList captions = NetworkingWindow::pageCaptions();
    m_pages->addPage(captions.at(0), buildProfilePage(logic));
    m_pages->addPage(captions.at(1), buildNetworkingPage(logic));

    WindowBinding::bind(this, logic);
    setFixedSize(logic.designedSize());
    keepAbove(this, owner);
    closeOnEscape(this);
}

QWidget* NetworkingView::buildProfilePage(NetworkingWindow& logic) {
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout();
    m_nickname = new QLineEdit(page);
    restrictToNicknameAlphabet(m_nickname, NetworkingWindow::kNicknameMaxLength);
    bindField(m_nickname, logic.nicknameField());
    form->addRow(QStringLiteral("Nickname:"), m_nickname);
    m_inGameNickname = new QLineEdit(page);
    restrictToNicknameAlphabet(m_inGameNickname, NetworkingWindow::kInGameNicknameMaxLength);
    bindField(m_inGameNickname, logic.inGameNicknameField());
    form->addRow(QStringLiteral("In-game nickname*:"), m_inGameNickname);
    layout->addLayout(form);
    auto* note = new QLabel(NetworkingWindow::loginNote(), page);
    note->setWordWrap(true);
    // Plain text format stops the label from reading the note as rich text.
    note->setTextFormat(Qt::PlainText);
    layout->addWidget(note);
    layout->addStretch(1);
    return page;
}

QWidget* NetworkingView::buildNetworkingPage(NetworkingWindow& logic) {
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout();
    m_gamePort = new QLineEdit(page);
    m_gamePort->setMaximumWidth(80);
    // Both port fields share the same digit-only limit, kPortMaxLength, from the logic class.
    restrictToDigits(m_gamePort, NetworkingWindow::kPortMaxLength);
    bindField(m_gamePort, logic.gamePortField());
    form->addRow(QStringLiteral("Game port number UDP:"), m_gamePort);
    m_roomPort = new QLineEdit(page);
    m_roomPort->setMaximumWidth(80);
    restrictToDigits(m_roomPort, NetworkingWindow::kPortMaxLength);
    bindField(m_roomPort, logic.roomPortField());
    form->addRow(QStringLiteral("Game Room creation port number TCP:"), m_roomPort);
    layout->addLayout(form);
    m_upnp = new QCheckBox(page);
    bindTickBox(m_upnp, logic.upnpBox());
    layout->addWidget(m_upnp);
    m_note = new QPlainTextEdit(page);
    m_note->setAccessibleName(QStringLiteral("Port forwarding note"));
    m_note->setReadOnly(true);
    m_note->setPlainText(NetworkingWindow::portForwardingNote().join(QLatin1Char('\n')));
    // A stretch factor of 1 gives the note all of the page's spare height below the form and the
    // box.
    layout->addWidget(m_note, 1);
    return page;
}

}  // namespace quorvane
