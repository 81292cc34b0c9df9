#include "views/MainWindowViewFixture.h"

#include "elements/MessageLog.h"
#include "lobby/Lobby.h"
#include "support/TestSupport.h"
#include "views/MessageLogView.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::pumpEvents;
using testing::waitUntil;

// A chat line as a peer may send it: words of a few letters, 16 KB in all.
QString longLine(int number) {
    QString text = QStringLiteral("chatter%1: %1 ").arg(number);
    while (text.size() < 16000) {
        text += QStringLiteral("flood ");
    }
    return text;
}

// For each long line (whose text starts "chatter"), the share of its characters that has ever
// been laid out (shaped and broken into rows), which is what costs.
std::vector<double> laidOutShares(const QPlainTextEdit* widget) {
    std::vector<double> shares;
    qsizetype laidOut = 0;
    qsizetype length = 0;
    for (QTextBlock block = widget->document()->firstBlock(); block.isValid();
         block = block.next()) {
        if (block.text().startsWith(QStringLiteral("chatter"))) {
            if (length > 0) {
                shares.push_back(double(laidOut) / double(length));
            }
            laidOut = 0;
            length = 0;
        }
        length += block.length();
        laidOut += block.layout()->lineCount() > 0 ? block.length() : 0;
    }
    shares.push_back(double(laidOut) / double(std::max<qsizetype>(length, 1)));
    return shares;
}

// Copies the whole log as a player would (which moves the cursor and the scrolled place).
QString copiedAll(QPlainTextEdit* widget) {
    widget->selectAll();
    widget->copy();
    return QApplication::clipboard()->text();
}

QString firstVisibleLine(const QPlainTextEdit* widget) {
    return widget->cursorForPosition(QPoint(4, 4)).block().text();
}

class MessageLogViewTest : public testing::MainWindowViewFixture {
  protected:
    void SetUp() override {
        MainWindowViewFixture::SetUp();
        m_view->resize(900, 650);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }
    MessageLog& log() { return m_program->lobby().log(); }
    QPlainTextEdit* widget() { return m_view->messageLog(); }
    bool shows(const QStringList& lines) {
        return static_cast<MessageLogView*>(widget())->shownLines() == lines;
    }
};

TEST_F(MessageLogViewTest, AFloodOfLongLinesIsShownInOrderLayingOutOnlyWhatIsOnScreen) {
    // As sixty users' lines a second come: about one a frame, each drawn before the next.
    QStringList sent = log().lines();
    for (int i = 0; i < 80; ++i) {
        sent.append(longLine(i));
        log().append(sent.last());
        pumpEvents(MessageLog::kFrame);
    }
    ASSERT_TRUE(waitUntil([&] { return shows(log().lines()); }));
    // The newest lines, in order, and no more than the log keeps.
    EXPECT_EQ(log().lines(), sent.mid(sent.size() - log().lines().size()));
    EXPECT_GT(log().lines().size(), 40);
    EXPECT_LE(widget()->document()->characterCount(),
              MessageLog::kMaxCharacters + 2 * log().lines().size());
    // Laying out a long line whole costs milliseconds: a flood lays out what comes on screen,
    // the end of each line, never the line whole nor the pieces scrolled past on the way.
    const std::vector<double> shares = laidOutShares(widget());
    EXPECT_LT(*std::max_element(shares.begin(), shares.end()), 0.3);
    EXPECT_EQ(widget()->verticalScrollBar()->value(), widget()->verticalScrollBar()->maximum());
    EXPECT_EQ(
        widget()->cursorForPosition(QPoint(4, widget()->viewport()->height() - 4)).block().text(),
        widget()->document()->lastBlock().text());
}

TEST_F(MessageLogViewTest, LinesOfOneTurnChangeTheDocumentOnce) {
    pumpEvents(50ms);
    int changes = 0;
    QObject::connect(widget()->document(), &QTextDocument::contentsChange,
                     [&changes] { ++changes; });
    for (int i = 0; i < 50; ++i) {
        log().append(QStringLiteral("bob: line %1").arg(i));
    }
    ASSERT_TRUE(waitUntil([&] { return shows(log().lines()); }));
    EXPECT_EQ(changes, 1);
}

TEST_F(MessageLogViewTest, APlayerReadingBackKeepsHisPlaceWhileLinesComeAndGo) {
    int next = 0;
    const auto append = [&](int count) {
        for (int end = next + count; next < end; ++next) {
            log().append(QStringLiteral("line %1").arg(next));
        }
    };
    append(MessageLog::kMaxLines - 100);
    QScrollBar* bar = widget()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    bar->setValue(bar->maximum() - 30);
    const QString reading = firstVisibleLine(widget());
    ASSERT_TRUE(reading.startsWith(QStringLiteral("line ")));

    // New lines below, then so many that the oldest go (the one read among those kept).
    append(20);
    ASSERT_TRUE(waitUntil([&] { return shows(log().lines()); }));
    EXPECT_EQ(firstVisibleLine(widget()), reading);
    append(200);
    ASSERT_LT(log().lines().size(), MessageLog::kMaxLines);
    ASSERT_TRUE(waitUntil([&] { return shows(log().lines()); }));
    EXPECT_EQ(firstVisibleLine(widget()), reading);
    EXPECT_LT(bar->value(), bar->maximum());

    // Back at the bottom, the newest line stays in sight.
    bar->setValue(bar->maximum());
    append(1);
    ASSERT_TRUE(waitUntil([&] { return shows(log().lines()); }));
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(MessageLogPiecesTest, ALongLineIsCutAfterABlankNearEachPieceEnd) {
    const qsizetype piece = MessageLogView::kPieceCharacters;
    const QString words = longLine(7);
    const QString noBlanks(3 * piece + 5, u'x');
    // A surrogate pair across a piece end stays whole.
    const QString pair =
        QString(piece - 1, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(piece, u'y');
    struct Case {
        const char* name;
        QString line;
        qsizetype pieces;
    };
    const Case cases[] = {
        {"empty", QString(), 1},
        {"short", QStringLiteral("bob: hi"), 1},
        {"exactly one piece", QString(piece, u'x'), 1},
        {"words", words, 17},
        {"no blanks", noBlanks, 4},
        {"a surrogate pair at the cut", pair, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList pieces = MessageLogView::pieces(c.line);
        EXPECT_EQ(pieces.size(), c.pieces);
        EXPECT_EQ(pieces.join(QString()), c.line);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            EXPECT_LE(pieces[i].size(), piece);
            if (i + 1 < pieces.size()) {
                EXPECT_FALSE(pieces[i].back().isHighSurrogate()) << i;
                EXPECT_EQ(pieces[i].endsWith(u' '), c.line.contains(u' ')) << i;
            }
        }
    }
}

TEST(MessageLogViewCopyTest, CopyingGivesTheLinesAsSaidAcrossPiecesAndBreaks) {
    const QString longOne = longLine(1);
    MessageLog log({QStringLiteral("first"), longOne, QStringLiteral("two\nrows"), QString()});
    MessageLogView view(log);
    view.resize(600, 300);
    view.show();
    EXPECT_EQ(view.shownLines(), log.lines());
    EXPECT_GT(view.document()->blockCount(), 10);
    EXPECT_EQ(copiedAll(&view), log.lines().join(u'\n'));

    // A selection from inside the first line to inside the long one's third piece.
    const QStringList pieces = MessageLogView::pieces(longOne);
    QTextCursor cursor(view.document());
    cursor.setPosition(2);
    cursor.setPosition(view.document()->findBlockByNumber(3).position() + 10,
                       QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "rst\n" + pieces[0] + pieces[1] + pieces[2].left(10));

    // Lines that come later, and the oldest going, keep the document in step.
    for (int i = 0; i < 80; ++i) {
        log.append(longLine(100 + i));
    }
    log.append(QStringLiteral("last"));
    log.flush();
    EXPECT_EQ(view.shownLines(), log.lines());
    log.reset({QStringLiteral("again")});
    EXPECT_EQ(view.shownLines(), QStringList{"again"});
    EXPECT_EQ(view.toPlainText(), "again");
}

}  // namespace
}  // namespace quorvane
