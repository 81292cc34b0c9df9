// Room links in a log: a click on a link's own characters opens it, a click anywhere else does
// not, the link is underlined and the rest of the line stays plain text; the room server log's
// menu copies the room's link.
#include "views/RoomLinkClicks.h"

#include "elements/MessageLog.h"
#include "views/MessageLogView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class RoomLinkClicksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_widget.resize(600, 200);
        makeRoomLinksClickable(&m_widget, [this](const QString& link) { m_opened.append(link); });
        m_widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_widget));
    }

    // The middle of the character at position in block.
    QPoint pointAt(int blockNumber, int position) {
        const QTextBlock block = m_widget.document()->findBlockByNumber(blockNumber);
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + position);
        const QRect before = m_widget.cursorRect(cursor);
        cursor.setPosition(block.position() + position + 1);
        const QRect after = m_widget.cursorRect(cursor);
        return QPoint((before.left() + after.left()) / 2, before.center().y());
    }

    void click(QPoint at) {
        QTest::mouseClick(m_widget.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    MessageLog m_log;
    MessageLogView m_widget{m_log};
    QStringList m_opened;
};

TEST_F(RoomLinkClicksTest, AClickOnTheLinkOpensItAndAClickBesideItDoesNot) {
    const QString line = QStringLiteral("bob: <b>join</b> quorvex://1.2.3.4:8501\"><i>x now");
    m_log.append(line);
    m_log.flush();  // the view is told in batches
    const int block = m_widget.document()->blockCount() - 1;
    ASSERT_EQ(m_widget.document()->findBlockByNumber(block).text(), line);  // text, not markup
    const int start = static_cast<int>(line.indexOf(QStringLiteral("quorvex")));

    click(pointAt(block, start + 3));
    EXPECT_EQ(m_opened, QStringList{"quorvex://1.2.3.4:8501"});
    m_opened.clear();
    for (const int position : {2, start - 2, start + 24, static_cast<int>(line.size()) - 1}) {
        click(pointAt(block, position));
    }
    // Past the line's end, where the nearest character is still on that line.
    click(QPoint(m_widget.viewport()->width() - 5, pointAt(block, 0).y()));
    EXPECT_TRUE(m_opened.isEmpty()) << m_opened.join(u' ').toStdString();

    const QTextBlock shown = m_widget.document()->findBlockByNumber(block);
    QStringList underlined;
    for (const QTextLayout::FormatRange& range : shown.layout()->formats()) {
        if (range.format.fontUnderline()) {
            underlined.append(line.mid(range.start, range.length));
        }
    }
    EXPECT_EQ(underlined, QStringList{"quorvex://1.2.3.4:8501"});
}

TEST(CopyRoomLinkTest, TheLogsMenuPutsTheLinkOnTheClipboard) {
    QPlainTextEdit log;
    QString link = QStringLiteral("quorvex://203.0.113.7:8501");
    addCopyRoomLinkEntry(&log, [&link] { return link; });
    auto copy = [&log] {
        Q_EMIT log.customContextMenuRequested(QPoint(5, 5));
        auto* menu = log.findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        QAction* entry = menu->actions().last();
        EXPECT_EQ(entry->text(), QStringLiteral("Copy room link"));
        entry->trigger();
        delete menu;
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    link.clear();  // not known yet: the clipboard keeps what it had
    copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("quorvex://203.0.113.7:8501"));
}

}  // namespace
}  // namespace quorvane
