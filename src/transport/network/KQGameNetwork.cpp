/*
 * Gives a game end point its default behaviour: sends that refuse unless a derived class overrides
 * them, wrappers that send and then delete, a byte throttle, a buffer size override and log hooks.
 * The throttle is a pair of budgets that ApplyDataBudgets hands to connections by address, and
 * that the outgoing and incoming passes refill. On a hand-over TakeOverState copies the throttle,
 * override and pause state, but not the budget pointers that connections were given.
 */
#include "transport/network/KQGameNetwork.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "transport/library/KQTransportClock.h"
#include "transport/library/KQWendmark.h"
#include "transport/network/KQConnection.h"
#include "transport/network/KQMessage.h"
#include "transport/settings/KQNetworkInfo.h"

KQGameNetwork::KQGameNetwork(KQNetworkInfo* info, void* userValue) : KQNetwork(info, userValue) {
    KQASSERT(IsInitialized());
}

KQGameNetwork::~KQGameNetwork() = default;

// Sets the budgets back to the rate and adds nothing to them, so unused bytes are not carried
// over. With a rate of 1000 and 300 left in second 50, further calls in second 50 leave 300, and
// the first call in second 51 makes it 1000.
void KQGameNetwork::RefillBudgets() {
    if (!mThrottling) return;
    const auto now = static_cast<std::uint32_t>(KQTransportSeconds());
    if (now == mLastRefill) return;
    mLastRefill = now;
    mReceiveBudget = mThrottleRate;
    mTransmitBudget = mThrottleRate;
}

// Both passes refill, and whichever runs first in a new second does the work. An override in a
// derived class has to call one of them, or spent budgets stay spent.
void KQGameNetwork::ProcessOutgoing() { RefillBudgets(); }
void KQGameNetwork::ProcessIncoming() { RefillBudgets(); }

namespace {
// Shared answer of the base sends: it reports the call and returns false, without touching or
// deleting the message.
bool Refuse() {
    KQASSERT(false);
    return false;
}
}  // namespace

bool KQGameNetwork::SendMulticast(KQMessage*, const KQDestinationSet&) { return Refuse(); }
bool KQGameNetwork::SendReliable(KQMessage*, std::int8_t) { return Refuse(); }
bool KQGameNetwork::ReservedSend8(KQMessage*, std::int32_t) { return Refuse(); }
bool KQGameNetwork::SendUnreliableToAll(KQMessage*, const KQDestinationSet&) { return Refuse(); }
bool KQGameNetwork::SendUnreliable(KQMessage*, std::int8_t) { return Refuse(); }
bool KQGameNetwork::SendVoice(KQMessage*, std::int8_t) { return Refuse(); }
bool KQGameNetwork::ReservedSend12(KQMessage*, std::int32_t) { return Refuse(); }
bool KQGameNetwork::SendVoiceToAll(KQMessage*, const KQDestinationSet&) { return Refuse(); }

bool KQGameNetwork::SupportsUnreliableData() const {
    KQVERIFY_TEXT(IsInitialized(), "IsInitialized()");
    // The check above only reports; this one also returns, because the next line dereferences the
    // pointer.
    if (!KQVERIFY_TEXT(mNetworkInfo, "mNetworkInfo != NULL")) return false;
    return mNetworkInfo->SupportsUnreliableData();
}

void KQGameNetwork::AssociateUnreliablePort(std::int8_t, const KQAddress&) { KQASSERT(false); }

void KQGameNetwork::SetDataThrottle(std::uint16_t rate) {
    mThrottling = true;
    // The budgets start full below, so the current second is marked as already refilled; the next
    // refill comes when the second changes.
    mLastRefill = static_cast<std::uint32_t>(KQTransportSeconds());
    mThrottleRate = rate;
    mReceiveBudget = rate;
    mTransmitBudget = rate;
}

void KQGameNetwork::ClearDataThrottle() { mThrottling = false; }

// The connection receives the addresses of this object's members, so they are good only while this
// network lives. A change of throttling reaches a connection's port through another call here, and
// null pointers take the budgets away again.
void KQGameNetwork::ApplyDataBudgets(KQConnection* connection) {
    if (!connection || !connection->HasCommPort()) return;
    if (mThrottling) {
        connection->SetDataBudgets(&mReceiveBudget, &mTransmitBudget);
    } else {
        connection->SetDataBudgets(nullptr, nullptr);
    }
}

// The id is used only when withID is true, which is why the switch hooks can pass 0. Without
// network info the line shows a default address.
void KQGameNetwork::LogHook(const char* text, bool withID, std::int8_t networkID) const {
    if (!WendmarkMessageLogging()) return;
    KQAddress address;
    if (mNetworkInfo) mNetworkInfo->GetLocalOrderedReliableAddress(&address);
    if (withID) {
        KQChannelLine(1, text, address, " connection ", static_cast<int>(networkID));
    } else {
        KQChannelLine(1, text, address);
    }
}

void KQGameNetwork::HandleConnection(std::int8_t networkID) {
    LogHook("KQGameNetwork::HandleConnection for ", true, networkID);
}
void KQGameNetwork::HandleDisconnection(std::int8_t networkID) {
    LogHook("KQGameNetwork::HandleDisconnection for ", true, networkID);
}
void KQGameNetwork::HandleSwitchToBegin() { LogHook("KQGameNetwork::HandleSwitchToBegin for ", false, 0); }
void KQGameNetwork::HandleSwitchToEnd() { LogHook("KQGameNetwork::HandleSwitchToEnd for ", false, 0); }
// Reports a null destination and does nothing else; the caller gets no result to act on.
void KQGameNetwork::CheckDestination(KQGameNetwork* newNetwork) { KQVERIFY_TEXT(newNetwork, "destination"); }
void KQGameNetwork::HandleSwitchFromBegin() { LogHook("KQGameNetwork::HandleSwitchFromBegin for ", false, 0); }
void KQGameNetwork::HandleSwitchFromEnd() { LogHook("KQGameNetwork::HandleSwitchFromEnd for ", false, 0); }

namespace {
// The send of a send-and-delete operation, then the message deleted whatever it answered.
template <typename Send>
bool SendAndDelete(KQMessage* message, Send&& send) {
    if (!KQVERIFY_TEXT(message, "outgoingMessage != NULL")) return false;
    const bool sent = send();
    delete message;
    return sent;
}
}  // namespace

bool KQGameNetwork::SendMulticastAndDelete(KQMessage* message, const KQDestinationSet& destinations) {
    return SendAndDelete(message, [&] { return SendMulticast(message, destinations); });
}
bool KQGameNetwork::SendReliableAndDelete(KQMessage* message, std::int8_t destination) {
    return SendAndDelete(message, [&] { return SendReliable(message, destination); });
}
bool KQGameNetwork::ReservedSend8AndDelete(KQMessage* message, std::int32_t value) {
    return SendAndDelete(message, [&] { return ReservedSend8(message, value); });
}
bool KQGameNetwork::SendUnreliableToAllAndDelete(KQMessage* message, const KQDestinationSet& destinations) {
    return SendAndDelete(message, [&] { return SendUnreliableToAll(message, destinations); });
}
bool KQGameNetwork::SendUnreliableAndDelete(KQMessage* message, std::int8_t destination) {
    return SendAndDelete(message, [&] { return SendUnreliable(message, destination); });
}
bool KQGameNetwork::SendVoiceAndDelete(KQMessage* message, std::int8_t destination) {
    return SendAndDelete(message, [&] { return SendVoice(message, destination); });
}
bool KQGameNetwork::ReservedSend12AndDelete(KQMessage* message, std::int32_t value) {
    return SendAndDelete(message, [&] { return ReservedSend12(message, value); });
}
bool KQGameNetwork::SendVoiceToAllAndDelete(KQMessage* message, const KQDestinationSet& destinations) {
    return SendAndDelete(message, [&] { return SendVoiceToAll(message, destinations); });
}

// The flag and the size change together, so a set flag means a size above 0. An uninitialised
// network is reported, yet the size is still stored.
void KQGameNetwork::SetOverrideBufferSize(std::uint16_t newBufferSize) {
    KQVERIFY_TEXT(IsInitialized(), "IsInitialized()");
    if (!KQVERIFY_TEXT(newBufferSize > 0, "newBufferSize > 0")) return;
    mOverrideBufferSize = true;
    mBufferSize = newBufferSize;
}

// State flows from this object to otherNetwork, not the other way round. A null or uninitialised
// target is left untouched.
void KQGameNetwork::TakeOverState(KQGameNetwork* otherNetwork) {
    if (!KQVERIFY_TEXT(otherNetwork, "otherNetwork")) return;
    if (!KQVERIFY_TEXT(otherNetwork->IsInitialized(), "otherNetwork->IsInitialized()")) return;
    KQVERIFY_TEXT(otherNetwork != this, "otherNetwork != this");
    otherNetwork->mThrottling = mThrottling;
    // The refill second travels with the budgets, so a hand-over gives no extra bytes: with 300 of
    // 1000 left, the new end point also has 300 until the second changes.
    otherNetwork->mLastRefill = mLastRefill;
    otherNetwork->mThrottleRate = mThrottleRate;
    otherNetwork->mReceiveBudget = mReceiveBudget;
    otherNetwork->mTransmitBudget = mTransmitBudget;
    otherNetwork->mOverrideBufferSize = mOverrideBufferSize;
    otherNetwork->mBufferSize = mBufferSize;
    // Pausing goes through the target's own methods, in both directions, so a target that was
    // paused is resumed when this one is running.
    if (IsMessageProcessingPaused()) {
        otherNetwork->PauseMessageProcessing();
    } else {
        otherNetwork->ResumeMessageProcessing();
    }
    KQASSERT(IsMessageProcessingPaused() == otherNetwork->IsMessageProcessingPaused());
    // The network info is compared, not copied: both end points are expected to share one already,
    // and a difference is only reported.
    KQVERIFY_TEXT(mNetworkInfo == otherNetwork->mNetworkInfo, "mNetworkInfo == otherNetwork->mNetworkInfo");
}
