/*
 * Builds, copies, compares, serialises and prints transport end points. A console is held as two
 * halves, an IP address and a console address with its key id, each half with its own known flag;
 * CompleteHalves derives whichever is missing. A broadcast address knows neither half and is
 * marked by its flag alone. Construction, copying and decoding begin with Reset and fill the
 * fields only after the kind has passed its check, so a refusal leaves an undefined address.
 * Encode and Decode must keep the same field order, and the IP address never travels: the
 * receiving side derives it again.
 */
#include "transport/address/KQAddress.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQCommBuffer.h"

namespace {

// The byte form of kUDPBroadcastHostname: the end point constructor recognises it in a source
// address and ToSocketAddress writes it out, so the two constants must stay the same address.
constexpr std::uint8_t kBroadcastBytes[4] = {255, 255, 255, 255};

// Accepts 4 to 8. The range test relies on the kinds being numbered without gaps; 0 (undefined)
// and 1 to 3 fall outside.
bool IsTransportKind(std::int32_t type) { return type >= kQDPOrderedReliable && type <= kQDPRaw; }
// The kinds that travel in messages: the four logical-port kinds.
bool IsWireKind(std::int32_t type) { return type >= kQDPOrderedReliable && type <= kQDPVoice; }

// The reporting form of IsTransportKind, for kinds handed in by a caller; the result still has to
// be tested, since a bad kind must not be stored.
bool CheckTransportKind(std::int32_t type) {
    return KQVERIFY_TEXT(IsTransportKind(type), "type >= kQDPOrderedReliable && type <= kQDPRaw");
}

template <typename T>
int CompareBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T));
}

}  // namespace

// The members have no initialisers, so every constructor depends on this for defined values. The
// records are zeroed along with their flags so that nothing of an earlier address stays behind.
void KQAddress::Reset() {
    mType = kUndefinedNetwork;
    mPhysicalPort = kAnyPort;
    mLogicalPort = kAnyLogicalPort;
    mInAddrKnown = false;
    mIsXboxBroadcastAddress = false;
    mXboxAddressKnown = false;
    std::memset(&mInAddr, 0, sizeof(mInAddr));
    std::memset(&mXboxAddress, 0, sizeof(mXboxAddress));
    std::memset(&mKeyId, 0, sizeof(mKeyId));
}

KQAddress& KQAddress::operator=(const KQAddress& other) {
    // CopyFrom resets the target before it reads the source, so assigning an address to itself
    // without this test would erase it.
    if (this != &other) {
        const bool result = CopyFrom(other);
        KQASSERT(result);
    }
    return *this;
}

KQAddress::KQAddress(std::int32_t type, std::uint16_t port, std::uint8_t logicalPort, const XNADDR& xboxAddress,
                     const XNKID& keyId) {
    Reset();
    // A constructor cannot answer false: after a bad kind the object stays undefined, and callers
    // find out through IsInitialized().
    if (!CheckTransportKind(type)) {
        KQChannelLine(1, "KQAddress::KQAddress - cannot set Xbox info");
        return;
    }
    SetFromParts(type, port, logicalPort, xboxAddress, keyId);
}

// Expects a freshly reset object. It leaves mInAddrKnown and the broadcast flag alone, and an IP
// address still marked as known would keep CompleteHalves from deriving the new one.
void KQAddress::SetFromParts(std::int32_t type, std::uint16_t port, std::uint8_t logicalPort,
                             const XNADDR& xboxAddress, const XNKID& keyId) {
    mType = type;
    mPhysicalPort = port;
    mLogicalPort = logicalPort;
    mXboxAddressKnown = true;
    mXboxAddress = xboxAddress;
    mKeyId = keyId;
    CompleteHalves();
}

KQAddress::KQAddress(std::int32_t type, std::uint8_t logicalPort, const plat::Ipv4Endpoint& networkAddress) {
    Reset();
    if (!CheckTransportKind(type)) return;
    if (std::memcmp(networkAddress.address.bytes, kBroadcastBytes, 4) == 0) {
        SetFromHost(type, kUDPBroadcastHostname, networkAddress.port, logicalPort);
        return;
    }
    mType = type;
    mPhysicalPort = networkAddress.port;
    mLogicalPort = logicalPort;
    mInAddrKnown = true;
    mInAddr = networkAddress.address;
    CompleteHalves();
}

// The result of the conversion becomes the known flag, so a failed derivation just leaves that
// half unknown and the address still usable by the other. Going from console address to IP needs
// mKeyId set beforehand; going the other way fills it in. With both halves known, or neither,
// nothing happens.
void KQAddress::CompleteHalves() {
    if (mInAddrKnown && !mXboxAddressKnown) {
        mXboxAddressKnown = plat::Ipv4ToConsoleAddress(mInAddr, &mXboxAddress, &mKeyId);
    } else if (mXboxAddressKnown && !mInAddrKnown) {
        mInAddrKnown = plat::ConsoleAddressToIpv4(mXboxAddress, mKeyId, &mInAddr);
    }
}

void KQAddress::SetBroadcast(std::int32_t type, std::uint16_t port, std::uint8_t logicalPort) {
    Reset();
    mType = type;
    mPhysicalPort = port;
    mLogicalPort = logicalPort;
    mIsXboxBroadcastAddress = true;
}

// No name lookup takes place: any host text other than the broadcast one is refused, and the
// address is left reset.
bool KQAddress::SetFromHost(std::int32_t type, const char* host, std::uint16_t port, std::uint8_t logicalPort) {
    Reset();
    // Both checks run before the return so that each can report its own failure; the null test
    // must come before strcmp reads host.
    const bool kindOk = KQVERIFY((type == kQDPUnreliable) || (type == kQDPRaw));
    const bool hostGiven = KQVERIFY(host);
    if (!kindOk || !hostGiven) return false;
    if (!KQVERIFY_TEXT(std::strcmp(host, kUDPBroadcastHostname) == 0, "strcmp( host, kUDPBroadcastHostname ) == 0"))
        return false;
    SetBroadcast(type, port, logicalPort);
    return true;
}

// source must be a different object, because Reset runs before source is read.
bool KQAddress::CopyFrom(const KQAddress& source) {
    Reset();
    // Copying an undefined address counts as success, which is why the SetWith methods test the
    // kind again after calling this.
    if (source.mType == kUndefinedNetwork) return true;
    if (!KQVERIFY_TEXT(IsTransportKind(source.mType), "false")) return false;
    // Rebuilding through SetFromHost applies the kind limit for broadcast addresses to copies as
    // well.
    if (source.mIsXboxBroadcastAddress) {
        return SetFromHost(source.mType, kUDPBroadcastHostname, source.mPhysicalPort, source.mLogicalPort);
    }
    mType = source.mType;
    mPhysicalPort = source.mPhysicalPort;
    mLogicalPort = source.mLogicalPort;
    mInAddrKnown = source.mInAddrKnown;
    mXboxAddressKnown = source.mXboxAddressKnown;
    mInAddr = source.mInAddr;
    mXboxAddress = source.mXboxAddress;
    mKeyId = source.mKeyId;
    // Gives a half that source could not derive another try.
    CompleteHalves();
    return true;
}

bool KQAddress::SetWithLogicalPort(const KQAddress& source, std::uint8_t logicalPort) {
    if (!CopyFrom(source) || !IsTransportKind(mType)) {
        Reset();
        return false;
    }
    mLogicalPort = logicalPort;
    return true;
}

bool KQAddress::SetWithTypeAndLogicalPort(const KQAddress& source, std::int32_t type, std::uint8_t logicalPort) {
    // The tests run in order: the copy worked, source was defined, and the new kind is in range.
    // By now the copy may have filled this object, hence the Reset on each refusal.
    if (!CopyFrom(source) || !IsTransportKind(mType) || !CheckTransportKind(type)) {
        Reset();
        return false;
    }
    // A broadcast address stays of the unreliable or raw kind.
    if (!KQVERIFY_TEXT(!mIsXboxBroadcastAddress || ((type == kQDPUnreliable) || (type == kQDPRaw)),
                       "!mIsXboxBroadcastAddress || ( (type == kQDPUnreliable) || (type == kQDPRaw) )")) {
        Reset();
        return false;
    }
    mType = type;
    mLogicalPort = logicalPort;
    return true;
}

// Raw is one of the two kinds a broadcast address may have, so this works for broadcast sources
// too.
bool KQAddress::SetRaw(const KQAddress& source) { return SetWithTypeAndLogicalPort(source, kQDPRaw, kAnyLogicalPort); }

// Replaces the key id only; an IP address already derived is kept as it is.
bool KQAddress::SetKeyId(const XNKID& keyId) {
    if (!KQVERIFY(Type() >= kQDPOrderedReliable && Type() <= kQDPRaw)) return false;
    mKeyId = keyId;
    return true;
}

std::uint16_t KQAddress::PhysicalPort() const {
    KQASSERT(IsInitialized());
    return mPhysicalPort;
}

std::uint8_t KQAddress::LogicalPort() const {
    KQASSERT(IsInitialized());
    return mLogicalPort;
}

// Kinds 4 to 7 pass for network types 2, 4, 6 and 7; undefined (0) and raw (8) pass for none. Kind
// 6 is valid for network type 4, for example, but not for 3.
bool KQAddress::IsValidForNetwork(std::int32_t networkType) const {
    switch (networkType) {
        case 1:
        case 5:
        case 8: return mType == 1 || mType == 2;
        case 3: return mType >= 1 && mType <= 3;
        case 2:
        case 4:
        case 6:
        case 7: return IsWireKind(mType);
        default: return false;
    }
}

// A port of 0 on either side matches, so equality does not carry over: port 1000 equals 0 and 0
// equals 2000, yet 1000 and 2000 differ.
bool KQAddress::operator==(const KQAddress& comparison) const {
    if (mType != comparison.mType) return false;
    if (mType == kUndefinedNetwork) return true;
    if (!KQVERIFY_TEXT(IsTransportKind(mType), "false")) return false;
    if (mPhysicalPort != comparison.mPhysicalPort && mPhysicalPort != kAnyPort && comparison.mPhysicalPort != kAnyPort)
        return false;
    if (mLogicalPort != comparison.mLogicalPort && mLogicalPort != 0 && comparison.mLogicalPort != 0) return false;
    // Must come before the halves are compared, as a broadcast address knows neither and would
    // trip the assertions below.
    if (mIsXboxBroadcastAddress || comparison.mIsXboxBroadcastAddress)
        return mIsXboxBroadcastAddress && comparison.mIsXboxBroadcastAddress;
    // The IP address decides whenever both sides know it; console addresses count only when one
    // side lacks its IP.
    if (mInAddrKnown && comparison.mInAddrKnown) return CompareBytes(mInAddr, comparison.mInAddr) == 0;
    if (mXboxAddressKnown && comparison.mXboxAddressKnown)
        return CompareBytes(mXboxAddress, comparison.mXboxAddress) == 0;
    KQASSERT(mInAddrKnown || mXboxAddressKnown);
    KQASSERT(comparison.mInAddrKnown || comparison.mXboxAddressKnown);
    return false;
}

// Orders by kind, port, logical port, broadcast, then IP or console address, skipping a port that
// is 0 on either side just as operator== does. Keep the two in step.
bool KQAddress::operator<(const KQAddress& comparison) const {
    if (mType != comparison.mType) return mType < comparison.mType;
    if (mType == kUndefinedNetwork) return false;
    if (mPhysicalPort != kAnyPort && comparison.mPhysicalPort != kAnyPort && mPhysicalPort != comparison.mPhysicalPort)
        return mPhysicalPort < comparison.mPhysicalPort;
    if (mLogicalPort != 0 && comparison.mLogicalPort != 0 && mLogicalPort != comparison.mLogicalPort)
        return mLogicalPort < comparison.mLogicalPort;
    // Puts broadcast addresses first: the result is true only if this one is broadcast and the
    // other is not, and two broadcasts are equivalent.
    if (mIsXboxBroadcastAddress || comparison.mIsXboxBroadcastAddress) return !comparison.mIsXboxBroadcastAddress;
    if (mInAddrKnown && comparison.mInAddrKnown) return CompareBytes(mInAddr, comparison.mInAddr) < 0;
    if (mXboxAddressKnown && comparison.mXboxAddressKnown)
        return CompareBytes(mXboxAddress, comparison.mXboxAddress) < 0;
    KQASSERT(mInAddrKnown || mXboxAddressKnown);
    KQASSERT(comparison.mInAddrKnown || comparison.mXboxAddressKnown);
    // Reached when one side knows only its IP and the other only its console address; the one with
    // the IP sorts first.
    return mInAddrKnown;
}

// Kind and ports play no part. Two broadcast addresses give false, since neither has a half to
// compare.
bool KQAddress::AddressesAreFromSameMachine(const KQAddress& a, const KQAddress& b) {
    if (a.mInAddrKnown && b.mInAddrKnown) return CompareBytes(a.mInAddr, b.mInAddr) == 0;
    if (a.mXboxAddressKnown && b.mXboxAddressKnown) return CompareBytes(a.mXboxAddress, b.mXboxAddress) == 0;
    KQChannelText(1, "KQAddress::AddressesAreFromSameMachine: Cannot compare addresses, defaulting to false\n");
    return false;
}

bool KQAddress::ToSocketAddress(plat::Ipv4Endpoint* destination) const {
    if (!KQVERIFY_TEXT(destination, "destinationSockaddr")) return false;
    if (!KQVERIFY(Type() != kUndefinedNetwork)) return false;
    // Written before the IP address is settled, so destination may have changed even when the
    // answer is false.
    destination->port = mPhysicalPort;
    if (mIsXboxBroadcastAddress) {
        std::memcpy(destination->address.bytes, kBroadcastBytes, 4);
        return true;
    }
    if (mInAddrKnown) {
        destination->address = mInAddr;
        return true;
    }
    // Tries the derivation once more at send time; being const, the method does not keep the
    // result.
    return mXboxAddressKnown && plat::ConsoleAddressToIpv4(mXboxAddress, mKeyId, &destination->address);
}

bool KQAddress::Encode(KQCommBuffer* buffer) const {
    if (!KQVERIFY(buffer)) return false;
    // An undefined address is sent as its kind byte alone, and Decode stops after that byte too.
    if (mType == kUndefinedNetwork) {
        const bool encodingWorked = buffer->Encode(static_cast<std::uint8_t>(kUndefinedNetwork));
        KQASSERT(encodingWorked);
        return encodingWorked;
    }
    if (!KQVERIFY_TEXT(IsWireKind(mType), "false")) return false;
    // Without its console address a peer could not be reached from the far side.
    if (!mIsXboxBroadcastAddress && !mXboxAddressKnown) return false;
    bool encodingWorked = buffer->Encode(static_cast<std::uint8_t>(mType));
    KQASSERT(encodingWorked);
    // The && chain stops writing at the first failure, but fields already written are not taken
    // back here.
    encodingWorked = encodingWorked && buffer->Encode(mPhysicalPort);
    KQASSERT(encodingWorked);
    encodingWorked = encodingWorked && buffer->Encode(mLogicalPort);
    KQASSERT(encodingWorked);
    encodingWorked = encodingWorked && buffer->Encode(mIsXboxBroadcastAddress);
    KQASSERT(encodingWorked);
    if (!mIsXboxBroadcastAddress) {
        encodingWorked = encodingWorked && buffer->Encode(&mXboxAddress, static_cast<std::uint16_t>(sizeof(XNADDR)));
        KQASSERT(encodingWorked);
        encodingWorked = encodingWorked && buffer->Encode(&mKeyId, static_cast<std::uint16_t>(sizeof(XNKID)));
        KQASSERT(encodingWorked);
    }
    return encodingWorked;
}

// Fields are read into locals and stored only once all have arrived, so a truncated message leaves
// the address undefined rather than half filled.
bool KQAddress::Decode(KQCommBuffer* buffer) {
    Reset();
    if (!KQVERIFY(buffer)) return false;
    std::uint8_t type = 0;
    bool decodeWorked = buffer->Decode(&type);
    KQASSERT(decodeWorked);
    if (!decodeWorked) return false;
    if (type == kUndefinedNetwork) return true;
    if (!KQVERIFY_TEXT(IsTransportKind(type), "false")) return false;

    std::uint16_t port = 0;
    std::uint8_t logicalPort = 0;
    bool broadcast = false;
    decodeWorked = buffer->Decode(&port);
    KQASSERT(decodeWorked);
    decodeWorked = decodeWorked && buffer->Decode(&logicalPort);
    KQASSERT(decodeWorked);
    decodeWorked = decodeWorked && buffer->Decode(&broadcast);
    KQASSERT(decodeWorked);
    if (!decodeWorked) return false;
    // A broadcast flag combined with a kind other than 6 or 8 is refused by SetFromHost.
    if (broadcast) return SetFromHost(type, kUDPBroadcastHostname, port, logicalPort);

    XNADDR xboxAddress{};
    XNKID keyId{};
    std::uint16_t bytesRead = 0;
    decodeWorked = buffer->Decode(&xboxAddress, static_cast<std::uint16_t>(sizeof(XNADDR)), &bytesRead);
    KQASSERT(decodeWorked);
    // A record of any other length is refused, even if the read itself succeeded.
    if (!decodeWorked || !KQVERIFY(bytesRead == sizeof( XNADDR ))) return false;
    decodeWorked = buffer->Decode(&keyId, static_cast<std::uint16_t>(sizeof(XNKID)), &bytesRead);
    KQASSERT(decodeWorked);
    if (!decodeWorked || !KQVERIFY(bytesRead == sizeof( XNKID ))) return false;

    SetFromParts(type, port, logicalPort, xboxAddress, keyId);
    return true;
}

KQAddress::IpText KQAddress::IpAddressText() const {
    IpText ip{};
    if (mType == kUndefinedNetwork) return ip;
    if (!KQVERIFY_TEXT(IsTransportKind(mType), "false")) return ip;
    if (mInAddrKnown) {
        std::snprintf(ip.text, sizeof(ip.text), "%.3d.%.3d.%.3d.%.3d", mInAddr.bytes[0], mInAddr.bytes[1],
                      mInAddr.bytes[2], mInAddr.bytes[3]);
    } else if (mIsXboxBroadcastAddress && mType == kQDPUnreliable) {
        std::snprintf(ip.text, sizeof(ip.text), "%s", kUDPBroadcastHostname);
    } else {
        std::snprintf(ip.text, sizeof(ip.text), "0.0.0.0");
    }
    return ip;
}

KQString KQAddress::ToString() const {
    const char* kind = nullptr;
    switch (mType) {
        case kUndefinedNetwork: return KQString("Uninitialized KQAddress");
        case kQDPRaw: {
            char text[64];
            std::snprintf(text, sizeof(text), "Raw Address (%s) Port: %u", IpAddressText().text,
                          static_cast<unsigned>(mPhysicalPort));
            return KQString(text);
        }
        case kQDPOrderedReliable: kind = "Ordered Reliable Address ("; break;
        case kQDPUnorderedReliable: kind = "Unordered Reliable Address ("; break;
        // A null kind marks the broadcast case, which has its own format below.
        case kQDPUnreliable: kind = mIsXboxBroadcastAddress ? nullptr : "UDP Address ("; break;
        case kQDPVoice: kind = "Voice Address ("; break;
        default: KQASSERT_TEXT(false, "false"); return KQString("Illegal KQAddress");
    }
    // The longest text, an unordered reliable address with a five-digit port and three-digit
    // logical port, takes 74 characters; check this size when changing a label.
    char text[96];
    if (!kind) {
        std::snprintf(text, sizeof(text), "UDP Broadcast Address (255.255.255.255), Port: %u Logical Port: %u",
                      static_cast<unsigned>(mPhysicalPort), static_cast<unsigned>(mLogicalPort));
    } else {
        std::snprintf(text, sizeof(text), "%s%s) Port: %u Logical Port: %u", kind, IpAddressText().text,
                      static_cast<unsigned>(mPhysicalPort), static_cast<unsigned>(mLogicalPort));
    }
    return KQString(text);
}

std::ostream& operator<<(std::ostream& out, const KQAddress& address) { return out << address.ToString().CStr(); }
