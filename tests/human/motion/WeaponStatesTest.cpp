// The weapon-handling states: the reload tables and the magazine change at the tag or the
// motion's end, item changes (hip, underbarrel, swap tags), throws, placements, the lowered
// weapon, weapon swaps, the HUD's progress bar and the states' stream forms.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "human/motion/FakeHandsOwner.h"
#include "human/motion/MotionFixture.h"
#include "human/motion/MotionStatesWeapon.h"

namespace {

using motion_test::MotionTest;
using HandItem = IHumanMotionOwner::HandItem;

// Builds a firearm with magazines and rounds left, so that a reload is possible, and with no
// chance of fumbling unless a test asks for one.
HandItem Firearm(std::int32_t type, std::int32_t reloadType = 0, float fumbleChance = 0.0f) {
    HandItem item;
    item.kind = HandItem::kFirearm;
    item.type = type;
    item.reloadType = reloadType;
    item.fumbleChance = fumbleChance;
    item.loadedMagazines = 3;
    item.count = 30;
    return item;
}

// Builds an item that is counted rather than loaded. A count of 0 stands for a slot whose item is
// used up, which the draw and the placement treat differently.
HandItem Carried(HandItem::Kind kind, std::int32_t type, std::uint32_t count, bool alternate = false) {
    HandItem item;
    item.kind = kind;
    item.type = type;
    item.count = count;
    item.alternateThrow = alternate;
    return item;
}

// Runs one state at a time against the fakes. A test reports a motion as under way by setting
// `manager.playing` for the channel the state watches, and ends it by erasing that entry; the
// arms' states here watch channel 18, placing and swapping watch channel 0.
class WeaponStatesTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        owner.hands = &hands;
        owner.localPlayer = true;
        // Level 3 selects the quick reloads; at level 2 the rifle takes 225 in place of 224. Tests
        // that give frames to motion 224 depend on this value.
        owner.alertLevel = 3;
        // The playing motions are mid-way until a test ends them.
        for (const std::uint16_t channel : {0, 11, 18}) manager.lastFrame[channel] = 100.0f;
    }
    // The cast is unchecked: the id and `T` must name the same state.
    template <typename T>
    T& As(std::int32_t id) {
        return static_cast<T&>(State(id));
    }
    // Replaces the list, so the state sees exactly this one tag.
    void Tag(const char* name) { manager.tags.assign(1, KQString(name)); }
    void NoTags() { manager.tags.clear(); }
    // The machine's frame: the state's update alone, with the clock moving on.
    bool Frame(std::int32_t id, float seconds = 0.1f) {
        owner.now += seconds;
        owner.frameTime = seconds;
        const bool done = State(id).Update();
        // Tags last for a single update. A test that wants a tag seen in two frames has to set it
        // twice, and a frame without `Tag` runs with none.
        NoTags();
        return done;
    }

    FakeHandsOwner hands;
};

// --- Reload

TEST_F(WeaponStatesTest, ReloadMotionsFollowStanceItemAlertFumbleAndHip) {
    struct Case {
        const char* what;
        HandItem item;
        std::int32_t stance;
        std::int32_t alert;
        bool enemyOnHip;
        std::uint32_t motion;
    };
    // The rows differ by one or two inputs so that a wrong number points at its cause. The same
    // fumbling rifle, for instance, takes 228 upright and 239 crouched, and the same magazine type
    // takes 224 in combat and 225 on alert.
    const Case cases[] = {
        {"rifle magazine, combat", Firearm(1), 0, 3, false, 224},
        {"rifle magazine, alert is slow", Firearm(1), 0, 2, false, 225},
        {"enemy on the hip fumbling", Firearm(1, 0, 1.0f), 0, 3, true, 228},
        {"single bullets fumbled on the hip", Firearm(1, 1, 1.0f), 0, 3, true, 232},
        {"drum type 2 is a drum", Firearm(2, 2), 0, 3, false, 233},
        {"crouched magazine fumble", Firearm(1, 0, 1.0f), 1, 3, true, 239},
        {"prone drum", Firearm(1, 3), 2, 3, false, 251},
        {"crouched pistol, slow", Firearm(0), 1, 2, false, 260},
        {"upright launcher", Firearm(4), 0, 3, false, 262},
        {"prone grenade launcher", Firearm(3), 2, 3, false, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The item, stance, alert level and switches are all in place before `Enter`, because the
        // motion is chosen there.
        owner.Give(c.item);
        owner.stance = c.stance;
        owner.alertLevel = c.alert;
        // The switches are static and so outlive a case. Both are written for every row, off as
        // well as on, or the hip setting of the third row would leak into the drum row after it.
        MotionState::GetSwitches().enemy = c.enemyOnHip;
        MotionState::GetSwitches().gunOnHip = c.enemyOnHip;
        manager.plays.clear();
        auto& reload = As<MotionStateReload>(HumanMotion::kState_Reload);
        reload.Enter(HumanMotion::kState_Idle);
        EXPECT_EQ(reload.GetReloadMotion().GetMotion1(), c.motion);
        // The reload plays on the body and both arms.
        EXPECT_EQ(manager.MotionsOn(18).front(), MotionSet::Substitute(c.motion));
        EXPECT_EQ(manager.MotionsOn(0).front(), MotionSet::Substitute(c.motion));
    }
}

TEST_F(WeaponStatesTest, OnlyAnEnemyFumbles) {
    owner.Give(Firearm(1, 0, 0.9f));
    auto& reload = As<MotionStateReload>(HumanMotion::kState_Reload);
    reload.Enter(HumanMotion::kState_Idle);
    EXPECT_FALSE(reload.IsFumble());
    // The item and its 0.9 chance are unchanged; the allegiance alone turns the same reload into a
    // fumble.
    owner.allegiance = 2;
    reload.Enter(HumanMotion::kState_Idle);
    EXPECT_TRUE(reload.IsFumble());
    // The chance must beat the variation fraction (seed 7 gives 1.0).
    Move(0, 7);
    // The comparison is now 0.9 against 1.0, so even an enemy reloads cleanly.
    reload.Enter(HumanMotion::kState_Idle);
    EXPECT_FALSE(reload.IsFumble());
}

TEST_F(WeaponStatesTest, TheMagazineChangesOnceAtTheTagOrAtTheEnd) {
    owner.Give(Firearm(1));
    // Motions run at 60 frames a second, so 120 frames give the total of 2.0 s checked below.
    manager.framesForMotion[224] = 120.0f;
    owner.state.SetActionButton(SimHumanState::kButton_Reload, true);
    auto& reload = As<MotionStateReload>(HumanMotion::kState_Reload);
    reload.Enter(HumanMotion::kState_Idle);
    // Entering uses up the button, so the press that started this reload is not still waiting when
    // it ends.
    EXPECT_FALSE(owner.state.IsActionButton(SimHumanState::kButton_Reload));
    EXPECT_FLOAT_EQ(reload.GetTotalTime(), 2.0f);
    manager.playing[18] = 224;
    EXPECT_FALSE(Frame(HumanMotion::kState_Reload, 0.5f));
    ASSERT_EQ(hands.panels.size(), 1u);
    // 0.5 s of the 2.0 s total.
    EXPECT_FLOAT_EQ(hands.panels[0].fraction, 0.25f);
    EXPECT_EQ(hands.panels[0].kind, 0);
    Tag("reload");
    EXPECT_FALSE(Frame(HumanMotion::kState_Reload));
    // The tag is shown a second time on purpose: the change is made once for each `Enter`, however
    // often the tag is met.
    Tag("reload");
    EXPECT_FALSE(Frame(HumanMotion::kState_Reload));
    EXPECT_EQ(hands.magazineChanges, 1);
    // With nothing left on channel 18 the reload is over. The fallback at the end must see that
    // the magazine has been changed already, and the panel is hidden.
    manager.playing.erase(18);
    EXPECT_TRUE(Frame(HumanMotion::kState_Reload));
    EXPECT_EQ(hands.magazineChanges, 1);
    EXPECT_FALSE(hands.shown.back());

    // A motion without its tag changes the magazine when it ends.
    hands = FakeHandsOwner{};
    // The fake was overwritten in place, so `owner.hands` still points to it and its counters
    // start from zero. Entering again also allows one more change.
    reload.Enter(HumanMotion::kState_Idle);
    manager.playing[18] = 224;
    EXPECT_FALSE(Frame(HumanMotion::kState_Reload));
    // While the motion plays without a tag, nothing is changed yet; the fallback belongs to its
    // end.
    EXPECT_EQ(hands.magazineChanges, 0);
    manager.playing.erase(18);
    EXPECT_TRUE(Frame(HumanMotion::kState_Reload));
    EXPECT_EQ(hands.magazineChanges, 1);

    // A reload with no motion (an item outside the tables) ends at once and still changes it.
    hands = FakeHandsOwner{};
    owner.Give(Carried(HandItem::kOther, 0, 1));
    reload.Enter(HumanMotion::kState_Idle);
    EXPECT_TRUE(Frame(HumanMotion::kState_Reload));
    EXPECT_EQ(hands.magazineChanges, 1);
}

TEST_F(WeaponStatesTest, ProgressShowsOnlyForALocalOrObservedSoldierAndOnlyDeathCutsIn) {
    owner.Give(Firearm(1));
    manager.framesForMotion[224] = 60.0f;
    auto& reload = As<MotionStateReload>(HumanMotion::kState_Reload);
    owner.localPlayer = false;
    reload.Enter(HumanMotion::kState_Idle);
    manager.playing[18] = 224;
    Frame(HumanMotion::kState_Reload);
    EXPECT_TRUE(hands.panels.empty());
    // Being observed is enough without being the local player, and it takes effect in the middle
    // of a reload: the next frame shows the progress.
    owner.observed = true;
    Frame(HumanMotion::kState_Reload);
    EXPECT_EQ(hands.panels.size(), 1u);
    // Every state id is tried, so a state added later is expected to be refused as well unless it
    // is listed here.
    for (std::int32_t next = 0; next < HumanMotion::kNumStates; ++next) {
        const bool allowed = next == HumanMotion::kState_Death || next == HumanMotion::kState_Incapacitated;
        EXPECT_EQ(reload.CanExitTo(next), allowed) << next;
    }
    // Nothing but `CanExitTo` calls stands between the last frame and this check, so the panel has
    // to be hidden once an exit has been granted.
    EXPECT_FALSE(hands.shown.back());
}

// --- ChangeInventory

class ChangeInventoryTest : public WeaponStatesTest {
protected:
    // The common start is a rifle in the hand, a pistol in slot 2 and a change to that slot under
    // way. Tests then alter one part of this before `Enter`.
    void SetUp() override {
        WeaponStatesTest::SetUp();
        owner.Give(Firearm(1));
        owner.items[2] = Firearm(0);
        hands.pendingSlot = 2;
        owner.changingItem = true;
    }
    MotionStateChangeInventory& Change() { return As<MotionStateChangeInventory>(HumanMotion::kState_ChangeInventory); }
};

TEST_F(ChangeInventoryTest, HolsterThenDrawWithTheSwapTags) {
    // Both motions count towards the time: 30 and 30 frames at 60 a second make 1.0 s.
    manager.framesForMotion[308] = 30.0f;
    manager.framesForMotion[313] = 30.0f;
    Change().Enter(HumanMotion::kState_Idle);
    EXPECT_EQ(hands.zoomResets, 1);
    EXPECT_FLOAT_EQ(Change().GetTotalTime(), 1.0f);
    // The rifle's holster plays, the pistol's draw is queued behind it on the same channels.
    ASSERT_GE(manager.plays.size(), 6u);
    EXPECT_EQ(manager.plays[0].op, "interrupt");
    EXPECT_EQ(manager.plays[0].motion1, 308);
    // Index 3 is the first entry of the draw, as the holster's entries come before it. The draw is
    // queued rather than started, since an interrupt here would cut the holster off.
    EXPECT_EQ(manager.plays[3].op, "queue");
    EXPECT_EQ(manager.plays[3].motion1, 313);
    EXPECT_EQ(manager.plays[3].blendFrames, 5.0f);

    manager.playing[18] = 308;
    Tag("swap_out");
    EXPECT_FALSE(Frame(HumanMotion::kState_ChangeInventory));
    // The first tag does half of the work: the old item is away, but no slot has been selected
    // yet.
    EXPECT_EQ(hands.holsters, 1);
    EXPECT_TRUE(Change().IsItemPutAway());
    EXPECT_TRUE(hands.selectedSlots.empty());
    // The second tag takes the new item only while the draw plays on the right arm.
    Tag("swap");
    // Motion 308, the holster, is still on channel 18, so this tag is not taken as the draw's and
    // the slot stays unselected.
    EXPECT_FALSE(Frame(HumanMotion::kState_ChangeInventory));
    EXPECT_TRUE(hands.selectedSlots.empty());
    manager.playing[18] = 313;
    Tag("swap");
    EXPECT_FALSE(Frame(HumanMotion::kState_ChangeInventory));
    ASSERT_EQ(hands.selectedSlots.size(), 1u);
    EXPECT_EQ(hands.selectedSlots[0], 2);
    EXPECT_FALSE(hands.handEmpty);
    EXPECT_EQ(hands.panels.back().kind, 7);
    manager.playing.erase(18);
    EXPECT_TRUE(Frame(HumanMotion::kState_ChangeInventory));
    // The end of the draw must not select the slot a second time after the tag has done it.
    EXPECT_EQ(hands.selectedSlots.size(), 1u);
}

TEST_F(ChangeInventoryTest, MotionsWithoutTheirTagsStillChangeTheItemByTheEnd) {
    // Neither motion shows a tag in this test, so both the putting away and the taking must be
    // made up for by the time the state ends, each once.
    Change().Enter(HumanMotion::kState_Idle);
    manager.playing[18] = 313;
    EXPECT_FALSE(Frame(HumanMotion::kState_ChangeInventory));
    manager.playing.erase(18);
    EXPECT_TRUE(Frame(HumanMotion::kState_ChangeInventory));
    EXPECT_EQ(hands.holsters, 1);
    ASSERT_EQ(hands.selectedSlots.size(), 1u);
    EXPECT_EQ(hands.selectedSlots[0], 2);
}

TEST_F(ChangeInventoryTest, ADrawMotionTheBankLacksStillChangesTheItemAfterItsTime) {
    // The rifle's holster plays for half a second; the pistol's draw has no frames and never starts.
    manager.framesForMotion[308] = 30.0f;
    Change().Enter(HumanMotion::kState_Idle);
    // Only the holster's 30 frames count, as the draw has none.
    EXPECT_FLOAT_EQ(Change().GetTotalTime(), 0.5f);
    manager.playing[18] = 308;
    Tag("swap");
    // After the holster's half second the old item is away, but the state cannot end: the new one
    // has not been taken.
    EXPECT_FALSE(Frame(HumanMotion::kState_ChangeInventory, 0.5f));
    EXPECT_EQ(hands.holsters, 1);
    manager.playing.erase(18);
    // 1.0 s has now passed against a planned 0.5 s. The state still waits, since a queued draw
    // might yet start.
    EXPECT_FALSE(Frame(HumanMotion::kState_ChangeInventory, 0.5f)) << "within its grace";
    EXPECT_TRUE(hands.selectedSlots.empty());
    // At 1.6 s, 1.1 s beyond the plan, the wait is over. The slot is selected without any draw
    // having played, or the soldier would be left without an item.
    EXPECT_TRUE(Frame(HumanMotion::kState_ChangeInventory, 0.6f));
    EXPECT_EQ(hands.holsters, 1);
    ASSERT_EQ(hands.selectedSlots.size(), 1u);
    EXPECT_EQ(hands.selectedSlots[0], 2);
    EXPECT_FALSE(hands.handEmpty);
}

TEST_F(ChangeInventoryTest, AGunOnTheHipChangesAtOnce) {
    // An enemy's allegiance and the hip switch are set together here; with them the holster motion
    // is 310.
    owner.allegiance = 2;
    MotionState::GetSwitches().gunOnHip = true;
    Change().Enter(HumanMotion::kState_Idle);
    EXPECT_EQ(Change().GetHolsterMotion().GetMotion1(), 310u);
    // One update puts the old item away, selects the new one and ends the state, so there is no
    // progress to show and no panel is sent.
    EXPECT_TRUE(Frame(HumanMotion::kState_ChangeInventory));
    EXPECT_EQ(hands.holsters, 1);
    ASSERT_EQ(hands.selectedSlots.size(), 1u);
    EXPECT_EQ(hands.selectedSlots[0], 2);
    EXPECT_TRUE(hands.panels.empty());
}

TEST_F(ChangeInventoryTest, TheUnderbarrelSwitchPlaysOneDrawForOneSecond) {
    hands.underbarrel = true;
    owner.items[2] = Firearm(3);
    Change().Enter(HumanMotion::kState_Idle);
    EXPECT_TRUE(Change().IsUnderbarrelSwitch());
    // No frames were given to any motion, so this second is a fixed time and not one worked out
    // from a length. Half a second later the panel stands at 0.5.
    EXPECT_FLOAT_EQ(Change().GetTotalTime(), 1.0f);
    EXPECT_EQ(manager.MotionsOn(18).front(), MotionStateChangeInventory::kUnderbarrelMotion);
    // The holster motion must not appear anywhere in the plays: the weapon stays in the hand,
    // which is also why no holster is counted below.
    for (const auto& play : manager.plays) EXPECT_NE(play.motion1, 308);
    manager.playing[18] = MotionStateChangeInventory::kUnderbarrelMotion;
    EXPECT_FALSE(Frame(HumanMotion::kState_ChangeInventory, 0.5f));
    EXPECT_FLOAT_EQ(hands.panels.back().fraction, 0.5f);
    Tag("swap");
    EXPECT_FALSE(Frame(HumanMotion::kState_ChangeInventory));
    EXPECT_EQ(hands.holsters, 0);
    ASSERT_EQ(hands.selectedSlots.size(), 1u);
}

TEST_F(ChangeInventoryTest, AnEmptyHandSkipsTheHolsterAndDrawingAThrownItemWithNoneLeftKeepsItEmpty) {
    hands.handEmpty = true;
    owner.items[2] = Carried(HandItem::kThrown, 0, 0);
    manager.framesForMotion[315] = 30.0f;
    Change().Enter(HumanMotion::kState_Idle);
    // Checked before any frame has run: with the hand already empty, entering itself does the
    // putting away.
    EXPECT_EQ(hands.holsters, 1);
    EXPECT_FLOAT_EQ(Change().GetTotalTime(), 0.5f);
    EXPECT_EQ(manager.plays[0].motion1, 315);
    // With no holster in front of it, the draw starts at once and its 30 frames are the whole 0.5
    // s.
    EXPECT_EQ(manager.plays[0].op, "interrupt");
    manager.playing[18] = 315;
    Tag("swap");
    Frame(HumanMotion::kState_ChangeInventory);
    // The slot is taken, but its count is 0, so there is nothing to hold and the hand stays marked
    // empty.
    EXPECT_TRUE(hands.handEmpty);
}

TEST_F(ChangeInventoryTest, NothingInTheHandDrawsAtOnceAndTheDrawTakesTheItem) {
    // A new soldier's first item: none selected, so no holster; the draw must not queue
    // behind the arms' looping motion, where it would never start.
    owner.state.SetSelectedItem(SimHumanState::kNoItem);
    manager.framesForMotion[313] = 30.0f;
    Change().Enter(HumanMotion::kState_Idle);
    // No tag has been met yet. With nothing selected the first half counts as done on entering,
    // and the `swap` tag can go straight to taking the item.
    EXPECT_TRUE(Change().IsItemPutAway());
    EXPECT_FLOAT_EQ(Change().GetTotalTime(), 0.5f) << "the draw alone";
    ASSERT_FALSE(manager.plays.empty());
    EXPECT_EQ(manager.plays[0].op, "interrupt");
    EXPECT_EQ(manager.plays[0].motion1, 313);
    // Checks every channel, not just the first entry, since one queued draw would be enough to
    // leave that channel waiting.
    for (const auto& play : manager.plays) EXPECT_FALSE(play.motion1 == 313 && play.op == "queue");
    manager.playing[18] = 313;
    Tag("swap");
    EXPECT_FALSE(Frame(HumanMotion::kState_ChangeInventory));
    ASSERT_EQ(hands.selectedSlots.size(), 1u);
    EXPECT_EQ(hands.selectedSlots[0], 2);
}

// --- ThrowItem

class ThrowItemTest : public WeaponStatesTest {
protected:
    void SetUp() override {
        WeaponStatesTest::SetUp();
        owner.Give(Carried(HandItem::kThrown, 0, 2));
    }
    MotionStateThrowItem& Throw() { return As<MotionStateThrowItem>(HumanMotion::kState_ThrowItem); }
    // The throw from the press to its release, strength given at the release.
    void ThrowOut(std::int32_t strength) {
        Throw().Enter(HumanMotion::kState_Idle);
        // In `SetThrowHeld`, false goes with the button still down and true with it let go,
        // whatever the name suggests: after true the throw counts as released.
        motion->SetThrowHeld(false);
        Frame(HumanMotion::kState_ThrowItem);
        // The strength is set before the frame that sees the release, because lob or throw is
        // decided there; set later, it would come too late for the motion.
        motion->SetThrowStrength(strength);
        motion->SetThrowHeld(true);
        Frame(HumanMotion::kState_ThrowItem);
        // The release only starts the throw. The item leaves the hand at this tag, so a third
        // frame is needed.
        Tag("throw");
        Frame(HumanMotion::kState_ThrowItem);
    }
};

TEST_F(ThrowItemTest, SpeedsAndMotionsByStrengthItemAndStance) {
    struct Case {
        const char* what;
        HandItem item;
        std::int32_t stance;
        std::int32_t strength;
        float speed;
        std::uint32_t motion;
    };
    // Strength 0 gives 10 and strength 1 gives 25, except that the alternate throw gives 15. The
    // stance changes the motion but not the speed: prone at strength 1 is still 25.
    const Case cases[] = {
        {"a short press lobs", Carried(HandItem::kThrown, 0, 2), 0, 0, 10.0f, 218},
        {"a long press throws", Carried(HandItem::kThrown, 0, 2), 0, 1, 25.0f, 217},
        {"a satchel throw", Carried(HandItem::kThrown, 0, 2, true), 0, 1, 15.0f, 222},
        {"crouched lob", Carried(HandItem::kThrown, 0, 2), 1, 0, 10.0f, 220},
        {"prone always one motion", Carried(HandItem::kThrown, 0, 2), 2, 1, 25.0f, 221},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake for each case keeps `throws` at one entry.
        hands = FakeHandsOwner{};
        owner.Give(c.item);
        owner.stance = c.stance;
        ThrowOut(c.strength);
        EXPECT_EQ(Throw().GetThrowMotion().GetMotion1(), c.motion);
        ASSERT_EQ(hands.throws.size(), 1u);
        EXPECT_FLOAT_EQ(hands.throws[0], c.speed);
        // Two items were given, yet the hand counts as empty right after the throw. It is filled
        // again when the recovery ends.
        EXPECT_TRUE(hands.handEmpty);
        EXPECT_EQ(Throw().GetPhase(), MotionStateThrowItem::kRecovering);
    }
    // Peeking takes the peek throw in any stance.
    owner.stance = 1;
    Move(SimHumanState::kAction_PeekRight);
    Throw().Enter(HumanMotion::kState_Idle);
    EXPECT_EQ(Throw().GetThrowMotion().GetMotion1(), 205u);
}

TEST_F(ThrowItemTest, TheHoldTagCocksAndPausesAndAnEarlyReleaseSkipsIt) {
    Throw().Enter(HumanMotion::kState_Idle);
    // Channels 11 and 18 only: the throw is played on the arms.
    EXPECT_EQ(Throw().GetThrowMotion().GetChannelMask(), (1u << 11) | (1u << 18));
    Frame(HumanMotion::kState_ThrowItem);
    EXPECT_EQ(hands.panels.back().kind, 9);
    Tag("hold");
    // The tag freezes the body's channel 0 as well as both arms, so the soldier stands cocked
    // until the button is let go.
    Frame(HumanMotion::kState_ThrowItem);
    EXPECT_EQ(Throw().GetPhase(), MotionStateThrowItem::kCocked);
    EXPECT_TRUE(manager.IsBoneFrozen(0));
    EXPECT_TRUE(manager.IsBoneFrozen(11));
    EXPECT_TRUE(manager.IsBoneFrozen(18));
    motion->SetThrowHeld(true);
    Frame(HumanMotion::kState_ThrowItem);
    EXPECT_TRUE(motion->IsThrowReleased());

    // Let go during readying: straight into the throw.
    Throw().Enter(HumanMotion::kState_Idle);
    motion->SetThrowHeld(true);
    Frame(HumanMotion::kState_ThrowItem);
    // The phase goes from readying to throwing without being cocked, so no `hold` tag is needed on
    // this path.
    EXPECT_EQ(Throw().GetPhase(), MotionStateThrowItem::kThrowing);

    // A moving soldier keeps the throw on his arms; the body stays free.
    manager.frozen.clear();
    Move(SimHumanState::kAction_Forward);
    Throw().Enter(HumanMotion::kState_Idle);
    Tag("hold");
    Frame(HumanMotion::kState_ThrowItem);
    EXPECT_TRUE(Throw().IsArmsOnly());
    // The frozen set was cleared before this part, so the result comes from this throw and not
    // from the pause of the first one.
    EXPECT_FALSE(manager.IsBoneFrozen(0));
    EXPECT_TRUE(manager.IsBoneFrozen(18));
}

TEST_F(ThrowItemTest, RecoveryEndsTheStateAndFreesTheHand) {
    ThrowOut(1);
    const auto played = static_cast<std::uint16_t>(Throw().GetThrowMotion().GetMotion1());
    manager.playing[18] = played;
    // While the throw's motion is on channel 18 the state stays in its recovery; erasing the entry
    // ends both.
    EXPECT_FALSE(Frame(HumanMotion::kState_ThrowItem));
    manager.playing.erase(18);
    EXPECT_TRUE(Frame(HumanMotion::kState_ThrowItem));
    EXPECT_FALSE(hands.handEmpty);
    EXPECT_FALSE(hands.shown.back());
    // Without a thrown item nothing is thrown and the hand is not marked used.
    hands = FakeHandsOwner{};
    hands.hasThrownItem = false;
    // The whole sequence runs, `throw` tag included, so it is the missing item and not a missing
    // tag that leaves `throws` empty.
    ThrowOut(1);
    EXPECT_TRUE(hands.throws.empty());
    EXPECT_FALSE(hands.handEmpty);
}

// --- PlaceItem, RaisingWeapon, SwapWeapons

TEST_F(WeaponStatesTest, PlacingOnTheFloorAndWhereTheRoomQueryFails) {
    owner.Give(Carried(HandItem::kHandHeld, 1, 1));
    owner.state.SetLocation(KQVector3(10.0f, 20.0f, 0.0f));
    auto& place = As<MotionStatePlaceItem>(HumanMotion::kState_PlaceItem);
    hands.floorHeight = 0.5f;
    place.Enter(HumanMotion::kState_Idle);
    EXPECT_FALSE(place.IsFailed());
    EXPECT_EQ(place.GetPanelKind(), 2);
    // Placing is followed on channel 0, unlike the states that watch the arm on 18.
    manager.playing[0] = 305;
    EXPECT_FALSE(Frame(HumanMotion::kState_PlaceItem));
    EXPECT_EQ(hands.panels.back().kind, 2);
    Tag("place");
    EXPECT_FALSE(Frame(HumanMotion::kState_PlaceItem));
    ASSERT_EQ(hands.placed.size(), 1u);
    // The soldier stands at height 0, so the floor is looked for from 1.1 above his feet. The item
    // is then set 0.2 above the floor that was found: 0.5 gives 0.7.
    EXPECT_FLOAT_EQ(hands.floorQuery.z, 1.1f);
    EXPECT_FLOAT_EQ(hands.placed[0].x, 10.0f);
    EXPECT_FLOAT_EQ(hands.placed[0].z, 0.7f);
    EXPECT_TRUE(motion->IsPlacingItem());
    manager.playing.erase(0);
    EXPECT_TRUE(Frame(HumanMotion::kState_PlaceItem));
    // The end of the motion must not place a second item after the tag has placed one.
    EXPECT_EQ(hands.placed.size(), 1u);
    // The item still has a count: the hand is not empty.
    EXPECT_FALSE(hands.handEmpty);

    // No floor: the motion plays, nothing is placed, the hand is spent.
    hands = FakeHandsOwner{};
    hands.floorFound = false;
    place.Enter(HumanMotion::kState_Idle);
    manager.playing[0] = 305;
    EXPECT_FALSE(Frame(HumanMotion::kState_PlaceItem));
    manager.playing.erase(0);
    EXPECT_TRUE(Frame(HumanMotion::kState_PlaceItem));
    EXPECT_TRUE(hands.placed.empty());
    // A missing floor does not stop the motion; it is checked apart from the placement for that
    // reason.
    EXPECT_EQ(manager.MotionsOn(0).back(), 305);

    // Nothing to place: the state ends at once.
    owner.Give(Carried(HandItem::kHandHeld, 1, 0));
    place.Enter(HumanMotion::kState_Idle);
    // The count of 0 is noticed on entering, so the first update can end the state without waiting
    // for a motion.
    EXPECT_TRUE(place.IsFailed());
    EXPECT_TRUE(Frame(HumanMotion::kState_PlaceItem));
    EXPECT_TRUE(hands.handEmpty);
}

TEST_F(WeaponStatesTest, TheLoweredWeaponHoldsItsPoseAndNeverHandsOverToIdle) {
    owner.GiveRifle();
    auto& raising = As<MotionStateRaisingWeapon>(HumanMotion::kState_RaisingWeapon);
    // Asked even before `Enter`: the refusal of idle does not depend on how far the motion has
    // come.
    EXPECT_FALSE(raising.CanExitTo(HumanMotion::kState_Idle));
    EXPECT_TRUE(raising.CanExitTo(HumanMotion::kState_Reload));
    raising.Enter(HumanMotion::kState_Idle);
    owner.state.SetWeaponBlocked(true);
    Tag("hold");
    EXPECT_FALSE(Frame(HumanMotion::kState_RaisingWeapon));
    // Both are needed for the hold, the blocked weapon and the tag. The arms are then frozen in
    // the lowered pose.
    EXPECT_TRUE(raising.IsHolding());
    EXPECT_EQ(manager.MotionsOn(18).back(), MotionStateRaisingWeapon::kUprightLowerMotion);
    EXPECT_TRUE(manager.IsBoneFrozen(11));
    owner.state.SetWeaponBlocked(false);
    // Clearing the block ends the state in the next frame, with no motion having to run out first.
    EXPECT_TRUE(Frame(HumanMotion::kState_RaisingWeapon));
}

TEST_F(WeaponStatesTest, ASwapPlaysItsMotionThenCompletesTheExchange) {
    owner.swapping = true;
    manager.framesForMotion[306] = 60.0f;
    auto& swap = As<MotionStateSwapWeapons>(HumanMotion::kState_SwapWeapons);
    EXPECT_FALSE(swap.AllowsTurning());
    swap.Enter(HumanMotion::kState_Idle);
    manager.playing[0] = 306;
    // 60 frames make one second, so 0.25 s is a quarter on the panel. The exchange itself waits
    // for the motion's end.
    EXPECT_FALSE(Frame(HumanMotion::kState_SwapWeapons, 0.25f));
    EXPECT_EQ(hands.panels.back().kind, 12);
    EXPECT_FLOAT_EQ(hands.panels.back().fraction, 0.25f);
    manager.playing.erase(0);
    EXPECT_TRUE(Frame(HumanMotion::kState_SwapWeapons));
    EXPECT_EQ(hands.swapsCompleted, 1);
}

TEST_F(WeaponStatesTest, TheMachineRunsAReloadFromTheButtonToItsEnd) {
    owner.GiveRifle();
    manager.framesForMotion[224] = 60.0f;
    owner.state.SetActionButton(SimHumanState::kButton_Reload, true);
    // Here the whole machine runs, and the button alone has to bring the reload about.
    Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Reload);
    EXPECT_FALSE(motion->AllowsWeaponUse());
    // The motion is reported as playing only after the reload has started; without this entry the
    // next step would take it as finished.
    manager.playing[18] = 224;
    Step();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Reload);
    manager.playing.erase(18);
    Step();
    // The step that sees the reload end also moves the machine on to idle. No tag was shown, so
    // the one magazine change comes from that end.
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Idle);
    EXPECT_EQ(hands.magazineChanges, 1);
}

// --- Stream forms

TEST_F(WeaponStatesTest, StreamFormsRoundTripWithTheirSizes) {
    owner.Give(Firearm(1));
    owner.items[2] = Firearm(0);
    hands.pendingSlot = 2;
    struct Case {
        std::int32_t id;
        std::size_t bytes;
    };
    const std::size_t set = MotionSet::kStreamSize;
    // Apart from the motion sets the forms take 14, 15, 22, 18 and 8 bytes, and the lowered weapon
    // writes none. The item change carries two sets, one for the holster and one for the draw.
    const Case cases[] = {
        {HumanMotion::kState_Reload, 1 + 4 + 4 + 4 + 1 + set},
        {HumanMotion::kState_ChangeInventory, 4 + 4 + 4 + 1 + 1 + 1 + 2 * set},
        {HumanMotion::kState_ThrowItem, 4 + 4 + 4 + 4 + 4 + 1 + 1 + set},
        {HumanMotion::kState_PlaceItem, set + 1 + 1 + 4 + 4 + 4 + 4},
        {HumanMotion::kState_SwapWeapons, set + 4 + 4},
        {HumanMotion::kState_RaisingWeapon, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        State(c.id).Enter(HumanMotion::kState_Idle);
        std::ostringstream first;
        State(c.id).WriteState(first);
        EXPECT_EQ(first.str().size(), c.bytes);
        // The reset wipes what `Enter` left in the state, so a field that is written but not read
        // back would show as a difference in the second form.
        State(c.id).Reset();
        std::istringstream in(first.str());
        State(c.id).ReadState(in);
        std::ostringstream second;
        State(c.id).WriteState(second);
        EXPECT_EQ(first.str(), second.str());
    }
    // The change's slot and the throw's phase come back as they were.
    auto& change = As<MotionStateChangeInventory>(HumanMotion::kState_ChangeInventory);
    // The loop reset this state too, so the 2 has come back through the stream.
    EXPECT_EQ(change.GetNextSlot(), 2);
    // The whole controller's form carries the states.
    std::ostringstream whole;
    motion->Write(whole);
    std::istringstream back(whole.str());
    motion->Read(back);
    std::ostringstream again;
    motion->Write(again);
    // For the whole controller the lengths are compared, not the bytes.
    EXPECT_EQ(whole.str().size(), again.str().size());
}

}  // namespace
