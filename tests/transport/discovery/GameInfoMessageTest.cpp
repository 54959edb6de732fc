#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/AssertRecorder.h"
#include "transport/discovery/DiscoveryConsoles.h"
#include "transport/qdp/QDPTestPipe.h"

namespace {

using namespace tavrin::test;

std::string Describe(const KQMessage& message) {
    KQString text;
    message.Describe(&text);
    return text.CStr();
}

// A server address that carries a console address and key id, as an answer's does.
KQAddress ConsoleServerAddress() {
    XNADDR address{};
    for (int i = 0; i < 36; ++i) address.bytes[i] = static_cast<std::uint8_t>(i * 7);
    XNKID keyId{};
    keyId.bytes[3] = 0x5A;
    return KQAddress(kQDPOrderedReliable, 1000, kQDPHostReliablePort, address, keyId);
}

TEST(GameInfoMessages, AnAnswerRoundTripsAllTenItems) {
    XNKEY key{};
    XNKID keyId{};
    const std::uint8_t nonce[kNonceSize] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 16; ++i) key.bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    keyId.bytes[7] = 0x11;
    XboxGameInfoMessage sent(7, KQGameVersion(1, 5, 'B'), KQGameVersion(2, 0, '\0'), 123456, ConsoleServerAddress(), key,
                             keyId, nonce);
    KQCommBuffer buffer;
    ASSERT_TRUE(sent.Encode(&buffer));
    XboxGameInfoMessage got(new KQAddress(QDPRawAddress(2)), &buffer);
    ASSERT_TRUE(got.IsInitialized());
    EXPECT_EQ(got.Type(), kXboxGameInfoMessage);
    EXPECT_EQ(got.GameType(), 7u);
    EXPECT_EQ(got.FirstVersion(), KQGameVersion(1, 5, 'B'));
    EXPECT_EQ(got.SecondVersion(), KQGameVersion(2, 0, '\0'));
    EXPECT_TRUE(got.Flag());
    EXPECT_EQ(got.Timestamp(), 123456u);
    EXPECT_EQ(got.ServerAddress(), ConsoleServerAddress());
    EXPECT_EQ(std::memcmp(got.ServerAddress().XboxAddress().bytes, ConsoleServerAddress().XboxAddress().bytes, 36), 0);
    EXPECT_EQ(std::memcmp(got.Key().bytes, key.bytes, 16), 0);
    EXPECT_EQ(std::memcmp(got.KeyID().bytes, keyId.bytes, 8), 0);
    EXPECT_EQ(std::memcmp(got.Nonce(), nonce, kNonceSize), 0);
    EXPECT_EQ(Describe(got), "XboxGameInfoMessage object");
    std::unique_ptr<KQMessage> copy(got.Clone());
    KQCommBuffer again;
    ASSERT_TRUE(copy->Encode(&again));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.Data()), again.DataSize()),
              std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.DataSize()));

    // A key block one byte short leaves the answer uninitialised.
    KQCommBuffer shortKey;
    ASSERT_TRUE(static_cast<const GameInfoMessage&>(sent).GameInfoMessage::Encode(&shortKey));
    ASSERT_TRUE(ConsoleServerAddress().Encode(&shortKey));
    ASSERT_TRUE(shortKey.Encode(key.bytes, 15));
    XboxGameInfoMessage broken(new KQAddress(QDPRawAddress(2)), &shortKey);
    EXPECT_FALSE(broken.IsInitialized());
    EXPECT_EQ(Describe(broken), "Uninitialized XboxGameInfoMessage object");
}

TEST(GameInfoMessages, GameZeroIsNoAnswerAndOnlyADiscoveryClientTakesOne) {
    AssertRecorder asserts;
    const std::uint8_t nonce[kNonceSize] = {};
    XboxGameInfoMessage none(kAnyGID, {}, {}, 0, ConsoleServerAddress(), XNKEY{}, XNKID{}, nonce);
    EXPECT_FALSE(none.IsInitialized());
    KQCommBuffer buffer;
    EXPECT_FALSE(none.Encode(&buffer));
    EXPECT_TRUE(asserts.Fired("gameType != kAnyGID"));

    QDPTestSettings settings;
    struct Other : KQNetwork {
        using KQNetwork::KQNetwork;
        void Shutdown() override {}
        void ProcessOutgoing() override {}
        void ProcessIncoming() override {}
        bool IsActive() const override { return true; }
    } other(&settings, nullptr);
    XboxGameInfoMessage answer(7, {}, {}, 0, ConsoleServerAddress(), XNKEY{}, XNKID{}, nonce);
    asserts.Clear();
    EXPECT_FALSE(answer.AcceptInto(&other));
    EXPECT_TRUE(asserts.Fired("client != NULL"));
}

TEST(GameInfoMessages, RequestsAndNoticesOnTheWire) {
    RequestXboxGameInfoMessage first(7, 4000), second(7, 4000);
    EXPECT_NE(std::memcmp(first.Nonce(), second.Nonce(), kNonceSize), 0);  // a fresh nonce each
    KQCommBuffer buffer;
    ASSERT_TRUE(first.Encode(&buffer));
    std::unique_ptr<KQMessage> made(
        RequestXboxGameInfoMessage::Create(kUnknownNetworkID, new KQAddress(QDPAddress(2, kQDPUnreliable, 251)), &buffer));
    ASSERT_TRUE(made);
    auto* request = static_cast<RequestXboxGameInfoMessage*>(made.get());
    EXPECT_EQ(request->GameID(), 7u);
    EXPECT_EQ(request->Timestamp(), 4000u);
    EXPECT_EQ(std::memcmp(request->Nonce(), first.Nonce(), kNonceSize), 0);
    EXPECT_EQ(Describe(*request).rfind("RequestXboxGameInfoMessage: [Timestamp 4000] from ", 0), 0u);
    EXPECT_EQ(Describe(first), "RequestXboxGameInfoMessage: [Timestamp 4000]");
    // Only a sender known by its address.
    EXPECT_EQ(RequestXboxGameInfoMessage::Create(1, nullptr, &buffer), nullptr);

    XboxReportServerShutdownMessage notice(ConsoleServerAddress());
    ASSERT_TRUE(notice.Encode(&buffer));
    EXPECT_EQ(XboxReportServerShutdownMessage::Create(kServerNetworkID, nullptr, &buffer), nullptr);
    std::unique_ptr<KQMessage> received(
        XboxReportServerShutdownMessage::Create(kUnknownNetworkID, new KQAddress(QDPRawAddress(2)), &buffer));
    ASSERT_TRUE(received);
    EXPECT_EQ(static_cast<XboxReportServerShutdownMessage*>(received.get())->ServerAddress(), ConsoleServerAddress());
    EXPECT_EQ(Describe(*received).rfind("XboxReportServerShutdownMessage from ", 0), 0u);
}

}  // namespace
