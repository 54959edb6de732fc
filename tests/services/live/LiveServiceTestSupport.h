// The Live service in the test's process on loopback, over a database in a fresh directory:
// served from a thread of its own while a console starts up, then stepped by the test, on a
// clock the test sets; its log and the client's lines are kept for the assertions.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/online/OnlineService.h"
#include "services/live/LiveService.h"
#include "services/live/LiveStore.h"

namespace live_test {

inline std::string MakeTempDirectory() {
    char pattern[] = "/tmp/tavrin-live-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "/tmp";
}

inline std::vector<std::string>& ClientLines() {
    static std::vector<std::string> lines;
    return lines;
}

class LiveServiceTest : public testing::Test {
protected:
    void SetUp() override {
        directory_ = MakeTempDirectory();
        std::string error;
        ASSERT_TRUE(store_.Open(directory_ + "/live.db", error)) << error;
        log_ = open_memstream(&logText_, &logSize_);
        service_ = std::make_unique<LiveService>(store_, log_);
        service_->SetClock([this] { return now_.load(); });
        ASSERT_TRUE(service_->Listen(plat::kLoopbackAddress, 0));
        ClientLines().clear();
        plat::SetOnlineLog([](const char* line) { ClientLines().push_back(line); });
        ASSERT_TRUE(plat::OnlineSetServiceAddress(("127.0.0.1:" + std::to_string(service_->Port())).c_str()));
    }
    void TearDown() override {
        Pause();
        plat::OnlineCleanup();
        plat::SetOnlineLog(nullptr);
        service_.reset();
        std::fclose(log_);
        std::free(logText_);
        std::system(("rm -rf '" + directory_ + "'").c_str());
    }
    // The service answers from its own thread until Pause.
    void Serve() {
        serving_ = true;
        thread_ = std::thread([this] {
            while (serving_) service_->Poll(5);
        });
    }
    void Pause() {
        serving_ = false;
        if (thread_.joinable()) thread_.join();
    }
    // Connects a console while the service serves, then leaves the service to the test.
    void StartConsole() {
        Serve();
        ASSERT_EQ(plat::OnlineStartup(), 0);
        Pause();
    }
    // Steps the service until it has nothing more to do.
    void Step(int passes = 5) {
        for (int i = 0; i < passes; ++i) service_->Poll(2);
    }
    std::string Log() {
        std::fflush(log_);
        return logText_ ? std::string(logText_, logSize_) : std::string();
    }
    bool ClientSaid(const std::string& text) const {
        for (const std::string& line : ClientLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Continues the task until it stops running, stepping the service between tries.
    std::int32_t Finish(plat::OnlineTaskHandle task) {
        for (int i = 0; i < 200; ++i) {
            const std::int32_t status = plat::OnlineTaskContinue(task);
            if (status != XONLINETASK_S_RUNNING) return status;
            Step(1);
        }
        return XONLINETASK_S_RUNNING;
    }

    std::string directory_;
    LiveStore store_;
    std::FILE* log_ = nullptr;
    char* logText_ = nullptr;
    std::size_t logSize_ = 0;
    std::unique_ptr<LiveService> service_;
    std::atomic<std::uint64_t> now_{1000};
    std::atomic<bool> serving_{false};
    std::thread thread_;
};

}  // namespace live_test
