// The host's load of a mission on a bus of its own: the order of the messages it sends, the
// character glob's resolution and its members by extension, the start-up effect in room "12"
// and the stop after a missing room, the map that did not load, and who may send the steps.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GlobWriter.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "data/gametype/GameTypeFile.h"
#include "data/map/TOEFile.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFilePointEntries.h"
#include "simulation/CombatFixture.h"
#include "hud/IVokDisplayMgr.h"
#include "support/TestDrives.h"

namespace simulation_test {
namespace {

// The mission, its TOE and a game type, as the data manager of the test holds them.
class MissionData : public CombatData {
public:
    MissionFile* GetMission() override { return &mMission; }
    TOEFile* GetTOEFile() override { return &mTOE; }
    // Null while mGameType is false. That switch alone decides whether ResolveCharacterGlob sees a
    // game type, so a test can turn it on after the mission is loaded.
    GameTypeFile* GetCurrentGameType() override { return mGameType ? &mGameTypeFile : nullptr; }
    // Character and weapon sets go into one list, so the order between the two kinds can be
    // checked as well. The streams are not read.
    void AddCharacterGameSet(std::istream&, const KQString& name) override { mSets.push_back(name.CStr()); }
    void AddWeaponSet(std::istream&, const KQString& name) override { mSets.push_back(name.CStr()); }

    // A mission of that file name from the XML of its Engine section.
    void Load(const char* name, const std::string& engine, float version = 2.0f) {
        // The version is printed with the stream's default format: 2.0f becomes "2" and 2.5f
        // becomes "2.5". The engine text is inserted as it stands, so it must be well-formed XML.
        std::ostringstream xml;
        xml << "<MissionFile><VersionNumber>" << version << "</VersionNumber><Shell><Environment>valley.env"
            << "</Environment></Shell><Engine>" << engine << "</Engine></MissionFile>";
        std::istringstream in(xml.str());
        ASSERT_TRUE(mMission.LoadFromStream(in));
        // The name is not part of the XML and is set by hand; the character glob's name is derived
        // from it, m07_test.mis giving m07_test_chars.glb.
        mMission.SetFileName(name);
    }

    MissionFile mMission;
    TOEFile mTOE;
    GameTypeFile mGameTypeFile;
    bool mGameType = false;
    std::vector<std::string> mSets;
};

// The display's side of a character glob: each member it took, and a renderer count per model.
class RecordingAssets : public VokDisplayStandIn {
public:
    // Installs itself for its own lifetime and puts the previous display back when destroyed. As a
    // fixture member it is in place before SetUp and stays until after TearDown.
    RecordingAssets() : mPrevious(IVokDisplayMgr::Set(this)) {}
    ~RecordingAssets() override { IVokDisplayMgr::Set(mPrevious); }
    bool LoadGlobTexture(std::istream&, const KQString& name) override {
        return Took("texture " + std::string(name.CStr()));
    }
    bool PreloadQOBFromGlob(std::istream&, const KQString& name) override {
        return Took("model " + std::string(name.CStr()));
    }
    bool LoadCharacter(std::istream&, const KQString& name) override {
        return Took("character " + std::string(name.CStr()));
    }
    std::int32_t GetPreloadedModelReferences(const KQString& name) const override {
        // Only used.qob has a second reference. A count of 1 is what the simulation reports as "in
        // glob file, but not used", so spare.qob is named in the log and used.qob is not.
        return name == "used.qob" ? 2 : 1;
    }
    void ReleasePreloadedModel(const KQString& name) override { mTaken.push_back("release " + std::string(name.CStr())); }
    void ReleaseGlobTextures() override { mTaken.push_back("release textures"); }
    void ClearLoadedCharacters() override { mTaken.push_back("clear characters"); }
    // Records and accepts, so that a member's loading never fails on the display's side and the
    // list shows the order in which the members were handed out.
    bool Took(const std::string& what) {
        mTaken.push_back(what);
        return true;
    }
    std::vector<std::string> mTaken;

private:
    IVokDisplayMgr* mPrevious;
};

// The environment step of another part of the simulation: it records, and loads the map
// when told to.
class EnvironmentStep {
public:
    void On(KQGameMessage* msg) {
        ++mCalls;
        // The mission load looks at this flag after it has sent the environment message, so
        // setting it here lets the load go on; with mLoadsMap false the load stops at that point.
        if (mLoadsMap) VokSimulationMgr::Get()->SetMapLoaded(true);
        (void)msg;
    }
    bool mLoadsMap = true;
    int mCalls = 0;
};

// Companies succeed and train cars are refused; counts what was asked.
class MissionCreation : public RecordingCreation {
public:
    bool CreateCompany(const SetupFileCompanyEntry&, const SetupFileData&, std::int32_t) override {
        ++mCompanies;
        return true;
    }
    bool CreateTrainCar(const SetupFileTrainCarEntry& car, const KQString& model) override {
        mTrainCars.push_back(std::string(car.mName.CStr()) + " " + model.CStr());
        // The refusal is deliberate: it shows that a failed train car costs a log line and does
        // not end the load. The model is recorded with the name, so the choice of model can be
        // checked.
        return false;
    }
    void CreateShellCasings() override { ++mCasings; }
    int mCompanies = 0;
    int mCasings = 0;
    std::vector<std::string> mTrainCars;
};

class MissionLoadTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        // Only the environment step may set this during a test; a flag left true would hide a map
        // that did not load.
        sim_->SetMapLoaded(false);
        // The known starting state for the synch messages: the test of the order expects phase,
        // mode and the final 2 to be kept while the screen changes to 30.
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer, kGameStateScreen_ActionMenu, 2);
        state_.PlayerAt(0).mAvatarID = 33;
        KQGameMessageHandler<EnvironmentStep>::Register(&environment_, kMsgID_LoadEnvironment, &EnvironmentStep::On);
        // The tap records these messages only, so a list compared with IDs() says nothing about
        // others that may pass on the bus.
        sent_.Listen({kMsgID_LoadCharacterGlob, kMsgID_LoadEnvironment, kMsgID_TriggerScriptEffect, kMsgID_LoadTOE,
                      kMsgID_AllActorsSent, kMsgID_MasterSynchStart, kMsgID_LocalControlAvatar,
                      kMsgID_UpdateClientCheats, kMsgID_DecrementCharacterGlobCounts, kMsgID_FirstFrameRendered,
                      kMsgID_AssignControlAvatar, kMsgID_SetCameraView});
        IndexFiles();
    }
    void TearDown() override {
        // environment_ is a member of this fixture, so its handler is taken off the bus before the
        // base class tears down and the object dies.
        mgr_->UnregisterProcessor(kMsgID_LoadEnvironment, &environment_);
        CombatTest::TearDown();
    }
    static KQGameMessage* LoadMission(const char* name) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_LoadMission);
        msg->AddPayload(name);
        return msg;
    }
    // A glob of those members on d:, which the mod file system then sees.
    void WriteGlob(const std::string& name, const std::vector<std::string>& members) {
        std::vector<globpack::InputFile> files;
        for (const std::string& member : members) files.push_back({member, {'x', 'y'}});
        std::ostringstream out;
        ASSERT_TRUE(globpack::WriteGlob(out, files, globpack::Packing::Stored));
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', name, out.str()));
        // Without this the file system would keep the list it read before the glob was written,
        // and the glob would not be found. A second call for another glob keeps both, as both
        // files are on the drive.
        IndexFiles();
    }
    // The mod file system reads d:'s files when it starts.
    void IndexFiles() {
        // Destroys the old file system first, so that two of them do not exist at once while the
        // new one is built.
        mods_.reset();
        mods_ = std::make_unique<KQModSystem>();
        mods_->AddDiscMod();
    }

    MissionData missionData_;
    MissionCreation missionCreation_;
    RecordingAssets assets_;
    EnvironmentStep environment_;
    std::unique_ptr<KQModSystem> mods_;
};

TEST_F(MissionLoadTest, TheHostSendsTheStepsInOrder) {
    WriteGlob("m07_test_chars.glb", {"a.cgs", "rifle.wsf"});
    missionData_.Load("m07_test.mis", R"(<Units><Company VeskId="1" Name="A"/></Units>)"
                                      R"(<TrainCarList><TrainCar VeskId="2" Name="loco" IsEngine="1"/>)"
                                      R"(<TrainCar VeskId="3" Name="coal"/></TrainCarList>)");
    // With a TOE loaded the host sends kMsgID_LoadTOE; the load checks this when it runs, so the
    // flag is set before the message is delivered.
    missionData_.mTOE.SetLoaded(true);
    Deliver(LoadMission("m07_test.mis"));
    const std::vector<std::uint16_t> expected = {
        kMsgID_LoadCharacterGlob, kMsgID_LoadEnvironment,   kMsgID_LoadTOE,
        kMsgID_AllActorsSent,     kMsgID_MasterSynchStart,  kMsgID_LocalControlAvatar,
        kMsgID_UpdateClientCheats, kMsgID_DecrementCharacterGlobCounts,
    };
    // The full order is compared. kMsgID_TriggerScriptEffect is listened for but absent, since
    // this mission has no effects.
    EXPECT_EQ(sent_.IDs(), expected);
    EXPECT_EQ(missionCreation_.mCompanies, 1);
    EXPECT_EQ(missionCreation_.mCasings, 1);
    // Train cars are local objects, asked for by model and refused with a line each; the
    // load goes on and sends nothing for them.
    EXPECT_EQ(missionCreation_.mTrainCars, (std::vector<std::string>{"loco v_engine.pob", "coal v_boxcar.pob"}));
    EXPECT_TRUE(Logged("VokSimulationMgr: Could not create train car loco"));
    EXPECT_TRUE(Logged("VokSimulationMgr: Could not create train car coal"));
    EXPECT_STREQ(sent_.Last(kMsgID_LoadCharacterGlob)->GetPayloadString(0), "m07_test_chars.glb") << "a bare name";
    EXPECT_EQ(missionData_.mSets, (std::vector<std::string>{"a.cgs", "rifle.wsf"}));
    // Payload 2 of the synch message is a packed game state, built here with the same
    // MakeGameState call. The last part is still 2 at this point and becomes 3 after the first
    // frame.
    EXPECT_EQ(sent_.Last(kMsgID_MasterSynchStart)->GetPayloadULong(2),
              IVokStateMgr::MakeGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer, 30, 2));
    EXPECT_TRUE(Logged("Warning: Script is null"));
    EXPECT_TRUE(Logged("VokSimulationMgr::HandleLoadMission: Start synchronized"));
    EXPECT_TRUE(Logged("End of VokSimulationMgr::HandleLoadMission()"));

    // The end of the load, then the first frame: the avatar is assigned and the game runs.
    sent_.Clear();
    Deliver(Empty(kMsgID_LoadMissionComplete));
    mgr_->Update();
    EXPECT_EQ(sent_.Count(kMsgID_FirstFrameRendered), 1u);
    EXPECT_EQ(sent_.Count(kMsgID_AssignControlAvatar), 1u);
    // An ASSERT, because the next check dereferences the pointer; Last is null when no such
    // message came.
    ASSERT_NE(sent_.Last(kMsgID_MasterSynchStart), nullptr);
    EXPECT_EQ(sent_.Last(kMsgID_MasterSynchStart)->GetPayloadULong(2),
              IVokStateMgr::MakeGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer, 30, 3));
    EXPECT_EQ(sent_.Last(kMsgID_SetCameraView)->GetPayloadUChar(0), 1) << "single player: the first-person view";
}

TEST_F(MissionLoadTest, AMapThatDidNotLoadStopsTheLoadAndAVersionAbove2StopsBefore) {
    environment_.mLoadsMap = false;
    missionData_.Load("m07_bare.mis", "");
    Deliver(LoadMission("m07_bare.mis"));
    // No glob was written for this mission, so no glob message comes first. The environment
    // message is the only one, and neither the TOE nor the synch follows it.
    EXPECT_EQ(sent_.IDs(), (std::vector<std::uint16_t>{kMsgID_LoadEnvironment}));
    sent_.Clear();
    // Listens on channel 2, apart from the fixture's own log. It exists before the second load, as
    // it must to catch the version line.
    tavrin::test::ChannelCapture artists(2);
    missionData_.Load("m07_bare.mis", "", 2.5f);
    Deliver(LoadMission("m07_bare.mis"));
    // A version of 2.5 is refused before anything is sent, even the environment message that the
    // 2.0 mission got through.
    EXPECT_TRUE(sent_.IDs().empty()) << log_.Text();
    EXPECT_NE(artists.Text().find("You need a more recent version of the game for this mission(mis) file: m07_bare.mis"),
              std::string::npos);
}

TEST_F(MissionLoadTest, AStartupEffectInRoom12GoesToRoom12AndAMissingRoomStopsTheRest) {
    missionData_.mTOE.SetLoaded(true);
    missionData_.Load("m07_test.mis",
                      R"(<EffectList><Effect VeskId="1" Name="steam" File="fx\steam.eff" Room="12" Startup="1" Scale="2.00"/>)"
                      R"(<Effect VeskId="2" Name="idle" File="idle.eff" Room="99"/>)"
                      R"(<Effect VeskId="3" Name="smoke" File="smoke.eff" Room="13" Startup="1"/>)"
                      R"(<Effect VeskId="4" Name="fire" File="fire.eff" Room="12" Startup="1"/></EffectList>)");
    tavrin::test::ChannelCapture artists(2);
    Deliver(LoadMission("m07_test.mis"));
    // The four effects in turn: steam is started; idle has no Startup, so its room 99 does no
    // harm; smoke wants room 13, which does not exist, and ends the loop; fire is not started
    // although room 12 does exist.
    ASSERT_EQ(sent_.Count(kMsgID_TriggerScriptEffect), 1u) << "the effects after the missing room are not started";
    const KQGameMessage* effect = sent_.Last(kMsgID_TriggerScriptEffect);
    EXPECT_STREQ(effect->GetPayloadString(0), "steam");
    EXPECT_EQ(effect->GetPayloadUShort(4), 12) << "the id of the room named \"12\"";
    EXPECT_FLOAT_EQ(effect->GetPayloadFloat(6), 2.0f);
    EXPECT_NE(artists.Text().find("ARTIST_OUT: Room 13 not found for effect smoke"), std::string::npos);
}

TEST_F(MissionLoadTest, TheCharacterGlobIsResolvedByTheTable) {
    WriteGlob("m07_test_chars.glb", {"a.cgs"});
    // The shared glob exists throughout the test, so a lookup that fails below does so by rule and
    // not because this file is missing.
    WriteGlob("opposing_force_chars.glb", {"b.cgs"});
    KQString found;
    const struct {
        const char* mission;
        const char* option;
        const char* glob;
    } cases[] = {
        {"m07_test.mis", "", "m07_test_chars.glb"},
        {"m08_hill_defend.mis", "", "opposing_force_chars.glb"},
        {"m07_test.mis", "SAR", "opposing_force_chars.glb"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(VokSimulationMgr::ResolveCharacterGlobByOption(found, KQString(c.mission), KQString(c.option)));
        // Only the file part is compared, so the test does not depend on the directory the glob
        // was found in.
        EXPECT_EQ(KQGetFileName(found), c.glob) << c.mission << " " << c.option;
    }
    // m09.mis has no glob of its own and is not given the shared one. The defend mission above
    // therefore gets opposing_force_chars.glb because of its name, not as a general fallback.
    EXPECT_FALSE(VokSimulationMgr::ResolveCharacterGlobByOption(found, KQString("m09.mis"), KQString()));

    missionData_.Load("m07_test.mis", "");
    EXPECT_TRUE(sim_->ResolveCharacterGlob(found, missionData_.mMission));
    EXPECT_EQ(KQGetFileName(found), "m07_test_chars.glb");
    // The same mission as before, now with an unnamed game type: the shared glob wins although
    // m07_test_chars.glb still exists.
    missionData_.mGameType = true;
    EXPECT_TRUE(sim_->ResolveCharacterGlob(found, missionData_.mMission));
    EXPECT_EQ(KQGetFileName(found), "opposing_force_chars.glb") << "any game type";
    // Naming the type SAR makes the lookup fail, with both globs present: neither the mission's
    // glob nor the shared one takes the place of the missing one.
    missionData_.mGameTypeFile.SetName("SAR");
    EXPECT_FALSE(sim_->ResolveCharacterGlob(found, missionData_.mMission)) << "SAR's own glob is missing";
}

TEST_F(MissionLoadTest, GlobMembersGoByExtensionAndUnusedModelsAreNamed) {
    WriteGlob("m07_test_chars.glb", {"skin.TGA", "used.qob", "spare.qob", "body.chr", "set.cgs", "odd.xyz"});
    KQGameMessage* load = KQGameMessage::Create(kMsgID_LoadCharacterGlob);
    load->AddPayload("m07_test_chars.glb");
    load->AddPayload(false);
    load->AddPayload("");
    Deliver(load);
    EXPECT_TRUE(sim_->IsCharacterGlobLoaded());
    // The display gets textures, models and characters in the glob's order, and skin.TGA arrives
    // in lower case, so the case of the extension does not matter. set.cgs goes to the data
    // manager instead.
    EXPECT_EQ(assets_.mTaken,
              (std::vector<std::string>{"texture skin.tga", "model used.qob", "model spare.qob", "character body.chr"}));
    EXPECT_EQ(missionData_.mSets, (std::vector<std::string>{"set.cgs"}));
    // The odd member fires an assert but does not undo the load: the glob counts as loaded and the
    // other members were taken.
    EXPECT_TRUE(asserts_.Fired("0")) << "an unknown member";
    assets_.mTaken.clear();
    // Both models are released, used or not, then the textures and the characters. The
    // simulation's own list of models must be empty afterwards, so that a second message could not
    // release them again.
    Deliver(Empty(kMsgID_DecrementCharacterGlobCounts));
    EXPECT_EQ(assets_.mTaken, (std::vector<std::string>{"release used.qob", "release spare.qob", "release textures",
                                                        "clear characters"}));
    EXPECT_TRUE(Logged("spare.qob is in glob file, but not used "));
    EXPECT_FALSE(Logged("used.qob is in glob file, but not used "));
    EXPECT_EQ(sim_->GetCharacterGlobModelCount(), 0u);
}

TEST_F(MissionLoadTest, TheStepsComeOnlyFromTheMasterAndTheGlobOnlyAsABareName) {
    WriteGlob("m07_test_chars.glb", {"a.cgs"});
    PlayThreeSystems(1, false);
    // Makes system 0 the master of the simulation channel. Messages from 0 are then obeyed and
    // those from 2 refused, whatever they ask for.
    rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
    const auto glob = [](const char* name) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_LoadCharacterGlob);
        msg->AddPayload(name);
        msg->AddPayload(false);
        msg->AddPayload("");
        return msg;
    };
    Deliver(glob("m07_test_chars.glb"), 2);
    EXPECT_FALSE(sim_->IsCharacterGlobLoaded()) << "not the master";
    // These come from the master, so the name alone is the reason for the refusal: a parent
    // directory, a drive, a subdirectory, and a wrong extension.
    for (const char* name : {"..\\m07_test_chars.glb", "d:\\m07_test_chars.glb", "chars\\m07_test_chars.glb",
                             "m07_test_chars.txt"}) {
        Deliver(glob(name), 0);
        EXPECT_FALSE(sim_->IsCharacterGlobLoaded()) << name;
    }
    // The good name comes last on purpose. It proves that the glob can be loaded in this setup,
    // and sent any earlier it would leave the flag true for the refusals.
    Deliver(glob("m07_test_chars.glb"), 0);
    EXPECT_TRUE(sim_->IsCharacterGlobLoaded());
    Deliver(LoadMission("m07_test.mis"), 2);
    // The handler's first log line is missing, so the sender is checked before any work starts;
    // the TOE step below is checked in the same way.
    EXPECT_FALSE(Logged("HandleLoadMission: start"));
    KQGameMessage* toe = KQGameMessage::Create(kMsgID_LoadTOE);
    toe->AddPayload(true);
    Deliver(toe, 2);
    EXPECT_FALSE(Logged("HandleLoadTOE: About to load"));
}

}  // namespace
}  // namespace simulation_test
