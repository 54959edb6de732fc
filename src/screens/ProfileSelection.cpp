/*
 * Runs a screen that either browses the stored profiles or takes the name of a new one, with a
 * third mode for a create that failed for lack of storage. mMode decides which widgets RefreshMode
 * shows and what a button or a dialog's answer means. BuildProfileList fills two parallel arrays,
 * names and save indices, which mCurrentProfile indexes together, and loads the shown profile as
 * the edit dossier that UpdatePreview reads. The button handlers only open dialogs or change the
 * mode; a "YES", "NO" or "OK" arrives later in ProcessMessage, which creates, deletes or returns
 * to the entry.
 */
#include "screens/ProfileSelection.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/savegame/KQXSavedGame.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterModelSetFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/player/Dossier.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/TextInputCircle.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

constexpr std::uint32_t kSoundStep = 11;
constexpr std::uint32_t kSoundBack = 5;
constexpr std::uint32_t kDashboardFreeSpace = 2;
constexpr std::uint32_t kMaxSpaceName = 12;

IVokDataMgr* Data() { return IVokDataMgr::Get(); }
// Null when there is no state manager or it is of another class, so callers test the result.
VokStateMgr* State() { return dynamic_cast<VokStateMgr*>(IVokStateMgr::Get()); }
void PlaySound(std::uint32_t sound) {
    if (IVokSoundMgr* s = IVokSoundMgr::Get()) s->PlayUISound(sound);
}
bool HasActiveDossier() {
    IVokDataMgr* data = Data();
    return data && data->GetSinglePlayerDossier();
}
KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

}  // namespace

// Undoes both registrations of Initialize, which are made for the screen's whole life. The actor
// data goes back to the data manager that created it in Show; it is deleted directly only when
// that manager no longer exists.
ProfileSelection::~ProfileSelection() {
    screens::UnregisterHandler(this, kMsgID_StorageDevicesChanged);
    screens::UnregisterHandler(this, kMsgID_SaveError);
    if (mActorData) {
        if (IVokDataMgr* data = Data()) data->DestroyActorData(mActorData);
        else delete mActorData;
        mActorData = nullptr;
    }
}

void ProfileSelection::Initialize() {
    screens::RegisterHandler(this, kMsgID_StorageDevicesChanged, &ProfileSelection::HandleIgnored, screens::kHandlersForLife);
    screens::RegisterHandler(this, kMsgID_SaveError, &ProfileSelection::HandleIgnored, screens::kHandlersForLife);
    VokSceneContainer::Initialize();
}

void ProfileSelection::Finish() {
    VokSceneContainer::Finish();
    mMainBox = FindChild("MAIN_BOX");
    mTextEnter = dynamic_cast<TextInputCircle*>(FindChild("TEXT_ENTER"));
    // The shown profile's texts stand on the screen or inside "MAIN_BOX", which hides them
    // with itself.
    const auto text = [this](const char* name) {
        KQComponent* found = FindChild(name);
        if (!found) found = FindChild("MAIN_BOX", name);
        // A child that is missing or not a text component gives null here, which is why
        // ShowCurrentProfile tests each text before setting it.
        return dynamic_cast<KQTextComponent*>(found);
    };
    mProfName = text("PROF_NAME");
    mCountText = text("COUNT_TEXT");
    mPictures = text("PICTURES");
    mMovies = text("MOVIES");
    // A profile's name is at most what a dossier stores; the entry never holds more.
    if (mTextEnter) mTextEnter->SetMaxLength(static_cast<std::uint16_t>(Dossier::kDossierNameLen));
    // Show can go straight to name entry without passing OnXButton, so the default name has to be
    // in place from the start.
    mEnteredName = screens::Text(kNewProfileName);
}

// Returns kNameCheckPassed or the text ID of the reason for refusal, which ValidateName puts in
// its dialog. A lone capital Q or C is reserved, and so is either one followed by an underscore:
// "Q" and "C_1" are refused, "Quinn" and "q_1" are not. The empty case comes first, so the later
// tests can read c[0].
std::uint32_t ProfileSelection::CheckName(const KQUnicodeString& name) {
    const std::uint16_t n = name.Length();
    const char16_t* c = name.CStr();
    if (n == 0) return kEmptyText;
    if (n == 1 && (c[0] == u'Q' || c[0] == u'C')) return kReservedText;
    if (n >= 2 && (c[0] == u'Q' || c[0] == u'C') && c[1] == u'_') return kReservedText;
    bool spaces = n <= kMaxSpaceName;
    for (std::uint16_t i = 0; spaces && i < n; ++i) spaces = c[i] == u' ';
    return spaces ? kSpacesText : kNameCheckPassed;
}

// Rebuilds both arrays from the saved games and loads the shown profile for editing. It must run
// again after a create or delete, because the stored indices refer to the saved game list as it
// was at the last refresh.
void ProfileSelection::BuildProfileList() {
    mProfileNames.RemoveAll();
    mProfileSaveIndices.RemoveAll();
    IVokDataMgr* data = Data();
    if (!data) return;
    data->RefreshSavedGames();
    for (std::uint32_t i = 0; i < data->GetNumSavedGames(); ++i) {
        const KQXSavedGame* save = data->GetSavedGame(i);
        // Other kinds of save are skipped, so list position and save index differ: with profiles
        // at saves 1 and 3, the indices array holds 1, 3 and list position 0 means save 1.
        if (!save || save->GetType() != kSavedGameType_Profile) continue;
        mProfileNames.Add(save->GetNameCopy());
        mProfileSaveIndices.Add(static_cast<std::int32_t>(i));
    }
    const auto count = static_cast<std::int32_t>(mProfileNames.Size());
    // Keeps the selection in range after the list shrinks: deleting the last of three leaves
    // position 2 with count 2, which becomes 1. An empty list gives -1 first, which the next line
    // raises to 0, so the order of the two tests matters.
    if (mCurrentProfile >= count) mCurrentProfile = count - 1;
    if (mCurrentProfile < 0) mCurrentProfile = 0;
    if (count == 0) return;
    const auto index = static_cast<std::uint32_t>(mProfileSaveIndices[static_cast<std::uint16_t>(mCurrentProfile)]);
    data->LoadEditDossier(index);
    // With no single-player dossier yet, the one just loaded is selected. The load is then
    // repeated, so that the edit dossier is the shown profile's for UpdatePreview.
    if (!data->GetSinglePlayerDossier() && data->GetActiveEditDossier()) {
        data->SelectEditDossier();
        data->LoadEditDossier(index);
    }
}

// Needs a list that is not empty and mCurrentProfile within it, which BuildProfileList and Step
// see to. The return after the assertion keeps an empty array from being indexed if execution goes
// on.
void ProfileSelection::ShowCurrentProfile() {
    KQASSERT_TEXT(mProfileNames.Size() > 0, "mProfileNames.Size() > 0");
    if (mProfileNames.Size() == 0) return;
    const auto shown = static_cast<std::uint16_t>(mCurrentProfile);
    if (mCountText) mCountText->SetText(VokInfoList::CounterText(shown, mProfileNames.Size()));
    if (mProfName) mProfName->SetText(mProfileNames[shown]);
    if (mPictures) mPictures->SetText(Wide("Unlocked Pictures: 0/0"));
    if (mMovies) mMovies->SetText(Wide("Unlocked Movies: 0/0"));
}

void ProfileSelection::UpdatePreview() {
    // Set before the early returns, so soldiers are switched off outside browsing even when there
    // is nothing to dress them with. Show makes the screen visible before it gets here, otherwise
    // IsVisible would still be false.
    SetShowsSoldiers(mMode == kModeBrowse && IsVisible());
    // The first menu soldier wears the shown profile's look: the body of its appearance index
    // in character model set 0 (a set of fewer bodies keeps its first).
    IVokDataMgr* data = Data();
    const CharacterModelSetFile* set = data ? data->GetCMSFile(0) : nullptr;
    const Dossier* dossier = data ? data->GetActiveEditDossier() : nullptr;
    if (!set || !dossier || !mActorData) return;
    const std::uint32_t body = dossier->GetCharacterModelIdx();
    set->GenerateActorData(body < set->GetNumOfBodyModels() ? body : 0, *mActorData);
    // The soldier is handed the address of mPreviewCharacter below, so the character is a member
    // that outlives this call and not a local.
    mPreviewCharacter.fileName = mActorData->GetCharacterFileName();
    mPreviewCharacter.name = mActorData->GetModelName();
    UIHuman* human = GetUISoldier(0);
    if (!human) return;
    // The same character again is not reloaded; one that does not load is logged and not drawn.
    human->SetCharacter(&mPreviewCharacter);
    human->SetAnimate(true);
    human->SetVisible(true);
}

// Brings widgets, title and soldiers in line with mMode; callers set the mode first. Entering
// browse mode rereads the saved games, which is how a profile just created gets into the list.
void ProfileSelection::RefreshMode() {
    if (mMainBox) mMainBox->Show(mMode == kModeBrowse);
    if (mTextEnter) mTextEnter->Show(mMode == kModeEnterName);
    if (mMode == kModeBrowse) {
        SetTitleTextID(kTitleBrowse);
        SetCurrentComponentAll(nullptr);
        BuildProfileList();
        if (mProfileNames.Size() > 0) ShowCurrentProfile();
        UpdatePreview();
        screens::ClearTextInput();
    } else if (mMode == kModeEnterName) {
        SetShowsSoldiers(false);
        SetTitleTextID(kTitleEnterName);
        mNewProfileName = mEnteredName;
        if (mTextEnter) {
            mTextEnter->SetText(mEnteredName, 0);
            screens::FocusTextEntry(*this, mTextEnter);
        }
    }
    SetButtonLegend();
}

void ProfileSelection::GoToBrowsing() {
    mMode = kModeBrowse;
    RefreshMode();
}

// Does nothing when the visibility is unchanged, so a repeated call does not restart the name
// entry or reset the mode.
void ProfileSelection::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    if (!visible) {
        SetShowsSoldiers(false);
        // The legend belongs to the root container and not to this screen, so the texts set below
        // for X and Y are reset on leaving.
        if (VokRootContainer* root = VokRootContainer::Get()) root->ResetLegendTexts();
        screens::HideLegend();
        screens::ClearTextInput();
        return;
    }
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    // Created on the first showing and kept for later ones, until the destructor gives it back.
    if (!mActorData) {
        if (IVokDataMgr* data = Data()) mActorData = data->CreateActorData();
    }
    const KQComponent* owner = GetOwner();
    // The owner's name decides where Back leads, and whether the player may leave without a
    // profile.
    mReturnToSinglePlayer = owner && owner->GetName() == "SINGLE_PLAYER";
    // The list has to be known before a mode can be chosen: no profiles means there is nothing to
    // browse, so the screen opens on name entry.
    BuildProfileList();
    if (mProfileNames.Size() > 0) {
        GoToBrowsing();
    } else {
        // False means name entry has no list behind it, so OnBack leaves the screen instead of
        // returning to browsing.
        mNewFromList = false;
        mMode = kModeEnterName;
        RefreshMode();
    }
    if (VokRootContainer* root = VokRootContainer::Get()) {
        root->SetMessageBoxesEnabled(true);
        root->SetLegendTextID(VokRootContainer::kLegendX, 0xE00424);
        root->SetLegendTextID(VokRootContainer::kLegendY, 0xE00422);
    }
    SetButtonLegend();
}

void ProfileSelection::SetButtonLegend() {
    if (mMode == kModeEnterName) {
        // B is hidden in just the case where OnBack would do nothing during name entry: opened
        // from "SINGLE_PLAYER", not reached from the list, and no active dossier. Keep the two
        // conditions in step.
        const bool b = !(mReturnToSinglePlayer && !mNewFromList && !HasActiveDossier());
        screens::ShowLegend(true, b, true, false, true);
    } else {
        screens::ShowLegend(true, true, true, true, true);
    }
    if (VokRootContainer* root = VokRootContainer::Get())
        root->SetLegendTextID(VokRootContainer::kLegendA, mMode == kModeEnterName ? kAcceptLabelEnter : kAcceptLabelBrowse);
}

// Runs when the text entry is confirmed. A refused or already used name opens a dialog and creates
// nothing; the answer comes back through ProcessMessage, where "YES" goes on to AcceptName and
// "OK" or "NO" returns focus to the entry.
void ProfileSelection::ValidateName() {
    if (!mTextEnter) return;
    KQUnicodeString name = mTextEnter->GetText();
    // Cut before the checks, so that they judge the same name that AcceptName will store.
    if (name.Length() > Dossier::kDossierNameLen) name.Truncate(static_cast<std::uint16_t>(Dossier::kDossierNameLen));
    if (const std::uint32_t refused = CheckName(name); refused != kNameCheckPassed) {
        screens::ClearTextInput();
        screens::OpenDialog(*this, "DIALOG_INFO", refused, screens::DialogButton::Ok);
        return;
    }
    // The same comparison as the store's: a name the store would replace asks first.
    IVokDataMgr* data = Data();
    if (data && data->FindSavedGame(name.CStr(), kSavedGameType_Profile) >= 0) {
        screens::ClearTextInput();
        screens::OpenDialog(*this, "DIALOG_YESNO", kExistsText, screens::DialogButton::No);
        return;
    }
    AcceptName();
}

// Reached from ValidateName and also from the "YES" to replacing a profile, so it reads and cuts
// the entry again itself.
void ProfileSelection::AcceptName() {
    if (mTextEnter) mEnteredName = mTextEnter->GetText();
    if (mEnteredName.Length() > Dossier::kDossierNameLen)
        mEnteredName.Truncate(static_cast<std::uint16_t>(Dossier::kDossierNameLen));
    mNewProfileName = mEnteredName;
    if (mNewProfileName.Length() == 0) return;
    CreateDossier();
    // After either storage failure CreateDossier has opened a dialog and set kModeStorage; going
    // to browsing would overwrite that mode and change what the answer means.
    if (mCreateResult != kSavedGame_NotEnoughSpace && mCreateResult != kSavedGame_DriveFull) GoToBrowsing();
}

void ProfileSelection::CreateDossier() {
    IVokDataMgr* data = Data();
    mCreateResult = data ? data->CreateNewDossier(mNewProfileName.CStr()) : static_cast<std::int32_t>(kSavedGame_Failed);
    // A general failure, including a missing data manager, is treated as a full drive. That leaves
    // two storage failures for the code here and in AcceptName to handle.
    if (mCreateResult == kSavedGame_Failed) mCreateResult = kSavedGame_DriveFull;
    if (mCreateResult == kSavedGame_NotEnoughSpace) {
        const std::uint32_t missing = data ? data->GetMissingDossierBlocks(true) : 0;
        const KQUnicodeString blocks = KQUnicodeString::FromInt(static_cast<std::int32_t>(missing));
        screens::ClearTextInput();
        screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(kNoSpaceText, blocks.CStr()), screens::DialogButton::No);
        // Tells ProcessMessage that the coming "YES" or "NO" answers a storage question and not
        // the question about replacing a profile.
        mMode = kModeStorage;
    } else if (mCreateResult == kSavedGame_DriveFull) {
        screens::ClearTextInput();
        screens::OpenDialog(*this, "DIALOG_YESNO", kCannotSaveText, screens::DialogButton::No);
        mMode = kModeStorage;
    }
}

// Runs after the "YES" to OnDelete's question. If the profile is the one remembered as last used,
// that record is cleared first, so it does not go on naming a deleted profile; failing to save the
// options is logged and does not stop the deletion.
void ProfileSelection::DeleteShownProfile() {
    if (mProfileNames.Size() == 0) return;
    const auto shown = static_cast<std::uint16_t>(mCurrentProfile);
    if (VokStateMgr* state = State()) {
        PlatformOptions& options = state->GetPlatformOptions();
        KQString narrow;
        narrow.Set(mProfileNames[shown].CStr());
        if (options.GetLastDossier() == narrow) {
            options.SetLastDossier(KQString());
            if (!options.Save()) KQChannelLine(0, "ProfileSelection: could not save the platform options");
        }
    }
    // Takes the save index and not the list position. Both arrays are out of date after this,
    // hence the rebuild that follows.
    if (IVokDataMgr* data = Data()) data->DeleteDossier(static_cast<std::uint32_t>(mProfileSaveIndices[shown]));
    BuildProfileList();
    if (mProfileNames.Size() > 0) {
        ShowCurrentProfile();
        UpdatePreview();
    } else {
        mNewFromList = false;
        mMode = kModeEnterName;
        RefreshMode();
    }
    SetButtonLegend();
}

void ProfileSelection::Step(std::int32_t by) {
    const auto count = static_cast<std::int32_t>(mProfileNames.Size());
    if (count == 0) return;
    PlaySound(kSoundStep);
    // Wraps at both ends. In C++ the remainder of a negative number is negative, so count is added
    // before the second remainder: with three profiles, stepping by -1 from 0 gives -1, then 2,
    // and stepping by 1 from 2 gives 0.
    mCurrentProfile = ((mCurrentProfile + by) % count + count) % count;
    if (IVokDataMgr* data = Data())
        data->LoadEditDossier(static_cast<std::uint32_t>(mProfileSaveIndices[static_cast<std::uint16_t>(mCurrentProfile)]));
    ShowCurrentProfile();
    UpdatePreview();
}

void ProfileSelection::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // Navigation is handed on during name entry, turned into steps through the profiles while
    // browsing, and dropped while a storage question is open. The payload's type is checked before
    // it is read as a direction.
    if (msg->GetMessageID() == kMsgID_UIMessage && IsNavigationRequest(msg)) {
        if (mMode == kModeEnterName) {
            VokSceneContainer::ProcessMessage(msg);
        } else if (mMode == kModeBrowse && msg->GetPayloadChecked(1, kClassID_KQInt)) {
            const std::int32_t direction = msg->GetPayloadInt(1);
            if (direction == 2) Step(-1);
            else if (direction == 3) Step(1);
        }
        return;
    }
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (name == "TEXT_ENTER") {
        ValidateName();
    } else if (name == "YES") {
        // One "YES" serves three questions, told apart by mode: after a storage failure it returns
        // to name entry, during name entry it replaces the existing profile, and while browsing it
        // deletes the shown one.
        if (mMode == kModeStorage) mMode = kModeEnterName;
        else if (mMode == kModeEnterName) AcceptName();
        else DeleteShownProfile();
    } else if (name == "OK" || name == "NO") {
        if (mMode == kModeEnterName) {
            // ValidateName cleared the text input before opening its dialog, so the entry needs
            // focus again for typing to continue.
            screens::FocusTextEntry(*this, mTextEnter);
        } else if (name == "NO" && mMode == kModeStorage) {
            IVokDataMgr* data = Data();
            const std::uint32_t device = data ? data->GetStorageDevice() : 0;
            const std::uint32_t blocks = data ? data->GetDossierBlocks(false) : 0;
            const bool withBlocks = mCreateResult == kSavedGame_NotEnoughSpace;
            KQSendMessage(kMsgID_RebootToDashboard, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                out->AddPayloadULong(kDashboardFreeSpace);
                out->AddPayloadULong(device);
                // The block count is added only when the failure was a lack of space; for a full
                // drive the message carries two values.
                if (withBlocks) out->AddPayloadULong(blocks);
            });
        }
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}

void ProfileSelection::Leave(const char* screen) {
    CloseSelf();
    OpenScreen(screen, true);
}

// Acts only while browsing, where the shown profile is already loaded as the edit dossier. A typed
// name is accepted through the "TEXT_ENTER" message instead.
void ProfileSelection::OnAccept() {
    if (mMode != kModeBrowse) return;
    Leave("EDIT_PROFILE");
}

// While browsing this only asks; the deletion waits for "YES". During name entry the same button
// removes the last character.
void ProfileSelection::OnDelete() {
    if (mMode == kModeBrowse && mProfileNames.Size() > 0) {
        const KQUnicodeString& shown = mProfileNames[static_cast<std::uint16_t>(mCurrentProfile)];
        screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(kDeleteText, shown.CStr()), screens::DialogButton::No);
    } else if (mMode == kModeEnterName && mTextEnter) {
        mTextEnter->DeleteLast();
    }
}

void ProfileSelection::OnXButton() {
    if (mMode != kModeBrowse) return;
    // Discards a name left from an earlier attempt; RefreshMode copies mEnteredName into the
    // entry, so it is set first.
    mEnteredName = screens::Text(kNewProfileName);
    mNewFromList = true;
    mMode = kModeEnterName;
    RefreshMode();
}

void ProfileSelection::OnBack() {
    if (mMode == kModeBrowse) {
        const VokStateMgr* state = State();
        const bool noLast = state && const_cast<VokStateMgr*>(state)->GetPlatformOptions().GetLastDossier().IsEmpty();
        // A player who came from "SINGLE_PLAYER" stays here while no last profile is recorded.
        // Without a state manager noLast is false and Back works.
        if (mReturnToSinglePlayer && noLast) return;
        PlaySound(kSoundBack);
        Leave(mReturnToSinglePlayer ? "SINGLE_PLAYER" : "MAIN");
        return;
    }
    if (mNewFromList) {
        KQASSERT_TEXT(mProfileNames.Size() > 0, "mProfileNames.Size() > 0");
        GoToBrowsing();
        return;
    }
    // Name entry without a list behind it: Back leads to "MAIN", or to "SINGLE_PLAYER" only if a
    // dossier is active. Otherwise the press is ignored and the player has to enter a name.
    if (!mReturnToSinglePlayer) Leave("MAIN");
    else if (HasActiveDossier()) Leave("SINGLE_PLAYER");
}
