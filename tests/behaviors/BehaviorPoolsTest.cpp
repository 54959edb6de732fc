// The 58 behaviour pools and their stream classes as the AI manager builds them from the
// behaviours' table: hand-out order, growth by a block that never moves what was handed out,
// the teardown's report of a pool that grew, the count of behaviours in use, the registered
// creators, and behaviours carried through an AI's stream form.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorFixture.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/CaptiveBehaviors.h"
#include "behaviors/SoldierBehaviors.h"
#include "behaviors/TeamRegroupBehavior.h"
#include "behaviors/TeamStateChange.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/VokStreamReader.h"

namespace {

using BehaviorPoolsTest = behavior_test::BehaviorPoolsFixture;

// Ten items fill the pool's single starting block, so the eleventh allocation is the one that has
// to add a block.
TEST_F(BehaviorPoolsTest, APoolHandsOutInBlockOrderThenGrowsByABlockThatNothingMoves) {
    EXPECT_EQ(Behavior::mInUse, inUseBefore_) << "the initialisers give back what they took";
    KQMemoryPool<DelayBehavior>* pool = DelayBehavior::GetPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->GetName(), "DelayBehavior");
    EXPECT_EQ(pool->GetNumberAllocatedBlocks(), 1u);
    // Noted before the pool grows, to be compared both with the first allocation and with the same
    // item's address after growth.
    DelayBehavior* first = &pool->GetFirstItem()->GetObject();
    std::vector<DelayBehavior*> taken;
    for (int i = 0; i < 10; ++i) taken.push_back(DelayBehavior::Allocate());
    EXPECT_EQ(taken[0], first) << "item 0 of block 0 first";
    EXPECT_EQ(pool->GetNumberAllocatedBlocks(), 1u);
    DelayBehavior* eleventh = DelayBehavior::Allocate();
    DelayBehavior* twelfth = DelayBehavior::Allocate();
    EXPECT_EQ(pool->GetNumberAllocatedBlocks(), 2u);
    // Byte pointers, because neighbours lie one pool Item apart and not one DelayBehavior apart.
    // The eleventh has the higher address, so the difference is positive.
    const auto* a = reinterpret_cast<const char*>(eleventh);
    const auto* b = reinterpret_cast<const char*>(twelfth);
    EXPECT_EQ(a - b, static_cast<std::ptrdiff_t>(sizeof(KQMemoryPool<DelayBehavior>::Item)))
        << "a new block is handed out from its last item down";
    EXPECT_EQ(&pool->GetFirstItem()->GetObject(), first) << "growing moves no object";
    EXPECT_EQ(Behavior::mInUse, inUseBefore_ + 12);
    for (DelayBehavior* d : taken) d->Release();
    eleventh->Release();
    twelfth->Release();
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);
}

// The free items work as a stack: a goes back first and b second, so b is handed out next and a
// after it.
TEST_F(BehaviorPoolsTest, TheLastReleasedIsTheNextHandedOutAndComesBackReset) {
    TeamStateChange* a = TeamStateChange::Allocate();
    TeamStateChange* b = TeamStateChange::Allocate();
    ASSERT_TRUE(a && b);
    a->SetChange(7, 1, 0);
    a->SetLocation(KQVector3(5.0f, 0.0f, 0.0f));
    a->PushFront(DelayBehavior::Allocate());
    // Three are a, b and the delay inside a. Releasing a takes two off the count and leaves b.
    EXPECT_EQ(Behavior::mInUse, inUseBefore_ + 3);
    a->Release();
    EXPECT_EQ(Behavior::mInUse, inUseBefore_ + 1) << "its sub-behaviour went back with it";
    b->Release();
    // The result is not kept, since it must equal b; b is then the pointer that gives it back at
    // the end.
    EXPECT_EQ(TeamStateChange::Allocate(), b);
    TeamStateChange* again = TeamStateChange::Allocate();
    EXPECT_EQ(again, a);
    // The sub-behaviour and the location of 5 set on a earlier must both be gone, or a reused
    // object would start with its former user's state.
    EXPECT_TRUE(again->IsScriptEmpty());
    EXPECT_EQ(again->GetNext(), nullptr);
    EXPECT_EQ(again->GetLocation().x, 0.0f);
    again->Release();
    b->Release();
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);
}

// The pool starts with 32 blocks of ten, room for 320, so taking 321 adds exactly one block.
TEST_F(BehaviorPoolsTest, OnlyAPoolThatGrewIsReportedAtTeardown) {
    std::vector<LocationBehavior*> taken;
    for (int i = 0; i < 321; ++i) taken.push_back(LocationBehavior::Allocate());
    EXPECT_EQ(LocationBehavior::GetPool()->GetNumberAllocatedBlocks(), 33u);
    for (LocationBehavior* l : taken) l->Release();
    // Emptied so that the comparison after the teardown covers the whole report: a line about
    // another pool would fail it as well.
    log_.Clear();
    TearDownPools();
    EXPECT_EQ(log_.Text(), "LocationBehavior grew from 32 to 33 blocks\n");
    EXPECT_EQ(LocationBehavior::GetPool(), nullptr);
    EXPECT_EQ(LocationBehavior::Allocate(), nullptr) << "no pool outside the manager's life";
    EXPECT_FALSE(Asserted("Behavior::mInUse == 0"));
}

TEST_F(BehaviorPoolsTest, BehavioursStillInUseAtTeardownAreReported) {
    // Left unreleased on purpose. The pointer must not be used once the pools are torn down.
    CaptiveBehavior* held = CaptiveBehavior::Allocate();
    ASSERT_NE(held, nullptr);
    TearDownPools();
    EXPECT_TRUE(Asserted("Behavior::mInUse == 0"));
    // The counter is static and outlives the manager, so the behaviour still counted here would
    // carry over into the tests that follow.
    Behavior::mInUse = inUseBefore_;
}

// Walks the table and makes one object of each class through the registry, comparing it with its
// row. The two sets drop duplicates, so sizes equal to the row count prove that no id and no type
// is used twice.
TEST_F(BehaviorPoolsTest, EveryClassIsRegisteredUnderItsOwnStreamClassID) {
    ASSERT_EQ(BehaviorClassTable::GetCount(), kNumBehaviorClasses);
    IKQClassUtils* registry = IKQClassUtils::Get();
    std::set<std::uint16_t> ids;
    std::set<std::int32_t> types;
    for (std::uint32_t i = 0; i < kNumBehaviorClasses; ++i) {
        const BehaviorClass* row = BehaviorClassTable::GetRow(i);
        ids.insert(row->mClassID);
        types.insert(row->mType);
        EXPECT_STREQ(VokAIMgr::GetBehaviorName(row->mType), row->mName) << "its pool recorded the name";
        // Taken anew for each row, so a creator that counted an object twice, or a release that
        // did not count down, shows at the class concerned.
        const std::uint16_t inUse = Behavior::mInUse;
        KQStreamable* made = registry->CreateObject(row->mClassID);
        ASSERT_NE(made, nullptr) << row->mName;
        EXPECT_EQ(Behavior::mInUse, inUse + 1) << "each creation counts one";
        auto* behavior = dynamic_cast<Behavior*>(made);
        ASSERT_NE(behavior, nullptr);
        EXPECT_EQ(behavior->GetClassID(), row->mClassID) << row->mName;
        EXPECT_EQ(behavior->Type(), row->mType);
        EXPECT_STREQ(behavior->GetName(), row->mName);
        behavior->Release();
        EXPECT_EQ(Behavior::mInUse, inUse);
    }
    EXPECT_EQ(ids.size(), kNumBehaviorClasses);
    EXPECT_EQ(types.size(), kNumBehaviorClasses);
    EXPECT_EQ(*ids.begin(), 75);
    EXPECT_EQ(*ids.rbegin(), 211);
    // 76 lies between the lowest id, 75, and the highest, 211, so the range has gaps and an id
    // within it need not have a creator.
    EXPECT_EQ(registry->CreateObject(76), nullptr) << "no behaviour has id 76";
    // The registration runs in its own order: the pools' order with the laze and the
    // line-of-sight classes the other way round.
    EXPECT_STREQ(BehaviorClassTable::GetRowInRegistrationOrder(0)->mName, "DelayBehavior");
    EXPECT_STREQ(BehaviorClassTable::GetRowInRegistrationOrder(16)->mName, "LazeTargetBehavior");
    EXPECT_STREQ(BehaviorClassTable::GetRow(16)->mName, "AcquireLOSBehavior");
    EXPECT_STREQ(BehaviorClassTable::GetRowInRegistrationOrder(57)->mName, "PlatoonSeekBehavior");
    // The valid types run from 0 to 57; these two lie just outside at either end.
    EXPECT_EQ(VokAIMgr::GetBehaviorName(58), nullptr);
    EXPECT_EQ(VokAIMgr::GetBehaviorName(-1), nullptr);
}

// The regroup behaviour sits between two others and has a delay inside it, so the stream has to
// carry successors, a sub-stack and fields of its own in one script.
TEST_F(BehaviorPoolsTest, AScriptTravelsWithItsBehavioursAndTheirData) {
    PlatoonAI written(0, 0);
    written.SetName("Pump Watch");
    TeamRegroupBehavior* regroup = TeamRegroupBehavior::Allocate();
    regroup->SetDestination(KQVector3(1.5f, -2.0f, 3.0f));
    regroup->SetMergeEE(2);
    regroup->SetMergeTo(1);
    regroup->PushFront(DelayBehavior::Allocate());
    written.PushBack(TeamStateChange::Allocate());
    written.PushBack(regroup);
    written.PushBack(CaptiveBehavior::Allocate());
    const std::string form = Written(written);
    // Taken while the written script is still alive, so the difference after the read counts the
    // newly made objects alone.
    const std::uint16_t inUse = Behavior::mInUse;

    PlatoonAI read(0, 0);
    std::istringstream in(form);
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(Behavior::mInUse, inUse + 4) << "three behaviours and one sub-behaviour, from their pools";
    ASSERT_EQ(read.GetNumBehaviors(), 3u);
    const Behavior* second = read.TopBehavior()->GetNext();
    ASSERT_EQ(second->GetClassID(), 211);
    // The cast relies on the class id asserted just before.
    const auto* back = static_cast<const TeamRegroupBehavior*>(second);
    EXPECT_EQ(back->GetDestination().y, -2.0f);
    EXPECT_EQ(back->GetMergeEE(), 2);
    EXPECT_EQ(back->GetMergeTo(), 1);
    ASSERT_FALSE(back->IsScriptEmpty());
    EXPECT_EQ(back->TopBehavior()->Type(), kDelayBehaviorType);
    EXPECT_TRUE(read.IsTopBehavior(kTeamStateChangeType));
    EXPECT_TRUE(read.ContainsBehavior(kCaptiveBehaviorType));
    // Writing the copy again and comparing the bytes also covers written fields that are not
    // checked one by one.
    EXPECT_EQ(Written(read), form);
    // Appending needs the last element, so this shows that the read set up the tail as well as the
    // links.
    read.PushBack(HostageBehavior::Allocate());
    EXPECT_EQ(read.GetNumBehaviors(), 4u) << "the tail was found";

    // An AI destroyed with its behaviours gives them all back, without a report.
    asserts_.Clear();
    // Nine above the starting count: four objects of the written script, four read back and the
    // hostage behaviour.
    const std::uint16_t full = Behavior::mInUse;
    {
        PlatoonAI doomed(0, 1);
        doomed.PushFront(DelayBehavior::Allocate());
        doomed.PushFront(DelayBehavior::Allocate());
        doomed.PushFront(LocationBehavior::Allocate());
        EXPECT_EQ(Behavior::mInUse, full + 3);
    }
    EXPECT_EQ(Behavior::mInUse, full);
    EXPECT_EQ(asserts_.Count(), 0u);
    // Both scripts are cleared by hand because their destructors would run only after the final
    // count is checked.
    read.Clear();
    written.Clear();
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);
}

TEST_F(BehaviorPoolsTest, AScriptOfOtherClassesOrCutShortIsRefusedWithNothingLeftOut) {
    PlatoonAI written(0, 0);
    TeamRegroupBehavior* regroup = TeamRegroupBehavior::Allocate();
    regroup->PushFront(DelayBehavior::Allocate());
    written.PushBack(regroup);
    written.PushBack(TeamStateChange::Allocate());
    const std::string form = Written(written);
    written.Clear();
    // Tries each proper prefix, from no bytes up to one byte short, so the data ends once at each
    // possible place, inside ids, stacks and fields alike.
    for (std::size_t cut = 0; cut < form.size(); ++cut) {
        std::istringstream in(form.substr(0, cut));
        VokStreamReader reader(in, "test");
        {
            // A refused AI is let go by whoever read it.
            PlatoonAI read(0, 0);
            EXPECT_FALSE(read.Read(reader)) << "cut at " << cut;
        }
        EXPECT_EQ(Behavior::mInUse, inUseBefore_) << "cut at " << cut << ": every object made went back";
    }
    // The name, then an engine class that is no behaviour where the script's head goes.
    std::string other(4, '\0');
    // The lengths are given explicitly because a string built from a plain literal would stop at
    // the zero byte.
    other += std::string("\x09\x00", 2) + std::string(4, '\0');
    std::istringstream in(other);
    VokStreamReader reader(in, "test");
    PlatoonAI read(0, 0);
    EXPECT_FALSE(read.Read(reader));
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);

    // A chain nested deeper than a script may be is refused, not followed.
    std::string deep(4, '\0');
    // The loop includes its limit and so writes one id more than the permitted depth. An id where
    // an empty stack's zero could stand opens one more level.
    for (std::uint32_t i = 0; i <= KQScript::kMaxReadDepth; ++i) deep += std::string("\x57\x00", 2);  // DelayBehavior
    std::istringstream deepIn(deep);
    VokStreamReader deepReader(deepIn, "test");
    PlatoonAI tooDeep(0, 0);
    EXPECT_FALSE(tooDeep.Read(deepReader));
    EXPECT_EQ(Behavior::mInUse, inUseBefore_);
}

}  // namespace
