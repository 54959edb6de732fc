// The simulation's message records: their byte forms (a respawn's record, compact ids, the
// 1/64 m locations), their way through a game message read from another console's bytes,
// and records cut short or claiming more than they hold, which refuse the message with a
// line and never raise the fatal error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/payloads/AssignControlAvatarData.h"
#include "sim/payloads/HumanChangedMagazineData.h"
#include "sim/payloads/SimHumanInitData.h"
#include "sim/payloads/SimPayloadClasses.h"
#include "sim/payloads/TeamMemberInfo.h"
#include "support/TestBytes.h"

namespace {

using tavrin::test::Bytes;

// Gives only what the record itself writes; the registry's WriteObject, used further down, puts
// the class ID in front of the same bytes.
std::string Written(const KQObject& record) {
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

// A respawn's record: position, the four ids, facing, stance, allegiance, respawn count.
SimHumanInitData RespawnRecord() {
    // None of these setters marks an optional item, so the set mask stays 0. The position already
    // shows the loss on the wire: 1.0 becomes 64 and -2.5 becomes -160, but 0.01 is 0.64 of a step
    // and becomes 0.
    SimHumanInitData record;
    record.SetStartPosition(KQVector3(1.0f, -2.5f, 0.01f));
    record.SetCompanyID(1);
    record.SetPlatoonID(2);
    record.SetFireTeamID(3);
    record.SetMemberIndex(4);
    record.SetStartFacing(0.5f);
    record.SetStance(2);
    record.SetAllegiance(1);
    record.SetRespawnCount(3);
    return record;
}

// The registry and the message bus (which puts nested messages on the wire), with the records.
class SimPayloadsTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        classes_ = KQClassUtils::Create();
        // As the simulation manager registers them.
        RegisterSimPayloadClasses(*classes_);
    }
    // The record as a peer's message carries it, read back from the bytes; null when the
    // message is refused.
    static KQGameMessage* ThroughTheWire(KQObject* record, std::size_t cut = 0) {
        // Wraps the record in a message, writes that out, drops the last cut bytes and lets a
        // second message read the rest. The record stays the caller's, who still has to release
        // it. A message that comes back is the caller's too, and must be kept until the last look
        // at its payloads.
        KQGameMessage* sent = KQGameMessage::Create(kMsgID_AssignControlAvatar);
        sent->AddPayload(record);
        std::string bytes = Written(*sent);
        sent->Release();
        // Both numbers are unsigned, so a cut larger than the message would wrap round to a huge
        // length. The message contains the whole record, so a cut up to the record's own size is
        // in range.
        bytes.resize(bytes.size() - cut);
        std::istringstream in(bytes);
        KQGameMessage* received = KQGameMessage::Create();
        if (received->ReadMessage(in)) return received;
        received->Release();
        return nullptr;
    }

    KQClassUtils* classes_ = nullptr;
};

TEST_F(SimPayloadsTest, TheSimulationManagerPutsTheFourRecordsOnTheWire) {
    for (std::uint16_t id : {kClassID_SimHumanInitData, kClassID_AssignControlAvatarData,
                             kClassID_HumanChangedMagazineData, kClassID_TeamMemberInfo}) {
        EXPECT_TRUE(classes_->IsWireClass(id)) << id;
        KQStreamable* made = classes_->CreateObject(id);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClassID(), id);
        static_cast<KQObject*>(made)->Release();
    }
}

TEST_F(SimPayloadsTest, ARespawnRecordIsThirtyBytesAfterItsClassID) {
    const SimHumanInitData record = RespawnRecord();
    // The fields RespawnRecord fills are present in each record and have no bit in the mask. The
    // size adds up as 1 for the mask, 6 for the position, 16 for the ids, 4 for the facing, 1 for
    // the count and 2 for stance and allegiance: 30.
    EXPECT_EQ(record.GetSetMask(), 0);
    const std::string expected = Bytes({0x00,                                // set mask
                                        0x40, 0x00, 0x60, 0xFF, 0x00, 0x00,  // 64, -160, 0
                                        0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x03, 0, 0, 0, 0x04, 0, 0, 0,
                                        0x00, 0x00, 0x00, 0x3F,              // facing 0.5
                                        0x03,                                // respawn count
                                        0x18, 0x00});                        // stance 2, allegiance 1
    EXPECT_EQ(Written(record), expected);
    EXPECT_EQ(expected.size(), 30u);

    std::ostringstream stream;
    // The 16-bit class ID goes out low byte first, so the zero expected after it holds as long as
    // this ID stays below 256.
    classes_->WriteObject(&record, stream);
    EXPECT_EQ(stream.str(), Bytes({kClassID_SimHumanInitData, 0x00}) + expected);
}

TEST_F(SimPayloadsTest, LocationsTravelAsSixtyFourthsOfAMetreTruncatedTowardZero) {
    struct Case {
        float metres;
        std::int16_t sent;
    };
    // Each value is metres times 64 with the fraction dropped, then held to the range of 16 bits.
    // -0.02 gives -1.28 and so -1, where rounding down would give -2. -511.99 gives -32767.36 and
    // still fits, while 600 gives 38400 and is held at 32767 instead of wrapping round.
    const Case cases[] = {{1.0f, 64},      {-2.5f, -160},     {0.01f, 0},          {-0.02f, -1},
                          {511.0f, 32704}, {-511.99f, -32767}, {600.0f, 32767},    {-600.0f, -32768}};
    for (const Case& c : cases) {
        SimHumanInitData record;
        record.SetStartPosition(KQVector3(c.metres, 0.0f, 0.0f));
        const std::string bytes = Written(record);
        std::int16_t x = 0;
        // x starts at offset 1, after the set mask. The two bytes are copied straight into the
        // integer, so the check relies on a little-endian machine.
        bytes.copy(reinterpret_cast<char*>(&x), 2, 1);
        EXPECT_EQ(x, c.sent) << c.metres;

        std::istringstream in(bytes);
        SimHumanInitData back;
        back.Read(in);
        EXPECT_FLOAT_EQ(back.GetStartPosition().x, c.sent / 64.0f) << c.metres;
    }
}

TEST_F(SimPayloadsTest, CompactIDsTakeOneByteForZeroAndFiveForMinusOne) {
    struct Case {
        std::int32_t id;
        std::string form;
    };
    // The first byte has one bit for each non-zero byte of the id, lowest first, and just those
    // bytes follow. 0x010002 is stored as 02, 00, 01, 00, so bits 0 and 2 make 0x05, then come 02
    // and 01. In -1 all four bytes are non-zero, which makes five with the mask.
    const Case cases[] = {{0, Bytes({0x00})},
                          {-1, Bytes({0x0F, 0xFF, 0xFF, 0xFF, 0xFF})},
                          {7, Bytes({0x01, 0x07})},
                          {0x010002, Bytes({0x05, 0x02, 0x01})}};
    for (const Case& c : cases) {
        AssignControlAvatarData avatar;
        avatar.SetAvatarPlayerID(0x41);
        avatar.SetNewID(c.id);
        avatar.SetOldID(0);
        EXPECT_EQ(Written(avatar), Bytes({0x41}) + c.form + Bytes({0x00, 0x00})) << c.id;

        HumanChangedMagazineData magazine;
        magazine.SetHumanID(c.id);
        magazine.SetNewMagazine(255);
        magazine.SetRefillMagazines(true);
        EXPECT_EQ(Written(magazine), c.form + Bytes({0xFF, 0x01})) << c.id;

        std::istringstream in(Written(magazine));
        HumanChangedMagazineData back;
        back.Read(in);
        EXPECT_EQ(back.GetHumanID(), c.id);
        EXPECT_EQ(back.GetNewMagazine(), 255);
        EXPECT_TRUE(back.GetRefillMagazines());
    }
}

TEST_F(SimPayloadsTest, AFullSoldierRecordCrossesTheWireWithEveryOptionalItem) {
    ActorData actor;
    actor.SetName(KQString("Sgt. Vane"));
    actor.SetModelName(KQString("body_a"));
    actor.AddAttachment(KQString("helmet"), KQString("gear/helmet"));
    auto* record = SimHumanInitData::Create();
    record->SetActorData(actor);
    record->SetStartPosition(KQVector3(10.0f, 20.0f, 0.5f));
    record->SetAvatar(true);
    // Setting an item marks it as given even when its value is false, so this call adds its bit to
    // the mask too. Six optional items make 0x3F.
    record->SetLoadFromCampaign(false);
    record->SetNewAwareness(-1);
    record->SetControllerIdx(3);
    record->SetKorrin(true);
    record->SetStance(1);
    EXPECT_EQ(record->GetSetMask(), 0x3F);

    KQGameMessage* msg = ThroughTheWire(record);
    // The received message was built from bytes alone, so the sent record can go before the
    // checks. The pointer back belongs to msg and must not be used after msg is released.
    record->Release();
    ASSERT_NE(msg, nullptr);
    const auto* back = dynamic_cast<const SimHumanInitData*>(msg->GetPayload(0));
    ASSERT_NE(back, nullptr);
    ActorData actorBack;
    EXPECT_TRUE(back->GetActorData(actorBack));
    EXPECT_EQ(actorBack.GetName(), "Sgt. Vane");
    EXPECT_EQ(actorBack.GetNumAttachments(), 1u);
    std::uint16_t controller = 0;
    bool avatar = false;
    bool korrin = false;
    std::int32_t awareness = 0;
    EXPECT_TRUE(back->GetControllerIdx(controller));
    EXPECT_EQ(controller, 3);
    EXPECT_TRUE(back->GetAvatar(avatar));
    EXPECT_TRUE(avatar);
    EXPECT_TRUE(back->GetKorrin(korrin));
    EXPECT_TRUE(korrin);
    EXPECT_TRUE(back->GetNewAwareness(awareness));
    EXPECT_EQ(awareness, -1);
    EXPECT_EQ(back->GetStance(), 1);
    EXPECT_FLOAT_EQ(back->GetStartPosition().y, 20.0f);
    msg->Release();
}

TEST_F(SimPayloadsTest, ARespawnCarriesTheRecordInANestedInitMessage) {
    KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimHuman);
    auto* record = SimHumanInitData::Create();
    *record = RespawnRecord();
    init->AddPayload(record);
    // The messages are written after these releases, so each must keep its payload alive by
    // itself.
    record->Release();
    KQGameMessage* respawn = KQGameMessage::Create(kMsgID_RespawnHuman);
    respawn->AddPayloadULong(31);
    respawn->AddPayload(init);
    init->Release();
    std::istringstream in(Written(*respawn));
    respawn->Release();

    KQGameMessage* received = KQGameMessage::Create();
    ASSERT_TRUE(received->ReadMessage(in));
    EXPECT_EQ(received->GetPayloadULong(0), 31u);
    const auto* nested = dynamic_cast<const KQGameMessage*>(received->GetPayload(1));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetMessageID(), kMsgID_InitSimHuman);
    const auto* back = dynamic_cast<const SimHumanInitData*>(nested->GetPayload(0));
    ASSERT_NE(back, nullptr);
    // Comparing the byte forms covers the fields not checked one by one. The height of 0.01 was
    // cut to 0 on sending, so the positions compared as floats would differ although nothing went
    // wrong.
    EXPECT_EQ(Written(*back), Written(RespawnRecord()));
    EXPECT_EQ(back->GetFireTeamID(), 3);
    EXPECT_EQ(back->GetRespawnCount(), 3);
    EXPECT_EQ(back->GetAllegiance(), 1);
    received->Release();
}

TEST_F(SimPayloadsTest, NamesTravelOnlyWhenGivenAndAbsentOnesLeaveTheReceiversNames) {
    AssignControlAvatarData withNames;
    withNames.SetNewID(5);
    withNames.SetNames(KQUnicodeString(u"Old"), KQUnicodeString(u"Nu"));
    // The default player 0xFF, the new id 5, the old id still -1, then 1 for names present. A name
    // is a 32-bit length in characters followed by 16-bit characters. The new name goes before the
    // old one, the reverse of the order in which SetNames takes them.
    EXPECT_EQ(Written(withNames), Bytes({0xFF, 0x01, 0x05, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,  //
                                         0x02, 0, 0, 0, 'N', 0, 'u', 0,                          //
                                         0x03, 0, 0, 0, 'O', 0, 'l', 0, 'd', 0}));

    AssignControlAvatarData receiver;
    std::istringstream first(Written(withNames));
    receiver.Read(first);
    AssignControlAvatarData noNames;
    noNames.SetNewID(9);
    std::istringstream second(Written(noNames));
    // The same object reads a second record, whose names byte is 0. GetNames then has to report
    // none, or the names of the earlier read would pass for part of this one.
    receiver.Read(second);
    EXPECT_EQ(receiver.GetNewID(), 9);
    KQUnicodeString oldName;
    KQUnicodeString newName;
    EXPECT_FALSE(receiver.GetNames(oldName, newName));
    EXPECT_TRUE(oldName.CStr()[0] == 0);
}

TEST_F(SimPayloadsTest, RecordsCutShortOrClaimingMoreThanTheyHoldRefuseTheMessage) {
    ActorData actor;
    actor.SetName(KQString("Pike"));
    auto* soldier = SimHumanInitData::Create();
    soldier->SetActorData(actor);
    soldier->SetNewAwareness(4);
    auto* avatar = AssignControlAvatarData::Create();
    avatar->SetNames(KQUnicodeString(u"a"), KQUnicodeString(u"b"));
    auto* magazine = HumanChangedMagazineData::Create();
    magazine->SetHumanID(-1);
    auto* member = TeamMemberInfo::Create();
    for (KQObject* record : {static_cast<KQObject*>(soldier), static_cast<KQObject*>(avatar),
                             static_cast<KQObject*>(magazine), static_cast<KQObject*>(member)}) {
        const std::size_t size = Written(*record).size();
        // Runs from one byte missing to the whole record missing, so the message ends once at each
        // byte position of the record. The same record can be sent again each time because
        // ThroughTheWire leaves the caller's reference alone.
        for (std::size_t cut = 1; cut <= size; ++cut)
            EXPECT_EQ(ThroughTheWire(record, cut), nullptr) << record->GetClassID() << " cut " << cut;
        record->Release();
    }
    EXPECT_TRUE(fatal_.None());
    EXPECT_NE(log_.Text().find("payload not read, message refused"), std::string::npos);

    // A name claiming a billion characters is refused before anything is allocated.
    std::istringstream huge(Bytes({0xFF, 0x00, 0x00, 0x01, 0x00, 0x00, 0xCA, 0x9A, 0x3B}));
    // The last four bytes are 0x3B9ACA00 with the low byte first, which is 1,000,000,000.
    AssignControlAvatarData refused;
    refused.Read(huge);
    EXPECT_TRUE(huge.fail());
    // The bytes held a new id of 0, so finding the default -1 shows that a failed read stores
    // nothing, not even a field that arrived whole.
    EXPECT_EQ(refused.GetNewID(), -1);
    EXPECT_NE(log_.Text().find("new name length"), std::string::npos);
    EXPECT_TRUE(fatal_.None());
}

// A fire-team member: five 32-bit numbers, the player byte and the flags byte, 22 bytes; the
// default record is five times all bits set, no player and no flag, and flag bits beyond the
// three are dropped as it is read.
TEST_F(SimPayloadsTest, AFireTeamMemberIsTwentyTwoBytesAndItsFlagsAreTheThreeItKnows) {
    const TeamMemberInfo empty;
    EXPECT_EQ(Written(empty), std::string(20, '\xFF') + Bytes({0xFF, 0x00}));
    auto* member = TeamMemberInfo::Create();
    member->SetGameObjectID(7);
    member->SetCompany(1);
    member->SetPlatoon(2);
    member->SetFireTeam(3);
    member->SetMemberIndex(4);
    member->SetPlayer(0x41);
    member->SetPlatoonLeader(true);
    member->SetPlayerControlled(true);
    EXPECT_EQ(Written(*member), Bytes({7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0x41, 0x06}));
    KQGameMessage* received = ThroughTheWire(member);
    member->Release();
    ASSERT_NE(received, nullptr);
    const auto* copy = dynamic_cast<const TeamMemberInfo*>(received->GetPayload(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetGameObjectID(), 7u);
    EXPECT_EQ(copy->GetMemberIndex(), 4u);
    EXPECT_EQ(copy->GetPlayer(), 0x41);
    EXPECT_TRUE(copy->IsPlatoonLeader());
    EXPECT_TRUE(copy->IsPlayerControlled());
    EXPECT_FALSE(copy->IsRespawned());
    received->Release();

    // 0xF9 is 1111 1001 in binary: the respawned bit set, the other two known bits clear, and five
    // bits set that no flag uses. Written again, the byte is 0x01.
    std::istringstream extra(Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xF9}));
    TeamMemberInfo read;
    read.Read(extra);
    ASSERT_TRUE(extra);
    EXPECT_TRUE(read.IsRespawned());
    EXPECT_FALSE(read.IsPlatoonLeader());
    EXPECT_FALSE(read.IsPlayerControlled());
    EXPECT_EQ(Written(read).back(), '\x01');

    // Cut at any byte inside the 22 the record fails the stream, keeps its values and raises no
    // fatal error: the stream came from another console.
    const std::string whole = Bytes({7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0x41, 0x06});
    for (std::size_t length = 0; length < whole.size(); ++length) {
        std::istringstream cut(whole.substr(0, length));
        TeamMemberInfo kept;
        kept.Read(cut);
        EXPECT_TRUE(cut.fail()) << length;
        // Even with 21 of the 22 bytes present and just the flags missing, none of the values read
        // so far may show in the record.
        EXPECT_EQ(Written(kept), Written(empty)) << length;
    }
    EXPECT_TRUE(fatal_.None());
}

TEST_F(SimPayloadsTest, AMagazineIndexOfTwoHundredFiftySixOrMoreIsRefused) {
    HumanChangedMagazineData magazine;
    magazine.SetNewMagazine(12);
    // The refused call asserts and leaves the earlier 12 in place. The index travels as one byte,
    // and 256 cut down to a byte would become 0.
    magazine.SetNewMagazine(256);
    EXPECT_TRUE(Asserted("value < 256"));
    EXPECT_EQ(magazine.GetNewMagazine(), 12);
}

}  // namespace
