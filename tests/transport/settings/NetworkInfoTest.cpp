/*
 * Checks the QDP network settings: the constants shared by a bare settings class and the Xbox one,
 * the addresses the Xbox settings build from the console's own address, the getters that refuse,
 * and the ports made from addresses. The console's address comes from the bind host given to
 * plat::SetNetBindHost and is kept for the process once fetched. Tests that depend on it therefore
 * set the bind host and call ForgetHostLocalAddress before they construct their settings. Expected
 * complaints are collected by an AssertRecorder, which has to be declared before the call it
 * watches.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/kernel/KernelNetStack.h"
#include "support/AssertRecorder.h"
#include "transport/address/KQAddress.h"
#include "transport/ports/KQQDPCommPorts.h"
#include "transport/ports/KQQDPHostPort.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

using tavrin::test::AssertRecorder;

// The plain QDP settings, made concrete with nothing of its own.
class PlainQDPInfo final : public KQQDPNetworkInfo {
public:
    std::int32_t Type() const override { return 2; }
    // The one test that uses this class asks it for no port, so null is enough for the three
    // creators.
    KQHostPort* CreateHostPort(const KQAddress&) override { return nullptr; }
    KQCommPort* CreateCommPort(const KQAddress&, std::uint16_t) override { return nullptr; }
    KQCommPort* CreateCommPort(const KQAddress&) override { return nullptr; }
};

// The Xbox settings on a console whose address is 10.0.0.9.
class XboxSettings : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::SetNetBindHost("10.0.0.9"));
        KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    }
    void TearDown() override {
        plat::SetNetBindHost(nullptr);
        KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    }
};

TEST(QDPSettings, ConstantsOfBothClasses) {
    PlainQDPInfo plain;
    // The bind host only has to be in place while the Xbox settings are constructed, so it is
    // cleared again straight after. The plain settings do not depend on it.
    ASSERT_TRUE(plat::SetNetBindHost("127.0.0.1"));
    KQXboxQDPNetworkInfo xbox(1000);
    plat::SetNetBindHost(nullptr);
    // Both objects are read through the base pointer, so one list of expectations holds for both
    // classes. The casts give the braced list a single element type, without which the loop would
    // not compile.
    for (const KQQDPNetworkInfo* info : {static_cast<const KQQDPNetworkInfo*>(&plain),
                                         static_cast<const KQQDPNetworkInfo*>(&xbox)}) {
        EXPECT_EQ(info->DataPoolBufferCount(), 2048);
        EXPECT_EQ(info->DataPoolBlockSize(), 32);
        EXPECT_EQ(info->DataPoolBlockCount(), 4096);
        EXPECT_EQ(info->ReadWriteInterleave(), 2u);
        EXPECT_EQ(info->PingInterval(), 150);
        EXPECT_EQ(info->ChannelLingerTime(), 300);
        EXPECT_EQ(info->ReliableSilenceTimeout(), 30);
        EXPECT_EQ(info->OpenHandshakeTimeout(), 5);
        EXPECT_EQ(info->MinRetransmitDelay(), 150u);
        EXPECT_EQ(info->PortReleaseDelay(), 1000u);
        EXPECT_EQ(info->IdleAckInterval(), 10000u);
        EXPECT_EQ(info->HandshakeResendInterval(), 500u);
        EXPECT_EQ(info->ThreadSleepTime(), 50u);
        EXPECT_TRUE(info->SupportsMessageBundling());
        EXPECT_EQ(info->MaxBundleSize(), 512);
        EXPECT_TRUE(info->SupportsUnreliableData());
        // The three flags are joined with "or", so the expectation holds only if every one of them
        // is false.
        EXPECT_FALSE(info->CanMulticast() || info->SupportsDiagnostics() || info->SupportsSpecificVoiceChannel());
        EXPECT_EQ(info->GetFailureOdds(), 0);
    }
    EXPECT_FALSE(plain.IsInitialized()) << "no multiplexer";
    // The payload size is where the classes differ, 1400 against 1300, so it is checked outside
    // the loop.
    EXPECT_EQ(plain.MaximumPacketPayloadSize(), 1400);
    EXPECT_EQ(xbox.MaximumPacketPayloadSize(), 1300);
    EXPECT_EQ(xbox.Type(), 4);
    EXPECT_EQ(xbox.GamePort(), 1000);
    EXPECT_FALSE(xbox.IsXboxHostSessionRegistered());
    EXPECT_EQ(xbox.RegistrationCount(), 0);

    AssertRecorder asserts;
    // Odds are a percentage kept in 0 to 100. A larger value is stored as 100: asking for 101 or
    // for 255, the most a byte holds, both read back 100. The pairs are ints so that a failure
    // message prints a number and not a character.
    const std::pair<int, int> odds[] = {{0, 0}, {37, 37}, {100, 100}, {101, 100}, {255, 100}};
    for (const auto& [asked, stored] : odds) {
        plain.SetFailureOdds(static_cast<std::uint8_t>(asked));
        EXPECT_EQ(plain.GetFailureOdds(), stored) << asked;
    }
    // Clamping is not silent: the values above 100 also raise the assert.
    EXPECT_TRUE(asserts.Fired("percentage <= 100"));
}

TEST_F(XboxSettings, WellKnownAddressesOfThisConsole) {
    KQXboxQDPNetworkInfo info(1000);
    // SetUp dropped the address, so if it is known now, constructing the settings fetched it.
    ASSERT_TRUE(KQXboxQDPNetworkInfo::HostLocalAddressKnown());
    // A getter and the full text its address must print as, so that kind, host, port and logical
    // port are compared in one go.
    struct Own {
        bool (KQXboxQDPNetworkInfo::*get)(KQAddress*) const;
        const char* text;
    };
    // All entries share port 1000 and are told apart by kind and logical port: 255 for the local
    // addresses, 254 for the host's reliable ones, 253 for its unreliable one, 252 for its voice,
    // 251 for broadcast and game info, 250 for the auxiliary one.
    const Own own[] = {
        {&KQXboxQDPNetworkInfo::GetLocalOrderedReliableAddress,
         "Ordered Reliable Address (010.000.000.009) Port: 1000 Logical Port: 255"},
        {&KQXboxQDPNetworkInfo::GetLocalUnorderedReliableAddress,
         "Unordered Reliable Address (010.000.000.009) Port: 1000 Logical Port: 255"},
        {&KQXboxQDPNetworkInfo::GetLocalUnreliableAddress, "UDP Address (010.000.000.009) Port: 1000 Logical Port: 255"},
        {&KQXboxQDPNetworkInfo::GetLocalVoiceAddress, "Voice Address (010.000.000.009) Port: 1000 Logical Port: 255"},
        {&KQXboxQDPNetworkInfo::GetBroadcastAddress,
         "UDP Broadcast Address (255.255.255.255), Port: 1000 Logical Port: 251"},
        {&KQXboxQDPNetworkInfo::GetGameInfoAddress, "UDP Address (010.000.000.009) Port: 1000 Logical Port: 251"},
        {&KQXboxQDPNetworkInfo::GetHostOrderedReliableAddress,
         "Ordered Reliable Address (010.000.000.009) Port: 1000 Logical Port: 254"},
        {&KQXboxQDPNetworkInfo::GetHostUnorderedReliableAddress,
         "Unordered Reliable Address (010.000.000.009) Port: 1000 Logical Port: 254"},
        {&KQXboxQDPNetworkInfo::GetHostUnreliableAddress, "UDP Address (010.000.000.009) Port: 1000 Logical Port: 253"},
        {&KQXboxQDPNetworkInfo::GetAuxiliaryUnreliableAddress,
         "UDP Address (010.000.000.009) Port: 1000 Logical Port: 250"},
        {&KQXboxQDPNetworkInfo::GetHostVoiceAddress, "Voice Address (010.000.000.009) Port: 1000 Logical Port: 252"},
    };
    for (const Own& o : own) {
        // A fresh address each time, so a getter that writes nothing cannot pass on the previous
        // getter's result.
        KQAddress address;
        // The inner parentheses are required, because a call binds tighter than the member pointer
        // operator.
        EXPECT_TRUE((info.*o.get)(&address));
        EXPECT_STREQ(address.ToString().CStr(), o.text);
    }

    // A server's addresses keep the peer's host and port and change kind and logical port.
    const KQAddress peer(kQDPUnreliable, 17, plat::Ipv4Endpoint{{{10, 0, 0, 1}}, 1000});
    struct Server {
        bool (KQXboxQDPNetworkInfo::*get)(const KQAddress&, KQAddress*) const;
        const char* text;
    };
    const Server servers[] = {
        {&KQXboxQDPNetworkInfo::GetServerOrderedReliableAddress,
         "Ordered Reliable Address (010.000.000.001) Port: 1000 Logical Port: 254"},
        {&KQXboxQDPNetworkInfo::GetServerUnorderedReliableAddress,
         "Unordered Reliable Address (010.000.000.001) Port: 1000 Logical Port: 254"},
        {&KQXboxQDPNetworkInfo::GetServerUnreliableAddress,
         "UDP Address (010.000.000.001) Port: 1000 Logical Port: 253"},
        {&KQXboxQDPNetworkInfo::GetServerVoiceAddress, "Voice Address (010.000.000.001) Port: 1000 Logical Port: 252"},
    };
    for (const Server& s : servers) {
        KQAddress address;
        EXPECT_TRUE((info.*s.get)(peer, &address));
        EXPECT_STREQ(address.ToString().CStr(), s.text);
    }

    // The title address is fetched once: another bind host changes nothing for this process.
    ASSERT_TRUE(plat::SetNetBindHost("10.0.0.77"));
    // Constructed after the bind host changed, yet it must still answer with the address kept from
    // the first object.
    KQXboxQDPNetworkInfo second(1000);
    KQAddress address;
    ASSERT_TRUE(second.GetLocalVoiceAddress(&address));
    EXPECT_EQ(address.InAddr().bytes[3], 9);
}

TEST_F(XboxSettings, UnsupportedGettersAndPortsOfAnotherNetwork) {
    KQXboxQDPNetworkInfo info(1000);
    KQAddress address;
    const std::function<bool()> unsupported[] = {
        [&] { return info.GetDiagnosticsAddress(&address); },
        [&] { return info.GetMulticastAddress(&address); },
        [&] { return info.GetMulticastPeerAddress(address, &address); },
    };
    for (const auto& call : unsupported) {
        // One recorder per call, so the list compared below holds the asserts of that call alone.
        AssertRecorder asserts;
        EXPECT_FALSE(call());
        // Comparing the whole list demands exactly one assert from each refusal.
        EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{"false"});
    }
    // The same address was handed to all three calls, so this shows that a refusal leaves its
    // output untouched.
    EXPECT_FALSE(address.IsInitialized());

    AssertRecorder asserts;
    KQAddress host;
    ASSERT_TRUE(info.GetHostOrderedReliableAddress(&host));
    KQAddress raw;
    // The raw address is made from a valid host address, so it is set, but it is not one that
    // settings of type 4 accept. The port must be refused with null and an assert.
    ASSERT_TRUE(raw.SetRaw(host));
    EXPECT_EQ(info.CreateCommPort(raw, 100), nullptr);
    EXPECT_TRUE(asserts.Fired("address.IsValidForNetwork( Type() )"));
}

// Each address kind makes its own comm port; the voice port's buffers are always 4096 bytes.
TEST(QDPSettings, CommPortsByAddressKind) {
    ASSERT_TRUE(plat::SetNetBindHost("127.0.0.1"));
    // This test has no fixture, so it drops any address kept by an earlier test itself. Otherwise
    // the ports below might be opened on an address other than loopback.
    KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    KQXboxQDPNetworkInfo info(47950);
    // Clearing the bind host does not disturb info, since the loopback address has been fetched by
    // now and is kept until the end of the test.
    plat::SetNetBindHost(nullptr);
    ASSERT_TRUE(info.IsInitialized());
    KQAddress local;
    ASSERT_TRUE(info.GetLocalUnreliableAddress(&local));
    KQAddress peer;
    ASSERT_TRUE(peer.SetWithTypeAndLogicalPort(local, kQDPOrderedReliable, 254));
    // Capacity is the receive size expected when 100 is asked for, and reliable decides both the
    // logical port used and the status expected.
    struct Case {
        std::int32_t kind;
        std::uint16_t capacity;
        bool reliable;
    } cases[] = {
        {kQDPOrderedReliable, 100, true},
        {kQDPUnorderedReliable, 100, true},
        {kQDPUnreliable, 100, false},
        {kQDPVoice, 4096, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        KQAddress address;
        // Reliable kinds aim at logical port 254, the one host reliable addresses use. The others
        // take any logical port.
        ASSERT_TRUE(address.SetWithTypeAndLogicalPort(peer, c.kind, c.reliable ? 254 : kAnyLogicalPort));
        // The caller owns the port. It is destroyed at the end of each pass, before the settings
        // that made it.
        std::unique_ptr<KQCommPort> port(info.CreateCommPort(address, 100));
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(port->IsInitialized());
        EXPECT_EQ(port->IsReliable(), c.reliable);
        EXPECT_EQ(port->InputBuffer()->MaxReceiveSize(), c.capacity);
        // A reliable port begins connecting on creation, while the other kinds have no connection
        // to wait for.
        EXPECT_EQ(port->Status(), c.reliable ? kConnecting : kConnectionless);
    }
    KQAddress hostAddress;
    ASSERT_TRUE(info.GetHostOrderedReliableAddress(&hostAddress));
    std::unique_ptr<KQHostPort> host(info.CreateHostPort(hostAddress));
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->IsInitialized());
    EXPECT_EQ(host->LocalAddress().LogicalPort(), 254);
    // The host port goes first, while the settings that made it still exist.
    host.reset();
    KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
}

}  // namespace
