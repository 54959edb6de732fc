// KQAddress: one end point of the transport: a console (its IP and console address), the
// UDP port of its game socket, the kind of traffic and the logical port (255: any).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/text/KQString.h"
#include "transport/address/KQAddressTypes.h"

class KQCommBuffer;

// A plain value; whoever holds one guards it. Every operation that cannot complete leaves
// the address reset (undefined) and answers false.
class KQAddress {
public:
    KQAddress() { Reset(); }
    KQAddress(const KQAddress& other) { CopyFrom(other); }
    KQAddress& operator=(const KQAddress& other);
    // From parts: kind 4 to 8; the IP address is derived from the console address.
    KQAddress(std::int32_t type, std::uint16_t port, std::uint8_t logicalPort, const XNADDR& xboxAddress,
              const XNKID& keyId);
    // From a received datagram's source: 255.255.255.255 is the broadcast address,
    // otherwise the console address is derived from the IP address.
    KQAddress(std::int32_t type, std::uint8_t logicalPort, const plat::Ipv4Endpoint& networkAddress);
    virtual ~KQAddress() { Reset(); }

    void Reset();
    // Only the broadcast host "255.255.255.255", for the unreliable and raw kinds.
    bool SetFromHost(std::int32_t type, const char* host, std::uint16_t port, std::uint8_t logicalPort);
    // Copies of source (kind 4 to 8) with another logical port; with another kind and
    // logical port; and the raw form (kind raw, logical port 255).
    bool SetWithLogicalPort(const KQAddress& source, std::uint8_t logicalPort);
    bool SetWithTypeAndLogicalPort(const KQAddress& source, std::int32_t type, std::uint8_t logicalPort);
    bool SetRaw(const KQAddress& source);
    bool SetKeyId(const XNKID& keyId);

    std::int32_t Type() const { return mType; }
    bool IsInitialized() const { return mType != kUndefinedNetwork; }
    std::uint16_t PhysicalPort() const;
    std::uint8_t LogicalPort() const;
    bool IsXboxBroadcastAddress() const { return mIsXboxBroadcastAddress; }
    bool IsInAddrKnown() const { return mInAddrKnown; }
    bool IsXboxAddressKnown() const { return mXboxAddressKnown; }
    const IN_ADDR& InAddr() const { return mInAddr; }
    const XNADDR& XboxAddress() const { return mXboxAddress; }
    const XNKID& KeyId() const { return mKeyId; }
    bool IsValidForNetwork(std::int32_t networkType) const;

    // Port 0 matches any port and logical port 0 any logical port; the key id takes no part.
    bool operator==(const KQAddress& comparison) const;
    bool operator!=(const KQAddress& comparison) const { return !(*this == comparison); }
    bool operator<(const KQAddress& comparison) const;
    bool operator>(const KQAddress& comparison) const { return comparison < *this; }

    // Same IP address, else same console address; false (with a channel 1 line) when
    // neither can be compared.
    static bool AddressesAreFromSameMachine(const KQAddress& a, const KQAddress& b);

    // The end point to send to; false for an undefined address or one without an IP.
    bool ToSocketAddress(plat::Ipv4Endpoint* destination) const;

    // The wire form: kind, then for kinds 4 to 7 port, logical port, broadcast flag and the
    // console address and key id. Raw addresses are read but never written.
    bool Encode(KQCommBuffer* buffer) const;
    bool Decode(KQCommBuffer* buffer);

    // "Ordered Reliable Address (010.000.000.001) Port: 1000 Logical Port: 254" and the like.
    KQString ToString() const;

private:
    struct IpText {
        char text[16];
    };
    bool CopyFrom(const KQAddress& source);
    // A console's address of the kind (4 to 8), its IP address derived.
    void SetFromParts(std::int32_t type, std::uint16_t port, std::uint8_t logicalPort, const XNADDR& xboxAddress,
                      const XNKID& keyId);
    void SetBroadcast(std::int32_t type, std::uint16_t port, std::uint8_t logicalPort);
    // Derives the missing half of a known IP or console address.
    void CompleteHalves();
    IpText IpAddressText() const;

    std::int32_t mType;
    std::uint16_t mPhysicalPort;
    std::uint8_t mLogicalPort;
    bool mInAddrKnown;
    bool mIsXboxBroadcastAddress;
    bool mXboxAddressKnown;
    IN_ADDR mInAddr;
    XNADDR mXboxAddress;
    XNKID mKeyId;
};

std::ostream& operator<<(std::ostream& out, const KQAddress& address);
