/*
 * Drives a joining console's link to the host as a state machine. StartNetwork hands the end point
 * to the set and connects; after that SetConnectionState checks the order of the handshake steps
 * and does the work of the state entered, such as sending a message or closing the link. Follow-up
 * changes are asked of the network manager. Update measures how long the current state has lasted
 * and disconnects when it waits too long. Reaching Disconnected marks the end point for deletion
 * and asks for Unconnected, which makes the set inactive.
 */
#include "netgame/sets/KQGEClientSet.h"

#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/endpoints/KQGEClient.h"
#include "netgame/endpoints/VokLocalSystem.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr std::uint8_t kServerUser = 255;

float Now() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetCurrentTime() : 0.0f; }
float RealNow() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetRealTime() : 0.0f; }

// Reads the one integer that KQGESetConnectionState packs: a reason, a password type or a system
// ID, depending on the state. An empty list or a null first entry reads as 0, and the value is cut
// to 16 bits.
std::int16_t FirstArgument(const KQArray<KQObject*>& arguments) {
    KQASSERT_TEXT(!(arguments.Size() == 0), "!argument.IsEmpty()");
    return (arguments.Size() == 0) || !arguments.Get(0) ? std::int16_t{0}
                                                    : static_cast<std::int16_t>(arguments.Get(0)->GetInt());
}

// The pass's trace text of a state, and the text when it has just timed out.
struct TraceText {
    const char* plain;
    const char* expired;
};

TraceText TraceOf(std::int16_t state) {
    switch (state) {
        case kUserConnectState_PendingVersion:
            return {"Update() Connection state == kUserConnectState_PendingVersion ",
                    "Update() Connection state == kUserConnectState_PendingVersion  *** BUT disconnecting since we've "
                    "timed out *** "};
        case kUserConnectState_PendingInfo:
            return {"Update() Connection state == kUserConnectState_PendingInfo ",
                    "Update() Connection state == kUserConnectState_PendingInfo  *** BUT disconnecting since we've "
                    "timed out *** "};
        case kUserConnectState_PendingPassword:
            return {"Update() Connection state == kUserConnectState_PendingPassword ",
                    "Update() Connection state == kUserConnectState_PendingPassword *** BUT disconnecting since we've "
                    "timed out *** "};
        case kUserConnectState_BeingRejected:
            return {"Update() Connection state == kUserConnectState_BeingRejected ",
                    "Update() Connection state == kUserConnectState_BeingRejected  *** BUT disconnecting since we've "
                    "timed out *** "};
        case kUserConnectState_Disconnecting:
            return {"Update() Connection state == kUserConnectState_Disconnecting ",
                    "Update() Connection state == kUserConnectState_Disconnecting  *** BUT disconnecting since we've "
                    "timed out *** "};
        case kUserConnectState_Disconnected:
            // Needs no expired text: TimeOut gives this state a negative limit, so it never
            // expires.
            return {"Update() Connection state == kUserConnectState_Disconnected ", nullptr};
        default: return {nullptr, nullptr};
    }
}

}  // namespace

void KQGEClientSet::RefuseChange(std::uint8_t user, std::int16_t previous, std::int16_t state) {
    KQChannelLine(0, "[NETWORKING] Illegal connection state change from ", previous, " to ",
                  KQUserConnectStateName(state), " on port ", static_cast<int>(user));
    // Put back before the disconnect is asked for, so that whatever reads the state during that
    // call sees the one that really held, not the refused one.
    mConnectionState = previous;
    if (VokNetworkMgr* netMgr = VokNetworkMgr::Get()) netMgr->Disconnect(user, kDisconnect_ConnectionFailure);
}

void KQGEClientSet::SetConnectionState(std::uint8_t user, std::int16_t state, const KQArray<KQObject*>& arguments) {
    KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
    if (state < 0 || state > kUserConnectState_Disconnected) {
        KQASSERT_TEXT(false, "false");
        return;
    }
    const std::int16_t previous = mConnectionState;
    // Stored before the state's work, because that work can ask for a further change before this
    // call returns. PendingInfo asks for PendingEntry at its end, which is legal only if
    // PendingInfo is already the current state.
    mConnectionState = state;
    mStateTime = Now();
    mStateRealTime = RealNow();
    mTracedState = -1;
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    auto* client = dynamic_cast<KQGEClient*>(mActiveNetwork);
    bool legal = true;
    // Checks the forward steps only. A join without a password runs Unconnected, PendingVersion,
    // PendingInfo, PendingEntry, Connected; a password request goes from PendingEntry to
    // PendingPassword and back, and may repeat. Unconnected and the closing states can be entered
    // from any state.
    switch (state) {
        case kUserConnectState_PendingVersion: legal = previous == kUserConnectState_Unconnected; break;
        case kUserConnectState_PendingInfo: legal = previous == kUserConnectState_PendingVersion; break;
        case kUserConnectState_PendingPassword: legal = previous == kUserConnectState_PendingEntry; break;
        case kUserConnectState_PendingEntry:
            legal = previous == kUserConnectState_PendingInfo || previous == kUserConnectState_PendingPassword;
            break;
        case kUserConnectState_Connected: legal = previous == kUserConnectState_PendingEntry; break;
        default: break;
    }
    if (!legal) {
        RefuseChange(user, previous, state);
        return;
    }
    switch (state) {
        case kUserConnectState_Unconnected:
            // Turns IsActive false, which stops the time-outs and the input and output passes.
            // mRefusalReason is left alone so that it can be read after the link has ended.
            mStarted = false;
            mDisconnectionReason = kDisconnect_Unknown;
            mChallengeKnown = false;
            break;
        case kUserConnectState_PendingVersion:
            if (client) client->AddPhysicalSystem(0, KQArray<KQObject*>(), false);
            break;
        case kUserConnectState_PendingInfo:
            SendMessage(new KQGEClientInfoMessage(), kServerUser);
            if (netMgr) netMgr->SetConnectionState(user, kUserConnectState_PendingEntry, KQArray<KQObject*>());
            break;
        case kUserConnectState_PendingPassword: {
            const auto type = static_cast<char>(FirstArgument(arguments));
            KQSendMessage(kMsgID_PasswordRequest, KQMessageRoute::SendLocal(),
                          [&](KQGameMessage* msg) { msg->AddPayload(type); });
            break;
        }
        case kUserConnectState_PendingEntry: break;
        case kUserConnectState_Connected:
            if (client) client->AddPhysicalSystem(static_cast<std::uint8_t>(FirstArgument(arguments)),
                                                  KQArray<KQObject*>(), true);
            SendMessage(new KQGEPlayerInfoMessage(), kServerUser);
            break;
        case kUserConnectState_Disconnecting:
        case kUserConnectState_BeingRejected:
            KQASSERT_TEXT(mActiveNetwork, "mActiveNetwork");
            // Both reasons are stored before the link is closed: a Disconnected reported during
            // that call overwrites mDisconnectionReason with its own argument, while
            // mRefusalReason keeps this one.
            mDisconnectionReason = FirstArgument(arguments);
            mRefusalReason = mDisconnectionReason;
            // The transport reports the end of the link from inside Disconnect.
            if (client) client->Disconnect();
            break;
        case kUserConnectState_Disconnected:
            KQASSERT_TEXT(mActiveNetwork, "mActiveNetwork");
            mDisconnectionReason = FirstArgument(arguments);
            if (client) {
                // Tells a join that never completed from a link that was lost. The comparison
                // relies on the pending states being numbered below Connected; BeingRejected comes
                // after it and needs its own test. PendingEntry thus gives OnConnectFailed,
                // Disconnecting gives OnDisconnected.
                if (previous < kUserConnectState_Connected || previous == kUserConnectState_BeingRejected)
                    client->OnConnectFailed(mDisconnectionReason);
                else
                    client->OnDisconnected(mDisconnectionReason);
            }
            // Only marks the active end point, since this state can be reported from inside one of
            // its own calls and deleting it here would destroy an object still in use.
            // StartNetwork refuses a new end point until Cleanup has removed this one.
            RetireAll();
            if (netMgr) netMgr->SetConnectionState(user, kUserConnectState_Unconnected, KQArray<KQObject*>());
            break;
        default: break;
    }
}

// Only chooses the closing state; the link itself is closed when SetConnectionState enters it. A
// user who is neither connecting nor connected is ignored.
void KQGEClientSet::Disconnect(std::uint8_t user, std::uint8_t reason) {
    if (IsConnecting(user))
        KQGESetConnectionState(user, kUserConnectState_BeingRejected, reason);
    else if (IsConnected(user))
        KQGESetConnectionState(user, kUserConnectState_Disconnecting, reason);
}

void KQGEClientSet::Reset() {
    RetireAll();
    mConnectionState = kUserConnectState_Unconnected;
    mDisconnectionReason = -1;
    mStateTime = 0.0f;
    mStateRealTime = 0.0f;
    mTracedState = -1;
    mChallengeKnown = false;
}

bool KQGEClientSet::StartNetwork(KQGameNetwork* network) {
    KQASSERT_TEXT(network, "net");
    KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
    KQASSERT_TEXT(mConnectionState == kUserConnectState_Unconnected, "mConnectionState == kUserConnectState_Unconnected");
    KQASSERT_TEXT(mActiveNetwork == nullptr, "mActiveNetwork == NULL");
    VokSetLocalSystemID(1);
    auto* client = dynamic_cast<KQClient*>(network);
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!IsInitialized() || mConnectionState != kUserConnectState_Unconnected || mActiveNetwork || !client || !netMgr)
        return false;
    mRefusalReason = -1;
    netMgr->RegisterSelectedHost(netMgr->GetLocalNetworkInfo());
    // The transport reports the connection from inside its passes, once the set holds it.
    mActiveNetwork = network;
    // On failure the set lets go of the end point and returns false; SwitchTo still owns it,
    // destroys it and posts the failure message.
    if (!client->ConnectTo(netMgr->GetSelectedHostAddress())) {
        mActiveNetwork = nullptr;
        return false;
    }
    mStarted = true;
    return true;
}

void KQGEClientSet::SetPasswordChallenge(const std::uint8_t challenge[kPasswordChallengeSize]) {
    std::memcpy(mChallenge, challenge, kPasswordChallengeSize);
    mChallengeKnown = true;
}

void KQGEClientSet::SendPassword(std::uint8_t type, const char* password) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    KQASSERT_TEXT(state && state->InMultiplayerClientMode(), "IVokStateMgr::Get()->InMultiplayerClientMode()");
    char proof[kPasswordProofSize] = "";
    // A reply with no challenge out proves nothing: the host refuses the empty proof.
    if (mChallengeKnown) VokMakePasswordProof(password, mChallenge, kPasswordChallengeSize, proof);
    // A challenge serves one reply: a second SendPassword before the next challenge sends the
    // empty proof.
    mChallengeKnown = false;
    if (mActiveNetwork) SendMessage(new KQGEPasswordMessage(type, proof), kServerUser);
    // PendingEntry is legal only after PendingInfo or PendingPassword, so a password sent in
    // another state ends in RefuseChange.
    if (VokNetworkMgr* netMgr = VokNetworkMgr::Get())
        netMgr->SetConnectionState(kServerUser, kUserConnectState_PendingEntry, KQArray<KQObject*>());
}

void KQGEClientSet::Update() {
    // Runs before the activity test because Cleanup must still delete the end point of a link that
    // has ended, when the set is already inactive.
    KQGENetworkSet::Update();
    if (!IsActive() || mShuttingDown) return;
    TimeOut(mConnectionState, RealNow() - mStateRealTime);
}

void KQGEClientSet::TimeOut(std::int16_t state, float elapsed) {
    float limit = kPendingTimeout;
    const char* expiry = nullptr;
    switch (state) {
        case kUserConnectState_Unconnected:
        case kUserConnectState_Connected: return;
        case kUserConnectState_Disconnected: limit = -1.0f; break;
        case kUserConnectState_PendingPassword:
            limit = kPasswordTimeout;
            expiry = "[NETWORKING] Timed out waiting for password validation";
            break;
        case kUserConnectState_Disconnecting:
        case kUserConnectState_BeingRejected:
            limit = kDisconnectingTimeout;
            expiry = "[NETWORKING] Timed out during disconnection";
            break;
        default: break;
    }
    // A password request entered at real time 100 expires on the first pass at 190 or later.
    const bool expired = limit >= 0.0f && elapsed >= limit;
    if (expired) {
        if (expiry)
            KQChannelLine(0, expiry);
        else
            KQChannelLine(0, "[NETWORKING] Timed out in connection state ", state);
    }
    // The trace line once a state, and once more when it times out: a host that never
    // answers would otherwise fill the log at two lines a frame.
    if (!expired && mTracedState == state) return;
    mTracedState = state;
    const TraceText trace = TraceOf(state);
    if (state == kUserConnectState_PendingEntry || !trace.plain) {
        const char* label = state == kUserConnectState_PendingEntry ? "kUserConnectState_PendingEntry [" : "DEFAULT [";
        KQChannelLine(0, "KQGEClientSet: Update() Connection state == ", label, state, "]",
                      expired ? " *** BUT disconnecting since we've timed out *** " : "");
    } else {
        KQChannelLine(0, "KQGEClientSet: ", expired && trace.expired ? trace.expired : trace.plain);
    }
    if (!expired) return;
    // Entering a closing state restarts the count. A host silent in PendingVersion is given up
    // after 30, and if the transport then reports nothing, the closing state lasts 5 more before
    // the code below ends it.
    if (VokNetworkMgr* netMgr = VokNetworkMgr::Get()) netMgr->Disconnect(kServerUser, kDisconnect_ConnectionFailure);
    // A link the transport never reports closed would wait in Disconnecting or BeingRejected
    // for ever: after their own time-out the set ends it itself, and the join fails.
    if (state == kUserConnectState_Disconnecting || state == kUserConnectState_BeingRejected) {
        // The disconnect above may already have moved the set on; forcing Disconnected again would
        // report the end to the client twice.
        if (mConnectionState != state) return;
        KQGESetConnectionState(kServerUser, kUserConnectState_Disconnected,
                               mDisconnectionReason >= 0 ? mDisconnectionReason : kDisconnect_ConnectionFailure);
    }
}
