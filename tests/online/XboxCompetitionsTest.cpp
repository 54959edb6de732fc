// The competition manager against the Live service in this process (the real wire): Kessa1 on
// port 0, the General of Ravens, and Kessa2 on port 1 of one console. Creation, the three
// queries and their reports on channel 0, the wrappers' starts, the description's checks, the
// schedule of a create, and the console commands' own answers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "core/console/KQConsole.h"
#include "core/containers/KQArray.h"
#include "online/KQXboxOnlineMgr.h"
#include "online/components/CompetitionInfo.h"
#include "online/components/KQXboxCompetitionMgr.h"
#include "online/components/KQXboxOnlineTeams.h"
#include "online/time/FileTime.h"
#include "platform/online/LiveEngine.h"
#include "platform/online/OnlineLogon.h"
#include "services/live/LiveServiceTestSupport.h"
#include "state/StateBus.h"
#include "state/statemgr/VokStateMgr.h"
#include "support/TestDrives.h"
#include "ui/IVokUIMgr.h"

namespace {

using TavrinUtility::Day;
using TavrinUtility::Second;

// All 32 privilege bits set; Ravens() gives this to the team's first member.
constexpr std::uint32_t kGeneral = 0xFFFFFFFFu;

// Builds the value from single bytes, lowest first, so neither the host's byte order nor alignment
// matters. The 64-bit fields of the record start at offset 12, which is not a multiple of eight.
std::uint64_t Read64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return value;
}
std::uint32_t Read32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

// A description that is valid but for what a case changes.
void Fill(CompetitionDescription& desc) {
    desc.mName.Set(u"RidgeCup");
    // 127 has the seven low bits set and is the largest value that passes: the cases below show 0
    // and 128 refused.
    desc.mMatchDays = 127;
    plat::OnlineGetSystemTimeAsFileTime(&desc.mStartTime);
    // A start in the future is refused, so the start is set ten seconds back and stays in the past
    // whenever the check reads the clock.
    desc.mStartTime = desc.mStartTime - Second(10);
    // The upper end of the accepted range; 0 and 5 are refused below.
    desc.mRoundSetting = 4;
    desc.mMinEntrants = 8;
    desc.mMaxEntrants = 128;
}

TEST(CompetitionDescription, IsValidChecksEveryField) {
    struct Case {
        const char* what;
        // Lambdas that capture nothing convert to plain function pointers, which lets the table
        // hold them. A new case must not capture either.
        void (*change)(CompetitionDescription&);
        bool valid;
    };
    const Case cases[] = {
        {"as filled", [](CompetitionDescription&) {}, true},
        {"no name", [](CompetitionDescription& d) { d.mName.Clear(); }, false},
        {"a start in the future", [](CompetitionDescription& d) { d.mStartTime = d.mStartTime + Day(1); }, false},
        {"128 to 64 entrants", [](CompetitionDescription& d) { d.mMinEntrants = 128; d.mMaxEntrants = 64; }, false},
        {"64 to 64 entrants", [](CompetitionDescription& d) { d.mMinEntrants = 64; d.mMaxEntrants = 64; }, true},
        {"24 entrants", [](CompetitionDescription& d) { d.mMaxEntrants = 24; }, false},
        {"round setting 0", [](CompetitionDescription& d) { d.mRoundSetting = 0; }, false},
        {"round setting 5", [](CompetitionDescription& d) { d.mRoundSetting = 5; }, false},
        {"match days 0", [](CompetitionDescription& d) { d.mMatchDays = 0; }, false},
        {"match days 128", [](CompetitionDescription& d) { d.mMatchDays = 128; }, false},
        {"match day 1 only", [](CompetitionDescription& d) { d.mMatchDays = 1; }, true},
        {"settings read from another machine",
         [](CompetitionDescription& d) {
             std::stringstream stream;
             d.mSettings.Write(stream);
             // The read itself succeeds, and it is the settings it leaves behind that make the
             // description invalid. ASSERT_TRUE returns only from this lambda, so after a failure
             // here the loop still goes on to check IsValid.
             ASSERT_TRUE(d.mSettings.ReadChecked(stream));
         },
         false},
    };
    for (const Case& c : cases) {
        // A fresh description for each row, so that only that row's change can decide the result.
        CompetitionDescription desc;
        Fill(desc);
        c.change(desc);
        EXPECT_EQ(desc.IsValid(), c.valid) << c.what;
    }
}

TEST(CompetitionDescription, TheRecordHoldsTheScheduleFromNow) {
    CompetitionDescription desc;
    Fill(desc);
    desc.mMinEntrants = 16;
    desc.mMaxEntrants = 64;
    desc.mMatchDays = 0x15;
    desc.mRoundSetting = 2;
    // The low word is 0xFFFFFFF0, sixteen ticks short of wrapping. Day(1) is 0xC92A69C000, so
    // adding it takes the high word from 0x01DB5C0F to 0x01DB5CD9: 0xC9 for the day and one for
    // the carry.
    const std::uint64_t t = 0x01DB5C0F00000000ull + 0xFFFFFFF0u;  // a carry between the words
    // The record has no padding: three 32-bit fields fill bytes 0 to 11, five 64-bit times go up
    // to 51, and five more 32-bit fields end at 72.
    std::uint8_t record[72];
    BuildCompetitionRecord(desc, TavrinUtility::ULLToFileTime(t), record);
    EXPECT_EQ(Read32(record + 0), 0u);
    // The maximum number of entrants comes before the minimum, the reverse of the order in which
    // the description was filled.
    EXPECT_EQ(Read32(record + 4), 64u);
    EXPECT_EQ(Read32(record + 8), 16u);
    EXPECT_EQ(Read64(record + 12), t);
    EXPECT_EQ(Read64(record + 20), t + Day(1));
    EXPECT_EQ(Read64(record + 28), t + Day(2));
    EXPECT_EQ(Read64(record + 36), t + Day(3));
    // The last time stops one second short of four full days, unlike the three before it, which
    // are whole days from now.
    EXPECT_EQ(Read64(record + 44), t + Day(4) - Second(1));
    EXPECT_EQ(Read32(record + 52), 0u);
    EXPECT_EQ(Read32(record + 56), 4u);
    EXPECT_EQ(Read32(record + 60), 0x15u);
    EXPECT_EQ(Read32(record + 64), 1u);
    EXPECT_EQ(Read32(record + 68), 2u);
}

// Two threads share this fixture: thread_ polls the service, while the test thread drives the
// client through live_->Update(). Requests are answered asynchronously, so a test starts one and
// then pumps until its effect shows.
class XboxCompetitionsTest : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        directory_ = live_test::MakeTempDirectory();
        std::string error;
        ASSERT_TRUE(store_.Open(directory_ + "/live.db", error)) << error;
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(store_.AddAccount("Kessa" + std::to_string(i + 1), users_[i], error)) << error;
        service_ = std::make_unique<LiveService>(store_, nullptr);
        // Port 0 lets the system pick a free port, so the address for the client can only be put
        // together afterwards, from Port().
        ASSERT_TRUE(service_->Listen(plat::kLoopbackAddress, 0));
        ASSERT_TRUE(plat::OnlineSetServiceAddress(("127.0.0.1:" + std::to_string(service_->Port())).c_str()));
        // Set before the thread starts, or its loop could see false and end without polling once.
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
        // The logon takes one entry per controller port; null marks the two ports without a
        // player.
        const plat::OnlineLogonAccount* ports[4] = {&accounts[0], &accounts[1], nullptr, nullptr};
        for (int i = 0; i < 2; ++i) {
            accounts[i].userID = users_[i].userID;
            std::memcpy(accounts[i].key, users_[i].key, sizeof accounts[i].key);
            VokPlayerInfo& player = state_->GetLocalPlayerInfo(i);
            // The local player's state is filled in by hand here, because the logon below is
            // started directly at the platform layer and not through the manager's sign-in.
            player.SetLoggedInToLive(true);
            player.GetOnlineUserInfo().SetOnlineUserId(plat::XUID{users_[i].userID, 0});
            KQUnicodeString name;
            name.Set(users_[i].gamertag.c_str());
            player.GetOnlineUserInfo().SetGamertag(name);
        }
        plat::OnlineTaskHandle task = nullptr;
        ASSERT_EQ(plat::OnlineLogon(ports, &task), 0);
        // The logon is a task that advances when it is continued, so the condition does work as
        // well as testing: each round calls OnlineTaskContinue once, until the task is no longer
        // running.
        ASSERT_TRUE(PumpUntil([&] { return plat::OnlineTaskContinue(task) != XONLINETASK_S_RUNNING; }));
        plat::OnlineTaskClose(task);
        // The tests need the concrete manager for GetCreate(), GetDetailsQuery() and the report
        // handlers.
        competitions_ = static_cast<KQXboxCompetitionMgr*>(live_->Competitions());
    }
    // Runs even when an assertion ended SetUp early, so each step must cope with what was not
    // created yet: deleting null does nothing, and the thread is joined only if it was started.
    void TearDown() override {
        delete live_;
        delete state_;
        IVokUIMgr::Set(previousUI_);
        // The polling thread uses service_ without a lock, so it has to be stopped and joined
        // before service_ is reset below.
        serving_ = false;
        if (thread_.joinable()) thread_.join();
        plat::OnlineCleanup();
        service_.reset();
        std::system(("rm -rf '" + directory_ + "'").c_str());
        BusTestWith::TearDown();
    }
    // Tries up to 1000 rounds with a sleep of 2 ms in each, so it gives up after two seconds or a
    // little more. The condition is tested before each update and once more after the last, so a
    // result that arrives in the final round still counts.
    template <typename Condition>
    bool PumpUntil(Condition condition) {
        for (int i = 0; i < 1000; ++i) {
            if (condition()) return true;
            live_->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    // Kessa1 the General of Ravens, known to the teams component.
    std::uint64_t Ravens() {
        LiveTeamRow team;
        team.name = u"Ravens";
        LiveTeamMemberRow first;
        first.userID = users_[0].userID;
        first.gamertag = users_[0].gamertag;
        first.privileges = kGeneral;
        bool taken = false;
        // The team's id is read from the row after this call, as it is not set here by hand.
        EXPECT_TRUE(store_.AddTeam(team, first, taken));
        KQArray<std::uint8_t> ports;
        ports.Add(0);
        // The client learns of its membership only through this query. Until the answer is in,
        // commands that need a team refuse, as the console test shows.
        EXPECT_TRUE(live_->Teams()->QueryTeamMembershipStatus(ports));
        EXPECT_TRUE(PumpUntil([&] { return live_->Teams()->IsATeamMember(0); }));
        return team.teamID;
    }
    // Pumps until the channel has the line.
    bool Reported(const tavrin::test::ChannelCapture& channel, const std::string& line) {
        // Searches the whole captured text. The three queries report success with the same line,
        // so a test must clear the channel before each request, or an older line would satisfy the
        // wait at once.
        return PumpUntil([&] { return channel.Text().find(line) != std::string::npos; });
    }

    std::string directory_;
    // Declared before service_, which is built on it and so must not outlive it.
    LiveStore store_;
    LiveAccount users_[2];
    std::unique_ptr<LiveService> service_;
    // Atomic because TearDown writes it on the test thread while the polling thread reads it.
    std::atomic<bool> serving_{false};
    std::thread thread_;
    VokUIStandIn ui_;
    // The UI manager that was set before the test, put back in TearDown so that the global does
    // not point at a destroyed ui_.
    IVokUIMgr* previousUI_ = nullptr;
    VokStateMgr* state_ = nullptr;
    plat::LiveEngine engine_{""};
    KQXboxOnlineMgr* live_ = nullptr;
    KQXboxCompetitionMgr* competitions_ = nullptr;
};

TEST_F(XboxCompetitionsTest, ACreatedCompetitionIsListedSearchedAndDetailed) {
    tavrin::test::ChannelCapture& channel = log_;  // the fixture's capture of channel 0
    const std::uint64_t ravens = Ravens();
    CompetitionDescription desc;
    Fill(desc);
    ASSERT_TRUE(competitions_->CreateCompetition(0, desc));
    ASSERT_TRUE(Reported(channel, "Create succeeded!\n"));
    // The id comes from the finished operation, so it may be read only once the success line has
    // been reported.
    const std::uint64_t id = competitions_->GetCreate().Operation().GetCompetitionID();
    EXPECT_NE(id, 0u);
    // The attributes in their order, the creator's id and name among them.
    const CompetitionCreateOperation& made = competitions_->GetCreate().Operation();
    ASSERT_EQ(made.GetAttributeCount(), 10u);
    // Position matters as well as content: the loop compares by index, and the check after it
    // relies on the creator's id being at index 3.
    const std::uint32_t ids[10] = {0x8011000E, 0x8011001E, 0x8011001F, 0x00010001, 0x00110002,
                                   0x00010003, 0x00010004, 0x00110005, 0x00110006, 0x00210007};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(made.GetAttributes()[i].dwAttributeID, ids[i]) << i;
    EXPECT_EQ(made.GetAttributes()[3].info.integer, users_[0].userID);

    channel.Clear();
    ASSERT_TRUE(competitions_->RequestAllCompetitions(0, 0));
    ASSERT_TRUE(Reported(channel, "Query succeeded!\n"));
    KQArray<CompetitionInfo> all;
    std::uint32_t total = 0;
    // The return value is the number of items handed over, while total is set separately to the
    // size of the whole result; with one competition both are 1.
    ASSERT_EQ(competitions_->GetAllCompetitions(all, total), 1u);
    EXPECT_EQ(total, 1u);
    EXPECT_EQ(all[0].mCompetitionID, id);
    EXPECT_TRUE(all[0].mName == u"RidgeCup");
    EXPECT_TRUE(all[0].mCreatorName == u"Kessa1");
    EXPECT_EQ(all[0].mCreatorXUID.qwUserID, users_[0].userID);
    EXPECT_TRUE(all[0].mOwnerName == u"Ravens");
    EXPECT_EQ(all[0].mOwnerXUID.qwUserID, ravens);
    EXPECT_EQ(all[0].mSystemValue07, 127u);  // the match days
    EXPECT_EQ(all[0].mSystemValue11, 4u);    // the round setting

    channel.Clear();
    ASSERT_TRUE(competitions_->SearchCompetitionsByName(0));
    ASSERT_TRUE(Reported(channel, "Query succeeded!\n"));
    KQArray<CompetitionInfo> found;
    ASSERT_EQ(competitions_->GetSearchResults(found, total), 1u);
    EXPECT_EQ(found[0].mCompetitionID, id);
    // A search result has its id but not its name, which still holds the placeholder text. The
    // full listing above did have the name.
    EXPECT_TRUE(found[0].mName == u"Not downloaded yet!");

    channel.Clear();
    ASSERT_TRUE(competitions_->RequestCompetitionDetails(0, id));
    ASSERT_TRUE(Reported(channel, "Query succeeded!\n"));
    CompetitionInfo details;
    competitions_->GetCompetitionDetails(details);
    EXPECT_EQ(details.mCompetitionID, 0u);  // details fill the owner, the time and the values
    EXPECT_TRUE(details.mName.IsEmpty());
    EXPECT_TRUE(details.mOwnerName == u"Ravens");
    EXPECT_EQ(details.mOwnerXUID.qwUserID, ravens);
    EXPECT_EQ(details.mSystemValue12, 4u);

    // A finished request leaves no handler: the next one of each kind sets its own.
    EXPECT_EQ(competitions_->GetDetailsQuery().GetCallbackHandler(), nullptr);
    channel.Clear();
    // Only one competition was created, so the next id belongs to none and the service answers
    // that it was not found.
    ASSERT_TRUE(competitions_->RequestCompetitionDetails(0, id + 1));
    ASSERT_TRUE(Reported(channel, "Competition query failed: XONLINE_E_QUERY_ENTITY_NOT_FOUND\n"));
    // After a failure the query is neither running nor done, so a caller waiting only for IsDone()
    // would wait for ever.
    EXPECT_FALSE(competitions_->GetDetailsQuery().IsRunning());
    EXPECT_FALSE(competitions_->GetDetailsQuery().IsDone());
}

TEST_F(XboxCompetitionsTest, ARefusedCreateIsReportedWithItsCode) {
    tavrin::test::ChannelCapture& channel = log_;  // the fixture's capture of channel 0
    const std::uint64_t ravens = Ravens();
    // The team goes behind the client's back: the service refuses the create.
    ASSERT_TRUE(store_.DeleteTeam(ravens));
    CompetitionDescription desc;
    Fill(desc);
    // The start still succeeds, since the client goes by the membership it queried earlier. The
    // refusal arrives later, as a report.
    ASSERT_TRUE(competitions_->CreateCompetition(0, desc));
    ASSERT_TRUE(Reported(channel, "Competition operation failed: XONLINE_E_COMP_ACCESS_DENIED\n"));
    // The failure gives two lines: one with the code's name, and this one with the same code as a
    // number.
    EXPECT_NE(channel.Text().find("Create failed: " + std::to_string(XONLINE_E_COMP_ACCESS_DENIED) + "\n"),
              std::string::npos);
    EXPECT_EQ(competitions_->GetCreate().Operation().GetState(), CompetitionCreateOperation::kIdle);
    EXPECT_EQ(competitions_->GetCreate().GetCallbackHandler(), nullptr);
    EXPECT_EQ(store_.CountCompetitions(), 0u);
    // An unknown code is written as its signed value.
    channel.Clear();
    // Calls the handler directly, with no request behind it. As a signed 32-bit number 0x80150001
    // is 2148859905 - 4294967296 = -2146107391.
    competitions_->OnQueryFailed(static_cast<std::int32_t>(0x80150001u));
    EXPECT_EQ(channel.Text(), "Competition query failed: -2146107391\n");
}

TEST_F(XboxCompetitionsTest, AQueryRefusesAStartWhileRunningAndStartsAgainWhenDone) {
    // A query of the test's own, separate from the manager's, so the test must call Process()
    // itself; live_->Update() does not know of it.
    KQXboxCompetitionMgr::AllQuery query;
    // Before any start there is nothing to close or to process, and both calls say so with S_FALSE
    // rather than with an error.
    EXPECT_EQ(query.Close(), kCompetition_S_FALSE);
    EXPECT_EQ(query.Process(), kCompetition_S_FALSE);
    ASSERT_EQ(query.Start(0), 0);
    ASSERT_TRUE(query.IsRunning());
    // The second start is refused and leaves the request already under way untouched.
    EXPECT_EQ(query.Start(0), kCompetition_E_FAIL);
    EXPECT_TRUE(query.IsRunning());
    // No competition: done with 0 items.
    ASSERT_TRUE(PumpUntil([&] { return query.Process() != 0 || query.IsDone(); }));
    ASSERT_TRUE(query.IsDone());
    EXPECT_EQ(query.Results.GetSize(), 0u);
    EXPECT_EQ(query.dwTotalItemsInResult, 0u);
    // Updating a done query reports nothing; starting it again runs a new request.
    EXPECT_TRUE(query.Update());
    EXPECT_EQ(query.Start(0), 0);
    EXPECT_TRUE(query.IsRunning());
    // Closing a running query returns 0, unlike the S_FALSE for an idle one above, and ends the
    // request before it has an answer.
    EXPECT_EQ(query.Close(), 0);
    EXPECT_FALSE(query.IsRunning());
}

TEST_F(XboxCompetitionsTest, TheConsoleCommandsAnswerTheirOwnChecks) {
    // The console is global to the process, so another test may have created it already.
    if (!KQConsole::GetInstancePointer()) KQConsole::Create();
    KQConsole::Instance()->RegisterPending(KQConsole::Instance());
    // Static because the output callback is a lambda without captures, which can reach only
    // variables of static storage.
    static std::string printed;
    KQConsole::Instance()->SetOutputCallback([](const char* text) { printed += text; });
    const auto run = [](const char* line) {
        printed.clear();
        // The line goes in as an argument of "%s", so a percent sign in it would not be taken as a
        // format.
        KQConsole::Instance()->Execute(false, "%s", line);
        return printed;
    };
    // The name is fine here, so the answer shows that the membership check does not depend on a
    // bad argument. Ravens() must not be called before these two lines.
    EXPECT_EQ(run("createCompetition Other"), "Not a team member!\n");
    EXPECT_EQ(run("getAllCompetitions"), "Not a team member!\n");
    Ravens();
    EXPECT_EQ(run("createCompetition"), "Need a competition name\n");
    // Two words are two arguments, and the command wants exactly one name.
    EXPECT_EQ(run("createCompetition Two Words"), "Need a competition name\n");
    EXPECT_EQ(run("getCompDetails"), "No competition id supplied\n");
    EXPECT_EQ(run("getCompDetails ridge"), "No competition id supplied\n");
    // A negative number is treated like text: both count as no id.
    EXPECT_EQ(run("getCompDetails -5"), "No competition id supplied\n");
    // No request has run in this test, so the result commands find empty lists and the details
    // print their default values.
    EXPECT_EQ(run("getAllCompetitionsResults"), "No competitions\n");
    EXPECT_EQ(run("dumpSearchComp"), "No competitions\n");
    EXPECT_EQ(run("dumpCompDetails"), "   Competition ID: 0\nCompetition Name : \n      Owner Name : \n");
    EXPECT_EQ(store_.CountCompetitions(), 0u);
    state_->GetLocalPlayerInfo(0).SetLoggedInToLive(false);
    EXPECT_EQ(run("searchComp"), "Not logged in to Live!\n");
    // The console outlives this test, so the callback is removed to keep later output from being
    // collected here.
    KQConsole::Instance()->SetOutputCallback(nullptr);
}

}  // namespace
