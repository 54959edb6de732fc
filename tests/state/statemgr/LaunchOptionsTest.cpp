// The launch options the state manager parses from the launch line, and the rules
// manager of a single console.
#include <gtest/gtest.h>

#include <string>

#include "state/IVokNetworkMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

// What the launch options hand to the simulation and the network.
struct LaunchSim : IVokSimulationMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void DumpMemoryStats() override {}
    void SetPlayerRunSpeed(float factor) override { mRunSpeed = factor; }
    // A value still at -1 after the parse means that SetPlayerRunSpeed was not called; no row of
    // the tests passes -1 on the launch line.
    float mRunSpeed = -1.0f;
};

// Messages sent while parsing are swallowed here. Only the request for the message dump is kept,
// as a plain flag that Parse copies out.
struct LaunchNetwork : IVokNetworkMgr {
    void SendRemote(KQGameMessage*, bool) override {}
    void EnableMessageDump() override { mDump = true; }
    bool mDump = false;
};

// The texts are held as std::string copies because the state manager and the channel capture they
// come from are gone when Parse returns.
struct Parsed {
    std::uint32_t flags;
    std::string mission, toe, address, log;
    float runSpeed;
    bool dump;
    std::string playerName;
    bool playerNameGiven;
    std::string modSet, serverScript;
};

Parsed Parse(const char* line, VokRulesStandIn* rules = nullptr) {
    ChannelCapture channel;
    LaunchSim sim;
    LaunchNetwork network;
    VokRulesStandIn ownRules;
    IVokSimulationMgr* previousSim = IVokSimulationMgr::Set(&sim);
    IVokNetworkMgr* previousNetwork = IVokNetworkMgr::Set(&network);
    IVokRulesMgr* previousRules = IVokRulesMgr::Set(rules ? rules : &ownRules);
    VokStateMgr* state = VokStateMgr::Create();
    state->KeepLaunchLine(line);
    state->ParseLaunchOptions();
    // The values are matched to the members of Parsed by position. Several neighbours are strings,
    // so a swapped pair would still compile and show up only as a wrong expectation.
    Parsed parsed{state->GetLaunchFlags(),   state->GetMissionFileName().CStr(), state->GetTOEFileName().CStr(),
                  state->GetServerAddress().CStr(), channel.Text(),          sim.mRunSpeed,
                  network.mDump,             state->GetLaunchPlayerName().CStr(), state->IsPlayerNameGiven(),
                  state->GetModSetFileName().CStr(), state->GetServerScriptFileName().CStr()};
    delete state;
    IVokRulesMgr::Set(previousRules);
    IVokNetworkMgr::Set(previousNetwork);
    IVokSimulationMgr::Set(previousSim);
    return parsed;
}

TEST(LaunchOptions, FlagsAndArgumentsOfTheLaunchLine) {
    struct Case {
        const char* line;
        std::uint32_t flags;
        const char* mission;
        const char* toe;
    };
    // A value may itself look like an option: "-mission -toe name" gives the mission "-toe" and
    // still sets the Toe flag with "name". Option names match in either case, comments are
    // skipped, and an unclosed quote or comment runs to the end of the line.
    const Case cases[] = {
        {"-MISSION Base.mis -ToE Squad.toe", kLaunchFlag_Mission | kLaunchFlag_Toe, "Base.mis", "Squad.toe"},
        {"-mission -toe name", kLaunchFlag_Mission | kLaunchFlag_Toe, "-toe", "name"},
        {"-mission \"A Long Name.mis\" +stencil", kLaunchFlag_Mission | kLaunchFlag_Stencil, "A Long Name.mis", ""},
        {"-autoserve -server -splitscreen -buildbinary", kLaunchFlag_AutoServe | kLaunchFlag_Server |
                                                             kLaunchFlag_SplitScreen | kLaunchFlag_BuildBinary,
         "", ""},
        {"// -server\n-modset mods.xml /* -autoserve */ unknown", kLaunchFlag_ModSet, "", ""},
        {"-mission", kLaunchFlag_Mission, "", ""},
        {"", 0, "", ""},
        {"memdump", 0, "", ""},
        {"\t-mission\t\"Dry Creek\"\r\n-toe \"unclosed quote.toe", kLaunchFlag_Mission | kLaunchFlag_Toe, "Dry Creek",
         "unclosed quote.toe"},
        {"-mission /* a.mis */ b.mis -toe \"\"", kLaunchFlag_Mission | kLaunchFlag_Toe, "b.mis", ""},
        {"/* never closed -server", 0, "", ""},
        {"-toe x.toe // -mission y.mis", kLaunchFlag_Toe, "", "x.toe"},
        {"-Server -CLIENT 10.0.0.7 -splitScreen", kLaunchFlag_Server | kLaunchFlag_Client | kLaunchFlag_SplitScreen,
         "", ""},
        {"-serverscript coop.ass -modset", kLaunchFlag_ServerScript | kLaunchFlag_ModSet, "", ""},
        {"-live -server -mission m01.mis", kLaunchFlag_Live | kLaunchFlag_Server | kLaunchFlag_Mission, "m01.mis", ""},
        {"-live -server -ranked -mission m01.mis",
         kLaunchFlag_Live | kLaunchFlag_Server | kLaunchFlag_Ranked | kLaunchFlag_Mission, "m01.mis", ""},
        // An online client names no address: the option after "-client" is read as one.
        {"-live -client -mission m01.mis", kLaunchFlag_Live | kLaunchFlag_Client | kLaunchFlag_Mission, "m01.mis", ""},
        {"-client -toe t.toe", kLaunchFlag_Client | kLaunchFlag_Toe, "", "t.toe"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.line);
        EXPECT_EQ(p.flags, c.flags) << c.line;
        EXPECT_EQ(p.mission, c.mission) << c.line;
        EXPECT_EQ(p.toe, c.toe) << c.line;
    }
    // The table has no address column, so the address is checked here. An option after "-client"
    // leaves it empty, while a plain word is taken even when "-live" follows.
    EXPECT_EQ(Parse("-live -client -mission m01.mis").address, "");
    EXPECT_EQ(Parse("-client 10.0.0.7 -live").address, "10.0.0.7");
}

TEST(LaunchOptions, LogLinesOfTheOptionsThatHaveThem) {
    const Parsed client = Parse("-client");
    EXPECT_EQ(client.flags, kLaunchFlag_Client);
    EXPECT_EQ(client.address, "");
    // The brackets make an empty address visible in the log.
    EXPECT_EQ(client.log, "Reading server address: []\n");
    EXPECT_EQ(Parse("-runspeed 1.5").log, "Player Run Speed: 1.5\n");
    EXPECT_EQ(Parse("-password secret").log, "") << "the password is never written";
    EXPECT_EQ(Parse("-serverscript s.xml -modset m.xml").log,
              "Server script file specified: s.xml\nMods setting file specified: m.xml\n");
}

TEST(LaunchOptions, TheLineIsParsedOnce) {
    VokStateMgr* state = VokStateMgr::Create();
    state->ParseLaunchOptions();
    EXPECT_FALSE(state->IsLaunchLineParsed()) << "no line, nothing parsed";
    state->KeepLaunchLine("-server");
    state->ParseLaunchOptions();
    // Clearing the flag by hand makes a second parse visible: if "-server" were read again, the
    // flags would no longer be 0 below.
    state->SetLaunchFlag(kLaunchFlag_Server, false);
    state->ParseLaunchOptions();
    EXPECT_EQ(state->GetLaunchFlags(), 0u);
    // The empty line must leave the mark of the line parsed before it untouched.
    state->KeepLaunchLine("");
    EXPECT_TRUE(state->IsLaunchLineParsed()) << "an empty line keeps nothing";
    delete state;
}

TEST(LaunchOptions, ValuesHandedToOtherManagers) {
    struct Case {
        const char* line;
        float runSpeed;  // -1: not set
        bool dump;
        const char* log;
    };
    // The word after "-runspeed" has to be a finite number as a whole. "2x" starts with a digit
    // and "nan" is a word some number parsers accept, yet both are refused with the same line as a
    // missing value.
    const Case cases[] = {
        {"-runspeed 1.5", 1.5f, false, "Player Run Speed: 1.5\n"},
        {"-runspeed", -1.0f, false, "VokStateMgr::ParseLaunchOptions - -runspeed without a number, ignored\n"},
        {"-runspeed fast", -1.0f, false, "VokStateMgr::ParseLaunchOptions - -runspeed without a number, ignored\n"},
        {"-runspeed 2x", -1.0f, false, "VokStateMgr::ParseLaunchOptions - -runspeed without a number, ignored\n"},
        {"-runspeed nan", -1.0f, false, "VokStateMgr::ParseLaunchOptions - -runspeed without a number, ignored\n"},
        {"-NWMSGDUMP", -1.0f, true, "Network messages enabled. Use nwmsgdump on console to disable.\n"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.line);
        // Exact comparison works here because 1.5 and -1 have exact float values.
        EXPECT_EQ(p.runSpeed, c.runSpeed) << c.line;
        EXPECT_EQ(p.dump, c.dump) << c.line;
        EXPECT_EQ(p.log, c.log) << c.line;
    }
    // The quotes keep the two words together as one value and are not part of the name.
    const Parsed named = Parse("-playername \"Ana Vesk\" -modset m.xml");
    EXPECT_TRUE(named.playerNameGiven);
    EXPECT_EQ(named.playerName, "Ana Vesk");
    EXPECT_EQ(named.modSet, "m.xml");
    EXPECT_FALSE(Parse("-server").playerNameGiven);
}

TEST(LaunchOptions, ThePasswordGoesToTheRulesUnlogged) {
    // Owned by the test, so that it can still be asked for the password after Parse has deleted
    // the state manager.
    VokRulesStandIn rules;
    const Parsed p = Parse("-password \"open sesame\" bogus", &rules);
    // The password is expected under index 0 only; the same text under index 1 must not match.
    EXPECT_TRUE(rules.MatchesPassword(0, "open sesame"));
    EXPECT_FALSE(rules.MatchesPassword(1, "open sesame"));
    EXPECT_EQ(p.log.find("sesame"), std::string::npos) << p.log;
    // The stray word "bogus" is there to produce a line, which shows that the log was being
    // captured while the password was parsed.
    EXPECT_EQ(p.log, "VokStateMgr::ParseLaunchOptions - a word that is no launch option skipped (not shown)\n");
}

TEST(LaunchOptions, AMisspelledOptionsValueIsNotLogged) {
    // The misspelled option does not consume the next word, which then counts as a stray word. Its
    // text may be a secret, so the log names the option but not the word.
    const Parsed p = Parse("-pasword hunter2");
    EXPECT_EQ(p.log.find("hunter2"), std::string::npos) << p.log;
    EXPECT_EQ(p.log,
              "VokStateMgr::ParseLaunchOptions - unknown launch option skipped: -pasword\n"
              "VokStateMgr::ParseLaunchOptions - a word that is no launch option skipped (not shown)\n");
}

TEST(LaunchOptions, UnknownWordsAreLoggedAndSkipped) {
    // "-fast" starts with a dash and is named in the log, "memdump" does not and is not. "a.mis"
    // is the value of "-mission" and causes no line.
    const Parsed p = Parse("-fast -mission a.mis memdump");
    EXPECT_EQ(p.flags, kLaunchFlag_Mission);
    EXPECT_EQ(p.log,
              "VokStateMgr::ParseLaunchOptions - unknown launch option skipped: -fast\n"
              "VokStateMgr::ParseLaunchOptions - a word that is no launch option skipped (not shown)\n");
}

TEST(LaunchOptions, ALineIsKeptToItsFirst254Characters) {
    // A 240-character mission name, then "-server" across the limit.
    const std::string name(240, 'm');
    // The parts are 9, 240 and 8 characters, 257 in all. The cut at 254 drops the last three, so "
    // -ser" is what remains of the option.
    const std::string line = "-mission " + name + " -server";
    ASSERT_GT(line.size(), 254u);
    ChannelCapture channel;
    VokStateMgr* state = VokStateMgr::Create();
    state->KeepLaunchLine(line.c_str());
    EXPECT_EQ(std::string(state->GetLaunchLine()), line.substr(0, 254));
    EXPECT_NE(channel.Text().find("longer than 254 characters"), std::string::npos);
    state->ParseLaunchOptions();
    EXPECT_EQ(state->GetMissionFileName().CStr(), name);
    EXPECT_FALSE(state->IsLaunchFlagSet(kLaunchFlag_Server)) << "cut to \"-ser\"";
    delete state;

    // The limit itself still fits: 254 characters are kept whole.
    const std::string exact(254, 'x');
    state = VokStateMgr::Create();
    state->KeepLaunchLine(exact.c_str());
    EXPECT_EQ(std::string(state->GetLaunchLine()), exact);
    delete state;
}

TEST(RulesManager, ASingleConsoleIsMasterWithoutSlavesAndWritesItsVersion) {
    ChannelCapture channel;
    VokRulesMgr* rules = VokRulesMgr::Create();
    EXPECT_EQ(IVokRulesMgr::Get(), rules);
    // The manager phases need the message bus; the version line is the rules' own.
    rules->Initialize("Korrin Vale 2", 10003, 0x01020009, 0x01020009);
    // Each byte of the version becomes one number, highest first: 0x01020009 is 01, 02, 00, 09.
    EXPECT_EQ(channel.Text(), "Game version = 1.2.0.9\n");
    EXPECT_TRUE(rules->IsMaster(kSystemChannel_Sim));
    // The console is its own master and has no slaves, yet the set of all is not empty.
    EXPECT_TRUE(rules->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Slaves).IsEmpty());
    EXPECT_FALSE(rules->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_All).IsEmpty());
    delete rules;
    // Deleting the rules must also take them out of the global slot that Create filled.
    EXPECT_NE(IVokRulesMgr::Get(), rules);
}

}  // namespace
