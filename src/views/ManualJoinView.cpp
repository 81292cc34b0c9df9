/*
 * Builds the manual-join window as a top-level widget: one grid row of address field, port field
 * and Connect button, over a read-only note spanning all five columns. Each field and the button
 * are bound to the matching parts of the ManualJoinWindow logic, and a click on Connect calls its
 * pressConnect. WindowBinding then ties the window to the logic, the size is fixed at the logic's
 * designed size, and each showRequested signal recentres the window on its owner.
 */
#include "views/ManualJoinView.h"

#include "lobby/ManualJoinWindow.h"
#include "views/Binders.h"
#include "views/KeyFilters.h"
#include "views/WindowBinding.h"

#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace quorvane {

namespace {
// Five digits are enough for the largest port number, 65535.
constexpr int kPortMaxLength = 5;
}

ManualJoinView::ManualJoinView(ManualJoinWindow& logic, QWidget* owner)
    : QWidget(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    auto* ipAddressLabel = new QLabel(QStringLiteral("IP Address:"), this);
    layout->addWidget(ipAddressLabel, 0, 0);
    m_ipAddress = new QLineEdit(this);
    ipAddressLabel->setBuddy(m_ipAddress);
    bindField(m_ipAddress, logic.ipAddressField());
    layout->addWidget(m_ipAddress, 0, 1);
    auto* portLabel = new QLabel(QStringLiteral("Port:"), this);
    layout->addWidget(portLabel, 0, 2);
    m_port = new QLineEdit(this);
    portLabel->setBuddy(m_port);
    m_port->setMaximumWidth(60);
    restrictToDigits(m_port, kPortMaxLength);
    bindField(m_port, logic.portField());
    layout->addWidget(m_port, 0, 3);
    m_connect = new QPushButton(this);
    bindButton(m_connect, logic.connectButton());
    // The lambda keeps the logic by reference, so the ManualJoinWindow must outlive this view.
    connect(m_connect, &QPushButton::clicked, this, [&logic] { logic.pressConnect(); });
    layout->addWidget(m_connect, 0, 4);

    m_note = new QPlainTextEdit(this);
    m_note->setAccessibleName(QStringLiteral("Note"));
    m_note->setReadOnly(true);
    m_note->setPlainText(ManualJoinWindow::note().join(u'\n'));
    // Small enough that the three lines fit the window's designed size unwrapped.
    QFont noteFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    noteFont.setPixelSize(10);
    m_note->setFont(noteFont);
    m_note->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_note->document()->setDocumentMargin(2);
    m_note->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: yellow; }"));
    // With both scroll bars off, any text beyond the fixed size is clipped rather than scrollable.
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_note, 1, 0, 1, 5);

    WindowBinding::bind(this, logic);
    setFixedSize(logic.designedSize());
    // Centred on the main window each time it opens.
    connect(&logic, &WindowLogic::showRequested, this, [this, owner] {
        if (owner != nullptr) {
            // Subtracting this window's own rect centre from the owner's frame centre gives the
            // top-left corner that lines the two centres up; with no owner the window stays where
            // it is.
            move(owner->frameGeometry().center() - rect().center());
        }
    });
}

}  // namespace quorvane
