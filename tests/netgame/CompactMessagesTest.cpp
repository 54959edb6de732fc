// The sixteen compact adapters: one table that round-trips a message of each through encode
// and decode (payload classes and quantised values), the bytes of the family's fixed forms,
// reliability, the inner messages' timestamps, downloaded data, and bodies that do not decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/NetgameFixture.h"
#include "netgame/VokPayloadUtils.h"
#include "netgame/messages/KQGenericMessage.h"
#include "netgame/messages/VokMsgFamily.h"
#include "sim/IVokObjectMgr.h"
#include "sim/payloads/SimHumanInitData.h"
#include "sim/payloads/SimPayloadClasses.h"
#include "support/AssertRecorder.h"
#include "transport/library/KQWendmark.h"

namespace {

using netgame_test::FillBuffer;
using netgame_test::NetRules;
using netgame_test::ReceivingNetwork;

// Object 40 is a soldier, every other id a crate.
class Objects : public IVokObjectMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // The class number decides the form of a gunshot hit. Target 40 travels without its impact
    // point and comes back with five payloads, while target 41 has to bring all seven.
    std::uint16_t GetGameObjectClassID(std::uint32_t id) const override { return id == 40 ? 26 : 77; }
};

// The helpers form one path: Message makes a game message, Body encodes it and strips the buffer's
// head, Wire puts an equal head back, and Decode rebuilds the message. A test can therefore stop
// at the bytes or feed the decoder a body written by hand.
class CompactTest : public bus_test::BusTestWith<NetRules, ReceivingNetwork> {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        RegisterSimPayloadClasses(*IKQClassUtils::Get());
        VokRegisterCompactClasses();
        // The fixture's own member is installed, so the earlier manager has to be put back before
        // the fixture is destroyed. Otherwise the next lookup of an object would go through a
        // dangling pointer.
        previousObjects_ = IVokObjectMgr::Set(&objects_);
    }
    void TearDown() override {
        IVokObjectMgr::Set(previousObjects_);
        BusTestWith::TearDown();
    }

    // The caller owns the reference and releases it. The default time 12.75 is exact in binary,
    // and the three-byte stamp holds it without loss, so tests can look for the same value after
    // the trip.
    static KQGameMessage* Message(std::uint16_t id, float time = 12.75f) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetTimestamp(time);
        return msg;
    }
    // The comm buffer of a body: type, scope flags 1 and the body as a block.
    static std::vector<std::uint8_t> Wire(std::uint16_t type, const std::vector<std::uint8_t>& body) {
        // Numbers of two bytes go low byte first. A body of 5 bytes gives a head that ends in 09
        // 05 00. The length has two bytes, so a body must stay below 65536 bytes.
        const std::uint8_t head[8] = {0x04, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8),
                                      0x02, 0x01, 0x09, static_cast<std::uint8_t>(body.size()),
                                      static_cast<std::uint8_t>(body.size() >> 8)};
        // Sized once and filled (an insert after an initialiser list trips GCC 12's bounds
        // warning in the optimised build).
        std::vector<std::uint8_t> bytes(sizeof head + body.size());
        std::copy(std::begin(head), std::end(head), bytes.begin());
        std::copy(body.begin(), body.end(), bytes.begin() + sizeof head);
        return bytes;
    }
    // The body the class writes for the message.
    template <typename Adapter>
    static std::vector<std::uint8_t> Body(KQGameMessage* msg) {
        // CanCarry is asked before the message is set, because writing does not ask again: a
        // message of the wrong list would still produce bytes. The expectation does not stop the
        // helper, so a refused message fails the test and is encoded all the same.
        Adapter adapter;
        EXPECT_TRUE(adapter.CanCarry(msg));
        adapter.SetGameMessage(msg);
        adapter.SetDestination(0);
        KQCommBuffer buffer;
        EXPECT_TRUE(adapter.Encode(&buffer));
        // The 8 is the size of the head that Wire builds, and the two must change together. A
        // deletion's body of 5 bytes is encoded as 13, and what is returned is bytes 8 to 12.
        return std::vector<std::uint8_t>(buffer.Data() + 8, buffer.Data() + buffer.DataSize());
    }
    // The game message the class's decoder rebuilds from the body, with a reference the caller
    // releases; null when the body is refused.
    template <typename Adapter>
    static KQGameMessage* Decode(std::uint16_t type, const std::vector<std::uint8_t>& body) {
        KQCommBuffer buffer;
        FillBuffer(buffer, Wire(type, body));
        // The source is a network id and the address is null, so the body alone decides whether a
        // message comes back.
        KQMessage* message = Adapter::CreateFromCommBuffer(kServerNetworkID, nullptr, &buffer);
        if (!message) return nullptr;
        KQGameMessage* msg = static_cast<KQAdapterMessage*>(message)->GetGameMessage();
        // The reference has to be taken before the adapter is deleted. After that the caller's
        // reference keeps the game message alive, whatever the adapter gives up in its destructor.
        msg->AddRef();
        delete message;
        return msg;
    }
    template <typename Adapter>
    static KQGameMessage* RoundTrip(KQGameMessage* msg, std::uint16_t type) {
        // The type has to be the one that belongs to the adapter, since it goes into the rebuilt
        // head. The sent message stays with the caller, who releases both it and the result.
        return Decode<Adapter>(type, Body<Adapter>(msg));
    }
    static std::vector<std::uint16_t> Classes(const KQGameMessage* msg) {
        std::vector<std::uint16_t> classes;
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) classes.push_back(msg->GetPayload(i)->GetClassID());
        return classes;
    }

    Objects objects_;
    IVokObjectMgr* previousObjects_ = nullptr;
};

constexpr std::uint16_t B = kClassID_KQBool, C = kClassID_KQChar, UC = kClassID_KQUChar, S = kClassID_KQShort,
                        US = kClassID_KQUShort, UI = kClassID_KQUInt, F = kClassID_KQFloat, F3 = kClassID_KQFloat3;
const KQVector3 kAt(10.5f, -3.25f, 100.0f);
// A direction of length one: 0.36 + 0.64 = 1. Its middle component is zero and its last is
// negative, so a lost sign or two swapped components would exceed the tolerance of the round trip.
const KQVector3 kUnit(0.6f, 0.0f, -0.8f);

// A message of each member as its sender builds it, round-tripped; what comes back has the
// reader's classes and the quantised values.
TEST_F(CompactTest, EveryMemberRoundTripsWithItsPayloadClasses) {
    // The classes are those expected after the trip, not those sent: a shooting controller's id
    // goes in as a signed 7 and comes back unsigned. The stamped flag marks the forms that carry a
    // timestamp; for the others the receiver supplies the time.
    struct Case {
        const char* name;
        std::uint16_t id;
        std::function<void(KQGameMessage*)> fill;
        std::function<KQGameMessage*(KQGameMessage*)> roundTrip;
        std::vector<std::uint16_t> classes;
        bool stamped;
    };
// Pasting one name into both the adapter class and the message type keeps the pair from drifting
// apart in a row of the table.
#define TRIP(Name) [](KQGameMessage* m) { return RoundTrip<VokMsg_##Name>(m, kVokMsgType_##Name); }
    const Case cases[] = {
        {"UpdateSimHuman", kMsgID_UpdateSimHuman,
         [](KQGameMessage* m) {
             // The order of the calls is the order of the payload list. The second payload is the
             // sender's flag for unreliable travel, and of that payload the table compares just
             // the class, not the value.
             m->AddPayload(7u), m->AddPayload(true), m->AddPayload(kAt), m->AddPayload(KQVector3(1.0f, 0.0f, -2.0f));
             m->AddPayload(3.0f), m->AddPayload(-0.5f), m->AddPayload(static_cast<unsigned char>(5));
             m->AddPayload(static_cast<unsigned short>(0x1234)), m->AddPayload(static_cast<signed char>(-1));
             m->AddPayload(1.0f), m->AddPayload(static_cast<unsigned char>(9));
         },
         TRIP(UpdateSimHuman), {UI, B, F3, F3, F, F, UC, US, C, F, UC}, true},
        {"UpdateSimVehicle", kMsgID_UpdateSimVehicle,
         [](KQGameMessage* m) {
             m->AddPayload(7u), m->AddPayload(false);
             // The casts pick the payload class. AddPayload is overloaded and -i * 100 is an int,
             // so without the cast the list would hold integers where the class expects shorts.
             // The values run from 0 down to -800.
             for (int i = 0; i < 9; ++i) m->AddPayload(static_cast<short>(-i * 100));
             m->AddPayload(static_cast<unsigned char>(1)), m->AddPayload(static_cast<unsigned char>(2));
             m->AddPayload(static_cast<unsigned short>(3));
             for (int i = 0; i < 3; ++i) m->AddPayload(static_cast<short>(i));
             m->AddPayload(static_cast<signed char>(4));
             for (int i = 0; i < 3; ++i) m->AddPayload(static_cast<short>(i + 10));
         },
         TRIP(UpdateSimVehicle), {UI, B, S, S, S, S, S, S, S, S, S, UC, UC, US, S, S, S, C, S, S, S}, true},
        {"ControllerFiredWeapon", kMsgID_ControllerFiredWeapon,
         [](KQGameMessage* m) { m->AddPayload(7u), m->AddPayload(static_cast<signed char>(2)), m->AddPayload(kUnit); },
         TRIP(ControllerFiredWeapon), {UI, C, F3}, false},
        {"ControllerStartedShooting", kMsgID_ControllerStartedShooting, [](KQGameMessage* m) { m->AddPayload(7); },
         TRIP(ControllerStartedShooting), {UI}, false},
        {"ControllerStoppedShooting", kMsgID_ControllerStoppedShooting, [](KQGameMessage* m) { m->AddPayload(7u); },
         TRIP(ControllerStoppedShooting), {UI}, false},
        {"ControllerThrewItem", kMsgID_ControllerThrewItem,
         [](KQGameMessage* m) {
             m->AddPayload(7u), m->AddPayload(static_cast<signed char>(2)), m->AddPayload(kAt), m->AddPayload(kUnit);
             // The last value does not come back as sent: 25.4 returns as 25.333334. This is the
             // loss that the float tolerance below has to admit.
             m->AddPayload(12.5f), m->AddPayload(25.4f);
         },
         TRIP(ControllerThrewItem), {UI, C, F3, F3, F, F}, false},
        {"GunshotHitController", kMsgID_GunshotHitController,
         [](KQGameMessage* m) {
             // Target 41 is a crate, so the impact point and direction at the end are written and
             // all seven payloads return. With target 40 the expected list would be two entries
             // shorter.
             m->AddPayload(7u), m->AddPayload(static_cast<signed char>(2)), m->AddPayload(kUnit), m->AddPayload(41u);
             m->AddPayload(99u), m->AddPayload(kAt), m->AddPayload(kUnit);
         },
         TRIP(GunshotHitController), {UI, C, F3, UI, UI, F3, F3}, false},
        {"GunshotHitWorld", kMsgID_GunshotHitWorld,
         [](KQGameMessage* m) {
             m->AddPayload(7u), m->AddPayload(static_cast<signed char>(2)), m->AddPayload(kAt), m->AddPayload(kUnit);
             m->AddPayload(kAt), m->AddPayload(kUnit), m->AddPayload(static_cast<unsigned short>(6));
         },
         TRIP(GunshotHitWorld), {UI, C, F3, F3, F3, F3, US}, false},
        {"GunshotMissed", kMsgID_GunshotMissed,
         [](KQGameMessage* m) { m->AddPayload(7u), m->AddPayload(static_cast<signed char>(2)), m->AddPayload(kUnit); },
         TRIP(GunshotMissed), {UI, C, F3}, false},
        {"HumanDamaged", kMsgID_HumanDamaged,
         [](KQGameMessage* m) {
             m->AddPayload(7u), m->AddPayload(static_cast<unsigned char>(1)), m->AddPayload(static_cast<unsigned char>(2));
             m->AddPayload(kAt), m->AddPayload(kUnit), m->AddPayload(static_cast<unsigned char>(3)), m->AddPayload(0.25f);
         },
         TRIP(HumanDamaged), {UI, UC, UC, F3, F3, UC, F}, false},
        {"WorldDamaged", kMsgID_WorldDamaged,
         [](KQGameMessage* m) { m->AddPayload(kAt), m->AddPayload(kUnit), m->AddPayload(static_cast<unsigned short>(4)); },
         TRIP(WorldDamaged), {F3, F3, US}, false},
        {"RigidBodyDamaged", kMsgID_RigidBodyDamaged,
         [](KQGameMessage* m) {
             m->AddPayload(7u), m->AddPayload(static_cast<unsigned char>(1)), m->AddPayload(kAt), m->AddPayload(kUnit);
             m->AddPayload(static_cast<unsigned char>(2));
         },
         TRIP(RigidBodyDamaged), {UI, UC, F3, F3, UC}, false},
        {"DeleteGameObject", kMsgID_DeleteGameObject, [](KQGameMessage* m) { m->AddPayload(5u); }, TRIP(DeleteGameObject),
         {UI}, true},
    };
#undef TRIP
    // The time is set before the clock is initialised and before anything is decoded. It has to
    // give the unstamped events a time other than 12.75, or the check on the timestamps below
    // could not tell a received stamp from a supplied one.
    bus_test::FakeNow() = 90000;  // the receiver's clock, for the unstamped events
    clock_->Initialize();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        KQGameMessage* msg = Message(each.id);
        each.fill(msg);
        KQGameMessage* back = each.roundTrip(msg);
        // A null result ends the whole test and not just this row, because the lines below read
        // from the message.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetMessageID(), each.id);
        // This comparison covers both the number of payloads and their order, which the loop below
        // relies on when it reads the same index from both messages. Booleans, characters and
        // shorts are checked here by class alone.
        EXPECT_EQ(Classes(back), each.classes);
        if (each.stamped) EXPECT_FLOAT_EQ(back->GetTimestamp(), 12.75f);
        else EXPECT_NE(back->GetTimestamp(), 12.75f);
        // Every value comes back within its form's step.
        for (std::uint32_t i = 0; i < back->GetPayloadCount(); ++i) {
            const std::uint16_t cls = back->GetPayload(i)->GetClassID();
            if (cls == F3) {
                const KQVector3 sent = msg->GetPayloadFloat3(i), got = back->GetPayloadFloat3(i);
                // The difference is measured as a length over all three components, so the errors
                // of the axes add up. The same limit serves places such as 100.0 and directions of
                // length one.
                EXPECT_LT((sent - got).Length(), 0.02f) << i;
            } else if (cls == F) {
                // The limit sits just above the known loss: 25.4 comes back as 25.333334, which is
                // 0.067 away. A tighter limit such as 0.05 would fail the thrown item.
                EXPECT_NEAR(back->GetPayloadFloat(i), msg->GetPayloadFloat(i), 0.07f) << i;
            } else if (cls == UI) {
                // The sent payload may be signed while the received one is unsigned, so the sent
                // value is read through its bits and not with the unsigned getter.
                EXPECT_EQ(back->GetPayloadUInt(i), VokPayloadUtils::IntegerBits(*msg->GetPayload(i))) << i;
            }
        }
        msg->Release();
        back->Release();
    }
}

TEST_F(CompactTest, TheFamilysFixedBytes) {
    KQGameMessage* del = Message(kMsgID_DeleteGameObject);
    del->AddPayload(5u);
    // The first three bytes are the stamp: 0x000C is 12 whole seconds and 0xC0 is 192/256,
    // together 12.75. Then comes the packed id, where 0x01 announces one byte and 0x05 is the id.
    EXPECT_EQ(Body<VokMsg_DeleteGameObject>(del), (std::vector<std::uint8_t>{0x0C, 0x00, 0xC0, 0x01, 0x05}));
    del->Release();

    KQGameMessage* started = Message(kMsgID_ControllerStartedShooting);
    started->AddPayload(300u);
    // No stamp precedes the id here. 300 does not fit one byte, so the flag byte is 0x03 and two
    // bytes follow, low byte first: 0x2C + 0x01 * 256 = 300.
    EXPECT_EQ(Body<VokMsg_ControllerStartedShooting>(started), (std::vector<std::uint8_t>{0x03, 0x2C, 0x01}));
    started->Release();

    // A hit on a soldier: 1 + 8 + 4 + 1 bytes and two packed ids; on a crate 14 more.
    for (const std::uint32_t target : {40u, 41u}) {
        KQGameMessage* hit = Message(kMsgID_GunshotHitController);
        hit->AddPayload(7u), hit->AddPayload(static_cast<signed char>(2)), hit->AddPayload(kUnit);
        hit->AddPayload(target), hit->AddPayload(99u), hit->AddPayload(kAt), hit->AddPayload(kUnit);
        const std::vector<std::uint8_t> body = Body<VokMsg_GunshotHitController>(hit);
        // The ids 7 and 40 or 41 fit one byte, so each takes a flag byte and a value byte. That
        // makes 18 bytes for the soldier and 32 for the crate. The 99 travels unpacked in four
        // bytes.
        EXPECT_EQ(body.size(), (target == 40 ? 14u : 28u) + 2 * 2) << target;
        KQGameMessage* back = Decode<VokMsg_GunshotHitController>(kVokMsgType_GunshotHitController, body);
        ASSERT_NE(back, nullptr);
        // The sender added seven payloads in both passes. For the soldier the last two are not
        // written, so the receiver gets a shorter list and must not read payloads 5 and 6.
        EXPECT_EQ(back->GetPayloadCount(), target == 40 ? 5u : 7u);
        back->Release();
        hit->Release();
    }

    KQGameMessage* threw = Message(kMsgID_ControllerThrewItem);
    threw->AddPayload(7u), threw->AddPayload(static_cast<signed char>(2)), threw->AddPayload(kAt);
    threw->AddPayload(kUnit), threw->AddPayload(1.0f), threw->AddPayload(25.4f);
    const std::vector<std::uint8_t> body = Body<VokMsg_ControllerThrewItem>(threw);
    // The last two bytes hold the value in sixths, low byte first: 25.4 * 6 = 152.4, stored as
    // 152. The decoder divides again, 152 / 6 = 25.333334.
    EXPECT_EQ(body[body.size() - 2] | body[body.size() - 1] << 8, 152);
    KQGameMessage* back = Decode<VokMsg_ControllerThrewItem>(kVokMsgType_ControllerThrewItem, body);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->GetPayloadFloat(5), 25.333334f);
    back->Release();
    threw->Release();
}

TEST_F(CompactTest, TheDumpNamesTheObjectIdsSentAndReceived) {
    tavrin::test::ChannelCapture network(1);
    WendmarkSetMessageLogging(true);
    KQGameMessage* del = Message(kMsgID_DeleteGameObject);
    del->AddPayload(5u);
    // Encoding and decoding both happen while logging is on, which is why one capture holds the
    // sending line and the receiving line.
    KQGameMessage* back = Decode<VokMsg_DeleteGameObject>(kVokMsgType_DeleteGameObject, Body<VokMsg_DeleteGameObject>(del));
    // Logging is switched off before the first assertion. A failing ASSERT returns from the test
    // at once and would otherwise leave the switch on for the tests that follow.
    WendmarkSetMessageLogging(false);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(network.Text().find("VokMsg_DeleteGameObject::WriteBin - Sending game object ID: 5"), std::string::npos)
        << network.Text();
    EXPECT_NE(network.Text().find("VokMsg_DeleteGameObject::ReadBin - Received game object ID: 5"), std::string::npos);
    VokMsg_DeleteGameObject adapter;
    adapter.SetGameMessage(del);
    KQString text;
    adapter.Describe(&text);
    EXPECT_STREQ(text.CStr(), "VokMsg_DeleteGameObject - Time: 12.750000");
    back->Release();
    del->Release();
}

TEST_F(CompactTest, UpdatesGoUnreliablyWhenTheirSenderSaysSoAndArriveWithTheFlagClear) {
    for (const bool unreliable : {true, false}) {
        KQGameMessage* msg = Message(kMsgID_UpdateSimVehicle);
        // The second payload is what IsUnreliable reports for an update. The rest of the list is
        // filled with zeros merely to complete it, since Body expects CanCarry to accept the
        // message.
        msg->AddPayload(7u), msg->AddPayload(unreliable);
        for (int i = 0; i < 9; ++i) msg->AddPayload(short{0});
        msg->AddPayload(static_cast<unsigned char>(0)), msg->AddPayload(static_cast<unsigned char>(0));
        msg->AddPayload(static_cast<unsigned short>(0));
        for (int i = 0; i < 3; ++i) msg->AddPayload(short{0});
        msg->AddPayload(static_cast<signed char>(0));
        for (int i = 0; i < 3; ++i) msg->AddPayload(short{0});
        VokMsg_UpdateSimVehicle adapter;
        adapter.SetGameMessage(msg);
        EXPECT_EQ(adapter.IsUnreliable(), unreliable);
        KQMessage* clone = adapter.Clone();
        // The clone is asked as well, because a copy that lost the flag would be sent with the
        // other reliability.
        EXPECT_EQ(static_cast<VokMsg_UpdateSimVehicle*>(clone)->IsUnreliable(), unreliable);
        delete clone;
        const std::vector<std::uint8_t> body = Body<VokMsg_UpdateSimVehicle>(msg);
        // The 38 bytes are the stamp (3), fifteen shorts (30), an unsigned short (2), two bytes
        // and one more byte. Nothing is left for the flag, so it does not travel.
        EXPECT_EQ(body.size(), 38u + 2u);  // and the packed id: its flag byte and one byte
        KQGameMessage* back = Decode<VokMsg_UpdateSimVehicle>(kVokMsgType_UpdateSimVehicle, body);
        ASSERT_NE(back, nullptr);
        // The flag reads false even in the pass that sent true. A receiver cannot learn from it
        // how the update travelled.
        EXPECT_FALSE(back->GetPayloadBool(1));
        back->Release();
        msg->Release();
    }
    // These adapters hold no message, so the answer comes from the class itself and not from a
    // payload as with the updates.
    EXPECT_TRUE(VokMsg_WorldDamaged().IsUnreliable());
    EXPECT_FALSE(VokMsg_GunshotMissed().IsUnreliable());
}

TEST_F(CompactTest, InnerMessagesKeepTheirTimestampsAndDescribeThemselves) {
    // A projectile's initialisation keeps its own time; a soldier's takes the outer one.
    for (const std::uint16_t innerID : {kMsgID_InitSimProjectile, kMsgID_InitSimHuman}) {
        KQGameMessage* create = Message(kMsgID_CreateGameObject);
        // The inner time 3.5 differs from the outer 12.75, so the check after the trip shows which
        // of the two stamps the rebuilt inner message received.
        KQGameMessage* inner = Message(innerID, 3.5f);
        if (innerID == kMsgID_InitSimHuman) {
            SimHumanInitData* data = SimHumanInitData::Create();
            inner->AddPayload(static_cast<KQObject*>(data));
            // The creation reference is given back at once, yet the data is encoded later, so the
            // message has to hold a reference of its own.
            data->Release();
        } else {
            inner->AddPayload(42);
        }
        create->AddPayload(static_cast<unsigned short>(12)), create->AddPayload(9u);
        create->AddPayload(static_cast<signed char>(1)), create->AddPayload(static_cast<KQObject*>(inner));
        KQGameMessage* back = RoundTrip<VokMsg_CreateGameObject>(create, kVokMsgType_CreateGameObject);
        ASSERT_NE(back, nullptr) << innerID;
        ASSERT_EQ(back->GetPayloadCount(), 4u);
        // The payload comes back as a plain object. The cast proves that it is a game message
        // before its id, time and payloads are read.
        const auto* rebuilt = dynamic_cast<const KQGameMessage*>(back->GetPayload(3));
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->GetMessageID(), innerID);
        EXPECT_FLOAT_EQ(rebuilt->GetTimestamp(), innerID == kMsgID_InitSimHuman ? 12.75f : 3.5f);
        EXPECT_EQ(rebuilt->GetPayloadCount(), 1u);
        VokMsg_CreateGameObject adapter;
        adapter.SetGameMessage(create);
        KQString text;
        adapter.Describe(&text);
        // Searching backwards from position 0 can match at the start alone, so this tests a
        // prefix. What follows the inner message's name in the text is left open.
        EXPECT_EQ(std::string(text.CStr()).rfind(innerID == kMsgID_InitSimHuman ? "VokMsg_CreateGameObject-kMsgID_InitSimHuman"
                                                                                 : "VokMsg_CreateGameObject-kMsgID_InitSimProjectile",
                                                  0),
                  0u)
            << text.CStr();
        back->Release();
        inner->Release();
        create->Release();
    }
    // A respawn carries the soldier's initial data in an inner 428.
    KQGameMessage* respawn = Message(kMsgID_RespawnHuman);
    KQGameMessage* init = Message(kMsgID_InitSimHuman);
    SimHumanInitData* data = SimHumanInitData::Create();
    init->AddPayload(static_cast<KQObject*>(data));
    // The inner message has the soldier's initial data as its single payload. The object itself
    // never stands directly in the respawn's list, and the receiver gets the same nesting back.
    respawn->AddPayload(11u), respawn->AddPayload(static_cast<KQObject*>(init));
    KQGameMessage* back = RoundTrip<VokMsg_RespawnHuman>(respawn, kVokMsgType_RespawnHuman);
    ASSERT_NE(back, nullptr);
    const auto* rebuilt = dynamic_cast<const KQGameMessage*>(back->GetPayload(1));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetMessageID(), kMsgID_InitSimHuman);
    ASSERT_EQ(rebuilt->GetPayloadCount(), 1u);
    EXPECT_EQ(rebuilt->GetPayload(0)->GetClassID(), kClassID_SimHumanInitData);
    KQString text;
    // An adapter without a message must still be able to describe itself, so the text has to be
    // made without reading a timestamp.
    VokMsg_RespawnHuman().Describe(&text);
    EXPECT_STREQ(text.CStr(), "Uninitialized VokMsg_RespawnHuman object");
    back->Release();
    data->Release();
    init->Release();
    respawn->Release();
}

TEST_F(CompactTest, DownloadedDataArrivesAsItsOwnMessage) {
    KQGameMessage* msg = Message(kMsgID_DownloadData);
    // The first payload names the message that the receiver is to get, the second the class of the
    // objects after it. Both steer the decoding and neither appears in the rebuilt list.
    msg->AddPayload(static_cast<unsigned short>(300)), msg->AddPayload(kClassID_SimHumanInitData);
    for (int i = 0; i < 3; ++i) {
        SimHumanInitData* data = SimHumanInitData::Create();
        msg->AddPayload(static_cast<KQObject*>(data));
        data->Release();
    }
    KQGameMessage* back = RoundTrip<VokMsg_DownloadData>(msg, kVokMsgType_DownloadData);
    ASSERT_NE(back, nullptr);
    // The result has the id 300 and not that of the download, so a handler sees the message the
    // data was meant for. Its payloads are the three objects alone.
    EXPECT_EQ(back->GetMessageID(), 300);
    EXPECT_EQ(Classes(back), (std::vector<std::uint16_t>(3, kClassID_SimHumanInitData)));
    EXPECT_NE(log_.Text().find("Received 3 files. "), std::string::npos);
    back->Release();
    msg->Release();
}

TEST_F(CompactTest, AMessageWithoutTheListOfItsClassTravelsGenerically) {
    // A missing payload and a payload of another class: the compact class refuses both.
    KQGameMessage* shortUpdate = Message(kMsgID_UpdateSimHuman);
    shortUpdate->AddPayload(7u);
    EXPECT_FALSE(VokMsg_UpdateSimHuman().CanCarry(shortUpdate));
    KQGameMessage* wrong = Message(kMsgID_ControllerFiredWeapon);
    // The number of payloads is right and just the third has the wrong class, a float where the
    // direction belongs. The refusal must therefore come from comparing classes, not from
    // counting.
    wrong->AddPayload(7u), wrong->AddPayload(static_cast<signed char>(2)), wrong->AddPayload(1.0f);
    EXPECT_FALSE(VokMsg_ControllerFiredWeapon().CanCarry(wrong));
    KQGameMessage* crate = Message(kMsgID_GunshotHitController);
    crate->AddPayload(7u), crate->AddPayload(static_cast<signed char>(2)), crate->AddPayload(kUnit);
    crate->AddPayload(41u), crate->AddPayload(99u);  // a crate without its impact point
    EXPECT_FALSE(VokMsg_GunshotHitController().CanCarry(crate));
    shortUpdate->Release();
    wrong->Release();
    crate->Release();

    // Written anyway, by a caller that did not ask: the missing payloads are reported and
    // travel as zeros, and nothing is read past the payloads.
    tavrin::test::AssertRecorder asserts;
    KQGameMessage* vehicle = Message(kMsgID_UpdateSimVehicle);
    // The id 0x0107 needs two bytes, so the packed form is 03 07 01. It is the one payload
    // present; all later ones are missing.
    vehicle->AddPayload(0x0107u);
    VokMsg_UpdateSimVehicle adapter;
    adapter.SetGameMessage(vehicle);
    std::ostringstream out;
    // The direct call goes past CanCarry. The writer has to keep its fixed length even so, because
    // a reader takes the fields by position.
    adapter.WriteBin(out);
    EXPECT_TRUE(asserts.Fired("idx < mGameMessage->GetPayloadCount()"));
    const std::string bytes = out.str();
    // The stamp (3), the packed id (3), 15 shorts, a short, two bytes and a byte.
    ASSERT_EQ(bytes.size(), 3u + 3u + 15u * 2u + 2u + 2u + 1u);
    EXPECT_EQ(bytes.substr(3, 3), std::string("\x03\x07\x01", 3));
    // The first six bytes are the stamp and the id. The remaining 35 stand for missing payloads
    // and must all be zero, which shows that no stray memory was written.
    EXPECT_EQ(bytes.find_first_not_of('\0', 6), std::string::npos);
    vehicle->Release();
}

TEST_F(CompactTest, BodiesThatDoNotDecodeAreDropped) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::function<KQGameMessage*()> decode;
    };
    const Case cases[] = {
        {"empty", [] { return Decode<VokMsg_DeleteGameObject>(kVokMsgType_DeleteGameObject, Bytes{}); }},
        {"cut in the id", [] { return Decode<VokMsg_DeleteGameObject>(kVokMsgType_DeleteGameObject, Bytes{0x0C, 0, 0xC0, 0x01}); }},
        {"packed flags above 3", [] { return Decode<VokMsg_ControllerStartedShooting>(kVokMsgType_ControllerStartedShooting, Bytes{0x10}); }},
        {"impact flag 2",
         [] {
             // The body has the full 18 bytes of a soldier's hit: packed id 7, the byte 2, eight
             // bytes, packed id 40, four bytes and the flag. Length and ids are in order, so the
             // final 2 is the reason for the refusal.
             Bytes body = {0x01, 7, 2, 0, 0, 0x20, 0x41, 0, 0, 0, 0, 0x01, 40, 0, 0, 0, 0, 2};
             return Decode<VokMsg_GunshotHitController>(kVokMsgType_GunshotHitController, body);
         }},
        {"location beyond the body", [] { return Decode<VokMsg_WorldDamaged>(kVokMsgType_WorldDamaged, Bytes{1, 2, 3}); }},
        {"download of an unknown class",
         [] { return Decode<VokMsg_DownloadData>(kVokMsgType_DownloadData, Bytes{0x2C, 0x01, 0xFE, 0, 0, 0, 0, 1, 0, 0, 0, 5}); }},
        {"download of typed values",
         [] { return Decode<VokMsg_DownloadData>(kVokMsgType_DownloadData, Bytes{0x2C, 0x01, 9, 0, 0, 0, 0, 1, 0, 0, 0, 5}); }},
        {"download count beyond the bytes",
         [] { return Decode<VokMsg_DownloadData>(kVokMsgType_DownloadData, Bytes{0x2C, 0x01, 183, 0, 0, 0, 0, 0xFF, 0, 0, 0, 5}); }},
        {"download to no message",
         [] { return Decode<VokMsg_DownloadData>(kVokMsgType_DownloadData, Bytes{0xFF, 0xFF, 9, 0, 0, 0, 0, 0, 0, 0, 0}); }},
        {"creation with inner id 0",
         [] { return Decode<VokMsg_CreateGameObject>(kVokMsgType_CreateGameObject, Bytes{0, 0, 0, 12, 0, 1, 9, 1, 0, 0}); }},
        {"creation cut in the inner body",
         [] { return Decode<VokMsg_CreateGameObject>(kVokMsgType_CreateGameObject, Bytes{0, 0, 0, 12, 0, 1, 9, 1, 0xAE, 1, 3}); }},
        {"respawn without initial data",
         [] { return Decode<VokMsg_RespawnHuman>(kVokMsgType_RespawnHuman, Bytes{0, 0, 0, 1, 11}); }},
    };
    // Some bodies end too early, such as a flag byte that promises an id byte which is not there.
    // Others are long enough but hold a refused value, or announce 255 objects with one byte left.
    // All of them must give null.
    for (const Case& each : cases) {
        KQGameMessage* msg = each.decode();
        EXPECT_EQ(msg, nullptr) << each.what;
        // A message that was decoded against expectation still carries a reference, so the failing
        // case releases it and the loop goes on to the next row.
        if (msg) msg->Release();
    }
    // Checked once after all bodies: a body that does not decode is dropped without a fatal
    // report, so bad input from the network does not end the game.
    EXPECT_EQ(fatal_.Count(), 0u);
}

}  // namespace
