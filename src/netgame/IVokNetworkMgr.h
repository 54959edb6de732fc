// IVokNetworkMgr: the network manager as the rest of the game reaches it: the message bus's
// remote sender, and the players and links of the network game. Get answers null while no network manager exists.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"
#include "frame/messages/IKQRemoteSender.h"

class KQGameMessage;
class VokPlayerInfo;
struct KQPlayerID;

// The network protocol's version: a two-digit major and minor number and a revision
// letter. A console speaks only with consoles of the same develop version.
struct VokProtocolVersion {
    std::int32_t mMajor = 1;
    std::int32_t mMinor = 0;
    char mRevision = 'a';
};

class IVokNetworkMgr : public IKQRemoteSender, public KQServiceSlot<IVokNetworkMgr> {
public:
    virtual ~IVokNetworkMgr() = default;

    static IVokNetworkMgr* Get() { return KQServiceSlot<IVokNetworkMgr>::Get(); }
    // Installs the network manager, which is also the message bus's remote sender, in
    // both slots; null empties both. Answers the network manager installed before.
    static IVokNetworkMgr* Set(IVokNetworkMgr* network) {
        IKQRemoteSender::Set(network);
        return KQServiceSlot<IVokNetworkMgr>::Set(network);
    }
    // Turns on the dump of network messages on channel 0 (the launch option
    // "-nwmsgdump"); the console command "nwmsgdump" turns it off.
    virtual void EnableMessageDump() {}
    // The number of used player slots of the game; 0 without a network game.
    virtual std::int32_t GetPlayerCount() const { return 0; }
    // Whether a network game is connected (a host with its session open, or a client
    // joined to one).
    virtual bool HasActiveConnection() const { return false; }
    // Whether the console's network link is up; a console without one counts as up.
    virtual bool IsEthernetLinkUp() const { return true; }
    // The version the game descriptions and peers are checked against.
    virtual VokProtocolVersion GetProtocolVersion() const { return {}; }
    // Whether the network runs in online-service mode.
    virtual bool IsOnlineMode() const { return false; }
    // The connected players' records: indices 0 up to and including the highest one in
    // use (-1 when there is none); a free index answers null.
    virtual std::int32_t GetMaxPlayerIndex() const { return -1; }
    virtual VokPlayerInfo* GetPlayerInfo(std::int32_t index) const {
        (void)index;
        return nullptr;
    }
    // The record of a connected player, or null.
    virtual VokPlayerInfo* GetPlayerInfoByID(const KQPlayerID& player) const {
        (void)player;
        return nullptr;
    }
};
