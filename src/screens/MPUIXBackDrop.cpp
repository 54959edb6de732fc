/*
 * Runs one stored UIX feature for as long as this screen is up and decides where the player goes
 * when it ends. Show registers three handlers, reads the feature from the online manager and
 * starts it. When the feature exits, either a close request is flagged for the next Update, which
 * calls OnBack, or, if a game is to be joined automatically, the connect dialog opens and waits
 * for search results. Those results lead to profile selection or to a notice that no game was
 * found. mFeature is kept from Show because OnBack chooses its route by it.
 */
#include "screens/MPUIXBackDrop.h"

#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/info/IVokOnlineGameInfoMgr.h"
#include "presentation/shell/VokDialog.h"
#include "screens/VokScreenDialogs.h"

// Covers destruction while the screen is still shown, when Show(false) has not run to remove the
// handlers.
MPUIXBackDrop::~MPUIXBackDrop() { MPUIXBackDrop::UnregisterHandlers(); }

void MPUIXBackDrop::Finish() {
    VokSceneContainer::Finish();
    mLogonPanel = FindChild("FOUR_PLAYER_LOGON");
}

void MPUIXBackDrop::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_LogonComplete);
    screens::UnregisterHandler(this, kMsgID_UIXExited);
    screens::UnregisterHandler(this, kMsgID_OnlineSearchResultsAvailable);
}

void MPUIXBackDrop::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    if (!visible) {
        UnregisterHandlers();
        return;
    }
    screens::RegisterHandler(this, kMsgID_LogonComplete, &MPUIXBackDrop::HandleLogonComplete,
                             screens::kHandlersWhileShown);
    screens::RegisterHandler(this, kMsgID_UIXExited, &MPUIXBackDrop::HandleUIXExited, screens::kHandlersWhileShown);
    screens::RegisterHandler(this, kMsgID_OnlineSearchResultsAvailable, &MPUIXBackDrop::HandleSearchResults,
                             screens::kHandlersWhileShown);
    // Cleared before the feature starts, so a request left from an earlier showing can't close
    // this one on its first Update.
    mCloseRequested = false;
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    mFeature = online ? online->GetUIXFeatureToStart() : kInvalidUIXFeature;
    if (mLogonPanel) mLogonPanel->Show(mFeature == kLogonFeature && online && online->GetLogonFeatureParam() > 1);
    // With kInvalidUIXFeature stored nothing is started and the screen just stays up; any other
    // value must start, or the player is taken back at once.
    if (mFeature != kInvalidUIXFeature && (!online || !online->StartUIXFeature())) {
        KQChannelLine(0, "ooooooo - Bad thing. UIX did not start the registered feature");
        OnBack();
        return;
    }
    ShowLiveIcon(true);
}

void MPUIXBackDrop::HandleLogonComplete(KQGameMessage*) {
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    if (online && online->IsOnline()) online->CheckForNewContent();
}

// Leaves the closing to Update by setting a flag, so the screen is not closed from inside its own
// message handler. The flag is also the fallback when an automatic join has no connect dialog to
// wait in.
void MPUIXBackDrop::HandleUIXExited(KQGameMessage*) {
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    if (!online || !online->IsAutoJoinGame()) {
        mCloseRequested = true;
        return;
    }
    VokDialog* dialog = screens::FindDialog(*this, "DIALOG_CONNECT");
    if (!dialog) {
        mCloseRequested = true;
        return;
    }
    screens::OpenDialog(*this, "DIALOG_CONNECT", kConnectingText, screens::DialogButton::Cancel);
}

void MPUIXBackDrop::HandleSearchResults(KQGameMessage*) {
    // The results of the search the pages started for the game picked: only while the
    // connect box waits for them.
    VokDialog* dialog = screens::FindDialog(*this, "DIALOG_CONNECT");
    // Results that arrive after the player has cancelled the connect dialog are dropped here.
    if (!IsVisible() || !dialog || !dialog->IsVisible()) return;
    screens::ReleaseDialog(*this, "DIALOG_CONNECT");
    const IVokOnlineGameInfoMgr* sessions = IVokOnlineGameInfoMgr::Get();
    if (sessions && sessions->GetNumGameInfos() > 0) {
        KQChannelLine(0, "Games available to join");
        CloseSelf();
        OpenScreen("PROFILE_SELECTION", true);
        return;
    }
    screens::OpenDialog(*this, "DIALOG_INFO", kNoGameText, screens::DialogButton::Ok);
}

void MPUIXBackDrop::Update() {
    VokSceneContainer::Update();
    if (!mCloseRequested) return;
    // Reset before OnBack so that one exit leads to one step back.
    mCloseRequested = false;
    OnBack();
}

void MPUIXBackDrop::OnBack() {
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    const KQComponent* owner = GetOwner();
    // All the conditions must hold: a sign-in that ended without being online, or one opened from
    // another screen, falls through to the ordinary way back.
    if (mFeature == kLogonFeature && online && online->IsOnline() && owner && owner->GetName() == "MULTI_PLAYER") {
        CloseSelf();
        OpenScreen("PROFILE_SELECTION", true);
        return;
    }
    // Opened over a game by the friends or players command, it has no owner to go back to.
    if (!owner || !owner->GetParent()) {
        CloseSelf();
        return;
    }
    VokSceneContainer::OnBack();
}
