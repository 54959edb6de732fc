// KQXbOnlineMuteListMgr: the Live mute lists of the local players, one a controller port:
// fetched from the service, asked whether a user is muted, and applied to the players of the
// game (the voice manager's mutes, the muted sets, kMsgID_UpdatePlayerMute to the others).
#pragma once

#include <cstdint>

#include "platform/online/OnlineStats.h"

class KQGameMessage;

class KQXbOnlineMuteListMgr {
public:
    static constexpr std::uint32_t kNumPorts = 4;
    static constexpr std::uint32_t kMaxUsers = 275;
    static constexpr std::uint32_t kMaxUsersAsked = plat::XONLINE_MAX_MUTELIST_USERS;

    // Registers the status handler.
    KQXbOnlineMuteListMgr();
    virtual ~KQXbOnlineMuteListMgr();
    KQXbOnlineMuteListMgr(const KQXbOnlineMuteListMgr&) = delete;
    KQXbOnlineMuteListMgr& operator=(const KQXbOnlineMuteListMgr&) = delete;

    // The start-up, then the list of every signed-in, non-guest port; true when started already.
    bool Start();
    // Closes every task and clears the lists.
    bool Stop();
    bool IsStarted() const { return mStartupTask != nullptr; }
    // The port's list names the user (same id and guest number); false for a list not fetched.
    bool IsMuted(std::uint32_t port, const plat::XUID& user) const;
    // Tells the other consoles whether the port's player mutes the remote player.
    void UpdatePlayerMute(std::uint32_t port, std::uint8_t remotePlayerID);

    // --- For the tests.
    bool IsInUse(std::uint32_t port) const { return port < kNumPorts && mPlayerMuteList[port].mInUse; }
    plat::OnlineTaskHandle GetListTask(std::uint32_t port) const {
        return port < kNumPorts ? mPlayerMuteList[port].mGetListTask : nullptr;
    }
    std::uint32_t GetUserCount(std::uint32_t port) const { return port < kNumPorts ? mPlayerMuteList[port].mNumUsers : 0; }

private:
    struct PortList {
        bool mInUse = false;
        std::uint32_t mNumUsers = 0;
        plat::OnlineTaskHandle mGetListTask = nullptr;
        std::uint8_t mUsers[kMaxUsers * plat::kOnlineMuteUserSize] = {};
    };

    void OnStatusUpdate(KQGameMessage* msg);
    void OnTaskShutdown(KQGameMessage* msg);
    void ListComplete(std::uint32_t port);
    // Mutes or unmutes every other player of the game for the port's player.
    void ApplyList(std::uint32_t port);
    void ClearList(PortList& list);

    plat::OnlineTaskHandle mStartupTask = nullptr;
    PortList mPlayerMuteList[kNumPorts];
};
