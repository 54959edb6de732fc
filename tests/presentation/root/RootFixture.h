// The game root's world for one test: the presentation bus, a recording input manager and a
// small layout made by hand: the phase screens, the message boxes, the pad dialogs and the
// five legend buttons under a VokRootContainer, finished and with its handlers registered.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/input/RecordingInputMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "presentation/PresentationFixture.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokActionBox.h"
#include "presentation/shell/VokDialog.h"
#include "presentation/shell/VokSceneContainer.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/KQButton.h"

namespace presentation_test {

// Keeps the first payload (any integer class, as a number) and the sender of each message of
// one id that reaches this console.
class MessageRecorder {
public:
    // Registers this very object for messages from any sender. It counts from here until its
    // destructor, so it must be made before the step under test and stay in place.
    explicit MessageRecorder(std::uint16_t id) : mID(id) {
        KQGameMessageHandler<MessageRecorder>::Register(this, id, &MessageRecorder::On, KQSenderRights::Anyone());
    }
    ~MessageRecorder() {
        // The message manager is asked for again because it may already be gone when the recorder
        // is destroyed.
        if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) messages->UnregisterProcessor(mID, this);
    }
    void On(KQGameMessage* msg) {
        std::int64_t value = -1;
        if (msg->GetPayloadCount() > 0) {
            // The class is checked before each typed read, because the tests record messages with
            // different payload types. True becomes 1 and false 0; a message with no payload, or
            // with one of another class such as a text, is kept as -1.
            if (msg->GetPayloadChecked(0, kClassID_KQBool)) value = msg->GetPayloadBool(0) ? 1 : 0;
            else if (msg->GetPayloadChecked(0, kClassID_KQUInt)) value = msg->GetPayloadUInt(0);
            else if (msg->GetPayloadChecked(0, kClassID_KQULong)) value = msg->GetPayloadULong(0);
            else if (msg->GetPayloadChecked(0, kClassID_KQInt)) value = msg->GetPayloadInt(0);
            else if (msg->GetPayloadChecked(0, kClassID_KQUChar)) value = msg->GetPayloadUChar(0);
        }
        // Added even when there was nothing to read, so the length of the list is the number of
        // messages.
        mFirst.push_back(value);
    }
    std::size_t Count() const { return mFirst.size(); }
    const std::vector<std::int64_t>& First() const { return mFirst; }

private:
    std::uint16_t mID;
    std::vector<std::int64_t> mFirst;
};

// Builds the layout under a new root for each test and takes it down again. Handlers run when a
// helper such as Deliver, Pad or Frame is called, so a test can check the result on the next line.
class RootTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // Replaced before the root exists, so whatever it asks of the input manager goes to the
        // recorder; the previous one is kept for TearDown.
        previousInput_ = IVokInputMgr::Set(&input_);
        // Frame moves time through this clock, which has to be running.
        clock_->Unsuspend();
        // Clears what scene containers share between objects, which would otherwise carry over
        // from an earlier test.
        VokSceneContainer::ResetShared();
        root_ = VokRootContainer::Create();
        // Plain containers are enough here: the tests ask whether these screens are open, not what
        // they show.
        for (const char* name : {"MAIN", "LOADING", "AFTER_ACTION", "MPAFTER_ACTION", "SHELL_MENU_NEW", "SCOREBOARD",
                                 "ACTION_MENU", "EQUIP_SETUP", "GAME_LOBBY", "CLIENT_JOIN", "SAVE_MENU"})
            Screen(new KQContainer(), name);
        box_ = Screen(new VokActionBox(), "ACTION_INFO");
        box_->GetTextureRects().SetSize(5);
        box_->SetIndexedValue(0, 84);
        box_->SetSize(320, 80);
        boxText_ = Child<KQTextComponent>(box_, "TEXT");
        training_ = Dialog("ACTION_TRAINING", 4, nullptr);
        padDialog_ = Dialog("DIALOG_INFO_ALT_TWO", 3, "OK");
        menuPadDialog_ = Dialog("DIALOG_INFO_NO_OK_ALT", 3, nullptr);
        cableDialog_ = Dialog("DIALOG_INFO_NO_OK", 3, nullptr);
        yesNo_ = Dialog("DIALOG_YESNO", 3, "YES");
        Child<KQButton>(yesNo_, "NO");
        for (const char* name : {"BTN_A", "BTN_B", "BTN_Y", "BTN_X", "BTN_START"}) Child<KQButton>(root_, name);
        // From here the tree must be complete: the children are added first, then the root is
        // finished and initialized.
        root_->UpdatePosition();
        root_->Finish();
        root_->Initialize();
        // Player 0 alone is active at the start. Tests that need a second player, or want an
        // inactive one, build on this.
        for (std::uint32_t i = 0; i < 4; ++i) state_.PlayerAt(i).mActive = i == 0;
        state_.SetFirstActivePlayerNdx(0);
    }
    void TearDown() override {
        // Deleted while the message bus and the recording input manager are still in place, before
        // the base class takes its part down. The fixture deletes none of the screens itself; they
        // belong to the root's tree.
        delete root_;
        IVokInputMgr::Set(previousInput_);
        PresentationTest::TearDown();
    }

    // Makes a component, names it and adds it to its parent. The pointer returned is for looking
    // at it, not for deleting.
    template <typename T>
    T* Child(KQComponent* parent, const char* name) {
        auto* child = new T();
        child->SetName(KQString(name));
        parent->AddChild(child);
        return child;
    }
    template <typename T>
    T* Screen(T* screen, const char* name) {
        screen->SetName(KQString(name));
        root_->AddChild(screen);
        // Cleared after adding, so a screen starts hidden and counts as shown only once the root
        // opens it.
        screen->SetStateBits(kState_Visible, false);
        return screen;
    }
    // The texts are numbered from 1, so 3 gives TEXT1 to TEXT3. A null button makes a dialog
    // without one.
    VokDialog* Dialog(const char* name, int texts, const char* button) {
        auto* dialog = Screen(new VokDialog(), name);
        for (int i = 1; i <= texts; ++i) Child<KQTextComponent>(dialog, ("TEXT" + std::to_string(i)).c_str());
        if (button) Child<KQButton>(dialog, button);
        return dialog;
    }
    std::string TextOf(KQComponent* dialog, const char* name) {
        auto* text = dynamic_cast<KQTextComponent*>(static_cast<KQContainer*>(dialog)->FindChild(name));
        return text ? Narrow(text->GetText()) : "<none>";
    }
    static std::string Narrow(const KQUnicodeString& text) {
        std::string out;
        // Keeps the low byte of each character, which is enough for the ASCII texts used here.
        for (std::uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[static_cast<std::uint16_t>(i)]);
        return out;
    }

    // The game state changes from one phase to another, as the state manager announces it.
    void ChangePhase(std::uint8_t from, std::uint8_t to, std::uint8_t mode = kGameStateMode_SinglePlayer) {
        const std::uint32_t before = IVokStateMgr::MakeGameState(from, mode, 0, 0);
        const std::uint32_t after = IVokStateMgr::MakeGameState(to, mode, 0, 0);
        // Both words are stored before the message goes out, so a handler that asks the state
        // manager finds the same states as in the payload. In the message the new state comes
        // first, then the old.
        state_.SetPreviousGameStateWord(before);
        state_.SetGameStateWord(after);
        Deliver(kMsgID_GameStateChanged, kLocal, [&](KQGameMessage& msg) {
            msg.AddPayload(static_cast<unsigned int>(after));
            msg.AddPayload(static_cast<unsigned int>(before));
        });
    }
    void MessageBox(std::uint32_t id, const char* text, float seconds, KQSystemIDValue from = kLocal) {
        // The order is part of the message: id, text, seconds, then two flags. The tests of
        // malformed boxes send their own payloads instead.
        Deliver(kMsgID_DisplayMessageBox, from, [&](KQGameMessage& msg) {
            msg.AddPayload(static_cast<unsigned int>(id));
            msg.AddPayload(text);
            msg.AddPayload(seconds);
            msg.AddPayload(false);
            msg.AddPayload(false);
        });
    }
    void Pad(std::uint16_t id, std::uint8_t controller) {
        // The controller goes out as an unsigned char; the same helper serves removal and
        // insertion, chosen by the id.
        Deliver(id, kLocal, [&](KQGameMessage& msg) { msg.AddPayload(static_cast<unsigned char>(controller)); });
    }
    // ms of game and real time (in steps the clock takes whole), then one frame of the
    // interface.
    void Frame(std::uint32_t ms = 16) {
        while (ms > 0) {
            // 60 ms becomes a step of 50 and one of 10, with the clock updated after each.
            const std::uint32_t step = ms < 50 ? ms : 50;
            bus_test::FakeNow() += step;
            clock_->Update();
            ms -= step;
        }
        // One interface frame runs however long the time was, so a large ms does not stand for
        // many frames.
        root_->Update();
        mgr_->Update();
    }
    // Searches the whole log of the test, so it tells that a line was written but not when. Use
    // CountLogged to tell one writing from two.
    bool Logged(const std::string& text) const { return log_.Text().find(text) != std::string::npos; }
    std::size_t CountLogged(const std::string& text) const {
        std::size_t n = 0;
        // The next search starts one character after the last match, so overlapping matches are
        // counted as well.
        for (std::size_t at = log_.Text().find(text); at != std::string::npos; at = log_.Text().find(text, at + 1)) ++n;
        return n;
    }
    bool IsOpen(const char* name) const { return root_->IsScreenOpen(name); }
    bool Visible(const char* name) const {
        const KQComponent* c = root_->FindChild(name);
        // A name that is not in the layout also gives false.
        return c && c->IsVisible();
    }

    tavrin::test::RecordingInputMgr input_;
    // Deleted in TearDown. The component pointers below point into its tree and are not valid
    // after that.
    VokRootContainer* root_ = nullptr;
    VokActionBox* box_ = nullptr;
    KQTextComponent* boxText_ = nullptr;
    VokDialog* training_ = nullptr;
    VokDialog* padDialog_ = nullptr;
    VokDialog* menuPadDialog_ = nullptr;
    VokDialog* cableDialog_ = nullptr;
    VokDialog* yesNo_ = nullptr;

private:
    IVokInputMgr* previousInput_ = nullptr;
};

}  // namespace presentation_test
