// The built quorvane-master as a child process with a folder of its own (configuration, ban
// file, message of the day, control socket), for tests that drive the real program the way an
// operator does: signals, "ctl", curl.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::master::test {

inline const std::string kMasterBinary = std::string(QUORVANE_BINARY_DIR) + "/quorvane-master";

class MasterProcess {
  public:
    MasterProcess() {
        char folder[] = "/tmp/quorvane-master-test-XXXXXX";
        m_folder = ::mkdtemp(folder);
    }
    ~MasterProcess() {
        stop();
        std::filesystem::remove_all(m_folder);
    }
    MasterProcess(const MasterProcess&) = delete;
    MasterProcess& operator=(const MasterProcess&) = delete;

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::trunc) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream file(path(name));
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string controlPath() const { return path("control"); }

    // Starts the server with the options given after a loopback listener on a free port, the
    // control socket in the folder and the event log on. True once it listens.
    bool start(std::vector<std::string> options = {}) {
        std::vector<std::string> arguments = {kMasterBinary, "--listen",  "127.0.0.1",  "--port",
                                              "0",           "--control", controlPath()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            std::FILE* log = std::fopen(path("stderr").c_str(), "w");
            ::dup2(::fileno(log), 2);
            std::vector<char*> argv;
            for (std::string& argument : arguments) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const std::string marker = "listening on port ";
        if (!waitForLog(marker)) {
            return false;
        }
        const std::string log = read("stderr");
        m_port =
            static_cast<std::uint16_t>(std::stoi(log.substr(log.find(marker) + marker.size())));
        const std::string metrics = "quorvane-master: metrics on port ";
        if (const auto at = log.find(metrics); at != std::string::npos) {
            m_metricsPort = static_cast<std::uint16_t>(std::stoi(log.substr(at + metrics.size())));
        }
        return true;
    }

    // Ends it with SIGTERM; its exit status, or -1 when it did not end by itself.
    int stop() {
        if (m_pid <= 0) {
            return -1;
        }
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void signal(int number) const { ::kill(m_pid, number); }
    std::uint16_t port() const { return m_port; }
    std::uint16_t metricsPort() const { return m_metricsPort; }

    // True once the event log holds `text` (counting from the `after`th byte).
    bool waitForLog(const std::string& text, std::size_t after = 0,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string log = read("stderr");
            if (log.size() > after && log.find(text, after) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::size_t logSize() const { return read("stderr").size(); }

    struct Result {
        int status = -1;
        std::string output;  // standard output and standard error together
    };
    // Runs a shell command line, e.g. "ctl" through the binary or curl.
    static Result run(const std::string& command) {
        Result result;
        std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
        char chunk[512];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
            result.output.append(chunk, got);
        }
        const int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
    Result ctl(const std::string& arguments) const {
        return run(kMasterBinary + " ctl --control " + controlPath() + " " + arguments);
    }

  private:
    std::string m_folder;
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
    std::uint16_t m_metricsPort = 0;
};

}  // namespace quorvane::master::test
