// StartScreen: the press-start screen ("STARTSCREEN"): pulses its "START" label, checks on
// Accept that the saved-game drive has room for the profile and two saves, signs the
// pressing controller on to Live silently (or takes over an accepted invitation) and enters
// the main menu; after 70 idle seconds on top it plays the attract movie.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class KQGameMessage;
class MovieScreen;

class StartScreen : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 42;
    static constexpr float kIdleSeconds = 70.0f;
    static constexpr std::uint32_t kPulsePeriodMs = 2000;
    // "%0 more blocks": string table 14, entry 889.
    static constexpr std::uint32_t kSpaceTextID = 14u << 20 | 889u;
    static constexpr std::int32_t kAttractExitAction = 3;
    // The first payload of the dashboard request: free space on the drive.
    static constexpr std::uint32_t kDashboardFreeSpace = 2;

    StartScreen() = default;
    ~StartScreen() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The base's, then the "START" label among its own children and "INTRO_MOVIE" among its
    // owner's.
    void Finish() override;
    void Show(bool visible) override;
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;

    // The root's first quit press (START) while the screen shows: the space question (the
    // shared "DIALOG_YESNO" with the number of missing blocks) when the drive is short,
    // else on to the logon and the shell as Accept.
    void ShowYesNoDialog(std::uint8_t controller);

    // The label's alpha at the real clock's ticks (the game clock stands still in the front
    // end): 1.0 at 0 and 2000 ms, 0.4 at 1000.
    static float PulseAlpha(std::uint32_t ticks);
    float GetIdleTime() const { return mIdleTime; }
    std::int32_t GetBlocksNeeded() const { return mBlocksNeeded; }

private:
    void StartPressed(std::uint8_t controller);
    void OpenSpaceDialog(std::int32_t missing);
    void Logon(std::uint8_t controller);

    float mIdleTime = 0.0f;
    KQComponent* mStartLabel = nullptr;
    std::int32_t mBlocksNeeded = 0;
    MovieScreen* mMovieScreen = nullptr;
};
