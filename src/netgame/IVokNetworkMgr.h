// IVokNetworkMgr: the network manager as the rest of the game reaches it: the message bus's
// remote sender, and the players and links of the network game. Get answers null while no network manager exists.
#pragma once

#include <cstdint>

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

class IVokNetworkMgr : public IKQRemoteSender {
public:
    virtual ~IVokNetworkMgr() = default;

    // The network manager's slot is the remote sender's: installing the network manager
    // installs the message bus's sender; null empties it. Get answers null while the sender
    // installed is none or no network manager; Set answers the network manager installed before.
    static IVokNetworkMgr* Get() { return dynamic_cast<IVokNetworkMgr*>(IKQRemoteSender::Get()); }
    static IVokNetworkMgr* Set(IVokNetworkMgr* network) {
        return dynamic_cast<IVokNetworkMgr*>(IKQRemoteSender::Set(network));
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
