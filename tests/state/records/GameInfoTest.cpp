// The game description: change bits and lobby rules, copy, matchmaking attributes, and its
// stream form with the develop-version gate and hostile counts from a peer.
#include <cstring>
#include <sstream>
#include <string>

#include "state/IVokStateMgr.h"
#include "state/StateBus.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"

namespace state_test {
namespace {

// A network of a chosen protocol version whose player records the test fills.
class RecordsNetwork : public bus_test::RecordingNetworkMgr {
public:
    VokProtocolVersion GetProtocolVersion() const override { return mVersion; }
    std::int32_t GetLastPlayerIndex() const override { return 3; }
    // Four slots, matching the last index 3; an index outside 0 to 3 and an unfilled slot both
    // give null.
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override {
        return index >= 0 && index < 4 ? mPlayers[index] : nullptr;
    }
    VokProtocolVersion mVersion{2, 7, 'c'};
    VokPlayerInfo* mPlayers[4] = {};
};

class GameInfoTest : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        previousState_ = IVokStateMgr::Set(&state_);
        previousNetwork_ = IVokNetworkMgr::Set(&net_);
        info_.SetDefaults();
    }
    void TearDown() override {
        IVokNetworkMgr::Set(previousNetwork_);
        IVokStateMgr::Set(previousState_);
        BusTestWith::TearDown();
    }

    static std::string Written(const VokGameInfo& info) {
        std::ostringstream out;
        info.Write(out);
        return out.str();
    }
    // A description with most settings away from their defaults.
    static void FillIn(VokGameInfo& info) {
        info.SetGameName(KQString("Night raid"));
        info.SetMOTD(KQString("Be nice"));
        info.SetMaxPlayers(12);
        info.SetNumPlayersInGame(5);
        // The second argument is the dead mark: player 2,3 is listed as dead, player 1,0 as alive.
        // These two make the player count byte 2 in the stream.
        info.AddPlayer(KQPlayerID::Make(1, 0), false);
        info.AddPlayer(KQPlayerID::Make(2, 3), true);
        info.TakeServerSetupSemaphore(2);
        info.SetTimeLimit(1200.0f);
        const std::uint8_t packages[8] = {0x81, 0, 0, 0, 0, 0, 0, 0x40};
        info.SetPackagesActive(packages);
        info.SetSetupTime(30.0f);
        info.SetAutoStartTime(12.0f);
        info.SetGameStatus(kMPStatusJoining);
        info.SetLobbyConfig(kLobbyMultiplayerSolo);
        info.SetRespawnType(3);
        info.SetMapRotationType(5);
        info.SetIFFType(9);
        info.SetDifficulty(1);
        info.SetVoiceSetting(6);
        info.SetScriptType(2);
        info.SetRespawnCount(7);
        info.SetKitRestriction(KQString("kr_02_rifles.wsf"));
        info.SetNumMapReps(3);
        info.SetMultiplayerGameType(KQString("Siege"));
        info.SetKillLimit(25);
        info.SetServerRecommendedMaxPlayers(10);
        info.SetAARTimer(59.2f);
        info.SetVictoryCondition(1);
        info.SetVictoryLimit(500);
        info.SetMinRespawnTimer(4.4f);
        info.SetMaxRespawnTimer(20.0f);
        info.SetInvulnerabilityTimer(2.2f);
        info.SetTeamCMSFile(0, KQString("blue.cms"));
        info.SetTeamCMSFile(1, KQString("gold.cms"));
        info.SetRadarSetting(2);
        info.SetFlag(kGameInfoFlag_Voting | kGameInfoFlag_RandomTeams | kGameInfoFlag_Competition, true);
    }

    VokStateStandIn state_;
    RecordsNetwork net_;
    VokGameInfo info_;

private:
    IVokStateMgr* previousState_ = nullptr;
    IVokNetworkMgr* previousNetwork_ = nullptr;
};

TEST_F(GameInfoTest, ChangeBitsRiseOnlyForRealChanges) {
    EXPECT_EQ(info_.GetFlags(), kGameInfoFlag_Initialized | kGameInfoFlag_ObserversAllowed |
                                    kGameInfoFlag_ThreatIndicatorAllowed | kGameInfoFlag_FriendlyFireLethal);
    // The default limit is about 900 s. A step of 0.005 is below the 0.01 tolerance and raises
    // nothing; 0.02 is above it.
    info_.SetTimeLimit(900.005f);
    EXPECT_EQ(info_.GetChangedFields(), 0u) << "within 0.01";
    info_.SetTimeLimit(900.02f);
    EXPECT_TRUE(info_.IsFieldChanged(kGameInfoChanged_TimeLimit));
    // The change mask has 64 bits. Worked in 32 bits, 36 would fold onto 36 - 32 = 4 and report
    // some other setting's change as this one.
    EXPECT_FALSE(info_.IsFieldChanged(kGameInfoChanged_BlueSoloCMS)) << "bit 36 is its own, not bit 4";

    info_.ClearChanges();
    info_.SetTeamCMSFile(2, KQString("solo.cms"));
    info_.SetTeamCMSFile(1, KQString("gold.cms"));
    info_.SetRadarSetting(1);
    // Bit 36 stands for the blue and solo files together, so setting slot 2 raises that one bit;
    // the gold file and the radar bring 37 and 38.
    EXPECT_EQ(info_.GetChangedFields(), (std::uint64_t{1} << 36) | (std::uint64_t{1} << 37) | (std::uint64_t{1} << 38));
    EXPECT_EQ(info_.GetTeamCMSFile(0), "solo.cms") << "blue and solo stay equal";

    info_.ClearChanges();
    info_.SetAARTimer(0.9f);
    EXPECT_EQ(info_.GetChangedFields(), 0u) << "same whole seconds";
    info_.SetServerLocked(true);
    info_.SetServerLocked(true);
    EXPECT_EQ(info_.GetChangedFlags(), kGameInfoFlag_ServerLocked);
    EXPECT_TRUE(info_.IsAttributeChanged(kGameInfoChanged_ServerLocked));
    info_.SetFlag(kGameInfoFlag_LaunchCountdown, true);
    EXPECT_EQ(info_.GetChangedFlags(), kGameInfoFlag_ServerLocked) << "the countdown bit changes silently";
}

TEST_F(GameInfoTest, LobbyRulesAndSlotsFollowTheirSetters) {
    info_.SetLobbyConfig(kLobbyMultiplayerTeam);
    info_.SetRespawnType(3);
    EXPECT_EQ(info_.GetLobbyRules(), 0x3E);
    info_.SetAIBackup(true);
    // AI backup takes bit 1 out of the mask: 0x3E without 0x02 is 0x3C.
    EXPECT_EQ(info_.GetLobbyRules(), 0x3C);
    EXPECT_TRUE(info_.IsFieldChanged(kGameInfoChanged_AIBackup));
    info_.SetLobbyConfig(kLobbyMultiplayerCoop);
    // 0x2B is bits 5, 3, 1 and 0. Bit 1 is back, so the mask depends on the lobby config as well
    // as on AI backup and has to be read after both are set.
    EXPECT_EQ(info_.GetLobbyRules(), 0x2B);

    // The private flag comes before the player limit because SetMaxPlayers splits the slots by it;
    // here all 12 become private.
    info_.SetFlag(kGameInfoFlag_Private, true);
    info_.SetMaxPlayers(12);
    EXPECT_EQ(info_.GetMaxPublicPlayers(), 0);
    EXPECT_EQ(info_.GetMaxPrivatePlayers(), 12);
    info_.MovePrivateSlotToPublic();
    EXPECT_EQ(info_.GetMaxPublicPlayers() + info_.GetMaxPrivatePlayers(), 12);
    EXPECT_TRUE(info_.IsAttributeChanged(kGameInfoChanged_PrivateSlots));
    // 300 is clamped to 255; cut to one byte it would wrap to 300 - 256 = 44.
    info_.SetMaxPlayers(300);
    EXPECT_EQ(info_.GetMaxPlayers(), 255) << "a slot count travels in one byte";
}

TEST_F(GameInfoTest, ThePlayerListHoldsSixteen) {
    for (std::uint8_t i = 0; i < kGame_MaxPlayers; ++i) ASSERT_TRUE(info_.AddPlayer(KQPlayerID::Make(i, 0), i == 3));
    // The id is new, so the refusal comes from the full list and not from a duplicate.
    EXPECT_FALSE(info_.AddPlayer(KQPlayerID::Make(17, 0), false));
    EXPECT_TRUE(info_.IsPlayerDead(KQPlayerID::Make(3, 0)));
    EXPECT_FALSE(info_.IsPlayerDead(KQPlayerID::Make(4, 0)));
    EXPECT_FALSE(info_.IsPlayerDead(KQPlayerID::Make(30, 2))) << "not listed";
}

TEST_F(GameInfoTest, CopyRaisesExactlyTheBitsOfDifferingSettings) {
    VokGameInfo other;
    other.SetDefaults();
    FillIn(other);
    info_.Copy(other);
    EXPECT_TRUE(info_.IsSameAs(other));
    EXPECT_TRUE(info_.IsFieldChanged(kGameInfoChanged_GameName));
    EXPECT_TRUE(info_.IsFieldChanged(kGameInfoChanged_RadarSetting));
    // FillIn does not touch the mission lobby index, so both sides hold the default and its bit
    // must stay down.
    EXPECT_FALSE(info_.IsFieldChanged(kGameInfoChanged_MissionLobbyIndex));

    info_.ClearChanges();
    info_.Copy(other);
    EXPECT_EQ(info_.GetChangedFields(), 0u);
    EXPECT_EQ(info_.GetChangedFlags(), 0u);

    info_.Copy(nullptr);
    EXPECT_TRUE(Asserted("info"));
    EXPECT_TRUE(info_.IsSameAs(other)) << "a null copy changes nothing";
}

TEST_F(GameInfoTest, TheStreamRoundTripsEveryStreamedField) {
    VokGameInfo sent;
    sent.SetDefaults();
    FillIn(sent);
    const std::string bytes = Written(sent);
    VokGameInfo got;
    got.SetDefaults();
    std::istringstream in(bytes);
    ASSERT_TRUE(got.ReadChecked(in));
    // The reader must stop exactly at the end, or the next record in a larger stream would be read
    // from the wrong place.
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size()));
    EXPECT_TRUE(got.IsSameAs(sent)) << [&] {
        std::ostringstream a, b;
        got.Print(a);
        sent.Print(b);
        return a.str() + "\n" + b.str();
    }();
    EXPECT_EQ(got.GetChangedFields(), sent.GetChangedFields()) << "the masks arrive as sent";
    EXPECT_EQ(got.GetChangedFlags(), sent.GetChangedFlags());
    EXPECT_EQ(got.GetAARTimer(), 59.0f);
    EXPECT_EQ(got.GetMinRespawnTimer(), 4.0f);
    EXPECT_EQ(got.GetTeamCMSFile(2), "blue.cms") << "the solo file is the blue one";
    EXPECT_EQ(got.GetMultiplayerGameType(), "Siege") << "type id -1 sends the name";
    EXPECT_EQ(got.GetIFFType(), 2) << "outside a multiplayer game";
    // The stored type is 9 all along; outside a multiplayer game the getter answers 2, and it
    // gives the stored value once the state is a multiplayer client.
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
    EXPECT_EQ(got.GetIFFType(), 9);
    EXPECT_EQ(got.GetMaxPublicPlayers() + got.GetMaxPrivatePlayers(), got.GetMaxPlayers());
    EXPECT_TRUE(got.IsFlagSet(kGameInfoFlag_Competition));
    EXPECT_EQ(Written(got), bytes);

    // Timers travel as rounded whole seconds; a game type named by a string id leaves
    // the name out of the stream.
    sent.SetAARTimer(59.6f);
    sent.SetMultiplayerGameTypeId(5);
    const std::string shorter = Written(sent);
    // The name field was a 4-byte length and the five letters of Siege, so the stream shrinks by 9
    // bytes.
    EXPECT_EQ(shorter.size(), bytes.size() - (4 + 5)) << "no name after the id";
    std::istringstream in2(shorter);
    ASSERT_TRUE(got.ReadChecked(in2));
    EXPECT_EQ(got.GetMultiplayerGameTypeId(), 5);
    EXPECT_EQ(got.GetAARTimer(), 60.0f) << "59.6 s travel as 60";
}

TEST_F(GameInfoTest, ADescriptionFromAnotherDevelopVersionIsMarkedInvalidAndNotRead) {
    VokGameInfo sent;
    sent.SetDefaults();
    FillIn(sent);
    // Write stamps the version that the network reports, so it has to be changed before Written
    // and set back before reading.
    net_.mVersion = {2, 8, 'a'};
    const std::string bytes = Written(sent);
    net_.mVersion = {2, 7, 'c'};
    EXPECT_EQ(VokGameInfo::GetDevelopVersion(), "02.07c");

    std::istringstream in(bytes);
    EXPECT_FALSE(info_.ReadChecked(in));
    // A foreign version clears validity; the damaged streams in the next test are refused too but
    // leave it set.
    EXPECT_FALSE(info_.InfoIsValid());
    EXPECT_EQ(info_.GetGameName(), "[NUL game]") << "nothing after the version is taken";
    EXPECT_NE(log_.Text().find("develop version 02.08a differs"), std::string::npos) << log_.Text();

    // Read as an object inside a larger record, the refusal fails the stream, so that
    // the rest (which cannot be located) is dropped with it.
    std::istringstream carried(bytes + "more records");
    // An object comes back even when its stream is refused, so the caller has to test InfoIsValid
    // and still Release it.
    VokGameInfo* object = VokGameInfo::CreateFromStream(carried);
    EXPECT_TRUE(carried.fail());
    EXPECT_FALSE(object->InfoIsValid());
    object->Release();

    // While a saved game loads the version is not compared.
    state_.SetLoadingSavedGame(true);
    VokGameInfo loaded;
    loaded.SetDefaults();
    std::istringstream again(bytes);
    EXPECT_TRUE(loaded.ReadChecked(again));
    EXPECT_EQ(loaded.GetGameName(), "Night raid");
}

TEST_F(GameInfoTest, HostileStreamsAreRefusedWholeWithALine) {
    VokGameInfo sent;
    sent.SetDefaults();
    FillIn(sent);
    const std::string good = Written(sent);
    // The player count follows the version (4 + 6), masks (16), name (4 + 10), message
    // of the day (4 + 7) and two one-byte counts.
    const std::size_t countAt = 10 + 16 + 14 + 11 + 2;
    ASSERT_EQ(static_cast<std::uint8_t>(good[countAt]), 2);
    const auto withByte = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* line;
    };
    std::string hugeName = good;
    // The name length sits at offset 26; these bytes, low first, make it 0x7FFFFFFF, far more than
    // the stream holds.
    std::memcpy(&hugeName[10 + 16], "\xFF\xFF\xFF\x7F", 4);
    // The list holds 16 players, so 17 is the first count refused, and 255 must be reported as
    // unsigned and not as -1. The cut at 30 falls right after the name length (26 + 4), so the
    // length 10 is known but no letter follows. The last case but one drops a single byte, the
    // radar setting.
    const Case cases[] = {
        {"17 players", withByte(countAt, 17), "player count 17"},
        {"255 players", withByte(countAt, static_cast<char>(255)), "player count 255"},
        {"name longer than the stream", hugeName, "text length"},
        {"cut in the name", good.substr(0, 30), "text length 10"},
        {"cut before the radar", good.substr(0, good.size() - 1), "stream ends early"},
        {"empty", "", "stream ends early"},
    };
    for (const Case& c : cases) {
        log_.Clear();
        VokGameInfo got;
        got.SetDefaults();
        std::istringstream in(c.bytes);
        EXPECT_FALSE(got.ReadChecked(in)) << c.name;
        EXPECT_NE(log_.Text().find(c.line), std::string::npos) << c.name << ": " << log_.Text();
        // Holds even for the stream that lacks just its last byte: the name had arrived long
        // before, so values may be stored only after the whole stream has been read.
        EXPECT_EQ(got.GetGameName(), "[NUL game]") << c.name;
        EXPECT_EQ(got.GetNumPlayers(), 0u) << c.name;
        EXPECT_TRUE(got.InfoIsValid()) << c.name;
    }
    EXPECT_TRUE(fatal_.None()) << "a bad description is no fatal error";
}

TEST_F(GameInfoTest, SessionAttributesReflectTheSettings) {
    VokPlayerInfo ranked, guest, unranked, other;
    ranked.GetOnlineUserInfo().SetRank(10);
    other.GetOnlineUserInfo().SetRank(21);
    // The highest rank belongs to a player who must not count: with the guest the average would be
    // (10 + 21 + 50) / 3 = 27, and with the unranked player as 0 it would be 31 / 3, about 10.
    guest.GetOnlineUserInfo().SetRank(50);
    guest.GetOnlineUserInfo().SetOnlineUserId(plat::XUID{0, 1});
    net_.mPlayers[0] = &ranked;
    net_.mPlayers[1] = &guest;
    net_.mPlayers[2] = &unranked;
    net_.mPlayers[3] = &other;

    info_.SetGameName(KQString("Ab"));
    info_.SetServerLocked(true);
    info_.SetGameStatus(kMPStatusPlaying);
    // The elapsed time is cut to 75 in its attribute, not rounded to 76, unlike the AAR timer on
    // the stream.
    info_.SetElapsedTime(75.9f);
    const VokSessionAttribute* a = info_.BuildSessionAttributes(0x0102030405060708ull);
    EXPECT_EQ(info_.GetNumSessionAttributes(), 13u);
    EXPECT_EQ(a[8].mAttributeID, 0x00100001u);
    EXPECT_EQ(a[8].mChanged, 1u);
    EXPECT_EQ(std::u16string(a[8].mString), u"Ab");
    EXPECT_EQ(a[3].mInteger, 1u);
    EXPECT_EQ(a[3].mChanged, 1u);
    EXPECT_EQ(a[6].mInteger, 75u);
    EXPECT_EQ(a[9].mInteger, 16u) << "(10 + 21) / 2 rounded; the guest and the unranked do not count";
    EXPECT_EQ(a[4].mChanged, 0u) << "the maximum did not change";
    EXPECT_EQ(a[12].mInteger, 0x0102030405060708ull) << "the Live team's id";
    EXPECT_TRUE(info_.HasSessionAttributeChanges());
    info_.ClearSessionAttributeChanges();
    EXPECT_FALSE(info_.HasSessionAttributeChanges());
    EXPECT_EQ(info_.GetSessionAttributes()[8].mChanged, 0u);

    // The guest and the unranked player are left, so nobody counts; the average must be 0, with no
    // division by a count of zero.
    net_.mPlayers[0] = net_.mPlayers[3] = nullptr;
    info_.ComputeAverageRank();
    EXPECT_EQ(info_.GetAverageRank(), 0u);
}

TEST_F(GameInfoTest, PrintNamesTheSettings) {
    FillIn(info_);
    std::ostringstream out;
    info_.Print(out);
    const std::string text = out.str();
    // The parts cover untouched settings too: FillIn leaves the mission lobby index alone, hence
    // Uninitialized, and the solo file shows blue.cms through its tie to slot 0.
    for (const char* part : {"[ VokGameInfo: ", " mGameName = Night raid", "kLobbyMultiplayerSolo", " Respawn Type: 3",
                             "Mission lobby index: Uninitialized", "No Radar", "Victory Condition type is score",
                             "Upload Scores to Live is off", "Solo CMS FIle: blue.cms"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace state_test
