// MPMultiPlayer: the multiplayer menu "MULTI_PLAYER": split screen, system link or the online
// service, the choice kept in the root container for the later screens; the online entry is
// disabled while a logon runs, and the logon messages are heard only while the menu shows.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class BarrelList;

class MPMultiPlayer : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 45;
    static constexpr std::uint32_t kSplitScreenText = 0xE00416;
    static constexpr std::uint32_t kLinkPlayText = 0xE00417;
    static constexpr std::uint32_t kLiveText = 0xE00418;
    static constexpr std::uint32_t kSigningInText = 0xE003FE;

    ~MPMultiPlayer() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Show(bool visible) override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnBack() override;
    void SetButtonLegend() override;

    void BuildMenu();
    void HandleLogonComplete(KQGameMessage* msg);
    void HandleLogoffComplete(KQGameMessage* msg) { HandleLogonComplete(msg); }
    BarrelList* GetMainBox() const { return mMainBox; }

private:
    BarrelList* mMainBox = nullptr;
};
