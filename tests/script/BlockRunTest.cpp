// Running blocks: the pending runs in order, the operand stack, keeping and retiring blocks, enabling
// by id, temporary ids; and the triggers' table, armed order and default matching.
#include <set>

#include "script/ScriptFixture.h"

namespace script_test {
namespace {

// Builds small compiled scripts, fires their triggers and compares what the blocks recorded.
// Firing only queues runs on the pending list; ExecutePendingBlocks then takes them in order, so a
// typical test arms, fires, executes and reads Recorded(), the armed count and the block count. A
// run works on the shared operand stack and ends by keeping its block armed or retiring it. The
// last tests turn to the triggers: which types have an instance, in what order armed blocks are
// queued and how a block's script id is matched.
TEST_F(ScriptTest, ABlockFiredThreeTimesRunsThreeTimesOnlyWhileItKeepsItselfArmed) {
    Arm(ScriptBytes()
            .Block(-1, kBlack, {}, Join(Records(1), {Respond(kRespKeepArmed)}))
            .Block(-1, kBlack, {}, Records(2)));
    for (int i = 0; i < 3; ++i) scripts_->FireBlack();
    // Two armed blocks times three fires make six queued runs. Firing neither runs nor disarms
    // anything, so the second block is queued three times as well.
    EXPECT_EQ(scripts_->GetPendingBlocks().GetCount(), 6);
    scripts_->ExecutePendingBlocks();
    // The first fire gives 1 and 2. The second block is then retired, so its two remaining runs
    // are skipped and only the first block's 1 follows twice: six runs queued, four records.
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 2, 1, 1}));
    EXPECT_EQ(BlockCount(), 1) << "the one-shot block is freed once its last queued run is taken";
    EXPECT_EQ(scripts_->GetTrigger(kBlack)->GetArmedCount(), 1);
    EXPECT_TRUE(scripts_->GetPendingBlocks().IsEmpty());
}

TEST_F(ScriptTest, EnablingAnIdTwiceArmsItsBlocksOnce) {
    ASSERT_TRUE(Load(ScriptBytes().Block(5, kBlack, {}, Records(5)).Block(6, kBlack, {}, Records(6))));
    scripts_->EnableBlocks(5);
    scripts_->EnableBlocks(5);
    // No block has id 9, so this must leave the armed block 5 alone.
    scripts_->DisableBlocks(9);
    EXPECT_EQ(scripts_->GetTrigger(kBlack)->GetArmedCount(), 1);
    scripts_->DisableBlocks(5);
    // One disable undoes both enables. Were the block listed twice, one entry would remain here
    // and the later fire would record 5 twice.
    EXPECT_EQ(scripts_->GetTrigger(kBlack)->GetArmedCount(), 0);
    EXPECT_EQ(BlockCount(), 2) << "disabled blocks stay loaded";
    scripts_->EnableBlocks(5);
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{5});
}

TEST_F(ScriptTest, OperandsArePoppedLastPushedFirstAndAQueryResultIsTheLastArgument) {
    // The query takes 4 and then 3 and pushes 34, which the first record response takes. The
    // answer query then pushes 42 above the 1 that is still there, so the last two records take 42
    // and 1.
    Arm(ScriptBytes().Block(-1, kBlack, {}, {Push(1), Push(3), Push(4), Query(kQueryPopSum), Respond(kRespRecord),
                                             Query(kQueryAnswer), Respond(kRespRecord), Respond(kRespRecord)}));
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{34, 42, 1}));
    // Three pushes and two query results make five words; the first query takes two and the three
    // records take one each, so nothing is left.
    EXPECT_EQ(scripts_->GetStackSize(), 0u);
}

TEST_F(ScriptTest, PopsReinterpretTheWordAndAnEmptyStackYieldsZero) {
    // The stack holds raw 32-bit words without a type. The caller picks the pop that fits, and the
    // bits are reinterpreted, not converted.
    scripts_->Push(0x3F800000u);  // 1.0f
    EXPECT_EQ(scripts_->PopFloat(), 1.0f);
    // As a whole word 0x100 is nonzero, so a plain test against zero would answer true. Its lowest
    // byte is 0, while that of 0x101 is 1.
    scripts_->Push(0x100u);
    EXPECT_FALSE(scripts_->PopBool()) << "the lowest byte only";
    scripts_->Push(0x101u);
    EXPECT_TRUE(scripts_->PopBool());
    // The three words pushed above are gone by now. The pop returns 0 and notes a fault for the
    // interpreter to report, without raising an assert.
    EXPECT_EQ(scripts_->PopInt(), 0);
    EXPECT_STREQ(scripts_->GetRunFault(), "an operand taken from an empty stack");
    EXPECT_TRUE(asserts_.None());
}

TEST_F(ScriptTest, AFalseResponseEndsTheRunAndTheBlockIsStillKeptOrRetired) {
    // The place of the stop decides the block's fate. The first block asks to stay armed before it
    // stops and is kept; the second stops before its request is reached and is retired. The 99 is
    // never pushed.
    Arm(ScriptBytes()
            .Block(-1, kBlack, {}, Join(Records(1), {Respond(kRespKeepArmed), Respond(kRespStop), Push(99), Respond(kRespRecord)}))
            .Block(-1, kBlack, {}, Join(Records(2), {Respond(kRespStop), Respond(kRespKeepArmed)})));
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(BlockCount(), 1);
    EXPECT_EQ(scripts_->GetTrigger(kBlack)->GetArmedCount(), 1);
}

// A fault of a damaged script ends its run after the operation with a line naming the block,
// and the block is not armed again; the next block runs on a clean stack.
TEST_F(ScriptTest, AnInterpreterFaultEndsTheRunWithALineNamingTheBlock) {
    struct Case {
        const char* what;
        std::vector<Op> ops;
        std::vector<std::int32_t> recorded;
        const char* line;
    };
    // The recorded column shows how far the run came. With the unknown code 5, the 7 is recorded
    // and the 8 is not. On the empty stack the record response still completes with 0 before the
    // run ends. With words left behind, the whole block runs and its request to stay armed is
    // overruled.
    const Case cases[] = {
        {"an unknown operation code", {Push(7), Respond(kRespRecord), {5, 0}, Push(8), Respond(kRespRecord)}, {7},
         "an operation code the interpreter does not know"},
        {"a negative operation code", {{-1, 0}, Push(8), Respond(kRespRecord)}, {}, "an operation code the interpreter does not know"},
        {"an unknown response", {Push(7), Respond(48), Respond(kRespRecord)}, {}, "a response the interpreter does not know"},
        {"an unknown query", {Query(20), Respond(kRespRecord)}, {}, "a query the interpreter does not know"},
        {"an empty stack", {Respond(kRespRecord), Push(8), Respond(kRespRecord)}, {0}, "an operand taken from an empty stack"},
        {"words left behind", {Push(5), Push(6), Respond(kRespRecord), Respond(kRespKeepArmed)}, {6},
         "words left on the operand stack"},
    };
    // The log and the records are shared by the cases, so both are emptied first; otherwise a line
    // from an earlier case could satisfy a later one.
    for (const Case& c : cases) {
        log_.Clear();
        Recorded().clear();
        // The second block is the control: it records 3 after whatever the faulty one did and
        // keeps itself armed, so the armed count of 1 below is this block alone.
        Arm(ScriptBytes().Block(-1, kBlack, {}, c.ops).Block(-1, kBlack, {}, Join(Records(3), {Respond(kRespKeepArmed)})));
        scripts_->FireBlack();
        scripts_->ExecutePendingBlocks();
        std::vector<std::int32_t> expected = c.recorded;
        expected.push_back(3);
        EXPECT_EQ(Recorded(), expected) << c.what;
        EXPECT_NE(log_.Text().find(std::string("Script Error: block -1 (trigger ") + std::to_string(kBlack) + ") ended: " + c.line),
                  std::string::npos)
            << c.what << "\n" << log_.Text();
        EXPECT_EQ(scripts_->GetTrigger(kBlack)->GetArmedCount(), 1) << c.what << ": the faulty block is not armed again";
        EXPECT_EQ(scripts_->GetStackSize(), 0u) << c.what;
        // The fault text belongs to a single run. It must be gone after the last one, or it would
        // be charged to the next block.
        EXPECT_EQ(scripts_->GetRunFault(), nullptr) << c.what;
        EXPECT_TRUE(asserts_.None()) << c.what;
    }
}

TEST_F(ScriptTest, TemporaryIdsLiveForOneRunAndStartAgainAtOneBillion) {
    // The run takes two temporary ids. The first is recorded as a number, and the second is
    // resolved to its object, which gives 77.
    Arm(ScriptBytes().Block(-1, kBlack, {},
                            {Query(kQueryTempObject), Respond(kRespRecord), Query(kQueryTempObject), Respond(kRespRecordObject),
                             Respond(kRespKeepArmed)}));
    // Both runs are queued before either executes, so the ids must be released between two runs of
    // one ExecutePendingBlocks call and not only at its end.
    scripts_->FireBlack();
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{kFirstTemporaryScriptID, 77, kFirstTemporaryScriptID, 77}));
    std::uint32_t object = 0;
    EXPECT_FALSE(scripts_->LookupObject(kFirstTemporaryScriptID, object));
    EXPECT_FALSE(scripts_->LookupObject(kFirstTemporaryScriptID + 1, object));
    // This string is added outside a run, so no run's end releases it and the test calls
    // FreeTemporaryIDs itself. It gets the first temporary id, the same number the objects started
    // at.
    const std::int32_t text = scripts_->AddTemporaryString("Xtemp");
    EXPECT_EQ(text, kFirstTemporaryScriptID);
    scripts_->FreeTemporaryIDs();
    KQString back;
    EXPECT_FALSE(scripts_->GetScriptString(text, back));
}

TEST_F(ScriptTest, ARunQueuedByAResponseRunsAfterTheEarlierRunsInTheSameCall) {
    constexpr std::uint32_t kSkipCinematic = 41;
    Arm(ScriptBytes()
            .Block(-1, kSkipCinematic, {}, Join({Respond(kRespFireBlack)}, Records(1)))
            .Block(-1, kBlack, {}, Records(2))
            .Block(-1, kSkipCinematic, {}, Records(3)));
    scripts_->FireSkipCinematic();
    scripts_->ExecutePendingBlocks();
    // The first block queues the black block's run in the middle of its own. That run goes to the
    // end of the list, behind the 3 that was queued earlier, and is still taken by the same call.
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 3, 2}));
}

TEST_F(ScriptTest, WordsLeftOnTheStackAfterARunAreReportedAndDropped) {
    // The first block pushes two words and uses one. If the 5 stayed, the second block would
    // record 5 where an empty stack gives 0.
    Arm(ScriptBytes()
            .Block(-1, kBlack, {}, {Push(5), Push(6), Respond(kRespRecord)})
            .Block(-1, kBlack, {}, {Respond(kRespRecord)}));
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{6, 0})) << "the second block does not read the first one's 5";
    EXPECT_NE(log_.Text().find("ended: words left on the operand stack"), std::string::npos) << log_.Text();
    EXPECT_NE(log_.Text().find("ended: an operand taken from an empty stack"), std::string::npos) << log_.Text();
}

// ---- triggers

TEST_F(ScriptTest, TheTriggerTableHasOneInstanceForEachServedTypeAndNullForTheEmptyOnes) {
    const std::set<std::uint32_t> empty = {17, 18, 20, 21, 22, 23, 24, 25, 29, 30, 31, 32};
    std::set<const VokScriptMgr::TriggerBase*> instances;
    for (std::uint32_t type = 0; type < kScriptTriggerTypeCount; ++type) {
        const VokScriptMgr::TriggerBase* trigger = scripts_->GetTrigger(type);
        EXPECT_EQ(trigger == nullptr, empty.count(type) == 1) << type;
        EXPECT_EQ(IsScriptTriggerType(type), trigger != nullptr) << type;
        if (trigger) instances.insert(trigger);
    }
    // The 85 types less the 12 empty slots leave 73. The set holds pointers, so two types sharing
    // an instance would make the number smaller.
    EXPECT_EQ(instances.size(), 73u);
    EXPECT_EQ(scripts_->GetTrigger(0), &VokScriptMgr::TrigStartup::Get());
    EXPECT_EQ(scripts_->GetTrigger(19), &VokScriptMgr::TrigMapObjectDestroyed::Get());
    EXPECT_EQ(scripts_->GetTrigger(56), &VokScriptMgr::TrigCondition::Get());
    EXPECT_EQ(scripts_->GetTrigger(84), &VokScriptMgr::TrigScoreLimitReachedForGame::Get());
    EXPECT_EQ(scripts_->GetTrigger(85), nullptr);
    // The parameter counts, the empty types' included.
    const std::int32_t expected[kScriptTriggerTypeCount] = {
        0, 1, 1, 0, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1,
        1, 1, 2, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    // The loader relies on these counts to know how many words stand before a block's operation
    // count. An empty slot has a count too: 1 for type 17, 0 for type 20.
    for (std::uint32_t type = 0; type < kScriptTriggerTypeCount; ++type)
        EXPECT_EQ(VokScriptMgr::GetNumTriggerParams(type), expected[type]) << type;
}

TEST_F(ScriptTest, RunsFollowTheArmedOrderAndABlockArmedTwiceIsQueuedTwice) {
    ASSERT_TRUE(Load(ScriptBytes().Block(3, kBlack, {}, Records(3)).Block(4, kBlack, {}, Records(4))));
    // Enabling 4 before 3 makes the armed order differ from the loaded order, so the result shows
    // which of the two the runs follow.
    scripts_->EnableBlocks(4);
    scripts_->EnableBlocks(3);
    VokScriptMgr::Block* three = scripts_->GetBlocks().First()->mValue;
    // Arming through the trigger itself adds a second entry, where another EnableBlocks(3) would
    // add none. The armed list is now 4, 3, 3.
    scripts_->GetTrigger(kBlack)->AddBlock(*three);
    scripts_->FireBlack();
    // The count follows the block's queued runs, which lets a retired block live until the last of
    // them is taken. The pointer must not be used after the runs below.
    EXPECT_EQ(three->pendingCount, 2);
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{4, 3})) << "the second run of the retired block is dropped";
    // Retiring block 3 has to remove both of its entries. One left in the list would make this
    // fire queue a block that is already retired.
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded().size(), 2u) << "nothing armed, nothing queued";
}

TEST_F(ScriptTest, AnUnboundScriptIdLogsItsLineAndTheOtherBlocksStillFire) {
    Arm(ScriptBytes().Block(-1, kDeathActor, {12}, Records(12)).Block(-1, kDeathActor, {13}, Records(13)));
    scripts_->BindObject(13, 500);
    // Block 12 comes first and has no object to compare with 500. It is logged and passed over,
    // and the search goes on to block 13, whose id is bound to 500.
    VokScriptMgr::TrigDeathActor::Get().FireObject(scripts_->GetPendingBlocks(), 500);
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{13});
    EXPECT_NE(log_.Text().find("Script Error: Object with ScriptID 12 not found for trigger.\n"), std::string::npos)
        << log_.Text();
}

TEST_F(ScriptTest, OneShotTriggersRetireTheirBlocksEvenWhenTheBlockAsksToStayArmed) {
    // The same request keeps a block of the black trigger armed, so what differs here is the
    // trigger type and not the script.
    Arm(ScriptBytes()
            .Block(-1, kPreAction, {}, Join(Records(1), {Respond(kRespKeepArmed)}))
            .Block(-1, kStartup, {}, Join(Records(2), {Respond(kRespKeepArmed)})));
    VokScriptMgr::TrigPreAction::Get().Fire(scripts_->GetPendingBlocks());
    VokScriptMgr::TrigStartup::Get().Fire(scripts_->GetPendingBlocks());
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(BlockCount(), 0);
    // Their arming does not end with a run, but a freed block is no longer listed.
    VokScriptMgr::TrigStartup::Get().Fire(scripts_->GetPendingBlocks());
    EXPECT_TRUE(scripts_->GetPendingBlocks().IsEmpty());
}

}  // namespace
}  // namespace script_test
