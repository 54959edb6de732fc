// Mission files: the sample missions of data/ at every load depth, saving and reloading,
// the binary form at each depth with its exact size, the section reading rules, and
// refused loads, saves and damaged binary forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "DataTestSupport.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "data/script/ScriptData.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// The result is empty both when the source directory is unknown and when the file does not open,
// because a buffer that never opened puts nothing into the text. SamplesLoadAtEveryDepthAndTravel
// asserts against that case, so a missing data directory is named there directly.
std::string SampleText(const std::string& name) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) return {};
    std::ifstream file(std::string(source) + "/data/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Other tests pick samples by index: 0 for the refused saves and the damaged forms, 1 for the load
// to Shell depth. Reordering the list changes what those tests work on.
const char* const kSamples[] = {"m01_kessa_pumphouse.mis", "m02_quarry_road.mis", "qm_ridge_relay.mis"};

// Maps a depth number to the load method for it, so that tests can loop over depths or keep them
// in tables. Every value outside the three named cases, not just kLoadDepth_Editor, ends in
// LoadEditor.
bool LoadAt(MissionFile& mission, const KQString& path, std::int32_t depth) {
    switch (depth) {
        case MissionFile::kLoadDepth_Shell: return mission.LoadShell(path);
        case MissionFile::kLoadDepth_Lobby: return mission.LoadLobby(path);
        case MissionFile::kLoadDepth_Engine: return mission.LoadEngine(path);
        default: return mission.LoadEditor(path);
    }
}

// The tests use these bytes as a fingerprint of a mission. Two equal strings only prove that the
// carried fields agree; a field Write leaves out, such as the wind, needs a check of its own.
std::string Binary(const MissionFile& mission) {
    std::ostringstream out;
    mission.Write(out);
    return out.str();
}

// The sections go in as they are, with no escaping, so a caller must pass well-formed XML. The
// order of elements inside them is kept, which the reading rules below depend on.
std::string Wrapped(const std::string& sections) {
    return "<MissionFile><VersionNumber>2</VersionNumber>" + sections + "</MissionFile>";
}

}  // namespace

TEST(MissionFile, SamplesLoadAtEveryDepthAndTravel) {
    for (const char* name : kSamples) {
        const std::string text = SampleText(name);
        ASSERT_FALSE(text.empty()) << name;
        DataDrive drive({{name, text}});
        // Stepping by one relies on the depth constants being consecutive, with Shell the lowest
        // and Editor the highest.
        for (std::int32_t depth = MissionFile::kLoadDepth_Shell; depth <= MissionFile::kLoadDepth_Editor; ++depth) {
            SCOPED_TRACE(std::string(name) + " at depth " + std::to_string(depth));
            MissionFile mission;
            ASSERT_TRUE(LoadAt(mission, KQString(name), depth));
            EXPECT_TRUE(mission.IsLoaded());
            EXPECT_EQ(mission.GetLoadDepth(), depth);
            // "Custom Mission" is the name of a mission that has loaded nothing, so a different
            // name proves that the file's own name is read even at the shallowest depth.
            EXPECT_NE(mission.GetName(), KQString("Custom Mission"));
            const SetupFileData& setup = mission.GetSetupFileData();
            // Actors, plans, waypoints, zones and objectives all appear together from Engine depth
            // on. At Shell and Lobby depth each of these counts must be exactly zero, not merely
            // smaller.
            const bool engine = depth >= MissionFile::kLoadDepth_Engine;
            EXPECT_EQ(mission.IsEngineLoaded(), engine);
            EXPECT_EQ(setup.GetNumActors() > 0, engine);
            EXPECT_EQ(setup.GetNumPlans() > 0, engine);
            EXPECT_EQ(setup.GetNumWaypoints() > 0, engine);
            EXPECT_EQ(setup.GetNumZones() > 0, engine);
            EXPECT_EQ(mission.GetScriptData().GetNumObjectives() > 0, engine);

            // The binary form carries what the depth holds, at its exact size.
            const std::string bytes = Binary(mission);
            // GetStreamSize has to agree with what Write puts out, so a field added to the binary
            // form must be counted there too. Running this at each depth covers the short forms as
            // well as the long ones.
            EXPECT_EQ(bytes.size(), mission.GetStreamSize());
            MissionFile back;
            std::istringstream in(bytes);
            back.Read(in);
            // The stream is checked before the fields, because a refused read leaves a mission at
            // its defaults and the comparisons below would then fail for a misleading reason.
            ASSERT_TRUE(in);
            EXPECT_EQ(back.GetLoadDepth(), depth);
            EXPECT_EQ(back.GetName(), mission.GetName());
            // Units stay home; the zones travel.
            EXPECT_EQ(back.GetSetupFileData().GetNumActors(), 0u);
            EXPECT_EQ(back.GetSetupFileData().GetNumZones(), setup.GetNumZones());
            EXPECT_EQ(back.GetScriptData().GetNumObjectives(), mission.GetScriptData().GetNumObjectives());
            // The copy has no actors, yet it writes the same bytes as the mission that has them.
            // The binary form therefore holds no trace of the units, not even a count that
            // differs.
            EXPECT_EQ(Binary(back), bytes);
        }
    }
}

TEST(MissionFile, ALoadAfterAnotherHoldsOnlyTheNewMission) {
    // One mission object loads every sample in turn, the largest between the others: what
    // it saves each time is what a fresh object saves for that sample.
    DataDrive drive({{kSamples[0], SampleText(kSamples[0])},
                     {kSamples[1], SampleText(kSamples[1])},
                     {kSamples[2], SampleText(kSamples[2])}});
    // This object lives outside the loop on purpose: anything a load fails to clear is still there
    // at the next one and shows up as a difference from the fresh object.
    MissionFile reused;
    // The order is 1, 0, 2, 1, 0. Sample 1 is thus loaded once into an untouched object and once
    // after sample 2, and both results must match a fresh load.
    for (const char* name : {kSamples[1], kSamples[0], kSamples[2], kSamples[1], kSamples[0]}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(reused.Load(KQString(name)));
        MissionFile fresh;
        ASSERT_TRUE(fresh.Load(KQString(name)));
        ASSERT_TRUE(reused.Save(KQString("z:\\reused.mis")));
        ASSERT_TRUE(fresh.Save(KQString("z:\\fresh.mis")));
        // The saved XML is compared besides the binary form because it holds things the binary
        // form leaves out, units among them, so leftovers there would go unnoticed by the byte
        // comparison alone.
        EXPECT_EQ(drive.Read('z', "reused.mis"), drive.Read('z', "fresh.mis"));
        EXPECT_EQ(Binary(reused), Binary(fresh));
    }
}

TEST(MissionFile, SavedSamplesReloadEqual) {
    for (const char* name : kSamples) {
        SCOPED_TRACE(name);
        DataDrive drive({{name, SampleText(name)}});
        MissionFile mission;
        ASSERT_TRUE(mission.Load(KQString(name)));
        // Save works only at Editor depth, so its success here also shows that plain Load goes to
        // the full depth.
        ASSERT_TRUE(mission.Save(KQString("z:\\saved.mis")));
        const std::string saved = drive.Read('z', "saved.mis");
        MissionFile back;
        ASSERT_TRUE(back.Load(KQString("z:\\saved.mis")));
        EXPECT_EQ(Binary(back), Binary(mission));
        ASSERT_TRUE(back.Save(KQString("z:\\again.mis")));
        // The second save is compared with the first one and not with the sample's own text, since
        // the layout of a hand-made sample need not match what the writer produces. What counts is
        // that saving has settled after one pass.
        EXPECT_EQ(drive.Read('z', "again.mis"), saved);
        // Searching backwards from position 0 can only match at the very start, so this checks a
        // prefix. It pins the tab indentation, the six decimals of the version and Shell as the
        // first section.
        EXPECT_EQ(saved.rfind("<MissionFile>\n\t<VersionNumber>2.000000</VersionNumber>\n\t<Shell>", 0), 0u) << saved;
    }
}

TEST(MissionFile, SavingBelowEditorDepthIsRefused) {
    DataDrive drive({{"m.mis", SampleText(kSamples[0])}});
    // The loop stops before Editor, the one depth at which a save is accepted.
    for (std::int32_t depth = MissionFile::kLoadDepth_Shell; depth < MissionFile::kLoadDepth_Editor; ++depth) {
        ChannelCapture log;
        MissionFile mission;
        ASSERT_TRUE(LoadAt(mission, KQString("m.mis"), depth));
        EXPECT_FALSE(mission.Save(KQString("z:\\m.mis"))) << depth;
        EXPECT_NE(log.Text().find("MissionFile: Refused to save z:\\m.mis"), std::string::npos) << log.Text();
    }
    // An empty result shows that the refusal came before anything was written, so a shallow
    // mission cannot replace a full file with a partial one.
    EXPECT_EQ(drive.Read('z', "m.mis"), "");
}

TEST(MissionFile, SectionReadingRules) {
    // Two flags are enough to observe the rules: Solo can be set from Shell and from Lobby, Rain
    // from Engine. The depth column uses plain numbers: 1 is Shell, 2 is Lobby and 3 is Engine.
    struct Case {
        const char* what;
        std::string sections;
        std::int32_t depth;
        bool solo;
        bool rain;
    };
    // Elements act in file order on the same fields. In "the later element wins", LobbyCfg 3 first
    // sets Solo, then Solo 0 clears it, giving false. In "LobbyCfg other clears it", Shell sets
    // Solo to 1 and LobbyCfg 2 takes it back. In the repeated field case Rain goes to 1 and back
    // to 0, with Wind read between them.
    const Case cases[] = {
        {"LobbyCfg 3 sets Solo", "<Lobby><LobbyCfg>3</LobbyCfg></Lobby>", 2, true, false},
        {"LobbyCfg other clears it", "<Shell><Solo>1</Solo></Shell><Lobby><LobbyCfg>2</LobbyCfg></Lobby>", 2, false,
         false},
        {"the later element wins", "<Lobby><LobbyCfg>3</LobbyCfg><Solo>0</Solo></Lobby>", 2, false, false},
        {"Lobby is not read at Shell depth", "<Lobby><LobbyCfg>3</LobbyCfg></Lobby>", 1, false, false},
        {"only 1 is true", "<Shell><Solo>true</Solo></Shell><Engine><Rain>TRUE</Rain></Engine>", 3, false, false},
        {"Engine flags at Engine depth", "<Engine><Rain>1</Rain></Engine>", 3, false, true},
        {"Engine is not read at Lobby depth", "<Engine><Rain>1</Rain></Engine>", 2, false, false},
        {"names no field holds are dropped", "<Engine><Rainy>1</Rainy><rain>1</rain><Rai>1</Rai></Engine>", 3,
         false, false},
        {"a field after a section", "<Engine><Units/><Table>2</Table><Rain>1</Rain></Engine>", 3, false, true},
        {"Shell flags by name", "<Shell><Solos>1</Solos><Solo>1</Solo></Shell>", 3, true, false},
        // Elements in the list's order are read in one walk of it; any order reads the same.
        {"a repeated field, later in the run", "<Engine><Rain>1</Rain><Wind>0.3</Wind><Rain>0</Rain></Engine>", 3,
         false, false},
        {"a field the list gives earlier", "<Engine><Wind>0.3</Wind><Rain>1</Rain></Engine>", 3, false, true},
        {"the same field twice in a row", "<Engine><Rain>0</Rain><Rain>1</Rain></Engine>", 3, false, true},
        {"a run through a name no field holds",
         "<Shell><Coop>1</Coop><Solos>1</Solos><Solo>1</Solo></Shell><Engine><Rain>0</Rain><Rai>1</Rai>"
         "<Snow>1</Snow><Rain>1</Rain></Engine>",
         3, true, true},
    };
    for (const Case& c : cases) {
        DataDrive drive({{"m.mis", Wrapped(c.sections)}});
        MissionFile mission;
        // Every case must load, even those with unknown names or with sections too deep for the
        // depth: such content is passed over and does not refuse the file.
        ASSERT_TRUE(LoadAt(mission, KQString("m.mis"), c.depth)) << c.what;
        EXPECT_EQ(mission.GetSolo(), c.solo) << c.what;
        EXPECT_EQ(mission.GetRain(), c.rain) << c.what;
    }

    // A file with units loaded to Shell depth has none.
    DataDrive drive({{"m.mis", SampleText(kSamples[1])}});
    MissionFile shell;
    ASSERT_TRUE(shell.LoadShell(KQString("m.mis")));
    EXPECT_EQ(shell.GetSetupFileData().GetNumCompanies(), 0u);
    EXPECT_EQ(Binary(shell).size(), shell.GetStreamSize());
}

TEST(MissionFile, EngineValuesAndHowTheyAreWritten) {
    // The FogOverride element has no attributes. Its presence alone turns the override on, and
    // each value it lacks takes a default, which the checks below spell out.
    DataDrive drive({{"m.mis", Wrapped("<Engine><Weather>0.9</Weather><FogOverride/>"
                                       "<TeammateCGS1>actors\\team\\irre.cgs</TeammateCGS1>"
                                       "<PlayerWSF>kits\\rifle.wsf</PlayerWSF></Engine>"
                                       "<Editor><NoteList><Note VeskId=\"3\" Text=\"n\"/></NoteList></Editor>")}});
    MissionFile mission;
    ASSERT_TRUE(mission.Load(KQString("m.mis")));
    EXPECT_TRUE(mission.GetFogOverride());
    EXPECT_FLOAT_EQ(mission.GetFogNear(), 80.0f);
    EXPECT_FLOAT_EQ(mission.GetFogFar(), 100.0f);
    EXPECT_EQ(mission.GetFogRed(), 170);
    EXPECT_FLOAT_EQ(mission.GetFogSpot(), 90.0f);
    EXPECT_FLOAT_EQ(mission.GetWeather(), 0.9f);
    EXPECT_EQ(mission.GetSetupFileData().GetNumNotes(), 1u);

    ASSERT_TRUE(mission.Save(KQString("z:\\s.mis")));
    const std::string saved = drive.Read('z', "s.mis");
    // Weather is written only along with rain or snow. The 0.9 held in memory is therefore absent
    // from the saved file, and a reload of that file cannot bring it back.
    EXPECT_EQ(saved.find("<Weather>"), std::string::npos) << "no rain, no snow: no weather";
    EXPECT_NE(saved.find("<FogOverride Near = \"80\" Far = \"100\" Red = \"170\" Green = \"170\" Blue = \"170\" "
                         "Spot = \"90\"/>"),
              std::string::npos)
        << saved;
    // Saving cuts these names down to their last path part, while the object keeps the full path:
    // the getter below still answers "actors\\team\\irre.cgs" after the save.
    EXPECT_NE(saved.find("<TeammateCGS1>irre.cgs</TeammateCGS1>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<PlayerWSF>rifle.wsf</PlayerWSF>"), std::string::npos) << saved;
    // The search leaves out the closing bracket, so it would also find an empty element or one
    // whose name merely begins this way. A section with nothing to say is left out entirely.
    EXPECT_EQ(saved.find("<Lobby"), std::string::npos);
    EXPECT_EQ(saved.find("<GameTypes"), std::string::npos);

    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(mission.GetTeammateCGS(1), KQString("actors\\team\\irre.cgs"));
    EXPECT_EQ(mission.GetTeammateCGS(3), KQString());
    // An index past the end yields an empty string and fires an assert. The match is on the text
    // of the asserted condition, so rewording that condition means changing this line too.
    EXPECT_TRUE(asserts.Fired("index<kMaxTeammateCount"));
}

TEST(MissionFile, GameTypeFlagsFollowTheZones) {
    std::string zones = "<ZoneList>";
    // Points 0 to 15 get the ids 100 to 115, the bases 200 to 202 and the remaining zones 300 to
    // 302, so no two zones share an id.
    for (int point = 0; point < 16; ++point) zones += "<Zone VeskId=\"" + std::to_string(100 + point) + "\" Point=\"" + std::to_string(point) + "\"/>";
    for (int base = 0; base < 3; ++base) zones += "<Zone VeskId=\"" + std::to_string(200 + base) + "\" Base=\"" + std::to_string(base) + "\"/>";
    zones += "<Zone VeskId=\"300\" ValeIn=\"1\"/><Zone VeskId=\"301\" ValeOut=\"1\"/><Zone VeskId=\"302\" CentralArea=\"1\"/>";
    zones += "</ZoneList>";
    // Bases starts out as 1 in the file although the zones do not support it. That lets the test
    // see the update clear a flag, and not only set the others.
    DataDrive drive({{"m.mis", Wrapped("<Shell><Bases>1</Bases></Shell><Engine>" + zones + "</Engine>")}});
    MissionFile mission;
    ASSERT_TRUE(mission.Load(KQString("m.mis")));
    // Loading takes the flag as the file gives it; the zones have a say only once
    // UpdateGameTypeFlags is called.
    EXPECT_TRUE(mission.GetBases());
    mission.UpdateGameTypeFlags();
    EXPECT_TRUE(mission.GetPoints());
    EXPECT_FALSE(mission.GetBases());  // base 3 is missing
    EXPECT_TRUE(mission.GetVale());
    EXPECT_TRUE(mission.GetCentralArea());
}

TEST(MissionFile, BinaryFormCarriesIdsInPlaceOfTexts) {
    // The map name has both a text and an id, the location only a text and the date only an id, so
    // one mission covers the three combinations.
    DataDrive drive({{"m.mis", Wrapped("<Shell><MapName>Somewhere</MapName><MapNameId>12</MapNameId>"
                                       "<MapShots>shots</MapShots></Shell>"
                                       "<Engine><LocationText>here</LocationText><DateId>5</DateId>"
                                       "<Wind>0.1</Wind></Engine>")}});
    MissionFile mission;
    ASSERT_TRUE(mission.LoadEngine(KQString("m.mis")));
    std::istringstream in(Binary(mission));
    MissionFile back;
    back.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(back.GetMapNameId(), 12);
    // Only the id 12 travelled, so "Somewhere" is gone and the reader shows its default name. The
    // location has no id, which is why its text does arrive below.
    EXPECT_EQ(back.GetMapName(), KQString("Custom Map"));
    EXPECT_EQ(back.GetMapShots(), KQString("shots"));
    EXPECT_EQ(back.GetLocationText(), KQString("here"));
    EXPECT_EQ(back.GetDateId(), 5);
    EXPECT_FLOAT_EQ(back.GetWind(), 0.5f);  // not carried
}

TEST(MissionFile, RefusedLoadsKeepTheDefaults) {
    struct Case {
        const char* what;
        const char* text;  // null: no file
        const char* logged;
    };
    // The second case breaks off with elements still open, and only the prefix of its message is
    // checked, since the rest depends on the parser.
    const Case cases[] = {
        {"missing", nullptr, "MissionFile: Could not open file m.mis"},
        {"not XML", "<MissionFile><Shell>", "MissionFile: "},
        {"wrong root", "<Mission><Shell><Name>x</Name></Shell></Mission>", "MissionFile: Invalid XML root node"},
    };
    for (const Case& c : cases) {
        DataDrive drive = c.text ? DataDrive({{"m.mis", c.text}}) : DataDrive();
        ChannelCapture log;
        MissionFile mission;
        EXPECT_FALSE(mission.LoadEngine(KQString("m.mis"))) << c.what;
        // Depth 0 lies below Shell and means that nothing is loaded.
        EXPECT_EQ(mission.GetLoadDepth(), 0) << c.what;
        EXPECT_FALSE(mission.IsLoaded()) << c.what;
        // The file with the wrong root does hold a name, "x". Still seeing the default proves that
        // the root is checked before any section is applied.
        EXPECT_EQ(mission.GetName(), KQString("Custom Mission")) << c.what;
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.what << ": " << log.Text();
    }
}

TEST(MissionFile, DamagedBinaryFormsFail) {
    DataDrive drive({{"m.mis", SampleText(kSamples[0])}});
    MissionFile mission;
    ASSERT_TRUE(mission.LoadEngine(KQString("m.mis")));
    const std::string good = Binary(mission);
    // The depth follows two four-byte values and the file name, so its position moves with the
    // name: a name of five characters puts it at byte 13.
    const std::size_t depthAt = 4 + 4 + mission.GetFileName().Length();

    std::string badDepth = good;
    // The number is stored lowest byte first, so this one byte turns the depth into 7, past the
    // deepest one.
    badDepth[depthAt] = 7;
    std::string negativeDepth = good;
    // The fourth byte is the highest, and 0x80 in it sets the sign bit. The depth becomes a large
    // negative number, which a check of the upper limit alone would let through.
    negativeDepth[depthAt + 3] = static_cast<char>(0x80);
    const std::string cases[] = {badDepth, negativeDepth, good.substr(0, good.size() / 2), good.substr(0, 10),
                                 good.substr(0, good.size() - 1)};
    for (const std::string& bytes : cases) {
        tavrin::test::FatalErrorRecorder fatal;
        ChannelCapture log;
        MissionFile back;
        std::istringstream in(bytes);
        back.Read(in);
        EXPECT_FALSE(in) << bytes.size();
        // Damage has to be reported through the state of the stream and must not raise a fatal
        // error.
        EXPECT_TRUE(fatal.None());
        // The last case lacks a single byte, so nearly everything was there to read. The mission
        // must still end up unloaded, with nothing half read left in it.
        EXPECT_EQ(back.GetLoadDepth(), 0);
        EXPECT_FALSE(back.IsLoaded());
        EXPECT_EQ(back.GetSetupFileData().GetNumActors(), 0u);
    }
}

// A mission names other files of the game data only: a drive, a root or a ".." part would
// reach the user, scratch or host drives, so such a name is refused with a line.
TEST(MissionFile, FileNamesOutsideTheGameDataAreRefused) {
    // "a..b.vgf" is kept because two dots count only when they form a whole path part. Both slash
    // directions are tried, as is a drive letter with and without a slash after it.
    const struct {
        const char* name;
        bool kept;
    } cases[] = {{"kessa_valley.vgf", true}, {"maps\\kessa_valley.vgf", true}, {"a..b.vgf", true},
                 {"u:\\SaveKey.bin", false}, {"z:SaveKey.bin", false}, {"..\\..\\etc\\passwd", false},
                 {"maps\\..\\..\\x.vgf", false}, {"\\x.vgf", false}, {"maps/../x.vgf", false}};
    for (const auto& c : cases) {
        const std::string name = c.name;
        DataDrive drive({{"m.mis", Wrapped("<Shell><VehicleGridFile>" + name + "</VehicleGridFile><SoundFile>" + name +
                                           "</SoundFile><MapShots>" + name + "</MapShots></Shell>")}});
        ChannelCapture log;
        MissionFile mission;
        // A refused name empties its own field and adds a log line, but the load as a whole
        // succeeds.
        ASSERT_TRUE(mission.LoadEngine(KQString("m.mis"))) << c.name;
        EXPECT_EQ(mission.GetVehicleGridFile(), KQString(c.kept ? c.name : "")) << c.name;
        EXPECT_EQ(mission.GetSoundFile(), KQString(c.kept ? c.name : "")) << c.name;
        EXPECT_EQ(mission.GetMapShots(), KQString(c.kept ? c.name : "")) << c.name;
        // Both directions are checked at once: the line must be there for a refused name and must
        // be absent for a kept one.
        EXPECT_EQ(log.Text().find("Refused VehicleGridFile of m.mis: not a game data file name") != std::string::npos,
                  !c.kept)
            << c.name << ": " << log.Text();
    }

    // Refusals come in the file's order, whether its elements follow the fields' or not.
    for (const char* shell : {"<VehicleGridFile>u:\\a</VehicleGridFile><SoundFile>u:\\b</SoundFile>",
                              "<SoundFile>u:\\b</SoundFile><VehicleGridFile>u:\\a</VehicleGridFile>"}) {
        DataDrive drive({{"m.mis", Wrapped(std::string("<Shell>") + shell + "</Shell>")}});
        ChannelCapture log;
        MissionFile mission;
        ASSERT_TRUE(mission.LoadEngine(KQString("m.mis")));
        const std::size_t grid = log.Text().find("Refused VehicleGridFile");
        const std::size_t sound = log.Text().find("Refused SoundFile");
        ASSERT_NE(grid, std::string::npos) << log.Text();
        ASSERT_NE(sound, std::string::npos) << log.Text();
        // Compares the order of the two log lines with the order of the two elements in the text.
        // The two inputs differ only in that order, so a reader that always reported in field
        // order would fail on one of them.
        EXPECT_EQ(grid < sound, std::string(shell).find("Vehicle") < std::string(shell).find("Sound")) << shell;
    }
}
