// KQClient: the joining end of a game: its reliable connection to the server, the network
// id the server gives it, and the unreliable and voice connections it opens beside it.
#pragma once

#include <cstdint>

#include "transport/address/KQAddress.h"
#include "transport/network/KQGameNetwork.h"

class KQConnection;

// Game networking derives its clients from it and overrides the hooks.
class KQClient : public KQGameNetwork {
public:
    // A client sends its unreliable port's registration at most this often.
    static constexpr std::int32_t kRegistrationIntervalSeconds = 60;
    // Output passes between two reads of the clock for that.
    static constexpr std::uint16_t kRegistrationPasses = 240;

    KQClient(KQNetworkInfo* info, void* userValue);
    ~KQClient() override;

    void Shutdown() override;
    void ProcessOutgoing() override;
    void ProcessIncoming() override;
    // Initialised, with a reliable connection connecting or connected.
    bool IsActive() const override;
    KQGameNetwork* TakeOver(KQGameNetwork* otherNetwork) override;
    // Only to kServerNetworkID, and only once the server has given this client its id.
    bool SendReliable(KQMessage* message, std::int8_t destination) override;
    bool SendUnreliable(KQMessage* message, std::int8_t destination) override;
    bool SendVoice(KQMessage* message, std::int8_t destination) override;
    bool SupportsUnreliableData() const override;
    std::int8_t MachineNetworkID() const override { return mMachineNetworkID; }
    void SetDataThrottle(std::uint16_t rate) override;
    void ClearDataThrottle() override;
    // An attempt that failed, or a link that ended before the server gave an id.
    virtual void HandleConnectionFailure(std::int8_t networkID);

    // Opens the reliable connection to a server's host address; the outcome comes later
    // through the hooks. False when active already, or when it fails at once.
    bool ConnectTo(const KQAddress& address);
    void Disconnect();
    // Active, connected, and the server has given this client its id.
    bool IsConnected() const;

    // The handlers of the server's RegisterNetworkSettingsMessage and SetUnreliableLagMessage.
    void SetNetworkSettings(std::int8_t clientID, bool serverAllowsUnreliable);
    // The lag of the reliable connection to the server (a test aid of the development console).
    void SetServerLag(std::int32_t lag);
    void SetUnreliableLag(std::int32_t lag);

    const KQConnection* Connection() const { return mConnection; }
    const KQConnection* UnreliableConnection() const { return mUnreliableConnection; }
    const KQConnection* VoiceConnection() const { return mVoiceConnection; }

private:
    void EndLink(bool wasConnected);
    void OpenUnreliableConnection();
    void OpenVoiceConnection();
    // A datagram connection to the server on the local address, filtered to the server's
    // machine; none (and the line) when it cannot open.
    KQConnection* OpenServerDatagram(const KQAddress& local, bool (KQNetworkInfo::*serverAddress)(const KQAddress&, KQAddress*) const,
                                     KQAddress* serverEnd, const char* failure);
    void CloseConnections();
    void ResetState();

    KQConnection* mConnection = nullptr;
    std::int8_t mMachineNetworkID = kUnknownNetworkID;
    KQAddress mServerUnreliableAddress;
    KQConnection* mUnreliableConnection = nullptr;
    std::int32_t mLastRegistrationTime = 0;
    std::uint16_t mRegistrationCounter = 0;
    bool mServerAllowsUnreliable = false;
    KQAddress mServerVoiceAddress;
    KQConnection* mVoiceConnection = nullptr;
};
