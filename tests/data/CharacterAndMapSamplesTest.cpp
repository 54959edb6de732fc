// The game types, character sets and map companion files shipped in data/: every file
// loads, the game types cover the three multiplayer lobby kinds, the sample mission's
// companion names lead to files, and the character sets fill a soldier.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/math/KQRandom.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterGameSetFile.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/map/DestructibleObjectFile.h"
#include "data/map/EnvironmentFile.h"
#include "data/map/SoundFileReader.h"
#include "data/map/TOEFile.h"
#include "data/map/VehicleGridFileReader.h"
#include "data/mission/SetupFileData.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// An unset source directory gives back an empty path instead of a relative "data". The tests rely
// on that: they stop on an empty path before they open a file.
fs::path DataDir() {
    const std::string source = tavrin::test::SourceDir();
    return source.empty() ? fs::path() : fs::path(source) / "data";
}

// Works for each reader that has SetDefaults and LoadFromStream. A path that cannot be opened
// leaves the stream failed, so the check on the stream returns false before the parser is called.
template <typename File>
bool LoadSample(File& file, const fs::path& path) {
    std::ifstream in(path);
    file.SetDefaults();
    return in && file.LoadFromStream(in);
}

TEST(CharacterAndMapSamples, GameTypesAndCharacterSetsLoad) {
    const fs::path data = DataDir();
    ASSERT_FALSE(data.empty()) << "TAVRIN_SOURCE_DIR is not set";
    // Both recorders are set up before the first load, because the checks at the end of the test
    // cover what is reported from here on.
    tavrin::test::ChannelCapture log;
    tavrin::test::AssertRecorder asserts;

    // A set folds repeats together, so several game types may share a lobby kind. The comparison
    // after the loop then fails both on a missing kind and on an extra one, and also when the
    // directory holds no game type.
    std::set<std::int32_t> lobbies;
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
        if (entry.path().extension() != ".gtf") continue;
        GameTypeFile type;
        EXPECT_TRUE(LoadSample(type, entry.path())) << entry.path();
        EXPECT_FALSE(type.GetName().IsEmpty()) << entry.path();
        lobbies.insert(type.GetLobbyConfig());
    }
    EXPECT_EQ(lobbies, (std::set<std::int32_t>{kLobbyMultiplayerCoop, kLobbyMultiplayerSolo, kLobbyMultiplayerTeam}));

    CharacterModelSetFile models;
    ASSERT_TRUE(LoadSample(models, data / "character" / "player_woods.cms"));
    EXPECT_EQ(models.GetNumOfBodyModels(), 2u);
    KQRandom random;
    // The fixed seed makes the rolls the same on each run. One generator serves the three
    // soldiers, so each of them is rolled from the state the one before left behind.
    random.Seed(2026);
    for (const char* name : {"rifleman_vane.cgs", "rifleman_holt.cgs", "gunner_irre.cgs"}) {
        CharacterGameSetFile game;
        ASSERT_TRUE(LoadSample(game, data / "character" / name)) << name;
        ActorData actor;
        // The two sets fill one record between them: the model set rolls body, attachments and
        // face, and the game set then adds the names, type and voice.
        models.GenerateActorData(actor, &random);
        game.FillActorData(actor);
        EXPECT_TRUE(actor.GetModelName().StartsWith("body_woods_")) << name;
        EXPECT_GE(actor.GetNumAttachments(), 1u) << name;
        EXPECT_FALSE(actor.GetFaceName().IsEmpty()) << name;
        EXPECT_FALSE(actor.GetName().IsEmpty()) << name;
    }
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(asserts.None());
}

TEST(CharacterAndMapSamples, TheKessaValleyCompanionsLoad) {
    const fs::path maps = DataDir() / "maps";
    ASSERT_FALSE(DataDir().empty()) << "TAVRIN_SOURCE_DIR is not set";
    tavrin::test::ChannelCapture log;
    tavrin::test::AssertRecorder asserts;
    // The sample mission names these three.
    std::ifstream mission(DataDir() / "m01_kessa_pumphouse.mis");
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named text. A mission that cannot be opened gives an empty text, so the
    // searches below fail and name the companion.
    const std::string text((std::istreambuf_iterator<char>(mission)), std::istreambuf_iterator<char>());
    for (const char* name : {"kessa_valley.vgf", "kessa_valley.env", "kessa_valley.snd"}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }

    VehicleGridFileReader grid;
    ASSERT_TRUE(LoadSample(grid, maps / "kessa_valley.vgf"));
    // Stops the test on a wrong count, since the loop below reads points 0 to 3 by index.
    ASSERT_EQ(grid.GetNumHeliGridPoints(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(grid.GetHeliGridPoint(i).mConnectedPoints.Size(), 2u) << i;

    EnvironmentFile env;
    ASSERT_TRUE(LoadSample(env, maps / "kessa_valley.env"));
    EXPECT_EQ(env.GetMapFileName(), "kessa_valley.map");
    EXPECT_TRUE(env.HasNightVision());

    SoundFileReader sounds;
    ASSERT_TRUE(LoadSample(sounds, maps / "kessa_valley.snd"));
    EXPECT_EQ(sounds.GetNumSounds(), 4u);
    EXPECT_EQ(sounds.GetSound(0).mPoints.Size(), 3u);
    EXPECT_EQ(sounds.GetNumZones(), 2u);

    // The map's two destructible objects, the shed and the water tank.
    DestructibleObjectFile objects;
    ASSERT_TRUE(LoadSample(objects, maps / "kessa_valley.dso"));
    // Must hold before objects 0 and 1 are read by index.
    ASSERT_EQ(objects.GetNumObjects(), 2u);
    EXPECT_EQ(objects.GetObject(0).mName, "pump_house_shed");
    EXPECT_EQ(objects.GetObject(1).mSections[0].mMotionType, kMotion_StabilizedSphereInertia);

    TOEFile toe;
    std::ifstream toeText(maps / "kessa_valley.toe");
    // Parsed straight from the stream, without the SetDefaults call that LoadSample makes, so the
    // reader starts from the state its constructor gives it.
    ASSERT_TRUE(toe.LoadFromStream(toeText));
    const SetupFileData& force = toe.GetSetupData();
    EXPECT_EQ(force.GetNumCompanies(), 1u);
    // The player's squad: the player, whom this console owns, and his two teammates.
    ASSERT_EQ(force.GetNumActors(), 3u);
    EXPECT_EQ(force.GetActor(0).mOwner, 0);
    EXPECT_EQ(force.GetActor(1).mOwner, -1);
    for (std::uint32_t i = 0; i < force.GetNumActors(); ++i) {
        // The actor names its game set without an extension, so ".cgs" is added here: a set called
        // rifleman_vane leads to character/rifleman_vane.cgs.
        const fs::path gameSet = DataDir() / "character" / (std::string(force.GetActor(i).mCharacterGameSet.CStr()) + ".cgs");
        EXPECT_TRUE(fs::exists(gameSet)) << gameSet;
    }
    // Covers all the loads above, so a file that is read but causes a message or an assert still
    // fails the test.
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(asserts.None());
}

}  // namespace
