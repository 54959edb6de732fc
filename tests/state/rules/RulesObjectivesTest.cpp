// Objective targets and the queries beside them: targets connected to the mission's actors,
// vehicles and zones by script id (game objects found once they exist), zone targets set
// by scripts, the target's location, the definition's flag; the local player's company and
// platoon, the game type's name, and observers marked when all actors are sent.
#include <map>
#include <sstream>

#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "data/script/ScriptData.h"
#include "sim/IVokObjectMgr.h"
#include "state/IVokDataMgr.h"
#include "state/RulesFixture.h"
#include "state/datamgr/FakeDataTable.h"
#include "ui/IKQStringTable.h"

namespace state_test {
namespace {

// A mission whose setup has an actor (script id 21, editor id 4), a vehicle (script id
// 22, editor id 6) and two zones (editor ids 10 and 11, script ids 23 and 0).
const char* const kSetup =
    "<Engine>"
    "<Units>"
    "<Company VeskId=\"1\" Name=\"Red\" Allied=\"Allied\">"
    "<Platoon VeskId=\"2\" Name=\"First\"><Team VeskId=\"3\" Name=\"Alpha\">"
    "<Actor VeskId=\"4\" ScriptId=\"21\" Name=\"Vane\"/>"
    "</Team></Platoon>"
    "<Vehicle VeskId=\"6\" ScriptId=\"22\" Name=\"Truck\"/>"
    "</Company>"
    "</Units>"
    "<ZoneList>"
    "<Zone VeskId=\"10\" ScriptId=\"23\" Name=\"pier\" Pos0=\"0;0;0;\" Pos1=\"4;2;0;\"/>"
    "<Zone VeskId=\"11\" Name=\"yard\" Type=\"1\" Pos0=\"7;8;9;\" Pos1=\"9;8;9;\"/>"
    "</ZoneList>"
    "</Engine>";

class ObjectiveMission : public IVokDataMgr {
public:
    ObjectiveMission() {
        mGameTypes.Add(&mGameType, "ctf.gtf");
        KQXMLFile document;
        std::istringstream in(kSetup);
        EXPECT_TRUE(document.Parse(in));
        SetupFileData& setup = mMission.GetSetupFileData();
        for (const KQXMLTag* tag = document.GetRootTag("Engine")->GetFirstChild(); tag; tag = tag->GetNext())
            EXPECT_TRUE(setup.ReadEngineSection(*tag));
    }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    MissionFile* GetMission() override { return &mMission; }
    bool IsCurrentMissionSinglePlayerVehicle() override { return mVehicleMission; }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::GameTypes ? &mGameTypes : nullptr;
    }
    MissionFile mMission;
    GameTypeFile mGameType;
    tavrin::test::FakeDataTable<GameTypeFile> mGameTypes;
    bool mVehicleMission = false;
};

// The game objects made for setup entries, by editor id, with their positions. Empty
// until the test places them, as the game's are until the mission's objects exist.
class PlacedObjects : public IVokObjectMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    std::int32_t FindObjectOfSetupEntry(std::int32_t editorID) const override {
        const auto found = mByEntry.find(editorID);
        return found == mByEntry.end() ? -1 : found->second;
    }
    bool GetObjectPosition(std::int32_t id, KQVector3& position) const override {
        const auto found = mPositions.find(id);
        if (found == mPositions.end()) return false;
        position = found->second;
        return true;
    }
    void Place(std::int32_t editorID, std::int32_t id, const KQVector3& position) {
        mByEntry[editorID] = id;
        mPositions[id] = position;
    }
    std::map<std::int32_t, std::int32_t> mByEntry;
    std::map<std::int32_t, KQVector3> mPositions;
};

// Texts of string table 14 as "t<entry>".
class Strings : public IKQStringTable {
public:
    bool GetText(std::int32_t id, KQUnicodeString& text) const override {
        if ((id >> 20) != 14) return false;
        const std::string entry = "t" + std::to_string(id & 0xFFFFF);
        text.Set(entry.c_str());
        return true;
    }
};

class ObjectivesTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        previousData_ = IVokDataMgr::Set(&data_);
        previousObjects_ = IVokObjectMgr::Set(&objects_);
        previousStrings_ = IKQStringTable::Set(&strings_);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    }
    void TearDown() override {
        IKQStringTable::Set(previousStrings_);
        IVokObjectMgr::Set(previousObjects_);
        IVokDataMgr::Set(previousData_);
        RulesTest::TearDown();
    }
    // Objectives 1 to n of the mission, each open, pointing at the script ids in order.
    void Objectives(std::initializer_list<std::int32_t> targets) {
        ScriptData& script = data_.mMission.GetScriptData();
        std::int32_t id = 1;
        for (std::int32_t target : targets) {
            script.AddObjective(id, KQString("Take it"), true, id == 2, target, 0);
            ++id;
        }
        MessageRef init(kMsgID_InitializeObjectives);
        Deliver(init.get());
    }
    static void Script(std::uint16_t id, std::int32_t objective, std::int32_t value, KQSystemIDValue from = kSystemID_Undefined) {
        MessageRef msg(id);
        msg->AddPayload(objective);
        msg->AddPayload(value);
        Deliver(msg.get(), from);
    }
    bool Logged(const std::string& text) const { return log_.Text().find(text) != std::string::npos; }
    static bool Same(const KQVector3& a, const KQVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    ObjectiveMission data_;
    PlacedObjects objects_;
    Strings strings_;

private:
    IVokDataMgr* previousData_ = nullptr;
    IVokObjectMgr* previousObjects_ = nullptr;
    IKQStringTable* previousStrings_ = nullptr;
};

TEST_F(ObjectivesTest, TargetsConnectToActorsAndVehiclesOnceTheirObjectsExistAndToZones) {
    // Actor, vehicle, zone, nothing.
    Objectives({21, 22, 23, 99});
    ASSERT_EQ(rules_->GetNumberOfObjectives(), 4u);

    // Before the game objects exist, the actor and the vehicle are not targets yet.
    EXPECT_FALSE(rules_->HasObjectiveTargetObject(0));
    EXPECT_FALSE(rules_->IsObjectiveTargetActive(1));
    EXPECT_TRUE(Logged("Could not connect objective 0 to its target script id of 21"));
    EXPECT_TRUE(Asserted("\"Can't find script target for objective\" && false"));
    // The zone is found at once: its index, and its centre as the location.
    EXPECT_EQ(rules_->GetObjectiveTargetZone(2), 0);
    EXPECT_TRUE(rules_->IsObjectiveZoneTargetActive(2));
    EXPECT_TRUE(rules_->IsObjectiveTargetActive(2));
    EXPECT_TRUE(Same(rules_->GetObjectiveTargetLocation(2), KQVector3(2.0f, 1.0f, 0.0f)));

    // The objects land: the next question connects them.
    objects_.Place(4, 500, KQVector3(1.0f, 2.0f, 3.0f));
    objects_.Place(6, 501, KQVector3(-4.0f, 5.0f, 0.5f));
    EXPECT_TRUE(rules_->HasObjectiveTargetObject(0));
    EXPECT_EQ(rules_->GetObjective(0).mTargetObject, 500);
    EXPECT_TRUE(rules_->IsObjectiveTargetActive(1));
    EXPECT_EQ(rules_->GetObjective(1).mTargetObject, 501);
    EXPECT_FALSE(rules_->IsObjectiveZoneTargetActive(1));
    EXPECT_TRUE(Same(rules_->GetObjectiveTargetLocation(0), KQVector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(Same(rules_->GetObjectiveTargetLocation(1), KQVector3(-4.0f, 5.0f, 0.5f)));

    // A script id no entry has: no target, the origin, and the line once.
    log_.Clear();
    EXPECT_FALSE(rules_->IsObjectiveTargetActive(3));
    EXPECT_TRUE(Same(rules_->GetObjectiveTargetLocation(3), KQVector3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(rules_->GetObjectiveTargetZone(3), -1);
    const std::string line = "Could not connect objective 3 to its target script id of 99";
    const std::string text = log_.Text();
    ASSERT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "logged once";

    // A complete objective points nowhere, though its target stays.
    Script(kMsgID_ObjectiveComplete, 3, 0);
    EXPECT_FALSE(rules_->IsObjectiveTargetActive(2));
    EXPECT_EQ(rules_->GetObjectiveTargetZone(2), 0);
    // Past the list: no target, the origin.
    EXPECT_FALSE(rules_->IsObjectiveTargetActive(9));
    EXPECT_TRUE(Same(rules_->GetObjectiveTargetLocation(9), KQVector3(0.0f, 0.0f, 0.0f)));
}

TEST_F(ObjectivesTest, ScriptsPointAnObjectiveAtAZoneByItsId) {
    Objectives({99, 99});
    // Zone 11 is the second zone: a circle, so its centre is corner 0.
    Script(kMsgID_ObjectiveSetTargetZoneFromScripting, 2, 11);
    EXPECT_EQ(rules_->GetObjectiveTargetZone(1), 1);
    EXPECT_TRUE(rules_->IsObjectiveZoneTargetActive(1));
    EXPECT_FALSE(rules_->HasObjectiveTargetObject(1));
    EXPECT_TRUE(Same(rules_->GetObjectiveTargetLocation(1), KQVector3(7.0f, 8.0f, 9.0f)));

    // A zone the mission lacks changes nothing; a malformed message or one from a
    // client changes nothing either.
    Script(kMsgID_ObjectiveSetTargetZoneFromScripting, 1, 12);
    EXPECT_TRUE(Logged("VokRulesMgr::HandleObjectiveSetTargetZone - no zone 12 in the mission, ignored"));
    PlayThreeSystemsOnTheRules();
    Script(kMsgID_ObjectiveSetTargetZoneFromScripting, 1, 10, 2);
    {
        MessageRef malformed(kMsgID_ObjectiveSetTargetZoneFromScripting);
        malformed->AddPayload(1);
        Deliver(malformed.get());
    }
    EXPECT_EQ(rules_->GetObjective(0).mTargetZone, -1);
    EXPECT_EQ(rules_->GetObjective(0).mHasTarget, 0);

    // Cleared, it is connected again from its definition (which names nothing here).
    Script(kMsgID_ObjectiveClearTargetFromScripting, 2, 0);
    EXPECT_EQ(rules_->GetObjectiveTargetZone(1), -1);
}

TEST_F(ObjectivesTest, TheDefinitionFlagIsTheSecondaryMark) {
    Objectives({23, 23});
    EXPECT_FALSE(rules_->GetObjectiveDefinitionFlag(0));
    EXPECT_TRUE(rules_->GetObjectiveDefinitionFlag(1));
    EXPECT_FALSE(rules_->GetObjectiveDefinitionFlag(2));
}

TEST_F(ObjectivesTest, TheLocalPlayersCompanyAndPlatoonComeFromTheFirstUsedEntry) {
    std::uint32_t company = 99;
    std::uint32_t platoon = 99;
    EXPECT_FALSE(rules_->GetLocalPlayerCompany(0, company));
    VokRulesMgr::HumanEntry other;
    other.mPlayerID = KQPlayerID::Make(1, 0).GetByte();
    other.mCompany = 5;
    other.mUsed = 1;
    ASSERT_TRUE(rules_->AddHumanEntry(other));
    VokRulesMgr::HumanEntry mine;
    mine.mPlayerID = rules_->GetLocalPlayerID(0).GetByte();
    mine.mCompany = 2;
    mine.mPlatoon = 3;
    mine.mUsed = 1;
    ASSERT_TRUE(rules_->AddHumanEntry(mine));
    EXPECT_TRUE(rules_->GetLocalPlayerCompanyPlatoon(0, company, platoon));
    EXPECT_EQ(company, 2u);
    EXPECT_EQ(platoon, 3u);
    company = 99;
    EXPECT_TRUE(rules_->GetLocalPlayerCompany(0, company));
    EXPECT_EQ(company, 2u);
    EXPECT_FALSE(rules_->GetLocalPlayerCompany(1, company)) << "no player on controller 1";
}

TEST_F(ObjectivesTest, TheGameTypeNameIsTheFilesOrTheMissionKinds) {
    KQUnicodeString name;
    rules_->GetGameTypeName(name);
    EXPECT_EQ(name, KQUnicodeString(u"t492"));
    data_.mVehicleMission = true;
    rules_->GetGameTypeName(name);
    EXPECT_EQ(name, KQUnicodeString(u"t798"));
    data_.mGameType.SetName(KQString("Capture"));
    rules_->SetGameTypeFileName(KQString("ctf.gtf"));
    rules_->GetGameTypeName(name);
    EXPECT_EQ(name, KQUnicodeString(u"Capture"));
}

TEST_F(ObjectivesTest, AllActorsSentMarksTheLocalObserversObserving) {
    state_.PlayerAt(0).mActive = true;
    state_.PlayerAt(0).mStartedAsObserver = true;
    state_.PlayerAt(1).mActive = true;
    MessageRef msg(kMsgID_AllActorsSent);
    msg->AddPayload(0);
    msg->AddPayloadULong(42);
    Deliver(msg.get());
    EXPECT_TRUE(state_.InObserverMode(0));
    EXPECT_FALSE(state_.InObserverMode(1));
}

}  // namespace
}  // namespace state_test
