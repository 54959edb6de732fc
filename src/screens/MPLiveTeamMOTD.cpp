/*
 * Shows a team's motto as message of the day and lets an officer of the player's own team edit it.
 * Two modes share one refresh routine: viewing shows the display box, editing shows the text entry
 * loaded with the current motto. Two handlers registered at initialization set a flag that
 * switches between the arbitrary team and the local player's own. Accepting the entry starts an
 * asynchronous update, and its completion message, handled only while the screen is shown, decides
 * whether editing ends.
 */
#include "screens/MPLiveTeamMOTD.h"

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "online/components/KQXboxOnlineTeams.h"
#include "online/teams/KQXboxTeam.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/MPLiveTeamList.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokStateMgr.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/TextInputCircle.h"

// The motto handler normally goes when the screen is hidden, so it is dropped here too in case the
// object is destroyed while still visible.
MPLiveTeamMOTD::~MPLiveTeamMOTD() {
    screens::UnregisterHandler(this, kMsgID_UpdateTeamMottoComplete);
    MPLiveTeamMOTD::UnregisterHandlers();
}

void MPLiveTeamMOTD::Initialize() {
    RegisterHandlers();
    VokSceneContainer::Initialize();
}

void MPLiveTeamMOTD::RegisterHandlers() {
    screens::RegisterHandler(this, kMsgID_ViewArbitraryTeam, &MPLiveTeamMOTD::HandleViewArbitraryTeam,
                             screens::kHandlersForLife);
    screens::RegisterHandler(this, kMsgID_ViewArbitraryTeamDone, &MPLiveTeamMOTD::HandleViewArbitraryTeamDone,
                             screens::kHandlersForLife);
}

void MPLiveTeamMOTD::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_ViewArbitraryTeam);
    screens::UnregisterHandler(this, kMsgID_ViewArbitraryTeamDone);
}

// The flag holds until the done message arrives. It picks the team that is shown and also rules
// out editing.
void MPLiveTeamMOTD::HandleViewArbitraryTeam(KQGameMessage*) { mShowArbitraryTeam = true; }
void MPLiveTeamMOTD::HandleViewArbitraryTeamDone(KQGameMessage*) { mShowArbitraryTeam = false; }

void MPLiveTeamMOTD::Finish() {
    VokSceneContainer::Finish();
    mTextEntry = dynamic_cast<TextInputCircle*>(FindChild("TEXT_ENTER"));
    if (mTextEntry) mTextEntry->SetMaxLength(kMaxMottoLength);
    mDisplay = FindChild("DISPLAY_MSG");
    if (auto* display = dynamic_cast<KQContainer*>(mDisplay)) {
        mTitle = dynamic_cast<KQTextComponent*>(display->FindChild("MSG_TITLE"));
        mMessageText = dynamic_cast<KQTextComponent*>(display->FindChild("MESSAGE"));
    }
}

IKQXboxOnlineTeams* MPLiveTeamMOTD::Teams() const {
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    return online ? online->Teams() : nullptr;
}

// Points into the teams service's own storage, so callers use it at once and don't keep it. It is
// null only when there is no service.
const KQXboxTeam* MPLiveTeamMOTD::ShownTeam() const {
    const IKQXboxOnlineTeams* teams = Teams();
    if (!teams) return nullptr;
    return &teams->GetTeam(mShowArbitraryTeam ? KQXboxOnlineTeams::kArbitraryTeamCacheIdx : mPort);
}

// Asked again for the legend, the X button and the sending of the text, so a rank lost while the
// screen is open takes effect at the next of these steps.
bool MPLiveTeamMOTD::MayEdit() const {
    const IKQXboxOnlineTeams* teams = Teams();
    return !mShowArbitraryTeam && teams && teams->IsATeamMember(mPort) && teams->LocalPlayerIsOfficer(mPort);
}

void MPLiveTeamMOTD::Show(bool visible) {
    // Repeated calls with the same state stop here, which keeps registering and unregistering the
    // motto handler in pairs.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        screens::UnregisterHandler(this, kMsgID_UpdateTeamMottoComplete);
        screens::ClearTextInput();
        screens::HideLegend();
        if (root) {
            root->ResetLegendTexts();
            root->SetMessageBoxesEnabled(false);
        }
        return;
    }
    screens::RegisterHandler(this, kMsgID_UpdateTeamMottoComplete, &MPLiveTeamMOTD::HandleMottoComplete,
                             screens::kHandlersWhileShown);
    ShowLiveIcon(true);
    mMode = kViewing;
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t first = state ? state->GetFirstActivePlayerNdx() : 0;
    // An index at or above the split-screen limit falls back to port 0.
    mPort = static_cast<std::uint8_t>(first < KQXboxOnlineTeams::kMaxSplitScreenViews ? first : 0);
    if (const KQXboxTeam* team = ShownTeam(); team && mTitle) {
        mTitle->SetText(MPLiveTeamList::TeamTitle(*team));
    }
    Refresh();
    if (root) root->SetMessageBoxesEnabled(true);
}

// Entering edit mode reloads the entry from the team's motto and overwrites whatever was typed, so
// paths that must keep the typed text don't call this.
void MPLiveTeamMOTD::Refresh() {
    const KQXboxTeam* team = ShownTeam();
    const KQUnicodeString motto = team ? team->GetMotto() : KQUnicodeString();
    const bool editing = mMode == kEditing;
    if (editing) {
        if (mTextEntry) {
            mTextEntry->SetText(motto.Length() > kMaxMottoLength ? motto.Left(kMaxMottoLength) : motto, 0);
            mTextEntry->Show(true);
        }
        screens::FocusTextEntry(*this, mTextEntry);
    } else {
        if (mMessageText) mMessageText->SetText(motto);
        if (mTextEntry) mTextEntry->Show(false);
        screens::ClearTextInput();
        SetCurrentComponentAll(nullptr);
    }
    if (mDisplay) mDisplay->Show(!editing);
    VokRootContainer* root = VokRootContainer::Get();
    if (editing) {
        screens::ShowLegend(true, true, true, false, true);
        return;
    }
    if (root) root->SetLegendTextID(VokRootContainer::kLegendX, kEditLabel);
    screens::ShowLegend(false, true, false, MayEdit(), true);
}

void MPLiveTeamMOTD::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() == kMsgID_ComponentSelected && screens::SelectedName(msg) == "TEXT_ENTER") {
        IKQXboxOnlineTeams* teams = Teams();
        // The mode stays at editing while the update runs; the completion handler needs it to know
        // where to return.
        if (mMode != kEditing || !MayEdit() || !teams || !mTextEntry) return;
        if (teams->UpdateMotto(mPort, mTextEntry->GetText())) {
            VokDialog* dialog = screens::OpenDialog(*this, "DIALOG_SEARCH", kUpdatingText, screens::DialogButton::None);
            if (dialog) dialog->SetBackToOwner(true);
        }
        return;
    }
    // The refusal box closed: the keyboard is the entry's again, with the text as typed.
    if (msg->GetMessageID() == kMsgID_ComponentSelected && mMode == kEditing && screens::SelectedName(msg) == "OK") {
        screens::FocusTextEntry(*this, mTextEntry);
        return;
    }
    VokSceneContainer::ProcessMessage(msg);
}

void MPLiveTeamMOTD::HandleMottoComplete(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQInt)) return;
    screens::ReleaseDialog(*this, "DIALOG_SEARCH");
    const std::int32_t result = msg->GetPayloadInt(0);
    // Results -3 and -7 keep the edit mode and the typed text. With -3, for instance, the wait
    // dialog is released, the info box opens with kRefusedText, and its OK gives the focus back to
    // the entry. Other results return to viewing and read the motto again.
    if (result == -3 || result == -7) {
        VokDialog* dialog = screens::FindDialog(*this, "DIALOG_INFO");
        if (!dialog) return;
        dialog->SetText4(screens::Text(result == -3 ? kRefusedText : kNoAdminText), KQUnicodeString(), KQUnicodeString(),
                         KQUnicodeString());
        dialog->SelectOkButton();
        OpenScreen("DIALOG_INFO", true);
        dialog->SetBackToOwner(true);
        return;
    }
    mMode = kViewing;
    Refresh();
}

void MPLiveTeamMOTD::OnXButton() {
    if (mMode != kViewing || !MayEdit()) return;
    mMode = kEditing;
    Refresh();
}

void MPLiveTeamMOTD::OnDelete() {
    if (mMode == kEditing && mTextEntry) mTextEntry->DeleteLast();
}

void MPLiveTeamMOTD::OnBack() {
    // While editing, back only cancels: the typed text is dropped and the screen stays open. A
    // second press reaches the base class.
    if (mMode == kEditing) {
        mMode = kViewing;
        Refresh();
        return;
    }
    VokSceneContainer::OnBack();
}
