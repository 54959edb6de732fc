#include "netgame/sets/KQGENetworkSet.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "transport/network/KQGameNetwork.h"

namespace {

// The active end point when a send may use it.
KQGameNetwork* SendingNetwork(const KQGENetworkSet& set, const KQMessage* message) {
    KQASSERT_TEXT(message, "message");
    KQASSERT_TEXT(set.GetActiveNetwork(), "mActiveNetwork");
    if (!message || set.IsShuttingDown()) return nullptr;
    return set.GetActiveNetwork();
}

}  // namespace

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
    mGameState = gameState;
    return false;
}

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

void KQGENetworkSet::Flush() {
    if (mInitialized && !mShuttingDown && mActiveNetwork) mActiveNetwork->ProcessOutgoing();
}
