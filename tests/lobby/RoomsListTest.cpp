// Reading "NewRoomsListUpdate" into the rooms list: every column from its record field, the
// padlock, and records that are left out or cut short.
#include "LobbyFixture.h"

#include "lobby/RoomReachability.h"
#include "lobby/RoomsList.h"

namespace quorvane::testing {
namespace {

QString record(const QString& isPrivate, const QString& name, const QString& id = "42") {
    return QStringList{QStringLiteral("f0"),
                       QStringLiteral("1.2.3.4"),
                       isPrivate,
                       name,
                       QStringLiteral("Blood Game"),
                       QStringLiteral("NBlood"),
                       QStringLiteral("2/8"),
                       QStringLiteral("b.map"),
                       QStringLiteral("Coop"),
                       QStringLiteral("3"),
                       QStringLiteral("Yes"),
                       id,
                       QStringLiteral("8600"),
                       QStringLiteral("f13")}
        .join(u'~');
}

TEST(RoomsListTest, EveryColumnComesFromItsRecordField) {
    const auto rows =
        roomRowsFromLine(QStringLiteral("NewRoomsListUpdate~1~") + record("1", "Blood room"));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1);
    EXPECT_TRUE(rows->at(0).isPrivate);
    EXPECT_EQ(rows->at(0).cells,
              (QStringList{"", "Blood room", "Blood Game", "NBlood", "2/8", "b.map", "Coop", "3",
                           "Yes", "42", "8600", "1.2.3.4", "f13"}));
}

TEST(RoomsListTest, CountsAndFlagsDecideWhichRecordsBecomeRows) {
    struct Case {
        QString line;
        QStringList names;  // room names of the rows, in order
    };
    const QString prefix = QStringLiteral("NewRoomsListUpdate~");
    const Case cases[] = {
        {prefix + "3~" + record("0", "a") + "~" + record("x", "b") + "~" + record("1", "c"),
         {"a", "c"}},                                                        // "x" is left out
        {prefix + "1~" + record("", "a"), {}},                               // so is an empty flag
        {prefix + "1~" + record("0", "a") + "~" + record("0", "b"), {"a"}},  // count rules
        {prefix + "5~" + record("0", "a") + "~f0~1.2.3.4~0~cut", {"a"}},     // whole records only
        {prefix + "0~" + record("0", "a"), {}},
        {prefix + "-1~" + record("0", "a"), {}},
        {prefix + "two~" + record("0", "a"), {}},
        {prefix, {}},
        {QStringLiteral("NewRoomsListUpdate"), {}},
    };
    for (const Case& c : cases) {
        const auto rows = roomRowsFromLine(c.line);
        ASSERT_TRUE(rows.has_value()) << c.line.toStdString();
        QStringList names;
        for (const RoomRow& row : *rows) {
            names.append(row.cells[kRoomNameColumn]);
        }
        EXPECT_EQ(names, c.names) << c.line.toStdString();
    }
    EXPECT_FALSE(roomRowsFromLine(QStringLiteral("RequestRoomsList~1~") + record("0", "a")));
}

class RoomsListLobbyTest : public LobbyFixture {};

TEST_F(RoomsListLobbyTest, AnUpdateReplacesTheListAndMarksProtectedRoomsWithThePadlock) {
    Table& rooms = m_lobby->rooms();
    EXPECT_EQ(rooms.headers(),
              (QStringList{"Private", "Room Name", "Game", "Source Port", "Players", "Map",
                           "Game Type", "Skill", "In Game", "ID", "RoomPort", "IP", "Not Used"}));
    EXPECT_EQ(rooms.columnCount(), kRoomsColumnCount);
    EXPECT_EQ(rooms.imageColumn(), kPrivateColumn);
    for (int column : {kIdColumn, kRoomPortColumn, kIpColumn}) {
        EXPECT_TRUE(rooms.isColumnHidden(column)) << column;
    }
    m_lobby->ReceiveMessage(QStringLiteral("NewRoomsListUpdate~2~") + record("1", "locked") + "~" +
                            record("0", "open"));
    ASSERT_EQ(rooms.rowCount(), 2);
    EXPECT_EQ(rooms.image(0), kPadlockImage);
    EXPECT_EQ(rooms.image(1), Table::kNoImage);
    EXPECT_EQ(rooms.cell(1, kRoomNameColumn), QStringLiteral("open"));

    m_lobby->ReceiveMessage(QStringLiteral("NewRoomsListUpdate~0"));
    EXPECT_EQ(rooms.rowCount(), 0);
}

TEST_F(RoomsListLobbyTest, RoomsTheMasterCouldNotReachAreDimmedWithANoteAndKeepTheirColumns) {
    Table& rooms = m_lobby->rooms();
    const QString note = QString::fromLatin1(kUnreachableRoomNote);
    auto notes = [&] {
        QStringList shown;
        for (int row = 0; row < rooms.rowCount(); ++row) {
            shown.append(rooms.rowNote(row));
        }
        return shown;
    };
    const QString list = QStringLiteral("NewRoomsListUpdate~3~") + record("0", "a", "1") + "~" +
                         record("0", "b", "2") + "~" + record("1", "c", "3");
    m_lobby->ReceiveMessage(list);
    const QStringList cells = rooms.row(1);
    m_lobby->ReceiveMessage(QStringLiteral("QuorvaneUnreachableRooms~2~9"));
    EXPECT_EQ(notes(), (QStringList{"", note, ""}));
    EXPECT_EQ(rooms.row(1), cells);
    EXPECT_EQ(rooms.columnCount(), kRoomsColumnCount);
    const QModelIndex players = rooms.index(1, kPlayersColumn);
    EXPECT_TRUE(rooms.data(players, Table::kDimmedRole).toBool());
    EXPECT_EQ(rooms.data(players, Qt::ToolTipRole).toString(), note);
    EXPECT_FALSE(rooms.data(rooms.index(0, kPlayersColumn), Table::kDimmedRole).toBool());

    // The next list keeps the mark until the master server says otherwise.
    m_lobby->ReceiveMessage(QStringLiteral("NewRoomsListUpdate~2~") + record("0", "b", "2") + "~" +
                            record("0", "d", "4"));
    EXPECT_EQ(notes(), (QStringList{note, ""}));
    m_lobby->ReceiveMessage(QStringLiteral("QuorvaneUnreachableRooms"));
    EXPECT_EQ(notes(), (QStringList{"", ""}));
}

}  // namespace
}  // namespace quorvane::testing
