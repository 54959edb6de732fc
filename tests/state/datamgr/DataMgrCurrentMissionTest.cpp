// The data manager's current mission on the message bus: a locked mission from the host
// and from anyone else, game-type substitution, the answer to a console that asks to be
// brought up to date, the squad written into the TOE file and a new campaign's squad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileUnitEntries.h"
#include "data/script/ScriptData.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "state/DataRoot.h"
#include "state/StateBus.h"
#include "state/StateFixture.h"
#include "state/datamgr/VokDataMgr.h"

namespace {

using bus_test::Log;
using bus_test::MessageRef;
using data_test::DataRoot;
using data_test::MakeDir;

const std::string kHoldout =
    "<GameTypeFile><Name>Holdout</Name><LobbyCfg>4</LobbyCfg><Objectives>"
    "<Objective ScriptId=\"7\" Text=\"Hold the yard\" Name=\"yard\"/></Objectives></GameTypeFile>";

// A mission with a unit, a zone, a briefing and an objective of its own.
std::string Mission(const std::string& gameType) {
    return "<MissionFile><Shell><Name>m</Name><GTFName>" + gameType +
           "</GTFName><Environment>yard.env</Environment></Shell><Lobby/><Engine>"
           "<BriefingText>Own briefing</BriefingText>"
           "<Units><Company VeskId=\"1\" Name=\"C\"><Platoon VeskId=\"2\" Name=\"P\"><Team VeskId=\"3\" Name=\"T\">"
           "<Actor VeskId=\"4\" Name=\"A\"/></Team></Platoon></Company></Units>"
           "<ZoneList><Zone VeskId=\"5\" Name=\"z\" Pos0=\"0;0;0;\" Pos1=\"1;1;0;\"/></ZoneList>"
           "<Objectives><Objective ScriptId=\"1\" Text=\"Own goal\" Name=\"own\"/></Objectives>"
           "</Engine></MissionFile>";
}

std::string Sample(const char* name) {
    std::ifstream in(data_test::SourceData() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Remembers the destination and payload count of each message the bus hands on.
class CapturingNetwork : public IVokNetworkMgr {
public:
    void SendRemote(KQGameMessage* msg, bool immediate) override {
        Log().push_back("net:" + std::to_string(msg->GetMessageID()) + (immediate ? "!" : ""));
        mDestination = msg->GetDestinationSystemIDSet();
        mPayloads = msg->GetPayloadCount();
        mFirst = msg->GetPayloadCount() > 0 ? msg->GetPayloadString(0) : "";
    }
    KQSystemIDSet mDestination = kSystemIDSet_Empty;
    std::uint32_t mPayloads = 0;
    std::string mFirst;
};

// A state manager whose first active player is on controller 2.
class StateStandInWithFirstPlayer : public VokStateStandIn {
public:
    std::uint8_t GetFirstActivePlayerNdx() const override { return 2; }
};

class CurrentMission : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        // This console is system 1; system 0 hosts the game.
        PlayThreeSystems(1, false);
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMasterSystemID(c, 0);
        drive_ = std::make_unique<DataRoot>(MakeDir({{"holdout.gtf", kHoldout},
                                                     {"plain.mis", Mission("")},
                                                     {"typed.mis", Mission("holdout.gtf")},
                                                     {"orphan.mis", Mission("absent.gtf")},
                                                     {"elsewhere/secret.mis", Mission("")},
                                                     {"sp_vehicle_run.mis", Mission("")},
                                                     {"squad.mis", Sample("sp_mission_mill_crossing.mis")},
                                                     {"m01_kessa_pumphouse.mis", Sample("m01_kessa_pumphouse.mis")},
                                                     {"quick.gtf", Sample("quick.gtf")},
                                                     {"character/rifleman_vane.cgs", Sample("character/rifleman_vane.cgs")},
                                                     {"character/rifleman_holt.cgs", Sample("character/rifleman_holt.cgs")},
                                                     {"character/gunner_irre.cgs", Sample("character/gunner_irre.cgs")}}));
        ASSERT_EQ(data_.Initialize(), 0);
        Log().clear();
    }
    void TearDown() override {
        drive_.reset();
        BusTestWith::TearDown();
    }

    // From another console, or, without a sender, from this one's own rules manager.
    void Lock(const char* name, KQSystemIDValue from = kSystemID_Undefined) {
        MessageRef msg(kMsgID_MissionLocked);
        msg->AddPayload(name);
        if (from != kSystemID_Undefined) {
            msg->SetSender(from);
            msg->SetIncoming();
        }
        msg->SetDestinationSystem(rules_.GetLocalSystemID());
        IKQGameMessageMgr::Send(msg.get());
    }

    std::unique_ptr<DataRoot> drive_;
    VokDataMgr data_;
};

TEST_F(CurrentMission, OnlyTheHostLocksAKnownMission) {
    state_test::Recorder objectives({kMsgID_InitializeObjectives});
    Lock("plain.mis", 2);
    EXPECT_EQ(data_.GetMission()->GetFileName(), "");
    EXPECT_NE(log_.Text().find("dropped kMsgID_MissionLocked (635) from system 2: master of channel 1"),
              std::string::npos)
        << log_.Text();

    // Names with a drive or directory, and names the lobby table does not hold.
    struct Refused {
        const char* name;
        const char* line;
    };
    const Refused refused[] = {
        {"d:\\elsewhere\\secret.mis", "not a mission file name"},
        {"elsewhere/secret.mis", "not a mission file name"},
        {"..\\plain.mis", "not a mission file name"},
        {"", "not a mission file name"},
        {"absent.mis", "not a known mission"},
    };
    for (const Refused& r : refused) {
        log_.Clear();
        Lock(r.name, 0);
        EXPECT_EQ(data_.GetMission()->GetFileName(), "") << r.name;
        EXPECT_NE(log_.Text().find(r.line), std::string::npos) << r.name << ": " << log_.Text();
    }
    // A message without its string payload.
    {
        MessageRef msg(kMsgID_MissionLocked);
        msg->AddPayloadULong(3);
        msg->SetSender(0);
        msg->SetIncoming();
        IKQGameMessageMgr::Send(msg.get());
    }
    EXPECT_TRUE(Log().empty());

    // From the host: loaded in full, with its own units, script and briefing.
    Lock("Plain.mis", 0);
    const MissionFile& mission = *data_.GetMission();
    EXPECT_EQ(mission.GetFileName(), "plain.mis");
    EXPECT_TRUE(mission.IsEngineLoaded());
    EXPECT_EQ(mission.GetSetupFileData().GetNumActors(), 1u);
    EXPECT_EQ(mission.GetBriefingText(), "Own briefing");
    EXPECT_EQ(data_.GetCurrentGameTypeIndex(), kNullDataIndex);
    EXPECT_EQ(data_.GetEnvironmentFile()->GetFileName(), "yard.env");
    EXPECT_FALSE(data_.IsCurrentMissionSinglePlayerVehicle());
    Lock("sp_vehicle_run.mis", 0);
    EXPECT_TRUE(data_.IsCurrentMissionSinglePlayerVehicle());
    // The objectives are set up on the simulation channel, this console included.
    EXPECT_NE(std::find(Log().begin(), Log().end(), "634"), Log().end());
}

TEST_F(CurrentMission, AGameTypeReplacesUnitsScriptAndBriefing) {
    Lock("typed.mis", 0);
    const MissionFile& mission = *data_.GetMission();
    EXPECT_EQ(data_.GetCurrentGameTypeIndex(), data_.GetGameTypeIndex(KQString("holdout.gtf")));
    EXPECT_EQ(rules_.GetGameTypeFileName(), "holdout.gtf");
    EXPECT_EQ(mission.GetSetupFileData().GetNumActors(), 0u);
    EXPECT_EQ(mission.GetSetupFileData().GetNumCompanies(), 0u);
    EXPECT_EQ(mission.GetSetupFileData().GetNumZones(), 1u);
    ASSERT_EQ(mission.GetScriptData().GetNumObjectives(), 1u);
    EXPECT_EQ(mission.GetScriptData().GetObjective(0)->mText, "Hold the yard");
    EXPECT_EQ(mission.GetBriefingText(), "");
    EXPECT_EQ(mission.GetBriefingId(), -1);

    // A game type that is not loaded: the mission keeps its own script, and no game type
    // is current.
    Lock("orphan.mis", 0);
    EXPECT_EQ(data_.GetCurrentGameTypeIndex(), kNullDataIndex);
    EXPECT_EQ(data_.GetCurrentGameType(), nullptr);
    EXPECT_EQ(rules_.GetGameTypeFileName(), "");
    ASSERT_EQ(mission.GetScriptData().GetNumObjectives(), 1u);
    EXPECT_EQ(mission.GetScriptData().GetObjective(0)->mText, "Own goal");
    EXPECT_EQ(mission.GetSetupFileData().GetNumActors(), 1u);
    EXPECT_NE(log_.Text().find("game type absent.gtf is not loaded; orphan.mis keeps its own script"),
              std::string::npos)
        << log_.Text();
}

// The first campaign mission is played under no game type: it keeps its own units (the motor
// pool's driver and the enemies: the gate team and the pump guard), each with the sets that make him, standing on the sample
// map's floor (-32 to 32 m).
TEST_F(CurrentMission, TheFirstCampaignMissionKeepsItsEnemies) {
    Lock("m01_kessa_pumphouse.mis", 0);
    const MissionFile& mission = *data_.GetMission();
    ASSERT_TRUE(mission.IsEngineLoaded());
    EXPECT_EQ(data_.GetCurrentGameTypeIndex(), kNullDataIndex);
    const SetupFileData& setup = mission.GetSetupFileData();
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < setup.GetNumActors(); ++i) {
        const SetupFileActorEntry& actor = setup.GetActor(i);
        names.push_back(actor.mName.CStr());
        EXPECT_FALSE(actor.mCharacterGameSet.IsEmpty()) << actor.mName.CStr();
        EXPECT_FALSE(actor.mCharacterModelSet.IsEmpty()) << actor.mName.CStr();
        EXPECT_FALSE(actor.mWeaponSet.IsEmpty()) << actor.mName.CStr();
        EXPECT_LT(std::fabs(actor.mPosition.x), 32.0f) << actor.mName.CStr();
        EXPECT_LT(std::fabs(actor.mPosition.y), 32.0f) << actor.mName.CStr();
    }
    // The player's squad comes from the TOE, not from the mission's units.
    EXPECT_EQ(names, (std::vector<std::string>{"Kell", "Sentry", "Radio", "Guard", "Pumpman"}));
}

TEST_F(CurrentMission, TheHostAnswersSynchDataToThatSystemOnly) {
    CapturingNetwork network;
    IVokNetworkMgr* previous = IVokNetworkMgr::Set(&network);
    // The network manager asks on this console for each system that joins; another
    // console's request is refused before the data manager sees it.
    const auto ask = [](std::uint8_t system) {
        MessageRef msg(kMsgID_SynchData);
        msg->AddPayload(static_cast<unsigned char>(system));
        msg->SetDestinationSystem(IKQSystemDirectory::Get()->GetLocalSystemID());
        IKQGameMessageMgr::Send(msg.get());
    };

    PlayThreeSystems(0, true);
    Lock("plain.mis");
    Log().clear();
    MessageRef peers(kMsgID_SynchData);
    peers->AddPayload(static_cast<unsigned char>(3));
    peers->SetSender(3);
    peers->SetIncoming();
    IKQGameMessageMgr::Send(peers.get());
    EXPECT_TRUE(Log().empty()) << "a peer's request is not answered";
    ask(3);
    EXPECT_EQ(Log(), std::vector<std::string>{"net:635!"});
    EXPECT_EQ(network.mDestination, KQSystemID::GetSetWithID(kSystemIDSet_Empty, 3));
    EXPECT_EQ(network.mPayloads, 2u);
    EXPECT_EQ(network.mFirst, "plain.mis");

    Lock("typed.mis");
    ask(3);
    EXPECT_EQ(network.mPayloads, 3u);
    EXPECT_EQ(network.mFirst, "typed.mis");

    // A system id past the 64 systems is refused.
    Log().clear();
    ask(64);
    EXPECT_TRUE(Log().empty());
    EXPECT_NE(log_.Text().find("VokDataMgr::HandleSynchData - no such system: 64"), std::string::npos);
    IVokNetworkMgr::Set(previous);
}

// The squad of the player slot and the teammate slots that name a game set, all in the
// first team; slot 1 of this mission is empty.
TEST_F(CurrentMission, TheDefaultTOEHoldsTheMissionsSquad) {
    StateStandInWithFirstPlayer state;
    IVokStateMgr* previous = IVokStateMgr::Set(&state);
    Lock("squad.mis");
    data_.SetInCampaignMode(true);
    data_.BuildDefaultTOE();
    const TOEFile& toe = *data_.GetTOEFile();
    const SetupFileData& setup = toe.GetSetupData();
    EXPECT_TRUE(toe.IsLoaded());
    ASSERT_EQ(setup.GetNumCompanies(), 1u);
    ASSERT_EQ(setup.GetNumPlatoons(), 1u);
    ASSERT_EQ(setup.GetNumTeams(), 3u);
    ASSERT_EQ(setup.GetNumActors(), 3u);
    EXPECT_EQ(setup.GetCompany(0).mName, "_Company");
    EXPECT_EQ(setup.GetCompany(0).mPlatoonIds.Size(), 1u);
    EXPECT_EQ(setup.GetPlatoon(0).mTeamIds.Size(), 3u);
    const SetupFileTeamEntry& alpha = setup.GetTeam(0);
    EXPECT_EQ(alpha.mName, "_Alpha");
    EXPECT_EQ(setup.GetTeam(2).mName, "_Charlie");
    ASSERT_EQ(alpha.mActorIds.Size(), 3u);
    const char* const names[] = {"_Ora Vane", "_Bram Holt", "_Tova Irre"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const SetupFileActorEntry& actor = setup.GetActor(i);
        EXPECT_EQ(actor.mName, names[i]);
        EXPECT_EQ(alpha.mActorIds[i], actor.mVeskId);
        EXPECT_TRUE(actor.mCampaignLoad);
        EXPECT_TRUE(actor.mSquadMember);
    }
    EXPECT_EQ(setup.GetActor(0).mCharacterGameSet, "rifleman_vane");
    EXPECT_EQ(setup.GetActor(0).mCharacterModelSet, "player_woods");
    EXPECT_EQ(setup.GetActor(0).mOwner, 1);
    EXPECT_EQ(setup.GetActor(0).mWhichAvatar, 2u);
    EXPECT_EQ(setup.GetActor(1).mOwner, -1);
    // Editor ids are handed out in order: company, platoon, teams, then the soldiers.
    EXPECT_EQ(setup.GetCompany(0).mVeskId, 1);
    EXPECT_EQ(setup.GetActor(0).mVeskId, 6);
    data_.SetInCampaignMode(false);
    IVokStateMgr::Set(previous);
}

// A new campaign's squad: the rifleman, support, demolitions and sniper game sets, in that
// order of directories.
TEST(DataMgrCampaign, ANewCampaignsSquad) {
    const std::string gameSet = Sample("character/rifleman_holt.cgs");
    const std::string modelSet = Sample("character/player_woods.cms");
    DataRoot drive(MakeDir({{"actor/rifleman/r1.cgs", gameSet},
                            {"actor/rifleman/r2.cgs", gameSet},
                            {"actor/demolitions/d1.cgs", gameSet},
                            {"actor/sniper/s1.cgs", gameSet},
                            {"character/r1_woods.cms", modelSet},
                            {"character/r2_woods.cms", modelSet},
                            {"character/d1_woods.cms", modelSet},
                            {"character/s1_woods.cms", modelSet}}));
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    // The squad's soldiers take their records from the installed data manager.
    IVokDataMgr* previous = IVokDataMgr::Set(&data);
    EXPECT_EQ(data.GetCurrentCampaignState(), nullptr);
    data.SetInCampaignMode(true);
    data.StartNewCampaign(u"Ridge", kDifficultyHard);
    CampaignStateFile* campaign = data.GetCurrentCampaignState();
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(campaign->GetDifficulty(), kDifficultyHard);
    EXPECT_TRUE(campaign->GetSaveName() == u"Ridge");
    ASSERT_GE(campaign->NumberOfMissions(), 1u);
    PersistentRoster& roster = *campaign->GetMissionRoster(0);
    ASSERT_EQ(roster.Size(), 4u);
    const char* const order[] = {"r1.cgs", "r2.cgs", "d1.cgs", "s1.cgs"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(roster[i].GetName(), order[i]) << i;
        EXPECT_TRUE(roster[i].IsActive()) << i;
        ASSERT_NE(roster[i].GetActorData(), nullptr);
        EXPECT_EQ(roster[i].GetActorData()->GetName(), "Bram Holt");
    }

    // A second start replaces the state; leaving campaign mode deletes it.
    data.StartNewCampaign(u"Again", kDifficultyNormal);
    EXPECT_TRUE(data.GetCurrentCampaignState()->GetSaveName() == u"Again");
    data.SetInCampaignMode(false);
    EXPECT_FALSE(data.InCampaignMode());
    EXPECT_EQ(data.GetCurrentCampaignState(), nullptr);
    IVokDataMgr::Set(previous);
}

}  // namespace
