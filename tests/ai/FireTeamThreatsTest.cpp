// The fire team's threats: its enemy list (guns and their gunners), when a script team starts
// an engagement, investigations and their retargeting, grenade permissions, what a silenced
// shot and a landed grenade do, and the player's squad going to ground.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/TeamBehaviorFakes.h"
#include "ai/TeamFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/objects/ISimGun.h"
#include "simulation/CombatFixture.h"
#include "simulation/FakeGun.h"
#include "simulation/druvo/DruvoAccess.h"
#include "world/awareness/AwarenessEntry.h"

namespace {

using ai_test::CountingAI;
using ai_test::FakeBehavior;
using ai_test::FakeBehaviorTable;
using simulation_test::CombatController;
using simulation_test::FakeItem;

// The texts sent to the debugging tool, decoded, one line each.
std::string& Texts() {
    // One string for the whole process, because the sink is a plain function with no object to
    // write to. It outlives each test, so SetUp empties it.
    static std::string texts;
    return texts;
}

// Turns one note into a line of text. What stands before the first '!' is skipped; the rest is
// taken as pairs of a mark and a value. After "x!", the pairs (0x02, 'G') and (0x02, 'o') add "Go"
// and a line end. A note without '!' adds just the line end.
std::uint32_t NoteText(const char* note) {
    const char* p = note;
    while (*p && *p != '!') ++p;
    if (*p) ++p;
    // A zero in either half of a pair ends the note, so the loop does not step over the
    // terminator.
    for (; p[0] && p[1]; p += 2) {
        // Only pairs marked 0x02 with a printable value are kept; the others are passed over
        // without leaving a gap in the text.
        if (p[0] == 0x02 && p[1] >= 0x20) Texts() += p[1];
    }
    // Ends the line, so that a search cannot match text running from one note into the next.
    Texts() += '\n';
    return 0;
}

// A mounted gun and whoever mans it.
using MountedGun = simulation_test::FakeGun<CombatController>;

KQStreamable* MakeGun() {
    auto* made = new MountedGun();
    // Must be the number under which SetUp registers this function and which the tests give to
    // Make().
    made->mClassID = 52;
    return made;
}

// Runs a team called "Gate" against real list and alert code, with fake behaviours. Its effects
// are read back in three ways: texts through Wrote(), messages through the network, and the head
// of the script through FakeBehaviorTable.
class FireTeamThreatsTest : public ai_test::TeamTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it provides the team that is named below.
        TeamTest::SetUp();
        IKQClassUtils::Get()->RegisterClass(26, &simulation_test::MakeCombatOf<26>);
        IKQClassUtils::Get()->RegisterClass(52, &MakeGun);
        // Emptied before the sink is installed, so the test starts without the texts of the one
        // before it.
        Texts().clear();
        previousSink_ = DruvoAccess::SetNotificationSink(&NoteText);
        // The statistics belong to a shared object and would carry over; the grenade tests expect
        // exact counts of 0 and 1.
        DruvoAccess::Get().ResetStatistics();
        team_->SetName("Gate");
    }
    void TearDown() override {
        // The sink goes back before the base tears down, so anything written while the team goes
        // away no longer reaches Texts().
        DruvoAccess::SetNotificationSink(previousSink_);
        TeamTest::TearDown();
    }
    // A soldier the object manager knows, of that side, at the point.
    CombatController* Soldier(std::uint32_t id, const KQVector3& at, std::int32_t side) {
        // Gives nullptr when the object made is of another class. Callers that use the result
        // directly rely on the soldier class having been registered in SetUp.
        auto* made = dynamic_cast<CombatController*>(Make(id, simulation_test::kClass_Soldier));
        if (!made) return nullptr;
        made->SetPosition(at);
        made->SetTeam(side);
        return made;
    }
    // The team's leader, of side 1, at the point.
    CountingAI* Leader(const KQVector3& at = KQVector3(0, 0, 0)) {
        CountingAI* leader = Member(1, at);
        // The member just added is the last, so count minus one is his body's index. Side 1 makes
        // soldiers of side 2 his enemies.
        Body(team_->GetNumMembers() - 1).SetTeam(1);
        team_->SetFormationLeader(leader);
        return leader;
    }
    bool Wrote(const std::string& text) const { return Texts().find(text) != std::string::npos; }
    std::vector<std::int64_t> Annunciations() const {
        std::vector<std::int64_t> codes;
        // The fourth payload carries the code of the announcement. The codes come back in sending
        // order, which some tests check.
        for (const auto& sent : network_.Of(kMsgID_AnnunciatorSpam)) codes.push_back(sent.mValues[3]);
        return codes;
    }
    std::vector<std::int64_t> SpokenClips() const {
        std::vector<std::int64_t> clips;
        // The third payload carries the number of the clip.
        for (const auto& sent : network_.Of(kMsgID_PlayVoiceClip)) clips.push_back(sent.mValues[2]);
        return clips;
    }

    // Supplies the team's behaviours as FakeBehavior objects, which is what allows the tests to
    // look into the head of a script.
    FakeBehaviorTable behaviors_;

private:
    DruvoAccess::NotificationSink previousSink_ = nullptr;
};

TEST_F(FireTeamThreatsTest, AnEnemyIsRecordedOnceAndItsConfirmationSticks) {
    Leader();
    Soldier(100, KQVector3(10, 0, 0), 2);
    const FireTeamEnemy* first = team_->AddEnemy(100, true);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->mConfirmed);
    EXPECT_TRUE(Wrote("Gate: adding new enemy: "));
    // A repeated report returns nullptr instead of the old record, and its false must not take
    // back the earlier confirmation.
    EXPECT_EQ(team_->AddEnemy(100, false), nullptr) << "already known";
    EXPECT_EQ(team_->GetNumEnemies(), 1u);
    EXPECT_TRUE(team_->FindEnemyByID(100)->mConfirmed);
    EXPECT_EQ(team_->FindEnemy(false), team_->FindEnemyByID(100));

    EXPECT_EQ(team_->AddEnemy(555, true), nullptr) << "no such object";
    Soldier(101, KQVector3(20, 0, 0), 2)->mDead = true;
    EXPECT_EQ(team_->AddEnemy(101, true), nullptr) << "a dead one";
    Soldier(102, KQVector3(3, 0, 0), 2);
    team_->AddEnemy(102, false);
    // The closest-enemy search with false counts unconfirmed enemies too: 102 stands at 3, 100 at
    // 10. FindEnemy(false) passes over 102 although it is nearer.
    EXPECT_EQ(team_->FindClosestEnemy(KQVector3(0, 0, 0), false)->mID, 102);
    EXPECT_EQ(team_->FindEnemy(false)->mID, 100) << "the unconfirmed one is not an engagement's";
}

TEST_F(FireTeamThreatsTest, AGunCountsByItsGunnerAndNeverByAFriendOrNobody) {
    Leader();
    auto* gun = dynamic_cast<MountedGun*>(Make(300, 52));
    ASSERT_NE(gun, nullptr);
    // Nobody mans the gun yet, so there is no one to hold responsible and nothing is recorded.
    EXPECT_EQ(team_->AddEnemy(300, true), nullptr);
    EXPECT_TRUE(Wrote("Gate: Aborting AddEnemy! Getting shot by a gun without a shooter : "));

    gun->SetGunner(Soldier(301, KQVector3(5, 5, 0), 1));
    EXPECT_EQ(team_->AddEnemy(300, true), nullptr);
    EXPECT_TRUE(Wrote("Gate: Aborting AddEnemy! Getting shot by friendly on a SimGun : "));
    EXPECT_EQ(team_->GetNumEnemies(), 0u);

    gun->SetGunner(Soldier(302, KQVector3(5, 5, 0), 2));
    // The report names the gun, 300, but the record is made under the gunner's id and at his
    // place.
    const FireTeamEnemy* gunner = team_->AddEnemy(300, true);
    ASSERT_NE(gunner, nullptr);
    EXPECT_EQ(gunner->mID, 302) << "the gunner is the enemy";
    EXPECT_FLOAT_EQ(gunner->mLocation.x, 5.0f);
}

// One row: the alert state before the fight, how far away the enemy stands along x, and whether an
// engagement must start.
struct EngagementCase {
    std::int32_t alertState;
    float distance;
    bool engages;
};

class EngagementTest : public FireTeamThreatsTest, public testing::WithParamInterface<EngagementCase> {};

TEST_P(EngagementTest, AValeTeamEngagesOnlyCloseByUntilItIsInCombat) {
    const EngagementCase& c = GetParam();
    Leader();
    team_->SetCombatROE(kCombatROEVale);
    // Set at once, so a row with state 0 does not depend on a timer.
    team_->SetAlertState(c.alertState, true);
    Soldier(100, KQVector3(c.distance, 0, 0), 2);
    team_->AddEnemy(100, true);
    // Recording an enemy and deciding to fight are separate steps: AddEnemy fills the list, and
    // this call may then push the engagement.
    team_->UpdateEnemies();
    EXPECT_EQ(team_->IsTopBehavior(kTeamEngagementBehaviorType), c.engages);
    EXPECT_EQ(Wrote(" says, Gate beginning engagement"), c.engages);
}

// In state 0 the limit lies between 19 and 25. In state 3 the same 25, and even 400, no longer
// keep the team from engaging.
INSTANTIATE_TEST_SUITE_P(Distances, EngagementTest,
                         testing::Values(EngagementCase{0, 19.0f, true}, EngagementCase{0, 25.0f, false},
                                         EngagementCase{3, 25.0f, true}, EngagementCase{3, 400.0f, true}));

TEST_F(FireTeamThreatsTest, OnlyAnAdvancingTeamThatMayEngageStartsAnEngagement) {
    Leader();
    Soldier(100, KQVector3(10, 0, 0), 2);
    team_->AddEnemy(100, true);
    // The ban is tested first, on a team that otherwise meets the conditions, so an empty script
    // can only be its doing.
    team_->SetEngagementAllowed(false);
    team_->UpdateEnemies();
    EXPECT_TRUE(team_->IsScriptEmpty());
    team_->SetEngagementAllowed(true);
    // The hold rule puts a hold behaviour at the head. It must still be there after the update,
    // with no engagement pushed in front of it.
    team_->SetMovementROE(kMovementROEHold);
    team_->UpdateEnemies();
    EXPECT_TRUE(team_->IsTopBehavior(kTeamHoldBehaviorType)) << "still holding";
    // The enemy stayed on the list through both refusals, so going back to advance is enough to
    // start the fight.
    team_->SetMovementROE(kMovementROEAdvance);
    team_->UpdateEnemies();
    EXPECT_TRUE(team_->IsTopBehavior(kTeamEngagementBehaviorType));
}

// A head state change that will put the team to advance at all costs holds the fight back; any
// other waits behind it.
TEST_F(FireTeamThreatsTest, OnlyAChangeToAdvanceAtAllCostsAtTheHeadHoldsAnEngagementBack) {
    struct Case {
        std::int32_t roe;  // the movement rule the change carries; -1: another kind
        bool engages;
    } const cases[] = {{2, false}, {1, true}, {0, true}, {-1, true}};
    Leader();
    Soldier(100, KQVector3(10, 0, 0), 2);
    team_->AddEnemy(100, true);
    for (const Case& c : cases) {
        // Removes the change and any engagement of the previous case; otherwise the next one would
        // begin with an engagement already at the head.
        team_->Clear();
        auto* change = new FakeBehavior(kTeamStateChangeType);
        change->mROE = c.roe;
        team_->PushFront(change);
        team_->UpdateEnemies();
        // With rule 2 the change itself stays at the head. In the other cases the engagement goes
        // in front of it, and the change must still be found further back.
        EXPECT_EQ(team_->IsTopBehavior(kTeamEngagementBehaviorType), c.engages) << c.roe;
        EXPECT_TRUE(team_->ContainsBehavior(kTeamStateChangeType)) << "the change stays behind";
    }
}

TEST_F(FireTeamThreatsTest, AGoneEnemyLeavesAndTheAllClearWaitsForItsTimer) {
    CountingAI* leader = Leader();
    CombatController* enemy = Soldier(100, KQVector3(10, 0, 0), 2);
    // Holding keeps engagements out, so the test sees the list and the alert state alone.
    team_->SetMovementROE(kMovementROEHold);
    team_->AddEnemy(100, true);
    team_->SetAlertState(3, false);
    enemy->mDead = true;
    team_->UpdateEnemies();
    EXPECT_EQ(team_->GetNumEnemies(), 0u);
    EXPECT_TRUE(Wrote(" is no longer a threat"));
    EXPECT_EQ(team_->GetAlertState(), 3) << "the timer starts";
    // The first update took the dead enemy off and started the timer. After 5.1 s a second update
    // is needed, since the state drops during an update and not by itself.
    Advance(5100);
    team_->UpdateEnemies();
    EXPECT_EQ(team_->GetAlertState(), 0);
    // The member is told once, when the state drops, and not in the update that merely started the
    // timer.
    EXPECT_EQ(leader->mAllClears, 1);
}

TEST_F(FireTeamThreatsTest, AnEnemyDownButAliveLeavesAndIsNotTakenAgain) {
    Leader();
    CombatController* enemy = Soldier(100, KQVector3(10, 0, 0), 2);
    team_->SetMovementROE(kMovementROEHold);
    team_->AddEnemy(100, true);
    team_->SetAlertState(3, false);
    // This switch is on the enemy's body; he is alive, unlike the enemy of the test above.
    enemy->mDown = true;
    team_->UpdateEnemies();
    EXPECT_EQ(team_->GetNumEnemies(), 0u) << "no member can fight him";
    EXPECT_TRUE(Wrote(" is no longer a threat"));
    // Without this refusal the next report would put him back, and the following update would take
    // him off again.
    EXPECT_EQ(team_->AddEnemy(100, true), nullptr);
    EXPECT_EQ(team_->GetNumEnemies(), 0u) << "nor is he reported again";
}

TEST_F(FireTeamThreatsTest, AnEnemyMarkedAsNobodysTargetLeavesAndStartsNoEngagement) {
    Leader();
    CombatController* prisoner = Soldier(100, KQVector3(10, 0, 0), 2);
    team_->AddEnemy(100, true);
    // Set after he was recorded, so the update has to find the change on an enemy already in the
    // list.
    prisoner->mInvalidTarget = true;
    team_->UpdateEnemies();
    EXPECT_EQ(team_->GetNumEnemies(), 0u);
    EXPECT_TRUE(Wrote(" is no longer a threat"));
    EXPECT_FALSE(team_->IsTopBehavior(kTeamEngagementBehaviorType)) << "nobody left to engage";
    // Freed, he is an enemy like any other again.
    prisoner->mInvalidTarget = false;
    // His record went with the earlier update, so he must be reported again before he can be
    // engaged.
    team_->AddEnemy(100, true);
    team_->UpdateEnemies();
    EXPECT_EQ(team_->GetNumEnemies(), 1u);
    EXPECT_TRUE(team_->IsTopBehavior(kTeamEngagementBehaviorType));
}

TEST_F(FireTeamThreatsTest, ARunningInvestigationTurnsOnlyToAMuchCloserSpot) {
    Leader();
    // Allocated through the class table, which hands out fakes in these tests; the cast on the
    // next line depends on it.
    Behavior* running = BehaviorClassTable::AllocateByType(kTeamInvestigationBehaviorType);
    static_cast<FakeBehavior*>(running)->SetLocation(KQVector3(100, 0, 0));
    team_->PushFront(running);

    // The spot is 2.83 from the leader at the origin, so it is dropped and not even kept as
    // pending.
    team_->InvestigateThisNow(KQVector3(2, 2, 0));
    EXPECT_FALSE(team_->HasPendingInvestigation()) << "a member stands within 3 m";
    // A spot that does not turn the running investigation is stored as pending instead, and the
    // next such spot replaces it.
    team_->InvestigateThisNow(KQVector3(150, 0, 0));
    EXPECT_FLOAT_EQ(FakeBehaviorTable::Head(*team_)->GetSpot().x, 100.0f) << "farther: not retargeted";
    EXPECT_TRUE(team_->HasPendingInvestigation());
    // Only 0.1 closer than the 100 being looked into. Without a minimum gain, small differences
    // between sounds would keep turning the team about.
    team_->InvestigateThisNow(KQVector3(99.9f, 0, 0));
    EXPECT_FLOAT_EQ(FakeBehaviorTable::Head(*team_)->GetSpot().x, 100.0f) << "closer by less than the distance";
    team_->InvestigateThisNow(KQVector3(20, 0, 0));
    EXPECT_FLOAT_EQ(FakeBehaviorTable::Head(*team_)->GetSpot().x, 20.0f);
    KQVector3 pending;
    ASSERT_TRUE(team_->GetPendingInvestigation(pending));
    // The spot at 20 went straight to the running behaviour, so the pending one is still 99.9 from
    // the call before.
    EXPECT_FLOAT_EQ(pending.x, 99.9f) << "the retarget leaves the pending sound as it was";
}

TEST_F(FireTeamThreatsTest, AnOldSoundIsNothingAndAFreshOneIsLookedInto) {
    Leader();
    team_->SetInvestigateSounds(true);
    team_->InvestigateThisNow(KQVector3(40, 0, 0));
    // 20.1 s make the sound too old: the update drops it and pushes nothing.
    Advance(20100);
    team_->Update();
    EXPECT_TRUE(Wrote("Gate leader says 'it is probably no thing.'"));
    EXPECT_FALSE(team_->HasPendingInvestigation());
    EXPECT_TRUE(team_->IsScriptEmpty());

    team_->InvestigateThisNow(KQVector3(40, 0, 0));
    team_->Update();
    EXPECT_TRUE(Wrote("Gate leader says 've must inwestigate zis disturbance.'"));
    EXPECT_FALSE(team_->HasPendingInvestigation());
    ASSERT_TRUE(team_->IsTopBehavior(kTeamInvestigationBehaviorType));
    EXPECT_FLOAT_EQ(FakeBehaviorTable::Head(*team_)->GetSpot().x, 40.0f);
    // One clip in all: the old sound was dismissed in writing only, the fresh one was also spoken.
    EXPECT_EQ(SpokenClips(), std::vector<std::int64_t>{3});
}

// One row: the team's settings, the seconds since its last grenade, where a friend stands, and the
// reason expected, which is also the index of the counter that must go up.
struct FragCase {
    const char* what;
    int fragUse;
    bool holdFire;
    float sinceLastFrag;
    KQVector3 friendly;
    int reason;  // 0 allowed
};

class FragTest : public FireTeamThreatsTest, public testing::WithParamInterface<FragCase> {};

TEST_P(FragTest, AGrenadeIsRefusedForItsReason) {
    const FragCase& c = GetParam();
    CountingAI* thrower = Leader();
    const KQVector3 target(40, 0, 0);
    team_->SetFragUse(c.fragUse);
    team_->SetHoldFire(c.holdFire);
    // Starts the reuse time; the clock then moves by the row's seconds, turned into milliseconds.
    team_->OnFragThrown();
    Advance(static_cast<int>(c.sinceLastFrag * 1000.0f));
    // The friend is of the thrower's side and the one at the target is not, so only the first can
    // be a reason to refuse.
    Soldier(100, c.friendly, 1);
    Soldier(101, target, 2);
    EXPECT_EQ(team_->CanThrowFrag(target, thrower), c.reason == 0) << c.what;
    const std::int32_t* stats = DruvoAccess::Get().mCannotFragStats;
    // Exactly one counter may rise, by one, and none when the throw is allowed. A refusal for the
    // wrong reason fails here even though the answer itself was right.
    for (int reason = 1; reason < 9; ++reason) EXPECT_EQ(stats[reason], reason == c.reason ? 1 : 0) << c.what << " " << reason;
}

// 12 m and 8 m out, 30 degrees off the throw line along +x.
const KQVector3 kOffLine12(10.392f, 6.0f, 0.0f);
const KQVector3 kOffLine8(6.928f, 4.0f, 0.0f);
// Far from the target and on the other side of the thrower, so this friend does not affect the
// rows that test something else.
const KQVector3 kBehind(-20.0f, 0.0f, 0.0f);

// The reuse time is 30 s for use 1 and 10 s for use 2, tested 0.1 s to either side. The friend at
// (35, 3) is 5.8 from the target. The last two rows share one angle and differ in distance: by the
// throw line a friend counts at 12 but not at 8.
INSTANTIATE_TEST_SUITE_P(
    Reasons, FragTest,
    testing::Values(FragCase{"allowed", 1, false, 30.1f, kBehind, 0}, FragCase{"disabled", 0, false, 60.0f, kBehind, 1},
                    FragCase{"just under the reuse time", 1, false, 29.9f, kBehind, 6},
                    FragCase{"often, just under its reuse time", 2, false, 9.9f, kBehind, 6},
                    FragCase{"often, over its reuse time", 2, false, 10.1f, kBehind, 0},
                    FragCase{"hold fire", 1, true, 60.0f, kBehind, 7},
                    FragCase{"a friend by the blast", 1, false, 60.0f, KQVector3(35, 3, 0), 8},
                    FragCase{"a friend 12 m out by the throw line", 1, false, 60.0f, kOffLine12, 8},
                    FragCase{"the same friend 8 m out", 1, false, 60.0f, kOffLine8, 0}));

TEST_F(FireTeamThreatsTest, AGrenadeAtTheThrowersFeetTestsOnlyTheBlast) {
    CountingAI* thrower = Leader();
    team_->SetFragUse(1);
    Advance(60000);
    // 30 away from the target, so the blast does not reach him. Target and thrower coincide, which
    // leaves no direction from which to measure a throw line.
    Soldier(100, KQVector3(30, 0, 0), 1);
    EXPECT_TRUE(team_->CanThrowFrag(KQVector3(0, 0, 0), thrower)) << "no throw line to stand on";
}

TEST_F(FireTeamThreatsTest, ASilencedShotLocksSuppressionOutAndTheShooterBecomesAnEnemy) {
    CountingAI* leader = Leader();
    CombatController* loud = Soldier(200, KQVector3(30, 0, 0), 2);
    loud->Carry(new FakeItem(FakeItem::kFirearm, 0));
    team_->OnShotAt(leader, 200, false);
    EXPECT_FALSE(team_->IsSuppressionLockedOut());
    EXPECT_EQ(team_->GetAlertState(), 3);
    EXPECT_NE(team_->FindEnemyByID(200), nullptr);
    // The first shot takes the team into combat, and that change is what is spoken; the second
    // shot finds it there already.
    EXPECT_EQ(SpokenClips(), std::vector<std::int64_t>{17}) << "combat begins";

    CombatController* quiet = Soldier(201, KQVector3(30, 5, 0), 2);
    // Carry() hands back the item, so it can be silenced right away, before the shot is reported.
    quiet->Carry(new FakeItem(FakeItem::kFirearm, 0))->mSilenced = true;
    team_->OnShotAt(leader, 201, false);
    EXPECT_TRUE(team_->IsSuppressionLockedOut());
    EXPECT_TRUE(Wrote("Gate: suppression locked out"));
    EXPECT_EQ(SpokenClips().size(), 1u) << "already in combat";
}

TEST_F(FireTeamThreatsTest, ThePlayersSquadLooksAtWhoeverShootsAtIt) {
    CountingAI* leader = Leader();
    // Not being script-controlled is what makes this the player's squad in these tests.
    team_->SetScriptControlled(false);
    Soldier(200, KQVector3(30, 0, 0), 2);
    team_->OnShotAt(leader, 200, true);
    EXPECT_EQ(leader->mGlances, 1);
    EXPECT_TRUE(leader->mUrgentGlance);
    // The glance goes to the shooter's place, not to the member that was shot at.
    EXPECT_FLOAT_EQ(leader->mGlance.x, 30.0f);
}

TEST_F(FireTeamThreatsTest, ALandedGrenadeScattersTheTeamTowardsTheThrower) {
    CountingAI* leader = Leader();
    Member(2, KQVector3(1, 1, 0));
    Soldier(200, KQVector3(30, 0, 0), 2);
    Advance(16000);
    team_->OnProjectileLanded(leader, 200, KQVector3(2, 0, 0));
    ASSERT_TRUE(team_->IsTopBehavior(kScatterBehaviorType));
    const FakeBehavior* scatter = FakeBehaviorTable::Head(*team_);
    // The behaviour gets two points: the grenade at x = 2 to get away from, and the thrower at x =
    // 30 as the side to take cover against.
    EXPECT_FLOAT_EQ(scatter->GetSpot().x, 2.0f);
    EXPECT_FLOAT_EQ(scatter->mCover.x, 30.0f);
    // The end time is in seconds, like the clock, which stands at 16 here; anything later means
    // the scatter has not already run out.
    EXPECT_GT(scatter->mEndTime, 16.0f);
    EXPECT_EQ(SpokenClips(), (std::vector<std::int64_t>{17, 15})) << "combat, then the grenade warning";
    team_->OnProjectileLanded(leader, 200, KQVector3(2, 0, 0));
    // A second grenade must not stack another scatter on the first.
    EXPECT_EQ(team_->GetNumBehaviors(), 1u) << "already scattering";
}

TEST_F(FireTeamThreatsTest, ASightingAlertsTheTeamAndAMereNoticeIsCalledOut) {
    CountingAI* leader = Leader();
    Member(2, KQVector3(1, 0, 0));
    Soldier(100, KQVector3(30, 0, 0), 2);
    Soldier(101, KQVector3(0, 30, 0), 2);
    Advance(16000);
    AwarenessEntry noticed;
    // The time of the entry is the present one, 16 s after the Advance above.
    noticed.Set(KQVector3(0, 30, 0), 16.0f, kAwareState_Noticed, kAwareKind_Soldier, 1, 101);
    team_->OnThreatSeen(leader, noticed);
    EXPECT_EQ(team_->GetAlertState(), 0) << "a notice alone does not alert";
    ASSERT_NE(team_->FindEnemyByID(101), nullptr);
    // A notice does enter the list, but unconfirmed; the sighting further down both confirms its
    // enemy and raises the state to 1.
    EXPECT_FALSE(team_->FindEnemyByID(101)->mConfirmed);
    EXPECT_EQ(SpokenClips(), std::vector<std::int64_t>{21});
    EXPECT_TRUE(Wrote(": who goes there, comrade?"));
    EXPECT_EQ(leader->mGlances, 1);

    AwarenessEntry seen;
    seen.Set(KQVector3(30, 0, 0), 16.0f, kAwareState_Seen, kAwareKind_Soldier, 2, 100);
    team_->OnThreatSeen(leader, seen);
    EXPECT_EQ(team_->GetAlertState(), 1);
    EXPECT_TRUE(team_->FindEnemyByID(100)->mConfirmed);
    // Still the one clip from the notice.
    EXPECT_EQ(SpokenClips().size(), 1u) << "a sighting is not called out";
}

// One row: which event to raise and what it must announce and speak. The two flags matter for
// reaction 0 alone.
struct SquadReactionCase {
    const char* what;
    int reaction;  // 0 down, 1 a vehicle seen, 2 another side's soldier met
    bool incapacitated, downed;
    std::vector<std::int64_t> annunciations;
    std::vector<std::int64_t> clips;
};

class SquadReactionTest : public FireTeamThreatsTest, public testing::WithParamInterface<SquadReactionCase> {};

TEST_P(SquadReactionTest, ThePlayersSquadReportsWhatHappensToIt) {
    const SquadReactionCase& c = GetParam();
    CountingAI* leader = Leader();
    team_->SetScriptControlled(false);
    CombatController* other = Soldier(100, KQVector3(30, 0, 0), 2);
    // Just one of the three calls runs in each row, so what the network holds afterwards comes
    // from that event.
    if (c.reaction == 0) team_->OnMemberDown(leader, c.incapacitated, c.downed);
    if (c.reaction == 1) team_->OnEnemyVehicleSeen(leader, other);
    if (c.reaction == 2) team_->OnHumanEncountered(leader, other);
    EXPECT_EQ(Annunciations(), c.annunciations) << c.what;
    EXPECT_EQ(SpokenClips(), c.clips) << c.what;
}

// The first three rows separate the flags: incapacitated decides between codes 15 and 14, and clip
// 34 is spoken only when both are set.
INSTANTIATE_TEST_SUITE_P(
    Reactions, SquadReactionTest,
    testing::Values(SquadReactionCase{"down and out", 0, true, true, {15}, {34}},
                    SquadReactionCase{"down", 0, false, true, {14}, {}},
                    SquadReactionCase{"incapacitated", 0, true, false, {15}, {}},
                    SquadReactionCase{"a vehicle of theirs", 1, false, false, {17}, {20}},
                    SquadReactionCase{"one of theirs met", 2, false, false, {16}, {}}));

TEST_F(FireTeamThreatsTest, OnlyALoudShotOfItsOwnPutsTheTeamInCombat) {
    CountingAI* leader = Leader();
    auto* body = dynamic_cast<CombatController*>(Make(150, simulation_test::kClass_Soldier));
    ASSERT_NE(body, nullptr);
    // Replaces the body the fixture gave him, because this one can carry a weapon.
    leader->BindBody(body);
    FakeItem* rifle = body->Carry(new FakeItem(FakeItem::kFirearm, 0));
    rifle->mSilenced = true;
    // Both shots come from the same rifle and the same member; only the silencer differs, so it
    // alone explains the change from 0 to 3.
    team_->OnMemberFiredWeapon(leader);
    EXPECT_EQ(team_->GetAlertState(), 0) << "silenced";
    rifle->mSilenced = false;
    team_->OnMemberFiredWeapon(leader);
    EXPECT_EQ(team_->GetAlertState(), 3);
    EXPECT_TRUE(Wrote(": shooting in direction "));
}

TEST_F(FireTeamThreatsTest, TheTeamCoversTheWayItsLeaderLooks) {
    Leader(KQVector3(0, 0, 0));
    CountingAI* second = Member(2, KQVector3(1, 1, 0));
    // Gives the second member index 1. Whether an index is odd or even decides the side he turns
    // to, so this must come before the sectors are handed out.
    team_->AssignFormationIndices();
    team_->AppendTeamCover();
    ASSERT_TRUE(team_->IsTopBehavior(kTeamCoverBehaviorType));
    EXPECT_NEAR(FakeBehaviorTable::Head(*team_)->mDirection.x, 1.0f, 1e-4f) << "towards the point 10 m ahead";

    team_->CoverAroundLeader();
    // The sector goes into the member's own script, while the cover behaviour above went into the
    // team's.
    const FakeBehavior* sector = FakeBehaviorTable::Head(second->GetAI());
    ASSERT_NE(sector, nullptr);
    EXPECT_EQ(sector->Type(), kCoverAreaBehaviorType);
    EXPECT_EQ(sector->mNoLookAround, 0) << "he checks his six";
    const float half = AIParam(AIParams::aipHalfAngleToCoverLeader);
    EXPECT_FLOAT_EQ(sector->mHalfAngle, half);
    EXPECT_GE(sector->mDirection.y, 0.0f) << "an odd index turns left";
    // The direction has length one, so x is the cosine of the turn, and a turn no wider than the
    // half angle keeps x at or above cos(half). The small allowance is for rounding.
    EXPECT_GE(sector->mDirection.x, std::cos(half) - 1e-4f) << "by no more than the half angle";

    // Empties the script first, or the cover from above would still be there and hide what the
    // second call does.
    team_->Clear();
    Body(0).mAI = false;
    team_->AppendTeamCover();
    EXPECT_TRUE(team_->IsScriptEmpty()) << "a team with its player covers nothing by itself";
}

TEST_F(FireTeamThreatsTest, ThePlayersSquadGoesToGroundByItself) {
    CountingAI* leader = Leader(KQVector3(0, 0, 0));
    CountingAI* second = Member(2, KQVector3(-2, 2, 0));
    team_->SetScriptControlled(false);
    team_->Update();
    ASSERT_EQ(team_->GetNumBehaviors(), 0u) << "no player: nobody gets a wingman";
    ASSERT_TRUE(leader->GetAI().TopBehavior() && second->GetAI().TopBehavior()) << "each covers a sector";
    const FakeBehavior* sector = FakeBehaviorTable::Head(second->GetAI());
    EXPECT_EQ(sector->Type(), kCoverAreaBehaviorType);
    const float half = AIParam(AIParams::aipHalfAngleToCover);
    // Here the turn is the full half angle, not just some angle within it, so both parts of the
    // direction can be checked exactly.
    EXPECT_NEAR(sector->mDirection.x, std::cos(half), 1e-4f) << "odd index: turned left";
    EXPECT_NEAR(sector->mDirection.y, std::sin(half), 1e-4f);
    // The point to watch lies 10 out from the member's own place at x = -2, not from the leader's.
    EXPECT_NEAR(sector->GetSpot().x, -2.0f + 10.0f * std::cos(half), 1e-3f);
    EXPECT_FLOAT_EQ(sector->mHalfAngle, half);

    network_.mSent.clear();
    // One pinned member is enough for the whole squad to go to ground, even though the leader
    // himself is not suppressed.
    second->mSuppression = 3;
    team_->Update();
    EXPECT_EQ(Annunciations(), (std::vector<std::int64_t>{12, 0})) << "pinned";
    ASSERT_TRUE(team_->IsTopBehavior(kTeamHoldBehaviorType));
    EXPECT_TRUE(FakeBehaviorTable::Head(*team_)->mTakeCover);
    EXPECT_EQ(team_->GetMovementROE(), kMovementROEHold);
    const auto hold = network_.Of(kMsgID_SetMovementROE);
    // The rule is sent once, with its value as the last payload.
    ASSERT_EQ(hold.size(), 1u);
    EXPECT_EQ(hold[0].mValues.back(), kMovementROEHold);

    network_.mSent.clear();
    // From here on the leader is the player. The wingman at the end depends on this; the first
    // update of this test pushed none.
    Body(0).mAI = false;
    second->mSuppression = 0;
    team_->SetOrderedMovementROE(kMovementROEAdvance);
    // 70 frames of 16 ms are 1.12 s, enough for the ordered rule to come into force.
    for (int i = 0; i < 70; ++i) {
        Frame(16);
        team_->Update();
    }
    EXPECT_EQ(team_->GetMovementROE(), kMovementROEAdvance);
    // Announced once, although the updates go on after the rule has changed.
    EXPECT_EQ(Annunciations(), std::vector<std::int64_t>{1});
    EXPECT_EQ(network_.Of(kMsgID_RequestHandSignal).size(), 1u) << "the leader signals the advance";
    // The script must be empty for the update to give the squad its standing behaviour.
    team_->Clear();
    team_->Update();
    EXPECT_TRUE(team_->IsTopBehavior(kTeamWingmanBehaviorType)) << "the player's wingman";
}

}  // namespace

// A member's escort request is announced as a prisoner's is (a rescue with the search-and-rescue
// code); its end is only written.
TEST_F(FireTeamThreatsTest, AnEscortRequestIsAnnouncedAndItsEndWritten) {
    CountingAI* leader = Leader();
    CountingAI* escort = Member(2, KQVector3(3, 0, 0));
    // The names are set because the written texts are made from them.
    leader->SetName("Sentry");
    escort->SetName("Holt");
    team_->OnEscortRequested(leader, escort);
    EXPECT_EQ(Annunciations(), std::vector<std::int64_t>{18});
    EXPECT_TRUE(Wrote("Gate: Sentry requests an escort from Holt")) << Texts();
    // Cleared between the requests, so each check sees the code of its own request alone.
    network_.mSent.clear();
    team_->OnRescueRequested(leader, escort);
    EXPECT_EQ(Annunciations(), std::vector<std::int64_t>{19});
    EXPECT_TRUE(Wrote("Gate: Sentry requests a rescue from Holt")) << Texts();
    network_.mSent.clear();
    // No escort is given: the text must then say "nobody" and the missing AI must not be used.
    team_->OnEscortReleased(leader, nullptr);
    EXPECT_TRUE(Annunciations().empty());
    EXPECT_TRUE(Wrote("Gate: Sentry is released by his escort nobody")) << Texts();
}

namespace {

// A vehicle destroyed: a member's kill of the other side is written and its record goes at
// once (not at the next update); a kill of the team's own side is nothing; and a team whose
// member rode it may fight again.
TEST_F(FireTeamThreatsTest, ADestroyedVehicleLeavesTheEnemiesAtOnceAndItsRidersTeamMayFight) {
    CountingAI* leader = Leader();
    CombatController* tank = Soldier(100, KQVector3(30, 0, 0), 2);
    // Of the leader's own side, so its destruction counts as no kill.
    CombatController* truck = Soldier(101, KQVector3(5, 0, 0), 1);
    team_->AddEnemy(100, true);
    ASSERT_EQ(team_->GetNumEnemies(), 1u);
    // AddEnemy has written a text by now; the next check asks for no text at all.
    Texts().clear();
    team_->OnMemberDestroyedVehicle(leader, truck);
    EXPECT_EQ(Texts(), "") << "a vehicle of its own side";
    EXPECT_EQ(team_->GetNumEnemies(), 1u);
    // No UpdateEnemies() follows, so the empty list below can only come from this call.
    team_->OnMemberDestroyedVehicle(leader, tank);
    EXPECT_TRUE(Wrote(": destroyed ")) << Texts();
    EXPECT_TRUE(Wrote(" is no longer a threat")) << Texts();
    EXPECT_EQ(team_->GetNumEnemies(), 0u) << "gone before the next update";
    // False means there was no record to remove, which confirms that the call above had already
    // taken it.
    EXPECT_FALSE(team_->ForgetEnemy(100)) << "it knows it no more";
    // Without a vehicle the call has simply to return; nothing is expected of it.
    team_->OnMemberDestroyedVehicle(leader, nullptr);

    // Forbidden first, so that the permission found below can only come from the loss of the
    // vehicle.
    team_->SetEngagementAllowed(false);
    team_->OnMembersVehicleDestroyed(leader, truck);
    EXPECT_TRUE(team_->IsEngagementAllowed());
    EXPECT_TRUE(Wrote(": our vehicle ")) << Texts();
}

}  // namespace
