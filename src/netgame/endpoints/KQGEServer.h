// KQGEServer: the host's end point of game networking: the transport's server with the
// handshake's message classes, its connection events turned into the server set's user
// states, and the announcement of a new console's players to every console.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "transport/endpoints/KQServer.h"

class KQObject;
class KQXboxQDPNetworkInfo;

inline constexpr std::uint16_t kClassID_KQGEServer = 169;
// The ports' buffer size of every game end point.
inline constexpr std::uint16_t kKQGEBufferSize = 16384;

class KQGEServer : public KQServer {
public:
    explicit KQGEServer(KQXboxQDPNetworkInfo* info);
    ~KQGEServer() override;

    std::uint16_t GetClassID() const { return kClassID_KQGEServer; }

    // A new connection starts the handshake; ids of 18 and above are dropped at once; the
    // connection of a known user comes from the end point this one took over.
    void HandleConnection(std::int8_t clientID) override;
    void HandleDisconnection(std::int8_t clientID) override;
    // The transport's text, then the name of the user's first player once it is connected,
    // "[CONNECTING]" during the handshake and "[DISCONNECTING/UNCONNECTED]" otherwise.
    void DescribeClient(std::int8_t clientID, KQString* text) const override;

    // The system's physical announcement to everybody, the other systems' to it, then its
    // players into the network manager's table. playerInfos holds VokPlayerInfo records.
    virtual void AddPlayers(std::uint8_t systemID, const KQArray<KQObject*>& playerInfos, bool isLocal);
    virtual void OnClientSwitched(std::int8_t clientID);
    virtual void OnClientDisconnected(std::int8_t clientID);
};
