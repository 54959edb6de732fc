// The online message screens in the front end's test world: the inbox, the message screen and
// the feedback screen with their component trees, over a scripted message manager, teams
// service and Live manager; time moves by hand.
#pragma once

#include <string>
#include <vector>

#include "netgame/IKQXboxOnlineMgr.h"
#include "screens/LiveFeedback.h"
#include "screens/LiveMessagesFixture.h"
#include "screens/MPLiveInBox.h"
#include "screens/MPLiveMessageDisplay.h"
#include "screens/ScreensFixture.h"
#include "ui/widgets/TextInputCircle.h"

namespace live_messages_test {

using screens_test::kLocal;

// The Live manager with the scripted mailbox and teams; friend answers and verifications logged.
struct ScriptedOnline : IKQXboxOnlineMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    bool IsAutoJoinGame() const override { return autoJoin; }
    // Sets autoJoin as well as logging, so IsAutoJoinGame answers true from then on; nothing in
    // this struct sets it back.
    void SetFriendToJoin(const std::uint8_t*) override {
        autoJoin = true;
        messages.Log("join");
    }
    // Logs before answering, so a refused answer (friendAnswers false) leaves its line too. The
    // user id is printed in decimal: the sender of message 1 is 0x1001, which gives "friend 4097 "
    // and then the answer's number.
    bool AnswerFriendRequest(std::uint32_t, const plat::XUID& user, std::uint32_t answer) override {
        messages.Log("friend " + std::to_string(user.qwUserID) + " " + std::to_string(answer));
        return friendAnswers;
    }
    // The quotes keep an empty text visible in the log.
    bool VerifyString(const KQUnicodeString& text) override {
        messages.Log("verify \"" + Narrow(text) + "\"");
        return verifies;
    }
    IKQXboxOnlineTeams* Teams() override { return &teams; }
    IKQXboxMessageMgr* Messages() override { return &messages; }

    ScriptedMessages messages;
    ScriptedTeams teams;
    bool autoJoin = false, friendAnswers = true, verifies = true;
};

class LiveMessageScreensTest : public screens_test::ScreensTest {
protected:
    // The base SetUp comes first because root_ is used right after it. The scripted manager is
    // installed before the first screen is made, so a screen that asks for the manager while it is
    // built or initialized gets this one.
    void SetUp() override {
        ScreensTest::SetUp();
        // Joins the two logs: with a null pointer ScriptedTeams::Log drops its lines, while with
        // this one team calls stand among the mailbox and friend calls in the order they were
        // made.
        online_.teams.calls = &online_.messages.calls;
        previousOnline_ = IKQXboxOnlineMgr::Set(&online_);
        // The plain stand-in of the inbox gives way to the screen itself.
        root_->FindChild("LIVE_INBOX")->SetName(KQString("INBOX_STAND_IN"));
        // Made after the rename above, so the two inboxes do not share a name.
        inbox_ = Screen(new MPLiveInBox(), "LIVE_INBOX");
        auto* area = Child<KQContainer>(inbox_, "MAIN_AREA");
        for (int i = 0; i < 4; ++i) Child<KQComponent>(area, ("ROW" + std::to_string(i)).c_str());
        for (int i = 0; i < 4; ++i) {
            auto* row = Child<KQContainer>(area, ("MESSAGE" + std::to_string(i)).c_str());
            HeaderChildren(row);
            // A row has the same children as the message screen's header, plus this mark.
            Child<KQComponent>(row, "UNREAD_ICON");
        }
        Child<KQComponent>(area, "PREV");
        Child<KQComponent>(area, "NEXT");

        display_ = Screen(new MPLiveMessageDisplay(), "LIVE_MESSAGE");
        auto* view = Child<KQContainer>(display_, "MSG_VIEW");
        HeaderChildren(Child<KQContainer>(view, "MSG_HDR"));
        Child<KQTextComponent>(view, "MSG_BODY");
        Child<KQComponent>(view, "PREV");
        Child<KQComponent>(view, "NEXT");
        Child<TextInputCircle>(display_, "TEXT_ENTRY_VIEW");
        auto* voice = Child<KQContainer>(display_, "VOICE_BOX");
        Child<KQComponent>(voice, "VOICE_PROGRESS")->SetSize(200, 10);
        Barrel(display_, {"BTN_0", "BTN_1", "BTN_2", "BTN_3", "BTN_4", "BTN_5", "BTN_6", "BTN_7"}, "OPERATIONS");

        feedback_ = Screen(new LiveFeedback(), "LIVE_FEEDBACK");
        Barrel(feedback_, {"BTN_0", "BTN_1", "BTN_2", "BTN_3", "BTN_4", "BTN_5"}, "LIST");
        confirm_ = Dialog("DIALOG_1_2_2TEXT", {"DLG_BTN_LEFT", "DLG_BTN_RIGHT"});
        root_->UpdatePosition();
        // Runs once the four trees are complete, so that Finish and Initialize meet all the
        // children added above. The casts give the braced list a single element type, since the
        // four pointers differ in theirs.
        for (KQContainer* screen : {static_cast<KQContainer*>(inbox_), static_cast<KQContainer*>(display_),
                                    static_cast<KQContainer*>(feedback_), static_cast<KQContainer*>(confirm_)}) {
            screen->Finish();
            screen->Initialize();
        }
    }
    // The handlers go first, while the scripted manager is still in place. The earlier manager is
    // put back before the fixture dies, because the global pointer would otherwise outlive
    // online_.
    void TearDown() override {
        display_->UnregisterHandlers();
        feedback_->UnregisterHandlers();
        IKQXboxOnlineMgr::Set(previousOnline_);
        ScreensTest::TearDown();
    }
    // Three text fields and fifteen icons, shared by the four inbox rows and MSG_HDR, so a name
    // changed here changes in both screens. The two sent icons have just an ON form.
    void HeaderChildren(KQContainer* header) {
        for (const char* name : {"MSG_FIELDS0", "MSG_FIELDS1", "MSG_FIELDS2"}) Child<KQTextComponent>(header, name);
        for (const char* name :
             {"VOICE_RECVD_ICON_ON", "VOICE_RECVD_ICON_OFF", "FRIEND_REQUEST_RECVD_ICON_ON",
              "FRIEND_REQUEST_RECVD_ICON_OFF", "FRIEND_REQUEST_SENT_ICON_ON", "GAME_INVITE_RECVD_ICON_ON",
              "GAME_INVITE_RECVD_ICON_OFF", "TEAM_RECRUIT_RECVD_ICON_ON", "TEAM_RECRUIT_RECVD_ICON_OFF",
              "TEAM_RECRUIT_SENT_ICON_ON", "RECVD_FROM_TEAM_ICON_ON", "RECVD_FROM_TEAM_ICON_OFF",
              "RECVD_FROM_FRIEND_ICON_ON", "RECVD_FROM_FRIEND_ICON_OFF", "IMPORTANT_MESSAGE_ICON"})
            Child<KQComponent>(header, name);
    }
    // Puts messages of the kinds, ids 1.., in the mailbox.
    void Mail(std::vector<std::uint8_t> kinds) {
        // Ids go on from the mailbox's size: Mail with two kinds gives 1 and 2, and a second call
        // with one kind gives 3. They stay unique as long as no message has been taken out in
        // between.
        std::uint32_t id = online_.messages.mailbox.Size() + 1;
        for (std::uint8_t kind : kinds) online_.messages.mailbox.Add(Message(kind, id++));
    }
    void OpenFrom(const char* owner, const char* name) {
        // Payloads have no names, so their order counts: owner, screen to open, then the flag.
        Deliver(kMsgID_OpenScreen, kLocal, [&](KQGameMessage& msg) {
            msg.AddPayload(owner);
            msg.AddPayload(name);
            msg.AddPayload(true);
        });
    }
    // Moves time on by ms and runs a frame of the shown screens.
    void Wait(std::uint32_t ms) {
        // Time moves before the clock is updated, and the clock before the screens, so an update
        // sees the whole of ms as passed. The loop leaves out the feedback screen.
        bus_test::FakeNow() += ms;
        clock_->Update();
        for (KQContainer* screen : {static_cast<KQContainer*>(inbox_), static_cast<KQContainer*>(display_)})
            if (screen->IsVisible()) screen->Update();
        mgr_->Update();
    }
    void Post(std::uint16_t id, int value) {
        Deliver(id, kLocal, [&](KQGameMessage& msg) { msg.AddPayload(value); });
    }
    // The inbox opened from the features menu with the mailbox ready after the searching box.
    void OpenInbox() {
        OpenFrom("LIVE_FEATURES", "LIVE_INBOX");
        Deliver(kMsgID_LiveMailboxReady, kLocal);
        // The mailbox answered at once, so it is the box's minimum time that has to run out here.
        Wait(screens::kSearchDialogMinMs);
    }
    void Navigate(KQContainer* screen, int direction) {
        // Handed straight to the screen instead of going through Deliver, so no other screen gets
        // it. The message is released by its creator after use, and no time passes.
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
        msg->SetSenderPlayerNdx(0);
        msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
        msg->AddPayload(direction);
        screen->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }
    void Press(KQContainer* screen, std::uint16_t id) {
        // As Navigate, but the message id itself is the button and there is no payload.
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetSenderPlayerNdx(0);
        screen->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }
    // A dialog's button chosen: the dialog hands it to its owner and closes.
    void Button(VokDialog* dialog, const char* name, KQContainer*) { Select(dialog, dialog->FindChild(name)); }
    std::vector<std::int32_t> Rows() const {
        std::vector<std::int32_t> rows;
        // Holds one entry for each of the four rows, from row 0 on, so a test can compare the
        // whole page at once.
        for (int i = 0; i < 4; ++i) rows.push_back(inbox_->GetRowMessage(i));
        return rows;
    }
    std::string Line1(VokDialog* dialog) const {
        // A missing TEXT1 and one that is no text component both give a null pointer here, so an
        // empty result can mean either of these or an empty line.
        auto* text = dynamic_cast<KQTextComponent*>(dialog->FindChild("TEXT1"));
        return text ? Narrow(text->GetText()) : "";
    }
    // The context message for a message id, as the inbox sends it.
    void Context(std::uint32_t id) {
        Deliver(kMsgID_SetLiveMessageContext, kLocal, [&](KQGameMessage& msg) {
            msg.SetSenderPlayerNdx(0);
            msg.AddPayload(id);
        });
    }

    // Declared before online_, so the string tables exist before SetUp builds a screen and are
    // destroyed after TearDown has run.
    LiveStrings strings_;
    ScriptedOnline online_;
    // Set in SetUp and null until then; the fixture itself does not delete these screens.
    MPLiveInBox* inbox_ = nullptr;
    MPLiveMessageDisplay* display_ = nullptr;
    LiveFeedback* feedback_ = nullptr;
    VokDialog* confirm_ = nullptr;

private:
    IKQXboxOnlineMgr* previousOnline_ = nullptr;
};

}  // namespace live_messages_test
