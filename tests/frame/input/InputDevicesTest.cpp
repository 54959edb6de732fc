// The controller layer on a fake device source: insertion, button edges, sticks and
// their dead zone, button sequences, rumble mixing, the idle timer, script playback
// and the range checks on outside indices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/input/InputFixture.h"
#include "frame/input/KQInputImplx.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/TestDrives.h"

using tavrin::test::EventInput;
using tavrin::test::FakeInputClock;

namespace {

class InputDevicesTest : public tavrin::test::InputTest {
protected:
    // A pad in port 0, enabled and polled once so that it has a previous state.
    void StartWithPad() {
        devices.Plug(0);
        input.Initialize(0);
        input.SetControllerEnabled(0, true);
        input.Update();
    }

    void SetButton(std::int32_t id, bool down) {
        plat::PadState& pad = devices.pads[0];
        struct { std::int32_t id; std::uint16_t mask; std::int32_t analog; } map[] = {
            {kXbButtonStart, plat::kPadStart, -1}, {kXbButtonBack, plat::kPadBack, -1},
            {kXbButtonDPadUp, plat::kPadDPadUp, -1}, {kXbButtonA, 0, plat::kPadA},
            {kXbButtonB, 0, plat::kPadB}, {kXbButtonX, 0, plat::kPadX}, {kXbButtonY, 0, plat::kPadY},
        };
        for (const auto& m : map) {
            if (m.id != id) continue;
            if (m.analog >= 0) {
                pad.analogButtons[m.analog] = down ? 255 : 0;
            } else {
                pad.buttons = static_cast<std::uint16_t>(down ? pad.buttons | m.mask : pad.buttons & ~m.mask);
            }
        }
    }

    std::vector<KQInputEvent> Tap(std::int32_t id) {
        std::vector<KQInputEvent> all;
        SetButton(id, true);
        input.Update();
        for (const KQInputEvent& e : input.Events()) all.push_back(e);
        SetButton(id, false);
        input.Update();
        for (const KQInputEvent& e : input.Events()) all.push_back(e);
        return all;
    }

    EventInput input;
};

TEST_F(InputDevicesTest, InsertedPadIsConnectedAndItsFirstPollOnlyStoresState) {
    input.Initialize(0);
    input.SetControllerEnabled(2, true);
    input.Bind(2, kXbButtonA, kMsgID_Accept, kInputFlag_PressOnly, -1);
    input.Bind(2, kXbAxisLeftX, kMsgID_AvatarTurn, 0, -1);

    devices.Insert(2);
    devices.pads[2].analogButtons[plat::kPadA] = 255;
    devices.pads[2].thumbLX = 20000;
    input.Update();
    bool connected[4];
    input.GetConnectedControllers(connected[0], connected[1], connected[2], connected[3]);
    EXPECT_FALSE(connected[0]);
    EXPECT_TRUE(connected[2]);
    EXPECT_TRUE(input.Events().empty());
    EXPECT_EQ(devices.opens, 1);  // found present and reported inserted: opened once

    devices.Remove(2);
    input.Update();
    input.GetConnectedControllers(connected[0], connected[1], connected[2], connected[3]);
    EXPECT_FALSE(connected[2]);
}

TEST_F(InputDevicesTest, ButtonEdgesFollowTheBindingFlags) {
    StartWithPad();
    struct Case {
        std::uint32_t flags;
        std::int32_t alt;
        std::vector<std::pair<std::int32_t, std::int32_t>> expected;  // (message, value)
    };
    const Case cases[] = {
        {0, -1, {{kMsgID_Accept, 1}, {kMsgID_Accept, 0}}},
        {kInputFlag_PressOnly, -1, {{kMsgID_Accept, 1}}},
        {kInputFlag_ReleaseOnly, -1, {{kMsgID_Accept, 0}}},
        {kInputFlag_BothEdges, -1, {{kMsgID_Accept, 1}, {kMsgID_Accept, 0}}},
        {kInputFlag_BothEdges, kMsgID_Back, {{kMsgID_Accept, 1}, {kMsgID_Back, 0}}},
    };
    for (const Case& c : cases) {
        input.Bind(0, kXbButtonA, kMsgID_Accept, c.flags, c.alt);
        std::vector<KQInputEvent> events = Tap(kXbButtonA);
        ASSERT_EQ(events.size(), c.expected.size()) << "flags " << c.flags;
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].mMsgID, c.expected[i].first);
            EXPECT_EQ(events[i].mValue, c.expected[i].second);
            EXPECT_EQ(events[i].mButton, kXbButtonA);
            EXPECT_EQ(events[i].mFlags, c.flags);
            EXPECT_FALSE(events[i].mAnalog);
        }
    }
    // A digital button's pressed value is its mask bit.
    input.Bind(0, kXbButtonStart, kMsgID_UI_Quit, kInputFlag_PressOnly, -1);
    std::vector<KQInputEvent> start = Tap(kXbButtonStart);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].mValue, plat::kPadStart);
}

TEST_F(InputDevicesTest, SticksHaveADeadZoneAndSendValueOrChange) {
    StartWithPad();
    struct Step {
        std::int16_t raw;
        bool event;
        std::int32_t value;
    };
    struct Case {
        std::uint32_t flags;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // 6554 is s = 200, inside the dead zone; 9831 is s = 300, sent as 100. Back at
        // the centre the stored 100 and the new 0 are both inside 200: nothing is sent.
        {0, {{6554, false, 0}, {9831, true, 100}, {9831, true, 100}, {0, false, 0}}},
        {kInputFlag_Relative, {{6554, false, 0}, {9831, true, 100}, {0, true, -100}, {0, false, 0}}},
        {0, {{-9831, true, -100}, {-32768, true, -799}}},
    };
    for (const Case& c : cases) {
        // Start from a stored centre: a relative binding takes the stick back there.
        input.ClearAllBindings();
        input.Bind(0, kXbAxisLeftY, kMsgID_AvatarMove, kInputFlag_Relative, -1);
        devices.pads[0].thumbLY = 0;
        input.Update();
        input.Bind(0, kXbAxisLeftY, kMsgID_AvatarMove, c.flags, -1);
        for (const Step& step : c.steps) {
            devices.pads[0].thumbLY = step.raw;
            input.Update();
            std::vector<KQInputEvent> events = input.Events();
            ASSERT_EQ(events.size(), step.event ? 1u : 0u) << "raw " << step.raw << " flags " << c.flags;
            if (step.event) {
                EXPECT_EQ(events[0].mMsgID, kMsgID_AvatarMove);
                EXPECT_EQ(events[0].mValue, step.value);
                EXPECT_EQ(events[0].mButton, kXbAxisLeftY);
                EXPECT_TRUE(events[0].mAnalog);
            }
        }
    }
}

TEST_F(InputDevicesTest, ButtonSequenceFiresOnReleasesWhileDetectionIsOn) {
    StartWithPad();
    input.AddButtonSequence(kMsgID_ChickenMode, 4, kXbButtonB, kXbButtonB, kXbButtonA, kXbButtonA, -1);
    input.AddButtonSequence(kMsgID_ToggleCameraView, 5, kXbButtonX, kXbButtonX, kXbButtonX, kXbButtonA, kXbButtonA);

    auto run = [&](std::vector<std::int32_t> buttons) {
        std::vector<KQInputEvent> all;
        for (std::int32_t b : buttons) {
            for (const KQInputEvent& e : Tap(b)) all.push_back(e);
        }
        return all;
    };
    input.SetSequenceDetection(true);
    // Start between the releases is not counted and does not break the sequence.
    std::vector<KQInputEvent> events = run({kXbButtonB, kXbButtonStart, kXbButtonB, kXbButtonA, kXbButtonA});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mMsgID, kMsgID_ChickenMode);
    EXPECT_EQ(events[0].mValue, 1);
    EXPECT_EQ(events[0].mFlags, kInputFlag_PayloadPressed);
    EXPECT_EQ(events[0].mController, 0);

    events = run({kXbButtonX, kXbButtonX, kXbButtonX, kXbButtonA, kXbButtonA});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mMsgID, kMsgID_ToggleCameraView);

    input.SetSequenceDetection(false);
    EXPECT_TRUE(run({kXbButtonB, kXbButtonB, kXbButtonA, kXbButtonA}).empty());

    // Refused: a length that does not fit the record.
    std::uint32_t before = input.GetSequenceCount();
    input.AddButtonSequence(kMsgID_AutoWin, 6, kXbButtonA, kXbButtonA, kXbButtonA, kXbButtonA, kXbButtonA);
    input.AddButtonSequence(kMsgID_AutoWin, 0, -1, -1, -1, -1, -1);
    EXPECT_EQ(input.GetSequenceCount(), before);
}

TEST_F(InputDevicesTest, FalloffShakeAndConstantRumbleMix) {
    StartWithPad();
    input.SetShakeWithFalloff(0, 40000, 30000, 1.0f, 3.0f);
    input.Update();
    EXPECT_EQ(devices.motorLeft[0], 40000);
    EXPECT_EQ(devices.motorRight[0], 30000);

    FakeInputClock::now += 1000;  // left side ends, right still falls off
    input.Update();
    EXPECT_EQ(devices.motorLeft[0], 0);
    EXPECT_EQ(devices.motorRight[0], 20000);

    // A weaker shake is ignored while one runs.
    input.SetShakeWithFalloff(0, 100, 100, 5.0f, 5.0f);
    FakeInputClock::now += 1000;
    input.Update();
    EXPECT_EQ(devices.motorRight[0], 10000);

    // Constant rumble wins when its sum is larger than the shake's.
    input.SetRumble(0, 9000, 9000);
    input.Update();
    EXPECT_EQ(devices.motorLeft[0], 9000);
    EXPECT_EQ(devices.motorRight[0], 9000);

    FakeInputClock::now += 1001;  // past both ends: the shake is over
    input.StopRumble(0);
    input.Update();
    EXPECT_EQ(devices.motorLeft[0], 0);
    EXPECT_EQ(devices.motorRight[0], 0);
    int sent = devices.setStates;
    input.Update();  // nothing left to send
    EXPECT_EQ(devices.setStates, sent);

    // While the motors have not taken the last request nothing more is sent.
    devices.feedbackStatus = plat::kFeedbackPending;
    input.SetRumble(0, 5, 5);
    input.Update();
    sent = devices.setStates;
    input.SetRumble(0, 6, 6);
    input.Update();
    EXPECT_EQ(devices.setStates, sent);

    // Messages naming a port outside 0-3 change nothing.
    tavrin::test::ChannelCapture log;
    input.SetRumble(7, 1, 1);
    input.SetShakeWithFalloff(4, 1, 1, 1.0f, 1.0f);
    input.StopRumble(255);
    input.SetControllerEnabled(9, true);
    EXPECT_NE(log.Text().find("controller out of range"), std::string::npos);
    EXPECT_EQ(input.GetEnabledMask(), 1u);
}

TEST_F(InputDevicesTest, IdleTimerCountsFromTheLastInput) {
    StartWithPad();
    EXPECT_FALSE(input.IsIdleTimeExpired());  // no timeout set
    input.SetIdleTimeout(5000);
    input.Bind(0, kXbButtonA, kMsgID_Accept, 0, -1);
    input.Bind(0, kXbAxisLeftX, kMsgID_AvatarTurn, 0, -1);
    Tap(kXbButtonA);
    FakeInputClock::now += 5000;
    EXPECT_FALSE(input.IsIdleTimeExpired());
    FakeInputClock::now += 1;
    EXPECT_TRUE(input.IsIdleTimeExpired());
    // A small stick move is not input for the timer; a large one is.
    devices.pads[0].thumbLX = 12000;  // s = 366
    input.Update();
    EXPECT_TRUE(input.IsIdleTimeExpired());
    devices.pads[0].thumbLX = 30000;  // s = 915
    input.Update();
    EXPECT_FALSE(input.IsIdleTimeExpired());
}

TEST_F(InputDevicesTest, OutOfRangeBindingsAreRefusedWithALog) {
    input.Initialize(0);
    tavrin::test::ChannelCapture log;
    EXPECT_FALSE(input.Bind(0, kMaxInputBindings, kMsgID_Accept, 0, -1));
    EXPECT_FALSE(input.Bind(0, -1, kMsgID_Accept, 0, -1));
    EXPECT_FALSE(input.Bind(4, kXbButtonA, kMsgID_Accept, 0, -1));
    input.ClearBindings(4);
    EXPECT_FALSE(input.QueueEvent(4, kMsgID_Accept, 1, kXbButtonA, 0, false, false));
    EXPECT_NE(log.Text().find("button id out of range, ignored: 190"), std::string::npos);
    EXPECT_NE(log.Text().find("controller out of range, ignored: 4"), std::string::npos);

    EXPECT_FALSE(input.Bind(1, kXbButtonA, kMsgID_Accept, 0, -1));
    EXPECT_TRUE(input.Bind(1, kXbButtonA, kMsgID_Back, 0, -1));  // had a message before
    EXPECT_EQ(input.GetBinding(1, kXbButtonA)->mMsgID, kMsgID_Back);
    EXPECT_FALSE(input.GetBinding(1, kXbButtonA)->mMarked);
    input.Bind(1, kXbMarkedIDA, kMsgID_Back, 0, -1);
    EXPECT_TRUE(input.GetBinding(1, kXbMarkedIDA)->mMarked);
}

TEST_F(InputDevicesTest, QueueHoldsThirtyTwoEventsAFrame) {
    input.Initialize(0);
    input.Update();
    for (int i = 0; i < kMaxInputEvents; ++i) EXPECT_TRUE(input.QueueEvent(0, kMsgID_Accept, i, 0, 0, false, false));
    EXPECT_FALSE(input.QueueEvent(0, kMsgID_Accept, 32, 0, 0, false, false));
    EXPECT_EQ(input.Events().size(), 32u);
}

class FakeLiveEngine : public ILiveEngine {
public:
    std::int32_t SetInput(std::uint32_t port, const plat::PadState& state) override {
        ports.push_back(port);
        buttons.push_back(state.buttons);
        return result;
    }
    std::int32_t DoWork(std::uint32_t& workFlags) override {
        workFlags = flags;
        return 0;
    }
    std::int32_t result = 0;
    std::uint32_t flags = 0;
    std::vector<std::uint32_t> ports;
    std::vector<std::uint16_t> buttons;
};

TEST_F(InputDevicesTest, LiveEngineSeesThePadFirstAndMayConsumeIt) {
    StartWithPad();
    FakeLiveEngine engine;
    input.SetUIXEngine(&engine);
    input.Bind(0, kXbButtonA, kMsgID_Accept, kInputFlag_PressOnly, -1);

    engine.flags = kLiveWorkFlag_InputConsumed | 1u;
    EXPECT_TRUE(Tap(kXbButtonA).empty());
    std::uint32_t flags[4];
    input.GetUIXInputFlags(flags);
    EXPECT_EQ(flags[0], kLiveWorkFlag_InputConsumed | 1u);

    engine.flags = 0;
    engine.result = -1;
    tavrin::test::ChannelCapture log;
    EXPECT_TRUE(Tap(kXbButtonA).empty());
    EXPECT_NE(log.Text().find("KQInputImplx::UpdateControllers - UIX SetInput failed"), std::string::npos);

    engine.result = 0;
    EXPECT_EQ(Tap(kXbButtonA).size(), 1u);
}

TEST_F(InputDevicesTest, TheButtonThatEndsALivePageIsNotTheGames) {
    // START (both edges) pressed on a page: the page ends on it, and neither the press nor the
    // release that follows reaches the game; the next press does.
    StartWithPad();
    FakeLiveEngine engine;
    input.SetUIXEngine(&engine);
    input.Bind(0, kXbButtonStart, kMsgID_Accept, kInputFlag_BothEdges, -1);
    const auto frame = [&](bool down, std::uint32_t flags) {
        engine.flags = flags;
        SetButton(kXbButtonStart, down);
        input.Update();
        return input.Events().size();
    };
    EXPECT_EQ(frame(true, kLiveWorkFlag_InputConsumed), 0u);
    EXPECT_EQ(frame(true, 0), 0u) << "still held after the page";
    EXPECT_EQ(frame(false, 0), 0u) << "its release";
    EXPECT_EQ(frame(true, 0), 1u);
    EXPECT_EQ(frame(false, 0), 1u);
    // Held before the page, let go while it shows: the release comes once it has gone.
    EXPECT_EQ(frame(true, 0), 1u);
    EXPECT_EQ(frame(false, kLiveWorkFlag_InputConsumed), 0u);
    EXPECT_EQ(frame(false, 0), 1u);
}

TEST_F(InputDevicesTest, PortsWithoutAPadGiveTheLiveEngineANeutralFrame) {
    // No pad plugged in (a run from a shell): every port still has its frame, so that a
    // feature's end (a silent sign-in's) is reported on its port.
    input.Initialize(0);
    FakeLiveEngine engine;
    input.SetUIXEngine(&engine);
    engine.flags = kLiveWorkFlag_FeatureExited;
    input.Update();
    EXPECT_EQ(engine.ports, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(engine.buttons, (std::vector<std::uint16_t>{0, 0, 0, 0}));
    std::uint32_t flags[4];
    input.GetUIXInputFlags(flags);
    for (std::uint32_t flag : flags) EXPECT_EQ(flag, kLiveWorkFlag_FeatureExited);

    // A refused frame is not worked.
    engine.ports.clear();
    engine.result = -1;
    input.Update();
    EXPECT_EQ(engine.ports.size(), 4u);
    input.GetUIXInputFlags(flags);
    for (std::uint32_t flag : flags) EXPECT_EQ(flag, 0u);
}

TEST_F(InputDevicesTest, KeystrokesComeFromOpenKeyboards) {
    devices.SetKeyboard(true);
    input.Initialize(0);
    EXPECT_EQ(input.ReadKeystroke(), 0);
    devices.QueueKey('q');
    devices.QueueKey(0, 0x26);
    EXPECT_EQ(input.ReadKeystroke(), 'q');
    EXPECT_EQ(input.ReadKeystroke(), static_cast<char>(0x26));
}

TEST_F(InputDevicesTest, AnyButtonPressedLooksAtEveryOpenPad) {
    StartWithPad();
    input.SetControllerEnabled(0, false);  // disabled pads are still read for this
    EXPECT_FALSE(input.IsAnyButtonPressed());
    devices.pads[0].analogButtons[plat::kPadRightTrigger] = 31;
    input.Update();
    EXPECT_TRUE(input.IsAnyButtonPressed());
    devices.pads[0].analogButtons[plat::kPadRightTrigger] = 30;
    input.Update();
    EXPECT_FALSE(input.IsAnyButtonPressed());
}

}  // namespace
