// The adapter messages on the wire: the header and body bytes, what the receiver rebuilds
// (sender from the connection, destination of this console alone), sources refused, clones,
// the body's size limit, and bytes from a peer that do not decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "netgame/NetgameFixture.h"
#include "netgame/messages/KQGenericMessage.h"

namespace {

using netgame_test::FillBuffer;
using netgame_test::NetRules;
using netgame_test::ReceivingNetwork;

class AdapterTest : public bus_test::BusTestWith<NetRules, ReceivingNetwork> {
protected:
    // A game message of the id at 12.75 s to systems 0 (flags 1) and 3 (flags 9).
    KQGameMessage* Message(std::uint16_t id) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetTimestamp(12.75f);
        KQPlayerIDSet destination;
        destination.SetSystemPlayers(0, 0x1);
        destination.SetSystemPlayers(3, 0x9);
        msg->SetDestinationSet(destination);
        return msg;
    }
    template <typename Adapter>
    std::vector<std::uint8_t> Encoded(KQGameMessage* msg, KQSystemIDValue destination) {
        Adapter adapter;
        adapter.SetGameMessage(msg);
        adapter.SetDestination(destination);
        KQCommBuffer buffer;
        EXPECT_TRUE(adapter.Encode(&buffer));
        return std::vector<std::uint8_t>(buffer.Data(), buffer.Data() + buffer.DataSize());
    }
    // The decoder of the class run on the bytes, and the message it returned processed.
    template <typename Adapter>
    bool Receive(const std::vector<std::uint8_t>& bytes, std::int8_t source) {
        KQCommBuffer buffer;
        FillBuffer(buffer, bytes);
        KQMessage* message = Adapter::CreateFromCommBuffer(source, nullptr, &buffer);
        if (!message) return false;
        message->Process(nullptr);
        delete message;
        return true;
    }
};

TEST_F(AdapterTest, GenericBodyIsTheGameMessageBehindTheHeader) {
    KQGameMessage* msg = Message(500);
    const std::vector<std::uint8_t> bytes = Encoded<KQGenericMessage>(msg, 3);
    // 04 type, 02 flags of system 3, 09 block of 7: id, 12 s and 192/256, no player, no payloads.
    const std::vector<std::uint8_t> expected = {0x04, 0xBA, 0x0B, 0x02, 0x09, 0x09, 0x07, 0x00,
                                                0xF4, 0x01, 0x0C, 0x00, 0xC0, 0xFF, 0x00};
    EXPECT_EQ(bytes, expected);
    msg->Release();
}

TEST_F(AdapterTest, ReceiverTakesTheSenderFromTheConnectionAndKeepsOnlyItself) {
    rules_.SetLocalSystemID(3);
    KQGameMessage* msg = Message(500);
    msg->SetSender(7);  // never carried: the connection says who sent it
    struct Case {
        std::int8_t source;
        KQSystemIDValue to;
        KQSystemIDValue sender;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {kServerNetworkID, 3, 0, 0x9},  // from the host: system 0
        {5, 3, 5, 0x9},                 // on the host a client's id is its system
        {kServerNetworkID, 4, 0, 0x0},  // a copy for a system not in the set: flags 0
    };
    for (const Case& c : cases) {
        network_.received.clear();
        ASSERT_TRUE(Receive<KQGenericMessage>(Encoded<KQGenericMessage>(msg, c.to), c.source));
        ASSERT_EQ(network_.received.size(), 1u);
        const netgame_test::Received& got = network_.received[0];
        EXPECT_EQ(got.id, 500);
        EXPECT_EQ(got.sender, c.sender);
        EXPECT_EQ(got.destination, KQSystemIDSet{1} << 3);
        EXPECT_EQ(got.localFlags, c.flags);
    }
    msg->Release();
}

TEST_F(AdapterTest, MessagesFromAnAddressOrAnUnknownPeerAreRefused) {
    static bool destroyed = false;
    struct TrackedAddress : KQAddress {
        ~TrackedAddress() override { destroyed = true; }
    };
    KQGameMessage* msg = Message(500);
    KQCommBuffer buffer;
    FillBuffer(buffer, Encoded<KQGenericMessage>(msg, 3));
    EXPECT_EQ(KQGenericMessage::CreateFromCommBuffer(kUnknownNetworkID, new TrackedAddress(), &buffer), nullptr);
    EXPECT_TRUE(destroyed);
    // A network id that names no system (an output-only link) is no sender either.
    EXPECT_EQ(KQGenericMessage::CreateFromCommBuffer(kOutputOnlyNetworkID, nullptr, &buffer), nullptr);
    msg->Release();
}

TEST_F(AdapterTest, CloneAndOriginalEachHoldTheGameMessage) {
    KQGameMessage* msg = Message(500);
    auto* original = new KQGenericMessage();
    original->SetGameMessage(msg);
    original->SetDestination(3);
    KQMessage* clone = original->Clone();
    EXPECT_EQ(msg->GetRefCount(), 3);
    EXPECT_EQ(static_cast<KQGenericMessage*>(clone)->GetDestinationScopeFlags(), 0x9);
    delete clone;
    EXPECT_EQ(msg->GetRefCount(), 2);
    original->Release();
    EXPECT_EQ(msg->GetRefCount(), 1);
    msg->Release();
}

TEST_F(AdapterTest, BodiesBelowTheSharedBufferAreSentAndLongerOnesRefused) {
    // The body grows one byte per character of a text payload.
    auto bodyOf = [&](std::size_t characters, KQCommBuffer& buffer) {
        KQGameMessage* msg = Message(500);
        msg->AddPayload(std::string(characters, 'x').c_str());
        KQGenericMessage adapter;
        adapter.SetGameMessage(msg);
        adapter.SetDestination(3);
        const bool sent = adapter.Encode(&buffer);
        msg->Release();
        return sent;
    };
    KQCommBuffer probe;
    ASSERT_TRUE(bodyOf(0, probe));
    const std::size_t overhead = probe.DataSize() - 8;  // the body of an empty text

    KQCommBuffer largest;
    ASSERT_TRUE(bodyOf(16383 - overhead, largest));
    EXPECT_EQ(largest.Data()[6] | (largest.Data()[7] << 8), 16383);
    EXPECT_EQ(largest.DataSize(), 8 + 16383);

    KQCommBuffer refused;
    EXPECT_FALSE(bodyOf(16384 - overhead, refused));
    EXPECT_FALSE(bodyOf(20000, refused));
    EXPECT_NE(log_.Text().find("not sent, its body passes 16383 bytes"), std::string::npos);
}

TEST_F(AdapterTest, BytesThatDoNotDecodeWholeAreDroppedUnprocessed) {
    KQGameMessage* msg = Message(500);
    msg->AddPayload(42);
    const std::vector<std::uint8_t> good = Encoded<KQGenericMessage>(msg, 3);
    msg->Release();

    std::vector<std::vector<std::uint8_t>> bad;
    bad.emplace_back(good.begin(), good.end() - 1);     // the block cut short
    bad.emplace_back(good.begin(), good.begin() + 4);   // no flags value
    bad.push_back(good);
    bad.back()[3] = 0x04;                               // flags of another type
    bad.push_back(good);
    bad.back()[6] = 0x08;                               // a block that ends inside the message
    bad.push_back(good);
    bad.back()[15] = 0xFA;                              // a payload class no one registered
    bad.push_back(good);
    bad.back()[14] = 0x02;                              // two payloads announced, one there
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(Receive<KQGenericMessage>(bad[i], 2)) << "case " << i;
        EXPECT_FALSE(Receive<KQClientToClientMessage>(bad[i], 2)) << "case " << i;
        EXPECT_TRUE(fatal_.None()) << "case " << i;
    }
    EXPECT_TRUE(network_.received.empty());
    EXPECT_TRUE(fatal_.None());
    ASSERT_TRUE(Receive<KQGenericMessage>(good, 2));
    EXPECT_EQ(network_.received.size(), 1u);
}

TEST_F(AdapterTest, DescriptionsNameTheClassAndTheMessage) {
    KQGameMessage* msg = Message(kMsgID_GameStateRequest);
    KQGenericMessage generic;
    KQString text;
    generic.SetGameMessage(msg);
    generic.Describe(&text);
    EXPECT_STREQ(text.CStr(), "KQGenericMessage-kMsgID_GameStateRequest Time: 12.750000");
    KQClientToClientMessage relayed;
    relayed.Describe(&text);
    EXPECT_STREQ(text.CStr(), "Uninitialized KQClientToClientMessage object");
    msg->Release();
}

TEST_F(AdapterTest, ClientToClientCopiesNameOnlyTheirOwnDestination) {
    KQGameMessage* msg = Message(500);
    // The game message's own destination form holds both systems.
    std::ostringstream whole;
    msg->WriteDestination(whole);
    EXPECT_EQ(whole.str(), std::string("\x01\x90\x00\x00\x00\x00\x00\x00\x00", 9));
    // A copy's body names its destination alone, ahead of the message.
    const std::vector<std::uint8_t> toThree = Encoded<KQClientToClientMessage>(msg, 3);
    ASSERT_EQ(toThree.size(), 8u + 9u + 7u);
    EXPECT_EQ(std::vector<std::uint8_t>(toThree.begin() + 8, toThree.begin() + 17),
              (std::vector<std::uint8_t>{0x00, 0x90, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<std::uint8_t> toHost = Encoded<KQClientToClientMessage>(msg, 0);

    // On the host, the copy naming it is delivered with the client as sender; the copy
    // naming system 3 is not delivered here but relayed (the network manager's tests).
    ASSERT_TRUE(Receive<KQClientToClientMessage>(toHost, 2));
    ASSERT_TRUE(Receive<KQClientToClientMessage>(toThree, 2));
    ASSERT_EQ(network_.received.size(), 1u);
    EXPECT_EQ(network_.received[0].sender, 2);
    EXPECT_EQ(network_.received[0].destination, KQSystemIDSet{1});
    msg->Release();
}

}  // namespace
