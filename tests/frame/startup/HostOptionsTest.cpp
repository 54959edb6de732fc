/*
 * Runs the host's command-line parser on made-up argument lists and checks the options it fills
 * in, the exact line it gives for a refusal and the launch line it builds from the remaining
 * words. Parse wraps the parser and returns result, options and error text together, so a case can
 * be written as one expression. Host options come first; the first launch word, or a bare --, ends
 * them. The last test goes a step further and applies parsed options, to see which data
 * directories are accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/startup/VokHostOptions.h"
#include "platform/kernel/KernelDrives.h"
#include "support/TestDrives.h"

namespace {

// The options hold plain char pointers for paths and names, so the words handed to Parse must live
// as long as the options are read. String literals do; built strings must be kept by the test.
struct Parsed {
    VokHostParse result;
    VokHostOptions options;
    std::string error;
};

Parsed Parse(std::vector<const char*> args) {
    // Stands in for the program's name, which comes first in argv and is not read as an option.
    args.insert(args.begin(), "tavrin");
    Parsed parsed;
    char error[256];
    parsed.result = VokParseHostOptions(static_cast<int>(args.size()), args.data(), parsed.options, error, sizeof error);
    parsed.error = error;
    return parsed;
}

// An option's value may be the next word or follow an equals sign in the same word. The first list
// mixes the two forms to show that neither disturbs the options after it.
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

    // No arguments at all is a valid run, and these defaults are what later checks compare with. A
    // frame limit of 0 means none was given, which is why an explicit 0 can be refused.
    Parsed defaults = Parse({});
    EXPECT_EQ(defaults.result, VokHostParse::Run);
    EXPECT_EQ(defaults.options.frameLimit, 0);
    EXPECT_FALSE(defaults.options.headless);
    EXPECT_EQ(defaults.options.dataDirectory, nullptr);

    EXPECT_EQ(Parse({"--headless", "--help"}).result, VokHostParse::Help);
    EXPECT_EQ(Parse({"-h"}).result, VokHostParse::Help);
    // Help is answered even with a host option before it and a launch word after it.
    EXPECT_EQ(Parse({"--headless", "-h", "-server"}).result, VokHostParse::Help);
    EXPECT_EQ(Parse({"--version"}).result, VokHostParse::Version);
    // The limit is inclusive: a screenshot of frame 300 is possible in a run of 300 frames. Frame
    // 301 is among the refusals further down.
    EXPECT_EQ(Parse({"--frames", "300", "--screenshot", "300:x.png"}).result, VokHostParse::Run) << "the last frame";

    // --tv-mode may be given more than once and the modes add up, unlike --gfx, where the last one
    // holds. Together with --widescreen that makes three flags, 1 + 2 + 4 = 7.
    Parsed video = Parse({"--screenshot", "100:run/a:b.png", "--show-stats", "--widescreen", "--tv-mode=720p", "--tv-mode", "1080i"});
    ASSERT_EQ(video.result, VokHostParse::Run) << video.error;
    ASSERT_EQ(video.options.screenshotCount, 1u);
    EXPECT_EQ(video.options.screenshots[0].frame, 100u);
    EXPECT_STREQ(video.options.screenshots[0].path, "run/a:b.png") << "the file is all after the first colon";
    EXPECT_EQ(video.options.screenshots[0].picture, 1u) << "the frame's first picture";
    // A number after a dot picks one of several pictures shown within the same frame: 821.6 is the
    // sixth picture of frame 821. Without the dot it is picture 1.
    Parsed load = Parse({"--screenshot", "821.6:run/load.png"});
    ASSERT_EQ(load.result, VokHostParse::Run) << load.error;
    EXPECT_EQ(load.options.screenshots[0].frame, 821u);
    EXPECT_EQ(load.options.screenshots[0].picture, 6u);
    EXPECT_STREQ(load.options.screenshots[0].path, "run/load.png");
    // The word splash takes the place of the frame number and is stored as frame 0. Frame 0
    // written as a number is refused, so the two cannot be confused.
    Parsed splash = Parse({"--screenshot", "splash:run/splash.png", "--frames", "10"});
    ASSERT_EQ(splash.result, VokHostParse::Run) << splash.error;
    EXPECT_EQ(splash.options.screenshots[0].frame, 0u) << "the start-up picture comes before frame 1";
    EXPECT_EQ(splash.options.screenshots[0].picture, 1u);
    EXPECT_EQ(video.options.videoFlags, 1u | 2u | 4u);
    EXPECT_EQ(defaults.options.screenshotCount, 0u);
    EXPECT_EQ(defaults.options.videoFlags, 0u);
    EXPECT_TRUE(video.options.showStatistics);
    EXPECT_FALSE(defaults.options.showStatistics);
#if defined(KQ_DEBUG_TOOLS)
    // Port 0 is a real setting here and -1 means off, so code that tests for the remote console
    // must not treat 0 as off. The data server, by contrast, takes no port below 1.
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
    Parsed space = Parse({"--save-space", "262144"});
    ASSERT_EQ(space.result, VokHostParse::Run) << space.error;
    // Here 0 means that no size was given, so an explicit 0 is refused and cannot be mistaken for
    // the default.
    EXPECT_EQ(space.options.saveSpace, 262144u);
    EXPECT_EQ(defaults.options.saveSpace, 0u) << "the drive's real size unless asked";
    Parsed diagnostics = Parse({"--net-diagnostics", "--headless"});
    ASSERT_EQ(diagnostics.result, VokHostParse::Run) << diagnostics.error;
    EXPECT_TRUE(diagnostics.options.netDiagnostics);
    EXPECT_FALSE(defaults.options.netDiagnostics) << "no diagnostics port unless asked for";
#else
    // A build without the debug tools still knows these names and says they are not available,
    // rather than calling them unknown options.
    EXPECT_EQ(Parse({"--input-script", "walk.txt"}).error, "option --input-script is not available in this build");
    EXPECT_EQ(Parse({"--net-diagnostics"}).error, "option --net-diagnostics is not available in this build");
#endif
}

// The play harness's options: a fixed step (which a pad script implies), a seed, the
// device that draws nothing, a trace, and several screenshots in any order.
TEST(HostOptions, ReadsThePlayHarnessOptions) {
    Parsed defaults = Parse({});
    EXPECT_FALSE(defaults.options.fixedStep);
    // Kept apart from the seed's value, so that a run given the default seed on purpose can be
    // told from one given none.
    EXPECT_FALSE(defaults.options.seedGiven);
    EXPECT_EQ(defaults.options.seed, VokHostOptions::kDefaultSeed);
    EXPECT_FALSE(defaults.options.nullGraphics);
    EXPECT_EQ(defaults.options.tracePath, nullptr);

    // The seed is the largest value 32 unsigned bits can hold; reading it as a signed int would
    // fail. The launch words at the end must not disturb the options before them.
    Parsed play = Parse({"--fixed-step", "--seed", "4294967295", "--gfx", "null", "--trace=t.jsonl", "-mission", "m"});
    ASSERT_EQ(play.result, VokHostParse::Run) << play.error;
    EXPECT_TRUE(play.options.fixedStep);
    EXPECT_TRUE(play.options.seedGiven);
    EXPECT_EQ(play.options.seed, 4294967295u);
    EXPECT_TRUE(play.options.nullGraphics);
    EXPECT_STREQ(play.options.tracePath, "t.jsonl");
    EXPECT_FALSE(Parse({"--gfx", "null", "--gfx", "gl"}).options.nullGraphics) << "the last one holds";
    Parsed sound = Parse({"--sound", "null", "--sound-capture", "run/sound.wav"});
    ASSERT_EQ(sound.result, VokHostParse::Run) << sound.error;
    EXPECT_TRUE(sound.options.nullSound);
    EXPECT_STREQ(sound.options.soundCapturePath, "run/sound.wav");
    EXPECT_FALSE(Parse({"--sound", "null", "--sound", "openal"}).options.nullSound);
    // Fifteen characters is the longest name taken; one of sixteen is refused in the table below.
    EXPECT_STREQ(Parse({"--player-name", "FifteenLetters1"}).options.playerName, "FifteenLetters1");
    // The number before the first colon is the port and indexes the array, so the order in which
    // the files are given does not matter and a port left out stays null.
    Parsed voices = Parse({"--voice-input", "2:talk.wav", "--voice-input=0:c:/x.wav"});
    ASSERT_EQ(voices.result, VokHostParse::Run) << voices.error;
    EXPECT_STREQ(voices.options.voiceInputs[2], "talk.wav");
    EXPECT_STREQ(voices.options.voiceInputs[0], "c:/x.wav") << "the file is all after the first colon";
    EXPECT_EQ(voices.options.voiceInputs[1], nullptr);
    // 0 is a valid setting that turns voice off, so the absence of the option needs a value of its
    // own, -1.
    EXPECT_EQ(voices.options.voiceSetting, -1) << "not given: the game's own";
    EXPECT_EQ(Parse({"--voice-setting", "2"}).options.voiceSetting, 2);
    EXPECT_EQ(Parse({"--voice-setting=0"}).options.voiceSetting, 0);

    // Screenshots keep the order of the command line and are not sorted by frame: the one for
    // frame 250 stays first. Code that looks for the next one due must search the list.
    Parsed shots = Parse({"--frames", "300", "--screenshot", "250:late.png", "--screenshot", "10:early.png"});
    ASSERT_EQ(shots.result, VokHostParse::Run) << shots.error;
    ASSERT_EQ(shots.options.screenshotCount, 2u);
    EXPECT_EQ(shots.options.screenshots[0].frame, 250u);
    EXPECT_STREQ(shots.options.screenshots[1].path, "early.png");
    std::vector<std::string> many;
    // Seventeen is one more than fits. The frame and the file differ each time, because a file
    // named twice is refused with another message.
    for (int i = 1; i <= 17; ++i) many.push_back("--screenshot=" + std::to_string(i) + ":s" + std::to_string(i) + ".png");
    std::vector<const char*> words;
    // The pointers are taken in a second loop, once the list is complete. While it still grows,
    // the vector may move its strings and leave earlier pointers dangling.
    for (const std::string& word : many) words.push_back(word.c_str());
    EXPECT_EQ(Parse(words).error, "--screenshot is taken at most 16 times a run, not again as '17:s17.png'");
#if defined(KQ_DEBUG_TOOLS)
    // Neither --fixed-step nor a step setting is given here; the script alone turns it on.
    EXPECT_TRUE(Parse({"--input-script", "walk.txt"}).options.fixedStep) << "a pad script plays on the fixed step";
#endif
}

// The whole message is compared, so a change of wording in the parser must be made here too. A bad
// value is quoted as it was typed, which lets the user find it among many options.
TEST(HostOptions, RefusesBadOptionsWithALine) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // Numbers must be whole words in range: 12x fails on its last letter, and 99999999999 is too
    // large and is not cut down to fit. Limits are tried from just outside: seed 4294967296, port
    // 4, setting 3, picture 0. The check of frame 301 against --frames 300 has to wait until every
    // option is read, since the limit comes after the screenshot. A host option behind a launch
    // word is refused for its place before its name is looked at, so --fly after -server is not
    // reported as unknown.
    const Case cases[] = {
        {{"--frames"}, "option --frames needs a value"},
        {{"--frames", "0"}, "--frames needs a whole number of frames above 0, not '0'"},
        {{"--frames", "12x"}, "--frames needs a whole number of frames above 0, not '12x'"},
        {{"--frames", "99999999999"}, "--frames needs a whole number of frames above 0, not '99999999999'"},
        {{"--data="}, "option --data needs a value"},
        {{"--headless=yes"}, "option --headless takes no value"},
        {{"--fly"}, "unknown option --fly"},
        {{"--screenshot", "0:x.png"}, "--screenshot needs FRAME:FILE or FRAME.PICTURE:FILE above 0 (or splash:FILE), not '0:x.png'"},
        {{"--screenshot", "5:"}, "--screenshot needs FRAME:FILE or FRAME.PICTURE:FILE above 0 (or splash:FILE), not '5:'"},
        {{"--screenshot", "x.png"}, "--screenshot needs FRAME:FILE or FRAME.PICTURE:FILE above 0 (or splash:FILE), not 'x.png'"},
        {{"--screenshot", "5.0:x.png"}, "--screenshot needs FRAME:FILE or FRAME.PICTURE:FILE above 0 (or splash:FILE), not '5.0:x.png'"},
        {{"--screenshot", "5.:x.png"}, "--screenshot needs FRAME:FILE or FRAME.PICTURE:FILE above 0 (or splash:FILE), not '5.:x.png'"},
        {{"--screenshot", "splash.2:x.png"},
         "--screenshot needs FRAME:FILE or FRAME.PICTURE:FILE above 0 (or splash:FILE), not 'splash.2:x.png'"},
        {{"--screenshot", "5.2.1:x.png"}, "--screenshot needs FRAME:FILE or FRAME.PICTURE:FILE above 0 (or splash:FILE), not '5.2.1:x.png'"},
        {{"--screenshot", "301:x.png", "--frames", "300"}, "--screenshot frame 301 comes after the last frame (--frames 300)"},
        {{"--screenshot", "1:a.png", "--screenshot=60:a.png"},
         "--screenshot names the file of an earlier one again in '60:a.png'"},
        {{"--screenshot", "1:a.png", "--gfx", "null"}, "--screenshot needs a picture, and --gfx null draws none ('a.png')"},
        {{"--gfx", "vulkan"}, "--gfx takes gl or null, not 'vulkan'"},
        {{"--sound", "loud"}, "--sound takes openal or null, not 'loud'"},
        {{"--sound-capture"}, "option --sound-capture needs a value"},
        {{"--voice-input", "4:a.wav"}, "--voice-input needs PORT:FILE with a port from 0 to 3, not '4:a.wav'"},
        {{"--voice-input", "a.wav"}, "--voice-input needs PORT:FILE with a port from 0 to 3, not 'a.wav'"},
        {{"--voice-input", "1:"}, "--voice-input needs PORT:FILE with a port from 0 to 3, not '1:'"},
        {{"--voice-input", "1:a.wav", "--voice-input", "1:b.wav"},
         "--voice-input gives its port a second microphone in '1:b.wav'"},
        {{"--voice-setting", "3"}, "--voice-setting needs 0 (no voice), 1 (voice) or 2 (out of play silenced), not '3'"},
        {{"--voice-setting", "-1"}, "--voice-setting needs 0 (no voice), 1 (voice) or 2 (out of play silenced), not '-1'"},
        {{"--voice-setting", "on"}, "--voice-setting needs 0 (no voice), 1 (voice) or 2 (out of play silenced), not 'on'"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295, not '-1'"},
        {{"--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295, not '4294967296'"},
        {{"--seed", "7s"}, "--seed needs a whole number from 0 to 4294967295, not '7s'"},
        {{"--trace"}, "option --trace needs a value"},
        {{"--fixed-step=1"}, "option --fixed-step takes no value"},
        {{"--version=2"}, "option --version takes no value"},
        {{"--tv-mode", "4k"}, "--tv-mode takes 480p, 720p or 1080i, not '4k'"},
        {{"--player-name", "Sergeant Hale"}, "--player-name needs 1 to 15 visible characters without spaces, not 'Sergeant Hale'"},
        {{"--player-name", "SixteenLettersXY"}, "--player-name needs 1 to 15 visible characters without spaces, not 'SixteenLettersXY'"},
        {{"--player-name="}, "option --player-name needs a value"},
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
        {{"--save-space", "0"}, "--save-space needs a size in bytes from 1 to 1099511627776, not '0'"},
        {{"--save-space", "-5"}, "--save-space needs a size in bytes from 1 to 1099511627776, not '-5'"},
        {{"--save-space", "1099511627777"},
         "--save-space needs a size in bytes from 1 to 1099511627776, not '1099511627777'"},
        {{"--save-space", "64k"}, "--save-space needs a size in bytes from 1 to 1099511627776, not '64k'"},
#endif
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        // The expected message is printed on failure to tell which row it was, as the rows have no
        // names.
        EXPECT_EQ(p.result, VokHostParse::Error) << c.error;
        EXPECT_EQ(p.error, c.error);
    }
}

// Words are joined again with single blanks, and the quotes keep a word with a blank in one piece
// when the line is split later.
TEST(HostOptions, TheRestIsTheLaunchLine) {
    Parsed p = Parse({"--headless", "-mission", "m1.mis", "-toe", "Toe File.toe"});
    ASSERT_EQ(p.result, VokHostParse::Run);
    EXPECT_TRUE(p.options.headless);
    EXPECT_TRUE(p.options.hasLaunchLine);
    EXPECT_STREQ(p.options.launchLine, "-mission m1.mis -toe \"Toe File.toe\"") << "words with blanks are quoted";

    // The two dashes are a separator and do not appear in the launch line themselves.
    Parsed dashes = Parse({"--", "--headless", "-server"});
    EXPECT_FALSE(dashes.options.headless) << "after -- everything is launch line";
    EXPECT_STREQ(dashes.options.launchLine, "--headless -server");
    // The same --frames that is refused straight after a launch word passes here, because -- has
    // already ended the host options. The limit stays 5, and the second --frames is plain text in
    // the launch line.
    Parsed late = Parse({"--frames", "5", "--", "-server", "--frames", "60"});
    ASSERT_EQ(late.result, VokHostParse::Run) << late.error;
    EXPECT_EQ(late.options.frameLimit, 5);
    EXPECT_STREQ(late.options.launchLine, "-server --frames 60");

    // Like the launch file, the line keeps at most 254 characters.
    const std::string longWord(300, 'w');
    Parsed cut = Parse({"-playername", longWord.c_str()});
    // "-playername " takes 12 of the 254 characters, which leaves 242 of the 300 letters. An
    // overlong line is cut without an error.
    EXPECT_EQ(std::string(cut.options.launchLine), "-playername " + std::string(254 - 12, 'w'));
}

// --data must name a directory with the game's data; the refusal says which case it is.
TEST(HostOptions, TheDataDirectoryMustHoldGameData) {
    namespace fs = std::filesystem;
    using tavrin::test::UseTemporaryDrives;
    // The drives are moved to a temporary place before anything is written, and the directories
    // for the cases are made below it.
    const std::string root = UseTemporaryDrives() + "/host-data";
    // One directory for each outcome: empty stays without files, campaign and glob get one data
    // file each, and missing is deliberately not created.
    fs::create_directories(root + "/empty");
    fs::create_directories(root + "/campaign");
    fs::create_directories(root + "/glob");
    // Either file is enough to make a directory usable. The stream is a temporary that closes at
    // the end of the statement, so the file is complete on disk before the options are applied.
    std::ofstream(root + "/campaign/campaign.xml") << "<Campaign/>\n";
    std::ofstream(root + "/glob/vokdata.glb") << "glob";
    std::ofstream(root + "/file") << "not a directory";
    // Read after the switch to temporary drives, so what is put back at the end is the temporary
    // root and not the one from before the test.
    const std::string previous = plat::GetDriveRoot('d');

    struct Case {
        std::string directory;
        bool usable;
        const char* says;  // part of the line on standard error
    };
    // The root differs from run to run, so the texts begin at the last part of the path. The
    // closing quote in them shows that the message names the full directory and nothing after it.
    const Case cases[] = {
        {root + "/campaign", true, ""},
        {root + "/glob", true, ""},
        {root + "/missing", false, "/missing' does not exist"},
        {root + "/file", false, "/file' is not a directory"},
        {root + "/empty", false, "/empty' holds no game data (neither campaign.xml nor vokdata.glb)"},
    };
    for (const Case& c : cases) {
        VokHostOptions options;
        // The pointer leads into the table's own string, which outlives the options made in this
        // pass.
        options.dataDirectory = c.directory.c_str();
        // Capture begins just before the call and ends just after it, so the text holds what the
        // call wrote and no test failure output is swallowed.
        testing::internal::CaptureStderr();
        const bool usable = VokApplyHostOptions(options);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(usable, c.usable) << c.directory;
        if (c.usable) {
            // Success must be silent: a usable directory writes nothing to standard error.
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
        }
    }
    // Drive d belongs to the whole process; without this, later tests could go on reading from one
    // of the directories made here.
    plat::SetDriveRoot('d', previous.c_str());
}

}  // namespace
