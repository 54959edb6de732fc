// The soldier's command messages: the flags each command sets, the out-of-action and replay
// filters, the owner-only rule, slots and reloads, the analog paces and the grenade-range lock.
#include <gtest/gtest.h>

#include "frame/messages/KQMessageIDs.h"
#include "human/collision/CollisionFixture.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/MotionStatesInjury.h"
#include "simulation/CombatFixture.h"

namespace {

using human_test::CollisionTest;

// A firearm with no round loaded.
class EmptyGun : public simulation_test::FakeItem {
public:
    EmptyGun() : FakeItem(kFirearm, 0) {}
    std::uint16_t RoundsInWeapon() const override { return 0; }
};

class CommandTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        // These are messages the soldier posts himself. The tests count them to see whether a
        // command led to a request.
        recorder_.Listen({kMsgID_FollowNextTeamMember, kMsgID_UnManStationaryGun});
    }
    void TearDown() override {
        // The recorder stops before the base fixture is taken down, in the reverse order of SetUp.
        recorder_.Stop();
        CollisionTest::TearDown();
    }
    // A command to the soldier as its owner's input sends it: payload 0 the id, then values.
    template <typename... Values>
    static void Send(SimHuman& s, std::uint16_t id, Values... values) {
        // The message goes straight to HandleMessage with no sender set, so the tests of the owner
        // rule build and deliver their own. Each value is added in order with the payload type of
        // its C++ type, so true, 0 and 1.0f make different messages.
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayloadULong(s.GetGameObjectID());
        (msg->AddPayload(values), ...);
        s.HandleMessage(msg);
        msg->Release();
    }
    // Posted messages reach the recorder when the manager updates, so a test flushes before it
    // counts them, also when it expects none.
    void Flush() { mgr_->Update(); }

    simulation_test::MessageRecorder recorder_;
};

TEST_F(CommandTest, ButtonsSetAndClearTheirFlags) {
    SimHuman& s = Soldier(200, KQVector3(5.0f, 5.0f, 0.0f));
    // This is a reference to the live state, so each check reads what the last command left there.
    const SimHumanState& state = s.GetCurrentState();
    const struct {
        std::uint16_t id;
        bool (*flag)(const SimHumanState&);
    } cases[] = {
        {kMsgID_Forward, [](const SimHumanState& st) { return st.IsMovingForward(); }},
        {kMsgID_Backward, [](const SimHumanState& st) { return st.IsMovingBackward(); }},
        {kMsgID_SidestepLeft, [](const SimHumanState& st) { return st.IsMovingLeft(); }},
        {kMsgID_SidestepRight, [](const SimHumanState& st) { return st.IsMovingRight(); }},
        {kMsgID_Run, [](const SimHumanState& st) { return st.IsMovingFast(); }},
        {kMsgID_Shuffle, [](const SimHumanState& st) { return st.IsMovingSlow(); }},
        {kMsgID_PeekLeft, [](const SimHumanState& st) { return st.IsPeekingLeft(); }},
        {kMsgID_PeekRight, [](const SimHumanState& st) { return st.IsPeekingRight(); }},
        {kMsgID_DropStance, [](const SimHumanState& st) { return st.IsActionFlag(SimHumanState::kAction_LowerStance); }},
        {kMsgID_RaiseStance, [](const SimHumanState& st) { return st.IsActionFlag(SimHumanState::kAction_RaiseStance); }},
        {kMsgID_UseItem, [](const SimHumanState& st) { return st.IsActionButton(SimHumanState::kButton_UseItem); }},
        {kMsgID_PerformAction,
         [](const SimHumanState& st) { return st.IsActionButton(SimHumanState::kButton_PerformAction); }},
        {kMsgID_ChangeMagazine, [](const SimHumanState& st) { return st.IsActionButton(SimHumanState::kButton_Reload); }},
    };
    // Each button is pressed and let go before the next case, so no flag carries over into another
    // case on the shared soldier.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Send(s, c.id, true);
        EXPECT_TRUE(c.flag(state));
        Send(s, c.id, false);
        EXPECT_FALSE(c.flag(state));
    }
    // A command without its pressed payload changes nothing.
    log_.Clear();
    // The payload is a float where the command needs a bool. The command is logged and ignored
    // rather than read as pressed.
    Send(s, kMsgID_Forward, 1.0f);
    EXPECT_FALSE(state.IsMovingForward());
    EXPECT_NE(log_.Text().find("malformed"), std::string::npos);
}

TEST_F(CommandTest, CommandsComeOnlyFromTheOwner) {
    SimHuman& s = Soldier(201, KQVector3(5.0f, 5.0f, 0.0f));
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_Forward);
    msg->AddPayloadULong(s.GetGameObjectID());
    msg->AddPayload(true);
    msg->SetSender(1);
    msg->SetIncoming();
    // Deliver takes the message as one that came in from console 1, which Send does not do. The
    // forward flag must stay clear although the payload is well formed.
    handlers_.Deliver(msg, s.GetGameObjectID());
    msg->Release();
    EXPECT_FALSE(s.GetCurrentState().IsMovingForward());
}

// The master makes every soldier's kit and picks its first slot on every console: on a
// client its selection reaches the client's own soldier; another console's does not.
TEST_F(CommandTest, TheMastersSlotSelectionReachesAClientsOwnSoldier) {
    SimHuman& s = Soldier(204, KQVector3(5.0f, 5.0f, 0.0f));
    auto* item = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 1);
    s.GetInventory()->SetItem(2, item);
    item->Release();
    PlayThreeSystems(1, false);
    rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
    s.SetOwner(1);
    // The slot is read rather than assumed, so the check does not depend on what initialising the
    // soldier left pending.
    const std::int32_t before = s.GetPendingSlot();
    const auto select = [&](KQSystemIDValue from) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_SelectSlot2);
        msg->AddPayloadULong(s.GetGameObjectID());
        msg->AddPayload(true);
        msg->SetSender(from);
        msg->SetIncoming();
        handlers_.Deliver(msg, s.GetGameObjectID());
        msg->Release();
    };
    log_.Clear();
    // The refused console goes first. Both messages ask for slot 2, so after an accepted one a
    // wrongly accepted second would change nothing and go unseen.
    select(2);
    EXPECT_EQ(s.GetPendingSlot(), before);
    EXPECT_NE(log_.Text().find(" - dropped "), std::string::npos) << log_.Text();
    select(0);
    EXPECT_EQ(s.GetPendingSlot(), 2);
}

TEST_F(CommandTest, OutOfActionAndReplaysChangeNothing) {
    SimHuman& s = Soldier(202, KQVector3(5.0f, 5.0f, 0.0f));
    session_.mJournal = true;
    Send(s, kMsgID_Forward, true);
    Send(s, kMsgID_ToggleNightVision, true);
    EXPECT_FALSE(s.GetCurrentState().IsMovingForward());
    EXPECT_FALSE(s.IsNightVisionOn());
    // The replay ends before the soldier is put out of action, so the checks below show the second
    // filter by itself.
    session_.mJournal = false;

    s.SetIncapacitated(true);
    // The action flags and buttons are compared as whole words, so a command that set some other
    // bit would fail as well.
    for (std::uint16_t id : {kMsgID_Forward, kMsgID_Run, kMsgID_UseItem, kMsgID_ToggleNightVision}) Send(s, id, true);
    EXPECT_EQ(s.GetCurrentState().GetActionFlags(), 0);
    EXPECT_EQ(s.GetCurrentState().GetActionButtons(), 0);
    EXPECT_FALSE(s.IsNightVisionOn());
    Flush();
    // The use button was among the commands just sent, but the soldier is neither under avatar
    // control nor ready to respawn, so nothing is posted.
    EXPECT_EQ(recorder_.Count(kMsgID_FollowNextTeamMember), 0u);

    // A dead player's use button follows the next team member once his body is ready to
    // respawn (more than 5 s in the death state).
    auto& death = static_cast<MotionStateDeath&>(*s.GetHumanMotion()->GetState(HumanMotion::kState_Death));
    // Sixty rounds of 100 ms make 6 s, past the 5 s limit. The death state is updated by hand
    // after each one.
    for (int i = 0; i < 60; ++i) {
        Run(100);
        death.Update();
    }
    ASSERT_TRUE(s.GetHumanMotion()->IsReadyToBeRespawned());
    s.SetControlFlags(SimHuman::kControl_Avatar);
    Send(s, kMsgID_UseItem, true);
    Flush();
    ASSERT_EQ(recorder_.Count(kMsgID_FollowNextTeamMember), 1u);
    EXPECT_EQ(recorder_.Last(kMsgID_FollowNextTeamMember)->GetPayloadULong(0), 202u);
}

TEST_F(CommandTest, SlotsAndTheNextItem) {
    SimHuman& s = Soldier(203, KQVector3(5.0f, 5.0f, 0.0f));
    SimHumanState& state = s.GetCurrentState();
    // Only a slot that holds an item is asked for.
    for (std::uint32_t slot : {0u, 1u, 3u, 4u}) {
        auto* item = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 1);
        s.GetInventory()->SetItem(slot, item);
        item->Release();
    }
    // A select command only sets the pending slot. SelectItem makes it the selected one, and the
    // next item is counted from there, so the test has to call it between commands.
    Send(s, kMsgID_SelectSlot3, true);
    EXPECT_EQ(s.GetPendingSlot(), 3);
    s.SelectItem(3);  // the change-inventory motion takes the slot
    Send(s, kMsgID_SelectNextItem, true);
    // From slot 3 the next item is in slot 0 although slot 4 is filled too, so the cycle turns
    // back before slot 4.
    EXPECT_EQ(s.GetPendingSlot(), 0);
    EXPECT_TRUE(state.IsActionButton(SimHumanState::kButton_NextItemHeld));
    s.SelectItem(0);
    // The command comes again with no release between, and it still moves on by one: from slot 0
    // to slot 1.
    Send(s, kMsgID_SelectNextItem, true);
    EXPECT_EQ(s.GetPendingSlot(), 1);
    // Not while the use button is held.
    state.SetActionButton(SimHumanState::kButton_UseItem, true);
    Send(s, kMsgID_SelectSlot4, true);
    EXPECT_EQ(s.GetPendingSlot(), 1);
}

TEST_F(CommandTest, UseOnAnEmptyFirearmReloads) {
    EmptyGun gun;
    const struct {
        const char* name;
        std::uint8_t control;
        bool mansGun;
        bool reloads;
    } cases[] = {
        {"player", SimHuman::kControl_Avatar, false, true},
        {"AI", SimHuman::kControl_AI, false, false},
        {"manning a gun", SimHuman::kControl_Avatar, true, false},
    };
    std::uint32_t id = 210;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimHuman& s = Soldier(id++, KQVector3(5.0f, 5.0f, 0.0f));
        s.SetControlFlags(c.control);
        s.GetInventory()->SetItem(0, &gun);
        s.GetCurrentState().SetSelectedItem(0);
        // The soldier himself is passed as the gun, which is enough for him to count as manning
        // one.
        s.SetStationaryGun(c.mansGun ? &s : nullptr);
        EXPECT_TRUE(s.IsSelectedFirearmEmpty(0));
        Send(s, kMsgID_UseItem, true);
        EXPECT_EQ(s.GetCurrentState().IsActionButton(SimHumanState::kButton_Reload), c.reloads);
        // Exactly one of the two buttons is set. When the press turns into a reload, the use
        // button stays clear, so the empty weapon is not used as well.
        EXPECT_EQ(s.GetCurrentState().IsActionButton(SimHumanState::kButton_UseItem), !c.reloads);
        s.SetStationaryGun(nullptr);
        // The gun is a local of this test, while the soldiers live until TearDown. Each inventory
        // must let go of it before the test body ends.
        s.GetInventory()->SetItem(0, nullptr);
    }
}

TEST_F(CommandTest, TheSelectorTakesItsIndexOrTheNextOne) {
    SimHuman& s = Soldier(220, KQVector3(5.0f, 5.0f, 0.0f));
    Send(s, kMsgID_NextSelective, true);
    EXPECT_TRUE(s.GetCurrentState().IsActionButton(SimHumanState::kButton_Selector));
    // Without an index the request reads 255, which stands for the next position. An index is sent
    // as an unsigned char; a plain 2 would go out as an int payload.
    EXPECT_EQ(s.GetCurrentState().GetRequestedSelectorPosition(), 255);
    Send(s, kMsgID_NextSelective, true, static_cast<unsigned char>(2));
    EXPECT_EQ(s.GetCurrentState().GetRequestedSelectorPosition(), 2);
    // Not while falling.
    Send(s, kMsgID_NextSelective, false);
    s.GetCurrentState().SetFalling(true);
    Send(s, kMsgID_NextSelective, true);
    EXPECT_FALSE(s.GetCurrentState().IsActionButton(SimHumanState::kButton_Selector));
}

TEST_F(CommandTest, AnalogMovesRunWalkOrShuffle) {
    const struct {
        float amount;
        bool fast;
        // The cases sit on both sides of each limit: below 0.6 the soldier shuffles, from 0.6 up
        // to but not including 0.9 he walks, and from 0.9 he runs. The first payload gives the
        // direction, 0 for forward and 1 for backward.
        bool slow;
    } cases[] = {{0.59f, false, true}, {0.6f, false, false}, {0.89f, false, false}, {0.9f, true, false}};
    SimHuman& s = Soldier(230, KQVector3(5.0f, 5.0f, 0.0f));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        Send(s, kMsgID_AnalogMove, 0, c.amount);
        EXPECT_TRUE(s.GetCurrentState().IsMovingForward());
        EXPECT_EQ(s.GetCurrentState().IsMovingFast(), c.fast);
        EXPECT_EQ(s.GetCurrentState().IsMovingSlow(), c.slow);
    }
    // Forward and side amounts together: 0.5 and 0.5 walk.
    Send(s, kMsgID_AnalogMove, 1, 0.5f);
    // An amount of 0.5 alone lies in the shuffling range. That the slow flag is clear shows that
    // the pace comes from both axes together.
    Send(s, kMsgID_AnalogStep, 3, 0.5f);
    EXPECT_TRUE(s.GetCurrentState().IsMovingBackward());
    EXPECT_TRUE(s.GetCurrentState().IsMovingRight());
    EXPECT_FALSE(s.GetCurrentState().IsMovingSlow());
    // Letting go of the stick stops the soldier.
    Send(s, kMsgID_AnalogStep, 3, 0.0f);
    Send(s, kMsgID_AnalogMove, 1, 0.0f);
    EXPECT_FALSE(s.GetCurrentState().IsMoving());
    EXPECT_FALSE(s.GetCurrentState().IsMovingFast() || s.GetCurrentState().IsMovingSlow());
}

// The player's run button runs him while held, over a stick at walking pace and over
// shuffling; let go, the stick's pace holds again.
TEST_F(CommandTest, APlayersRunButtonRunsHimWhileHeld) {
    SimHuman& s = Soldier(231, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar);
    ASSERT_TRUE(s.IsLocalPlayerControlled());
    const SimHumanState& state = s.GetCurrentState();
    Send(s, kMsgID_Forward, true);
    Send(s, kMsgID_Shuffle, true);
    // Shuffle is still held at this point, so the run button has to clear the slow flag as well as
    // set the fast one.
    Send(s, kMsgID_Run, true);
    EXPECT_TRUE(s.IsRunButtonDown());
    EXPECT_TRUE(state.IsMovingFast());
    EXPECT_FALSE(state.IsMovingSlow());
    // An amount of 0.6 means walking, as the limits in the test above show. While the run button
    // is down, the stick must not take the fast flag away.
    Send(s, kMsgID_AnalogMove, 0, 0.6f);
    EXPECT_TRUE(state.IsMovingFast());
    Send(s, kMsgID_Run, false);
    EXPECT_FALSE(state.IsMovingFast());
    // The same stick amount now gives its own pace, neither fast nor slow, because nothing of the
    // run button is left.
    Send(s, kMsgID_AnalogMove, 0, 0.6f);
    EXPECT_FALSE(state.IsMovingFast() || state.IsMovingSlow());
}

TEST_F(CommandTest, AManningSoldierLeavesTheGunPastHalfTheStick) {
    SimHuman& s = Soldier(240, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetStationaryGun(&s);
    Send(s, kMsgID_AnalogMove, 0, 0.5f);
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_UnManStationaryGun), 0u);
    // The limit itself does not count: 0.5 posts nothing and 0.51 posts one request.
    Send(s, kMsgID_AnalogMove, 0, 0.51f);
    Flush();
    ASSERT_EQ(recorder_.Count(kMsgID_UnManStationaryGun), 1u);
    // The soldier lets go of the gun when its own request comes back.
    s.GetCurrentState().SetFiringWeapon(true);
    // The message carries only the soldier's id. Handling it lets go of the gun and also ends the
    // firing that was set just above.
    Send(s, kMsgID_UnManStationaryGun);
    EXPECT_EQ(s.GetStationaryGun(), nullptr);
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
}

TEST_F(CommandTest, TogglesAndSettings) {
    SimHuman& s = Soldier(250, KQVector3(5.0f, 5.0f, 0.0f));
    Send(s, kMsgID_ToggleNightVision, true);
    Send(s, kMsgID_ToggleTargetRange, true);
    Send(s, kMsgID_ToggleGunCamera, true);
    EXPECT_TRUE(s.IsNightVisionOn());
    EXPECT_TRUE(s.IsTargetRangeOn());
    EXPECT_TRUE(s.IsGunCameraOn());
    // The toggles act on the press. The release that follows must not switch the view off again.
    Send(s, kMsgID_ToggleNightVision, false);
    EXPECT_TRUE(s.IsNightVisionOn());
    // With the gun camera on, peeks move its sideways offset: left, centre, right.
    Send(s, kMsgID_PeekLeft, true);
    EXPECT_TRUE(s.GetCurrentState().IsGunCameraLeft());
    EXPECT_FALSE(s.GetCurrentState().IsPeekingLeft());
    // The offset moves one place per press: from the left the first press only reaches the centre,
    // and the second reaches the right. The peek flags are not used for this.
    Send(s, kMsgID_PeekRight, true);
    EXPECT_FALSE(s.GetCurrentState().IsGunCameraLeft());
    Send(s, kMsgID_PeekRight, true);
    EXPECT_TRUE(s.GetCurrentState().IsGunCameraRight());
    // A stick move with the gun camera on only raises or lowers it.
    Send(s, kMsgID_AnalogMove, 0, 0.3f);
    EXPECT_TRUE(s.IsGunCameraOn());
    // The camera is switched off directly in the state, so that the commands below act on the
    // soldier and not on the camera.
    s.GetCurrentState().SetActionButton(SimHumanState::kButton_GunCamera, false);

    Send(s, kMsgID_SetDoHumanCollisions, false);
    Send(s, kMsgID_SetDoTreeCollisions, false);
    Send(s, kMsgID_SetHumanSpeedMultiplier, 1.25f);
    EXPECT_FALSE(s.GetDoHumanCollisions());
    EXPECT_FALSE(s.GetDoTreeCollisions());
    EXPECT_FLOAT_EQ(s.GetHumanSpeedMultiplier(), 1.25f);
    Send(s, kMsgID_AnalogTurn, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(s.GetAnalogTurn(0), 0.25f);
    EXPECT_FLOAT_EQ(s.GetAnalogTurn(1), 0.5f);

    // Reset clears the avatar's actions.
    s.SetControlFlags(SimHuman::kControl_Avatar);
    // Movement and pace are both set before the reset, so the checks show that it clears them
    // rather than finding them clear.
    Send(s, kMsgID_Forward, true);
    Send(s, kMsgID_Shuffle, true);
    Send(s, kMsgID_ResetAvatarActions);
    EXPECT_FALSE(s.GetCurrentState().IsMoving());
    EXPECT_FALSE(s.GetCurrentState().IsMovingSlow());
}

TEST_F(CommandTest, ALockWithNothingHitKeepsTheRange) {
    SimHuman& s = Soldier(260, KQVector3(5.0f, 5.0f, 0.0f));
    Send(s, kMsgID_LockGrenadeRange, true);
    // With nothing hit, the range stays at 10000 and the lock is not taken, so the flag must be
    // checked along with the number.
    EXPECT_FLOAT_EQ(s.GetGrenadeRange(), 10000.0f);
    EXPECT_FALSE(s.IsGrenadeRangeLocked());
    // The range is set by hand because the lock above did not change it. Unlocking then brings
    // back 10000 although no lock was held.
    s.SetGrenadeRange(25.0f);
    Send(s, kMsgID_UnlockGrenadeRange, true);
    EXPECT_FLOAT_EQ(s.GetGrenadeRange(), 10000.0f);
}

}  // namespace
