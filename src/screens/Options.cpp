/*
 * Edits the gamma, headphones and volume rows on private working copies and touches the live
 * options only on accept. Show loads the copies and fills the rows; a list change then updates its
 * row and the platform copy, and a gamma step also goes to the display at once. The rows
 * themselves hold the state as numbers and string ids, so ApplyWorkingCopies reads them back
 * before it copies over the live objects and saves. The copies are owned here and the live
 * pointers are borrowed. Accept and Back both drop the copies before Leave closes the screen.
 */
#include "screens/Options.h"

#include "core/debug/KQDebugger.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "main/IVokGameMgr.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "state/player/PlatformOptions.h"
#include "state/player/VokPlayerOptions.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

VokStateMgr* State() { return dynamic_cast<VokStateMgr*>(IVokStateMgr::Get()); }
bool InAction() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InActionPhase();
}
void SetGamma(float gamma) {
    if (IVokDisplayMgr* display = IVokDisplayMgr::Find()) display->SetGamma(gamma);
}
// The number is kept as the row's value as well as its text, because the next gamma step and the
// final apply read the value back.
void SetRow(KQTextComponent* row, std::int32_t number) {
    if (!row) return;
    row->SetValue(static_cast<std::uint32_t>(number));
    row->SetText(KQUnicodeString::FromInt(number));
}

}  // namespace

Options::~Options() { DropWorkingCopies(); }

// The cast truncates, so the small addition keeps a product just under a whole number from losing
// one: 44.9999 becomes 45.0009 and shows as 45, not 44.
std::int32_t Options::GammaNumber(float gamma) { return static_cast<std::int32_t>(gamma * 100.0f + 0.001f); }

// The wrap also catches numbers off the tens: 85 up makes 95, which is past 90 and returns 10,
// while 45 up simply gives 55.
std::int32_t Options::StepGamma(std::int32_t number, bool up) {
    number += up ? 10 : -10;
    if (number > 90) return 10;
    if (number < 10) return 90;
    return number;
}

void Options::Finish() {
    VokSceneContainer::Finish();
    mList = dynamic_cast<OptionsList*>(FindChild("GAME"));
}

void Options::LoadWorkingCopies() {
    VokStateMgr* state = State();
    if (!state) return;
    DropWorkingCopies();
    mLivePlayer = &state->GetPlayerOptions(state->GetFirstActivePlayerNdx());
    mLivePlatform = &state->GetPlatformOptions();
    mWorkingPlayer = new VokPlayerOptions(*mLivePlayer);
    mWorkingPlatform = new PlatformOptions();
    mWorkingPlatform->Copy(*mLivePlatform);
}

// Nulling the pointers makes a repeated call harmless, which the destructor relies on after Accept
// or Back. The live pointers stay set because OnBack still reads mLivePlatform afterwards.
void Options::DropWorkingCopies() {
    delete mWorkingPlayer;
    delete mWorkingPlatform;
    mWorkingPlayer = nullptr;
    mWorkingPlatform = nullptr;
}

void Options::ShowValues() {
    if (!mWorkingPlatform) return;
    const float gamma = mWorkingPlatform->GetGammaSetting();
    SetGamma(gamma);
    if (!mList) return;
    SetRow(mList->GetOptionText(kGammaRow), GammaNumber(gamma));
    if (KQTextComponent* row = mList->GetOptionText(kHeadphonesRow))
        row->SetStringID(mWorkingPlatform->mUseHeadphones ? kHeadphonesOn : kHeadphonesOff);
    if (KQTextComponent* row = mList->GetOptionText(kVolumeRow))
        row->SetStringID(mWorkingPlatform->mListeningVolumeHigh ? kVolumeHigh : kVolumeNormal);
}

void Options::Show(bool visible) {
    // A repeated hide has to stop here, or the resume message and Unsuspend below would run a
    // second time.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    IVokInputMgr* input = IVokInputMgr::Get();
    if (visible) {
        if (input) input->SetFrontEndControls(false, kInputAllPlayers);
        if (mList) {
            mList->Show(true);
            SetCurrentComponentAll(mList);
            mList->SetSelection(0);
            mList->Refresh();
        }
        // ShowValues fills the rows from the working platform copy and returns at once without
        // one, so loading comes first.
        LoadWorkingCopies();
        ShowValues();
        SetButtonLegend();
    } else {
        screens::HideLegend();
    }
    if (!visible && InAction()) {
        KQSendMessage(kMsgID_AboutToResumeAction, KQMessageRoute::SendScope0(kSystemChannel_Sim));
        if (IVokGameMgr* game = IVokGameMgr::Get()) game->Unsuspend();
        if (input) input->SetGameControls(kInputAllPlayers);
    }
    if (auto* display = dynamic_cast<VokDisplayMgr*>(IVokDisplayMgr::Find())) display->SetActionInterfaceVisible(!visible);
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(visible);
}

void Options::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (name == "GAME") HandleGameListChange();
    else if (name == "CANCEL_LOC") OnBack();
    else if (screens::StartsWith(name, "SAVE_LOCS_")) OnAccept();
}

void Options::HandleGameListChange() {
    if (!mList) return;
    if (mList->IsPressed()) {
        OnAccept();
        return;
    }
    KQTextComponent* row = mList->GetOptionText(mList->GetSelection());
    if (!row || !mWorkingPlatform) return;
    switch (mList->GetSelection()) {
        case kGammaRow: {
            // The step starts from the row's whole number rather than the float setting, so
            // rounding cannot build up over many steps.
            const std::int32_t number = StepGamma(static_cast<std::int32_t>(row->GetValue()), mList->IsDirectionUp());
            SetGamma(static_cast<float>(number) / 100.0f);
            SetRow(row, number);
            mWorkingPlatform->SetGammaSetting(static_cast<float>(number) / 100.0f);
            break;
        }
        case kHeadphonesRow: {
            const bool wasOff = row->GetStringID() == kHeadphonesOff;
            row->SetStringID(wasOff ? kHeadphonesOn : kHeadphonesOff);
            mWorkingPlatform->mUseHeadphones = wasOff ? 1 : 0;
            break;
        }
        case kVolumeRow: {
            const bool wasHigh = row->GetStringID() == kVolumeHigh;
            row->SetStringID(wasHigh ? kVolumeNormal : kVolumeHigh);
            mWorkingPlatform->mListeningVolumeHigh = wasHigh ? 0 : 1;
            break;
        }
        default: break;
    }
}

void Options::ApplyWorkingCopies() {
    if (!mWorkingPlatform || !mWorkingPlayer || !mLivePlatform || !mLivePlayer) return;
    if (mList) {
        if (const KQTextComponent* row = mList->GetOptionText(kGammaRow))
            mWorkingPlatform->SetGammaSetting(static_cast<float>(row->GetValue()) / 100.0f);
        if (const KQTextComponent* row = mList->GetOptionText(kHeadphonesRow))
            mWorkingPlatform->mUseHeadphones = row->GetStringID() != kHeadphonesOff ? 1 : 0;
        if (const KQTextComponent* row = mList->GetOptionText(kVolumeRow))
            mWorkingPlatform->mListeningVolumeHigh = row->GetStringID() == kVolumeHigh ? 1 : 0;
    }
    *mLivePlayer = *mWorkingPlayer;
    mLivePlatform->Copy(*mWorkingPlatform);
    DropWorkingCopies();
    // The live options have already changed by now, so a failed write is only logged and the new
    // values stay in the live object.
    if (!mLivePlatform->WriteToDisk()) KQChannelLine(0, "Options: the platform options could not be saved");
}

void Options::Leave() {
    if (InAction()) {
        CloseSelf();
        return;
    }
    KQComponent* owner = GetOwner();
    if (!owner || !owner->GetParent()) return;
    // The owner's name is copied before CloseSelf, so the screen to return to no longer depends on
    // the owner pointer.
    const KQString name = owner->GetName();
    CloseSelf();
    OpenScreen(name.CStr(), false);
}

void Options::OnAccept() {
    ApplyWorkingCopies();
    Leave();
}

void Options::OnBack() {
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->PlayUISound(kBackSound);
    DropWorkingCopies();
    // The preview has already changed the display, so dropping the copies is not enough and the
    // stored gamma must be set again.
    if (mLivePlatform) SetGamma(mLivePlatform->GetGammaSetting());
    Leave();
}

void Options::SetButtonLegend() {
    screens::ShowLegend(true, true, false, false, true);
}
