// DebugLinkReader: what a play test's tool hears from the game over the remote console: the
// debugging tool's text lines (each with its game time and owner) and the game time of the
// last record, with console lines run in between (the tool reads on while it waits: records
// left unread pile up in the game); and PlayListening, a run with the tool listening.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"

namespace tavrin::test {

class DebugLinkReader {
public:
    explicit DebugLinkReader(LoopbackTool& tool) : mTool(&tool) {}
    // A reader of the lines another loop reads (PlayListening's), given to Take.
    DebugLinkReader() = default;

    const std::vector<std::string>& Texts() const { return mTexts; }
    // Beside each text: the game time it was heard at and the id of the AI that wrote it.
    const std::vector<float>& TextTimes() const { return mTextTimes; }
    const std::vector<std::int32_t>& TextOwners() const { return mTextOwners; }
    // The behaviour-stack changes heard (type 1) from now on, whole: 8 the owner, 16 the change
    // (2 a push at the back, ...), 20 the behaviour's type. Kept only when asked: a long run
    // makes many.
    void KeepStackChanges() { mKeepStacks = true; }
    const std::vector<std::vector<std::uint8_t>>& StackChanges() const { return mStackChanges; }
    // How many texts hold the part; the index of the n-th (from 0) that does, -1 when none.
    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& text : mTexts) n += text.find(part) != std::string::npos;
        return n;
    }
    long Find(const std::string& part, std::size_t n = 0) const {
        for (std::size_t i = 0; i < mTexts.size(); ++i)
            if (mTexts[i].find(part) != std::string::npos && n-- == 0) return static_cast<long>(i);
        return -1;
    }
    // Every text with its game time, a line each (for a failure's message).
    std::string All() const {
        std::string all;
        for (std::size_t i = 0; i < mTexts.size(); ++i) all += std::to_string(mTextTimes[i]) + " " + mTexts[i] + "\n";
        return all;
    }
    // The game time of the last record heard (-1 before any).
    float Time() const { return mTime; }
    // How many texts had been heard when the last console line's answer came.
    std::size_t TextsAtAnswer() const { return mAnsweredAt; }
    // The last line the console printed (without "KQCMD!"; the statistics lines left out).
    const std::string& Printed() const { return mPrinted; }

    // Reads one line; true when it was a console answer ("200- ...").
    bool Read(int timeoutMs) { return Take(mTool->ReadLine(timeoutMs)); }
    // Takes a line the tool has read; true when it was a console answer.
    bool Take(const std::string& line) {
        if (line.rfind("200-", 0) == 0) return true;
        if (line.rfind("KQCMD!", 0) == 0 && !IsStatisticsReply(line)) mPrinted = line.substr(6);
        if (line.rfind("XKVV!", 0) != 0) return false;
        const std::vector<std::uint8_t> record = DruvoCapture::Unescape(line);
        mTime = DruvoCapture::Float(record, 0);
        if (mKeepStacks && DruvoCapture::U32(record, 4) == 1 && record.size() >= 24) mStackChanges.push_back(record);
        if (DruvoCapture::U32(record, 4) == 5 && record.size() > 12) {
            mTexts.emplace_back(reinterpret_cast<const char*>(record.data() + 12),
                                strnlen(reinterpret_cast<const char*>(record.data() + 12),
                                        std::min<std::size_t>(record.size() - 12, 127)));
            mTextTimes.push_back(mTime);
            mTextOwners.push_back(DruvoCapture::S32(record, 8));
        }
        return false;
    }
    // Runs a console line and reads until its answer; then answers the game time of the first
    // record after it (the frame it ran in, within a frame or so).
    float Run(const std::string& line) {
        mTool->SendRaw("KQCMD!" + line + "\n");
        const auto start = std::chrono::steady_clock::now();
        while (!Read(200) && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        }
        mAnsweredAt = mTexts.size();
        const float before = mTime;
        while (mTime == before && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) Read(200);
        return mTime;
    }
    // Reads on for the wall-clock seconds.
    void For(double seconds) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) Read(100);
    }
    // Reads until the game time passes the seconds given, or a minute of waiting.
    void Until(float gameSeconds) {
        const auto start = std::chrono::steady_clock::now();
        while (mTime < gameSeconds && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) Read(200);
    }
    // Reads until `count` texts from `from` on hold the part, or the seconds have passed.
    std::size_t UntilText(const std::string& part, std::size_t count, int seconds, std::size_t from = 0) {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            std::size_t found = 0;
            for (std::size_t i = from; i < mTexts.size(); ++i) found += mTexts[i].find(part) != std::string::npos;
            if (found >= count || std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) return found;
            Read(200);
        }
    }

private:
    LoopbackTool* mTool = nullptr;
    std::vector<std::string> mTexts;
    std::vector<float> mTextTimes;
    std::vector<std::int32_t> mTextOwners;
    std::vector<std::vector<std::uint8_t>> mStackChanges;
    bool mKeepStacks = false;
    float mTime = -1.0f;
    std::size_t mAnsweredAt = 0;
    std::string mPrinted;
};

// Plays with the debugging tool listening: the program starts headless on the fixed step with
// the null device, the remote console open and the trace written, these arguments after (the
// frames, seed, pad script and mission); each line the tool reads goes to take(line), until
// the program ends by itself, take answers true or the seconds have passed (the program is
// then stopped). Answers the exit status as ProgramRun::Wait does, -2000 when the tool never
// connected. The trace is the caller's to read.
template <typename Take>
int PlayListening(PlayRun& run, const std::vector<std::string>& args, Take&& take, int seconds = 180) {
    std::vector<std::string> all = {"--headless", "--fixed-step", "--gfx",  "null",
                                    "--remote-console", "0", "--trace", run.TracePath().string()};
    all.insert(all.end(), args.begin(), args.end());
    ProgramRun& program = run.Program();
    const pid_t pid = program.Start(all);
    const std::unique_ptr<LoopbackTool> tool = ConnectedTool(program);
    const bool connected = tool != nullptr;
    bool ended = false, stopped = false;
    const auto start = std::chrono::steady_clock::now();
    while (connected && !stopped && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        const std::string line = tool->ReadLine(100);
        if (!line.empty()) {
            stopped = take(line);
            continue;
        }
        // Ended (left for Wait to collect)?
        siginfo_t info{};
        ended = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        if (ended) break;
    }
    if (!ended) kill(pid, SIGINT);
    const int status = ProgramRun::Wait(pid, 60);
    return connected ? status : -2000;
}

// Plays the mission on seed 24301 (these options before it: a pad script, the frames) with the
// tool listening and keeping the behaviour-stack changes, until done(reader) holds or the
// seconds have passed; answers what the tool heard. The trace is the caller's to read.
template <typename Done>
DebugLinkReader ListenToMission(PlayRun& run, const char* mission, Done&& done, int seconds,
                                const std::vector<std::string>& options = {}) {
    DebugLinkReader heard;
    heard.KeepStackChanges();
    std::vector<std::string> args = {"--seed", "24301"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("-mission");
    args.push_back(mission);
    PlayListening(run, args, [&](const std::string& line) {
        heard.Take(line);
        return done(heard);
    }, seconds);
    return heard;
}

}  // namespace tavrin::test
