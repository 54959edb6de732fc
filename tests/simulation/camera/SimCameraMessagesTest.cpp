// The camera's messages on the real bus: the master's view (known views only), a shake for the
// camera's own player with its rumble clamped, the toggle of the camera's player, the pause,
// the leader's inputs, the observer's soldier and night vision, explosions, the phase and
// the scripted camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "simulation/camera/CameraLeaderFake.h"
#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"

namespace {

// Sends the camera messages over the bus and checks what it then holds, logs or sends on. The
// fixture plays three systems with system 1 as the simulation's master, and owns a camera for
// player 1 in view 0. Its Deliver helper makes a message look as if it came in from a numbered
// system, or sends it locally when the number is negative. What the camera sends in answer is
// caught by small listener classes registered on the same bus. Handlers and listeners have to
// leave the bus before the objects they point to are gone.
class RumbleListener {
public:
    // Keeps the payload's second value, one entry per message, so the vector's size also counts
    // the rumbles sent.
    void OnShake(KQGameMessage* msg) { strengths.push_back(msg->GetPayloadUShort(1)); }
    void OnStop(KQGameMessage*) { ++stops; }
    std::vector<unsigned short> strengths;
    int stops = 0;
};

// The camera and the rumble listener are members, so they are still alive when TearDown takes
// their handlers off the bus.
class SimCameraMessagesTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        PlayThreeSystems(0, false);
        // From here on a message sent from 1 is the master's and one from 2 is a peer's, which is
        // the difference the refusal checks rest on.
        rules_.SetMasterSystemID(kSystemChannel_Sim, 1);
        camera.RegisterMessageHandlers();
        KQGameMessageHandler<RumbleListener>::Register(&rumble, kMsgID_SetGamepadShakeWithFalloff,
                                                       &RumbleListener::OnShake);
        KQGameMessageHandler<RumbleListener>::Register(&rumble, kMsgID_StopGamepadRumble, &RumbleListener::OnStop);
    }
    void TearDown() override {
        // Unregistering comes before the base class's TearDown because it still needs the message
        // manager that the base fixture provides.
        camera.UnregisterMessageHandlers();
        mgr_->UnregisterProcessor(kMsgID_SetGamepadShakeWithFalloff, &rumble);
        mgr_->UnregisterProcessor(kMsgID_StopGamepadRumble, &rumble);
        bus_test::BusTest::TearDown();
    }
    // Builds, fills, sends and releases one message. The fill runs before the sender is set, so it
    // can add the payload and the sending player but must not rely on the system ID. With from at
    // 0 or above the message is stamped as incoming and sent at once, so the checks can follow
    // directly; a negative from takes the local path and leaves the sender alone.
    template <typename Fill>
    void Deliver(std::uint16_t id, int from, Fill&& fill) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        fill(msg);
        if (from >= 0) {
            msg->SetSender(static_cast<KQSystemIDValue>(from));
            msg->SetIncoming();
            mgr_->SendNow(msg, false);
        } else {
            IKQGameMessageMgr::SendLocal(msg);
        }
        // Gives up the reference Create returned, on both paths, so a fill must not keep the
        // pointer for later.
        msg->Release();
    }
    void SetViewFrom(int from, unsigned char view) {
        Deliver(kMsgID_SetCameraView, from, [&](KQGameMessage* msg) { msg->AddPayload(view); });
    }
    // The payload's order matters: player, amplitude, then two floats that stay the same in every
    // call, so the tests vary only the sender, the player and the amplitude.
    void ShakeFrom(int from, unsigned char player, float amplitude) {
        Deliver(kMsgID_SetCameraShake, from, [&](KQGameMessage* msg) {
            msg->AddPayload(player);
            msg->AddPayload(amplitude);
            msg->AddPayload(1.0f);
            msg->AddPayload(0.1f);
        });
    }

    SimCamera camera{1, 0};
    RumbleListener rumble;
};

}  // namespace

// The peer goes first with a view that would be a real change: the camera starts over the
// shoulder, so a wrongly accepted 0 would show as first person.
TEST_F(SimCameraMessagesTest, TheViewComesOnlyFromTheMasterAndOnlyAKnownOne) {
    SetViewFrom(2, 0);
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
    SetViewFrom(1, 0);
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_FirstPerson);
    // By now the camera is in first person, so a refused view must leave that mode in place rather
    // than fall back to the starting one.
    for (unsigned char unknown : {4, 6, 200}) {
        SetViewFrom(1, unknown);
        EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_FirstPerson) << int(unknown);
    }
    EXPECT_NE(log_.Text().find("no view 200, ignored"), std::string::npos);
    // A payload of the wrong type, a float where the view's byte belongs, must leave the mode
    // alone too.
    Deliver(kMsgID_SetCameraView, 1, [](KQGameMessage* msg) { msg->AddPayload(3.0f); });
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_FirstPerson);
}

// The refused shakes come before the accepted ones, because once the camera shakes IsShaking could
// no longer tell a refusal from an acceptance.
TEST_F(SimCameraMessagesTest, AShakeForThisPlayerRumblesClampedAndThePauseStopsIt) {
    ShakeFrom(1, 0, 0.1f);  // another player's
    EXPECT_FALSE(camera.IsShaking());
    ShakeFrom(2, 1, 0.1f);  // not from the master
    EXPECT_FALSE(camera.IsShaking());
    ShakeFrom(1, 1, 0.1f);
    EXPECT_TRUE(camera.IsShaking());
    ShakeFrom(1, 1, 0.5f);
    // Exactly two entries also proves that the two refused shakes sent no rumble.
    ASSERT_EQ(rumble.strengths.size(), 2u);
    // The strength is the amplitude times 500000, cut at the top of an unsigned short: 0.1 gives
    // 50000, while 0.5 would give 250000 and becomes 65535.
    EXPECT_EQ(rumble.strengths[0], 50000);
    EXPECT_EQ(rumble.strengths[1], 65535);

    camera.SetVibration(false);
    ShakeFrom(1, 1, 0.1f);
    // With vibration off the shake adds no third entry; the count still stands at the two from
    // before.
    EXPECT_EQ(rumble.strengths.size(), 2u);

    Deliver(kMsgID_AboutToPauseAction, -1, [](KQGameMessage*) {});
    EXPECT_EQ(rumble.stops, 1);
}

// Each refused toggle is checked against the starting view, so the single accepted one is the only
// step from over the shoulder to first person.
TEST_F(SimCameraMessagesTest, TheToggleStepsOnlyForItsPlayerAndNotWhenLocked) {
    // The player travels as the message's sending player, not in the payload, which holds just the
    // pressed flag.
    auto toggle = [&](std::uint8_t player, bool pressed) {
        Deliver(kMsgID_ToggleCameraView, -1, [&](KQGameMessage* msg) {
            msg->AddPayload(pressed);
            msg->SetSenderPlayerNdx(player);
        });
    };
    toggle(0, true);
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
    // Letting the button go must not step the view, or one press and release would step it twice.
    toggle(1, false);
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
    toggle(1, true);
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_FirstPerson);
    camera.SetViewToggleLocked(true);
    toggle(1, true);
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_FirstPerson);
    EXPECT_NE(log_.Text().find("Ignoring toggleCameraView message"), std::string::npos);
}

namespace {
// Stores the last place and direction and counts the messages, so a view announced twice would be
// noticed.
class PositionListener {
public:
    void OnPosition(KQGameMessage* msg) {
        position = msg->GetPayloadFloat3(0);
        direction = msg->GetPayloadFloat3(1);
        ++count;
    }
    KQVector3 position{0.0f, 0.0f, 0.0f};
    KQVector3 direction{0.0f, 0.0f, 0.0f};
    int count = 0;
};
}  // namespace

TEST_F(SimCameraMessagesTest, AfterDrawingTheViewItsPlaceGoesToTheHUD) {
    PositionListener listener;
    KQGameMessageHandler<PositionListener>::Register(&listener, kMsgID_NewCameraPosition, &PositionListener::OnPosition);
    camera.SetPosition(KQVector3(1.0f, 2.0f, 3.0f));
    // The whole drawing sequence runs before the check, so the count of 1 covers all three calls
    // together.
    camera.BeginDraw();
    camera.Draw();
    camera.EndDraw();
    // The listener is a local of this test, so it has to leave the bus before the function
    // returns.
    mgr_->UnregisterProcessor(kMsgID_NewCameraPosition, &listener);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.position, KQVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(listener.direction, camera.GetViewDirection());
}

// Zoom by the leader's own input needs both the soldier's ID and the player to match; the
// observer's weapon zoom carries no soldier and is sent with the player alone.
TEST_F(SimCameraMessagesTest, ZoomInputsActForTheirPlayerAndLeaderOnly) {
    struct Leader final : public ISimCameraLeader {
        std::uint32_t GetCameraLeaderID() const override { return 7; }
        KQVector3 GetEyePosition() const override { return KQVector3(0.0f, 0.0f, 0.0f); }
        KQVector3 GetFacingDirection() const override { return KQVector3(1.0f, 0.0f, 0.0f); }
        float GetCurrentFieldOfView() const override { return SimCamera::kDefaultFieldOfView; }
        float GetTargetFieldOfView() const override { return SimCamera::kDefaultFieldOfView; }
        float GetMovementSpeed() const override { return 0.0f; }
        bool IsAttachedToVehicle() const override { return false; }
        bool IsUpright() const override { return true; }
        bool IsProne() const override { return false; }
        bool IsPeekingLeft() const override { return false; }
        KQVector3 GetAimLookDirection() const override { return KQVector3(1.0f, 0.0f, 0.0f); }
        KQVector3 GetAimMuzzlePosition() const override { return KQVector3(0.0f, 0.0f, 0.0f); }
        std::int32_t GetAwarenessIndex() const override { return -1; }
        std::int32_t GetCompanyID() const override { return 1; }
        bool HoldsAssistedFirearm() const override { return false; }
        bool IsReticuleSteady() const override { return false; }
    } leader;
    camera.SetLeader(&leader);
    camera.SetView(SimCamera::kCameraMode_Free);
    // The ID is an unsigned int and the flag a bool, in that order; the player is set on the
    // message beside them.
    auto zoomIn = [&](unsigned int id, std::uint8_t player) {
        Deliver(kMsgID_AnalogZoomIn, -1, [&](KQGameMessage* msg) {
            msg->AddPayload(id);
            msg->AddPayload(true);
            msg->SetSenderPlayerNdx(player);
        });
    };
    zoomIn(8, 1);  // another soldier's input
    zoomIn(7, 0);  // another player's
    // Checked once after both refusals: either one acting would have moved the zoom off 1.
    EXPECT_FLOAT_EQ(camera.GetZoom(), 1.0f);
    zoomIn(7, 1);
    EXPECT_FLOAT_EQ(camera.GetZoom(), 2.0f);
    Deliver(kMsgID_WeaponZoomInObserver, -1, [](KQGameMessage* msg) {
        msg->AddPayload(true);
        msg->SetSenderPlayerNdx(1);
    });
    // The observer's step goes on from the 2 reached above and lands on 6.
    EXPECT_FLOAT_EQ(camera.GetZoom(), 6.0f);
    // No sending player is set on this one, and the zoom stays at 6.
    Deliver(kMsgID_AnalogZoomOutObserver, -1, [](KQGameMessage* msg) { msg->AddPayload(1.0f); });
    EXPECT_FLOAT_EQ(camera.GetZoom(), 6.0f);
}

namespace {

// Soldier 7 leads; soldier 9 can be followed.
struct Soldiers final : public ISimCameraLeaderSource {
    // Looks the soldier up by the number asked for, not by the fake's own id field, which is 7 in
    // both. Any other number finds nobody and returns null.
    ISimCameraLeader* FindCameraLeader(std::uint32_t id) override {
        if (id == 7) return &seven;
        return id == 9 ? &nine : nullptr;
    }
    camera_test::CameraLeaderFake seven;
    camera_test::CameraLeaderFake nine;
};

// Keeps the soldier IDs in order of arrival, so the checks see both who was switched and how
// often.
class ObserverListener {
public:
    void OnOn(KQGameMessage* msg) { on.push_back(msg->GetPayloadUInt(0)); }
    void OnOff(KQGameMessage* msg) { off.push_back(msg->GetPayloadUInt(0)); }
    std::vector<unsigned int> on, off;
};

}  // namespace

// The same inputs mean different things by view, so the order counts: the attached checks run
// first, then the camera is put in the free view for the rest. Inputs pressed earlier stay held,
// which the stance check makes use of.
TEST_F(SimCameraMessagesTest, TheLeadersInputsMoveTheDetachedCameraAndPeekRaisesTheAttachedOne) {
    Soldiers soldiers;
    camera.SetLeader(&soldiers.seven);
    auto input = [&](std::uint16_t id, unsigned int soldier, bool held) {
        Deliver(id, -1, [&](KQGameMessage* msg) {
            msg->AddPayload(soldier);
            msg->AddPayload(held);
        });
    };
    input(kMsgID_Forward, 8, true);  // another soldier's
    EXPECT_FALSE(camera.GetInput(SimCamera::kInput_Forward));
    input(kMsgID_Forward, 7, true);
    EXPECT_TRUE(camera.GetInput(SimCamera::kInput_Forward));
    // Attached: peeks move the camera up and down; stance changes are the soldier's.
    input(kMsgID_PeekLeft, 7, true);
    EXPECT_TRUE(camera.GetInput(SimCamera::kInput_Up));
    input(kMsgID_RaiseStance, 7, false);
    // Forward is still held from before. Had the released stance input been taken as the camera's
    // forward, it would have cleared it.
    EXPECT_TRUE(camera.GetInput(SimCamera::kInput_Forward));
    // Detached: peeks step sideways, stance changes move forward and back.
    camera.SetExtraViews(true);
    camera.SetView(SimCamera::kCameraMode_Free);
    input(kMsgID_PeekRight, 7, true);
    EXPECT_TRUE(camera.GetInput(SimCamera::kInput_Right));
    input(kMsgID_DropStance, 7, true);
    EXPECT_TRUE(camera.GetInput(SimCamera::kInput_Backward));
    // With the inputs handed to the soldier the camera keeps out of them.
    gSimCameraSettings.mInputToSoldier = true;
    input(kMsgID_PeekLeft, 7, true);
    EXPECT_FALSE(camera.GetInput(SimCamera::kInput_Left));
    // The settings are global, so the flag is put back at once; left on, it would also affect the
    // turning below and later tests.
    gSimCameraSettings.mInputToSoldier = false;

    // Turning is the detached camera's, and not while the leader rides.
    const KQQuat before = camera.GetOrientation();
    // Sends soldier 7's turn; the fill passes 7u so that the ID goes in as an unsigned value.
    auto turn = [&](float x) {
        Deliver(kMsgID_AnalogTurn, -1, [&](KQGameMessage* msg) {
            msg->AddPayload(7u);
            msg->AddPayload(x);
        });
    };
    soldiers.seven.riding = true;
    turn(1.0f);
    // Comparing w exactly is right here: a refused turn must leave the orientation untouched, not
    // merely close.
    EXPECT_EQ(camera.GetOrientation().w, before.w);
    soldiers.seven.riding = false;
    turn(1.0f);
    EXPECT_NE(camera.GetOrientation().w, before.w);
    camera.SetView(SimCamera::kCameraMode_OverTheShoulder);
    // Inputs were left held on purpose above, and this global would carry over into the tests that
    // follow.
    gCameraHasInput = 0;
}

// A follow request must name this camera's player and a soldier the source can find; only then
// does the leader change and the off and on messages go out.
TEST_F(SimCameraMessagesTest, TheObserverFollowsAnotherSoldierOfItsOwnPlayer) {
    Soldiers soldiers;
    ObserverListener observers;
    KQGameMessageHandler<ObserverListener>::Register(&observers, kMsgID_SetObserverOn, &ObserverListener::OnOn);
    KQGameMessageHandler<ObserverListener>::Register(&observers, kMsgID_SetObserverOff, &ObserverListener::OnOff);
    camera.SetLeaderSource(&soldiers);
    camera.SetLeader(&soldiers.seven);
    // The player byte holds the player from bit 6 up: player 0 gives 0 and player 1 gives 64, with
    // the lower bits 0 in these calls.
    auto follow = [&](unsigned int id, unsigned char player) {
        Deliver(kMsgID_FollowHuman, -1, [&](KQGameMessage* msg) {
            msg->AddPayloadULong(id);
            msg->AddPayload(player);
        });
    };
    follow(9, (0u << 6) | 0u);  // player 0's
    EXPECT_EQ(camera.GetLeader(), &soldiers.seven);
    follow(12, (1u << 6) | 0u);  // nobody to follow
    EXPECT_EQ(camera.GetLeader(), &soldiers.seven);
    EXPECT_NE(log_.Text().find("no soldier 12 to follow"), std::string::npos);
    follow(9, (1u << 6) | 0u);
    EXPECT_EQ(camera.GetLeader(), &soldiers.nine);
    // One entry in each list shows that neither the refused requests nor the first SetLeader sent
    // anything. The 9 is the number asked for, since the fake itself would answer 7.
    EXPECT_EQ(observers.off, std::vector<unsigned int>{7});
    EXPECT_EQ(observers.on, std::vector<unsigned int>{9});
    mgr_->UnregisterProcessor(kMsgID_SetObserverOn, &observers);
    mgr_->UnregisterProcessor(kMsgID_SetObserverOff, &observers);

    // Night vision flips when the observer's button is let go.
    auto vision = [&](bool pressed, std::uint8_t player) {
        Deliver(kMsgID_ToggleNightVisionObserver, -1, [&](KQGameMessage* msg) {
            msg->AddPayload(pressed);
            msg->SetSenderPlayerNdx(player);
        });
    };
    // A press by the right player and a release by the wrong one must both do nothing, so one
    // check covers the two.
    vision(true, 1);
    vision(false, 0);
    EXPECT_FALSE(camera.IsNightVisionOn());
    vision(false, 1);
    EXPECT_TRUE(camera.IsNightVisionOn());
}

// Follows the rumble from its cause to its end: distance decides whether a blast shakes, then the
// phase changes decide when the rumble is stopped.
TEST_F(SimCameraMessagesTest, ExplosionsShakeNearbyAndThePhaseEndStopsTheRumble) {
    auto blast = [&](const KQVector3& at) {
        Deliver(kMsgID_DisplaySceneExplosionEffect, 1, [&](KQGameMessage* msg) {
            DisplaySceneExplosionEffectData* data = DisplaySceneExplosionEffectData::Create();
            data->SetPosition(at);
            msg->AddPayload(static_cast<KQObject*>(data));
            // The message has been given the data by now, so the reference from Create is released
            // here.
            data->Release();
        });
    };
    blast(KQVector3(30.0f, 0.0f, 0.0f));
    EXPECT_FALSE(camera.IsShaking()) << "30 m away";
    // A bare position instead of the data object is refused and logged, even though its place
    // would be nearer than the blast that does shake.
    Deliver(kMsgID_DisplaySceneExplosionEffect, 1, [](KQGameMessage* msg) { msg->AddPayload(KQVector3(0.0f, 0.0f, 0.0f)); });
    EXPECT_FALSE(camera.IsShaking());
    EXPECT_NE(log_.Text().find("no data for kMsgID_DisplaySceneExplosionEffect"), std::string::npos);
    blast(KQVector3(0.0f, 15.0f, 0.0f));
    EXPECT_TRUE(camera.IsShaking());
    ASSERT_EQ(rumble.strengths.size(), 1u);
    EXPECT_EQ(rumble.strengths[0], 25000) << "amplitude 0.05 at 15 m";

    // Each state sits in the top byte of its value, so state 6 is sent as 6 << 24, or 0x06000000.
    auto phase = [&](std::uint32_t now, std::uint32_t before) {
        Deliver(kMsgID_GameStateChanged, -1, [&](KQGameMessage* msg) {
            msg->AddPayloadULong(now << 24);
            msg->AddPayloadULong(before << 24);
        });
    };
    phase(6, 5);
    EXPECT_EQ(rumble.stops, 0) << "entering the action";
    camera.StartContinuousShake(0.1f);
    // Both states are 6, so nothing is entered or left; the stop can only come from the continuous
    // shake.
    phase(6, 6);
    EXPECT_EQ(rumble.stops, 1) << "a continuous shake stops at any change";
    EXPECT_FALSE(camera.IsContinuouslyShaking());
    // The continuous shake has already ended, so this second stop comes from leaving state 6
    // alone.
    phase(7, 6);
    EXPECT_EQ(rumble.stops, 2) << "leaving the action";
}

TEST_F(SimCameraMessagesTest, TheScriptedCameraComesFromTheMastersOnly) {
    auto cinema = [&](int from) {
        Deliver(kMsgID_CinemaCameraSwitch, from, [](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned char>(SimCamera::kEveryCamera));
            msg->AddPayload(KQVector3(1.0f, 2.0f, 3.0f));
            msg->AddPayload(KQVector3(1.0f, 3.0f, 3.0f));
            msg->AddPayload(0.0f);
        });
    };
    // The peer's request is otherwise the same as the master's, so the sender is what gets it
    // refused.
    cinema(2);
    EXPECT_NE(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_Cinema) << "a peer may not";
    cinema(1);
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_Cinema);
    // The return is sent locally, without a system as sender, and brings back the view the camera
    // had before the switch.
    Deliver(kMsgID_CinemaCameraReturn, -1, [](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(SimCamera::kEveryCamera));
        msg->AddPayload(0.0f);
    });
    EXPECT_EQ(camera.GetRequestedCameraMode(), SimCamera::kCameraMode_OverTheShoulder);
}
