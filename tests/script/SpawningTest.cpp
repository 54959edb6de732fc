// The spawning responses before the action: a soldier at a safe corner of a box or a point of a
// sphere, in a room, into a fire team with room for him; empty fire teams, platoons and companies,
// each bound to the script's variable; and every refusal with its line.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/math/KQRandom.h"
#include "script/VokScriptMgr.h"
#include "sim/payloads/SimHumanInitData.h"
#include "simulation/SetupFixture.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace simulation_test {
namespace {

// These numbers go straight to PerformResponse, which takes its arguments from the script stack,
// so each one must be paired with the argument list that its response expects.
enum : std::int32_t {
    kSpawnActor = 103,
    kSpawnTeam = 104,
    kSpawnPlatoon = 105,
    kSpawnCompany = 106,
    kSpawnCompanyAllegiance = 222,
    kGeneratePlatoon = 223,
};
// The first three are script variables that SetUp binds to units of company 1. The two zone
// numbers must equal the ScriptId values in the setup text that SetUp reads, or a spawn there
// would end as a location not found.
constexpr std::int32_t kTeamID = 40;
constexpr std::int32_t kPlatoonID = 41;
constexpr std::int32_t kCompanyID = 42;
constexpr std::int32_t kBoxZone = 50;
constexpr std::int32_t kSphereZone = 51;

// Every point west of x = 100 lies in room 12.
class RoomScene : public SimScene {
public:
    RoomScene() {
        mRoom = new KQSimRoom(12, KQString("12"), nullptr);
        AddRoom(mRoom);
    }
    // Only x decides: the box (x from 0 to 10) and the ring (46 to 54) are in the room, while a
    // point at x = 150 is in none. A miss writes null as well as returning false, a caller may
    // pass no room pointer, and the remaining outputs are left untouched.
    bool FindRoomAt(const KQVector3& point, KQSimRoom** room, float*, int*, KQVector3*, bool) const override {
        if (room) *room = point.x < 100.0f ? mRoom : nullptr;
        return point.x < 100.0f;
    }
    using SimScene::FindRoomAt;
    KQSimRoom* mRoom = nullptr;
};

class SpawningTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        // The scene that was installed before is kept so that TearDown can put it back for
        // whatever runs next.
        previousScene_ = SimScene::Install(new RoomScene());
        rules_ = VokRulesMgr::Create();
        ASSERT_EQ(rules_->Initialize("Tavrin", -1, 0x01000000, 0x01000000), 0);
        ASSERT_EQ(rules_->RegisterMessageHandlers(), 0);
        rules_->AddCompany(KQString("Player"), 0);
        rules_->AddCompany(KQString("River Militia"), 1);
        // The units under test sit in company 1, not 0, so that the company byte of their packed
        // ids is not zero and a lost company number would show.
        Company* company = rules_->GetCompany(1);
        company->AddPlatoon(0, KQString("Watch"));
        company->GetPlatoon(0)->AddFireTeam(0, KQString("Gate"));
        scripts_ = VokScriptMgr::Create();
        ASSERT_EQ(scripts_->Initialize(), 0);
        // A unit id packs the company into bits 24 to 31, the platoon into 16 to 23 and the fire
        // team into 8 to 15. Company 1, platoon 0, team 0 is therefore 0x01000000.
        scripts_->BindUnit(kTeamID, 1u << 24 | 0u << 16 | 0u << 8);
        // 0xFF in the fire team byte stands for the platoon as a whole, giving 0x0100FF00.
        scripts_->BindUnit(kPlatoonID, 1u << 24 | 0u << 16 | 0xFFu << 8);
        // With both the platoon and the team byte at 0xFF the id names the company itself,
        // 0x01FFFF00.
        scripts_->BindUnit(kCompanyID, 1u << 24 | 0xFFFFu << 8);
        // A box zone from (0, 0) to (10, 20) up to 3, and a sphere zone of radius 4 about (50, 50).
        ReadSetup(data_.mMission.GetSetupFileData(),
                  "<Engine><ZoneList>"
                  "<Zone VeskId=\"1\" ScriptId=\"50\" Name=\"Box\" Type=\"0\" Pos0=\"0;0;0;\" Pos1=\"10;20;3;\"/>"
                  "<Zone VeskId=\"2\" ScriptId=\"51\" Name=\"Ring\" Type=\"1\" Pos0=\"50;50;0;\" Pos1=\"54;50;0;\"/>"
                  "</ZoneList></Engine>");
        tap_.Listen({kMsgID_CreateGameObject});
        // Lines written during the setup above must not satisfy a test's Logged check.
        log_.Clear();
    }
    void TearDown() override {
        // The managers go in the reverse order of their creation, scripts before rules.
        delete scripts_;
        delete rules_;
        SetupTest::TearDown();  // the simulation's shutdown deletes the scene
        // This has to follow the shutdown: put back any earlier, the previous scene would be the
        // installed one while the shutdown runs.
        SimScene::Install(previousScene_);
    }
    // Pushes the arguments left to right, so the last one ends on top of the stack. The empty
    // stack afterwards proves that the response popped exactly what it was given, on a refusal as
    // much as on a success. It needs an empty stack to begin with.
    void Respond(std::int32_t id, std::initializer_list<std::int32_t> args) {
        for (std::int32_t a : args) scripts_->Push(static_cast<std::uint32_t>(a));
        EXPECT_TRUE(scripts_->PerformResponse(id));
        EXPECT_EQ(scripts_->GetStackSize(), 0u) << "response " << id;
    }
    // SpawnActor into the Gate team at the location, bound to actor variable 77.
    void Spawn(std::int32_t location) { Respond(kSpawnActor, {77, kTeamID, 0, 0, 0, location}); }
    std::vector<std::string> Humans() const {
        std::vector<std::string> humans;
        for (const std::string& call : ai_.mCalls)
            if (call.rfind("human ", 0) == 0) humans.push_back(call);
        return humans;
    }
    // Fills the Gate team up to the given size, starting from the members it already has. On the
    // empty team FillGate(5) fills slots 0 to 4 with the ids 900 to 904; these are bare ids, with
    // no soldier created for them here.
    void FillGate(std::uint32_t members) {
        FireTeam* gate = rules_->GetFireTeam(1, 0, 0);
        for (std::uint32_t m = gate->GetNumberOfMembers(); m < members; ++m)
            gate->AddMember(m, static_cast<std::int32_t>(900 + m));
    }
    // The position the last spawned soldier was created at.
    KQVector3 LastStart() const {
        const std::vector<KQGameMessage*> created = tap_.Of(kMsgID_CreateGameObject);
        // The fourth payload of the creation message is itself a message, and that one carries the
        // soldier's data as its first payload.
        const auto* init = created.empty() ? nullptr : dynamic_cast<const KQGameMessage*>(created.back()->GetPayload(3));
        const auto* data = init ? dynamic_cast<const SimHumanInitData*>(init->GetPayload(0)) : nullptr;
        // If a step of the lookup fails, the result is a point that is neither a corner of the box
        // nor inside the ring, so the position checks fail instead of reading through null.
        return data ? data->GetStartPosition() : KQVector3(-1, -1, -1);
    }

    VokRulesMgr* rules_ = nullptr;
    VokScriptMgr* scripts_ = nullptr;
    SimScene* previousScene_ = nullptr;
};

TEST_F(SpawningTest, ASoldierJoinsATeamOfFiveAsItsSixthAndAFullTeamIsRefused) {
    FillGate(5);
    // A fixed seed makes whatever is drawn from the global stream the same on each run.
    gRandom.Seed(5);
    Spawn(kBoxZone);
    ASSERT_EQ(Humans().size(), 1u) << log_.Text();
    // Members count from 0, so the sixth soldier is member 5.
    EXPECT_NE(Humans()[0].find("_Spawned Actor member 5"), std::string::npos) << Humans()[0];
    EXPECT_TRUE(Logged("Script Trace: Actor spawned from script"));
    std::uint32_t object = 0;
    ASSERT_TRUE(scripts_->LookupObject(77, object));
    // The script variable and the team's slot must name the same object.
    EXPECT_EQ(static_cast<std::int32_t>(object), rules_->GetFireTeamMemberID(1, 0, 0, 5));
    log_.Clear();
    Spawn(kBoxZone);
    EXPECT_TRUE(Logged("Scripting Error: Team 40 is already full for response SpawnActor."));
    // The record of calls was not cleared, so a count still at one means that the refused spawn
    // created nobody.
    EXPECT_EQ(Humans().size(), 1u);
}

// The top corners in the order the box tries them: 0 (min x, min y), 1 (max x, min y), 2, 3.
const KQVector3 kCorners[4] = {{0, 0, 3}, {10, 0, 3}, {0, 20, 3}, {10, 20, 3}};

// The corner the script's next spawn starts from: the first draw of a copy of its own stream.
std::int32_t FirstCorner(const VokScriptMgr& scripts) {
    // The probe is a copy, so drawing from it leaves the script's stream where it was. The answer
    // holds only for the very next draw, which is why the tests ask before they spawn.
    KQRandom probe = scripts.Random();
    return probe.IntRange(0, 3);
}

TEST_F(SpawningTest, ABoxOffTheMeshHasNoSafePoint) {
    world_.mRefuseAll = true;
    Spawn(kBoxZone);
    EXPECT_TRUE(Logged("Scripting Error: Location 50 does not have a safe spawn point for response SpawnActor."));
    // Four casts show that each corner is tried once and that the search then gives up instead of
    // going round again.
    EXPECT_EQ(world_.mFlags.size(), 4u) << "four corners, each cast to the ground";
    EXPECT_TRUE(std::all_of(world_.mFlags.begin(), world_.mFlags.end(), [](bool cast) { return cast; }));
    EXPECT_TRUE(Humans().empty());
}

TEST_F(SpawningTest, ABoxStartsAtARandomTopCorner) {
    const std::int32_t first = FirstCorner(*scripts_);
    Spawn(kBoxZone);
    ASSERT_EQ(Humans().size(), 1u) << log_.Text();
    EXPECT_FLOAT_EQ(LastStart().x, kCorners[first].x);
    EXPECT_FLOAT_EQ(LastStart().y, kCorners[first].y);
}

TEST_F(SpawningTest, ALiveSoldierOnTheCornerMovesTheSpawnToTheNextInTheCycle) {
    const std::int32_t first = FirstCorner(*scripts_);
    RespawnSoldier* standing = Soldier(600);
    // He stands half a metre beside the corner and just above the floor, so a soldier near the
    // corner blocks it, not only one exactly on it.
    standing->SetPosition(KQVector3(kCorners[first].x + 0.5f, kCorners[first].y, world_.mFloor + 0.05f));
    rules_->GetFireTeam(1, 0, 0)->AddMember(0, 600);
    Spawn(kBoxZone);
    ASSERT_EQ(Humans().size(), 1u) << log_.Text();
    // The cycle wraps: if the first draw is corner 3, the spawn moves to (3 + 1) % 4 = 0.
    EXPECT_FLOAT_EQ(LastStart().x, kCorners[(first + 1) % 4].x);
    EXPECT_FLOAT_EQ(LastStart().y, kCorners[(first + 1) % 4].y);
}

TEST_F(SpawningTest, RefusalsPopTheirArgumentsAndWriteTheirLines) {
    const struct {
        std::int32_t team, location;
        const char* line;
    } cases[] = {
        {kTeamID + 9, kBoxZone, "Scripting Error: Team 49 not found for response SpawnActor."},
        {kTeamID, 99, "Scripting Error: Location 99 not found for response SpawnActor."},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a line left by the one before cannot pass for this one.
        log_.Clear();
        // Variable 49 is bound to no team and 99 is no zone; the other arguments are good, so each
        // case can fail for one reason only.
        Respond(kSpawnActor, {77, c.team, 0, 0, 0, c.location});
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
    // A sphere east of every room.
    ReadSetup(data_.mMission.GetSetupFileData(),
              "<Engine><ZoneList><Zone VeskId=\"3\" ScriptId=\"52\" Name=\"East\" Type=\"1\" Pos0=\"150;0;0;\""
              " Pos1=\"151;0;0;\"/></ZoneList></Engine>");
    // This sphere spans x from 149 to 151, beyond the 100 where RoomScene's room ends.
    Spawn(52);
    EXPECT_TRUE(Logged("Scripting Error: Location 52 is not in a room for response SpawnActor."));
    // The ring comes from the first setup text, so this also shows that reading the second one
    // kept the earlier zones.
    Spawn(kSphereZone);
    ASSERT_EQ(Humans().size(), 1u) << log_.Text();
    const KQVector3 at = LastStart();
    // Compares squared distances: the radius of 4 gives 16, and the extra 0.01 allows for float
    // rounding. Height is not checked.
    EXPECT_LE((at.x - 50) * (at.x - 50) + (at.y - 50) * (at.y - 50), 16.01f);
    // After the pre-action step every spawn is refused, its arguments popped.
    scripts_->FirePreAction();
    // The spawn in the ring left calls behind, which would spoil the check for none below.
    ai_.mCalls.clear();
    log_.Clear();
    Spawn(kBoxZone);
    Respond(kSpawnTeam, {78, kPlatoonID});
    Respond(kSpawnPlatoon, {79, kCompanyID});
    Respond(kSpawnCompany, {80});
    Respond(kSpawnCompanyAllegiance, {80, 0});
    for (const char* name : {"SpawnActor", "SpawnTeam", "SpawnPlatoon", "SpawnCompany"})
        EXPECT_TRUE(Logged(std::string("Scripting Error: Response ") + name + " attempted after PreAction.")) << name;
    EXPECT_TRUE(ai_.mCalls.empty());
}

TEST_F(SpawningTest, UnitsAreMadeEmptyAndBoundToTheirVariables) {
    Respond(kSpawnTeam, {78, kPlatoonID});
    Respond(kSpawnTeam, {79, kPlatoonID});
    std::uint32_t unit = 0;
    ASSERT_TRUE(scripts_->LookupUnit(78, unit));
    // Gate already holds index 0 in the platoon, so the two new teams get 1 and 2, that is
    // 0x01000100 and 0x01000200.
    EXPECT_EQ(unit, 1u << 24 | 0u << 16 | 1u << 8);
    ASSERT_TRUE(scripts_->LookupUnit(79, unit));
    EXPECT_EQ(unit, 1u << 24 | 0u << 16 | 2u << 8);
    Respond(kSpawnPlatoon, {80, kCompanyID});
    ASSERT_TRUE(scripts_->LookupUnit(80, unit));
    // The new platoon follows Watch as index 1, and its id is 0x0101FF00.
    EXPECT_EQ(unit, 1u << 24 | 1u << 16 | 0xFFu << 8);
    Respond(kSpawnCompanyAllegiance, {81, 0});
    ASSERT_TRUE(scripts_->LookupUnit(81, unit));
    // Companies 0 and 1 exist already, so this one is 2, with the id 0x02FFFF00.
    EXPECT_EQ(unit, 2u << 24 | 0xFFFFu << 8);
    ASSERT_EQ(rules_->GetNumberOfCompanies(), 3u);
    EXPECT_TRUE(rules_->GetCompany(2)->IsFriendly());
    Respond(kSpawnCompany, {82});
    ASSERT_EQ(rules_->GetNumberOfCompanies(), 4u);
    // The form without an allegiance argument gives the company allegiance 2.
    EXPECT_EQ(rules_->GetCompany(3)->GetAllegiance(), 2);
    EXPECT_TRUE(Logged("Script Trace: Team spawned from script"));
    EXPECT_TRUE(Logged("Script Trace: Platoon spawned from script"));
    EXPECT_TRUE(Logged("Script Trace: Company spawned from script"));
    // Variable 78 is bound from before, but the parent platoon 99 is not, and that is what refuses
    // the response.
    Respond(kSpawnTeam, {78, 99});
    EXPECT_TRUE(Logged("Scripting Error: Platoon 99 not found for response SpawnTeam."));
    Respond(kSpawnPlatoon, {78, 99});
    EXPECT_TRUE(Logged("Scripting Error: Company 99 not found for response SpawnPlatoon."));
}

TEST_F(SpawningTest, GeneratePlatoonIgnoresItsSeventhArgument) {
    for (std::int32_t ignored : {0, -5, 123456}) {
        // Cleared on each pass, so that the two soldiers counted belong to this platoon alone.
        ai_.mCalls.clear();
        Respond(kGeneratePlatoon, {83, kCompanyID, 1, 2, 0, 0, ignored, 0});
        EXPECT_EQ(Humans().size(), 2u) << ignored;
    }
}

}  // namespace
}  // namespace simulation_test
