/*
 * Runs the profile editing screen as a set of pages selected by mMode, with soldier previews drawn
 * beside them. Show takes the shown profile's save index and appearance, builds the menu and opens
 * the main page; ProcessMessage turns menu choices into SetMode, and RefreshMode shows the
 * matching box and sets focus, title and legend. Changes to appearance and options stay in members
 * or row texts until OnAccept writes them to the edit dossier and saves it, while OnBack returns
 * without storing them. Each preview slot owns its actor data, which must pass through
 * ReleasePreview before the slot is filled again.
 */
#include "screens/ProfileEdit.h"

#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "core/savegame/KQXSavedGame.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterModelSetFile.h"
#include "effects/ui/UICamera.h"
#include "effects/ui/UIHuman.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "hud/IVokUIDataMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/ProfileSelection.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/player/Dossier.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/BarrelList.h"
#include "ui/widgets/TextInputCircle.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

constexpr std::uint32_t kSoundBack = 5;
constexpr std::int32_t kDirectionLeft = 0;
constexpr std::int32_t kDirectionUp = 2;
constexpr std::int32_t kDirectionDown = 3;
// The options row whose texts are its own pair.
constexpr std::int32_t kFourthRow = 3;

IVokDataMgr* Data() { return IVokDataMgr::Get(); }
// The dossier is fetched afresh on each use instead of being cached, and the result is null when
// there is no data manager or no dossier being edited.
Dossier* EditDossier() {
    IVokDataMgr* data = Data();
    return data ? data->GetActiveEditDossier() : nullptr;
}
void PlaySound(std::uint32_t sound) {
    if (IVokSoundMgr* s = IVokSoundMgr::Get()) s->PlayUISound(sound);
}
UICamera* Camera() {
    IVokUIDataMgr* ui = IVokUIDataMgr::Get();
    return ui ? ui->GetUICamera() : nullptr;
}
// The menu camera with the three-up carousel on or off (off: the single soldier, large).
void SetCarousel(bool on) {
    if (UICamera* camera = Camera()) {
        camera->SetLayout(on ? UICamera::kLayout_Carousel : UICamera::kLayout_Large);
        camera->SetupCamera();
    }
}
std::uint32_t OptionText(std::int32_t row, bool set) {
    if (row == kFourthRow) return set ? ProfileEdit::kFourthOptionOn : ProfileEdit::kFourthOptionOff;
    return set ? ProfileEdit::kOptionOn : ProfileEdit::kOptionOff;
}
// The inverse of OptionText: the row's string id is the flag, and an id other than the row's own
// "on" text counts as off.
bool OptionShownSet(std::int32_t row, std::int32_t shown) {
    return static_cast<std::uint32_t>(shown) == (row == kFourthRow ? ProfileEdit::kFourthOptionOn : ProfileEdit::kOptionOn);
}

}  // namespace

// Passing false frees the actor data without looking up or releasing the UI soldiers during
// destruction.
ProfileEdit::~ProfileEdit() {
    for (std::uint32_t c = 0; c < kPreviewSlots; ++c) ReleasePreview(c, false);
}

void ProfileEdit::Finish() {
    VokSceneContainer::Finish();
    mMainBox = dynamic_cast<BarrelList*>(FindChild("MAIN_BOX"));
    mAppearanceBox = FindChild("APPEARANCE");
    mExtrasBox = FindChild("EXTRAS_BOX");
    mTextEnter = dynamic_cast<TextInputCircle*>(FindChild("TEXT_ENTER"));
    mOptions = dynamic_cast<OptionsList*>(FindChild("OPTIONS"));
    if (auto* box = dynamic_cast<KQContainer*>(mAppearanceBox)) {
        mFlag = box->FindChild("FLAG");
        mSetName = dynamic_cast<KQTextComponent*>(box->FindChild("SETNAME"));
        const char* names[kAppearances] = {"NAME1", "NAME2", "NAME3"};
        for (std::int32_t i = 0; i < kAppearances; ++i) mNames[i] = dynamic_cast<KQTextComponent*>(box->FindChild(names[i]));
    }
    // The selection screen is a sibling under the same parent. It supplies the save index in Show
    // and decides where ConfirmProfile leads, so both places allow for it being null.
    if (const auto* parent = dynamic_cast<const KQContainer*>(GetParent()))
        mProfileSelection = dynamic_cast<ProfileSelection*>(parent->FindChild("SELECT_PROFILE"));
    if (mTextEnter) mTextEnter->SetMaxLength(static_cast<std::uint16_t>(Dossier::kDossierNameLen));
}

// Entry 0 is the profile's own name and the rest take consecutive string ids: entry 1 uses
// kFirstMenuText, entry 2 the id after it. The order must match the switch in ProcessMessage,
// where the initially selected entry 1 confirms the profile.
void ProfileEdit::BuildMainMenu() {
    if (!mMainBox) return;
    KQArray16<KQUnicodeString> texts;
    const Dossier* dossier = EditDossier();
    texts.SetSize(kMenuEntries);
    texts[0] = dossier ? dossier->GetName() : KQUnicodeString();
    for (std::uint16_t i = 1; i < kMenuEntries; ++i) texts[i] = screens::Text(kFirstMenuText + i - 1);
    mMainBox->SetItemTexts(texts);
    for (std::uint16_t i = 0; i < kMenuEntries; ++i) mMainBox->SetItemEnabled(i, true);
    mMainBox->SetReportItem(false);
    mMainBox->SelectItem(1);
}

// Fills one slot with the given body of a model set and returns false when the set or its actor
// data cannot be had. The slot must be below kPreviewSlots. A missing soldier is not a failure:
// the slot's data is still filled and the result is true.
bool ProfileEdit::ShowPreview(std::uint32_t slot, std::int32_t modelSet, std::int32_t appearance) {
    UIHuman* human = GetUISoldier(slot);
    IVokDataMgr* data = Data();
    // Releasing before the lookups frees the old actor data and leaves the slot marked empty, with
    // -1 for set and look, if one of the early returns is taken.
    ReleasePreview(slot);
    const CharacterModelSetFile* set = data ? data->GetCMSFile(static_cast<std::uint16_t>(modelSet)) : nullptr;
    if (!set) return false;
    mPreviewActors[slot] = data->CreateActorData();
    if (!mPreviewActors[slot]) return false;
    // The appearance is the set's body of that index; a set of fewer bodies keeps its first.
    const auto body = static_cast<std::uint32_t>(appearance);
    set->GenerateActorData(body < set->GetNumOfBodyModels() ? body : 0, *mPreviewActors[slot]);
    mPreviewSets[slot] = modelSet;
    mPreviewLooks[slot] = appearance;
    // The description sits in the member array, so the address handed to the soldier below stays
    // valid after this method returns.
    UICharacter& character = mPreviewCharacters[slot];
    character.fileName = mPreviewActors[slot]->GetCharacterFileName();
    character.name = mPreviewActors[slot]->GetModelName();
    if (human) {
        // A character that does not load is logged by the soldier and simply not drawn.
        human->Release();
        human->SetCharacter(&character);
        human->SetAnimate(true);
        human->SetVisible(true);
    }
    return true;
}

// Empties a slot and can be called on one that is already empty. With unload set, the soldier is
// released too, but only if the slot held actor data.
void ProfileEdit::ReleasePreview(std::uint32_t slot, bool unload) {
    if (slot >= kPreviewSlots) return;
    if (mPreviewActors[slot]) {
        // The data manager created the actor data, so it also destroys it; the direct delete
        // serves only when the manager is already gone.
        if (IVokDataMgr* data = Data()) data->DestroyActorData(mPreviewActors[slot]);
        else delete mPreviewActors[slot];
        mPreviewActors[slot] = nullptr;
        if (UIHuman* human = unload ? GetUISoldier(slot) : nullptr) human->Release();
    }
    mPreviewSets[slot] = -1;
    mPreviewLooks[slot] = -1;
    mPreviewCharacters[slot] = UICharacter();
}

// Draws mAppearance in slot 0, so that member must be set first. Slots 1 and 2 are not touched,
// which is why callers coming from the three-up view release them beforehand.
void ProfileEdit::ShowSinglePreview() {
    ShowPreview(0, 0, mAppearance);
    SetCarousel(false);
}

// Slot n holds appearance n whichever one is chosen. The choice is made by the camera's centre
// index, so StepAppearance can move between soldiers without loading anything.
void ProfileEdit::ShowThreeUpPreviews(std::int32_t modelSet) {
    for (std::uint32_t c = 0; c < kPreviewSlots; ++c) ShowPreview(c, modelSet, static_cast<std::int32_t>(c));
    DrawAppearanceNames();
    IVokDataMgr* data = Data();
    const CharacterModelSetFile* set = data ? data->GetCMSFile(static_cast<std::uint16_t>(modelSet)) : nullptr;
    if (set) {
        if (mFlag) mFlag->SetTexture(set->GetIconName().CStr(), false);
        if (mSetName) {
            // The set's title is looked up by a key made from its file name, so renaming a set
            // file also means renaming its string. Without a string manager the title is blank.
            char key[64] = {};
            KQStripExtension(key, KQGetFileName(set->GetFileName()).CStr());
            const KQStrMgr* strings = KQStrMgr::Instance();
            mSetName->SetText(strings ? strings->GetString(key) : KQUnicodeString());
        }
    }
    // The centre soldier is the appearance the names show in the middle.
    if (UICamera* camera = Camera()) camera->SetCentreIndex(mAppearance);
    SetCarousel(true);
}

void ProfileEdit::DrawAppearanceNames() {
    const auto id = [this](std::int32_t by) {
        return kFirstAppearanceName + static_cast<std::uint32_t>((mAppearance + by) % kAppearances);
    };
    // The order is previous, current, next. Adding 2 stands in for subtracting 1 among three,
    // which keeps the remainder from going negative: appearance 0 gives offsets 2, 0, 1 and
    // appearance 2 gives 1, 2, 0.
    const std::uint32_t ids[kAppearances] = {id(2), id(0), id(1)};
    for (std::int32_t i = 0; i < kAppearances; ++i)
        if (mNames[i]) mNames[i]->SetStringID(static_cast<std::int32_t>(ids[i]));
}

void ProfileEdit::SetMode(std::int32_t mode) {
    mMode = mode;
    RefreshMode();
}

// Brings the whole screen in line with mMode. The mode also indexes kPageTitles, so a new mode
// needs a title there as well as its own case.
void ProfileEdit::RefreshMode() {
    if (mMainBox) mMainBox->Show(mMode == kModeMain);
    if (mAppearanceBox) mAppearanceBox->Show(mMode == kModeAppearance);
    if (mExtrasBox) mExtrasBox->Show(mMode == kModeExtras);
    if (mTextEnter) mTextEnter->Show(mMode == kModeRename);
    if (mOptions) mOptions->Show(mMode == kModeOptions);
    screens::ClearTextInput();
    SetTitleTextID(kPageTitles[mMode]);
    UIHuman* single = GetUISoldier(0);
    switch (mMode) {
        case kModeMain: SetCurrentComponentAll(mMainBox); break;
        case kModeAppearance:
            // Browsing starts from the last accepted set, so sets paged through and then abandoned
            // with Back are forgotten.
            mBrowsedModelSet = mCommittedModelSet;
            // No child takes the focus on this page; ProcessMessage handles its navigation
            // requests and turns them into appearance steps.
            SetCurrentComponentAll(nullptr);
            ShowThreeUpPreviews(mBrowsedModelSet);
            break;
        case kModeExtras: SetCurrentComponentAll(mExtrasBox); break;
        case kModeRename:
            if (mTextEnter) {
                const Dossier* dossier = EditDossier();
                mTextEnter->SetText(dossier ? dossier->GetName() : KQUnicodeString(), 0);
                screens::FocusTextEntry(*this, mTextEnter);
            }
            // Slot 0's soldier would otherwise stay on screen behind the text entry. GoToMainPage
            // makes it visible again.
            if (single) single->SetVisible(false);
            break;
        case kModeOptions:
            // The rows are filled from the dossier on each entry, which discards toggles left on
            // the page by an earlier Back.
            if (const Dossier* dossier = EditDossier()) ShowOptions(*dossier);
            SetCurrentComponentAll(mOptions);
            if (mOptions) {
                mOptions->SetSelection(0);
                mOptions->Refresh();
            }
            if (single) single->SetVisible(false);
            break;
        default:
            SetCurrentComponentAll(nullptr);
            if (single) single->SetVisible(false);
            break;
    }
    SetButtonLegend();
}

// The way back from each page, also used on hiding so that the next Show does not start on an old
// page. Unlike RefreshMode, it makes the single soldier visible again.
void ProfileEdit::GoToMainPage() {
    mMode = kModeMain;
    SetTitleTextID(kPageTitles[kModeMain]);
    if (mMainBox) mMainBox->Show(true);
    if (mAppearanceBox) mAppearanceBox->Show(false);
    if (mExtrasBox) mExtrasBox->Show(false);
    if (mTextEnter) mTextEnter->Show(false);
    if (mOptions) mOptions->Show(false);
    screens::ClearTextInput();
    if (UIHuman* single = GetUISoldier(0)) single->SetVisible(true);
    SetCurrentComponentAll(mMainBox);
    SetButtonLegend();
}

void ProfileEdit::ShowOptions(const Dossier& dossier) {
    if (!mOptions) return;
    for (std::uint32_t i = 0; i < kOptionRows; ++i) {
        const auto row = static_cast<std::int32_t>(i);
        if (KQTextComponent* text = mOptions->GetOptionText(row))
            text->SetStringID(static_cast<std::int32_t>(OptionText(row, dossier.GetProfileToggle(i) != 0)));
    }
}

// Reads the flags back from the row texts, which are the only place the page keeps them, then
// saves the dossier. A row without a text component leaves its flag unchanged.
void ProfileEdit::StoreOptions() {
    Dossier* dossier = EditDossier();
    if (!dossier || !mOptions) return;
    for (std::uint32_t i = 0; i < kOptionRows; ++i) {
        const auto row = static_cast<std::int32_t>(i);
        if (const KQTextComponent* text = mOptions->GetOptionText(row))
            dossier->SetProfileToggle(i, OptionShownSet(row, text->GetStringID()) ? 1 : 0);
    }
    if (IVokDataMgr* data = Data()) data->SaveEditDossier(nullptr);
}

// Flips only the text shown in the row; the dossier is not changed until StoreOptions. A row
// outside 0 to kOptionRows - 1 is ignored.
void ProfileEdit::ToggleOption(std::int32_t row) {
    if (!mOptions || row < 0 || row >= static_cast<std::int32_t>(kOptionRows)) return;
    KQTextComponent* text = mOptions->GetOptionText(row);
    if (!text) return;
    text->SetStringID(static_cast<std::int32_t>(OptionText(row, !OptionShownSet(row, text->GetStringID()))));
}

void ProfileEdit::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    SetShowsSoldiers(visible);
    if (!visible) {
        for (std::uint32_t c = 0; c < kPreviewSlots; ++c) ReleasePreview(c);
        if (UICamera* camera = Camera()) camera->SetLayout(UICamera::kLayout_Default);
        GoToMainPage();
        // This has to follow GoToMainPage, which ends by setting the button legend and would bring
        // it back on a hidden screen.
        screens::HideLegend();
        return;
    }
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    SetCarousel(false);
    mProfileSaveIndex = mProfileSelection ? mProfileSelection->GetShownProfileSaveIndex() : 0;
    const Dossier* dossier = EditDossier();
    // The remainder brings any stored index into the range of appearances, so 4 becomes 1 with
    // three of them. It is set before ShowSinglePreview, which reads it.
    mAppearance = dossier ? dossier->GetCharacterModelIdx() % kAppearances : 0;
    ShowSinglePreview();
    BuildMainMenu();
    GoToMainPage();
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(true);
}

void ProfileEdit::StepAppearance(std::int32_t by) {
    // The second addition and remainder handle a step below zero: from 0 by -1, the first
    // remainder is -1, adding 3 gives 2, and the result is the last appearance.
    mAppearance = ((mAppearance + by) % kAppearances + kAppearances) % kAppearances;
    if (UICamera* camera = Camera()) {
        camera->SetCentreIndex(mAppearance);
        camera->SetupCamera();
    }
    DrawAppearanceNames();
}

void ProfileEdit::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // On the appearance page navigation is consumed here and never reaches the base class. Left
    // steps back, up and down do nothing, and anything else, including a message without a
    // direction, steps forward.
    if (msg->GetMessageID() == kMsgID_UIMessage && IsNavigationRequest(msg) && mMode == kModeAppearance) {
        const std::int32_t direction = msg->GetPayloadChecked(1, kClassID_KQInt) ? msg->GetPayloadInt(1) : -1;
        if (direction == kDirectionLeft) StepAppearance(-1);
        else if (direction != kDirectionUp && direction != kDirectionDown) StepAppearance(1);
        return;
    }
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (screens::StartsWith(name, "BTN_") && mMainBox) {
        // The message name only says that a menu button was chosen; which entry it was comes from
        // the list's index.
        switch (mMainBox->GetNextIndex()) {
            case 0: SetMode(kModeRename); break;
            case 1: ConfirmProfile(); break;
            case 2: SetMode(kModeAppearance); break;
            case 3: SetMode(kModeEmpty); break;
            case 4: SetMode(kModeExtras); break;
            case 5: SetMode(kModeOptions); break;
            default: break;
        }
    } else if (name == "TEXT_ENTER") {
        Rename();
    } else if (name == "OPTIONS") {
        if (mOptions && mOptions->IsPressed()) OnAccept();
        else if (mOptions) ToggleOption(mOptions->GetSelection());
    } else if (name == "YES") {
        // The delete question is the only yes/no dialog this screen opens, so "YES" needs no
        // record of what was asked.
        DeleteProfile();
    } else if (name == "OK" || name == "NO") {
        // Closing the refused-name dialog returns the focus to the text entry. In other modes,
        // such as after answering "NO" to the delete question, nothing more is needed.
        if (mMode == kModeRename) screens::FocusTextEntry(*this, mTextEnter);
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}

void ProfileEdit::ConfirmProfile() {
    const Dossier* dossier = EditDossier();
    if (!dossier) return;
    if (auto* state = VokStateMgr::Get()) {
        PlatformOptions& options = state->GetPlatformOptions();
        KQString narrow;
        narrow.Set(dossier->GetName().CStr());
        // The name is compared in the narrow form the options keep, and the file is written only
        // when the last used profile really changes.
        if (options.GetLastDossier() != narrow) {
            options.SetLastDossier(narrow);
            if (!options.Save()) KQChannelLine(0, "ProfileEdit: could not save the platform options");
        }
    }
    const bool toSinglePlayer = mProfileSelection && mProfileSelection->ReturnsToSinglePlayer();
    if (IVokDataMgr* data = Data()) data->SelectEditDossier();
    Leave(toSinglePlayer ? "SINGLE_PLAYER" : "MAIN");
}

void ProfileEdit::Rename() {
    if (!mTextEnter) return;
    KQUnicodeString name = mTextEnter->GetText();
    if (name.Length() > Dossier::kDossierNameLen) name.Truncate(static_cast<std::uint16_t>(Dossier::kDossierNameLen));
    // A refusal value is itself the string id of the reason, so it goes straight into the dialog.
    // The mode stays on rename, and the "OK" message then restores the focus.
    if (const std::uint32_t refused = ProfileSelection::CheckName(name); refused != ProfileSelection::kNameCheckPassed) {
        screens::ClearTextInput();
        screens::OpenDialog(*this, "DIALOG_INFO", refused, screens::DialogButton::Ok);
        return;
    }
    IVokDataMgr* data = Data();
    const Dossier* dossier = EditDossier();
    if (data && dossier && !(name == dossier->GetName())) {
        data->RenameEditDossier(name.CStr(), static_cast<std::uint32_t>(mProfileSaveIndex));
        data->RefreshSavedGames();
        // The rename can move the save to another place in the refreshed list, so its index is
        // looked up again by the new name. If it is not found, the earlier index is kept.
        if (const std::int32_t found = data->FindSavedGame(name.CStr(), kSavedGameType_Profile); found >= 0)
            mProfileSaveIndex = found;
        // Menu entry 0 shows the profile's name, so the menu has to be rebuilt after a rename.
        BuildMainMenu();
    }
    GoToMainPage();
}

void ProfileEdit::DeleteProfile() {
    const Dossier* dossier = EditDossier();
    // The remembered last profile is cleared before the deletion, while the dossier can still be
    // asked for its name. Another profile's name stored there is left alone.
    if (auto* state = VokStateMgr::Get(); state && dossier) {
        PlatformOptions& options = state->GetPlatformOptions();
        KQString narrow;
        narrow.Set(dossier->GetName().CStr());
        if (options.GetLastDossier() == narrow) {
            options.SetLastDossier(KQString());
            if (!options.Save()) KQChannelLine(0, "ProfileEdit: could not save the platform options");
        }
    }
    if (IVokDataMgr* data = Data()) data->DeleteDossier(static_cast<std::uint32_t>(mProfileSaveIndex));
    // The question is asked only from the main page, where OnBack leaves for the profile selection
    // instead of returning to a page of the deleted profile.
    OnBack();
}

void ProfileEdit::Leave(const char* screen) {
    CloseSelf();
    OpenScreen(screen, true);
}

void ProfileEdit::OnAccept() {
    if (mMode == kModeAppearance) {
        ReleasePreview(1);
        ReleasePreview(2);
        if (Dossier* dossier = EditDossier()) {
            // Only the appearance index goes into the dossier. The browsed set is remembered in
            // mCommittedModelSet, where the page starts the next time it opens.
            dossier->SetCharacterModelIdx(static_cast<std::uint8_t>(mAppearance));
            if (IVokDataMgr* data = Data()) data->SaveEditDossier(nullptr);
        }
        ShowSinglePreview();
        mCommittedModelSet = mBrowsedModelSet;
        GoToMainPage();
    } else if (mMode == kModeOptions) {
        StoreOptions();
        GoToMainPage();
    } else {
        Leave("SELECT_PROFILE");
    }
}

// Goes back one level: from the main page to the profile selection, from any other page to the
// main page. Option toggles are lost here simply because nothing has stored them.
void ProfileEdit::OnBack() {
    if (mMode == kModeMain) {
        PlaySound(kSoundBack);
        Leave("SELECT_PROFILE");
        return;
    }
    if (mMode == kModeAppearance) {
        ReleasePreview(1);
        ReleasePreview(2);
        // The appearance chosen on the page is not kept: the single preview shows the stored
        // one again (the three-up view left slot 0 on appearance 0 of the browsed set).
        if (const Dossier* dossier = EditDossier()) mAppearance = dossier->GetCharacterModelIdx() % kAppearances;
        ShowSinglePreview();
    }
    GoToMainPage();
}

// One button with a meaning for each page: ask about deleting the profile, erase the last typed
// character, or show the default options. On other pages it does nothing.
void ProfileEdit::OnDelete() {
    if (mMode == kModeMain) {
        const Dossier* dossier = EditDossier();
        const KQUnicodeString shown = dossier ? dossier->GetName() : KQUnicodeString();
        screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(kDeleteText, shown.CStr()), screens::DialogButton::No);
        SetButtonLegend();
    } else if (mMode == kModeRename) {
        if (mTextEnter) mTextEnter->DeleteLast();
    } else if (mMode == kModeOptions) {
        // Shown only: the dossier keeps its flags until A stores what the page shows.
        Dossier defaults;
        defaults.RestoreDefaultToggles();
        ShowOptions(defaults);
    }
}

void ProfileEdit::OnXButton() {
    if (mMode != kModeAppearance) return;
    IVokDataMgr* data = Data();
    const std::int32_t count = data ? data->GetCMSFileCount() : 0;
    // Wraps after the last set, so with four sets 3 is followed by 0. A count of zero falls back
    // to set 0 and avoids a remainder by zero.
    mBrowsedModelSet = count > 0 ? (mBrowsedModelSet + 1) % count : 0;
    ShowThreeUpPreviews(mBrowsedModelSet);
}

// The third and fourth flags go with the Y and X labels set below them, so each page must offer
// the buttons that OnDelete and OnXButton act on in that mode.
void ProfileEdit::SetButtonLegend() {
    VokRootContainer* root = VokRootContainer::Get();
    switch (mMode) {
        case kModeMain:
        case kModeRename:
            screens::ShowLegend(true, true, true, false, true);
            if (root) root->SetLegendTextID(VokRootContainer::kLegendY, kDeleteLabel);
            break;
        case kModeAppearance:
            screens::ShowLegend(true, true, false, true, true);
            if (root) root->SetLegendTextID(VokRootContainer::kLegendX, kNextSetLabel);
            break;
        case kModeOptions:
            screens::ShowLegend(true, true, true, false, true);
            if (root) root->SetLegendTextID(VokRootContainer::kLegendY, kResetLabel);
            break;
        default: screens::ShowLegend(true, true, false, false, true); break;
    }
}
