// SPSinglePlayer: the single-player menu "SINGLE_PLAYER": campaign, quick mission (the first
// choice), profiles, the training entry shown disabled, and OK as Back, which always
// returns to the main menu.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class BarrelList;

class SPSinglePlayer : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 44;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Show(bool visible) override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnBack() override;
    void SetButtonLegend() override;
    BarrelList* GetMainBox() const { return mMainBox; }

private:
    BarrelList* mMainBox = nullptr;
};
