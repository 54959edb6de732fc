#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "core/streams/KQStreamIO.h"
#include "frame/clock/KQClock.h"
#include "frame/clock/KQClockMgr.h"
#include "support/AssertRecorder.h"

namespace {

std::uint32_t gNow = 0;
std::uint32_t FakeTicks() { return gNow; }

class ClockTest : public testing::Test {
protected:
    void SetUp() override {
        gNow = 5000;
        previous_ = KQClockMgr::SetTickSource(&FakeTicks);
        clock_ = KQClockMgr::Create();
        clock_->Initialize();
    }
    void TearDown() override {
        delete clock_;
        KQClockMgr::SetTickSource(previous_);
    }

    // Starts the game clock and lets one frame of the given length pass.
    void Frame(std::uint32_t ms) {
        gNow += ms;
        clock_->Update();
    }
    void Running() {
        clock_->Unsuspend();
        Frame(0);
    }

    KQClockMgr* clock_ = nullptr;
    KQTickSource previous_ = nullptr;
};

TEST_F(ClockTest, NewManagerHasPausedClampedGameClock) {
    EXPECT_EQ(KQClockMgr::Get(), clock_);
    EXPECT_STREQ(clock_->GetName(), "Clock");
    EXPECT_EQ(clock_->GetClassID(), 22);
    EXPECT_TRUE(clock_->IsClockPaused());
    EXPECT_TRUE(clock_->GetGameClock().IsClamped());
    EXPECT_FALSE(clock_->GetRealClock().IsPaused());
    Frame(40);
    EXPECT_EQ(clock_->GetCurrentTime(), 0.0f);
    EXPECT_FLOAT_EQ(clock_->GetRealTime(), 0.04f);
    EXPECT_EQ(clock_->GetCurrentTicks(), 5040u);
}

TEST_F(ClockTest, LongFrameIsClampedOnTheGameClockOnly) {
    Running();
    Frame(250);
    EXPECT_FLOAT_EQ(clock_->GetCurrentTime(), 0.1f);
    EXPECT_FLOAT_EQ(clock_->GetFrameTime(), 0.1f);
    EXPECT_FLOAT_EQ(clock_->GetUnscaledTime(), 0.25f);
    EXPECT_FLOAT_EQ(clock_->GetRealTime(), 0.25f);
    EXPECT_FLOAT_EQ(clock_->GetRealFrameTime(), 0.25f);
    EXPECT_EQ(clock_->GetRealTicks(), 250u);
}

TEST_F(ClockTest, GameTimeReadsTheInstalledClockAndZeroWithoutOne) {
    Running();
    Frame(30);
    Frame(40);
    EXPECT_FLOAT_EQ(KQClockMgr::GameTime(), 0.07f);
    EXPECT_FLOAT_EQ(KQClockMgr::GameFrameTime(), 0.04f);
    EXPECT_EQ(KQClockMgr::Set(nullptr), clock_);
    EXPECT_EQ(KQClockMgr::GameTime(), 0.0f);
    EXPECT_EQ(KQClockMgr::GameFrameTime(), 0.0f);
    EXPECT_EQ(KQClockMgr::Set(clock_), nullptr);
    EXPECT_FLOAT_EQ(KQClockMgr::GameTime(), 0.07f);
    delete clock_;
    clock_ = nullptr;
    EXPECT_EQ(KQClockMgr::Get(), nullptr);
    EXPECT_EQ(KQClockMgr::GameTime(), 0.0f);
    EXPECT_EQ(KQClockMgr::GameFrameTime(), 0.0f);
}

TEST_F(ClockTest, ScaleAndClamp) {
    struct Case {
        float scale;
        std::uint32_t frameMs;
        std::uint32_t ticks;
    };
    const Case cases[] = {
        {2.0f, 250, 500},   // no clamp at 1.01 and above
        {1.01f, 250, 253},  // 252.5 rounded up
        {1.0f, 100, 100},   // exactly the clamp
        {0.5f, 33, 17},     // 16.5 rounded up
        {0.5f, 400, 100},   // slow speed is clamped too
        {-1.0f, 50, 0},     // a negative scale is held at 0
        {std::numeric_limits<float>::quiet_NaN(), 50, 0},
    };
    for (const Case& c : cases) {
        clock_->Initialize();
        Running();
        clock_->SetTimeScale(c.scale);
        Frame(c.frameMs);
        EXPECT_EQ(clock_->GetGameClock().GetFrameTicks(), c.ticks) << c.scale << " x " << c.frameMs;
        EXPECT_EQ(clock_->GetGameClock().GetTotalTicks(), c.ticks) << c.scale << " x " << c.frameMs;
        EXPECT_GE(clock_->GetTimeScale(), 0.0f);
        EXPECT_FLOAT_EQ(clock_->GetUnscaledTime(), static_cast<float>(c.frameMs) * 0.001f) << "running time is unscaled";
    }
}

TEST_F(ClockTest, SuspendStopsTheGameClockAndSkipsThePause) {
    Running();
    Frame(50);
    clock_->Suspend();
    EXPECT_TRUE(clock_->IsClockPaused());
    EXPECT_EQ(clock_->GetState(), 0) << "the run state is not touched";
    Frame(70);
    Frame(70);
    EXPECT_EQ(clock_->GetFrameTime(), 0.0f);
    EXPECT_FLOAT_EQ(clock_->GetCurrentTime(), 0.05f);
    EXPECT_FLOAT_EQ(clock_->GetUnscaledTime(), 0.05f);
    EXPECT_FLOAT_EQ(clock_->GetRealTime(), 0.19f) << "the real clock never stops";
    clock_->Unsuspend();
    Frame(30);
    EXPECT_FLOAT_EQ(clock_->GetFrameTime(), 0.03f) << "only the time since the last update";
    EXPECT_FLOAT_EQ(clock_->GetCurrentTime(), 0.08f);
}

TEST_F(ClockTest, PauseAndResumeOfTheManagerLeaveTheClocks) {
    Running();
    clock_->Pause();
    Frame(20);
    EXPECT_FALSE(clock_->IsClockPaused());
    EXPECT_FLOAT_EQ(clock_->GetCurrentTime(), 0.02f);
    clock_->Reset();
    EXPECT_TRUE(clock_->IsClockPaused());
    EXPECT_EQ(clock_->GetCurrentTime(), 0.0f);
}

TEST_F(ClockTest, TickCounterWrap) {
    gNow = 0xFFFFFFFFu - 16;
    clock_->Initialize();
    Running();
    gNow = 16;
    clock_->Update();
    EXPECT_EQ(clock_->GetGameClock().GetFrameTicks(), 33u);  // from 2^32 - 17 to 16
    KQClock clock;
    clock.Reset(0xFFFFFFF0u);
    clock.Update(16);
    EXPECT_EQ(clock.GetFrameTicks(), 32u);
    EXPECT_EQ(clock.GetRunningTicks(), 32u);
}

template <typename T>
T At(const std::string& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST_F(ClockTest, StreamLayoutAndRoundTrip) {
    Running();
    clock_->SetTimeScale(0.5f);
    Frame(60);
    Frame(40);
    clock_->Suspend();

    std::ostringstream out;
    clock_->Write(out);
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 2 * kClockStreamSize);
    const KQClock& game = clock_->GetGameClock();
    EXPECT_EQ(At<std::uint32_t>(bytes, 0), 20u);  // frame ticks: 40 ms at half speed
    EXPECT_EQ(At<std::uint32_t>(bytes, 4), 50u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 8), 100u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 12), 5100u);
    EXPECT_EQ(At<std::uint32_t>(bytes, 16), 5100u);  // pause tick: the tick of the last update
    EXPECT_EQ(At<float>(bytes, 20), game.GetFrameTime());
    EXPECT_EQ(At<float>(bytes, 24), game.GetCurrentTime());
    EXPECT_EQ(At<float>(bytes, 28), game.GetRunningTime());
    EXPECT_EQ(At<float>(bytes, 32), 0.5f);
    EXPECT_EQ(bytes[36], 1);
    EXPECT_EQ(bytes[37], 1);
    EXPECT_EQ(bytes[38 + 36], 0) << "the real clock is not paused";
    EXPECT_EQ(bytes[38 + 37], 0) << "nor clamped";

    // Read on a later run: the tick count starts from now, the time paused carries over.
    KQClockMgr* saved = clock_;
    gNow = 90000;
    std::istringstream in(bytes);
    saved->Initialize();
    saved->Read(in);
    EXPECT_EQ(saved->GetGameClock().GetCurrentTicks(), 90000u);
    EXPECT_EQ(saved->GetGameClock().GetPauseTicks(), 5100u + (90000u - 5100u));
    EXPECT_TRUE(saved->IsClockPaused());
    EXPECT_FLOAT_EQ(saved->GetCurrentTime(), 0.05f);
    std::ostringstream again;
    saved->Write(again);
    std::string expected = bytes;
    const std::uint32_t now = 90000;
    std::memcpy(expected.data() + 12, &now, 4);  // current tick: now
    std::memcpy(expected.data() + 16, &now, 4);  // pause tick moved along by the same
    std::memcpy(expected.data() + 38 + 12, &now, 4);
    EXPECT_EQ(again.str(), expected);
}

TEST_F(ClockTest, ReadRefusesWhatCannotBeAClock) {
    tavrin::test::FatalErrorRecorder fatal;
    Running();
    Frame(30);

    // A stream cut short leaves the clock as it was.
    std::istringstream shortIn(std::string(20, '\x01'));
    KQClock clock = clock_->GetGameClock();
    EXPECT_FALSE(clock.Read(shortIn, 7000));
    EXPECT_EQ(clock.GetCurrentTime(), clock_->GetCurrentTime());
    EXPECT_EQ(clock.GetCurrentTicks(), clock_->GetCurrentTicks());

    // A negative stored scale is held at 0; flag bytes other than 0 and 1 are true.
    std::ostringstream out;
    clock_->GetGameClock().Write(out);
    std::string bytes = out.str();
    const float negative = -3.0f;
    std::memcpy(bytes.data() + 32, &negative, 4);
    bytes[36] = 7;
    std::istringstream in(bytes);
    EXPECT_TRUE(clock.Read(in, 7000));
    EXPECT_EQ(clock.GetTimeScale(), 0.0f);
    EXPECT_TRUE(clock.IsPaused());
}

// A saved game's clocks wait until applied, then count on from the ticks of that moment; a
// stream cut short is refused and keeps nothing.
TEST_F(ClockTest, SavedClocksApplyFromTheMomentTheyAreTaken) {
    Running();
    Frame(50);
    std::ostringstream out;
    clock_->Write(out);
    const float savedTime = clock_->GetCurrentTime();
    Frame(30);
    const float liveTime = clock_->GetCurrentTime();

    std::istringstream in(out.str() + "next");
    ASSERT_TRUE(clock_->ReadSaved(in));
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(2 * kClockStreamSize)) << "the clocks' bytes alone";
    EXPECT_EQ(clock_->GetCurrentTime(), liveTime);
    gNow = 70000;
    clock_->ApplySaved();
    EXPECT_EQ(clock_->GetCurrentTime(), savedTime);
    EXPECT_EQ(clock_->GetCurrentTicks(), 70000u);

    std::istringstream cut(out.str().substr(0, 2 * kClockStreamSize - 1));
    EXPECT_FALSE(clock_->ReadSaved(cut));
    Frame(20);
    const float before = clock_->GetCurrentTime();
    clock_->ApplySaved();
    EXPECT_EQ(clock_->GetCurrentTime(), before);
}

}  // namespace

// The fixed step: whatever the wall clock does, each update adds 16 or 17 ms of game time,
// 1000 ms every 60 updates, and turning it off gives the wall clock back.
TEST_F(ClockTest, TheFixedStepAdvancesASixtiethOfASecondAFrame) {
    KQClockMgr::UseFixedStep(true);
    EXPECT_TRUE(KQClockMgr::IsFixedStep());
    clock_->Initialize();
    clock_->Unsuspend();
    std::uint32_t shortest = 1000, longest = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        gNow += frame % 7 == 0 ? 400u : 1u;  // the wall clock stumbles; the game clock does not
        const std::uint32_t before = clock_->GetGameClock().GetTotalTicks();
        clock_->Update();
        const std::uint32_t step = clock_->GetGameClock().GetTotalTicks() - before;
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
        if (frame == 60) {
            EXPECT_FLOAT_EQ(clock_->GetCurrentTime(), 1.0f);
        }
    }
    EXPECT_EQ(shortest, 16u);
    EXPECT_EQ(longest, 17u);
    EXPECT_FLOAT_EQ(clock_->GetCurrentTime(), 2.0f);
    EXPECT_FLOAT_EQ(clock_->GetRealTime(), 2.0f) << "the real clock keeps the same step";
    KQClockMgr::UseFixedStep(false);
    EXPECT_FALSE(KQClockMgr::IsFixedStep());
    KQClockMgr::SetTickSource(&FakeTicks);
}

// A loaded game's clock stands while the mission synchronises: under the fixed step the game
// clock's steps after the pause are the ones an unpaused run takes at that game time (a pause
// of two frames must not shift the 16 and 17 ms pattern by one), and the real clock runs on.
TEST_F(ClockTest, UnderTheFixedStepAPauseLeavesTheGameClocksStepsAsTheyWere) {
    const auto steps = [this](int pausedAfter, int pausedFor) {
        KQClockMgr::UseFixedStep(true);
        clock_->Initialize();
        clock_->Unsuspend();
        std::string taken;
        for (int frame = 0; frame < 12; ++frame) {
            if (frame == pausedAfter) {
                clock_->Suspend();
                const float at = clock_->GetCurrentTime();
                const float real = clock_->GetRealTime();
                for (int i = 0; i < pausedFor; ++i) clock_->Update();
                EXPECT_EQ(clock_->GetCurrentTime(), at) << "paused";
                EXPECT_GT(clock_->GetRealTime(), real) << "the real clock runs on";
                clock_->Unsuspend();
            }
            const std::uint32_t before = clock_->GetGameClock().GetTotalTicks();
            clock_->Update();
            taken += std::to_string(clock_->GetGameClock().GetTotalTicks() - before) + " ";
        }
        return taken;
    };
    const std::string unbroken = steps(-1, 0);
    for (int pausedFor : {1, 2, 3, 5}) EXPECT_EQ(steps(4, pausedFor), unbroken) << "paused for " << pausedFor;
    KQClockMgr::UseFixedStep(false);
    KQClockMgr::SetTickSource(&FakeTicks);
}
