// The scene environment file: defaults, values read from every kind of setting, the
// artists' warnings for values replaced, lists with missing numbers, and the saved form
// read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/files/KQModSystem.h"
#include "scene/env/SceneEnvFile.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::ChannelCapture;

// Each search starts one character after the last match, so overlapping matches count too: \"aa\"
// is found twice in \"aaa\".
std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Gives each test its own mod file system over the host directory behind d:. Tests write files
// into sceneenv there and load them by bare name.
class SceneEnvFileTest : public testing::Test {
protected:
    void SetUp() override { Mount(); }
    // A mod file system that sees the files on d: as they are now.
    void Mount() {
        // Assignment alone would build the new system while the old one still exists. Resetting
        // first means the two are never alive together.
        mods.reset();
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
    }
    // Writes the file on d: with the root around the body.
    void Write(const std::string& name, const std::string& body) {
        // For files whose root is right. Tests that need another root or broken XML go through
        // WriteRaw.
        WriteRaw(name, "<SceneEnvFile>" + body + "</SceneEnvFile>");
    }
    void WriteRaw(const std::string& name, const std::string& text) {
        // A failed assertion leaves only this helper and not the calling test, which then goes on
        // to a load that cannot find its new file.
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "sceneenv/" + name, text));
        // Mounted again after each write, so that the file just written is visible to the next
        // load.
        Mount();
    }
    std::unique_ptr<KQModSystem> mods;
};

// Describes one state that must hold at three points: on a new object, after loading a bare root
// and after failed loads. The checks do not stop at the first mismatch, so one run lists every
// default that differs.
void ExpectDefaults(const SceneEnvFile& env) {
    EXPECT_EQ(env.GetRemapDefault(), "default.remap");
    EXPECT_EQ(env.GetRemapNightVision(), "nightvision.remap");
    EXPECT_EQ(env.GetRemapWounded(), "wounded.remap");
    EXPECT_EQ(env.GetRemapBitmap(), "colorremap.bmp");
    EXPECT_EQ(env.GetSkyboxFileName(), "");
    EXPECT_FLOAT_EQ(env.GetNearPlane(), 0.1f);
    EXPECT_FLOAT_EQ(env.GetFarPlane(), 100.0f);
    EXPECT_FLOAT_EQ(env.GetShadowDarkeningFactor(), 0.5f);
    EXPECT_EQ(env.GetFogColor(), KQColor(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(env.GetLightningColor(), KQColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(env.GetFogNear(), 80.0f);
    EXPECT_FLOAT_EQ(env.GetFogLayerRange(), 90.0f);
    EXPECT_FLOAT_EQ(env.GetFogLayerHeight(), 20.0f);
    EXPECT_FLOAT_EQ(env.GetCloudHeight(), 0.5f);
    EXPECT_FALSE(env.GetCloudClampU());
    EXPECT_TRUE(env.GetCloudMaskClampU());
    EXPECT_TRUE(env.GetCloudMaskClampV());
    EXPECT_FALSE(env.GetNight());
    EXPECT_EQ(env.GetNumMapEffects(), 0u);
    EXPECT_FLOAT_EQ(env.GetVersion(), 1.0f);
}

TEST_F(SceneEnvFileTest, ARootAloneKeepsEveryDefaultAndAFailedLoadLeavesThem) {
    Write("empty.sen", "");
    SceneEnvFile env;
    ExpectDefaults(env);
    // Captures the channel that carries the artists' warnings. Empty text after the load shows
    // that missing settings are not treated as wrong ones.
    ChannelCapture artists(2);
    ASSERT_TRUE(env.Load(KQString("empty.sen")));
    ExpectDefaults(env);
    EXPECT_EQ(artists.Text(), "");

    // Well-formed XML under a foreign root. Its near plane of 3 must not reach the object, which
    // still has to hold 0.1 afterwards.
    WriteRaw("wrong.sen", "<Scene><NearPlane>3</NearPlane></Scene>");
    WriteRaw("broken.sen", "<SceneEnvFile><Night>");
    ChannelCapture log;
    // The three loads fail at different stages, on the root name, in the parser and on opening the
    // file, and each leaves its own message in the log.
    EXPECT_FALSE(env.Load(KQString("wrong.sen")));
    EXPECT_FALSE(env.Load(KQString("broken.sen")));
    EXPECT_FALSE(env.Load(KQString("missing.sen")));
    ExpectDefaults(env);
    const std::string text = log.Text();
    EXPECT_NE(text.find("SceneEnvFile: Invalid XML root node\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SceneEnvFile: XML Parse Error"), std::string::npos) << text;
    EXPECT_NE(text.find("SceneEnvFile: Could not open file missing.sen\n"), std::string::npos) << text;
}

TEST_F(SceneEnvFileTest, ValuesAreReadAndWrongOnesReplacedWithAWarning) {
    // One file mixes good values with repeated keys, values out of range, unknown names and
    // incomplete lists. The load still succeeds as a whole, because each bad setting is replaced
    // or passed over by itself.
    Write("valley.sen",
          "<SkyboxFileName>sky\\dusk_box.pob</SkyboxFileName><SunScale>2.5</SunScale><SunScale>3</SunScale>"
          "<NearPlane>0</NearPlane><FarPlane>-4</FarPlane><ShadowDarkeningFactor>1.5</ShadowDarkeningFactor>"
          "<Night>true</Night><CloudClampU>TRUE</CloudClampU><CloudMaskClampV>no</CloudMaskClampV>"
          "<CloudTileU>many</CloudTileU><nearplane>5</nearplane><Unknown>1</Unknown>"
          "<Fog Near=\"10\" Far=\"60\" FogColor=\"0.25;0.5\" LayerHeight=\"0\" Other=\"1\"/>"
          "<Lightning Color=\"0.8;0.9;1;0.2\"/>"
          "<MapEffects><MapEffect Name=\"fx\\steam.eff\" Pos=\"1;2;3;\" Type=\"3\" Scale=\"2\"/></MapEffects>"
          "<MapEffects><Smoke Name=\"smoke.eff\" Type=\"4\"/></MapEffects>");
    SceneEnvFile env;
    ChannelCapture artists(2);
    ASSERT_TRUE(env.Load(KQString("valley.sen")));
    EXPECT_EQ(env.GetSkyboxFileName(), "sky\\dusk_box.pob");
    EXPECT_FLOAT_EQ(env.GetSunScale(), 3.0f) << "a key given twice takes its last value";
    // The 0 is replaced by the default. The lower-case nearplane of 5 has no effect, so element
    // names must match in case.
    EXPECT_FLOAT_EQ(env.GetNearPlane(), 0.1f);
    EXPECT_FLOAT_EQ(env.GetFarPlane(), 100.0f);
    // This factor is limited to the range 0 to 1 and does not fall back to its default of 0.5: 1.5
    // becomes 1 here, and -0.2 becomes 0 in the second file.
    EXPECT_FLOAT_EQ(env.GetShadowDarkeningFactor(), 1.0f);
    EXPECT_FALSE(env.GetNight()) << "only upper-case TRUE is true";
    EXPECT_TRUE(env.GetCloudClampU());
    // The default is true, so this shows that \"no\" is read as false and not skipped.
    EXPECT_FALSE(env.GetCloudMaskClampV());
    EXPECT_FLOAT_EQ(env.GetCloudTileU(), 0.0f) << "text that is no number reads as 0";
    EXPECT_FLOAT_EQ(env.GetFogNear(), 10.0f);
    EXPECT_FLOAT_EQ(env.GetFogFar(), 60.0f);
    EXPECT_EQ(env.GetFogColor(), KQColor(0.25f, 0.5f, 0.0f, 1.0f)) << "a missing number reads as 0";
    // A height of 0 is replaced by 1 and not by the default of 20, unlike the two planes above.
    EXPECT_FLOAT_EQ(env.GetFogLayerHeight(), 1.0f);
    // The Fog element leaves this attribute out, so the default stays and no warning about the
    // range may appear.
    EXPECT_FLOAT_EQ(env.GetFogLayerRange(), 90.0f);
    // The fourth number, 0.2, is dropped: colours read from the file get alpha 1.
    EXPECT_EQ(env.GetLightningColor(), KQColor(0.8f, 0.9f, 1.0f, 1.0f));
    // Entries from separate MapEffects blocks are added up, in file order. The second entry is
    // called Smoke, so the child's element name does not decide whether it counts.
    ASSERT_EQ(env.GetNumMapEffects(), 2u);
    EXPECT_EQ(env.GetMapEffect(0).name, "fx\\steam.eff");
    EXPECT_EQ(env.GetMapEffect(0).position, KQVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(env.GetMapEffect(0).type, 3);
    EXPECT_FLOAT_EQ(env.GetMapEffect(0).scale, 2.0f);
    EXPECT_EQ(env.GetMapEffect(1).name, "smoke.eff");
    // Attributes left out of an entry have their own defaults, the origin for the position and 1
    // for the scale.
    EXPECT_EQ(env.GetMapEffect(1).position, KQVector3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(env.GetMapEffect(1).scale, 1.0f);

    const std::string text = artists.Text();
    // Counted rather than just found, so a warning given twice for one value fails as well.
    EXPECT_EQ(Occurrences(text, "ARTIST_OUT: Environment File: NearPlane must be greater than zero.\n"), 1u) << text;
    EXPECT_EQ(Occurrences(text, "ARTIST_OUT: Environment File: FarPlane must be greater than zero.\n"), 1u) << text;
    EXPECT_EQ(Occurrences(text, "ARTIST_OUT: SceneEnvFile valley.sen has a fog layer height of 0, must be greater "
                                "than 0, defaulting it to 1\n"),
              1u)
        << text;
    EXPECT_EQ(Occurrences(text, "fog layer range"), 0u);

    Write("dark.sen", "<ShadowDarkeningFactor>-0.2</ShadowDarkeningFactor><Fog LayerRange=\"-1\"/>");
    // Loads into the object that still holds two map effects and the values of the first file.
    ASSERT_TRUE(env.Load(KQString("dark.sen")));
    EXPECT_FLOAT_EQ(env.GetShadowDarkeningFactor(), 0.0f);
    EXPECT_FLOAT_EQ(env.GetFogLayerRange(), 1.0f);
    EXPECT_EQ(env.GetNumMapEffects(), 0u) << "a load starts from the defaults";
}

// Uses no fixture, since the list readers are static and need no files. It has its own suite name
// because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(SceneEnvFileLists, MissingNumbersReadAsZero) {
    struct Case {
        const char* text;
        KQVector3 expected;
    };
    // Semicolons separate the numbers and the last one is optional. An empty field still takes its
    // place, so \";;7;\" puts 7 in z. Numbers after the third are ignored.
    const Case cases[] = {
        {"1;2;3;", {1.0f, 2.0f, 3.0f}}, {"1;2;3", {1.0f, 2.0f, 3.0f}}, {"1;2", {1.0f, 2.0f, 0.0f}},
        {"4", {4.0f, 0.0f, 0.0f}},      {"", {0.0f, 0.0f, 0.0f}},       {";;7;", {0.0f, 0.0f, 7.0f}},
        {"1;2;3;4;5", {1.0f, 2.0f, 3.0f}},
    };
    // The same text goes through both readers. The colour keeps values above 1 as they are, and
    // its alpha is 1 even where a fourth number is given.
    for (const Case& c : cases) {
        EXPECT_EQ(SceneEnvFile::ReadVectorList(KQString(c.text)), c.expected) << c.text;
        EXPECT_EQ(SceneEnvFile::ReadColorList(KQString(c.text)),
                  KQColor(c.expected.x, c.expected.y, c.expected.z, 1.0f))
            << c.text;
    }
}

TEST_F(SceneEnvFileTest, TheSavedFileReadsBackTheSame) {
    SceneEnvFile env;
    env.SetSkyboxFileName(KQString("kessa_sky.pob"));
    env.SetCloudTextureFileName(KQString("clouds.kqb"));
    env.SetCloudScroll(60.0f, -120.0f);
    env.SetCloudClamp(false, true);
    env.SetFogColor(KQColor(0.123f, 0.456f, 0.789f, 0.3f));
    env.SetLightningColor(KQColor(0.7f, 0.8f, 1.0f, 1.0f));
    env.AddMapEffect(MapEffect{KQString("steam.eff"), KQVector3(1.5f, -2.0f, 3.25f), 2, 0.5f});
    ASSERT_TRUE(env.Save(KQString("z:\\saved.sen")));

    // Reads the saved file straight from the host directory, so its exact text can be checked
    // apart from the loader.
    std::ifstream in(tavrin::test::HostDir('z') + "/saved.sen");
    std::stringstream saved;
    saved << in.rdbuf();
    const std::string text = saved.str();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. It also pins the short form used for an empty name.
    EXPECT_EQ(text.rfind("<SceneEnvFile>\n\t<VersionNumber>1.000000</VersionNumber>\n\t<GlobalEnvFileName/>\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("<CloudClampV>TRUE</CloudClampV>"), std::string::npos) << text;
    // Colours are saved with two decimals and without alpha, so 0.123 becomes 0.12 and the 0.3 is
    // lost. The other fog numbers are written without trailing zeros.
    EXPECT_NE(text.find("<Fog Near = \"80\" Far = \"100\" FogColor = \"0.12;0.46;0.79;\" LayerRange = \"90\" "
                        "LayerHeight = \"20\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<MapEffect Name = \"steam.eff\" Pos = \"1.50;-2.00;3.25;\" Type = \"2\" Scale = \"0.5\"/>"),
              std::string::npos)
        << text;
    EXPECT_LT(text.find("<MapEffects>"), text.find("<RemapDefault>"));

    // Save wrote to z:, while Load looks for a bare name in the sceneenv directory on d:, so the
    // text is put there first.
    WriteRaw("saved.sen", text);
    SceneEnvFile back;
    ASSERT_TRUE(back.Load(KQString("saved.sen")));
    EXPECT_EQ(back.GetSkyboxFileName(), "kessa_sky.pob");
    EXPECT_EQ(back.GetCloudTextureFileName(), "clouds.kqb");
    EXPECT_FLOAT_EQ(back.GetCloudScrollU(), 60.0f);
    EXPECT_FLOAT_EQ(back.GetCloudScrollV(), -120.0f);
    EXPECT_FALSE(back.GetCloudClampU());
    EXPECT_TRUE(back.GetCloudClampV());
    EXPECT_EQ(back.GetFogColor(), KQColor(0.12f, 0.46f, 0.79f, 1.0f)) << "two decimals, alpha 1";
    // These channels have no more than two decimals, so they come back equal, unlike the fog
    // colour.
    EXPECT_EQ(back.GetLightningColor(), KQColor(0.7f, 0.8f, 1.0f, 1.0f));
    ASSERT_EQ(back.GetNumMapEffects(), 1u);
    EXPECT_EQ(back.GetMapEffect(0).position, KQVector3(1.5f, -2.0f, 3.25f));
    EXPECT_FLOAT_EQ(back.GetMapEffect(0).scale, 0.5f);
    // Never set in this test, so the default has to come through the save and the load unchanged.
    EXPECT_EQ(back.GetRemapBitmap(), "colorremap.bmp");

    ChannelCapture log;
    EXPECT_FALSE(env.Save(KQString("")));
    EXPECT_EQ(log.Text(), "SceneEnvFile: Could not open  for saving\n");
}

TEST(SceneEnvFileSample, TheSampleMapsFileLoadsWithoutWarnings) {
    const std::string source = tavrin::test::SourceDir();
    ASSERT_FALSE(source.empty()) << "run through ctest";
    const std::string path = std::string(source) + "/data/maps/kessa_valley_night.sen";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    SceneEnvFile env;
    ChannelCapture artists(2);
    // Reading from an open stream needs no mounted mod system, so this test does without the
    // fixture.
    ASSERT_TRUE(env.LoadFromStream(in));
    // No warning means that none of the sample's values had to be replaced.
    EXPECT_EQ(artists.Text(), "");
    EXPECT_EQ(env.GetSkyboxFileName(), "kessa_sky.pob");
    EXPECT_FALSE(env.GetCloudTextureFileName().IsEmpty());
    EXPECT_TRUE(env.GetNight());
}

}  // namespace
