// MPClientJoin: "CLIENT_JOIN", where a client that joined a game already in play waits: the
// map (not offered), the last results or the waiting lobby; B gives the game up and goes back
// to the game list.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class BarrelList;

class MPClientJoin : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 49;
    static constexpr std::int32_t kItems = 3;
    static constexpr std::uint32_t kFirstItemText = 0xE00493;
    static constexpr bool kItemEnabled[kItems] = {false, true, true};
    static constexpr const char* kItemScreens[kItems] = {"WAITING_MAP", "MPAFTER_ACTION", "WAITING_LOBBY"};

    ~MPClientJoin() override = default;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnBack() override;

    BarrelList* GetOptionsList() const { return mOptionsList; }
    std::int32_t GetChosenOption() const { return mChosenOption; }

private:
    BarrelList* mOptionsList = nullptr;
    std::int32_t mChosenOption = 0;
};
