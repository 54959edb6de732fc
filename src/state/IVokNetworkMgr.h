// IVokNetworkMgr: the network manager as the rest of the game reaches it: the message bus's
// remote sender, the kind of game, the host session, the players and links of the network
// game and the compact payload forms. Get answers null while no network manager exists.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/math/KQVector.h"
#include "frame/messages/IKQRemoteSender.h"
#include "frame/system/KQPlayerID.h"
#include "transport/address/KQAddressTypes.h"

class KQGameMessage;
class KQManager;
class KQObject;
class VokPlayerInfo;
class VokStreamReader;

// The network protocol's version: a two-digit major and minor number and a revision
// letter. A console speaks only with consoles of the same develop version.
struct VokProtocolVersion {
    std::int32_t mMajor = 1;
    std::int32_t mMinor = 0;
    char mRevision = 'a';
};

// Every answer here is the one of a console without a network game.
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

    // The bus's slot: the network manager's send path.
    void SendRemote(KQGameMessage* msg, bool immediate) override { SendGameMessage(msg, immediate); }

    // Whether the console's network cable is connected; a console without one counts as up.
    virtual bool IsEthernetLinkActive() const { return true; }
    // The key id of the session this console hosts, and of the host chosen to join.
    virtual XNKID GetHostSessionKeyID() const { return {}; }
    virtual XNKID GetSelectedHostKeyID() const { return {}; }
    virtual void CreateHostSession(XNKEY* key, XNKID* keyId) {
        (void)key;
        (void)keyId;
    }
    virtual void ReleaseHostSession() {}
    virtual bool IsHostSessionRegistered() const { return false; }
    // The key of the session the online service made for this host: registered with the
    // network, and its id given to every active local player's Live record.
    virtual void RegisterSessionKey(const XNKID& keyId, const XNKEY& key) {
        (void)keyId;
        (void)key;
    }
    // The kind of game the front end chose: local (no network), system link, online.
    virtual bool IsGameLocal() const { return true; }
    virtual bool IsSystemLinkGame() const { return false; }
    virtual bool IsOnlineGame() const { return false; }
    virtual void SetSystemLinkGame() {}
    virtual void SetOnlineGame() {}
    virtual void SetLocalGame() {}
    virtual std::int32_t Initialize() { return 0; }
    virtual KQManager* GetManager() { return nullptr; }
    virtual std::uint8_t GetVersionMajor() const { return 0; }
    virtual std::uint8_t GetVersionMinor() const { return 0; }
    virtual std::uint8_t GetVersionLetter() const { return 0; }
    // Writes the queued output now.
    virtual void Flush() {}
    // Carries the message to every system of its destination but this one; with flush set
    // the host writes its output after each destination. The caller keeps its reference.
    virtual void SendGameMessage(KQGameMessage* msg, bool flush) {
        (void)msg;
        (void)flush;
    }
    // Delivers a message that came from another console to this console's processors.
    virtual void ReceiveGameMessage(KQGameMessage* msg) { (void)msg; }
    virtual void SetStoredFlag(bool flag) { (void)flag; }
    virtual bool GetStoredFlag() const { return false; }
    virtual void EndSession() {}
    // Leaves the network game: the host removes every remote player and closes the session;
    // a client removes itself.
    virtual void LeaveSession() {}
    virtual bool IsJournalRecordActive() const { return false; }
    virtual bool IsJournalPlayActive() const { return false; }
    virtual std::uint8_t GetJournalPlaySystemID() const { return 255; }
    virtual std::uint8_t GetJournalRecordSystemID() const { return 255; }

    // The connected players' records: indices 0 up to and including the last one in use
    // (-1 when there is none); a free index answers null.
    virtual std::int32_t GetLastPlayerIndex() const { return -1; }
    // The number of used player slots of the game; 0 without a network game.
    virtual std::int32_t GetPlayerCount() const { return 0; }
    virtual bool IsPlayerActiveAt(std::int32_t index) const {
        (void)index;
        return false;
    }
    virtual VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const {
        (void)index;
        return nullptr;
    }
    // The record of a connected player, or null.
    virtual VokPlayerInfo* GetPlayerInfo(const KQPlayerID& player) const {
        (void)player;
        return nullptr;
    }

    virtual bool WasLocalSystemRemoved() const { return false; }
    virtual std::int16_t GetLocalRemovalReason() const { return -1; }
    virtual void ClearLocalRemoval() {}
    // Turns the network library's message dump on (the launch option "-nwmsgdump"); the
    // console command "nwMsgDump" toggles it.
    virtual void EnableMessageDump() {}

    // The compact payload forms, as the network messages write them (the network manager
    // forwards to VokPayloadUtils; without it nothing is written and reads answer zero).
    virtual void WriteLocation(std::ostream& out, const KQVector3& location) const { (void)out, (void)location; }
    virtual KQVector3 ReadLocation(VokStreamReader& in) const { return (void)in, KQVector3(); }
    virtual void WriteUnitVector(std::ostream& out, const KQVector3& unit) const { (void)out, (void)unit; }
    virtual KQVector3 ReadUnitVector(VokStreamReader& in) const { return (void)in, KQVector3(); }
    virtual std::uint32_t ReadPackedUInt32(VokStreamReader& in) const { return (void)in, 0u; }
    virtual void ReadPackedUInt32(VokStreamReader& in, std::uint32_t& value) const { (void)in, value = 0; }
    virtual void ReadPackedUInt32(VokStreamReader& in, std::int32_t& value) const { (void)in, value = 0; }
    // Appends the value as a new unsigned 32-bit payload.
    virtual bool ReadPackedUInt32(VokStreamReader& in, KQGameMessage* msg) const { return (void)in, (void)msg, false; }
    virtual void WritePackedUInt32(std::ostream& out, std::uint32_t value) const { (void)out, (void)value; }
    virtual void WritePackedUInt32(std::ostream& out, std::int32_t value) const { (void)out, (void)value; }
    // The bit pattern of a 32-bit integer payload of the message.
    virtual void WritePackedUInt32(std::ostream& out, const KQGameMessage* msg, std::uint32_t index) const {
        (void)out, (void)msg, (void)index;
    }
    // The bit pattern of a 32-bit typed value.
    virtual void WritePackedUInt32(std::ostream& out, const KQObject& value) const { (void)out, (void)value; }

    // The reason given when a user's connection was being rejected; 0xFFFF for none.
    virtual void ClearRejection() {}
    virtual bool HasRejection() const { return false; }
    virtual std::uint16_t GetRejectionReason() const { return 0xFFFF; }

    // Whether a network game is connected (a host with its session open, or a client
    // joined to one).
    virtual bool HasActiveConnection() const { return false; }
    // The version the game descriptions and peers are checked against.
    virtual VokProtocolVersion GetProtocolVersion() const { return {}; }
};
