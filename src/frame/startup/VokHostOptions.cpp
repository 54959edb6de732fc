/*
 * Turns the program's command line into a VokHostOptions record and then carries that record out
 * on the platform layer. Parsing looks each long option up in one table, whose row says whether a
 * value belongs to it and which small function checks and stores it; the words left over are
 * joined into the launch line. Applying the record maps drive letters, tests the directories and
 * the pad script and sets the network addresses. The run directory is locked after that, since the
 * lock takes the directory that applying has chosen. One stored record serves the rest of the
 * program through a getter and a setter.
 */
#include "frame/startup/VokHostOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/text/KQNamedTable.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelFileSystem.h"
#include "platform/kernel/KernelNetStack.h"
#include "platform/kernel/KernelRunLock.h"
#include "platform/online/OnlineService.h"

namespace {

// Parsing fills the caller's record, not this one; its contents change only through
// VokSetHostOptions.
VokHostOptions gHostOptions;

// Files of which a data directory holds at least one: the campaign list or the data glob.
constexpr const char* kGameDataFiles[] = {"d:\\campaign.xml", "d:\\vokdata.glb"};

// Returns false in each case, so a reader can end with "ReadNumber(...) || Fail(...)" and pass the
// failure on in one expression. The format must hold exactly one %s, which takes what. A null or
// zero-sized error buffer drops the message but still reports the failure; a long message is cut
// to the buffer.
bool Fail(char* error, std::size_t errorSize, const char* format, const char* what) {
    if (error && errorSize) std::snprintf(error, errorSize, format, what);
    return false;
}

// A whole decimal number in [low, high].
bool ReadNumber(const char* text, long low, long high, std::int32_t& value) {
    // An empty text has to be refused here: strtol would give 0 and leave end on the terminator,
    // which the test below would take for a valid 0.
    if (!text || !*text) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Text left after the digits fails the whole number: "60x" stops at the x and is refused. The
    // range is tested while the number is still a long, so the callers' bounds, none above
    // 0x7FFFFFFF, make the cast below exact. On failure value keeps what it held.
    if (errno != 0 || *end != '\0' || n < low || n > high) return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

// Appends one launch-line word, quoted when it holds blanks, cutting the line at 254
// characters as the launch file's reader does.
void AppendWord(VokHostOptions& options, const char* word, std::size_t& length) {
    // The words -mission and "my map.xml" become the line -mission "my map.xml", so the blank
    // inside the name does not split it. Quotation marks already inside a word are copied as they
    // are.
    const bool quote = std::strpbrk(word, " \t") != nullptr;
    auto put = [&](char c) {
        // The + 1 keeps the last place free for the terminator. Once the line is full, further
        // characters are dropped without an error, and that can include a closing quotation mark.
        if (length + 1 < VokHostOptions::kLaunchLineSize) options.launchLine[length++] = c;
    };
    // A length of 0 marks the first word. The caller keeps length from word to word, so that each
    // call goes on where the last one ended.
    if (length > 0) put(' ');
    if (quote) put('"');
    for (const char* p = word; *p; ++p) put(*p);
    if (quote) put('"');
    options.launchLine[length] = '\0';
}

// The data directory exists and holds the game's data: the campaign list or the data
// glob that every start loads. Otherwise a line on standard error says what is wrong.
bool HoldsGameData(const char* directory) {
    // Looks through the d: drive, so the caller must have mapped that drive to the directory
    // first. The directory argument serves the messages alone.
    plat::FileAttributes attributes;
    if (!plat::GetFileAttributes("d:\\", &attributes)) {
        std::fprintf(stderr, "tavrin: data directory '%s' does not exist\n", directory);
        return false;
    }
    if (!(attributes.attributes & plat::kFileAttribute_Directory)) {
        std::fprintf(stderr, "tavrin: data directory '%s' is not a directory\n", directory);
        return false;
    }
    // One of the two files is enough; attributes is reused as scratch space and its new contents
    // are not read.
    for (const char* file : kGameDataFiles)
        if (plat::GetFileAttributes(file, &attributes)) return true;
    std::fprintf(stderr, "tavrin: '%s' holds no game data (neither campaign.xml nor vokdata.glb); "
                 "--data names the game's data directory, such as data/ of the source tree\n", directory);
    return false;
}

// ---- the host options: what each takes and what it sets

enum class Takes { Nothing, Value, Unavailable };
// Sets the option from its value (null for a switch); false after writing the error.
using Apply = bool (*)(VokHostOptions& options, const char* value, char* error, std::size_t errorSize);
// One row's behaviour: takes is checked by the parser before apply runs, so an apply function of a
// Value row receives a text that is neither null nor empty, and one of a Nothing row receives
// null.
struct HostOption {
    Takes takes;
    Apply apply;
};

// The member is a template argument, which gives each switch its own plain function that fits in
// the constant table. There is no way to turn a switch off again: naming it twice is the same as
// naming it once.
template <bool VokHostOptions::*kSwitch>
bool SetSwitch(VokHostOptions& options, const char*, char*, std::size_t) {
    options.*kSwitch = true;
    return true;
}

// Stores the pointer and copies nothing. The text lies in the argument array, which must therefore
// outlive the record and its copies. When the option is given twice, the later value replaces the
// earlier one.
template <const char* VokHostOptions::*kText>
bool SetText(VokHostOptions& options, const char* text, char*, std::size_t) {
    options.*kText = text;
    return true;
}

// Sets bit 0 of the video flags and leaves the other bits, so it combines with --tv-mode in either
// order.
bool SetWidescreen(VokHostOptions& options, const char*, char*, std::size_t) {
    options.videoFlags |= 1u;
    return true;
}

// The lower bound of 1 keeps 0 out, because a frameLimit that is not above 0 counts as no limit
// when the screenshots are checked.
bool ReadFrames(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    return ReadNumber(text, 1, 0x7FFFFFFF, options.frameLimit) ||
           Fail(error, errorSize, "--frames needs a whole number of frames above 0, not '%s'", text);
}

// Unlike the data server's port, 0 is accepted here and asks for any free port.
bool ReadRemoteConsole(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    return ReadNumber(text, 0, 65535, options.remoteConsolePort) ||
           Fail(error, errorSize, "--remote-console needs a port from 0 to 65535, not '%s'", text);
}

bool ReadDataServer(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    return ReadNumber(text, 1, 65535, options.dataServerPort) ||
           Fail(error, errorSize, "--data-server needs a port from 1 to 65535, not '%s'", text);
}

// Adds one request to the screenshots array. All tests come before the write at the end, so a
// refused value leaves the list as it was. Whether the frame lies within the run is checked after
// the whole command line is read, since --frames may come later.
bool ReadScreenshot(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    // The first colon divides the value, so the file name may hold further colons. Without a colon
    // the part before it stays empty and is refused below.
    const char* colon = std::strchr(text, ':');
    std::int32_t frame = 0, picture = 1;
    // FRAME or FRAME.PICTURE: a frame that draws several pictures (the loading screen draws
    // one for each step of the load) is written at the picture asked for, 1 the first.
    const std::string when = colon ? std::string(text, colon) : std::string();
    // For "12.3:load.png" the part before the colon is "12.3" and the dot is at 2, giving frame 12
    // and picture 3. "12:load.png" has no dot and keeps picture 1. "1.2.3" fails, because "2.3" is
    // not a whole number.
    const std::size_t dot = when.find('.');
    // "splash" is the start-up picture, drawn before the first frame (kept as frame 0).
    const bool splash = when == "splash";
    // splash skips both number readers, so frame keeps its starting value 0, which a typed frame
    // number cannot have because its lower bound is 1.
    const bool read = splash ? true
                      : dot == std::string::npos
                          ? ReadNumber(when.c_str(), 1, 0x7FFFFFFF, frame)
                          : ReadNumber(when.substr(0, dot).c_str(), 1, 0x7FFFFFFF, frame) &&
                                ReadNumber(when.substr(dot + 1).c_str(), 1, 0xFFFF, picture);
    if (!colon || !colon[1] || !read) {
        return Fail(error, errorSize,
                    "--screenshot needs FRAME:FILE or FRAME.PICTURE:FILE above 0 (or splash:FILE), not '%s'", text);
    }
    // Must come before the array is written, as screenshotCount is also the index of the next free
    // entry.
    if (options.screenshotCount == VokHostOptions::kMaxScreenshots) {
        return Fail(error, errorSize, "--screenshot is taken at most 16 times a run, not again as '%s'", text);
    }
    const char* path = colon + 1;
    for (std::size_t i = 0; i < options.screenshotCount; ++i) {
        // Two pictures in one file: the later one would silently take the earlier one's place.
        if (std::strcmp(options.screenshots[i].path, path) == 0)
            return Fail(error, errorSize, "--screenshot names the file of an earlier one again in '%s'", text);
    }
    // The values are given in the order frame, path, picture. The path points into the argument
    // text, like the other stored texts.
    options.screenshots[options.screenshotCount++] = {static_cast<std::uint32_t>(frame), path,
                                                      static_cast<std::uint32_t>(picture)};
    return true;
}

// "2:talk.wav" stores the pointer to "talk.wav" in entry 2. The range 0 to 3 passed to ReadNumber
// is also what keeps the array index in bounds.
bool ReadVoiceInput(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    const char* colon = std::strchr(text, ':');
    std::int32_t port = 0;
    if (!colon || !colon[1] || !ReadNumber(std::string(text, colon).c_str(), 0, 3, port)) {
        return Fail(error, errorSize, "--voice-input needs PORT:FILE with a port from 0 to 3, not '%s'", text);
    }
    // A null entry means the port has no microphone yet. A second file for the same port is an
    // error here, whereas most other options let the later value win.
    if (options.voiceInputs[port]) {
        return Fail(error, errorSize, "--voice-input gives its port a second microphone in '%s'", text);
    }
    options.voiceInputs[port] = colon + 1;
    return true;
}

// The upper bound comes from the header constant, but the meanings are spelled out in the message;
// a new setting needs both changed.
bool ReadVoiceSetting(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    return ReadNumber(text, 0, VokHostOptions::kMaxVoiceSetting, options.voiceSetting) ||
           Fail(error, errorSize, "--voice-setting needs 0 (no voice), 1 (voice) or 2 (out of play silenced), not '%s'",
                text);
}

// Reads in a type wider than 32 bits so that 4294967296 is seen as too large instead of wrapping
// to 0. ReadNumber is no help here, as its result is a signed 32-bit value.
bool ReadSeed(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    // The sign is looked at separately because strtoull accepts a minus sign and returns the value
    // negated in the unsigned type. A text without digits leaves end at its start, so *end is its
    // first character and the text is refused.
    if (errno != 0 || *end != '\0' || *text == '-' || *text == '+' || n > 0xFFFFFFFFull) {
        return Fail(error, errorSize, "--seed needs a whole number from 0 to 4294967295, not '%s'", text);
    }
    options.seed = static_cast<std::uint32_t>(n);
    // 0 is a valid seed, so the number alone cannot tell a given seed from none; this flag does.
    options.seedGiven = true;
    return true;
}

// The size needs 64 bits: the largest one allowed, 1099511627776, is 2 to the power 40. 0 is
// refused because VokApplyHostOptions reads 0 as no limit asked for.
bool ReadSaveSpace(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || *text == '-' || *text == '+' || n < 1 ||
        n > VokHostOptions::kMaxSaveSpace) {
        return Fail(error, errorSize, "--save-space needs a size in bytes from 1 to 1099511627776, not '%s'", text);
    }
    options.saveSpace = n;
    return true;
}

// Stricter than ReadNumber, which would take a leading plus sign: "+1000" is refused here. The
// upper bound also makes the cast to a signed 32-bit value exact.
bool ReadNetPort(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    errno = 0;
    char* end = nullptr;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || *text == '-' || *text == '+' || n < 1 || n > 65535) {
        return Fail(error, errorSize, "--net-port needs a port from 1 to 65535, not '%s'", text);
    }
    options.netPort = static_cast<std::int32_t>(n);
    return true;
}

// The length is checked first, and the loop then stops at the first character that fails. Bytes
// above 0x7F are refused whether char is signed or not: as negative values they fail the first
// comparison, as positive ones the second.
bool ReadPlayerName(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    const std::size_t length = std::strlen(text);
    bool visible = length >= 1 && length <= VokHostOptions::kMaxPlayerNameLength;
    for (const char* c = text; visible && *c; ++c) visible = *c > ' ' && *c < 0x7F;
    if (!visible)
        return Fail(error, errorSize, "--player-name needs 1 to 15 visible characters without spaces, not '%s'", text);
    options.playerName = text;
    return true;
}

// The names are compared exactly, so "GL" is refused. The gl branch is needed although it sets
// false, because it lets a later --gfx gl undo an earlier --gfx null.
bool ReadGraphics(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    if (std::strcmp(text, "null") == 0) {
        options.nullGraphics = true;
    } else if (std::strcmp(text, "gl") == 0) {
        options.nullGraphics = false;
    } else {
        return Fail(error, errorSize, "--gfx takes gl or null, not '%s'", text);
    }
    return true;
}

// As with --gfx, the last of several --sound options counts, and naming openal puts an earlier
// null back.
bool ReadSound(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    if (std::strcmp(text, "null") == 0) {
        options.nullSound = true;
    } else if (std::strcmp(text, "openal") == 0) {
        options.nullSound = false;
    } else {
        return Fail(error, errorSize, "--sound takes openal or null, not '%s'", text);
    }
    return true;
}

// An unknown word is an error and leaves the setting as it was.
bool ReadLiveLogon(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    if (std::strcmp(text, "silent") == 0) {
        options.liveLogon = VokHostOptions::LiveLogon::kSilent;
    } else if (std::strcmp(text, "page") == 0) {
        options.liveLogon = VokHostOptions::LiveLogon::kPage;
    } else {
        return Fail(error, errorSize, "--live-logon takes silent or page, not '%s'", text);
    }
    return true;
}

// Each mode adds its bit to the flags, so repeated options gather several modes: 720p and 1080i
// give 2 | 4 = 6, and --widescreen makes it 7.
bool ReadTvMode(VokHostOptions& options, const char* text, char* error, std::size_t errorSize) {
    static constexpr KQNamed<std::uint32_t> kModes[] = {{"720p", 2u}, {"1080i", 4u}, {"480p", 8u}};
    const KQNamed<std::uint32_t>* mode = KQFindNamed(kModes, std::string(text));
    if (!mode) return Fail(error, errorSize, "--tv-mode takes 480p, 720p or 1080i, not '%s'", text);
    options.videoFlags |= mode->read;
    return true;
}

// The debugging options take their value in the builds with the debugging tools only.
#if defined(KQ_DEBUG_TOOLS)
constexpr Takes kDebugValue = Takes::Value;
// Switches need a constant of their own: marked Value, a switch would swallow the next argument as
// its text.
constexpr Takes kDebugSwitch = Takes::Nothing;
#else
// The rows stay in the table in a build without the tools, so these options are answered with "not
// available in this build" and not with "unknown option".
constexpr Takes kDebugValue = Takes::Unavailable;
constexpr Takes kDebugSwitch = Takes::Unavailable;
#endif

using O = VokHostOptions;
// Names stand without their dashes, as the parser looks them up. A new option needs a row here
// and, separately, its lines in VokPrintHostUsage, since the help text is not made from this
// table.
constexpr KQNamed<HostOption> kHostOptions[] = {
    {"help", {Takes::Nothing, SetSwitch<&O::help>}},
    {"version", {Takes::Nothing, SetSwitch<&O::version>}},
    {"verbose", {Takes::Nothing, SetSwitch<&O::verbose>}},
    {"headless", {Takes::Nothing, SetSwitch<&O::headless>}},
    {"data", {Takes::Value, SetText<&O::dataDirectory>}},
    {"userdata", {Takes::Value, SetText<&O::userDataDirectory>}},
    {"run-dir", {Takes::Value, SetText<&O::runDirectory>}},
    {"frames", {Takes::Value, ReadFrames}},
    {"remote-console", {kDebugValue, ReadRemoteConsole}},
    {"data-server", {kDebugValue, ReadDataServer}},
    {"screenshot", {Takes::Value, ReadScreenshot}},
    {"show-stats", {Takes::Nothing, SetSwitch<&O::showStatistics>}},
    {"widescreen", {Takes::Nothing, SetWidescreen}},
    {"tv-mode", {Takes::Value, ReadTvMode}},
    {"demo-launcher", {Takes::Value, SetText<&O::demoLauncher>}},
    {"launch-data", {Takes::Value, SetText<&O::launchDataFile>}},
    {"fail-init", {kDebugValue, SetText<&O::failInitialization>}},
    {"input-script", {kDebugValue, SetText<&O::inputScript>}},
    {"save-space", {kDebugValue, ReadSaveSpace}},
    {"fixed-step", {Takes::Nothing, SetSwitch<&O::fixedStep>}},
    {"seed", {Takes::Value, ReadSeed}},
    {"gfx", {Takes::Value, ReadGraphics}},
    {"trace", {Takes::Value, SetText<&O::tracePath>}},
    {"sound", {Takes::Value, ReadSound}},
    {"sound-capture", {Takes::Value, SetText<&O::soundCapturePath>}},
    {"voice-input", {Takes::Value, ReadVoiceInput}},
    {"voice-setting", {Takes::Value, ReadVoiceSetting}},
    {"net-bind", {Takes::Value, SetText<&O::netBindHost>}},
    {"net-port", {Takes::Value, ReadNetPort}},
    {"net-diagnostics", {kDebugSwitch, SetSwitch<&O::netDiagnostics>}},
    {"live-service", {Takes::Value, SetText<&O::liveService>}},
    {"live-logon", {kDebugValue, ReadLiveLogon}},
    {"player-name", {Takes::Value, ReadPlayerName}},
};

}  // namespace

// Returns Error at the first thing it refuses, with the message in error; options then holds
// whatever was read up to that point and should not be applied. On success the launch line is
// complete as well. Nothing outside options and error is changed, so a caller can parse without
// touching drives or files.
VokHostParse VokParseHostOptions(int argc, const char* const* argv, VokHostOptions& options, char* error,
                                 std::size_t errorSize) {
    // Clears what an earlier parse left, so that switches and screenshots do not add up between
    // calls.
    options = VokHostOptions();
    if (error && errorSize) error[0] = '\0';
    // Argument 0 is the program's name. The same i runs on through the later steps: after the loop
    // it is the index of the first launch word, or argc when there is none.
    int i = 1;
    bool separated = false;  // "--" ended the host options
    for (; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            // Steps over the "--" itself, so that it does not land in the launch line.
            ++i;
            separated = true;
            break;
        }
        if (std::strcmp(arg, "-h") == 0) {  // the usual short form of --help
            options.help = true;
            continue;
        }
        // Launch options have a single dash, so "-server" ends the host options here, as does a
        // word without a dash. i is left on that word.
        if (std::strncmp(arg, "--", 2) != 0) break;  // the launch line starts here

        // "--name value" or "--name=value".
        std::string name(arg + 2);
        // The value points into the argument itself and not into name, which is gone at the end of
        // this round while the record keeps the pointer.
        const char* value = nullptr;
        bool inlineValue = false;
        // Splits at the first equals sign: "--trace=a=b.txt" gives the name trace and the value
        // "a=b.txt".
        if (std::size_t eq = name.find('='); eq != std::string::npos) {
            value = arg + 2 + eq + 1;
            name.resize(eq);
            inlineValue = true;
        }
        // Moves i on when the value is the next argument, so that the loop does not read it again
        // as an option. The next argument is taken whatever it looks like, even with leading
        // dashes.
        auto takeValue = [&]() -> const char* {
            if (inlineValue) return value;
            if (i + 1 < argc) return argv[++i];
            return nullptr;
        };
        auto needValue = [&](const char*& slot) -> bool {
            slot = takeValue();
            // An empty value counts as missing, whether it was written as "--data=" or as an empty
            // argument. The readers rely on this and do not test for null.
            if (!slot || !*slot) return Fail(error, errorSize, "option --%s needs a value", name.c_str());
            return true;
        };
        auto noValue = [&]() -> bool {
            // Refuses "--headless=0", which would otherwise switch headless on, because SetSwitch
            // does not look at a value.
            if (inlineValue) return Fail(error, errorSize, "option --%s takes no value", name.c_str());
            return true;
        };

        const KQNamed<HostOption>* option = KQFindNamed(kHostOptions, name);
        if (!option) {
            Fail(error, errorSize, "unknown option --%s", name.c_str());
            return VokHostParse::Error;
        }
        const char* text = nullptr;
        // Settles the value before apply runs; text stays null for a switch.
        switch (option->read.takes) {
            case Takes::Nothing:
                if (!noValue()) return VokHostParse::Error;
                break;
            case Takes::Value:
                if (!needValue(text)) return VokHostParse::Error;
                break;
            case Takes::Unavailable:
                Fail(error, errorSize, "option --%s is not available in this build", name.c_str());
                return VokHostParse::Error;
        }
        if (!option->read.apply(options, text, error, errorSize)) return VokHostParse::Error;
    }

    // A host option after the launch words would otherwise become a launch word that
    // nothing reads ("-server --frames 60" running without a frame limit): refuse it,
    // unless "--" said that everything after it is launch line.
    if (!separated) {
        // For "-server --frames 60" i stands on -server, and the word after it is refused. A bare
        // "--" among the launch words passes, because it has nothing after its dashes.
        for (int j = i; j < argc; ++j) {
            if (std::strncmp(argv[j], "--", 2) == 0 && argv[j][2] != '\0') {
                if (error && errorSize)
                    std::snprintf(error, errorSize, "option %s follows the launch option %s: host options come first",
                                  argv[j], argv[i]);
                return VokHostParse::Error;
            }
        }
    }

    // A screenshot of a frame the run never reaches would be missed without a word, and
    // a device that draws nothing has no picture to give.
    for (std::size_t n = 0; n < options.screenshotCount; ++n) {
        const VokHostOptions::Screenshot& shot = options.screenshots[n];
        // Done after the loop, so the order of the two options does not matter. With --frames 60,
        // frame 60 passes and frame 61 is refused. The splash picture is frame 0 and passes any
        // limit.
        if (options.frameLimit > 0 && shot.frame > static_cast<std::uint32_t>(options.frameLimit)) {
            if (error && errorSize)
                std::snprintf(error, errorSize, "--screenshot frame %u comes after the last frame (--frames %d)",
                              shot.frame, static_cast<int>(options.frameLimit));
            return VokHostParse::Error;
        }
        if (options.nullGraphics) {
            Fail(error, errorSize, "--screenshot needs a picture, and --gfx null draws none ('%s')", shot.path);
            return VokHostParse::Error;
        }
    }
    // A pad script plays frame by frame: its run keeps the fixed step.
    if (options.inputScript) options.fixedStep = true;

    // Joins the remaining words into one line, with length carrying the end of the text between
    // the calls.
    std::size_t length = 0;
    for (; i < argc; ++i) {
        // Set only when a launch word exists: a command line that ends in "--" leaves it as it
        // was.
        options.hasLaunchLine = true;
        AppendWord(options, argv[i], length);
    }
    // Help goes before version when both are given. Neither hides a mistake, since the checks
    // above have already returned Error for one.
    return options.help ? VokHostParse::Help : options.version ? VokHostParse::Version : VokHostParse::Run;
}

// Works from top to bottom and stops at the first failure, after a line on standard error. Steps
// already taken are not undone, so false should end the start. Settings that are absent are
// skipped, which leaves the platform's own default in place, and the data check then does not run
// either.
bool VokApplyHostOptions(const VokHostOptions& options) {
    auto refuse = [](const char* what, const char* directory) {
        std::fprintf(stderr, "tavrin: cannot use %s directory '%s'\n", what, directory);
        return false;
    };
    if (options.dataDirectory) {
        // The drive has to be mapped before HoldsGameData looks at d:.
        if (!plat::SetDriveRoot('d', options.dataDirectory)) return refuse("data", options.dataDirectory);
        if (!HoldsGameData(options.dataDirectory)) return false;
    }
    if (options.runDirectory) {
        const std::string run(options.runDirectory);
        if (!plat::SetRunDirectory(run.c_str())) return refuse("run", options.runDirectory);
        // With --run-dir out, t: becomes out/packages and z: becomes out/scratch.
        if (!plat::SetDriveRoot('t', (run + "/packages").c_str()) || !plat::SetDriveRoot('z', (run + "/scratch").c_str()))
            return refuse("run", options.runDirectory);
        // The userdata folder of the run directory is used for u: only when --userdata is absent;
        // a directory named there is mapped below.
        if (!options.userDataDirectory && !plat::SetDriveRoot('u', (run + "/userdata").c_str()))
            return refuse("run", options.runDirectory);
    }
    if (options.userDataDirectory) {
        if (!plat::SetDriveRoot('u', options.userDataDirectory)) return refuse("user-data", options.userDataDirectory);
    }
    // A pad script that cannot be read would leave the run without its input, played to
    // the end as if it had none: a mistyped path is refused before anything starts.
    if (options.inputScript) {
        // fopen need not set errno when it fails, so it is cleared first, and a 0 afterwards
        // selects the general wording instead of an old, unrelated error.
        errno = 0;
        std::FILE* script = std::fopen(options.inputScript, "rb");
        if (!script) {
            // Kept at once, because later library calls may change errno.
            const int reason = errno;
            std::fprintf(stderr, "tavrin: cannot read the input script '%s': %s\n", options.inputScript,
                         reason ? std::strerror(reason) : "it cannot be opened");
            return false;
        }
        // Opening was only the test; nothing is read from the script here.
        std::fclose(script);
    }
    // The limit belongs to the u: drive, wherever the steps above have mapped it.
    if (options.saveSpace) plat::SetDriveSpaceLimit('u', options.saveSpace);
    if (options.netBindHost && !plat::SetNetBindHost(options.netBindHost)) {
        std::fprintf(stderr, "tavrin: --net-bind needs an IPv4 address such as 127.0.0.1, not '%s'\n",
                     options.netBindHost);
        return false;
    }
    if (options.liveService && !plat::OnlineSetServiceAddress(options.liveService)) {
        std::fprintf(stderr, "tavrin: --live-service needs ADDRESS:PORT such as 127.0.0.1:3074, not '%s'\n",
                     options.liveService);
        return false;
    }
    errno = 0;
    // Runs without --run-dir too, on the platform's current run directory, so a default that
    // cannot be made is also found here and not at the first log file.
    if (!plat::MakeHostDirectories(plat::GetRunDirectory())) {
        const int reason = errno;
        std::fprintf(stderr, "tavrin: cannot write to the run directory '%s': %s\n", plat::GetRunDirectory(),
                     reason ? std::strerror(reason) : "it is not a directory");
        return false;
    }
    return true;
}

// Call it after VokApplyHostOptions: it asks the platform for the run directory, and before that
// call --run-dir has not taken effect. True means this process now holds the lock; in the other
// cases the reason is on standard error and the program should not go on to write there.
bool VokTakeRunDirectory() {
    const char* run = plat::GetRunDirectory();
    const plat::RunLockResult lock = plat::LockRunDirectory(run);
    switch (lock.state) {
        case plat::RunLock::kTaken:
            return true;
        case plat::RunLock::kNotWritable:
            std::fprintf(stderr, "tavrin: cannot write to the run directory '%s': %s\n", run,
                         std::strerror(lock.systemError));
            return false;
        case plat::RunLock::kInUse:
            // A holder above 0 is a process number that can be named. Otherwise the holder is
            // unknown, and the message leaves the number out.
            if (lock.holder > 0) {
                std::fprintf(stderr,
                             "tavrin: the run directory '%s' is in use by process %ld (%s/%s); let it end or give "
                             "another --run-dir\n",
                             run, lock.holder, run, plat::kRunLockFileName);
            } else {
                std::fprintf(stderr, "tavrin: the run directory '%s' is in use by another process (%s/%s); let it "
                             "end or give another --run-dir\n", run, run, plat::kRunLockFileName);
            }
            return false;
    }
    // Reached only for a state that none of the cases names; it counts as not locked.
    return false;
}

// The whole text is one format string with a single %s for the program's name, so a percent sign
// added to the help must be written twice. The lines between #if and #endif appear only in builds
// with the debugging tools. A null program prints as tavrin.
void VokPrintHostUsage(std::FILE* out, const char* program) {
    std::fprintf(out,
                 "usage: %s [options] [--] [launch options...]\n"
                 "\n"
                 "Options:\n"
                 "  --data DIR            game data, the d:\\ drive (default: data)\n"
                 "  --userdata DIR        saved games and profiles, the u:\\ drive (default: RUN/userdata)\n"
                 "  --run-dir DIR         logs (KV2.log, memory.log, ...), with RUN/packages (t:\\) and\n"
                 "                        RUN/scratch (z:\\) (default: run)\n"
                 "  --frames N            quit cleanly after N frames\n"
                 "  --headless            no window, no display and no controllers (frames are drawn\n"
                 "                        off screen)\n"
                 "  --screenshot N:FILE   write frame N as a PNG to FILE (up to 16 times a run);\n"
                 "                        N.K: the frame's picture K (a load draws one a step);\n"
                 "                        splash: the start-up picture before the first frame\n"
                 "  --show-stats          show the frame statistics text from the first frame\n"
                 "  --widescreen          the TV is wide screen; with --tv-mode the back buffer grows\n"
                 "  --tv-mode MODE        the HD mode the TV takes: 480p, 720p or 1080i\n"
                 "  --demo-launcher PATH  program to start when a demo launcher's idle time-out expires\n"
                 "  --net-bind ADDRESS    the IPv4 address this console calls its own on the network\n"
                 "                        (default: the first interface that is up, loopback excluded)\n"
                 "  --net-port PORT       the game's UDP port (default 1000, which needs a privileged\n"
                 "                        process)\n"
                 "  --live-service ADDRESS:PORT\n"
                 "                        the Live service (services/live, tavrin-live) to sign in to;\n"
                 "                        without it the game runs without Live\n"
                 "  --live-logon silent|page\n"
                 "                        once Live has started, sign the stored accounts that name a\n"
                 "                        port in (silent) or open the sign-in page for pad 0 (page)\n"
                 "  --player-name NAME    the name this console's players go by where no profile gives\n"
                 "                        one (1 to 15 visible characters; default defPlaya)\n"
                 "  --launch-data FILE    launch data handed over by a demo launcher\n"
#if defined(KQ_DEBUG_TOOLS)
                 "  --remote-console PORT remote console \"KQCMD\" on 127.0.0.1:PORT (0: any free port)\n"
                 "  --data-server PORT    find files through the development data server on 127.0.0.1:PORT\n"
                 "  --fail-init NAME      make one manager's initialisation fail (start-up tests),\n"
                 "                        NAME as in the log, e.g. AI_MGR\n"
                 "  --input-script FILE   play FILE's pad changes as the pad in port 0, frame by frame,\n"
                 "                        in place of the controllers (see data/input/)\n"
                 "  --save-space BYTES    the saved-games drive (u:\\) looks BYTES large, its files\n"
                 "                        using that space (the game's questions of a full drive)\n"
                 "  --net-diagnostics     a game this console hosts also takes a diagnostics tool on\n"
                 "                        this machine (its game port, logical port 249)\n"
#endif
                 "  --fixed-step          the game clock advances 1/60 s a frame whatever the wall clock\n"
                 "                        does (headless: frames follow one another without waiting)\n"
                 "  --seed N              the game's random numbers start from N (with --fixed-step\n"
                 "                        and without --seed: 24301)\n"
                 "  --gfx gl|null         the graphics device: OpenGL (default), or one that draws nothing\n"
                 "  --trace FILE          write every game message and, once a second, every soldier\n"
                 "                        and vehicle to FILE as JSON lines\n"
                 "  --sound openal|null   the sound output: the audio device in a window run (default),\n"
                 "                        or none (the mix still renders)\n"
                 "  --sound-capture FILE  write the mix to FILE as a WAV (48000 Hz, 16-bit stereo),\n"
                 "                        48 sample frames a millisecond of the game's clock\n"
                 "  --voice-input PORT:FILE  play FILE (a 16 kHz mono 16-bit WAV) as the headset\n"
                 "                        microphone of controller port PORT (0 to 3)\n"
                 "  --voice-setting N     the voice chat of a game hosted with -server -mission: 0 none\n"
                 "                        (default), 1 every player, 2 players out of play silenced\n"
                 "  --verbose             the whole log on the terminal too (else warnings and errors)\n"
                 "  --version             print the version line and exit\n"
                 "  -h, --help            this text\n"
                 "\n"
                 "Launch options come after every host option (they replace d:\\commandLine.txt),\n"
                 "for example:\n"
                 "  -mission FILE -toe FILE    straight into a mission\n"
                 "  -autoserve | -server       host a game\n",
                 program ? program : "tavrin");
}

// Gives a reference to the stored record, so a caller that keeps it sees the values of a later
// VokSetHostOptions.
const VokHostOptions& VokGetHostOptions() { return gHostOptions; }

// Copies the record, but its text members still point to the same characters as the caller's.
// There is no lock, so the record should be set before other threads read it.
void VokSetHostOptions(const VokHostOptions& options) { gHostOptions = options; }
