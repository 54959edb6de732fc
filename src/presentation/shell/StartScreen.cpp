/*
 * Waits for a player to press start and leads on to the main menu, or to the attract movie when
 * nobody does. Accept reaches StartPressed, which compares free space with what the saves need and
 * either opens the space dialog or goes to Logon. The dialog's answer comes back through
 * ProcessMessage: YES enters the shell, NO asks for a reboot to the dashboard. Meanwhile
 * UpdateRenderNode pulses the label and adds up idle time, which messages, showing, hiding and a
 * visible movie screen set back to zero.
 */
#include "presentation/shell/StartScreen.h"

#include <cstdlib>

#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "main/IVokGameMgr.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/MovieScreen.h"
#include "presentation/shell/VokDialog.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/IVokUIMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

// The Live manager's logon page, started for the controller without showing it.
constexpr std::uint32_t kLogonFeature = 3;
constexpr std::uint32_t kLogonFeatureParam = 1;

void EnterShell() {
    if (IVokGameMgr* game = IVokGameMgr::Get()) game->ReturnToMainMenu();
}

}  // namespace

float StartScreen::PulseAlpha(std::uint32_t ticks) {
    // Signed, so that 1000 - t can go below zero in the second half of the period; unsigned
    // arithmetic would wrap there.
    const std::int32_t t = static_cast<std::int32_t>(ticks % kPulsePeriodMs);
    // A triangle wave: 500 ms and 1500 ms both give 500 * 0.6 / 1000 + 0.4 = 0.7.
    const float alpha = static_cast<float>(std::abs(1000 - t)) * 0.6f / 1000.0f + 0.4f;
    return alpha > 1.0f ? 1.0f : alpha;
}

void StartScreen::Finish() {
    VokSceneContainer::Finish();
    mStartLabel = FindChild("START");
    // Null when the owner has no such screen; the idle time then runs out without a movie.
    mMovieScreen = dynamic_cast<MovieScreen*>(FindOwnersChild("INTRO_MOVIE"));
}

void StartScreen::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    IVokUIMgr::Get()->SetScreenFlag(!visible);
    if (VokRootContainer* root = VokRootContainer::Get()) root->ShowButtonLegend(false);
    if (visible) {
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        if (VokStateMgr* state = VokStateMgr::Get()) state->ActivateAllControllers();
        // The handlers live only as long as the screen shows, so a hidden start screen does not
        // react to the messages they bring.
        RegisterHandlers();
    } else {
        UnregisterHandlers();
    }
    mIdleTime = 0.0f;
}

void StartScreen::UpdateRenderNode() {
    if (mMovieScreen && mMovieScreen->IsVisible()) {
        // Held at zero while the movie covers the screen, so a full idle period has to pass again
        // after it closes.
        mIdleTime = 0.0f;
        return;
    }
    VokSceneContainer::UpdateRenderNode();
    const KQClockMgr* clock = KQClockMgr::Get();
    if (auto* label = dynamic_cast<KQTextComponent*>(mStartLabel))
        label->SetTextColor(KQColor(1.0f, 1.0f, 1.0f, PulseAlpha(clock ? clock->GetRealTicks() : 0)));
    // Real frame time, as the game clock would add nothing here. Without a clock the idle time
    // does not grow.
    mIdleTime += clock ? clock->GetRealFrameTime() : 0.0f;
    if (mIdleTime <= kIdleSeconds) return;
    // Reset before the checks below: if another child of the root is in front, the next try comes
    // a whole idle period later, not on the next frame.
    mIdleTime = 0.0f;
    const VokRootContainer* root = VokRootContainer::Get();
    if (!mMovieScreen || !root || root->FirstVisibleChild() != this) return;
    // The mode has to be set before the screen opens, because MovieScreen::Show reads it to choose
    // the movie and to stop the streams.
    mMovieScreen->SetAttractMode(kAttractExitAction);
    OpenScreen("INTRO_MOVIE", true);
}

void StartScreen::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // Any message counts as activity, including those that are dropped below.
    mIdleTime = 0.0f;
    switch (msg->GetMessageID()) {
        case kMsgID_EnterChatInterface:
        case kMsgID_ComponentPressed:
        case kMsgID_KeyPressed:
        case kMsgID_KeyTyped:
        case kMsgID_Back:
        case kMsgID_Delete:
        case kMsgID_NextScreen: return;
        case kMsgID_ComponentSelected: {
            const KQComponent* selected =
                msg->GetPayloadCount() > 0 ? dynamic_cast<const KQComponent*>(msg->GetPayload(0)) : nullptr;
            if (!selected) return;
            if (selected->GetName() == "NO") {
                const IVokDataMgr* data = IVokDataMgr::Get();
                // Drive 0 stands in when there is no data manager.
                const std::uint32_t drive = data ? data->GetStorageDevice() : 0;
                // The total that StartPressed last worked out, not the missing part that the
                // dialog shows.
                const auto blocks = static_cast<std::uint32_t>(mBlocksNeeded);
                KQSendMessage(kMsgID_RebootToDashboard, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                    out->AddPayloadULong(kDashboardFreeSpace);
                    out->AddPayloadULong(drive);
                    out->AddPayloadULong(blocks);
                });
            } else if (selected->GetName() == "YES") {
                // Goes on without enough space, and past Logon: neither an accepted invitation nor
                // the silent logon is handled on this way.
                EnterShell();
            }
            return;
        }
        case kMsgID_UIMessage:
            // Navigation requests are swallowed, so the screen is left through its own steps and
            // not through the base's.
            if (!IsNavigationRequest(msg)) VokSceneContainer::ProcessMessage(msg);
            return;
        case kMsgID_Accept:
            if (VokRootContainer* root = VokRootContainer::Get()) root->ClearQuitFlags();
            StartPressed(msg->GetSenderPlayerNdx());
            return;
        default: VokSceneContainer::ProcessMessage(msg); return;
    }
}

void StartScreen::StartPressed(std::uint8_t controller) {
    const IVokDataMgr* data = IVokDataMgr::Get();
    if (data) {
        // Kept in a member because the NO answer needs it later. With 4 blocks for the first kind
        // and 10 for the second, 4 + 2 * 10 = 24 are needed; 20 free blocks open the dialog with 4
        // missing, while exactly 24 pass.
        mBlocksNeeded =
            static_cast<std::int32_t>(data->GetSaveBlocksNeeded(true) + 2 * data->GetSaveBlocksNeeded(false));
        const auto free = static_cast<std::int32_t>(data->GetFreeBlocks());
        if (free < mBlocksNeeded) {
            OpenSpaceDialog(mBlocksNeeded - free);
            return;
        }
    }
    // Also reached without a data manager, when the space cannot be checked.
    Logon(controller);
}

void StartScreen::ShowYesNoDialog(std::uint8_t controller) {
    // A question about space the drive has would count negative blocks: with room enough
    // the press goes on as the Accept does.
    if (IsVisible()) StartPressed(controller);
}

void StartScreen::OpenSpaceDialog(std::int32_t missing) {
    auto* dialog = dynamic_cast<VokDialog*>(FindOwnersChild("DIALOG_YESNO"));
    if (!dialog) {
        KQChannelLine(0, "StartScreen: no DIALOG_YESNO for the space question");
        return;
    }
    const KQUnicodeString count = KQUnicodeString::FromInt(missing, 0);
    const KQStrMgr* strings = KQStrMgr::Instance();
    // Without a string manager the bare number is shown, so the dialog still has a text.
    const KQUnicodeString text = strings ? strings->GetString(kSpaceTextID, count.GetBuffer()) : count;
    dialog->SetText(text, KQUnicodeString(), KQUnicodeString());
    // A button focused, so that the pad answers at once: YES, going on, as the first.
    dialog->SelectYesButton();
    OpenScreen("DIALOG_YESNO", true);
}

void StartScreen::Logon(std::uint8_t controller) {
    IKQXboxOnlineMgr* live = IKQXboxOnlineMgr::Get();
    std::uint8_t invite[kXbGameInviteRecordSize] = {};
    // An accepted invitation takes the place of the silent logon: it is stored for joining before
    // the shell is entered.
    if (live && live->GetAcceptedGameInvite(invite)) {
        KQXbOnlineUserInfo user;
        user.FillFromFriendRecord(invite);
        // An invitation from nobody is no invitation: the screen stays.
        if (user.GetOnlineUserId().qwUserID == 0) return;
        live->SetGameInviteToJoin(invite);
        EnterShell();
        return;
    }
    if (!live) {
        KQChannelLine(0, "Silent logon failed.");
    } else if (!live->IsLogonInProgress()) {  // a development run's own logon is not started twice
        // The silent flag is raised just around the start of the feature and lowered whether or
        // not that start succeeds, so later Live pages are not started silently.
        live->SetSilentLogon(true);
        live->SetUIXFeatureToStart(kLogonFeature, controller, kLogonFeatureParam);
        if (!live->StartUIXFeature()) KQChannelLine(0, "Silent logon failed.");
        live->SetSilentLogon(false);
    }
    // A logon that fails or is still under way does not hold the player back.
    EnterShell();
}
