// KQGENetworkSet: what the network manager asks of the network set of a multiplayer mode: the
// frame's passes, the game state, the sends through its active end point and the users'
// connection states. The client and server sets derive from it.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/object/KQObject.h"

class KQGameNetwork;
class KQMessage;

inline constexpr std::uint16_t kClassID_KQGENetworkSet = 170;

// User connection states, kept per user by the set.
enum KQUserConnectState : std::int16_t {
    kUserConnectState_Unconnected = 0,
    kUserConnectState_PendingVersion = 1,
    kUserConnectState_PendingInfo = 2,
    kUserConnectState_PendingPassword = 3,
    kUserConnectState_PendingEntry = 4,
    kUserConnectState_Connected = 5,
    kUserConnectState_Disconnecting = 6,
    kUserConnectState_BeingRejected = 7,
    kUserConnectState_Disconnected = 8,
};

// The base forwards the passes and the sends to the active end point while it is initialised,
// not shutting down and has one; it keeps no users (every user is unconnected).
class KQGENetworkSet : public KQObject {
public:
    KQGENetworkSet() = default;
    ~KQGENetworkSet() override = default;

    std::uint16_t GetClassID() const override { return kClassID_KQGENetworkSet; }
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}

    virtual void Initialize() { mInitialized = true; }
    virtual bool IsActive() const { return mInitialized && !mShuttingDown && mActiveNetwork; }
    virtual void ProcessInput();
    virtual void ProcessOutput();
    virtual void Update() {}
    virtual void Shutdown() { mShuttingDown = true; }
    // False for a repeated state or one without a transition.
    virtual bool SetGameState(std::int32_t gameState);
    virtual bool IsConnected(std::uint8_t user) const { return GetConnectionState(user) == kUserConnectState_Connected; }
    virtual bool IsConnecting(std::uint8_t user) const {
        const std::int16_t state = GetConnectionState(user);
        return state >= kUserConnectState_PendingVersion && state <= kUserConnectState_PendingEntry;
    }
    virtual bool WasConnected(std::uint8_t user) const {
        const std::int16_t state = GetConnectionState(user);
        return state == kUserConnectState_Disconnecting || state == kUserConnectState_BeingRejected;
    }
    virtual float GetConnectionStateTime(std::uint8_t user) const { return (void)user, 0.0f; }
    virtual std::int16_t GetConnectionState(std::uint8_t user) const {
        return (void)user, kUserConnectState_Unconnected;
    }
    // arguments: the state's objects (a being-rejected state's first is its reason).
    virtual void SetConnectionState(std::uint8_t user, std::int16_t state, const KQArray<KQObject*>& arguments) {
        (void)user, (void)state, (void)arguments;
    }
    virtual void Disconnect(std::uint8_t user, std::uint8_t reason) { (void)user, (void)reason; }
    // A client's answer to the host's password request (a client set sends it on).
    virtual void SendPassword(std::uint8_t type, const char* password) { (void)type, (void)password; }

    // The message stays the caller's; nothing is sent while shutting down.
    virtual bool SendReliable(KQMessage* message, std::int8_t destination);
    virtual bool SendUnreliable(KQMessage* message, std::int8_t destination);
    virtual bool SendVoice(KQMessage* message, std::int8_t destination);
    // The active end point's output pass at once.
    virtual void Flush();

    bool IsInitialized() const { return mInitialized; }
    bool IsShuttingDown() const { return mInitialized && mShuttingDown; }
    std::int32_t GetGameState() const { return mGameState; }
    KQGameNetwork* GetActiveNetwork() const { return mActiveNetwork; }

protected:
    bool mInitialized = false;
    bool mShuttingDown = false;
    std::int32_t mGameState = 0;
    KQGameNetwork* mActiveNetwork = nullptr;
};
