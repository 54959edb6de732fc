#include "transport/settings/KQXboxQDPNetworkInfo.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "platform/kernel/KernelNetStack.h"

namespace {

// The platform answers at once; a stack that kept answering "pending" is given up on.
constexpr int kTitleAddressTries = 100;

}  // namespace

bool KQXboxQDPNetworkInfo::sHostLocalAddressKnown = false;
XNADDR KQXboxQDPNetworkInfo::sHostLocalAddress{};

KQXboxQDPNetworkInfo::KQXboxQDPNetworkInfo(std::uint16_t gamePort) : mGamePort(gamePort) {
    for (int tries = 0; !sHostLocalAddressKnown && tries < kTitleAddressTries; ++tries) {
        std::memset(&sHostLocalAddress, 0, sizeof(sHostLocalAddress));
        const bool known = plat::GetTitleAddress(&sHostLocalAddress);
        KQASSERT_TEXT(known, "rc != XNET_GET_XNADDR_NONE");
        if (!known) break;  // no address: the platform never answers "pending"
        sHostLocalAddressKnown = true;
    }
    // The multiplexer, on the raw address of the game port and the title address, comes
    // with the datagram transport; until then the settings stay uninitialised.
}

KQXboxQDPNetworkInfo::~KQXboxQDPNetworkInfo() {
    // The multiplexer, once there is one, is deleted here before the registrations.
    mNetworkMultiplexer = nullptr;
    mRegistrations.Clear();
}

void KQXboxQDPNetworkInfo::ForgetHostLocalAddress() {
    sHostLocalAddressKnown = false;
    std::memset(&sHostLocalAddress, 0, sizeof(sHostLocalAddress));
}

const XNKEY& KQXboxQDPNetworkInfo::GetHostKey() const {
    KQASSERT(mHostXboxAddressRegistered);
    return mHostKey;
}

const XNKID& KQXboxQDPNetworkInfo::GetHostKeyId() const {
    KQASSERT(mHostXboxAddressRegistered);
    return mHostKeyId;
}

bool KQXboxQDPNetworkInfo::StartThread() { return mNetworkMultiplexer != nullptr && KQQDPNetworkInfo::StartThread(); }

void KQXboxQDPNetworkInfo::StopThread() {
    if (mNetworkMultiplexer) KQQDPNetworkInfo::StopThread();
}

bool KQXboxQDPNetworkInfo::GetOwnAddress(KQAddress* address, std::int32_t type, std::uint8_t logicalPort) const {
    if (!KQVERIFY(address)) return false;
    KQASSERT(sHostLocalAddressKnown);
    *address = KQAddress(type, mGamePort, logicalPort, sHostLocalAddress, mHostKeyId);
    const bool result = address->IsInitialized();
    KQASSERT(result);
    return result;
}

bool KQXboxQDPNetworkInfo::GetServerAddress(const KQAddress& peer, KQAddress* address, std::int32_t type,
                                            std::uint8_t logicalPort) {
    if (!KQVERIFY(address)) return false;
    const bool result = address->SetWithTypeAndLogicalPort(peer, type, logicalPort);
    KQASSERT(result);
    return result;
}

bool KQXboxQDPNetworkInfo::GetLocalOrderedReliableAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPOrderedReliable, kAnyLogicalPort);
}
bool KQXboxQDPNetworkInfo::GetLocalUnorderedReliableAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPUnorderedReliable, kAnyLogicalPort);
}
bool KQXboxQDPNetworkInfo::GetLocalUnreliableAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPUnreliable, kAnyLogicalPort);
}
bool KQXboxQDPNetworkInfo::GetLocalVoiceAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPVoice, kAnyLogicalPort);
}
bool KQXboxQDPNetworkInfo::GetBroadcastAddress(KQAddress* address) const {
    if (!KQVERIFY(address)) return false;
    const bool result = address->SetFromHost(kQDPUnreliable, kUDPBroadcastHostname, mGamePort, kQDPGameInfoPort);
    KQASSERT(result);
    return result;
}
bool KQXboxQDPNetworkInfo::GetGameInfoAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPUnreliable, kQDPGameInfoPort);
}
bool KQXboxQDPNetworkInfo::GetHostOrderedReliableAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPOrderedReliable, kQDPHostReliablePort);
}
bool KQXboxQDPNetworkInfo::GetHostUnorderedReliableAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPUnorderedReliable, kQDPHostReliablePort);
}
bool KQXboxQDPNetworkInfo::GetHostUnreliableAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPUnreliable, kQDPHostUnreliablePort);
}
bool KQXboxQDPNetworkInfo::GetAuxiliaryUnreliableAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPUnreliable, kQDPAuxiliaryUnreliablePort);
}
bool KQXboxQDPNetworkInfo::GetHostVoiceAddress(KQAddress* address) const {
    return GetOwnAddress(address, kQDPVoice, kQDPVoiceLogicalPort);
}

bool KQXboxQDPNetworkInfo::GetServerOrderedReliableAddress(const KQAddress& peer, KQAddress* address) const {
    return GetServerAddress(peer, address, kQDPOrderedReliable, kQDPHostReliablePort);
}
bool KQXboxQDPNetworkInfo::GetServerUnorderedReliableAddress(const KQAddress& peer, KQAddress* address) const {
    return GetServerAddress(peer, address, kQDPUnorderedReliable, kQDPHostReliablePort);
}
bool KQXboxQDPNetworkInfo::GetServerUnreliableAddress(const KQAddress& peer, KQAddress* address) const {
    return GetServerAddress(peer, address, kQDPUnreliable, kQDPHostUnreliablePort);
}
bool KQXboxQDPNetworkInfo::GetServerVoiceAddress(const KQAddress& peer, KQAddress* address) const {
    return GetServerAddress(peer, address, kQDPVoice, kQDPVoiceLogicalPort);
}

KQHostPort* KQXboxQDPNetworkInfo::CreateHostPort(const KQAddress& address) {
    const bool haveMultiplexer = KQVERIFY(mNetworkMultiplexer);
    const bool valid = KQVERIFY(address.IsValidForNetwork( Type() ));
    if (!haveMultiplexer || !valid) return nullptr;
    return nullptr;  // the host port comes with the comm ports
}

KQCommPort* KQXboxQDPNetworkInfo::CreateCommPort(const KQAddress& address, std::uint16_t bufferSize) {
    const bool haveMultiplexer = KQVERIFY(mNetworkMultiplexer);
    const bool valid = KQVERIFY(address.IsValidForNetwork( Type() ));
    if (!haveMultiplexer || !valid) return nullptr;
    (void)bufferSize;  // the voice port's is always kDefaultCommPortBufferSize
    return nullptr;    // the comm ports come with the sockets
}
