/*
 * Passes thread control on to the multiplexer held in the base, answering false or doing nothing
 * when there is none, and limits the simulated loss.
 */
#include "transport/settings/KQQDPNetworkInfo.h"

#include "core/debug/KQAssert.h"
#include "transport/qdp/KQQDPMultiplexer.h"

bool KQQDPNetworkInfo::IsInitialized() const { return mNetworkMultiplexer && mNetworkMultiplexer->IsInitialized(); }

bool KQQDPNetworkInfo::StartThread() {
    KQASSERT(IsInitialized());
    KQASSERT(mNetworkMultiplexer);
    return mNetworkMultiplexer && mNetworkMultiplexer->StartThread();
}

void KQQDPNetworkInfo::StopThread() {
    KQASSERT(IsInitialized());
    KQASSERT(mNetworkMultiplexer);
    if (mNetworkMultiplexer) mNetworkMultiplexer->StopThread();
}

void KQQDPNetworkInfo::SetFailureOdds(std::uint8_t percentage) {
    KQASSERT(percentage <= 100);
    // 150 is stored as 100.
    mFailureOdds = percentage <= 100 ? percentage : 100;
}
