// KQPlayer: one entry of the network manager's table of the game's players: the system of the
// player's console, its lobby record (one reference held), its state and its entry in the
// online service's recent-players list.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "frame/system/KQPlayerID.h"
#include "frame/system/KQSystemID.h"
#include "netgame/players/KQPlayersListItem.h"

class VokPlayerInfo;

class KQPlayer {
public:
    KQPlayer() = default;
    ~KQPlayer();
    KQPlayer(const KQPlayer&) = delete;
    KQPlayer& operator=(const KQPlayer&) = delete;

    bool IsActive() const { return mSystemID != kSystemID_Undefined && mPlayerInfo != nullptr; }
    KQSystemIDValue GetSystemID() const { return mSystemID; }
    void SetSystemID(KQSystemIDValue id) { mSystemID = id; }
    VokPlayerInfo* GetPlayerInfo() const { return mPlayerInfo; }
    std::int32_t GetState() const { return mState; }
    void SetState(std::int32_t state) { mState = state; }
    KQPlayersListItem* GetListItem() { return &mListItem; }
    // 255 unless the entry is active.
    std::uint8_t GetPlayerID() const;
    // "<ERROR>" for a free entry, " ??? " without a record, else the record's display name.
    KQString GetName() const;
    // Copies the record into the one held, or takes a reference to it when none is held.
    void SetPlayerInfo(VokPlayerInfo* rec);
    void Reset();

private:
    KQSystemIDValue mSystemID = kSystemID_Undefined;
    VokPlayerInfo* mPlayerInfo = nullptr;
    std::int32_t mState = -1;
    KQPlayersListItem mListItem;
};
