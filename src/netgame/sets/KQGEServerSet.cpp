/*
 * Keeps one connection state per user of the host and turns each state change into its side
 * effects: handshake messages, password challenges, players joining or leaving the active end
 * point. Changes arrive in SetConnectionState, which stores the new state, checks it against the
 * previous one and then acts, often asking the network manager for the next state. Update runs the
 * clock on states that wait for a peer and ends those that take too long. StartNetwork must have
 * succeeded first, since sends and time-outs need an active end point.
 */
#include "netgame/sets/KQGEServerSet.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/endpoints/KQGEServer.h"
#include "netgame/info/KQLanGameInfoMgr.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "platform/kernel/KernelHmac.h"
#include "state/IVokRulesMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/statemgr/VokStateMgr.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

// Takes the state as a value because, when a rejection is checked, the user's stored state has
// already been overwritten and IsConnecting would look at the new one.
bool IsPending(std::int16_t state) {
    return state >= kUserConnectState_PendingVersion && state <= kUserConnectState_PendingEntry;
}

// An empty list or a null first object gives kDisconnect_Unknown, so a disconnection message can
// be built without a reason.
std::int16_t ReasonOf(const KQArray<KQObject*>& arguments) {
    KQASSERT_TEXT(!(arguments.Size() == 0), "!argument.IsEmpty()");
    return (arguments.Size() == 0) || !arguments.Get(0) ? std::int16_t{kDisconnect_Unknown}
                                                    : static_cast<std::int16_t>(arguments.Get(0)->GetInt());
}

}  // namespace

KQGEServerSet::~KQGEServerSet() {
    // Inside a destructor the call resolves to this class's Reset, so users are dropped while this
    // class's arrays still exist; the base destructor could not do that.
    if (mInitialized) Reset();
}

// Unlike the base version this ignores mShuttingDown, which is why Update tests that flag itself,
// and it also requires the end point to report itself active.
bool KQGEServerSet::IsActive() const { return mInitialized && mActiveNetwork && mActiveNetwork->IsActive(); }

float KQGEServerSet::GetConnectionStateTime(std::uint8_t user) const {
    KQASSERT_TEXT(IsUser(user), "( whichUser >= kBaseUserNetworkID ) && ( whichUser < kKQGEMaxConnections )");
    return IsUser(user) ? mUserStateTimes[user] : 0.0f;
}

std::int16_t KQGEServerSet::GetConnectionState(std::uint8_t user) const {
    // An index past the last user, such as 255, reads as unconnected, so IsConnected and
    // IsConnecting are false for it.
    return IsUser(user) ? mUserStates[user] : std::int16_t{kUserConnectState_Unconnected};
}

// A remote user climbs 1, 2, 3, 4, 5, or 1, 2, 4, 5 when no password is asked; a jump such as 1 to
// 5 is refused. The host may enter Connected from any state but none of the pending ones. The
// leaving states pass here, and SetConnectionState asserts their previous state instead.
bool KQGEServerSet::IsLegalChange(std::uint8_t user, std::int16_t previous, std::int16_t state) const {
    switch (state) {
        case kUserConnectState_Unconnected: return user != kServerUserNetworkID;
        case kUserConnectState_PendingVersion:
            return user != kServerUserNetworkID && previous == kUserConnectState_Unconnected;
        case kUserConnectState_PendingInfo:
            return user != kServerUserNetworkID && previous == kUserConnectState_PendingVersion;
        case kUserConnectState_PendingPassword:
            return user != kServerUserNetworkID && previous == kUserConnectState_PendingInfo;
        case kUserConnectState_PendingEntry:
            return user != kServerUserNetworkID &&
                   (previous == kUserConnectState_PendingPassword || previous == kUserConnectState_PendingInfo);
        case kUserConnectState_Connected:
            return user == kServerUserNetworkID || previous == kUserConnectState_PendingEntry;
        default: return true;
    }
}

void KQGEServerSet::RefuseChange(std::uint8_t user, std::int16_t previous, std::int16_t state) {
    KQChannelLine(0, "[NETWORKING] Illegal connection state change from ", previous, " to ",
                  KQUserConnectStateName(state), " on port ", static_cast<int>(user));
    // The old state goes back before the disconnection is requested, because Disconnect chooses
    // between Disconnecting and BeingRejected by the stored state.
    mUserStates[user] = previous;
    if (VokNetworkMgr* netMgr = VokNetworkMgr::Get()) netMgr->Disconnect(user, kDisconnect_ConnectionFailure);
}

void KQGEServerSet::SetConnectionState(std::uint8_t user, std::int16_t state, const KQArray<KQObject*>& arguments) {
    KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
    if (!IsUser(user)) return;
    const std::int16_t previous = mUserStates[user];
    // Repeating the current state does nothing, so messages are not sent twice and the time-out is
    // not restarted.
    if (previous == state) return;
    if (state > kUserConnectState_Disconnected || state < 0) {
        KQASSERT_TEXT(false, "false");
        return;
    }
    // Stored before any side effect, since the cases below request further changes.
    // PendingVersion, for instance, asks at once for PendingInfo, which is legal only if
    // PendingVersion is already the stored state.
    mUserStates[user] = state;
    // Each change restarts the user's clock, so a time-out measures the time in the current state
    // and not the whole handshake.
    mUserStateTimes[user] = KQClockMgr::Get() ? KQClockMgr::Get()->GetCurrentTime() : 0.0f;
    if (!IsLegalChange(user, previous, state)) {
        RefuseChange(user, previous, state);
        return;
    }
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    auto* server = dynamic_cast<KQGEServer*>(mActiveNetwork);
    switch (state) {
        case kUserConnectState_Unconnected: mChallengeOut[user] = false; break;
        case kUserConnectState_PendingVersion:
            // The host's information goes out and the next state is requested in the same step;
            // waiting for the peer's answer happens in PendingInfo.
            SendMessage(new KQGEServerInfoMessage(), user);
            if (netMgr) netMgr->SetConnectionState(user, kUserConnectState_PendingInfo, KQArray<KQObject*>());
            break;
        case kUserConnectState_PendingInfo: break;
        case kUserConnectState_PendingPassword: SendPasswordRequest(user); break;
        case kUserConnectState_PendingEntry: SendMessage(new KQGEConnectionAcceptedMessage(user), user); break;
        case kUserConnectState_Connected: EnterConnected(user, previous, arguments); break;
        case kUserConnectState_Disconnecting:
        case kUserConnectState_BeingRejected:
            KQASSERT_TEXT(state == kUserConnectState_Disconnecting ? previous == kUserConnectState_Connected
                                                                   : IsPending(previous),
                          "previous state of a disconnection");
            mChallengeOut[user] = false;
            // The client's input is closed first, then the reason is sent through the end point.
            // The link itself stays until the transport reports its end or TimeOut drops it.
            if (server) server->CloseClientInput(static_cast<std::int8_t>(user));
            SendMessage(new KQGEDisconnectionMessage(ReasonOf(arguments)), user);
            break;
        case kUserConnectState_Disconnected:
            KQASSERT_TEXT(previous != kUserConnectState_Unconnected, "previousState != kUserConnectState_Unconnected");
            // Players are added only on entering Connected, so a user turned away during the
            // handshake has none to remove and skips this step.
            if (previous == kUserConnectState_Connected || previous == kUserConnectState_Disconnecting) {
                if (server) server->OnClientDisconnected(static_cast<std::int8_t>(user));
                if (netMgr) netMgr->RemovePhysicalSystemIfKnown(user, kRemoveReason_SystemGone);
            }
            CancelUserTimer(user);
            // Returning to Unconnected frees the index: a new handshake on it starts with
            // PendingVersion, which is legal only from there.
            if (netMgr) netMgr->SetConnectionState(user, kUserConnectState_Unconnected, KQArray<KQObject*>());
            break;
        default: break;
    }
}

void KQGEServerSet::CancelUserTimer(std::uint8_t user) {
    if (mUserTimer.IsActive()) mUserTimer.RemoveUser(static_cast<std::int8_t>(user));
}

void KQGEServerSet::SendPasswordRequest(std::uint8_t user) {
    // A fresh challenge per request; without random bytes no proof can be asked for.
    if (!plat::CryptoRandomBytes(mChallenges[user], kPasswordChallengeSize)) {
        KQChannelLine(0, "[NETWORKING] No random bytes for the password challenge of port ", static_cast<int>(user));
        if (VokNetworkMgr* netMgr = VokNetworkMgr::Get()) netMgr->Disconnect(user, kDisconnect_ConnectionFailure);
        return;
    }
    // Marked as outstanding before the request is sent; CheckPasswordProof ignores a proof for a
    // user without this mark.
    mChallengeOut[user] = true;
    SendMessage(new KQGEPasswordRequestMessage(0, mChallenges[user]), user);
}

void KQGEServerSet::CheckPasswordProof(std::uint8_t user, std::uint8_t type, const char* proof) {
    if (!IsUser(user) || mUserStates[user] != kUserConnectState_PendingPassword || !mChallengeOut[user]) return;
    // Cleared before the proof is judged, so each challenge allows one attempt, right or wrong,
    // and a second proof is ignored.
    mChallengeOut[user] = false;
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    // The type is range-checked before it reaches the rules; without a rules manager the proof
    // counts as refused.
    const bool approved = type < IVokRulesMgr::kPasswordType_Count && rules &&
                          rules->MatchesPasswordProof(type, mChallenges[user], kPasswordChallengeSize, proof);
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (approved) {
        KQChannelLine(0, "[NETWORKING] NetworkID ", static_cast<int>(user), " approved for entry");
        if (netMgr) netMgr->SetConnectionState(user, kUserConnectState_PendingEntry, KQArray<KQObject*>());
        return;
    }
    KQChannelLine(0, "[NETWORKING] NetworkID ", static_cast<int>(user), " REJECTED");
    if (netMgr) netMgr->Disconnect(user, kDisconnect_BadPassword);
}

void KQGEServerSet::EnterConnected(std::uint8_t user, std::int16_t previous, const KQArray<KQObject*>& arguments) {
    auto* server = dynamic_cast<KQGEServer*>(mActiveNetwork);
    // The host is handled before the admission check below, because a split-screen game disallows
    // new connections yet still needs its local players added.
    if (user == kServerUserNetworkID) {
        KQArray<KQObject*> locals;
        if (VokStateMgr* state = VokStateMgr::Get())
            for (std::uint32_t port = 0; port < kMaxPlayersPerConsole; ++port)
                if (state->IsPlayerActive(port)) locals.Add(&state->GetLocalPlayerInfo(port));
        if (server && !(locals.Size() == 0)) server->AddPlayers(kServerUserNetworkID, locals, true);
        return;
    }
    if (!AllowsNewConnections()) {
        // Back to the pending state, so that Disconnect treats the user as rejected. Left at
        // Connected, it would go through Disconnecting and later have players removed that were
        // not added.
        mUserStates[user] = previous;
        if (VokNetworkMgr* netMgr = VokNetworkMgr::Get()) netMgr->Disconnect(user, kDisconnect_GameInProgress);
        return;
    }
    if (server) server->AddPlayers(user, arguments, false);
}

// Connected users move to Disconnecting and pending ones (1 to 4) to BeingRejected. In any other
// state nothing happens, so a repeated call keeps the first reason and its clock.
void KQGEServerSet::Disconnect(std::uint8_t user, std::uint8_t reason) {
    if (user == kServerUserNetworkID || !IsUser(user)) return;
    if (IsConnected(user))
        KQGESetConnectionState(user, kUserConnectState_Disconnecting, reason);
    else if (IsConnecting(user))
        KQGESetConnectionState(user, kUserConnectState_BeingRejected, reason);
}

void KQGEServerSet::Reset() {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    for (int user = kKQGEMaxConnections - 1; user >= 0; --user) {
        if (mUserStates[user] == kUserConnectState_Unconnected) continue;
        // Requested while the old state is still stored and the end point still exists, as the
        // notice to the peer depends on both.
        if (netMgr) netMgr->Disconnect(static_cast<std::uint8_t>(user), kDisconnect_Ejected);
        mUserStates[user] = kUserConnectState_Unconnected;
        mUserStateTimes[user] = 0.0f;
        mChallengeOut[user] = false;
    }
    RetireAll();
    // RetireAll only marks the active end point; the cleanup run here destroys it now instead of
    // at the next Update.
    Cleanup();
}

bool KQGEServerSet::StartNetwork(KQGameNetwork* network) {
    KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
    KQASSERT_TEXT(mActiveNetwork == nullptr, "mActiveNetwork == NULL");
    auto* server = dynamic_cast<KQGEServer*>(network);
    KQASSERT_TEXT(server, "(dynamic_cast< KQGEServer* > (net))");
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!IsInitialized() || mActiveNetwork || !server || !netMgr) return false;
    if (netMgr->IsGameLocal()) {
        // Split-screen play: no port, nobody joins.
        mConnectionsAllowed = false;
    } else {
        KQXboxQDPNetworkInfo* info = netMgr->GetLocalNetworkInfo();
        if (netMgr->IsSystemLinkGame() && info && !info->IsXboxHostSessionRegistered()) info->CreateHostSession();
        mConnectionsAllowed = true;
        server->AcceptConnections();
        if (info && info->SupportsDiagnostics()) server->ActivateDiagnosticsPort();
    }
    // Must precede the host's change to Connected below, because EnterConnected adds the local
    // players through mActiveNetwork.
    mActiveNetwork = network;
    // A system-link host answers the searches of consoles looking for a game.
    if (!netMgr->IsGameLocal() && netMgr->IsSystemLinkGame() && netMgr->GetLanInfoMgr())
        netMgr->GetLanInfoMgr()->ActivateInfoServer();
    netMgr->SetConnectionState(kServerUserNetworkID, kUserConnectState_Connected, KQArray<KQObject*>());
    return true;
}

void KQGEServerSet::Shutdown() {
    KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
    if (auto* server = dynamic_cast<KQServer*>(mActiveNetwork); server && server->IsActive())
        server->StopAcceptingConnections();
    if (VokNetworkMgr* netMgr = VokNetworkMgr::Get(); netMgr && netMgr->GetLanInfoMgr())
        netMgr->GetLanInfoMgr()->DeactivateInfoServer();
    KQGENetworkSet::Shutdown();
}

// The base pass may destroy end points, so activity is tested after it. The loop starts at 1
// because the host waits for no peer.
void KQGEServerSet::Update() {
    KQGENetworkSet::Update();
    if (!IsActive() || mShuttingDown) return;
    const float now = KQClockMgr::Get() ? KQClockMgr::Get()->GetCurrentTime() : 0.0f;
    for (std::uint8_t user = 1; user < kKQGEMaxConnections; ++user) {
        const std::int16_t state = mUserStates[user];
        TimeOut(user, state, now - mUserStateTimes[user]);
    }
}

void KQGEServerSet::DropConnection(std::uint8_t user) {
    const std::int16_t state = mUserStates[user];
    if (auto* server = dynamic_cast<KQServer*>(mActiveNetwork)) server->DisconnectClient(static_cast<std::int8_t>(user));
    // A user the transport no longer knows reports no disconnection: it ends here.
    if (mUserStates[user] != state) return;
    KQGESetConnectionState(user, kUserConnectState_Disconnected, kDisconnect_Unknown);
}

// The limit is 90 seconds for a password, 5 for Disconnecting and 30 for the other waiting states;
// reaching it exactly counts. A user silent in PendingInfo is rejected after 30 seconds, which
// restarts the clock, and is dropped after about 30 more in BeingRejected.
void KQGEServerSet::TimeOut(std::uint8_t user, std::int16_t state, float elapsed) {
    float limit = kPendingTimeout;
    switch (state) {
        case kUserConnectState_Unconnected:
        case kUserConnectState_Connected:
        case kUserConnectState_Disconnected: return;
        case kUserConnectState_PendingPassword: limit = kPasswordTimeout; break;
        case kUserConnectState_Disconnecting: limit = kDisconnectingTimeout; break;
        default: break;
    }
    if (elapsed < limit) return;
    if (state == kUserConnectState_Disconnecting) {
        KQChannelLine(0, "[NETWORKING] ", static_cast<int>(user), " timed out during disconnection");
        DropConnection(user);
        return;
    }
    KQChannelLine(0, "[NETWORKING] Timed out in connection state ", state);
    if (state == kUserConnectState_BeingRejected) {
        // A refused console whose link stays open is dropped as a disconnecting one is.
        DropConnection(user);
        return;
    }
    if (VokNetworkMgr* netMgr = VokNetworkMgr::Get()) netMgr->Disconnect(user, kDisconnect_ConnectionFailure);
}
