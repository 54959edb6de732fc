/*
 * Owns the transport's end point and replaces it when the game state calls for it. SetGameState
 * looks up a transition by mode and screen, and SwitchTo creates its end point, lets it take over
 * from the old one or starts it afresh, and posts the success or failure message. An end point
 * that was replaced or whose link has ended is kept until a later Cleanup, which Update runs, so
 * that it is not deleted during its own calls. Sends and passes go to the active end point and
 * stop once shutdown begins.
 */
#include "netgame/sets/KQGENetworkSet.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/VokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "transport/network/KQGameNetwork.h"
#include "transport/network/KQMessage.h"

namespace {

// The active end point when a send may use it.
KQGameNetwork* SendingNetwork(const KQGENetworkSet& set, const KQMessage* message) {
    KQASSERT_TEXT(message, "message");
    KQASSERT_TEXT(set.GetActiveNetwork(), "mActiveNetwork");
    if (!message || set.IsShuttingDown()) return nullptr;
    return set.GetActiveNetwork();
}

// Takes the pointer by reference, so the member is null afterwards and a second call does nothing.
void DestroyNetwork(KQGameNetwork*& network) {
    if (!network) return;
    network->Shutdown();
    delete network;
    network = nullptr;
}

void PostLocal(std::uint16_t id) {
    if (id != 0) KQSendMessage(id, KQMessageRoute::SendLocal());
}

}  // namespace

const char* KQUserConnectStateName(std::int16_t state) {
    // Indexed by the state's value, so the names must stand in the order of the enumeration.
    static const char* const kNames[] = {
        "kUserConnectState_Unconnected",    "kUserConnectState_PendingVersion", "kUserConnectState_PendingInfo",
        "kUserConnectState_PendingPassword", "kUserConnectState_PendingEntry",   "kUserConnectState_Connected",
        "kUserConnectState_Disconnecting",  "kUserConnectState_BeingRejected",  "kUserConnectState_Disconnected"};
    return state >= 0 && state <= kUserConnectState_Disconnected ? kNames[state] : "kUserConnectState_Unknown";
}

void KQGESetConnectionState(std::uint8_t user, std::int16_t state, std::int32_t argument) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!netMgr) return;
    KQInt* value = KQInt::Create(argument);
    KQArray<KQObject*> arguments;
    arguments.Add(value);
    netMgr->SetConnectionState(user, state, arguments);
    // Released only after the change has been handled, since the handler reads the value through
    // the array.
    value->Release();
}

KQGENetworkSet::~KQGENetworkSet() {
    DestroyNetwork(mRetiredNetwork);
    DestroyNetwork(mActiveNetwork);
}

void KQGENetworkSet::Initialize() {
    RegisterTransitions();
    mInitialized = true;
}

void KQGENetworkSet::Update() {
    KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
    Cleanup();
}

void KQGENetworkSet::Cleanup() {
    DestroyNetwork(mRetiredNetwork);
    if (mDeleteActiveOnCleanup) {
        DestroyNetwork(mActiveNetwork);
        mDeleteActiveOnCleanup = false;
    }
}

void KQGENetworkSet::Shutdown() {
    KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
    // Set before Reset so that nothing more is sent or processed while the set is being emptied.
    mShuttingDown = true;
    Reset();
}

// Destroys the replaced end point now but only marks the active one, which may be the caller; the
// next Cleanup deletes it.
void KQGENetworkSet::RetireAll() {
    DestroyNetwork(mRetiredNetwork);
    mDeleteActiveOnCleanup = true;
}

bool KQGENetworkSet::AddTransition(std::uint8_t mode, std::uint8_t screen,
                                   KQGENetworkSetTransition::CreateFunction create, std::uint16_t successMsgID,
                                   std::uint16_t failureMsgID) {
    std::int32_t index = -1;
    if (!KQVERIFY_TEXT(GetTransition(mode, screen, index) == false, "GetTransition( mode, screen, index ) == false"))
        return false;
    // The table refuses its last row rather than overrunning.
    if (!KQVERIFY_TEXT(mTransitionCount < kKQGENetworkSetMaxTransitionStates - 1,
                       "mTransitionCount < kKQGENetworkSetMaxTransitionStates"))
        return false;
    mTransitions[mTransitionCount++] = KQGENetworkSetTransition{mode, screen, create, successMsgID, failureMsgID};
    return true;
}

// AddTransition refuses a second row for the same mode and screen, so at most one row matches.
// Without a match index becomes -1.
bool KQGENetworkSet::GetTransition(std::uint8_t mode, std::uint8_t screen, std::int32_t& index) const {
    for (std::int32_t i = mTransitionCount - 1; i >= 0; --i) {
        if (mTransitions[i].mMode == mode && mTransitions[i].mScreen == screen) {
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}

bool KQGENetworkSet::SwitchTo(const KQGENetworkSetTransition* transition) {
    KQASSERT_TEXT(transition, "rec");
    if (!transition) return false;
    KQASSERT_TEXT(transition->mCreateFunction, "rec->mCreateFunction");
    const VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    KQGameNetwork* newNetwork = transition->mCreateFunction && netMgr
                                    ? transition->mCreateFunction(netMgr->GetLocalNetworkInfo())
                                    : nullptr;
    KQASSERT_TEXT(newNetwork, "newNetwork");
    KQGameNetwork* const old = mActiveNetwork;
    bool switched = false;
    if (newNetwork) {
        // A takeover counts only if TakeOver returns the new end point itself. With no old one,
        // StartNetwork has to connect it and may already set mActiveNetwork.
        if (old)
            switched = old->TakeOver(newNetwork) == newNetwork;
        else
            switched = StartNetwork(newNetwork);
    }
    // Also reached when no end point was created: DestroyNetwork ignores the null and the failure
    // message still goes out.
    if (!switched) {
        // The new end point took no connection: it goes at once.
        mActiveNetwork = old;
        DestroyNetwork(newNetwork);
        PostLocal(transition->mFailureMsgID);
        return false;
    }
    if (old) {
        // There is one slot for a replaced end point, so an earlier one is destroyed first; the
        // old one then stays until the next Cleanup.
        DestroyNetwork(mRetiredNetwork);
        mRetiredNetwork = old;
    }
    mActiveNetwork = newNetwork;
    PostLocal(transition->mSuccessMsgID);
    return true;
}

// Takes ownership: the message is deleted whether or not it was sent, so callers must not use it
// again. The cast turns user 255, the host, into destination -1.
void KQGENetworkSet::SendMessage(KQMessage* message, std::uint8_t whichUser) {
    KQASSERT_TEXT(message, "message");
    if (!message) return;
    KQASSERT_TEXT(mActiveNetwork, "mActiveNetwork");
    if (!IsShuttingDown() && mActiveNetwork) mActiveNetwork->SendReliable(message, static_cast<std::int8_t>(whichUser));
    delete message;
}

void KQGENetworkSet::ProcessInput() {
    if (!IsActive() || mShuttingDown) return;
    KQASSERT_TEXT(mActiveNetwork != nullptr, "mActiveNetwork != NULL");
    mActiveNetwork->ProcessIncoming();
}

void KQGENetworkSet::ProcessOutput() {
    if (!IsActive() || mShuttingDown) return;
    KQASSERT_TEXT(mActiveNetwork != nullptr, "mActiveNetwork != NULL");
    mActiveNetwork->ProcessOutgoing();
}

bool KQGENetworkSet::SetGameState(std::int32_t gameState) {
    if (gameState == mGameState) {
        KQChannelLine(0, "KQGENetworkSet::SetGameState() [WARNING] duplicate game state: ", gameState);
        return false;
    }
    // Stored before the lookup and kept even if the switch fails, so asking for the same state
    // again counts as a duplicate and does not retry.
    mGameState = gameState;
    std::int32_t index = -1;
    if (!GetTransition(IVokStateMgr::GetGameStateMode(static_cast<std::uint32_t>(gameState)),
                       IVokStateMgr::GetGameStateScreen(static_cast<std::uint32_t>(gameState)), index))
        return false;
    return SwitchTo(&mTransitions[index]);
}

bool KQGENetworkSet::SwitchesAt(std::int32_t gameState) const {
    if (gameState == mGameState) return false;
    std::int32_t index = -1;
    return GetTransition(IVokStateMgr::GetGameStateMode(static_cast<std::uint32_t>(gameState)),
                         IVokStateMgr::GetGameStateScreen(static_cast<std::uint32_t>(gameState)), index);
}

// The set does not remember the hold: it applies to the current end point, and SwitchTo does not
// pass it on to the next.
void KQGENetworkSet::HoldIncoming(bool hold) {
    if (!mActiveNetwork) return;
    if (hold) mActiveNetwork->PauseMessageProcessing();
    else mActiveNetwork->ResumeMessageProcessing();
}

// Unlike SendMessage, the set does not delete the message here or in the two methods below, sent
// or not.
bool KQGENetworkSet::SendReliable(KQMessage* message, std::int8_t destination) {
    KQGameNetwork* network = SendingNetwork(*this, message);
    return network && network->SendReliable(message, destination);
}

bool KQGENetworkSet::SendUnreliable(KQMessage* message, std::int8_t destination) {
    KQGameNetwork* network = SendingNetwork(*this, message);
    return network && network->SendUnreliable(message, destination);
}

bool KQGENetworkSet::SendVoice(KQMessage* message, std::int8_t destination) {
    KQGameNetwork* network = SendingNetwork(*this, message);
    return network && network->SendVoice(message, destination);
}

// Does not ask IsActive as ProcessOutput does, so a client set can flush while StartNetwork is
// still connecting and mStarted is false.
void KQGENetworkSet::Flush() {
    if (mInitialized && !mShuttingDown && mActiveNetwork) mActiveNetwork->ProcessOutgoing();
}
