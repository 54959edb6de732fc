// The Live statistics of the Live manager against the Live service in this process: Kessa1
// signed in on port 0 and Kessa2 on port 1 of one console. The ratings upload (the read, the
// rating of the game, the write and the host's game record) and the leaderboard, friends and
// local-users downloads; the mute lists and their announcements.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/containers/KQArray.h"
#include "core/files/KQModSystem.h"
#include "frame/input/IVoiceManager.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/players/KQPlayersListItem.h"
#include "online/KQXboxOnlineMgr.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "platform/online/LiveEngine.h"
#include "platform/online/OnlineLogon.h"
#include "services/live/LiveServiceTestSupport.h"
#include "state/StateBus.h"
#include "state/statemgr/VokStateMgr.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"
#include "ui/IVokUIMgr.h"

namespace {

// The completions of the downloads, true or false, in order.
class Completions {
public:
    Completions() {
        KQGameMessageHandler<Completions>::Register(this, kMsgID_DownloadStatsFromOnlineServiceComplete,
                                                    &Completions::Handle);
    }
    // The handler is taken off the bus in the destructor; the fixture therefore drops this object
    // before it tears the bus down.
    ~Completions() { IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_DownloadStatsFromOnlineServiceComplete, this); }
    void Handle(KQGameMessage* msg) { results.push_back(msg->GetPayloadBool(0)); }
    std::vector<bool> results;
};

// The network manager's player table: this console's two players in slots 0 and 1.
class PlayerTable : public bus_test::RecordingNetworkMgr {
public:
    // An empty table gives -1, so a loop up to and including the last index does nothing.
    std::int32_t GetLastPlayerIndex() const override { return static_cast<std::int32_t>(players.size()) - 1; }
    bool IsPlayerActiveAt(std::int32_t index) const override {
        return index >= 0 && index < static_cast<std::int32_t>(players.size());
    }
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override {
        // A negative or too large index yields null instead of reading outside the vector.
        return IsPlayerActiveAt(index) ? players[static_cast<std::size_t>(index)] : nullptr;
    }
    // Looks the player up by ID, which need not equal the slot, and returns null when nobody in
    // the table has it.
    VokPlayerInfo* GetPlayerInfo(const KQPlayerID& player) const override {
        for (VokPlayerInfo* info : players)
            if (info->GetPlayerID() == player.GetByte()) return info;
        return nullptr;
    }
    bool IsOnlineGame() const override { return online; }
    // Derived from the key itself: setting its first byte to a non-zero value is enough to make a
    // session count as registered.
    bool IsHostSessionRegistered() const override { return hostKey.bytes[0] != 0; }
    XNKID GetHostSessionKeyID() const override { return hostKey; }
    // The pointers are not owned. They refer to the state manager's local players or to a case's
    // own remote player, which must stay alive while the table is in use.
    std::vector<VokPlayerInfo*> players;
    bool online = false;
    XNKID hostKey{};
};

// The voice manager's mutes and the announcements of 1189, as "local remote muted".
class MuteRecorder : public IVoiceManager {
public:
    MuteRecorder() {
        // Takes the place of the global voice manager for its own lifetime and puts the former one
        // back at the end, so recorders must end in the reverse order of their creation.
        previous_ = gVoiceManager;
        gVoiceManager = this;
        KQGameMessageHandler<MuteRecorder>::Register(this, kMsgID_UpdatePlayerMute, &MuteRecorder::Handle);
    }
    ~MuteRecorder() override {
        gVoiceManager = previous_;
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_UpdatePlayerMute, this);
    }
    // Direct calls are kept apart from the bus announcements, because a mute may reach the voice
    // manager without being announced to other consoles.
    void SetMute(std::uint8_t local, std::uint8_t remote, bool muted) override {
        voice.push_back(Line(local, remote, muted));
    }
    void Handle(KQGameMessage* msg) {
        announced.push_back(Line(msg->GetPayloadUChar(0), msg->GetPayloadUChar(1), msg->GetPayloadBool(2)));
    }
    // Both lists use this form, so player 0 muting player 2 reads "0 2 true" in either and one
    // expected string serves for both.
    static std::string Line(unsigned local, unsigned remote, bool muted) {
        return std::to_string(local) + " " + std::to_string(remote) + (muted ? " true" : " false");
    }
    std::vector<std::string> voice, announced;

private:
    IVoiceManager* previous_ = nullptr;
};

class XboxStatsTest : public bus_test::BusTestWith<VokRulesStandIn, PlayerTable> {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        directory_ = live_test::MakeTempDirectory();
        std::string error;
        ASSERT_TRUE(store_.Open(directory_ + "/live.db", error)) << error;
        ASSERT_TRUE(store_.AddAccount("Kessa1", kessa1_, error)) << error;
        ASSERT_TRUE(store_.AddAccount("Kessa2", kessa2_, error)) << error;
        ASSERT_TRUE(store_.AddAccount("Kessa3", kessa3_, error)) << error;
        // The stream writes into memory that it allocates itself; logText_ and logSize_ are
        // brought up to date by a flush or close. It must be open before the service receives it.
        serviceLog_ = open_memstream(&logText_, &logSize_);
        service_ = std::make_unique<LiveService>(store_, serviceLog_);
        // A free port is chosen by the system and read back for the address on the next line.
        ASSERT_TRUE(service_->Listen(plat::kLoopbackAddress, 0));
        ASSERT_TRUE(plat::OnlineSetServiceAddress(("127.0.0.1:" + std::to_string(service_->Port())).c_str()));
        serving_ = true;
        thread_ = std::thread([this] {
            while (serving_) service_->Poll(2);
        });
        // The game's rank file on the disc.
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', tavrin::test::SourceDir() + "/data/elorankings.xml", "elorankings.xml"));
        // The rank file and the disc it lies on are in place before the live manager is
        // initialized, since ratings are turned into rank ranges with them.
        mods_ = std::make_unique<KQModSystem>();
        mods_->AddDiscMod();
        previousUI_ = IVokUIMgr::Set(&ui_);
        state_ = VokStateMgr::Create();
        ASSERT_EQ(state_->Initialize("", nullptr), 0);
        live_ = KQXboxOnlineMgr::Create();
        ASSERT_EQ(live_->Initialize(), 0);
        live_->SetUIX(&engine_);
        live_->RegisterMessageHandlers();
        const plat::OnlineLogonAccount a = Account(kessa1_), b = Account(kessa2_);
        // The place in the array is the port: Kessa1 on 0, Kessa2 on 1, nobody on the other two.
        const plat::OnlineLogonAccount* ports[4] = {&a, &b, nullptr, nullptr};
        plat::OnlineTaskHandle task = nullptr;
        ASSERT_EQ(plat::OnlineLogon(ports, &task), 0);
        // This task is outside the live manager's registry, so the condition continues it by hand
        // while PumpUntil supplies the waiting.
        ASSERT_TRUE(PumpUntil([&] { return plat::OnlineTaskContinue(task) != XONLINETASK_S_RUNNING; }));
        plat::OnlineTaskClose(task);
        for (std::uint32_t port = 0; port < 2; ++port) {
            VokPlayerInfo& player = state_->GetLocalPlayerInfo(port);
            player.SetLoggedInToLive(true);
            player.GetOnlineUserInfo().SetOnlineUserId(plat::XUID{(port == 0 ? kessa1_ : kessa2_).userID, 0});
            // Pushed in port order, so slot 0 is Kessa1 and slot 1 is Kessa2 in the player table.
            network_.players.push_back(&player);
        }
        // Being online is a condition for rating a game: with it off, the message for the end of a
        // game is ignored.
        live_->SetOnline(true);
        stats_ = &live_->GetStats();
        done_ = std::make_unique<Completions>();
        state_->GetGameDescription()->SetUploadScoresToLive(true);
    }
    void TearDown() override {
        done_.reset();
        // The live manager goes before the state manager, whose players it reads and updates.
        delete live_;
        delete state_;
        IVokUIMgr::Set(previousUI_);
        mods_.reset();
        // The copied rank file is taken off the test drive so that later tests don't find it
        // there.
        std::remove((tavrin::test::HostDir('d') + "/elorankings.xml").c_str());
        serving_ = false;
        // The thread may already have been joined by ServeFromThisThread(), and joining it twice
        // would be an error.
        if (thread_.joinable()) thread_.join();
        plat::OnlineCleanup();
        service_.reset();
        // The service writes to this stream, so it is closed after the service is gone. The buffer
        // of a memory stream belongs to the caller and is freed after the close.
        std::fclose(serviceLog_);
        std::free(logText_);
        std::system(("rm -rf '" + directory_ + "'").c_str());
        BusTestWith::TearDown();
    }
    static plat::OnlineLogonAccount Account(const LiveAccount& account) {
        plat::OnlineLogonAccount made;
        made.userID = account.userID;
        // The key is copied from the stored account, so the logon presents the one the service
        // holds.
        std::memcpy(made.key, account.key, sizeof made.key);
        return made;
    }
    // From here on the service answers in this thread, between the pump's updates: each
    // turn of the pump then carries a request and its answer whatever else the machine runs
    // (a loaded machine can keep the service's own thread waiting past any bound).
    void ServeFromThisThread() {
        // Once the thread is joined, joinable() is false, and that is how PumpUntil knows it has
        // to poll the service itself.
        serving_ = false;
        if (thread_.joinable()) thread_.join();
    }
    // A condition that already holds costs no update. After each update the loop either sleeps 2
    // ms for the service's thread or, when there is none, lets the service answer here. The
    // condition gets a last test after 1000 turns.
    template <typename Condition>
    bool PumpUntil(Condition done) {
        for (int i = 0; i < 1000; ++i) {
            if (done()) return true;
            live_->Update();
            if (thread_.joinable())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            else
                service_->Poll(2);
        }
        return done();
    }
    std::string ServiceLog() {
        // The flush makes the stream publish its current buffer and length; without it the text
        // could be stale or its pointer still null.
        std::fflush(serviceLog_);
        return logText_ ? std::string(logText_, logSize_) : std::string();
    }
    // Both ports' users in a session: hosted by this console, or one it joined.
    void PlayInSession(bool host) {
        // A joined session keeps this made-up number; a hosted one replaces it with the ID the
        // service assigned.
        std::uint64_t session = 0x77;
        if (host) {
            plat::OnlineTaskHandle task = nullptr;
            ASSERT_EQ(plat::OnlineMatchSessionCreate(2, 2, 0, 0, 0, nullptr, &task), 0);
            ASSERT_TRUE(PumpUntil([&] { return plat::OnlineTaskContinue(task) != XONLINETASK_S_RUNNING; }));
            plat::KeyId id{};
            plat::Key key{};
            // The ID is read out of the finished task, so this must come before the task is
            // closed.
            ASSERT_EQ(plat::OnlineMatchSessionGetInfo(task, &id, &key), plat::kOnline_Ok);
            plat::OnlineTaskClose(task);
            // The presence call takes the session as a 64-bit number, made of the ID's first eight
            // bytes.
            std::memcpy(&session, id.bytes, sizeof session);
            state_->ChangeGameState(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer, 0, 0));
        } else {
            state_->ChangeGameState(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerClient, 0, 0));
        }
        // Both users need a presence in the session, not just the uploader: the service accepts
        // ratings for users it knows to be in the writer's session.
        for (std::uint32_t port = 0; port < 2; ++port) {
            plat::OnlineTaskHandle task = nullptr;
            ASSERT_EQ(plat::OnlineNotificationSetState(port, 0x11, session, &task), 0);
            ASSERT_TRUE(PumpUntil([&] { return plat::OnlineTaskContinue(task) != XONLINETASK_S_RUNNING; }));
            plat::OnlineTaskClose(task);
        }
    }
    // Both players of one team, on boards 1, 2 and 5.
    bool Upload(std::uint32_t score1 = 40, std::uint32_t score2 = 40) {
        KQArray<ELOScore> scores;
        scores.Add(ELOScore{plat::XUID{kessa1_.userID, 0}, score1});
        scores.Add(ELOScore{plat::XUID{kessa2_.userID, 0}, score2});
        KQArray<std::int32_t> boards;
        for (std::int32_t id : {1, 2, 5}) boards.Add(id);
        return stats_->StartUpload(scores, boards);
    }
    // Gives 0 both for a missing row and for a rating of 0, so cases seed ratings above 0 and use
    // "not 0" as the sign that a write has arrived.
    std::uint64_t Stored(const LiveAccount& user, std::uint32_t board) {
        std::vector<LiveStatRow> rows;
        store_.ListStats(user.userID, board, rows);
        for (const LiveStatRow& row : rows)
            if (row.statID == kLeaderBoardStat_ELOScore) return row.value;
        return 0;
    }
    // Written straight into the store, past the service and its checks, to set up what players had
    // before the game.
    void SeedRating(const LiveAccount& user, std::uint32_t board, std::uint64_t rating) {
        LiveStatRow row;
        row.userID = user.userID;
        row.leaderboardID = board;
        row.statID = kLeaderBoardStat_ELOScore;
        row.type = 2;
        row.value = rating;
        ASSERT_TRUE(store_.SetStat(row));
    }
    // Asks over the bus as the game does. The port travels as the message's sender, not in the
    // payload, and tells whose friends or rows are wanted. The kind is a plain number so that a
    // case can send ones that start nothing.
    void Download(std::int32_t board, std::int32_t kind, std::uint8_t port = 0) {
        KQSendMessage(kMsgID_DownloadStatsFromOnlineService, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(board);
            msg->AddPayload(kind);
            msg->SetSenderPlayerNdx(port);
        });
    }
    bool DownloadEnds(std::size_t count) {
        // The count covers the whole case, so a second download waits for 2. Both tests are
        // needed: a completion may be on record while the download state is still being cleared.
        return PumpUntil([&] { return done_->results.size() >= count && !stats_->IsDownloadInProgress(); });
    }

    std::string directory_;
    std::unique_ptr<KQModSystem> mods_;
    LiveStore store_;
    LiveAccount kessa1_, kessa2_, kessa3_;
    std::FILE* serviceLog_ = nullptr;
    char* logText_ = nullptr;
    std::size_t logSize_ = 0;
    std::unique_ptr<LiveService> service_;
    std::atomic<bool> serving_{false};
    std::thread thread_;
    VokUIStandIn ui_;
    IVokUIMgr* previousUI_ = nullptr;
    VokStateMgr* state_ = nullptr;
    plat::LiveEngine engine_{""};
    KQXboxOnlineMgr* live_ = nullptr;
    KQXboxOnlineStats* stats_ = nullptr;
    std::unique_ptr<Completions> done_;
};

TEST_F(XboxStatsTest, TheHostReadsSixGroupsAndWritesFourRatingsAndItsGameRecord) {
    ASSERT_TRUE(stats_->GetELO().HasRankRanges());
    PlayInSession(true);
    // A chosen value that can be recognized once the record has gone to the store and back.
    state_->GetGameDescription()->SetMaxPlayers(6);
    ASSERT_TRUE(Upload());
    // Two players on boards 1, 2 and 5: the ratings and ranks, and the 64 stats of the record.
    const KQArray<plat::OnlineStatGroup>& read = stats_->GetStatRequests();
    ASSERT_EQ(read.Size(), 6u);
    // Two users on three boards make six groups, board by board. The middle pair belongs to board
    // 2, where the game record lies, and the outer pairs ask for two stats each.
    const std::uint32_t counts[] = {2, 2, 64, 64, 2, 2};
    for (std::uint32_t ii = 0; ii < 6; ++ii) EXPECT_EQ(read.Get(ii).dwNumStats, counts[ii]) << ii;
    // A second upload is refused while the first is still reading.
    EXPECT_FALSE(Upload());
    ASSERT_TRUE(PumpUntil([&] { return stats_->GetUploadState() == KQXboxOnlineStats::kStatUploadState_Idle; }));
    // The checks below read the store directly, so the rating itself is awaited as well as the
    // idle state.
    ASSERT_TRUE(PumpUntil([&] { return Stored(kessa2_, 5) != 0; }));

    // Nobody had a rating: both from 500000, one rank, predicted 2 and sharing first place.
    const std::string text = log_.Text();
    EXPECT_NE(text.find("Scores:\n\tId:"), std::string::npos) << text;
    for (const LiveAccount* user : {&kessa1_, &kessa2_}) {
        // One place better than predicted is worth a tenth of 500000, which gives 500000 + 50000 =
        // 550000 for both players of the tie.
        EXPECT_NE(text.find("ELO score: " + std::to_string(user->userID) + " 500000 + 50000 = 550000"), std::string::npos);
        EXPECT_EQ(Stored(*user, 1), 550000u);
        EXPECT_EQ(Stored(*user, 5), 550000u);
    }
    EXPECT_EQ(text.find("Failed to upload stats to live!"), std::string::npos);
    // Two players on the rating boards 1 and 5 make four groups, and the host's game record on
    // board 2 is the fifth.
    EXPECT_NE(ServiceLog().find("stat write of 5 groups"), std::string::npos) << ServiceLog();

    // The record, read back in stat order, is the game's description.
    std::vector<LiveStatRow> rows;
    // The order of the rows matters, because the record's bytes are joined from them one after the
    // other.
    ASSERT_TRUE(store_.ListStats(kessa1_.userID, 2, rows));
    std::string bytes;
    for (const LiveStatRow& row : rows)
        for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<char>(row.value >> (8 * b)));
    KQArray<std::uint8_t> packed;
    ASSERT_TRUE(KQXboxOnlineStats::PackGameInfo(*state_->GetGameDescription(), packed));
    // Eight bytes go into one stat, rounded up: a record of 17 bytes would take (17 + 7) / 8 = 3
    // rows, the last of them partly filled.
    EXPECT_EQ(rows.size(), (packed.Size() + 7) / 8);
    VokGameInfo readBack;
    std::istringstream in(bytes);
    ASSERT_TRUE(readBack.ReadChecked(in));
    EXPECT_TRUE(readBack.IsSameAs(*state_->GetGameDescription()));
    EXPECT_EQ(readBack.GetMaxPlayers(), 6);
}

TEST_F(XboxStatsTest, AClientWritesItsFourRatingsWhichTheServiceDoesNotApply) {
    SeedRating(kessa1_, 1, 600000);
    PlayInSession(false);
    // Kessa1 scores 10 against 50, the reverse of what the seeded 600000 predicts, so both ratings
    // move.
    ASSERT_TRUE(Upload(10, 50));
    ASSERT_TRUE(PumpUntil([&] { return stats_->GetUploadState() == KQXboxOnlineStats::kStatUploadState_Idle; }));
    // Ratings that are not applied leave no trace in the store, so the service's log is what can
    // be waited for.
    ASSERT_TRUE(PumpUntil([&] { return ServiceLog().find("not applied") != std::string::npos; }));
    // The same four ratings as a host would send, without the game record, which is the host's to
    // write.
    EXPECT_NE(ServiceLog().find("stat write of 4 groups"), std::string::npos) << ServiceLog();
    EXPECT_FALSE(stats_->IsUploadingGameInfo());
    // The seeded rating is unchanged and Kessa2 still has none, although the client worked out new
    // values for both.
    EXPECT_EQ(Stored(kessa1_, 1), 600000u);
    EXPECT_EQ(Stored(kessa2_, 1), 0u);
    // Kessa1 (600000, rank 3) was predicted first and finished second; Kessa2, without a
    // rating, from 500000 (rank 2) the other way round: a place of 10% of 600000 each.
    EXPECT_NE(log_.Text().find("ELO score: " + std::to_string(kessa1_.userID) + " 600000 + -60000 = 540000"),
              std::string::npos)
        << log_.Text();
    EXPECT_NE(log_.Text().find("ELO score: " + std::to_string(kessa2_.userID) + " 500000 + 60000 = 560000"),
              std::string::npos);
}

TEST_F(XboxStatsTest, AWriteTheServiceRefusesEndsTheUploadWithoutARetry) {
    // No presence in a session: the ratings name nobody of the writer's session.
    ASSERT_TRUE(Upload());
    ASSERT_TRUE(PumpUntil([&] { return stats_->GetUploadState() == KQXboxOnlineStats::kStatUploadState_Idle; }));
    ASSERT_TRUE(PumpUntil([&] { return ServiceLog().find("refused") != std::string::npos; }));
    // Twenty more updates would let a retry begin; the state has to stay idle through them.
    for (int i = 0; i < 20; ++i) live_->Update();
    EXPECT_EQ(stats_->GetUploadState(), KQXboxOnlineStats::kStatUploadState_Idle);
    EXPECT_EQ(Stored(kessa1_, 1), 0u);
    // A later game starts afresh.
    EXPECT_TRUE(Upload());
}

TEST_F(XboxStatsTest, TheTopPageIsTheBoardByRatingWithRanksAndRankRanges) {
    // Seeded out of rating order, so the order of the page must come from the board and not from
    // the insertion.
    SeedRating(kessa1_, 4, 550000);
    SeedRating(kessa2_, 4, 1600000);
    SeedRating(kessa3_, 4, 100);
    Download(4, KQXboxOnlineStats::kStatDownload_Top);
    ASSERT_TRUE(DownloadEnds(1));
    EXPECT_EQ(done_->results, std::vector<bool>{true});
    const KQArray<UserStatistic>& rows = *live_->GetLeaderBoardEntries();
    ASSERT_EQ(rows.Size(), 3u);
    EXPECT_EQ(std::uint64_t{rows.Get(0).xuid.qwUserID}, kessa2_.userID);
    EXPECT_EQ(rows.Get(0).gamertag, KQUnicodeString(u"Kessa2"));
    EXPECT_EQ(rows.Get(0).rank, 1);
    // The rank is the place on the board and the range a step looked up from the rating: places 1,
    // 2 and 3 go with ranges 6, 3 and 1 here.
    EXPECT_EQ(rows.Get(0).rankRange, 6);
    EXPECT_EQ(rows.Get(1).rating, 550000u);
    EXPECT_EQ(rows.Get(1).rankRange, 3);
    EXPECT_EQ(rows.Get(2).rank, 3);
    EXPECT_EQ(rows.Get(2).rankRange, 1);
    // Kessa1 asked for this page and is on it, yet a top page marks nobody as requester.
    for (const UserStatistic& row : rows) EXPECT_FALSE(row.isFriend || row.isRequester);

    // Around a player who has no row: the user-not-found text, and false.
    Download(1, KQXboxOnlineStats::kStatDownload_AroundUser, 0);
    ASSERT_TRUE(DownloadEnds(2));
    // A failed download still completes, with false, so whoever waits for the message is released.
    EXPECT_EQ(done_->results.back(), false);
    EXPECT_NE(log_.Text().find("StatLeaderEnumerate failed: XONLINE_E_STAT_USER_NOT_FOUND"), std::string::npos);
    // The rows stay those of the last download.
    EXPECT_EQ(live_->GetLeaderBoardEntries()->Size(), 3u);
    // Around Kessa1 on board 4.
    Download(4, KQXboxOnlineStats::kStatDownload_AroundUser, 0);
    ASSERT_TRUE(DownloadEnds(3));
    EXPECT_EQ(done_->results.back(), true);
    EXPECT_EQ(live_->GetLeaderBoardEntries()->Size(), 3u);
}

TEST_F(XboxStatsTest, TheFriendsDownloadFlagsTheRequesterAndTheRatedFriends) {
    // Both are accepted friends of Kessa1; what separates them below is that one has a rating on
    // board 5 and the other has not.
    ASSERT_TRUE(store_.SetFriend(kessa1_.userID, kessa2_.userID, LiveFriendState::kAccepted));
    ASSERT_TRUE(store_.SetFriend(kessa1_.userID, kessa3_.userID, LiveFriendState::kAccepted));
    SeedRating(kessa1_, 5, 700000);
    SeedRating(kessa2_, 5, 800000);
    // SetUp gives the local players just their IDs, so the name expected in the requester's row is
    // set here.
    state_->GetLocalPlayerInfo(0).GetOnlineUserInfo().SetGamertag(KQUnicodeString(u"Kessa1"));
    Download(5, KQXboxOnlineStats::kStatDownload_Friends, 0);
    ASSERT_TRUE(DownloadEnds(1));
    EXPECT_EQ(done_->results, std::vector<bool>{true});
    // Kessa3 has no rating and no row.
    const KQArray<UserStatistic>& rows = *live_->GetLeaderBoardEntries();
    // The requester comes first although Kessa2 is rated higher: 700000 stands before 800000, so
    // the order of these rows is not the order of rating.
    ASSERT_EQ(rows.Size(), 2u);
    EXPECT_TRUE(rows.Get(0).isRequester);
    EXPECT_FALSE(rows.Get(0).isFriend);
    EXPECT_EQ(rows.Get(0).gamertag, KQUnicodeString(u"Kessa1"));
    EXPECT_TRUE(rows.Get(1).isFriend);
    EXPECT_EQ(rows.Get(1).gamertag, KQUnicodeString(u"Kessa2"));
    EXPECT_EQ(rows.Get(1).rating, 800000u);
    // The rank is still the place on the whole board, where Kessa2 leads with 800000.
    EXPECT_EQ(rows.Get(1).rank, 1);
    // The names gathered for this download are dropped at its end, so the next one can't pick them
    // up.
    EXPECT_TRUE(stats_->GetDownloadState().gamerTagCache.Begin() == stats_->GetDownloadState().gamerTagCache.End());

    // A page read next carries no flags.
    Download(5, KQXboxOnlineStats::kStatDownload_Top);
    // Kessa1 and Kessa2 are on this page too, so flags left over from the friends download would
    // show.
    ASSERT_TRUE(DownloadEnds(2));
    for (const UserStatistic& row : *live_->GetLeaderBoardEntries()) EXPECT_FALSE(row.isFriend || row.isRequester);
}

TEST_F(XboxStatsTest, TheLocalUsersDownloadSetsTheirRanksAndKindsThreeAndFourSendNothing) {
    SeedRating(kessa1_, 1, 550000);
    SeedRating(kessa2_, 1, 1000001);
    Download(1, KQXboxOnlineStats::kStatDownload_LocalUsers);
    ASSERT_TRUE(DownloadEnds(1));
    EXPECT_EQ(done_->results, std::vector<bool>{true});
    const KQArray<UserStatistic>& rows = *live_->GetLeaderBoardEntries();
    ASSERT_EQ(rows.Size(), 2u);
    // Rows for local users come without names or flags, unlike those of the friends download.
    for (const UserStatistic& row : rows) EXPECT_TRUE(row.gamertag.IsEmpty() && !row.isFriend && !row.isRequester);
    // A ranked game's 550000 (what the ranked play test's end writes for both players) is rank range 3.
    const auto kessa1 = std::find_if(rows.begin(), rows.end(), [&](const UserStatistic& row) {
        return row.xuid.qwUserID == kessa1_.userID;
    });
    ASSERT_NE(kessa1, rows.end());
    EXPECT_EQ(kessa1->rating, 550000u);
    EXPECT_EQ(kessa1->rankRange, 3);
    // Besides filling the rows, this kind stores the range with each player: 550000 gives 3 and
    // 1000001 gives 5.
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetOnlineUserInfo().GetRank(), 3);
    EXPECT_EQ(state_->GetLocalPlayerInfo(1).GetOnlineUserInfo().GetRank(), 5);

    // These kinds are dropped without a completion, not even false, so the count stays at the one
    // from before.
    for (std::int32_t kind : {3, 4, 9}) Download(1, kind);
    for (int i = 0; i < 20; ++i) live_->Update();
    EXPECT_EQ(done_->results.size(), 1u);
    EXPECT_FALSE(stats_->IsDownloadInProgress());

    // A download while an upload's read runs is refused with false.
    ASSERT_TRUE(Upload());
    Download(1, KQXboxOnlineStats::kStatDownload_LocalUsers);
    // The refusal is answered during the send, without an update, and the six requests of the
    // running upload are left as they were.
    EXPECT_EQ(done_->results.size(), 2u);
    EXPECT_EQ(done_->results.back(), false);
    EXPECT_EQ(stats_->GetStatRequests().Size(), 6u);
}

TEST_F(XboxStatsTest, TheEndOfAGameNamesOneToEightBoardsAndWithoutRatedPlayersReadsNothing) {
    const auto send = [](std::vector<int> boards) {
        // The payload is nothing but the board IDs, so the number of payload entries tells how
        // many boards there are.
        KQSendMessage(kMsgID_SendStatsToOnlineService, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            for (int id : boards) msg->AddPayload(id);
        });
    };
    // Three lists to refuse: none, one containing board 0, and nine entries, one above the limit.
    // The parentheses in the last make nine ones, where braces would make the pair 9 and 1.
    for (const std::vector<int>& bad : {std::vector<int>{}, std::vector<int>{1, 0}, std::vector<int>(9, 1)}) {
        log_.Clear();
        send(bad);
        EXPECT_NE(log_.Text().find("SendStatsToOnlineService - refused"), std::string::npos) << bad.size();
        // The refusal comes before the scores are worked out, so their heading must not be in the
        // log.
        EXPECT_EQ(log_.Text().find("Scores:"), std::string::npos);
    }
    // No company has a players' platoon here: nobody to rate, no read, idle at once.
    log_.Clear();
    send({1, 2, 5});
    // The heading is logged even when there is nobody to list, which shows that the message was
    // accepted this time.
    EXPECT_NE(log_.Text().find("Scores:"), std::string::npos) << log_.Text();
    EXPECT_EQ(stats_->GetUploadState(), KQXboxOnlineStats::kStatUploadState_Idle);
    EXPECT_EQ(stats_->GetStatRequests().Size(), 0u);
    // Offline, the end of a game is not rated at all.
    live_->SetOnline(false);
    log_.Clear();
    send({1});
    // Not even a refusal is logged, so being offline is checked before the board list is.
    EXPECT_TRUE(log_.Text().empty()) << log_.Text();
}

TEST_F(XboxStatsTest, ATaskTheLiveManagerClosesEndsItsUploadOrDownload) {
    // Sends the announcement that the task manager makes when it closes a task, without closing
    // one, so the reaction of the statistics is seen on its own.
    const auto closed = [](std::uint16_t taskID) {
        KQSendMessage(kMsgID_XboxOnlineTaskShutdown, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* msg) { msg->AddPayload(taskID); });
    };
    ASSERT_TRUE(Upload());
    closed(kTaskID_StatRead);
    // The upload ends within the message itself, with no update in between, and gives up its
    // requests.
    EXPECT_EQ(stats_->GetUploadState(), KQXboxOnlineStats::kStatUploadState_Idle);
    EXPECT_EQ(stats_->GetStatRequests().Size(), 0u);
    Download(1, KQXboxOnlineStats::kStatDownload_Top);
    EXPECT_TRUE(stats_->IsDownloadInProgress());
    closed(kTaskID_StatLeaderEnumerate);
    EXPECT_FALSE(stats_->IsDownloadInProgress());
    // One entry after two closings: the download answers false to its requester, while the upload
    // sends no such completion.
    EXPECT_EQ(done_->results, std::vector<bool>{false});
}

TEST_F(XboxStatsTest, MuteListsAreFetchedForSignedInPortsOnceAndMatchByIdAndGuestNumber) {
    ASSERT_TRUE(store_.SetMute(kessa1_.userID, kessa3_.userID, true));
    // Port 1 holds a guest: its list is not fetched.
    state_->GetLocalPlayerInfo(1).GetOnlineUserInfo().SetOnlineUserId(plat::XUID{kessa2_.userID, 1});
    KQXbOnlineMuteListMgr* mutes = live_->GetMuteListMgr();
    ASSERT_NE(mutes, nullptr);
    const std::uint32_t before = live_->GetTaskMgr().GetNumTasks();
    ASSERT_TRUE(mutes->Start());
    // Two new tasks: the start-up task and the list of port 0. Port 1 adds none because of its
    // guest.
    EXPECT_EQ(live_->GetTaskMgr().GetNumTasks(), before + 2);
    EXPECT_NE(mutes->GetListTask(0), nullptr);
    EXPECT_EQ(mutes->GetListTask(1), nullptr);
    // A second start succeeds but does nothing, so callers need not ask first whether the lists
    // are running.
    ASSERT_TRUE(mutes->Start());
    EXPECT_EQ(live_->GetTaskMgr().GetNumTasks(), before + 2);
    ASSERT_TRUE(PumpUntil([&] { return mutes->IsInUse(0); }));
    EXPECT_EQ(mutes->GetUserCount(0), 1u);
    // Flag bits above the guest number do not matter; the guest number does.
    EXPECT_TRUE(live_->IsPlayerMuted(0, plat::XUID{kessa3_.userID, 0x10}));
    EXPECT_FALSE(live_->IsPlayerMuted(0, plat::XUID{kessa3_.userID, 2}));
    EXPECT_FALSE(live_->IsPlayerMuted(0, plat::XUID{kessa2_.userID, 0}));
    // Port 1 has no list, and without one nobody counts as muted.
    EXPECT_FALSE(live_->IsPlayerMuted(1, plat::XUID{kessa3_.userID, 0}));
    // The start-up task stays; Stop closes it and clears the lists.
    EXPECT_EQ(live_->GetTaskMgr().GetNumTasks(), before + 1);
    mutes->Stop();
    EXPECT_EQ(live_->GetTaskMgr().GetNumTasks(), before);
    EXPECT_FALSE(mutes->IsInUse(0));
    EXPECT_FALSE(mutes->IsStarted());
}

TEST_F(XboxStatsTest, AFetchedListMutesTheRemotePlayersAndAnnouncesOnlyThoseOfOtherConsoles) {
    ASSERT_TRUE(store_.SetMute(kessa1_.userID, kessa3_.userID, true));
    // This console is system 0 (Kessa1 on pad 0, Kessa2 on pad 1); Kessa3 plays on system 1.
    PlaySystems(2, 0, true);
    state_->ActivatePlayer(0);
    state_->ActivatePlayer(1);
    // System and pad together tell where a player sits. Both local players get system 0, so the
    // player made below on system 1 is the remote one.
    for (std::uint8_t port = 0; port < 2; ++port) {
        state_->GetLocalPlayerInfo(port).SetSystemID(0);
        state_->GetLocalPlayerInfo(port).SetControllerIdx(port);
    }
    VokPlayerInfo remote;
    remote.SetSystemID(1);
    remote.SetControllerIdx(0);
    remote.SetLoggedInToLive(true);
    remote.GetOnlineUserInfo().SetOnlineUserId(plat::XUID{kessa3_.userID, 0});
    // The table must know the remote player before the lists arrive, because a fetched list is
    // applied to the players found there.
    network_.players.push_back(&remote);
    // Created before the lists are started, so it hears the mutes that follow from them.
    MuteRecorder recorder;
    const std::uint8_t kessa1 = state_->GetLocalPlayerInfo(0).GetPlayerID();
    const std::uint8_t kessa2 = state_->GetLocalPlayerInfo(1).GetPlayerID();

    ASSERT_TRUE(live_->GetMuteListMgr()->Start());
    // Waits for port 1, yet port 0's effects are checked first below: both lists have to be
    // through by then.
    ASSERT_TRUE(PumpUntil([&] { return live_->GetMuteListMgr()->IsInUse(1); }));
    EXPECT_TRUE(state_->GetLocalPlayerInfo(0).HasMuted(KQPlayerID(remote.GetPlayerID())));
    EXPECT_FALSE(state_->GetLocalPlayerInfo(0).HasMuted(KQPlayerID(kessa2)));
    const std::string muted = MuteRecorder::Line(kessa1, remote.GetPlayerID(), true);
    EXPECT_NE(std::find(recorder.voice.begin(), recorder.voice.end(), muted), recorder.voice.end());
    // Each port announces its decision about Kessa3, never about the other port's player.
    EXPECT_NE(std::find(recorder.announced.begin(), recorder.announced.end(), muted), recorder.announced.end());
    // Kessa2 has muted nobody, and that decision is announced as well, with false.
    EXPECT_NE(std::find(recorder.announced.begin(), recorder.announced.end(),
                        MuteRecorder::Line(kessa2, remote.GetPlayerID(), false)),
              recorder.announced.end());
    // With a space on either side the ID can match just the middle field, the remote player;
    // Kessa2 as the local player at the start of a line doesn't count.
    for (const std::string& line : recorder.announced)
        EXPECT_EQ(line.find(" " + std::to_string(kessa2) + " "), std::string::npos) << line;
    // A direct update for a player of this same console adds no announcement, so the two from the
    // lists remain the total.
    live_->UpdatePlayerMute(0, kessa2);
    EXPECT_EQ(recorder.announced.size(), 2u);
}

TEST_F(XboxStatsTest, ThePlayersPagesStopTheMuteListsAndTheirExitAppliesTheMuteTheirAMade) {
    ServeFromThisThread();
    PlaySystems(2, 0, true);
    for (std::uint8_t port = 0; port < 2; ++port) {
        state_->ActivatePlayer(port);
        state_->GetLocalPlayerInfo(port).SetSystemID(0);
        state_->GetLocalPlayerInfo(port).SetControllerIdx(port);
    }
    VokPlayerInfo remote;
    remote.SetSystemID(1);
    remote.SetControllerIdx(0);
    remote.SetLoggedInToLive(true);
    remote.GetOnlineUserInfo().SetOnlineUserId(plat::XUID{kessa3_.userID, 0});
    remote.GetOnlineUserInfo().SetGamertag(KQUnicodeString(u"Kessa3"));
    network_.players.push_back(&remote);
    // The list item refers to the remote player and is itself handed to the live manager by
    // address, so both live in this case until its end.
    KQPlayersListItem item(&remote);
    live_->AddUserToUIXPlayerList(&item);
    MuteRecorder recorder;
    const std::string muted = MuteRecorder::Line(state_->GetLocalPlayerInfo(0).GetPlayerID(), remote.GetPlayerID(), true);
    KQXbOnlineMuteListMgr* mutes = live_->GetMuteListMgr();
    ASSERT_TRUE(mutes->Start());
    ASSERT_TRUE(PumpUntil([&] { return mutes->IsInUse(0); }));
    // Nothing is muted at the service yet, so the first fetch leaves Kessa3 audible.
    EXPECT_FALSE(state_->GetLocalPlayerInfo(0).HasMuted(KQPlayerID(remote.GetPlayerID())));
    // That first fetch has already produced decisions; without clearing them the checks after the
    // page could not tell old lines from new.
    recorder.voice.clear();
    recorder.announced.clear();

    // The page opens for pad 0: the lists are stopped while it shows.
    live_->SetUIXFeatureToStart(KQXboxOnlineMgr::kPlayersFeature, 0, 0);
    ASSERT_TRUE(live_->StartUIXFeature());
    // The lists stop as soon as the page starts, so the page's own changes don't compete with a
    // list fetched earlier.
    EXPECT_FALSE(mutes->IsStarted());
    EXPECT_FALSE(mutes->IsInUse(0));
    std::uint32_t flags = 0;
    // Input waits until the page shows Kessa3 and knows its mutes, so that A meets a filled page
    // with a settled state.
    ASSERT_TRUE(PumpUntil([&] {
        engine_.DoWork(flags);
        return engine_.PageMutesKnown() && engine_.PageLines() == std::vector<std::string>{"Kessa3"};
    }));
    // A on Kessa3 puts Kessa3 on Kessa1's list at the service.
    plat::PadState pad;
    pad.analogButtons[plat::kPadA] = 200;
    engine_.SetInput(0, pad);
    // An empty pad follows at once, so A counts as pressed once and is not held while the page
    // goes on working.
    engine_.SetInput(0, plat::PadState{});
    std::vector<std::uint64_t> stored;
    // The page's work and the service take turns in this loop, and the store shows when the mute
    // has really arrived.
    ASSERT_TRUE(PumpUntil([&] {
        engine_.DoWork(flags);
        return store_.ListMutes(kessa1_.userID, stored) && stored == std::vector<std::uint64_t>{kessa3_.userID};
    }));
    // Muting on the page changes the list at the service and nothing more; the other consoles hear
    // of it after the exit.
    EXPECT_TRUE(recorder.announced.empty());
    // B ends the page; its exit fetches the lists again, which mute Kessa3 and say so.
    pad = plat::PadState{};
    pad.analogButtons[plat::kPadB] = 200;
    engine_.SetInput(0, pad);
    // One turn of work after B has to raise the exit flag, which is read from flags straight away.
    engine_.DoWork(flags);
    ASSERT_EQ(flags & kLiveWorkFlag_FeatureExited, kLiveWorkFlag_FeatureExited);
    // The engine only returns its flags. Passing them on over the bus is what lets the live
    // manager see the exit and start the mute lists again.
    KQSendMessage(kMsgID_UIXInput, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) { msg->AddPayloadULong(flags); });
    EXPECT_TRUE(mutes->IsStarted());
    ASSERT_TRUE(PumpUntil([&] { return mutes->IsInUse(0); }));
    EXPECT_TRUE(state_->GetLocalPlayerInfo(0).HasMuted(KQPlayerID(remote.GetPlayerID())));
    EXPECT_NE(std::find(recorder.voice.begin(), recorder.voice.end(), muted), recorder.voice.end());
    // Kessa2's list on pad 1 was not changed by pad 0's page.
    const std::string second = MuteRecorder::Line(state_->GetLocalPlayerInfo(1).GetPlayerID(), remote.GetPlayerID(), false);
    // The two ports' lists may be answered in either order, so both sides are sorted. Comparing
    // whole vectors also rules out a third announcement.
    std::sort(recorder.announced.begin(), recorder.announced.end());
    std::vector<std::string> expected = {muted, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(recorder.announced, expected);
    // The item is a local of this case, so the live manager is told of the departure before the
    // item is destroyed.
    live_->MoveUserToDepartedOnUIXPlayerList(&item);
}

TEST_F(XboxStatsTest, ThePresenceWordOfEachPortFollowsItsPlayerAndTheHostedGame) {
    // Kessa1 on pad 0 and Kessa2 on pad 1 in a hosted online game of session 0x77.
    state_->ActivatePlayer(0);
    state_->ActivatePlayer(1);
    network_.online = true;
    // The first byte alone names the session and, in PlayerTable, also makes it count as
    // registered.
    network_.hostKey.bytes[0] = 0x77;
    state_->ChangeGameState(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer, 0, 0));
    struct Case {
        const char* what;
        bool secondVoice, firstOffline, secondGuest, privateGame;
        std::uint16_t joinable;
        std::uint32_t first, second;  // the stored words; 0 for none sent
    };
    // The rows vary one thing against the first. A voice device on pad 1 turns its 0x11 into 0x19
    // and leaves pad 0 alone; shown offline turns 0x11 into 0x10. Without places a stranger could
    // take, both words are 0x03, but in a private game the private places are enough for 0x11.
    const Case cases[] = {
        {"public places open", false, false, false, false, kXbOnlineJoinable_Public, 0x11, 0x11},
        {"voice on the second pad only", true, false, false, false, kXbOnlineJoinable_Public, 0x11, 0x19},
        {"shown offline keeps the rest", false, true, false, false, kXbOnlineJoinable_Public, 0x10, 0x11},
        {"no open places", false, false, false, false, kXbOnlineJoinable_None, 0x03, 0x03},
        {"only private places of a public game", false, false, false, false, kXbOnlineJoinable_Private, 0x03, 0x03},
        {"private places of an invitation-only game", false, false, false, true, kXbOnlineJoinable_Private, 0x11, 0x11},
        {"a guest is never sent", false, false, true, false, kXbOnlineJoinable_Both, 0x11, 0},
    };
    for (const Case& c : cases) {
        // Both stored words go back to 0 before each row, so the wait can't be met by a word of
        // the row before, and a 0 that stays shows that nothing was sent.
        ASSERT_TRUE(store_.SetPresence(LivePresenceRow{kessa1_.userID, 0, 0}));
        ASSERT_TRUE(store_.SetPresence(LivePresenceRow{kessa2_.userID, 0, 0}));
        state_->GetLocalGameInfo().SetFlag(kGameInfoFlag_Private, c.privateGame);
        for (std::uint32_t port = 0; port < 2; ++port) {
            VokPlayerInfo& player = state_->GetLocalPlayerInfo(port);
            KQXbOnlineUserInfo& user = player.GetOnlineUserInfo();
            user.SetOnline(port == 0 && c.firstOffline ? 0 : 1);
            user.SetJoinableState(c.joinable);
            XNKID session{};
            session.bytes[0] = 0x77;
            user.SetSessionID(session);
            // The second part of the ID is the guest number: 1 makes the player on pad 1 a guest
            // in the last row, 0 is the account holder.
            user.SetOnlineUserId(plat::XUID{(port == 0 ? kessa1_ : kessa2_).userID, port == 1 && c.secondGuest ? 1u : 0u});
            player.SetVoiceDevicePresent(port == 1 && c.secondVoice);
        }
        live_->Reset();  // forces the next update to send
        // A missing row reads as 0xFFFFFFFF, a value that no case expects, so it can't pass for a
        // stored word.
        const auto stored = [&](const LiveAccount& user) {
            LivePresenceRow row;
            return store_.FindPresence(user.userID, row) ? row.state : 0xFFFFFFFFu;
        };
        // Both words must fit at the same moment. In the guest row the second is 0 from the start,
        // so there the wait is really for Kessa1's word.
        ASSERT_TRUE(PumpUntil([&] { return stored(kessa1_) == c.first && stored(kessa2_) == c.second; }))
            << c.what << " " << stored(kessa1_) << " " << stored(kessa2_);
        LivePresenceRow row;
        ASSERT_TRUE(store_.FindPresence(kessa1_.userID, row));
        // The session is sent along in every row, even when the player is shown offline or has no
        // places to offer.
        EXPECT_EQ(row.sessionID, 0x77u) << c.what;
    }
}

TEST_F(XboxStatsTest, AStatusForATaskThatIsNotThePortsCompletesNoList) {
    KQXbOnlineMuteListMgr* mutes = live_->GetMuteListMgr();
    ASSERT_TRUE(mutes->Start());
    // The address of a local stands in for a task handle: not null, and equal to no task that the
    // list manager holds.
    int stale = 0;
    KQSendMessage(kMsgID_XboxOnlineStatusUpdate, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<std::uint16_t>(kTaskID_MuteListDownloadPort0));
        msg->AddPayloadLong(XONLINETASK_S_SUCCESS);
        msg->AddPayload(static_cast<void*>(&stale));
    });
    // The status names port 0's task ID and reports success, yet the handle decides: the list
    // stays unfinished and its real task is kept.
    EXPECT_FALSE(mutes->IsInUse(0));
    EXPECT_NE(mutes->GetListTask(0), nullptr);
    EXPECT_TRUE(Asserted("task == mPlayerMuteList[port].mGetListTask"));
    // The real download still completes afterwards, so the stray status did not disturb it.
    ASSERT_TRUE(PumpUntil([&] { return mutes->IsInUse(0); }));
}

}  // namespace
