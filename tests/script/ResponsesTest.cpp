// The response table and its dispatch, and the responses on the script's own state: timers, flags,
// counters, id and zone variables, the stops and the calls.
#include <cstring>
#include <set>

#include "script/ScriptFixture.h"
#include "script/VokScriptResponses.h"

namespace script_test {
namespace {

enum : std::int32_t {
    kTimerStart = 0,
    kTimerStop = 1,
    kCounterIncrement = 4,
    kCounterDecrement = 5,
    kTeamVariableSet = 6,
    kStopIfTrue = 11,
    kBlockRepeatOn = 13,
    kCallResponse = 107,
    kCallIfAndStop = 108,
    kZoneVariableSet = 119,
};

Op PushBool(bool value) { return {VokScriptMgr::kOp_PushBool, value ? 1 : 0}; }

// Every id pops exactly the arguments its entry lists, whatever it does with them; the ids without
// a response pop nothing and assert.
TEST_F(ScriptTest, EveryResponseIdPopsExactlyItsListedArguments) {
    constexpr std::uint32_t kWords = 12;
    InstallTestEntries(false);
    std::set<std::string> names;
    for (std::int32_t id = 0; id < kScriptResponseCount; ++id) {
        const VokScriptResponseInfo* info = GetScriptResponseInfo(id);
        ASSERT_NE(info, nullptr);
        if (*info->mName) {
            EXPECT_TRUE(names.insert(info->mName).second) << info->mName << " twice";
            EXPECT_EQ(FindScriptResponse(info->mName), id);
        }
        for (std::uint32_t i = 0; i < kWords; ++i) scripts_->Push(0xFFFFFF00u + i);
        log_.Clear();
        scripts_->PerformResponse(id);
        const bool popsNothing = info->mFamily == VokScriptResponseFamily::kNone || info->mFamily == VokScriptResponseFamily::kNoEffect;
        EXPECT_EQ(scripts_->GetStackSize(), kWords - (popsNothing ? 0 : std::strlen(info->mArgs))) << "response " << id;
        while (scripts_->GetStackSize() > 0) scripts_->PopInt();
        // Ending the game once would turn the later end responses away: each starts afresh.
        scripts_->Reset();
    }
    EXPECT_EQ(GetScriptResponseInfo(-1), nullptr) << "compared unsigned";
    EXPECT_EQ(GetScriptResponseInfo(kScriptResponseCount), nullptr);
    EXPECT_EQ(std::strlen(GetScriptResponseInfo(221)->mArgs), 3u);
    EXPECT_STREQ(GetScriptResponseInfo(20)->mName, "MissionComplete");
    EXPECT_EQ(FindScriptResponse("Nowhere"), -1);
}

// An id the table has no response for is a fault of the script (the run ends, a line names the
// block); the responses without an effect of their own assert or do nothing, and the run goes on.
TEST_F(ScriptTest, ResponsesWithoutAnEntryOrEffectFaultAssertOrDoNothing) {
    enum Kind { kFaults, kAsserts, kNothing };
    struct Case {
        std::int32_t id;
        Kind kind;
    };
    for (const Case c : {Case{48, kFaults}, Case{34, kAsserts}, Case{221, kAsserts}, Case{95, kNothing}, Case{233, kNothing},
                         Case{-5, kFaults}, Case{271, kFaults}}) {
        asserts_.Clear();
        for (int i = 0; i < 3; ++i) scripts_->Push(0);  // the arguments of those that take some
        EXPECT_EQ(scripts_->PerformResponse(c.id), c.kind != kFaults) << c.id;
        EXPECT_EQ(scripts_->GetRunFault() != nullptr, c.kind == kFaults) << c.id;
        EXPECT_EQ(Asserted("false"), c.kind == kAsserts) << c.id;
        scripts_->Reset();
    }
}

TEST_F(ScriptTest, TwoTimersOfOneIdStopTogether) {
    Arm(ScriptBytes().Block(-1, kBlack, {}, {Push(4), Push(0x40000000), Respond(kTimerStart), Push(4), Push(0x40400000),
                                             Respond(kTimerStart), Push(6), Push(0x40000000), Respond(kTimerStart)}));
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    ASSERT_EQ(scripts_->GetTimers().Size(), 4u);
    log_.Clear();
    scripts_->Push(4);
    scripts_->PerformResponse(kTimerStop);
    EXPECT_EQ(scripts_->GetTimers().Size(), 2u);
    EXPECT_EQ(scripts_->GetTimers()[1].id, 6);
    EXPECT_NE(log_.Text().find("Script Trace: Timer removed\n"), std::string::npos);
}

TEST_F(ScriptTest, CountersAreCreatedByTheirFirstStepAndTraced) {
    Arm(ScriptBytes().Block(-1, kBlack, {}, {Push(8), Respond(kCounterDecrement), Push(8), Respond(kCounterIncrement), Push(9),
                                             Respond(kCounterIncrement), Push(9), Respond(kCounterIncrement)}));
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(scripts_->GetCounters().Find(8).GetValue(), 0);
    EXPECT_EQ(scripts_->GetCounters().Find(9).GetValue(), 2);
    EXPECT_NE(log_.Text().find("Script Trace: Initializing counter 8 with response CounterDecrement.\n"), std::string::npos);
    EXPECT_NE(log_.Text().find("Script Trace: Initializing counter 9 with response CounterIncrement.\n"), std::string::npos);
    EXPECT_EQ(log_.Text().find("Initializing counter 8 with response CounterIncrement"), std::string::npos);
}

TEST_F(ScriptTest, VariablesCopyTheirSourceAndZoneVariablesFollowOneLevel) {
    Arm(ScriptBytes().Block(-1, kBlack, {}, {Push(31), Push(30), Respond(kTeamVariableSet),  // traced, copied
                                             Push(32), Push(99), Respond(kTeamVariableSet),  // unbound source: silent
                                             Push(41), Push(40), Respond(kZoneVariableSet),  // the variable's zone
                                             Push(42), Push(-1), Respond(kZoneVariableSet),  // -1: nothing
                                             Push(43), Push(7), Respond(kZoneVariableSet)}));
    scripts_->BindUnit(30, 0x01000000u);
    scripts_->BindZone(40, 12);
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    std::uint32_t unit = 0;
    EXPECT_TRUE(scripts_->LookupUnit(31, unit));
    EXPECT_EQ(unit, 0x01000000u);
    EXPECT_FALSE(scripts_->LookupUnit(32, unit));
    std::int32_t zone = 0;
    EXPECT_TRUE(scripts_->LookupZone(41, zone));
    EXPECT_EQ(zone, 12);
    EXPECT_FALSE(scripts_->LookupZone(42, zone));
    EXPECT_TRUE(scripts_->LookupZone(43, zone));
    EXPECT_EQ(zone, 7);
    const std::string text = log_.Text();
    EXPECT_NE(text.find("Script Trace: Initializing team variable 31 to 30\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Script Trace: Initializing zone variable 41 to zone 12\n"), std::string::npos);
    EXPECT_EQ(text.find("variable 32"), std::string::npos);
}

TEST_F(ScriptTest, StopsEndTheRunAndCallIfAndStopWithFalseGoesOn) {
    Arm(ScriptBytes()
            .Block(-1, kBlack, {}, Join(Records(1), {PushBool(false), Push(5), Respond(kCallIfAndStop), Push(2), Respond(kRespRecord),
                                                     PushBool(true), Push(5), Respond(kCallIfAndStop), Push(3), Respond(kRespRecord)}))
            .Block(-1, kBlack, {}, {Respond(kBlockRepeatOn), PushBool(true), Respond(kStopIfTrue), Push(9), Respond(kRespRecord)})
            .Block(5, kCall, {}, Records(5)));
    scripts_->FireBlack();
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 2, 5}));
    EXPECT_EQ(scripts_->GetTrigger(kBlack)->GetArmedCount(), 1) << "kept armed by BlockRepeatOn before its stop";
    EXPECT_EQ(scripts_->GetStackSize(), 0u);
}

TEST_F(ScriptTest, ACallQueuesEveryRunAndAOneShotCalledBlockRunsOnce) {
    Arm(ScriptBytes().Block(-1, kBlack, {}, {Push(5), Respond(kCallResponse), Push(5), Respond(kCallResponse)}).Block(5, kCall, {}, Records(5)));
    scripts_->FireBlack();
    EXPECT_EQ(scripts_->GetTrigger(kCall)->GetArmedCount(), 0) << "called blocks are never armed";
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{5});
    EXPECT_EQ(BlockCount(), 0);
}

}  // namespace
}  // namespace script_test
