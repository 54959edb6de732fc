/*
 * Runs campaign setup as three modes, and RefreshMode leaves at most one of the saved list, name
 * entry and difficulty list showing. Show rebuilds the saved list and picks the first mode from
 * it; after that ProcessMessage drives everything from the names of selected components. A shown
 * save goes through ContinueShownSave into ResumeSavedMission or ContinueNextMission, while a
 * typed name goes through the difficulty buttons into StartNewCampaign. Dialog answers arrive
 * later as messages of their own, so mPendingQuestion and mConfirmOverwrite remember what was
 * asked. The mission must be locked and the difficulty set before StartMission is called.
 */
#include "screens/SPNewCampaign.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/savegame/KQXSavedGame.h"
#include "data/campaign/CampaignFile.h"
#include "data/campaign/CampaignStateFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontMgr.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokSaveGameHeader.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/widgets/BarrelList.h"
#include "ui/widgets/TextInputCircle.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

constexpr std::uint32_t kSoundLeave = 4;
constexpr std::uint32_t kSoundBack = 5;
constexpr std::uint32_t kDashboardFreeSpace = 2;
// FitTextToWidth drops another character only while at least this many remain, so its shortest cut
// is four characters plus the dots.
constexpr std::int32_t kMinFitLength = 5;

IVokDataMgr* Data() { return IVokDataMgr::Get(); }
VokStateMgr* State() { return VokStateMgr::Get(); }
void PlaySound(std::uint32_t sound) {
    if (IVokSoundMgr* s = IVokSoundMgr::Get()) s->PlayUISound(sound);
}
void SetDifficulty(std::int32_t level) {
    if (VokRulesMgr* rules = VokRulesMgr::Get()) rules->SetDifficultyLevel(level);
}
// Grows the array by one and stores the value. At 65535 entries the 16-bit size plus one would
// wrap to 0 and SetSize would empty the array, so a full array is left as it is. A failed resize
// drops the value without telling the caller.
template <typename T>
void Append(KQArray16<T>& array, const T& value) {
    const std::uint16_t n = array.Size();
    if (n == 0xFFFF || !array.SetSize(static_cast<std::uint16_t>(n + 1))) return;
    array[n] = value;
}
// The campaign's file name of a mission, empty when the index is outside the campaign.
KQString MissionFileName(std::int32_t index) {
    IVokDataMgr* data = Data();
    const CampaignFile* campaign = data ? data->GetCampaignFile() : nullptr;
    if (!campaign || index < 0) return KQString();
    return campaign->GetMissionFileName(static_cast<std::uint32_t>(index));
}
void LockMission(const KQString& file) { VokSceneContainer::RequestMissionLock(file.CStr(), nullptr, true); }

}  // namespace

// A virtual call from a destructor resolves to this class's own UnregisterHandlers, so both
// message handlers are removed while the members they write to still exist.
SPNewCampaign::~SPNewCampaign() { UnregisterHandlers(); }

void SPNewCampaign::Initialize() { VokSceneContainer::Initialize(); }

void SPNewCampaign::RegisterHandlers() {
    screens::RegisterHandler(this, kMsgID_StorageDevicesChanged, &SPNewCampaign::HandleStorageChanged,
                             screens::kHandlersForLife);
    screens::RegisterHandler(this, kMsgID_SaveError, &SPNewCampaign::HandleSaveError, screens::kHandlersForLife);
}

void SPNewCampaign::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_StorageDevicesChanged);
    screens::UnregisterHandler(this, kMsgID_SaveError);
    const IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    KQASSERT_TEXT(!mgr || !mgr->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
}

// StartNewCampaign zeroes mSaveError, sends the save message and reads the field straight after,
// so this handler is how a failed save reports back. A message whose first payload is not a KQInt
// leaves the earlier value in place.
void SPNewCampaign::HandleSaveError(KQGameMessage* msg) {
    if (msg && msg->GetPayloadChecked(0, kClassID_KQInt)) mSaveError = msg->GetPayloadInt(0);
}

// The children are looked up by name after the base class has finished. A child that is absent or
// of another type gives null, which the methods here test for before using a widget.
void SPNewCampaign::Finish() {
    VokSceneContainer::Finish();
    mList = dynamic_cast<BarrelList*>(FindChild("LIST"));
    mInfoList = dynamic_cast<VokInfoList*>(FindChild("INFO_LIST"));
    mTextEnter = dynamic_cast<TextInputCircle*>(FindChild("TEXT_ENTER"));
}

// The whole text is measured first and returned untouched if it fits. Otherwise each round drops
// one character and measures the rest with the dots included: "ABCDEF" is tried as "ABCDE..." and
// then "ABCD...". With four characters left the loop ends and that last form is returned even if
// it is still too wide, so the width is a goal and not a guarantee.
KQUnicodeString SPNewCampaign::FitTextToWidth(const KQUnicodeString& text, std::int32_t width, const KQFont* font) {
    if (!font || font->GetStringWidth(text.CStr()) <= width) return text;
    KQUnicodeString cut = text;
    while (cut.Length() >= kMinFitLength) {
        cut.Truncate(static_cast<std::uint16_t>(cut.Length() - 1));
        KQUnicodeString shown = cut;
        shown.Append(u"...");
        if (font->GetStringWidth(shown.CStr()) <= width) return shown;
    }
    KQUnicodeString shown = cut;
    shown.Append(u"...");
    return shown;
}

std::uint32_t SPNewCampaign::GetNumSaves() const { return mInfoList ? mInfoList->Pictures().Size() : 0; }

// The page number counts rows of the info list, while the result counts entries of the data
// manager's list; Values maps one to the other. An empty list or a page past the end gives -1,
// which callers must test before casting to unsigned.
std::int32_t SPNewCampaign::ShownSaveIndex() const {
    if (!mInfoList || mInfoList->Values().Size() == 0) return -1;
    const std::uint32_t page = mInfoList->GetPage();
    if (page >= mInfoList->Values().Size()) return -1;
    return static_cast<std::int32_t>(mInfoList->Values()[static_cast<std::uint16_t>(page)]);
}

// The four arrays are parallel: row n of each describes the same save, so they are emptied and
// appended to together. Values keeps the index in the full saved-game list, because other kinds of
// save are skipped. If entries 1 and 3 of that list are campaigns, Values holds 1 and 3, and page
// 1 leads to entry 3.
void SPNewCampaign::BuildSavedList() {
    if (!mInfoList) return;
    mInfoList->Pictures().SetSize(0);
    mInfoList->RightTexts1().SetSize(0);
    mInfoList->RightTexts2().SetSize(0);
    mInfoList->Values().SetSize(0);
    IVokDataMgr* data = Data();
    if (!data) return;
    data->RefreshSavedGames();
    const KQFontMgr* fonts = KQFontMgr::Get();
    const KQFont* font = fonts && fonts->GetFontCount() > 0 ? fonts->GetFont(0) : nullptr;
    // One caption serves all rows, so it is cut once before the loop. With no font loaded it stays
    // uncut.
    const KQUnicodeString caption = FitTextToWidth(data->GetSavedGameCaption(), kCaptionWidth, font);
    for (std::uint32_t i = 0; i < data->GetNumSavedGames(); ++i) {
        const KQXSavedGame* save = data->GetSavedGame(i);
        KQASSERT_TEXT(save, "save");
        if (!save || save->GetType() != kSavedGameType_Campaign) continue;
        Append(mInfoList->Pictures(), KQString(kSavePicture));
        Append(mInfoList->RightTexts1(), save->GetNameCopy());
        Append(mInfoList->RightTexts2(), caption);
        Append(mInfoList->Values(), i);
    }
}

// The localized default is put behind the prefix, and the entry is told to protect the first
// kPrefixLength characters. The name is then read back from the entry, so mCampaignName agrees
// with what the widget really holds.
void SPNewCampaign::SetDefaultName() {
    mCampaignName = KQUnicodeString(u"C_");
    mCampaignName.Append(screens::Text(kDefaultName).CStr());
    if (mTextEnter) {
        mTextEnter->SetText(mCampaignName, kPrefixLength);
        mCampaignName = mTextEnter->GetText();
    }
}

void SPNewCampaign::SetMode(std::int32_t mode) {
    mMode = mode;
    RefreshMode();
}

// All three widgets are hidden and text input is cleared before one widget is shown, so the result
// does not depend on the mode being left. The legend comes last because it is chosen from mMode.
void SPNewCampaign::RefreshMode() {
    screens::ClearTextInput();
    if (mTextEnter) mTextEnter->Show(false);
    if (mInfoList) mInfoList->Show(false);
    if (mList) mList->Show(false);
    if (mMode == kModeSaved) {
        SetTitleTextID(kTitleSaved);
        if (mInfoList) {
            mInfoList->Show(true);
            mInfoList->SetPage(0);
            mInfoList->Refresh();
            SetCurrentComponentAll(mInfoList);
        }
    } else if (mMode == kModeEnterName) {
        SetTitleTextID(kTitleEnterName);
        // OnBack restores mCampaignName from this copy.
        mAcceptedName = mCampaignName;
        if (mTextEnter) {
            mTextEnter->SetText(mCampaignName, kPrefixLength);
            mTextEnter->Show(true);
            screens::FocusTextEntry(*this, mTextEnter);
        }
    } else {
        SetTitleTextID(kTitleDifficulty);
        if (mList) {
            mList->Show(true);
            SetCurrentComponentAll(mList);
            mList->SelectItem(mSelectedDifficulty == 0 ? 0 : 1);
        }
    }
    SetButtonLegend();
}

// The third flag follows the modes in which OnDelete does something, saved list and name entry,
// and the fourth follows OnXButton, which acts on the saved list alone. Keep them in step when
// either handler changes.
void SPNewCampaign::SetButtonLegend() {
    screens::ShowLegend(true, true, mMode != kModeDifficulty, mMode == kModeSaved, true);
}

// A call that does not change visibility passes the flag on to the message boxes and stops there,
// so a repeated Show(true) keeps the mode, the name and any pending question.
void SPNewCampaign::Show(bool visible) {
    if (visible == IsVisible()) {
        if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(visible);
        return;
    }
    VokSceneContainer::Show(visible);
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(visible);
    if (!visible) {
        // Leaving from the difficulty buttons falls back to name entry. RefreshMode focuses the
        // text entry and shows the legend again, which is why text input is cleared and the legend
        // hidden after this step and not before it.
        if (mMode == kModeDifficulty) {
            mMode = kModeEnterName;
            RefreshMode();
        }
        screens::ClearTextInput();
        screens::HideLegend();
        return;
    }
    mSelectedDifficulty = 0;
    mPendingQuestion = Question::None;
    mConfirmOverwrite = false;
    // The list has to be built before the mode is chosen, since GetNumSaves counts its rows. With
    // no saved campaign the screen opens directly on name entry.
    BuildSavedList();
    SetDefaultName();
    mMode = GetNumSaves() > 0 ? kModeSaved : kModeEnterName;
    RefreshMode();
}

// Refreshes the list first, so the answer reflects the saves as they are now. The comparison
// covers the whole name with its prefix, and a save of another kind with the same name does not
// count.
bool SPNewCampaign::CampaignSaveExists(const KQUnicodeString& name) {
    IVokDataMgr* data = Data();
    if (!data) return false;
    data->RefreshSavedGames();
    for (std::uint32_t i = 0; i < data->GetNumSavedGames(); ++i) {
        const KQXSavedGame* save = data->GetSavedGame(i);
        if (save && save->GetType() == kSavedGameType_Campaign && name == save->GetName()) return true;
    }
    return false;
}

// The text shows the shortfall and not the full need: 12 blocks needed with 5 free gives 7.
// mBlocksNeeded is kept because a later "NO" may pass it on to the dashboard message.
void SPNewCampaign::AskStorageQuestion() {
    IVokDataMgr* data = Data();
    mBlocksNeeded = data ? static_cast<std::int32_t>(data->GetSaveBlocksNeeded(false)) : 0;
    const std::int32_t free = data ? static_cast<std::int32_t>(data->GetFreeBlocks()) : 0;
    const KQUnicodeString shortfall = KQUnicodeString::FromInt(mBlocksNeeded - free);
    screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(kNoSpaceText, shortfall.CStr()), screens::DialogButton::No);
}

// The campaign is created, its mission locked and the difficulty set before the save is tried. If
// the save fails, a "YES" to the following question therefore has only to close the screen and
// start the mission.
void SPNewCampaign::StartNewCampaign() {
    IVokDataMgr* data = Data();
    if (!data) return;
    data->SetInCampaignMode(true);
    data->StartNewCampaign(mCampaignName.CStr(), mSelectedDifficulty);
    if (CampaignStateFile* campaign = data->GetCurrentCampaignState()) campaign->SetCurrentMissionNumber(0);
    LockMission(MissionFileName(0));
    SetDifficulty(mSelectedDifficulty);
    // Cleared right before the send, so a failure left from an earlier save or load is not taken
    // for this one.
    mSaveError = 0;
    KQSendMessage(kMsgID_SaveGame, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayload(mCampaignName.CStr());
        out->AddPayload(true);
        out->AddPayload(static_cast<int>(kSavedGameType_Campaign));
    });
    // Lack of space offers the shortfall question, while a full drive or a failed write offers a
    // plain one; both wait for the answer under StartWithoutSave. Any other value of mSaveError
    // lets the mission start at once.
    if (mSaveError == kSavedGame_NotEnoughSpace) {
        AskStorageQuestion();
        mPendingQuestion = Question::StartWithoutSave;
    } else if (mSaveError == kSavedGame_DriveFull || mSaveError == kSavedGame_Failed) {
        screens::OpenDialog(*this, "DIALOG_YESNO", kCannotSaveText, screens::DialogButton::No);
        mPendingQuestion = Question::StartWithoutSave;
    } else {
        CloseSelf();
        if (VokStateMgr* state = State()) state->StartMission();
    }
}

void SPNewCampaign::RefuseLoad(std::int32_t error, const char* why) {
    KQChannelLine(0, "SPNewCampaign: the campaign save cannot be continued: ", why);
    screens::RefuseSavedGameLoad(*this, error, mSavedGameCaption);
}

// Loads the shown save and checks it before anything is started: a nonzero result from LoadGame,
// an unreadable header or a save of another kind ends in RefuseLoad. The caption is copied first
// because RefuseLoad needs it for its dialog. A save made during a mission asks whether to resume
// it; any other goes straight to the next mission.
void SPNewCampaign::ContinueShownSave() {
    const std::int32_t index = ShownSaveIndex();
    VokStateMgr* state = State();
    IVokDataMgr* data = Data();
    if (index < 0 || !state || !data) return;
    mSavedGameCaption = data->GetSavedGameCaption();
    mSaveError = static_cast<std::int32_t>(state->LoadGame(static_cast<std::uint32_t>(index)));
    if (mSaveError != 0) {
        RefuseLoad(mSaveError, "the store refused it");
        return;
    }
    VokSaveGameHeader header;
    if (!state->GetPreloadedSaveGameHeader(header) || header.mSaveType != kSavedGameType_Campaign) {
        mSaveError = kLoadDamaged;
        RefuseLoad(mSaveError, "its header does not read");
        return;
    }
    const KQXSavedGame* save = data->GetSavedGame(static_cast<std::uint32_t>(index));
    const KQUnicodeString name = save ? save->GetNameCopy() : KQUnicodeString();
    KQSendMessage(kMsgID_SetDefaultSaveLocation, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<int>(kSavedGameType_Campaign));
        out->AddPayload(name.CStr());
        out->AddPayload(0);
    });
    if (header.mSavedInMission != 0) {
        screens::OpenDialog(*this, "DIALOG_1_2_ALT", kResumeText, screens::DialogButton::Left, kResumeLeft, kResumeRight);
        mPendingQuestion = Question::ResumeChoice;
        return;
    }
    ContinueNextMission();
}

// Reads the header again from the data that ContinueShownSave preloaded, since the dialog answer
// arrives in a later message. The load is marked pending and the preloaded data is left in place
// here, whereas ContinueNextMission clears that mark and frees the data.
void SPNewCampaign::ResumeSavedMission() {
    VokStateMgr* state = State();
    IVokDataMgr* data = Data();
    KQASSERT_TEXT(state && state->GetPreloadedSaveGameData(), "IVokStateMgr::Get()->GetPreloadedSaveGameData()");
    VokSaveGameHeader header;
    if (!state || !data || !state->GetPreloadedSaveGameHeader(header)) return;
    data->SetInCampaignMode(true);
    data->StartNewCampaign(u"", static_cast<std::int32_t>(header.mDifficulty));
    if (!state->PreloadCampaignState()) {
        RefuseLoad(kLoadDamaged, "its campaign state does not read");
        return;
    }
    const KQString mission(header.mMissionFileName);
    KQSendMessage(kMsgID_MissionLocked, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(mission);
        out->AddPayload(false);
        out->AddPayload("");
    });
    SetDifficulty(static_cast<std::int32_t>(header.mDifficulty));
    state->SetLoadGamePending(true);
    state->PushGameState();
    state->StartMission();
}

void SPNewCampaign::ContinueNextMission() {
    VokStateMgr* state = State();
    IVokDataMgr* data = Data();
    KQASSERT_TEXT(state && state->GetPreloadedSaveGameData(), "IVokStateMgr::Get()->GetPreloadedSaveGameData()");
    VokSaveGameHeader header;
    if (!state || !data || !state->GetPreloadedSaveGameHeader(header)) return;
    state->SetLoadGamePending(false);
    data->SetInCampaignMode(true);
    data->StartNewCampaign(u"", static_cast<std::int32_t>(header.mDifficulty));
    CampaignStateFile* campaign = data->GetCurrentCampaignState();
    if (!campaign || !state->PreloadCampaignState()) {
        RefuseLoad(kLoadDamaged, "its campaign state does not read");
        return;
    }
    SetDifficulty(campaign->GetDifficulty());
    // Missions count from 0, the number StartNewCampaign sets first. If mission 2 was the last one
    // completed, next is 3; when the campaign has no file for that index the name comes back empty
    // and the save is refused.
    const std::int32_t next = campaign->GetLastMissionCompleted() + 1;
    const KQString file = MissionFileName(next);
    if (file.IsEmpty()) {
        RefuseLoad(kLoadDamaged, "its next mission is outside the campaign");
        return;
    }
    campaign->SetCurrentMissionNumber(next);
    LockMission(file);
    state->FreePreloadedSaveGameData();
    CloseSelf();
    state->StartMission();
}

// Deleting an entry can shift the indices behind it, so the whole list is rebuilt instead of
// removing one row. When the last campaign save is gone, the screen moves on to name entry.
void SPNewCampaign::DeleteShownSave() {
    const std::int32_t index = ShownSaveIndex();
    if (IVokDataMgr* data = Data(); data && index >= 0) data->DeleteSavedGameEntry(static_cast<std::uint32_t>(index));
    BuildSavedList();
    if (GetNumSaves() > 0) {
        if (mInfoList) mInfoList->Refresh();
    } else {
        SetMode(kModeEnterName);
    }
}

void SPNewCampaign::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    // An answer acts on the question on screen and ends it, whatever it was.
    const Question question = mPendingQuestion;
    const bool overwrite = mConfirmOverwrite;
    const bool answer = name == "YES" || name == "NO" || name == "DLG_BTN_LEFT" || name == "DLG_BTN_RIGHT";
    // The question is cleared before the branches run, and they use the copies taken above. A
    // "YES" to overwriting may lead StartNewCampaign to ask about starting without a save, and
    // clearing afterwards would lose that new question.
    if (answer) {
        mPendingQuestion = Question::None;
        mConfirmOverwrite = false;
    }
    if (name == "TEXT_ENTER") {
        if (mTextEnter) mCampaignName = mTextEnter->GetText();
        mAcceptedName = mCampaignName;
        SetMode(kModeDifficulty);
    } else if (name == "NO") {
        if (question == Question::StartWithoutSave) {
            IVokDataMgr* data = Data();
            const std::uint32_t device = data ? data->GetStorageDevice() : 0;
            const auto blocks = static_cast<std::uint32_t>(mBlocksNeeded);
            KQSendMessage(kMsgID_RebootToDashboard, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                out->AddPayloadULong(kDashboardFreeSpace);
                out->AddPayloadULong(device);
                out->AddPayloadULong(blocks);
            });
        } else {
            VokSceneContainer::ProcessMessage(msg);
        }
    } else if (name == "YES") {
        if (question == Question::DeleteSave) {
            DeleteShownSave();
        } else if (question == Question::StartWithoutSave) {
            CloseSelf();
            if (VokStateMgr* state = State()) state->StartMission();
        } else if (overwrite) {
            StartNewCampaign();
        }
    } else if (name == "DLG_BTN_LEFT") {
        if (question == Question::ResumeChoice) ResumeSavedMission();
    } else if (name == "DLG_BTN_RIGHT") {
        if (question == Question::ResumeChoice) ContinueNextMission();
    } else if (name == "INFO_LIST") {
        if (IsGameSaveSpaceShort()) {
            AskStorageQuestion();
            return;
        }
        // The controller that picked the save becomes the sole active player. A sender number
        // outside the range leaves the active players as they were, and the save is still loaded.
        if (VokStateMgr* state = State()) {
            const std::uint32_t controller = msg->GetSenderPlayerNdx();
            if (controller < kMaxControllers) {
                state->DeactivateAllPlayers();
                state->ActivatePlayer(controller);
                state->ActivateControllersOfActivePlayers();
            }
        }
        ContinueShownSave();
    } else if (screens::StartsWith(name, "DIFF_BTN")) {
        const auto* button = msg->GetPayloadCount() > 0 ? dynamic_cast<const KQComponent*>(msg->GetPayload(0)) : nullptr;
        const std::uint32_t value = button ? button->GetValue() : 0;
        KQASSERT_TEXT(value <= 2, "mSelectedDifficulty <= 2");
        // The campaign state takes normal and hard only.
        mSelectedDifficulty = value == 1 ? 1 : 0;
        if (CampaignSaveExists(mCampaignName)) {
            screens::OpenDialog(*this, "DIALOG_YESNO", kOverwriteText, screens::DialogButton::No);
            mConfirmOverwrite = true;
        } else {
            StartNewCampaign();
        }
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}

// On the saved list this asks first and leaves the removal to the "YES" branch of ProcessMessage.
// The page is checked against the name array, so a page past the end gives an empty name in the
// question.
void SPNewCampaign::OnDelete() {
    if (mMode == kModeSaved && GetNumSaves() > 0 && mInfoList) {
        const std::uint32_t page = mInfoList->GetPage();
        const KQUnicodeString shown =
            page < mInfoList->RightTexts1().Size() ? mInfoList->RightTexts1()[static_cast<std::uint16_t>(page)] : KQUnicodeString();
        screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(kDeleteText, shown.CStr()), screens::DialogButton::No);
        mPendingQuestion = Question::DeleteSave;
    } else if (mMode == kModeEnterName && mTextEnter) {
        // The entry keeps its "C_": it never drops below its prefix.
        mTextEnter->DeleteLast();
    }
}

void SPNewCampaign::OnXButton() {
    if (mMode != kModeSaved) return;
    SetDefaultName();
    SetMode(kModeEnterName);
}

// Steps back one mode at a time: difficulty to name entry, and name entry to the saved list. From
// the saved list, or from name entry when there are no saves to return to, the screen closes and
// "SINGLE_PLAYER" opens.
void SPNewCampaign::OnBack() {
    if (mMode == kModeDifficulty) {
        SetMode(kModeEnterName);
        PlaySound(kSoundBack);
        return;
    }
    mCampaignName = mAcceptedName;
    if (GetNumSaves() == 0 || mMode == kModeSaved) {
        PlaySound(kSoundLeave);
        CloseSelf();
        OpenScreen("SINGLE_PLAYER", true);
        return;
    }
    PlaySound(kSoundBack);
    SetMode(kModeSaved);
}
