// The service's statistics and mute lists through the game's client: reads with the computed
// rank, the host's writes applied and a client's answered but not applied, writes for users
// outside the session refused, leaderboard pages by rating and around a pivot, mute lists.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/online/LiveEngine.h"
#include "platform/online/OnlineStats.h"
#include "services/live/LiveConsoles.h"
#include "services/live/LiveSeed.h"

namespace {

using live_test::LiveUsersTest;
using live_test::RawConsole;

// The two reserved statistic ids. A rating is stored and may be written or seeded; a rank is
// worked out from the ratings when it is read, and the tests below expect a write or a seed row
// for it to be refused.
constexpr std::uint16_t kRating = 0xFFFE;
constexpr std::uint16_t kRank = 0xFFFF;

class LiveStatsTest : public LiveUsersTest {
protected:
    // The base goes first because it opens store_, and AddAccount needs an open store. kessa1_ and
    // kessa2_ come from the base too.
    void SetUp() override {
        LiveUsersTest::SetUp();
        std::string error;
        ASSERT_TRUE(store_.AddAccount("Kessa3", kessa3_, error)) << error;
    }
    // Reports the session as the presence of the user on the port. The service decides who may
    // write ratings by session, so the test of writes does this for the host, and sends the same
    // from the raw client, before the first write.
    void SetPresence(std::uint32_t port, std::uint64_t session) {
        plat::OnlineTaskHandle task = nullptr;
        EXPECT_EQ(Run(plat::OnlineNotificationSetState(port, 0x11, session, &task), &task), XONLINETASK_S_SUCCESS);
    }
    // Puts the row straight into the store, past the service's checks on who may write. A failed
    // ASSERT here leaves only this helper; the test goes on with the failure recorded.
    void Seed(const LiveAccount& user, std::uint32_t board, std::uint16_t id, std::uint8_t type, std::uint64_t value) {
        LiveStatRow row;
        row.userID = user.userID;
        row.leaderboardID = board;
        row.statID = id;
        row.type = type;
        row.value = value;
        ASSERT_TRUE(store_.SetStat(row));
    }
    // Returns 0 both for a missing row and for a stored zero, so a test that wants to tell them
    // apart has to write values other than zero, as the ones here do.
    std::uint64_t Stored(const LiveAccount& user, std::uint32_t board, std::uint16_t id) {
        std::vector<LiveStatRow> rows;
        store_.ListStats(user.userID, board, rows);
        for (const LiveStatRow& row : rows)
            if (row.statID == id) return row.value;
        return 0;
    }
    // A rating group of one stat, as the upload writes it.
    struct Written {
        plat::OnlineStat stat{};
        plat::OnlineStatGroup group{};
    };
    // Leaves pStats unset: the result is copied into the caller's vector, and a pointer to
    // made.stat would dangle after that. Write sets it once the elements are in their final place.
    static Written Rating(const LiveAccount& user, std::uint32_t board, std::uint64_t value) {
        Written made;
        made.stat.wID = kRating;
        made.stat.type = plat::XONLINE_STAT_LONGLONG;
        made.stat.value = value;
        made.group.xuid = plat::XUID{user.userID, 0};
        made.group.dwLeaderBoardID = board;
        made.group.dwNumStats = 1;
        return made;
    }
    // Sends all the ratings as one request, one group for each. The groups point into the caller's
    // vector, so that vector must not grow or go away before Run returns.
    std::int32_t Write(std::vector<Written>& written) {
        std::vector<plat::OnlineStatGroup> groups;
        for (Written& w : written) {
            w.group.pStats = &w.stat;
            groups.push_back(w.group);
        }
        plat::OnlineTaskHandle task = nullptr;
        return Run(plat::OnlineStatWrite(static_cast<std::uint32_t>(groups.size()), groups.data(), &task), &task);
    }
    // The raw console's write of one rating for the user on its port 0.
    static plat::LiveFrame RawRatingWrite(const LiveAccount& user, std::uint64_t value) {
        plat::LiveFrame request;
        request.kind = plat::kLiveKind_StatWrite;
        // The port is the first value and the stat's bytes are the last. The tests rely on both
        // places when they spoil a good request through values[0] and values.back().
        request.AddInteger(0);
        request.AddInteger(1);
        request.AddInteger(user.userID);
        request.AddInteger(0);
        request.AddInteger(1);
        // The packed stat is little-endian: the id in bytes 0 and 1 (0xFE, 0xFF is kRating), the
        // type in byte 2, the value in bytes 3 to 10. For 777, which is 0x309, bytes 3 and 4 are
        // 0x09 and 0x03 and the rest are zero.
        std::uint8_t stat[plat::kLiveStatWriteSize] = {0xFE, 0xFF, 2};
        for (int i = 0; i < 8; ++i) stat[3 + i] = static_cast<std::uint8_t>(value >> (8 * i));
        request.AddBytes(stat, sizeof stat);
        return request;
    }

    // The user no test puts in a session, and the one who ties with kessa1_ on the seeded boards.
    // SetUp fills it in.
    LiveAccount kessa3_;
};

TEST_F(LiveStatsTest, TheHostsRatingWritesAreAppliedAndAClientsAreAnsweredButNot) {
    StartConsole();
    ASSERT_EQ(SignIn(&kessa1_), XONLINETASK_S_SUCCESS);
    // Creating the session makes this console its host; the raw console below only joins it
    // through its presence.
    const std::uint64_t session = IdOf(CreateSession(3));
    SetPresence(0, session);
    std::unique_ptr<RawConsole> client = Raw();
    ASSERT_EQ(client->Logon(0, kessa2_).status, XONLINETASK_S_SUCCESS);
    plat::LiveFrame presence;
    presence.kind = plat::kLiveKind_Presence;
    presence.AddInteger(0);
    presence.AddInteger(0x11);
    presence.AddInteger(session);
    ASSERT_EQ(client->Call(presence).status, XONLINETASK_S_SUCCESS);

    // The client's write of a rating of its session's player: success, nothing stored.
    EXPECT_EQ(client->Call(RawRatingWrite(kessa1_, 777)).status, XONLINETASK_S_SUCCESS);
    // The status alone looks the same as for an applied write, so the store and the log are what
    // show that the value was dropped.
    EXPECT_EQ(Stored(kessa1_, 1, kRating), 0u);
    EXPECT_NE(Log().find("not applied: not the host"), std::string::npos) << Log();

    // The host's write of both players' ratings and its game record.
    std::vector<Written> written = {Rating(kessa1_, 1, 550000), Rating(kessa2_, 1, 550000)};
    // One request carries both ratings: the host may write for a player on another console as long
    // as that player is in the session.
    EXPECT_EQ(Write(written), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(Stored(kessa1_, 1, kRating), 550000u);
    EXPECT_EQ(Stored(kessa2_, 1, kRating), 550000u);
    plat::OnlineStat record[3] = {};
    // Ids 0, 1 and 2 with the values 0x1111, 0x2222 and 0x3333, so each row can be told from the
    // others. The last is the 0x3333 checked in rows[2].
    for (std::uint16_t i = 0; i < 3; ++i) record[i] = plat::OnlineStat{i, 0, plat::XONLINE_STAT_LONGLONG, 0x1111u * (i + 1)};
    std::vector<plat::OnlineStatGroup> usage = {{plat::XUID{kessa1_.userID, 0}, 2, 3, record}};
    plat::OnlineTaskHandle task = nullptr;
    EXPECT_EQ(Run(plat::OnlineStatWrite(1, usage.data(), &task), &task), XONLINETASK_S_SUCCESS);
    std::vector<LiveStatRow> rows;
    ASSERT_TRUE(store_.ListStats(kessa1_.userID, 2, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].value, 0x3333u);

    // Refused whole: a rating of a user outside the session, a record of another console's
    // user, a stat of a type that is not 1 or 2, the service's own rank statistic.
    std::vector<Written> outsider = {Rating(kessa2_, 1, 1), Rating(kessa3_, 1, 1)};
    // Kessa2's rating would be accepted on its own, as it was above. That it is still 550000 and
    // not 1 shows that one bad group stops the whole request, including the groups before it.
    EXPECT_EQ(Write(outsider), XONLINE_E_STAT_PERMISSION_DENIED);
    EXPECT_EQ(Stored(kessa2_, 1, kRating), 550000u);
    // Kessa2 is in the session and the host could write that player's rating on board 1, but the
    // record on board 2 is taken only for the writer's own user.
    std::vector<plat::OnlineStatGroup> otherRecord = {{plat::XUID{kessa2_.userID, 0}, 2, 3, record}};
    EXPECT_EQ(Run(plat::OnlineStatWrite(1, otherRecord.data(), &task), &task), XONLINE_E_STAT_PERMISSION_DENIED);
    plat::LiveFrame badType = RawRatingWrite(kessa1_, 5);
    // Byte 2 is the type. The sender is not the host, yet the answer is an error and not the quiet
    // success of an unapplied write, so a malformed stat is reported to a client as well.
    badType.values.back().bytes[2] = 3;
    EXPECT_EQ(client->Call(badType).status, XONLINE_E_STAT_BAD_REQUEST);
    plat::LiveFrame rank = RawRatingWrite(kessa1_, 5);
    // Changing the low byte from 0xFE to 0xFF turns the id 0xFFFE into 0xFFFF, which is kRank.
    rank.values.back().bytes[0] = 0xFF;
    EXPECT_EQ(client->Call(rank).status, XONLINE_E_STAT_BAD_REQUEST);
    // A console with nobody signed in on the port writes nothing.
    plat::LiveFrame noUser = RawRatingWrite(kessa1_, 5);
    noUser.values[0].integer = 2;
    EXPECT_EQ(client->Call(noUser).status, XONLINE_E_STAT_PERMISSION_DENIED);
}

TEST_F(LiveStatsTest, AReadAnswersTheStoredStatsTheRankAndNoneForTheMissing) {
    Seed(kessa1_, 1, kRating, 2, 550000);
    Seed(kessa2_, 1, kRating, 2, 700000);
    Seed(kessa3_, 1, kRating, 2, 550000);
    // Board 5 gets a single stat and no rating, which gives the read below both a missing stat and
    // a missing rank.
    Seed(kessa1_, 5, 7, 1, 42);
    StartConsole();
    ASSERT_EQ(SignIn(&kessa2_), XONLINETASK_S_SUCCESS);

    plat::OnlineStat first[2] = {{kRating, 0, 2, 0}, {kRank, 0, 1, 0}};
    // Stat 8 and the rank start at 99, so a stat the answer skipped would keep it and fail the
    // checks.
    plat::OnlineStat second[3] = {{7, 0, 1, 0}, {8, 0, 2, 99}, {kRank, 0, 1, 99}};
    plat::OnlineStatGroup groups[2] = {{plat::XUID{kessa1_.userID, 0}, 1, 2, first},
                                     {plat::XUID{kessa1_.userID, 0}, 5, 3, second}};
    plat::OnlineTaskHandle task = nullptr;
    // With the last argument true the task is still open when Run returns. The results are read
    // from it, and the test closes it itself.
    ASSERT_EQ(Run(plat::OnlineStatRead(2, groups, &task), &task, true), XONLINETASK_S_SUCCESS);
    ASSERT_EQ(plat::OnlineStatReadGetResult(task, 2, groups), plat::kOnline_Ok);
    plat::OnlineTaskClose(task);
    EXPECT_EQ(first[0].type, plat::XONLINE_STAT_LONGLONG);
    EXPECT_EQ(first[0].value, 550000u);
    // Second by rating: 700000, then the lower user id of the two at 550000.
    EXPECT_EQ(first[1].type, plat::XONLINE_STAT_LONG);
    // The expected rank depends on which of the two tied accounts was given the lower id: 2 if it
    // is Kessa1, otherwise 3.
    EXPECT_EQ(first[1].value, kessa1_.userID < kessa3_.userID ? 2u : 3u);
    EXPECT_EQ(second[0].value, 42u);
    EXPECT_EQ(second[1].type, plat::XONLINE_STAT_NONE);
    EXPECT_EQ(second[1].value, 0u);
    // No rating on board 5: no rank either.
    EXPECT_EQ(second[2].type, plat::XONLINE_STAT_NONE);

    // Too many groups or stats are refused before they are sent.
    plat::OnlineStat many[65] = {};
    plat::OnlineStatGroup tooMany = {plat::XUID{kessa1_.userID, 0}, 1, 65, many};
    EXPECT_LT(plat::OnlineStatRead(1, &tooMany, &task), 0);
    // A refused read leaves no task behind to continue or close.
    EXPECT_EQ(task, nullptr);
    EXPECT_LT(plat::OnlineStatRead(0, groups, &task), 0);
}

TEST_F(LiveStatsTest, LeaderboardPagesGoByRatingThenUserAndAroundAPivot) {
    // Kessa2 first; Kessa1 and Kessa3 share a rating and go by user id.
    Seed(kessa1_, 4, kRating, 2, 500000);
    Seed(kessa2_, 4, kRating, 2, 900000);
    Seed(kessa3_, 4, kRating, 2, 500000);
    // The ids are given out by the store, so the order of the tied pair is worked out here and not
    // assumed from the order of creation.
    const LiveAccount* lowShared = kessa1_.userID < kessa3_.userID ? &kessa1_ : &kessa3_;
    const LiveAccount* highShared = lowShared == &kessa1_ ? &kessa3_ : &kessa1_;
    StartConsole();
    ASSERT_EQ(SignIn(&kessa1_), XONLINETASK_S_SUCCESS);

    // A null pivot pages by position, counting from 1; with a pivot, the page is placed around
    // that user. users holds the expected ids in page order.
    struct Case {
        const char* what;
        const LiveAccount* pivot;
        std::uint32_t pageStart, pageSize;
        std::vector<std::uint64_t> users;
    };
    // The board's order is Kessa2, lowShared, highShared. A page of 1 from position 2 is lowShared
    // alone. A page of 3 around highShared has room for one user above and one below; nobody is
    // below, so two come back.
    const std::vector<Case> cases = {
        {"top page", nullptr, 1, 101, {kessa2_.userID, lowShared->userID, highShared->userID}},
        {"from the second", nullptr, 2, 1, {lowShared->userID}},
        {"past the end", nullptr, 9, 5, {}},
        {"around the last", highShared, 1, 3, {lowShared->userID, highShared->userID}},
    };
    // The order of the ids sets the order of the results: for user i the rating is at stats[2 * i]
    // and the rank at stats[2 * i + 1].
    const std::uint16_t ids[] = {kRating, kRank};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::XUID pivot = c.pivot ? plat::XUID{c.pivot->userID, 0} : plat::XUID{};
        plat::OnlineTaskHandle task = nullptr;
        ASSERT_EQ(Run(plat::OnlineStatLeaderEnumerate(c.pivot ? &pivot : nullptr, c.pageStart, c.pageSize, 4, 2, ids,
                                                      &task),
                      &task, true),
                  XONLINETASK_S_SUCCESS);
        // Room for the largest page: 101 users with two stats each, so 202 stats.
        std::uint8_t users[101 * plat::kOnlineLeaderUserSize];
        plat::OnlineStat stats[202];
        std::uint32_t total = 0, returned = 0;
        ASSERT_EQ(plat::OnlineStatLeaderEnumerateGetResults(task, 101, users, 202, stats, &total, &returned),
                  plat::kOnline_Ok);
        plat::OnlineTaskClose(task);
        // The total is the size of the whole board, not of the page, so it is 3 even for the empty
        // page past the end.
        EXPECT_EQ(total, 3u);
        ASSERT_EQ(returned, c.users.size());
        for (std::uint32_t i = 0; i < returned; ++i) {
            plat::XUID xuid{};
            // The entries lie in a plain byte buffer with no promise of alignment, so the id is
            // copied out and not read through a cast pointer.
            std::memcpy(&xuid, users + i * plat::kOnlineLeaderUserSize, sizeof xuid);
            EXPECT_EQ(xuid.qwUserID, c.users[i]) << i;
            EXPECT_EQ(stats[2 * i].wID, kRating);
            EXPECT_EQ(stats[2 * i + 1].wID, kRank);
            EXPECT_EQ(stats[2 * i + 1].type, plat::XONLINE_STAT_LONG);
        }
    }
    // A pivot that has no row on the board.
    const plat::XUID nobody{0x1234, 0};
    plat::OnlineTaskHandle task = nullptr;
    EXPECT_EQ(Run(plat::OnlineStatLeaderEnumerate(&nobody, 1, 101, 4, 2, ids, &task), &task),
              XONLINE_E_STAT_USER_NOT_FOUND);
    // One more than the 101 the top page asks for. The call itself refuses it, with no task to
    // run.
    EXPECT_LT(plat::OnlineStatLeaderEnumerate(nullptr, 1, 102, 4, 2, ids, &task), 0);
}

TEST_F(LiveStatsTest, AMuteListIsThePortUsersOwnInTheOrderMuted) {
    // Kessa3 is muted before Kessa2 so that the order of muting differs from the order of names.
    // The third mute is on Kessa2's list and must not show up in Kessa1's.
    ASSERT_TRUE(store_.SetMute(kessa1_.userID, kessa3_.userID, true));
    ASSERT_TRUE(store_.SetMute(kessa1_.userID, kessa2_.userID, true));
    ASSERT_TRUE(store_.SetMute(kessa2_.userID, kessa1_.userID, true));
    StartConsole();
    ASSERT_EQ(SignIn(&kessa1_), XONLINETASK_S_SUCCESS);

    std::uint8_t users[250 * plat::kOnlineMuteUserSize];
    // The filler makes untouched bytes visible: the zero expected in users[12] below can only be
    // there if the call wrote it.
    std::memset(users, 0xAB, sizeof users);
    std::uint32_t count = 99;
    plat::OnlineTaskHandle task = nullptr;
    EXPECT_EQ(Run(plat::OnlineMutelistGet(0, 250, users, &count, &task), &task), XONLINETASK_S_SUCCESS);
    ASSERT_EQ(count, 2u);
    plat::XUID first{}, second{};
    std::memcpy(&first, users, sizeof first);
    std::memcpy(&second, users + plat::kOnlineMuteUserSize, sizeof second);
    EXPECT_EQ(first.qwUserID, kessa3_.userID);
    EXPECT_EQ(second.qwUserID, kessa2_.userID);
    EXPECT_EQ(users[12], 0);
    // A list longer than the caller's room is a failure, and writes nothing.
    count = 99;
    // Two users are muted and there is room for one. The list is not cut short to fit, and count
    // keeps its 99.
    EXPECT_LT(Run(plat::OnlineMutelistGet(0, 1, users, &count, &task), &task), 0);
    EXPECT_EQ(count, 99u);
    // Nobody on port 1.
    EXPECT_LT(plat::OnlineMutelistGet(1, 250, users, &count, &task), 0);

    // The start-up answers success once, then runs on.
    ASSERT_EQ(plat::OnlineMutelistStartup(&task), plat::kOnline_Ok);
    EXPECT_EQ(plat::OnlineTaskContinue(task), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(plat::OnlineTaskContinue(task), XONLINETASK_S_RUNNING);
    // The task is still running and would not finish by itself, so it is closed without being run
    // to an end.
    plat::OnlineTaskClose(task);
}

namespace {

// A players-list entry of the page: a gamertag and its user.
class PageEntry final : public ITitlePlayersListItem {
public:
    PageEntry(const char16_t* name, std::uint64_t id) : mName(name), mXUID{id, 0} {}
    const char16_t* GetName() override { return mName.c_str(); }
    const plat::XUID* GetXUID() override { return &mXUID; }
    std::uint32_t GetVoiceState() override { return 0; }
    bool IsTalking() override { return false; }
    std::uint32_t GetReserved() override { return 0; }
    // Orders by UTF-16 code unit, with a null entry counted as an empty name. Kessa1 against
    // Kessa3 gives -1, and against null it gives 1.
    std::int32_t Compare(ITitlePlayersListItem* other) override {
        const std::u16string theirs = other ? other->GetName() : u"";
        return mName == theirs ? 0 : mName > theirs ? 1 : -1;
    }

private:
    std::u16string mName;
    plat::XUID mXUID;
};

}  // namespace

TEST_F(LiveStatsTest, ThePlayersPagesAMutesOrUnmutesTheHighlightedPlayerOnThePortUsersList) {
    ASSERT_TRUE(store_.SetMute(kessa1_.userID, kessa3_.userID, true));
    StartConsole();
    ASSERT_EQ(SignIn(&kessa1_), XONLINETASK_S_SUCCESS);
    plat::LiveEngine engine("/nonexistent");
    ILivePlayersList* list = nullptr;
    ASSERT_EQ(engine.GetPlayersList(&list), 0);
    PageEntry self(u"Kessa1", kessa1_.userID), second(u"Kessa2", kessa2_.userID), third(u"Kessa3", kessa3_.userID);
    // Registered out of order on purpose of the check that follows: the page is expected to list
    // them by name.
    for (PageEntry* entry : {&third, &self, &second}) ASSERT_EQ(list->RegisterPlayer(entry), 0);
    ASSERT_EQ(engine.EnableFeature(UIX_PLAYERS_FEATURE), 0);
    const std::uint32_t params[kLivePlayersParamWords] = {28, 0, 0, 0, 1, 0, 3};
    ASSERT_EQ(engine.StartFeature(UIX_PLAYERS_FEATURE, 0, params, kLivePlayersParamWords), 0);
    // Nothing else runs the service after StartConsole, so each round steps it once and then lets
    // the engine take in the answer. It gives up after 200 rounds and reports whether the lines
    // match.
    const auto showing = [&](const std::vector<std::string>& lines) {
        for (int i = 0; i < 200 && engine.PageLines() != lines; ++i) {
            Step(1);
            engine.Pump();
        }
        return engine.PageLines() == lines;
    };
    // The port user's list is fetched with the page and marks who is on it.
    ASSERT_TRUE(showing({"Kessa1", "Kessa2", "Kessa3 - muted"})) << engine.PageLines().size();
    plat::PadState pad;
    // Sends the buttons down and then a pad with nothing held, so that the next call is a new
    // press and not the same one held on.
    const auto press = [&](std::uint16_t buttons, std::uint8_t a) {
        pad.buttons = buttons;
        pad.analogButtons[plat::kPadA] = a;
        engine.SetInput(0, pad);
        pad = plat::PadState{};
        engine.SetInput(0, pad);
    };
    std::vector<std::uint64_t> muted;
    // A on the page's own user changes nothing; on Kessa2 it mutes, on Kessa3 it unmutes.
    press(0, 200);
    // No change on the page can be waited for here, so a fixed 20 rounds give a wrongly sent mute
    // time to reach the store before it is read.
    for (int i = 0; i < 20; ++i) {
        Step(1);
        engine.Pump();
    }
    ASSERT_TRUE(store_.ListMutes(kessa1_.userID, muted));
    EXPECT_EQ(muted, std::vector<std::uint64_t>{kessa3_.userID});
    // The highlight starts on Kessa1; each press down moves it one line, to Kessa2 here and to
    // Kessa3 next.
    press(plat::kPadDPadDown, 0);
    press(0, 200);
    ASSERT_TRUE(showing({"Kessa1", "Kessa2 - muted", "Kessa3 - muted"}));
    press(plat::kPadDPadDown, 0);
    press(0, 200);
    ASSERT_TRUE(showing({"Kessa1", "Kessa2 - muted", "Kessa3"}));
    ASSERT_TRUE(store_.ListMutes(kessa1_.userID, muted));
    EXPECT_EQ(muted, std::vector<std::uint64_t>{kessa2_.userID});
    EXPECT_NE(Log().find("Kessa1 muted Kessa2"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Kessa1 unmuted Kessa3"), std::string::npos) << Log();
    // Only the page's own port user's list, and never of a user nobody signed in.
    std::unique_ptr<RawConsole> other = Raw();
    plat::LiveFrame set;
    set.kind = plat::kLiveKind_MutelistSet;
    set.AddInteger(0);
    set.AddInteger(kessa3_.userID);
    set.AddInteger(1);
    // Nobody has signed in on this console yet, so there is no user whose list could be changed.
    EXPECT_EQ(other->Call(set).status, XONLINE_E_LOGON_INVALID_USER);
    ASSERT_EQ(other->Logon(0, kessa2_).status, XONLINETASK_S_SUCCESS);
    // The user's own id and an unknown one are refused; a known one is the sender's own list.
    for (const std::uint64_t user : {kessa2_.userID, std::uint64_t{0x1234}}) {
        set.values[1].integer = user;
        EXPECT_EQ(other->Call(set).status, XONLINE_E_LOGON_INVALID_USER) << user;
    }
    set.values[1].integer = kessa3_.userID;
    EXPECT_EQ(other->Call(set).status, XONLINETASK_S_SUCCESS);
    // The request names only a port and the user to mute. The list is that of whoever is signed in
    // on the sender's port, so Kessa2's changes and Kessa1's stays as it was.
    ASSERT_TRUE(store_.ListMutes(kessa2_.userID, muted));
    EXPECT_EQ(muted, std::vector<std::uint64_t>{kessa3_.userID});
    ASSERT_TRUE(store_.ListMutes(kessa1_.userID, muted));
    EXPECT_EQ(muted, std::vector<std::uint64_t>{kessa2_.userID});
}

TEST_F(LiveStatsTest, TheFixtureStoresMutesAndStatsAndRefusesABadRow) {
    std::istringstream good(
        "mute Kessa1 Kessa2\n"
        "stat Kessa2 1 0xFFFE 2 550000\n"
        "stat Kessa2 3 7 1 4294967295\n");
    std::string error;
    ASSERT_TRUE(LoadLiveSeed(good, "good", directory_ + "/", store_, "", error)) << error;
    std::vector<std::uint64_t> muted;
    ASSERT_TRUE(store_.ListMutes(kessa1_.userID, muted));
    EXPECT_EQ(muted, std::vector<std::uint64_t>{kessa2_.userID});
    EXPECT_EQ(Stored(kessa2_, 1, kRating), 550000u);
    // 4294967295 is the largest value a stat of type 1 can hold; one more is among the refused
    // rows below.
    EXPECT_EQ(Stored(kessa2_, 3, 7), 0xFFFFFFFFu);
    // In order: no user to mute, an unknown gamertag, the computed rank, a type other than 1 or 2,
    // a value too large for type 1, a negative value, a board that is not a number.
    const char* bad[] = {"mute Kessa1", "mute Kessa1 Nobody", "stat Kessa2 1 0xFFFF 1 1", "stat Kessa2 1 5 3 1",
                         "stat Kessa2 1 5 1 4294967296", "stat Kessa2 1 5 2 -1", "stat Kessa2 x 5 2 1"};
    for (const char* line : bad) {
        std::istringstream in(line);
        error.clear();
        EXPECT_FALSE(LoadLiveSeed(in, "bad", directory_ + "/", store_, "", error)) << line;
        EXPECT_NE(error.find("bad:1: "), std::string::npos) << error;
    }
}

}  // namespace
