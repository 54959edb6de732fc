// VokNetworkMgr: the network manager: carries game messages between the consoles of a
// multiplayer game. It is the game manager's child twice, so it updates twice a frame.
// For now there is no network: it initialises and sends nothing, and it answers a master
// synchronisation start at once with its end, as if every system had replied.
#pragma once

#include <cstdint>

#include "frame/manager/KQManager.h"
#include "netgame/IVokNetworkMgr.h"

inline constexpr std::uint16_t kClassID_VokNetworkMgr = 165;

class VokNetworkMgr : public IVokNetworkMgr, public KQManager {
public:
    // Starts the network transport, then makes the manager (or answers the existing
    // one) and installs it behind IVokNetworkMgr::Get.
    static VokNetworkMgr* Create();
    static VokNetworkMgr* Get() { return IVokNetworkMgr::InstalledAs<VokNetworkMgr>(); }
    ~VokNetworkMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokNetworkMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override;
    const char* GetName() const override { return "Network"; }
    std::uint16_t GetClassID() const override { return kClassID_VokNetworkMgr; }

    // No network is active: nothing leaves this console.
    void SendRemote(KQGameMessage* msg, bool immediate) override;
    void EnableMessageDump() override { mMessageDump = true; }
    bool IsMessageDumpEnabled() const { return mMessageDump; }

    // Updates since creation (twice per frame of the game manager).
    std::uint32_t GetUpdateCount() const { return mUpdateCount; }
    void Update() override;

    // kMsgID_MasterSynchStart (channel, scope, serial, time-out, request flag) from this
    // console: kMsgID_MasterSynchEnd (channel, serial, no system missing) to this console.
    void HandleMasterSynchStart(KQGameMessage* msg);

private:
    VokNetworkMgr() = default;

    std::uint32_t mUpdateCount = 0;
    bool mMessageDump = false;
};
