#include "transport/settings/KQQDPNetworkInfo.h"

#include "core/debug/KQAssert.h"

bool KQQDPNetworkInfo::StartThread() {
    KQASSERT(IsInitialized());
    KQASSERT(mNetworkMultiplexer);
    // The input/output thread comes with the multiplexer's sockets.
    return false;
}

void KQQDPNetworkInfo::StopThread() {
    KQASSERT(IsInitialized());
    KQASSERT(mNetworkMultiplexer);
}

void KQQDPNetworkInfo::SetFailureOdds(std::uint8_t percentage) {
    KQASSERT(percentage <= 100);
    mFailureOdds = percentage <= 100 ? percentage : 100;
}
