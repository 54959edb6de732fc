// The Live team screens against a scripted teams service: the roster's pages and rank order,
// the own team's continuous update and a message's team, the management functions by rank and
// the roster following a completed request; team creation, the message of the day, and the
// competition screens, which ask the service for nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "online/teams/KQXboxTeam.h"
#include "online/time/FileTime.h"
#include "screens/MPLiveCompetitions.h"
#include "screens/MPLiveTeamCreate.h"
#include "screens/MPLiveTeamList.h"
#include "screens/MPLiveTeamMOTD.h"
#include "screens/ScreensFixture.h"
#include "ui/KQStrMgr.h"
#include "ui/strings/KQStringTable.h"
#include "ui/widgets/TextInputCircle.h"

namespace screens_test {
namespace {

// Wide and Narrow convert between the test's plain strings and the UI's strings. They go character
// by character and so suit ASCII only.
KQUnicodeString Wide(const std::string& text) {
    KQUnicodeString wide;
    wide.Set(text.c_str());
    return wide;
}
std::string Narrow(const KQUnicodeString& text) { return std::string(text.CStr(), text.CStr() + text.Length()); }

// Test users differ only in the 64-bit id; the second field stays 0.
plat::XUID User(std::uint64_t id) { return plat::XUID{id, 0}; }

// A member as the service lists it; joined on the day given (0 for the epoch of file times).
KQXboxTeamMember Member(std::uint64_t id, const char* name, std::uint32_t privileges, bool recruit = false,
                        std::uint64_t joined = 0) {
    // Rank and recruit state are separate: privileges 0 with recruit false is a plain member,
    // while a recruit has the flag set. The join time is passed on as a raw tick count, so a test
    // can also give one that does not convert to a date.
    KQXboxTeamMember member;
    member.SetXUID(User(id));
    member.SetGamertag(Wide(name));
    member.SetPrivileges(privileges);
    member.SetRecruit(recruit);
    member.SetJoinedTime(TavrinUtility::ULLToFileTime(joined));
    return member;
}
constexpr std::uint32_t kGeneral = KQXboxTeamMember::kGeneralPrivileges;
constexpr std::uint32_t kCaptain = KQXboxTeamMember::kCaptainPrivileges;

// The teams service the screens see: cached teams the test fills, requests recorded as text
// and started or refused as the test says.
struct ScriptedTeams : IKQXboxOnlineTeams {
    bool QueryTeamMembershipStatus(const KQArray<std::uint8_t>&) override { return true; }
    bool CreateTeam(std::uint8_t port, const KQUnicodeString& name, const KQUnicodeString& tag,
                    const KQUnicodeString& motto) override {
        // All texts go into the line, so a test can check the name, the tag and the motto
        // together, as in "create 0 Ravens RVN #4C2".
        return Call("create " + std::to_string(port) + " " + Narrow(name) + " " + Narrow(tag) + " " + Narrow(motto));
    }
    bool DeleteTeam(std::uint8_t) override { return Call("delete"); }
    bool RecruitMember(std::uint8_t, const plat::XUID&, const KQUnicodeString&, KQXboxMessage*) override {
        return Call("recruit");
    }
    bool RecruitMemberByName(std::uint8_t, const KQUnicodeString&) override { return Call("recruit"); }
    bool AnswerRecruit(std::uint8_t, const plat::XUID&, std::uint32_t) override { return Call("answer"); }
    bool RemoveMember(std::uint8_t, const plat::XUID& member) override {
        return Call("remove " + std::to_string(member.qwUserID));
    }
    bool StartContinuousUpdate(std::uint8_t port) override {
        // The flag goes on even when starts is false. Tests that open the roster again can clear
        // it by hand.
        continuous = true;
        return Call("start " + std::to_string(port));
    }
    bool IsContinuousUpdateOn() const override { return continuous; }
    void StopContinuousUpdate() override {
        continuous = false;
        Call("stop");
    }
    bool UpdateMotto(std::uint8_t, const KQUnicodeString& motto) override { return Call("motto " + Narrow(motto)); }
    bool PromoteToCaptain(std::uint8_t, const plat::XUID& m) override { return Call("captain " + std::to_string(m.qwUserID)); }
    bool DemoteCaptain(std::uint8_t, const plat::XUID& m) override { return Call("demote " + std::to_string(m.qwUserID)); }
    bool PromoteToGeneral(std::uint8_t, const plat::XUID& m) override { return Call("general " + std::to_string(m.qwUserID)); }
    // Everyone whose id is at least firstNonFriend counts as not yet a friend. With 3, members 1
    // and 2 are left out and 3 and 4 are returned; with the default 0 the whole team is returned,
    // the player included.
    std::uint32_t GetPotentialFriends(std::uint8_t port, KQArray<KQXboxTeamMember>& out) override {
        out.Clear();
        for (std::uint32_t i = 0; i < teams[port].Members().Size(); ++i)
            if (teams[port].Members()[i].GetXUID().qwUserID >= firstNonFriend) out.Add(teams[port].Members()[i]);
        return out.Size();
    }
    // Logs the lookup only. The test fills teams[4] itself and then delivers the completion.
    bool RequestArbitraryTeam(std::uint8_t, const plat::XUID& team) override {
        return Call("lookup " + std::to_string(team.qwUserID));
    }
    const KQXboxTeam& GetArbitraryTeam() const override { return teams[4]; }
    bool IsATeamMember(std::uint8_t port) const override { return port < 4 && teams[port].IsValid(); }
    // The rank is that of the local member's id within the team, so a team needs
    // SetLocalMemberXUID before the rank queries mean anything.
    bool LocalPlayerIsGeneral(std::uint8_t port) const override {
        return teams[port].IsGeneral(teams[port].GetLocalMemberXUID());
    }
    bool LocalPlayerIsCaptain(std::uint8_t port) const override {
        return teams[port].IsCaptain(teams[port].GetLocalMemberXUID());
    }
    bool LocalPlayerIsOfficer(std::uint8_t port) const override {
        return LocalPlayerIsGeneral(port) || LocalPlayerIsCaptain(port);
    }
    bool LocalPlayerIsNotOfficer(std::uint8_t port) const override { return !LocalPlayerIsOfficer(port); }
    // An index past the array falls back to the looked-up team's slot, so the reference returned
    // is valid for any index.
    const KQXboxTeam& GetTeam(std::uint8_t index) const override { return teams[index < 5 ? index : 4]; }
    KQXboxTeam& GetTeam(std::uint8_t index) override { return teams[index < 5 ? index : 4]; }
    const KQXboxTeam* FindLocalTeam() const override { return teams[0].IsValid() ? &teams[0] : nullptr; }
    bool IsTeamMember(std::uint32_t port, const plat::XUID& user) const override {
        return port < 4 && teams[port].FindMember(user);
    }
    bool GetTeamXUID(std::uint8_t port, plat::XUID& out) const override {
        // The id is written even for an invalid team; only the return value tells whether it
        // counts.
        out = teams[port].GetTeamXUID();
        return teams[port].IsValid();
    }

    // The line is added before the answer is given, so a refused request also appears in calls.
    bool Call(const std::string& text) {
        calls.push_back(text);
        return starts;
    }
    // Slots 0 to 3 belong to the controller ports, and slot 4 holds the team looked up for a
    // message.
    KQXboxTeam teams[5];
    std::vector<std::string> calls;
    bool continuous = false;
    bool starts = true;
    // The lowest user id offered as a possible friend; 0 offers every member.
    std::uint64_t firstNonFriend = 0;
};

// A fake online manager that hands out the scripted teams and plays the friends list with two
// flags: held follows acquire and release, and ready is the test's to set.
struct TeamsOnline : IKQXboxOnlineMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    IKQXboxOnlineTeams* Teams() override { return &teams; }
    bool IsAutoJoinGame() const override { return false; }
    bool AcquireFriendsList(std::uint32_t) override {
        held = true;
        return true;
    }
    void ReleaseFriendsList() override { held = false; }
    bool HasFriendsList() const override { return held; }
    // The list is ready only while it is held, so a screen has to acquire it before it can read
    // any friends.
    bool FriendsListIsReady() const override { return held && ready; }
    std::uint32_t GetPotentialRecruits(std::uint32_t, KQArray<KQXbOnlineUserInfo>& users) const override {
        users.Clear();
        for (const char* name : recruits) {
            KQXbOnlineUserInfo user;
            user.SetGamertag(Wide(name));
            // The id is taken before the user is added, so the first recruit gets 900 and the
            // second 901.
            user.SetOnlineUserId(User(900 + users.Size()));
            users.Add(user);
        }
        return users.Size();
    }
    ScriptedTeams teams;
    std::vector<const char*> recruits;
    bool held = false, ready = true;
};

// The messages the screens send on: 1221 and 1223, as texts.
struct Sent {
    Sent() {
        for (std::uint16_t id : {kMsgID_ComposeLiveMessage, kMsgID_ViewArbitraryTeamDone})
            KQGameMessageHandler<Sent>::Register(this, id, &Sent::On, KQSenderRights::Anyone());
    }
    ~Sent() {
        if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get())
            for (std::uint16_t id : {kMsgID_ComposeLiveMessage, kMsgID_ViewArbitraryTeamDone}) mgr->UnregisterProcessor(id, this);
    }
    // A compose message becomes id, kind, user id and name, as in "1221 2 4 Stranger". A fourth
    // payload adds " team", which marks a recruitment. The end of a view is logged as its bare id.
    void On(KQGameMessage* msg) {
        std::string text = std::to_string(msg->GetMessageID());
        if (msg->GetMessageID() == kMsgID_ComposeLiveMessage) {
            text += " " + std::to_string(msg->GetPayloadInt(0)) + " " + std::to_string(msg->GetPayloadInt64(1)) + " " +
                    Narrow(KQUnicodeString(msg->GetPayloadUIStr(2)));
            text += msg->GetPayloadCount() > 3 ? " team" : "";
        }
        log.push_back(text);
    }
    std::vector<std::string> log;
};

class LiveTeamsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The string manager is shared by the whole process. One that exists already is used as it
        // is, and ownStrings_ remembers whether TearDown has to destroy it.
        if (!KQStrMgr::Instance()) {
            ownStrings_ = true;
            KQStrMgr::Create();
        }
        // Tables 0-13 empty; table 14 names each id "#<hex>" (with its argument after a colon),
        // the title's opening and closing texts " (" and ")", the date separator "/", the empty
        // string empty.
        KQStrMgr* strings = KQStrMgr::Instance();
        // The empty tables only take up the indices 0 to 13, so that the filled one below becomes
        // table 14.
        for (std::uint32_t t = 0; t < 14; ++t) strings->AddTable(new KQStringTable());
        auto* table = new KQStringTable();
        for (std::uint32_t i = 0; i < 0x600; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "#%X", i);
            std::string s = text;
            // The special ids come first, and the last branch adds an argument mark. Id 0x4C7
            // becomes "#4C7:%0" and reads "#4C7:B" once the name B is filled in, while 0x4CA lies
            // outside both ranges and stays "#4CA".
            if (i == 0x4F) s = "";
            else if (i == 0x52) s = " (";
            else if (i == 0x54) s = ")";
            else if (i == 0x55) s = "/";
            else if ((i >= 0x4C6 && i <= 0x4C8) || (i >= 0x4D8 && i <= 0x4E3 && i != 0x4DD)) s += ":%0";
            table->AddString(Wide(s));
        }
        strings->AddTable(table);
        // The fakes are in place before any screen is built, so the screens meet them from the
        // start.
        previousOnline_ = IKQXboxOnlineMgr::Set(&online_);
        sentBox_ = std::make_unique<Sent>();
        // The base fixture already has children with these names. Renaming them lets a lookup by
        // name find the real screens added below.
        for (const char* name : {"TEAM_LIST", "CREATE_TEAM", "COMPETITION_LIST"})
            root_->FindChild(name)->SetName(KQString((std::string("OLD_") + name).c_str()));
        Screen(new VokSceneContainer(), "LIVE_MESSAGE");

        // Each screen gets the children it looks up by name. They must all exist before the Finish
        // and Initialize calls at the end of SetUp.
        list_ = Screen(new MPLiveTeamList(), "TEAM_LIST");
        Child<KQTextComponent>(Child<KQContainer>(list_, "BG"), "TITLE_TEXT");
        // Six rows are enough for the longest function list, the General's.
        Barrel(list_, {"BTN_0", "BTN_1", "BTN_2", "BTN_3", "BTN_4", "BTN_5"}, "FUNCTION_LIST");
        auto* box = Child<KQContainer>(list_, "MEMBER_LIST");
        for (const char* name : {"TITLES1", "TITLES2", "PREV", "NEXT"}) Child<KQComponent>(box, name);
        // Every roster row has its own set of widgets, named by family and row number, such as
        // GEN_ICON0 to GEN_ICON9.
        for (const char* family : {"PLAYER_ICON", "GEN_ICON", "CPT_ICON"})
            for (int i = 0; i < 10; ++i) Child<KQComponent>(box, (family + std::to_string(i)).c_str());
        for (const char* family : {"PLAYER_NAME", "POSITION", "JOINED"})
            for (int i = 0; i < 10; ++i) Child<KQTextComponent>(box, (family + std::to_string(i)).c_str());
        for (int i = 0; i < 10; ++i) Child<KQComponent>(box, ("ROW" + std::to_string(i)).c_str());

        create_ = Screen(new MPLiveTeamCreate(), "CREATE_TEAM");
        Child<TextInputCircle>(create_, "TEXT_ENTER");
        motd_ = Screen(new MPLiveTeamMOTD(), "TEAM_MOTD");
        Child<TextInputCircle>(motd_, "TEXT_ENTER");
        auto* display = Child<KQContainer>(motd_, "DISPLAY_MSG");
        Child<KQTextComponent>(display, "MSG_TITLE");
        Child<KQTextComponent>(display, "MESSAGE");
        competitions_ = Screen(new MPLiveCompetitionList(), "COMPETITION_LIST");
        auto* area = Child<KQContainer>(competitions_, "MAIN_AREA");
        for (const char* name : {"PREV", "NEXT"}) Child<KQComponent>(area, name);
        for (int i = 0; i < 5; ++i) Child<KQComponent>(area, ("ROW" + std::to_string(i)).c_str());
        for (int i = 0; i < 5; ++i) {
            auto* line = Child<KQContainer>(area, ("COMPETITION" + std::to_string(i)).c_str());
            Child<KQTextComponent>(line, "LIST_FIELDS1");
            Child<KQTextComponent>(line, "LIST_FIELDS0");
        }
        newCompetition_ = Screen(new MPLiveCreateCompetition(), "CREATE_COMPETITION");
        auto* namePage = Child<KQContainer>(newCompetition_, "NAME_COMPETITION");
        Child<TextInputCircle>(namePage, "TEXT_ENTER");
        for (const char* page : {"MATCH_DAYS", "START_TIME", "SETTINGS"}) Child<KQComponent>(newCompetition_, page);
        // Finishing waits until the trees are complete, since the screens take their widgets from
        // them. The initializer list names its element type because the pointers are of different
        // classes.
        for (VokSceneContainer* screen : std::initializer_list<VokSceneContainer*>{list_, create_, motd_, competitions_, newCompetition_}) {
            screen->Finish();
            screen->Initialize();
        }
    }
    // Handlers and the recorder are removed while the message manager is still there. The strings
    // are destroyed only if SetUp created them, and the base fixture goes last.
    void TearDown() override {
        for (VokSceneContainer* screen : std::initializer_list<VokSceneContainer*>{list_, motd_}) screen->UnregisterHandlers();
        sentBox_.reset();
        IKQXboxOnlineMgr::Set(previousOnline_);
        if (ownStrings_) KQStrMgr::Destroy();
        ScreensTest::TearDown();
    }

    // The signed-in player (user 1) in a team of the given members, his own line first.
    void Team(std::uint32_t ownPrivileges, std::vector<KQXboxTeamMember> others) {
        KQXboxTeam& team = online_.teams.teams[0];
        // Clearing first lets a test call this again for another rank without keeping the earlier
        // members.
        team.Clear();
        team.SetValid(true);
        team.SetName(Wide("Wolves"));
        team.SetTag(Wide("WLF"));
        team.SetMotto(Wide("Hold the line"));
        // This id ties the player to his line in the team: the rank queries look it up, and the
        // roster marks that line with the player icon.
        team.SetLocalMemberXUID(User(1));
        team.AddMember(Member(1, "Self", ownPrivileges, false, 0));
        for (const KQXboxTeamMember& member : others) team.AddMember(member);
    }
    // Sends the message that opens a screen, with the screen it is opened from. The roster's Back
    // leads to that owner: the features menu or the message screen.
    void OpenFrom(const char* owner, const char* name) {
        Deliver(kMsgID_OpenScreen, kLocal, [&](KQGameMessage& msg) {
            msg.AddPayload(owner);
            msg.AddPayload(name);
            msg.AddPayload(true);
        });
    }
    // Plays the service's answer to a request. 0 is success and the negative numbers are failures,
    // whose meaning depends on the screen. The frame afterwards lets the screens act on it.
    void Complete(std::uint16_t id, int result) {
        Deliver(id, kLocal, [&](KQGameMessage& msg) { msg.AddPayload(result); });
        Frame();
    }
    // The screens run before the manager, so a screen change they ask for is carried out in the
    // same frame. The message of the day and the competition creation are not updated here; they
    // are driven by messages alone.
    void Frame() {
        for (KQContainer* screen : std::initializer_list<KQContainer*>{list_, create_, competitions_}) screen->Update();
        mgr_->Update();
    }
    // The own roster opened from the features menu and its first fetch done.
    std::string Title() const {
        const auto* bg = dynamic_cast<KQContainer*>(list_->FindChild("BG"));
        return Narrow(dynamic_cast<KQTextComponent*>(bg->FindChild("TITLE_TEXT"))->GetText());
    }
    void OpenRoster() {
        OpenFrom("LIVE_FEATURES", "TEAM_LIST");
        Complete(kMsgID_GetTeamMembersComplete, 0);
    }
    // Sends a button message from player 0 to the visible screen. Dialogs are not reached this
    // way; use Answer for them. The manager runs once before the frame, so a screen opened by the
    // button is already showing when the screens update.
    void Press(std::uint16_t id) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetSenderPlayerNdx(0);
        Focused()->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
        Frame();
    }
    // Takes the first visible screen in this order and falls back to the roster when none is
    // visible.
    VokSceneContainer* Focused() {
        for (VokSceneContainer* s : std::initializer_list<VokSceneContainer*>{list_, create_, motd_, competitions_, newCompetition_})
            if (s->IsVisible()) return s;
        return list_;
    }
    // Direction 3 moves on, to the next page or the row below, and 2 moves back.
    void Navigate(std::int32_t direction) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
        msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
        msg->AddPayload(static_cast<int>(direction));
        Focused()->ProcessMessage(msg);
        msg->Release();
        Frame();
    }
    // The functions listed depend on the rank, so the row is found by the function and not by a
    // fixed position. A function that is not listed leaves the current selection, and that one is
    // then pressed.
    void Choose(std::int32_t function) {
        auto* functions = dynamic_cast<BarrelList*>(list_->FindChild("FUNCTION_LIST"));
        for (std::uint32_t i = 0; i < list_->GetFunctionCount(); ++i)
            if (list_->GetFunctionAt(i) == function) functions->SelectItem(static_cast<std::int32_t>(i));
        Select(list_, functions->GetRow(1));
        Frame();
    }
    void Answer(VokDialog* dialog, const char* button) {
        Select(dialog, dialog->FindChild(button));
        Frame();
    }
    // The names the ten rows show, "" for an empty row.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Empty rows at the end are cut off afterwards, but one between two names stays as "". A
        // gap in the list therefore fails the comparison.
        for (std::uint32_t i = 0; i < MPLiveTeamList::kRows; ++i) names.push_back(Narrow(list_->GetRow(i).name->GetText()));
        while (!names.empty() && names.back().empty()) names.pop_back();
        return names;
    }
    std::string DialogLine(VokDialog* dialog) const {
        // A dialog without this line gives an empty text instead of failing here.
        const auto* line = dynamic_cast<const KQTextComponent*>(dialog->FindChild("TEXT1"));
        return line ? Narrow(line->GetText()) : "";
    }
    std::vector<std::string>& Calls() { return online_.teams.calls; }
    // Sets the whole text at once instead of letter by letter. The entry's own length limit still
    // applies to it.
    void Type(TextInputCircle* entry, const std::string& text) { entry->SetText(Wide(text), 0); }

    TeamsOnline online_;
    // Created in SetUp and not with the fixture, because it registers with the message manager,
    // which the base fixture has to provide first.
    std::unique_ptr<Sent> sentBox_;
    std::vector<std::string>& SentLog() { return sentBox_->log; }
    MPLiveTeamList* list_ = nullptr;
    MPLiveTeamCreate* create_ = nullptr;
    MPLiveTeamMOTD* motd_ = nullptr;
    MPLiveCompetitionList* competitions_ = nullptr;
    MPLiveCreateCompetition* newCompetition_ = nullptr;

private:
    IKQXboxOnlineMgr* previousOnline_ = nullptr;
    bool ownStrings_ = false;
};

// 5 March 2004 in file-time ticks.
constexpr std::uint64_t kMarchFifth2004 = 127229184000000000ull;

TEST_F(LiveTeamsTest, TheRosterListsTheGeneralCaptainsMembersAndRecruitsInThatOrder) {
    // The service's order shuffled; the signed-in player is a plain member.
    Team(0, {Member(5, "Recruit", 0, true), Member(2, "Cap", kCaptain, false, kMarchFifth2004), Member(3, "Gen", kGeneral),
             Member(4, "Plain", 0, false, 0x8000000000000000ull)});
    OpenFrom("LIVE_FEATURES", "TEAM_LIST");
    // Opening the own roster starts the continuous update for port 0, and the box stays until the
    // first members arrive.
    EXPECT_EQ(Calls(), std::vector<std::string>{"start 0"});
    EXPECT_TRUE(Visible("DIALOG_SEARCH"));
    EXPECT_EQ(DialogLine(searchBox_), "#47E");
    Complete(kMsgID_GetTeamMembersComplete, 0);
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    // The service gives Self, Recruit, Cap, Gen, Plain. Sorted by rank the General comes first,
    // then the Captain, then the two plain members, and the recruit last.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gen", "Cap", "Self", "Plain", "Recruit"}));
    EXPECT_EQ(Title(), "Wolves (WLF)");
    const auto& general = list_->GetRow(0);
    EXPECT_TRUE(general.generalIcon->IsVisible());
    EXPECT_FALSE(general.captainIcon->IsVisible());
    EXPECT_EQ(Narrow(general.position->GetText()), "#4CF");
    // The date is month, day and year, joined with the separator from string 0x55.
    EXPECT_EQ(Narrow(list_->GetRow(1).joined->GetText()), "03/05/2004");
    EXPECT_TRUE(list_->GetRow(1).captainIcon->IsVisible());
    EXPECT_TRUE(list_->GetRow(2).playerIcon->IsVisible()) << "the player's own line";
    EXPECT_FALSE(list_->GetRow(3).playerIcon->IsVisible());
    EXPECT_EQ(Narrow(list_->GetRow(3).position->GetText()), "#4D1");
    EXPECT_EQ(Narrow(list_->GetRow(3).joined->GetText()), "") << "a join time past the file-time range";
    EXPECT_EQ(Narrow(list_->GetRow(4).position->GetText()), "#4D2");
    EXPECT_EQ(Narrow(list_->GetRow(4).joined->GetText()), "#4D3") << "a recruit shows no date";
    EXPECT_FALSE(list_->IsPrevShown());
    EXPECT_FALSE(list_->IsNextShown());
    // A plain member: no delete, Y leaves; A sends friend requests.
    EXPECT_TRUE(root_->IsLegendY());
    EXPECT_TRUE(root_->IsLegendA());
}

TEST_F(LiveTeamsTest, TenMembersAreOnePageAndAnEleventhMakesASecond) {
    std::vector<KQXboxTeamMember> others;
    // Ids 2 to 10 are nine members, which make ten together with the player: exactly one full
    // page.
    for (std::uint64_t i = 2; i <= 10; ++i) others.push_back(Member(i, ("M" + std::to_string(i)).c_str(), 0));
    Team(kGeneral, others);
    OpenRoster();
    EXPECT_EQ(Names().size(), 10u);
    EXPECT_FALSE(list_->IsPrevShown());
    EXPECT_FALSE(list_->IsNextShown());
    Press(kMsgID_Back);
    // The eleventh member is added while the roster is closed, so the next opening has to count
    // the pages anew.
    online_.teams.teams[0].AddMember(Member(11, "M11", 0));
    OpenRoster();
    EXPECT_TRUE(list_->IsNextShown());
    EXPECT_FALSE(list_->IsPrevShown());
    // The second page starts at the eleventh member. A further step stays there instead of
    // wrapping to the first page.
    Navigate(3);
    EXPECT_EQ(Names(), std::vector<std::string>{"M11"});
    EXPECT_TRUE(list_->IsPrevShown());
    EXPECT_FALSE(list_->IsNextShown());
    Navigate(3);
    EXPECT_EQ(Names(), std::vector<std::string>{"M11"}) << "no page after the last";
    Navigate(2);
    // The player is the General here, so his line heads the first page.
    EXPECT_EQ(Names().front(), "Self");
    EXPECT_EQ(Names().size(), 10u);
}

TEST_F(LiveTeamsTest, AFailedFetchKeepsTheRowsAndTheContinuousUpdateFollowsTheTeam) {
    Team(kGeneral, {Member(2, "Cap", kCaptain)});
    OpenRoster();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Self", "Cap"}));
    // The service already knows the new member when the fetch fails. The rows must not pick him up
    // before a fetch succeeds.
    online_.teams.teams[0].AddMember(Member(3, "New", 0));
    Complete(kMsgID_GetTeamMembersComplete, -6);
    EXPECT_TRUE(Visible("DIALOG_INFO"));
    EXPECT_EQ(DialogLine(info_), "#4E7");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Self", "Cap"})) << "the previous rows stay";
    Answer(info_, "OK");
    // The next successful completion brings the new member in, so a failure does not stop later
    // updates.
    Complete(kMsgID_GetTeamMembersComplete, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Self", "Cap", "New"}));
    // Back leaves for the features menu and stops the update.
    Press(kMsgID_Back);
    EXPECT_FALSE(online_.teams.continuous);
    EXPECT_TRUE(Visible("LIVE_FEATURES"));
}

TEST_F(LiveTeamsTest, AMessagesTeamIsShownWithoutFunctionsAndBackEndsTheView) {
    // The player is General of his own team, which shows that his own rank gives him no functions
    // on another team.
    Team(kGeneral, {});
    KQXboxTeam& other = online_.teams.teams[4];
    other.SetValid(true);
    other.SetName(Wide("Ravens"));
    other.SetTag(Wide("RVN"));
    other.AddMember(Member(20, "Them", kGeneral));
    other.AddMember(Member(21, "Invited", 0, true));
    // The id arrives before the screen opens and switches the source to the message's team. The
    // lookup is in the log once the roster has been opened.
    Deliver(kMsgID_ViewArbitraryTeam, kLocal, [](KQGameMessage& msg) { msg.AddPayloadInt64(77); });
    EXPECT_EQ(list_->GetSource(), MPLiveTeamList::kMessageTeam);
    OpenFrom("LIVE_MESSAGE", "TEAM_LIST");
    EXPECT_EQ(Calls(), std::vector<std::string>{"lookup 77"});
    // While shown a second 1222 changes nothing.
    Deliver(kMsgID_ViewArbitraryTeam, kLocal, [](KQGameMessage& msg) { msg.AddPayloadInt64(99); });
    Complete(kMsgID_GetArbitraryTeamComplete, 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"Them"}) << "no recruits of another team";
    EXPECT_EQ(Title(), "Ravens (RVN)");
    // A and Y would manage or leave the team, so both are off. X stays, since the motto can still
    // be read.
    EXPECT_FALSE(root_->IsLegendA());
    EXPECT_FALSE(root_->IsLegendY());
    EXPECT_TRUE(root_->IsLegendX());
    // The buttons are pressed although their legends are off: neither may open the function list
    // or the question.
    Press(kMsgID_NextScreen);
    Press(kMsgID_Delete);
    EXPECT_EQ(list_->GetMode(), MPLiveTeamList::kModeRoster);
    EXPECT_FALSE(Visible("DIALOG_YESNO"));
    Press(kMsgID_Back);
    EXPECT_EQ(SentLog(), std::vector<std::string>{"1223"});
    EXPECT_TRUE(Visible("LIVE_MESSAGE"));
    EXPECT_FALSE(online_.teams.teams[4].IsValid()) << "the looked-up team is let go";
    EXPECT_EQ(list_->GetSource(), MPLiveTeamList::kOwnTeam);
    // The lookup is still the only request. Another team's view neither starts nor stops the
    // continuous update.
    EXPECT_EQ(Calls(), std::vector<std::string>{"lookup 77"});
}

TEST_F(LiveTeamsTest, TheFunctionListFollowsTheRank) {
    const struct {
        std::uint32_t privileges;
        std::vector<std::int32_t> functions;
    } cases[] = {
        {kCaptain, {MPLiveTeamList::kRecruit, MPLiveTeamList::kRemove, MPLiveTeamList::kFriendRequest}},
        {kGeneral,
         {MPLiveTeamList::kRecruit, MPLiveTeamList::kRemove, MPLiveTeamList::kPromote, MPLiveTeamList::kDemote,
          MPLiveTeamList::kMakeGeneral, MPLiveTeamList::kFriendRequest}},
    };
    for (const auto& c : cases) {
        // The other member gets the opposite rank, so the team has one General and one Captain in
        // both cases.
        Team(c.privileges, {Member(2, "Other", c.privileges == kGeneral ? kCaptain : kGeneral)});
        OpenRoster();
        Press(kMsgID_NextScreen);
        ASSERT_EQ(list_->GetMode(), MPLiveTeamList::kModeFunctions);
        std::vector<std::int32_t> listed;
        // The order is compared as well as the content, because the player sees the functions in
        // this order.
        for (std::uint32_t i = 0; i < list_->GetFunctionCount(); ++i) listed.push_back(list_->GetFunctionAt(i));
        EXPECT_EQ(listed, c.functions) << c.privileges;
        EXPECT_EQ(list_->GetFunction(), MPLiveTeamList::kRecruit);
        // The first Back leaves the function list for the roster, the second leaves the roster for
        // the features menu.
        Press(kMsgID_Back);
        Press(kMsgID_Back);
        EXPECT_TRUE(Visible("LIVE_FEATURES"));
    }
}

TEST_F(LiveTeamsTest, APlainMembersAGoesStraightToTheFriendRequestsAndBackToTheRoster) {
    Team(0, {Member(2, "Gen", kGeneral), Member(3, "Friend", 0), Member(4, "Stranger", 0)});
    // Users 1 and 2 fall below this limit, so only Friend and Stranger can be sent a request.
    online_.teams.firstNonFriend = 3;
    OpenRoster();
    // A plain member has just this one function, so A skips the function list.
    Press(kMsgID_NextScreen);
    EXPECT_EQ(list_->GetMode(), MPLiveTeamList::kModeCandidates);
    EXPECT_EQ(list_->GetFunction(), MPLiveTeamList::kFriendRequest);
    EXPECT_TRUE(online_.held) << "the friends list is asked for";
    // The names are checked one frame later, after the screen has had a chance to see the friends
    // list held and ready.
    Frame();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Friend", "Stranger"}));
    Navigate(3);
    EXPECT_EQ(list_->GetHighlightRow(), 1);
    Navigate(3);
    EXPECT_EQ(list_->GetHighlightRow(), 1) << "an empty row is not highlighted";
    // Back goes to the roster and not to a function list, as there was none on the way in.
    Press(kMsgID_Back);
    EXPECT_EQ(list_->GetMode(), MPLiveTeamList::kModeRoster);
    Press(kMsgID_NextScreen);
    Frame();
    // The highlight starts at the first row again, so one step reaches Stranger, who is user 4.
    Navigate(3);
    Press(kMsgID_NextScreen);
    EXPECT_EQ(SentLog(), std::vector<std::string>{"1221 2 4 Stranger"});
    EXPECT_TRUE(Visible("LIVE_MESSAGE"));
}

TEST_F(LiveTeamsTest, PromotingTheLastPlainMemberEmptiesTheListAndStepsBack) {
    Team(kGeneral, {Member(2, "Cap", kCaptain), Member(3, "Plain", 0)});
    OpenRoster();
    Press(kMsgID_NextScreen);
    Choose(MPLiveTeamList::kPromote);
    // Only a plain member can become Captain: the General himself and the present Captain are not
    // offered.
    EXPECT_EQ(Names(), std::vector<std::string>{"Plain"});
    Press(kMsgID_NextScreen);
    EXPECT_EQ(Calls().back(), "captain 3");
    EXPECT_TRUE(Visible("DIALOG_SEARCH"));
    // The fake still lists member 3 without privileges. The list empties because the screen takes
    // the promoted member off it, and with nobody left to promote the screen steps back.
    Complete(kMsgID_TeamMemberUpdateComplete, 0);
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    EXPECT_EQ(list_->GetMode(), MPLiveTeamList::kModeFunctions);
    EXPECT_EQ(list_->GetFunction(), MPLiveTeamList::kPromote) << "the function just used is selected again";
}

TEST_F(LiveTeamsTest, RemovingFromTheMiddleMovesTheRowsBelowUp) {
    Team(kGeneral, {Member(2, "A", 0), Member(3, "B", 0), Member(4, "C", 0), Member(5, "D", 0)});
    OpenRoster();
    Press(kMsgID_NextScreen);
    Choose(MPLiveTeamList::kRemove);
    // The player himself is not offered for removal, so A is row 0 and one step down reaches B,
    // who is user 3.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    Navigate(3);
    Press(kMsgID_NextScreen);
    ASSERT_TRUE(Visible("DIALOG_YESNO"));
    EXPECT_EQ(DialogLine(yesNo_), "#4C7:B");
    Answer(yesNo_, "YES");
    EXPECT_EQ(Calls().back(), "remove 3");
    Complete(kMsgID_TeamMemberRemoveComplete, 0);
    // The service's team still contains B, so the shorter list is the screen's own work on the
    // rows it holds.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "D"}));
    // The highlight keeps its row and not its member: row 1 was B and is now C, so the next
    // removal asks about C.
    EXPECT_EQ(list_->GetHighlightRow(), 1);
    EXPECT_EQ(Narrow(list_->GetRow(1).name->GetText()), "C");
    // A refusal shows the function's failure box and leaves the rows; its OK steps back.
    Press(kMsgID_NextScreen);
    Answer(yesNo_, "YES");
    Complete(kMsgID_TeamMemberRemoveComplete, -2);
    EXPECT_EQ(DialogLine(info_), "#4E3:C");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "D"}));
    Answer(info_, "OK");
    EXPECT_EQ(list_->GetMode(), MPLiveTeamList::kModeFunctions);
}

TEST_F(LiveTeamsTest, ARequestRefusedAtOnceLeavesTheScreenAsItWas) {
    Team(kGeneral, {Member(2, "A", 0)});
    OpenRoster();
    Press(kMsgID_NextScreen);
    Choose(MPLiveTeamList::kPromote);
    // From here the service turns requests down at once, so no completion will follow. A waiting
    // box opened now would have nothing to close it.
    online_.teams.starts = false;
    Press(kMsgID_NextScreen);
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    EXPECT_EQ(list_->GetMode(), MPLiveTeamList::kModeCandidates);
    EXPECT_EQ(Names(), std::vector<std::string>{"A"});
}

TEST_F(LiveTeamsTest, LeavingAndDeletingTheTeamGoToTheFeaturesMenu) {
    // A Captain leaves; the General deletes, whatever the completion says.
    Team(kCaptain, {Member(2, "Gen", kGeneral)});
    OpenRoster();
    // The same button leaves or deletes, depending on the rank. For a Captain it is a removal with
    // his own id, here user 1.
    Press(kMsgID_Delete);
    EXPECT_EQ(DialogLine(yesNo_), "#4CA");
    Answer(yesNo_, "YES");
    EXPECT_EQ(Calls().back(), "remove 1");
    EXPECT_EQ(DialogLine(searchBox_), "#4D8:Self");
    Complete(kMsgID_TeamMemberRemoveComplete, 0);
    EXPECT_TRUE(Visible("LIVE_FEATURES"));

    Team(kGeneral, {Member(2, "Cap", kCaptain)});
    // The flag is cleared by hand, so this opening begins with the update stopped whatever the
    // first half left.
    online_.teams.continuous = false;
    OpenRoster();
    Press(kMsgID_Delete);
    Answer(yesNo_, "YES");
    EXPECT_EQ(Calls().back(), "delete");
    // Even the failure code -4 leads to the features menu. The roster is left in either case.
    Complete(kMsgID_DeleteTeamComplete, -4);
    EXPECT_TRUE(Visible("LIVE_FEATURES"));
    EXPECT_FALSE(Visible("TEAM_LIST"));
}

TEST_F(LiveTeamsTest, RecruitingHandsTheFriendAndTheTeamToTheMessageScreen) {
    Team(kCaptain, {Member(2, "Gen", kGeneral)});
    online_.recruits = {"Buddy"};
    OpenRoster();
    Press(kMsgID_NextScreen);
    Choose(MPLiveTeamList::kRecruit);
    EXPECT_EQ(Names(), std::vector<std::string>{"Buddy"});
    Press(kMsgID_NextScreen);
    // 900 is the id the fake gives its first recruit. The word "team" shows that the message
    // carries a fourth payload.
    EXPECT_EQ(SentLog(), std::vector<std::string>{"1221 4 900 Buddy team"});
    EXPECT_TRUE(Visible("LIVE_MESSAGE"));
    // No friend to recruit: the box, and OK steps back to the functions.
    online_.recruits.clear();
    online_.teams.continuous = false;
    // The roster is hidden by hand, so that it opens again from a hidden state.
    list_->Show(false);
    OpenRoster();
    Press(kMsgID_Back);
    Choose(MPLiveTeamList::kRecruit);
    EXPECT_EQ(DialogLine(info_), "#4E5");
}

// --- Creation

TEST_F(LiveTeamsTest, CreationTakesANameThenATagAndFollowsTheResult) {
    OpenFrom("LIVE_FEATURES", "CREATE_TEAM");
    TextInputCircle* entry = create_->GetTextEntry();
    // The entry serves both steps and changes its limit with them: 15 characters for the name, 5
    // for the tag.
    EXPECT_EQ(entry->GetMaxLength(), 15);
    // An empty name brings the box, and its OK leaves the screen in the name step.
    Type(entry, "");
    Select(create_, entry);
    EXPECT_EQ(DialogLine(info_), "#51E");
    Answer(info_, "OK");
    EXPECT_EQ(create_->GetStep(), MPLiveTeamCreate::kStepName);
    Type(entry, "Ravens");
    Select(create_, entry);
    EXPECT_EQ(create_->GetStep(), MPLiveTeamCreate::kStepTag);
    EXPECT_EQ(entry->GetMaxLength(), 5);
    // Back in the tag step keeps the name.
    Press(kMsgID_Back);
    EXPECT_EQ(create_->GetStep(), MPLiveTeamCreate::kStepName);
    EXPECT_EQ(Narrow(entry->GetText()), "Ravens");
    Select(create_, entry);
    const struct {
        int result;
        const char* box;
        std::int32_t stepAfterOk;
    } cases[] = {
        {-1, "#4CB", MPLiveTeamCreate::kStepName},
        {-2, "#4CC", MPLiveTeamCreate::kStepTag},
        {-3, nullptr, MPLiveTeamCreate::kStepTag},
        {-6, nullptr, MPLiveTeamCreate::kStepTag},
    };
    for (const auto& c : cases) {
        Type(entry, "RVN");
        Select(create_, entry);
        // The player never types a motto. The third text is string 0x4C2, which the screen
        // supplies.
        EXPECT_EQ(Calls().back(), "create 0 Ravens RVN #4C2") << c.result;
        EXPECT_TRUE(Visible("DIALOG_SEARCH")) << c.result;
        Complete(kMsgID_CreateTeamComplete, c.result);
        EXPECT_FALSE(Visible("DIALOG_SEARCH")) << c.result;
        EXPECT_EQ(Visible("DIALOG_INFO"), c.box != nullptr) << c.result;
        if (c.box) {
            EXPECT_EQ(DialogLine(info_), c.box);
            Answer(info_, "OK");
        }
        EXPECT_EQ(create_->GetStep(), c.stepAfterOk) << c.result;
        // After a refused name the screen is back at the first step. Accepting the kept name
        // brings it to the tag, where the next case begins.
        if (c.stepAfterOk == MPLiveTeamCreate::kStepName) Select(create_, entry);
    }
    Type(entry, "RVN");
    Select(create_, entry);
    Complete(kMsgID_CreateTeamComplete, 0);
    EXPECT_TRUE(Visible("TEAM_LIST"));
    EXPECT_FALSE(Visible("CREATE_TEAM"));
}

TEST_F(LiveTeamsTest, TextsSetIntoTheCreationEntryAreCutToItsLength) {
    OpenFrom("LIVE_FEATURES", "CREATE_TEAM");
    TextInputCircle* entry = create_->GetTextEntry();
    Type(entry, "ABCDEFGHIJKLMNOPQRS");
    Select(create_, entry);
    // 19 letters are cut to the first 15. The tag below is cut from ten to five in the same way,
    // and the request carries both cut texts.
    EXPECT_EQ(Narrow(create_->GetName()), "ABCDEFGHIJKLMNO");
    Type(entry, "TAGTOOLONG");
    Select(create_, entry);
    EXPECT_EQ(Calls().back(), "create 0 ABCDEFGHIJKLMNO TAGTO #4C2");
}

// --- The message of the day

TEST_F(LiveTeamsTest, AnOfficerEditsTheMottoAPlainMemberOnlyReadsIt) {
    const std::string longMotto(140, 'm');
    // The Captain comes second on purpose: the checks after the loop go on from the editing mode
    // he is left in.
    for (const std::uint32_t privileges : {0u, kCaptain}) {
        Team(privileges, {Member(2, "Gen", kGeneral)});
        online_.teams.teams[0].SetMotto(Wide(longMotto));
        online_.teams.continuous = false;
        OpenRoster();
        Press(kMsgID_XBtnNew);
        ASSERT_TRUE(Visible("TEAM_MOTD"));
        EXPECT_EQ(root_->IsLegendX(), privileges != 0) << privileges;
        // The first X opened the screen from the roster. This second one asks for editing, which a
        // plain member does not get.
        Press(kMsgID_XBtnNew);
        EXPECT_EQ(motd_->GetMode(), privileges ? MPLiveTeamMOTD::kEditing : MPLiveTeamMOTD::kViewing) << privileges;
    }
    // A motto longer than the entry is cut to its 132 characters.
    EXPECT_EQ(Narrow(motd_->GetTextEntry()->GetText()), longMotto.substr(0, 132));
    // Back while editing drops the typed text and stays on the screen.
    Type(motd_->GetTextEntry(), "typed");
    Press(kMsgID_Back);
    EXPECT_EQ(motd_->GetMode(), MPLiveTeamMOTD::kViewing);
    EXPECT_TRUE(Visible("TEAM_MOTD"));
    // Editing again starts from the team's motto, cut to the entry's length, and not from the
    // dropped text.
    Press(kMsgID_XBtnNew);
    EXPECT_EQ(Narrow(motd_->GetTextEntry()->GetText()), longMotto.substr(0, 132));
    const struct {
        int result;
        const char* box;
    } cases[] = {{-3, "#4D6"}, {-7, "#4D7"}, {-1, nullptr}, {0, nullptr}};
    // A result with a box keeps the screen editing, and one without returns it to viewing, even
    // for the failure -1. That is why X is pressed only when the pass starts in viewing mode;
    // while editing, the typed text carries over.
    for (const auto& c : cases) {
        if (motd_->GetMode() == MPLiveTeamMOTD::kViewing) Press(kMsgID_XBtnNew);
        Type(motd_->GetTextEntry(), "New words");
        Select(motd_, motd_->GetTextEntry());
        EXPECT_EQ(Calls().back(), "motto New words");
        EXPECT_TRUE(Visible("DIALOG_SEARCH"));
        Complete(kMsgID_UpdateTeamMottoComplete, c.result);
        EXPECT_EQ(Visible("DIALOG_INFO"), c.box != nullptr) << c.result;
        EXPECT_EQ(motd_->GetMode(), c.box ? MPLiveTeamMOTD::kEditing : MPLiveTeamMOTD::kViewing) << c.result;
        if (c.box) {
            EXPECT_EQ(DialogLine(info_), c.box);
            Answer(info_, "OK");
            EXPECT_EQ(Narrow(motd_->GetTextEntry()->GetText()), "New words") << "editing goes on with the text";
        }
    }
    // Back from viewing returns to the roster.
    Press(kMsgID_Back);
    EXPECT_TRUE(Visible("TEAM_LIST"));
}

TEST_F(LiveTeamsTest, AMessagesTeamsMottoIsShownWithoutEditingUntilTheViewEnds) {
    Team(kGeneral, {});
    KQXboxTeam& other = online_.teams.teams[4];
    other.SetValid(true);
    other.SetName(Wide("Ravens"));
    other.SetTag(Wide("RVN"));
    other.SetMotto(Wide("Theirs"));
    other.AddMember(Member(20, "Them", kGeneral));
    Deliver(kMsgID_ViewArbitraryTeam, kLocal, [](KQGameMessage& msg) { msg.AddPayloadInt64(77); });
    OpenFrom("LIVE_MESSAGE", "TEAM_LIST");
    Complete(kMsgID_GetArbitraryTeamComplete, 0);
    Press(kMsgID_XBtnNew);
    ASSERT_TRUE(Visible("TEAM_MOTD"));
    auto* display = dynamic_cast<KQContainer*>(motd_->FindChild("DISPLAY_MSG"));
    // Looks the text up at each call, so the same helper can read the display again after another
    // team is opened.
    auto text = [&](const char* name) { return Narrow(dynamic_cast<KQTextComponent*>(display->FindChild(name))->GetText()); };
    EXPECT_EQ(text("MSG_TITLE"), "Ravens (RVN)");
    EXPECT_EQ(text("MESSAGE"), "Theirs");
    EXPECT_FALSE(root_->IsLegendX()) << "not even the General edits another team's motto";
    Press(kMsgID_XBtnNew);
    EXPECT_EQ(motd_->GetMode(), MPLiveTeamMOTD::kViewing);
    // Back to the roster and back again ends the view (1223); the next opening is the own team's.
    Press(kMsgID_Back);
    Press(kMsgID_Back);
    ASSERT_TRUE(Visible("LIVE_MESSAGE"));
    OpenRoster();
    Press(kMsgID_XBtnNew);
    // The display shows the own team again, so nothing of the message's team stays behind in the
    // screen.
    EXPECT_EQ(text("MSG_TITLE"), "Wolves (WLF)");
    EXPECT_EQ(text("MESSAGE"), "Hold the line");
    EXPECT_TRUE(root_->IsLegendX());
}

// --- Competitions

TEST_F(LiveTeamsTest, TheCompetitionListWaitsThenShowsFiveEmptyRows) {
    OpenFrom("LIVE_FEATURES", "COMPETITION_LIST");
    EXPECT_TRUE(competitions_->IsWaiting());
    EXPECT_TRUE(Visible("DIALOG_SEARCH"));
    // The wait is timed by the fake clock: 29 steps of 100 ms make 2900 ms, still short of three
    // seconds. The three steps after that bring it to 3200 ms and past the end.
    for (int step = 0; step < 29; ++step) {
        bus_test::FakeNow() += 100;
        // The clock takes up the new time before the frame, so the screen measures the wait with
        // the current step included.
        clock_->Update();
        Frame();
    }
    EXPECT_TRUE(competitions_->IsWaiting()) << "not before three seconds";
    for (int step = 0; step < 3; ++step) {
        bus_test::FakeNow() += 100;
        clock_->Update();
        Frame();
    }
    EXPECT_FALSE(competitions_->IsWaiting());
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    // No competitions come from anywhere, so after the wait the rows stay unfilled and there is no
    // page to turn to.
    for (std::uint32_t i = 0; i < MPLiveCompetitionList::kRows; ++i) EXPECT_FALSE(competitions_->GetRow(i).filled);
    EXPECT_FALSE(competitions_->IsPrevShown());
    EXPECT_FALSE(competitions_->IsNextShown());
    EXPECT_FALSE(root_->IsLegendA());
    EXPECT_TRUE(root_->IsLegendX());
    // The waiting box is only timed: no request to the teams service stands behind it.
    EXPECT_TRUE(Calls().empty());
    // X opens the creation pages; B on the name page comes back without the wait.
    Press(kMsgID_XBtnNew);
    EXPECT_TRUE(Visible("CREATE_COMPETITION"));
    Press(kMsgID_Back);
    EXPECT_TRUE(Visible("COMPETITION_LIST"));
    EXPECT_FALSE(competitions_->IsWaiting());
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
}

TEST_F(LiveTeamsTest, TheCreationPagesCheckTheNameAndEndOnTheSettings) {
    OpenFrom("COMPETITION_LIST", "CREATE_COMPETITION");
    TextInputCircle* entry = newCompetition_->GetTextEntry();
    EXPECT_EQ(Narrow(entry->GetText()), "COMP NAME");
    const struct {
        std::string name;
        const char* box;
    } cases[] = {{"", "#AD"}, {std::string(12, ' '), "#AB"}};
    // An empty name and one made only of spaces are both turned down, each with its own box, and
    // the name page stays.
    for (const auto& c : cases) {
        Type(entry, c.name);
        Select(newCompetition_, entry);
        EXPECT_EQ(DialogLine(info_), c.box) << "'" << c.name << "'";
        Answer(info_, "OK");
        EXPECT_EQ(newCompetition_->GetPage(), MPLiveCreateCompetition::kPageName);
    }
    Type(entry, "Cup");
    Select(newCompetition_, entry);
    EXPECT_EQ(newCompetition_->GetPage(), MPLiveCreateCompetition::kPageMatchDays);
    Press(kMsgID_Back);
    EXPECT_EQ(newCompetition_->GetPage(), MPLiveCreateCompetition::kPageName);
    // Going back discards the typed "Cup": the entry starts again with its default text.
    EXPECT_EQ(Narrow(entry->GetText()), "COMP NAME");
    // The default name passes the check, so three presses go from the name through the match days
    // and the start time to the settings.
    for (int i = 0; i < 3; ++i) Press(kMsgID_NextScreen);
    EXPECT_EQ(newCompetition_->GetPage(), MPLiveCreateCompetition::kPageSettings);
    Press(kMsgID_NextScreen);
    EXPECT_EQ(newCompetition_->GetPage(), MPLiveCreateCompetition::kPageSettings) << "A on the last page does nothing";
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace screens_test
