/*
 * Checks how a network address is built, compared, copied, encoded and printed. Small helpers
 * build addresses that differ in just the parts a test names, and tables of cases run through one
 * loop, with a trace that names the failing row where the values alone would not. Tests of refused
 * input keep an AssertRecorder alive around the calls, and where the log matters they capture
 * channel 1 as well. Several of them start from a valid address, so that a failed call can be seen
 * to reset it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/streams/KQCommBuffer.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "transport/address/KQAddress.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;
using Bytes = std::vector<std::uint8_t>;

// The physical port comes before the logical one here, while the KQAddress constructor takes the
// logical port first and the endpoint after it.
KQAddress At(std::int32_t type, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint16_t port,
             std::uint8_t logicalPort) {
    return KQAddress(type, logicalPort, plat::Ipv4Endpoint{{{a, b, c, d}}, port});
}
KQAddress Peer(std::uint16_t port, std::uint8_t logicalPort, std::int32_t type = kQDPOrderedReliable) {
    return At(type, 10, 0, 0, 1, port, logicalPort);
}
// Goes through SetFromHost, the path by host name. A refusal is recorded as a test failure, but
// the address is still returned.
KQAddress Broadcast(std::uint16_t port, std::uint8_t logicalPort) {
    KQAddress address;
    EXPECT_TRUE(address.SetFromHost(kQDPUnreliable, "255.255.255.255", port, logicalPort));
    return address;
}

TEST(Address, ResetStateAndTheHalvesOfAConsole) {
    const KQAddress none;
    EXPECT_EQ(none.Type(), kUndefinedNetwork);
    EXPECT_FALSE(none.IsInitialized());
    EXPECT_FALSE(none.IsInAddrKnown() || none.IsXboxAddressKnown() || none.IsXboxBroadcastAddress());

    // From a socket address the console address follows from the IP address, and back.
    const KQAddress peer = Peer(1000, 254);
    EXPECT_TRUE(peer.IsInAddrKnown() && peer.IsXboxAddressKnown());
    EXPECT_EQ(peer.XboxAddress().bytes[0], 10);
    EXPECT_EQ(peer.XboxAddress().bytes[3], 1);
    // The way back: this address gets no IP address, only the console address, and must arrive at
    // the same four bytes.
    const KQAddress parts(kQDPVoice, 1000, 3, peer.XboxAddress(), XNKID{{1, 2, 3, 4, 5, 6, 7, 8}});
    EXPECT_TRUE(parts.IsInAddrKnown());
    EXPECT_EQ(std::memcmp(parts.InAddr().bytes, peer.InAddr().bytes, 4), 0);
    EXPECT_EQ(parts.KeyId().bytes[7], 8);

    EXPECT_TRUE(At(kQDPRaw, 255, 255, 255, 255, 1000, 255).IsXboxBroadcastAddress());
    AssertRecorder asserts;
    ChannelCapture log(1);
    // Kind 3 lies just below the first valid kind. A constructor cannot return a failure, so the
    // refusal shows in IsInitialized and in the log.
    const KQAddress refused(3, 1000, 1, peer.XboxAddress(), peer.KeyId());
    EXPECT_FALSE(refused.IsInitialized());
    EXPECT_NE(log.Text().find("KQAddress::KQAddress - cannot set Xbox info\n"), std::string::npos);

    // The broadcast host only, for the unreliable and raw kinds only.
    KQAddress address = peer;
    // The address held a valid peer until this call, so the next check proves that a refusal
    // resets it rather than leaving the old value.
    EXPECT_FALSE(address.SetFromHost(kQDPOrderedReliable, "255.255.255.255", 1000, 1));
    EXPECT_FALSE(address.IsInitialized());
    EXPECT_FALSE(address.SetFromHost(kQDPUnreliable, "10.0.0.1", 1000, 1));
    EXPECT_TRUE(asserts.Fired("strcmp( host, kUDPBroadcastHostname ) == 0"));
}

TEST(Address, EqualityAndOrderWithTheirWildcards) {
    struct Case {
        const char* name;
        KQAddress a;
        KQAddress b;
        bool equal;
        bool aBeforeB;
        bool bBeforeA;
    };
    // The same host, ports and kind as Peer(1000, 254), with another key id: the two must compare
    // equal.
    KQAddress otherKey(kQDPOrderedReliable, 1000, 254, Peer(1000, 254).XboxAddress(), XNKID{{9}});
    // The last three columns are a == b, a < b and b < a. Equal rows have neither order, and
    // unequal rows have exactly one. Physical ports sort upwards, 1000 before 1001, but logical
    // port 255 comes before 254, and a broadcast comes before a plain address.
    const Case cases[] = {
        {"port 0 matches 1000", Peer(0, 254), Peer(1000, 254), true, false, false},
        {"ports 1000 and 1001", Peer(1000, 254), Peer(1001, 254), false, true, false},
        {"logical port 0 matches any", Peer(1000, 0), Peer(1000, 17), true, false, false},
        {"logical ports 255 and 254", Peer(1000, 255), Peer(1000, 254), false, false, true},
        {"broadcast and not", Broadcast(1000, 251), Peer(1000, 251, kQDPUnreliable), false, true, false},
        {"two broadcasts", Broadcast(1000, 251), Broadcast(0, 251), true, false, false},
        {"other machine", Peer(1000, 254), At(kQDPOrderedReliable, 10, 0, 0, 2, 1000, 254), false, true, false},
        {"other kind", Peer(1000, 254), Peer(1000, 254, kQDPUnorderedReliable), false, true, false},
        {"key id ignored", Peer(1000, 254), otherKey, true, false, false},
        {"both undefined", KQAddress(), KQAddress(), true, false, false},
        {"undefined first", KQAddress(), Peer(1000, 254), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Each pair is compared both ways round, since a wildcard on the left must match just as
        // one on the right does.
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a < c.b, c.aBeforeB);
        EXPECT_EQ(c.b < c.a, c.bBeforeA);
        EXPECT_EQ(c.b > c.a, c.aBeforeB);
    }
}

TEST(Address, DerivedCopiesKeepTheHost) {
    const KQAddress peer = Peer(1000, 254);
    KQAddress derived;
    ASSERT_TRUE(derived.SetWithLogicalPort(peer, 7));
    EXPECT_EQ(derived.LogicalPort(), 7);
    EXPECT_EQ(derived.PhysicalPort(), 1000);
    ASSERT_TRUE(derived.SetWithTypeAndLogicalPort(peer, kQDPUnreliable, 253));
    EXPECT_EQ(derived.Type(), kQDPUnreliable);
    // The copy equals an address built directly with the new kind and logical port, so host and
    // physical port came over unchanged.
    EXPECT_TRUE(derived == Peer(1000, 253, kQDPUnreliable));
    ASSERT_TRUE(derived.SetRaw(peer));
    EXPECT_EQ(derived.Type(), kQDPRaw);
    // A raw address carries no logical port of its own, so the peer's 254 is dropped for the
    // wildcard.
    EXPECT_EQ(derived.LogicalPort(), kAnyLogicalPort);
    ASSERT_TRUE(derived.SetRaw(Broadcast(1001, 251)));
    EXPECT_TRUE(derived.IsXboxBroadcastAddress());

    AssertRecorder asserts;
    // A broadcast cannot take a reliable kind. The target held a valid raw broadcast before this
    // and is reset by the refusal.
    EXPECT_FALSE(derived.SetWithTypeAndLogicalPort(Broadcast(1000, 251), kQDPOrderedReliable, 254));
    EXPECT_FALSE(derived.IsInitialized());
    EXPECT_TRUE(asserts.Fired("!mIsXboxBroadcastAddress || ( (type == kQDPUnreliable) || (type == kQDPRaw) )"));
    EXPECT_FALSE(derived.SetWithLogicalPort(KQAddress(), 3));
    EXPECT_FALSE(derived.SetKeyId(XNKID{}));
}

TEST(Address, ValidityBySettingsNetworkType) {
    // Network types 0 to 9 against the kinds 4 to 8: only 2, 4, 6 and 7 take the logical-port kinds.
    const bool takesPortKinds[10] = {false, false, true, false, true, false, true, true, false, false};
    // The network type is the index into the table. All logical-port kinds share one answer per
    // network, while raw and undefined addresses are refused by all ten.
    for (std::int32_t network = 0; network < 10; ++network) {
        SCOPED_TRACE(network);
        for (std::int32_t kind = kQDPOrderedReliable; kind <= kQDPVoice; ++kind)
            EXPECT_EQ(Peer(1000, 1, kind).IsValidForNetwork(network), takesPortKinds[network]);
        EXPECT_FALSE(Peer(1000, 1, kQDPRaw).IsValidForNetwork(network));
        EXPECT_FALSE(KQAddress().IsValidForNetwork(network));
    }
}

TEST(Address, SameMachineByIpElseByConsoleAddress) {
    // Ports and kinds differ here and play no part: only the host decides.
    EXPECT_TRUE(KQAddress::AddressesAreFromSameMachine(Peer(1000, 1), Peer(2000, 9, kQDPVoice)));
    EXPECT_FALSE(KQAddress::AddressesAreFromSameMachine(Peer(1000, 1), At(kQDPVoice, 10, 0, 0, 2, 1000, 1)));

    // 0.0.0.0 has no console address, and an all-zero console address no IP address.
    const KQAddress ipOnly = At(kQDPUnreliable, 0, 0, 0, 0, 1000, 1);
    const KQAddress consoleOnly(kQDPUnreliable, 1000, 1, XNADDR{}, XNKID{});
    // Each address must know just one of its two forms, or the comparison below would find common
    // ground and never reach the fallback.
    ASSERT_TRUE(ipOnly.IsInAddrKnown() && !ipOnly.IsXboxAddressKnown());
    ASSERT_TRUE(consoleOnly.IsXboxAddressKnown() && !consoleOnly.IsInAddrKnown());
    ChannelCapture log(1);
    // One side has only an IP address and the other only a console address, so nothing can be
    // compared. The answer is false, with a line in the log.
    EXPECT_FALSE(KQAddress::AddressesAreFromSameMachine(ipOnly, consoleOnly));
    EXPECT_EQ(log.Text(), "KQAddress::AddressesAreFromSameMachine: Cannot compare addresses, defaulting to false\n");
}

TEST(Address, SocketAddressToSendTo) {
    plat::Ipv4Endpoint to{};
    // The endpoint takes the physical port, 1000. The logical port 4 has no place in it.
    ASSERT_TRUE(Peer(1000, 4).ToSocketAddress(&to));
    EXPECT_EQ(to.port, 1000);
    EXPECT_EQ(to.address.bytes[0], 10);
    ASSERT_TRUE(Broadcast(1001, 251).ToSocketAddress(&to));
    EXPECT_EQ(to.port, 1001);
    EXPECT_EQ(to.address.bytes[3], 255);
    AssertRecorder asserts;
    EXPECT_FALSE(KQAddress().ToSocketAddress(&to));
    EXPECT_FALSE(Peer(1000, 4).ToSocketAddress(nullptr));
    EXPECT_FALSE(KQAddress(kQDPVoice, 1000, 1, XNADDR{}, XNKID{}).ToSocketAddress(&to));
}

Bytes Wire(const KQCommBuffer& buffer) { return Bytes(buffer.Data(), buffer.Data() + buffer.DataSize()); }

TEST(Address, WireFormOfEveryKind) {
    KQCommBuffer undefined;
    ASSERT_TRUE(KQAddress().Encode(&undefined));
    // An undefined address is its kind alone: the tag 0x02 of a one-byte value, then 0.
    EXPECT_EQ(Wire(undefined), (Bytes{0x02, 0x00}));

    const XNKID key{{1, 2, 3, 4, 5, 6, 7, 8}};
    for (std::int32_t kind = kQDPOrderedReliable; kind <= kQDPVoice; ++kind) {
        SCOPED_TRACE(kind);
        const KQAddress address(kind, 1000, 254, Peer(0, 0).XboxAddress(), key);
        KQCommBuffer buffer;
        ASSERT_TRUE(address.Encode(&buffer));
        const Bytes wire = Wire(buffer);
        // Kind 2, port 3, logical port 2 and broadcast flag 2 bytes, then two blocks that each
        // have a tag and a 16-bit length before their data: 3 + 36 for the console address and 3 +
        // 8 for the key id. That makes 59.
        ASSERT_EQ(wire.size(), 2u + 3 + 2 + 2 + 39 + 11);
        // Numbers go low byte first: port 1000 is 0x03E8, written E8 03, and the block length 36
        // is written 36 0.
        EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 12),
                  (Bytes{0x02, static_cast<std::uint8_t>(kind), 0x04, 0xE8, 0x03, 0x02, 254, 0x00, 0x00, 0x09, 36, 0}));
        KQAddress back;
        ASSERT_TRUE(back.Decode(&buffer));
        EXPECT_TRUE(back == address);
        // Checked apart from equality, which treats logical port 0 as a match and ignores the key
        // id, so it would miss the loss of either.
        EXPECT_EQ(back.LogicalPort(), 254);
        EXPECT_EQ(back.KeyId().bytes[7], 8);
        EXPECT_TRUE(back.IsInAddrKnown()) << "derived by the receiver";
    }

    KQCommBuffer broadcast;
    ASSERT_TRUE(Broadcast(1000, 251).Encode(&broadcast));
    // With the broadcast flag set the form ends after 9 bytes: neither console address nor key id
    // follows.
    EXPECT_EQ(Wire(broadcast), (Bytes{0x02, 6, 0x04, 0xE8, 0x03, 0x02, 251, 0x00, 0x01}));
    KQAddress back;
    ASSERT_TRUE(back.Decode(&broadcast));
    EXPECT_TRUE(back.IsXboxBroadcastAddress());
    EXPECT_EQ(back.PhysicalPort(), 1000);

    // Raw addresses are read but never written; nor is one without its console address.
    AssertRecorder asserts;
    KQCommBuffer refused;
    EXPECT_FALSE(Peer(1000, 255, kQDPRaw).Encode(&refused));
    EXPECT_FALSE(At(kQDPVoice, 0, 0, 0, 0, 1000, 1).Encode(&refused));
    // A refused address leaves nothing half written in the buffer.
    EXPECT_EQ(refused.DataSize(), 0u);
    KQCommBuffer raw;
    // Encode refuses raw addresses, so the fields are written one by one in the order Decode reads
    // them.
    ASSERT_TRUE(raw.Encode(std::uint8_t{kQDPRaw}) && raw.Encode(std::uint16_t{1000}) && raw.Encode(std::uint8_t{255}) &&
                raw.Encode(false) && raw.Encode(Peer(0, 0).XboxAddress().bytes, 36) && raw.Encode(key.bytes, 8));
    ASSERT_TRUE(back.Decode(&raw));
    EXPECT_EQ(back.Type(), kQDPRaw);
    EXPECT_TRUE(back == Peer(1000, 255, kQDPRaw));

    // Kinds a sender may not write, broadcasts of a reliable kind and short blocks fail and stay reset.
    struct Bad {
        const char* name;
        Bytes bytes;
    };
    // The short console address announces 2 bytes where 36 are due. The last row stops before the
    // logical port.
    const Bad bads[] = {
        {"kind 3", {0x02, 3}},
        {"kind 9", {0x02, 9, 0x04, 0xE8, 0x03, 0x02, 1, 0x00, 0x01}},
        {"reliable broadcast", {0x02, 4, 0x04, 0xE8, 0x03, 0x02, 1, 0x00, 0x01}},
        {"short console address", {0x02, 4, 0x04, 0xE8, 0x03, 0x02, 1, 0x00, 0x00, 0x09, 2, 0, 10, 0}},
        {"cut after the port", {0x02, 5, 0x04, 0xE8, 0x03}},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.name);
        KQCommBuffer buffer;
        buffer.Set(bad.bytes.data(), static_cast<std::uint16_t>(bad.bytes.size()), true);
        // Starts out valid, so that a failed Decode must clear it and not merely leave it alone.
        KQAddress address = Peer(1000, 1);
        EXPECT_FALSE(address.Decode(&buffer));
        EXPECT_FALSE(address.IsInitialized());
    }
}

TEST(Address, TextOfEveryKind) {
    struct Text {
        KQAddress address;
        const char* text;
    };
    // Known IP addresses are padded to three digits a part, while an unknown one prints as
    // 0.0.0.0. Raw addresses leave out the logical port.
    const Text texts[] = {
        {Peer(1000, 254), "Ordered Reliable Address (010.000.000.001) Port: 1000 Logical Port: 254"},
        {Peer(1000, 3, kQDPUnorderedReliable), "Unordered Reliable Address (010.000.000.001) Port: 1000 Logical Port: 3"},
        {Peer(1000, 253, kQDPUnreliable), "UDP Address (010.000.000.001) Port: 1000 Logical Port: 253"},
        {Peer(1000, 252, kQDPVoice), "Voice Address (010.000.000.001) Port: 1000 Logical Port: 252"},
        {At(kQDPRaw, 192, 168, 1, 20, 1000, 255), "Raw Address (192.168.001.020) Port: 1000"},
        {Broadcast(1000, 251), "UDP Broadcast Address (255.255.255.255), Port: 1000 Logical Port: 251"},
        {KQAddress(kQDPVoice, 7, 1, XNADDR{}, XNKID{}), "Voice Address (0.0.0.0) Port: 7 Logical Port: 1"},
        {KQAddress(), "Uninitialized KQAddress"},
    };
    for (const Text& t : texts) EXPECT_STREQ(t.address.ToString().CStr(), t.text);
}

}  // namespace
