/*
 * Checks how the master server's settings are read from command-line arguments and from a
 * configuration file. `parseCommandLine` returns a `CommandLine` holding the resulting
 * `MasterConfig`, a help flag and an error string, which is empty on success. `applyConfigFile`
 * takes the file text and the name to quote in messages, and fills a `MasterConfig` the caller
 * already holds. Lines it cannot use become warnings rather than stopping the parse.
 */
#include "MasterConfig.h"

#include <gtest/gtest.h>

namespace quorvane::master {
namespace {

TEST(MasterConfigTest, OptionsSetTheirValues) {
    // clang-format off
    const CommandLine line = parseCommandLine(
        {"--listen", "::", "--port", "0", "--accept-version", "Quorvex 3837", "--accept-version",
         "Quorvex 3838", "--max-connections", "5000", "--max-per-address", "8", "--signin-timeout",
         "0.25", "--chat-rate", "0", "--user-list-interval", "0", "--max-rooms-per-address", "2",
         "--max-queued-seconds", "2.5", "--quiet"});
    // clang-format on
    ASSERT_EQ(line.error, "");
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.config.listenAddress, "::");
    EXPECT_EQ(line.config.port, 0);
    EXPECT_EQ(line.config.acceptedVersions,
              (std::vector<std::string>{"Quorvex 3837", "Quorvex 3838"}));
    EXPECT_EQ(line.config.maxConnections, 5000u);
    EXPECT_EQ(line.config.maxPerAddress, 8u);
    // Time options take fractional seconds: "0.25" becomes 250 ms.
    EXPECT_EQ(line.config.signInTimeout, std::chrono::milliseconds(250));
    EXPECT_EQ(line.config.chatRate, 0.0);
    EXPECT_EQ(line.config.userListInterval, std::chrono::milliseconds(0));
    EXPECT_EQ(line.config.maxRoomsPerAddress, 2u);
    // "2.5" seconds becomes 2500 ms.
    EXPECT_EQ(line.config.maxQueuedTime, std::chrono::milliseconds(2500));
    EXPECT_TRUE(line.config.quiet);

    // With no arguments every field keeps its default, and the accepted version list holds the
    // single built-in entry.
    const MasterConfig defaults = parseCommandLine({}).config;
    EXPECT_EQ(defaults.port, 4445);
    EXPECT_EQ(defaults.acceptedVersions, (std::vector<std::string>{"Quorvex 3836"}));
    EXPECT_EQ(defaults.maxConnections, 10000u);
    EXPECT_EQ(defaults.maxPerAddress, 64u);
    EXPECT_EQ(defaults.maxRoomsPerAddress, 4u);
    EXPECT_TRUE(parseCommandLine({"--help"}).help);
}

// Each case must leave a non-empty error: a value out of range, a missing value, zero where only a
// positive value passes, text where a number is needed, an empty address, or an option the parser
// rejects.
TEST(MasterConfigTest, UnusableArgumentsAreReported) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port"},
        {"--max-connections", "0"},
        {"--signin-timeout", "0"},
        {"--chat-rate", "fast"},
        {"--max-queued-bytes", "10"},
        {"--frobnicate"},
        {"--listen", ""},
        {"--max-rooms-per-address", "0"},
        {"--max-queued-seconds", "0"},
    };
    for (const auto& arguments : cases) {
        // Streaming the first argument names the failing case in the test output.
        EXPECT_NE(parseCommandLine(arguments).error, "") << arguments.front();
    }
}

TEST(MasterConfigTest, TheFileSetsWhatTheCommandLineDoesNot) {
    MasterConfig config;
    std::vector<std::string> warnings;
    applyConfigFile(
        "# quorvane-master.conf\n"
        "port = 5000\n"
        "  max-per-address=8  \n"
        "accept-version = Quorvex 3837\n"
        "accept-version = Quorvex 3838\n"
        "quiet = yes\n"
        "metrics = [::1]:9464\n"
        "bans = /var/lib/quorvane-master/bans\n"
        "chat-bytes-burst = 100\n"
        "config = /etc/other.conf\n"
        "--port = 1\n"
        "no equals sign\n",
        "test.conf", config, warnings);
    // Spaces around the key, the `=` and the value are trimmed, as the indented `max-per-address`
    // line shows.
    EXPECT_EQ(config.port, 5000);
    EXPECT_EQ(config.maxPerAddress, 8u);
    // Repeated `accept-version` lines accumulate, and together they replace the default list
    // rather than adding to it.
    EXPECT_EQ(config.acceptedVersions, (std::vector<std::string>{"Quorvex 3837", "Quorvex 3838"}));
    EXPECT_TRUE(config.quiet);
    EXPECT_EQ(config.metricsAddress, "[::1]:9464");
    EXPECT_EQ(config.bansFile, "/var/lib/quorvane-master/bans");
    // A rejected value leaves the field at its default.
    EXPECT_EQ(config.chatBytesPerAddressBurst, MasterConfig().chatBytesPerAddressBurst);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "test.conf line 9: bad value for chat-bytes-burst: 100",
                            "test.conf line 10: \"config\" is for the command line only",
                            "test.conf line 11: unknown setting \"--port\"",
                            "test.conf line 12: not \"key = value\"",
                        }));

    // A metrics address needs both a host and a port, and an IPv6 host must be in brackets.
    for (const char* bad : {"127.0.0.1", "127.0.0.1:99999", ":9464", "::1:9464"}) {
        EXPECT_NE(parseCommandLine({"--metrics", bad}).error, "") << bad;
    }
    EXPECT_NE(parseCommandLine({"--config", "/nonexistent/quorvane-master.conf"}).error, "");
}

}  // namespace
}  // namespace quorvane::master
