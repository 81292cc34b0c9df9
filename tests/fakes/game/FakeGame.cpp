// Stands in for a source port in the launch tests. It writes down what a real game would see
// at its start: its arguments, its working folder, the files there and the bytes of
// "netlist.txt". Then it stays until told to go, so a test can look at the game folder while the
// game "runs" and decide when it ends.
//
//   QUORVANE_FAKE_GAME_RECORD  where to write the record (written whole, then renamed); when it
//                              names a folder, each game writes "<its process id>.txt" there, so
//                              several games of one test keep apart records
//   QUORVANE_FAKE_GAME_HOLD    optional: run until this file exists (at most two minutes)
//
// When it ends it writes the record's path + ".ended".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

bool writeWhole(const std::string& path, const std::string& content) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        out << content;
        if (!out) {
            return false;
        }
    }
    std::error_code error;
    fs::rename(partial, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    const char* recordVariable = std::getenv("QUORVANE_FAKE_GAME_RECORD");
    if (recordVariable == nullptr) {
        std::fprintf(stderr, "QUORVANE_FAKE_GAME_RECORD is not set\n");
        return 2;
    }
    std::string record = recordVariable;
    if (fs::is_directory(record)) {
        record = (fs::path(record) / (std::to_string(getpid()) + ".txt")).string();
    }
    std::string text = "cwd " + fs::current_path().string() + "\n";
    for (int i = 1; i < argc; ++i) {
        text += "arg " + std::string(argv[i]) + "\n";
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        text += "file " + file + "\n";
    }
    std::ifstream netlist("netlist.txt", std::ios::binary);
    if (netlist) {
        const std::string bytes{std::istreambuf_iterator<char>(netlist),
                                std::istreambuf_iterator<char>()};
        text += "netlist " + hex(bytes) + "\n";
    }
    if (!writeWhole(record, text)) {
        return 3;
    }

    if (const char* hold = std::getenv("QUORVANE_FAKE_GAME_HOLD")) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!fs::exists(hold) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    writeWhole(record + ".ended", "ended\n");
    return 0;
}
