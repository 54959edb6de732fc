/*
 * Collects a team name and then a tag through one shared text entry, and asks the online teams
 * service to create the team. Confirmed moves from the name step to the tag step and starts the
 * request; the answer comes back later as a message to HandleCreateTeamComplete. A refusal opens
 * an info box, and its OK returns to the step that needs correcting. Success sets a flag that
 * Update turns into the change of screen. The completion handler is registered while the screen is
 * shown.
 */
#include "screens/MPLiveTeamCreate.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/VokScreenDialogs.h"
#include "ui/widgets/TextInputCircle.h"

// Show(false) also unregisters this handler; doing it here covers a screen destroyed while still
// visible.
MPLiveTeamCreate::~MPLiveTeamCreate() { screens::UnregisterHandler(this, kMsgID_CreateTeamComplete); }

void MPLiveTeamCreate::Finish() {
    VokSceneContainer::Finish();
    mTextEntry = dynamic_cast<TextInputCircle*>(FindChild("TEXT_ENTER"));
}

void MPLiveTeamCreate::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        screens::UnregisterHandler(this, kMsgID_CreateTeamComplete);
        screens::ClearTextInput();
        screens::HideLegend();
        if (root) root->SetMessageBoxesEnabled(false);
        return;
    }
    screens::RegisterHandler(this, kMsgID_CreateTeamComplete, &MPLiveTeamCreate::HandleCreateTeamComplete,
                             screens::kHandlersWhileShown);
    ShowLiveIcon(true);
    // Each opening starts afresh: no finished creation pending, the name step, and the default
    // texts in place of what was typed before.
    mCreated = false;
    mStep = kStepName;
    mName = screens::Text(kDefaultName);
    mTag = screens::Text(kDefaultTag);
    ShowStep();
    if (mTextEntry) mTextEntry->Show(true);
    screens::FocusTextEntry(*this, mTextEntry);
    screens::ShowLegend(true, true, true, false, true);
    if (root) root->SetMessageBoxesEnabled(true);
}

void MPLiveTeamCreate::ShowStep() {
    const bool name = mStep == kStepName;
    if (mTextEntry) {
        mTextEntry->SetMaxLength(name ? kMaxNameLength : kMaxTagLength);
        // Texts set into the entry are cut to its length.
        const KQUnicodeString& text = name ? mName : mTag;
        const std::uint16_t most = name ? kMaxNameLength : kMaxTagLength;
        // The entry shows the stored text for the step, so unconfirmed typing is replaced. A
        // stored tag of 8 characters would be shown as its first 5.
        mTextEntry->SetText(text.Length() > most ? text.Left(most) : text, 0);
    }
    SetTitleTextID(name ? kNameTitle : kTagTitle);
}

void MPLiveTeamCreate::ShowInfo(std::uint32_t text, bool okSelected) {
    VokDialog* dialog = screens::FindDialog(*this, "DIALOG_INFO");
    if (!dialog) return;
    dialog->SetText4(screens::Text(text), KQUnicodeString(), KQUnicodeString(), KQUnicodeString());
    if (okSelected) dialog->SelectOkButton();
    OpenScreen("DIALOG_INFO", true);
    dialog->SetBackToOwner(true);
}

// Takes the entry as a copy first, because ShowStep overwrites the text field. An empty name keeps
// the name step and shows the box; an empty tag returns before any request is made.
void MPLiveTeamCreate::Confirmed(std::uint8_t port) {
    const KQUnicodeString entry = mTextEntry ? mTextEntry->GetText() : KQUnicodeString();
    if (mStep == kStepName) {
        if (entry.IsEmpty()) {
            ShowInfo(kEmptyEntryText, false);
            mBackToTag = false;
        } else {
            mName = entry.Length() > kMaxNameLength ? entry.Left(kMaxNameLength) : entry;
            mStep = kStepTag;
        }
        ShowStep();
        return;
    }
    if (entry.IsEmpty()) {
        ShowInfo(kEmptyEntryText, false);
        mBackToTag = true;
        return;
    }
    mTag = entry.Length() > kMaxTagLength ? entry.Left(kMaxTagLength) : entry;
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    IKQXboxOnlineTeams* teams = online ? online->Teams() : nullptr;
    // A true result means the request was started, not that the team exists; the wait box stays
    // until HandleCreateTeamComplete releases it.
    if (teams && teams->CreateTeam(port, mName, mTag, screens::Text(kDefaultMotto))) {
        if (VokDialog* dialog = screens::OpenDialog(*this, "DIALOG_SEARCH", kCreatingText, screens::DialogButton::None))
            dialog->SetBackToOwner(true);
    }
}

void MPLiveTeamCreate::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (name == "TEXT_ENTER") {
        const std::uint8_t port = msg->GetSenderPlayerNdx();
        // Sender ports 0 to 3 are used as they are; a larger value falls back to port 0.
        Confirmed(port < 4 ? port : 0);
    } else if (name == "OK") {
        // OK comes from the info box, and mBackToTag tells which step caused it.
        mStep = mBackToTag ? kStepTag : kStepName;
        ShowStep();
        screens::FocusTextEntry(*this, mTextEntry);
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}

void MPLiveTeamCreate::OnBack() {
    if (mStep == kStepTag) {
        // Going back shows the last confirmed name again; a tag typed but not confirmed is
        // dropped.
        mStep = kStepName;
        ShowStep();
        return;
    }
    VokSceneContainer::OnBack();
}

void MPLiveTeamCreate::OnDelete() {
    if (mTextEntry) mTextEntry->DeleteLast();
}

void MPLiveTeamCreate::HandleCreateTeamComplete(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQInt)) return;
    screens::ReleaseDialog(*this, "DIALOG_SEARCH");
    mBackToTag = false;
    std::uint32_t text = 0;
    switch (msg->GetPayloadInt(0)) {
        // The screen change is left to the next Update instead of being made inside the message
        // handler.
        case 0: mCreated = true; break;
        case -1: text = kNameRefusedText; break;
        case -2:
            text = kTagRefusedText;
            mBackToTag = true;
            break;
        case -3:
            KQChannelLine(0, "Team creation failed: default team message did not pass MS vetting");
            KQASSERT_TEXT(false, "false");
            break;
        case -4: text = kInTeamText; break;
        case -7: text = kNameTakenText; break;
        default: break;
    }
    // Text 0 means no box, which is the case for success, for -3 and for codes not listed.
    if (text) ShowInfo(text, true);
}

void MPLiveTeamCreate::Update() {
    VokSceneContainer::Update();
    if (!mCreated) return;
    // Cleared before the screens change so that one success opens the roster once.
    mCreated = false;
    CloseSelf();
    OpenScreen("TEAM_LIST", true);
}
