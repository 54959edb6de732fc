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

    // --- The Live tasks: a task handed over is pumped every frame; each pump whose result is not
    // running sends kMsgID_XboxOnlineStatusUpdate (task id, status, handle) to this console, until
    // its owner removes or deactivates it. A task the manager closes on its own ends with
    // kMsgID_XboxOnlineTaskShutdown (task id).
    virtual void AddTask(plat::OnlineTaskHandle task, std::uint16_t taskID, bool persistent) {
        (void)taskID, (void)persistent;
        plat::OnlineTaskClose(task);
    }
    // Closes the task without a shutdown message.
    virtual void RemoveTask(plat::OnlineTaskHandle task) { plat::OnlineTaskClose(task); }
    // Keeps the task but pumps it no more.
    virtual void DeactivateTask(plat::OnlineTaskHandle task) { (void)task; }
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
