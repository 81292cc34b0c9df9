/*
 * Adds room-link behaviour to a plain-text log without changing its text. A syntax highlighter on
 * the log's document formats links and mentions, and an event filter on the log's viewport changes
 * the pointer and opens links on click. Both find links with roomLinksIn on the block's text, so
 * whatever is underlined is also what can be clicked. The filter is a child of the log and the
 * highlighter a child of its document, so both go when the log does.
 */
#include "views/RoomLinkClicks.h"

#include "lobby/ChatMentions.h"
#include "lobby/WebLink.h"
#include "room/HostRoomLink.h"
#include "views/MessageLogView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>

#include <optional>

namespace quorvane {

namespace {

// Underlines room links and marks where someone else's chat names the player. A line shown
// after its time ("[21:07] ") is read from behind it.
class RoomLinkHighlighter : public QSyntaxHighlighter {
  public:
    RoomLinkHighlighter(QTextDocument* document, std::function<QString()> myNickname)
        : QSyntaxHighlighter(document), m_myNickname(std::move(myNickname)) {}

  protected:
    void highlightBlock(const QString& text) override {
        for (const TextSpan& link : roomLinksIn(text)) {
            QTextCharFormat underlined;
            underlined.setFontUnderline(true);
            setFormat(static_cast<int>(link.start), static_cast<int>(link.length), underlined);
        }
        if (!m_myNickname) {
            return;
        }
        // Mentions are searched after the time prefix and then shifted back by its length. With an
        // 8-character prefix, a mention found at 8 in the rest is formatted from 16 in the block.
        // m_myNickname is called for every block, so the nickname current at highlighting time is
        // the one used.
        const qsizetype from = MessageLogView::timePrefixLength(text);
        for (const TextSpan& mention : mentionsInOthersLine(text.mid(from), m_myNickname())) {
            QTextCharFormat marked;
            marked.setFontWeight(QFont::Bold);
            marked.setForeground(QColor(0xff, 0xd7, 0x5f));
            setFormat(static_cast<int>(from + mention.start), static_cast<int>(mention.length),
                      marked);
        }
    }

  private:
    std::function<QString()> m_myNickname;
};

class RoomLinkClicks : public QObject {
  public:
    RoomLinkClicks(QPlainTextEdit* log, std::function<void(const QString&)> open,
                   std::function<QString()> myNickname)
        : QObject(log), m_log(log), m_open(std::move(open)) {
        new RoomLinkHighlighter(log->document(), std::move(myNickname));
        // Without mouse tracking the viewport gets MouseMove only while a button is held, and the
        // pointer would not change on hover.
        log->viewport()->setMouseTracking(true);
        log->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            m_log->viewport()->setCursor(
                linkAt(mouse->position().toPoint()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A drag that selected text is a selection, not a click.
            if (mouse->button() == Qt::LeftButton && !m_log->textCursor().hasSelection()) {
                if (const auto link = linkAt(mouse->position().toPoint())) {
                    m_open(*link);
                }
            }
        }
        // Events are always passed on, so selecting, scrolling and the context menu keep working
        // as usual.
        return QObject::eventFilter(watched, event);
    }

  private:
    // The link drawn under point, which must lie on the link's own characters: the nearest
    // character to a click beside a line's end is not a hit.
    std::optional<QString> linkAt(QPoint point) const {
        // cursorForPosition gives the nearest character even for a point beside the text, so the
        // point is checked against each link's drawn edges.
        const QTextBlock block = m_log->cursorForPosition(point).block();
        for (const TextSpan& link : roomLinksIn(block.text())) {
            QTextCursor start(block);
            start.setPosition(block.position() + static_cast<int>(link.start));
            QTextCursor end(block);
            end.setPosition(block.position() + static_cast<int>(link.start + link.length));
            const QRect first = m_log->cursorRect(start);
            const QRect last = m_log->cursorRect(end);
            // A link wrapped over two visual lines has its start and end on different rows and is
            // never a hit. The point must also lie within the row of the link's start.
            if (first.top() == last.top() && point.x() >= first.left() &&
                point.x() <= last.right() && point.y() >= first.top() &&
                point.y() <= first.bottom()) {
                return block.text().mid(link.start, link.length);
            }
        }
        return std::nullopt;
    }

    QPlainTextEdit* m_log;
    std::function<void(const QString&)> m_open;
};

}  // namespace

void makeRoomLinksClickable(QPlainTextEdit* log, std::function<void(const QString& link)> open,
                            std::function<QString()> myNickname) {
    new RoomLinkClicks(log, std::move(open), std::move(myNickname));
}

void addCopyRoomLinkEntry(QPlainTextEdit* log, std::function<QString()> link) {
    // The custom policy replaces the built-in menu: the standard entries are rebuilt and this
    // entry is appended. The menu deletes itself when it closes.
    log->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(log, &QWidget::customContextMenuRequested, log, [log, link](QPoint at) {
        QMenu* menu = log->createStandardContextMenu(at);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        // link is called when the entry is chosen, not when the menu opens, so the link copied is
        // the one current at that moment.
        menu->addAction(QString::fromLatin1(kCopyRoomLinkCaption), log, [link] {
            const QString text = link();
            if (!text.isEmpty()) {
                QGuiApplication::clipboard()->setText(text);
            }
        });
        // at is in viewport coordinates, hence the mapping from the viewport to the screen.
        menu->popup(log->viewport()->mapToGlobal(at));
    });
}

}  // namespace quorvane
