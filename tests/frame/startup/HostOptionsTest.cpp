#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/startup/VokHostOptions.h"
#include "platform/kernel/KernelDrives.h"
#include "support/TestDrives.h"

namespace {

struct Parsed {
    VokHostParse result;
    VokHostOptions options;
    std::string error;
};

Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tavrin");
    Parsed parsed;
    char error[256];
    parsed.result = VokParseHostOptions(static_cast<int>(args.size()), args.data(), parsed.options, error, sizeof error);
    parsed.error = error;
    return parsed;
}

TEST(HostOptions, ReadsEveryOptionInBothForms) {
    Parsed p = Parse({"--data", "d1", "--userdata=u1", "--run-dir", "r1", "--frames=300", "--headless",
                      "--demo-launcher", "/bin/launcher", "--launch-data", "ld.bin"});
    ASSERT_EQ(p.result, VokHostParse::Run) << p.error;
    EXPECT_STREQ(p.options.dataDirectory, "d1");
    EXPECT_STREQ(p.options.userDataDirectory, "u1");
    EXPECT_STREQ(p.options.runDirectory, "r1");
    EXPECT_EQ(p.options.frameLimit, 300);
    EXPECT_TRUE(p.options.headless);
    EXPECT_STREQ(p.options.demoLauncher, "/bin/launcher");
    EXPECT_STREQ(p.options.launchDataFile, "ld.bin");
    EXPECT_FALSE(p.options.hasLaunchLine);
    EXPECT_EQ(p.options.remoteConsolePort, -1) << "the remote console is off unless asked for";

    Parsed defaults = Parse({});
    EXPECT_EQ(defaults.result, VokHostParse::Run);
    EXPECT_EQ(defaults.options.frameLimit, 0);
    EXPECT_FALSE(defaults.options.headless);
    EXPECT_EQ(defaults.options.dataDirectory, nullptr);

    EXPECT_EQ(Parse({"--headless", "--help"}).result, VokHostParse::Help);
    EXPECT_EQ(Parse({"-h"}).result, VokHostParse::Help);
    EXPECT_EQ(Parse({"--headless", "-h", "-server"}).result, VokHostParse::Help);
    EXPECT_EQ(Parse({"--version"}).result, VokHostParse::Version);
    EXPECT_EQ(Parse({"--frames", "300", "--screenshot", "300:x.png"}).result, VokHostParse::Run) << "the last frame";

    Parsed video = Parse({"--screenshot", "100:run/a:b.png", "--show-stats", "--widescreen", "--tv-mode=720p", "--tv-mode", "1080i"});
    ASSERT_EQ(video.result, VokHostParse::Run) << video.error;
    EXPECT_EQ(video.options.screenshotFrame, 100u);
    EXPECT_STREQ(video.options.screenshotPath, "run/a:b.png") << "the file is all after the first colon";
    EXPECT_EQ(video.options.videoFlags, 1u | 2u | 4u);
    EXPECT_EQ(defaults.options.screenshotPath, nullptr);
    EXPECT_EQ(defaults.options.videoFlags, 0u);
    EXPECT_TRUE(video.options.showStatistics);
    EXPECT_FALSE(defaults.options.showStatistics);
#if defined(KQ_DEBUG_TOOLS)
    Parsed remote = Parse({"--remote-console", "0"});
    ASSERT_EQ(remote.result, VokHostParse::Run);
    EXPECT_EQ(remote.options.remoteConsolePort, 0);
    EXPECT_EQ(remote.options.dataServerPort, -1) << "the data-server link is off unless asked for";
    Parsed dataServer = Parse({"--data-server", "27960"});
    ASSERT_EQ(dataServer.result, VokHostParse::Run);
    EXPECT_EQ(dataServer.options.dataServerPort, 27960);
    Parsed script = Parse({"--input-script", "data/input/walk.txt", "--headless"});
    ASSERT_EQ(script.result, VokHostParse::Run) << script.error;
    EXPECT_STREQ(script.options.inputScript, "data/input/walk.txt");
    EXPECT_EQ(defaults.options.inputScript, nullptr);
#else
    EXPECT_EQ(Parse({"--input-script", "walk.txt"}).error, "option --input-script is not available in this build");
#endif
}

TEST(HostOptions, RefusesBadOptionsWithALine) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--frames"}, "option --frames needs a value"},
        {{"--frames", "0"}, "--frames needs a whole number of frames above 0, not '0'"},
        {{"--frames", "12x"}, "--frames needs a whole number of frames above 0, not '12x'"},
        {{"--frames", "99999999999"}, "--frames needs a whole number of frames above 0, not '99999999999'"},
        {{"--data="}, "option --data needs a value"},
        {{"--headless=yes"}, "option --headless takes no value"},
        {{"--fly"}, "unknown option --fly"},
        {{"--screenshot", "0:x.png"}, "--screenshot needs FRAME:FILE with a frame above 0, not '0:x.png'"},
        {{"--screenshot", "5:"}, "--screenshot needs FRAME:FILE with a frame above 0, not '5:'"},
        {{"--screenshot", "x.png"}, "--screenshot needs FRAME:FILE with a frame above 0, not 'x.png'"},
        {{"--screenshot", "301:x.png", "--frames", "300"}, "--screenshot frame 301 comes after the last frame (--frames 300)"},
        {{"--screenshot", "1:a.png", "--screenshot=60:b.png"}, "--screenshot is taken once a run, not again as '60:b.png'"},
        {{"--version=2"}, "option --version takes no value"},
        {{"--tv-mode", "4k"}, "--tv-mode takes 480p, 720p or 1080i, not '4k'"},
        {{"--widescreen=1"}, "option --widescreen takes no value"},
        // A host option after a launch word would be swallowed into the launch line.
        {{"-server", "--frames", "60"}, "option --frames follows the launch option -server: host options come first"},
        {{"--headless", "-mission", "m1.mis", "--frames=60"},
         "option --frames=60 follows the launch option -mission: host options come first"},
        {{"-server", "--fly"}, "option --fly follows the launch option -server: host options come first"},
#if defined(KQ_DEBUG_TOOLS)
        {{"--remote-console", "70000"}, "--remote-console needs a port from 0 to 65535, not '70000'"},
        {{"--data-server", "0"}, "--data-server needs a port from 1 to 65535, not '0'"},
        {{"--input-script"}, "option --input-script needs a value"},
#endif
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        EXPECT_EQ(p.result, VokHostParse::Error) << c.error;
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(HostOptions, TheRestIsTheLaunchLine) {
    Parsed p = Parse({"--headless", "-mission", "m1.mis", "-toe", "Toe File.toe"});
    ASSERT_EQ(p.result, VokHostParse::Run);
    EXPECT_TRUE(p.options.headless);
    EXPECT_TRUE(p.options.hasLaunchLine);
    EXPECT_STREQ(p.options.launchLine, "-mission m1.mis -toe \"Toe File.toe\"") << "words with blanks are quoted";

    Parsed dashes = Parse({"--", "--headless", "-server"});
    EXPECT_FALSE(dashes.options.headless) << "after -- everything is launch line";
    EXPECT_STREQ(dashes.options.launchLine, "--headless -server");
    Parsed late = Parse({"--frames", "5", "--", "-server", "--frames", "60"});
    ASSERT_EQ(late.result, VokHostParse::Run) << late.error;
    EXPECT_EQ(late.options.frameLimit, 5);
    EXPECT_STREQ(late.options.launchLine, "-server --frames 60");

    // Like the launch file, the line keeps at most 254 characters.
    const std::string longWord(300, 'w');
    Parsed cut = Parse({"-playername", longWord.c_str()});
    EXPECT_EQ(std::string(cut.options.launchLine), "-playername " + std::string(254 - 12, 'w'));
}

// --data must name a directory with the game's data; the refusal says which case it is.
TEST(HostOptions, TheDataDirectoryMustHoldGameData) {
    namespace fs = std::filesystem;
    using tavrin::test::UseTemporaryDrives;
    const std::string root = UseTemporaryDrives() + "/host-data";
    fs::create_directories(root + "/empty");
    fs::create_directories(root + "/campaign");
    fs::create_directories(root + "/glob");
    std::ofstream(root + "/campaign/campaign.xml") << "<Campaign/>\n";
    std::ofstream(root + "/glob/vokdata.glb") << "glob";
    std::ofstream(root + "/file") << "not a directory";
    const std::string previous = plat::GetDriveRoot('d');

    struct Case {
        std::string directory;
        bool usable;
        const char* says;  // part of the line on standard error
    };
    const Case cases[] = {
        {root + "/campaign", true, ""},
        {root + "/glob", true, ""},
        {root + "/missing", false, "/missing' does not exist"},
        {root + "/file", false, "/file' is not a directory"},
        {root + "/empty", false, "/empty' holds no game data (neither campaign.xml nor vokdata.glb)"},
    };
    for (const Case& c : cases) {
        VokHostOptions options;
        options.dataDirectory = c.directory.c_str();
        testing::internal::CaptureStderr();
        const bool usable = VokApplyHostOptions(options);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(usable, c.usable) << c.directory;
        if (c.usable) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
        }
    }
    plat::SetDriveRoot('d', previous.c_str());
}

}  // namespace
