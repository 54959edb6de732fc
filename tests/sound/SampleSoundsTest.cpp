// The sample data's sounds: every fire mode of the gun files finds its weapon sounds, and the
// map's placed sounds are catalogue sounds inside the yard the sample mission plays in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/equipment/GunFile.h"
#include "data/map/SoundFileReader.h"
#include "data/mission/SetupFileMapEntries.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "sound/effects/AppAudioEffectsData.h"
#include "sound/effects/SoundCatalogue.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

fs::path DataDir() {
    const std::string source = tavrin::test::SourceDir();
    // An unset source directory stays an empty path, which the tests check for; joining it with
    // "data" would give a relative path that looks valid.
    return source.empty() ? fs::path() : fs::path(source) / "data";
}

// The yard is a square of 32 by 32 around the origin with its edges included, and height is not
// tested.
bool InYard(const KQVector3& p) { return p.x >= -16.0f && p.x <= 16.0f && p.y >= -16.0f && p.y <= 16.0f; }

TEST(SampleSounds, EveryGunFireModeFindsItsWeaponSounds) {
    const fs::path data = DataDir();
    ASSERT_FALSE(data.empty()) << "TAVRIN_SOURCE_DIR is not set";
    AppAudioEffectsData table;
    tavrin::test::AssertRecorder asserts;
    int modes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(data / "equip")) {
        if (entry.path().extension() != ".gun") continue;
        std::ifstream in(entry.path());
        GunFile gun;
        gun.SetDefaults();
        ASSERT_TRUE(in && gun.LoadFromStream(in)) << entry.path();
        for (std::uint32_t i = 0; i < gun.GetNumSelectiveOptions(); ++i) {
            // The option is a copy because SetupSelectiveSounds writes the sound id and the end
            // offset into it.
            SelectiveOption option = gun.GetSelectiveOption(i);
            table.SetupSelectiveSounds(option);
            EXPECT_NE(option.mSoundID, -1) << entry.path() << " " << option.mStartSound.CStr();
            // An end sound is optional, but one that is named must resolve to an offset.
            if (!option.mEndSound.IsEmpty()) {
                EXPECT_NE(option.mEndOffset, AppAudioEffectsData::kNoOffset) << entry.path();
            }
            ++modes;
        }
    }
    // Without this count a folder with no gun files would pass, since the loop would check
    // nothing.
    EXPECT_GT(modes, 5);
    EXPECT_TRUE(asserts.None());
}

TEST(SampleSounds, TheMapsPlacedSoundsAreCatalogueSoundsInTheYard) {
    const fs::path data = DataDir();
    ASSERT_FALSE(data.empty()) << "TAVRIN_SOURCE_DIR is not set";
    std::ifstream in(data / "maps" / "kessa_valley.snd");
    SoundFileReader sounds;
    sounds.SetDefaults();
    ASSERT_TRUE(in && sounds.LoadFromStream(in));
    SoundCatalogue catalogue;
    // The capture has to be in place before the lookups, because a failed search is reported in
    // the log as well as by -1.
    tavrin::test::ChannelCapture log(0);
    for (std::uint32_t i = 0; i < sounds.GetNumSounds(); ++i) {
        const SetupFileSoundEntry& sound = sounds.GetSound(i);
        EXPECT_NE(catalogue.FindSoundID(sound.mFile.CStr()), -1) << sound.mFile.CStr();
        for (const SetupFileSoundPoint& point : sound.mPoints) EXPECT_TRUE(InYard(point.mPosition)) << sound.mFile.CStr();
    }
    EXPECT_EQ(log.Text().find("***CANNOT FIND SOUND"), std::string::npos) << log.Text();
    // The pump house zone is the mission's.
    ASSERT_GE(sounds.GetNumZones(), 1u);
    const SetupFileZoneEntry& pumpHouse = sounds.GetZone(0);
    // The two points differ only in x, so the zone's edge on that side lies between 9 and 13.
    EXPECT_TRUE(pumpHouse.Contains(KQVector3(13.0f, 11.0f, 0.0f)));
    EXPECT_FALSE(pumpHouse.Contains(KQVector3(9.0f, 11.0f, 0.0f)));
    // Only the centre of a zone is held to the yard; its area may reach beyond.
    for (std::uint32_t i = 0; i < sounds.GetNumZones(); ++i) EXPECT_TRUE(InYard(sounds.GetZone(i).GetCenter())) << i;
}

}  // namespace
