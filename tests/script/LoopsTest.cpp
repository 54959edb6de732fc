// The loop responses: a run of every loop block of the id per member, handed its member through the
// trigger's queue; their error lines; and the spawn-zone sets they edit and walk.
#include "script/ScriptWorld.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/SetupFixture.h"

namespace script_test {
namespace {

// Scripts are built in memory and armed with a TrigBlack block holding the loop responses, then
// fired and drained. A loop response takes an optional unit or set and a block id from the stack
// and queues runs of the blocks with that id. The bodies push a marker and what their variable is
// bound to into Recorded(), so the order of that list shows the order of blocks and members.
// Bindings must be made between Prepare and Go; failures are read from log_.
enum : std::int32_t {
    kRespRecordBinding = 259,  // records what the popped script id is bound to, or -1
    kLoopActorsInTeam = 111,
    kLoopCompanies = 112,
    kLoopTeamsInPlatoon = 114,
    kZoneSetAdd = 166,
    kZoneSetRemove = 167,
    kZoneSetClear = 168,
    kLoopZonesInSet = 169,
    kLoopEffectsInSet = 171,
};
// These are trigger types, the second argument of Block, while the enum above holds response ids.
// The trailing underscore of kLoopCompanies_ keeps the trigger, 37, apart from the response, 112.
constexpr std::uint32_t kLoopActors = 34;
constexpr std::uint32_t kLoopTeams = 35;
constexpr std::uint32_t kLoopCompanies_ = 37;
constexpr std::uint32_t kLoopZones = 46;
constexpr std::uint32_t kLoopEffects = 54;
// The script id the loop blocks take as their parameter; a run finds its member bound to it.
constexpr std::int32_t kVariable = 70;
// The effect test writes this number out as Set="3" in its setup text, so the two must change
// together.
constexpr std::int32_t kSet = 3;

class LoopsTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // The response is installed as a plain function pointer, so the lambda captures nothing
        // and reaches its results through Recorded().
        VokScriptMgr::InstallResponse(kRespRecordBinding, +[](VokScriptMgr& s) {
            const std::int32_t id = s.PopInt();
            std::uint32_t word = 0;
            std::int32_t value = -1;
            // The first lookup that succeeds decides. Objects and units come back as unsigned
            // words and need the cast; zones and effects write the signed value directly.
            if (s.LookupObject(id, word) || s.LookupUnit(id, word)) {
                value = static_cast<std::int32_t>(word);
            } else if (!s.LookupZone(id, value) && !s.LookupEffect(id, value)) {
                // Set again because the failed lookups were handed value to write to.
                value = -1;
            }
            Recorded().push_back(value);
            return true;
        });
    }
    void TearDown() override {
        VokScriptMgr::InstallResponse(kRespRecordBinding, nullptr);
        // The spawn-zone sets belong to a shared EnemyRespawn, so members left in this one would
        // reach the next test.
        EnemyRespawn::Get().ClearZoneSet(kSet);
        ScriptWorldTest::TearDown();
    }
    // A loop body that records its marker and its member, kept armed when asked.
    static std::vector<Op> Body(std::int32_t marker, bool repeat) {
        // One run adds two entries, the marker and then the member, as in 1, t0.
        std::vector<Op> ops = {Push(marker), Respond(kRespRecord), Push(kVariable), Respond(kRespRecordBinding)};
        if (repeat) ops.push_back(Respond(kRespKeepArmed));
        return ops;
    }
    // Loads the script with the operations as a TrigBlack block (loading clears the bindings: the
    // tests bind after it), then Go runs them once with the runs they queue.
    void Prepare(ScriptBytes script, std::vector<Op> ops) { Arm(script.Block(-1, kBlack, {}, ops)); }
    void Go() {
        // The loops' runs are drained by the same call that follows the firing, so one Go is
        // enough to see their results.
        scripts_->FireBlack();
        scripts_->ExecutePendingBlocks();
    }
    // Leaves no room to bind between loading and firing, so it suits scripts that need no
    // bindings.
    void Run(ScriptBytes script, std::vector<Op> ops) {
        Prepare(script, ops);
        Go();
    }
    // The added newline makes the text end its log line, so a longer line that merely starts with
    // it does not match.
    bool LogHas(const std::string& line) const { return log_.Text().find(line + "\n") != std::string::npos; }
};

TEST_F(LoopsTest, TwoTeamLoopBlocksOfOneIdEachSeeTheTeamsInOrder) {
    Team(1, 0, 2);
    Prepare(ScriptBytes().Block(9, kLoopTeams, {kVariable}, Body(1, true)).Block(9, kLoopTeams, {kVariable}, Body(2, true)),
            {Push(50), Push(9), Respond(kLoopTeamsInPlatoon)});
    scripts_->BindUnit(50, UnitID(1, 0));
    Go();
    const std::int32_t t0 = static_cast<std::int32_t>(UnitID(1, 0, 0)), t1 = static_cast<std::int32_t>(UnitID(1, 0, 1)),
                       t2 = static_cast<std::int32_t>(UnitID(1, 0, 2));
    // The first block goes through the teams 0, 1 and 2 before the second block starts; the runs
    // do not alternate between blocks.
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, t0, 1, t1, 1, t2, 2, t0, 2, t1, 2, t2}));
}

TEST_F(LoopsTest, AOneShotBodyRunsOnceAndItsOtherValuesAreConsumed) {
    Team(2, 0, 0);
    Run(ScriptBytes().Block(9, kLoopCompanies_, {kVariable}, Body(1, false))
            .Block(10, kLoopCompanies_, {kVariable}, Body(2, true)),
        {Push(9), Respond(kLoopCompanies), Push(10), Respond(kLoopCompanies)});
    const auto company = [](std::uint32_t c) { return static_cast<std::int32_t>(UnitID(c)); };
    // Three companies queue three values for block 9, but it is not kept armed and runs for
    // company 0 alone. Block 10 still starts at company 0, which shows that the two values left
    // over from block 9 were not handed on.
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, company(0), 2, company(0), 2, company(1), 2, company(2)}));
}

// A loop body that queues its own loop again over two companies would double its runs for ever: the
// pass stops at its limit and the pending runs at theirs.
TEST_F(LoopsTest, ARunawayLoopIsHeldByThePassAndThePendingLimits) {
    Team(1, 0, 0);
    // Each run takes one pending entry off and asks for two more, so the queue grows by one a run
    // until its limit holds it.
    Prepare(ScriptBytes().Block(9, kLoopCompanies_, {kVariable}, {Push(9), Respond(kLoopCompanies), Respond(kRespKeepArmed)}),
            {Push(9), Respond(kLoopCompanies)});
    Go();
    EXPECT_TRUE(LogHas("Script Error: 100000 block runs in one pass; the " +
                       std::to_string(scripts_->GetPendingBlocks().GetCount()) + " left wait for the next"));
    EXPECT_EQ(scripts_->GetPendingBlocks().GetCount(), kMaxScriptPendingRuns);
    // Empties the queue so that the test does not end with runs still pending.
    scripts_->GetPendingBlocks().RemoveAll();
}

TEST_F(LoopsTest, ActorLoopsQueueARunPerMemberAndAnEmptyTeamNone) {
    AddSoldier(500, 0, 0, 0, KQVector3(0, 0, 0));
    AddSoldier(501, 0, 0, 0, KQVector3(0, 0, 0));
    Team(0, 0, 1);
    // The unit is pushed before the block id. Script id 50 is the team with soldiers 500 and 501,
    // and 51 the team without members.
    Prepare(ScriptBytes().Block(9, kLoopActors, {kVariable}, Body(1, true)),
            {Push(50), Push(9), Respond(kLoopActorsInTeam), Push(51), Push(9), Respond(kLoopActorsInTeam)});
    scripts_->BindUnit(50, UnitID(0, 0, 0));
    scripts_->BindUnit(51, UnitID(0, 0, 1));
    Go();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 500, 1, 501}));
    EXPECT_EQ(log_.Text().find("found no blocks"), std::string::npos) << "a found block counts without members";
}

TEST_F(LoopsTest, MissingUnitsAndBlocksWriteTheirLines) {
    Team(0, 0, 0);
    // One block makes all six calls, so a failing response must also let the operations after it
    // run. For the zone set the missing zones are reported ahead of the missing block 8, whereas
    // the effect loop reports the block.
    Prepare(ScriptBytes(), {Push(8), Respond(kLoopCompanies), Push(50), Push(8), Respond(kLoopTeamsInPlatoon), Push(77),
                        Push(8), Respond(kLoopTeamsInPlatoon), Push(77), Push(8), Respond(kLoopActorsInTeam), Push(kSet),
                        Push(8), Respond(kLoopZonesInSet), Push(kSet), Push(8), Respond(kLoopEffectsInSet)});
    scripts_->BindUnit(50, UnitID(0, 0));
    Go();
    EXPECT_TRUE(Recorded().empty());
    EXPECT_TRUE(LogHas("Scripting response QueueLoopCompanies found no blocks to execute"));
    EXPECT_TRUE(LogHas("Scripting response QueueLoopTeamsInPlatoon found no blocks to execute"));
    EXPECT_TRUE(LogHas("Scripting response QueueLoopTeamsInPlatoon could not find platoon 77"));
    EXPECT_TRUE(LogHas("Scripting response QueueLoopActorsInTeam could not find team 77"));
    EXPECT_TRUE(LogHas("Scripting response QueueLoopSpawnZonesInSet found no zones")) << "an empty set, no block either";
    EXPECT_TRUE(LogHas("Scripting response QueueLoopEffectsInSet found no blocks to execute"));
}

TEST_F(LoopsTest, SpawnZoneSetsAreEditedThroughZoneVariablesAndWalked) {
    // Traced through set 3: -1 is not taken, 20 goes in, 60 goes in as the zone 21 it is bound to,
    // and 22 goes in and out again. That leaves 20 and 21.
    Prepare(ScriptBytes().Block(9, kLoopZones, {kVariable}, Body(1, true)),
        {Push(kSet), Push(-1), Respond(kZoneSetAdd), Push(kSet), Push(20), Respond(kZoneSetAdd), Push(kSet), Push(60),
         Respond(kZoneSetAdd), Push(kSet), Push(22), Respond(kZoneSetAdd), Push(kSet), Push(22), Respond(kZoneSetRemove),
         Push(kSet), Push(9), Respond(kLoopZonesInSet)});
    scripts_->BindZone(60, 21);
    Go();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 20, 1, 21}));
    EXPECT_EQ(EnemyRespawn::Get().GetZoneSetSize(kSet), 2u);
    Recorded().clear();
    Run(ScriptBytes(), {Push(kSet), Respond(kZoneSetClear)});
    EXPECT_EQ(EnemyRespawn::Get().GetZoneSetSize(kSet), 0u);
}

TEST_F(LoopsTest, EffectLoopsWalkTheSetupEffectsOfTheSet) {
    simulation_test::ReadSetup(SetupData(), "<Engine><EffectList>"
                                            "<Effect VeskId=\"1\" ScriptId=\"31\" Name=\"A\" Set=\"3\"/>"
                                            "<Effect VeskId=\"2\" ScriptId=\"32\" Name=\"B\" Set=\"4\"/>"
                                            "<Effect VeskId=\"3\" ScriptId=\"33\" Name=\"C\" Set=\"3\"/>"
                                            "</EffectList></Engine>");
    ASSERT_EQ(SetupData().GetNumEffects(), 3u);
    // Set 3 yields the script ids 31 and 33 in the order of the setup and passes over 32, which is
    // in set 4. Set 5 has no effects, but block 9 exists, so no line is due.
    Run(ScriptBytes().Block(9, kLoopEffects, {kVariable}, Body(1, true)),
        {Push(kSet), Push(9), Respond(kLoopEffectsInSet), Push(5), Push(9), Respond(kLoopEffectsInSet)});
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 31, 1, 33}));
    EXPECT_EQ(log_.Text().find("QueueLoopEffectsInSet"), std::string::npos) << "a set without effects is silent";
}

}  // namespace
}  // namespace script_test
