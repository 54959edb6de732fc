/*
 * Saves the running game under a typed name, or lists the stored games of the current kind to load
 * or delete. Show picks the mode and default name; ProcessMessage then drives it, with mDialogMode
 * recording which question a YES or NO answers. A save runs over several updates: StartSave opens
 * a box, Update sends the request and later shows the result, and HandleSaveError may record a
 * failure in between. A load goes from LoadSave to ContinueLoad, which enters a quick mission
 * directly but leaves a campaign to HandleGameStateChanged.
 */
#include "screens/SaveLoadScreen.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/savegame/KQXSavedGame.h"
#include "data/campaign/CampaignFile.h"
#include "data/campaign/CampaignStateFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/ActionMenu.h"
#include "screens/AfterAction.h"
#include "screens/SPQuickMission.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokSaveGameHeader.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/TextInputCircle.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

constexpr std::uint32_t kBackSound = 4;
constexpr std::uint32_t kTypeSound = 11;
constexpr std::uint32_t kDashboardFreeSpace = 2;

IVokDataMgr* Data() { return IVokDataMgr::Get(); }
VokStateMgr* State() { return VokStateMgr::Get(); }
std::uint32_t NowMs() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetRealTicks() : 0; }
void SetDifficulty(std::int32_t level) {
    if (VokRulesMgr* rules = VokRulesMgr::Get()) rules->SetDifficultyLevel(level);
}
// The arrays are parallel, one entry per listed save, and KQAppend adds at the end. They have to
// be emptied together, or old rows would stay in front of the new ones and the pages would no
// longer match their values.
void ClearInfoList(VokInfoList& list) {
    list.Pictures().SetSize(0);
    list.RightTexts1().SetSize(0);
    list.RightTexts2().SetSize(0);
    list.SubTexts1().SetSize(0);
    list.SubTexts2().SetSize(0);
    list.Values().SetSize(0);
}
// Accepts 0, 1 and 2 and refuses -1 or 3. The message handlers use the kind as an index into the
// default-name arrays, so it has to be checked before it gets there.
bool IsKind(std::int32_t kind) { return kind >= 0 && kind < 3; }
KQUnicodeString LoadErrorText() {
    const KQUnicodeString argument = screens::Text(SaveLoadScreen::kLoadFailedArgument);
    return screens::Text(SaveLoadScreen::kLoadFailedText, argument.CStr());
}
// A quick-mission save's picture: its mission's; a campaign save (and any save whose mission
// is not among the lobbies) takes the default.
KQString PictureOf(const KQXSavedGame& save) {
    IVokDataMgr* data = Data();
    if (!data || save.GetType() != kSavedGameType_QuickMission) return KQString(SPQuickMission::kSavePicture);
    // The key keeps both underscores: a save named "Q_Canal_2" is looked up as "_Canal_".
    return SPQuickMission::PictureOf(data->FindMissionLobby(SPQuickMission::MissionKey(save.GetNameCopy())));
}

}  // namespace

// The handlers are registered for the life of the object, so they must go before it does;
// otherwise the message manager would still hold a processor that no longer exists.
SaveLoadScreen::~SaveLoadScreen() { SaveLoadScreen::UnregisterHandlers(); }

// Derived from the campaign mode at each call and not stored. Listing, counting, the overwrite
// check, saving and the header check in ContinueLoad share this answer, so they agree on which
// saves belong to the screen. Without a data manager it is the quick-mission kind.
std::int32_t SaveLoadScreen::CurrentKind() {
    const IVokDataMgr* data = Data();
    return data && data->InCampaignMode() ? kSavedGameType_Campaign : kSavedGameType_QuickMission;
}

void SaveLoadScreen::Initialize() {
    RegisterHandlers();
    VokSceneContainer::Initialize();
}

void SaveLoadScreen::RegisterHandlers() {
    using screens::kHandlersForLife;
    screens::RegisterHandler(this, kMsgID_SetDefaultSaveLocation, &SaveLoadScreen::HandleSetDefaultSaveLocation, kHandlersForLife);
    screens::RegisterHandler(this, kMsgID_SaveGame, &SaveLoadScreen::HandleSaveGame, kHandlersForLife);
    screens::RegisterHandler(this, kMsgID_SaveError, &SaveLoadScreen::HandleSaveError, kHandlersForLife);
    screens::RegisterHandler(this, kMsgID_GameStateChanged, &SaveLoadScreen::HandleGameStateChanged, kHandlersForLife);
}

void SaveLoadScreen::UnregisterHandlers() {
    // This list has to name the same messages as RegisterHandlers: one added there and left out
    // here trips the assertion below.
    for (std::uint16_t id : {kMsgID_SetDefaultSaveLocation, kMsgID_SaveGame, kMsgID_SaveError, kMsgID_GameStateChanged})
        screens::UnregisterHandler(this, id);
    const IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    KQASSERT_TEXT(!mgr || !mgr->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
}

// Payload 0 is the kind and payload 1 the save name. ContinueLoad sends this message itself for a
// campaign, so the next save offers the name that was loaded.
void SaveLoadScreen::HandleSetDefaultSaveLocation(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQInt) || !msg->GetPayloadChecked(1, kClassID_KQUIStr)) return;
    const std::int32_t kind = msg->GetPayloadInt(0);
    if (!IsKind(kind)) return;
    mDefaultNames[kind] = KQUnicodeString(msg->GetPayloadUIStr(1));
    // Show tests this entry against -1; any other value makes it offer mDefaultNames for the kind.
    mDefaultNameSet[kind] = 0;
}

// DoSave's own request has this layout: the name in payload 0 and the kind in payload 2. The name
// just used therefore becomes the remembered one for that kind.
void SaveLoadScreen::HandleSaveGame(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQUIStr) || !msg->GetPayloadChecked(2, kClassID_KQInt)) return;
    const std::int32_t kind = msg->GetPayloadInt(2);
    if (IsKind(kind)) mDefaultNames[kind] = KQUnicodeString(msg->GetPayloadUIStr(0));
}

void SaveLoadScreen::HandleSaveError(KQGameMessage* msg) {
    if (!IsVisible() || !msg->GetPayloadChecked(0, kClassID_KQInt)) return;
    const std::int32_t error = msg->GetPayloadInt(0);
    // A general failure is folded into the drive-full code, so ShowSaveResult answers both with
    // the cannot-save question. Other codes are kept as they come.
    mSaveError = error == static_cast<std::int32_t>(kSavedGame_Failed) ? static_cast<std::int32_t>(kSavedGame_DriveFull) : error;
}

// Second half of a campaign load. ContinueLoad asks for the shell phase and leaves this screen
// open, because the handler ignores state changes while the screen is hidden.
void SaveLoadScreen::HandleGameStateChanged(KQGameMessage* msg) {
    if (!IsVisible() || !msg->GetPayloadChecked(0, kClassID_KQULong) || !msg->GetPayloadChecked(1, kClassID_KQULong)) return;
    const std::uint8_t newPhase = IVokStateMgr::GetStatePhase(msg->GetPayloadULong(0));
    if (newPhase != kGameStatePhase_Shell) return;
    // A campaign save just restored in the shell: its next mission starts.
    IVokDataMgr* data = Data();
    VokStateMgr* state = State();
    CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
    const CampaignFile* file = data ? data->GetCampaignFile() : nullptr;
    if (!campaign || !file || !state) return;
    if (!data->AreMissionLobbiesLoaded()) data->LoadMissionLobbies();
    SetDifficulty(campaign->GetDifficulty());
    // Missions run in order, so a last completed mission of 2 gives 3 and a value of -1 gives 0.
    // The next line tests for a negative number before the cast, which would turn it into a huge
    // index.
    const std::int32_t next = campaign->GetLastMissionCompleted() + 1;
    const KQString mission = next >= 0 ? file->GetMissionFileName(static_cast<std::uint32_t>(next)) : KQString();
    // An empty name also covers a campaign with no mission left. The screen then stays open and no
    // mission is locked or started.
    if (mission.IsEmpty()) {
        KQChannelLine(0, "SaveLoadScreen: the loaded campaign's next mission is outside the campaign");
        return;
    }
    // The number is stored and the mission locked before the reset, and the start comes last, once
    // the screens are closed.
    campaign->SetCurrentMissionNumber(next);
    RequestMissionLock(mission.CStr(), nullptr, true);
    KQSendMessage(kMsgID_ResetMission, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    CloseSelf();
    CloseAllScreens();
    state->StartMission();
}

void SaveLoadScreen::Finish() {
    VokSceneContainer::Finish();
    mTextEnter = dynamic_cast<TextInputCircle*>(FindChild("TEXT_ENTER"));
    mGames = dynamic_cast<VokInfoList*>(FindChild("SL_GAMES"));
    mEditName.Clear();
}

// Each opening starts afresh: the pending question is dropped, the default name is worked out
// again and the list is rebuilt. mLoadMode is read here, so it has to be set before the screen is
// shown.
void SaveLoadScreen::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!visible) {
        if (root && state->InActionPhase()) root->SetMessageBoxesEnabled(false);
        screens::ClearTextInput();
        screens::HideLegend();
        return;
    }
    mDialogMode = kDialogNone;
    if (root) root->SetMessageBoxesEnabled(true);
    if (!state->InPostActionPhase()) {
        if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetFrontEndControls(false, kInputAllPlayers);
        if (state->InSinglePlayerMode() && root) root->PauseIfOffline();
    }
    const std::int32_t kind = CurrentKind();
    IVokDataMgr* data = Data();
    const CampaignStateFile* campaign = data && data->InCampaignMode() ? data->GetCurrentCampaignState() : nullptr;
    // The name comes from the first source that has one: the remembered default for this kind,
    // then the name held by the current campaign, then "Q_" followed by the standard text.
    if (mDefaultNameSet[kind] != -1) {
        mSaveName = mDefaultNames[kind];
    } else if (campaign) {
        mSaveName = campaign->GetSaveName();
    } else {
        mSaveName.Set("Q_");
        mSaveName.Append(screens::Text(kDefaultSaveName).CStr());
    }
    // Reset leaves the mode at none, so the real mode has to be set after it and before ShowMode.
    Reset();
    mMode = mLoadMode ? kModeLoad : kModeSave;
    ShowMode();
}

// Hides both pages and leaves no mode active. In that state a selection from TEXT_ENTER or
// SL_GAMES is ignored, which keeps a second choice from being taken while a load is under way.
void SaveLoadScreen::Reset() {
    screens::ClearTextInput();
    if (mTextEnter) mTextEnter->Show(false);
    if (mGames) mGames->Show(false);
    mMode = kModeNone;
    SetButtonLegend();
}

// Sets up the page for mMode, which the caller must have set. The legend is refreshed last because
// it depends on the list's focus and on the number of rows built here.
void SaveLoadScreen::ShowMode() {
    if (mTextEnter) mTextEnter->Show(false);
    screens::ClearTextInput();
    if (mMode == kModeSave) {
        SetTitleTextID(kSaveTitle);
        mEditName = mSaveName;
        if (mTextEnter) {
            // The kind's prefix stays: a save of another kind cannot be made here.
            mTextEnter->SetText(mEditName, kPrefixLength);
            screens::FocusTextEntry(*this, mTextEnter);
            mTextEnter->Show(true);
        }
    } else if (mMode == kModeLoad) {
        SetTitleTextID(kLoadTitle);
        BuildList();
        if (mGames) {
            SetCurrentComponentAll(mGames);
            mGames->Show(true);
        }
    }
    SetButtonLegend();
}

// Rebuilds the list from a fresh read of the store and returns to the first page. It must run
// again after a deletion, since the stored values are positions in the data manager's list.
void SaveLoadScreen::BuildList() {
    if (!mGames) return;
    ClearInfoList(*mGames);
    IVokDataMgr* data = Data();
    if (data) {
        data->RefreshSavedGames();
        const std::int32_t kind = CurrentKind();
        const KQUnicodeString caption = data->GetSavedGameCaption();
        for (std::uint32_t i = 0; i < data->GetNumSavedGames(); ++i) {
            const KQXSavedGame* save = data->GetSavedGame(i);
            KQASSERT_TEXT(save, "save");
            if (!save || save->GetType() != kind) continue;
            KQAppend(mGames->Pictures(), PictureOf(*save));
            KQAppend(mGames->RightTexts1(), save->GetNameCopy());
            // A damaged save is listed with its load error, to be deleted.
            KQAppend(mGames->RightTexts2(), save->IsDamaged() ? LoadErrorText() : caption);
            // The row keeps the save's position in the full list, not its position among the rows.
            // With saves of kinds campaign, quick, campaign, the campaign list holds 0 and 2, so
            // its second page means save 2.
            KQAppend(mGames->Values(), i);
        }
    }
    mGames->SetPage(0);
    mGames->Refresh();
}

std::uint32_t SaveLoadScreen::GetListedCount() const { return mGames ? mGames->Values().Size() : 0; }

// Counts the saves of the current kind straight from the data manager, whether or not the list
// widget exists. Pass false when the store has just been refreshed.
std::uint32_t SaveLoadScreen::CountSaves(bool refresh) const {
    IVokDataMgr* data = Data();
    if (!data) return 0;
    if (refresh) data->RefreshSavedGames();
    const std::int32_t kind = CurrentKind();
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < data->GetNumSavedGames(); ++i) {
        const KQXSavedGame* save = data->GetSavedGame(i);
        if (save && save->GetType() == kind) ++count;
    }
    return count;
}

// Translates the shown page into an index for the data manager. An empty list has page 0 and size
// 0, so it gives -1, which callers must test before using the index.
std::int32_t SaveLoadScreen::SelectedSave() const {
    if (!mGames) return -1;
    const std::uint32_t page = mGames->GetPage();
    if (page >= mGames->Values().Size()) return -1;
    return static_cast<std::int32_t>(mGames->Values()[static_cast<std::uint16_t>(page)]);
}

bool SaveLoadScreen::IsSelectedDamaged() const {
    IVokDataMgr* data = Data();
    const std::int32_t index = SelectedSave();
    const KQXSavedGame* save = data && index >= 0 ? data->GetSavedGame(static_cast<std::uint32_t>(index)) : nullptr;
    return save && save->IsDamaged();
}

// The Y entry is offered in save mode, where it deletes a character, and in load mode only when
// the list has the focus and at least one row. OnDelete tests the same conditions before it acts.
void SaveLoadScreen::SetButtonLegend() {
    bool y = mMode == kModeSave;
    if (mMode == kModeLoad) y = mGames && mGames->HasFocus(0) && GetListedCount() > 0;
    mYShown = y;
    screens::ShowLegend(true, true, y, false, false);
}

void SaveLoadScreen::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() == kMsgID_UIMessage) {
        if (KQComponent* current = GetCurrentComponent(0)) current->ProcessMessage(msg);
        // The sound follows a UI message whose first payload is the integer 1, and only while a
        // name is being typed.
        if (mMode == kModeSave && msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) == 1)
            if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->PlayUISound(kTypeSound);
        return;
    }
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (name == "YES") {
        // The question is taken and cleared before it is acted on, so a later YES cannot repeat a
        // deletion, load or save that was already answered.
        const std::int32_t question = mDialogMode;
        mDialogMode = kDialogNone;
        if (question == kDialogDelete) {
            const std::int32_t index = SelectedSave();
            if (IVokDataMgr* data = Data(); data && index >= 0) data->DeleteSavedGameEntry(static_cast<std::uint32_t>(index));
            BuildList();
            // BuildList has just refreshed the store, so the count does not read it again.
            // Deleting the last save of this kind leaves the screen.
            if (CountSaves(false) < 1) {
                OnBack();
                return;
            }
        } else if (question == kDialogLoad) {
            const std::int32_t index = SelectedSave();
            Reset();
            LoadSave(index);
        } else if (question == kDialogOverwrite) {
            StartSave();
        }
        SetButtonLegend();
    } else if (name == "NO") {
        // After a save that found no room, NO leaves for the dashboard's free-space page. For the
        // other questions it just drops the question.
        if (mDialogMode == kDialogNoRoom) {
            IVokDataMgr* data = Data();
            // The device passes through a signed byte and is widened with its sign: 2 stays 2,
            // while 0xFF becomes -1 and goes out as 0xFFFFFFFF.
            const auto device = static_cast<std::uint32_t>(static_cast<std::int32_t>(
                static_cast<std::int8_t>(data ? data->GetStorageDevice() : 0)));
            const std::uint32_t blocks = data ? data->GetSaveBlocksNeeded(false) : 0;
            const bool noRoom = mSaveError == kSavedGame_NotEnoughSpace;
            KQSendMessage(kMsgID_RebootToDashboard, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                out->AddPayloadULong(kDashboardFreeSpace);
                out->AddPayloadULong(device);
                // The block count is added only when the space was too small; after a drive-full
                // error the message carries two payloads.
                if (noRoom) out->AddPayloadULong(blocks);
            });
        }
        mDialogMode = kDialogNone;
    } else if (name == "TEXT_ENTER") {
        if (!mTextEnter || mMode != kModeSave) return;
        mEditName = mTextEnter->GetText();
        mSaveName = mEditName;
        CheckOverwrite();
    } else if (name == "SL_GAMES") {
        if (mMode != kModeLoad || GetListedCount() == 0) return;
        // A damaged save is refused before the question is asked, so the store is not told to load
        // it. It can still be deleted from the list.
        if (IsSelectedDamaged()) {
            RefuseLoad("it is damaged");
            return;
        }
        screens::OpenDialog(*this, "DIALOG_YESNO", kLoadQuestionText, screens::DialogButton::Yes);
        mDialogMode = kDialogLoad;
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}

// One button with two uses: in load mode it asks about deleting the shown save, with No
// preselected; in save mode it removes the last typed character. The deletion itself waits for YES
// in ProcessMessage.
void SaveLoadScreen::OnDelete() {
    if (mMode == kModeLoad) {
        if (mGames && GetListedCount() > 0 && mGames->HasFocus(0)) {
            const std::uint32_t page = mGames->GetPage();
            const KQUnicodeString shown = page < mGames->RightTexts1().Size()
                                              ? mGames->RightTexts1()[static_cast<std::uint16_t>(page)]
                                              : KQUnicodeString();
            screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(kDeleteText, shown.CStr()), screens::DialogButton::No);
            mDialogMode = kDialogDelete;
        }
    } else if (mMode == kModeSave && mTextEnter) {
        mTextEnter->DeleteLast();
    }
    SetButtonLegend();
}

// The owner's name is read before CloseSelf and its screen opened after it, so the screen that led
// here comes back. Without an owner the screen just closes.
void SaveLoadScreen::OnBack() {
    Reset();
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->PlayUISound(kBackSound);
    const KQComponent* owner = GetOwner();
    const KQString ownerName = owner ? owner->GetName() : KQString();
    CloseSelf();
    if (!ownerName.IsEmpty()) OpenScreen(ownerName.CStr(), true);
}

// Only a save of the same kind with exactly the same name counts as a clash. The list is searched
// as the data manager holds it, without a refresh, and with no clash the save starts at once.
void SaveLoadScreen::CheckOverwrite() {
    IVokDataMgr* data = Data();
    const std::int32_t kind = CurrentKind();
    bool exists = false;
    for (std::uint32_t i = 0; data && i < data->GetNumSavedGames() && !exists; ++i) {
        const KQXSavedGame* save = data->GetSavedGame(i);
        exists = save && save->GetType() == kind && mSaveName == KQUnicodeString(save->GetName());
    }
    if (exists) {
        screens::OpenDialog(*this, "DIALOG_YESNO", kOverwriteText, screens::DialogButton::No);
        mDialogMode = kDialogOverwrite;
        return;
    }
    StartSave();
}

// StartSave turns this on and Update turns it off after DoSave. The two calls must stay paired, or
// the input would remain ignored.
void SaveLoadScreen::SendIgnoreInput(bool on) {
    KQSendMessage(kMsgID_IgnoreInput, KQMessageRoute::MasterPostScope0(kSystemChannel_Sim),
                  [on](KQGameMessage* out) { out->AddPayload(on); });
}

void SaveLoadScreen::StartSave() {
    SendIgnoreInput(true);
    // A countdown of 1 lets one update pass before the save: the first takes it to 0, the second
    // to -1, and that one calls DoSave. The box is therefore open for a whole update before the
    // request goes out.
    mSaveCountdown = 1;
    mDialogMode = kDialogNone;
    // Cleared before the request, because ShowSaveResult reads a remaining 0 as success and an old
    // error would be reported again.
    mSaveError = 0;
    VokDialog* dialog = screens::FindDialog(*this, "DIALOG_INFO_NO_OK");
    KQASSERT_TEXT(dialog, "dialog");
    mSaveBoxDeadline = NowMs() + kSaveBoxMs;
    mSaveBoxUp = true;
    if (dialog) screens::OpenDialog(*this, "DIALOG_INFO_NO_OK", kSavingText, screens::DialogButton::No);
}

// Sends the request and returns no result. A failure arrives as a separate message in
// HandleSaveError, and the same request also reaches HandleSaveGame, which remembers the name.
void SaveLoadScreen::DoSave() {
    KQString narrow;
    narrow.Set(mSaveName.CStr());
    KQChannelLine(0, "save to game name ", narrow.CStr(), " here.");
    const std::int32_t kind = CurrentKind();
    KQSendMessage(kMsgID_SaveGame, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayload(mSaveName.CStr());
        out->AddPayload(true);
        out->AddPayload(static_cast<int>(kind));
    });
}

void SaveLoadScreen::Update() {
    // Runs even while the screen is hidden, so a save once started is still sent and input is
    // handed back. At -1 the countdown rests and this block is skipped.
    if (mSaveCountdown >= 0) {
        --mSaveCountdown;
        if (mSaveCountdown < 0) {
            DoSave();
            SendIgnoreInput(false);
        }
    }
    // The box stays its full time; an error that never came is a save that worked.
    if (mSaveBoxUp && mSaveCountdown < 0 && AfterAction::DeadlinePassed(mSaveBoxDeadline, NowMs())) {
        // Getting here needs both the deadline and a finished countdown, so the result is not
        // shown before the request was sent, however late the updates come. Clearing the flag
        // makes it show once.
        mSaveBoxUp = false;
        ShowSaveResult();
    }
    if (IsVisible()) VokSceneContainer::Update();
}

// Ends a save according to mSaveError: the two space errors ask a question whose NO leads to the
// dashboard, any other error shows a notice, and 0 goes back to the owner's screen.
void SaveLoadScreen::ShowSaveResult() {
    CloseScreen("DIALOG_INFO_NO_OK");
    if (mSaveError == kSavedGame_NotEnoughSpace || mSaveError == kSavedGame_DriveFull) {
        KQUnicodeString text;
        if (mSaveError == kSavedGame_NotEnoughSpace) {
            IVokDataMgr* data = Data();
            const std::int32_t needed = data ? static_cast<std::int32_t>(data->GetSaveBlocksNeeded(false)) : 0;
            const std::int32_t free = data ? static_cast<std::int32_t>(data->GetFreeBlocks()) : 0;
            // The text names the blocks still missing, not the total: 10 needed with 4 free gives
            // 6. If more are free than needed, the difference is held at 0 so that no negative
            // number is shown.
            const KQUnicodeString shortfall = KQUnicodeString::FromInt(needed > free ? needed - free : 0);
            text = screens::Text(kNoSpaceText, shortfall.CStr());
        } else {
            text = screens::Text(kCannotSaveText);
        }
        screens::OpenDialog(*this, "DIALOG_YESNO", text, screens::DialogButton::No);
        mDialogMode = kDialogNoRoom;
    } else if (mSaveError != 0) {
        screens::OpenDialog(*this, "DIALOG_INFO", kSaveFailedText, screens::DialogButton::Ok);
        mDialogMode = kDialogSaveError;
    } else {
        OnBack();
    }
}

// Common end of a failed load. The reason goes to the log while the player sees one general text,
// and the preloaded data is released so that the failed attempt leaves none behind.
void SaveLoadScreen::RefuseLoad(const char* why) {
    KQChannelLine(0, "SaveLoadScreen: the saved game cannot be loaded: ", why);
    screens::OpenDialog(*this, "DIALOG_INFO", LoadErrorText(), screens::DialogButton::Ok);
    if (VokStateMgr* state = State()) state->FreePreloadedSaveGameData();
}

// The index is the data manager's, as SelectedSave returns it, and is kept in mLoadIndex for
// ContinueLoad to find the name. A negative index, meaning no row was selected, ends here without
// a message.
void SaveLoadScreen::LoadSave(std::int32_t index) {
    mLoadIndex = index;
    VokStateMgr* state = State();
    if (index < 0 || !state) return;
    // Zero means the save was preloaded; its header can be read only after this call.
    const std::uint32_t error = state->LoadGame(static_cast<std::uint32_t>(index));
    if (error != 0) {
        RefuseLoad("the store refused it");
        return;
    }
    ContinueLoad();
}

// Takes the preloaded save into the game. The header decides between two paths: a campaign
// restores its state and returns to the shell phase, while a quick mission closes the screens and
// goes through the loading screen into action.
void SaveLoadScreen::ContinueLoad() {
    VokStateMgr* state = State();
    IVokDataMgr* data = Data();
    VokSaveGameHeader header;
    // The header must read and name the kind listed: anything else is a damaged save.
    if (!state || !data || !state->GetPreloadedSaveGameHeader(header) || header.mSaveType != CurrentKind()) {
        RefuseLoad("its header does not read");
        return;
    }
    const KQXSavedGame* save = data->GetSavedGame(static_cast<std::uint32_t>(mLoadIndex));
    const KQUnicodeString name = save ? save->GetNameCopy() : KQUnicodeString();
    if (header.mSaveType == kSavedGameType_Campaign) {
        KQASSERT_TEXT(data->InCampaignMode(), "IVokDataMgr::Get()->InCampaignMode()");
        state->SetLoadGamePending(false);
        // Registers the loaded name as the default for campaign saves;
        // HandleSetDefaultSaveLocation in this class receives the kind and the name.
        KQSendMessage(kMsgID_SetDefaultSaveLocation, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<int>(kSavedGameType_Campaign));
            out->AddPayload(name.CStr());
            out->AddPayload(0);
        });
        // The campaign is started with the save's name and difficulty first, and the saved state
        // is preloaded after it. If that fails, RefuseLoad releases the data and the shell phase
        // is not requested.
        data->StartNewCampaign(name.CStr(), static_cast<std::int32_t>(header.mDifficulty));
        if (!state->PreloadCampaignState()) {
            RefuseLoad("its campaign state does not read");
            return;
        }
        state->FreePreloadedSaveGameData();
        // The screen is not closed on this path. HandleGameStateChanged needs it visible to start
        // the next mission when the shell phase is announced.
        KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
            out->AddPayloadULong(IVokStateMgr::ChangeGameStatePhase(state->GetGameState(), kGameStatePhase_Shell));
        });
        state->SyncState(kSystemChannel_Sim, true, false, false, false);
        return;
    }
    // A quick-mission save: through the loading screen into the saved moment.
    const VokRootContainer* root = VokRootContainer::Get();
    if (auto* menu = root ? dynamic_cast<ActionMenu*>(root->FindChild("ACTION_MENU")) : nullptr) menu->SetOpeningScreen(false);
    CloseSelf();
    CloseAllScreens();
    const KQString mission(header.mMissionFileName);
    const KQString gameType(header.mGameTypeName);
    // The mission is locked by file name. The flag in the middle tells whether a game type
    // follows, so an empty type name goes out with false.
    KQSendMessage(kMsgID_MissionLocked, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(mission);
        out->AddPayload(!gameType.IsEmpty());
        out->AddPayload(gameType);
    });
    // Set from the header before the mission is reset, so the reset already runs under the saved
    // difficulty.
    SetDifficulty(static_cast<std::int32_t>(header.mDifficulty));
    KQSendMessage(kMsgID_ResetMission, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    OpenScreen("LOADING", true);
    // Read once, before the first change: both requests below are built from this same word and
    // differ only in the phase put into it.
    const std::uint32_t word = state->GetGameState();
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayloadULong(IVokStateMgr::ChangeGameStatePhase(word, kGameStatePhase_PreAction));
    });
    // The load request has its place between the two phase changes: the game enters the pre-action
    // phase, is told to load, and only then moves on to the action phase.
    KQSendMessage(kMsgID_LoadGame, KQMessageRoute::SendLocal());
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayloadULong(IVokStateMgr::ChangeGameStatePhase(word, kGameStatePhase_Action));
    });
}
