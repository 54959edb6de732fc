// The Live manager's side of the Live pages against a scripted engine: the features enabled
// and started with their parameter records, the exits dispatched, the players list fed by the
// network manager's entries, the voice engine lent to the pages and stopped around the
// sign-in.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frame/input/IVoiceManager.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/players/KQPlayersListItem.h"
#include "online/KQXboxOnlineMgr.h"
#include "platform/online/LiveEngine.h"
#include "platform/online/OnlineMatch.h"
#include "state/IVokNetworkMgr.h"

namespace {

// An engine that records what the manager asks and answers as told.
class ScriptedEngine final : public ILiveEngine, public ILivePlayersList {
public:
    std::int32_t SetInput(std::uint32_t, const plat::PadState&) override { return 0; }
    // Reports no work at all, so an exit reaches the manager only when a test sends the flags
    // through Input().
    std::int32_t DoWork(std::uint32_t& flags) override {
        flags = 0;
        return 0;
    }
    std::int32_t EnableFeature(std::uint32_t feature) override {
        // Recorded before the answer is chosen, so refused calls appear in the list too.
        calls.push_back("enable " + std::to_string(feature));
        return enableFails ? -1 : 0;
    }
    std::int32_t StartFeature(std::uint32_t feature, std::uint32_t port, const std::uint32_t* params,
                              std::uint32_t count) override {
        calls.push_back("start " + std::to_string(feature) + " " + std::to_string(port));
        // Copies the words, because the record belongs to the caller and may be gone once the call
        // returns. The tests compare it afterwards.
        started = std::vector<std::uint32_t>(params, params + count);
        return startResult;
    }
    std::int32_t GetExitInfo(UIXExitInfo& info) override {
        // The information is filled in even when exitResult reports a failure. exitResult is the
        // result of this call, while the result inside exit is that of the feature which ended.
        info = exit;
        return exitResult;
    }
    std::int32_t SetProperty(std::uint32_t property, std::uintptr_t value) override {
        calls.push_back("set " + std::to_string(property) + " " + std::to_string(value));
        // Only properties 0 to 7 are kept. A higher one is still recorded in calls, but reads back
        // as 0.
        if (property < 8) properties[property] = value;
        return 0;
    }
    std::int32_t GetProperty(std::uint32_t property, std::uintptr_t& value) override {
        value = property < 8 ? properties[property] : 0;
        return 0;
    }
    std::int32_t UseVoiceMail(bool use) override {
        calls.push_back(use ? "voice mail" : "no voice mail");
        return 0;
    }
    std::int32_t GetPlayersList(ILivePlayersList** list) override {
        *list = listFails ? nullptr : this;
        // On success the engine hands itself out as the players list, so list calls land in the
        // same calls vector and their order against engine calls can be checked.
        return listFails ? -1 : 0;
    }
    std::int32_t RegisterPlayer(ITitlePlayersListItem* item) override {
        calls.push_back("register");
        registered.push_back(item);
        // One result serves both registering and unregistering, so setting listResult makes the
        // two fail together.
        return listResult;
    }
    std::int32_t UnregisterPlayer(ITitlePlayersListItem* item) override {
        calls.push_back("unregister");
        unregistered.push_back(item);
        return listResult;
    }
    void PlayersChanged() override { calls.push_back("changed"); }

    std::vector<std::string> calls;
    std::vector<std::uint32_t> started;
    std::vector<ITitlePlayersListItem*> registered, unregistered;
    std::uintptr_t properties[8] = {};
    bool enableFails = false, listFails = false;
    std::int32_t startResult = 0, exitResult = 0, listResult = 0;
    // Returned by GetExitInfo as it stands; a test fills it before sending the exit flag.
    UIXExitInfo exit;
};

// The voice manager's stops and starts.
class CountingVoice final : public IVoiceManager {
public:
    void Initialize() override { ++starts; }
    void Shutdown() override { ++stops; }
    int starts = 0, stops = 0;
};

// The manager's messages to this console, as "<id> <int payloads>".
class Heard {
public:
    // Registers this object's address with the message manager, and the destructor takes it out
    // again. It must therefore be created after the bus is up and destroyed before the bus goes
    // down.
    Heard() {
        for (std::uint16_t id : kIDs) KQGameMessageHandler<Heard>::Register(this, id, &Heard::Handle);
    }
    ~Heard() {
        for (std::uint16_t id : kIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    void Handle(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID());
        // Payloads that are not ints are left out of the line without a mark, so "1192 3" says
        // that message 1192 had one int payload, 3, and perhaps others of another type.
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i)
            if (msg->GetPayloadChecked(i, kClassID_KQInt)) line += " " + std::to_string(msg->GetPayloadInt(i));
        lines.push_back(line);
    }
    std::vector<std::string> lines;

private:
    // Messages with other ids are not heard, so a test that counts another message must add it
    // here first.
    static constexpr std::uint16_t kIDs[] = {kMsgID_UIXExited, kMsgID_StartOnlineSearch, kMsgID_LogonComplete};
};

class XboxLivePagesTest : public bus_test::BusTestWith<KQSystemDirectoryStandIn, bus_test::RecordingSender<IVokNetworkMgr>> {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        // The scripted backend goes in before the manager is created and initialized, and TearDown
        // takes it out only after the manager is deleted.
        previous_ = plat::SetOnlineBackend(&service_);
        live_ = KQXboxOnlineMgr::Create();
        ASSERT_EQ(live_->Initialize(), 0);
        previousVoice_ = gVoiceManager;
        // The voice manager is a global pointer. The former one is kept and restored, since voice_
        // dies with the fixture.
        gVoiceManager = &voice_;
        heard_.emplace();
    }
    void TearDown() override {
        // Has to come before the base TearDown, because the destructor of Heard still needs the
        // message manager to unregister.
        heard_.reset();
        gVoiceManager = previousVoice_;
        delete live_;
        plat::SetOnlineBackend(previous_);
        BusTestWith::TearDown();
    }
    // The engine's work flags for this console, as the input manager sends them; then the
    // posted messages go out.
    void Input(std::uint32_t flags) {
        KQSendMessage(kMsgID_UIXInput, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) { msg->AddPayloadULong(flags); });
        mgr_->Update();
    }
    std::size_t Count(const std::string& line) const {
        std::size_t n = 0;
        // Adds the bool as 0 or 1. The whole line must match, so counting a bare id leaves out
        // messages of that id that had int payloads.
        for (const std::string& heard : heard_->lines) n += heard == line;
        return n;
    }

    plat::ScriptedOnline service_;
    plat::OnlineBackend* previous_ = nullptr;
    KQXboxOnlineMgr* live_ = nullptr;
    ScriptedEngine engine_;
    CountingVoice voice_;
    IVoiceManager* previousVoice_ = nullptr;
    // Optional so that SetUp and TearDown decide when it is registered, and not the construction
    // of the fixture.
    std::optional<Heard> heard_;
};

TEST_F(XboxLivePagesTest, SetUIXEnablesTheThreeFeaturesInOrderThenTheListAndProperties) {
    live_->SetUIX(&engine_);
    // The comparison is exact: a further call, or the same calls in another order, would fail it.
    EXPECT_EQ(engine_.calls, (std::vector<std::string>{"enable 1", "enable 2", "enable 3", "set 1 1", "voice mail"}));
    EXPECT_EQ(log_.Text().find("SetUIX"), std::string::npos) << log_.Text();

    // An engine that refuses everything: one line each, two blanks after the dash.
    engine_.enableFails = engine_.listFails = true;
    // Runs on the same manager, which still has the list from the first call. The empty registered
    // list below shows that the failed retrieval replaces it rather than leaving the old one in
    // use.
    live_->SetUIX(&engine_);
    for (const char* line : {"KQXboxOnlineMgr::SetUIX -  could not enable logon feature",
                             "KQXboxOnlineMgr::SetUIX -  could not enable friends feature",
                             "KQXboxOnlineMgr::SetUIX -  could not enable players feature",
                             "KQXboxOnlineMgr::SetUIX -  could not retrieve the players list interface"})
        EXPECT_NE(log_.Text().find(line), std::string::npos) << line;
    // Without the list the players of the game are not handed on.
    KQPlayersListItem item;
    live_->AddUserToUIXPlayerList(&item);
    EXPECT_TRUE(engine_.registered.empty());
}

TEST_F(XboxLivePagesTest, EachFeatureStartsWithItsParameterRecordOrFailsWithItsLine) {
    live_->SetUIX(&engine_);
    // The manager and the engine number the features differently: the manager's 0 starts the
    // engine's 3, and its 1 starts the engine's 2. In params the first word is the size of the
    // record in bytes, 7 words * 4 = 28 or 6 * 4 = 24, and the second is the port, 2.
    struct Case {
        std::uint32_t feature;
        const char* call;
        std::vector<std::uint32_t> params;
        const char* failure;
    };
    const Case cases[] = {
        {0, "start 3 2", {28, 2, 0, 0, 1, 0, 3}, "KQXboxOnlineMgr::StartPlayersFeature - Could not start the feature"},
        {1, "start 2 2", {24, 2, 0, 0, 0, 0}, "KQXboxOnlineMgr::StartFriendsFeature - Could not start the feature"},
    };
    for (const Case& c : cases) {
        for (const bool fails : {false, true}) {
            engine_.calls.clear();
            engine_.startResult = fails ? -1 : 0;
            // Cleared for each run, since the check at the end also wants the failure line to be
            // absent when the start succeeds.
            log_.Clear();
            live_->SetUIXFeatureToStart(c.feature, 2, 0);
            EXPECT_EQ(live_->StartUIXFeature(), !fails) << c.feature;
            ASSERT_FALSE(engine_.calls.empty());
            // Looks at the last call only, because the manager may set properties before it starts
            // the feature.
            EXPECT_EQ(engine_.calls.back(), c.call);
            EXPECT_EQ(engine_.started, c.params);
            // An equality and not just a search: the line must be there when the start fails and
            // must not be there when it works.
            EXPECT_EQ(log_.Text().find(c.failure) != std::string::npos, fails) << log_.Text();
        }
    }
    // The friends pages may migrate the host; the players pages leave the property alone.
    EXPECT_EQ(engine_.properties[UIX_PROPERTY_HOST_NO_MIGRATION], 0u);

    // Feature 2 is none of them: nothing starts.
    engine_.calls.clear();
    // This is the manager's number 2. The engine's feature 2 exists and was started above through
    // number 1.
    live_->SetUIXFeatureToStart(2, 0, 0);
    EXPECT_FALSE(live_->StartUIXFeature());
    EXPECT_TRUE(engine_.calls.empty());
}

TEST_F(XboxLivePagesTest, TheFriendsExitJoinsAFriendOnlyForReasonFive) {
    live_->SetUIX(&engine_);
    std::uint8_t record[kXbFriendRecordSize] = {};
    // The name sits at offset 12 of the record. Six bytes are copied without a terminator, and the
    // zeroed rest of the array ends the string.
    std::memcpy(record + 12, "Kessa2", 6);
    struct Case {
        std::uint32_t reason;
        std::int32_t result;
        bool joins;
        bool logged;  // the exit information's failure line
    };
    // The fourth row has a failed result together with reason 5: the failure is logged, yet the
    // join goes ahead, so the reason alone decides. Reason 9 is unknown and must not join.
    const Case cases[] = {{4, 0, false, false}, {6, 0, false, false}, {5, 0, true, false}, {5, -5, true, true},
                          {9, 0, false, false}};
    for (const Case& c : cases) {
        // A join target stays set until it is cleared, so without this a row that follows a join
        // would seem to join as well.
        live_->ClearJoinTarget();
        heard_->lines.clear();
        log_.Clear();
        engine_.exit = UIXExitInfo{UIX_FRIENDS_FEATURE, c.reason, c.result, record};
        Input(kLiveWorkFlag_FeatureExited);
        EXPECT_EQ(live_->IsAutoJoinGame(), c.joins) << c.reason;
        EXPECT_EQ(Count("1192 3"), c.joins ? 1u : 0u) << c.reason;
        // The exit message goes out exactly once for every row, including the unknown reason and
        // the failed result.
        EXPECT_EQ(Count(std::to_string(kMsgID_UIXExited)), 1u) << c.reason;
        EXPECT_EQ(log_.Text().find("GetExitInfo() failed") != std::string::npos, c.logged) << log_.Text();
        if (c.joins) {
            // The whole record is compared and not just the name, as the join target has to be a
            // full copy of the friend's record.
            EXPECT_EQ(std::memcmp(live_->GetJoinTarget(), record, sizeof record), 0);
        }
    }
    // The log is cleared at the start of each row, so it now holds only the text of the last one,
    // reason 9.
    EXPECT_NE(log_.Text().find("HandleFriendsExit - unknown exit reason 9"), std::string::npos) << log_.Text();

    // An exit that cannot be read is logged and still ends in the exit message; work flags
    // without bit 8 end in nothing.
    heard_->lines.clear();
    log_.Clear();
    engine_.exitResult = -1;
    // The second flag shows that the exit bit is picked out of a combination and not compared with
    // the whole value.
    Input(kLiveWorkFlag_FeatureExited | kLiveWorkFlag_InputConsumed);
    EXPECT_NE(log_.Text().find("KQXboxOnlineMgr::HandleUIXInput - GetExitInfo() failed"), std::string::npos);
    EXPECT_EQ(heard_->lines, std::vector<std::string>{std::to_string(kMsgID_UIXExited)});
    Input(kLiveWorkFlag_InputConsumed | kLiveWorkFlag_Draw);
    // Still the one line from the step before, because lines is not cleared in between.
    EXPECT_EQ(heard_->lines.size(), 1u);
}

TEST_F(XboxLivePagesTest, ThePlayersOfTheGameReachTheListAndItsChangeNotice) {
    KQPlayersListItem item;
    // Before the engine: nothing, after the assertion.
    live_->AddUserToUIXPlayerList(&item);
    EXPECT_TRUE(Asserted("mUIXPlayersList"));
    live_->SetUIX(&engine_);
    engine_.calls.clear();
    live_->AddUserToUIXPlayerList(&item);
    // The message is handled before the next call, without an update of the message manager:
    // "changed" is expected between "register" and "unregister".
    KQSendMessage(kMsgID_PlayersListUpdated, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) { msg->AddPayload(true); });
    live_->MoveUserToDepartedOnUIXPlayerList(&item);
    EXPECT_EQ(engine_.calls, (std::vector<std::string>{"register", "changed", "unregister"}));
    ASSERT_EQ(engine_.registered.size(), 1u);
    // The list gets the caller's own item by address, not a copy, so the item must live for as
    // long as it is registered.
    EXPECT_EQ(engine_.registered[0], &item);
    EXPECT_EQ(engine_.unregistered[0], &item);
    EXPECT_EQ(log_.Text().find("players list"), std::string::npos) << log_.Text();

    engine_.listResult = -1;
    live_->AddUserToUIXPlayerList(&item);
    live_->MoveUserToDepartedOnUIXPlayerList(&item);
    EXPECT_NE(log_.Text().find("KQXboxOnlineMgr::AddUserToUIXPlayerList - could not add player to the players list"),
              std::string::npos);
    EXPECT_NE(log_.Text().find("KQXboxOnlineMgr::MoveUserToDepartedOnUIXPlayerList - could not remove player from "
                               "the players list"),
              std::string::npos);
}

TEST_F(XboxLivePagesTest, TheVoiceEngineIsLentToThePagesAndStoppedAroundTheSignIn) {
    live_->SetUIX(&engine_);
    // Only the address matters. The engine stores it as a number and does not use what it points
    // to, so an int will do.
    int voiceEngine = 0;
    live_->GiveVoiceEngineToUIX(&voiceEngine);
    EXPECT_EQ(engine_.properties[UIX_PROPERTY_VOICE_MAIL_ENGINE], reinterpret_cast<std::uintptr_t>(&voiceEngine));
    live_->TakeVoiceEngineFromUIX();
    // Taking the engine back sets the property to 0, which is also how the manager tells that none
    // is lent: the second call below reads it and asserts.
    EXPECT_EQ(engine_.properties[UIX_PROPERTY_VOICE_MAIL_ENGINE], 0u);
    EXPECT_FALSE(Asserted("NULL == reinterpret_cast<PXHVENGINE>(curEngine)"));
    // Taken back twice: the second finds none lent.
    live_->TakeVoiceEngineFromUIX();
    EXPECT_TRUE(Asserted("NULL != reinterpret_cast<PXHVENGINE>(curEngine)"));

    // A sign-in that cannot start gives the voice engine back at once.
    engine_.startResult = XONLINE_E_SILENT_LOGON_NO_ACCOUNTS;
    live_->SetUIXFeatureToStart(KQXboxOnlineMgr::kLogonFeature, 0, 1);
    EXPECT_FALSE(live_->StartUIXFeature());
    // The voice engine is stopped before the start is tried, so a refused start has to start it
    // again. That makes one stop and one start, with no exit to wait for.
    EXPECT_EQ(voice_.stops, 1);
    EXPECT_EQ(voice_.starts, 1);
    EXPECT_NE(log_.Text().find("UIX Logon feature failed to start: XONLINE_E_SILENT_LOGON_NO_ACCOUNTS"),
              std::string::npos);
    EXPECT_FALSE(live_->IsLogonInProgress());

    // Once started, the voice engine waits for the exit, whatever its reason (a cancel, and
    // a reason the sign-in never gives).
    engine_.startResult = 0;
    // The feature chosen above stays selected, so each round can call StartUIXFeature() without
    // choosing it again.
    for (const std::uint32_t reason : {UIX_EXIT_LOGON_CANCELLED, 7u}) {
        voice_.starts = voice_.stops = 0;
        EXPECT_TRUE(live_->StartUIXFeature());
        EXPECT_EQ(voice_.stops, 1);
        // Zero here is the difference from the failed start: while the sign-in runs, the voice
        // engine stays stopped.
        EXPECT_EQ(voice_.starts, 0);
        EXPECT_TRUE(live_->IsLogonInProgress());
        engine_.exit = UIXExitInfo{UIX_LOGON_FEATURE, reason, 0, nullptr};
        Input(kLiveWorkFlag_FeatureExited);
        EXPECT_EQ(voice_.starts, 1) << reason;
        EXPECT_FALSE(live_->IsLogonInProgress());
    }
    // The lines are not cleared anywhere in this test, so the count covers the refused start as
    // well as both exits.
    EXPECT_EQ(Count(std::to_string(kMsgID_LogonComplete)), 0u);
}

}  // namespace
