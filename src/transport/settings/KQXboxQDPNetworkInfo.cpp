/*
 * Ties the QDP transport to the console: its title address, its session keys, its multiplexer and
 * the ports made on it. The title address is fetched once and shared by all instances; the
 * constructor builds a base address from it and hands that to a new multiplexer. Registering a
 * host session passes the key id on to the multiplexer, whose base address is the source of this
 * console's own addresses. Server addresses come from a peer's address instead, with type and
 * logical port replaced. Without a multiplexer no port can be made and the thread cannot start.
 */
#include "transport/settings/KQXboxQDPNetworkInfo.h"

#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelNetStack.h"
#include "transport/ports/KQQDPCommPorts.h"
#include "transport/ports/KQQDPHostPort.h"
#include "transport/qdp/KQXboxQDPMultiplexer.h"

namespace {

// The platform answers at once; a stack that kept answering "pending" is given up on.
constexpr int kTitleAddressTries = 100;

}  // namespace

// Static, so a second instance finds the flag set and skips the fetch. The flag is set only after
// the address has been filled in.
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
    const KQAddress base(kQDPRaw, mGamePort, kAnyLogicalPort, sHostLocalAddress, mHostKeyId);
    // The multiplexer's constructor calls back through this pointer for the packet size, so it is
    // created in the body, once the base class and members exist. A failed allocation leaves null,
    // which the methods below test for.
    mNetworkMultiplexer = new (std::nothrow) KQXboxQDPMultiplexer(this, base);
    KQASSERT_TEXT(mNetworkMultiplexer, "mNetworkMultiplexer");
}

KQXboxQDPNetworkInfo::~KQXboxQDPNetworkInfo() {
    // Its destructor stops the input/output thread.
    delete mNetworkMultiplexer;
    mNetworkMultiplexer = nullptr;
    mRegistrations.Clear();
}

// When no key can be made, an earlier host session stays registered. Once a key is made,
// RegisterHostSession releases the earlier one before it tries the new.
void KQXboxQDPNetworkInfo::CreateHostSession() {
    KQASSERT(sHostLocalAddressKnown);
    XNKID keyId{};
    XNKEY key{};
    const int error = plat::CreateKey(&keyId, &key);
    KQASSERT_TEXT(error == 0, "error == 0");
    if (error == 0) RegisterHostSession(key, keyId);
}

int KQXboxQDPNetworkInfo::RegisterHostSession(const XNKEY& key, const XNKID& keyId) {
    KQASSERT(sHostLocalAddressKnown);
    if (mHostXboxAddressRegistered) plat::UnregisterKey(mHostKeyId);
    const int error = plat::RegisterKey(keyId, key);
    KQASSERT_TEXT(error == 0, "error == 0");
    if (error != 0) {
        // The old key id is gone already: no host session is left registered.
        mHostXboxAddressRegistered = false;
        mHostKey = XNKEY{};
        mHostKeyId = XNKID{};
        return error;
    }
    mHostKey = key;
    mHostKeyId = keyId;
    mHostXboxAddressRegistered = true;
    KQASSERT_TEXT(mNetworkMultiplexer, "mNetworkMultiplexer");
    // GetOwnAddress reads the key id from the multiplexer's base address, so without this step the
    // console's addresses would go on carrying the earlier id. The cast holds because the
    // constructor creates no other type of multiplexer.
    if (mNetworkMultiplexer) static_cast<KQXboxQDPMultiplexer*>(mNetworkMultiplexer)->SetKeyId(keyId);
    return 0;
}

void KQXboxQDPNetworkInfo::UnregisterHostSession() {
    KQASSERT(sHostLocalAddressKnown);
    KQASSERT(mHostXboxAddressRegistered);
    // A second call in a row stops here, so the same key id is not unregistered twice.
    if (!mHostXboxAddressRegistered) return;
    plat::UnregisterKey(mHostKeyId);
    mHostXboxAddressRegistered = false;
    mHostKey = XNKEY{};
    mHostKeyId = XNKID{};
}

// Keeps one registration per console address. Registering an address again releases its earlier
// key id before the new key goes in, so after two successful calls for one address only the second
// key is recorded.
void KQXboxQDPNetworkInfo::RegisterXboxAddress(const XNADDR& address, const XNKEY& key, const XNKID& keyId) {
    XNADDRIDX index;
    index.address = address;
    Registration existing;
    const bool known = mRegistrations.Lookup(index, existing);
    if (known) plat::UnregisterKey(existing.keyId);
    const int error = plat::RegisterKey(keyId, key);
    if (error != 0) {
        // Never the key or its id: only the code.
        KQChannelLine(1, "KQXboxQDPNetworkInfo::RegisterXboxAddress - Registration failed, code ", error);
        return;
    }
    // Removed before the insert, so the address does not end up with two entries.
    if (known) mRegistrations.Remove(index);
    mRegistrations.Insert(index, Registration{key, keyId});
}

// Affects the next instance to be constructed, which fetches the address anew. A multiplexer that
// already exists keeps the address in its own base.
void KQXboxQDPNetworkInfo::ForgetHostLocalAddress() {
    sHostLocalAddressKnown = false;
    std::memset(&sHostLocalAddress, 0, sizeof(sHostLocalAddress));
}

// Returns a reference to the member, so a later RegisterHostSession or UnregisterHostSession
// changes what the caller sees through it; copy the key to keep it. With no session registered,
// the assertion fires and the member is returned as it stands.
const XNKEY& KQXboxQDPNetworkInfo::GetHostKey() const {
    KQASSERT(mHostXboxAddressRegistered);
    return mHostKey;
}

const XNKID& KQXboxQDPNetworkInfo::GetHostKeyId() const {
    KQASSERT(mHostXboxAddressRegistered);
    return mHostKeyId;
}

// The null test comes first because the base version asserts that a multiplexer exists; here a
// missing one gives a plain false.
bool KQXboxQDPNetworkInfo::StartThread() { return mNetworkMultiplexer != nullptr && KQQDPNetworkInfo::StartThread(); }

void KQXboxQDPNetworkInfo::StopThread() {
    if (mNetworkMultiplexer) KQQDPNetworkInfo::StopThread();
}

// Puts the wanted type and logical port on this console's own address. A null pointer gives false,
// and so does an address that cannot be built. The fields of this object are used only when there
// is no multiplexer to ask.
bool KQXboxQDPNetworkInfo::GetOwnAddress(KQAddress* address, std::int32_t type, std::uint8_t logicalPort) const {
    if (!KQVERIFY(address)) return false;
    KQASSERT(sHostLocalAddressKnown);
    // The multiplexer's base holds this console's title address as it was fetched, and the
    // host key id: right also where several consoles share a process.
    if (mNetworkMultiplexer) {
        const bool result = address->SetWithTypeAndLogicalPort(mNetworkMultiplexer->BaseAddress(), type, logicalPort);
        KQASSERT(result);
        return result;
    }
    *address = KQAddress(type, mGamePort, logicalPort, sHostLocalAddress, mHostKeyId);
    const bool result = address->IsInitialized();
    KQASSERT(result);
    return result;
}

// Works from the peer's address alone, with no use of this console's state. For a peer known by an
// ordered reliable address, asking for the voice address gives the same console with the voice
// type and the voice logical port.
bool KQXboxQDPNetworkInfo::GetServerAddress(const KQAddress& peer, KQAddress* address, std::int32_t type,
                                            std::uint8_t logicalPort) {
    if (!KQVERIFY(address)) return false;
    const bool result = address->SetWithTypeAndLogicalPort(peer, type, logicalPort);
    KQASSERT(result);
    return result;
}

// The local getters leave the logical port open with kAnyLogicalPort, which names no port record;
// the host getters further down name a fixed port.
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
// Built from the broadcast host name rather than the console's own address, so it needs no
// multiplexer. It names the same logical port as GetGameInfoAddress, which is where such a
// broadcast is to arrive.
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
// Shares its logical port with the ordered reliable host address; only the type tells the two
// apart.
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
// While diagnostics are off, the base version answers: it asserts, returns false and leaves the
// address alone.
bool KQXboxQDPNetworkInfo::GetDiagnosticsAddress(KQAddress* address) const {
    if (!mDiagnosticsEnabled) return KQNetworkInfo::GetDiagnosticsAddress(address);
    return GetOwnAddress(address, kQDPOrderedReliable, kQDPDiagnosticsPort);
}

void KQXboxQDPNetworkInfo::EnableDiagnostics(bool enabled) {
#if defined(KQ_DEBUG_TOOLS)
    mDiagnosticsEnabled = enabled;
#else
    // A release build has no diagnostics port.
    (void)enabled;
#endif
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

// Both conditions are evaluated before the return, so one call reports both failures. Null comes
// back for a missing multiplexer, an address of another network or a failed allocation. The port
// gets a pointer to the multiplexer, which this object goes on owning.
KQHostPort* KQXboxQDPNetworkInfo::CreateHostPort(const KQAddress& address) {
    const bool haveMultiplexer = KQVERIFY_TEXT(mNetworkMultiplexer, "mNetworkMultiplexer");
    const bool valid = KQVERIFY_TEXT(address.IsValidForNetwork(Type()), "address.IsValidForNetwork( Type() )");
    if (!haveMultiplexer || !valid) return nullptr;
    return new (std::nothrow) KQQDPHostPort(mNetworkMultiplexer, address);
}

KQCommPort* KQXboxQDPNetworkInfo::CreateCommPort(const KQAddress& address, std::uint16_t bufferSize) {
    const bool haveMultiplexer = KQVERIFY_TEXT(mNetworkMultiplexer, "mNetworkMultiplexer");
    const bool valid = KQVERIFY_TEXT(address.IsValidForNetwork(Type()), "address.IsValidForNetwork( Type() )");
    if (!haveMultiplexer || !valid) return nullptr;
    // The address type alone chooses the class of port.
    switch (address.Type()) {
        case kQDPOrderedReliable: return new (std::nothrow) KQQDPOrderedReliableCommPort(mNetworkMultiplexer, address, bufferSize);
        case kQDPUnorderedReliable:
            return new (std::nothrow) KQQDPUnorderedReliableCommPort(mNetworkMultiplexer, address, bufferSize);
        case kQDPUnreliable: return new (std::nothrow) KQQDPUnreliableCommPort(mNetworkMultiplexer, address, bufferSize);
        case kQDPVoice:
            // A voice port gets the default buffer size, whatever bufferSize the caller passed.
            return new (std::nothrow) KQQDPVoiceCommPort(mNetworkMultiplexer, address, kDefaultCommPortBufferSize);
        // A type without a case above, such as kQDPRaw, has no comm port.
        default: return nullptr;
    }
}
