// IKQXboxOnlineMgr: the online services manager: sign-in, sessions, friends and the per-frame task pump, as the rest of the game
// reaches it. Get answers null until KQXboxOnlineMgr::Create has made it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;
class KQPlayersListItem;

class IKQXboxOnlineMgr : public KQServiceSlot<IKQXboxOnlineMgr> {
public:
    virtual ~IKQXboxOnlineMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    // Moves a player's entry of the recent-players list to the players who left.
    virtual void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem* item) = 0;
    // Adds a new player's entry to the recent-players list.
    virtual void AddUserToUIXPlayerList(KQPlayersListItem* item) { (void)item; }
    // Applies the mute list of a local controller to a player who joined.
    virtual void ApplyMuteList(std::uint32_t controller, std::uint8_t playerID) { (void)controller, (void)playerID; }
};
