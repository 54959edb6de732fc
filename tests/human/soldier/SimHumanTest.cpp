/*
 * Builds soldiers through the shared fixture, drives them by direct calls, by an initialisation
 * record or by a message delivered to their handlers, and reads the result back from the soldier,
 * its states, the physics world or the log. Message tests first say which system this machine is.
 * System 0 is the master, and the second argument of Make is the system that owns the soldier, so
 * whether a message is taken turns on sender, owner and master together. Time moves when a test
 * calls Run, and tests that compare times depend on it. The campaign test also swaps the global
 * data manager and has to put the old one back after its soldiers are gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "hud/filters/TimeFilter.h"
#include "human/filters/VectorTimeFilter.h"
#include "human/soldier/SoldierFixture.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysWorld.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/campaign/PersistentActor.h"
#include "scene/portal/Actor.h"
#include "state/IVokDataMgr.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

using human_test::SoldierTest;

// The update history starts as if an update had come each 0.1 s before time zero: entry 0 is 0,
// entry 3 is -0.3. A mean interval can therefore be read before the first real update arrives.
TEST_F(SoldierTest, ConstructionValues) {
    SimHuman& s = Make();
    for (std::uint32_t i = 0; i < SimHuman::kNumUpdateTimes; ++i)
        EXPECT_FLOAT_EQ(s.GetUpdateTime(i), -0.1f * static_cast<float>(i)) << i;
    EXPECT_EQ(s.GetTurnFilter()->GetPositiveTime(), 0.25f);
    EXPECT_EQ(s.GetTurnFilter()->GetNegativeTime(), 0.075f);
    EXPECT_EQ(s.GetForwardSpeedFilter()->GetNegativeTime(), 0.25f);
    EXPECT_EQ(s.GetLookFilter()->GetZ().GetPositiveTime(), 0.0f);
    EXPECT_EQ(s.GetControlFlags(), 0);
    EXPECT_EQ(s.GetPlayerNdx(), 255);
    EXPECT_EQ(s.GetGrenadeRange(), 10000.0f);
    EXPECT_FALSE(s.IsGrenadeRangeLocked());
    EXPECT_EQ(s.GetInitialFacing(), 1.0e9f);
    EXPECT_EQ(s.GetSupplyPointIndex(), 255);
    EXPECT_FALSE(s.IsUsingSupplyPoint());
    EXPECT_EQ(s.GetClassID(), 26);
    EXPECT_EQ(s.GetGameObjectState(), &s.GetCurrentState());
    EXPECT_EQ(s.GetCurrentState().GetClassID(), 27);
}

// Each axis is kept in hundredths, rounded, with 128 added, in one byte; the low byte holds the
// bone index. So 0.12 becomes 12 + 128 = 140 = 0x8C and -0.05 becomes 123 = 0x7B. The range is
// lopsided: byte 0 reads back as -1.28 and byte 255 as 1.27.
TEST_F(SoldierTest, BoneOffsetsPackInTheirBytes) {
    struct Case {
        KQVector3 offset;
        std::uint32_t bytes;  // x, y, z bytes from the top
        KQVector3 back;
    };
    const Case cases[] = {
        {KQVector3(0.0f, 0.0f, 0.0f), 0x80808000u, KQVector3(0.0f, 0.0f, 0.0f)},
        {KQVector3(0.12f, -0.05f, 0.3f), 0x8C7B9E00u, KQVector3(0.12f, -0.05f, 0.3f)},
        {KQVector3(0.005f, 0.015f, 0.0f), 0x80828000u, KQVector3(0.0f, 0.02f, 0.0f)},  // ties to even
        {KQVector3(5.0f, -5.0f, 1.27f), 0xFF00FF00u, KQVector3(1.27f, -1.28f, 1.27f)},  // held to a byte
    };
    for (const Case& c : cases) {
        std::uint32_t word = 0;
        // The index goes in before the offset, so the comparison of the whole word below also
        // proves that packing an offset leaves the low byte alone.
        SimHuman::SetBoneIndex(17, word);
        SimHuman::PackBoneOffset(c.offset, word);
        EXPECT_EQ(word, c.bytes | 17u) << c.offset.x;
        EXPECT_EQ(SimHuman::GetBoneIndex(word), 17u);
        const KQVector3 back = SimHuman::UnpackBoneOffset(word);
        EXPECT_NEAR(back.x, c.back.x, 1e-6f);
        EXPECT_NEAR(back.y, c.back.y, 1e-6f);
        EXPECT_NEAR(back.z, c.back.z, 1e-6f);
    }
}

// Placement lifts the given location by 0.02, and each place the soldier reports has to agree on
// the lifted one: current, previous and received state as well as the body. If one were left
// behind, the soldier would seem to have moved on its first frame.
TEST_F(SoldierTest, InitializePlacesFacesAndNamesTheSoldier) {
    SimHuman& s = Make();
    const KQVector3 start(3.0f, 4.0f, 5.0f);
    SimHumanInitData init = Record(start, 0.0f);
    s.Initialize(&init);
    const KQVector3 raised(3.0f, 4.0f, 5.02f);
    EXPECT_EQ(s.GetCurrentState().GetLocation(), raised);
    EXPECT_EQ(s.GetCurrentState().GetPreviousLocation(), raised);
    EXPECT_EQ(s.GetWorldPosition(), raised);
    // The eye stands 1.37 above the lifted location, not above the height in the record.
    EXPECT_EQ(s.GetEyePoint(), KQVector3(3.0f, 4.0f, 5.02f + 1.37f));
    const KQVector3 facing = s.GetFacingDirection();
    EXPECT_EQ(facing.x, 1.0f);  // exactly the x axis, not a computed cosine
    EXPECT_EQ(facing.y, 0.0f);
    EXPECT_EQ(s.GetLookDirection().x, 1.0f);
    EXPECT_EQ(KQString(s.GetName()), KQString("rifleman_holt"));
    EXPECT_EQ(s.GetUnicodeDisplayName().Length(), 4u);
    EXPECT_EQ(s.GetTeam(), 2);
    EXPECT_EQ(s.GetPlatoonID(), 3);
    EXPECT_EQ(s.GetFireTeamID(), 4);
    EXPECT_EQ(s.GetMemberIndex(), 1);
    EXPECT_EQ(s.GetRoomID(), 0);
    EXPECT_EQ(s.GetReceivedState().GetLocation(), raised);
    EXPECT_EQ(s.GetCollisionRadius(), 0.35f);
    EXPECT_EQ(s.GetCollisionHeight(), 1.7f);

    // The second soldier gets a facing that is not zero, so its direction has to be computed. The
    // look angle, the facing vector and the body's rotation must all give the same 1.0 radian.
    SimHuman& turned = Make(8);
    SimHumanInitData half = Record(start, 1.0f);
    // An allegiance of 2 in the record is read back as company allegiance 1, while the first
    // soldier, whose allegiance this test leaves alone, reads 0.
    half.SetAllegiance(2);
    turned.Initialize(&half);
    EXPECT_EQ(turned.GetCompanyAllegiance(), 1);
    EXPECT_EQ(s.GetCompanyAllegiance(), 0);
    EXPECT_NEAR(turned.GetFacingDirection().x, std::cos(1.0f), 1e-6f);
    EXPECT_NEAR(turned.GetFacingDirection().y, std::sin(1.0f), 1e-6f);
    EXPECT_FLOAT_EQ(turned.GetLookHorizAngle(), 1.0f);
    const KQVector3 body = turned.GetWorldPose().mRotation.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(body.x, std::cos(1.0f), 1e-5f);  // the body turned to its facing
    EXPECT_NEAR(body.y, std::sin(1.0f), 1e-5f);
    EXPECT_EQ(turned.GetInitialFacing(), 1.0f);
}

// An index is kept if it lies from 0 to kMaxBrains - 1; anything else, below or above, becomes -1,
// the same value as a record that asks for none. The rows sit on both edges of that range and at
// the largest signed number.
TEST_F(SoldierTest, TheAwarenessNumberIsTakenOnlyWithinTheImages) {
    const struct {
        std::int32_t number;
        std::int32_t index;
    } cases[] = {
        {0, 0}, {7, 7}, {-1, -1}, {AwarenessMgr::kMaxBrains - 1, AwarenessMgr::kMaxBrains - 1},
        {AwarenessMgr::kMaxBrains, -1}, {-2, -1}, {0x7FFFFFFF, -1},
    };
    std::uint32_t id = 20;
    for (const auto& c : cases) {
        // Each row gets a new soldier with an id of its own, so an index left from the row before
        // cannot make the next one pass.
        SimHuman& s = Make(id++);
        SimHumanInitData init = Record(KQVector3(0, 0, 0), 0.0f);
        init.SetNewAwareness(c.number);
        s.Initialize(&init);
        EXPECT_EQ(s.GetAwarenessIndex(), c.index) << c.number;
    }
}

// The noise needs a direction flag first; the fast or slow flag then picks the level, and a
// direction alone gives the normal one. Fast without a direction stays still.
TEST_F(SoldierTest, TheAwarenessHearsTheGaitOfTheCurrentState) {
    SimHuman& s = Make();
    const struct {
        std::uint16_t flags;
        IAwarenessUnit::NoiseMovement noise;
    } cases[] = {
        {0, IAwarenessUnit::kNoise_Still},
        {SimHumanState::kAction_Fast, IAwarenessUnit::kNoise_Still},  // a gait without a step
        {SimHumanState::kAction_Forward, IAwarenessUnit::kNoise_Normal},
        {SimHumanState::kAction_Left | SimHumanState::kAction_Fast, IAwarenessUnit::kNoise_Fast},
        {SimHumanState::kAction_Backward | SimHumanState::kAction_Slow, IAwarenessUnit::kNoise_Slow},
    };
    for (const auto& c : cases) {
        s.GetCurrentState().SetActionFlags(c.flags);
        EXPECT_EQ(s.GetNoiseMovement(), c.noise) << c.flags;
    }
    // A heard level raises the threshold to 3 under it; the frame's decay brings it back.
    EXPECT_FLOAT_EQ(s.GetHearingThreshold(), VokSimController::kHearingFloor);
    s.RaiseHearingThreshold(80.0f);
    EXPECT_FLOAT_EQ(s.GetHearingThreshold(), 77.0f);
    // 50 would give a threshold of 47, which is under the 77 already held, so the higher value
    // stays.
    s.RaiseHearingThreshold(50.0f);
    EXPECT_FLOAT_EQ(s.GetHearingThreshold(), 77.0f) << "a quieter sound never lowers it";
    // A step of 1.0 takes off 30, from 77 to 47. The step of 5.0 after it would take 150, and the
    // result is held at the floor instead of going below zero.
    s.DecayHearingThreshold(1.0f);
    EXPECT_FLOAT_EQ(s.GetHearingThreshold(), 47.0f);
    s.DecayHearingThreshold(5.0f);
    EXPECT_FLOAT_EQ(s.GetHearingThreshold(), VokSimController::kHearingFloor);
}

// A record tells a value that was never set from one set to false. An avatar set to false gives
// the AI flag, while an avatar not set gives neither flag, so a soldier that is no avatar is not
// by that alone an AI one.
TEST_F(SoldierTest, ControlFlagsFollowTheSetMask) {
    struct Case {
        bool hasAvatar, avatar, hasSquad, squad;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {false, false, false, false, 0},
        {true, true, false, false, SimHuman::kControl_Avatar},
        {true, false, false, false, SimHuman::kControl_AI},
        {true, false, true, true, SimHuman::kControl_AI | SimHuman::kControl_SquadMember},
        {true, true, true, false, SimHuman::kControl_Avatar | SimHuman::kControl_NotSquadMember},
    };
    std::uint32_t id = 20;
    for (const Case& c : cases) {
        SimHuman& s = Make(id++);
        SimHumanInitData init = Record(KQVector3(0, 0, 0), 0.0f);
        // The setter is called just for the rows that have a value: calling it with false marks
        // the field as set and would change the expected flags.
        if (c.hasAvatar) init.SetAvatar(c.avatar);
        if (c.hasSquad) init.SetKorrin(c.squad);
        s.Initialize(&init);
        EXPECT_EQ(s.GetControlFlags(), c.flags) << id;
        EXPECT_EQ(s.IsAIControlled(), (c.flags & SimHuman::kControl_AI) != 0);
        EXPECT_EQ(s.IsPlayerAlly(), (c.flags & SimHuman::kControl_SquadMember) != 0);
    }
}

// A new soldier's mode is the soldier's; a respawn lifts the placement mark (it may fall
// again) and starts its last two positions where the body stood before it was placed.
TEST_F(SoldierTest, PlacementSetsTheModeTheMarkAndTheLastPositions) {
    SimHuman& s = Make();
    EXPECT_EQ(s.GetStateValue(), 0u);
    SimHumanInitData init = Record(KQVector3(1, 1, 0), 0.0f);
    s.Initialize(&init);
    EXPECT_EQ(s.GetStateValue(), VokSimController::kStateValue_Soldier);
    EXPECT_EQ(s.GetLastPosition(), KQVector3(0, 0, 0)) << "the body stood at the origin when made";
    // The mark is raised by hand before the second placement; without this the check that a
    // respawn lifts it would prove nothing.
    s.SetPlaced(true);
    SimHumanInitData again = Record(KQVector3(9, 9, 0), 0.0f);
    s.Initialize(&again);
    EXPECT_FALSE(s.IsPlaced());
    // Both last positions carry the 0.02 lift of the first placement, since they are copied from
    // where the body stood and not from the first record. The new place shows up in the world
    // position alone.
    EXPECT_EQ(s.GetPreviousPosition(), KQVector3(1, 1, 0.02f));
    EXPECT_EQ(s.GetLastPosition(), KQVector3(1, 1, 0.02f));
    EXPECT_EQ(s.GetWorldPosition(), KQVector3(9, 9, 0.02f));
}

// The first Initialize makes the actor, the node, the cache actor and the phantom, and a later one
// has to reuse them. Pointers are compared as well as counts, because a phantom that was removed
// and made again would leave the count at 1.
TEST_F(SoldierTest, ModelsAreMadeOnceWithThePhantom) {
    SimHuman& s = Make();
    SimHumanInitData init = Record(KQVector3(1, 1, 0), 0.0f);
    s.Initialize(&init);
    ASSERT_NE(s.GetActor(), nullptr);
    ASSERT_NE(s.GetNode(), nullptr);
    ASSERT_NE(s.GetCacheActor(), nullptr);
    EXPECT_EQ(s.GetCacheActor()->GetName(), KQString("rifleman_holt Cache"));
    EXPECT_EQ(s.GetNumAttachmentNodes(), 1u);
    plat::phys::Phantom* phantom = s.GetPhantom();
    ASSERT_NE(phantom, nullptr);
    EXPECT_EQ(phantom->GetFilterWord() & 0xFFFFFu, 0x4007u);
    // The filter word holds the sub-group in its top 12 bits, above the 20 bits checked just
    // before. It has to be above 0 and differ between soldiers.
    const std::uint32_t subGroup = phantom->GetFilterWord() >> 20;
    EXPECT_GT(subGroup, 0u);
    EXPECT_LT(subGroup, 4096u);
    EXPECT_EQ(World()->GetNumPhantoms(), 1);

    // A respawn's second initialisation makes no second actor, node or phantom.
    IActor* actor = s.GetActor();
    KQNode* node = s.GetNode();
    SimHumanInitData again = Record(KQVector3(9, 9, 0), 0.0f);
    s.Initialize(&again);
    EXPECT_EQ(s.GetActor(), actor);
    EXPECT_EQ(s.GetNode(), node);
    EXPECT_EQ(s.GetPhantom(), phantom);
    EXPECT_EQ(World()->GetNumPhantoms(), 1);
    EXPECT_EQ(s.GetNumAttachmentNodes(), 1u);
    EXPECT_EQ(s.GetWorldPosition(), KQVector3(9, 9, 0.02f));
    float at[3];
    phantom->GetPosition(at);
    EXPECT_FLOAT_EQ(at[0], 9.0f);  // the phantom stands where the body does
    EXPECT_FLOAT_EQ(at[2], 0.02f);

    // Two soldiers' phantoms never share a sub-group; the soldier's end takes its phantom out.
    SimHuman& other = Make(9);
    other.Initialize(&init);
    EXPECT_NE(other.GetPhantom()->GetFilterWord() >> 20, subGroup);
    // Ends the soldier made last, which is the one called other, so that reference must not be
    // used from here on. The world held two phantoms until this line.
    soldiers_.pop_back();
    EXPECT_EQ(World()->GetNumPhantoms(), 1);
}

TEST_F(SoldierTest, HandlersAreRegisteredInOrderAndRemoved) {
    // The count is taken before the soldier is made, because its handlers are already registered
    // when Make returns. Unregistering has to bring the count back to exactly this number, which
    // also covers handlers beyond the listed ids.
    const std::size_t before = handlers_.Count();
    SimHuman& s = Make(12);
    std::uint32_t count = 0;
    const std::uint16_t* ids = SimHuman::GetHandledMessageIDs(count);
    EXPECT_EQ(count, 54u);
    EXPECT_EQ(ids[0], kMsgID_UpdateSimHuman);
    EXPECT_EQ(ids[count - 1], kMsgID_ControllerIsInvalidTarget);
    EXPECT_EQ(ids[count - 4], kMsgID_StartUsingSupplyPoint);
    EXPECT_GE(handlers_.Count(), before + count);
    // These three ids must be missing from the list and also find no taker when a message is
    // really delivered to the soldier's id.
    for (std::uint16_t none : {kMsgID_DesignateTarget, kMsgID_Turn, kMsgID_Look}) {
        EXPECT_EQ(std::find(ids, ids + count, none), ids + count);
        KQGameMessage* msg = KQGameMessage::Create(none);
        msg->AddPayloadULong(12);
        EXPECT_FALSE(handlers_.Deliver(msg, 12)) << none;
        msg->Release();
    }
    s.UnregisterMessageHandlers();
    EXPECT_EQ(handlers_.Count(), before);
    s.RegisterMessageHandlers();  // the fixture unregisters again
}

// Here even the owner's own machine waits for the master: this machine is system 1 and owns the
// soldier, yet the start is taken when it comes from system 0. A message from system 2 leaves the
// soldier as he was and puts its name in the log.
TEST_F(SoldierTest, SupplyPointStartsOnlyFromTheMaster) {
    BeSystem(1);
    SimHuman& s = Make(7, 1);
    const auto send = [&](KQSystemIDValue from, std::uint8_t index) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_StartUsingSupplyPoint);
        msg->AddPayload(7u);  // the id as the simulation manager sends it
        msg->AddPayload(index);
        msg->SetSender(from);
        msg->SetIncoming();
        handlers_.Deliver(msg, 7);
        msg->Release();
    };
    send(2, 4);  // another client: dropped
    EXPECT_FALSE(s.IsUsingSupplyPoint());
    EXPECT_NE(log_.Text().find("StartUsingSupplyPoint"), std::string::npos);
    send(0, 4);
    EXPECT_TRUE(s.IsUsingSupplyPoint());
    EXPECT_EQ(s.GetSupplyPointIndex(), 4);
    const float first = s.GetSupplyPointStartTime();
    // Time has to pass between the two starts, or the new start time could not be later than the
    // first. A start received while one is running replaces both the index and the time.
    Run(500);
    send(0, 6);
    EXPECT_GT(s.GetSupplyPointStartTime(), first);
    EXPECT_EQ(s.GetSupplyPointIndex(), 6);
    EXPECT_TRUE(s.IsBusy());
    EXPECT_EQ(s.GetHealthStatus(), ISimHuman::kHealth_Healthy);
}

// Adds a way to hand a soldier an update as if another system had sent it. The message goes
// through the registered handlers, so the checks on sender and distance run as they do for a real
// one.
class SoldierUpdateTest : public SoldierTest {
protected:
    // An update from a system, sent now, of a state at the location.
    void Send(SimHuman& s, KQSystemIDValue from, const KQVector3& at) {
        // The update is built from a copy: the soldier's own state stays as it was, and all but
        // the location matches what he already has.
        SimHumanState state = s.GetCurrentState();
        state.SetLocation(at);
        // The clock moves before the message is built, so successive updates are apart in time and
        // a distance is judged over an interval that is not zero.
        Run(100);
        KQGameMessage* msg = state.BuildUpdateMessage(s.GetGameObjectID());
        msg->SetSender(from);
        msg->SetIncoming();
        handlers_.Deliver(msg, s.GetGameObjectID());
        msg->Release();
    }
};

// The master judges an owner's update against the last one it accepted. The move to x = 1 is
// taken; the one to x = 21 is refused, the received state stays at 1, and a correction to the
// owner is marked as pending.
TEST_F(SoldierUpdateTest, MasterTakesPlausibleUpdatesFromTheOwner) {
    BeSystem(0);
    SimHuman& s = Make(7, 1);  // a client's soldier
    SimHumanInitData init = Record(KQVector3(0, 0, 0), 0.0f);
    s.Initialize(&init);
    Send(s, 1, KQVector3(1.0f, 0.0f, 0.02f));
    EXPECT_NEAR(s.GetReceivedState().GetLocation().x, 1.0f, 1e-6f);
    EXPECT_FALSE(s.IsOwnerUpdatePending());
    EXPECT_NEAR(s.GetUpdateTime(0), clock_->GetCurrentTime(), 1e-6f);

    Send(s, 1, KQVector3(21.0f, 0.0f, 0.02f));  // a 20 m jump: refused, the owner corrected
    EXPECT_NEAR(s.GetReceivedState().GetLocation().x, 1.0f, 1e-6f);
    EXPECT_TRUE(s.IsOwnerUpdatePending());

    // The move from 1 to 2 would be plausible in itself, so it is the sender that gets this update
    // refused. The refusal is logged under the message's name.
    Send(s, 2, KQVector3(2.0f, 0.0f, 0.02f));  // neither owner nor master
    EXPECT_NEAR(s.GetReceivedState().GetLocation().x, 1.0f, 1e-6f);
    EXPECT_NE(log_.Text().find("UpdateSimHuman"), std::string::npos);
}

// A client that does not own the soldier treats the master's update by its distance. At 2 the
// soldier keeps his place and gets a velocity towards the target; at 30 he is put there at once,
// state and body together. The limit lies somewhere between the two.
TEST_F(SoldierUpdateTest, ClientsSnapFarCorrections) {
    BeSystem(2);
    SimHuman& s = Make(7, 1);
    SimHumanInitData init = Record(KQVector3(0, 0, 0), 0.0f);
    s.Initialize(&init);
    Send(s, 0, KQVector3(2.0f, 0.0f, 0.02f));  // near: a glide towards it, the place kept for now
    EXPECT_NEAR(s.GetLocation().x, 0.0f, 1e-5f);
    EXPECT_GT(s.GetCurrentState().GetVelocity().x, 0.0f);
    // The update and the soldier are at the same height, 0.02, so the glide has no upward part.
    EXPECT_EQ(s.GetCurrentState().GetVelocity().z, 0.0f);
    Send(s, 0, KQVector3(30.0f, 0.0f, 0.02f));  // far: taken at once
    EXPECT_NEAR(s.GetLocation().x, 30.0f, 1e-5f);
    EXPECT_NEAR(s.GetWorldPosition().x, 30.0f, 1e-5f);
    EXPECT_NEAR(s.GetLastPosition().x, 0.0f, 1e-5f) << "where it stood before the snap";
}

// The seated stance of an update is taken only by a soldier in a vehicle: one whose entering
// has not arrived yet keeps his own stance; the others of an update come through.
TEST_F(SoldierUpdateTest, ClientsSeatASoldierOnlyOnceHeIsInAVehicle) {
    BeSystem(2);
    SimHuman& s = Make(7, 1);
    SimHumanInitData init = Record(KQVector3(0, 0, 0), 0.0f);
    s.Initialize(&init);
    // Sends the soldier's current state from the master with the stance alone changed, so the
    // checks after each call see the effect of that one item.
    const auto sendStance = [&](std::uint32_t stance) {
        SimHumanState state = s.GetCurrentState();
        state.SetStance(stance);
        Run(100);
        KQGameMessage* msg = state.BuildUpdateMessage(s.GetGameObjectID());
        msg->SetSender(0);
        msg->SetIncoming();
        handlers_.Deliver(msg, s.GetGameObjectID());
        msg->Release();
    };
    sendStance(SimHuman::kRidingStanceType);
    EXPECT_EQ(s.GetStance(), static_cast<std::int32_t>(SimHuman::kUprightStanceType));
    sendStance(SimHuman::kCrouchStanceType);
    EXPECT_EQ(s.GetStance(), static_cast<std::int32_t>(SimHuman::kCrouchStanceType));
    // Sent again after the crouch to show that a refused seated stance leaves the stance he has
    // now, and does not put him back upright.
    sendStance(SimHuman::kRidingStanceType);
    EXPECT_EQ(s.GetStance(), static_cast<std::int32_t>(SimHuman::kCrouchStanceType));
    // Once he is attached, the same message that was refused twice is taken, so it is the
    // attachment and not the message that decides.
    s.AttachToVehicle(KQVector3(0, 0, 1), KQQuat(), nullptr, 40, 0);
    sendStance(SimHuman::kRidingStanceType);
    EXPECT_EQ(s.GetStance(), static_cast<std::int32_t>(SimHuman::kRidingStanceType));
}

// With an interval of 1.0 the next broadcast falls 0.5 to 1.1 after now, so soldiers made together
// do not all send in the same frame. The clock stands still in the loop, so the offsets are all
// measured from one moment.
TEST_F(SoldierTest, BroadcastsAreSpreadOverTheInterval) {
    SimHuman& s = Make();
    s.SetBroadcastInterval(1.0f);
    // Both start outside any offset expected here, so the first draw replaces them.
    float low = 10.0f, high = -10.0f;
    for (int i = 0; i < 200; ++i) {
        s.ScheduleNextBroadcast();
        const float offset = s.GetNextBroadcastTime() - clock_->GetCurrentTime();
        low = std::min(low, offset);
        high = std::max(high, offset);
    }
    EXPECT_GE(low, 0.5f - 1e-4f);
    EXPECT_LE(high, 1.1f + 1e-4f);
    // These two guard against a fixed delay, which would pass the range checks above: draws have
    // to land in the lowest and in the highest tenth of a second of the range.
    EXPECT_LT(low, 0.6f);
    EXPECT_GT(high, 1.0f);
}

TEST_F(SoldierTest, QueryInterfacesAnswerAsTheSoldier) {
    SimHuman& s = Make();
    SimHumanInitData init = Record(KQVector3(0, 0, 0), 0.0f);
    init.SetAvatar(false);
    init.SetControllerIdx(2);
    s.Initialize(&init);
    // The soldier is reached through his controller base and then through ISimHuman. Both routes
    // have to lead to the same object, with the same pointer and the same id 7.
    IVokSimController& base = static_cast<VokSimController&>(s);
    ISimHuman* human = base.GetSimHumanInterface();
    ASSERT_EQ(human, static_cast<ISimHuman*>(&s));
    EXPECT_EQ(human->GetVokSimController(), &s);
    EXPECT_EQ(static_cast<IVokSimController*>(human)->GetGameObjectID(), 7u);
    EXPECT_TRUE(human->IsSimHuman());
    // A soldier asked for a vehicle answers null, and the fixture has an assertion on record by
    // then, so callers should ask what he is first.
    EXPECT_EQ(human->GetSimVehicleInterface(), nullptr);
    EXPECT_FALSE(asserts_.None());
    EXPECT_EQ(human->GetPlayerID(), 255);  // an AI soldier, whatever its player index
    EXPECT_EQ(human->GetPlayerNdx(), 2);
    // With the avatar flag the id is built from system 0 and player index 2. Under AI control the
    // same index was there but the id read 255, so the flags decide and not the index.
    s.SetControlFlags(SimHuman::kControl_Avatar);
    EXPECT_EQ(human->GetPlayerID(), KQPlayerID::Make(0, 2).GetByte());
    EXPECT_TRUE(human->TestOption(3));
    EXPECT_FALSE(human->TestOption(2));
    EXPECT_EQ(human->GetHitLocationName(17), KQString("head"));

    // Rooms: none, a numbered room.
    EXPECT_EQ(human->GetRoomID(), 0);
    s.SetRoom(room_);
    EXPECT_EQ(human->GetRoomID(), 3);
    EXPECT_EQ(human->GetRoomNumber(), 3);
    // A null room differs from no room having been set yet: GetRoomID goes from 0 to 0xFFFF, while
    // GetRoomNumber reads 0 for the null room.
    s.SetRoom(nullptr);
    EXPECT_EQ(human->GetRoomID(), 0xFFFF);
    EXPECT_EQ(human->GetRoomNumber(), 0);

    // Health: dead before incapacitated before wounded.
    EXPECT_EQ(human->GetHealthStatus(), ISimHuman::kHealth_Healthy);
    // Each step adds a worse condition and leaves the earlier ones in place, so at the end he is
    // wounded, incapacitated and dead at once. Only the order of the checks in GetHealthStatus can
    // then give the right answer.
    s.GetCurrentState().AddWound(20);
    EXPECT_EQ(human->GetHealthStatus(), ISimHuman::kHealth_Wounded);
    EXPECT_TRUE(human->IsWoundedInRightArm());
    EXPECT_TRUE(human->IsStatusSet());
    s.SetIncapacitated(true);
    EXPECT_EQ(human->GetHealthStatus(), ISimHuman::kHealth_Incapacitated);
    s.GetCurrentState().SetDead();
    EXPECT_EQ(human->GetHealthStatus(), ISimHuman::kHealth_OutOfAction);
    EXPECT_TRUE(human->IsDead());

    // 10000 is the value a soldier is made with and counts as no limit; 25 reads as locked. The
    // lock is told from the range itself, so setting 10000 again lifts it.
    s.SetGrenadeRange(10000.0f);
    EXPECT_FALSE(human->IsGrenadeRangeLocked());
    s.SetGrenadeRange(25.0f);
    EXPECT_TRUE(human->IsGrenadeRangeLocked());
    s.SetHeadLocation(KQVector3(1, 2, 3));
    EXPECT_EQ(human->GetViewPosition(), KQVector3(1, 2, 3));
    EXPECT_EQ(s.GetViewPoint(), KQVector3(1, 2, 3));
}

// Every row names one setter and the one bit it may touch, either in the action flags or in the
// buttons, with 0 for the word that has to stay empty.
TEST_F(SoldierTest, StateFlagSettersTouchTheirBitOnly) {
    using Setter = void (SimHuman::*)(bool);
    struct Row {
        Setter set;
        std::uint16_t flag;
        std::uint8_t button;
    };
    using S = SimHumanState;
    const Row rows[] = {
        {&SimHuman::SetMovingForward, S::kAction_Forward, 0},
        {&SimHuman::SetMovingBackward, S::kAction_Backward, 0},
        {&SimHuman::SetMovingLeft, S::kAction_Left, 0},
        {&SimHuman::SetMovingRight, S::kAction_Right, 0},
        {&SimHuman::SetMovingFast, S::kAction_Fast, 0},
        {&SimHuman::SetMovingSlow, S::kAction_Slow, 0},
        {&SimHuman::SetPeekingLeft, S::kAction_PeekLeft, 0},
        {&SimHuman::SetPeekingRight, S::kAction_PeekRight, 0},
        {&SimHuman::SetLowerStanceRequest, S::kAction_LowerStance, 0},
        {&SimHuman::SetRaiseStanceRequest, S::kAction_RaiseStance, 0},
        {&SimHuman::SetGunCameraLeft, S::kAction_GunCameraLeft, 0},
        {&SimHuman::SetGunCameraRight, S::kAction_GunCameraRight, 0},
        {&SimHuman::SetGunCameraRaised, S::kAction_GunCameraRaised, 0},
        {&SimHuman::SetUseItem, 0, S::kButton_UseItem},
        {&SimHuman::SetReloadRequest, 0, S::kButton_Reload},
        {&SimHuman::SetPerformAction, 0, S::kButton_PerformAction},
        {&SimHuman::SetNextItemHeld, 0, S::kButton_NextItemHeld},
        {&SimHuman::SetGunCameraOn, 0, S::kButton_GunCamera},
    };
    SimHuman& s = Make();
    for (const Row& row : rows) {
        // Each value is set twice, so a setter that flips its bit instead of writing it fails on
        // the second call. Ending on false leaves both words clear for the next row.
        for (bool on : {true, true, false, false}) {
            (s.*row.set)(on);
            // The whole word is compared and not just the bit, so a setter that also touches a
            // neighbour is caught.
            EXPECT_EQ(s.GetCurrentState().GetActionFlags(), on ? row.flag : 0);
            EXPECT_EQ(s.GetCurrentState().GetActionButtons(), on ? row.button : 0);
        }
    }
    s.SetSelectorRequest(true, 2);
    EXPECT_TRUE(s.GetCurrentState().IsActionButton(S::kButton_Selector));
    // Releasing the selector clears the button but still stores the position that came with the
    // call: 3 replaces 2.
    s.SetSelectorRequest(false, 3);
    EXPECT_EQ(s.GetCurrentState().GetActionButtons(), 0);
    EXPECT_EQ(s.GetCurrentState().GetRequestedSelectorPosition(), 3);
    s.SetMovingForward(true);
    EXPECT_TRUE(s.IsMovingForward());
    s.ResetGameObjectState();
    EXPECT_EQ(s.GetCurrentState().GetActionFlags(), 0);
    s.SetStance(SimHuman::kCrouchStanceType);
    EXPECT_TRUE(s.IsCrouched());
    EXPECT_EQ(s.GetCurrentState().GetStance(), 1u);
}

// A time set on the vector filter has to reach all three axes, and the rising and falling times
// have to stay separate: after the falling time is set to 0, a rise still takes 0.5.
TEST(VectorTimeFilter, TimesReachEveryAxis) {
    VectorTimeFilter filter;
    filter.SetTimes(0.5f);
    for (const TimeFilter* f : {&filter.GetX(), &filter.GetY(), &filter.GetZ()}) {
        EXPECT_EQ(f->GetPositiveTime(), 0.5f);
        EXPECT_EQ(f->GetNegativeTime(), 0.5f);
    }
    filter.SetNegativeTime(0.0f);
    const KQVector3 up = filter.Update(KQVector3(1, 1, -1), 0.25f);
    EXPECT_FLOAT_EQ(up.x, 0.5f);  // rising: half the way in half the time
    EXPECT_FLOAT_EQ(up.z, -1.0f);  // falling with no time: at once
    // A step of no time moves nothing: the filter starts at 0 and stays there although the target
    // is 5.
    TimeFilter paused(1.0f, 1.0f);
    EXPECT_EQ(paused.Update(5.0f, 0.0f), 0.0f);
}

}  // namespace

namespace {

// A data manager that serves actor records and one campaign state.
class CampaignData : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Records are made with new here and deleted in DestroyActorData, so a record has to go back
    // to the manager that made it.
    ActorData* CreateActorData() override { return new ActorData(); }
    void DestroyActorData(ActorData* actor) override { delete actor; }
    CampaignStateFile* GetCurrentCampaignState() override { return &mCampaign; }
    // Held by value and handed out by address, so the campaign and its roster live exactly as long
    // as this manager.
    CampaignStateFile mCampaign;
};

TEST_F(SoldierTest, CampaignRecordCarriesWoundsIntoTheMission) {
    CampaignData data;
    // Installed before the roster is filled, because actor records are made through whichever
    // manager is current.
    IVokDataMgr* previous = IVokDataMgr::Set(&data);
    PersistentRoster& roster = data.mCampaign.GetCurrentRoster();
    ASSERT_TRUE(roster.SetSize(1));
    PersistentActor& holt = roster[0];
    holt.SetName(KQString("rifleman_holt"));
    holt.EnsureActorData();
    // The count is kept apart from the marked bones. Three bones are marked below but the root is
    // dropped, so the soldier ends with a wound count of 3 and a hit count of 2, for bones 6 and
    // 17.
    holt.SetWoundCount(3);
    holt.SetWounded(6, true);
    holt.SetWounded(17, true);
    holt.SetWounded(0, true);  // the root is not carried over

    SimHuman& s = Make();
    SimHumanInitData init = Record(KQVector3(0, 0, 0), 0.0f);
    // The campaign record is found by the soldier's name, which is the one given to the roster
    // entry above.
    init.SetLoadFromCampaign(true);
    s.Initialize(&init);
    EXPECT_EQ(s.GetPersistentActor(), &holt);
    EXPECT_EQ(s.GetWoundCount(), 3u);
    EXPECT_TRUE(s.IsWoundedAt(6));
    EXPECT_TRUE(s.IsWoundedInHead());
    EXPECT_FALSE(s.IsWoundedAt(0));
    EXPECT_EQ(s.GetCurrentState().GetHitCount(), 2u);

    // The same kind of record with the flag off finds no campaign entry, although the manager and
    // its roster are still in place.
    SimHuman& fresh = Make(8);
    SimHumanInitData none = Record(KQVector3(0, 0, 0), 0.0f);
    none.SetLoadFromCampaign(false);
    fresh.Initialize(&none);
    EXPECT_EQ(fresh.GetPersistentActor(), nullptr);
    // The order matters: the soldiers go first, then the roster's records, and the previous
    // manager comes back last. The manager here is a local object, so it must not stay installed
    // after the test returns.
    soldiers_.clear();  // their records go back to this data manager, as the roster's do
    roster.SetSize(0);
    IVokDataMgr::Set(previous);
}

}  // namespace

namespace {

TEST_F(SoldierTest, SmallHandlersTakeTheirPayloadsFromTheOwnerOrTheMaster) {
    // This machine is system 2, neither the owner (1) nor the master (0), so each message below is
    // accepted or dropped by its sender alone.
    BeSystem(2);
    SimHuman& s = Make(7, 1);
    // Payload 0 is the soldier's id; fill adds whatever the message carries after it, from payload
    // 1 on. The two observer messages carry nothing more.
    const auto deliver = [&](std::uint16_t id, KQSystemIDValue from, auto&& fill) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayloadULong(7);
        fill(msg);
        msg->SetSender(from);
        msg->SetIncoming();
        handlers_.Deliver(msg, 7);
        msg->Release();
    };
    const auto none = [](KQGameMessage*) {};
    deliver(kMsgID_ControllerIsInvalidTarget, 1, [](KQGameMessage* m) { m->AddPayload(true); });
    EXPECT_TRUE(s.IsStateFlagSet());
    deliver(kMsgID_ControllerIsInvalidTarget, 0, [](KQGameMessage* m) { m->AddPayload(false); });
    EXPECT_FALSE(s.IsStateFlagSet());
    deliver(kMsgID_ControllerIsInvalidTarget, 0, none);  // malformed: no payload 1
    EXPECT_FALSE(s.IsStateFlagSet());
    deliver(kMsgID_SetObserverOn, 0, none);
    EXPECT_TRUE(s.IsObserver());
    deliver(kMsgID_SetObserverOff, 2, none);  // not this soldier's owner, nor the master
    EXPECT_TRUE(s.IsObserver());
    deliver(kMsgID_SetObserverOff, 1, none);
    EXPECT_FALSE(s.IsObserver());
    // The kit file's name comes from the master alone.
    deliver(kMsgID_SetKitFilename, 1, [](KQGameMessage* m) { m->AddPayload("kits/rifleman.wsf"); });
    EXPECT_EQ(s.GetKitFilename(), KQString());
    deliver(kMsgID_SetKitFilename, 0, [](KQGameMessage* m) { m->AddPayload("kits/rifleman.wsf"); });
    EXPECT_EQ(s.GetKitFilename(), KQString("kits/rifleman.wsf"));
    // Even from the master, a number where the name should be is refused, and the name set before
    // is kept instead of being cleared.
    deliver(kMsgID_SetKitFilename, 0, [](KQGameMessage* m) { m->AddPayload(3.0f); });
    EXPECT_EQ(s.GetKitFilename(), KQString("kits/rifleman.wsf"));
}

}  // namespace
