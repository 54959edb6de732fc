// The state subsystem's managers as far as they exist: the launch options the state
// manager parses, and the rules manager of a single console.
#include <gtest/gtest.h>

#include <string>

#include "state/VokRulesMgr.h"
#include "state/VokStateMgr.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

// What one launch line leaves behind. The strings are copies, so they stay valid after the manager
// that produced them is deleted.
struct Parsed {
    std::uint32_t flags;
    std::string mission, toe, address, log;
};

// Each line gets its own manager, because a manager ignores a second line. The capture is opened
// before parsing so that it catches what the options log, and the results are copied out before
// the delete.
Parsed Parse(const char* line) {
    ChannelCapture channel;
    VokStateMgr* state = VokStateMgr::Create();
    state->ParseLaunchOptions(line);
    Parsed parsed{state->GetLaunchFlags(), state->GetMissionFileName().CStr(), state->GetTOEFileName().CStr(),
                  state->GetServerAddress().CStr(), channel.Text()};
    delete state;
    return parsed;
}

TEST(LaunchOptions, FlagsAndArgumentsOfTheLaunchLine) {
    struct Case {
        const char* line;
        std::uint32_t flags;
        const char* mission;
        const char* toe;
    };
    // Option names match in any case. An argument is the next word whatever it looks like, and
    // that word is still read as an option afterwards: in "-mission -toe name" the mission is
    // "-toe", yet the TOE flag is set too and takes "name". Quotes keep a name with spaces
    // together. Text in either comment style is skipped, so the fifth line yields only the mod set
    // flag. An option at the end of the line sets its flag and leaves the name empty, and unknown
    // words set nothing.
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
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.line);
        EXPECT_EQ(p.flags, c.flags) << c.line;
        EXPECT_EQ(p.mission, c.mission) << c.line;
        EXPECT_EQ(p.toe, c.toe) << c.line;
    }
}

TEST(LaunchOptions, LogLinesOfTheOptionsThatHaveThem) {
    const Parsed client = Parse("-client");
    EXPECT_EQ(client.flags, kLaunchFlag_Client);
    EXPECT_EQ(client.address, "");
    // The line is logged even when no address follows, with nothing between the brackets.
    EXPECT_EQ(client.log, "Reading server address: []\n");
    EXPECT_EQ(Parse("-runspeed 1.5").log, "Player Run Speed: 1.5\n");
    EXPECT_EQ(Parse("-password secret").log, "") << "the password is never written";
    EXPECT_EQ(Parse("-serverscript s.xml -modset m.xml").log,
              "Server script file specified: s.xml\nMods setting file specified: m.xml\n");
}

TEST(LaunchOptions, TheLineIsParsedOnce) {
    VokStateMgr* state = VokStateMgr::Create();
    state->ParseLaunchOptions("-server");
    state->ParseLaunchOptions("-autoserve");
    // Had the second line counted, the auto-serve flag would be here as well or instead.
    EXPECT_EQ(state->GetLaunchFlags(), kLaunchFlag_Server);
    delete state;
}

TEST(RulesManager, ASingleConsoleIsMasterWithoutSlavesAndWritesItsVersion) {
    ChannelCapture channel;
    VokRulesMgr* rules = VokRulesMgr::Create();
    // Create installs the manager as the current rules manager, with no separate Set call.
    EXPECT_EQ(IVokRulesMgr::Get(), rules);
    // The manager phases need the message bus; the version line is the rules' own.
    rules->Initialize("Korrin Vale 2", 10003, 0x01020009, 0x01020009);
    // The version word is written one byte at a time from the top: 0x01020009 gives 1, 2, 0, 9.
    EXPECT_EQ(channel.Text(), "Game version = 1.2.0.9\n");
    EXPECT_TRUE(rules->IsMaster(kSystemChannel_Sim));
    EXPECT_TRUE(rules->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Slaves).IsEmpty());
    // The console's own player counts under the "all" scope but not as a slave.
    EXPECT_FALSE(rules->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_All).IsEmpty());
    delete rules;
    // Only the pointer values are compared, so the deleted manager is not touched.
    EXPECT_NE(IVokRulesMgr::Get(), rules);
}

}  // namespace
