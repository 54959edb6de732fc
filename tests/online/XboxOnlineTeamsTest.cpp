// The Live teams component against the Live service in this process (the real wire): Kessa1
// on port 0 and Kessa2 on port 1 of one console, Kessa3 an account on no port. The get stack's
// order, creation after the tag check, the General's two-step hand-over, the continuous update
// on the game clock, the result codes, the test team and the console commands' own answers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/console/KQConsole.h"
#include "core/containers/KQArray.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "online/KQXboxOnlineMgr.h"
#include "online/components/KQXboxOnlineTeams.h"
#include "platform/online/LiveEngine.h"
#include "platform/online/OnlineLogon.h"
#include "services/live/LiveServiceTestSupport.h"
#include "state/StateBus.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/IVokUIMgr.h"

namespace {

// The privileges word with all bits set, which the store holds for a General; a former General
// goes back to 0.
constexpr std::uint32_t kGeneral = 0xFFFFFFFFu;

// The teams' completion messages as "<id> <code>".
class Completions {
public:
    Completions() {
        for (std::uint16_t id : kIDs) KQGameMessageHandler<Completions>::Register(this, id, &Completions::Handle);
    }
    ~Completions() {
        for (std::uint16_t id : kIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    void Handle(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID());
        // A message without a payload is recorded as its bare ID, so a missing code can't be taken
        // for code 0.
        if (msg->GetPayloadCount() > 0) line += " " + std::to_string(msg->GetPayloadInt(0));
        lines.push_back(line);
    }
    // Counts by prefix, so Count("1204") takes in "1204 0" and "1204 -7" alike. Waits use the bare
    // ID and the code is checked afterwards.
    std::size_t Count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> lines;

private:
    static constexpr std::uint16_t kIDs[] = {
        kMsgID_QueryTeamMembershipStatusComplete, kMsgID_CreateTeamComplete,        kMsgID_DeleteTeamComplete,
        kMsgID_GetTeamMembersComplete,            kMsgID_TeamMemberRecruitComplete, kMsgID_AnswerTeamRecruitComplete,
        kMsgID_UpdateTeamMottoComplete,           kMsgID_TeamMemberUpdateComplete,  kMsgID_TeamMemberRemoveComplete,
        kMsgID_GetArbitraryTeamComplete};
};

// The service answers on its own thread over a real connection, while the manager runs in the
// test's thread and moves on when live_->Update() is called. Nothing arrives in done_ unless the
// case pumps.
class XboxOnlineTeamsTest : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        directory_ = live_test::MakeTempDirectory();
        std::string error;
        // The store has to be open before the accounts are made, and the accounts must exist
        // before anyone can log on. users_ receives the IDs and keys used further down.
        ASSERT_TRUE(store_.Open(directory_ + "/live.db", error)) << error;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(store_.AddAccount("Kessa" + std::to_string(i + 1), users_[i], error)) << error;
        service_ = std::make_unique<LiveService>(store_, nullptr);
        // The refused creation depends on this word being on the service's list, as it uses it for
        // a tag.
        service_->SetBlockedWords({u"badword"});
        // Port 0 lets the system pick a free port; Port() reads it back for the client's address,
        // so runs side by side don't compete for a fixed one.
        ASSERT_TRUE(service_->Listen(plat::kLoopbackAddress, 0));
        ASSERT_TRUE(plat::OnlineSetServiceAddress(("127.0.0.1:" + std::to_string(service_->Port())).c_str()));
        // Set before the thread starts, or its loop could find false and end at once.
        serving_ = true;
        thread_ = std::thread([this] {
            while (serving_) service_->Poll(2);
        });
        previousUI_ = IVokUIMgr::Set(&ui_);
        state_ = VokStateMgr::Create();
        ASSERT_EQ(state_->Initialize("", nullptr), 0);
        live_ = KQXboxOnlineMgr::Create();
        ASSERT_EQ(live_->Initialize(), 0);
        live_->SetUIX(&engine_);
        live_->RegisterMessageHandlers();
        plat::OnlineLogonAccount accounts[2];
        // The position in this array is the controller port; null means nobody signs in there.
        const plat::OnlineLogonAccount* ports[4] = {&accounts[0], &accounts[1], nullptr, nullptr};
        for (int i = 0; i < 2; ++i) {
            accounts[i].userID = users_[i].userID;
            std::memcpy(accounts[i].key, users_[i].key, sizeof accounts[i].key);
            VokPlayerInfo& player = state_->GetLocalPlayerInfo(i);
            player.SetLoggedInToLive(true);
            // The player must carry the ID the store gave the account, since the service knows the
            // user by that ID and Xuid() builds the same value.
            player.GetOnlineUserInfo().SetOnlineUserId(Xuid(i));
            KQUnicodeString name;
            name.Set(users_[i].gamertag.c_str());
            player.GetOnlineUserInfo().SetGamertag(name);
        }
        plat::OnlineTaskHandle task = nullptr;
        ASSERT_EQ(plat::OnlineLogon(ports, &task), 0);
        // The logon task isn't registered with the live manager, so the condition itself continues
        // it until it stops answering running.
        ASSERT_TRUE(PumpUntil([&] { return plat::OnlineTaskContinue(task) != XONLINETASK_S_RUNNING; }));
        plat::OnlineTaskClose(task);
        teams_ = static_cast<KQXboxOnlineTeams*>(live_->Teams());
        // Created last, so a case starts with an empty list of completions.
        done_ = std::make_unique<Completions>();
    }
    void TearDown() override {
        // The recorder leaves the bus first, while the message manager still exists and before the
        // objects that send to it are deleted.
        done_.reset();
        delete live_;
        delete state_;
        IVokUIMgr::Set(previousUI_);
        // The flag ends the serving loop and the join waits for its last Poll(). Only then may
        // service_ be destroyed, because the thread calls into it.
        serving_ = false;
        if (thread_.joinable()) thread_.join();
        plat::OnlineCleanup();
        service_.reset();
        std::system(("rm -rf '" + directory_ + "'").c_str());
        BusTestWith::TearDown();
    }
    plat::XUID Xuid(int user) const { return plat::XUID{users_[user].userID, 0}; }
    // The condition is tested before an update, so one that already holds costs no pumping. Up to
    // 1000 turns of at least 2 ms give it two seconds or more, with one last test after the final
    // update.
    template <typename Condition>
    bool PumpUntil(Condition condition) {
        for (int i = 0; i < 1000; ++i) {
            if (condition()) return true;
            live_->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    // Runs 40 updates over at least 80 ms, giving an unwanted second message time to show up
    // before a case checks that there was just one.
    void Settle() {
        for (int i = 0; i < 40; ++i) {
            live_->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A team in the store: its General and members (user, privileges, recruit).
    std::uint64_t SeedTeam(const std::u16string& name, const std::vector<std::tuple<int, std::uint32_t, bool>>& rows) {
        // rows must not be empty: rows[0] founds the team and its recruit flag isn't read. AddTeam
        // comes first because the later rows need the team ID it fills in.
        LiveTeamRow team;
        team.name = name;
        // This data is what the client later shows as the tag "T".
        team.data = {'T', 0, 0, 0};
        LiveTeamMemberRow first;
        first.userID = users_[std::get<0>(rows[0])].userID;
        first.gamertag = users_[std::get<0>(rows[0])].gamertag;
        first.privileges = std::get<1>(rows[0]);
        bool taken = false;
        EXPECT_TRUE(store_.AddTeam(team, first, taken));
        for (std::size_t i = 1; i < rows.size(); ++i) {
            LiveTeamMemberRow row;
            row.teamID = team.teamID;
            row.userID = users_[std::get<0>(rows[i])].userID;
            row.gamertag = users_[std::get<0>(rows[i])].gamertag;
            row.privileges = std::get<1>(rows[i]);
            row.flags = std::get<2>(rows[i]) ? kLiveTeamMemberFlag_Recruit : 0;
            EXPECT_TRUE(store_.SetTeamMember(row));
        }
        return team.teamID;
    }
    // The membership of ports 0 and 1 fetched.
    void Query() {
        KQArray<std::uint8_t> ports;
        ports.Add(0);
        ports.Add(1);
        // Meant for one call per case: after a second one the wait would be met at once by the
        // message of the first.
        ASSERT_TRUE(teams_->QueryTeamMembershipStatus(ports));
        ASSERT_TRUE(PumpUntil([&] { return done_->Count("1203") == 1; }));
    }
    // The count is the total of 1206 messages expected so far in the case, not a number of
    // members. The update is stopped again so that no later list adds lines.
    void Members(std::uint8_t port, std::size_t count) {
        ASSERT_TRUE(teams_->StartContinuousUpdate(port));
        ASSERT_TRUE(PumpUntil([&] { return done_->Count("1206") == count; }));
        teams_->StopContinuousUpdate();
    }

    std::string directory_;
    LiveStore store_;
    LiveAccount users_[3];
    std::unique_ptr<LiveService> service_;
    // Atomic because the test's thread writes it while the serving thread reads it.
    std::atomic<bool> serving_{false};
    std::thread thread_;
    VokUIStandIn ui_;
    IVokUIMgr* previousUI_ = nullptr;
    VokStateMgr* state_ = nullptr;
    plat::LiveEngine engine_{""};
    KQXboxOnlineMgr* live_ = nullptr;
    KQXboxOnlineTeams* teams_ = nullptr;
    std::unique_ptr<Completions> done_;
};

TEST_F(XboxOnlineTeamsTest, TheMembershipQueryRunsTheLastPortFirstAndEndsOnce) {
    const std::uint64_t ravens = SeedTeam(u"Ravens", {{1, kGeneral, false}});
    KQArray<std::uint8_t> ports;
    ports.Add(0);
    ports.Add(1);
    ASSERT_TRUE(teams_->QueryTeamMembershipStatus(ports));
    // The stack: port 0's request (with 1203) below port 1's, which starts first.
    ASSERT_EQ(teams_->GetRequests().pendingRequests.Size(), 2u);
    // One update starts the request on top of the stack, the last element. It stays listed while
    // it runs, so both entries can still be inspected.
    live_->Update();
    ASSERT_EQ(teams_->GetRequests().state, KQXboxOnlineTeams::GetStateMachine::kRunning);
    EXPECT_EQ(teams_->GetRequests().pendingRequests[1].port, 1u);
    EXPECT_EQ(teams_->GetRequests().pendingRequests[0].completionMessage, kMsgID_QueryTeamMembershipStatusComplete);
    ASSERT_TRUE(PumpUntil([&] { return done_->Count("1203") == 1; }));
    Settle();
    // The completion message hangs on port 0's request, the bottom one, so a single 1203 stands
    // for both answers. Settling first would reveal a second.
    EXPECT_EQ(done_->lines, std::vector<std::string>{"1203 0"});
    EXPECT_FALSE(teams_->IsATeamMember(0));
    ASSERT_TRUE(teams_->IsATeamMember(1));
    // Kessa2 is users_[1] on port 1 and founded the team, so port 1 has a membership and port 0
    // has none.
    EXPECT_EQ(teams_->GetTeam(1).GetTeamXUID().qwUserID, ravens);
    EXPECT_EQ(teams_->GetTeam(1).GetTag(), KQUnicodeString(u"T"));
    // The tag is the port player's, and the first signed-in port with a team is port 1.
    EXPECT_EQ(state_->GetLocalPlayerInfo(1).GetOnlineUserInfo().GetTeamTag(), KQUnicodeString(u"T"));
    EXPECT_EQ(teams_->FindLocalTeam(), &teams_->GetTeam(1));
    // An empty port list starts nothing and is answered with false.
    EXPECT_FALSE(teams_->QueryTeamMembershipStatus(KQArray<std::uint8_t>()));
}

TEST_F(XboxOnlineTeamsTest, AnArbitraryTeamComesRecordFirstAndAMissingOneDropsTheStack) {
    const std::uint64_t ravens =
        SeedTeam(u"Ravens", {{2, kGeneral, false}, {1, 30, false}, {0, 0, true}});
    ASSERT_TRUE(teams_->RequestArbitraryTeam(0, plat::XUID{ravens, 0}));
    // The team record is on top: it runs before the member list.
    EXPECT_EQ(teams_->GetRequests().pendingRequests[1].type, KQXboxOnlineTeams::GetStateMachine::kTeamInfo);
    ASSERT_TRUE(PumpUntil([&] { return done_->Count("1219") == 1; }));
    EXPECT_EQ(done_->lines, std::vector<std::string>{"1219 0"});
    // A reference into the teams component, not a copy: it shows whatever the slot holds at the
    // time.
    const KQXboxTeam& team = teams_->GetArbitraryTeam();
    EXPECT_EQ(team.GetName(), KQUnicodeString(u"Ravens"));
    ASSERT_EQ(team.Members().Size(), 3u);
    EXPECT_TRUE(team.Members()[0].IsGeneral());
    EXPECT_TRUE(team.Members()[1].IsCaptain());
    EXPECT_TRUE(team.Members()[2].IsRecruit());
    // The recruit is listed but not counted: three rows, two members.
    EXPECT_EQ(team.GetMemberCount(), 2u);

    // A team that is none: its record clears the slot, and the member request then drops
    // every pending request without a message.
    ASSERT_TRUE(teams_->RequestArbitraryTeam(0, plat::XUID{0xFE00000000000042ull, 0}));
    // No message can be waited for here, so the emptied stack marks the end.
    ASSERT_TRUE(PumpUntil([&] { return teams_->GetRequests().pendingRequests.Size() == 0; }));
    Settle();
    // Still the one from the first, successful request.
    EXPECT_EQ(done_->Count("1219"), 1u);
    EXPECT_FALSE(teams_->IsTeamCacheValid(KQXboxOnlineTeams::kArbitraryTeamCacheIdx));
}

TEST_F(XboxOnlineTeamsTest, ARefusedTagEndsTheCreationAndTheNextOneMakesTheTeam) {
    // The tag is checked before anything is created, so the blocked word yields -7 and the store
    // stays without a team.
    ASSERT_TRUE(teams_->CreateTeam(0, KQUnicodeString(u"Ravens"), KQUnicodeString(u"badword"), KQUnicodeString(u"")));
    ASSERT_TRUE(PumpUntil([&] { return done_->Count("1204") == 1; }));
    EXPECT_EQ(done_->lines.back(), "1204 -7");
    EXPECT_EQ(store_.CountTeams(), 0u);
    // The creation must be back at idle, otherwise the next CreateTeam could not begin.
    EXPECT_EQ(teams_->GetCreationState(), KQXboxOnlineTeams::CreationStateMachine::kIdle);
    EXPECT_FALSE(teams_->IsATeamMember(0));

    ASSERT_TRUE(teams_->CreateTeam(0, KQUnicodeString(u"Ravens"), KQUnicodeString(u"RVN"), KQUnicodeString(u"Caw")));
    ASSERT_TRUE(PumpUntil([&] { return done_->Count("1204") == 2; }));
    EXPECT_EQ(done_->lines.back(), "1204 0");
    ASSERT_TRUE(teams_->IsATeamMember(0));
    EXPECT_TRUE(teams_->LocalPlayerIsGeneral(0));
    // The cached team is filled in by the creation itself; no membership query runs in this case.
    EXPECT_EQ(teams_->GetTeam(0).GetTag(), KQUnicodeString(u"RVN"));
    LiveTeamMemberRow row;
    ASSERT_TRUE(store_.FindTeamMember(users_[0].userID, row));
    EXPECT_EQ(row.privileges, kGeneral);
    // The same name from Kessa2: the service's "taken", code -1.
    ASSERT_TRUE(teams_->CreateTeam(1, KQUnicodeString(u"RAVENS"), KQUnicodeString(u"RVN"), KQUnicodeString(u"")));
    ASSERT_TRUE(PumpUntil([&] { return done_->Count("1204") == 3; }));
    EXPECT_EQ(done_->lines.back(), "1204 -1");
}

TEST_F(XboxOnlineTeamsTest, APromotionToGeneralEndsOnceAfterTheFormerGeneralStepsDown) {
    SeedTeam(u"Ravens", {{0, kGeneral, false}, {1, 0, false}});
    // The query finds the team and the member list then fills it; the promotion is checked against
    // that cached list as well as against the store.
    Query();
    Members(0, 1);
    ASSERT_EQ(teams_->GetTeam(0).Members().Size(), 2u);
    ASSERT_TRUE(teams_->PromoteToGeneral(0, Xuid(1)));
    ASSERT_TRUE(PumpUntil([&] { return done_->Count("1210") == 1; }));
    // The hand-over takes two member updates, so a message sent for each of them would show up as
    // a second 1210 during this wait.
    Settle();
    EXPECT_EQ(done_->Count("1210"), 1u);
    EXPECT_EQ(done_->lines.back(), "1210 0");
    EXPECT_EQ(teams_->GetModificationState(), KQXboxOnlineTeams::ModificationStateMachine::kIdle);
    EXPECT_TRUE(teams_->GetTeam(0).IsGeneral(Xuid(1)));
    // The former General drops to privileges 0: no longer an officer, yet still found in the
    // member list.
    EXPECT_FALSE(teams_->GetTeam(0).IsOfficer(Xuid(0)));
    ASSERT_NE(teams_->GetTeam(0).FindMember(Xuid(0)), nullptr);
    LiveTeamMemberRow former, general;
    ASSERT_TRUE(store_.FindTeamMember(users_[0].userID, former) && store_.FindTeamMember(users_[1].userID, general));
    EXPECT_EQ(former.privileges, 0u);
    EXPECT_EQ(general.privileges, kGeneral);
}

TEST_F(XboxOnlineTeamsTest, TheContinuousUpdateAsksAtOnceThenEverySixtySecondsOfGameTime) {
    SeedTeam(u"Ravens", {{0, kGeneral, false}});
    Query();
    // The fixture's clock on its fake ticks, running.
    clock_->Initialize();
    clock_->Unsuspend();
    ASSERT_TRUE(teams_->StartContinuousUpdate(0));
    // The first list arrives without the fake clock having moved, so starting the update asks
    // straight away.
    ASSERT_TRUE(PumpUntil([&] { return done_->Count("1206") == 1; }));
    // 59.9 s on: nothing more; at 60 s the next list.
    for (int frame = 0; frame < 599; ++frame) {
        // 599 frames of 100 ms make 59,900 ms, just short of the interval. The manager is updated
        // in each frame, so an early request would have had its chance.
        bus_test::FakeNow() += 100;
        clock_->Update();
        live_->Update();
    }
    Settle();
    EXPECT_EQ(done_->Count("1206"), 1u);
    // This brings the total to 60,100 ms, past the 60 s mark, and the second list becomes due.
    bus_test::FakeNow() += 200;
    clock_->Update();
    clock_->Update();
    ASSERT_TRUE(PumpUntil([&] { return done_->Count("1206") == 2; }));
    EXPECT_EQ(done_->lines.back(), "1206 0");
    teams_->StopContinuousUpdate();
    EXPECT_FALSE(teams_->IsContinuousUpdateOn());
}

TEST_F(XboxOnlineTeamsTest, ResultCodesAndTheTestTeam) {
    struct Case {
        std::uint32_t result;
        std::int32_t code;
    };
    // The first two results have the top bit clear and count as success. Among the failures six
    // have codes from -1 to -6 and -7 of their own or shared: the last three rows all give -7.
    const Case cases[] = {{0, 0},           {0x001500F0u, 0}, {0x8015210Du, -1}, {0x80157102u, -2},
                          {0x8015210Fu, -3}, {0x8015210Au, -4}, {0x80152003u, -5}, {0x8015210Bu, -6},
                          {0x8015210Cu, -7}, {0x80152112u, -7}, {0x80004005u, -7}};
    for (const Case& c : cases)
        EXPECT_EQ(KQXboxOnlineTeams::ResultCode(static_cast<std::int32_t>(c.result)), c.code) << std::hex << c.result;

    // Threshold 0: every draw is a team mate; member 0 the General, 9 and 19 Captains.
    KQRandom random;
    random.Seed(7);
    teams_->GenerateFakeTeam(25, 0.0f, random);
    const KQXboxTeam& team = teams_->GetTeam(0);
    ASSERT_EQ(team.Members().Size(), 25u);
    EXPECT_EQ(team.GetMemberCount(), 25u);
    EXPECT_EQ(team.GetName(), KQUnicodeString(u"Fake Team Numero Uno"));
    EXPECT_EQ(team.GetTag(), KQUnicodeString(u"<#1#>"));
    EXPECT_EQ(team.Members()[0].GetGamertag(), KQUnicodeString(u"TeamMate 0 (C)"));
    EXPECT_TRUE(team.Members()[0].IsGeneral());
    for (std::uint32_t i : {9u, 19u}) {
        EXPECT_TRUE(team.Members()[i].IsCaptain()) << i;
        // The names are checked by length: "TeamMate 19 (L)" has 15 characters and the one-digit
        // "TeamMate 9 (L)" has 14.
        EXPECT_EQ(team.Members()[i].GetGamertag().Length(), std::string("TeamMate 19 (L)").size() - (i == 9 ? 1 : 0));
    }
    // The made-up team is announced with the message of a fetched member list, so listeners need
    // no special case for it.
    EXPECT_EQ(done_->lines.back(), "1206 0");

    // 20 at 0.5 from a seeded generator: the recruits are the draws at or below 0.5.
    random.Seed(11);
    // A second generator with the same seed repeats the draws, so the expected numbers follow from
    // the seed. This holds as long as the team takes one UnitFloat() per member, in order.
    KQRandom replay;
    replay.Seed(11);
    std::uint32_t recruits = 0, mates = 0;
    for (int i = 0; i < 20; ++i) (replay.UnitFloat() > 0.5f ? mates : recruits) += 1;
    teams_->GenerateFakeTeam(20, 0.5f, random);
    // Counted from the list itself: the test members' XUIDs are all zero, as the cache's
    // local member's is, so the rank masks would leave them all out.
    std::uint32_t listedRecruits = 0, generals = 0, captains = 0;
    for (std::uint32_t i = 0; i < team.Members().Size(); ++i) {
        listedRecruits += team.Members()[i].IsRecruit();
        generals += team.Members()[i].IsGeneral();
        captains += team.Members()[i].IsCaptain();
    }
    EXPECT_EQ(team.GetMemberCount(), mates);
    EXPECT_EQ(listedRecruits, recruits);
    // The first team mate becomes the General, so a list made up of recruits alone would have
    // none.
    EXPECT_EQ(generals, mates > 0 ? 1u : 0u);
    // One Captain for ten full team mates: 25 mates give 2, at places 9 and 19, and 9 mates would
    // give none.
    EXPECT_EQ(captains, mates / 10);
}

TEST_F(XboxOnlineTeamsTest, TheConsoleCommandsAnswerTheirOwnChecks) {
    if (!KQConsole::GetInstancePointer()) KQConsole::Create();
    KQConsole::Instance()->RegisterPending(KQConsole::Instance());
    // Static because the output callback is a lambda without captures and can reach nothing local
    // to the case.
    static std::string printed;
    KQConsole::Instance()->SetOutputCallback([](const char* text) { printed += text; });
    const auto run = [](const char* line) {
        printed.clear();
        // The line goes through "%s", so a percent sign in a command would not be read as a
        // format.
        KQConsole::Instance()->Execute(false, "%s", line);
        return printed;
    };
    EXPECT_EQ(run("getMembers"), "Not a team member!\n");
    // Port 5 is out of range, while 4 is accepted further down for the looked-up team.
    EXPECT_EQ(run("getMembers 5"), "Invalid port!\n");
    // Port 3's player is not signed in: no member, and no assertion on its state.
    EXPECT_EQ(run("getMembers 3"), "Not a team member!\n");
    EXPECT_EQ(run("answerFriend maybe"), "answerFriend <yes|no|never>\n");
    EXPECT_EQ(run("answerRecruit"), "answerRecruit <yes|no|never>\n");
    EXPECT_EQ(run("dumpFriends"), "friends list not ready yet.\n");
    EXPECT_EQ(run("getTeamMembers on"), "Not a team member!\n");

    // Port 4, the looked-up team, is listed without the member check.
    const std::uint64_t ravens = SeedTeam(u"Ravens", {{2, kGeneral, false}, {1, 0, true}});
    ASSERT_TRUE(teams_->RequestArbitraryTeam(0, plat::XUID{ravens, 0}));
    // The team must have arrived before it is listed; the command prints what is cached.
    ASSERT_TRUE(PumpUntil([&] { return done_->Count("1219") == 1; }));
    // Numbering restarts in each group. The General also appears among the officers, and the last
    // group holds the recruit but not the General.
    EXPECT_EQ(run("getMembers 4"),
              "Everyone 0: Kessa3 (G)\nEveryone 1: Kessa2 (R)\nGeneral 0: Kessa3\nOfficers 0: Kessa3\n"
              "Recruits 0: Kessa2\nRecruits and Captains 0: Kessa2\n");

    // Kessa1's own team of one: nobody to promote; the motto's usage.
    SeedTeam(u"Crows", {{0, kGeneral, false}});
    // From here Kessa1 belongs to a team, so the commands get past the membership check and stop
    // at their next one.
    Query();
    Members(0, 1);
    EXPECT_EQ(run("createTeam"), "Already a team member!\n");
    EXPECT_EQ(run("promoteToCaptain"), "No one to promote!\n");
    EXPECT_EQ(run("demoteToRegularMember"), "No one to demote!\n");
    EXPECT_EQ(run("updateMotto"), "changeMotto <motto>\n");
    EXPECT_EQ(run("recruitByName"), "no name to recruit!\n");
    EXPECT_EQ(run("getTeamMembers maybe"), "getTeamMembers <on|off>\n");
    // The console is a single instance that outlives this case, so the callback is taken out
    // again.
    KQConsole::Instance()->SetOutputCallback(nullptr);
}

}  // namespace
