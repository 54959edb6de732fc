// The player record, the force organisation (fire teams, platoons, companies), the platoon
// leader update and the local character info: their operations and stream forms, with
// hostile counts and indices from a peer.
#include <cstring>
#include <sstream>
#include <string>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQMessageIDs.h"
#include "state/IVokStateMgr.h"
#include "state/StateBus.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/KQCharacterInfo.h"
#include "state/records/UpdatePlatoonLeaderData.h"
#include "state/records/VokForce.h"

namespace state_test {
namespace {

using bus_test::MessageRef;

template <typename Record>
std::string Written(const Record& record) {
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

class PlayerRecordsTest : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        previousState_ = IVokStateMgr::Set(&state_);
    }
    void TearDown() override {
        IVokStateMgr::Set(previousState_);
        BusTestWith::TearDown();
    }
    VokStateStandIn state_;

private:
    IVokStateMgr* previousState_ = nullptr;
};

// --- Player record.

TEST_F(PlayerRecordsTest, PlayerIDSquadAndNames) {
    VokPlayerInfo record;
    EXPECT_EQ(record.GetPlayerID(), kPlayerID_Undefined);
    record.SetSystemID(3);
    record.SetControllerIdx(2);
    // The id packs the controller above six system bits: (2 << 6) + 3 = 0x83.
    EXPECT_EQ(record.GetPlayerID(), 0x83);
    record.SetSquad(kPlayerSquad_Gold);
    EXPECT_TRUE(record.IsFlagSet(kPlayerFlag_Assigned));
    record.SetSquad(kPlayerSquad_None);
    EXPECT_FALSE(record.IsFlagSet(kPlayerFlag_Assigned));

    record.SetName("Sam");
    record.SetSystemID(2);
    EXPECT_EQ(record.GetDisplayName(), "Sam") << "no unique name yet";
    // The display name is the unique name while there is one and the plain name otherwise. Neither
    // SetName nor SetSystemID builds it; ClearNames drops it and leaves Sam.
    record.MakeUniqueName(1);
    EXPECT_EQ(record.GetDisplayName(), "Sam(C1)");
    record.ClearNames();
    EXPECT_EQ(record.GetDisplayName(), "Sam");
}

TEST_F(PlayerRecordsTest, ResetForNewGameKeepsTheVoiceBanAndSignInBits) {
    VokPlayerInfo record;
    record.SetControllerIdx(1);
    // Raises ten flags at once, bits 0 to 9; the four named below are the ones that must outlive
    // the reset.
    record.SetFlag(0x3FF, true);
    record.SetSquad(kPlayerSquad_Blue);
    record.GetMutedList().AddPlayer(KQPlayerID::Make(4, 0));
    // The record's controller is 1, so the reset looks up player 1's voice setting; false means
    // the speaker flag is not put back.
    state_.PlayerAt(1).mVoiceFlag = false;
    record.ResetForNewGame();
    EXPECT_EQ(record.GetFlags(), kPlayerFlag_VoiceDevice | kPlayerFlag_VoiceBanned | kPlayerFlag_Kept |
                                     kPlayerFlag_LoggedInToLive)
        << "speakers come from the options";
    EXPECT_EQ(record.GetSquad(), kPlayerSquad_None);
    EXPECT_EQ(record.GetSystemID(), IVokRulesMgr::Get()->GetMasterSystemID(kSystemChannel_Sim));
    EXPECT_TRUE(record.GetMutedList().IsEmpty());
}

TEST_F(PlayerRecordsTest, ARecordRoundTripsAndAHostileOneChangesNothing) {
    VokPlayerInfo sent;
    sent.SetName("Rook");
    sent.SetSystemID(5);
    sent.SetControllerIdx(1);
    sent.SetFlag(kPlayerFlag_Ready | kPlayerFlag_VoiceDevice, true);
    sent.SetSquad(kPlayerSquad_Gold);
    sent.SetVote(kPlayerVote_No);
    sent.SetPlatoonLeaderVote(KQPlayerID::Make(2, 1));
    // Goes out as one byte, 0xFF, and is read back as 255, so sender and receiver differ in this
    // field.
    sent.SetVoiceController(-1);
    sent.SetNetManagerIndex(9);
    sent.SetSelectedBodyModelIdx(3);
    sent.GetMutedList().AddPlayer(KQPlayerID::Make(7, 2));
    sent.GetOnlineUserInfo().SetOnlineUserId(plat::XUID{0x1122334455667788ull, 0});
    sent.GetOnlineUserInfo().SetGamertag(KQUnicodeString(u"rook_tag"));
    sent.GetOnlineUserInfo().SetRank(12);
    sent.MakeUniqueName(2);
    const std::string bytes = Written(sent);

    VokPlayerInfo got;
    std::istringstream in(bytes);
    ASSERT_TRUE(got.ReadChecked(in));
    EXPECT_EQ(got.GetVoiceController(), 255) << "the byte widens without sign";
    EXPECT_EQ(got.GetPlayerID(), sent.GetPlayerID());
    EXPECT_EQ(got.GetFlags(), sent.GetFlags());
    EXPECT_EQ(got.GetMutedList(), sent.GetMutedList());
    EXPECT_EQ(got.GetOnlineUserInfo(), sent.GetOnlineUserInfo());
    EXPECT_EQ(got.GetOnlineUserInfo().GetNarrowGamertag(), "rook_tag");
    EXPECT_EQ(got.GetOnlineUserInfo().GetRank(), 12);
    EXPECT_EQ(got.GetUniqueName(), "") << "the unique name does not travel";
    EXPECT_EQ(got.GetSelectedBodyModelIdx(), 3);
    EXPECT_NE(log_.Text().find("[ VokPlayerInfo - Squad: Gold Player Assigned: true Platoon leader vote: 2,1"),
              std::string::npos)
        << "a record read is printed on channel 0: " << log_.Text();

    // The muted list starts right after the seven bytes of flags and small values.
    std::string farSystem = bytes;
    // Byte 8 holds the muted player's system, 7 from Make(7, 2). The assertion guards the offset
    // before it is patched.
    ASSERT_EQ(farSystem[8], 7);
    farSystem[8] = 40;
    std::string longName = bytes;
    // The four length bytes of the name start at 11; low byte first they now say 0x1000 = 4096,
    // more than the stream holds.
    std::memcpy(&longName[8 + 3], "\x00\x10\x00\x00", 4);
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
        const char* line;
    };
    // A muted system out of range costs just that entry and the record is still accepted, while a
    // bad length or a missing tail refuses the whole record.
    const Case cases[] = {
        {"muted system 40", farSystem, true, "names system 40, skipped"},
        {"name of 4096 characters", longName, false, "text length 4096"},
        {"cut in the online record", bytes.substr(0, bytes.size() - 3), false, "not read"},
    };
    for (const Case& c : cases) {
        log_.Clear();
        VokPlayerInfo record;
        std::istringstream hostile(c.bytes);
        EXPECT_EQ(record.ReadChecked(hostile), c.accepted) << c.name;
        EXPECT_NE(log_.Text().find(c.line), std::string::npos) << c.name << ": " << log_.Text();
        // Systems 0 to 17 may have a bit in the set, so nothing may stand at bit 18 or above;
        // system 40 must not be shifted in.
        EXPECT_EQ(record.GetMutedList().GetSystemIDSet() >> 18, 0u) << c.name;
        // The cut case has already passed the name Rook when it fails, so the default name shows
        // that nothing is stored from a refused record.
        if (!c.accepted) {
            EXPECT_EQ(record.GetName(), "defPlayr") << c.name;
        }
    }
    VokPlayerInfo record;
    record.Copy(nullptr);
    EXPECT_TRUE(Asserted("rec"));
    EXPECT_TRUE(fatal_.None());
}

// --- Force organisation.

// A platoon of two fire teams: the first empty, the second holding 11, 12 and 13.
void MakeSecondTeamPlatoon(Platoon& platoon) {
    // Fire teams are added in index order; one that would leave a gap is turned down with null.
    platoon.AddFireTeam(0, KQString("Alpha"));
    FireTeam* bravo = platoon.AddFireTeam(1, KQString("Bravo"));
    for (std::int32_t i = 0; i < 3; ++i) bravo->AddMember(static_cast<std::uint32_t>(i), 11 + i);
}

TEST_F(PlayerRecordsTest, PlatoonMembersCountThroughTheFireTeams) {
    Platoon platoon;
    MakeSecondTeamPlatoon(platoon);
    EXPECT_EQ(platoon.GetMemberID(0), 11) << "the empty first team is passed over";
    // Positions run on from team to team: none in Alpha, then 11, 12 and 13 as 0, 1 and 2.
    EXPECT_EQ(platoon.GetMemberIndex(13), 2u);
    EXPECT_EQ(platoon.GetNumberOfMembers(), 3u);

    FireTeam* alpha = platoon.GetFireTeam(0);
    FireTeam* bravo = platoon.GetFireTeam(1);
    alpha->AddMember(0, 20);
    ASSERT_TRUE(bravo->SetMemberRouted(1, 12, true));
    // Changes places by id: 12 goes to Alpha position 0 and 20 to Bravo position 1, each with its
    // routed flag.
    ASSERT_TRUE(platoon.SwapMembers(0, 1, 20, 12));
    EXPECT_EQ(alpha->GetMemberID(0), 12);
    EXPECT_TRUE(alpha->IsMemberRouted(0)) << "the routed flag goes with the soldier";
    EXPECT_FALSE(bravo->IsMemberRouted(1));

    // The moved soldier joins at the end. Bravo was 11, 20, 13, so 12 becomes its member 3 and
    // Alpha is empty again.
    ASSERT_TRUE(platoon.MoveMember(0, 1, 12));
    EXPECT_EQ(alpha->GetNumberOfMembers(), 0u);
    EXPECT_EQ(bravo->GetMemberID(3), 12);
    EXPECT_TRUE(bravo->IsMemberRouted(3));

    // Indices and ids that name nothing change nothing.
    EXPECT_FALSE(platoon.SwapMembers(0, 7, 12, 13));
    EXPECT_FALSE(platoon.SwapMembers(1, 1, 99, 13));
    EXPECT_FALSE(platoon.MoveMember(1, 5, 12));
    EXPECT_FALSE(platoon.MoveMember(0, 1, 12));
    EXPECT_FALSE(bravo->SetMember(40, 5));
    EXPECT_FALSE(bravo->SetMemberActive(0, 99, false)) << "another soldier";
    EXPECT_FALSE(bravo->SetMemberActive(0, 11, true)) << "already active";
    EXPECT_EQ(platoon.GetNumberOfMembers(), 4u);
    EXPECT_EQ(platoon.AddFireTeam(5, KQString("Gap")), nullptr);
}

TEST_F(PlayerRecordsTest, CompanyPlacesPlayersAndCountsThemOutOnce) {
    Company company(KQString("Hawk"), 7);
    EXPECT_EQ(company.GetAllegiance(), 2);
    EXPECT_TRUE(company.IsOtherAllegiance());
    Platoon* platoon = company.AddPlatoon(0, KQString("First"));
    platoon->AddFireTeam(0, KQString("Alpha"));
    const KQPlayerID player = KQPlayerID::Make(2, 1);

    VokAddHumanData data;
    // The index fields keep their defaults, which place the soldier at platoon 0, fire team 0,
    // member 0, the place used in the damage calls below.
    data.mGameObjectID = 500;
    data.mPlayer = player;
    data.mLeader = true;
    data.mPlayerSoldier = true;
    ASSERT_TRUE(company.AddHumanToFireTeam(data));
    // One call does it all: a player marked as leader becomes platoon leader, joins the simulation
    // and chat channels and is counted as active.
    EXPECT_EQ(platoon->GetLeaderPlayer(), player);
    EXPECT_TRUE(platoon->HasPlayers());
    EXPECT_TRUE(company.GetChannelSet(kSystemChannel_Sim).IncludesPlayer(player));
    EXPECT_TRUE(company.GetChannelSet(kSystemChannel_Chat).IncludesPlayer(player));
    EXPECT_EQ(company.GetNumActivePlayers(), 1);

    data.mFireTeamIndex = 3;
    EXPECT_FALSE(company.AddHumanToFireTeam(data)) << "no such fire team";
    data.mFireTeamIndex = 0;
    data.mReplace = true;
    data.mMemberIndex = 9;
    EXPECT_FALSE(company.AddHumanToFireTeam(data)) << "no such member to replace";

    EXPECT_FALSE(company.HandleHumanDamaged(0, 0, 0, 501, false, true)) << "another soldier";
    EXPECT_EQ(company.GetNumActivePlayers(), 1);
    EXPECT_TRUE(company.HandleHumanDamaged(0, 0, 0, 500, false, true));
    // A soldier already out must not be counted again, or the active count would fall to -1.
    EXPECT_FALSE(company.HandleHumanDamaged(0, 0, 0, 500, false, true)) << "already out";
    EXPECT_EQ(company.GetNumActivePlayers(), 0) << "counted out once";
    EXPECT_FALSE(company.HandleHumanDamaged(4, 0, 0, 500, false, true));

    company.AddVehicle(0, 900);
    EXPECT_FALSE(company.SetVehicleActive(0, 901, false)) << "wrong id";
    EXPECT_FALSE(company.SetVehicleActive(0, 900, true)) << "same value";
    EXPECT_TRUE(company.SetVehicleActive(0, 900, false));
    EXPECT_EQ(company.GetNumActiveVehicles(), 0);
    EXPECT_EQ(company.GetPlatoonChannelSystemMask(3, kSystemChannel_Sim), kSystemIDSet_Empty);
}

TEST_F(PlayerRecordsTest, ACompanyRoundTripsWithoutItsRespawns) {
    Company sent(KQString("Hawk"), 1);
    Platoon* platoon = sent.AddPlatoon(0, KQString("First"));
    MakeSecondTeamPlatoon(*platoon);
    platoon->GetFireTeam(1)->SetMemberRouted(2, 13, true);
    platoon->AddPlayerToChannel(KQPlayerID::Make(1, 0), 4);
    platoon->SetLeaderPlayer(KQPlayerID::Make(1, 0));
    platoon->SetLeaderMember(11);
    platoon->MarkHasPlayers();
    sent.AddPlatoon(1, KQString("Second"));
    sent.AddVehicle(0, 70);
    sent.SetScore(-3);
    sent.SetSquad(kPlayerSquad_Gold);
    // Used respawns are neither sent nor compared: got has 0 where sent has 1, and the two still
    // count as equal.
    sent.AddRespawnUsed();
    const std::string bytes = Written(sent);
    EXPECT_EQ(bytes.substr(4, 4), "Hawk");
    EXPECT_EQ(bytes.substr(8, 3), std::string("\x00\x00\x01", 3)) << "allegiance 0, other, then 1";

    Company got;
    std::istringstream in(bytes);
    ASSERT_TRUE(got.Read(in));
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(got.GetRespawnsUsed(), 0);
    EXPECT_TRUE(got.GetPlatoon(0)->GetFireTeam(1)->IsMemberRouted(2));
    EXPECT_EQ(Written(got), bytes);
}

// Platoon bytes: name "P", the given fire-team count and teams, then the channel count
// and that many empty sets, leader 255, member -1, no players.
std::string PlatoonBytes(std::uint16_t teams, const std::string& teamBytes, std::uint8_t channels) {
    // The length is given because the literal holds zero bytes; without it the string would end at
    // the first one.
    std::string s("\x01\x00\x00\x00P", 5);
    // Copies the count as it lies in memory, low byte first on a little-endian machine: 1 becomes
    // 01 00.
    s.append(reinterpret_cast<const char*>(&teams), 2);
    s += teamBytes;
    s.push_back(static_cast<char>(channels));
    for (std::uint8_t c = 0; c < channels; ++c) s.push_back(static_cast<char>(0xFF));
    s += std::string("\xFF\xFF\xFF\xFF\xFF\x00", 6);
    return s;
}

TEST_F(PlayerRecordsTest, PlatoonStreamsWithHostileCountsAreRefusedWhole) {
    // One fire team in 13 bytes: name length 1 and T, member count 1, id 5 in four bytes, and two
    // flag bytes. manyMembers differs in its count alone, 65535, with the bytes of one member
    // behind it.
    const std::string oneMember("\x01\x00\x00\x00T\x01\x00\x05\x00\x00\x00\x01\x00", 13);
    const std::string manyMembers("\x01\x00\x00\x00T\xFF\xFF\x05\x00\x00\x00\x01\x00", 13);
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
        const char* line;
    };
    // Six channels or three pass, seven do not. With one team and six channels the stream has 5 +
    // 2 + 13 + 1 + 6 + 6 = 33 bytes; the cut at 20 falls right after the team, before the channel
    // count.
    const Case cases[] = {
        {"six channels", PlatoonBytes(1, oneMember, 6), true, ""},
        {"three channels", PlatoonBytes(1, oneMember, 3), true, ""},
        {"seven channels", PlatoonBytes(1, oneMember, 7), false, "platoon channel count 7"},
        {"fire teams past the bytes", PlatoonBytes(0xFFFF, oneMember, 6), false, "fire team count 65535"},
        {"members past the bytes", PlatoonBytes(1, manyMembers, 6), false, "fire team member count 65535"},
        {"cut short", PlatoonBytes(1, oneMember, 6).substr(0, 20), false, "not read"},
    };
    for (const Case& c : cases) {
        log_.Clear();
        Platoon platoon(KQString("Kept"));
        std::istringstream in(c.bytes);
        EXPECT_EQ(platoon.Read(in), c.accepted) << c.name;
        // An accepted case has an empty text here, which is found in any log, so this line tests
        // the refused ones.
        EXPECT_NE(log_.Text().find(c.line), std::string::npos) << c.name << ": " << log_.Text();
        EXPECT_EQ(platoon.GetName(), c.accepted ? "P" : "Kept") << c.name;
        if (c.accepted) {
            EXPECT_EQ(platoon.GetMemberID(0), 5) << c.name;
        }
    }
    EXPECT_TRUE(fatal_.None());
}

TEST_F(PlayerRecordsTest, TheLeaderUpdateUsesCompactIntegers) {
    UpdatePlatoonLeaderData data;
    data.SetCompanyIndex(0);
    data.SetPlatoonIndex(0x0102);
    data.SetLeaderPlayer(KQPlayerID::Make(1, 1));
    data.SetLeaderMember(-1);
    const std::string bytes = Written(data);
    // The first byte of a compact integer has one bit for each byte that follows, low byte first:
    // 0 is 00 with nothing after it, 0x0102 is 03 02 01, and -1 is 0F with four FF. The player
    // goes as its plain id byte, (1 << 6) + 1 = 0x41. That makes 1 + 3 + 1 + 5 = 10 bytes.
    EXPECT_EQ(bytes, std::string("\x00\x03\x02\x01\x41\x0F\xFF\xFF\xFF\xFF", 10));
    UpdatePlatoonLeaderData got;
    std::istringstream in(bytes);
    ASSERT_TRUE(got.ReadChecked(in));
    EXPECT_TRUE(got == data);
    got.Reset();
    EXPECT_EQ(got.GetCompanyIndex(), -1);

    // 0x10 has a bit beyond the four bytes of an integer, 03 promises two bytes and one follows,
    // and the last stream is empty. Each must be refused with the target still at -1.
    for (const std::string& hostile : {std::string("\x10", 1), std::string("\x03\x01", 2), std::string()}) {
        UpdatePlatoonLeaderData kept;
        std::istringstream bad(hostile);
        EXPECT_FALSE(kept.ReadChecked(bad));
        EXPECT_EQ(kept.GetPlatoonIndex(), -1);
    }
}

TEST_F(PlayerRecordsTest, CharacterInfoTakesItsMessagesAndHasNoStreamForm) {
    KQCharacterInfo info;
    EXPECT_EQ(info.GetCharacterIndex(), -1);
    EXPECT_TRUE(info.GetActorFile().IsEmpty());
    EXPECT_EQ(info.GetStartPosition().z, 0.0f);

    MessageRef actor(kMsgID_CharacterData_ActorFile);
    actor->AddPayload("soldier.act");
    info.HandleMessage(actor.get());
    MessageRef where(kMsgID_CharacterData_StartPosition);
    where->AddPayload(KQVector3(1.0f, 2.0f, 3.0f));
    info.HandleMessage(where.get());
    MessageRef wrongKind(kMsgID_CharacterData_Name);
    // A number where the name message needs text; the kind of payload has to be checked before it
    // is stored.
    wrongKind->AddPayload(5);
    info.HandleMessage(wrongKind.get());
    EXPECT_EQ(info.GetActorFile(), "soldier.act");
    EXPECT_EQ(info.GetStartPosition().y, 2.0f);
    EXPECT_TRUE(info.GetName().IsEmpty()) << "a name that is no text is refused";

    KQCharacterInfo copy;
    // Set before the copy, since CopyFrom brings over the actor file but must leave the target's
    // own index and flag.
    copy.SetCharacterIndex(4);
    copy.SetCharacterFlag(1);
    copy.CopyFrom(info);
    EXPECT_EQ(copy.GetActorFile(), "soldier.act");
    EXPECT_EQ(copy.GetCharacterIndex(), 4);
    EXPECT_TRUE(copy.IsCharacterFlagSet());
    EXPECT_TRUE(Written(copy).empty());
}

}  // namespace
}  // namespace state_test
