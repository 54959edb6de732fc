#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/manager/KQManager.h"
#include "frame/manager/KQRunnable.h"

namespace {

// Every call of interest appends "<name>.<operation>" to one shared log.
std::vector<std::string> gLog;

class LoggedRunnable : public KQRunnable {
public:
    explicit LoggedRunnable(std::string name) : mName(std::move(name)) {}
    void Update() override { gLog.push_back(mName + ".Update"); }
    void Start() override { Note("Start", [this] { KQRunnable::Start(); }); }
    void Stop() override { Note("Stop", [this] { KQRunnable::Stop(); }); }
    void Pause() override { Note("Pause", [this] { KQRunnable::Pause(); }); }
    void Resume() override { Note("Resume", [this] { KQRunnable::Resume(); }); }
    void Suspend() override { Note("Suspend", [this] { KQRunnable::Suspend(); }); }
    void Unsuspend() override { Note("Unsuspend", [this] { KQRunnable::Unsuspend(); }); }
    void Reset() override { Note("Reset", [] {}); }
    void Shutdown() override { Note("Shutdown", [this] { KQRunnable::Shutdown(); }); }

private:
    template <typename F>
    void Note(const char* op, F f) {
        gLog.push_back(mName + "." + op);
        f();
    }
    std::string mName;
};

// A manager whose phases log themselves and can be told to fail.
class LoggedManager : public KQManager {
public:
    explicit LoggedManager(std::string name) : mName(std::move(name)) {}

    std::uint16_t GetClassID() const override { return 200; }
    KQManager* GetManager() override { return this; }

    std::int32_t AddChildManagers() override { return Phase("AddChildManagers"); }
    std::int32_t RegisterMessageClasses() override { return Phase("RegisterMessageClasses"); }
    std::int32_t RegisterClasses() override { return Phase("RegisterClasses"); }
    std::int32_t RegisterMessageHandlers() override { return Phase("RegisterMessageHandlers"); }
    std::int32_t RegisterLateMessageHandlers() override { return Phase("RegisterLateMessageHandlers"); }

    void Start() override {
        gLog.push_back(mName + ".Start");
        KQManager::Start();
    }
    void Shutdown() override {
        gLog.push_back(mName + ".Shutdown");
        KQManager::Shutdown();
    }

    std::string mFailingPhase;

private:
    std::int32_t Phase(const char* phase) {
        gLog.push_back(phase);
        return mFailingPhase == phase ? 3 : 0;
    }
    std::string mName;
};

class RunnableTest : public testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
};

TEST_F(RunnableTest, NewRunnableIsCreated) {
    LoggedRunnable r("r");
    EXPECT_FALSE(r.IsRunning());
    EXPECT_FALSE(r.IsShutdown());
    EXPECT_FALSE(r.IsPaused());
    EXPECT_FALSE(r.IsSuspended());
    EXPECT_EQ(r.GetState(), 0);
    EXPECT_EQ(r.GetPreviousState(), 0);
    EXPECT_EQ(r.GetLastUpdateTime(), 0.0f);
    EXPECT_STREQ(r.GetName(), "KQRunnable");
}

// Sequences of operations and the state word each leaves.
TEST_F(RunnableTest, StateWordAfterSequences) {
    struct Case {
        const char* ops;  // S start, T stop, P pause, R resume, U suspend, N unsuspend, X shutdown
        std::uint16_t state;
        bool running;
    };
    const Case cases[] = {
        {"S", 0x20, true},
        {"ST", 0x30, false},
        {"STPS", 0x22, true},   // pause then start on a stopped runnable: running and paused
        {"SUP", 0x23, true},    // suspended and paused still count as running
        {"SUPT", 0x33, false},  // the flags survive stop
        {"SUPX", 0x40, false},  // shutdown clears them
        {"XS", 0x40, false},    // start, pause and suspend do nothing once shut down
        {"XP", 0x40, false},
        {"XU", 0x40, false},
        {"XT", 0x30, false},    // stop has no shutdown guard
        {"SPR", 0x20, true},
        {"SUN", 0x20, true},
    };
    for (const Case& c : cases) {
        LoggedRunnable r("r");
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
                case 'S': r.Start(); break;
                case 'T': r.Stop(); break;
                case 'P': r.Pause(); break;
                case 'R': r.Resume(); break;
                case 'U': r.Suspend(); break;
                case 'N': r.Unsuspend(); break;
                case 'X': r.Shutdown(); break;
            }
        }
        EXPECT_EQ(r.GetState(), c.state) << c.ops;
        EXPECT_EQ(r.IsRunning(), c.running) << c.ops;
        EXPECT_EQ(r.IsShutdown(), c.state == 0x40) << c.ops;
    }
}

TEST_F(RunnableTest, TransitionsKeepThePreviousWord) {
    LoggedRunnable r("r");
    r.Start();
    r.Pause();
    EXPECT_EQ(r.GetPreviousState(), 0x20);
    EXPECT_EQ(r.GetState(), 0x22);
    r.Shutdown();
    EXPECT_EQ(r.GetPreviousState(), 0x22);
    r.Start();  // ignored: the previous word stays
    EXPECT_EQ(r.GetPreviousState(), 0x22);
    r.Resume();  // not guarded: it copies the word even though nothing changes
    EXPECT_EQ(r.GetPreviousState(), 0x40);
}

TEST_F(RunnableTest, GroupOperationsReachChildrenInOrderAfterTheManager) {
    LoggedManager mgr("m");
    LoggedRunnable a("a"), b("b");
    mgr.AddChild(&a);
    mgr.AddChild(&b);

    mgr.Start();
    mgr.Pause();
    mgr.Suspend();
    mgr.Unsuspend();
    mgr.Resume();
    mgr.Reset();
    mgr.Stop();
    mgr.Update();
    const std::vector<std::string> expected = {
        "m.Start",    "a.Start",     "b.Start",   "a.Pause", "b.Pause",   "a.Suspend", "b.Suspend",
        "a.Unsuspend", "b.Unsuspend", "a.Resume", "b.Resume", "a.Reset", "b.Reset",   "a.Stop",
        "b.Stop",     "a.Update",    "b.Update"};
    EXPECT_EQ(gLog, expected);
    EXPECT_EQ(mgr.GetState(), 0x30);
    EXPECT_EQ(a.GetState(), 0x30);
}

TEST_F(RunnableTest, ChildrenApplyTheirOwnGuards) {
    LoggedManager mgr("m");
    LoggedRunnable a("a");
    mgr.AddChild(&a);
    mgr.Start();
    a.Shutdown();
    mgr.Pause();  // reaches the child, whose own guard keeps it shut down
    EXPECT_EQ(mgr.GetState(), 0x22);
    EXPECT_EQ(a.GetState(), 0x40);
}

TEST_F(RunnableTest, ShutdownReachesChildrenOnce) {
    LoggedManager mgr("m");
    LoggedRunnable a("a");
    mgr.AddChild(&a);
    mgr.Shutdown();
    mgr.Shutdown();
    const std::vector<std::string> expected = {"m.Shutdown", "a.Shutdown", "m.Shutdown"};
    EXPECT_EQ(gLog, expected);
    EXPECT_TRUE(a.IsShutdown());
}

TEST_F(RunnableTest, ThirtyThirdChildIsIgnored) {
    LoggedManager mgr("m");
    std::vector<LoggedRunnable> children;
    children.reserve(33);
    for (int i = 0; i < 33; ++i) children.emplace_back("c" + std::to_string(i));
    for (LoggedRunnable& c : children) mgr.AddChild(&c);
    EXPECT_EQ(mgr.GetChildCount(), 32);
    EXPECT_EQ(mgr.GetChild(31), &children[31]);
    EXPECT_EQ(mgr.GetChild(32), nullptr);
    mgr.Update();
    ASSERT_EQ(gLog.size(), 32u);
    EXPECT_EQ(gLog.front(), "c0.Update");
    EXPECT_EQ(gLog.back(), "c31.Update");
}

TEST_F(RunnableTest, InitializeRunsPhasesInOrder) {
    LoggedManager mgr("m");
    EXPECT_FALSE(mgr.IsInitialized());
    EXPECT_EQ(mgr.Initialize(), 0);
    const std::vector<std::string> expected = {"AddChildManagers", "RegisterMessageClasses", "RegisterClasses",
                                               "RegisterMessageHandlers", "RegisterLateMessageHandlers"};
    EXPECT_EQ(gLog, expected);
    EXPECT_TRUE(mgr.IsInitialized());
}

TEST_F(RunnableTest, FailingPhaseStopsInitialize) {
    LoggedManager mgr("m");
    mgr.mFailingPhase = "RegisterClasses";
    EXPECT_EQ(mgr.Initialize(), 3);
    const std::vector<std::string> expected = {"AddChildManagers", "RegisterMessageClasses", "RegisterClasses"};
    EXPECT_EQ(gLog, expected);
    EXPECT_FALSE(mgr.IsInitialized());
}

TEST_F(RunnableTest, ManagerIsAReferenceCountedObject) {
    auto* mgr = new LoggedManager("m");
    EXPECT_EQ(mgr->GetRefCount(), 1);
    mgr->AddRef();
    mgr->Release();
    mgr->Release();  // the last reference deletes it (the leak checker would notice otherwise)
}

}  // namespace
