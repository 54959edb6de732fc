// KQPlayersListItem: a player's entry in the Live pages' recent-players list, one per player of
// the current game, held by the network manager's player record; the players page reads it.
#pragma once

#include <cstdint>

#include "platform/online/LiveEngine.h"

class VokPlayerInfo;

class KQPlayersListItem final : public ITitlePlayersListItem {
public:
    static constexpr std::uint32_t kNameLength = 30;

    KQPlayersListItem() = default;
    explicit KQPlayersListItem(VokPlayerInfo* player) { SetPlayer(player); }

    // --- ITitlePlayersListItem, in the platform's slot order.
    const char16_t* GetName() override { return mName; }
    const plat::XUID* GetXUID() override { return mPlayer ? &mXUID : nullptr; }
    // 0 voice through a headset, 1 through the speakers, 2 none (or barred from voice).
    std::uint32_t GetVoiceState() override;
    // Whether this player talks to the local player of the Live pages' controller.
    bool IsTalking() override;
    std::uint32_t GetReserved() override { return 0; }
    // -1 without a player here or another entry; else the gamertags' order (0 when equal).
    std::int32_t Compare(ITitlePlayersListItem* other) override;

    // Takes the player's gamertag (" (G)" after a guest's) and Live id; null empties the entry.
    void SetPlayer(VokPlayerInfo* player);
    VokPlayerInfo* GetPlayer() const { return mPlayer; }
    void Clear();

private:
    VokPlayerInfo* mPlayer = nullptr;
    plat::XUID mXUID{};
    char16_t mName[kNameLength] = {};
};
