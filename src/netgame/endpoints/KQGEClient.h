// KQGEClient: a joining console's end point of game networking: the transport's client with
// the handshake's message classes, its connection events turned into the client set's
// state, and the local messages that tell the game how the connection went.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "transport/endpoints/KQClient.h"

class KQObject;
class KQXboxQDPNetworkInfo;

inline constexpr std::uint16_t kClassID_KQGEClient = 168;

class KQGEClient : public KQClient {
public:
    explicit KQGEClient(KQXboxQDPNetworkInfo* info);
    ~KQGEClient() override;

    std::uint16_t GetClassID() const { return kClassID_KQGEClient; }

    void HandleConnection(std::int8_t networkID) override;
    void HandleDisconnection(std::int8_t networkID) override;
    void HandleConnectionFailure(std::int8_t networkID) override;

    // kMsgID_AddPhysicalSystem on this console: the host (all four controllers, type host),
    // or this console itself (its local id set, its active players' mask, type client).
    virtual void AddPhysicalSystem(std::uint8_t systemID, const KQArray<KQObject*>& arguments, bool isLocal);
    // kMsgID_UserConnectFailed / kMsgID_UserDisconnected with the reason, locally.
    virtual void OnConnectFailed(std::int16_t reason);
    virtual void OnDisconnected(std::int16_t reason);
};
