// The sample mission running inside the fuzz target: the program's own start (headless, the
// null graphics device, no pads, the fixed step) on the game data, m01 loaded from the launch
// line and played until it runs; then frames on demand, so that each input meets it live.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/startup/VokHostOptions.h"
#include "frame/startup/VokStartup.h"
#include "presentation/display/VokDisplayMgr.h"
#include "main/GameMain.h"
#include "main/VokGameMgr.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/input/InputDevices.h"
#include "state/IVokStateMgr.h"

namespace fuzz_mission {

// The game data the mission is played from: the source tree's data/ unless a target sets
// another directory before the game starts.
inline std::string& DataDirectory() {
    static std::string directory = std::string(TAVRIN_SOURCE_DIR) + "/data";
    return directory;
}

// Whether the mission is in play now.
inline bool IsRunning() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t word = state ? state->GetGameState() : 0;
    return IVokStateMgr::IsGameStatePhase(word, kGameStatePhase_Action) &&
           IVokStateMgr::IsGameStateStatus(word, kGameStateStatus_Running);
}

// The game, started on the first call (the process ends when it cannot start).
inline VokGameMgr& Game() {
    static VokGameMgr* game = [] {
        static plat::NoInputDevices noPads;
        static char runDir[] = "/tmp/tavrin-fuzz-mission-XXXXXX";
        if (!mkdtemp(runDir)) std::abort();
        // The logs go with the process.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(runDir, ignored);
        });
        static const std::string data = DataDirectory();
        const char* argv[] = {"fuzz", "--data", data.c_str(), "--run-dir", runDir, "--headless",
                              "-mission", "m01_kessa_pumphouse"};
        static VokHostOptions options;
        char error[256];
        if (VokParseHostOptions(8, argv, options, error, sizeof error) != VokHostParse::Run) std::abort();
        if (!VokApplyHostOptions(options) || !VokTakeRunDirectory()) std::abort();
        VokSetHostOptions(options);
        VokDisplayMgr::SetHeadless(true);
        // The frames are the game's clock and the chances are seeded, as in the play tests:
        // an input plays the same each time.
        plat::SetGfxBackend(plat::GfxBackend::Null);
        KQClockMgr::UseFixedStep(true);
        gRandom.Seed(1);
        plat::SetInputDeviceSource(&noPads);
        if (VokInitialSetup() != 0) std::abort();
        VokGameMgr* made = VokGameMgr::Create();
        const std::uint32_t version = VokVersionWord(kVokVersionText);
        // The launch line as GameMain hands it on.
        if (made->Initialize(kVokGameNumber, version, version, kVokTitle, 0, 0, nullptr, nullptr,
                             options.hasLaunchLine ? options.launchLine : nullptr, 1) != 0)
            std::abort();
        made->PostInitialize();
        made->Start();
        // Loaded and running within 30 seconds of game time.
        for (int frame = 0; frame < 1800; ++frame) {
            made->Update();
            if (IsRunning()) return made;
        }
        std::abort();
    }();
    return *game;
}

// A target's start: the mission running, and the target's assertion and fatal-error handlers
// in place of those the game's start installs.
inline void StartForFuzzing() {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    Game();
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
}

// The mission plays on for the frames; false once the game has stopped running.
inline bool Frames(int count) {
    VokGameMgr& game = Game();
    for (int i = 0; i < count && game.IsRunning(); ++i) game.Update();
    return game.IsRunning();
}

}  // namespace fuzz_mission
