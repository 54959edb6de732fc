// The game root's console commands and its annunciator: the Live lists' usage for a
// controller that cannot have one, the friends list only for a signed-in player who is no
// guest, the management screens only on a serving console, the equipment request, and an
// annunciator call past the last refused.
#include <gtest/gtest.h>

#include <string>

#include "core/console/KQConsole.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/root/RootFixture.h"

namespace presentation_test {
namespace {

// Runs console commands and launch messages against the game root and checks what is printed and
// which Live list is asked for. The console's output callback captures nothing, so the text it
// receives is gathered in the static string returned here, which all the tests share and must
// clear before they look for new output. Line executes a command and then lets the resulting
// messages be delivered. OnlineStandIn takes the place of the Live manager and keeps the last
// request as a number.
std::string& Printed() {
    static std::string text;
    return text;
}

// A Live manager that is signed in and records the list it is asked for.
struct OnlineStandIn : IKQXboxOnlineMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    bool IsOnline() const override { return true; }
    // Packs feature and controller into one number: feature 1 for controller 2 gives 12, feature 0
    // for controller 0 gives 0. The starting value -1 therefore means that no list was asked for.
    void SetUIXFeatureToStart(std::uint32_t feature, std::uint8_t controller, std::uint32_t) override {
        started = static_cast<int>(feature) * 10 + controller;
    }
    int started = -1;
};

class RootCommandsTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        // The console is created once and stays for later tests; TearDown only takes the callback
        // away.
        if (!KQConsole::GetInstancePointer()) KQConsole::Create();
        KQConsole::Instance()->RegisterPending(KQConsole::Instance());
        KQConsole::Instance()->SetOutputCallback([](const char* text) { Printed() += text; });
        // Drops output already gathered by setup or an earlier test, which a search could
        // otherwise match.
        Printed().clear();
        previousOnline_ = IKQXboxOnlineMgr::Set(&online_);
    }
    void TearDown() override {
        // online_ is a member of the fixture, so the previous manager is put back before the
        // fixture is destroyed.
        IKQXboxOnlineMgr::Set(previousOnline_);
        KQConsole::Instance()->SetOutputCallback(nullptr);
        RootTest::TearDown();
    }
    void Line(const char* text) {
        // Passing the line through "%s" keeps a percent sign in it from being read as a format.
        KQConsole::Instance()->Execute(false, "%s", text);
        mgr_->Update();
    }
    OnlineStandIn online_;

private:
    IKQXboxOnlineMgr* previousOnline_ = nullptr;
};

TEST_F(RootCommandsTest, FriendsListForAnInactiveControllerPrintsItsUsage) {
    state_.PlayerAt(0).mSignedInToLive = true;
    root_->OpenScreen("MAIN", false);
    // The fixture makes only player 0 active, so controller 2 gets the usage although a signed-in
    // player exists.
    Line("friendsList 2");
    EXPECT_NE(Printed().find("Usage: friendsList parm1"), std::string::npos) << Printed();
    EXPECT_EQ(online_.started, -1);
    Printed().clear();
    Line("playersList");
    EXPECT_NE(Printed().find("launching playersList"), std::string::npos) << Printed();
    // 0 is feature 0 for controller 0, a real request and distinct from -1.
    EXPECT_EQ(online_.started, 0) << "the players list of the first active player";
    // Active but not signed in: the usage again.
    state_.PlayerAt(0).mSignedInToLive = false;
    online_.started = -1;
    Printed().clear();
    Line("friendsList 0");
    EXPECT_NE(Printed().find("Usage: friendsList parm1"), std::string::npos) << Printed();
    EXPECT_EQ(online_.started, -1);
}

TEST_F(RootCommandsTest, TheFriendsListOpensOnlyForASignedInPlayerWhoIsNoGuest) {
    // Being signed in is not enough and a guest is turned away. The one accepted case expects 12,
    // feature 1 for player 2. That player is not active in the fixture, so this message, unlike
    // the console command, does not ask for an active player.
    static constexpr struct {
        bool signedIn, guest;
        int started;
    } kCases[] = {{false, false, -1}, {true, true, -1}, {true, false, 12}};
    for (const auto& c : kCases) {
        state_.PlayerAt(2).mSignedInToLive = c.signedIn;
        state_.PlayerAt(2).mLiveGuest = c.guest;
        // Cleared for each case, so a request from the case before cannot count.
        online_.started = -1;
        Deliver(kMsgID_LaunchFriendsList, kLocal, [](KQGameMessage& msg) {
            msg.AddPayload(true);
            msg.SetSenderPlayerNdx(2);
        });
        EXPECT_EQ(online_.started, c.started) << "signed in " << c.signedIn << ", guest " << c.guest;
    }
}

TEST_F(RootCommandsTest, ManagementOnlyOnAServingConsoleAndTheEquipmentRequest) {
    // A client's state: multiplayer, but not the serving side.
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerClient);
    Line("manageServer");
    EXPECT_NE(Printed().find("not a Multiplayer server"), std::string::npos) << Printed();
    Line("openequipment");
    // The command opens nothing yet; it sets the countdown that leads to the equipment screen.
    EXPECT_EQ(root_->GetEquipmentCountdown(), 1);
}

TEST_F(RootCommandsTest, AnAnnunciatorCallPastTheLastIsRefused) {
    MessageRecorder chat(kMsgID_RemoteTextChat);
    Deliver(kMsgID_AnnunciatorSpam, kLocal, [](KQGameMessage& msg) {
        for (int value : {0, 0, 0, 22}) msg.AddPayload(value);
    });
    EXPECT_TRUE(Asserted("errorWithAnnunciatorMessages"));
    // 3 is within the range, so this call gets past the assertion and is dropped later for want of
    // a platoon. The count of 0 below covers both calls.
    Deliver(kMsgID_AnnunciatorSpam, kLocal, [](KQGameMessage& msg) {
        for (int value : {0, 0, 0, 3}) msg.AddPayload(value);
    });
    EXPECT_EQ(chat.Count(), 0u) << "no rules manager: no platoon";
    EXPECT_TRUE(Logged("no such platoon, dropped"));
}

}  // namespace
}  // namespace presentation_test
