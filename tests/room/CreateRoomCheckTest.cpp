/*
 * Checks the tests that run before the create-room window may open. For each room kind and each
 * broken setup, the test writes the configuration, chooses the kind and compares the message boxes
 * shown and the lines the lobby log gains. It then confirms that the window stayed closed, the
 * room kind stayed hDuke and every main-window control stayed enabled. Settings that are missing
 * or switched off are reported in message boxes, while files or folders missing on disk are
 * reported as a block in the lobby log. Further tests cover boxes that open one after another, a
 * folder given as the executable, and the menu entries once signed in.
 */
#include "room/CreateRoomFixture.h"

namespace quorvane {
namespace {

using Setup = testing::CreateRoomSetup;

const QString kNoFolder = QStringLiteral(
    "You need to configure a UserMaps folder for maps in the settings before creating a game!");

// The shape of a log report: an empty line, the two message lines, and another empty line.
QStringList block(const char* first, const char* second) {
    return {QString(), QString::fromLatin1(first), QString::fromLatin1(second), QString()};
}

struct CheckCase {
    const char* name;
    RoomKind kind;
    // When writeConfig is true, setup decides which fields of the written configuration are
    // missing or broken.
    bool writeConfig;  // false: no configuration file at all
    Setup setup;
    QStringList messages;
    QStringList logBlock;  // what the lobby's log gains
};

// Gives the parameterized test its case name in failure output instead of a dump of the struct's
// bytes.
void PrintTo(const CheckCase& check, std::ostream* out) {
    *out << check.name;
}

class CreateRoomCheckTest : public testing::CreateRoomFixture,
                            public ::testing::WithParamInterface<CheckCase> {};

// Every refusal leaves the window closed, the room kind and the main window's controls as they
// were, and says exactly what is missing, in the order of its kind.
TEST_P(CreateRoomCheckTest, AnIncompleteSetUpSaysWhatIsMissingAndOpensNothing) {
    const CheckCase& check = GetParam();
    if (check.writeConfig) {
        writeSetup(check.kind, check.setup);
    }
    // The log's length is taken before the choice, so only the lines the check adds are compared.
    const QStringList logBefore = m_program->lobby().log().lines();

    window().chooseCreateRoom(check.kind);

    EXPECT_EQ(m_dialogs.texts(), check.messages);
    EXPECT_EQ(m_program->lobby().log().lines().mid(logBefore.size()), check.logBlock);
    EXPECT_FALSE(window().isShown());
    // Each case expects hDuke afterwards, even for the NetDuke32 and NBlood kinds, so a refused
    // choice never changes the room kind.
    EXPECT_EQ(m_program->roomKind(), RoomKind::hDuke);
    EXPECT_EQ(mainControlsEnabled(), all(true));
}

const QString kEnableHDuke =
    QStringLiteral("You need to enable the hDuke Source Port in the options!");
const QString kConfigureHDuke =
    QStringLiteral("You need to configure hDuke as a Source Port first before creating a game!");

// Each case names only the setup fields it breaks and leaves the rest as the fixture sets them;
// messages and logBlock hold the exact output expected, in order.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateRoomCheckTest,
    ::testing::Values(
        CheckCase{"NoFileShowsBothBoxes",
                  RoomKind::hDuke,
                  false,
                  {},
                  {kEnableHDuke, kConfigureHDuke},
                  {}},
        CheckCase{
            "EnabledWithoutPath", RoomKind::hDuke, true, {.pathSet = false}, {kConfigureHDuke}, {}},
        CheckCase{"PathButNotEnabled",
                  RoomKind::OldMP,
                  true,
                  {.enabled = false},
                  {QStringLiteral("You need to enable the NetDuke32 Source Port in the options!")},
                  {}},
        CheckCase{"NBloodNotSetUp",
                  RoomKind::NBlood,
                  true,
                  {.enabled = false, .pathSet = false},
                  {QStringLiteral("You need to enable the NBlood Source Port in the options!"),
                   QStringLiteral("You need to configure NBlood as a Source Port first before "
                                  "creating a game!")},
                  {}},
        CheckCase{"NoFolderKey", RoomKind::NBlood, true, {.folderSet = false}, {kNoFolder}, {}},
        // With both missing, hDuke names its executable; the other two name the folder.
        CheckCase{"HDukeBothMissing",
                  RoomKind::hDuke,
                  true,
                  {.executableExists = false, .folderExists = false},
                  {},
                  block("The SourcePort for the hDuke settings is invalid.",
                        "Please configure your hDuke settings.")},
        CheckCase{"NetDuke32BothMissing",
                  RoomKind::OldMP,
                  true,
                  {.executableExists = false, .folderExists = false},
                  {},
                  block("Your Duke Nukem 3D UserMaps location is invalid.",
                        "Please check your Duke Nukem 3D UserMaps folder location settings.")},
        CheckCase{"NBloodBothMissing",
                  RoomKind::NBlood,
                  true,
                  {.executableExists = false, .folderExists = false},
                  {},
                  block("Your Blood UserMaps location is invalid.",
                        "Please check your Blood UserMaps folder location settings.")},
        CheckCase{"HDukeFolderMissing",
                  RoomKind::hDuke,
                  true,
                  {.folderExists = false},
                  {},
                  block("Your Duke Nukem 3D UserMaps folder is invalid.",
                        "Please configure your UserMap folder settings to store maps.")},
        CheckCase{"NetDuke32ExecutableMissing",
                  RoomKind::OldMP,
                  true,
                  {.executableExists = false},
                  {},
                  block("Your NetDuke32 SourcePort location is invalid.",
                        "Please check your Duke Nukem 3D NetDuke32 path settings.")},
        CheckCase{"NBloodExecutableMissing",
                  RoomKind::NBlood,
                  true,
                  {.executableExists = false},
                  {},
                  block("Your NBlood SourcePort location is invalid.",
                        "Please check your Blood NBlood path settings.")}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

using CreateRoomCheckFlowTest = testing::CreateRoomFixture;

TEST_F(CreateRoomCheckFlowTest, TheTwoMessageBoxesOpenOneAfterTheOther) {
    // Held boxes stay open, so the second message must not appear until the first is closed.
    m_dialogs.holdMessages(true);
    window().chooseCreateRoom(RoomKind::hDuke);
    EXPECT_EQ(m_dialogs.texts(), QStringList{kEnableHDuke});
    m_dialogs.closePendingMessages();
    EXPECT_EQ(m_dialogs.texts(), (QStringList{kEnableHDuke, kConfigureHDuke}));
    m_dialogs.closePendingMessages();
    // Closing the second box adds nothing more: the check shows exactly two boxes.
    EXPECT_EQ(m_dialogs.texts().size(), 2);
}

TEST_F(CreateRoomCheckFlowTest, AFolderGivenAsTheExecutableIsNoExecutable) {
    writeSetup(RoomKind::hDuke);
    QDir().mkpath(sandboxPath(QStringLiteral("hduke-folder")));
    // The configuration is rewritten as text, so the executable setting now names an existing
    // folder; a folder passes an existence check but is not a program.
    QByteArray config = readFile(QStringLiteral("quorv.cfg"));
    config.replace(sandboxPath(QStringLiteral("hduke")).toUtf8(),
                   sandboxPath(QStringLiteral("hduke-folder")).toUtf8());
    writeConfig(config);
    window().chooseCreateRoom(RoomKind::hDuke);
    EXPECT_FALSE(window().isShown());
    // The expected block is the same one hDuke gives when its executable is missing.
    EXPECT_EQ(m_program->lobby().log().lines().mid(1),
              block("The SourcePort for the hDuke settings is invalid.",
                    "Please configure your hDuke settings."));
}

// The three menu entries reach the checks once signed in; each sets its own room kind.
TEST_F(CreateRoomCheckFlowTest, TheMenuEntriesOpenTheWindowForTheirKind) {
    // Every kind is fully set up, so any refusal here comes from the menu state, not from the
    // checks.
    writeCompleteSetups();
    MenuEntry& createRoom = m_program->mainWindow().createRoomMenu();
    MenuEntry* netDuke32 =
        createRoom.find(QStringLiteral("Duke Nukem 3D"))->find(QStringLiteral("NetDuke32"));
    // The entry is looked up before signing in and reused below, so the same object is tried while
    // disabled and then while enabled.
    netDuke32->choose();  // not signed in: the menu is disabled
    EXPECT_FALSE(window().isShown());

    connectLobby();
    const std::pair<MenuEntry*, RoomKind> entries[] = {
        {createRoom.find(QStringLiteral("Duke Nukem 3D"))->find(QStringLiteral("hDuke")),
         RoomKind::hDuke},
        {netDuke32, RoomKind::OldMP},
        {createRoom.find(QStringLiteral("Blood: One Unit Whole Blood"))
             ->find(QStringLiteral("NBlood")),
         RoomKind::NBlood}};
    for (const auto& [entry, kind] : entries) {
        // While the window is open, every main-window control is disabled. Closing it by its close
        // box must enable them again, before the next entry is tried.
        entry->choose();
        ASSERT_TRUE(window().isShown());
        EXPECT_EQ(m_program->roomKind(), kind);
        EXPECT_EQ(window().title(), CreateRoomWindow::captionFor(kind));
        EXPECT_EQ(mainControlsEnabled(), all(false));
        closeByCloseBox();
        // Signed in, so Connect stays disabled.
        EXPECT_EQ(mainControlsEnabled(), (QVector<bool>{true, true, true, true, true, false, true}));
    }
    // With complete setups, no entry may raise a message box.
    EXPECT_TRUE(m_dialogs.texts().isEmpty());
}

}  // namespace
}  // namespace quorvane
