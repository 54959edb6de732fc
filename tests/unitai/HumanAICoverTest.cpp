// The soldier's cover: the rules of the peek cycle on plain values (hide and peek times by
// suppression, which side he peeks to, the open sides as he faces the point, the stance he
// hides in), and on a flat floor with one cover pillar the step's decisions: no cover
// without contact, one line for each pause and un-pause, the forced peek's second, the peek
// toward the threat's side and the claim released when he stops.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/collision/CollisionFixture.h"
#include "simulation/CombatFixture.h"
#include "support/DruvoCapture.h"
#include "unitai/CoverPointsFixture.h"
#include "unitai/HumanAI.h"

namespace {

// Each range is pinned by its two ends: roll 0.0 must give the low end exactly and roll 0.9999 the
// high end. The widest range is 3 s, so stopping just short of 1 loses about 0.0003 s, well inside
// the 0.001 tolerance. Levels 4 and -1 lie outside the table and get a fixed 1 s hide and 2 s
// peek, whatever the roll.
TEST(HumanAICoverRules, HideAndPeekTimesFollowTheSuppressionLevel) {
    struct Case {
        std::int32_t level;
        float hideLo, hideHi, peekLo, peekHi;
    } const cases[] = {
        {0, 2.0f, 4.0f, 4.0f, 7.0f}, {1, 2.0f, 3.0f, 4.0f, 6.0f}, {2, 2.0f, 5.0f, 3.0f, 5.0f},
        {3, 3.0f, 6.0f, 3.0f, 4.0f},  // pinned: the longest hides, the shortest peeks
        {4, 1.0f, 1.0f, 2.0f, 2.0f},  {-1, 1.0f, 1.0f, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_FLOAT_EQ(HumanAI::HideTimeFor(c.level, 0.0f), c.hideLo);
        EXPECT_NEAR(HumanAI::HideTimeFor(c.level, 0.9999f), c.hideHi, 0.001f);
        EXPECT_FLOAT_EQ(HumanAI::PeekTimeFor(c.level, 0.0f), c.peekLo);
        EXPECT_NEAR(HumanAI::PeekTimeFor(c.level, 0.9999f), c.peekHi, 0.001f);
    }
}

// Facing is cover minus soldier, here (1, 0), so left is +y. The threat at (9, 6) lies at (4, 1)
// from him, which is left; (9, 4) lies at (4, -1), which is right. A threat dead ahead is on
// neither side and has to come out as right, so the tie has a fixed answer. The last row drops the
// threat 30 m and expects the same answer as the first.
TEST(HumanAICoverRules, WithBothSidesOpenHePeeksToTheThreatsSide) {
    const KQVector3 soldier(5.0f, 5.0f, 0.0f);
    const KQVector3 cover(6.0f, 5.0f, 0.0f);  // east of him: he faces east
    struct Case {
        const char* what;
        KQVector3 threat;
        bool left;
    } const cases[] = {
        {"north-east", {9.0f, 6.0f, 0.0f}, true},
        {"south-east", {9.0f, 4.0f, 0.0f}, false},
        {"straight ahead goes right", {9.0f, 5.0f, 0.0f}, false},
        {"height does not count", {9.0f, 6.0f, -30.0f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(HumanAI::ThreatIsLeft(cover, soldier, c.threat), c.left) << c.what;
}

TEST(HumanAICoverRules, TheOpenSideIsTakenAsTheSoldierFacingThePointSeesIt) {
    // He faces north: his right hand (the cover's sideways vector) points east.
    const KQVector3 east(1.0f, 0.0f, 0.0f);
    // In exposed and seen, 1 is left, 2 is right and 3 is both. The left end is compared with his
    // right hand: (-0.5, 0) points away from east, so 1 stays 1, while (0.5, 0) points along it,
    // so 1 becomes 2 and 2 becomes 1. Swapping sides changes nothing for 3 or 0.
    struct Case {
        const char* what;
        std::int32_t exposed;
        KQVector2 leftBoundary;
        std::int32_t seen;
    } const cases[] = {
        {"left end to his west: left stays left", 1, {-0.5f, 0.0f}, 1},
        {"left end to his east: it is his right", 1, {0.5f, 0.0f}, 2},
        {"right end named along the wall: his left", 2, {0.5f, 0.0f}, 1},
        {"both open", 3, {0.5f, 0.0f}, 3},
        {"none", 0, {0.5f, 0.0f}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HumanAI::SidesFacing(c.exposed, c.leftBoundary, east), c.seen) << c.what;
}

TEST(HumanAICoverRules, TheHideStanceFollowsThePointTheRulesAndTheSuppression) {
    using Choice = HumanAI::HideChoice;
    // Leaves scriptControlled at its default, whereas the squad helper below clears it. The two
    // helpers therefore exercise separate sets of rules, and a field that one of them doesn't set
    // keeps the default of HideChoice.
    const auto scripted = [](std::int32_t level, bool crouch, bool stand, bool vale, bool turn) {
        Choice c;
        c.suppressionLevel = level;
        c.crouchPoint = crouch;
        c.standPoint = stand;
        c.valeROE = vale;
        c.glanceNeedsTurn = turn;
        return c;
    };
    const auto squad = [](std::int32_t level, std::int32_t desired, bool outdoors) {
        Choice c;
        c.scriptControlled = false;
        c.suppressionLevel = level;
        c.desiredStance = desired;
        c.outdoors = outdoors;
        return c;
    };
    // Stances are 0 standing, 1 crouched and 2 prone, so a larger number is lower. A result of -1
    // means no change is asked for: the squad mate who already wants stance 2 is not raised to a
    // crouch. The Vale rows add one step to the plain result, 1 to 2 at the crouch wall and 0 to 1
    // at the standing wall.
    struct Case {
        const char* what;
        Choice choice;
        std::int32_t stance;
    } const cases[] = {
        {"unsuppressed at a standing wall: stands", scripted(0, false, true, false, false), 0},
        {"unsuppressed at a crouch wall: crouches", scripted(0, true, false, false, false), 1},
        {"level 1 at a standing wall: the wall covers him standing", scripted(1, false, true, false, false), 0},
        {"level 1 at a wall of neither height: crouches", scripted(1, false, false, false, false), 1},
        {"level 2 at a standing wall: no lower than the wall lets him", scripted(2, false, true, false, false), 0},
        {"level 2 at a crouch wall: prone", scripted(2, true, false, false, false), 2},
        {"level 3 needing a turn: crouched", scripted(3, true, false, false, true), 1},
        {"Vale rules, unsuppressed at a crouch wall: one lower", scripted(0, true, false, true, false), 2},
        {"Vale rules, level 1 needing a turn", scripted(1, false, true, true, true), 1},
        {"Vale rules, unsuppressed at a standing wall", scripted(0, false, true, true, false), 1},
        {"squad mate pinned outdoors: prone", squad(3, 0, true), 2},
        {"squad mate otherwise crouches", squad(1, 0, true), 1},
        {"squad mate pinned indoors crouches", squad(3, 0, false), 1},
        {"squad mate already lower: left alone", squad(1, 2, true), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(HumanAI::HideStance(c.choice), c.stance) << c.what;
}

// One soldier of a fire team by a cover pillar at (6, 5): standing at (5, 5) he is behind it
// from a threat to the east.
class HumanAICoverTest : public human_test::CollisionTest {
protected:
    // Both cover point pointers are fetched after loading, by their place in the list: index 0 is
    // the pillar and index 1 the wall. Reordering the list would swap them without any error here.
    // A failed assertion in SetUp skips the test body, but TearDown still runs.
    void SetUp() override {
        CollisionTest::SetUp();
        BuildFlatMesh();
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        unitai_test::LoadCoverPoints(*ground_.GetCoverPointMgr(),
                                     {CoverPoint(KQVector3(6, 5, 0), 0.65f, KQVector2(0, 0), KQVector2(0, 0), true),
                                      CoverPoint(KQVector3(2, 2, 0), 0.0f, KQVector2(0, 1), KQVector2(0, -1), true)});
        pillar_ = ground_.GetCoverPointMgr()->GetCoverPoint(0, 0);
        wall_ = ground_.GetCoverPointMgr()->GetCoverPoint(0, 1);
        recorder_.Listen({kMsgID_PeekLeft, kMsgID_PeekRight});
    }
    // Order matters: the AIs go before the manager and before the base class takes down the bodies
    // they are bound to. The manager came from Create as a plain pointer, and this fixture is the
    // one that deletes it.
    void TearDown() override {
        recorder_.Stop();
        ais_.clear();
        delete mgr_ai_;
        CollisionTest::TearDown();
    }
    // The returned reference stays good when more soldiers are enlisted, because the vector holds
    // pointers and only those move when it grows. It ends when TearDown clears the vector. Every
    // soldier gets the same name, so Heard can't tell two of them apart by their lines.
    HumanAI& Enlisted(std::uint32_t id, const KQVector3& at) {
        SimHuman& s = Soldier(id, at);
        s.SetControlFlags(SimHuman::kControl_AI);
        ais_.push_back(std::make_unique<HumanAI>(id));
        HumanAI& made = *ais_.back();
        made.SetName("soldier");
        made.SetFireTeam(&team_);
        made.BindBody(&s);
        return made;
    }
    // The threat the soldier's combat part has chosen, standing at the point.
    void ThreatAt(HumanAI& ai, const KQVector3& at) {
        // One body with id 300 serves as the threat for the whole test. Later calls only move it,
        // so a test can shift the threat without creating a second soldier under the same id.
        if (!threat_) threat_ = &Soldier(300, at);
        Put(*threat_, at);
        ai.GetHumanAICombat().SetNextThreat(threat_);
    }
    // Counts whole-line matches since the capture was made, with no reset between steps. The
    // comparison is exact, so "Un-Pausing cover use" doesn't count as "Pausing cover use". The
    // text is read as a C string 12 bytes into each record and so must end in a zero byte.
    std::size_t Heard(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& record : link_.Records(5))
            if (text == reinterpret_cast<const char*>(record.data() + 12)) ++n;
        return n;
    }
    // The clock moves first, then the threat is set again, then the AI decides, so each Update
    // sees a new time and a present threat. Without an earlier ThreatAt the threat is null and the
    // frame only ticks and updates.
    void Frames(HumanAI& ai, int n) {
        for (int i = 0; i < n; ++i) {
            Tick();
            // The frame's threat step chooses again from the awareness, which has none here.
            if (threat_) ai.GetHumanAICombat().SetNextThreat(threat_);
            ai.Update();
        }
    }

    VokAIMgr* mgr_ai_ = nullptr;
    FireTeamAI team_{0, 0, 0};
    // Both cover point pointers are borrowed from the ground's cover point manager and are not
    // freed here.
    CoverPoint* pillar_ = nullptr;
    CoverPoint* wall_ = nullptr;  // at (2, 2), running north-south, facing east
    // Null until the first ThreatAt; Frames relies on that to tell a test with no threat.
    SimHuman* threat_ = nullptr;
    std::vector<std::unique_ptr<HumanAI>> ais_;
    simulation_test::MessageRecorder recorder_;
    // Captures from construction on, so lines written during SetUp would count too.
    tavrin::test::DruvoCapture link_;
};

TEST_F(HumanAICoverTest, HeTakesTheNearPointOnlyOnceHisTeamIsInContact) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    ThreatAt(ai, KQVector3(15, 5, 0));
    // Three frames with a chosen threat but a calm team show that the missing contact, not a
    // missing threat, holds him back.
    Frames(ai, 3);
    EXPECT_FALSE(ai.IsUsingCover()) << "no contact, no search";
    EXPECT_FALSE(pillar_->IsTaken());

    team_.SetAlertState(1, true);
    Frames(ai, 1);
    ASSERT_TRUE(ai.IsUsingCover());
    // The pillar is 1 m from him and the wall at (2, 2) about 4.2 m, so the nearer point wins.
    EXPECT_EQ(ai.GetCoverPoint(), pillar_);
    EXPECT_TRUE(pillar_->IsTaken());
    EXPECT_EQ(Heard("soldier: Starting To Use Cover"), 1u);
    EXPECT_NEAR(ai.GetCoverFacing().x, 1.0f, 1e-4f) << "he faces the pillar";
    EXPECT_EQ(ai.GetCoverPeeking(), 3) << "a pillar is open on both sides";

    ai.StopUsingCover();
    EXPECT_FALSE(pillar_->IsTaken()) << "freed for the others";
    EXPECT_EQ(Heard("soldier: freeing up cover point 6 5 0"), 1u);
    EXPECT_EQ(ai.GetCoverPeeking(), 0);
}

TEST_F(HumanAICoverTest, APointThatStopsShieldingPausesOnceAndShieldingAgainUnpausesOnce) {
    HumanAI& ai = Enlisted(200, KQVector3(2, 2, 0));
    // He stands on the wall's own point. The threat is 10 m due east, straight out from a wall
    // that runs north to south, so this point shields him.
    ThreatAt(ai, KQVector3(12, 2, 0));
    team_.SetAlertState(1, true);
    Frames(ai, 1);
    ASSERT_TRUE(ai.IsUsingCover());
    ASSERT_EQ(ai.GetCoverPoint(), wall_);
    // North-east, past the wall's end: the wall no longer stands between.
    ThreatAt(ai, KQVector3(3, 12, 0));
    // The direction from (2, 2) to (3, 12) is 1 m east and 10 m north, about 84 degrees off the
    // wall's facing. Running three frames matters: a line written on every paused frame would be
    // counted three times instead of once.
    Frames(ai, 3);
    EXPECT_TRUE(ai.IsCoverPaused());
    EXPECT_FALSE(ai.IsCoveredFrom(KQVector3(3, 12, 0)));
    EXPECT_EQ(Heard("soldier: Pausing cover use"), 1u);
    ThreatAt(ai, KQVector3(12, 2, 0));
    Frames(ai, 3);
    EXPECT_FALSE(ai.IsCoverPaused());
    EXPECT_TRUE(ai.IsCoveredFrom(KQVector3(12, 2, 0)));
    EXPECT_EQ(Heard("soldier: Un-Pausing cover use"), 1u);
    // Checked again after the return, so that coming back into use is shown to add no second pause
    // line.
    EXPECT_EQ(Heard("soldier: Pausing cover use"), 1u);
}

TEST_F(HumanAICoverTest, AForcedPeekWaitsASecondAfterTheHideBegan) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    ThreatAt(ai, KQVector3(15, 5, 0));
    team_.SetAlertState(1, true);
    Frames(ai, 1);
    ASSERT_TRUE(ai.IsUsingCover());
    // The hide last began at time 0 (none yet): the second runs from the start of the game.
    while (KQClockMgr::GameTime() < 0.85f) Tick();
    // The loop above stops at the first tick at or past 0.85 s, which must still be below 1.0 for
    // this refusal to be tested. A tick longer than 0.15 s could jump past the limit and let this
    // call through.
    ai.ForcePeek(2.0f);
    EXPECT_EQ(Heard("soldier: Forcing Peek"), 0u) << KQClockMgr::GameTime();
    while (KQClockMgr::GameTime() < 1.0f) Tick();
    ai.ForcePeek(2.0f);
    EXPECT_EQ(Heard("soldier: Forcing Peek"), 1u) << KQClockMgr::GameTime();
    // The duration counts from the accepted call: forced at 1.0 s for 2 s, the peek runs until 3.0
    // s. The refused call leaves no trace in this time.
    EXPECT_NEAR(ai.GetPeekUntil(), KQClockMgr::GameTime() + 2.0f, 1e-4f);
}

TEST_F(HumanAICoverTest, OutOfCoverHeMayAlwaysShootAndInCoverOnlyFromAReadyPeek) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    // The two questions differ out of cover: he may shoot, yet he is not ready to fire from cover,
    // since he has none. Once hidden behind the pillar, both answers are no.
    EXPECT_TRUE(ai.CanShootFromCover());
    EXPECT_FALSE(ai.IsReadyToFireFromCover());
    EXPECT_TRUE(ai.CanPeekLeft() && ai.CanPeekRight()) << "without a point any side";
    ThreatAt(ai, KQVector3(15, 5, 0));
    team_.SetAlertState(1, true);
    Frames(ai, 1);
    ASSERT_TRUE(ai.IsUsingCover());
    EXPECT_FALSE(ai.CanShootFromCover()) << "hidden behind the pillar, not peeking";
    EXPECT_FALSE(ai.IsReadyToFireFromCover());
    EXPECT_TRUE(ai.IsCoverUsableAgainst(KQVector3(15, 5, 0)));
}

TEST_F(HumanAICoverTest, TheConsolesPeekReachesTheBodyOverTheNextFrames) {
    HumanAI& ai = Enlisted(200, KQVector3(5, 5, 0));
    ai.Peek(true);
    Frames(ai, 1);
    // The message is counted only after this update. The assertion on the count then guards the
    // front() below, which is undefined on an empty list.
    mgr_->Update();
    ASSERT_EQ(recorder_.Count(kMsgID_PeekLeft), 1u);
    EXPECT_TRUE(recorder_.All().front()->GetPayloadBool(1));
}

}  // namespace
