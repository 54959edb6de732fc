// KQServer: the hosting end of a game: the host port clients connect to, a table of up to
// 48 clients, the shared unreliable, voice and multicast connections, and the diagnostics port.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "transport/address/KQAddress.h"
#include "transport/network/KQGameNetwork.h"

class KQConnection;
class KQHostPort;

inline constexpr std::uint16_t kMaxServerClients = 48;
inline constexpr std::int8_t kBaseClientNetworkID = 1;

// One slot of the client table.
struct KQServerClient {
    bool mActive = false;
    KQConnection* mConnection = nullptr;  // owned
    KQAddress mUnreliableAddress;
    bool mUnreliableRegistered = false;
    bool mThrottled = false;
    std::uint16_t mThrottleRate = 0;
};

// Game networking derives its servers from it and overrides the hooks of KQGameNetwork.
class KQServer : public KQGameNetwork {
public:
    KQServer(KQNetworkInfo* info, void* userValue);
    ~KQServer() override;

    void Shutdown() override;
    void ProcessOutgoing() override;
    void ProcessIncoming() override;
    bool IsActive() const override;
    KQGameNetwork* TakeOver(KQGameNetwork* otherNetwork) override;
    bool SendMulticast(KQMessage* message, const KQDestinationSet& destinations) override;
    bool SendReliable(KQMessage* message, std::int8_t destination) override;
    bool SendUnreliableToAll(KQMessage* message, const KQDestinationSet& destinations) override;
    bool SendUnreliable(KQMessage* message, std::int8_t destination) override;
    bool SendVoice(KQMessage* message, std::int8_t destination) override;
    bool SendVoiceToAll(KQMessage* message, const KQDestinationSet& destinations) override;
    std::int8_t MachineNetworkID() const override { return kServerNetworkID; }
    // Ties a client's unreliable port to it, only from the machine of its reliable peer.
    void AssociateUnreliablePort(std::int8_t networkID, const KQAddress& address) override;
    void SetDataThrottle(std::uint16_t rate) override;
    void ClearDataThrottle() override;
    virtual std::uint16_t MaxClients() const { return kMaxServerClients; }
    // "Non-Client ID", or the client connection's description.
    virtual void DescribeClient(std::int8_t clientID, KQString* text) const;

    void AcceptConnections();
    void StopAcceptingConnections();
    bool IsAcceptingConnections() const;
    bool IsReadyForConnections() const { return mReadyForConnections; }

    std::uint16_t NumClients() const;
    // Active, an id of 1..MaxClients() whose slot is active and connected.
    bool IsClient(std::int8_t networkID) const;
    static std::int8_t ClientNetworkID(std::uint16_t index) { return static_cast<std::int8_t>(index + kBaseClientNetworkID); }
    static std::int32_t ClientIndex(std::int8_t clientID) { return clientID - kBaseClientNetworkID; }
    // The slot of an id in the table, else none.
    const KQServerClient* ClientData(std::int8_t clientID) const;
    // Closes the client, calls HandleDisconnection and frees the slot.
    void DisconnectClient(std::int8_t clientID);
    // A client keeps its output and stops its input; its waiting input is dropped.
    void CloseClientInput(std::int8_t clientID);

    // The orders of the diagnostics tool.
    void SetClientLag(std::int8_t clientID, std::int32_t lag);
    void ThrottleClient(std::int8_t clientID, std::uint16_t rate);
    void UnthrottleClient(std::int8_t clientID);
    void SetUnreliableFailureOdds(std::uint8_t odds);
    void SetServerCapabilities(bool multicastEnabled, bool unreliableEnabled, bool throttle, std::uint16_t rate);
    bool IsMulticastEnabled() const;
    bool IsUnreliableEnabled() const;
    bool CanMulticast() const;
    bool SupportsSpecificVoiceChannel() const;

    // The diagnostics port: one tool at a time, only where the settings offer an address.
    void ActivateDiagnosticsPort();
    void DeactivateDiagnosticsPort();
    bool IsDiagnosticsEnabled() const { return mDiagnosticsEnabled; }
    const KQConnection* DiagnosticConnection() const { return mDiagnosticConnection; }
    // A ReportMetricsMessage of every connection to the tool.
    void ReportMetrics();

    const KQConnection* UnreliableConnection() const { return mUnreliableConnection; }

protected:
    // A client's own ports on the shared connections: what comes from the unreliable port it
    // registered, or from its voice port (its voice address as this server sends to it), is
    // that client's, as if it came on its connection.
    std::int8_t NetworkIDOfSource(const KQConnection& connection, const KQAddress& source) const override;

private:
    KQConnection* CreateConnection(const KQAddress& address, std::int8_t networkID);
    // The shared connection of one kind, made unless there is one; false when none is left.
    bool OpenSharedConnection(KQConnection** connection, bool (KQNetworkInfo::*address)(KQAddress*) const,
                              std::int8_t networkID);
    void ConnectClient();
    void ConnectDiagnostics();
    void UpdateDiagnostics();
    void ClearClient(std::int8_t clientID);
    // A client whose link ended: HandleDisconnection, the count and the slot.
    void EndClient(std::uint16_t index);
    KQServerClient* Slot(std::int8_t clientID);
    // Every owned connection but the diagnostics one: the throttle's budgets, or none.
    void ApplyBudgetsToAll();
    void CloseAllClients();

    KQHostPort* mHostPort = nullptr;
    KQConnection* mMulticastConnection = nullptr;
    KQConnection* mUnreliableConnection = nullptr;
    KQConnection* mVoiceConnection = nullptr;
    KQServerClient mServerClients[kMaxServerClients];
    std::uint16_t mNumClients = 0;
    std::uint16_t mNextClientIndex = 0;
    bool mReadyForConnections = false;
    bool mDiagnosticsEnabled = false;
    KQAddress mDiagnosticAddress;
    KQHostPort* mDiagnosticHostPort = nullptr;
    KQConnection* mDiagnosticConnection = nullptr;
    bool mMulticastEnabled = false;
    bool mUnreliableEnabled = true;
};
