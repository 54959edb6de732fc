// Options: the options screen "OPTIONS": the screen gamma, the headphones and the high
// listening volume of the platform options, edited on private copies of the first active
// player's options and of the platform options, the gamma previewed at once; Accept writes
// both back and saves the file, Back restores the stored gamma. Shown during action play,
// hiding it resumes the game.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class OptionsList;
class PlatformOptions;
struct VokPlayerOptions;

class Options : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 33;
    static constexpr std::int32_t kGammaRow = 0;
    static constexpr std::int32_t kHeadphonesRow = 1;
    static constexpr std::int32_t kVolumeRow = 2;
    static constexpr std::int32_t kHeadphonesOff = 0xE002BB;
    static constexpr std::int32_t kHeadphonesOn = 0xE002BC;
    static constexpr std::int32_t kVolumeHigh = 0xE00264;
    static constexpr std::int32_t kVolumeNormal = 0xE00265;
    static constexpr std::uint32_t kBackSound = 4;

    ~Options() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Show(bool visible) override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnAccept() override;
    void OnBack() override;
    void SetButtonLegend() override;

    void LoadWorkingCopies();
    void DropWorkingCopies();
    void ShowValues();
    void ApplyWorkingCopies();
    void HandleGameListChange();

    // The gamma number shown for a setting (0.45 -> 45), and one step of it (10 -> 90 down,
    // 90 -> 10 up).
    static std::int32_t GammaNumber(float gamma);
    static std::int32_t StepGamma(std::int32_t number, bool up);
    const PlatformOptions* GetWorkingPlatformOptions() const { return mWorkingPlatform; }
    OptionsList* GetList() const { return mList; }

private:
    void Leave();

    VokPlayerOptions* mLivePlayer = nullptr;
    VokPlayerOptions* mWorkingPlayer = nullptr;
    PlatformOptions* mLivePlatform = nullptr;
    PlatformOptions* mWorkingPlatform = nullptr;
    OptionsList* mList = nullptr;
};
