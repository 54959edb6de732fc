// KQGEClientSet: a joining console's network set: the state of its one connection (to the
// host, user 255), the client's side of the handshake, the host's password challenge and the
// time-outs of the states that wait for the host.
#pragma once

#include <cstdint>

#include "netgame/sets/KQGENetworkSet.h"
#include "state/rules/VokPasswordProof.h"

class KQGEClientSet : public KQGENetworkSet {
public:
    static constexpr float kPendingTimeout = 30.0f;
    static constexpr float kPasswordTimeout = 90.0f;
    static constexpr float kDisconnectingTimeout = 5.0f;

    std::uint16_t GetClassID() const override { return kClassID_KQGEClientSet; }
    bool IsActive() const override { return mInitialized && mStarted; }
    void Update() override;
    float GetConnectionStateTime(std::uint8_t user) const override { return (void)user, mStateTime; }
    std::int16_t GetConnectionState(std::uint8_t user) const override { return (void)user, mConnectionState; }
    void SetConnectionState(std::uint8_t user, std::int16_t state, const KQArray<KQObject*>& arguments) override;
    void Disconnect(std::uint8_t user, std::uint8_t reason) override;
    void Reset() override;
    // Connects the end point to the selected host as system 1 until the host names another.
    bool StartNetwork(KQGameNetwork* network) override;
    // Sends the proof of the password for the host's last challenge, then PendingEntry.
    void SendPassword(std::uint8_t type, const char* password) override;

    // The challenge of the host's password request, answered by the next SendPassword.
    void SetPasswordChallenge(const std::uint8_t challenge[kPasswordChallengeSize]);
    std::int16_t GetDisconnectionReason() const { return mDisconnectionReason; }
    // The reason this console was refused or disconnected with (the host's, or its own),
    // kept past the end of the link; -1 when the link just closed or failed.
    std::int16_t GetRefusalReason() const { return mRefusalReason; }

private:
    void RefuseChange(std::uint8_t user, std::int16_t previous, std::int16_t state);
    void TimeOut(std::int16_t state, float elapsed);

    std::int16_t mConnectionState = kUserConnectState_Unconnected;
    std::int16_t mDisconnectionReason = -1;
    std::int16_t mRefusalReason = -1;
    float mStateTime = 0.0f;
    // The real time of the last change, which the time-outs count from: the game clock
    // need not run while a console joins.
    float mStateRealTime = 0.0f;
    // The state whose trace line the last pass wrote: each state writes it once, and again
    // when it times out, not every pass.
    std::int16_t mTracedState = -1;
    std::uint8_t mChallenge[kPasswordChallengeSize] = {};
    bool mChallengeKnown = false;
};
