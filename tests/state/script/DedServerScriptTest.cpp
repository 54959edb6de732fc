// The dedicated-server script: validation of its text form, the signed container saved
// and loaded on t:, the shipped scripts, and the run of its blocks on the real message bus
// (mission locks answered by a stand-in data manager).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/math/KQRandom.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "core/console/ConsoleTestSupport.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "state/script/VokServerScriptHost.h"
#include "state/StateFixture.h"
#include "state/records/VokGameInfo.h"
#include "state/script/DedServerScript.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

// Knows game types by name, the mission lobbies M0.. with their lists, and answers a
// mission lock by "loading" the named mission unless it is called broken.mis.
class ScriptDataMgr : public IVokDataMgr {
public:
    // Puts the object in as the data manager for as long as it lives and keeps the one it
    // replaced. The script code reaches it through the IVokDataMgr global, so a fixture only has
    // to hold one as a member.
    ScriptDataMgr() { mPrevious = IVokDataMgr::Set(this); }
    ~ScriptDataMgr() override {
        // The previous manager goes back first, so nothing that asks for the manager can reach
        // this one while its game types are being deleted.
        IVokDataMgr::Set(mPrevious);
        for (auto& [name, type] : mTypes) delete type;
    }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }

    // The missions are filed under the table's count taken before Add: the first type's list gets
    // key 0, the second key 1, which is the number GetMissionIndices is later asked for. Adding to
    // the table first would shift each list by one. Give each name once, since mTypes keeps and
    // deletes one pointer per name.
    void AddGameType(const char* name, std::int32_t lobby, std::vector<std::uint16_t> missions) {
        GameTypeFile* type = new GameTypeFile;
        type->SetLobbyConfig(lobby);
        mTypes[name] = type;
        mLists[mGameTypes.Count()] = missions;
        mGameTypes.Add(type, name);
    }
    // Game types are the one table this manager has; a request for another table is answered with
    // null.
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::GameTypes ? &mGameTypes : nullptr;
    }
    // The caller's array is emptied before the lookup, so an unknown list number gives an empty
    // array and 0 instead of leaving the previous call's indices in place.
    std::uint32_t GetMissionIndices(std::uint32_t list, KQArray<std::uint16_t>& indices) override {
        indices.Clear();
        auto found = mLists.find(list);
        if (found != mLists.end())
            for (std::uint16_t i : found->second) indices.Add(i);
        return indices.Size();
    }
    // Answers from mCoop, which stays empty unless a test fills it.
    std::uint32_t GetCoopMissionIndices(KQArray<std::uint16_t>& indices) override {
        indices.Clear();
        for (std::uint16_t i : mCoop) indices.Add(i);
        return indices.Size();
    }
    // Builds the name from the index alone, so 3 gives M3.mis whether or not a list holds it. The
    // lock lists expected by the tests rely on this form.
    KQString GetMissionLobbyFileName(std::uint16_t index) override {
        return KQString(("M" + std::to_string(index) + ".mis").c_str());
    }
    // One mission object serves all locks. Its loaded flag, set by Lock, tells the script whether
    // the last request worked.
    MissionFile* GetMission() override { return &mMission; }

    // The 636 handler of the rules manager and the data manager in one.
    void Lock(const char* name) {
        // The name is recorded before the outcome is decided, so a mission that fails to load
        // still appears in the lists the tests compare.
        mLocks.push_back(name);
        // broken.mis fails in each test; mBroken lets a test make another mission fail later, for
        // instance after it has already been played once.
        mMission.SetLoaded(std::string(name) != "broken.mis" && !mBroken.count(name));
    }

    std::vector<std::uint16_t> mCoop;
    std::vector<std::string> mLocks;
    std::set<std::string> mBroken;

private:
    IVokDataMgr* mPrevious;
    std::map<std::string, GameTypeFile*> mTypes;
    std::map<std::uint16_t, std::vector<std::uint16_t>> mLists;
    tavrin::test::FakeDataTable<GameTypeFile> mGameTypes;
    MissionFile mMission;
};

// Settings go inside ServerSettings, while rest follows it within the block, which is where
// GameTypeFile and MapList belong. Nothing is escaped or checked, so a test can build faulty
// scripts on purpose. The default label B1 is the one the expected log lines name.
std::string Block(const std::string& settings, const std::string& rest = "", const char* label = "B1") {
    return std::string("<ScriptBlock Label = \"") + label + "\"><ServerSettings>" + settings +
           "</ServerSettings>" + rest + "</ScriptBlock>";
}
// The lobby is passed as a plain number so that invalid ones such as 0 can be written. 2 is the
// cooperative lobby, 3 the solo one and 4 the team one, which also needs a gold team file.
std::string Script(int lobby, const std::string& blocks, const char* name = "Test") {
    return std::string("<DedServerScript><ScriptName>") + name + "</ScriptName><LobbyConfig>" +
           std::to_string(lobby) + "</LobbyConfig>" + blocks + "</DedServerScript>";
}
const std::string kBlue = "<BlueTeamCMSFile>player_woods.cms</BlueTeamCMSFile>";
const std::string kGold = "<GoldTeamCMSFile>player_woods.cms</GoldTeamCMSFile>";
const std::string kMaps = "<MapList><Map>a.mis</Map><Map>b.mis</Map></MapList>";

// Defaults are set before reading, so that a script object used for one text after another starts
// each of them from the same values.
bool LoadText(DedServerScript& script, const std::string& text) {
    std::istringstream in(text);
    script.SetDefaults();
    return script.LoadIt(in);
}

class ScriptFileTest : public testing::Test {
protected:
    // The only game type known here belongs to the team lobby. A block naming it therefore passes
    // in a lobby 4 script and fails in a lobby 3 one, although the name itself exists.
    ScriptFileTest() { data_.AddGameType("team_holdout.gtf", kLobbyMultiplayerTeam, {0}); }
    // Declared ahead of the script, so it is built before it and destroyed after it: the script
    // has this data manager in place for its whole life.
    ScriptDataMgr data_;
    tavrin::test::ChannelCapture log_{0};
    DedServerScript script_;
};

TEST_F(ScriptFileTest, ValidationReportsEachFault) {
    // One row of the table: the text to load, whether it must be accepted, and log lines that must
    // appear. The lines need not be the whole log, so a row may name just the message it is about.
    struct Case {
        const char* what;
        std::string text;
        bool valid;
        std::vector<const char*> lines;
    };
    // Several rows sit on a limit. 65552 is 65536 + 16, so cut to 16 bits it would pass as 16
    // players; the range has to be checked on the full number. 255 games per map fit in a byte and
    // 256 do not. 86400 is 24 * 60 * 60, a day in seconds. The row with 90000 raises both respawn
    // timers, so that the crossed-timers rule is not what refuses it. TimeLimit 0 alone is enough
    // to fail because victory by time is the default.
    const Case cases[] = {
        {"coop block of the coop list", Script(2, Block(kBlue)), true, {}},
        {"solo block needs a game type", Script(3, Block(kBlue)), false,
         {"DedServerScript::ScriptBlock::Validate - Game type filename is invalid",
          "DedServerScript::Validate - Invalid script block - B1"}},
        {"a map list is not checked against a game type", Script(3, Block(kBlue, kMaps)), true, {}},
        {"game type of the script's lobby", Script(4, Block(kBlue + kGold, "<GameTypeFile>team_holdout.gtf</GameTypeFile>")),
         true, {}},
        {"game type of another lobby", Script(3, Block(kBlue, "<GameTypeFile>team_holdout.gtf</GameTypeFile>")), false,
         {"DedServerScript::ScriptBlock::Validate - Game type filename is invalid"}},
        {"unknown game type", Script(2, Block(kBlue, "<GameTypeFile>nowhere.gtf</GameTypeFile>")), false,
         {"DedServerScript::ScriptBlock::Validate - Game type filename is invalid"}},
        {"time limit -1 keeps the game's own", Script(2, Block(kBlue + "<TimeLimit>-1</TimeLimit>")), true, {}},
        {"time victory without a time limit", Script(2, Block(kBlue + "<TimeLimit>0</TimeLimit>")), false,
         {"DedServerScript::ServerSettings::Validate - Victory Condition is Time Limit, but no time limit is set"}},
        {"score victory without a score limit", Script(2, Block(kBlue + "<VictoryCondition>1</VictoryCondition>")), false,
         {"DedServerScript::ServerSettings::Validate - Victory Condition is Score Limit, but no score limit is set"}},
        {"respawn timers crossed",
         Script(2, Block(kBlue + "<MinRespawnTimer>20</MinRespawnTimer><MaxRespawnTimer>10</MaxRespawnTimer>")), false,
         {"DedServerScript::ServerSettings::Validate - Min Respawn timer is longer than the max respawn timer"}},
        {"no games per map", Script(2, Block(kBlue + "<NumMapIterations>0</NumMapIterations>")), false,
         {"DedServerScript::ServerSettings::Validate - NumMapIterations must be at least 1"}},
        {"too many players", Script(2, Block(kBlue + "<MaxPlayers>99999</MaxPlayers>")), false,
         {"DedServerScript::ServerSettings::Validate - MaxPlayers must be from 1 to 16"}},
        {"negative players", Script(2, Block(kBlue + "<MaxPlayers>-5</MaxPlayers>")), false,
         {"DedServerScript::ServerSettings::Validate - MaxPlayers must be from 1 to 16"}},
        {"players past 16 bits", Script(2, Block(kBlue + "<MaxPlayers>65552</MaxPlayers>")), false,
         {"DedServerScript::ServerSettings::Validate - MaxPlayers must be from 1 to 16"}},
        {"no players", Script(2, Block(kBlue + "<MaxPlayers>0</MaxPlayers>")), false,
         {"DedServerScript::ServerSettings::Validate - MaxPlayers must be from 1 to 16"}},
        {"sixteen players", Script(2, Block(kBlue + "<MaxPlayers>16</MaxPlayers>")), true, {}},
        {"games per map past the description's byte", Script(2, Block(kBlue + "<NumMapIterations>256</NumMapIterations>")),
         false, {"DedServerScript::ServerSettings::Validate - NumMapIterations must be at most 255"}},
        {"255 games per map", Script(2, Block(kBlue + "<NumMapIterations>255</NumMapIterations>")), true, {}},
        {"unknown difficulty", Script(2, Block(kBlue + "<Difficulty>7</Difficulty>")), false,
         {"DedServerScript::ServerSettings::Validate - Difficulty must be 0 (Normal) or 1 (Hard)"}},
        {"negative difficulty", Script(2, Block(kBlue + "<Difficulty>-1</Difficulty>")), false,
         {"DedServerScript::ServerSettings::Validate - Difficulty must be 0 (Normal) or 1 (Hard)"}},
        {"hard", Script(2, Block(kBlue + "<Difficulty>1</Difficulty>")), true, {}},
        {"time limit past a day", Script(2, Block(kBlue + "<TimeLimit>2147483647</TimeLimit>")), false,
         {"DedServerScript::ServerSettings::Validate - TimeLimit must be -1 or from 0 to 86400"}},
        {"negative time limit", Script(2, Block(kBlue + "<TimeLimit>-2</TimeLimit>")), false,
         {"DedServerScript::ServerSettings::Validate - TimeLimit must be -1 or from 0 to 86400"}},
        {"a day's time limit", Script(2, Block(kBlue + "<TimeLimit>86400</TimeLimit>")), true, {}},
        {"negative respawn time",
         Script(2, Block(kBlue + "<MinRespawnTimer>-30</MinRespawnTimer><MaxRespawnTimer>10</MaxRespawnTimer>")), false,
         {"DedServerScript::ServerSettings::Validate - MinRespawnTimer must be from 0 to 86400"}},
        {"respawn time past a day",
         Script(2, Block(kBlue + "<MinRespawnTimer>90000</MinRespawnTimer><MaxRespawnTimer>90000</MaxRespawnTimer>")),
         false, {"DedServerScript::ServerSettings::Validate - MinRespawnTimer must be from 0 to 86400"}},
        {"kit restriction with a directory", Script(2, Block(kBlue + "<KitRestriction>..\\..\\user\\kr_x.wsf</KitRestriction>")),
         false, {"DedServerScript::ServerSettings::Validate - KitRestriction must be a file name"}},
        {"kit restriction on a drive", Script(2, Block(kBlue + "<KitRestriction>u:kr_x.wsf</KitRestriction>")), false,
         {"DedServerScript::ServerSettings::Validate - KitRestriction must be a file name"}},
        {"kit restriction file", Script(2, Block(kBlue + "<KitRestriction>kr_01_no_restrictions.wsf</KitRestriction>")),
         true, {}},
        {"no blue team file", Script(2, Block("")), false,
         {"DedServerScript::ServerSettings::Validate - NO Blue Team CMS File set",
          "DedServerScript::Validate - Invalid script block - B1"}},
        {"team lobby without gold", Script(4, Block(kBlue, kMaps)), false,
         {"DedServerScript::ScriptBlock::Validate - NO Gold CMS File for Team Lobby"}},
        {"team lobby with gold", Script(4, Block(kBlue + kGold, kMaps)), true, {}},
        {"no name, no lobby, no blocks", Script(0, "", ""), false,
         {"DedServerScript::Validate - invalid script name", "DedServerScript::Validate - invalid lobby setting",
          "DedServerScript::Validate - no script blocks available"}},
        {"broken XML", "<DedServerScript><ScriptName>x", false, {"DedServerScript: XML Parse Error"}},
        {"wrong root", "<ServerScript/>", false, {"DedServerScript: Invalid XML root node"}},
    };
    for (const Case& c : cases) {
        // Without this a line logged for an earlier row could satisfy a later one, as many rows
        // expect the same message.
        log_.Clear();
        // The result of loading and a later IsValid must agree, so a caller may rely on either.
        EXPECT_EQ(LoadText(script_, c.text), c.valid) << c.what;
        EXPECT_EQ(script_.IsValid(), c.valid) << c.what;
        for (const char* line : c.lines) EXPECT_NE(log_.Text().find(line), std::string::npos) << c.what << ": " << line;
        if (c.valid) {
            // A valid script may still log other things; what must be absent is the line that
            // reports a bad block.
            EXPECT_EQ(log_.Text().find("::Validate - Invalid"), std::string::npos) << c.what;
        }
    }
}

TEST_F(ScriptFileTest, ReadingKeepsDefaultsAndSkipsUnknownNames) {
    // The first block claims a custom map list but has no maps; the second has a map and makes no
    // claim. RespawnMode is a name the reader accepts, while Respawn is unknown and must be
    // skipped without spoiling the load.
    ASSERT_TRUE(LoadText(script_, Script(2, Block(kBlue + "<CustomMapListUsed>TRUE</CustomMapListUsed>"
                                                  "<RespawnMode>2</RespawnMode><Respawn>1</Respawn>") +
                                           Block(kBlue, "<MapList><Map>a.mis</Map></MapList>", "B2"))));
    const DedServerScript::ServerSettings& s = script_.GetScriptBlock(0)->GetSettings();
    // The flag follows the maps actually present and not the text: the TRUE written in the first
    // block has no effect, and the second block gets the flag from its MapList.
    EXPECT_FALSE(s.mCustomMapListUsed);
    EXPECT_TRUE(script_.GetScriptBlock(1)->GetSettings().mCustomMapListUsed);
    EXPECT_EQ(s.mTimeLimit, 900);
    EXPECT_EQ(s.mSetupTime, 30);
    EXPECT_EQ(s.mMaxPlayers, 16);
    EXPECT_EQ(s.mIFF, 2);
    EXPECT_EQ(s.mScriptType, 3);
    EXPECT_EQ(s.mKillLimit, -1);
    EXPECT_TRUE(s.mFriendlyFireLethal);
    EXPECT_TRUE(s.mWeaponSwappingAllowed);
    EXPECT_EQ(log_.Text().find("Invalid node name RespawnMode"), std::string::npos);
    // The newline closes the reported name, so the search finds Respawn itself and not a longer
    // name that begins with it.
    EXPECT_NE(log_.Text().find("Invalid node name Respawn\n"), std::string::npos);
    // Labels are compared with case, positions count from 0, and -1 means there is no such label.
    EXPECT_EQ(script_.FindScriptBlockIndex("B2"), 1);
    EXPECT_EQ(script_.FindScriptBlockIndex("b2"), -1);
}

TEST_F(ScriptFileTest, MissingTextScriptIsReported) {
    EXPECT_FALSE(script_.Load("nowhere.ass"));
    EXPECT_NE(log_.Text().find("DedServerScript: Could not find/parse nowhere.ass"), std::string::npos);
}

// ---- the signed container

class ScriptContainerTest : public ScriptFileTest {
protected:
    // A script with two blocks, a game type, labels, settings and maps.
    void Fill() {
        // The first block has both a game type and a map list, the second a map list only, so both
        // forms go through the container. A failed ASSERT leaves just this helper: the calling
        // test carries on with the failure recorded.
        ASSERT_TRUE(LoadText(script_, Script(4,
                                             Block(kBlue + kGold + "<MaxPlayers>12</MaxPlayers><AutoStart>TRUE</AutoStart>",
                                                   "<GameTypeFile>team_holdout.gtf</GameTypeFile>" + kMaps, "First") +
                                                 Block(kBlue + kGold + "<NumMapIterations>3</NumMapIterations>",
                                                       "<MapList><Map>c.mis</Map></MapList>", "Second"),
                                             "Round trip")));
    }
    // Serves as the comparison of two scripts: equal XML means that everything WriteXML puts out
    // is equal, without naming each field in the test.
    static std::string Xml(const DedServerScript& script) {
        std::ostringstream out;
        script.WriteXML(out);
        return out.str();
    }
    // Gives the host's path of a file the script knows as t:\name, so tests can look at the stored
    // bytes without going through Load.
    static std::string HostPath(const char* name) { return tavrin::test::HostDir('t') + "/" + name; }
};

TEST_F(ScriptContainerTest, SavedScriptLoadsBackWhole) {
    Fill();
    ASSERT_TRUE(script_.Save("t:\\roundtrip.but"));
    DedServerScript loaded;
    ASSERT_TRUE(loaded.Load("t:\\roundtrip.but"));
    EXPECT_EQ(Xml(loaded), Xml(script_));
    EXPECT_EQ(loaded.GetScriptName(), "Round trip");
    EXPECT_EQ(loaded.GetLobbyConfig(), kLobbyMultiplayerTeam);
    EXPECT_EQ(loaded.GetScriptBlock(0)->GetGameTypeFile(), "team_holdout.gtf");
    EXPECT_EQ(loaded.GetScriptBlock(0)->GetSettings().mMaxPlayers, 12);
    EXPECT_EQ(loaded.GetScriptBlock(1)->GetLabel(), "Second");
    EXPECT_EQ(loaded.GetScriptBlock(1)->GetMapList().size(), 1u);

    const std::string bytes = tavrin::test::ReadHostFile(HostPath("roundtrip.but"));
    // Asserted because substr(28) below throws when the file is shorter than the header.
    ASSERT_GT(bytes.size(), 28u);
    // The first two bytes hold the size of the whole file, header included, low byte first. A file
    // of 300 bytes starts with 2C 01: 44 + 1 * 256 = 300. The casts keep bytes above 7F from
    // turning negative before they are combined.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]) | static_cast<std::uint8_t>(bytes[1]) << 8, int(bytes.size()));
    // After the 28 header bytes the script's XML follows as plain text, up to the end of the file.
    EXPECT_EQ(bytes.substr(28), Xml(script_));
}

TEST_F(ScriptContainerTest, BlockAttributesStayOnTheTagsLineAndBothLayoutsRead) {
    Fill();
    const std::string text = Xml(script_);
    EXPECT_NE(text.find("\t<ScriptBlock Label = \"First\">"), std::string::npos) << text;
    // Files written earlier put each attribute on a line of its own; they still read.
    std::string earlier = text;
    for (const char* label : {"First", "Second"}) {
        const std::string sameLine = std::string("<ScriptBlock Label = \"") + label + "\"";
        const std::size_t at = earlier.find(sameLine);
        // Must stop here when the tag is not found, as replace would throw on npos.
        ASSERT_NE(at, std::string::npos);
        // Swaps the single space after the tag name for a line break and two tabs. The closing
        // bracket is outside the replaced part and stays where it was.
        earlier.replace(at, sameLine.size(), std::string("<ScriptBlock\n\t\tLabel = \"") + label + "\"");
    }
    DedServerScript loaded;
    ASSERT_TRUE(LoadText(loaded, earlier));
    // Whichever layout was read, writing it again gives the same-line form.
    EXPECT_EQ(Xml(loaded), text);
}

TEST_F(ScriptContainerTest, ChangedBytesOrLengthsAreRefused) {
    Fill();
    ASSERT_TRUE(script_.Save("t:\\good.but"));
    const std::string good = tavrin::test::ReadHostFile(HostPath("good.but"));
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::vector<Damage> damages;
    // Flips the lowest bit of one byte in a fresh copy. An XOR with 1 always changes the byte, so
    // no damage case can turn out equal to the good file.
    auto flip = [&](std::size_t at) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0x01);
        return b;
    };
    // The offsets follow the container's layout: 0 is the low byte of the total length, 10 lies in
    // the signature, 24 is in the text length, and 5 from the end is within the XML. The single
    // flips leave the file size as it was, so the size of the file alone does not give them away.
    damages.push_back({"signature byte", flip(10)});
    damages.push_back({"text byte", flip(good.size() - 5)});
    damages.push_back({"total length", flip(0)});
    damages.push_back({"text length", flip(24)});
    damages.push_back({"cut short", good.substr(0, good.size() - 1)});
    // A trailing space would not disturb the XML; the file is refused because its size and signed
    // content no longer match the header.
    damages.push_back({"grown", good + " "});
    damages.push_back({"header only", good.substr(0, 28)});
    damages.push_back({"empty", ""});
    for (const Damage& d : damages) {
        ASSERT_TRUE(tavrin::test::WriteHostFile('t', "bad.but", d.bytes)) << d.what;
        DedServerScript loaded;
        EXPECT_FALSE(loaded.Load("t:\\bad.but")) << d.what;
        // A refused file must leave no blocks behind, so that a caller has nothing half-read to
        // play.
        EXPECT_EQ(loaded.GetNumScriptBlocks(), 0u) << d.what;
    }
    DedServerScript loaded;
    EXPECT_FALSE(loaded.Load("t:\\missing.but"));
}

TEST_F(ScriptContainerTest, TooLongScriptIsNotSavedAndTheOldFileStays) {
    Fill();
    ASSERT_TRUE(script_.Save("t:\\keep.but"));
    const std::string before = tavrin::test::ReadHostFile(HostPath("keep.but"));
    DedServerScript::ScriptBlock* block = script_.GetScriptBlock(1);
    // The names are 23 to 26 characters long and come to 30,090 characters for the 1200 maps,
    // before the tags around them. That takes the script past the length Save accepts, while the
    // script itself remains well formed.
    for (int i = 0; i < 1200; ++i) block->AddMap(KQString(("long_mission_name_" + std::to_string(i) + ".mis").c_str()));
    EXPECT_FALSE(script_.Save("t:\\keep.but"));
    // Save has to find out that the script is too long before it touches the file; otherwise the
    // last good copy would be emptied or cut.
    EXPECT_EQ(tavrin::test::ReadHostFile(HostPath("keep.but")), before);
}

TEST_F(ScriptFileTest, ShippedScriptsAreValid) {
    // Blocks are checked against the game types the data manager knows, so those the scripts name
    // must be registered first, each in its own lobby. The team one comes from the fixture's
    // constructor.
    data_.AddGameType("quick.gtf", kLobbyMultiplayerCoop, {0});
    data_.AddGameType("solo_lastman.gtf", kLobbyMultiplayerSolo, {0});
    const std::string source = tavrin::test::SourceDir();
    ASSERT_FALSE(source.empty());
    const std::map<std::string, std::int32_t> scripts = {
        {"coop.ass", kLobbyMultiplayerCoop},
        {"solo.ass", kLobbyMultiplayerSolo},
        {"team.ass", kLobbyMultiplayerTeam},
        {"teamcompetition.ass", kLobbyMultiplayerTeam},
    };
    for (const auto& [name, lobby] : scripts) {
        std::ifstream in(std::filesystem::path(source) / "data" / name);
        ASSERT_TRUE(in) << name;
        std::stringstream text;
        text << in.rdbuf();
        // Cleared per script, so the log printed on failure belongs to the script that failed.
        log_.Clear();
        EXPECT_TRUE(LoadText(script_, text.str())) << name << "\n" << log_.Text();
        EXPECT_EQ(script_.GetLobbyConfig(), lobby) << name;
        EXPECT_GE(script_.GetNumScriptBlocks(), 1u) << name;
        // A team's characters are a multiplayer set (its model set and the game set of the
        // same name), the only sets a hosted game's options may name: a script naming another
        // has its options refused and the host's choice of game lost.
        for (std::uint32_t b = 0; b < script_.GetNumScriptBlocks(); ++b) {
            // A new description for each block keeps one block's team files and flags from showing
            // up in the next.
            VokGameInfo info;
            script_.GetScriptBlock(b)->GetSettings().ApplyToGameInfo(info);
            // Auto-start counts the set-up time down from the game's creation: none would
            // launch before anyone could join (the count goes out as a byte of seconds).
            if (info.IsFlagSet(kGameInfoFlag_AutoStart)) {
                EXPECT_GT(info.GetSetupTime(), 0.0f) << name << " block " << b;
                EXPECT_LE(info.GetSetupTime(), 255.0f) << name << " block " << b;
            }
            for (std::uint32_t team : {0u, 1u}) {
                const std::string cms = info.GetTeamCMSFile(team).CStr();
                // A team without a file has nothing to check; a block outside the team lobby may
                // leave gold unset.
                if (cms.empty()) continue;
                // Searching backwards from position 0 can match only at the very start, which
                // makes this a prefix test.
                EXPECT_EQ(cms.rfind("mp_", 0), 0u) << name << " block " << b << ": " << cms;
                const std::filesystem::path data = std::filesystem::path(source) / "data";
                EXPECT_TRUE(std::filesystem::exists(data / "character" / cms)) << name << ": " << cms;
                // Drops the last four characters, the .cms ending, to get the name the two sets
                // share: mp_blue.cms is looked up as mp_blue.cgs.
                EXPECT_TRUE(std::filesystem::exists(data / "actor" / (cms.substr(0, cms.size() - 4) + ".cgs")))
                    << name << ": " << cms;
            }
        }
    }
}

// ---- the run on the message bus

class ScriptRunTest : public state_test::StateTest {
protected:
    void SetUp() override {
        // The base goes first because it brings up the message bus that the handlers are
        // registered on. TearDown runs the other way round and takes the handlers off before the
        // bus goes.
        StateTest::SetUp();
        PlayThreeSystems(0, true);
        for (std::uint16_t id : {kMsgID_ReleaseServerSemaphore, kMsgID_TakeServerSemaphore,
                                 kMsgID_RequestServerOptionsUpdate, kMsgID_RequestToLockMission})
            KQGameMessageHandler<ScriptRunTest>::Register(this, id, &ScriptRunTest::Handle);
        // Five missions, so that a start in the middle and the wrap to the first one can both be
        // seen.
        data_.AddGameType("five.gtf", kLobbyMultiplayerCoop, {0, 1, 2, 3, 4});
    }
    void TearDown() override {
        for (std::uint16_t id : {kMsgID_ReleaseServerSemaphore, kMsgID_TakeServerSemaphore,
                                 kMsgID_RequestServerOptionsUpdate, kMsgID_RequestToLockMission})
            IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
        StateTest::TearDown();
    }
    // Records each message in order of arrival and answers a lock request on the spot. The script
    // sees the outcome within the same call, which lets one Update pass a failed block and go on
    // to the next.
    void Handle(KQGameMessage* msg) {
        messages_.push_back(msg->GetMessageID());
        if (msg->GetMessageID() == kMsgID_RequestToLockMission) data_.Lock(msg->GetPayloadString(0));
    }
    // A coop script of blocks given as (maps, iterations, rotation).
    struct BlockSpec {
        // An empty list leaves out the MapList element altogether, and the block then plays the
        // missions of its game type.
        std::vector<const char*> maps;
        // Games played on each map before the block moves to the next one.
        int iterations = 1;
        // 0 plays the maps in the given order, 1 shuffles them.
        int rotation = 0;
        const char* gameType = nullptr;
    };
    void Make(std::initializer_list<BlockSpec> blocks) {
        std::string text;
        int n = 0;
        for (const BlockSpec& b : blocks) {
            std::string maps;
            for (const char* m : b.maps) maps += std::string("<Map>") + m + "</Map>";
            std::string rest = maps.empty() ? "" : "<MapList>" + maps + "</MapList>";
            if (b.gameType) rest += std::string("<GameTypeFile>") + b.gameType + "</GameTypeFile>";
            // Labels run from B0, so each matches the block's index in the script.
            const std::string label = "B" + std::to_string(n++);
            text += Block(kBlue + "<NumMapIterations>" + std::to_string(b.iterations) + "</NumMapIterations>" +
                              "<MapRotationType>" + std::to_string(b.rotation) + "</MapRotationType>",
                          rest, label.c_str());
        }
        ASSERT_TRUE(LoadText(script_, Script(2, text)));
    }
    // Locks after activation and `updates` updates.
    std::vector<std::string> Run(int updates) {
        // EXPECT and not ASSERT, as a function that returns a value cannot use ASSERT.
        EXPECT_TRUE(script_.Activate());
        for (int i = 0; i < updates; ++i) script_.Update();
        // The whole record since it was last cleared, so a test that runs twice has to clear
        // mLocks in between.
        return data_.mLocks;
    }
    using Locks = std::vector<std::string>;
    ScriptDataMgr data_;
    DedServerScript script_;
    std::vector<std::uint16_t> messages_;
};

TEST_F(ScriptRunTest, ActivationTakesTheSemaphoreRequestsOptionsAndLocksTheFirstMap) {
    Make({{{"a.mis", "b.mis"}}});
    EXPECT_TRUE(script_.Activate());
    // The order matters: the semaphore is taken before anything else and released only after the
    // first mission has been asked for, so the options and the lock fall inside that span.
    EXPECT_EQ(messages_, (std::vector<std::uint16_t>{kMsgID_TakeServerSemaphore, kMsgID_RequestServerOptionsUpdate,
                                                      kMsgID_RequestServerOptionsUpdate, kMsgID_RequestToLockMission,
                                                      kMsgID_ReleaseServerSemaphore}));
    EXPECT_EQ(data_.mLocks, Locks{"a.mis"});
    messages_.clear();
    log_.Clear();
    // The call still returns true, as the script is running, but sends nothing and locks nothing a
    // second time.
    EXPECT_TRUE(script_.Activate());  // already running: only the message
    EXPECT_TRUE(messages_.empty());
    EXPECT_NE(log_.Text().find("DedServerScript::Activate - server script is either already active or has invalid settings"),
              std::string::npos);
}

TEST_F(ScriptRunTest, BlocksPlayTheirMapsInOrderAndCycle) {
    // Two games on each of A and B, then the next block; one block of A, B, C cycles.
    Make({{{"A", "B"}, 2}, {{"X"}}});
    // Activation starts the first game on A. The first update is A's second game and asks for no
    // lock, the second moves to B, the third repeats B and the fourth enters the next block with
    // X: three locks for five games.
    EXPECT_EQ(Run(4), (Locks{"A", "B", "X"}));
    EXPECT_EQ(script_.GetCurrentBlockIndex(), 1);
    script_.Update();  // X was the block's only game: back to block 0
    EXPECT_EQ(data_.mLocks, (Locks{"A", "B", "X", "A"}));
    EXPECT_EQ(script_.GetCurrentBlockIndex(), 0);

    data_.mLocks.clear();
    // Needed before another run, since an active script ignores Activate.
    script_.Deactivate();
    Make({{{"A", "B", "C"}}});
    // With one block there is no other to go to, so it starts over: activation and five updates
    // give six games, twice through the three maps.
    EXPECT_EQ(Run(5), (Locks{"A", "B", "C", "A", "B", "C"}));
}

TEST_F(ScriptRunTest, GameTypeMissionsStartAtTheSelectedOne) {
    // Set before the run because the block takes its starting point from here. From 3 the five
    // missions come as 3, 4, 0, 1, 2, with the end of the list leading back to its start.
    state_->GetLocalGameInfo().SetMissionLobbyIndex(3);
    Make({{{}, 1, 0, "five.gtf"}});
    EXPECT_EQ(Run(4), (Locks{"M3.mis", "M4.mis", "M0.mis", "M1.mis", "M2.mis"}));
}

TEST_F(ScriptRunTest, ShuffledBlockPlaysEachMapOncePerCycle) {
    // A fixed seed keeps the run repeatable. The checks compare sets, so they hold for whatever
    // order the shuffle gives.
    gRandom.Seed(77);
    Make({{{"A", "B", "C", "D"}, 1, 1}});
    const Locks first = Run(7);
    // Activation and seven updates make eight games, two cycles of four. The size must be right
    // before the iterators below step to the middle.
    ASSERT_EQ(first.size(), 8u);
    // Four locks that form a set of four names can contain no repeat, so each map came up exactly
    // once in this cycle.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.begin() + 4), (std::set<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(std::set<std::string>(first.begin() + 4, first.end()), (std::set<std::string>{"A", "B", "C", "D"}));
}

TEST_F(ScriptRunTest, SingleGameBlockIsDoneAtOnce) {
    Make({{{"A"}}, {{"B"}}});
    EXPECT_TRUE(script_.Activate());
    // Done means that no game is left to start, not that the current one is over. The next update
    // therefore goes straight to block 1.
    EXPECT_TRUE(script_.GetScriptBlock(0)->IsDone());
    script_.Update();
    EXPECT_EQ(data_.mLocks, (Locks{"A", "B"}));
}

TEST_F(ScriptRunTest, MissionThatDoesNotLoadEndsTheBlock) {
    Make({{{"A", "broken.mis", "C"}}, {{"X"}}});
    // The failure in the middle of the block uses up the first update; the second one enters the
    // next block. C is dropped with the rest of its block.
    EXPECT_EQ(Run(2), (Locks{"A", "broken.mis", "X"}));
    EXPECT_NE(log_.Text().find("DedServerScript::ScriptBlock::Update - invalid mission file"), std::string::npos);
}

TEST_F(ScriptRunTest, BlockThatCannotStartIsPassedOver) {
    Make({{{"A"}}, {{"broken.mis"}}, {{"C"}}});
    // A single update tries block 1, finds that its first mission does not load, and goes on to
    // block 2. A block that fails at its start costs no update, unlike one that fails midway.
    EXPECT_EQ(Run(1), (Locks{"A", "broken.mis", "C"}));
    EXPECT_TRUE(script_.IsActive());
    EXPECT_EQ(script_.GetCurrentBlockIndex(), 2);

    // When no block starts, the script stops instead of spinning.
    script_.Deactivate();
    Make({{{"A"}}, {{"broken.mis"}}});
    data_.mLocks.clear();
    EXPECT_TRUE(script_.Activate());
    // Broken only after activation, so the script is already running when its last playable block
    // stops working. The update tries block 1, comes round to block 0, fails there too and gives
    // up after that one round.
    data_.mBroken.insert("A");
    script_.Update();
    EXPECT_FALSE(script_.IsActive());
    EXPECT_EQ(data_.mLocks, (Locks{"A", "broken.mis", "A"}));
}

TEST_F(ScriptRunTest, InvalidOrInactiveScriptDoesNothing) {
    script_.Update();
    EXPECT_NE(log_.Text().find("DedServerScript::Update - server script is not active"), std::string::npos);
    // The block has no blue team file, so loading fails; the script left behind must refuse to
    // activate and not even take the semaphore.
    LoadText(script_, Script(2, Block("")));
    EXPECT_FALSE(script_.Activate());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ScriptRunTest, ApplyAppendsBlocksFromTheGameDescription) {
    // Apply adds to what is there, so the script is brought to its defaults first and the two
    // calls below give exactly two blocks.
    script_.SetDefaults();
    VokGameInfo info;
    info.SetLobbyConfig(kLobbyMultiplayerSolo);
    info.SetFlag(1u << 11, true);  // arcade
    script_.Apply(info, {});
    info.SetLobbyConfig(kLobbyMultiplayerTeam);
    script_.Apply(info, {KQString("one.mis")});
    ASSERT_EQ(script_.GetNumScriptBlocks(), 2u);
    // The lobby belongs to the script as a whole, so the last call decides it for both blocks.
    EXPECT_EQ(script_.GetLobbyConfig(), kLobbyMultiplayerTeam);
    EXPECT_TRUE(script_.GetScriptBlock(0)->GetSettings().mArcadeMode);
    EXPECT_FALSE(script_.GetScriptBlock(0)->GetSettings().mCustomMapListUsed);
    // Set because this call passed a map list; the first passed none, and its block has the flag
    // off.
    EXPECT_TRUE(script_.GetScriptBlock(1)->GetSettings().mCustomMapListUsed);
    EXPECT_EQ(script_.GetScriptBlock(1)->FindMap("one.mis"), 0);
}

// ---- settings into and out of a game description

TEST(ScriptSettings, TravelThroughAGameDescriptionAndUnsetOnesAreNotWritten) {
    DedServerScript::ServerSettings settings;
    settings.SetDefaults();
    // Values are chosen away from the defaults, for example 25 against a kill limit of -1 and 1200
    // against 900 seconds, so a field lost on the way would read back as its default and fail.
    settings.mKillLimit = 25;
    settings.mVoiceSetting = 1;
    settings.mScriptType = 2;
    settings.mRandomTeams = true;
    // Copying to a description does not validate: 2 is outside what a script's text may hold, yet
    // it has to arrive unchanged.
    settings.mDifficulty = 2;
    settings.mMaxPlayers = 12;
    settings.mTimeLimit = 1200;
    settings.mSetupTime = 45;
    settings.mIFF = 1;
    settings.mKitRestriction = "kr_02_rifles.wsf";
    settings.mMapRotationType = 1;
    settings.mNumMapIterations = 3;
    settings.mAARTimer = 20;
    settings.mVictoryCondition = 2;
    settings.mScoreLimit = 50;
    settings.mNumberOfTournamentMatches = 4;
    settings.mMinRespawnTimer = 5;
    settings.mMaxRespawnTimer = 15;
    settings.mInvulnerabilityTimer = 3;
    settings.mBlueTeamCMSFile = "mp_blue.cms";
    settings.mGoldTeamCMSFile = "mp_gold.cms";
    settings.mRadarSetting = 2;
    VokGameInfo info;
    settings.ApplyToGameInfo(info);
    DedServerScript::ServerSettings back;
    back.SetDefaults();
    back.ReadFromGameInfo(info);
    EXPECT_EQ(back.mKillLimit, 25);
    EXPECT_EQ(back.mVoiceSetting, 1);
    EXPECT_EQ(back.mScriptType, 2);
    EXPECT_TRUE(back.mRandomTeams);
    EXPECT_EQ(back.mDifficulty, 2);
    EXPECT_EQ(back.mMaxPlayers, 12);
    EXPECT_EQ(back.mTimeLimit, 1200);
    EXPECT_EQ(back.mSetupTime, 45);
    EXPECT_EQ(back.mIFF, 1);
    EXPECT_EQ(back.mKitRestriction, "kr_02_rifles.wsf");
    EXPECT_EQ(back.mMapRotationType, 1);
    EXPECT_EQ(back.mNumMapIterations, 3);
    EXPECT_EQ(back.mAARTimer, 20);
    EXPECT_EQ(back.mVictoryCondition, 2);
    EXPECT_EQ(back.mScoreLimit, 50);
    EXPECT_EQ(back.mNumberOfTournamentMatches, 4);
    EXPECT_EQ(back.mMinRespawnTimer, 5);
    EXPECT_EQ(back.mMaxRespawnTimer, 15);
    EXPECT_EQ(back.mInvulnerabilityTimer, 3);
    EXPECT_EQ(back.mBlueTeamCMSFile, "mp_blue.cms");
    EXPECT_EQ(back.mGoldTeamCMSFile, "mp_gold.cms");
    EXPECT_EQ(back.mRadarSetting, 2);

    // A kill, time or setup limit of -1 and empty file names leave the description's values.
    DedServerScript::ServerSettings unset = settings;
    unset.mKillLimit = -1;
    unset.mTimeLimit = -1;
    unset.mSetupTime = -1;
    unset.mKitRestriction = "";
    unset.mBlueTeamCMSFile = "";
    unset.mGoldTeamCMSFile = "";
    // Applied to the same description, which still holds the first settings. A value written by
    // mistake would show as -1 or an empty name in place of 25, 1200 or mp_blue.cms.
    unset.ApplyToGameInfo(info);
    EXPECT_EQ(info.GetKillLimit(), 25);
    EXPECT_EQ(info.GetTimeLimit(), 1200.0f);
    EXPECT_EQ(info.GetSetupTime(), 45.0f);
    EXPECT_EQ(info.GetKitRestriction(), "kr_02_rifles.wsf");
    // Team 0 is blue and team 1 is gold.
    EXPECT_EQ(info.GetTeamCMSFile(0), "mp_blue.cms");
    EXPECT_EQ(info.GetTeamCMSFile(1), "mp_gold.cms");
}

// ---- the data manager's script services and handlers

class ScriptHostTest : public ScriptRunTest {
protected:
    void SetUp() override {
        // The host's handlers need the message bus, so the base set-up has to come first.
        ScriptRunTest::SetUp();
        host_.RegisterMessageHandlers();
    }
    // Sends the message as if it came from the given system. The default sender is accepted as the
    // host's own; another console is simulated by passing its number.
    void Generate(std::uint16_t id, KQSystemIDValue from = kSystemID_Undefined) {
        state_test::MessageRef msg(id);
        Deliver(msg.get(), from);
    }
    VokServerScriptHost host_;
};

TEST_F(ScriptHostTest, ActivationPicksTheLobbysScript) {
    VokGameInfo& info = state_->GetLocalGameInfo();
    info.SetFlag(1u << 21, true);  // a competition
    // The script cannot be loaded here, so activation fails; the log still shows which name was
    // picked. The competition flag selects teamcompetition.ass over team.ass.
    EXPECT_FALSE(host_.ActivateASS(kLobbyMultiplayerTeam));
    EXPECT_NE(log_.Text().find("Server script load: teamcompetition.ass"), std::string::npos);
    EXPECT_NE(log_.Text().find("VokDataMgr::ActivateASS - Could not load teamcompetition.ass"), std::string::npos);
    info.SetFlag(1u << 21, false);
    EXPECT_EQ(VokServerScriptHost::ShippedScriptName(info, kLobbyMultiplayerTeam), "team.ass");
    EXPECT_FALSE(host_.ActivateASS(kLobbySinglePlayer));
    EXPECT_TRUE(messages_.empty());  // no semaphore for a script that did not load
    EXPECT_FALSE(host_.UpdateASS());
    EXPECT_NE(log_.Text().find("VokDataMgr::UpdateASS - server script is currently inactive"), std::string::npos);
}

TEST_F(ScriptHostTest, GenerateFromTheHostStartsAndSavesTheScript) {
    VokGameInfo& info = state_->GetLocalGameInfo();
    info.SetScriptType(2);
    info.SetLobbyConfig(kLobbyMultiplayerSolo);
    info.SetMapRotationType(2);
    info.SetMissionLobbyIndex(5);
    Generate(kMsgID_GenerateASS);
    EXPECT_TRUE(host_.GetServerScript()->IsActive());
    // Rotation 2 turns the selected lobby mission into a map list of one, so index 5 gives M5.mis,
    // locked as soon as the generated script is activated.
    EXPECT_EQ(data_.mLocks, Locks{"M5.mis"});
    DedServerScript saved;
    saved.Load("T:\\solo.but");
    // Stands in for a check of Load's result, and keeps the block access below in range.
    ASSERT_EQ(saved.GetNumScriptBlocks(), 1u);
    EXPECT_EQ(saved.GetLobbyConfig(), kLobbyMultiplayerSolo);
    EXPECT_EQ(saved.GetScriptBlock(0)->FindMap("M5.mis"), 0);

    // Another rotation hands the block no map list: the game type's missions are played.
    info.SetMapRotationType(0);
    Generate(kMsgID_UpdateServerScript);
    // Still one block: the update builds the script anew and does not append to the one that is
    // running.
    ASSERT_EQ(host_.GetServerScript()->GetNumScriptBlocks(), 1u);
    EXPECT_TRUE(host_.GetServerScript()->GetScriptBlock(0)->GetMapList().empty());
}

TEST_F(ScriptHostTest, RebuildRequestsFromOtherConsolesAreDropped) {
    // A mission is selected on purpose, so a request that was wrongly accepted would have
    // something to lock and would show up in mLocks.
    state_->GetLocalGameInfo().SetMapRotationType(2);
    state_->GetLocalGameInfo().SetMissionLobbyIndex(1);
    for (std::uint16_t id : {kMsgID_GenerateASS, kMsgID_UpdateServerScript}) {
        Generate(id, 2);
        EXPECT_FALSE(host_.GetServerScript()->IsActive()) << id;
    }
    EXPECT_TRUE(data_.mLocks.empty());
    EXPECT_NE(log_.Text().find("dropped"), std::string::npos);
}

TEST_F(ScriptHostTest, SavedNamesFollowTheScriptType) {
    VokGameInfo info;
    info.SetLobbyConfig(kLobbyMultiplayerTeam);
    // Type 2 takes the name from the lobby, so the same type gives team.but here and solo.but for
    // a solo game.
    const std::pair<std::int32_t, const char*> cases[] = {{1, "linkplay.but"}, {2, "team.but"}, {3, ""}};
    for (const auto& [type, name] : cases) {
        info.SetScriptType(type);
        EXPECT_EQ(VokServerScriptHost::SavedScriptName(info), name) << type;
    }
}

// ---- the console commands

class ScriptCommandTest : public ScriptRunTest {
protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        console_ = &tavrin::test::ReadyConsole();
        // The text is static and outlives each test, so what an earlier one printed has to be
        // cleared.
        output().clear();
        // The callback captures nothing and so cannot reach the fixture's members; it writes to
        // the static text instead.
        console_->SetOutputCallback([](const char* text) { output() += text; });
        KQGameMessageHandler<ScriptCommandTest>::Register(this, kMsgID_RequestPlayerNameUpdate, &ScriptCommandTest::Note);
        KQGameMessageHandler<ScriptCommandTest>::Register(this, kMsgID_NotifyServerUsingVoiceOverSpeakers,
                                                          &ScriptCommandTest::Note);
    }
    void TearDown() override {
        // The callback is taken off so that console output after the test no longer lands in the
        // collected text.
        console_->SetOutputCallback(nullptr);
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_RequestPlayerNameUpdate, this);
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_NotifyServerUsingVoiceOverSpeakers, this);
        ScriptRunTest::TearDown();
    }
    void Note(KQGameMessage* msg) {
        // Joins the message number and the first payload byte as text; a payload of 0 in message
        // 1196 becomes 1196:0.
        notes_.push_back(std::to_string(msg->GetMessageID()) + ":" + std::to_string(msg->GetPayloadUChar(0)));
    }
    static std::string& output() {
        static std::string text;
        return text;
    }
    void Multiplayer() {
        RequestState(IVokStateMgr::MakeGameState(3, 2, 14, 1));
        mgr_->Update();
    }
    KQConsole* console_ = nullptr;
    std::vector<std::string> notes_;
};

TEST_F(ScriptCommandTest, PlayerNameRenamesActivePlayers) {
    state_->ActivatePlayer(0);
    state_->ActivatePlayer(2);
    Multiplayer();
    console_->Execute(false, "playerName Sniper7");
    EXPECT_EQ(state_->GetLocalPlayerInfo(0u).GetName(), "Sniper7");
    EXPECT_EQ(state_->GetLocalPlayerInfo(2u).GetName(), "Sniper7");
    // Without an index the command covers all active controllers and sends one request for each,
    // here for 0 and 2.
    EXPECT_EQ(notes_.size(), 2u);

    // Controller 3 is not active: nobody is renamed, but the request still goes out.
    notes_.clear();
    console_->Execute(false, "playerName Ghost 3");
    EXPECT_EQ(notes_.size(), 1u);
    notes_.clear();
    console_->Execute(false, "playerName Ghost 2");
    EXPECT_EQ(state_->GetLocalPlayerInfo(2u).GetName(), "Ghost");
    EXPECT_EQ(state_->GetLocalPlayerInfo(0u).GetName(), "Sniper7");
    EXPECT_EQ(notes_.size(), 1u);

    // An index outside 0 to 3 names no active slot.
    notes_.clear();
    console_->Execute(false, "playerName Ghost 4");
    EXPECT_EQ(notes_.size(), 1u);
    EXPECT_EQ(state_->GetLocalPlayerInfo(0u).GetName(), "Sniper7");
    output().clear();
    console_->Execute(false, "playerName");
    EXPECT_NE(output().find("Usage:  playerName parm1 parm2"), std::string::npos);
}

TEST_F(ScriptCommandTest, ToggleVoiceOverSpeakersPerController) {
    state_->ActivatePlayer(0);
    // Each argument is handled by itself: 0 is active and switches, while 1 is inactive and 7 is
    // no controller at all. Both of those get the same message and neither stops the rest.
    console_->Execute(false, "toggleVoiceOverSpeakers 0 1 7");
    EXPECT_EQ(state_->GetPlayerOptions(0).mVoiceOverSpeakers, 1);
    // Only the controller that switched is announced; the refused ones send nothing.
    EXPECT_EQ(notes_, (std::vector<std::string>{"1196:0"}));
    EXPECT_NE(output().find("voice is now being played over speakers for controller 0"), std::string::npos);
    EXPECT_NE(output().find("toggleVoiceOverSpeakers: controller is not active - 1"), std::string::npos);
    EXPECT_NE(output().find("toggleVoiceOverSpeakers: controller is not active - 7"), std::string::npos);
    // The command flips the present setting, so a second call turns the speakers off again.
    console_->Execute(false, "toggleVoiceOverSpeakers 0");
    EXPECT_EQ(state_->GetPlayerOptions(0).mVoiceOverSpeakers, 0);
}

}  // namespace
