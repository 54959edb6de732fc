/*
 * Checks a single game message from creation to its stream form and back: what a new or pooled
 * message holds, how typed payloads are stored and fetched, which bytes it writes, which it
 * refuses to read, and how its destination set changes. Most tests hold messages through
 * MessageRef, so the one reference from Create is released at the end of the scope, and turn them
 * into bytes with Written to compare with a literal or feed to a second message. The fixture's
 * rules supply the destination a new message starts with, and its recorders collect the
 * assertions, log lines and fatal errors that the tests then look for.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "core/files/KQFileException.h"
#include "core/object/KQPrimitives.h"
#include "core/streams/KQMemoryStream.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/TestBytes.h"

namespace {

using bus_test::BusTest;
using bus_test::MessageRef;

using tavrin::test::Bytes;

// The result may hold zero bytes, so it has to be handled by its size and not as a C string. It
// starts with a 7-byte header, followed by one record per payload.
std::string Written(const KQGameMessage* msg) {
    std::ostringstream out;
    msg->Write(out);
    return out.str();
}

class GameMessageTest : public BusTest {};

TEST_F(GameMessageTest, CreateGivesALocalMessageStampedWithTheGameClock) {
    clock_->Unsuspend();
    clock_->SetTimeScale(2.0f);
    // At scale 2.0 the 1500 ticks, a millisecond each, make 3.0 seconds of game time, the
    // timestamp expected below. The message takes its stamp at creation, so Update has to come
    // first.
    bus_test::FakeNow() += 1500;
    clock_->Update();
    rules_.SetLocalSystemID(4);
    KQPlayerIDSet all;
    // Two systems are listed but only the local one, 4, may end up in the new message, so the
    // expected mask is 1 << 4 and the players are 0x3.
    all.SetSystemPlayers(4, 0x3);
    all.SetSystemPlayers(6, 0x1);
    rules_.SetAllPlayerIDSets(all);

    MessageRef msg(kMsgID_Quit);
    EXPECT_EQ(msg->GetRefCount(), 1);
    EXPECT_EQ(msg->GetClassID(), 179);
    EXPECT_EQ(msg->GetMessageID(), kMsgID_Quit);
    EXPECT_FLOAT_EQ(msg->GetTimestamp(), 3.0f);
    EXPECT_EQ(msg->GetSender(), 4);
    EXPECT_FALSE(msg->IsIncoming());
    EXPECT_EQ(msg->GetPayloadCount(), 0u);
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 1u << 4);
    EXPECT_EQ(msg->GetDestination().GetSystemPlayers(4), 0x3) << "with the players the rules list for it";
    EXPECT_TRUE(msg->IsProcessedLocally());
    EXPECT_FALSE(msg->IsProcessedRemotely());
    // A new message has no sender player. The getter still returns the invalid index but asserts
    // as it does so, which is why this call has to stand before the check of the recorder.
    EXPECT_EQ(msg->GetSenderPlayerNdx(), kInvalidPlayerNdx);
    EXPECT_TRUE(Asserted("mSenderPlayerNdx != kInvalidPlayerNdx"));
}

TEST_F(GameMessageTest, WithoutRulesManagerTheConsoleIsAloneAndMaster) {
    IKQSystemDirectory::Set(nullptr);
    // With the slot empty, Get still gives a usable directory: local system 0, master of the Sim
    // channel, and one player in mask 0x1.
    IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->GetLocalSystemID(), 0);
    EXPECT_TRUE(rules->IsMaster(kSystemChannel_Sim));
    {
        MessageRef msg(1);
        EXPECT_EQ(msg->GetDestination().GetSystemPlayers(0), 0x1);
        // Everyone is just this console here, so nothing is processed remotely, and taking the
        // local system out leaves an empty set.
        msg->SetDestinationAll(kSystemChannel_All);
        EXPECT_TRUE(msg->IsProcessedLocally());
        EXPECT_FALSE(msg->IsProcessedRemotely());
        msg->RemoveLocalDestination();
        EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0u);
    }
    IKQSystemDirectory::Set(&rules_);
}

TEST_F(GameMessageTest, EachNewMessageTakesTheSystemSetTheRulesHoldThen) {
    // New messages start with the local system's set: whatever the bus keeps of it must
    // follow every change of the sets, and every change of the rules object.
    KQPlayerIDSet first;
    first.SetSystemPlayers(0, 0x1);
    rules_.SetAllPlayerIDSets(first);
    // Asked twice on purpose: the second message may be served from what the first one left
    // behind, and has to get the same players. The temporary MessageRef lives to the end of the
    // full expression, so the destination is read while the message still exists.
    EXPECT_EQ(MessageRef(1)->GetDestination().GetSystemPlayers(0), 0x1);
    EXPECT_EQ(MessageRef(1)->GetDestination().GetSystemPlayers(0), 0x1);

    KQPlayerIDSet second;
    second.SetSystemPlayers(0, 0x6);
    // Changes one set alone, a second way to alter the rules besides SetAllPlayerIDSets, and the
    // next message must show it at once.
    rules_.SetPlayerIDSet(kSystemChannel_All, kSystemScope_All, second);
    EXPECT_EQ(MessageRef(1)->GetDestination().GetSystemPlayers(0), 0x6);

    {
        KQSystemDirectoryStandIn other;  // a fresh object with the stand-in's own sets
        KQPlayerIDSet third;
        third.SetSystemPlayers(0, 0x8);
        other.SetAllPlayerIDSets(third);
        IKQSystemDirectory::Set(&other);
        EXPECT_EQ(MessageRef(1)->GetDestination().GetSystemPlayers(0), 0x8);
        // The slot must let go of the other directory before the scope destroys it. Back on the
        // first rules a message gets 0x6 again, not the 0x8 of the object just left.
        IKQSystemDirectory::Set(&rules_);
    }
    EXPECT_EQ(MessageRef(1)->GetDestination().GetSystemPlayers(0), 0x6);
    // The sets list system 0 alone, yet a message created while the local system is 2 names system
    // 2 and nothing else.
    rules_.SetLocalSystemID(2);
    EXPECT_EQ(MessageRef(1)->GetDestinationSystemIDSet(), 1u << 2);
}

TEST_F(GameMessageTest, PooledMessageComesBackClean) {
    // The payload, the incoming flag and destination mask 0x6 are set so that any of them
    // surviving the release would show up in the second message.
    KQGameMessage* first = KQGameMessage::Create(7);
    first->AddPayload(3);
    first->SetIncoming();
    first->SetSenderPlayerNdx(2);
    first->SetDestinationByMask(0x6);
    first->Release();
    KQGameMessage* second = KQGameMessage::Create();
    // The comparison rests on the pool being last in, first out, so no other message may be
    // created or released between the two. The old pointer is only compared here, never followed.
    EXPECT_EQ(second, first) << "the pool hands back the last message freed";
    EXPECT_EQ(second->GetMessageID(), 0);
    EXPECT_EQ(second->GetPayloadCount(), 0u);
    EXPECT_FALSE(second->IsIncoming());
    // Mask 0x6 is gone and the local system, 0 by default in this test, is back as bit 0.
    EXPECT_EQ(second->GetDestinationSystemIDSet(), 1u);
    second->Release();
}

TEST_F(GameMessageTest, PayloadReferences) {
    // Payloads are shared by reference and not copied. The count goes from 1 at Create to 2 with
    // msg and 3 with copy, then returns to 1 when the scope ends and both messages drop theirs.
    KQInt* value = KQInt::Create(5);
    {
        MessageRef msg(1);
        msg->AddPayload(static_cast<KQObject*>(value));
        EXPECT_EQ(value->GetRefCount(), 2);
        MessageRef copy(2);
        copy->AddPayloadsFrom(msg.get());
        EXPECT_EQ(value->GetRefCount(), 3);
        EXPECT_EQ(copy->GetPayloadInt(0), 5);
    }
    EXPECT_EQ(value->GetRefCount(), 1);
    value->Release();
}

TEST_F(GameMessageTest, TypedGettersCheckTheClass) {
    MessageRef msg(1);
    // The argument type selects the payload class, hence the casts, while the Long, ULong and
    // Int64 forms name theirs. The order matters: the getters below use these positions, 0 to 16.
    msg->AddPayload(true);
    msg->AddPayload('x');
    msg->AddPayload(static_cast<unsigned char>(200));
    msg->AddPayload(static_cast<short>(-3));
    // 60000 is above the largest signed 16-bit value, 32767, just as 4000000000 is above the
    // largest int, so a payload kept with the wrong sign or width would not compare equal.
    msg->AddPayload(static_cast<unsigned short>(60000));
    msg->AddPayload(-70000);
    msg->AddPayload(4000000000u);
    msg->AddPayloadLong(-9);
    msg->AddPayloadULong(9u);
    msg->AddPayloadInt64(-(std::int64_t{1} << 40));
    msg->AddPayload(1.5f);
    msg->AddPayload(KQVector2(1.0f, 2.0f));
    msg->AddPayload(KQVector3(1.0f, 2.0f, 3.0f));
    msg->AddPayload(KQQuat(0.0f, 0.0f, 0.0f, 1.0f));
    msg->AddPayload("text");
    msg->AddPayload(u"wide");
    int local = 0;
    msg->AddPayload(static_cast<void*>(&local));
    ASSERT_EQ(msg->GetPayloadCount(), 17u);

    EXPECT_TRUE(msg->GetPayloadBool(0));
    EXPECT_EQ(msg->GetPayloadChar(1), 'x');
    EXPECT_EQ(msg->GetPayloadUChar(2), 200);
    EXPECT_EQ(msg->GetPayloadShort(3), -3);
    EXPECT_EQ(msg->GetPayloadUShort(4), 60000);
    EXPECT_EQ(msg->GetPayloadInt(5), -70000);
    EXPECT_EQ(msg->GetPayloadUInt(6), 4000000000u);
    EXPECT_EQ(msg->GetPayloadLong(7), -9);
    EXPECT_EQ(msg->GetPayloadULong(8), 9u);
    EXPECT_EQ(msg->GetPayloadInt64(9), -(std::int64_t{1} << 40));
    EXPECT_EQ(msg->GetPayloadFloat(10), 1.5f);
    EXPECT_EQ(msg->GetPayloadFloat2(11).y, 2.0f);
    EXPECT_EQ(msg->GetPayloadFloat3(12).z, 3.0f);
    EXPECT_EQ(msg->GetPayloadFloat4(13).w, 1.0f);
    EXPECT_STREQ(msg->GetPayloadString(14), "text");
    EXPECT_EQ(std::u16string(msg->GetPayloadUIStr(15)), u"wide");
    EXPECT_EQ(msg->GetPayloadVoidPtr(16), &local);
    float f = 0.0f;
    // This form hands the value back twice, through the reference and as the result, and both are
    // checked.
    EXPECT_EQ(msg->GetPayload(10, f), 1.5f);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(asserts_.None());

    // Another class: the getter's assertion, and the filler of that type.
    EXPECT_EQ(msg->GetPayloadBool(5), true);
    EXPECT_TRUE(Asserted("load->GetClassID() == kClassID_KQBool"));
    // The cast compares bit patterns, since this value is larger than any int and would be
    // negative as a signed number. Position 0 holds the bool, so asking it for an int is the
    // mismatch.
    EXPECT_EQ(static_cast<std::uint32_t>(msg->GetPayloadInt(0)), 0xCDCDCDCDu);
    EXPECT_TRUE(Asserted("load->GetClassID() == kClassID_KQInt"));
    EXPECT_STREQ(msg->GetPayloadString(16), "");
    // Past the count: an assertion and a zero value, never a dangling payload.
    asserts_.Clear();
    // Index 17 equals the count and is thus the first one out of range. The recorder was cleared
    // just before, so the assertion found at the end must come from these calls.
    EXPECT_EQ(msg->GetPayloadInt(17), 0);
    EXPECT_STREQ(msg->GetPayloadString(200), "");
    EXPECT_EQ(msg->GetPayloadFloat3(17).x, 0.0f);
    EXPECT_EQ(msg->GetPayload(17), nullptr);
    EXPECT_TRUE(Asserted("index < mSize"));
}

TEST_F(GameMessageTest, CheckedAccessorFailsQuietly) {
    MessageRef msg(1);
    msg->AddPayload(true);
    msg->AddPayload(7);
    // Unlike the typed getters, the checked form answers a wrong class or an index past the end,
    // here 2, with null and no assertion.
    EXPECT_NE(msg->GetPayloadChecked(1, kClassID_KQInt), nullptr);
    EXPECT_EQ(msg->GetPayloadChecked(1, kClassID_KQBool), nullptr);
    EXPECT_EQ(msg->GetPayloadChecked(2, kClassID_KQInt), nullptr);
    // The classes are matched from position 0 on, and further payloads are allowed. So bool alone
    // passes, int alone fails because position 0 is a bool, and three classes fail because there
    // are just two payloads.
    EXPECT_TRUE(msg->HasPayloads({kClassID_KQBool, kClassID_KQInt}));
    EXPECT_TRUE(msg->HasPayloads({kClassID_KQBool}));
    EXPECT_FALSE(msg->HasPayloads({kClassID_KQInt}));
    EXPECT_FALSE(msg->HasPayloads({kClassID_KQBool, kClassID_KQInt, kClassID_KQInt}));
    EXPECT_TRUE(asserts_.None());
}

TEST_F(GameMessageTest, AtMost255Payloads) {
    MessageRef msg(1);
    // The 256th payload is refused with an assertion and the message keeps the first 255.
    for (int i = 0; i < 256; ++i) msg->AddPayload(i);
    EXPECT_EQ(msg->GetPayloadCount(), 255u);
    EXPECT_TRUE(Asserted("GetPayloadCount() < kMaxMessagePayloads"));
    const std::string bytes = Written(msg.get());
    // Byte 6 of the header is the payload count. It is a single byte, so 255 is the largest count
    // the stream form can carry.
    EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 255);
    // Each int takes 6 bytes, 2 of class id and 4 of value, so the total is 7 + 1530 = 1537.
    EXPECT_EQ(bytes.size(), 7u + 255u * 6u);
}

TEST_F(GameMessageTest, PayloadCapacityIsReportedOncePerRun) {
    for (int round = 0; round < 3; ++round) {
        KQGameMessage* msg = KQGameMessage::Create(1);
        // 40 payloads exceed the 32 named in the log line in every round. Releasing the last
        // reference is what leads to Destroy, so each round has a chance to write the line again.
        for (int i = 0; i < 40; ++i) msg->AddPayload(i);
        msg->Release();
    }
    EXPECT_TRUE(KQGameMessage::HasReportedPayloadCapacity());
    const std::string& text = log_.Text();
    const std::string line = "KQGameMessage::Destroy(): Allocated Payload size is > 32";
    const std::size_t first = text.find(line);
    // Earlier tests of this program may have written it already, never twice.
    EXPECT_EQ(first == std::string::npos ? first : text.find(line, first + 1), std::string::npos);
}

TEST_F(GameMessageTest, TimestampForm) {
    struct Case {
        float time;
        std::uint16_t seconds;
        std::uint8_t fraction;
        float readBack;
    };
    // The whole seconds keep their low 16 bits and the fraction is counted in 1/256, cut and not
    // rounded. So 70000.5 gives 70000 - 65536 = 4464 and 128, and 1.999 gives 0.999 * 256 = 255.7,
    // cut to 255, which reads back as 1 + 255/256 = 1.99609375.
    const Case cases[] = {
        {12.75f, 12, 192, 12.75f},
        {70000.5f, 4464, 128, 4464.5f},
        {0.0f, 0, 0, 0.0f},
        {1.999f, 1, 255, 1.99609375f},
    };
    for (const Case& c : cases) {
        MessageRef msg(1);
        msg->SetTimestamp(c.time);
        std::ostringstream out;
        msg->WriteTimestamp(out);
        const std::string bytes = out.str();
        ASSERT_EQ(bytes.size(), 3u);
        std::uint16_t seconds = 0;
        // Copied because the text buffer need not be aligned for a 16-bit read. The bytes are
        // taken in the host's own order.
        std::memcpy(&seconds, bytes.data(), 2);
        EXPECT_EQ(seconds, c.seconds) << c.time;
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[2]), c.fraction) << c.time;
        std::istringstream in(bytes);
        EXPECT_TRUE(msg->ReadTimestamp(in));
        // Exact comparison works because each expected value is a multiple of 1/256 that a float
        // holds without rounding.
        EXPECT_EQ(msg->GetTimestamp(), c.readBack);
    }
}

TEST_F(GameMessageTest, StreamFormByteForByte) {
    MessageRef empty(0x0102);
    empty->SetTimestamp(12.75f);
    // Id 0x0102 shows that the low byte comes first. The sender byte is 255 when no sender player
    // was set, and the final 0 is the payload count.
    EXPECT_EQ(Written(empty.get()), Bytes({0x02, 0x01, 12, 0, 192, 255, 0}));

    MessageRef msg(0x1234);
    msg->SetTimestamp(1.5f);
    msg->SetSenderPlayerNdx(2);
    msg->AddPayload(true);
    msg->AddPayload(-2);
    msg->AddPayload("abc");
    // 1 << 32 has 1 in the high word and 0 in the low one, so the bytes reveal which word is
    // written first.
    msg->AddPayloadInt64(std::int64_t{1} << 32);
    msg->AddPayload(u"h");
    // Header order is id, seconds, fraction, sender player, payload count; 1.5 seconds becomes 1
    // and 128. Every record opens with a 2-byte class id. Texts carry a 4-byte length in
    // characters, not bytes, and no terminator: u"h" has length 1 but takes two bytes.
    const std::string expected = Bytes({0x34, 0x12, 1, 0, 128, 2, 5,                         // header
                                        1, 0, 1,                                             // KQBool true
                                        8, 0, 0xFE, 0xFF, 0xFF, 0xFF,                        // KQInt -2
                                        17, 0, 3, 0, 0, 0, 'a', 'b', 'c',                    // KQStr "abc"
                                        18, 0, 1, 0, 0, 0, 0, 0, 0, 0,                       // KQInt64, high word first
                                        25, 0, 1, 0, 0, 0, 'h', 0});                         // KQUIStr u"h"
    const std::string bytes = Written(msg.get());
    EXPECT_EQ(bytes, expected);

    std::ostringstream bodies;
    msg->WritePayloadBodies(bodies);
    // The bodies leave out the 7-byte header and the 2-byte class id of each of the five payloads:
    // 43 - 7 - 10 = 26 bytes.
    EXPECT_EQ(bodies.str().size(), expected.size() - 7 - 5 * 2);

    // Read back into a used message: its old payloads go, the bytes come back the same.
    MessageRef read(0);
    read->AddPayload(99);
    std::istringstream in(bytes);
    read->Read(in);
    EXPECT_EQ(read->GetMessageID(), 0x1234);
    EXPECT_EQ(read->GetTimestamp(), 1.5f);
    EXPECT_EQ(read->GetSenderPlayerNdx(), 2);
    ASSERT_EQ(read->GetPayloadCount(), 5u);
    EXPECT_STREQ(read->GetPayloadString(2), "abc");
    // Writing the read message again compares all payloads at once, including those not fetched
    // one by one above.
    EXPECT_EQ(Written(read.get()), bytes);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "everything consumed";

    // From memory the plain values are read in place, the others by their own readers,
    // with the same result; every plain class keeps its bytes.
    msg->AddPayload(static_cast<unsigned char>(200));
    msg->AddPayload(static_cast<short>(-3));
    msg->AddPayloadULong(0x89ABCDEFu);
    msg->AddPayload(0.25f);
    msg->AddPayload(KQVector2(1.0f, -2.0f));
    msg->AddPayload(KQVector3(1.0f, -2.0f, 3.5f));
    msg->AddPayload(KQVector4(1.0f, -2.0f, 3.5f, 4.0f));
    msg->AddPayload(false);
    const std::string all = Written(msg.get());
    KQMemoryStream memory;
    memory.Reset(all.data(), all.size());
    MessageRef fromMemory(0);
    ASSERT_TRUE(fromMemory->ReadMessage(memory));
    // The five payloads from before plus eight new ones. The new ones start at position 5, which
    // puts the KQVector3 at 10 and the final bool at 12.
    ASSERT_EQ(fromMemory->GetPayloadCount(), 13u);
    EXPECT_EQ(fromMemory->GetPayloadUChar(5), 200);
    EXPECT_EQ(fromMemory->GetPayloadFloat3(10).z, 3.5f);
    EXPECT_FALSE(fromMemory->GetPayloadBool(12));
    EXPECT_EQ(Written(fromMemory.get()), all);
    EXPECT_EQ(memory.peek(), std::char_traits<char>::eof()) << "everything consumed";
}

TEST_F(GameMessageTest, ReadRefusesPayloadsThatCarryNoData) {
    struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t payloadsKept;
        const char* logged;
    };
    // Every form starts with id 1, time 0, no sender player and a payload count in the seventh
    // byte. Payloads read before the refusal stay in the message: the pointer case keeps its
    // leading bool. The case with count 200 keeps none, although a whole bool follows, because the
    // count is checked against the bytes left before any payload is read. Class bytes 0x2C, 0x01
    // are 0x012C = 300, and length bytes 0, 0, 1, 0 are 65536.
    const Case cases[] = {
        {"pointer", Bytes({1, 0, 0, 0, 0, 255, 2, 1, 0, 1, 19, 0, 0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0, 0}), 1,
         "KQGameMessage: Could not create object for id 19"},
        {"unknown class", Bytes({1, 0, 0, 0, 0, 255, 1, 2, 0, 0, 0}), 0, "KQGameMessage: Could not create object for id 2"},
        {"class beyond the registry", Bytes({1, 0, 0, 0, 0, 255, 1, 0x2C, 0x01, 0, 0}), 0,
         "KQGameMessage: Could not create object for id 300"},
        {"a registered class kept off the wire", Bytes({1, 0, 0, 0, 0, 255, 1, 12, 0, 0, 0, 0x80, 0x3F}), 0,
         "KQGameMessage: Could not create object for id 12"},
        {"more payloads than bytes", Bytes({1, 0, 0, 0, 0, 255, 200, 1, 0, 1}), 0,
         "KQGameMessage: payload count larger than the stream holds: 200"},
        {"text longer than the bytes left", Bytes({1, 0, 0, 0, 0, 255, 1, 17, 0, 9, 0, 0, 0, 'a', 'b'}), 0,
         "KQGameMessage: stream ends inside a payload"},
        {"text longer than any text", Bytes({1, 0, 0, 0, 0, 255, 1, 25, 0, 0, 0, 1, 0, 'a', 'b'}), 0,
         "KQGameMessage: text payload longer than any text: 65536"},
        {"a value cut short", Bytes({1, 0, 0, 0, 0, 255, 1, 15, 0, 0, 0, 0x80, 0x3F}), 0,
         "KQGameMessage: stream ends inside a payload"},
    };
    // The float class, registered again without the wire.
    IKQClassUtils::Get()->RegisterClass(kClassID_KQFloat, [] { return static_cast<KQStreamable*>(KQFloat::Create()); });
    for (const Case& c : cases) {
        log_.Clear();
        MessageRef msg(0);
        std::istringstream in(c.bytes);
        EXPECT_FALSE(msg->ReadMessage(in)) << c.what;
        EXPECT_EQ(msg->GetPayloadCount(), c.payloadsKept) << c.what;
        EXPECT_NE(log_.Text().find(c.logged), std::string::npos) << c.what << ": " << log_.Text();

        // Read reports by exception what ReadMessage reports by returning false. It needs a stream
        // of its own, as the first has already been consumed.
        MessageRef thrown(0);
        std::istringstream again(c.bytes);
        EXPECT_THROW(thrown->Read(again), KQFileException) << c.what;

        // The same from memory, where the plain values are read in place.
        log_.Clear();
        MessageRef fromMemory(0);
        KQMemoryStream memory;
        memory.Reset(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(fromMemory->ReadMessage(memory)) << c.what;
        EXPECT_EQ(fromMemory->GetPayloadCount(), c.payloadsKept) << c.what;
        EXPECT_NE(log_.Text().find(c.logged), std::string::npos) << c.what << ": " << log_.Text();
    }
    EXPECT_TRUE(fatal_.None()) << "refusals are not file errors";
}

TEST_F(GameMessageTest, ReadOfACutShortStreamIsRefused) {
    MessageRef source(5);
    source->AddPayload(7);
    source->AddPayload("hello");
    const std::string bytes = Written(source.get());
    // Tries every proper prefix of the 24-byte form: 7 of header, 6 for the int and 11 for the
    // text. The full length is left out, since that one would be read.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        fatal_.Clear();
        MessageRef msg(0);
        std::istringstream in(bytes.substr(0, length));
        EXPECT_FALSE(msg->ReadMessage(in)) << length;
        // A cut inside the header is refused with a line before anything is read, so
        // a peer's short packet is no file error; inside the payloads the count check
        // may refuse the message first.
        EXPECT_TRUE(fatal_.None()) << length;
        if (length < kMessageHeaderSize) {
            EXPECT_NE(log_.Text().find("stream ends inside the message header"), std::string::npos) << length;
        }
        // At most the int can be complete, because the text ends on the last byte and every cut
        // removes at least that one.
        EXPECT_LE(msg->GetPayloadCount(), 1u) << length;
    }
    // Read still throws for a cut form.
    MessageRef thrown(0);
    // Three bytes end in the middle of the timestamp, well inside the header.
    std::istringstream cut(bytes.substr(0, 3));
    EXPECT_THROW(thrown->Read(cut), KQFileException);
}

// The stream form of a chain of messages, each but the innermost carrying the next as
// its last payload, depth messages inside the outer one.
std::string NestedChainBytes(std::uint32_t depth) {
    MessageRef outer(kMsgID_CreateGameObject);
    outer->AddPayload(7u);
    KQGameMessage* at = outer.get();
    // For depth 2 the outer message holds 7 and message 101, which in turn holds "init", 1.0 and
    // message 102. Depth 0 gives the outer message with its number alone.
    for (std::uint32_t level = 1; level <= depth; ++level) {
        MessageRef inner(static_cast<std::uint16_t>(100 + level));
        inner->AddPayload("init");
        inner->AddPayload(static_cast<float>(level));
        at->AddPayload(static_cast<KQObject*>(inner.get()));
        // The local reference to inner ends with this step, and from then on the parent's payload
        // reference keeps it alive. The pointer is valid as long as outer is, and the next level
        // is added to the message it points to.
        at = static_cast<KQGameMessage*>(at->GetPayload(at->GetPayloadCount() - 1));
    }
    return Written(outer.get());
}

TEST_F(GameMessageTest, AMessageTravelsNestedAsAPayload) {
    MessageRef outer(kMsgID_CreateGameObject);
    outer->AddPayload(7u);
    MessageRef init(101);
    init->AddPayload("init");
    init->AddPayload(1.0f);
    outer->AddPayload(static_cast<KQObject*>(init.get()));
    const std::string bytes = Written(outer.get());
    // The message built by hand has to match the helper's chain of depth 1, so the tests that use
    // the helper rest on a checked form.
    EXPECT_EQ(bytes, NestedChainBytes(1));
    // The nested record: its class id, then the nested message's own stream form.
    const std::string inner = Written(init.get());
    // The nested message is the last record, so its stream form ends the bytes and the two before
    // it are its class id, 179 with the low byte first.
    EXPECT_EQ(bytes.substr(bytes.size() - inner.size() - 2, 2), Bytes({179, 0}));
    EXPECT_EQ(bytes.substr(bytes.size() - inner.size()), inner);

    MessageRef read(0);
    std::istringstream in(bytes);
    ASSERT_TRUE(read->ReadMessage(in));
    EXPECT_EQ(read->GetMessageID(), kMsgID_CreateGameObject);
    ASSERT_EQ(read->GetPayloadCount(), 2u);
    EXPECT_EQ(read->GetPayloadUInt(0), 7u);
    // The checked getter gives null for another class, so a non-null result makes the cast to
    // KQGameMessage valid.
    const auto* nested = static_cast<const KQGameMessage*>(read->GetPayloadChecked(1, kClassID_KQGameMessage));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetMessageID(), 101);
    EXPECT_STREQ(nested->GetPayloadString(0), "init");
    EXPECT_EQ(nested->GetPayloadFloat(1), 1.0f);
    EXPECT_EQ(Written(read.get()), bytes);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());

    // A message is never its own payload (it would write without end).
    outer->AddPayload(static_cast<KQObject*>(outer.get()));
    EXPECT_EQ(outer->GetPayloadCount(), 2u);
    EXPECT_TRUE(Asserted("object != this"));
}

TEST_F(GameMessageTest, NestedMessagesAreReadToTheDepthLimitAndNoDeeper) {
    struct Case {
        std::uint32_t depth;
        bool read;
    };
    // The depth counts the messages inside the outer one, and the limit itself is still accepted.
    // The cases sit one below, on, one above and well above it.
    for (const Case& c : {Case{kMaxNestedMessageDepth - 1, true}, Case{kMaxNestedMessageDepth, true},
                          Case{kMaxNestedMessageDepth + 1, false}, Case{kMaxNestedMessageDepth + 8, false}}) {
        // Cleared for each case, because the log line must appear for the refused depths and be
        // absent for the accepted ones.
        log_.Clear();
        const std::string bytes = NestedChainBytes(c.depth);
        MessageRef read(0);
        std::istringstream in(bytes);
        EXPECT_EQ(read->ReadMessage(in), c.read) << c.depth;
        EXPECT_EQ(log_.Text().find("messages nested deeper than the limit") != std::string::npos, !c.read)
            << c.depth << ": " << log_.Text();
        if (c.read) {
            EXPECT_EQ(Written(read.get()), bytes) << c.depth;
        }
    }
    // The depth is counted per read: a refused read leaves none behind.
    MessageRef again(0);
    std::istringstream in(NestedChainBytes(kMaxNestedMessageDepth));
    EXPECT_TRUE(again->ReadMessage(in));
    EXPECT_TRUE(fatal_.None());
}

TEST_F(GameMessageTest, ACutNestedMessageRefusesTheWholeMessage) {
    const std::string bytes = NestedChainBytes(2);
    // With two levels the cuts fall in the outer message, in the first nested one and in the
    // innermost. Wherever the stream ends, the refusal must reach the outermost call.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        MessageRef msg(0);
        std::istringstream in(bytes.substr(0, length));
        EXPECT_FALSE(msg->ReadMessage(in)) << length;
        MessageRef thrown(0);
        std::istringstream again(bytes.substr(0, length));
        EXPECT_THROW(thrown->Read(again), KQFileException) << length;
    }
    EXPECT_TRUE(fatal_.None()) << "a peer's cut message is refused, not a file error";
}

TEST_F(GameMessageTest, AddPayloadFromStream) {
    MessageRef msg(1);
    const float floats[3] = {1.0f, 2.0f, 3.0f};
    // The stream holds the bare 12 bytes of the value with no class id; the template argument says
    // which class to read.
    std::string bytes(reinterpret_cast<const char*>(floats), sizeof floats);
    std::istringstream in(bytes);
    EXPECT_TRUE(msg->AddPayloadFromStream<KQFloat3>(in));
    EXPECT_EQ(msg->GetPayloadFloat3(0).y, 2.0f);
    std::istringstream empty("");
    // A failed read adds nothing, so the count stays at the one payload read before.
    EXPECT_FALSE(msg->AddPayloadFromStream<KQInt>(empty));
    EXPECT_EQ(msg->GetPayloadCount(), 1u);
}

TEST_F(GameMessageTest, CompactDestination) {
    MessageRef msg(1);
    KQPlayerIDSet destination;
    destination.SetSystemPlayers(0, 0x1);
    destination.SetSystemPlayers(3, 0x2);
    msg->SetDestinationSet(destination);
    std::ostringstream out;
    msg->WriteDestination(out);
    // Four player bits per system, the even system in the low half of the byte: system 0 gives
    // 0x01 in byte 0, system 3 gives 0x20 in byte 1. Eighteen systems, 0 to 17, fill nine bytes.
    EXPECT_EQ(out.str(), Bytes({0x01, 0x20, 0, 0, 0, 0, 0, 0, 0}));

    // Reading adds to the destination; systems with no bits are not added.
    MessageRef read(1);
    KQPlayerIDSet existing;
    existing.SetSystemPlayers(17, 0x8);
    read->SetDestinationSet(existing);
    std::istringstream in(out.str());
    EXPECT_TRUE(read->ReadDestination(in));
    EXPECT_EQ(read->GetDestinationSystemIDSet(), (1u << 0) | (1u << 3) | (1u << 17));
    EXPECT_EQ(read->GetDestination().GetSystemPlayers(3), 0x2);
    // Two bytes of the nine needed, with every bit set for systems 0 to 3. Systems 1 and 2 would
    // appear in the mask if a short read were applied in part.
    std::istringstream shortIn(Bytes({0xFF, 0xFF}));
    EXPECT_FALSE(read->ReadDestination(shortIn));
    EXPECT_EQ(read->GetDestinationSystemIDSet(), (1u << 0) | (1u << 3) | (1u << 17)) << "unchanged";
}

TEST_F(GameMessageTest, DestinationOperations) {
    PlayThreeSystems(0, true);
    // Scope 2 gives system 2 the players 0x3 where the general set gives 0x1, so the test can tell
    // which of the two was used.
    KQPlayerIDSet scope2;
    scope2.SetSystemPlayers(2, 0x3);
    rules_.SetPlayerIDSet(kSystemChannel_Sim, 2, scope2);
    KQPlayerIDSet silent;  // all systems, system 1 listed without players
    silent.SetSystemPlayers(0, 0x1);
    silent.SetSystemPlayers(1, 0x0);
    silent.SetSystemPlayers(2, 0x1);
    rules_.SetPlayerIDSet(kSystemChannel_All, kSystemScope_All, silent);

    MessageRef msg(1);
    msg->SetDestinationAll(kSystemChannel_Sim);
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0x7u);
    EXPECT_TRUE(msg->IsProcessedLocally());
    EXPECT_TRUE(msg->IsProcessedRemotely());

    // The local system is 0, so bit 0 goes and 0x7 becomes 0x6. What remains is remote only.
    msg->RemoveLocalDestination();
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0x6u);
    EXPECT_FALSE(msg->IsProcessedLocally());
    msg->RemoveDestinationSystem(1);  // listed without players: it stays
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0x6u);

    msg->SetDestinationSystem(1);
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0x2u) << "present even without players";
    // Adds to the set already there: system 1 stays and system 2 joins, 0x2 | 0x4 = 0x6, with the
    // players of the scope and not of the general set.
    msg->AddDestinationScope2(kSystemChannel_Sim);
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0x6u);
    EXPECT_EQ(msg->GetDestination().GetSystemPlayers(2), 0x3);

    msg->SetDestinationByMask(0x5 | (KQSystemIDSet{1} << 40));  // ids above 17 are not storable
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0x5u);
    // Replaces the set instead of trimming it: system 1, absent from 0x5, is back, and 0x7 without
    // bit 2 is 0x3.
    msg->SetDestinationAllExcept(kSystemChannel_Sim, 2);
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0x3u);
    EXPECT_TRUE(msg->IsProcessedRemotely());
}

TEST_F(GameMessageTest, DumpListsThePayloads) {
    MessageRef msg(42);
    msg->SetTimestamp(2.5f);
    msg->SetSenderPlayerNdx(1);
    msg->AddPayload(3);
    std::ostringstream out;
    msg->Dump(out);
    // The dump names the payload's kind and position but not its value, so the 3 added above does
    // not appear.
    EXPECT_EQ(out.str(), "MessageID: 42\nTimestamp: 2.5\nSending PlayerNdx: 1\nPayloads:  1\nPayload 0 : KQStreamable\n");
}

}  // namespace
