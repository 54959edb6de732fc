// KQGENetworkSet: what the network manager asks of the network set of a multiplayer mode: the
// frame's passes, the game state and its table of end points per screen, the switch from one
// end point to the next, the sends through the active one and the users' connection states.
// The client and server sets derive from it.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/object/KQObject.h"

class KQGameNetwork;
class KQMessage;
class KQXboxQDPNetworkInfo;

inline constexpr std::uint16_t kClassID_KQGENetworkSet = 170;
inline constexpr std::uint16_t kClassID_KQGEClientSet = 171;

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

// "kUserConnectState_<name>", or "kUserConnectState_Unknown" outside 0 to 8.
const char* KQUserConnectStateName(std::int16_t state);
// The network manager's SetConnectionState (user, state) with one KQInt argument: the
// reason of a disconnection, the assigned id of a connection, the type of a password.
void KQGESetConnectionState(std::uint8_t user, std::int16_t state, std::int32_t argument);

inline constexpr std::int32_t kKQGENetworkSetMaxTransitionStates = 32;

// One row of the table: the end point a (mode, screen) of the game state needs, and the
// messages posted on this console when the switch to it succeeded or failed (0: none).
struct KQGENetworkSetTransition {
    using CreateFunction = KQGameNetwork* (*)(KQXboxQDPNetworkInfo* info);
    std::uint8_t mMode = 0;
    std::uint8_t mScreen = 0;
    CreateFunction mCreateFunction = nullptr;
    std::uint16_t mSuccessMsgID = 0;
    std::uint16_t mFailureMsgID = 0;
};

// The base forwards the passes and the sends to the active end point while it is initialised,
// not shutting down and has one; it keeps no users (every user is unconnected).
class KQGENetworkSet : public KQObject {
public:
    KQGENetworkSet() = default;
    // The retired and the active end point go with the set.
    ~KQGENetworkSet() override;

    std::uint16_t GetClassID() const override { return kClassID_KQGENetworkSet; }
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}

    // The transitions registered, then initialised.
    virtual void Initialize();
    virtual bool IsActive() const { return mInitialized && !mShuttingDown && mActiveNetwork; }
    virtual void ProcessInput();
    virtual void ProcessOutput();
    // Destroys the retired end point (and the active one after a final disconnection).
    virtual void Update();
    virtual void Shutdown();
    // False for a repeated state (a warning) or one without a transition, whose screen keeps
    // the end point; else the switch's outcome.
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
    // Back to no connection (the client and server sets forget their users).
    virtual void Reset() { RetireAll(); }
    // Fills the transition table.
    virtual void RegisterTransitions() {}
    // Starts the set's first end point; false leaves the set without one.
    virtual bool StartNetwork(KQGameNetwork* network) { return (void)network, false; }
    // Makes the row's end point, hands the live connections over to it (or starts it when
    // there is none yet) and posts the row's message; a failed switch destroys the new end
    // point and keeps the old one.
    virtual bool SwitchTo(const KQGENetworkSetTransition* transition);
    // A client's answer to the host's password request (a client set sends it on).
    virtual void SendPassword(std::uint8_t type, const char* password) { (void)type, (void)password; }

    // The set owns the message: sent reliably to the user's network id (255 the host) and
    // destroyed, or destroyed unsent while shutting down.
    void SendMessage(KQMessage* message, std::uint8_t whichUser);
    // The message stays the caller's; nothing is sent while shutting down.
    virtual bool SendReliable(KQMessage* message, std::int8_t destination);
    virtual bool SendUnreliable(KQMessage* message, std::int8_t destination);
    virtual bool SendVoice(KQMessage* message, std::int8_t destination);
    // The active end point's output pass at once.
    virtual void Flush();

    bool IsInitialized() const { return mInitialized; }
    bool IsShuttingDown() const { return mInitialized && mShuttingDown; }
    std::int32_t GetGameState() const { return mGameState; }
    // True when the change to this state word starts or switches an endpoint: a word other
    // than the last one given whose mode and screen have a transition.
    bool SwitchesAt(std::int32_t gameState) const;
    // Holds what arrives on the active endpoint (left queued on its connections) or lets it
    // through again; a switch carries the hold over to the new endpoint.
    void HoldIncoming(bool hold);
    KQGameNetwork* GetActiveNetwork() const { return mActiveNetwork; }
    KQGameNetwork* GetRetiredNetwork() const { return mRetiredNetwork; }

    // Appends a row; false (asserting) for a (mode, screen) already there or a full table.
    bool AddTransition(std::uint8_t mode, std::uint8_t screen, KQGENetworkSetTransition::CreateFunction create,
                       std::uint16_t successMsgID, std::uint16_t failureMsgID);
    // Searches from the last row; index -1 when none matches.
    bool GetTransition(std::uint8_t mode, std::uint8_t screen, std::int32_t& index) const;
    std::int32_t GetTransitionCount() const { return mTransitionCount; }
    const KQGENetworkSetTransition& GetTransitionAt(std::int32_t index) const { return mTransitions[index]; }
    // Destroys the retired end point and marks the active one for the next cleanup.
    void RetireAll();

protected:
    // The base cleanup of Update.
    void Cleanup();

    bool mStarted = false;
    bool mInitialized = false;
    bool mShuttingDown = false;
    std::int32_t mGameState = 0;
    KQGameNetwork* mActiveNetwork = nullptr;
    KQGameNetwork* mRetiredNetwork = nullptr;
    bool mDeleteActiveOnCleanup = false;
    KQGENetworkSetTransition mTransitions[kKQGENetworkSetMaxTransitionStates];
    std::int32_t mTransitionCount = 0;
};
