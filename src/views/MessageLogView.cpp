#include "views/MessageLogView.h"

#include "elements/MessageLog.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace quorvane {

namespace {

// Block states: the first block of a line, and a later piece of a long line. Blocks made by a
// line break inside a line's own text keep the default state.
constexpr int kLineStart = 1;
constexpr int kPiece = 2;

// As copying a plain selection gives it.
QString plainText(QString text) {
    text.replace(QChar::Nbsp, u' ');
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

}  // namespace

MessageLogView::MessageLogView(MessageLog& log, QWidget* parent)
    : QPlainTextEdit(parent), m_log(log) {
    // Plain text only: a peer's chat line must never be read as markup.
    setUndoRedoEnabled(false);
    // Lines still waiting for a batch are in lines() already; they must not come twice.
    m_log.flush();
    showAnew();
    connect(&m_log, &MessageLog::wasReset, this, &MessageLogView::showAnew);
    connect(&m_log, &MessageLog::batched, this, &MessageLogView::showBatch);
}

QStringList MessageLogView::pieces(const QString& line) {
    QStringList result;
    qsizetype at = 0;
    while (line.size() - at > kPieceCharacters) {
        qsizetype end = at + kPieceCharacters;
        // After a blank in the piece's last quarter, so the words wrap as they would whole.
        const qsizetype blank = line.lastIndexOf(u' ', end - 1);
        if (blank >= end - kPieceCharacters / 4) {
            end = blank + 1;
        } else if (line[end - 1].isHighSurrogate()) {
            --end;
        }
        result.append(line.mid(at, end - at));
        at = end;
    }
    result.append(line.mid(at));
    return result;
}

QStringList MessageLogView::shownLines() const {
    QStringList lines;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        if (lines.isEmpty() || block.userState() == kLineStart) {
            if (m_lineCount == 0) {
                break;
            }
            lines.append(block.text());
        } else {
            lines.last() +=
                (block.userState() == kPiece ? QString() : QStringLiteral("\n")) + block.text();
        }
    }
    return lines;
}

QMimeData* MessageLogView::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const QTextBlock last = document()->findBlock(end);
    bool joinsPieces = false;
    for (QTextBlock block = document()->findBlock(start).next();
         block.isValid() && block.position() <= last.position(); block = block.next()) {
        joinsPieces = joinsPieces || block.userState() == kPiece;
    }
    if (!joinsPieces) {
        return QPlainTextEdit::createMimeDataFromSelection();
    }
    QString text;
    for (QTextBlock block = document()->findBlock(start);
         block.isValid() && block.position() <= last.position(); block = block.next()) {
        if (block.position() > start && block.userState() != kPiece) {
            text += u'\n';
        }
        const int from = std::max(start - block.position(), 0);
        const int to = std::min(end - block.position(), block.length() - 1);
        text += block.text().mid(from, to - from);
    }
    auto* data = new QMimeData;
    data->setText(plainText(text));
    return data;
}

void MessageLogView::setShowTimes(bool show) {
    if (show != m_showTimes) {
        m_showTimes = show;
        showAnew();
    }
}

QString MessageLogView::timePrefix(const QTime& time) {
    return u'[' + time.toString(QStringLiteral("HH:mm")) + QStringLiteral("] ");
}

qsizetype MessageLogView::timePrefixLength(const QString& shown) {
    static const QRegularExpression kPrefix(QStringLiteral("^\\[\\d\\d:\\d\\d\\] "));
    const QRegularExpressionMatch match = kPrefix.match(shown);
    return match.hasMatch() ? match.capturedLength() : 0;
}

void MessageLogView::showAnew() {
    clear();
    m_lineCount = 0;
    addLines(m_log.lines(), m_log.times());
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void MessageLogView::showBatch(qsizetype dropped, const QStringList& added) {
    // A player reading back keeps his place; one at the bottom sees the newest lines.
    QScrollBar* bar = verticalScrollBar();
    const bool atBottom = isAtBottom();
    const int top = bar->value() - dropOldest(dropped);
    // The lines a batch adds are the newest of the log's.
    const QList<QTime>& times = m_log.times();
    addLines(added, times.mid(std::max<qsizetype>(times.size() - added.size(), 0)));
    // With the viewport's updates on, the scroll measures the distance moved, laying out every
    // block passed on the way (the first pieces of a long new line); the viewport is drawn
    // anew when they come back on.
    viewport()->setUpdatesEnabled(false);
    bar->setValue(atBottom ? bar->maximum() : std::max(top, 0));
    viewport()->setUpdatesEnabled(true);
}

bool MessageLogView::isAtBottom() const {
    // Measured on the last block rather than read from the scroll bar, whose range grows as
    // blocks are laid out for the first time.
    const QTextBlock last = document()->lastBlock();
    return !isVisible() ||
           blockBoundingGeometry(last).translated(contentOffset()).bottom() <= viewport()->height();
}

int MessageLogView::dropOldest(qsizetype count) {
    if (count <= 0) {
        return 0;
    }
    int steps = 0;
    QTextBlock block = document()->firstBlock();
    for (qsizetype starts = 0; block.isValid(); block = block.next()) {
        if (block.userState() == kLineStart && starts++ == count) {
            break;
        }
        steps += block.lineCount();
    }
    if (!block.isValid()) {
        clear();
        m_lineCount = 0;
        return steps;
    }
    QTextCursor cursor(document());
    cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Whichever block is left at the start, it starts a line.
    document()->firstBlock().setUserState(kLineStart);
    m_lineCount -= count;
    return steps;
}

void MessageLogView::addLines(const QStringList& lines, const QList<QTime>& times) {
    if (lines.isEmpty()) {
        return;
    }
    // One edit for the whole batch: the document is measured once, and of the new blocks only
    // those that come on screen are laid out.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A blank spacer line stays blank: a time alone on it would read as a lost message.
        const QString line = m_showTimes && i < times.size() && !lines[i].isEmpty()
                                 ? timePrefix(times[i]) + lines[i]
                                 : lines[i];
        int state = kLineStart;
        for (const QString& piece : pieces(line)) {
            // An empty log is one empty block, which the first line fills.
            if (m_lineCount > 0 || state == kPiece) {
                cursor.insertBlock();
            }
            cursor.block().setUserState(state);
            cursor.insertText(piece);
            state = kPiece;
        }
        ++m_lineCount;
    }
    cursor.endEditBlock();
}

}  // namespace quorvane
