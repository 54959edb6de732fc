// KQGEServerSet: the host's network set: the connection state of each of its 18 users (0 the
// host itself, 1 to 17 the remote consoles), the handshake that admits a remote console, its
// password challenge, and the time-outs of the states that wait for a peer.
#pragma once

#include <cstdint>

#include "netgame/sets/KQGENetworkSet.h"
#include "state/rules/VokPasswordProof.h"
#include "transport/library/KQNetworkTimer.h"

inline constexpr std::uint16_t kClassID_KQGEServerSet = 172;
inline constexpr std::uint8_t kKQGEMaxConnections = 18;
inline constexpr std::uint8_t kServerUserNetworkID = 0;

class KQGEServerSet : public KQGENetworkSet {
public:
    // How long a user may stay in a state that waits for its peer, in seconds.
    static constexpr float kPendingTimeout = 30.0f;
    static constexpr float kPasswordTimeout = 90.0f;
    static constexpr float kDisconnectingTimeout = 5.0f;

    ~KQGEServerSet() override;

    std::uint16_t GetClassID() const override { return kClassID_KQGEServerSet; }
    bool IsActive() const override;
    void Update() override;
    void Shutdown() override;
    float GetConnectionStateTime(std::uint8_t user) const override;
    std::int16_t GetConnectionState(std::uint8_t user) const override;
    void SetConnectionState(std::uint8_t user, std::int16_t state, const KQArray<KQObject*>& arguments) override;
    void Disconnect(std::uint8_t user, std::uint8_t reason) override;
    void Reset() override;
    bool StartNetwork(KQGameNetwork* network) override;

    // The user's entry leaves the user timer while that timer runs (nothing starts it yet).
    void CancelUserTimer(std::uint8_t user);
    const KQNetworkTimer& UserTimer() const { return mUserTimer; }
    bool AllowsNewConnections() const { return mConnectionsAllowed; }
    void SetConnectionsAllowed(bool allowed) { mConnectionsAllowed = allowed; }

    // A user's password proof: acted on only in PendingPassword with a challenge out, which
    // it uses up; approved moves to PendingEntry, refused disconnects with reason 4.
    void CheckPasswordProof(std::uint8_t user, std::uint8_t type, const char* proof);

private:
    static bool IsUser(std::uint8_t user) { return user < kKQGEMaxConnections; }
    // The state machine's check of a change; false logs, reverts and disconnects.
    bool IsLegalChange(std::uint8_t user, std::int16_t previous, std::int16_t state) const;
    void RefuseChange(std::uint8_t user, std::int16_t previous, std::int16_t state);
    void SendPasswordRequest(std::uint8_t user);
    void EnterConnected(std::uint8_t user, std::int16_t previous, const KQArray<KQObject*>& arguments);
    // The transport's connection dropped at once (Disconnected follows).
    void DropConnection(std::uint8_t user);
    void TimeOut(std::uint8_t user, std::int16_t state, float elapsed);

    std::int16_t mUserStates[kKQGEMaxConnections] = {};
    float mUserStateTimes[kKQGEMaxConnections] = {};
    KQNetworkTimer mUserTimer;
    bool mConnectionsAllowed = false;
    std::uint8_t mChallenges[kKQGEMaxConnections][kPasswordChallengeSize] = {};
    bool mChallengeOut[kKQGEMaxConnections] = {};
};
