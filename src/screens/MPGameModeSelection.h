// MPGameModeSelection: the game mode screen "MODE_SELECTION": co-op, team, solo or campaign.
// Hosting prepares the hosted description and opens the server screen; from the online match
// choice it only records the kind and opens the search.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class BarrelList;

class MPGameModeSelection : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 52;
    static constexpr std::uint32_t kItems = 4;
    static constexpr std::uint32_t kItemText[kItems] = {0xE0015F, 0xE00161, 0xE00160, 0xE00162};
    static constexpr bool kItemActive[kItems] = {true, true, true, true};
    static constexpr std::int32_t kSplitScreenMaxPlayers = 4;

    ~MPGameModeSelection() override = default;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnBack() override;
    void OnDelete() override {}

    // Item 0 co-op (2), 1 team (4), 2 solo (3), 3 campaign (5).
    static std::int32_t ItemToType(std::int32_t item);
    static std::int32_t TypeToItem(std::int32_t type);
    std::int32_t GetChosenType() const { return mChosenType; }
    BarrelList* GetModeList() const { return mModeList; }

private:
    void Host();

    BarrelList* mModeList = nullptr;
    std::int32_t mChosenType = 2;
};
