// Which master server and map repository a run uses, and what the log says of a refused value.
#include "lobby/ServerChoice.h"

#include "core/ConfigStore.h"
#include "support/TestSupport.h"

namespace quorvane::testing {
namespace {

TEST(ServerChoiceTest, MasterServerAddresses) {
    const struct {
        const char* text;
        std::optional<MasterServerAddress> expected;
    } cases[] = {
        {"master.example", MasterServerAddress{"master.example", 4445}},
        {" 192.0.2.5:4500 ", MasterServerAddress{"192.0.2.5", 4500}},
        {"m-1.example:65535", MasterServerAddress{"m-1.example", 65535}},
        {"2001:db8::1", MasterServerAddress{"2001:db8::1", 4445}},
        {"[2001:db8::1]:4600", MasterServerAddress{"2001:db8::1", 4600}},
        {"[::1]", MasterServerAddress{"::1", 4445}},
        {"", std::nullopt},
        {"host:", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:+80", std::nullopt},
        {"host:80x", std::nullopt},
        {":4445", std::nullopt},
        {"-host", std::nullopt},
        {"ho st", std::nullopt},
        {"host/path", std::nullopt},
        {"[2001:db8::1]4600", std::nullopt},
        {"[2001:db8::1", std::nullopt},
        {"http://host", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseMasterServer(QString::fromLatin1(c.text), 4445), c.expected) << c.text;
    }
}

TEST(ServerChoiceTest, MapRepositoryAddresses) {
    const struct {
        const char* text;
        std::optional<QString> expected;
    } cases[] = {
        {"http://maps.example", "http://maps.example"},
        {"https://maps.example:8443/duke/", "https://maps.example:8443/duke"},
        {" http://192.0.2.9:8080 ", "http://192.0.2.9:8080"},
        {"ftp://maps.example", std::nullopt},
        {"maps.example", std::nullopt},
        {"http://", std::nullopt},
        {"http://maps.example/?q=1", std::nullopt},
        {"http://maps.example/#top", std::nullopt},
        {"http://user:secret@maps.example", std::nullopt},
        {"http://maps example", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseMapRepository(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

class ServerChoiceOrderTest : public SandboxTest {
  protected:
    ChosenServers choose(const QByteArray& servers, ServerChoiceInputs commandLine) {
        if (!servers.isEmpty()) {
            writeFile(QStringLiteral("quorv.cfg"), "[Servers]\n" + servers);
        }
        LobbyOptions built;
        built.masterAddress = QStringLiteral("127.0.0.1");
        built.masterPort = 4445;
        built.mapRepositoryUrl = QStringLiteral("http://127.0.0.1:8080");
        return chooseServers(built, commandLine, ConfigStore(sandboxPath("quorv.cfg")));
    }
};

TEST_F(ServerChoiceOrderTest, TheOptionWinsOverTheKeyAndTheKeyOverTheBuiltInAddress) {
    const QByteArray keys = "Master Server=key.example:4600\nMap Repository=http://key.example\n";

    const ChosenServers none = choose({}, {});
    EXPECT_EQ(none.options.masterAddress, "127.0.0.1");
    EXPECT_EQ(none.options.masterPort, 4445);
    EXPECT_EQ(none.options.mapRepositoryUrl, "http://127.0.0.1:8080");
    EXPECT_TRUE(none.problems.isEmpty());

    const ChosenServers byKey = choose(keys, {});
    EXPECT_EQ(byKey.options.masterAddress, "key.example");
    EXPECT_EQ(byKey.options.masterPort, 4600);
    EXPECT_EQ(byKey.options.mapRepositoryUrl, "http://key.example");
    EXPECT_TRUE(byKey.problems.isEmpty());

    const ChosenServers byOption =
        choose(keys, {QStringLiteral("option.example"), QStringLiteral("https://option.example/")});
    EXPECT_EQ(byOption.options.masterAddress, "option.example");
    // A host alone keeps the built-in port, not the key's.
    EXPECT_EQ(byOption.options.masterPort, 4445);
    EXPECT_EQ(byOption.options.mapRepositoryUrl, "https://option.example");
    EXPECT_TRUE(byOption.problems.isEmpty());

    // An empty key is no choice at all.
    const ChosenServers empty = choose("Master Server=\nMap Repository=  \n", {});
    EXPECT_EQ(empty.options.masterAddress, "127.0.0.1");
    EXPECT_TRUE(empty.problems.isEmpty());
}

TEST_F(ServerChoiceOrderTest, ARefusedValueGetsOneLineAndTheNextChoiceIsUsed) {
    const ChosenServers badKey =
        choose("Master Server=key.example:99999\nMap Repository=maps.example\n", {});
    EXPECT_EQ(badKey.options.masterAddress, "127.0.0.1");
    EXPECT_EQ(badKey.options.mapRepositoryUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(badKey.problems,
              (QStringList{"The master server \"key.example:99999\" given by \"Master Server\" "
                           "in quorv.cfg is not HOST or HOST:PORT with a port from 1 to 65535; "
                           "using 127.0.0.1:4445.",
                           "The map repository \"maps.example\" given by \"Map Repository\" in "
                           "quorv.cfg is not an http:// or https:// address; using "
                           "http://127.0.0.1:8080."}));

    // A bad option falls back to a good key; the line says which address is used then.
    const ChosenServers badOption =
        choose("Master Server=key.example\n", {QStringLiteral("bad\nhost:1"), std::nullopt});
    EXPECT_EQ(badOption.options.masterAddress, "key.example");
    EXPECT_EQ(badOption.problems,
              QStringList{"The master server \"bad?host:1\" given by --master is not HOST or "
                          "HOST:PORT with a port from 1 to 65535; using key.example:4445."});
}

}  // namespace
}  // namespace quorvane::testing
