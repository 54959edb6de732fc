// The behaviour stack and the behaviour base: Execute on an AI of each kind (what runs, what
// is popped and pushed, when a finished movement leg hands the frame on), the stack-change
// records the debugging tool reads, the location record, the queries a behaviour answers
// itself or hands to its current sub-behaviour, what a class not built yet does when run,
// and stream reads that go too long or too deep.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ai/AI.h"
#include "ai/PlatoonAI.h"
#include "behaviors/BehaviorFixture.h"
#include "behaviors/BehaviorTraits.h"
#include "behaviors/SoldierBehaviors.h"
#include "behaviors/TeamBehaviors.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/VokStreamReader.h"
#include "support/DruvoCapture.h"

namespace {

using tavrin::test::DruvoCapture;
using Record = std::vector<std::uint8_t>;

// With kNone the AI answers no to all three questions about its kind, which is how Execute's
// refusal is reached.
enum class Kind { kHuman, kVehicle, kFireTeam, kNone };

// An AI that is nothing but a stack with a chosen kind. Update does nothing, so behaviours run
// only when a test calls Execute or a behaviour directly. The owner id 77 is there to be found
// again in the records sent.
class KindAI : public AI {
public:
    explicit KindAI(Kind kind) : mKind(kind) { SetOwnerID(77); }
    void Update() override {}
    bool IsHumanAI() const override { return mKind == Kind::kHuman; }
    bool IsVehicleAI() const override { return mKind == Kind::kVehicle; }
    bool IsFireTeamAI() const override { return mKind == Kind::kFireTeam; }
    Kind mKind;
};

// A behaviour that notes each run, completes when told to and hands back the behaviour it
// was given once.
class Step : public Behavior {
public:
    // The type decides how Execute treats the step: with kLocationBehaviorType it counts as a
    // movement leg, which may hand the frame on when it completes. The string belongs to the test,
    // must outlive the step and is shared by several steps, so its letters show the order of the
    // runs.
    Step(std::string* ran, char name, std::int32_t type = kDelayBehaviorType, bool completes = false)
        : mRan(ran), mName(name), mType(type), mCompletes(completes) {}
    const char* GetName() const override { return "Step"; }
    std::int32_t Type() const override { return mType; }
    std::uint16_t GetClassID() const override { return 0; }
    // The three kinds lead to the same Run, so one table of expected letters serves them all.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override { Run(completed, addElement); }
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override { Run(completed, addElement); }
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override { Run(completed, addElement); }
    Behavior* mHandBack = nullptr;

private:
    void Run(bool& completed, Behavior*& addElement) {
        *mRan += mName;
        completed = mCompletes;
        addElement = mHandBack;
        // Handed over once only. A step that stays on the stack would otherwise offer the same
        // object again while it is already linked there.
        mHandBack = nullptr;
    }
    std::string* mRan;
    char mName;
    std::int32_t mType;
    bool mCompletes;
};

// The pools are needed although Step objects do not come from them: several tests allocate real
// behaviours, which takes a living manager.
class BehaviorStackTest : public behavior_test::BehaviorPoolsFixture {};

// Calls Execute twice per case: the first call shows what runs and what stays, the second which
// behaviour is the head by then.
TEST_F(BehaviorStackTest, ExecuteRunsOneHeadUnlessAFinishedLegHandsTheFrameOn) {
    struct Case {
        const char* what;
        // Each step: name, LocationBehavior or not, completes; the first hands back 'X' when
        // handBack is set.
        std::vector<std::tuple<char, bool, bool>> steps;
        bool handBack;
        const char* ranFirst;
        const char* ranSecond;
        std::uint32_t leftAfterFirst;
    };
    // In the third case A is a leg that completes: it is popped, X goes in front of B and runs in
    // the same call, giving "AX" with X and B left. In the second case A is no leg, so X waits for
    // the next call. In the last one A does not finish, so it keeps the head and runs again.
    const Case cases[] = {
        {"empty", {}, false, "", "", 0},
        {"completes with a successor", {{'A', false, true}, {'B', false, false}}, true, "A", "X", 2},
        {"a completed leg runs the successor now", {{'A', true, true}, {'B', false, false}}, true, "AX", "X", 2},
        {"not complete, hands one back", {{'A', false, false}}, true, "A", "X", 2},
        {"chained legs in one call", {{'A', true, true}, {'B', true, true}, {'C', false, false}}, false, "ABC", "C", 1},
        {"a leg that does not finish holds the frame", {{'A', true, false}, {'B', false, true}}, false, "A", "A", 2},
    };
    for (Kind kind : {Kind::kHuman, Kind::kVehicle, Kind::kFireTeam}) {
        for (const Case& c : cases) {
            std::string ran;
            std::vector<Step> steps;
            steps.reserve(c.steps.size());
            for (auto [name, leg, completes] : c.steps)
                steps.emplace_back(&ran, name, leg ? kLocationBehaviorType : kDelayBehaviorType, completes);
            Step extra(&ran, 'X');
            KindAI ai(kind);
            // The stack holds pointers into the vector, which therefore must not grow from here
            // on.
            for (Step& s : steps) ai.PushBack(&s);
            // Needs at least one step, so the empty case has to keep handBack false.
            if (c.handBack) steps[0].mHandBack = &extra;
            ai.Execute(&ai);
            EXPECT_EQ(ran, c.ranFirst) << c.what;
            EXPECT_EQ(ai.GetNumBehaviors(), c.leftAfterFirst) << c.what;
            ran.clear();
            ai.Execute(&ai);
            EXPECT_EQ(ran, c.ranSecond) << c.what;
            // Unlinks the steps before the vector and the extra step, all locals of this pass, are
            // destroyed.
            ai.Clear();
        }
    }
    // Checked before the AI of no kind runs, since that one is meant to assert.
    EXPECT_EQ(asserts_.Count(), 0u);

    std::string ran;
    Step a(&ran, 'A', kDelayBehaviorType, true);
    KindAI none(Kind::kNone);
    none.PushFront(&a);
    none.Execute(&none);
    EXPECT_TRUE(Asserted("false")) << "an AI of no known kind";
    EXPECT_EQ(ran, "");
    EXPECT_EQ(none.TopBehavior(), &a) << "the stack stays as it was";
    none.Clear();
}

// First clears a stack that has stacks inside it, then makes a series of single changes and
// compares the records with what each change should have sent.
TEST_F(BehaviorStackTest, EveryChangeOfAStackSendsItsRecord) {
    DruvoCapture link;
    std::string ran;
    Step a(&ran, 'A'), b(&ran, 'B'), c(&ran, 'C'), sub(&ran, 'S'), subsub(&ran, 'T');
    KindAI ai(Kind::kHuman);
    ai.PushBack(&a);
    ai.PushBack(&c);
    sub.PushFront(&subsub);
    c.PushFront(&sub);
    // Drops the records sent while the stacks were being built.
    link.Clear();
    ai.Clear();
    const std::vector<Record> clear = link.Records();
    ASSERT_EQ(clear.size(), 1u) << "the clear of the outer stack alone, not of the sub-stacks it released";
    EXPECT_EQ(DruvoCapture::S32(clear[0], 16), KQScript::kOpClear);
    EXPECT_EQ(DruvoCapture::U32(clear[0], 24), a.GetSerialNumber()) << "about the head";
    EXPECT_TRUE(c.IsScriptEmpty() && sub.IsScriptEmpty());

    // Push back on an empty stack, pop the only one, push back, push front, push back,
    // remove at 1, remove at 0 (a pop).
    link.Clear();
    KindAI again(Kind::kVehicle);
    // Set before the first push, because a pushed behaviour takes over the owner's id, as checked
    // further down for a.
    again.SetOwnerID(4242);
    again.PushBack(&a);
    again.PopFront();
    again.PushBack(&b);
    again.PushFront(&a);
    again.PushBack(&c);
    // The stack is a, b, c at this point. Taking out position 1 removes b, then position 0 removes
    // a as a pop, and c is left as both head and tail.
    again.RemoveAt(1);
    again.RemoveAt(0);
    std::vector<Record> records = link.Records();
    ASSERT_EQ(records.size(), 7u);
    // Code 1 is a push to the front, 2 a push to the back, 3 a pop and 5 a removal from further
    // down. Removing at 0 therefore shows as 3.
    const std::int32_t ops[] = {2, 3, 2, 1, 2, 5, 3};
    const Step* whom[] = {&a, &a, &b, &a, &c, &b, &a};
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        // Asserted first, because the fields read below reach up to the last four bytes, at offset
        // 28.
        ASSERT_EQ(r.size(), 32u);
        EXPECT_EQ(DruvoCapture::U32(r, 4), KQScript::kChangeRecordType);
        EXPECT_EQ(DruvoCapture::S32(r, 8), 4242) << "the script's owner";
        EXPECT_EQ(DruvoCapture::U32(r, 12), again.GetSerialNumber());
        EXPECT_EQ(DruvoCapture::S32(r, 16), ops[i]) << i;
        EXPECT_EQ(DruvoCapture::S32(r, 20), kDelayBehaviorType);
        EXPECT_EQ(DruvoCapture::U32(r, 24), whom[i]->GetSerialNumber()) << i;
        // The last field holds the position for a removal by index and -1 for the other changes.
        EXPECT_EQ(DruvoCapture::S32(r, 28), ops[i] == 5 ? 1 : -1) << i;
    }
    EXPECT_EQ(a.GetOwnerID(), 4242) << "a pushed behaviour takes the owner's id";
    EXPECT_EQ(again.TopBehavior(), &c);
    link.Clear();
    // One element is left, so index 1 is past the end: it asserts, sends nothing and leaves the
    // stack alone.
    again.RemoveAt(1);
    EXPECT_TRUE(Asserted("behavior")) << "past the end";
    EXPECT_TRUE(link.Records().empty());
    EXPECT_EQ(again.GetNumBehaviors(), 1u);
    again.PushBack(&b);
    EXPECT_EQ(again.GetNumBehaviors(), 2u) << "the tail stayed right";
    again.Clear();
}

// The distance is measured from the stored location, here still the origin. A move that is too
// small is not stored either, so small steps are compared with the same old point until one
// exceeds 2 units.
TEST_F(BehaviorStackTest, ALocationMoreThanTwoUnitsAwayIsSentThenStored) {
    DruvoCapture link;
    DelayBehavior* delay = DelayBehavior::Allocate();
    KindAI ai(Kind::kFireTeam);
    ai.PushFront(delay);
    link.Clear();
    // This point is about 1.73 units from the origin and the next exactly 2, which is not yet more
    // than 2.
    delay->SetLocation(KQVector3(1.0f, 1.0f, 1.0f));
    delay->SetLocation(KQVector3(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(link.Records().empty()) << "within and at exactly 2 units";
    EXPECT_EQ(delay->GetLocation().x, 0.0f);
    delay->SetLocation(KQVector3(0.0f, 2.01f, 0.0f));
    const std::vector<Record> sent = link.Records();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 32u);
    EXPECT_EQ(DruvoCapture::U32(sent[0], 4), KQScript::kLocationRecordType);
    EXPECT_EQ(DruvoCapture::S32(sent[0], 8), 77);
    EXPECT_EQ(DruvoCapture::S32(sent[0], 12), kDelayBehaviorType);
    EXPECT_EQ(DruvoCapture::U32(sent[0], 16), delay->GetSerialNumber());
    // The location's y value, the one that took the move over the limit.
    EXPECT_EQ(DruvoCapture::Float(sent[0], 24), 2.01f);
    EXPECT_EQ(delay->GetLocation().y, 2.01f);
    ai.Clear();
}

// Makes one object per row of the table and checks it three ways: its answers without a
// sub-behaviour, its run for each kind of AI, and its reaction to the two platoon calls. Expected
// values come from the traits table and the list of exceptions, so a class whose behaviour changes
// needs its entry there changed too.
TEST_F(BehaviorStackTest, EveryClassAnswersItsQueriesAndRunsForItsKindsUntilBuilt) {
    // The answers of a behaviour without sub-behaviours, bit per query, for the classes that
    // answer any differently from the base.
    struct Own {
        std::int32_t type;
        // The queries whose answer is the opposite of the base's, in either direction.
        std::uint32_t flipped;
    };
    const Own own[] = {
        {kDelayBehaviorType, kQueryIsStationary},
        {kLocationBehaviorType, kQueryCanShootWhileMoving | kQueryIsBusy | kQueryIsEnRoute | kQueryChecksTeammatesInLine | kQueryAllowsClamber},
        {kRunForCoverBehaviorType, kQueryCanCheckSix | kQueryAllowsStanceChange | kQueryIsRunningForCover},
        {kRunFromExplosionBehaviorType, kQueryCanCheckSix | kQueryAllowsStanceChange},
        {kScatterBehaviorType, kQueryAllowsEngagement},
        {kManStationaryGunBehaviorType, kQueryCanCheckSix | kQueryIsBusy},
        {kVehicleEngageThreatBehaviorType, kQueryControlsFiring},
        {kTeamEngagementBehaviorType, kQueryAllowsEngagement | kQueryIsInterruptedByHold},
        {kTeamPathBehaviorType, kQueryIsPatrolling | kQueryIsOnRoute},
        {kTeamHoldBehaviorType, kQueryAllowsHold},
        {kCaptiveBehaviorType, kQueryCanCheckSix | kQueryIsEscortedOrRiding},
    };
    // The base's answers without a sub-behaviour: true for these, false for the rest.
    const std::uint32_t baseTrue = kQueryAllowsEngagement | kQueryAllowsHold | kQueryCanCheckSix | kQueryAllowsStanceChange;
    IKQClassUtils* registry = IKQClassUtils::Get();
    std::uint32_t checked = 0;
    for (std::uint32_t i = 0; i < kNumBehaviorClasses; ++i) {
        const BehaviorClass* row = BehaviorTable::GetRows() + i;
        auto* b = dynamic_cast<Behavior*>(registry->CreateObject(row->mClassID));
        ASSERT_NE(b, nullptr) << row->mName;
        EXPECT_EQ(b->Type(), row->mType);
        EXPECT_STREQ(b->GetName(), row->mName);
        // The order here must be that of the query bits, since the position becomes the bit:
        // IsPatrolling is third, so a yes sets bit 2, value 4.
        const bool answers[] = {b->AllowsEngagement(), b->AllowsHold(), b->IsPatrolling(), b->IsInterruptedByHold(),
                                b->IsOnRoute(), b->CanCheckSix(), b->AllowsStanceChange(), b->IsStationary(),
                                b->CanShootWhileMoving(), b->IsBusy(), b->IsEnRoute(), b->IsEscortedOrRiding(),
                                b->ChecksTeammatesInLine(), b->ControlsFiring(), b->ControlsStance(),
                                b->AllowsClamber(), b->IsRunningForCover()};
        std::uint32_t got = 0;
        for (std::uint32_t q = 0; q < std::size(answers); ++q) got |= answers[q] ? 1u << q : 0u;
        // The traits are indexed by type, not by the row number i. The complement masks out the
        // queries the class answers itself.
        const std::uint32_t left = ~kBehaviorTraits[row->mType].mOwnQueries;
        EXPECT_EQ(got & left, baseTrue & left) << row->mName << ": the queries it leaves to the base";
        for (const Own& o : own)
            if (o.type == row->mType) {
                // The exclusive or turns the base's answer round for the listed bits. RunForCover
                // thus loses its yes on checking six and on stance change and gains one on running
                // for cover.
                EXPECT_EQ(got, baseTrue ^ o.flipped) << row->mName;
                ++checked;
            }

        // Run for each kind: its own kinds do nothing and do not finish; others assert.
        const std::uint8_t runsFor = kBehaviorTraits[row->mType].mRunsFor;
        for (Kind kind : {Kind::kHuman, Kind::kVehicle, Kind::kFireTeam}) {
            const std::uint8_t bit = kind == Kind::kHuman ? kRunsForHuman : kind == Kind::kVehicle ? kRunsForVehicle : kRunsForFireTeam;
            // A new AI, cleared flags and an emptied assert list for each kind, so that nothing
            // from the previous run counts for this one.
            KindAI ai(kind);
            bool completed = false;
            Behavior* add = nullptr;
            asserts_.Clear();
            if (kind == Kind::kHuman) b->ExecuteHuman(&ai, completed, add);
            else if (kind == Kind::kVehicle) b->ExecuteVehicle(&ai, completed, add);
            else b->ExecuteFireTeam(&ai, completed, add);
            // Built with nothing to do, these finish at once.
            if (row->mType == kTeamStateChangeType || row->mType == kDelayBehaviorType || row->mType == kTeamPathBehaviorType ||
                row->mType == kAttackVehicleBehaviorType)
                continue;
            // The vehicle's one-frame steps finish on a vehicle level that is no vehicle AI.
            const bool vehicleStep = row->mType == kVehicleStateChangeType || row->mType == kHelicopterLandBehaviorType ||
                                     row->mType == kVehicleUnloadBehaviorType;
            // Only the vehicle run is settled here. For the other kinds these steps go on to the
            // general checks below.
            if (vehicleStep && kind == Kind::kVehicle) {
                EXPECT_TRUE(completed) << row->mName;
                continue;
            }
            EXPECT_FALSE(completed) << row->mName;
            EXPECT_EQ(add, nullptr);
            // An assert is expected exactly when the kind's bit is absent from the traits.
            EXPECT_EQ(Asserted("false"), !(runsFor & bit)) << row->mName;
        }
        // Emptied again, because the platoon check below looks for the same "false" condition that
        // a run may just have raised.
        asserts_.Clear();
        b->OnFireTeamRespawned(nullptr);
        // A seek without a target has nothing left to seek.
        EXPECT_EQ(b->IsOrderCompleted(), row->mType == kPlatoonSeekBehaviorType) << row->mName;
        EXPECT_EQ(Asserted("false"), !(runsFor & kRunsForPlatoon)) << row->mName << ": platoon orders answer";
        b->Release();

        Behavior* byType = BehaviorClassTable::AllocateByType(row->mType);
        ASSERT_NE(byType, nullptr) << row->mName;
        EXPECT_EQ(byType->GetClassID(), row->mClassID) << "taken by type from the same pool";
        byType->Release();
    }
    // The first number past the valid types and the one before them must give null.
    EXPECT_EQ(BehaviorClassTable::AllocateByType(kNumBehaviorTypes), nullptr);
    EXPECT_EQ(BehaviorClassTable::AllocateByType(-1), nullptr);
    // Fails if an entry of the exceptions list matched no row, which the loop itself would pass
    // over in silence.
    EXPECT_EQ(checked, std::size(own));
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);
}

// A query the class does not answer goes to the head of its own stack. Each push to the front
// therefore changes the answers, while those of the class itself stay.
TEST_F(BehaviorStackTest, TheSoldierQueriesAreTheCurrentSubBehavioursUnlessTheClassAnswers) {
    TeamPathBehavior* path = TeamPathBehavior::Allocate();
    EXPECT_FALSE(path->IsBusy());
    EXPECT_TRUE(path->CanCheckSix());
    path->PushFront(LocationBehavior::Allocate());
    EXPECT_TRUE(path->IsBusy()) << "its location leg answers";
    EXPECT_TRUE(path->AllowsClamber());
    EXPECT_TRUE(path->IsPatrolling()) << "its own answer";
    // Now the head, it refuses the six check. It also hides the location leg below it, so the path
    // no longer counts as busy.
    path->PushFront(RunForCoverBehavior::Allocate());
    EXPECT_FALSE(path->CanCheckSix()) << "the head of its stack answers, not the one below";
    EXPECT_TRUE(path->IsRunningForCover());
    EXPECT_FALSE(path->IsBusy());
    ManStationaryGunBehavior* gun = ManStationaryGunBehavior::Allocate();
    gun->PushFront(EngageThreatBehavior::Allocate());
    EXPECT_FALSE(gun->ControlsFiring()) << "the class's own answer stands over its sub-behaviour's";
    EXPECT_TRUE(gun->ControlsStance());
    const std::uint16_t inUse = Behavior::mInUse;
    path->Release();
    gun->Release();
    // The path with its location and cover behaviours, and the gun with its engage behaviour, make
    // five.
    EXPECT_EQ(Behavior::mInUse, inUse - 5) << "each went back with its sub-behaviours";
}

// A DelayBehavior's own fields: its delay and end time.
void DelayFields(std::ostream& out) {
    VokPut<float>(out, 0.0f);
    VokPut<float>(out, -1.0f);
}

// A DelayBehavior's stream form: its class id, its own stack (empty), then what follows it,
// then its fields.
std::string DelayChain(std::uint32_t count) {
    // For a count of 2 the form is the empty name, then id, 0, id, 0, then a closing 0 and two
    // sets of fields: 4 + 8 + 2 + 16 = 30 bytes. A link's fields come after its successor, so the
    // last link's fields are first in line.
    std::ostringstream out;
    std::string name(4, '\0');
    out << name;
    for (std::uint32_t i = 0; i < count; ++i) {
        VokPut<std::uint16_t>(out, DelayBehavior::kClassID);
        // Zero in place of a class id means an empty stack, here the link's own.
        VokPut<std::uint16_t>(out, 0);
    }
    // Ends the chain: the last link has no successor.
    VokPut<std::uint16_t>(out, 0);
    for (std::uint32_t i = 0; i < count; ++i) DelayFields(out);
    return out.str();
}

// A DelayBehavior holding another in its own stack, depth levels down.
std::string DelayNest(std::uint32_t depth) {
    // For a depth of 2 this gives the empty name, id, id, 0, then a 0 and fields for the inner one
    // and a 0 and fields for the outer. An id directly after another is the head of that one's own
    // stack, and the levels close from the inside out.
    std::ostringstream out;
    out << std::string(4, '\0');
    for (std::uint32_t i = 0; i < depth; ++i) VokPut<std::uint16_t>(out, DelayBehavior::kClassID);
    VokPut<std::uint16_t>(out, 0);  // the deepest one's empty stack
    for (std::uint32_t i = 0; i < depth; ++i) {
        VokPut<std::uint16_t>(out, 0);  // no successor
        DelayFields(out);
    }
    return out.str();
}

// Puts each limit between two cases: 9999 links are read and 10000 refused, 16 levels are read and
// 17 refused.
TEST_F(BehaviorStackTest, AReadChainOrNestThatGoesTooFarIsRefusedWithEverythingGivenBack) {
    struct Case {
        const char* what;
        std::string form;
        bool reads;
        // Counts the outer stack alone, so a nest of 16 is one behaviour. After a refusal it is 0:
        // the behaviour already on the stack is gone too.
        std::uint32_t behaviors;
    };
    const Case cases[] = {
        {"9999 links", DelayChain(9999), true, 9999},
        {"10000 links", DelayChain(10000), false, 0},
        {"16 deep", DelayNest(16), true, 1},
        {"17 deep", DelayNest(17), false, 0},
    };
    for (const Case& c : cases) {
        log_.Clear();
        asserts_.Clear();
        KindAI read(Kind::kFireTeam);
        read.PushFront(DelayBehavior::Allocate());  // what a second read replaces
        std::istringstream in(c.form);
        VokStreamReader reader(in, "test");
        EXPECT_EQ(read.Read(reader), c.reads) << c.what;
        EXPECT_EQ(read.GetNumBehaviors(), c.behaviors) << c.what;
        const bool tooMany = log_.Text().find("whoa, Nellie, we found 10000 scripts.  that's GOTTA be too many") != std::string::npos;
        // The comparison goes through std::string, as two plain character pointers would be
        // compared by address.
        EXPECT_EQ(tooMany, c.what == std::string("10000 links")) << c.what;
        if (tooMany) {
            EXPECT_EQ(asserts_.Conditions(), std::vector<std::string>{"false"});
        }
        read.Clear();
        EXPECT_EQ(Behavior::mInUse, inUseBefore_) << c.what;
    }
}

// The source has a sub-behaviour, a successor and an owner, so the copy could pick up any of its
// links. Sharing them would let two objects give back the same sub-behaviour.
TEST_F(BehaviorStackTest, ACopyTakesTheOwnFieldsOnly) {
    DelayBehavior* a = DelayBehavior::Allocate();
    a->SetLocation(KQVector3(9.0f, 0.0f, 0.0f));
    a->PushFront(DelayBehavior::Allocate());
    KindAI ai(Kind::kHuman);
    ai.PushBack(a);
    ai.PushBack(DelayBehavior::Allocate());
    DelayBehavior* b = DelayBehavior::Allocate();
    *b = *a;
    EXPECT_EQ(b->GetLocation().x, 9.0f);
    EXPECT_TRUE(b->IsScriptEmpty());
    EXPECT_EQ(b->GetNext(), nullptr);
    EXPECT_NE(b->GetSerialNumber(), a->GetSerialNumber());
    // The copy is on no stack and has to be released by itself; the clear that follows gives back
    // a, its sub-behaviour and its successor.
    b->Release();
    ai.Clear();
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);
}

}  // namespace
