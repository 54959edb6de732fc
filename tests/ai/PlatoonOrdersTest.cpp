// The order state of the player's platoon: what the start of an order clears, lifts, times and
// sends off the guns, the holds an order overrides, the all-holding and hold-fire questions,
// the orders' hand signals and the feedback line's payloads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ai/PlatoonAI.h"
#include "ai/TeamFixture.h"
#include "ai/VokAIMgr.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/DruvoCapture.h"

namespace {

using ai_test::CountingAI;

// A step of a script that never ends.
class Step final : public Behavior {
public:
    const char* GetName() const override { return "Step"; }
    std::int32_t Type() const override { return kDelayBehaviorType; }
    std::uint16_t GetClassID() const override { return 0; }
    // Never completes and adds no element, so a script holding this step stays non-empty until
    // something clears it. That makes IsScriptEmpty() a direct sign of whether an order wiped the
    // script.
    void ExecuteFireTeam(AI*, bool& completed, Behavior*& addElement) override {
        completed = false;
        addElement = nullptr;
    }
    // The null AI does no harm because ExecuteFireTeam leaves that parameter unnamed and unused.
    void ExecuteHuman(AI*, bool& completed, Behavior*& addElement) override { ExecuteFireTeam(nullptr, completed, addElement); }
};

// One platoon with three teams of one member each, and a never-ending step in every script. The
// members are kept by index, so members_[t] is the one soldier of Team(t).
class PlatoonOrdersTest : public ai_test::TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        for (std::uint32_t t = 0; t < 3; ++t) {
            FireTeamAI* team = platoon_.CreateFireTeamAI(0, t, t == 0 ? "_Alpha" : t == 1 ? "_Bravo" : "_Charlie");
            ASSERT_NE(team, nullptr);
            members_[t] = MemberOf(*team, 10 + t);
        }
        for (std::uint32_t t = 0; t < 3; ++t) Team(t).SetScriptControlled(false);
        for (std::uint32_t t = 0; t < 3; ++t) {
            Team(t).PushBack(&teamSteps_[t]);
            members_[t]->PushBack(&memberSteps_[t]);
        }
    }
    // The scripts hold plain pointers to steps that are fields of this fixture. The steps are
    // declared after platoon_ and so are destroyed before it; clearing first leaves neither teams
    // nor members pointing at dead steps.
    void TearDown() override {
        for (std::uint32_t t = 0; t < 3; ++t) {
            Team(t).Clear();
            members_[t]->Clear();
        }
        TeamTest::TearDown();
    }
    FireTeamAI& Team(std::uint32_t t) { return *platoon_.GetFireTeamAI(t); }
    // The movement rule in force (as a team's update brings it in) and the one ordered.
    void Roe(std::uint32_t t, std::int32_t inForce, std::int32_t ordered) {
        // The rule in force is written while the team is under script control, and control is
        // handed back before the ordered rule is set. The two can then differ, as in Roe(1,
        // kMovementROEAdvance, kMovementROEHold): Bravo still moves but has been told to hold.
        Team(t).SetScriptControlled(true);
        Team(t).SetMovementROE(inForce);
        Team(t).SetScriptControlled(false);
        Team(t).SetOrderedMovementROE(ordered);
    }
    // Gives the three teams the same rule in force and ordered. The rule need not be a hold: with
    // kMovementROEAdvance, holding fire is the one restriction left for an order to lift.
    void HoldEverywhere(bool holdFire, std::int32_t roe) {
        for (std::uint32_t t = 0; t < 3; ++t) {
            Team(t).SetHoldFire(holdFire);
            Roe(t, roe, roe);
        }
    }

    PlatoonAI platoon_{0, 0};
    CountingAI* members_[3] = {};
    Step teamSteps_[3];
    Step memberSteps_[3];
};

TEST_F(PlatoonOrdersTest, AHoldFireOrderChangesNothing) {
    // Leaves traces that a started order would disturb: a current order, an area and the filled
    // scripts from SetUp. Gun team 3 is passed below because a laze order with that value takes
    // all three soldiers off their guns, yet here the counts must stay 0.
    platoon_.SetTimedOrder(kOrderSendMedic, 9.0f);
    PathArea area;
    area.Set(KQVector3(1, 2, 0), 20.0f, 1);
    platoon_.SetOrderArea(area);
    platoon_.StartOrder(kOrderHoldFire, 3);
    EXPECT_EQ(platoon_.GetCurrentOrder(), kOrderSendMedic);
    for (std::uint32_t t = 0; t < 3; ++t) {
        EXPECT_FALSE(Team(t).IsScriptEmpty());
        EXPECT_FALSE(members_[t]->IsScriptEmpty());
        EXPECT_EQ(members_[t]->mUnmans, 0);
    }
    PathArea kept;
    EXPECT_TRUE(platoon_.GetOrderArea(kept));
}

TEST_F(PlatoonOrdersTest, AUseObjectOrderClearsTimesLiftsHoldFireAndTakesOnlyItsGunTeam) {
    HoldEverywhere(true, kMovementROEAdvance);
    PathArea area;
    area.Set(KQVector3(1, 2, 0), 20.0f, 1);
    platoon_.SetOrderArea(area);
    platoon_.SetFlankArea(area);
    // Read before the order starts and with no frame run in between, so the end time can be
    // compared with exactly now + 5 s.
    const float now = KQClockMgr::Get()->GetCurrentTime();
    platoon_.StartOrder(kOrderUseObject, PlatoonAI::kFTCharlie);
    EXPECT_EQ(platoon_.GetCurrentOrder(), kOrderUseObject);
    EXPECT_TRUE(platoon_.IsOrderTimerActive());
    EXPECT_FLOAT_EQ(platoon_.GetOrderEndTime(), now + 5.0f);
    PathArea cleared;
    EXPECT_FALSE(platoon_.GetOrderArea(cleared));
    EXPECT_FALSE(platoon_.GetFlankArea(cleared));
    for (std::uint32_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(Team(t).IsScriptEmpty());
        EXPECT_TRUE(members_[t]->IsScriptEmpty());
        EXPECT_FALSE(Team(t).IsHoldFire());
        EXPECT_EQ(members_[t]->mUnmans, t == 2 ? 1 : 0);
    }

    // Gun teams 4 leave everyone on his gun; 3 takes all three.
    HoldEverywhere(true, kMovementROEAdvance);
    platoon_.StartOrder(kOrderAttackVehicle, 4);
    EXPECT_FALSE(platoon_.IsHoldingFire());
    // mUnmans adds up over the whole test. The use-object order left 0, 0, 1; this order adds
    // nothing, and the laze order below adds one to each, giving 1, 1, 2.
    for (std::uint32_t t = 0; t < 3; ++t) EXPECT_EQ(members_[t]->mUnmans, t == 2 ? 1 : 0);
    platoon_.StartOrder(kOrderLaze, 3);
    for (std::uint32_t t = 0; t < 3; ++t) EXPECT_EQ(members_[t]->mUnmans, t == 2 ? 2 : 1);
    EXPECT_EQ(platoon_.GetCurrentOrder(), kOrderLaze);
}

TEST_F(PlatoonOrdersTest, TeamsThatAllHoldMoveOnAndAnInactiveTeamDoesNotCount) {
    HoldEverywhere(false, kMovementROEHold);
    // Charlie's one member is dead, which makes the team inactive. In this first half Charlie
    // holds as well, so the answer hangs on Bravo alone.
    static_cast<ai_test::Standing*>(members_[2]->GetBody())->mDead = true;
    // Bravo is ordered to hold but still has advance in force. The question is answered from the
    // rule in force, so the platoon does not count as holding, and the advance order leaves the
    // ordered holds as they are.
    Roe(1, kMovementROEAdvance, kMovementROEHold);
    EXPECT_FALSE(platoon_.AllTeamsHolding()) << "Bravo moves";
    platoon_.StartOrder(kOrderAdvance, 4);
    for (std::uint32_t t = 0; t < 3; ++t) EXPECT_EQ(Team(t).GetOrderedMovementROE(), kMovementROEHold);

    Roe(1, kMovementROEHold, kMovementROEHold);
    // The roles are now swapped: Bravo holds and Charlie has advance in force, but with nobody
    // active Charlie cannot spoil the answer. The flank order then puts the ordered rule of all
    // three teams on advance, Charlie's included.
    Roe(2, kMovementROEAdvance, kMovementROEHold);
    EXPECT_TRUE(platoon_.AllTeamsHolding()) << "Charlie has nobody active";
    platoon_.StartOrder(kOrderFlankLeft, 4);
    for (std::uint32_t t = 0; t < 3; ++t) EXPECT_EQ(Team(t).GetOrderedMovementROE(), kMovementROEAdvance);

    // Protect friendly lifts hold fire and moves nobody.
    for (std::uint32_t t = 0; t < 3; ++t) Team(t).SetOrderedMovementROE(kMovementROEHold);
    HoldEverywhere(true, kMovementROEHold);
    platoon_.StartOrder(kOrderProtectFriendly, 4);
    EXPECT_FALSE(platoon_.IsHoldingFire());
    EXPECT_EQ(Team(0).GetOrderedMovementROE(), kMovementROEHold);
    EXPECT_FALSE(platoon_.IsOrderTimerActive());

    // A platoon without teams guards the empty case: a plain loop looking for a team that moves
    // would find none and wrongly answer yes.
    PlatoonAI empty(0, 1);
    EXPECT_FALSE(empty.AllTeamsHolding()) << "no active team is not holding";
}

TEST_F(PlatoonOrdersTest, OnlyAHoldingTeamNotAlreadyOrderedOnIsOverridden) {
    struct Case {
        std::int32_t ordered, inForce;
        bool switched;
    };
    // A hold on either side, ordered or in force, is enough for the switch, unless the team is
    // already ordered on at all costs. With no hold on either side the order stays as it was and
    // no line is written.
    const Case cases[] = {
        {kMovementROEAdvanceAtAllCosts, kMovementROEHold, false},
        {kMovementROEHold, kMovementROEAdvance, true},
        {kMovementROEAdvance, kMovementROEHold, true},
        {kMovementROEAdvance, kMovementROEAdvance, false},
    };
    tavrin::test::DruvoCapture link;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordered * 10 + c.inForce);
        Roe(1, c.inForce, c.ordered);
        // Cleared after Roe() so that the record count covers the override alone.
        link.Clear();
        platoon_.OverrideHoldForOrder(&Team(1));
        EXPECT_EQ(Team(1).GetOrderedMovementROE(), c.switched ? kMovementROEAdvanceAtAllCosts : c.ordered);
        const auto texts = link.Records(5);
        ASSERT_EQ(texts.size(), c.switched ? 1u : 0u);
        if (c.switched) {
            // The text begins 12 bytes into the record. The team's name is joined to the message
            // without a space, so "_Bravo" runs straight into "Orders".
            EXPECT_STREQ(reinterpret_cast<const char*>(texts[0].data() + 12),
                         "_BravoOrders Changing MovementROE to AdvanceAtAllCosts");
        }
    }
    // A missing team must be tolerated; the test passes if the call simply returns.
    platoon_.OverrideHoldForOrder(nullptr);
}

TEST_F(PlatoonOrdersTest, HoldFireIsAlphasOrBravosAndHoldPositionOrdersEveryTeam) {
    Team(2).SetHoldFire(true);
    EXPECT_FALSE(platoon_.IsHoldingFire()) << "Charlie is not asked";
    Team(1).SetHoldFire(true);
    EXPECT_TRUE(platoon_.IsHoldingFire());
    // No commander is given, and the call still succeeds. It also lifts Charlie's hold fire,
    // although IsHoldingFire() does not look at that team.
    EXPECT_TRUE(platoon_.SetHoldFire(nullptr, false, false));
    for (std::uint32_t t = 0; t < 3; ++t) EXPECT_FALSE(Team(t).IsHoldFire());
    EXPECT_TRUE(platoon_.OrderHoldPosition(nullptr, kMovementROEHold, false));
    for (std::uint32_t t = 0; t < 3; ++t) EXPECT_EQ(Team(t).GetOrderedMovementROE(), kMovementROEHold);
    EXPECT_EQ(platoon_.GetCurrentOrder(), kOrderNone) << "neither is an order of its own";
}

TEST(SquadOrderSignals, EachOrderHasItsHandSignal) {
    // Indexed by the order's number, with -1 for no signal. An order added at the end without an
    // entry here would read 0, which is a real signal and not the lack of one.
    const std::int32_t signals[kNumOrderTypes] = {-1, 6, -1, -1, -1, -1, -1, -1, -1, 3, 5, 4, 7, 2, 0};
    for (std::int32_t order = 0; order < kNumOrderTypes; ++order)
        EXPECT_EQ(VokAIMgr::GetOrderHandSignal(order, false), signals[order]) << order;
    // Signal 1 does not occur in the table above, so hold fire reaches it through the flag.
    EXPECT_EQ(VokAIMgr::GetOrderHandSignal(kOrderHoldFire, true), 1);
    // A number outside the order types gives no signal instead of reading past the table.
    EXPECT_EQ(VokAIMgr::GetOrderHandSignal(99, true), -1);
}

}  // namespace
