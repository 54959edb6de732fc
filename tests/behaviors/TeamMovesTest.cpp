// The fire team's moves on teams of standing soldiers: the path's next point (on, turning back,
// looping, a single point) and its formations; the team location's leader, its overwatch
// choice, its pointman, the player's lead, its re-issues on a change of the rules or a rise of
// contact, and its end in position; the state change's locks, its AI switch, its driver's seat
// and its gun; and the team cover's move, posts and duration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/TeamFixture.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/TeamCoverBehavior.h"
#include "behaviors/TeamMoves.h"
#include "behaviors/TeamStateChange.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/FakeGun.h"
#include "support/DruvoCapture.h"
#include "unitai/HumanAI.h"

namespace {

using tavrin::test::DruvoCapture;

// A stationary gun facing the way the test turns it.
class CoverGun : public simulation_test::FakeGun<simulation_test::TestController> {
public:
    // The facing is a public member read back on each call, so a test can turn a gun after the
    // factory has made it; a new gun faces +x.
    KQVector3 GetFacingDirection() const override { return mFacing; }
    KQVector3 mFacing{1.0f, 0.0f, 0.0f};
};
constexpr std::uint16_t kClass_CoverGun = 52;
// Factory handed to RegisterClass by the gun tests. Make() creates objects by class number, so
// this must be registered before the first Make(..., kClass_CoverGun, ...), and the number is set
// on the gun by hand here.
KQStreamable* MakeCoverGun() {
    auto* gun = new CoverGun();
    gun->mClassID = kClass_CoverGun;
    return gun;
}

// Fixture shared by all the tests: one team without members, the AI manager and a capture of the
// text lines sent out. A test adds its members itself, and several replace team_ inside a loop so
// that leader, rules and locks do not carry over from one case to the next.
class TeamMovesTest : public ai_test::TeamTest {
protected:
    // The base sets up first, as team_ is already used here. The name matters because many
    // expected lines start with "Gate: "; a test that builds a new team and checks such a line has
    // to set the name again.
    void SetUp() override {
        TeamTest::SetUp();
        BehaviorTable::Install();
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        team_->SetName("Gate");
    }
    // Taken down in the reverse order: the team goes while the AI manager still exists, and the
    // base comes last.
    void TearDown() override {
        team_.reset();
        delete mgr_ai_;
        TeamTest::TearDown();
    }
    // One run of the behaviour on the team; answers completed.
    bool Run(Behavior& behavior) {
        // The behaviour is called directly and not through the team's script, so nothing pops it
        // on completion and the caller can run the same object again and look at its state. Tests
        // that depend on popping or on the steps behind it use team_->Execute instead. A behaviour
        // handed back through the last argument counts as a failure.
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteFireTeam(team_.get(), completed, add);
        EXPECT_EQ(add, nullptr);
        return completed;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        // The text starts 12 bytes into the record and is read up to its terminating zero, so a
        // record has to be longer than 12 bytes and zero-terminated.
        for (const auto& record : link_.Records(5)) texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12));
        return texts;
    }
    // Compares whole lines, so spacing and punctuation count. It looks at everything captured
    // since the last link_.Clear(), which is why tests clear just before the run they are asking
    // about.
    bool Heard(const std::string& text) const {
        for (const std::string& t : Texts())
            if (t == text) return true;
        return false;
    }
    // Gives -1 for an empty script, so a comparison fails cleanly instead of following a null
    // pointer. The ASSERT_EQ checks on it also guard the static_casts of the head that come after
    // them.
    static std::int32_t HeadType(IHumanAI* member) {
        const Behavior* head = member->GetAI().TopBehavior();
        return head ? head->Type() : -1;
    }

    VokAIMgr* mgr_ai_ = nullptr;
    DruvoCapture link_;
};

// --- team path

TEST_F(TeamMovesTest, ThePathSendsTheTeamPointByPoint) {
    // One entry of indices stands for one run. With three points and turning back, the index goes
    // 0, 1, 2, then the step reverses at the last point and gives 1, 0, and reverses again at the
    // first. A single point has nowhere to turn to and stays at 0. With both flags set the path
    // goes from 2 to 0, as in plain looping.
    struct Case {
        const char* what;
        std::uint32_t points;
        bool turnBack, loop;
        std::vector<std::int32_t> indices;  // -1: the run completes
    } const cases[] = {
        {"on to the end", 3, false, false, {0, 1, 2, -1}},
        {"turning back", 3, true, false, {0, 1, 2, 1, 0, 1, 2, 1}},
        {"looping", 3, false, true, {0, 1, 2, 0, 1, 2}},
        {"looping wins over turning back", 3, true, true, {0, 1, 2, 0, 1}},
        {"one point turning back", 1, true, false, {0, 0, 0}},
        {"no point", 0, true, false, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamPathBehavior* path = TeamPathBehavior::Allocate();
        path->SetRepeatMode(c.turnBack, c.loop);
        // Points lie 10 m apart along x, so the destination reveals the index: point 2 must send
        // the team to x = 20.
        for (std::uint32_t i = 0; i < c.points; ++i) path->AddPoint(KQVector3(10.0f * i, 0.0f, 0.0f));
        for (const std::int32_t expected : c.indices) {
            const bool completed = Run(*path);
            if (expected < 0) {
                EXPECT_TRUE(completed);
                break;
            }
            EXPECT_FALSE(completed);
            EXPECT_EQ(path->GetCurrentIndex(), expected);
            // The path does not move the team itself; it pushes a team location as its own child.
            // The check has to stop the test here, since the next line casts that child.
            ASSERT_TRUE(path->IsTopBehavior(kTeamLocationBehaviorType));
            EXPECT_FLOAT_EQ(static_cast<const TeamLocationBehavior*>(path->TopBehavior())->GetTeamLocation().x, 10.0f * expected);
            // The child is not executed in this test, so clearing it stands for the arrival and
            // lets the next run pick the next point.
            path->Clear();  // the team reached it
        }
        path->Release();
    }
    EXPECT_TRUE(team_->GetInvestigateSounds());
}

TEST_F(TeamMovesTest, ThePathTellsTheToolAndKeepsTheTeamInFile) {
    // Two members get formation 1 and three get formation 2, while a locked team keeps the one it
    // had.
    struct Case {
        std::uint32_t members;
        bool locked;
        std::int32_t formation;
    } const cases[] = {{2, false, 1}, {3, false, 2}, {2, true, 4}};
    for (const Case& c : cases) {
        team_ = std::make_unique<FireTeamAI>(0, 0, 1);
        team_->SetName("Gate");
        for (std::uint32_t i = 0; i < c.members; ++i) Member(10 + i, KQVector3(static_cast<float>(i), 0.0f, 0.0f));
        // The path picks 1 or 2 for these team sizes, so a 4 left after the run can only mean that
        // the lock held. It is set before the lock goes on.
        team_->SetFormation(4);
        team_->SetFormationLocked(c.locked);
        TeamPathBehavior* path = TeamPathBehavior::Allocate();
        path->AddPoint(KQVector3(12.0f, 10.0f, 0.0f));
        link_.Clear();
        Run(*path);
        EXPECT_EQ(team_->GetFormation(), c.formation) << c.members << (c.locked ? " locked" : "");
        EXPECT_TRUE(Heard("Gate: going to path point 0: <12, 10, 0>"));
        path->Release();
    }
}

// A saved path travels whole; one whose index, step or point count cannot be so is refused.
TEST_F(TeamMovesTest, APathTravelsAndABrokenOneIsRefused) {
    TeamPathBehavior* path = TeamPathBehavior::Allocate();
    path->SetRepeatMode(true, false);
    path->AddPoint(KQVector3(12.0f, 10.0f, 0.0f));
    path->AddPoint(KQVector3(15.0f, 10.0f, 0.0f));
    // The path goes into the team's script so that WriteScript includes it. The script holds it
    // from here on, hence team_->Clear() below in place of a Release.
    team_->PushBack(path);
    // Two runs bring the index to 1, so the saved value differs both from a path that has not
    // started and from one on its first point.
    Run(*path);  // on to point 0
    path->Clear();
    Run(*path);  // on to point 1
    ASSERT_EQ(path->GetCurrentIndex(), 1);
    std::ostringstream out;
    team_->KQScript::WriteScript(out);
    const std::string saved = out.str();
    team_->Clear();
    // The fields: the count, the points, the two flags, the index, the step and the pause.
    const float first[2] = {12.0f, 10.0f};
    // The count is 2 in little-endian bytes, followed by x and y of the first point. The length 4
    // is given explicitly because the literal contains zero bytes and would otherwise end after
    // its first character.
    const std::string needle = std::string("\x02\x00\x00\x00", 4) + std::string(reinterpret_cast<const char*>(first), 8);
    const std::size_t fields = saved.find(needle);
    ASSERT_NE(fields, std::string::npos);
    // Skips 4 bytes of count, 24 of points (2 points of 3 floats) and 2 one-byte flags, which puts
    // the index at fields + 30 and the step at fields + 34. A change in the saved layout has to be
    // followed here.
    const std::size_t index = fields + 4 + 24 + 2, step = index + 4;
    // Overwrites four bytes in a copy of the saved script. The length stays the same, so the other
    // fields keep their places and only the chosen one is wrong.
    const auto with = [&](std::size_t at, std::int32_t value) {
        std::string bytes = saved;
        bytes.replace(at, 4, reinterpret_cast<const char*>(&value), 4);
        return bytes;
    };
    // For two points the index may run from -1 to 1: -1 is a path that has not started, 2 is
    // already past the end. A step of 0 would leave the path on one point for good. The inflated
    // count asks for about 12 MB of points, which the stream does not hold.
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
    } const cases[] = {
        {"as written", saved, true},
        {"index -1", with(index, -1), true},
        {"index past the points", with(index, 2), false},
        {"index below -1", with(index, -2), false},
        {"a step of 0", with(step, 0), false},
        {"more points than bytes", with(fields, 1000000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FireTeamAI read(0, 0, 1);
        std::istringstream in(c.bytes);
        VokStreamReader reader(in, "test");
        EXPECT_EQ(read.KQScript::ReadScript(reader), c.read);
        // Only the untouched bytes are compared field by field; the case with index -1 is checked
        // just for being accepted.
        if (c.read && c.bytes == saved) {
            ASSERT_TRUE(read.IsTopBehavior(kTeamPathBehaviorType));
            const auto* back = static_cast<const TeamPathBehavior*>(read.TopBehavior());
            EXPECT_EQ(back->GetNumPoints(), 2u);
            EXPECT_FLOAT_EQ(back->GetPoint(1).x, 15.0f);
            EXPECT_EQ(back->GetCurrentIndex(), 1);
            EXPECT_EQ(back->GetStep(), 1);
            EXPECT_TRUE(back->IsTurningBack());
        }
        // Runs after refused reads too, so whatever was read before the refusal is dropped as
        // well.
        read.Clear();
    }
}

// --- team location

TEST_F(TeamMovesTest, ATeamWithoutItsFirstMemberNeverActs) {
    // The team has no members at all. The move is expected to wait, neither completing nor marking
    // its orders as issued, however often it runs.
    TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
    move->SetLocation(KQVector3(20.0f, 0.0f, 0.0f));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Run(*move));
    EXPECT_FALSE(move->AreOrdersIssued());
    move->Release();
}

TEST_F(TeamMovesTest, TheNearestMemberLeadsAndTheOthersFollowHim) {
    ai_test::CountingAI* far = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    ai_test::CountingAI* near = Member(11, KQVector3(8.0f, 0.0f, 0.0f));
    // The farther member, 10 m from the destination against 2 m, is made leader first, so the
    // change of leader has to come from the move.
    team_->SetFormationLeader(far);
    TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
    move->SetLocation(KQVector3(10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(Run(*move));
    EXPECT_TRUE(move->AreOrdersIssued());
    EXPECT_FALSE(move->IsOverwatch()) << "assault rules: the team follows its leader";
    EXPECT_EQ(team_->GetFormationLeader(), near);
    // The two spaces enclose the leader's name, which is empty for these members.
    EXPECT_TRUE(Heard("Gate: reorganizing with  as leader"));
    EXPECT_EQ(HeadType(near), kLocationBehaviorType);
    EXPECT_EQ(HeadType(far), kMoveInFormationBehaviorType);
    EXPECT_FLOAT_EQ(near->mProgressPoint.x, 10.0f);
    move->Release();
}

TEST_F(TeamMovesTest, OneMemberWithinTheLeadersToleranceIsInPosition) {
    ai_test::CountingAI* only = Member(10, KQVector3(6.0f, 0.0f, 0.0f));
    team_->SetFormationLeader(only);
    TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
    move->SetLocation(KQVector3(10.0f, 0.0f, 0.0f));
    // These rules give a larger team an overwatch even without contact, so the refusal below comes
    // from the team having one member.
    team_->SetCombatROE(kCombatROEVale);
    EXPECT_FALSE(Run(*move));
    EXPECT_FALSE(move->IsOverwatch()) << "one member never bounds";
    only->GetAI().Clear();  // his walk ended 4 m short: within the 5 m tolerance
    link_.Clear();
    EXPECT_TRUE(Run(*move));
    EXPECT_TRUE(Heard("fire team Gate in position: <10, 0, 0>"));
    move->Release();
}

TEST_F(TeamMovesTest, TheRulesAndTheContactChooseTheOverwatch) {
    // Under Vale the team bounds even without contact, and under Assault it does not even at
    // contact 3. Under Suppress the contact decides, 0 against 3, unless the movement rule is to
    // advance at all costs. The cases do not pin down where between 0 and 3 the change lies.
    struct Case {
        std::int32_t combat, moveROE, contact;
        bool overwatch;
    } const cases[] = {
        {kCombatROEVale, kMovementROEAdvance, 0, true},
        {kCombatROEAssault, kMovementROEAdvance, 3, false},
        {kCombatROESuppress, kMovementROEAdvance, 0, false},
        {kCombatROESuppress, kMovementROEAdvance, 3, true},
        {kCombatROESuppress, kMovementROEAdvanceAtAllCosts, 3, false},
    };
    for (const Case& c : cases) {
        team_ = std::make_unique<FireTeamAI>(0, 0, 1);
        IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
        Member(11, KQVector3(-2.0f, 0.0f, 0.0f));
        Member(12, KQVector3(-4.0f, 0.0f, 0.0f));
        team_->SetFormationLeader(lead);
        team_->SetCombatROE(c.combat);
        team_->SetMovementROE(c.moveROE);
        // A new team is at 0 already, so only a nonzero contact is set; the assertion after it
        // confirms both situations.
        if (c.contact) team_->SetAlertState(c.contact, true);
        ASSERT_EQ(team_->GetAlertState(), c.contact);
        TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
        move->SetLocation(KQVector3(40.0f, 0.0f, 0.0f));
        Run(*move);
        EXPECT_EQ(move->IsOverwatch(), c.overwatch) << c.combat << " " << c.moveROE << " " << c.contact;
        if (c.overwatch) {
            EXPECT_EQ(HeadType(lead), kProbeBehaviorType) << "the leader probes ahead";
            EXPECT_EQ(HeadType(team_->GetHumanAI(1)), kCoverAreaBehaviorType) << "the others cover him";
        }
        move->Release();
    }
}

TEST_F(TeamMovesTest, TwoMembersOutOfTheScriptsHandsBoundByThePointman) {
    // This switch and the team size of two are what set this case apart from the overwatch with
    // three members, where the leader keeps his place and probes himself. Here the member at -6,
    // behind the leader at 0 on the way to 40, is sent ahead and becomes the formation leader.
    team_->SetScriptControlled(false);
    IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    IHumanAI* rear = Member(11, KQVector3(-6.0f, 0.0f, 0.0f));
    team_->SetFormationLeader(lead);
    team_->SetCombatROE(kCombatROEVale);
    TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
    move->SetLocation(KQVector3(40.0f, 0.0f, 0.0f));
    link_.Clear();
    Run(*move);
    EXPECT_TRUE(move->IsPointman());
    EXPECT_EQ(team_->GetFormationLeader(), rear) << "the rear member takes the point";
    ASSERT_EQ(HeadType(rear), kProbeBehaviorType);
    EXPECT_TRUE(Heard("Gate: " + std::string(rear->GetAI().GetName().CStr()) + " is the new pointman"));
    move->Release();
}

TEST_F(TeamMovesTest, APlayerInTheTeamLeadsIt) {
    IHumanAI* ai = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    IHumanAI* player = Member(11, KQVector3(5.0f, 0.0f, 0.0f));
    // Marks the second member's body as not run by the AI, which makes him the player.
    Body(1).mAI = false;
    team_->SetFormationLeader(ai);
    // With AI members alone these rules would lead to an overwatch, so its absence below is due to
    // the player.
    team_->SetCombatROE(kCombatROEVale);
    TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
    move->SetLocation(KQVector3(40.0f, 0.0f, 0.0f));
    Run(*move);
    EXPECT_EQ(team_->GetFormationLeader(), player);
    EXPECT_FALSE(move->IsOverwatch()) << "no bounding with a player";
    EXPECT_EQ(HeadType(ai), kMoveInFormationBehaviorType);
    move->Release();
}

TEST_F(TeamMovesTest, ARuleChangeReissuesWithALineAndARiseOfContactWithout) {
    IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    Member(11, KQVector3(-2.0f, 0.0f, 0.0f));
    team_->SetFormationLeader(lead);
    TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
    move->SetLocation(KQVector3(40.0f, 0.0f, 0.0f));
    Run(*move);
    ASSERT_TRUE(move->AreOrdersIssued());

    // Re-issuing takes two runs: the first notices the change and only withdraws the orders, the
    // second gives them again. The rise from 0 to 2 is silent, so no line at all may appear in the
    // first.
    team_->SetAlertState(2, true);
    link_.Clear();
    Run(*move);
    EXPECT_FALSE(move->AreOrdersIssued()) << "a rise of contact";
    EXPECT_TRUE(Texts().empty());
    Run(*move);
    ASSERT_TRUE(move->AreOrdersIssued());

    // Going from 2 back to 0 leaves the orders standing, and the run does not withdraw them.
    team_->SetAlertState(0, true);
    Run(*move);
    EXPECT_TRUE(move->AreOrdersIssued()) << "a fall of contact changes nothing";

    // A changed combat rule withdraws the orders in the same way as a rise of contact, but it is
    // announced.
    team_->SetCombatROE(kCombatROESuppress);
    link_.Clear();
    Run(*move);
    EXPECT_FALSE(move->AreOrdersIssued());
    EXPECT_TRUE(Heard("crap!  they changed the ROE."));
    move->Release();
}

// Follows one bound through its phases: the leader probes while the others cover, then he covers
// while they come up, then the orders are withdrawn for the next bound. Each phase ends when the
// members' scripts are empty, which the test brings about by clearing them; nobody changes
// position.
TEST_F(TeamMovesTest, OnceTheLeaderHasProbedTheOthersMoveUpAndTheOverwatchGoesAgain) {
    IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    IHumanAI* second = Member(11, KQVector3(-2.0f, 0.0f, 0.0f));
    IHumanAI* third = Member(12, KQVector3(-4.0f, 0.0f, 0.0f));
    team_->SetFormationLeader(lead);
    team_->SetCombatROE(kCombatROEVale);
    TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
    move->SetLocation(KQVector3(40.0f, 0.0f, 0.0f));
    Run(*move);
    ASSERT_TRUE(move->IsOverwatch());

    // The probe is done and the others have nothing left: all idle, the leader short of the point.
    for (IHumanAI* member : {lead, second, third}) member->GetAI().Clear();
    link_.Clear();
    EXPECT_FALSE(Run(*move));
    EXPECT_TRUE(Heard("Gate:  in position, lazy asses moving out now"));
    EXPECT_EQ(HeadType(lead), kCoverAreaBehaviorType) << "the leader covers while they come";
    // Counts one "sending" line for each of the two followers. The safe place in it is <0, 0, 0>,
    // where the leader stands.
    std::size_t sent = 0;
    for (IHumanAI* member : {second, third}) {
        ASSERT_EQ(HeadType(member), kLocationBehaviorType);
        const auto* walk = static_cast<const LocationBehavior*>(member->GetAI().TopBehavior());
        EXPECT_EQ(walk->GetMoveMode(), 2) << "they hurry";
    }
    // rfind with position 0 matches only at the start of the line, so this is a prefix test. The
    // two finds then skip over the target's coordinates between them.
    for (const std::string& text : Texts())
        if (text.rfind("sending ", 0) == 0 && text.find(": target bad (") != std::string::npos &&
            text.find("), safe: <0, 0, 0>") != std::string::npos)
            ++sent;
    EXPECT_EQ(sent, 2u) << "no room to fix their places in: each goes to the leader";

    // They arrive: the team has caught up and the bound is issued again.
    for (IHumanAI* member : {lead, second, third}) member->GetAI().Clear();
    // The followers still stand 2 m and 4 m from the leader, which counts as caught up although he
    // is 40 m from the destination.
    link_.Clear();
    EXPECT_FALSE(Run(*move));
    EXPECT_TRUE(Heard("Gate: Team has caught up, reissue overwatch"));
    // This run only withdraws the orders; issuing them is left to the next one.
    EXPECT_FALSE(move->AreOrdersIssued());
    move->Release();
}

TEST_F(TeamMovesTest, AnIdleTeamShortOfItsPlaceIsSentAgain) {
    // In the first case the leader is 40 m from the point. In the second he is 2 m away, within
    // his tolerance, so the blame falls on the follower 30 m behind him. Both cases end in a
    // re-issue, and the line tells which check failed.
    struct Case {
        const char* what;
        KQVector3 location, follower;
        const char* line;
    } const cases[] = {
        {"the leader short of the point", {40.0f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f},
         "don't just stand there!  get back to work! (leader not in position)"},
        {"a member far from his place", {2.0f, 0.0f, 0.0f}, {-30.0f, 0.0f, 0.0f},
         "don't just stand there!  get back to work! (member scripts empty)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        team_ = std::make_unique<FireTeamAI>(0, 0, 1);
        team_->SetName("Gate");
        IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
        IHumanAI* other = Member(11, c.follower);
        team_->SetFormationLeader(lead);
        TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
        move->SetLocation(c.location);
        link_.Clear();
        Run(*move);
        ASSERT_FALSE(move->IsOverwatch());
        // The expected line is built with the vector's own stream output, so it follows that
        // format. It starts with the colon because the speaker's name is empty.
        std::ostringstream follow;
        follow << ":  follow me to " << c.location;
        EXPECT_TRUE(Heard(follow.str()));
        lead->GetAI().Clear();
        other->GetAI().Clear();
        link_.Clear();
        EXPECT_FALSE(Run(*move));
        EXPECT_TRUE(Heard(c.line));
        EXPECT_FALSE(move->AreOrdersIssued()) << "issued again on the next run";
        Run(*move);
        EXPECT_EQ(HeadType(lead), kLocationBehaviorType);
        move->Release();
    }
}

TEST_F(TeamMovesTest, TheLocationTravelsWithItsRulesAndFlags) {
    IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    Member(11, KQVector3(-2.0f, 0.0f, 0.0f));
    team_->SetFormationLeader(lead);
    team_->SetCombatROE(kCombatROEVale);
    TeamLocationBehavior* move = TeamLocationBehavior::Allocate();
    move->SetLocation(KQVector3(40.0f, 5.0f, 0.0f));
    team_->PushBack(move);
    // Executed through the script, so that the orders and the overwatch are already set when the
    // move is written. The move has not completed and therefore stays at the head.
    team_->Execute(team_.get());
    std::ostringstream out;
    team_->KQScript::WriteScript(out);
    // The reading team has no members, so the flags checked below can only come from the saved
    // bytes.
    FireTeamAI read(0, 0, 1);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.KQScript::ReadScript(reader));
    ASSERT_TRUE(read.IsTopBehavior(kTeamLocationBehaviorType));
    const auto* back = static_cast<const TeamLocationBehavior*>(read.TopBehavior());
    EXPECT_FLOAT_EQ(back->GetTeamLocation().y, 5.0f);
    EXPECT_TRUE(back->AreOrdersIssued());
    EXPECT_TRUE(back->IsOverwatch());
    read.Clear();
}

// --- state change

TEST_F(TeamMovesTest, ALockedStepOverridesAnEarlierLock) {
    // A real HumanAI is used because the test depends on its own move mode lock.
    auto* soldier = new HumanAI(50);
    ASSERT_TRUE(team_->AddHumanAI(1, soldier));
    soldier->SetMoveMode(0);
    soldier->SetMoveModeLocked(true);
    TeamStateChange* pace = TeamStateChange::Allocate();
    // The arguments are the kind, the value and whether to lock. The step writes 2 over a mode
    // locked at 0 and leaves the lock on, so the soldier's later change to 1 has no effect.
    pace->SetChange(TeamStateChange::kKind_Pace, 2, 1);
    EXPECT_TRUE(Run(*pace));
    EXPECT_EQ(soldier->GetMoveMode(), 2);
    soldier->SetMoveMode(1);
    EXPECT_EQ(soldier->GetMoveMode(), 2) << "and keeps the soldier's own logic from changing it";
    pace->Release();

    // The formation lock follows the same rule: a locked step gets past it and leaves it set.
    team_->SetFormationLocked(true);
    TeamStateChange* formation = TeamStateChange::Allocate();
    formation->SetChange(TeamStateChange::kKind_Formation, 0, 1);
    EXPECT_TRUE(Run(*formation));
    EXPECT_EQ(team_->GetFormation(), 0);
    EXPECT_TRUE(team_->IsFormationLocked());
    formation->Release();
}

TEST_F(TeamMovesTest, TheAISwitchedOffDropsTheStepsAfterIt) {
    IHumanAI* member = Member(10);
    member->GetAI().PushFront(DelayBehavior::Allocate());
    TeamStateChange* off = TeamStateChange::Allocate();
    // The value 1 switches the AI off. The step empties the team's script, with the delay queued
    // behind it, and the member's own script too.
    off->SetChange(TeamStateChange::kKind_AI, 1, 0);
    team_->PushBack(off);
    team_->PushBack(DelayBehavior::Allocate());
    team_->Execute(team_.get());
    EXPECT_TRUE(team_->IsScriptEmpty());
    EXPECT_TRUE(team_->IsAIOff());
    EXPECT_TRUE(member->GetAI().IsScriptEmpty());
    // The member's delay, the switch itself and the delay behind it must all have been given back.
    EXPECT_EQ(Behavior::mInUse, 0u);
}

TEST_F(TeamMovesTest, TheFirstAvailableMemberDrives) {
    ai_test::CountingAI* down = Member(10);
    ai_test::CountingAI* next = Member(11);
    ai_test::CountingAI* last = Member(12);
    // The first member is out of action, so he gets no ride and the driver's seat passes to the
    // next one. The seat flag is set for that member alone; those after him ride without it.
    down->mDown = true;
    TeamStateChange* board = TeamStateChange::Allocate();
    board->SetChange(TeamStateChange::kKind_EnterVehicle, -1, 1);
    // No such vehicle is created here: the step only passes the name on to each ride.
    board->SetVehicleName(KQString("Pump Truck"));
    EXPECT_TRUE(Run(*board));
    EXPECT_TRUE(down->IsScriptEmpty());
    ASSERT_TRUE(next->IsTopBehavior(kRideBehaviorType));
    ASSERT_TRUE(last->IsTopBehavior(kRideBehaviorType));
    EXPECT_TRUE(static_cast<const RideBehavior*>(next->TopBehavior())->GetSeatFlag());
    EXPECT_FALSE(static_cast<const RideBehavior*>(last->TopBehavior())->GetSeatFlag());
    EXPECT_EQ(static_cast<const RideBehavior*>(last->TopBehavior())->GetVehicleName(), KQString("Pump Truck"));
    board->Release();
}

// No gun exists in this test. The step completes and leaves the script empty, yet the soldier's
// gun is still locked.
TEST_F(TeamMovesTest, WithoutAFreeGunTheGunStepAddsNothing) {
    auto* soldier = new HumanAI(50);
    ASSERT_TRUE(team_->AddHumanAI(1, soldier));
    TeamStateChange* gun = TeamStateChange::Allocate();
    gun->SetChange(TeamStateChange::kKind_ManGun, -1, 1);
    team_->PushBack(gun);
    team_->Execute(team_.get());
    EXPECT_TRUE(team_->IsScriptEmpty());
    EXPECT_TRUE(soldier->IsGunLocked());
}

TEST_F(TeamMovesTest, TheGunStepWalksToTheNearestFreeGunAndCoversItsArcEvenWhenNotLast) {
    IKQClassUtils::Get()->RegisterClass(kClass_CoverGun, &MakeCoverGun);
    auto* soldier = new HumanAI(50);
    ASSERT_TRUE(team_->AddHumanAI(1, soldier));
    auto* far = dynamic_cast<CoverGun*>(Make(401, kClass_CoverGun, "far gun"));
    auto* near = dynamic_cast<CoverGun*>(Make(402, kClass_CoverGun, "near gun"));
    ASSERT_TRUE(far && near);
    // The guns are 30 m and 8 m away on different axes, so a y of 8 in the results identifies the
    // near one.
    far->SetPosition(KQVector3(30.0f, 0.0f, 0.0f));
    near->SetPosition(KQVector3(0.0f, 8.0f, 0.0f));
    // Turned away from the default +x, so that the direction checked below must have been read
    // from this gun.
    near->mFacing = KQVector3(0.0f, 1.0f, 0.0f);
    TeamStateChange* gun = TeamStateChange::Allocate();
    gun->SetChange(TeamStateChange::kKind_ManGun, -1, 1);
    team_->PushBack(gun);
    // A step behind the gun step raises the assertion but does not stop the work: the walk and the
    // cover are appended after this delay, giving delay, location, cover.
    team_->PushBack(DelayBehavior::Allocate());
    asserts_.Clear();
    team_->Execute(team_.get());
    EXPECT_TRUE(Asserted("!GetNextElement()")) << "a step behind it";
    std::vector<const Behavior*> script;
    for (const Behavior* b = team_->TopBehavior(); b; b = b->GetNext()) script.push_back(b);
    ASSERT_EQ(script.size(), 3u);
    EXPECT_EQ(script[0]->Type(), kDelayBehaviorType);
    ASSERT_EQ(script[1]->Type(), kTeamLocationBehaviorType) << "appended at the end all the same";
    ASSERT_EQ(script[2]->Type(), kTeamCoverBehaviorType);
    EXPECT_FLOAT_EQ(static_cast<const TeamLocationBehavior*>(script[1])->GetTeamLocation().y, 8.0f);
    const auto* cover = static_cast<const TeamCoverBehavior*>(script[2]);
    EXPECT_FLOAT_EQ(cover->GetCoverLocation().y, 8.0f);
    EXPECT_FLOAT_EQ(cover->GetThreatDirection().y, 1.0f) << "the gun's facing";
    // This is pi / 3, or 60 degrees to each side of the gun's facing.
    EXPECT_FLOAT_EQ(cover->GetCoverHalfAngle(), 1.0471976f);
    EXPECT_TRUE(soldier->IsGunLocked());
    EXPECT_TRUE(soldier->IsStanceLocked());
}

// --- team cover

TEST_F(TeamMovesTest, TheCoverMovesTheTeamFirstUnlessItIsNear) {
    // The two distances bracket the limit: 6.1 m still causes a move and 5.9 m does not. The
    // leader stands at the origin, so the distance is his.
    struct Case {
        float distance;
        bool moves;
    } const cases[] = {{6.1f, true}, {5.9f, false}};
    for (const Case& c : cases) {
        team_ = std::make_unique<FireTeamAI>(0, 0, 1);
        IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
        IHumanAI* other = Member(11, KQVector3(-1.0f, 0.0f, 0.0f));
        team_->SetFormationLeader(lead);
        TeamCoverBehavior* cover = TeamCoverBehavior::Allocate();
        cover->SetCoverLocation(KQVector3(c.distance, 0.0f, 0.0f));
        cover->SetThreatDirection(KQVector3(0.0f, 1.0f, 0.0f));
        EXPECT_FALSE(Run(*cover));
        EXPECT_EQ(cover->IsTopBehavior(kTeamLocationBehaviorType), c.moves) << c.distance;
        // Posting and moving exclude each other within a run: while a move is needed, nobody is
        // posted yet.
        EXPECT_EQ(cover->IsPosted(), !c.moves) << c.distance;
        if (!c.moves) {
            ASSERT_EQ(HeadType(other), kCoverAreaBehaviorType);
            const auto* post = static_cast<const CoverAreaBehavior*>(other->GetAI().TopBehavior());
            // The spot is measured from the leader at x = 0. Measured from the cover point x would
            // be 5.9, and from this member it would be -1.
            EXPECT_NEAR(post->GetCoverLocation().y, 20.0f, 1e-4f) << "a spot 20 m out along the threat";
            EXPECT_FLOAT_EQ(post->GetCoverLocation().x, 0.0f) << "from where the team stands";
        }
        cover->Release();
    }
}

TEST_F(TeamMovesTest, AnIdleMemberRepostsTheTeamAndNoDurationNeverEnds) {
    IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    IHumanAI* other = Member(11, KQVector3(-1.0f, 0.0f, 0.0f));
    team_->SetFormationLeader(lead);
    TeamCoverBehavior* cover = TeamCoverBehavior::Allocate();
    EXPECT_FALSE(Run(*cover));
    ASSERT_EQ(HeadType(lead), kCoverAreaBehaviorType);
    // One idle member is enough for a new posting, and the leader, whose script was not touched,
    // must still be covering afterwards.
    other->GetAI().Clear();
    Advance(1000);
    EXPECT_FALSE(Run(*cover));
    EXPECT_EQ(HeadType(other), kCoverAreaBehaviorType);
    EXPECT_EQ(HeadType(lead), kCoverAreaBehaviorType);
    Advance(5000);
    EXPECT_FALSE(Run(*cover)) << "no duration: held until popped";
    // The duration is in seconds and the clock in milliseconds, so the 3000 that follow exceed it
    // whether it counts from now or from an earlier posting.
    cover->SetDuration(2.0f);
    Advance(3000);
    EXPECT_TRUE(Run(*cover));
    // When the cover ends it also takes the posts off its members.
    EXPECT_TRUE(lead->GetAI().IsScriptEmpty());
    cover->Release();
}

TEST_F(TeamMovesTest, OnlyAGunRightThereFacingTheThreatIsManned) {
    IKQClassUtils::Get()->RegisterClass(kClass_CoverGun, &MakeCoverGun);
    // The gun has to be close and point the way of the threat, here +x. At 2 m it is taken and at
    // 3 m it is not. The dot product of facing and threat is 1 for the accepted gun, -1 for the
    // one turned back and 0 for the one turned across.
    struct Case {
        const char* what;
        KQVector3 at, facing;
        bool manned;
    } const cases[] = {
        {"2 m ahead, facing the threat", {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true},
        {"3 m ahead", {3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false},
        {"facing the cover point", {2.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false},
        {"facing away, across the threat", {2.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false},
    };
    std::uint32_t id = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        team_ = std::make_unique<FireTeamAI>(0, 0, 1);
        team_->SetName("Gate");
        IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
        IHumanAI* other = Member(11, KQVector3(-1.0f, 0.0f, 0.0f));
        team_->SetFormationLeader(lead);
        // Each case makes a gun with a new id, counting up from 401, since the earlier guns have
        // only been marked dead.
        auto* gun = dynamic_cast<CoverGun*>(Make(++id, kClass_CoverGun, "gun"));
        ASSERT_NE(gun, nullptr);
        gun->SetPosition(c.at);
        gun->mFacing = c.facing;
        TeamCoverBehavior* cover = TeamCoverBehavior::Allocate();
        cover->SetThreatDirection(KQVector3(1.0f, 0.0f, 0.0f));
        link_.Clear();
        EXPECT_FALSE(Run(*cover));
        EXPECT_EQ(Heard("Gate: hey!  there's a stationary gun here, maybe we should use it..."), c.manned);
        // Manning a gun takes away the team's permission to engage; without a gun it stays.
        EXPECT_EQ(team_->IsEngagementAllowed(), !c.manned);
        ASSERT_EQ(HeadType(lead), kCoverAreaBehaviorType);
        ASSERT_EQ(HeadType(other), kCoverAreaBehaviorType);
        const auto* first = static_cast<const CoverAreaBehavior*>(lead->GetAI().TopBehavior());
        const auto* second = static_cast<const CoverAreaBehavior*>(other->GetAI().TopBehavior());
        // The gun goes to the leader's post; -1 means a post without a gun.
        EXPECT_EQ(first->GetGunID(), c.manned ? static_cast<std::int32_t>(gun->GetGameObjectID()) : -1);
        EXPECT_EQ(second->GetGunID(), -1) << "one member to the gun";
        EXPECT_FALSE(first->AdjustsStance()) << "a post keeps its stance";
        cover->Release();
        gun->mDead = true;  // out of the next case's search
    }
}

// The fire team's own sectors reach the real cover area: the point 10 m out the way each
// member covers, his stance left alone; around its leader (no player left) too, not at the
// map's origin.
TEST_F(TeamMovesTest, TheTeamsCoverSectorsPostItsMembers) {
    IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    IHumanAI* other = Member(11, KQVector3(-2.0f, 4.0f, 0.0f));
    team_->SetFormationLeader(lead);
    // The slots have to be assigned before the sectors are covered, because the direction of each
    // sector is looked up by the member's slot.
    team_->AssignFormationIndices();
    team_->CoverFormationSectors();
    for (IHumanAI* member : {lead, other}) {
        ASSERT_EQ(HeadType(member), kCoverAreaBehaviorType);
        const auto* sector = static_cast<const CoverAreaBehavior*>(member->GetAI().TopBehavior());
        const KQVector3 direction = team_->GetCoverDirection(member->GetFormationSlot());
        // Measured from the member's own position. The second one stands at (-2, 4), so a point
        // taken from the leader or the origin would not match.
        const KQVector3 expected = fireteam::LocationOf(member) + direction * 10.0f;
        EXPECT_NEAR(sector->GetCoverLocation().x, expected.x, 1e-4f);
        EXPECT_NEAR(sector->GetCoverLocation().y, expected.y, 1e-4f);
        EXPECT_NEAR(sector->GetDirection().x, direction.x, 1e-4f);
        EXPECT_FLOAT_EQ(sector->GetHalfAngle(), AIParam(AIParams::aipHalfAngleToCover));
        EXPECT_FALSE(sector->AdjustsStance());
    }

    // Replaces the leader's sector post with one around him, recognised by its different half
    // angle and by the permission to check behind.
    team_->CoverAroundLeader();
    ASSERT_EQ(HeadType(lead), kCoverAreaBehaviorType);
    const auto* around = static_cast<const CoverAreaBehavior*>(lead->GetAI().TopBehavior());
    EXPECT_FLOAT_EQ(around->GetHalfAngle(), AIParam(AIParams::aipHalfAngleToCoverLeader));
    // The squared length must exceed 1, so the point lies more than 1 m from the origin.
    EXPECT_GT(around->GetCoverLocation().LengthSquared(), 1.0f) << "not the map's origin";
    EXPECT_TRUE(around->CanCheckSix());
}

}  // namespace
