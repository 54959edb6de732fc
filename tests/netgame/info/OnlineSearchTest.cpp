/*
 * Runs online searches from the start message to the list of games, with a scripted backend in
 * place of the service. A search is started by a message, its task is polled by the pump, which
 * reports the end by another message, and the hosts found are then probed while frames advance the
 * clock. The tests read the outcome from the game list, the posted messages and the log. Scripted
 * results and answers have to be set before the call that uses them, and host answers are matched
 * to the probed hosts by position.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/info/SessionsFixture.h"
#include "netgame/info/VokOnlineGameInfoMgr.h"
#include "platform/kernel/KernelNetStack.h"
#include "platform/online/OnlineMatch.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

using namespace netgame_test;
using plat::OnlineAttribute;
using plat::OnlineAttributeType;
using plat::OnlineSearchResult;
using plat::QosEntry;

// The task pump as the online services manager runs it: each pump polls the tasks and tells
// their owners of those that ended.
class TestPump : public IKQXboxOnlineMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    // From here on the pump holds the handle, until RemoveTask closes it or the fixture's TearDown
    // does.
    void AddTask(plat::OnlineTaskHandle task, std::uint16_t taskID, bool) override { tasks.push_back({taskID, task}); }
    // Drops the task from the list and closes its handle, so the caller must not use the handle
    // afterwards.
    void RemoveTask(plat::OnlineTaskHandle task) override {
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (tasks[i].handle == task) tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
        plat::OnlineTaskClose(task);
    }
    // With no join data the pointer is null and the size 0.
    const std::uint8_t* GetFriendJoinData(std::uint32_t& size) const override {
        size = friendJoin.empty() ? 0 : static_cast<std::uint32_t>(friendJoin.size());
        return friendJoin.empty() ? nullptr : friendJoin.data();
    }
    // Reports at most one ended task per call; tasks still running are passed over and polled
    // again next time.
    void Pump() {
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            // A copy and not a reference: the owner may call RemoveTask while it handles the
            // message, which erases the entry from the vector.
            const Task task = tasks[i];
            const std::int32_t status = plat::OnlineTaskContinue(task.handle);
            if (status == XONLINETASK_S_RUNNING) continue;
            KQSendMessage(kMsgID_XboxOnlineStatusUpdate, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
                msg->AddPayload(task.owner);
                msg->AddPayloadLong(status);
                msg->AddPayload(static_cast<void*>(task.handle));
            });
            // Handling the message may have changed the list, so the loop does not go on over it.
            return;
        }
    }
    // A task with the id its owner gave to AddTask. The id goes back as the first payload of the
    // status message.
    struct Task {
        std::uint16_t owner;
        plat::OnlineTaskHandle handle;
    };
    std::vector<Task> tasks;
    std::vector<std::uint8_t> friendJoin;
};

OnlineAttribute Integer(std::uint64_t value) { return {OnlineAttributeType::kInteger, value, {}}; }
OnlineAttribute Wide(const char16_t* text) { return {OnlineAttributeType::kString, 0, text}; }

// One number identifies a host: it fills the address and is the lowest byte of the session id,
// with the rest left at its default. Host 1 therefore has session id 1, which the verify test
// expects as its search attribute.
OnlineSearchResult Result(std::uint8_t host, std::vector<OnlineAttribute> attributes) {
    OnlineSearchResult result;
    std::memset(result.hostAddress.bytes, host, sizeof result.hostAddress.bytes);
    result.sessionID.bytes[0] = host;
    result.keyExchangeKey.bytes[0] = host;
    result.attributes = std::move(attributes);
    return result;
}

// Gives the two values of a quick match row. The packages are a mask of the content a host needs,
// and 0 needs none.
OnlineSearchResult QuickMatchResult(std::uint8_t host, const char16_t* name, std::uint64_t packages = 0) {
    return Result(host, {Wide(name), Integer(packages)});
}

// A finished answer. The default bandwidths are exactly the least that is joinable, so a test that
// sets just the round trip lets that value decide.
QosEntry Answer(std::uint16_t rtt, std::uint32_t up = 65536, std::uint32_t down = 65536) {
    return QosEntry{1, 8, rtt, up, down};
}

class OnlineSearchTest : public SessionsTest {
protected:
    // Backend and pump are installed before the base class sets up the manager, and TearDown
    // removes them after the manager is gone, so it has both from its setup to its end.
    void SetUp() override {
        previousBackend_ = plat::SetOnlineBackend(&service_);
        IKQXboxOnlineMgr::Set(&pump_);
        SessionsTest::SetUp();
        online_ = manager_->GetOnlineInfoMgr();
        Watch({kMsgID_OnlineSearchResultsAvailable, kMsgID_CannotJoinOnlineGame, kMsgID_OnlineSearchFailed,
               kMsgID_RecommendedMaxPlayersForLiveFound, kMsgID_ChangeGameStates});
    }
    void TearDown() override {
        SessionsTest::TearDown();
        // Tasks that a test left running are closed while the backend is still installed.
        for (const TestPump::Task& task : pump_.tasks) plat::OnlineTaskClose(task.handle);
        IKQXboxOnlineMgr::Set(nullptr);
        plat::SetOnlineBackend(previousBackend_);
    }
    // Sends the kind of search as the first payload and the further values after it, each as a
    // signed integer. The optimatch test builds its own message because it also needs an unsigned
    // value and a bool.
    void Start(std::int32_t kind, std::initializer_list<std::int32_t> more = {}) {
        Local(kMsgID_StartOnlineSearch, [&](KQGameMessage* msg) {
            msg->AddPayload(kind);
            for (std::int32_t value : more) msg->AddPayload(value);
        });
    }
    // The pump ends the search; the probe's polls follow, a second apart.
    void Finish(std::uint32_t ms = 1100) {
        // The pump comes first because the end of the search task is what starts the probe. The
        // default of 1100 ms then covers one poll of the probe.
        pump_.Pump();
        Frame(ms);
    }
    // Joins the names of the valid entries in list order, each followed by a space, so one
    // comparison checks both content and order. Entries can become invalid without moving the
    // others, hence the check on each index.
    std::string Names() const {
        std::string names;
        for (std::int32_t i = 0; i < online_->GetNumGameInfos(); ++i)
            if (online_->IsGameInfoValid(i)) names += std::string(online_->GetHostInfo(i)->GetGameName().CStr()) + " ";
        return names;
    }

    plat::ScriptedOnline service_;
    plat::OnlineBackend* previousBackend_ = nullptr;
    TestPump pump_;
    VokOnlineGameInfoMgr* online_ = nullptr;
};

TEST_F(OnlineSearchTest, AQuickMatchListsTheReachableHostsBestFirst) {
    // Equal round trips: the later host first; exactly 700 ms and 65536 bits per second each way
    // are joinable, 701 ms and one bit less are not.
    service_.results = {QuickMatchResult(1, u"Alpha"), QuickMatchResult(2, u"Bravo"), QuickMatchResult(3, u"Slow"),
                        QuickMatchResult(4, u"Edge"), QuickMatchResult(5, u"Thin")};
    // By position these are the answers of Alpha, Bravo, Slow, Edge and Thin. Slow fails by one
    // millisecond and Thin by one bit per second, despite its short round trip.
    service_.hostAnswers = {Answer(300), Answer(300), Answer(701), Answer(700), Answer(100, 65535)};
    Start(kSearchQuickMatch, {7});
    EXPECT_EQ(service_.procedure, 1u);
    EXPECT_EQ(service_.maxResults, 25u);
    ASSERT_EQ(service_.parameters.size(), 2u);
    EXPECT_EQ(service_.parameters[0].value, 7u);
    EXPECT_EQ(service_.parameters[1].value, rules_.GetVersion());
    EXPECT_TRUE(online_->IsSearching());
    Finish();
    EXPECT_EQ(service_.probes, 8u);
    EXPECT_EQ(service_.bitsPerSecond, 32768u);
    EXPECT_EQ(service_.hostsProbed, 5u);
    EXPECT_EQ(Names(), "Bravo Alpha Edge ");
    EXPECT_EQ(online_->GetHostInfo(0)->GetPingTime(), 300);
    ASSERT_EQ(SeenOf(kMsgID_OnlineSearchResultsAvailable).size(), 1u);
    // The payload is not a number of games: it is 0 with three listed. The optimatch test sees 1
    // there.
    EXPECT_EQ(SeenOf(kMsgID_OnlineSearchResultsAvailable)[0].payloads[0], "0");
    EXPECT_FALSE(online_->IsSearching());
    // The search has taken its ended task back from the pump, which also closed the handle.
    EXPECT_TRUE(pump_.tasks.empty());
}

TEST_F(OnlineSearchTest, AnOptimatchStartsAtTheNextUpdateWithItsFilters) {
    // The values that reach the game are the name, 95 seconds elapsed, 3 players, room for 8 and
    // the text of the game type. The second result has two values where the query has eight
    // columns.
    service_.results = {Result(1, {Wide(u"Ridge"), Integer(95), Integer(3), Integer(8), Integer(2), Wide(u"Firefight"),
                                   Integer(0), Integer(0)}),
                        Result(2, {Wide(u"Cut short"), Integer(1)})};
    service_.hostAnswers = {Answer(100), Answer(100)};
    // Game type 5, values 11 and 12, any rank, any choice, not the team's games.
    Local(kMsgID_StartOnlineSearch, [](KQGameMessage* msg) {
        msg->AddPayload(static_cast<int>(kSearchOptiMatch));
        msg->AddPayload(5);
        msg->AddPayload(11);
        msg->AddPayload(12);
        msg->AddPayload(0u);
        msg->AddPayload(-1);
        msg->AddPayload(false);
    });
    EXPECT_TRUE(online_->IsSearching());
    // The message only marks the search as wanted: the backend has not been called, although
    // IsSearching() already holds. The quick match above reaches it within Start.
    EXPECT_EQ(service_.procedure, 0u);
    Frame();
    EXPECT_EQ(service_.procedure, 2u);
    EXPECT_EQ(service_.maxResults, 50u);
    ASSERT_EQ(service_.parameters.size(), 7u);
    const bool nulls[] = {false, false, true, true, false, false, false};
    // The backend's order is not the message's: the message gives 5, 11, 12 and the attributes are
    // 12, 11, then the two nulls for rank and choice, then 5. The last, 0, is the false for the
    // team, which is sent as a value. The zeros in the null places are not compared.
    const std::uint64_t values[] = {12, 11, 0, 0, 5, rules_.GetVersion(), 0};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(service_.parameters[i].isNull, nulls[i]) << i;
        if (!nulls[i]) {
            EXPECT_EQ(service_.parameters[i].value, values[i]) << i;
        }
    }
    Finish();
    // The result of two values cannot be parsed: its line, and no game.
    EXPECT_NE(log_.Text().find("VokOnlineGameInfoMgr::QuickMatchInfo::Set - could not parse results"), std::string::npos);
    ASSERT_EQ(Names(), "Ridge ");
    const VokGameInfo* ridge = online_->GetHostInfo(0);
    EXPECT_EQ(ridge->GetMaxPlayers(), 8);
    EXPECT_EQ(ridge->GetNumPlayersInGame(), 3);
    EXPECT_FLOAT_EQ(ridge->GetElapsedTime(), 95.0f);
    EXPECT_STREQ(ridge->GetMultiplayerGameType().CStr(), "Firefight");
    EXPECT_EQ(SeenOf(kMsgID_OnlineSearchResultsAvailable)[0].payloads[0], "1");
}

TEST_F(OnlineSearchTest, HostsWithoutTheContentHereAreRejected) {
    // Each host needs a package that is not installed here, so both are dropped before the probe.
    // The search still ends normally and posts its results message, with an empty list.
    service_.results = {QuickMatchResult(1, u"Alpha", 0x4), QuickMatchResult(2, u"Bravo", 0x100)};
    Start(kSearchQuickMatch, {7});
    Finish();
    EXPECT_EQ(online_->GetNumGameInfos(), 0);
    ASSERT_EQ(SeenOf(kMsgID_OnlineSearchResultsAvailable).size(), 1u);
    EXPECT_EQ(SeenOf(kMsgID_OnlineSearchResultsAvailable)[0].payloads[0], "0");
    EXPECT_NE(log_.Text().find("Rejecting server due to incompatible downloadable content"), std::string::npos);
    EXPECT_EQ(service_.hostsProbed, 0u);
}

TEST_F(OnlineSearchTest, TheConsolesOwnSessionIsNeitherListedNorJoined) {
    // This console hosts: the service answers its own session among the others. (Without a
    // game on the network the manager lets its session go at its next frame: each search is
    // answered while it holds it.)
    const auto host = [&] {
        // The bind address is set just while the session is created and is cleared again below. An
        // ASSERT in here leaves the lambda and not the test.
        plat::SetNetBindHost("127.0.0.1");
        if (!manager_->GetLocalNetworkInfo()) {
            KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
            ASSERT_TRUE(manager_->ActivateNetworkInfo());
            manager_->GetLocalNetworkInfo()->CreateHostSession();
        }
        plat::SetNetBindHost(nullptr);
        ASSERT_TRUE(manager_->IsHostSessionRegistered());
    };
    host();
    OnlineSearchResult own = QuickMatchResult(1, u"Own");
    // The session id is what marks a result as this console's own; the name and address play no
    // part in the setup.
    own.sessionID = manager_->GetHostSessionKeyID();
    service_.results = {own, QuickMatchResult(2, u"Bravo")};
    // One answer for two results: the own session is skipped before the probe, so Bravo is the
    // first host probed.
    service_.hostAnswers = {Answer(100)};
    Start(kSearchQuickMatch, {7});
    Finish();
    EXPECT_EQ(service_.hostsProbed, 1u) << "only the other host is probed";
    EXPECT_EQ(Names(), "Bravo ");
    EXPECT_NE(log_.Text().find("skipping this console's own session"), std::string::npos);

    // Nothing but its own session: no game to join.
    seen_.clear();
    host();
    // Read again because host() may have created a new session since the first search, and the old
    // id would not match it.
    own.sessionID = manager_->GetHostSessionKeyID();
    service_.results = {own};
    Start(kSearchQuickMatch, {7});
    Finish();
    EXPECT_EQ(Names(), "");
    ASSERT_EQ(SeenOf(kMsgID_OnlineSearchResultsAvailable).size(), 1u);
    // Even a search that finds nothing else must not switch the game to joining itself.
    EXPECT_TRUE(SeenOf(kMsgID_ChangeGameStates).empty());
}

TEST_F(OnlineSearchTest, ACancelDuringTheProbeKeepsTheHostsFoundSoFarAndPostsNothing) {
    service_.results = {QuickMatchResult(1, u"Alpha"), QuickMatchResult(2, u"Bravo")};
    // Alpha has answered and Bravo has not: a default entry stands for a host still waiting.
    service_.hostAnswers = {Answer(200), QosEntry{}};
    service_.probePolls = 100;
    Start(kSearchQuickMatch, {7});
    Finish(3000);
    EXPECT_TRUE(online_->IsProbeActive());
    // While the probe runs, nothing is listed, not even Alpha with its answer in. The cancel below
    // is what lists it.
    EXPECT_EQ(online_->GetNumGameInfos(), 0);
    Local(kMsgID_CancelOnlineSearch, [](KQGameMessage*) {});
    EXPECT_FALSE(online_->IsSearching());
    EXPECT_EQ(Names(), "Alpha ");
    EXPECT_TRUE(SeenOf(kMsgID_OnlineSearchResultsAvailable).empty());
}

TEST_F(OnlineSearchTest, SearchesThatFailOrCannotProbeSaySo) {
    struct Case {
        bool startFails, probeFails;
        std::int32_t status;
        std::uint16_t posted;  // 0: nothing
    } cases[] = {
        {true, false, XONLINETASK_S_SUCCESS, 0},
        {false, false, plat::kOnlineTask_Failed, kMsgID_OnlineSearchFailed},
        {false, true, XONLINETASK_S_SUCCESS, kMsgID_OnlineSearchFailed},
    };
    // Each round clears the messages, so the counts belong to one case. In the first case no task
    // is created, so Finish has nothing to report, the status is not used, and the failure shows
    // in the log alone. The other two post the failure message and leave the list empty.
    for (const Case& c : cases) {
        seen_.clear();
        service_.searchStartFails = c.startFails;
        service_.probeStartFails = c.probeFails;
        service_.searchStatus = c.status;
        service_.results = {QuickMatchResult(1, u"Alpha")};
        service_.hostAnswers = {Answer(100)};
        Start(kSearchQuickMatch, {7});
        Finish();
        EXPECT_EQ(SeenOf(kMsgID_OnlineSearchFailed).size(), c.posted == kMsgID_OnlineSearchFailed ? 1u : 0u);
        EXPECT_TRUE(SeenOf(kMsgID_OnlineSearchResultsAvailable).empty());
        EXPECT_FALSE(online_->IsSearching());
        EXPECT_EQ(online_->GetNumGameInfos(), 0);
    }
    EXPECT_NE(log_.Text().find("VokOnlineGameInfoMgr::HandleStartOnlineSearch -  Could not start quick match search"),
              std::string::npos);
    // Without a connection to the Live service a search cannot start: it is not searching.
    plat::SetOnlineBackend(nullptr);
    seen_.clear();
    Start(kSearchQuickMatch, {7});
    EXPECT_FALSE(online_->IsSearching());
    Finish();
    EXPECT_TRUE(SeenOf(kMsgID_OnlineSearchResultsAvailable).empty());
    // Puts the fixture's backend back, so TearDown closes down with the one SetUp installed.
    plat::SetOnlineBackend(&service_);
}

TEST_F(OnlineSearchTest, AVerifiedGameIsJoinedUnlessItIsFullOrGone) {
    service_.results = {QuickMatchResult(1, u"Alpha"), QuickMatchResult(2, u"Bravo")};
    service_.hostAnswers = {Answer(100), Answer(200)};
    Start(kSearchQuickMatch, {7});
    Finish();
    ASSERT_EQ(Names(), "Alpha Bravo ");

    // Full: stale, and cannot be joined.
    service_.results = {Result(1, {Integer(8), Integer(8), Integer(0), Integer(0)})};
    // The second value is the index of the game in the list, here Alpha. The answer's first two
    // values decide: 8 and 8 means full, 8 and 3 leaves room.
    Start(kSearchVerifyJoin, {0});
    EXPECT_EQ(service_.procedure, 4u);
    // Alpha was made as host 1, so its session id is 1: the search asks for the listed game's
    // session, not for its index.
    EXPECT_EQ(service_.parameters[0].value, 1u);
    Finish();
    EXPECT_EQ(SeenOf(kMsgID_CannotJoinOnlineGame).size(), 1u);
    // The full game loses its entry, but the list is not closed up: Bravo is still at index 1 for
    // the next search.
    EXPECT_FALSE(online_->HasGameInfo(0));
    EXPECT_TRUE(SeenOf(kMsgID_ChangeGameStates).empty());

    // Room left: joined as a client on the joining screen.
    service_.results = {Result(2, {Integer(8), Integer(3), Integer(0), Integer(0)})};
    Start(kSearchVerifyJoin, {1});
    Finish();
    ASSERT_EQ(SeenOf(kMsgID_ChangeGameStates).size(), 1u);
    // Recorded payloads are text, so the state is turned back into a number before its mode and
    // screen are taken out.
    const std::uint32_t state = static_cast<std::uint32_t>(std::stoul(SeenOf(kMsgID_ChangeGameStates)[0].payloads[0]));
    EXPECT_EQ(IVokStateMgr::GetGameStateMode(state), 3);
    EXPECT_EQ(IVokStateMgr::GetGameStateScreen(state), 25);
    EXPECT_STREQ(manager_->GetSelectedHostName().CStr(), "Bravo");

    // An answer about a host no longer listed cannot be joined.
    service_.results = {Result(9, {Integer(8), Integer(3), Integer(0), Integer(0)})};
    Start(kSearchVerifyJoin, {1});
    Finish();
    // The messages were not cleared in between, so this counts the full game and the unknown host
    // together.
    EXPECT_EQ(SeenOf(kMsgID_CannotJoinOnlineGame).size(), 2u);
}

TEST_F(OnlineSearchTest, AFriendsGameNotFoundCannotBeJoined) {
    pump_.friendJoin.assign(18, 0);
    // Byte 10 is the lowest byte of the session id in the join data, so 0x42 there becomes the
    // search attribute 0x42.
    pump_.friendJoin[10] = 0x42;
    service_.results.clear();
    Start(kSearchJoinFriend);
    EXPECT_EQ(service_.parameters[0].value, 0x42u);
    Finish();
    EXPECT_EQ(SeenOf(kMsgID_CannotJoinOnlineGame).size(), 1u);
    // Found and reachable: listed as the friend's game with its joinable mark; too slow to
    // answer the probe well: not listed.
    service_.results = {Result(3, {})};
    service_.hostAnswers = {Answer(700)};
    Start(kSearchJoinFriend);
    Finish();
    // The result has no attributes and so no name; the game is listed under this fixed one.
    EXPECT_EQ(Names(), "JoinFriend Game ");
    EXPECT_TRUE(online_->IsHostJoinable(0));
    service_.hostAnswers = {Answer(701)};
    Start(kSearchJoinFriend);
    Finish();
    // The new search has also replaced the game listed by the one before, so a failed probe does
    // not leave an old entry joinable.
    EXPECT_EQ(online_->GetNumValidGameInfos(), 0);
    EXPECT_FALSE(online_->IsHostJoinable(0));
}

TEST_F(OnlineSearchTest, TheHostsUpstreamRecommendsItsPlayerLimits) {
    // Each limit belongs to the lower row: an upstream of 131072 still gives 2, 3 and 3, and one
    // bit more gives 2, 4 and 4. At 524288 it is 4, 6 and 6, and one more gives 6, 8 and 8.
    struct Case {
        std::uint32_t up;
        std::int32_t coop, team, solo;
    } cases[] = {{131072, 2, 3, 3}, {131073, 2, 4, 4}, {524288, 4, 6, 6}, {524289, 6, 8, 8}};
    for (const Case& c : cases) {
        seen_.clear();
        service_.serviceAnswer = Answer(50, c.up);
        online_->StartBandwidthProbe();
        EXPECT_EQ(service_.servicesProbed, 1u);
        Frame(1100);
        EXPECT_FALSE(online_->IsBandwidthProbeActive());
        EXPECT_EQ(SeenOf(kMsgID_RecommendedMaxPlayersForLiveFound).size(), 1u);
        EXPECT_EQ(online_->GetRecommendedMaxPlayers(2), c.coop) << c.up;
        EXPECT_EQ(online_->GetRecommendedMaxPlayers(4), c.team) << c.up;
        EXPECT_EQ(online_->GetRecommendedMaxPlayers(3), c.solo) << c.up;
    }
    // The fixed maximums are separate from the recommendation: a team game still allows 12
    // although the last row recommended 8.
    EXPECT_EQ(online_->GetMaxPlayers(2), 6);
    EXPECT_EQ(online_->GetMaxPlayers(4), 12);
    EXPECT_EQ(online_->GetMaxPlayers(3), 16);
    // A probe that never answers ends at ten seconds with the lowest row.
    seen_.clear();
    service_.serviceAnswer = QosEntry{};
    service_.probePolls = 1000;
    online_->StartBandwidthProbe();
    // Nine seconds are inside the limit, and the two that follow make eleven and pass it.
    Frame(9000);
    EXPECT_TRUE(online_->IsBandwidthProbeActive());
    Frame(2000);
    EXPECT_FALSE(online_->IsBandwidthProbeActive());
    // The timeout replaces the 8 left by the last case with the lowest row's 3, so an old
    // measurement does not outlive a probe without an answer.
    EXPECT_EQ(online_->GetRecommendedMaxPlayers(4), 3);
}

}  // namespace
