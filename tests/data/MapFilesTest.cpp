// A map's companion files: the environment, the TOE force, the destructible objects, the
// vehicle grid with its link resolution, and the sound file with its sounds and zones.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/map/DestructibleObjectFile.h"
#include "data/map/EnvironmentFile.h"
#include "data/map/SoundFileReader.h"
#include "data/map/TOEFile.h"
#include "data/map/VehicleGridFileReader.h"
#include "data/mission/SetupFileData.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// Overlapping matches count too, since each search starts one character after the last hit.
std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// ------------------------------------------------------------------------- environment

TEST(EnvironmentFile, ValuesFlagsAndTheSavedForm) {
    DataDrive drive({{"valley.env",
                      "<EnvironmentFile><RefBitmap>Maps\\Kessa_REF.kqb</RefBitmap><RefMapTopLeftX>-120.5</RefMapTopLeftX>"
                      "<RefMapBottomRightY>88</RefMapBottomRightY><MapFileName>kessa.map</MapFileName>"
                      "<RestrictProne>true</RestrictProne><NightVision>1</NightVision><Fog>1</Fog></EnvironmentFile>"},
                     {"wrong.env", "<Environment/>"}});
    EnvironmentFile env;
    ASSERT_TRUE(env.Load(KQString("valley.env")));
    // The bitmap path is turned to lower case on loading and is saved that way as well.
    EXPECT_EQ(env.GetRefBitmap(), "maps\\kessa_ref.kqb");
    EXPECT_FLOAT_EQ(env.GetRefMapTopLeftX(), -120.5f);
    EXPECT_FLOAT_EQ(env.GetRefMapBottomRightY(), 88.0f);
    EXPECT_EQ(env.GetMapFileName(), "kessa.map");
    EXPECT_FLOAT_EQ(env.GetMaxSpot(), 75.0f);
    // "true" does not set the flag, while NightVision, given as "1", is set.
    EXPECT_FALSE(env.IsProneRestricted());
    EXPECT_TRUE(env.HasNightVision());

    ASSERT_TRUE(env.Save(KQString("z:\\valley.env")));
    // The whole text is compared, so order and number format are fixed. The writer uses its own
    // order, not that of the input: MapFileName now stands before RefBitmap. Empty names and zero
    // coordinates are written, the unset prone flag is not, and Fog is gone.
    EXPECT_EQ(drive.Read('z', "valley.env"),
              "<EnvironmentFile>\n\t<VersionNumber>1.000000</VersionNumber>\n\t<MapFileName>kessa.map</MapFileName>\n"
              "\t<MapEffectFileName/>\n\t<SceneEnvFileName/>\n\t<RefBitmap>maps\\kessa_ref.kqb</RefBitmap>\n"
              "\t<RefMapTopLeftX>-120.5</RefMapTopLeftX>\n\t<RefMapTopLeftY>0</RefMapTopLeftY>\n"
              "\t<RefMapBottomRightX>0</RefMapBottomRightX>\n\t<RefMapBottomRightY>88</RefMapBottomRightY>\n"
              "\t<MaxSpot>75</MaxSpot>\n\t<NightVision>1</NightVision>\n</EnvironmentFile>\n");

    // Given by hand so that the empty file name below proves that a failed load resets this too.
    env.SetFileName(KQString("valley.env"));
    ChannelCapture log;
    EXPECT_FALSE(env.Load(KQString("wrong.env")));
    EXPECT_EQ(env.GetMapFileName(), "");
    EXPECT_EQ(env.GetFileName(), "");
    EXPECT_FALSE(env.HasNightVision());
    EXPECT_EQ(log.Text(), "EnvironmentFile: Invalid XML root node\n");
}

// ------------------------------------------------------------------------- TOE

const char* const kCompanies =
    "<Company VeskId=\"1\" Name=\"Red\" Allied=\"Allied\"><Platoon VeskId=\"2\" Name=\"First\">"
    "<Team VeskId=\"3\" Name=\"Alpha\"><Actor VeskId=\"4\" Name=\"Vane\"/></Team></Platoon></Company>"
    "<Company VeskId=\"5\" Name=\"Grey\"/>";

TEST(TOEFile, CompaniesNeedAVersionWhereverItStands) {
    struct Case {
        std::string body;
        std::uint32_t companies;
        float version;
    };
    // The position of the version does not matter, but its presence does: without one the load
    // succeeds, the version reads 2.0 and both companies are dropped. When there are two versions
    // the first counts, so the last row gives 1.5 and not 3.
    const std::vector<Case> cases = {
        {std::string("<VersionNumber>2.0</VersionNumber>") + kCompanies, 2, 2.0f},
        {std::string(kCompanies) + "<VersionNumber>2.0</VersionNumber>", 2, 2.0f},
        {kCompanies, 0, 2.0f},
        {std::string(kCompanies) + "<VersionNumber>1.5</VersionNumber><VersionNumber>3</VersionNumber>", 2, 1.5f},
    };
    for (const Case& c : cases) {
        DataDrive drive({{"force.toe", "<TOEFile>" + c.body + "</TOEFile>"}});
        TOEFile toe;
        // Has to exist before the load, where the version assert fires.
        tavrin::test::AssertRecorder asserts;
        // The file was stored as force.toe, so finding it under this name needs a lookup that
        // ignores case.
        ASSERT_TRUE(toe.Load(KQString("FORCE.TOE"))) << c.body;
        EXPECT_TRUE(toe.IsLoaded());
        EXPECT_EQ(toe.GetSetupData().GetNumCompanies(), c.companies) << c.body;
        EXPECT_FLOAT_EQ(toe.GetVersion(), c.version) << c.body;
        // A version other than 2.0 raises an assert but does not stop the load; of the four rows
        // only the last, with 1.5, gets there.
        EXPECT_EQ(asserts.Fired("::IsZero(mVersion - kTOEFileVersion)"), c.version != 2.0f) << c.body;
    }

    DataDrive drive({{"force.toe", std::string("<TOEFile><VersionNumber>1.5</VersionNumber>") + kCompanies + "</TOEFile>"}});
    TOEFile toe;
    tavrin::test::AssertRecorder asserts;
    ASSERT_TRUE(toe.Load(KQString("force.toe")));
    EXPECT_EQ(toe.GetSetupData().GetNumActors(), 1u);
    ASSERT_TRUE(toe.Save(KQString("z:\\force.toe")));
    const std::string text = drive.Read('z', "force.toe");
    // rfind with position 0 can match only at the start, so this is a prefix test. The version is
    // saved as the current 2.0, although 1.5 was loaded.
    EXPECT_EQ(text.rfind("<TOEFile>\n\t<VersionNumber>2.000000</VersionNumber>\n\t<Company VeskId = \"1\"", 0), 0u)
        << text;
    EXPECT_EQ(Occurrences(text, "<Company "), 2u);

    ChannelCapture log;
    // toe still holds two companies from the load above, and they must be gone after the failure.
    // The message repeats the name as it was passed, capitals included.
    EXPECT_FALSE(toe.Load(KQString("Missing.TOE")));
    EXPECT_FALSE(toe.IsLoaded());
    EXPECT_EQ(toe.GetSetupData().GetNumCompanies(), 0u);
    EXPECT_NE(log.Text().find("TOEFile: Could not find/parse Missing.TOE\n"), std::string::npos);
}

// ------------------------------------------------------------------------- destructible objects

TEST(DestructibleObjectFile, ObjectsSectionsAndConstraints) {
    struct Case {
        std::string body;
        std::uint32_t objects;
    };
    // Unlike the TOE file, this one needs no version to keep its objects. Elements of another name
    // between the objects are passed over and do not upset the order.
    const std::vector<Case> cases = {
        {"<VersionNumber>1.0</VersionNumber><DestructibleObject Name=\"a\"/><DestructibleObject Name=\"b\"/>", 2},
        {"<DestructibleObject Name=\"a\"/><DestructibleObject Name=\"b\"/>", 2},  // no version
        {"", 0},
        {"<Note/><DestructibleObject Name=\"a\"/><Extra/><DestructibleObject Name=\"b\"/>", 2},
    };
    for (const Case& c : cases) {
        DestructibleObjectFile file;
        std::istringstream in("<DestructibleObjectFile>" + c.body + "</DestructibleObjectFile>");
        ASSERT_TRUE(file.LoadFromStream(in)) << c.body;
        ASSERT_EQ(file.GetNumObjects(), c.objects) << c.body;
        if (c.objects == 2) {
            EXPECT_EQ(file.GetObject(0).mName, "a");
            EXPECT_EQ(file.GetObject(1).mName, "b");
            EXPECT_FLOAT_EQ(file.GetObject(1).mStabilizeTime, 10.0f);
        }
    }

    // The children of Sections and Constraints are taken whatever their name is, so Piece is a
    // section and Joint a constraint. The bare "fence" has neither list.
    DataDrive drive(
        {{"pumps.dso",
          "<DestructibleObjectFile><VersionNumber>1.0</VersionNumber>"
          "<DestructibleObject Name=\"pump_house\" StabilizeTime=\"4.5\"><Sections>"
          "<Section Name=\"roof\" Mass=\"120\" MotionType=\"KEYFRAMED\" LinearDamping=\"0.1\" AngularDamping=\"0.2\" "
          "Restitution=\"0.3\"/><Piece Name=\"wall\" MotionType=\"keyframed\"/></Sections>"
          "<Constraints><Constraint Body1=\"roof\" Body2=\"wall\"/><Joint Body1=\"wall\" Body2=\"roof\" "
          "Threshold=\"900\"/></Constraints></DestructibleObject>"
          "<DestructibleObject Name=\"fence\"/></DestructibleObjectFile>"}});
    DestructibleObjectFile file;
    ASSERT_TRUE(file.Load(KQString("pumps.dso")));
    ASSERT_EQ(file.GetNumObjects(), 2u);
    const DestructibleObject& pump = file.GetObject(0);
    EXPECT_FLOAT_EQ(pump.mStabilizeTime, 4.5f);
    ASSERT_EQ(pump.mSections.Size(), 2u);
    EXPECT_EQ(pump.mSections[0].mMotionType, kMotion_Keyframed);
    EXPECT_FLOAT_EQ(pump.mSections[0].mMass, 120.0f);
    EXPECT_EQ(pump.mSections[1].mName, "wall");
    EXPECT_EQ(pump.mSections[1].mMotionType, DestructibleSection().mMotionType);  // "keyframed" is no name
    EXPECT_FLOAT_EQ(pump.mSections[1].mMass, DestructibleSection().mMass);
    ASSERT_EQ(pump.mConstraints.Size(), 2u);
    // -1 stands for a threshold that was not given, and saving writes it out.
    EXPECT_FLOAT_EQ(pump.mConstraints[0].mThreshold, -1.0f);
    EXPECT_FLOAT_EQ(pump.mConstraints[1].mThreshold, 900.0f);

    ASSERT_TRUE(file.Save(KQString("z:\\pumps.dso")));
    // Piece and Joint are saved as Section and Constraint, and attributes that were missing are
    // written with their defaults. "fence" gets no empty lists but closes at once.
    EXPECT_EQ(drive.Read('z', "pumps.dso"),
              "<DestructibleObjectFile>\n\t<VersionNumber>1.000000</VersionNumber>\n"
              "\t<DestructibleObject Name = \"pump_house\" StabilizeTime = \"4.5\">\n\t\t<Sections>\n"
              "\t\t\t<Section Name = \"roof\" Mass = \"120\" MotionType = \"KEYFRAMED\" LinearDamping = \"0.1\" "
              "AngularDamping = \"0.2\" Restitution = \"0.3\"/>\n"
              "\t\t\t<Section Name = \"wall\" Mass = \"1\" MotionType = \"DYNAMIC\" LinearDamping = \"0\" "
              "AngularDamping = \"0.05\" Restitution = \"0.4\"/>\n\t\t</Sections>\n\t\t<Constraints>\n"
              "\t\t\t<Constraint Body1 = \"roof\" Body2 = \"wall\" Threshold = \"-1\"/>\n"
              "\t\t\t<Constraint Body1 = \"wall\" Body2 = \"roof\" Threshold = \"900\"/>\n\t\t</Constraints>\n"
              "\t</DestructibleObject>\n\t<DestructibleObject Name = \"fence\" StabilizeTime = \"10\"/>\n"
              "</DestructibleObjectFile>\n");

    // A second list replaces the first; reloading starts from nothing.
    std::istringstream twice(
        "<DestructibleObjectFile><DestructibleObject><Sections><S Name=\"a\" Mass=\"5\"/><S Name=\"b\"/></Sections>"
        "<Sections><S Name=\"c\"/></Sections></DestructibleObject></DestructibleObjectFile>");
    ASSERT_TRUE(file.LoadFromStream(twice));
    ASSERT_EQ(file.GetNumObjects(), 1u);
    ASSERT_EQ(file.GetObject(0).mSections.Size(), 1u);
    EXPECT_EQ(file.GetObject(0).mSections[0].mName, "c");
    // The first section of the replaced list had mass 5. Mass 1 here shows that "c" started from a
    // fresh section and not from the old one in its place.
    EXPECT_FLOAT_EQ(file.GetObject(0).mSections[0].mMass, 1.0f);
    EXPECT_STREQ(DestructibleObjectFile::GetMotionTypeName(42), "INVALID");
}

// ------------------------------------------------------------------------- vehicle grid

std::string Links(const VehicleGridFileReader& grid, std::uint32_t index) {
    std::string text;
    for (std::int32_t link : grid.GetHeliGridPoint(index).mConnectedPoints) text += std::to_string(link) + " ";
    return text;
}

TEST(VehicleGridFile, LinksResolveToIndicesWithinAndBeforeTheGroup) {
    // A, B and the ignored Landing form the first group, C, D and D2 the second; the group's own
    // name does not matter. D and D2 share the id 40004. HeliGridConnectorPoint appears more than
    // once in a tag, which standard XML forbids, so the parser in use has to accept repeated
    // attributes and keep them all.
    DataDrive drive(
        {{"valley.vgf",
          "<VgrFile><HeliGridPointList>"
          "<HeliGridPoint VeskId=\"40001\" Name=\"A\" HeliGridConnectorPoint=\"40002\" Pos=\"1;2;3;\" PosValid=\"1\" "
          "Speed=\"12.5\" NavSet=\"2\" HeliGridConnectorPoint=\"40003\"/>"
          "<HeliGridPoint VeskId=\"40002\" Name=\"B\" HeliGridConnectorPoint=\"40001\" HeliGridConnectorPoint=\"40009\"/>"
          "<Landing VeskId=\"40007\" Name=\"skipped\"/>"
          "</HeliGridPointList><Second>"
          "<HeliGridPoint VeskId=\"40003\" Name=\"C\" HeliGridConnectorPoint=\"40001\" HeliGridConnectorPoint=\"40004\" "
          "NavSet=\"-1\"/>"
          "<HeliGridPoint VeskId=\"40004\" Name=\"D\" HeliGridConnectorPoint=\"40002\" PosValid=\"true\"/>"
          "<HeliGridPoint VeskId=\"40004\" Name=\"D2\"/>"
          "</Second><Empty><Other/></Empty></VgrFile>"}});
    VehicleGridFileReader grid;
    ASSERT_TRUE(grid.Load(KQString("valley.vgf")));
    // Indices run on across the groups, and the ignored element takes none: A and B are 0 and 1,
    // C, D and D2 are 2 to 4.
    ASSERT_EQ(grid.GetNumHeliGridPoints(), 5u);
    // A link is looked up in the points of its own group and of the groups before it. A names
    // 40003, which comes a group later, so only 40002 remains, as index 1. C can reach back to A.
    EXPECT_EQ(Links(grid, 0), "1 ");    // the link into the later group is dropped
    EXPECT_EQ(Links(grid, 1), "0 ");    // so is the unknown id
    EXPECT_EQ(Links(grid, 2), "0 3 4 ");  // one id shared by two points links to both
    EXPECT_EQ(Links(grid, 3), "1 ");
    EXPECT_EQ(Links(grid, 4), "");
    const SetupFileHeliGridPointEntry& a = grid.GetHeliGridPoint(0);
    EXPECT_EQ(a.mName, "A");
    EXPECT_TRUE(a.mPositionValid);
    EXPECT_FLOAT_EQ(a.mPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(a.mSpeed, 12.5f);
    EXPECT_EQ(a.mNavSet, 2);
    EXPECT_EQ(grid.GetHeliGridPoint(1).mNavSet, 0);
    EXPECT_FLOAT_EQ(grid.GetHeliGridPoint(1).mSpeed, -1.0f);
    // The file says -1 here, which is read as 0, the value of a point without the attribute.
    EXPECT_EQ(grid.GetHeliGridPoint(2).mNavSet, 0);
    // Given as "true", which does not count; "1" does for point A.
    EXPECT_FALSE(grid.GetHeliGridPoint(3).mPositionValid);
    // Of two points with the same id the first is found. Comparing addresses shows that the result
    // points into the setup data and is no copy.
    EXPECT_EQ(grid.FindHeliGridPoint(40004), &grid.GetSetupData().GetHeliGridPoint(3));
    EXPECT_EQ(grid.FindHeliGridPoint(40007), nullptr);

    ASSERT_TRUE(grid.Save(KQString("z:\\valley.vgf")));
    const std::string text = drive.Read('z', "valley.vgf");
    // Both groups are merged into one list on saving.
    EXPECT_EQ(Occurrences(text, "<HeliGridPointList>"), 1u);
    // The link to 40003 was dropped on loading, so it is not written either and cannot come back
    // with a later load, although all points then share one group.
    EXPECT_NE(text.find("\t\t<HeliGridPoint VeskId = \"40001\" Name = \"A\" Pos = \"1.00;2.00;3.00;\" PosValid = \"1\" "
                        "HeliGridConnectorPoint = \"40002\" Speed = \"12.50\" NavSet = \"2\"/>\n"),
              std::string::npos)
        << text;
    // Links are saved by id, one for each target. C points at 3 and 4, both with id 40004, so that
    // id is written twice.
    EXPECT_NE(text.find("Name = \"C\" Pos = \"0.00;0.00;0.00;\" HeliGridConnectorPoint = \"40001\" "
                        "HeliGridConnectorPoint = \"40004\" HeliGridConnectorPoint = \"40004\" Speed = \"-1.00\" "
                        "NavSet = \"0\"/>"),
              std::string::npos)
        << text;
    VehicleGridFileReader back;
    ASSERT_TRUE(back.Load(KQString("z:\\valley.vgf")));
    ASSERT_EQ(back.GetNumHeliGridPoints(), 5u);
    // Point 2 is left out because its links grow: the id written twice resolves to two points each
    // time.
    for (std::uint32_t i : {0u, 1u, 3u, 4u}) EXPECT_EQ(Links(back, i), Links(grid, i)) << i;
    // The shared id was written once per target, and each resolves to both again.
    EXPECT_EQ(Links(back, 2), "0 3 4 3 4 ");

    ChannelCapture log;
    EXPECT_FALSE(back.Load(KQString("missing.vgf")));
    EXPECT_EQ(back.GetNumHeliGridPoints(), 0u);
    // A failed load also sets the id counter back to its first value.
    EXPECT_EQ(back.GetSetupData().PeekNextVeskId(), VehicleGridFileReader::kFirstVeskId);
    EXPECT_NE(log.Text().find("HeliGridPointFile: Could not open file missing.vgf\n"), std::string::npos);
    // A path that cannot be opened makes Save return false. The load and save messages spell the
    // prefix differently, and both are matched as they are.
    EXPECT_FALSE(back.Save(KQString("q:\\nowhere\\valley.vgf")));
    EXPECT_NE(log.Text().find("HeliGridPoint File: Could not open q:\\nowhere\\valley.vgf for saving\n"),
              std::string::npos);
}

// ------------------------------------------------------------------------- sounds

TEST(SoundFile, SoundsPointsAndSoundZones) {
    // Entries in the two lists are taken by place and not by name, so Ambient is a sound and Area
    // a zone. The unknown Extra element is ignored.
    DataDrive drive(
        {{"valley.snd",
          "<QarFile><SoundList>"
          "<Sound VeskId=\"20001\" File=\"river.wav\" Volume=\"0.5\" 3D=\"0\" Type=\"1\" Grounded=\"1\" Height=\"2\">"
          "<Point Pos=\"1;1;0;\" Lvl=\"2\"/><P Pos=\"2;2;0;\"/></Sound>"
          "<Ambient VeskId=\"20002\" File=\"wind.wav\" Type=\"2\" Speed=\"3\" Pos=\"5;6;7;\" Lvl=\"1\" MaxPlays=\"4\"/>"
          "<Sound VeskId=\"20003\" File=\"pump.wav\"/>"
          "</SoundList><ZoneList>"
          "<Zone VeskId=\"20010\" Name=\"shed\" Sound=\"1\" EnvTag=\"4\" ScriptId=\"9\" IsPoly=\"1\" "
          "ZonePolyPos=\"0;0;0;\" ZonePolyPos=\"4;0;0;\" ZonePolyPos=\"4;4;0;\"/>"
          "<Area VeskId=\"20011\" Name=\"ford\" Base=\"1\"/>"
          "</ZoneList><Extra/></QarFile>"}});
    SoundFileReader sounds;
    ASSERT_TRUE(sounds.Load(KQString("valley.snd")));
    ASSERT_EQ(sounds.GetNumSounds(), 3u);
    const SetupFileSoundEntry& river = sounds.GetSound(0);
    EXPECT_FALSE(river.m3D);
    EXPECT_FLOAT_EQ(river.mVolume, 0.5f);
    // The sound's own position is the first point, even though no Pos was given, and the two
    // children follow: 1 + 2 = 3.
    ASSERT_EQ(river.mPoints.Size(), 3u);
    EXPECT_FLOAT_EQ(river.GetPosition().x, 0.0f);
    EXPECT_EQ(river.mPoints[1].mLevel, 2);
    EXPECT_FLOAT_EQ(river.mPoints[2].mPosition.x, 2.0f);
    EXPECT_EQ(sounds.GetSound(1).GetLevel(), 1);
    EXPECT_EQ(sounds.GetSound(1).mMaxPlays, 4);
    EXPECT_TRUE(sounds.GetSound(2).m3D);
    ASSERT_EQ(sounds.GetNumZones(), 2u);
    const SetupFileZoneEntry& shed = sounds.GetZone(0);
    EXPECT_TRUE(shed.mSound);
    EXPECT_EQ(shed.mEnvTag, 4);
    EXPECT_EQ(shed.mScriptId, 9);
    // Each repeated ZonePolyPos adds a corner, in file order.
    ASSERT_EQ(shed.mPolygonPoints.Size(), 3u);
    EXPECT_FLOAT_EQ(shed.mPolygonPoints[2].y, 4.0f);
    EXPECT_FALSE(sounds.GetZone(1).mSound);

    ASSERT_TRUE(sounds.Save(KQString("z:\\valley.snd")));
    // What was read as 3D is written as Is3D. Speed, Height, Grounded, Type and Lvl appear only on
    // entries where they were given, while volume, periods and MaxPlays are on each sound. The
    // script id of "shed" is loaded but not written, and "ford" is missing because it has no
    // sound.
    EXPECT_EQ(drive.Read('z', "valley.snd"),
              "<QarFile>\n\t<SoundList>\n"
              "\t\t<Sound VeskId = \"20001\" File = \"river.wav\" Volume = \"0.50\" MinPeriod = \"0.000000\" "
              "MaxPeriod = \"0.000000\" Height = \"2.00\" MaxPlays = \"-1\" Is3D = \"0\" Grounded = \"1\" Type = \"1\" "
              "Pos = \"0.00;0.00;0.00;\">\n"
              "\t\t\t<Point Pos = \"1.00;1.00;0.00;\" Lvl = \"2\"/>\n\t\t\t<Point Pos = \"2.00;2.00;0.00;\"/>\n"
              "\t\t</Sound>\n"
              "\t\t<Sound VeskId = \"20002\" File = \"wind.wav\" Volume = \"1.00\" MinPeriod = \"0.000000\" "
              "MaxPeriod = \"0.000000\" Speed = \"3.00\" MaxPlays = \"4\" Is3D = \"1\" Type = \"2\" "
              "Pos = \"5.00;6.00;7.00;\" Lvl = \"1\"/>\n"
              "\t\t<Sound VeskId = \"20003\" File = \"pump.wav\" Volume = \"1.00\" MinPeriod = \"0.000000\" "
              "MaxPeriod = \"0.000000\" MaxPlays = \"-1\" Is3D = \"1\" Pos = \"0.00;0.00;0.00;\"/>\n"
              "\t</SoundList>\n\t<ZoneList>\n"
              "\t\t<Zone VeskId = \"20010\" Name = \"shed\" Pos0 = \"0.00;0.00;0.00;\" Pos1 = \"0.00;0.00;0.00;\" "
              "Sound = \"1\" EnvTag = \"4\" IsPoly = \"1\" ZonePolyPos = \"0.00;0.00;0.00;\" "
              "ZonePolyPos = \"4.00;0.00;0.00;\" ZonePolyPos = \"4.00;4.00;0.00;\"/>\n"
              "\t</ZoneList>\n</QarFile>\n");

    // Zones without sound are not saved, but their list is.
    std::istringstream quiet("<QarFile><ZoneList><Zone VeskId=\"20011\" Name=\"ford\"/></ZoneList></QarFile>");
    SoundFileReader only;
    ASSERT_TRUE(only.LoadFromStream(quiet));
    ASSERT_TRUE(only.Save(KQString("z:\\quiet.snd")));
    // The sound list is treated differently: with no sounds it is left out.
    EXPECT_EQ(drive.Read('z', "quiet.snd"), "<QarFile>\n\t<ZoneList/>\n</QarFile>\n");

    tavrin::test::AssertRecorder asserts;
    std::istringstream odd("<QarFile><SoundList><Sound VeskId=\"20001\" Colour=\"red\"/><Sound/></SoundList></QarFile>");
    ASSERT_TRUE(only.LoadFromStream(odd));
    // The odd entries raise two asserts in all, one of them for the missing id, but both entries
    // are kept and the load succeeds.
    EXPECT_EQ(only.GetNumSounds(), 2u);
    EXPECT_TRUE(asserts.Fired("soundEntry.mVeskId > 0"));
    EXPECT_EQ(asserts.Count(), 2u);

    ChannelCapture log;
    EXPECT_FALSE(sounds.Save(KQString("q:\\nowhere\\x.snd")));
    EXPECT_NE(log.Text().find("Sound File: Could not open q:\\nowhere\\x.snd for saving\n"), std::string::npos);
    std::istringstream wrong("<qarfile/>");
    sounds.SetDefaults();
    // The root name is compared with case, so qarfile is refused.
    EXPECT_FALSE(sounds.LoadFromStream(wrong));
    EXPECT_NE(log.Text().find("SoundFile: Invalid XML root node\n"), std::string::npos);
}

}  // namespace

// ------------------------------------------------------------------------- finite values

// A value that is no finite number is refused with a line and the default stays, in each
// map file that lists its attributes (the sounds as their binary form refuses them).
TEST(MapFiles, ValuesThatAreNotFiniteAreRefused) {
    DataDrive drive({{"m.snd",
                      "<QarFile><SoundList><Sound VeskId=\"20001\" Volume=\"nan\" Pos=\"inf;0;0;\">"
                      "<Point Pos=\"1;nan;0;\"/></Sound></SoundList></QarFile>"},
                     {"m.dso",
                      "<DestructibleObjectFile><DestructibleObject StabilizeTime=\"inf\"><Sections>"
                      "<Section Mass=\"nan\" Restitution=\"0.5\"/></Sections></DestructibleObject>"
                      "</DestructibleObjectFile>"},
                     {"m.vgf", "<VgrFile><List><HeliGridPoint VeskId=\"1\" Speed=\"-nan\" Pos=\"0;0;inf;\"/></List></VgrFile>"}});
    ChannelCapture log;
    SoundFileReader sounds;
    ASSERT_TRUE(sounds.Load(KQString("m.snd")));
    const SetupFileSoundEntry& sound = sounds.GetSound(0);
    EXPECT_FLOAT_EQ(sound.mVolume, SetupFileSoundEntry().mVolume);
    EXPECT_TRUE(std::isfinite(sound.GetPosition().x));
    // The point is kept although its position was refused.
    ASSERT_EQ(sound.mPoints.Size(), 2u);
    EXPECT_TRUE(std::isfinite(sound.mPoints[1].mPosition.y));

    DestructibleObjectFile objects;
    ASSERT_TRUE(objects.Load(KQString("m.dso")));
    EXPECT_FLOAT_EQ(objects.GetObject(0).mStabilizeTime, DestructibleObject::kDefaultStabilizeTime);
    EXPECT_FLOAT_EQ(objects.GetObject(0).mSections[0].mMass, DestructibleSection().mMass);
    // One refused attribute does not cost the others of the same element.
    EXPECT_FLOAT_EQ(objects.GetObject(0).mSections[0].mRestitution, 0.5f);

    VehicleGridFileReader grid;
    ASSERT_TRUE(grid.Load(KQString("m.vgf")));
    EXPECT_FLOAT_EQ(grid.GetHeliGridPoint(0).mSpeed, SetupFileHeliGridPointEntry().mSpeed);
    EXPECT_TRUE(std::isfinite(grid.GetHeliGridPoint(0).mPosition.z));

    // Four numbers were refused (Volume, StabilizeTime, Mass, Speed) and three vectors (the
    // sound's Pos, its point's and the grid point's). One bad component is enough to refuse a
    // vector.
    EXPECT_EQ(Occurrences(log.Text(), "is not a finite number, refused"), 4u) << log.Text();
    EXPECT_EQ(Occurrences(log.Text(), "is not a finite vector, refused"), 3u) << log.Text();
}
