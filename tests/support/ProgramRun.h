// A run of the program as a process, for the tests that start it (TAVRIN_PROGRAM names it):
// its own data and run directories, its standard output and error kept in files, its status.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace tavrin::test {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// True when the text holds an assertion of either reporter: the engine's ("Assertion Failed: ",
// on the channels) or the platform's run-time check ("Assertion failed: ", on standard error).
inline bool HoldsAssertion(const std::string& text) {
    return text.find("Assertion Failed") != std::string::npos || text.find("Assertion failed") != std::string::npos;
}

// One run of the program in directories of its own.
class ProgramRun {
public:
    explicit ProgramRun(const std::string& name) {
        mRoot = std::filesystem::path(tavrin::test::UseTemporaryDrives()) / ("program-" + name);
        std::filesystem::create_directories(mRoot / "data");
        std::filesystem::create_directories(mRoot / "run");
        WriteData("campaign.xml", "<Campaign/>\n");
        // The interface's texts, its fonts and its resource, without which the game does not
        // start, and the Live pages' page file and font.
        if (const std::string source = tavrin::test::SourceDir(); !source.empty()) {
            for (const char* name : {"ui/strings_x.res", "ui/strings_x.txt", "ui/game_x.res", "fonts/font_x.res",
                                     "ui/tavrin.uix", "ui/chrswfte.ttf"}) {
                std::error_code error;
                const std::filesystem::path from = std::filesystem::path(source) / "data" / name;
                std::filesystem::copy_file(from, mRoot / "data" / from.filename(),
                                           std::filesystem::copy_options::overwrite_existing, error);
            }
        }
    }

    std::filesystem::path Root() const { return mRoot; }
    std::string StandardError() const { return ReadFile(mRoot / "stderr.txt"); }
    std::string StandardOutput() const { return ReadFile(mRoot / "stdout.txt"); }
    std::filesystem::path RunDir() const { return mRoot / "run"; }
    std::string Log(const char* name = "KV2.log") const { return ReadFile(RunDir() / name); }
    void WriteData(const std::string& name, const std::string& bytes) const {
        std::ofstream(mRoot / "data" / name, std::ios::binary) << bytes;
    }

    // The game data the runs use: this run's own directory, or the source tree's data/.
    void UseSourceData() {
        const std::string source = tavrin::test::SourceDir();
        if (!source.empty()) mData = std::filesystem::path(source) / "data";
    }
    bool HasSourceData() const { return !mData.empty(); }
    // The source tree's data seen through a directory of this run, its entries linked, with
    // the development build's console file that the simulation runs as each mission's load
    // completes: its lines take effect before the mission's first frame ("toggleAI" there
    // turns the AI off from the start, which a line on the remote console cannot promise).
    void UseSourceDataWithLoadLines(const std::vector<std::string>& lines) {
        const std::string source = tavrin::test::SourceDir();
        if (source.empty()) return;
        const std::filesystem::path overlay = mRoot / "data-overlay";
        std::filesystem::remove_all(overlay);
        std::filesystem::create_directories(overlay);
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(source) / "data"))
            std::filesystem::create_symlink(entry.path(), overlay / entry.path().filename());
        std::ofstream out(overlay / "autoexecSimulationConsole.txt");
        for (const std::string& line : lines) out << line << "\n";
        mData = overlay;
    }

    // In the overlay UseSourceDataWithLoadLines made, the data file at that path (below
    // data/, "/" between its parts) given these bytes; the other files of its directories
    // stay the source tree's.
    void OverlayDataFile(const std::string& path, const std::string& bytes) {
        const std::filesystem::path at = UnlinkOverlayDirectories(path);
        std::filesystem::remove(at);
        std::ofstream(at, std::ios::binary) << bytes;
    }
    // In the same overlay, the data file at that path taken away (what the program writes
    // there stays in this run's directories).
    void RemoveDataFile(const std::string& path) { std::filesystem::remove(UnlinkOverlayDirectories(path)); }

    // Starts the program with the standard directories and these arguments.
    pid_t Start(const std::vector<std::string>& extra, const std::vector<std::string>& environment = {}) {
        const std::filesystem::path data = mData.empty() ? mRoot / "data" : mData;
        std::vector<std::string> args = {TAVRIN_PROGRAM, "--data", data.string(), "--run-dir", RunDir().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const pid_t pid = fork();
        if (pid == 0) {
            // The channels echo to standard error: it goes to a file of the run.
            const int err = open((mRoot / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int out = open((mRoot / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            dup2(out, STDOUT_FILENO);
            for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    // The exit status, or -signal when a signal ended it; -1000 when it runs past the
    // seconds given (and is killed).
    static int Wait(pid_t pid, int seconds = 60) {
        for (int i = 0; i < seconds * 100; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                if (WIFSIGNALED(status)) return -WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1000;
    }

    int Run(const std::vector<std::string>& extra, const std::vector<std::string>& environment = {},
            int seconds = 60) {
        return Wait(Start(extra, environment), seconds);
    }

private:
    // The overlay's path of a data file whose directories are made this run's own: a linked
    // directory on the way becomes one of links to its entries.
    std::filesystem::path UnlinkOverlayDirectories(const std::string& path) const {
        const std::filesystem::path relative(path);
        std::filesystem::path at = mRoot / "data-overlay";
        for (const std::filesystem::path& part : relative.parent_path()) {
            at /= part;
            if (!std::filesystem::is_symlink(at)) continue;
            const std::filesystem::path target = std::filesystem::read_symlink(at);
            std::filesystem::remove(at);
            std::filesystem::create_directory(at);
            for (const auto& entry : std::filesystem::directory_iterator(target))
                std::filesystem::create_symlink(entry.path(), at / entry.path().filename());
        }
        return at / relative.filename();
    }

    std::filesystem::path mRoot;
    std::filesystem::path mData;
};

// A started program killed and reaped when the scope ends, so that one a failed check leaves
// running does not outlive its test; a pid of 0 or below (not started, or already waited for)
// is left alone.
struct KilledOnScopeEnd {
    pid_t pid = -1;
    ~KilledOnScopeEnd() {
        if (pid > 0) kill(pid, SIGKILL), ProgramRun::Wait(pid);
    }
};

}  // namespace tavrin::test
