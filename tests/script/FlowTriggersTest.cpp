// The timer, game-flow, loop and call triggers: script timers by id, the one-shot Startup and
// PreAction blocks, loop bodies bound to their member values, and called blocks.
#include <bit>
#include <new>
#include <set>
#include <thread>

#include "frame/startup/VokStartup.h"
#include "script/ScriptFixture.h"
#include "support/AssertRecorder.h"

namespace script_test {
namespace {

constexpr std::uint32_t kLoopActors = 34;
constexpr std::int32_t kTimerStart = 0;
constexpr std::int32_t kBlockRepeatOn = 13;
constexpr std::int32_t kCallResponse = 107;

Op PushFloat(float value) { return {VokScriptMgr::kOp_PushFloat, std::bit_cast<std::int32_t>(value)}; }

// Queues a run of the loop block with its member value, as the loop responses do.
void QueueLoopRun(VokScriptMgr& scripts, std::int32_t value) {
    VokScriptMgr::Block* block = nullptr;
    for (KQListIter<VokScriptMgr::Block*> it = scripts.GetBlocks().Begin(); !it.AtEnd(); ++it)
        if ((*it)->triggerType == kLoopActors) block = *it;
    ASSERT_NE(block, nullptr);
    VokScriptMgr::TrigLoopActors::Get().PushValue(value);
    ++block->pendingCount;
    scripts.GetPendingBlocks().AddTail(block);
}

TEST_F(ScriptTest, AScriptTimerFiresTimerExpiredForItsIdAndANegativeIdGoesToTheOwnTimers) {
    Arm(ScriptBytes()
            .Block(-1, kStartup, {}, {Push(3), PushFloat(1.5f), Respond(kTimerStart), Push(-3), PushFloat(0.25f), Respond(kTimerStart)})
            .Block(-1, kTimerExpired, {3}, Records(3))
            .Block(-1, kTimerExpired, {-3}, Records(-3)));
    for (int i = 0; i < 20; ++i) scripts_->Step(0.1f);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{3});
}

TEST_F(ScriptTest, ATimeElapsedBlockKeptArmedRunsEveryPeriodFromTheUpdateOfItsRun) {
    ASSERT_TRUE(Load(ScriptBytes().Block(7, kTimeElapsed, {std::bit_cast<std::int32_t>(5.0f)},
                                         Join(Records(1), {Respond(kBlockRepeatOn)}))));
    scripts_->EnableBlocks(7);
    std::vector<int> runs;
    for (int second = 1; second <= 16; ++second) {
        const std::size_t before = Recorded().size();
        scripts_->Step(1.0f);
        if (Recorded().size() > before) runs.push_back(second);
    }
    EXPECT_EQ(runs, (std::vector<int>{5, 10, 15}));
    scripts_->DisableBlocks(7);
    EXPECT_EQ(scripts_->GetTimers().Size(), 1u) << "its timer went with the disarm";
    scripts_->EnableBlocks(7);
    EXPECT_EQ(scripts_->GetTimers().Size(), 2u);
    EXPECT_NE(scripts_->GetTimers()[1].id, -1) << "arming it again makes a timer with a new id";
}

TEST_F(ScriptTest, StartupIgnoresADisarmAndPreActionRunsAreDoneBeforeItReturns) {
    Arm(ScriptBytes()
            .Block(-1, kPreAction, {}, Join(Records(1), {Push(5), Respond(kCallResponse)}))
            .Block(5, kCall, {}, Records(5))
            .Block(9, kStartup, {}, Records(9)));
    scripts_->EnableBlocks(9);
    scripts_->DisableBlocks(9);
    scripts_->FirePreAction();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 5})) << "the called block ran inside FirePreAction";
    scripts_->Step(0.1f);
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 5, 9}));
}

// The trigger table holds one object per trigger class, made on first use: a second mission's
// script manager finds the same 73, holding none of the first mission's blocks.
TEST_F(ScriptTest, EachTriggerIsMadeOnceAndTheNextMissionFindsItWithoutTheLastOnesBlocks) {
    const auto timerScript = [](std::int32_t id) {
        return ScriptBytes()
            .Block(-1, kStartup, {}, {Push(id), PushFloat(1.5f), Respond(kTimerStart)})
            .Block(-1, kTimerExpired, {id}, Records(id));
    };
    Arm(timerScript(3));
    EXPECT_EQ(scripts_->GetTrigger(kTimerExpired)->GetArmedCount(), 1);
    VokScriptMgr::TriggerBase* first[kScriptTriggerTypeCount] = {};
    std::set<const VokScriptMgr::TriggerBase*> distinct;
    for (std::uint32_t type = 0; type < kScriptTriggerTypeCount; ++type) {
        first[type] = scripts_->GetTrigger(type);
        if (first[type]) distinct.insert(first[type]);
    }
    EXPECT_EQ(distinct.size(), 73u);

    delete scripts_;
    scripts_ = VokScriptMgr::Create();
    ASSERT_EQ(scripts_->Initialize(), 0);
    for (std::uint32_t type = 0; type < kScriptTriggerTypeCount; ++type)
        EXPECT_EQ(scripts_->GetTrigger(type), first[type]) << "trigger type " << type;
    EXPECT_EQ(scripts_->GetTrigger(kTimerExpired)->GetArmedCount(), 0) << "the last mission's block went with it";
    EXPECT_EQ(&VokScriptMgr::TrigTimerExpired::Get(), first[kTimerExpired]);
    Arm(timerScript(4));
    for (int i = 0; i < 20; ++i) scripts_->Step(0.1f);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{4});
}

// The main thread alone asks for the trigger objects: from another thread the accessor asserts
// (and still answers the one object).
TEST(ScriptTriggers, AnAccessorReachedFromAnotherThreadAsserts) {
    const KQFatalErrorHandler previousFatal = KQGetFatalErrorHandler();
    ASSERT_EQ(VokInitialSetup(), 0) << "it records this thread as the main thread";
    VokFinalCleanup();
    KQSetFatalErrorHandler(previousFatal);
    std::set_new_handler(nullptr);

    VokScriptMgr::TrigBlack& made = VokScriptMgr::TrigBlack::Get();
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(&VokScriptMgr::TrigBlack::Get(), &made);
    EXPECT_TRUE(asserts.None());
    VokScriptMgr::TriggerBase* fromOther = nullptr;
    std::thread([&fromOther] { fromOther = &VokScriptMgr::TrigBlack::Get(); }).join();
    EXPECT_TRUE(asserts.Fired("VokIsMainThread()"));
    EXPECT_EQ(fromOther, &made);
}

TEST_F(ScriptTest, EnablingALoopOrCallIdArmsNothing) {
    ASSERT_TRUE(Load(ScriptBytes().Block(4, kLoopActors, {70}, Records(4)).Block(4, kCall, {}, Records(4))));
    scripts_->EnableBlocks(4);
    EXPECT_EQ(scripts_->GetTrigger(kLoopActors)->GetArmedCount(), 0);
    EXPECT_EQ(scripts_->GetTrigger(kCall)->GetArmedCount(), 0);
    scripts_->DisableBlocks(4);
    EXPECT_EQ(BlockCount(), 2);
}

// A loop body without BlockRepeatOn runs once; the runs dropped after it still take their values,
// so the next loop's first run binds the value pushed for it.
TEST_F(ScriptTest, ALoopBodyRunsOncePerQueuedValueOnlyWhileItKeepsItselfArmed) {
    Arm(ScriptBytes().Block(-1, kLoopActors, {70}, {Push(70), Respond(kRespRecordObject)}));
    for (std::int32_t value : {101, 102, 103}) QueueLoopRun(*scripts_, value);
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{101});
    EXPECT_EQ(BlockCount(), 0);

    Recorded().clear();
    Arm(ScriptBytes().Block(-1, kLoopActors, {70}, {Push(70), Respond(kRespRecordObject), Respond(kBlockRepeatOn)}));
    for (std::int32_t value : {201, 202}) QueueLoopRun(*scripts_, value);
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{201, 202}));
    std::uint32_t bound = 0;
    EXPECT_TRUE(scripts_->LookupObject(70, bound));
    EXPECT_EQ(bound, 202u) << "P1 keeps the last member";
}

// A run without a queued value (one a saved game restored, or one queued after a reset emptied
// the queue) runs with its variable unbound.
TEST_F(ScriptTest, ALoopRunWithAnEmptyQueueLeavesItsVariableUnbound) {
    Arm(ScriptBytes().Block(-1, kLoopActors, {70}, {Push(70), Respond(kRespRecordObject), Respond(kBlockRepeatOn)}));
    QueueLoopRun(*scripts_, 301);
    scripts_->ExecutePendingBlocks();
    VokScriptMgr::TrigLoopActors::Get().PushValue(302);
    scripts_->Reset();
    Arm(ScriptBytes().Block(-1, kLoopActors, {70}, {Push(70), Respond(kRespRecordObject)}));
    scripts_->BindObject(70, 9);
    VokScriptMgr::Block* block = scripts_->GetBlocks().First()->mValue;
    ++block->pendingCount;
    scripts_->GetPendingBlocks().AddTail(block);
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{301, -1}));
}

}  // namespace
}  // namespace script_test
