// The connection handshake's messages on the wire: the bytes of each class and what the
// receiver rebuilds, their texts (never the password's proof), the decoders' refusals of an
// address, of fields that do not decode and of player records that are not player records;
// the host's checks of a joining console's records and places, and the password proof.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/classes/IKQClassUtils.h"
#include "netgame/NetgameFixture.h"
#include "netgame/handshake/KQGEAdmission.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "state/player/VokPlayerInfo.h"
#include "state/rules/VokPasswordProof.h"

namespace {

using netgame_test::FillBuffer;
using netgame_test::NetRules;
using netgame_test::ReceivingNetwork;
using Bytes = std::vector<std::uint8_t>;

const KQGameVersion kVersion(2, 7, 'B');
// It differs from the first version in minor number and patch letter, so a decoder that swapped
// the two versions of a server info message would show up in the bytes and in the text.
const KQGameVersion kRequired(2, 5, 'A');
constexpr std::uint8_t kChallenge[kPasswordChallengeSize] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

class HandshakeMessagesTest : public bus_test::BusTestWith<NetRules, ReceivingNetwork> {
protected:
    // The whole buffer is returned, type included, so the result can go straight back into Decode
    // or be compared with bytes written by hand.
    static Bytes Encoded(const KQMessage& message) {
        KQCommBuffer buffer;
        EXPECT_TRUE(message.Encode(&buffer));
        return Bytes(buffer.Data(), buffer.Data() + buffer.DataSize());
    }
    static std::string Text(const KQMessage& message) {
        KQString text;
        message.Describe(&text);
        return text.CStr();
    }
    using Decoder = KQMessage* (*)(std::int8_t, KQAddress*, KQCommBuffer*);
    // The address is null and the source defaults to 3, an id that the round trip expects to find
    // again in the decoded message. The caller deletes the result, which is null when the bytes
    // are refused.
    static KQMessage* Decode(Decoder decode, const Bytes& bytes, std::int8_t source = 3) {
        KQCommBuffer buffer;
        FillBuffer(buffer, bytes);
        return decode(source, nullptr, &buffer);
    }
    // A player record of the controller.
    static VokPlayerInfo* Record(std::uint8_t controller) {
        // The record comes with a reference that the caller has to release, even after the record
        // has been put into an array or a message.
        VokPlayerInfo* record = VokPlayerInfo::Create();
        record->SetControllerIdx(controller);
        record->SetName("rook");
        return record;
    }
};

TEST_F(HandshakeMessagesTest, EachClassTravelsAsItsFieldsBehindItsTypeAndDecodesToTheSame) {
    // The head ends with the block's length, 0x10 for 16 bytes, low byte first. The challenge
    // follows it unchanged.
    Bytes passwordRequest = {0x04, 0xC1, 0x0B, 0x01, 0x00, 0x09, 0x10, 0x00};
    passwordRequest.insert(passwordRequest.end(), kChallenge, kChallenge + kPasswordChallengeSize);
    // The high and low words differ in the first and last id, so words written in the wrong order
    // would be noticed. The third id is zero and must still take its place.
    const std::uint64_t ids[4] = {0x1122334455667788ull, 0x99, 0, 0xFFFFFFFF00000001ull};
    // An empty byte list means that the form is not compared with fixed bytes. Such a row is still
    // encoded, decoded, copied and encoded again.
    struct Case {
        const char* name;
        std::function<KQMessage*()> make;
        Decoder decode;
        Bytes bytes;
    };
    const Case cases[] = {
        {"server info", [] { return new KQGEServerInfoMessage(kVersion, kRequired); },
         &KQGEServerInfoMessage::CreateFromCommBuffer,
         {0x04, 0xF0, 0x03, 0x02, 0x02, 0x02, 0x07, 0x02, 'B', 0x02, 0x02, 0x02, 0x05, 0x02, 'A'}},
        // Game code 10003, version 2.07B, two users in bits 1-3, no online ids.
        {"client info", [] { return new KQGEClientInfoMessage(10003, kVersion, 2, false, nullptr); },
         &KQGEClientInfoMessage::CreateFromCommBuffer,
         {0x04, 0xBB, 0x0B, 0x06, 0x13, 0x27, 0x00, 0x00, 0x02, 0x02, 0x02, 0x07, 0x02, 'B', 0x02, 0x04}},
        // Four users of an online game: the count keeps its fourth user; each id low word first.
        {"online client info", [&] { return new KQGEClientInfoMessage(7, kVersion, 4, true, ids); },
         &KQGEClientInfoMessage::CreateFromCommBuffer, {}},
        {"connection accepted", [] { return new KQGEConnectionAcceptedMessage(5); },
         &KQGEConnectionAcceptedMessage::CreateFromCommBuffer, {0x04, 0xBE, 0x0B, 0x01, 0x05}},
        {"disconnection", [] { return new KQGEDisconnectionMessage(kDisconnect_BadPassword); },
         &KQGEDisconnectionMessage::CreateFromCommBuffer, {0x04, 0xBF, 0x0B, 0x01, 0x04}},
        {"password", [] { return new KQGEPasswordMessage(0, "ab"); }, &KQGEPasswordMessage::CreateFromCommBuffer,
         {0x04, 0xC0, 0x0B, 0x01, 0x00, 0x08, 0x02, 0x00, 'a', 'b'}},
        {"password request", [] { return new KQGEPasswordRequestMessage(0, kChallenge); },
         &KQGEPasswordRequestMessage::CreateFromCommBuffer, passwordRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQMessage* sent = c.make();
        const Bytes bytes = Encoded(*sent);
        if (!c.bytes.empty()) {
            EXPECT_EQ(bytes, c.bytes);
        }
        KQMessage* received = Decode(c.decode, bytes);
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(received->Source(), 3);
        EXPECT_EQ(Text(*received), Text(*sent));
        // Encoding the received message again compares all fields that travel without needing a
        // getter for each. The copy is put through the same check below.
        EXPECT_EQ(Encoded(*received), bytes);
        KQMessage* clone = received->Clone();
        EXPECT_EQ(Encoded(*clone), bytes);
        delete clone;
        delete received;
        delete sent;
    }
    // Four users need the third bit of the count, 4 being binary 100. A count kept in two bits
    // would come back as 0, so the number is read here through its getter.
    auto* online = static_cast<KQGEClientInfoMessage*>(
        Decode(&KQGEClientInfoMessage::CreateFromCommBuffer, Encoded(KQGEClientInfoMessage(7, kVersion, 4, true, ids))));
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->GetNumberOfUsers(), 4);
    EXPECT_EQ(online->GetUserID(0), ids[0]);
    EXPECT_EQ(online->GetUserID(1), ids[1]);
    delete online;
}

TEST_F(HandshakeMessagesTest, PlayerRecordsTravelAsAnObjectStreamAndComeBackWhole) {
    KQArray<VokPlayerInfo*> records;
    records.Add(Record(0));
    records.Add(Record(2));
    KQGEPlayerInfoMessage sent(records);
    // The references from creation go back before the message is encoded. The message must
    // therefore hold its own, or it would write records that no longer exist.
    for (std::uint32_t i = 0; i < records.Size(); ++i) records[i]->Release();
    auto* received =
        static_cast<KQGEPlayerInfoMessage*>(Decode(&KQGEPlayerInfoMessage::CreateFromCommBuffer, Encoded(sent)));
    ASSERT_NE(received, nullptr);
    ASSERT_EQ(received->GetRecords().Size(), 2u);
    // The second record is examined because it follows another one in the stream: it is right only
    // if the first was read to exactly its end.
    const auto* second = dynamic_cast<const VokPlayerInfo*>(received->GetRecords().Get(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetControllerIdx(), 2);
    EXPECT_EQ(second->GetName(), "rook");
    EXPECT_EQ(Text(*received), "KQGEPlayerInfoMessage object [KQGEPlayerInfoMessage]");
    // A copy holds references of its own: both release theirs.
    KQMessage* clone = received->Clone();
    // The original is deleted before the copy is encoded. Had the copy borrowed the records
    // without taking references, they would be gone by then.
    delete received;
    EXPECT_EQ(Encoded(*clone), Encoded(sent));
    delete clone;
}

TEST_F(HandshakeMessagesTest, TextsNameTheFieldsAndTheReasonsButNeverTheProof) {
    EXPECT_EQ(Text(KQGEServerInfoMessage(kVersion, kRequired)),
              "ServerVersionMessage object: 002.07B, 002.05A [KQGEServerVersionMessage subclass]");
    EXPECT_EQ(Text(KQGEClientInfoMessage(10003, kVersion, 1, false, nullptr)),
              "KQGEClientInfoMessage object: Game ID 10003, Version 002.07B");
    EXPECT_EQ(Text(KQGEConnectionAcceptedMessage(17)), "KQGEConnectionAcceptedMessage object: Assigned ID 17");
    // The proof given here must not turn up in the text, which is compared as a whole. The type is
    // all that a log can show of a password message.
    EXPECT_EQ(Text(KQGEPasswordMessage(0, "5f3c9e")), "KQGEPasswordMessage type: 0");
    EXPECT_EQ(Text(KQGEPasswordRequestMessage(1, kChallenge)), "KQGEPasswordRequestMessage type: 1");
    const std::pair<std::int16_t, const char*> reasons[] = {
        {0, "Connection Failure"},  {1, "Unknown Reason"},          {2, "Bad Client Version"},
        {4, "Bad Password"},        {5, "Game in Progress"},        {6, "Ejected by Server"},
        {9, "Mission Not On Client"}, {10, "Wrong Version of Mission on Client"},
        {12, "Unfamiliar Disconnection Message - 12"}, {3, "Unfamiliar Disconnection Message - 3"},
    };
    // Reasons 3 and 12 have no text of their own and fall back to one that prints the number, so
    // an unexpected reason can still be recognised.
    for (const auto& [reason, text] : reasons)
        EXPECT_EQ(Text(KQGEDisconnectionMessage(reason)), std::string("KQGEDisconnectionMessage object: ") + text);
}

TEST_F(HandshakeMessagesTest, DecodersRefuseAnAddressAndFieldsThatDoNotDecode) {
    // From an address: never built, whatever the bytes.
    KQCommBuffer buffer;
    FillBuffer(buffer, Encoded(KQGEConnectionAcceptedMessage(5)));
    // The bytes are a complete accepted message, so the address is the one thing that can cause
    // the refusal. The buffer is filled anew for the second class below.
    EXPECT_EQ(KQGEConnectionAcceptedMessage::CreateFromCommBuffer(kUnknownNetworkID, new KQAddress(), &buffer), nullptr);
    FillBuffer(buffer, Encoded(KQGEServerInfoMessage(kVersion, kRequired)));
    EXPECT_EQ(KQGEServerInfoMessage::CreateFromCommBuffer(kUnknownNetworkID, new KQAddress(), &buffer), nullptr);

    // An accepted message without its id keeps 250, stays uninitialised and is discarded.
    const Bytes noID = {0x04, 0xBE, 0x0B};
    FillBuffer(buffer, noID);
    // The message is constructed directly, because CreateFromCommBuffer returns null for these
    // bytes and would hide the state that the constructor leaves behind.
    const KQGEConnectionAcceptedMessage cut(3, &buffer);
    EXPECT_FALSE(cut.IsInitialized());
    EXPECT_EQ(cut.GetAssignedID(), 250);
    EXPECT_EQ(Decode(&KQGEConnectionAcceptedMessage::CreateFromCommBuffer, noID), nullptr);

    Bytes shortChallenge = Encoded(KQGEPasswordRequestMessage(0, kChallenge));
    // Byte 6 is the low byte of the block's length. It is lowered together with the removal of one
    // byte, so the block itself is well formed and the refusal comes from a challenge of 15 bytes
    // instead of 16.
    shortChallenge[6] = 0x0F;  // a block of 15 bytes
    shortChallenge.pop_back();
    struct Case {
        const char* name;
        Decoder decode;
        Bytes bytes;
    };
    // In the client info rows the last byte holds the online flag in bit 0 and the count above it.
    // 0x0A is 5 << 1, five users offline; 0x03 is 1 << 1 | 1, one online user whose id does not
    // follow.
    const Case cases[] = {
        {"another type", &KQGEDisconnectionMessage::CreateFromCommBuffer, Encoded(KQGEConnectionAcceptedMessage(5))},
        {"five users", &KQGEClientInfoMessage::CreateFromCommBuffer,
         {0x04, 0xBB, 0x0B, 0x06, 0x13, 0x27, 0x00, 0x00, 0x02, 0x02, 0x02, 0x07, 0x02, 'B', 0x02, 0x0A}},
        {"online ids missing", &KQGEClientInfoMessage::CreateFromCommBuffer,
         {0x04, 0xBB, 0x0B, 0x06, 0x13, 0x27, 0x00, 0x00, 0x02, 0x02, 0x02, 0x07, 0x02, 'B', 0x02, 0x03}},
        {"short challenge", &KQGEPasswordRequestMessage::CreateFromCommBuffer, shortChallenge},
        {"password without proof", &KQGEPasswordMessage::CreateFromCommBuffer, {0x04, 0xC0, 0x0B, 0x01, 0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.decode, c.bytes), nullptr) << c.name;
}

TEST_F(HandshakeMessagesTest, APlayerStreamOfAnythingButOneToFourPlayerRecordsIsDiscarded) {
    // The stream by hand: a count object, then the objects.
    auto stream = [](std::uint8_t count, const std::vector<KQObject*>& objects) {
        // The count is written as given and not taken from the list, so a stream can announce more
        // objects than it holds. The lambda also takes over the references of the objects and
        // releases them once they are written.
        std::ostream& out = KQAdapterStream::BeginWrite();
        KQUChar* counted = KQUChar::Create(count);
        IKQClassUtils::Get()->WriteObject(counted, out);
        counted->Release();
        for (KQObject* object : objects) {
            IKQClassUtils::Get()->WriteObject(object, out);
            object->Release();
        }
        Bytes bytes = {0x04, 0xBD, 0x0B, 0x09};
        // The size is read after the last object has been written and goes into the head low byte
        // first. The bytes are then copied, because the next call starts writing in the same
        // shared stream.
        const std::uint32_t size = KQAdapterStream::PutPosition();
        bytes.push_back(static_cast<std::uint8_t>(size));
        bytes.push_back(static_cast<std::uint8_t>(size >> 8));
        bytes.insert(bytes.end(), KQAdapterStream::Data(), KQAdapterStream::Data() + size);
        return bytes;
    };
    // The control case: a correct stream built by the same lambda is accepted, so the refusals
    // below are due to the count or the objects and not to the head.
    KQMessage* whole = Decode(&KQGEPlayerInfoMessage::CreateFromCommBuffer, stream(1, {Record(0)}));
    EXPECT_NE(whole, nullptr);
    delete whole;
    // The number of objects matches the count, but the second is an integer. One object of the
    // wrong class discards the whole message, the valid first record included.
    EXPECT_EQ(Decode(&KQGEPlayerInfoMessage::CreateFromCommBuffer, stream(2, {Record(0), KQInt::Create(7)})), nullptr);
    EXPECT_EQ(Decode(&KQGEPlayerInfoMessage::CreateFromCommBuffer, stream(2, {Record(0)})), nullptr) << "one missing";
    EXPECT_EQ(Decode(&KQGEPlayerInfoMessage::CreateFromCommBuffer,
                     stream(5, {Record(0), Record(1), Record(2), Record(3), Record(0)})),
              nullptr);
}

TEST_F(HandshakeMessagesTest, TheHostTakesOneToFourRecordsOnDistinctControllers) {
    struct Case {
        const char* name;
        // The controllers may come in any order, as 3, 1, 0, 2 shows, but none may appear twice.
        // In 1, 2, 1 the equal ones are not neighbours, so comparing each record with the one
        // before it would not be enough.
        std::vector<std::uint8_t> controllers;
        bool valid;
    };
    const Case cases[] = {
        {"one", {0}, true},
        {"four", {3, 1, 0, 2}, true},
        {"none", {}, false},
        {"five", {0, 1, 2, 3, 0}, false},
        {"two on controller 1", {1, 2, 1}, false},
    };
    for (const Case& c : cases) {
        KQArray<KQObject*> records;
        for (std::uint8_t controller : c.controllers) records.Add(Record(controller));
        EXPECT_EQ(KQGEArePlayerRecordsValid(records), c.valid) << c.name;
        // The array holds plain pointers, so the references from Record are given back by hand
        // after the check.
        for (std::uint32_t i = 0; i < records.Size(); ++i) records[i]->Release();
    }
    KQArray<KQObject*> notARecord;
    notARecord.Add(KQInt::Create(0));
    // A single object has a permitted count, so the refusal rests on its class: it is an integer
    // and has no controller to ask for.
    EXPECT_FALSE(KQGEArePlayerRecordsValid(notARecord));
    notARecord[0]->Release();
}

TEST_F(HandshakeMessagesTest, OnlinePlacesCountUninvitedUsersAsPublic) {
    struct Case {
        std::int32_t publicUsers, privateUsers, inGame, filledPrivate, publicPlaces, privatePlaces;
        bool exceeded;
    };
    const Case cases[] = {
        {2, 0, 6, 0, 8, 0, false},  // exactly full
        {3, 0, 6, 0, 8, 0, true},   // one public too many
        {1, 1, 6, 2, 6, 4, false},  // the filled private places are not public ones
        {0, 3, 4, 2, 8, 4, true},   // private over its places
        {2, 0, 6, 2, 6, 4, false},
        {3, 0, 6, 2, 6, 4, true},
    };
    // Users in the game who fill no private place count against the public ones. With 3 joining, 6
    // in the game and 2 private places filled, 3 + 6 - 2 = 7 exceeds 6 places. The private side is
    // counted apart: 3 + 2 = 5 exceeds 4.
    for (const Case& c : cases)
        EXPECT_EQ(KQGEPlacesExceeded(c.publicUsers, c.privateUsers, c.inGame, c.filledPrivate, c.publicPlaces,
                                     c.privatePlaces),
                  c.exceeded)
            << c.publicUsers << "+" << c.privateUsers << " with " << c.inGame;
}

TEST_F(HandshakeMessagesTest, AProofAnswersOneChallengeUnderOnePassword) {
    char proof[kPasswordProofSize];
    // An assertion and not an expectation, because the array is uninitialised until the call
    // succeeds and the lines below read it as terminated text.
    ASSERT_TRUE(VokMakePasswordProof("secret", kChallenge, kPasswordChallengeSize, proof));
    EXPECT_EQ(std::string(proof).size(), 64u);
    EXPECT_EQ(std::string(proof).find("secret"), std::string::npos);
    EXPECT_TRUE(VokCheckPasswordProof("secret", kChallenge, kPasswordChallengeSize, proof));
    EXPECT_FALSE(VokCheckPasswordProof("wrong", kChallenge, kPasswordChallengeSize, proof));
    std::uint8_t other[kPasswordChallengeSize] = {};
    // The password is right and the challenge is another one. A proof recorded in one handshake
    // therefore does not answer the challenge of the next.
    EXPECT_FALSE(VokCheckPasswordProof("secret", other, kPasswordChallengeSize, proof));
    // The bare password is not accepted in place of its proof.
    EXPECT_FALSE(VokCheckPasswordProof("secret", kChallenge, kPasswordChallengeSize, "secret"));
    EXPECT_FALSE(VokCheckPasswordProof("secret", kChallenge, kPasswordChallengeSize, ""));
    // The rules compare the proof with their password of the type.
    rules_.SetPassword(0, "secret");
    EXPECT_TRUE(rules_.MatchesPasswordProof(0, kChallenge, kPasswordChallengeSize, proof));
    // This test sets a password for type 0 alone. The proof that matches there must not be
    // accepted for types 1 and 2.
    EXPECT_FALSE(rules_.MatchesPasswordProof(1, kChallenge, kPasswordChallengeSize, proof));
    EXPECT_FALSE(rules_.MatchesPasswordProof(2, kChallenge, kPasswordChallengeSize, proof));
}

TEST(HandshakeVersions, AVersionIsOlderByMajorThenMinorThenPatch) {
    // The older version has the higher minor number and the later letter. A comparison that looked
    // at them before the major number would give the wrong answer.
    EXPECT_TRUE(KQGEIsOlderVersion(KQGameVersion(1, 9, 'Z'), KQGameVersion(2, 0, 'A')));
    EXPECT_TRUE(KQGEIsOlderVersion(KQGameVersion(2, 4, 'Z'), KQGameVersion(2, 5, 'A')));
    EXPECT_TRUE(KQGEIsOlderVersion(KQGameVersion(2, 5, 'A'), KQGameVersion(2, 5, 'B')));
    // Equal versions are not older, so a console that has exactly the required version passes such
    // a check.
    EXPECT_FALSE(KQGEIsOlderVersion(KQGameVersion(2, 5, 'A'), KQGameVersion(2, 5, 'A')));
    EXPECT_FALSE(KQGEIsOlderVersion(KQGameVersion(3, 0, 'A'), KQGameVersion(2, 9, 'Z')));
}

}  // namespace
