// IKQXboxOnlineMgr: the online services manager: sign-in, sessions, friends and the per-frame task pump, as the rest of the game
// reaches it. Get answers null until KQXboxOnlineMgr::Create has made it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"
#include "platform/kernel/KernelNetStack.h"
#include "platform/online/OnlineMatch.h"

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

    // --- The task pump: a task handed over is polled every frame; when it stops pending,
    // kMsgID_XboxOnlineStatusUpdate (owner, status, task) goes to this console. A task closed
    // while it still runs ends with kMsgID_XboxOnlineTaskShutdown (owner).
    virtual void AddTask(std::uint16_t owner, plat::OnlineTaskHandle task, bool persistent) {
        (void)owner, (void)persistent;
        plat::OnlineTaskClose(task);
    }
    virtual void CloseTask(plat::OnlineTaskHandle task) { plat::OnlineTaskClose(task); }
    // The signed-in player's team id; false without a team.
    virtual bool GetCurrentTeamID(std::uint8_t teamID[8]) const {
        (void)teamID;
        return false;
    }
    // The data of a friend's invitation (its bytes 10 to 17 the session id); null without one.
    virtual const std::uint8_t* GetFriendJoinData(std::uint32_t& size) const {
        size = 0;
        return nullptr;
    }
    // The service entry a host probes its upstream against; false without a service.
    virtual bool GetServiceAddress(plat::Ipv4Address& address, std::uint32_t& serviceID) const {
        (void)address, (void)serviceID;
        return false;
    }
};
