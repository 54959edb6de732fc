// The UI manager: its frame (nothing while the display-game flag is off; black for the views
// of an Action phase whose simulation does not run, neither outside it), a child's failure
// at start-up, the text chat buffer, the debug data lines and the console lines it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/KQConsole.h"
#include "frame/clock/KQClockMgr.h"
#include "presentation/PresentationFixture.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/uimgr/VokUIMgr.h"
#include "render/KQColor.h"
#include "sim/IVokSimulationMgr.h"

namespace presentation_test {
namespace {

// A display that keeps the chat lines and debug lines it is given.
class RecordingDisplay : public VokDisplayStandIn {
public:
    // Stores the text in narrow form and the colour packed, one entry in each list per call, so an
    // index picks out the same line in both.
    void AddChatMessage(const KQUnicodeString& text, const KQColor& color) override {
        KQString narrow;
        narrow.Set(text.CStr());
        mChat.push_back(narrow.CStr());
        mColors.push_back(color.ToARGB());
    }
    void DrawDebugLine(const char* text) override { mDebug.push_back(text); }
    std::vector<std::string> mChat;
    std::vector<std::uint32_t> mColors;
    std::vector<std::string> mDebug;
};

class UIMgrTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        ui_ = VokUIMgr::Create();
        ASSERT_EQ(ui_->RegisterMessageHandlers(), 0);
    }
    void TearDown() override {
        delete ui_;
        IVokDisplayMgr::Set(nullptr);
        PresentationTest::TearDown();
    }
    // A chat line of that kind from the player byte, as sent by that system.
    void Chat(std::uint8_t player, std::int8_t kind, const char* text, KQSystemIDValue from = kLocal) {
        Deliver(kMsgID_RemoteTextChat, from, [&](KQGameMessage& msg) {
            msg.AddPayload(static_cast<unsigned char>(player));
            msg.AddPayload(static_cast<char>(0));
            KQUnicodeString wide;
            wide.Set(text);
            msg.AddPayload(wide);
            msg.AddPayload(static_cast<char>(kind));
        });
    }
    std::string EntryText(std::int32_t index) {
        KQUnicodeString name, text;
        std::uint8_t second = 0, kind = 0;
        if (!ui_->GetChatEntry(index, name, text, second, kind)) return "<none>";
        KQString narrow;
        narrow.Set(text.CStr());
        return narrow.CStr();
    }

    VokUIMgr* ui_ = nullptr;
};

TEST_F(UIMgrTest, TheChatKeepsTheTwentyNewestLinesNewestFirst) {
    RecordingDisplay display;
    IVokDisplayMgr::Set(&display);
    for (int i = 1; i <= 21; ++i) Chat(0, 0, ("line " + std::to_string(i)).c_str());
    EXPECT_EQ(ui_->CountChatEntries(), 20u);
    EXPECT_EQ(EntryText(0), "line 21");
    EXPECT_EQ(EntryText(19), "line 2") << "the oldest dropped";
    EXPECT_EQ(EntryText(20), "<none>");
    EXPECT_EQ(EntryText(-1), "<none>");
    ASSERT_EQ(display.mChat.size(), 21u);
    EXPECT_EQ(display.mChat.back(), "line 21") << "kind 0 has no name before it";
    EXPECT_EQ(display.mColors.back(), 0xFFFF0000u);
    // A reset empties the buffer, not just the count: the newest entry can no longer be read
    // either.
    Deliver(kMsgID_Reset, kLocal);
    EXPECT_EQ(ui_->CountChatEntries(), 0u);
    EXPECT_EQ(EntryText(0), "<none>");
}

TEST_F(UIMgrTest, AChatLineHasItsKindsColourAndTheChatMastersKindOneIsBlue) {
    RecordingDisplay display;
    IVokDisplayMgr::Set(&display);
    // Makes system 1 the chat master, so the same kind 1 can be compared from two senders: yellow
    // from system 2, blue from system 1. Each player byte names the system that sends it, because
    // a line that doesn't match is dropped.
    rules_.SetMasterSystemID(kSystemChannel_Chat, 1);
    Chat(KQPlayerID::Make(2, 0).GetByte(), 1, "from two", 2);
    Chat(KQPlayerID::Make(1, 0).GetByte(), 1, "from the chat master", 1);
    Chat(KQPlayerID::Make(2, 0).GetByte(), 2, "team", 2);
    ASSERT_EQ(display.mChat.size(), 3u);
    EXPECT_EQ(display.mChat[0], ": from two") << "the name (none known here) and a colon";
    EXPECT_EQ(display.mColors[0], 0xFFFFFF00u);
    EXPECT_EQ(display.mColors[1], 0xFF0000FFu);
    EXPECT_EQ(display.mColors[2], 0xFF00FF00u);
}

TEST_F(UIMgrTest, AChatLineNamingAnotherConsolesPlayerOrAnUnknownKindIsDropped) {
    RecordingDisplay display;
    IVokDisplayMgr::Set(&display);
    // The player byte belongs to system 1 but the message comes from system 2, so the line is
    // dropped although its kind is a known one.
    Chat(KQPlayerID::Make(1, 0).GetByte(), 0, "posing as one", 2);
    // Here the player does match the sender, so the kind alone causes the drop. The kind is
    // signed, and -1 has to be refused as well as a value that is too high.
    Chat(KQPlayerID::Make(2, 0).GetByte(), 4, "kind four", 2);
    Chat(KQPlayerID::Make(2, 0).GetByte(), -1, "kind minus one", 2);
    EXPECT_EQ(ui_->CountChatEntries(), 0u);
    EXPECT_TRUE(display.mChat.empty());
    EXPECT_NE(log_.Text().find("dropped a chat line"), std::string::npos) << log_.Text();
}

TEST_F(UIMgrTest, AConsoleLineRunsOnlyFromThisConsole) {
    // The console is a singleton that another test may already have made, so it is created only
    // when there is none.
    ASSERT_TRUE(KQConsole::GetInstancePointer() || KQConsole::Create());
    KQConsole::Instance()->RegisterPending(KQConsole::Instance());
    const auto line = [&](const char* text, KQSystemIDValue from) {
        Deliver(kMsgID_ConsoleCommand, from, [&](KQGameMessage& msg) {
            KQUnicodeString wide;
            wide.Set(text);
            msg.AddPayload(wide);
        });
    };
    // The time scale serves as the proof: it stays at 1 when system 1 sends the line and becomes
    // 0.5 when this console sends the same text.
    line("timeFactor 0.5", 1);
    EXPECT_FLOAT_EQ(clock_->GetTimeScale(), 1.0f);
    EXPECT_NE(log_.Text().find("dropped kMsgID_ConsoleCommand (188) from system 1"), std::string::npos) << log_.Text();
    line("timeFactor 0.5", kLocal);
    EXPECT_FLOAT_EQ(clock_->GetTimeScale(), 0.5f);
    EXPECT_NE(log_.Text().find(" >>> setting time scale to 0.5"), std::string::npos) << log_.Text();
    line("", kLocal);  // nothing to run
    // Puts back the scale that the command changed.
    clock_->SetTimeScale(1.0f);
}

// A display whose start fails with its own code.
class FailingDisplay : public VokDisplayStandIn, public KQManager {
public:
    // The object is its own manager, so the UI manager is given a pointer to something on the
    // test's stack that it must never delete.
    KQManager* GetDisplayManager() override { return this; }
    // The code that Initialize has to pass on unchanged to its caller.
    std::int32_t InitializeDisplay(bool) override { return -1; }
    KQManager* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    void Update() override {}
    std::uint16_t GetClassID() const override { return 0; }
};

TEST_F(UIMgrTest, AChildThatFailsToStartEndsTheStartWithItsCodeAndName) {
    FailingDisplay display;
    IVokDisplayMgr::Set(&display);
    EXPECT_EQ(ui_->Initialize("Tavrin", nullptr, nullptr, 0, false), -1);
    const std::string log = log_.Text();
    const std::size_t named = log.find("Initialize() mDisplayMgr");
    ASSERT_NE(named, std::string::npos) << log;
    // Searched from the first match onward, so the failure line must follow the line that
    // announces the child.
    EXPECT_NE(log.find("VokUIMgr::Initialize() : Could not initialize mDisplayMgr", named), std::string::npos) << log;
    EXPECT_EQ(log.find("Initialize() mFontMgr"), std::string::npos) << "the start ends there";
    // The child that failed is not left in the list, so nothing updates or shuts it down later.
    EXPECT_EQ(ui_->GetChildCount(), 0);
    IVokDisplayMgr::Set(nullptr);  // the test's own, which the UI manager must not delete
}

// The frame through the display the recording device stands under.
class UIFrameTest : public UIMgrTest {
protected:
    void SetUp() override {
        UIMgrTest::SetUp();
        display_ = VokDisplayMgr::Create(0);
        ASSERT_EQ(display_->Initialize(false), 0);
        // Taken straight after the display's start, while the newest device is still the one that
        // display made.
        device_ = gfx_.GetLastDevice();
        ASSERT_NE(device_, nullptr);
        previousSim_ = IVokSimulationMgr::Set(&sim_);
    }
    void TearDown() override {
        // sim_ is a member of the fixture and dies with it, so the global must stop pointing at it
        // first. The earlier simulation is put back, not just cleared.
        IVokSimulationMgr::Set(previousSim_);
        delete display_;
        UIMgrTest::TearDown();
    }
    // Counts only clears to opaque black, so a clear to another colour does not disturb the
    // result.
    std::size_t BlackClears() const {
        std::size_t count = 0;
        for (const plat::GfxCall& call : device_->GetCalls())
            count += call.op == plat::GfxOp::Clear && call.b == 0xFF000000u ? 1u : 0u;
        return count;
    }

    // A simulation that says whether it runs.
    class Simulation : public IVokSimulationMgr {
    public:
        std::int32_t Initialize() override { return 0; }
        KQManager* GetManager() override { return nullptr; }
        // The one answer these tests depend on. mRunning starts false and no test here changes it,
        // so every frame runs without a simulation.
        bool IsSimulationRunning() const override { return mRunning; }
        void DumpMemoryStats() override {}
        void SetPlayerRunSpeed(float) override {}
        bool mRunning = false;
    };

    VokDisplayMgr* display_ = nullptr;
    plat::RecordingGfxDevice* device_ = nullptr;
    Simulation sim_;
    IVokSimulationMgr* previousSim_ = nullptr;
};

TEST_F(UIFrameTest, TheActionPhaseWithoutARunningSimulationIsBlackAndNoOtherPhaseIs) {
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    // Forgets the calls made during the start, so the counts below cover exactly one Update.
    device_->Forget();
    ui_->Update();
    EXPECT_EQ(BlackClears(), 1u);
    // The black frame is still presented; skipping the views does not skip the frame.
    EXPECT_EQ(device_->CountCalls(plat::GfxOp::Present), 1u);
    for (const std::uint8_t phase : {kGameStatePhase_Shell, kGameStatePhase_PreAction, kGameStatePhase_PostAction}) {
        state_.SetGameState(phase, kGameStateMode_SinglePlayer);
        device_->Forget();
        ui_->Update();
        EXPECT_EQ(BlackClears(), 0u) << int(phase);
        EXPECT_EQ(device_->CountCalls(plat::GfxOp::Present), 1u) << int(phase);
    }
}

TEST_F(UIFrameTest, WithTheDisplayGameFlagOffNothingIsDrawn) {
    // In this phase a frame would at least clear to black and present, so an empty call list can
    // only come from the flag.
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    DeliverBool(kMsgID_DisplayGame, false);
    EXPECT_FALSE(ui_->IsDisplayGameOn());
    device_->Forget();
    ui_->AddDebugLine(KQVector3(0, 0, 0), KQVector3(1, 0, 0), 0xFFFFFFFFu);
    ui_->Update();
    EXPECT_TRUE(device_->GetCalls().empty());
    // The skipped frame must not throw the queued line away. It waits, and the count drops to 0
    // only after a frame that is really drawn.
    EXPECT_EQ(ui_->GetQueuedDebugShapes(), 1u) << "queued for the next frame drawn";
    DeliverBool(kMsgID_DisplayGame, true);
    ui_->Update();
    EXPECT_EQ(device_->CountCalls(plat::GfxOp::Present), 1u);
    EXPECT_EQ(ui_->GetQueuedDebugShapes(), 0u);
}

TEST_F(UIFrameTest, TheDisplayGameFlagComesOnlyFromThisConsoleOrTheHost) {
    PlayThreeSystems(kLocal, false);
    // System 1 is now the master of the sim channel. System 2 is neither that nor this console, so
    // its message leaves the flag on, while the same message from system 1 turns it off.
    rules_.SetMasterSystemID(kSystemChannel_Sim, 1);
    DeliverBool(kMsgID_DisplayGame, false, 2);
    EXPECT_TRUE(ui_->IsDisplayGameOn());
    DeliverBool(kMsgID_DisplayGame, false, 1);
    EXPECT_FALSE(ui_->IsDisplayGameOn());
}

// A field-presented frame's second pass draws a whole frame with the game manager and the
// clock suspended, and lets both go on after it.
TEST_F(UIFrameTest, TheSecondFieldPassDrawsAFrameWithTheGameAndItsClockSuspended) {
    // Stands for the game manager and for the clock; only its suspended state matters here.
    struct Plain final : KQRunnable {
        void Update() override {}
    };
    // Updated with the UI manager's children, it notes what was suspended while they ran.
    struct Watcher final : KQRunnable {
        void Update() override {
            ++updates;
            // Read during the update because both are running again once DoFieldPass returns; a
            // check afterwards could not see the suspension.
            suspended = game.IsSuspended() && clock.IsSuspended();
        }
        Plain game, clock;
        int updates = 0;
        bool suspended = false;
    };
    // Static because the UI manager keeps the pointer until TearDown deletes it, after the test
    // body's locals are gone.
    static Watcher watcher;  // a child until the UI manager shuts down
    ui_->AddChild(&watcher);
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_SinglePlayer);
    device_->Forget();
    ui_->DoFieldPass(&watcher.game, &watcher.clock);
    // Exactly one update of the children shows that the pass runs one whole frame.
    EXPECT_EQ(watcher.updates, 1);
    EXPECT_TRUE(watcher.suspended);
    EXPECT_FALSE(watcher.game.IsSuspended());
    EXPECT_FALSE(watcher.clock.IsSuspended());
    EXPECT_EQ(device_->CountCalls(plat::GfxOp::Present), 1u);
}

}  // namespace
}  // namespace presentation_test
