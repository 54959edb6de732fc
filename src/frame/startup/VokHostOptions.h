// Host options: the Linux-style options in front of the launch line ("--data DIR",
// "--frames N", ...). Everything after them (or after "--") is the launch line, which
// then takes the place of d:\commandLine.txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct VokHostOptions {
    static constexpr std::size_t kLaunchLineSize = 255;  // 254 characters and the terminator
    // The seed of a run that fixes its step without naming one.
    static constexpr std::uint32_t kDefaultSeed = 0x5EEDu;

    const char* dataDirectory = nullptr;      // --data: host directory of d:\ (game data)
    const char* userDataDirectory = nullptr;  // --userdata: host directory of u:\ (saves)
    const char* runDirectory = nullptr;       // --run-dir: logs (files written to d:\), t:\ and z:\ below it
    std::int32_t frameLimit = 0;              // --frames: quit after this many frames; 0 = no limit
    bool headless = false;                    // --headless: no window, no display, no controllers
    bool help = false;                        // --help or -h
    bool version = false;                     // --version
    bool verbose = false;                     // --verbose: the whole log on the terminal too
    std::int32_t remoteConsolePort = -1;      // --remote-console: loopback port of "KQCMD"; -1 = off
    std::int32_t dataServerPort = -1;         // --data-server: loopback port of the data server "KQDS"; -1 = off
    const char* demoLauncher = nullptr;       // --demo-launcher: program started on the idle time-out
    const char* launchDataFile = nullptr;     // --launch-data: file holding this run's launch data
    const char* failInitialization = nullptr; // --fail-init: a manager whose initialisation fails (tests)
    const char* inputScript = nullptr;        // --input-script: host file of pad changes played as pad 0 (tests)
    // --save-space BYTES: the saved-games drive u:\ looks that large, its files using the
    // space (tests of a short drive); 0: its real size.
    static constexpr std::uint64_t kMaxSaveSpace = 1ull << 40;
    std::uint64_t saveSpace = 0;
    bool fixedStep = false;                   // --fixed-step (or --input-script): 1/60 s of game time a frame
    bool seedGiven = false;                   // --seed was given
    std::uint32_t seed = kDefaultSeed;        // --seed N: where the game's random numbers start
    bool nullGraphics = false;                // --gfx null: a graphics device that draws nothing
    const char* tracePath = nullptr;          // --trace FILE: the message trace (JSON lines)
    bool nullSound = false;                   // --sound null: the mix renders, nothing is heard
    const char* soundCapturePath = nullptr;   // --sound-capture FILE: the mix as a WAV file
    // --voice-input PORT:FILE, once a port at most: a 16 kHz mono WAV played as that port's
    // headset microphone (ports 0 to 3; null: none).
    static constexpr std::size_t kVoicePorts = 4;
    const char* voiceInputs[kVoicePorts] = {};
    // --screenshot FRAME[.PICTURE]:FILE, each given once or more: the frames written as PNGs
    // and the host files they go to, in the order given; picture 1 is the frame's first.
    // splash:FILE (frame 0) is the start-up picture, before the first frame.
    struct Screenshot {
        std::uint32_t frame = 0;
        const char* path = nullptr;
        std::uint32_t picture = 1;
    };
    static constexpr std::size_t kMaxScreenshots = 16;
    Screenshot screenshots[kMaxScreenshots];
    std::size_t screenshotCount = 0;
    bool showStatistics = false;              // --show-stats: the frame counter and statistics text from the start
    std::uint32_t videoFlags = 0;             // --widescreen (1), --tv-mode 720p (2), 1080i (4), 480p (8)
    const char* netBindHost = nullptr;        // --net-bind: the IPv4 address this console calls its own
    std::int32_t netPort = 1000;              // --net-port: the game's UDP port (1 to 65535)
    bool netDiagnostics = false;              // --net-diagnostics: hosted games take a diagnostics tool
    const char* liveService = nullptr;        // --live-service: ADDRESS:PORT of the Live service
    // --live-logon: what the start screen (silent) or the main menu's sign-in (page) does, once
    // the Live manager has started.
    enum class LiveLogon : std::uint8_t { kNone, kSilent, kPage };
    LiveLogon liveLogon = LiveLogon::kNone;
    // --player-name: the name this console's players take where no profile gives one (1 to 15
    // visible characters, no spaces, as the "playerName" command takes it).
    static constexpr std::size_t kMaxPlayerNameLength = 15;
    const char* playerName = nullptr;
    // --voice-setting N: the voice chat of a game this console hosts from the launch line
    // ("-server -mission"): 0 none, 1 every player, 2 the out-of-play players silenced; -1
    // (not given): the game's own setting, no voice.
    static constexpr std::int32_t kMaxVoiceSetting = 2;
    std::int32_t voiceSetting = -1;

    bool hasLaunchLine = false;               // launch-line words were given
    char launchLine[kLaunchLineSize] = "";
};

enum class VokHostParse { Run, Help, Version, Error };

// Reads argv[1..argc). On Error, error holds one line saying what was wrong; a host
// option after the first launch word is an error unless "--" came before the launch line.
VokHostParse VokParseHostOptions(int argc, const char* const* argv, VokHostOptions& options, char* error,
                                 std::size_t errorSize);

// Points the drives at the chosen directories and creates the run directory. False, with
// a line on standard error, when a directory cannot be used, or when --data names one that
// does not exist or holds no game data (neither campaign.xml nor vokdata.glb).
bool VokApplyHostOptions(const VokHostOptions& options);

// Takes the run directory for this process (its lock file, which also shows that the
// directory can be written). False, with a line on standard error naming the directory,
// when it cannot be written or another process holds it (that process is named).
bool VokTakeRunDirectory();

void VokPrintHostUsage(std::FILE* out, const char* program);

// The options of this run, as main parsed them (defaults before that).
const VokHostOptions& VokGetHostOptions();
void VokSetHostOptions(const VokHostOptions& options);
