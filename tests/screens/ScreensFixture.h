// The front-end screens' world for one test: the presentation bus and a small layout made
// by hand under a VokRootContainer: the main menu with its five-entry barrel, the two small
// menus, the shared dialogs and the legend buttons; and a recorder of the open and close
// messages as (opener, screen, own) texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/input/RecordingInputMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "presentation/PresentationFixture.h"
#include "presentation/hud/VokActionMenuBox.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/MPLeaderboardDisplay.h"
#include "screens/MPLeaderboardFilter.h"
#include "screens/MPLiveFeatures.h"
#include "screens/MPLiveSearch.h"
#include "screens/MPLiveSelect.h"
#include "screens/MPMultiPlayer.h"
#include "screens/MPUIXBackDrop.h"
#include "screens/MainScreen.h"
#include "screens/SPSinglePlayer.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/BarrelList.h"
#include "ui/widgets/KQButton.h"
#include "ui/widgets/VokShellWidgets.h"

namespace screens_test {

using presentation_test::kLocal;

// "194 opener>screen own" and "195 screen", in order.
class ScreenMessages {
public:
    // Both message kinds go to the same handler, so the log keeps them in the order they arrive,
    // from any sender.
    ScreenMessages() {
        KQGameMessageHandler<ScreenMessages>::Register(this, kMsgID_OpenScreen, &ScreenMessages::On, KQSenderRights::Anyone());
        KQGameMessageHandler<ScreenMessages>::Register(this, kMsgID_CloseScreen, &ScreenMessages::On, KQSenderRights::Anyone());
    }
    ~ScreenMessages() {
        // The handlers hold a pointer to this object, so they must be gone before it is. If the
        // message manager no longer exists, there is nothing to unregister from.
        if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get()) {
            mgr->UnregisterProcessor(kMsgID_OpenScreen, this);
            mgr->UnregisterProcessor(kMsgID_CloseScreen, this);
        }
    }
    void On(KQGameMessage* msg) {
        // A payload that is absent or null reads as an empty text. A message from Open("MAIN"),
        // whose opener is empty, is therefore logged as "194 >MAIN".
        auto text = [&](std::uint32_t i) -> std::string {
            const char* s = msg->GetPayloadCount() > i ? msg->GetPayloadString(i) : nullptr;
            return s ? s : "";
        };
        if (msg->GetMessageID() == kMsgID_OpenScreen)
            log.push_back("194 " + text(0) + ">" + text(1) + (msg->GetPayloadBool(2) ? " own" : ""));
        else
            log.push_back("195 " + text(0));
    }
    std::vector<std::string> log;
};

// Base of the screen tests. SetUp builds the whole tree by hand, since the screens look up their
// parts by name, and keeps pointers to the screens and dialogs the tests use most. Derived
// fixtures add their own screens after this SetUp and must restore their own globals before this
// TearDown.
class ScreensTest : public presentation_test::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        previousInput_ = IVokInputMgr::Set(&input_);
        clock_->Unsuspend();
        // State shared between scene containers outlives a single tree, so it is reset before this
        // test's first screen is built.
        VokSceneContainer::ResetShared();
        // The root comes before all screens, as Screen attaches each one to it.
        root_ = VokRootContainer::Create();
        main_ = Screen(new MainScreen(), "MAIN");
        Barrel(main_, {"BTN_OPTIONS", "BTN_SP", "BTN_MP", "BTN_LIVE", "BTN_PROFILE"});
        single_ = Screen(new SPSinglePlayer(), "SINGLE_PLAYER");
        Barrel(single_, {"CAMPAIGN", "QUICK_MISSION", "PROFILE", "TRAINING", "OK"});
        multi_ = Screen(new MPMultiPlayer(), "MULTI_PLAYER");
        Barrel(multi_, {"SPLIT_SCREEN", "LINK_PLAY", "LIVE"});
        // Plain containers take the place of screens that are just opened by name here; they need
        // a name and a visible state but no behaviour of their own.
        for (const char* name : {"OPTIONS", "SELECT_PROFILE", "PROFILE_SELECTION", "MODE_SELECTION", "TEAM_LIST", "CREATE_TEAM", "ACTION_MENU", "SHELL_MENU_NEW"})
            Screen(new VokSceneContainer(), name);
        backdrop_ = Screen(new MPUIXBackDrop(), "UIX_BKGRND");
        Child<KQComponent>(backdrop_, "FOUR_PLAYER_LOGON");
        features_ = Screen(new MPLiveFeatures(), "LIVE_FEATURES");
        Child<KQTextComponent>(features_, "PLAYER_NAME");
        Barrel(features_, {"BTN_0", "BTN_1", "BTN_2", "BTN_3", "BTN_4", "BTN_5", "BTN_6", "BTN_7"}, "FEATURE_LIST");
        filter_ = Screen(new MPLeaderboardFilter(), "LEADERBOARD_FILTER");
        Barrel(filter_, {"BTN_0", "BTN_1", "BTN_2", "BTN_3", "BTN_4", "BTN_5", "BTN_6", "BTN_7"}, "FILTER_LIST");
        auto* maps = Child<VokInfoList>(filter_, "MAP_LIST");
        for (const char* name : {"RIGHT_TEXT1", "RIGHT_TEXT2", "SUB_TEXT1", "SUB_TEXT2", "COUNT_TEXT"})
            Child<KQTextComponent>(maps, name);
        display_ = Screen(new MPLeaderboardDisplay(), "LEADERBOARD_DISPLAY");
        auto* area = Child<KQContainer>(display_, "MAIN_AREA");
        // The counts come from the display class itself, so the layout follows if its number of
        // rows or rank marks changes. Each row has four texts, a background and its own container
        // of marks.
        for (std::uint32_t i = 0; i < MPLeaderboardDisplay::kRows; ++i) {
            for (const char* field : {"PLAYER_ICON", "POSITION", "PLAYER_NAME", "SCORE"})
                Child<KQTextComponent>(area, (field + std::to_string(i)).c_str());
            Child<KQComponent>(area, ("ROW" + std::to_string(i)).c_str());
            auto* rank = Child<KQContainer>(area, ("RANK" + std::to_string(i)).c_str());
            for (std::uint32_t k = 0; k < MPLeaderboardDisplay::kRankMarks; ++k)
                Child<KQComponent>(rank, ("RANK_BOX" + std::to_string(k)).c_str());
        }
        search_ = Screen(new MPLiveSearch(), "LIVE_SEARCH");
        Options(search_, "SETTINGS_LIST", 5);
        Options(search_, "SERVER_OPTIONS", 2);
        auto* rankSetting = Child<KQContainer>(search_, "RANK_SETTING");
        for (int k = 0; k < 5; ++k) Child<KQComponent>(rankSetting, ("RANK_BOX" + std::to_string(k)).c_str());
        Child<KQTextComponent>(search_, "QUICK_MATCH_PROGRESS");
        for (const char* name : {"GAME_LIST", "SERVER_SCREEN", "MP_CAMPAIGN"}) Screen(new VokSceneContainer(), name);
        liveSelect_ = Screen(new MPLiveSelect(), "LIVE_SELECT");
        Barrel(liveSelect_, {"BTN_OPTIMATCH", "BTN_HOST", "BTN_QUICK_MATCH"}, "SELECT_LIST");
        // The shared question box; tests answer it by passing its YES or NO button to Select
        // together with the screen that asked.
        yesNo_ = Dialog("DIALOG_YESNO", {"YES", "NO"});
        info_ = Dialog("DIALOG_INFO", {"OK"});
        for (const char* name : {"LIVE_INBOX", "COMPETITION_LIST"}) Screen(new VokSceneContainer(), name);
        connect_ = Dialog("DIALOG_CONNECT", {"CANCEL"});
        searchBox_ = Dialog("DIALOG_SEARCH", {});
        waitBox_ = Dialog("DIALOG_INFO_NO_OK", {});
        Dialog("DIALOG_1_2_ALT", {"DLG_BTN_LEFT", "DLG_BTN_RIGHT"});
        // The legend buttons belong to the root directly, not to a single screen.
        for (const char* name : {"BTN_A", "BTN_B", "BTN_Y", "BTN_X", "BTN_START"}) Child<KQButton>(root_, name);
        // The steps from here on need the full tree, so new screens and children belong above this
        // line, or must be finished by the derived fixture.
        root_->UpdatePosition();
        main_->Initialize();
        features_->Initialize();
        root_->Finish();
        root_->Initialize();
        // One player is active, number 0, the same one whose number Select puts on its messages.
        for (std::uint32_t i = 0; i < 4; ++i) state_.PlayerAt(i).mActive = i == 0;
        state_.SetFirstActivePlayerNdx(0);
    }
    void TearDown() override {
        // The handlers of the two screens initialized by hand are removed while the screens still
        // exist; after the delete below the bus would be left with pointers to destroyed objects.
        main_->UnregisterHandlers();
        features_->UnregisterHandlers();
        // The screens and their children were made with new and handed to the tree, so the root
        // alone is deleted. The pointers kept in this fixture are invalid from here on.
        delete root_;
        // Restored after the tree is gone, so the screens still find the recording input manager
        // while they are destroyed.
        IVokInputMgr::Set(previousInput_);
        PresentationTest::TearDown();
    }

    // Makes a named child and passes it to the parent, so the caller must not delete it. The name
    // is set before the child is added, and the returned pointer is for further building.
    template <typename T>
    T* Child(KQComponent* parent, const char* name) {
        auto* child = new T();
        child->SetName(KQString(name));
        parent->AddChild(child);
        return child;
    }
    // Attaches a finished or still empty screen to the root and hides it, so a later visible state
    // comes from the test's own actions.
    template <typename T>
    T* Screen(T* screen, const char* name) {
        screen->SetName(KQString(name));
        root_->AddChild(screen);
        screen->SetStateBits(kState_Visible, false);
        return screen;
    }
    // A barrel ("MAIN_BOX" unless named) with one button item a name, each labelled by its name.
    BarrelList* Barrel(KQContainer* screen, std::vector<const char*> items, const char* listName = "MAIN_BOX") {
        auto* list = Child<BarrelList>(screen, listName);
        for (const char* item : items) {
            auto* button = Child<KQButton>(list, item);
            KQUnicodeString label;
            label.Set(item);
            button->SetLabel(label);
        }
        // The barrel is told its number of items through its value, which must match the buttons
        // added above.
        list->SetValue(static_cast<std::uint32_t>(items.size()));
        return list;
    }
    // An options list of rows, each with its title, option text and two backgrounds.
    OptionsList* Options(KQContainer* screen, const char* name, std::uint32_t rows) {
        auto* list = Child<OptionsList>(screen, name);
        for (const char* part : {"TITLES", "OPT_TEXT"})
            for (std::uint32_t i = 0; i < rows; ++i) Child<KQTextComponent>(list, (part + std::to_string(i)).c_str());
        for (const char* part : {"BG", "TITLE_BG"})
            for (std::uint32_t i = 0; i < rows; ++i) Child<KQComponent>(list, (part + std::to_string(i)).c_str());
        list->SetValue(rows);
        return list;
    }
    // Each dialog gets three texts, numbered from 1 and not from 0 like the rows elsewhere. The
    // button list may be empty, as for the search box.
    VokDialog* Dialog(const char* name, std::vector<const char*> buttons) {
        auto* dialog = Screen(new VokDialog(), name);
        for (int i = 1; i <= 3; ++i) Child<KQTextComponent>(dialog, ("TEXT" + std::to_string(i)).c_str());
        for (const char* button : buttons) Child<KQButton>(dialog, button);
        return dialog;
    }
    // Sends an open request over the bus, unlike Select, which calls the screen directly. The
    // payload order is opener, screen and own, the same that ScreenMessages reads; here the opener
    // is empty and own is false.
    void Open(const char* name) {
        Deliver(kMsgID_OpenScreen, kLocal, [&](KQGameMessage& msg) {
            msg.AddPayload("");
            msg.AddPayload(name);
            msg.AddPayload(false);
        });
    }
    // A selection of the named component of a screen (or of a dialog's button) reaching the
    // screen from controller 0.
    void Select(KQContainer* screen, KQComponent* selected) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        msg->SetSenderPlayerNdx(0);
        // The selected component is the first payload, passed as its KQObject base. A test may
        // give a dialog's button while the message goes to the screen that opened the dialog.
        msg->AddPayload(static_cast<KQObject*>(selected));
        msg->AddPayload(false);
        screen->ProcessMessage(msg);
        msg->Release();
        // The screen has handled the selection by now; one update of the bus lets messages it
        // posted in answer arrive before the test looks at the result.
        mgr_->Update();
    }
    // The barrel's middle row chosen.
    void Choose(KQContainer* screen, const char* listName = "MAIN_BOX") {
        auto* list = dynamic_cast<BarrelList*>(screen->FindChild(listName));
        // The message goes to the barrel and not to the screen, so the list handles the choice of
        // its row first.
        Select(list, list->GetRow(1));
    }
    // An unknown name gives false just like a hidden component, so a false result does not show
    // that the component exists.
    bool Visible(const char* name) const {
        const KQComponent* c = root_->FindChild(name);
        return c && c->IsVisible();
    }

    tavrin::test::RecordingInputMgr input_;
    VokRootContainer* root_ = nullptr;
    MainScreen* main_ = nullptr;
    SPSinglePlayer* single_ = nullptr;
    MPMultiPlayer* multi_ = nullptr;
    VokDialog* yesNo_ = nullptr;
    VokDialog* info_ = nullptr;
    VokDialog* connect_ = nullptr;
    VokDialog* searchBox_ = nullptr;
    MPLiveSearch* search_ = nullptr;
    MPUIXBackDrop* backdrop_ = nullptr;
    MPLiveFeatures* features_ = nullptr;
    MPLiveSelect* liveSelect_ = nullptr;
    MPLeaderboardFilter* filter_ = nullptr;
    MPLeaderboardDisplay* display_ = nullptr;
    VokDialog* waitBox_ = nullptr;

private:
    IVokInputMgr* previousInput_ = nullptr;
};

}  // namespace screens_test
