// The fire team's escorts and plan steps on the player's platoon under a real AI manager:
// following a soldier's trail and keeping round a vehicle (the formation each member gets,
// the re-issue when one runs dry, the end in cover), the destroy-target step's hand-out and
// end, the voice's wait, the animation's hold, and the escort of a soldier to the squad
// (catching up, the walk, the release home), with their stored forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIParams.h"
#include "ai/SquadFixture.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/DestroyTargetBehavior.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "behaviors/TeamEscortHumanBehavior.h"
#include "behaviors/TeamFileSteps.h"
#include "behaviors/TeamFollowBehaviors.h"
#include "behaviors/TeamMoves.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/vehicles/StubVehicle.h"
#include "scene/portal/Actor.h"
#include "support/DruvoCapture.h"

namespace {

using ai_test::CountingAI;
using ai_test::kPlayer;
using simulation_test::kClass_Soldier;
using simulation_test::TestController;
using tavrin::test::DruvoCapture;

constexpr std::uint16_t kClass_Truck = 40;
// Ids must stay apart in the one object world: Bravo's soldiers take 2 to 4, the raider of the
// cover test takes 30, and 77 is left without an object so that a test can ask for a missing
// target.
constexpr std::uint32_t kKell = 5;
constexpr std::uint32_t kTruck = 20;
constexpr std::uint32_t kHostage = 9;

// A vehicle reduced to what the escort needs: an actor on a bare node, a name to be found by, and
// a death that a test switches on and off through mDestroyed.
class EscortedTruck : public objects_test::StubVehicle {
public:
    EscortedTruck() {
        auto* body = new Actor(0);
        body->SetNode(new KQNode());
        SetActor(body, nullptr);
    }
    // The name comes from payload 0, and only when that payload is a string. A null or foreign
    // init object fails the cast and leaves the truck unnamed, and then a lookup of "Supply Truck"
    // could not find it.
    void Initialize(KQObject* init) override {
        const auto* msg = dynamic_cast<const KQGameMessage*>(init);
        if (msg && msg->GetPayloadChecked(0, kClassID_KQStr)) SetActorName(KQString(msg->GetPayloadString(0)));
    }
    bool IsDead() const override { return mDestroyed; }
    bool mDestroyed = false;
};

KQStreamable* MakeTruck() { return new EscortedTruck(); }

// Each test drives a team behaviour by hand, one Run per AI step, and reads the outcome from the
// members' scripts, the captured log lines and the behaviour's own state. Bravo is the team under
// test; Alpha holds the player, and Charlie is empty until a derived fixture fills it.
class TeamEscortsTest : public ai_test::SquadOrdersTest {
protected:
    void SetUp() override {
        BehaviorTable::Install();
        SquadOrdersTest::SetUp();
        // The factory has to be known before the truck is made further down, since the object is
        // asked for by this class id.
        IKQClassUtils::Get()->RegisterClass(kClass_Truck, &MakeTruck);
        // Ties the first player to his avatar, which is what an empty follow name is expected to
        // resolve to.
        state_.PlayerAt(0).mAvatarID = kPlayer;
        // The player alone in Alpha; Bravo, the team under test, holds soldiers 2 ... 4.
        MakeSquad(1);
        for (std::uint32_t id = 2; id <= 4; ++id) {
            Make(id, kClass_Soldier, "s");
            // The member index is id - 2, so Member(i) is Soldier(i + 2). The tests switch between
            // the two forms and rely on this offset.
            ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 1, id - 2, "s", id));
            Soldier(id).mLastTeam = 0;
            // The soldiers stand in a row at x 10 with y 12, 13 and 14. The expected cover,
            // progress and catch-up points below are worked out from these places.
            Body(id).SetPosition(KQVector3(10.0f, 10.0f + static_cast<float>(id), 0.0f));
            Body(id).mHumanPart.mPlatoonID = 0;
            Body(id).SetTeam(0);
        }
        // Kell gets a body but no AI, so he can be followed as a target without belonging to a
        // fire team.
        Make(kKell, kClass_Soldier, "Kell");
        Make(kTruck, kClass_Truck, "Supply Truck");
        // The team's name heads its log lines, which is why expected texts read "Escort escort
        // vehicle target dead" or "Escort Escort target not found".
        Team(1).SetName("Escort");
    }
    // Scripts are emptied while the platoon and its teams still exist: each member's first, then
    // the team's own, and the base teardown comes last. A team index may yield null, hence the
    // check.
    void TearDown() override {
        for (std::uint32_t t = 0; t < Platoon().GetNumberOfFireTeams(); ++t)
            if (FireTeamAI* team = Platoon().GetFireTeamAI(t)) {
                for (std::uint32_t m = 0; m < team->GetNumMembers(); ++m) team->GetHumanAI(m)->GetAI().Clear();
                team->Clear();
            }
        SquadOrdersTest::TearDown();
    }
    FireTeamAI& Bravo() { return Team(1); }
    IHumanAI& Member(std::uint32_t index) { return *Bravo().GetHumanAI(index); }
    // A soldier without an AI.
    TestController& Object(std::uint32_t id) { return *dynamic_cast<TestController*>(objects_->GetGameObject(id)); }
    // Dereferences the lookup directly, so it may be called only while the truck is in the world,
    // not after a test has deleted it.
    EscortedTruck& Truck() { return *dynamic_cast<EscortedTruck*>(objects_->GetGameObject(kTruck)); }
    // Executes one step on Bravo without putting the behaviour into the team's script. The
    // behaviour therefore stays the test's to release, and a result of true means it reported
    // itself completed. Each run also checks that no follow-on behaviour was handed back.
    bool Run(Behavior& behavior) {
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteFireTeam(&Bravo(), completed, add);
        EXPECT_EQ(add, nullptr);
        return completed;
    }
    // Lists the script from head to tail, so comparing with a one-element vector proves both the
    // type at the head and that nothing is queued behind it.
    static std::vector<std::int32_t> Types(IHumanAI& member) {
        std::vector<std::int32_t> types;
        for (const Behavior* b = member.GetAI().TopBehavior(); b; b = b->GetNext()) types.push_back(b->Type());
        return types;
    }
    // The cast is unchecked: the script must not be empty and T must be the type that really
    // stands at its head. The null check is an EXPECT because ASSERT macros need a function
    // returning void.
    template <typename T>
    static const T& Head(IHumanAI& member) {
        const Behavior* head = member.GetAI().TopBehavior();
        EXPECT_NE(head, nullptr);
        return *static_cast<const T*>(head);
    }
    // The text of a record starts 12 bytes in and is read up to its terminating zero.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& record : link_.Records(5)) texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12));
        return texts;
    }
    std::size_t Reports(const std::string& condition) const {
        std::size_t n = 0;
        for (const std::string& c : asserts_.Conditions()) n += c == condition;
        return n;
    }
    // Compares whole lines and searches everything captured since the test began. A text heard in
    // one pass of a loop still counts in the next, so cases that share a loop need texts of their
    // own.
    bool Heard(const std::string& text) const {
        for (const std::string& t : Texts())
            if (t == text) return true;
        return false;
    }
    // The behaviour written alone, then read back into a fresh one of its pool.
    template <typename T>
    static T* ReadBack(const T& behavior) {
        std::ostringstream out;
        behavior.Write(out);
        std::istringstream in(out.str());
        VokStreamReader reader(in, "test");
        T* read = T::Allocate();
        EXPECT_TRUE(read->ReadBehavior(reader));
        return read;
    }

    DruvoCapture link_;
};

// --- follow and escort vehicle

TEST_F(TeamEscortsTest, AFollowGivesEveryMemberAPlaceOnTheTargetsTrailAndAnEmptyNameFollowsThePlayer) {
    struct Case {
        const char* name;
        std::uint32_t leader;
    } const cases[] = {{"", kPlayer}, {"Kell", kKell}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case begins with the formations of the first still in the scripts. Finding
        // exactly one behaviour per member shows that the new order replaces the old one instead
        // of stacking on it.
        TeamFollowBehavior* follow = TeamFollowBehavior::Allocate();
        follow->SetTargetName(KQString(c.name));
        follow->SetFollowDistance(4.0f);
        EXPECT_FALSE(Run(*follow));
        for (std::uint32_t i = 0; i < 3; ++i) {
            ASSERT_EQ(Types(Member(i)), std::vector<std::int32_t>{kMoveInFormationBehaviorType});
            const auto& formation = Head<MoveInFormationBehavior>(Member(i));
            EXPECT_EQ(formation.GetLeaderID(), static_cast<std::int32_t>(c.leader));
            // This flag separates the two orders: a follower walks the leader's trail, while the
            // vehicle escort further down expects it to be false and keeps a place relative to the
            // truck.
            EXPECT_TRUE(formation.IsFollowingLeaderRoute());
            // The follow distance ends up as extra tolerance in the formation; the vehicle escort
            // puts its distance into the spacing instead.
            EXPECT_EQ(formation.GetExtraTolerance(), 4.0f);
            EXPECT_EQ(Member(i).GetFormationSlot(), i);
        }
        EXPECT_FALSE(Run(*follow));
        follow->Release();
    }
}

TEST_F(TeamEscortsTest, AnEscortKeepsEveryMemberRoundTheVehicleAndOneIdleMemberReissuesAll) {
    EscortVehicleBehavior* escort = EscortVehicleBehavior::Allocate();
    escort->SetTargetName(KQString("Supply Truck"));
    escort->SetArrivalDistance(12.0f);
    EXPECT_FALSE(Run(*escort));
    for (std::uint32_t i = 0; i < 3; ++i) {
        const auto& formation = Head<MoveInFormationBehavior>(Member(i));
        EXPECT_EQ(formation.GetLeaderID(), static_cast<std::int32_t>(kTruck));
        EXPECT_FALSE(formation.IsFollowingLeaderRoute());
        EXPECT_EQ(formation.GetSpacing(), 12.0f) << "the arrival distance sets the place behind the vehicle";
        EXPECT_EQ(Member(i).GetFormationSlot(), i);
    }
    // Something in front of member 0's formation: while everyone has a script, nothing changes.
    Member(0).GetAI().PushFront(DelayBehavior::Allocate());
    EXPECT_FALSE(Run(*escort));
    EXPECT_EQ(Types(Member(0)), (std::vector<std::int32_t>{kDelayBehaviorType, kMoveInFormationBehaviorType}));
    // Member 2 runs dry: all three are told again.
    Member(2).GetAI().Clear();
    // The delay pushed in front of member 0 serves as a marker. It survives the run in which
    // everyone still had a script and is gone after this one, so the new order clears a script
    // before filling it, even for members who were not idle.
    EXPECT_FALSE(Run(*escort));
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Types(Member(i)), std::vector<std::int32_t>{kMoveInFormationBehaviorType}) << i;
    EXPECT_EQ(escort->GetVehicleName(), "Supply Truck");
    escort->Release();
}

TEST_F(TeamEscortsTest, ALostDeadOrWrongTargetEndsTheRunWithEveryAvailableMemberRunningForCover) {
    // An enemy 5 m from member 0; member 2 is down and left alone.
    Make(30, kClass_Soldier, "raider")->SetPosition(KQVector3(10.0f, 7.0f, 0.0f));
    // The contact at (10, 7) lies 5 m from member 0 and 6 m from member 1. Being the team's one
    // enemy, it is the nearest for both, so both must get y 7 as their threat.
    ASSERT_NE(Bravo().AddEnemy(30, true), nullptr);
    struct Case {
        bool escort;
        const char* name;
        bool killFirst;  // the target dies (or is destroyed) after the first run
        std::string text;
    } const cases[] = {
        {false, "Nobody", false, "Escort follow target not found: Nobody"},
        {false, "Kell", true, "Escort follow target dead, ending follow behavior."},
        {true, "Supply Truck", true, "Escort escort vehicle target dead, ending escort vehicle behavior."},
        {true, "Kell", false, "Escort now see here!Kell is not a vehicle "},
        {true, "Nothing", false, "Escort vehicle not found: Nothing"},
    };
    // The cases share Kell, the truck and the soldiers, so each pass first revives both targets
    // and gives soldier 4 a single delay before putting him down. Without that, the deaths of an
    // earlier case would end a later one in its first run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Object(kKell).mDead = false;
        Truck().mDestroyed = false;
        Soldier(4).GetAI().Clear();
        Soldier(4).GetAI().PushFront(DelayBehavior::Allocate());
        Soldier(4).mDown = true;
        Behavior* behavior = nullptr;
        if (c.escort) {
            auto* escort = EscortVehicleBehavior::Allocate();
            escort->SetTargetName(KQString(c.name));
            behavior = escort;
        } else {
            auto* follow = TeamFollowBehavior::Allocate();
            follow->SetTargetName(KQString(c.name));
            behavior = follow;
        }
        // The first run must find its target alive and go on; the death is then noticed by the
        // second. Both possible targets are killed, as the case's own name decides which one
        // counts.
        if (c.killFirst) {
            ASSERT_FALSE(Run(*behavior));
            Object(kKell).mDead = true;
            Truck().mDestroyed = true;
        }
        EXPECT_TRUE(Run(*behavior));
        // The match is exact, so the uneven spaces in the table, such as the one that ends the "is
        // not a vehicle " line, belong to the expected text.
        EXPECT_TRUE(Heard(c.text));
        for (std::uint32_t i = 0; i < 2; ++i) {
            // Two entries and no more: the formation from the first run, or the cover scripts of
            // the previous case, must have been cleared before the run for cover and the area
            // behind it were given.
            ASSERT_EQ(Types(Member(i)), (std::vector<std::int32_t>{kRunForCoverBehaviorType, kCoverAreaBehaviorType}));
            const auto& run = Head<RunForCoverBehavior>(Member(i));
            const auto& cover = *static_cast<const CoverAreaBehavior*>(Member(i).GetAI().TopBehavior()->GetNext());
            EXPECT_EQ(run.GetSearchRadius(), AIParam(AIParams::aipLongCoverSearch));
            EXPECT_EQ(cover.GetHalfAngle(), AIParam(AIParams::aipStandardCoverHalfAngle));
            // The direction is not the bearing to the contact. That lies straight toward lower y
            // from both members, which would make x 0.
            EXPECT_EQ(cover.GetDirection().x, 1.0f);
            EXPECT_NEAR(run.GetThreatLocation().y, 7.0f, 1e-4f) << "the contact nearest the member";
            EXPECT_NEAR(cover.GetCoverLocation().y, 7.0f, 1e-4f);
            // Member i is soldier i + 2, standing at y 12 + i: 12 for the first and 13 for the
            // second.
            EXPECT_EQ(Soldier(i + 2).mProgressPoint.y, 12.0f + static_cast<float>(i)) << "where he stands";
        }
        EXPECT_EQ(Types(Soldier(4)), std::vector<std::int32_t>{kDelayBehaviorType}) << "the downed member is left alone";
        // He is raised again so that he is available when the next pass sets him up.
        Soldier(4).mDown = false;
        behavior->Release();
    }
}

TEST_F(TeamEscortsTest, WithoutContactsTheMembersCoverTheInvestigationOrTheirOwnPlace) {
    auto* follow = TeamFollowBehavior::Allocate();
    follow->SetTargetName(KQString("Nobody"));
    EXPECT_TRUE(Run(*follow));
    EXPECT_EQ(Head<RunForCoverBehavior>(Member(1)).GetThreatLocation().y, 13.0f) << "his own place";
    follow->Release();
    Bravo().SetFormationLeader(&Member(0));
    Bravo().InvestigateThisNow(KQVector3(40.0f, 40.0f, 0.0f));
    KQVector3 spot;
    // Proves the investigation is really pending; otherwise the check below would be testing the
    // fallback to the member's own place once more.
    ASSERT_TRUE(Bravo().GetPendingInvestigation(spot));
    follow = TeamFollowBehavior::Allocate();
    follow->SetTargetName(KQString("Nobody"));
    EXPECT_TRUE(Run(*follow));
    // The member himself stands at x 10, so 40 can have come only from the investigation point.
    // With no contact known, the investigation thus goes before his own place.
    EXPECT_EQ(Head<RunForCoverBehavior>(Member(1)).GetThreatLocation().x, 40.0f);
    follow->Release();
}

TEST_F(TeamEscortsTest, AVehicleRemovedFromTheWorldIsALostTarget) {
    auto* escort = EscortVehicleBehavior::Allocate();
    escort->SetTargetName(KQString("Supply Truck"));
    ASSERT_FALSE(Run(*escort));
    // The deletion is a message that takes effect in the following frame, so the lookup is
    // confirmed to be null before the escort runs again. Having found the truck once does not help
    // the behaviour: it reports the same line as for a name that never existed.
    Deliver(IDMessage(kMsgID_DeleteGameObject, kTruck));
    Frame();
    ASSERT_EQ(objects_->GetGameObject(kTruck), nullptr);
    EXPECT_TRUE(Run(*escort));
    EXPECT_TRUE(Heard("Escort vehicle not found: Supply Truck"));
    EXPECT_EQ(Types(Member(0)), (std::vector<std::int32_t>{kRunForCoverBehaviorType, kCoverAreaBehaviorType}));
    escort->Release();
}

TEST_F(TeamEscortsTest, FollowAndEscortKeepNameDistanceAndMembersToldAndFindTheirTargetAgain) {
    auto* follow = TeamFollowBehavior::Allocate();
    follow->SetTargetName(KQString("Kell"));
    follow->SetFollowDistance(3.5f);
    ASSERT_FALSE(Run(*follow));
    TeamFollowBehavior* back = ReadBack(*follow);
    EXPECT_EQ(back->GetTargetName(), "Kell");
    EXPECT_EQ(back->GetFollowDistance(), 3.5f);
    // Written after a run, so the flag is set and the copy carries on instead of handing out the
    // formations again. The escort below is written before its first run and must come back with
    // the flag unset.
    EXPECT_TRUE(back->AreMembersTold());
    Object(kKell).mDead = true;
    EXPECT_TRUE(Run(*back)) << "the target is found again and is dead";
    back->Release();
    follow->Release();

    auto* escort = EscortVehicleBehavior::Allocate();
    escort->SetTargetName(KQString("Supply Truck"));
    escort->SetArrivalDistance(12.0f);
    EscortVehicleBehavior* read = ReadBack(*escort);
    EXPECT_EQ(read->GetVehicleName(), "Supply Truck");
    EXPECT_EQ(read->GetArrivalDistance(), 12.0f);
    EXPECT_FALSE(read->AreMembersTold());
    read->Release();
    escort->Release();
}

// --- destroy target

TEST_F(TeamEscortsTest, DestroyTargetArmsTheLivingAndEndsOnceNoneHasItAtHisHead) {
    // Soldier 4 is member 2, so the hand-out has two living members left to reach.
    Body(4).mDead = true;
    auto* destroy = DestroyTargetBehavior::Allocate();
    destroy->SetTargetID(static_cast<std::int32_t>(kTruck));
    destroy->SetTargetLocation(KQVector3(1.0f, 2.0f, 3.0f));
    // While this step is on, the team may not engage on its own.
    EXPECT_FALSE(destroy->AllowsEngagement());
    EXPECT_FALSE(Run(*destroy));
    for (std::uint32_t i = 0; i < 2; ++i) {
        ASSERT_EQ(Types(Member(i)), std::vector<std::int32_t>{kHumanDestroyTargetBehaviorType});
        EXPECT_EQ(Head<HumanDestroyTargetBehavior>(Member(i)).GetTargetID(), static_cast<std::int32_t>(kTruck));
        EXPECT_EQ(Head<HumanDestroyTargetBehavior>(Member(i)).GetTargetLocation().z, 3.0f);
    }
    EXPECT_TRUE(Types(Member(2)).empty()) << "the dead are skipped";
    EXPECT_FALSE(Run(*destroy));
    // Member 0 is done with it; member 1's is buried under another behaviour.
    Member(0).GetAI().PopFront();
    // Member 1 still has the order at his head, and one such member is enough to keep the step
    // going.
    EXPECT_FALSE(Run(*destroy));
    Member(1).GetAI().PushFront(DelayBehavior::Allocate());
    // Only the head of each script is looked at. Member 1 still owns the order, but beneath the
    // delay it no longer counts, so the step completes.
    EXPECT_TRUE(Run(*destroy));
    DestroyTargetBehavior* read = ReadBack(*destroy);
    EXPECT_EQ(read->GetTargetID(), static_cast<std::int32_t>(kTruck));
    EXPECT_EQ(read->GetTargetLocation().y, 2.0f);
    EXPECT_TRUE(read->AreMembersTold());
    read->Release();
    destroy->Release();
}

// With nobody alive to arm, the step neither ends nor marks its members as told. Both runs leave
// it where it began, in contrast to the test above, where the step ends after a hand-out that
// reached someone.
TEST_F(TeamEscortsTest, ATeamOfTheDeadStaysInTheHandOut) {
    for (std::uint32_t id = 2; id <= 4; ++id) Body(id).mDead = true;
    auto* destroy = DestroyTargetBehavior::Allocate();
    EXPECT_FALSE(Run(*destroy));
    EXPECT_FALSE(Run(*destroy));
    EXPECT_FALSE(destroy->AreMembersTold());
    destroy->Release();
}

// --- voice

TEST_F(TeamEscortsTest, AVoiceWaitsMoreThanTwentySecondsFromItsFirstRunAndResumesWhenReadBack) {
    // Drops reports made during the setup so that the counts of 0 below speak for the voice step
    // alone.
    asserts_.Clear();
    auto* voice = TeamVoiceBehavior::Allocate();
    voice->SetVoiceFile(KQString("radio_check.wav"));
    EXPECT_FALSE(Run(*voice)) << "never in the run that starts it";
    EXPECT_EQ(Reports("0"), 0u) << "no voice is played: a line says so, nothing asserts";
    const float start = voice->GetStartTime();
    EXPECT_GE(start, 0.0f);
    // 200 frames of 100 ms bring the clock to 20 s after the start, the edge of the wait. The
    // comparison is strict, so the step still holds here and ends one frame later, at 20.1 s.
    for (int i = 0; i < 200; ++i) Frame(100);
    ASSERT_NEAR(cover_behaviors::Now() - start, 20.0f, 1e-3f);
    EXPECT_FALSE(Run(*voice)) << "not at exactly 20 s";
    // The copy is taken at the 20 s edge and has not run yet. Had reading it back restarted the
    // wait, its first run one frame later would return false.
    TeamVoiceBehavior* read = ReadBack(*voice);
    EXPECT_EQ(read->GetStartTime(), start);
    EXPECT_EQ(read->GetVoiceFile(), "radio_check.wav");
    EXPECT_EQ(read->GetDuration(), 20.0f);
    Frame(100);
    EXPECT_TRUE(Run(*voice));
    EXPECT_TRUE(Run(*read)) << "the read-back one does not start again";
    EXPECT_EQ(Reports("0"), 0u);
    read->Release();
    voice->Release();
}

// --- animation

TEST_F(TeamEscortsTest, AnAnimationHoldsEveryAvailableMemberAndClearsEveryScriptOnceTheLeaderIsDone) {
    // The step watches the leader's motion to know when it is over, so Bravo needs one. The
    // leaderless team at the end of this test shows the other case: it completes in its first run.
    Bravo().SetFormationLeader(&Member(0));
    struct Case {
        const char* motion;
    } const cases[] = {{nullptr}, {"not_a_motion"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion ? c.motion : "default");
        Soldier(4).mDown = true;
        Soldier(4).GetAI().PushFront(DelayBehavior::Allocate());
        auto* animation = TeamAnimationBehavior::Allocate();
        // A null motion leaves the name untouched, so the first case covers the default set at
        // allocation.
        if (c.motion) animation->SetMotionName(KQString(c.motion));
        const std::string name = c.motion ? c.motion : "150_upright_throw_grenade_overhand";
        EXPECT_FALSE(Run(*animation)) << "never in the run that starts it";
        EXPECT_TRUE(Heard("Escort: playing motion " + name));
        for (std::uint32_t i = 0; i < 2; ++i) {
            ASSERT_EQ(Types(Member(i)), std::vector<std::int32_t>{kDelayBehaviorType});
            // The delay is far too long to run out by itself, so the members stay held until the
            // step clears their scripts.
            EXPECT_EQ(Head<DelayBehavior>(Member(i)).GetDelay(), 3153600000.0f);
        }
        TeamAnimationBehavior* read = ReadBack(*animation);
        EXPECT_EQ(read->GetMotionName(), name.c_str());
        EXPECT_TRUE(read->IsStarted());
        read->Release();
        EXPECT_TRUE(Run(*animation)) << "the leader plays no requested motion";
        EXPECT_TRUE(Heard("Escort: done playing motion " + name));
        // The loop covers three members, not two: the hand-out passed over the downed soldier, yet
        // the clearing at the end empties his script as well.
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(Types(Member(i)).empty()) << i;
        Soldier(4).mDown = false;
        animation->Release();
    }
    // Charlie has nobody to lead it.
    auto* leaderless = TeamAnimationBehavior::Allocate();
    // Run is bound to Bravo, so Charlie's step is executed directly.
    bool completed = false;
    Behavior* add = nullptr;
    leaderless->ExecuteFireTeam(&Team(2), completed, add);
    EXPECT_TRUE(completed);
    leaderless->Release();
}

// --- escort human

class EscortHumanTest : public TeamEscortsTest {
protected:
    // The base setup comes first because it makes the AI manager and the teams that the hostage is
    // added to.
    void SetUp() override {
        TeamEscortsTest::SetUp();
        // The hostage waits in Charlie, 10 m east of the team.
        Make(kHostage, kClass_Soldier, "hostage");
        ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 2, 0, "hostage", kHostage));
        Body(kHostage).SetPosition(KQVector3(20.0f, 13.0f, 0.0f));
        // Member 1 stands at (10, 13), which is also the mean of the three places, and the hostage
        // has the same y. The first catch-up point therefore lies straight along x from him.
        Bravo().SetFormationLeader(&Member(1));
        escort_ = TeamEscortHumanBehavior::Allocate();
        escort_->SetTargetID(kHostage);
    }
    // The escort never enters the team's script, so the fixture releases it, before the base
    // empties the teams. The pointer is still null if the setup stopped early.
    void TearDown() override {
        if (escort_) escort_->Release();
        TeamEscortsTest::TearDown();
    }
    CountingAI& Hostage() { return Soldier(kHostage); }
    TeamEscortHumanBehavior* escort_ = nullptr;
};

TEST_F(EscortHumanTest, TheTeamCatchesUpShortOfTheSoldierAndOnlyWhenHeHasMovedMoreThanTwoMetres) {
    // The soldier has asked to join but is not in the squad yet, which keeps the escort in its
    // catching-up part.
    Hostage().mJoinPending = true;
    EXPECT_FALSE(Run(*escort_));
    EXPECT_EQ(escort_->GetEscortState(), TeamEscortHumanBehavior::kWalk);
    EXPECT_TRUE(Heard("Escort: catching up with target hostage"));
    // The escort carries a script of its own, and the walk is a team move at its head rather than
    // an entry in Bravo's script.
    ASSERT_TRUE(escort_->IsTopBehavior(kTeamLocationBehaviorType));
    const KQVector3 first = static_cast<const TeamLocationBehavior*>(escort_->TopBehavior())->GetTeamLocation();
    // He stands at x 20 and the team at x 10, so stopping 0.7875 m short gives x 19.2125.
    EXPECT_NEAR(first.x, 20.0f - 0.7875f, 1e-4f) << "on the team's side (it stands at x 10)";
    EXPECT_NEAR(first.y, 13.0f, 1e-4f);
    // The walk is over: he is watched.
    escort_->Clear();
    EXPECT_FALSE(Run(*escort_));
    EXPECT_TRUE(Heard("Escort: We must be there, eh?"));
    EXPECT_EQ(escort_->GetEscortState(), TeamEscortHumanBehavior::kWatch);
    // 1.5 m from the last point: no new order.
    Body(kHostage).SetPosition(KQVector3(20.0f, 14.5f, 0.0f));
    EXPECT_FALSE(Run(*escort_));
    EXPECT_EQ(escort_->GetEscortState(), TeamEscortHumanBehavior::kWatch);
    EXPECT_TRUE(escort_->IsScriptEmpty());
    // 3 m from it: a new point, 0.7875 m short of him toward the team.
    Body(kHostage).SetPosition(KQVector3(20.0f, 16.0f, 0.0f));
    // Since the last run he has moved only 1.5 m, from y 14.5 to 16, but 3 m since the walk was
    // ordered. The new order shows that small moves add up against the last ordered point rather
    // than being forgotten at each run.
    EXPECT_FALSE(Run(*escort_));
    EXPECT_EQ(escort_->GetEscortState(), TeamEscortHumanBehavior::kWalk);
    const KQVector3 second = escort_->GetCatchUpPoint();
    const KQVector3 toTeam = Bravo().GetLocation() - KQVector3(20.0f, 16.0f, 0.0f);
    // The line to the team is now slanted, so the test checks the distance from him and, through
    // the positive dot product, the side, instead of fixed coordinates.
    EXPECT_NEAR(std::sqrt((second - KQVector3(20.0f, 16.0f, 0.0f)).LengthSquared()), 0.7875f, 1e-4f);
    EXPECT_GT((second - KQVector3(20.0f, 16.0f, 0.0f)).Dot(toTeam), 0.0f);
    TeamEscortHumanBehavior* read = ReadBack(*escort_);
    EXPECT_EQ(read->GetTargetID(), kHostage);
    EXPECT_EQ(read->GetEscortState(), TeamEscortHumanBehavior::kWalk);
    EXPECT_EQ(read->GetCatchUpPoint().y, second.y);
    EXPECT_TRUE(read->IsTopBehavior(kTeamLocationBehaviorType)) << "the own script travels with it";
    read->Release();
}

TEST_F(EscortHumanTest, AJoinInMidWalkStopsItThenWatchWalkBackAndReleaseSendEveryoneHome) {
    Hostage().mJoinPending = true;
    ASSERT_FALSE(Run(*escort_));
    ASSERT_FALSE(escort_->IsScriptEmpty());
    // The join happens while the walk is still in the escort's script. The next run is expected to
    // empty that script without waiting for arrival.
    Hostage().mJoined = true;
    Hostage().mJoinPending = false;
    EXPECT_FALSE(Run(*escort_));
    EXPECT_TRUE(escort_->IsScriptEmpty()) << "the walk stops at once";
    const TeamEscortHumanBehavior::EscortState states[] = {TeamEscortHumanBehavior::kWatch,
                                                          TeamEscortHumanBehavior::kWalkBack,
                                                          TeamEscortHumanBehavior::kRelease};
    // Nothing is left to walk, so each run moves on by exactly one state, and the run after
    // kRelease completes the escort.
    for (auto state : states) {
        EXPECT_FALSE(Run(*escort_));
        EXPECT_EQ(escort_->GetEscortState(), state);
    }
    EXPECT_TRUE(Heard("Escort: We must be back with alpha, eh?"));
    EXPECT_TRUE(Run(*escort_));
    EXPECT_EQ(Bravo().GetNumMembers(), 0u) << "all three sent home";
    // The player comes first and the three follow in id order. The hostage, 9, is not among them:
    // the release sends home the escorting team, not the escorted soldier.
    EXPECT_EQ(Members(0), (std::vector<std::uint32_t>{kPlayer, 2, 3, 4}));
}

TEST_F(EscortHumanTest, AMissingRemovedOrDeadSoldierEndsTheEscortAtOnceWithTheMembersSentHome) {
    struct Case {
        std::uint32_t target;
        bool removed;
        bool dead;
        std::string text;
    } const cases[] = {
        {77, false, false, "Escort Escort target not found. GameObjectID:  77"},
        {kHostage, true, false, "Escort Escort target not found. GameObjectID:  9"},
        {kHostage, false, true, "Escort Escorted AI died."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The end of each case moves the soldiers to Alpha, so the next pass has to take them back
        // into Bravo. In the first pass they are still there and nothing is moved.
        for (std::uint32_t id = 2; id <= 4; ++id)
            if (Soldier(id).GetFireTeam() != &Bravo()) {
                Team(0).RemoveHumanAI(&Soldier(id));
                Bravo().AddHumanAI(1, &Soldier(id));
            }
        ASSERT_EQ(Bravo().GetNumMembers(), 3u);
        auto* escort = TeamEscortHumanBehavior::Allocate();
        escort->SetTargetID(c.target);
        // Taken before the unbinding, so that the same body can be bound to the hostage's AI again
        // at the end of the pass.
        TestController& body = Body(kHostage);
        // Here "removed" means that the AI has lost its body while the object itself stays in the
        // world. The escort must report this just like an id that was never used.
        if (c.removed) Hostage().BindBody(nullptr);
        body.mDead = c.dead;
        EXPECT_TRUE(Run(*escort));
        EXPECT_TRUE(Heard(c.text));
        EXPECT_EQ(Bravo().GetNumMembers(), 0u);
        Hostage().BindBody(&body);
        body.mDead = false;
        escort->Release();
    }
}

}  // namespace
