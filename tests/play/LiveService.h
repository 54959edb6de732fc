// A Live service for a play test's run: tavrin-live started in the run directory (database
// RUN/live/live.db, its log RUN/live/service.log) with the accounts created into it and into the
// console's account list RUN/userdata/liveaccounts.txt, on 127.0.0.1 and a free port; stopped
// by its process id.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"

namespace tavrin::test {

class LiveService {
public:
    explicit LiveService(const std::filesystem::path& runDir)
        : mDir(runDir / "live"), mAccounts(runDir / "userdata" / "liveaccounts.txt") {
        std::filesystem::create_directories(mDir);
        std::filesystem::create_directories(mAccounts.parent_path());
    }
    ~LiveService() { Stop(); }
    LiveService(const LiveService&) = delete;
    LiveService& operator=(const LiveService&) = delete;

    std::filesystem::path Database() const { return mDir / "live.db"; }
    std::filesystem::path ConsoleAccounts() const { return mAccounts; }
    std::string Log() const { return ReadFile(mDir / "service.log"); }
    // "127.0.0.1:PORT" once started.
    const std::string& Address() const { return mAddress; }

    // Runs the tool form once: the account into the database and the console's list (or the
    // list of another console, at that path).
    bool AddAccount(const std::string& gamertag) { return AddAccount(gamertag, mAccounts); }
    bool AddAccount(const std::string& gamertag, const std::filesystem::path& store) {
        std::filesystem::create_directories(store.parent_path());
        return Exec({"--db", Database().string(), "--add-account", gamertag, "--console-accounts", store.string(),
                     "--log", (mDir / "service.log").string()}) == 0;
    }

    // Names a port on the account's line of the console's store (a silent logon signs in only
    // accounts with one); false when the store has no line of that gamertag.
    bool SetAccountPort(const std::string& gamertag, int port) { return SetAccountPort(gamertag, port, mAccounts); }
    bool SetAccountPort(const std::string& gamertag, int port, const std::filesystem::path& store) {
        static const char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char c : gamertag) {
            hex += kDigits[c >> 4];
            hex += kDigits[c & 15];
        }
        std::ifstream in(store);
        std::string text, line;
        bool found = false;
        while (std::getline(in, line)) {
            if (line.rfind(hex + " ", 0) == 0) {
                line += " " + std::to_string(port);
                found = true;
            }
            text += line + "\n";
        }
        in.close();
        std::ofstream(store, std::ios::trunc) << text;
        return found;
    }

    // Starts the service with these accounts (Kessa1 when none) and waits for its port.
    bool Start(const std::vector<std::string>& accounts = {"Kessa1"}) {
        for (const std::string& account : accounts)
            if (!AddAccount(account)) return false;
        return Serve({});
    }

    // Runs the service with these options besides its own until its port is written.
    bool Serve(const std::vector<std::string>& options) {
        const std::filesystem::path portFile = mDir / "port";
        std::filesystem::remove(portFile);
        std::vector<std::string> args = {"--db", Database().string(), "--port-file", portFile.string(), "--log",
                                         (mDir / "service.log").string()};
        args.insert(args.end(), options.begin(), options.end());
        mPid = Spawn(args);
        if (mPid <= 0) return false;
        for (int i = 0; i < 500; ++i) {
            const std::string port = ReadFile(portFile);
            if (!port.empty() && port.back() == '\n') {
                mAddress = "127.0.0.1:" + port.substr(0, port.size() - 1);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Starts the service from a fixture (its accounts into the console's list) with the test
    // word list of the source tree, and waits for its port.
    bool StartSeeded(const std::filesystem::path& seed, const std::filesystem::path& blockedWords) {
        return Serve({"--seed", seed.string(), "--console-accounts", mAccounts.string(), "--blocked-words",
                      blockedWords.string()});
    }

    // SIGTERM to the service's own process; its exit status (-1 when it was not running).
    int Stop() {
        if (mPid <= 0) return -1;
        kill(mPid, SIGTERM);
        const int status = ProgramRun::Wait(mPid, 10);
        mPid = -1;
        return status;
    }

    // Runs the program with these arguments to its end; its exit status.
    static int Exec(const std::vector<std::string>& args) { return ProgramRun::Wait(Spawn(args), 30); }

private:
    static pid_t Spawn(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {TAVRIN_LIVE_PROGRAM};
        args.insert(args.end(), extra.begin(), extra.end());
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    std::filesystem::path mDir;
    std::filesystem::path mAccounts;
    std::string mAddress;
    pid_t mPid = -1;
};

}  // namespace tavrin::test
