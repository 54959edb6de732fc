// The map load on every system: the map's glob when it holds at least three members (else
// the loose files), the first member that is not a texture taken as the map, the collision
// cache read or rebuilt, refused file names and senders, and the map's scene objects.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GlobWriter.h"
#include "core/files/KQModSystem.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "simulation/SetupFixture.h"
#include "hud/IVokDisplayMgr.h"
#include "scene/node/KQNode.h"
#include "simulation/mapload/ISimMapLoadSteps.h"
#include "support/TestDrives.h"

namespace simulation_test {
namespace {

// Every step as a line; the collision cache reads when mCacheReads.
class RecordingSteps : public ISimMapLoadSteps {
public:
    // Each step appends one line to mCalls in the order the load calls it, so a test can check
    // both the choice of steps and their order with one vector.
    void LoadSceneEnvironment(const KQString& path) override { Note("env " + Text(path)); }
    bool LoadTexture(const KQString& name, std::istream&) override {
        Note("texture " + Text(name));
        // Textures are accepted here, so the simulation counts them: one .kqb member in a glob
        // gives GetMapTextureCount() == 1.
        return true;
    }
    bool LoadMap(const KQString& path) override {
        Note("map file " + Text(path));
        return mMapLoads;
    }
    // The prefix differs from LoadMap's "map file", which is how a test tells a map read from the
    // glob from one read as a loose file.
    bool LoadMapFromStream(const KQString& path, std::istream& in) override {
        Note("map stream " + Text(path) + " " + Read(in));
        return mMapLoads;
    }
    bool ReadCollisionCache(std::istream& in) override {
        // The bytes are noted before the result is given, so a cache that is refused still leaves
        // its line, as in "cache stale" followed by "build mill.sht".
        Note("cache " + Read(in));
        return mCacheReads;
    }
    bool BuildCollisionCache(const KQString& path) override {
        Note("build " + Text(path));
        return true;
    }
    void CreateSky() override { Note("sky"); }
    void LoadNearField() override { Note("near field"); }

    std::vector<std::string> mCalls;
    // Both flags are read when the step runs, so a test sets them before it calls LoadMap.
    bool mCacheReads = true;
    bool mMapLoads = true;

private:
    static std::string Text(const KQString& s) { return s.CStr(); }
    // Drains the stream to its end. For a glob member this also checks where the member stops:
    // with the members "M", "S" and "D" the map step must read "M" and not "MSD". An empty stream
    // gives an empty string.
    static std::string Read(std::istream& in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void Note(const std::string& line) { mCalls.push_back(line); }
};

// Members are written in the order given, which matters because the load picks the map by
// position. The function returns void because ASSERT_TRUE needs it; a failed assertion leaves this
// helper only, and the calling test goes on.
void WriteGlob(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members) {
    std::vector<globpack::InputFile> files;
    for (const auto& [file, text] : members) files.push_back({file, std::vector<std::uint8_t>(text.begin(), text.end())});
    std::ostringstream out;
    ASSERT_TRUE(globpack::WriteGlob(out, files, globpack::Packing::Stored));
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', name, out.str()));
}

class MapLoadTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        // The flag starts false, so that a later IsMapLoaded() can only be true because the load
        // set it.
        sim_->SetMapLoaded(false);
        sim_->SetMapLoadSteps(&steps_);
    }
    void TearDown() override {
        // steps_ is a member of this fixture and dies with it, so the simulation lets go of the
        // pointer before the base class tears down.
        sim_->SetMapLoadSteps(nullptr);
        SetupTest::TearDown();
    }
    // The disc is mounted again, so that it lists the files the test wrote.
    void LoadMap(const char* map, int from = -1) {
        // The old file system is destroyed before the new one is built. Assigning the result of
        // make_unique alone would construct the second while the first still exists.
        mods_.reset();
        mods_ = std::make_unique<KQModSystem>();
        mods_->AddDiscMod();
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_LoadMap);
        // The payload order is the map's name, then the environment's; the second one comes back
        // as the first recorded step, "env dawn.sen".
        msg->AddPayload(map);
        msg->AddPayload("dawn.sen");
        Deliver(msg, from);
    }

    std::unique_ptr<KQModSystem> mods_;
    RecordingSteps steps_;
};

TEST_F(MapLoadTest, AGlobOfThreeMembersIsUsed) {
    WriteGlob("ridge.glb", {{"ridge.map", "M"}, {"ridge.sht", "S"}, {"ridge.dso", "D"}});
    LoadMap("ridge.map");
    // The whole vector is compared, so an extra, missing or misplaced step fails. ridge.dso leaves
    // no line of its own: here it only brings the member count to three.
    EXPECT_EQ(steps_.mCalls, (std::vector<std::string>{"env dawn.sen", "map stream ridge.map M", "cache S", "sky",
                                                       "near field"}));
    EXPECT_TRUE(sim_->IsMapLoaded()) << log_.Text();
    EXPECT_TRUE(Logged("Map load time: "));
}

// After the sky and near field the display lights the scene, the data manager reads the
// effect file that the environment names, and the effects manager builds the map's effects.
TEST_F(MapLoadTest, TheSceneIsLitAndTheMapsEffectsAreLoaded) {
    struct LightingDisplay : VokDisplayStandIn {
        void ApplyEnvironment() override { ++mLit; }
        int mLit = 0;
    } display;
    struct EffectsLoader : IVokEffectsMgr {
        void LoadEnvironmentEffects() override { ++mLoads; }
        int mLoads = 0;
    } effects;
    IVokDisplayMgr* previousDisplay = IVokDisplayMgr::Set(&display);
    IVokEffectsMgr* previousEffects = IVokEffectsMgr::Set(&effects);
    data_.mEnvironment.SetMapEffectFileName("ridge.eft");
    WriteGlob("ridge.glb", {{"ridge.map", "M"}, {"ridge.sht", "S"}, {"ridge.dso", "D"}});
    LoadMap("ridge.map");
    EXPECT_TRUE(sim_->IsMapLoaded());
    EXPECT_EQ(display.mLit, 1);
    EXPECT_EQ(data_.mLoadedEffects, (std::vector<std::string>{"ridge.eft"}));
    EXPECT_EQ(effects.mLoads, 1);

    // An effect file named with a directory is not read; the map's effects are built all the same.
    data_.mEnvironment.SetMapEffectFileName("..\\ridge.eft");
    // The counters run on from the first load, so 2 means one more call each, while the list of
    // effect files stays at one entry.
    LoadMap("ridge.map");
    EXPECT_EQ(display.mLit, 2);
    EXPECT_EQ(data_.mLoadedEffects.size(), 1u);
    EXPECT_EQ(effects.mLoads, 2);
    IVokEffectsMgr::Set(previousEffects);
    IVokDisplayMgr::Set(previousDisplay);
}

TEST_F(MapLoadTest, TexturesComeFirstAndTheFirstOtherMemberIsTheMap) {
    WriteGlob("yard.glb", {{"wall.kqb", "T"}, {"yard.txt", "M"}, {"yard.sht", "S"}, {"yard.dso", "D"}});
    LoadMap("yard.map");
    // Guards the indexing below, since a shorter list would be read past its end. Index 0 is the
    // environment step, so the texture is at 1 and the map at 2.
    ASSERT_GE(steps_.mCalls.size(), 3u);
    EXPECT_EQ(steps_.mCalls[1], "texture wall.kqb");
    // The member is called yard.txt, but the step is given the requested name yard.map: the
    // position in the glob decides, not the member's name.
    EXPECT_EQ(steps_.mCalls[2], "map stream yard.map M");
    EXPECT_EQ(sim_->GetMapTextureCount(), 1u);
}

TEST_F(MapLoadTest, AGlobOfTwoMembersIsClosedAndTheLooseFilesRead) {
    WriteGlob("mill.glb", {{"mill.map", "M"}, {"mill.sht", "S"}});
    // The loose files hold other text than the glob's members, so the recorded bytes show which
    // source was read: "cache loose cache" and not "cache S".
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "mill.map", "loose map"));
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "mill.sht", "loose cache"));
    LoadMap("mill.map");
    ASSERT_GE(steps_.mCalls.size(), 3u);
    EXPECT_EQ(steps_.mCalls[1], "map file mill.map");
    EXPECT_EQ(steps_.mCalls[2], "cache loose cache");
    EXPECT_TRUE(sim_->IsMapLoaded());
}

TEST_F(MapLoadTest, AnUnreadableOrMissingCacheIsRebuilt) {
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "mill.map", "loose map"));
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "mill.sht", "stale"));
    // A loose cache that does not read is no error. The steps become environment, map file, "cache
    // stale", then the build, and the map still counts as loaded.
    steps_.mCacheReads = false;
    LoadMap("mill.map");
    ASSERT_GE(steps_.mCalls.size(), 4u);
    EXPECT_EQ(steps_.mCalls[2], "cache stale");
    EXPECT_EQ(steps_.mCalls[3], "build mill.sht");
    EXPECT_TRUE(Logged("BUILDING .SHT FILE."));
    EXPECT_TRUE(sim_->IsMapLoaded());

    // Cleared so that the indices count from the second load. Without a quarry.sht there is no
    // cache step, and the build moves up from index 3 to index 2.
    steps_.mCalls.clear();
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "quarry.map", "loose map"));
    LoadMap("quarry.map");
    ASSERT_GE(steps_.mCalls.size(), 3u);
    EXPECT_EQ(steps_.mCalls[2], "build quarry.sht") << "no cache file at all";
}

TEST_F(MapLoadTest, AMissingMapOrACorruptGlobStopsTheLoad) {
    LoadMap("nowhere.map");
    EXPECT_FALSE(sim_->IsMapLoaded());
    EXPECT_TRUE(Logged("SIMENGINE: LoadMap: Could not find map file nowhere.map"));
    // Take is expected to hand over one code for each failed load; the second check below again
    // sees a single 2, not two of them.
    EXPECT_EQ(fatal_.Take(), (std::vector<int>{2}));

    // The fatal handler returns: the load stops all the same.
    WriteGlob("ridge.glb", {{"ridge.map", "M"}, {"ridge.sht", "S"}, {"ridge.dso", "D"}});
    // The same refusal that leads to a rebuild for loose files is fatal for a glob: no "build"
    // step replaces the member.
    steps_.mCacheReads = false;
    LoadMap("ridge.map");
    EXPECT_FALSE(sim_->IsMapLoaded());
    EXPECT_TRUE(Logged("Could not load sht file for map 'ridge.map' from the glob. Glob corruption?"));
    EXPECT_EQ(fatal_.Take(), (std::vector<int>{2}));
}

TEST_F(MapLoadTest, FileNamesWithADriveOrDirectoryAndPeersAreRefused) {
    // The file exists, so a refusal below comes from the name or the sender and not from a missing
    // map.
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "mill.map", "loose map"));
    for (const char* name : {"..\\mill.map", "d:mill.map", "maps\\mill.map", "maps/mill.map", "\\mill.map", ""}) {
        LoadMap(name);
        // An empty record means that not even the environment step ran: the name is checked before
        // the first step.
        EXPECT_TRUE(steps_.mCalls.empty()) << name;
    }
    LoadMap("mill.map", 2);
    EXPECT_TRUE(steps_.mCalls.empty()) << "only the master loads maps";
    EXPECT_FALSE(sim_->IsMapLoaded());
}

TEST_F(MapLoadTest, TheHostSendsTheEnvironmentStepsToEverySystem) {
    tap_.Listen({kMsgID_VokXLoadEnvironment, kMsgID_ResetMission, kMsgID_LoadMap, kMsgID_SetWeather,
                 kMsgID_SetSpottingDistance, kMsgID_LoadCommandMap});
    sim_->SetMapLoadSteps(nullptr);  // the map itself is not in this test
    // The simulation no longer handles the map message, but the tap still hears it, so its place
    // in the order can be checked without a load.
    mgr_->UnregisterProcessor(kMsgID_LoadMap, sim_);
    const auto environment = [this](const char* name, int from) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_LoadEnvironment);
        msg->AddPayload(name);
        Deliver(msg, from);
    };
    environment("dawn.env", -1);
    EXPECT_EQ(tap_.IDs(), (std::vector<std::uint16_t>{kMsgID_VokXLoadEnvironment, kMsgID_ResetMission, kMsgID_LoadMap,
                                                      kMsgID_LoadCommandMap}))
        << "no weather without a loaded mission; the command map even without a bitmap";
    EXPECT_EQ(data_.mLoadedEnvironments, (std::vector<std::string>{"dawn.env"}));
    tap_.Release();
    data_.mMission.SetLoaded(true);
    environment("dawn.env", -1);
    // The four messages from above plus weather and spotting distance, which are sent once the
    // mission is loaded.
    EXPECT_EQ(tap_.IDs().size(), 6u);
    tap_.Release();
    environment("..\\dawn.env", -1);
    environment("dawn.env", 2);
    EXPECT_TRUE(tap_.IDs().empty()) << "a name with a directory, or from a client, is refused";
}

TEST_F(MapLoadTest, EachKindOfSceneObjectBecomesItsClassAndSceneryStays) {
    tap_.Listen({kMsgID_CreateGameObject});
    EXPECT_FALSE(sim_->CreateMapObject(nullptr, nullptr, 0, true, nullptr)) << "scenery";
    EXPECT_FALSE(sim_->CreateMapObject(nullptr, nullptr, 1, false, nullptr)) << "kind 1 is named by its node";
    EXPECT_FALSE(sim_->CreateMapObject(nullptr, nullptr, 4, true, nullptr));
    EXPECT_TRUE(tap_.IDs().empty());
    // Kinds 2 and 3 need no node: the kind alone gives the class, 195 and 182 in the messages
    // below.
    EXPECT_TRUE(sim_->CreateMapObject(nullptr, nullptr, 2, true, nullptr));
    EXPECT_TRUE(sim_->CreateMapObject(nullptr, nullptr, 3, true, nullptr));
    ASSERT_EQ(tap_.Of(kMsgID_CreateGameObject).size(), 2u);
    EXPECT_EQ(tap_.Of(kMsgID_CreateGameObject)[0]->GetPayloadUShort(0), 195);
    EXPECT_EQ(tap_.Of(kMsgID_CreateGameObject)[1]->GetPayloadUShort(0), 182);
    EXPECT_EQ(sim_->CountControllers(), 2u);

    // Kind 1: the class its node's property text names (the classes live above the
    // simulation, so only the create messages show here).
    const struct {
        const char* text;
        std::uint16_t classID;
    } named[] = {{"crate_root", 41},       {"class=SimGlass\npenetrationType=safetyGlass\n", 47},
                 {"class=SimTarget\n", 50}, {"class=SimSpotlight\r\n", 55},
                 {"class=SimBanana\n", 41}};
    // Text without a class line and an unknown class name both fall back to 41. The "\r\n" entry
    // shows that a carriage return does not become part of the class name.
    for (const auto& entry : named) {
        struct TextNode : KQNode {
            explicit TextNode(const char* text) { mFileName = text; }
        } node(entry.text);
        EXPECT_EQ(VokSimulationMgr::MapObjectClassOf(node), entry.classID) << entry.text;
        // Released on each pass, so that the count of 1 and the message at index 0 belong to this
        // entry.
        tap_.Release();
        sim_->CreateMapObject(nullptr, &node, 1, true, nullptr);
        ASSERT_EQ(tap_.Of(kMsgID_CreateGameObject).size(), 1u);
        EXPECT_EQ(tap_.Of(kMsgID_CreateGameObject)[0]->GetPayloadUShort(0), entry.classID);
        EXPECT_EQ(node.GetNodeFlag(), 1u) << "marked as an object's root";
    }
}

}  // namespace
}  // namespace simulation_test
