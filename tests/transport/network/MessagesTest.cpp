/*
 * Follows a message through its byte form: encoding, keeping the bytes with their source in a raw
 * message, decoding through a registry of creators, and dispatch by the network. The first two
 * tests work on buffers alone, while the fixture tests send over a connected pair and read the
 * outcome from gTestDeliveries. Ownership matters throughout: a decoded message is the caller's to
 * delete, and a source address belongs to the message that carries it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/AssertRecorder.h"
#include "transport/network/KQRawMessage.h"
#include "transport/network/NetworkTestPair.h"

namespace {

using namespace tavrin::test;

KQCommBuffer Encoded(const KQMessage& message) {
    KQCommBuffer buffer;
    // EXPECT and not ASSERT, since gtest's fatal checks return without a value and so fit only
    // void functions.
    EXPECT_TRUE(message.Encode(&buffer));
    return buffer;
}

std::string Described(const KQMessage& message) {
    KQString text;
    message.Describe(&text);
    return text.CStr();
}

TEST(NetworkMessages, EncodingDecodingAndCopies) {
    const TestMessage sent(77);
    const KQCommBuffer buffer = Encoded(sent);
    ASSERT_GE(buffer.DataSize(), 3);
    // The type 3001 is 0x0BB9 and stands low byte first behind one leading byte.
    EXPECT_EQ(buffer.Data()[0], 0x04);
    EXPECT_EQ(buffer.Data()[1], 0xB9);
    EXPECT_EQ(buffer.Data()[2], 0x0B);
    EXPECT_EQ(Described(sent), "KQMessage (3001) Object");

    // An empty buffer: no type, an uninitialised message.
    KQCommBuffer empty;
    TestMessage none(1, &empty);
    EXPECT_FALSE(none.IsInitialized());
    EXPECT_EQ(Described(none).rfind("Uninitialized KQMessage (", 0), 0u);
    KQCommBuffer copy = buffer;
    // TestMessage::Encode asks IsInitialized first, so a message that failed to decode cannot be
    // sent on.
    EXPECT_FALSE(none.Encode(&copy));

    // A copy of an address-owning message owns its own address (both deleted).
    KQCommBuffer received = buffer;
    auto* original = new TestMessage(new KQAddress(QDPRawAddress(2)), &received);
    ASSERT_TRUE(original->IsInitialized());
    EXPECT_EQ(original->Source(), kUnknownNetworkID);
    // TestMessage's copy constructor is defaulted, so the second address has to come from
    // KQMessage's own copying.
    KQMessage* clone = original->Clone();
    ASSERT_NE(clone->SourceAddress(), nullptr);
    EXPECT_NE(clone->SourceAddress(), original->SourceAddress());
    EXPECT_EQ(*clone->SourceAddress(), *original->SourceAddress());
    // Deleting the original first shows that the clone's address does not point into it.
    delete original;
    EXPECT_EQ(*clone->SourceAddress(), QDPRawAddress(2));
    delete clone;
}

// A raw message holding the bytes of a test message from B's connection.
KQRawMessage RawFrom(std::int8_t source, std::uint32_t index = 1) {
    KQRawMessage raw;
    raw.Set(source, Encoded(TestMessage(index)));
    return raw;
}

TEST(NetworkRawMessage, DecodesOnceAndOnlyWhatItsRegistryKnows) {
    KQMessageRegistry registry;
    registry.Insert(kTestMessageType, &TestMessage::Create);
    const KQRawMessage empty;
    EXPECT_EQ(empty.NetworkID(), kNoNetworkID);

    // From a connection: its id, no address; once only.
    KQRawMessage raw = RawFrom(3);
    KQMessage* message = raw.Decode(registry);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->Source(), 3);
    EXPECT_EQ(message->SourceAddress(), nullptr);
    delete message;
    EXPECT_FALSE(raw.HasContents());
    EXPECT_EQ(raw.Decode(registry), nullptr);

    // From an address: -3 and a copy of the address.
    KQRawMessage fromAddress;
    EXPECT_TRUE(fromAddress.Set(QDPRawAddress(2), Encoded(TestMessage(1))));
    message = fromAddress.Decode(registry);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->Source(), kUnknownNetworkID);
    ASSERT_NE(message->SourceAddress(), nullptr);
    EXPECT_EQ(*message->SourceAddress(), QDPRawAddress(2));
    delete message;

    // Shorter than a typed UInt16; an unregistered type; a field that does not decode
    // (the message built is freed, under the sanitizers).
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"short", {0x04, 0xB9}},
        {"other type", {0x04, 0x08, 0x00}},
        {"truncated field", {0x04, 0xB9, 0x0B, 0x06, 0x01}},
    };
    // The cases fail one step later each time: at reading the type, at finding a creator, and in
    // DecodeFields, which marks the new message uninitialised. The bytes are used up all the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQCommBuffer bytes;
        bytes.Set(c.bytes.data(), static_cast<std::uint16_t>(c.bytes.size()), true);
        KQRawMessage bad;
        bad.Set(3, bytes);
        EXPECT_EQ(bad.Decode(registry), nullptr);
        EXPECT_FALSE(bad.HasContents());
    }

    // An empty copy over a full one: empty, -3.
    KQRawMessage full = RawFrom(3);
    EXPECT_TRUE(full.Copy(empty));
    EXPECT_FALSE(full.HasContents());
    EXPECT_EQ(full.NetworkID(), kUnknownNetworkID);
}

class NetworkRegistry : public NetworkPair {};

TEST_F(NetworkRegistry, DuplicateCreatorsDropTheirTypeUntilItIsRegisteredAfresh) {
    auto [client, server] = Reliable();
    ASSERT_NE(server, nullptr);
    auto sendAndDispatch = [&](std::uint32_t index) {
        TestMessage message(index);
        EXPECT_TRUE(client->Send(&message));
        Pump(3);
        Dispatch(*netB, server);
    };
    // TestNetwork's constructor has registered this same creator already. Repeating it does no
    // harm, while a different creator for the type does, as the next step shows.
    netB->RegisterMessageType(kTestMessageType, &TestMessage::Create);
    sendAndDispatch(1);
    ASSERT_EQ(gTestDeliveries.size(), 1u);
    EXPECT_EQ(gTestDeliveries[0].source, 1);

    netB->RegisterMessageType(kTestMessageType, &TestMessage::CreateOther);
    EXPECT_EQ(asserts.TakeReports().size(), 1u);
    sendAndDispatch(2);
    EXPECT_EQ(gTestDeliveries.size(), 1u);
    // With no creator for its type the message is dropped, not kept for later.
    EXPECT_EQ(server->WaitingMessageCount(), 0u);

    // Unregistering first clears the clash, so that the next creator counts as new.
    netB->UnregisterMessageType(kTestMessageType);
    netB->RegisterMessageType(kTestMessageType, &TestMessage::CreateOther);
    sendAndDispatch(3);
    ASSERT_EQ(gTestDeliveries.size(), 2u);
    EXPECT_EQ(gTestDeliveries[1].index, 3u);
}

TEST_F(NetworkRegistry, DispatchStopsForAClearedPointerPausesAndOutputOnlySources) {
    auto [client, server] = Reliable();
    ASSERT_NE(server, nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) {
        TestMessage message(i);
        client->Send(&message);
    }
    Pump(3);
    // Paused: the connection is serviced, nothing dispatched.
    netB->PauseMessageProcessing();
    Dispatch(*netB, server);
    EXPECT_TRUE(gTestDeliveries.empty());
    EXPECT_EQ(server->WaitingMessageCount(), 3u);
    netB->ResumeMessageProcessing();

    // A Process that clears the caller's pointer ends the loop after its message.
    KQConnection* pointer = server;
    gClearOnProcess = &pointer;
    // The loop gets the address of the caller's pointer, which is how it can see that a message
    // has closed its connection. Here Process only sets the pointer to null; the fixture still
    // owns the connection, so the two messages left can be counted.
    netB->ProcessConnection(&pointer);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(gTestDeliveries.size(), 1u);
    EXPECT_EQ(server->WaitingMessageCount(), 2u);

    // Messages whose source is the output-only id are deleted unprocessed.
    KQConnection* outputOnly =
        Add(std::make_unique<KQConnection>(netA.get(), QDPAddress(1, kQDPUnreliable, 9), kOutputOnlyNetworkID));
    KQConnection* sender = Unreliable(*netB, 2, 9);
    // Input is allowed expressly, so that the message gets as far as the queue and it is the
    // dispatch that turns it away.
    outputOnly->AllowInputAndOutput();
    TestMessage message(9);
    EXPECT_TRUE(sender->Send(QDPAddress(1, kQDPUnreliable, 9), &message));
    Pump(3);
    EXPECT_EQ(outputOnly->WaitingMessageCount(), 1u);
    Dispatch(*netA, outputOnly);
    EXPECT_EQ(outputOnly->WaitingMessageCount(), 0u);
    EXPECT_EQ(gTestDeliveries.size(), 1u);
    asserts.TakeReports();
}

}  // namespace
