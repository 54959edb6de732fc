// The game root's console commands: a test message box, the Live friends and players lists,
// the equipment screen, the server and player management screen of a serving console, and
// any screen of the layout by name (a developer's look at a screen no menu opens yet), and the
// press of a front-end button (a program test's A where a pad script cannot time it).
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/console/KQConsole.h"
#include "frame/input/KQInput.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/root/IVokManagementScreen.h"
#include "presentation/root/VokRootContainer.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr const char kPopupText[] =
    "KQGameMessage* msg = KQGameMessage Create( kMsgID_DisplayMessageBox ); msg->AddPayload( kStringUndefined ); "
    "msg->AddPayload( text ); msg->AddPayload( time ); msg->AddPayload( false ); msg->AddPayload( false ); "
    "IKQGameMessageMgr::MasterSendAll( kSystemChannel_Sim, msg ); msg->Release();";

void Print(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

void PopupCommand(KQConsoleVariable*, std::int32_t, char**) {
    KQSendMessage(kMsgID_DisplayMessageBox, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(VokRootContainer::kNoStringID));
        msg->AddPayload(kPopupText);
        msg->AddPayload(3.0f);
        msg->AddPayload(false);
        msg->AddPayload(false);
    });
}

// Closes the oldest open screen and opens the named one through the root's queue messages.
void ReplaceOldestWith(const char* name) {
    VokRootContainer* root = VokRootContainer::Get();
    const KQComponent* oldest = root ? root->GetOpenScreen(0) : nullptr;
    if (!oldest) return;
    const KQString from = oldest->GetName();
    KQSendMessage(kMsgID_CloseScreen, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) { msg->AddPayload(from); });
    KQSendMessage(kMsgID_OpenScreen, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(from);
        msg->AddPayload(name);
        msg->AddPayload(true);
    });
}

// The screen in the place of the oldest open one, or alone when none is open (over a game).
void OpenInPlaceOfOldest(const char* name) {
    const VokRootContainer* root = VokRootContainer::Get();
    if (root && root->GetOpenScreen(0)) {
        ReplaceOldestWith(name);
        return;
    }
    KQSendMessage(kMsgID_OpenScreen, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload("");
        msg->AddPayload(name);
        msg->AddPayload(false);
    });
}

template <std::uint32_t kKind>
void LiveListCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    const char* command = kKind == 1 ? "friendsList" : "playersList";
    const auto usage = [&] {
        KQConsole* console = KQConsole::GetInstancePointer();
        if (!console) return;
        console->Print("%s is only available when one or more players are logged in to the Live service \n ", command);
        console->Print("Usage: %s parm1 \n", command);
        console->Print("parm1 - (optional) controller index for friends list to activate\n");
        console->Print("if parm1 is not included, the first active player is assumed\n");
    };
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    if (!online || !online->IsOnline()) {
        Print("no one is logged in to the Live Service\n");
        usage();
        return;
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    std::uint32_t controller = state->GetFirstActivePlayerNdx();
    if (argc > 1 && argv && argv[1]) {
        char* end = nullptr;
        const long value = std::strtol(argv[1], &end, 10);
        controller = end != argv[1] && *end == '\0' && value >= 0 && value < 4 ? static_cast<std::uint32_t>(value) : 4;
    }
    if (controller >= 4 || !state->IsPlayerActive(controller) || !state->IsPlayerSignedInToLive(controller)) {
        usage();
        return;
    }
    Print(kKind == 1 ? "launching friendsList\n" : "launching playersList\n");
    online->SetUIXFeatureToStart(kKind, static_cast<std::uint8_t>(controller), 0);
    VokRootContainer* root = VokRootContainer::Get();
    if (root && !root->FindChild("UIX_BKGRND")) {
        // Without the backdrop screen in the layout the pages start at once, as its opening
        // would start them.
        if (!online->StartUIXFeature()) online->ClearUIXFeatureToStart();
        return;
    }
    OpenInPlaceOfOldest("UIX_BKGRND");
}

// openScreen NAME: the development jump to a screen: it takes the place of the oldest open
// screen (or opens alone). A name the root has no screen of is only logged by the root.
void OpenScreenCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (argc < 2 || !argv || !argv[1] || !*argv[1]) {
        Print("Usage: openScreen <screen name>\n");
        return;
    }
    OpenInPlaceOfOldest(argv[1]);
}

// uiButton A|B|X|L|R|U|D|START [PAD]: the development press of a front-end button: the message
// the pad's button gives the root (kMsgID_Accept, kMsgID_Back, kMsgID_XBtnNew, the d-pad's
// kMsgID_KeyPressed of left, right, up or down, which the root turns into the navigation of
// the top screen, or START's kMsgID_UI_Quit of its press and its release, on which the root
// opens the pause menus for that controller) from controller PAD (0).
void UIButtonCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    const char* button = argc >= 2 && argv && argv[1] ? argv[1] : "";
    const bool start = strcasecmp(button, "START") == 0;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(button[0])));
    static constexpr char kDirections[] = "LRUD";
    static constexpr int kDPad[] = {kXbButtonDPadLeft, kXbButtonDPadRight, kXbButtonDPadUp, kXbButtonDPadDown};
    const char* direction = letter && !start ? std::strchr(kDirections, letter) : nullptr;
    const std::uint16_t id = start         ? kMsgID_UI_Quit
                             : letter == 'A' ? kMsgID_Accept
                             : letter == 'B' ? kMsgID_Back
                             : letter == 'X' ? kMsgID_XBtnNew
                             : direction     ? kMsgID_KeyPressed
                                             : 0;
    const int pad = argc >= 3 && argv[2] ? std::atoi(argv[2]) : 0;
    if (!id || pad < 0 || pad > 3 || (!start && button[1] != 0)) {
        Print("Usage: uiButton A|B|X|L|R|U|D|START [pad 0-3]\n");
        return;
    }
    if (start) {
        // The press arms the root and the release acts, as the pad's two edges do.
        for (const bool pressed : {true, false})
            KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
                msg->SetSenderPlayerNdx(static_cast<std::uint8_t>(pad));
                msg->AddPayload(pressed);
            });
        return;
    }
    KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->SetSenderPlayerNdx(static_cast<std::uint8_t>(pad));
        if (id != kMsgID_KeyPressed) return;
        msg->AddPayload(kDPad[direction - kDirections]);
        msg->AddPayload(true);
    });
}

void OpenEquipmentCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokRootContainer* root = VokRootContainer::Get()) root->RequestEquipmentScreen();
}

template <int kMode>
void ManageCommand(KQConsoleVariable*, std::int32_t, char**) {
    const char* command = kMode == 0 ? "manageServer" : "managePlayers";
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (!systems || !systems->IsServer() || !IVokStateMgr::Get()->InMultiplayerServerMode()) {
        KQConsole* console = KQConsole::GetInstancePointer();
        if (!console) return;
        console->Print("not a Multiplayer server\n");
        console->Print("%s is only available when the Xbox is serving a multiplayer game \n ", command);
        console->Print("Usage: %s\n", command);
        return;
    }
    Print(kMode == 0 ? "launching server Management screen\n" : "launching player Management screen\n");
    VokRootContainer* root = VokRootContainer::Get();
    if (auto* screen = root ? dynamic_cast<IVokManagementScreen*>(root->FindChild("MANAGE_SERVER")) : nullptr)
        screen->SetMode(kMode);
    OpenInPlaceOfOldest("MANAGE_SERVER");
}

KQConsoleFunction gPopupMsg("popupmsg", PopupCommand, 0, false);
KQConsoleFunction gFriendsList("friendsList", LiveListCommand<1>, 0, false);
KQConsoleFunction gPlayersList("playersList", LiveListCommand<0>, 0, false);
KQConsoleFunction gOpenScreen("openScreen", OpenScreenCommand, 0, false);
KQConsoleFunction gUIButton("uiButton", UIButtonCommand, 0, false);
KQConsoleFunction gOpenEquipment("openequipment", OpenEquipmentCommand, 0, false);
KQConsoleFunction gManageServer("manageServer", ManageCommand<0>, 0, false);
KQConsoleFunction gManagePlayers("managePlayers", ManageCommand<1>, 0, false);

}  // namespace
