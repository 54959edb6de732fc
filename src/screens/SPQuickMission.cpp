/*
 * Runs the quick-mission screen: a saved game is continued, or a new mission is picked by game
 * type, map and difficulty. Show opens on the saves if there are some and on the game types
 * otherwise; SetMode then switches widgets, and ProcessMessage turns selections and dialog answers
 * into the next step. Game types and difficulties share one barrel list, so its contents are
 * rebuilt whenever either mode is entered. The rows of the game-type and map lists are matched by
 * position with mGameTypeIds and mMissionIds, which must be filled in the same order. Both
 * StartNewMission and LoadShownSave announce the mission and set the difficulty before
 * StartMission.
 */
#include "screens/SPQuickMission.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/savegame/KQXSavedGame.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontMgr.h"
#include "screens/SPNewCampaign.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokSaveGameHeader.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/BarrelList.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

constexpr std::uint32_t kSoundLeave = 4;
constexpr std::uint32_t kSoundBack = 5;
constexpr std::uint32_t kDashboardFreeSpace = 2;
// The first "_" of a save's name is looked for among its first characters only.
constexpr std::uint16_t kKeySearchLength = 123;
// IsTestMission looks for these in a mission's file name, shown name and map name; one hit in one
// of them is enough.
constexpr const char* kTestMarks[] = {"empty", "Empty", "EMPTY"};

IVokDataMgr* Data() { return IVokDataMgr::Get(); }
VokStateMgr* State() { return VokStateMgr::Get(); }
void PlaySound(std::uint32_t sound) {
    if (IVokSoundMgr* s = IVokSoundMgr::Get()) s->PlayUISound(sound);
}
void SetDifficulty(std::int32_t level) {
    if (VokRulesMgr* rules = VokRulesMgr::Get()) rules->SetDifficultyLevel(level);
}
bool HasTestMark(const KQString& text) {
    for (const char* mark : kTestMarks)
        if (text.Contains(KQString(mark))) return true;
    return false;
}
// Empties all six arrays together, so that no row keeps a text or value from an earlier build.
void ClearInfoList(VokInfoList& list) {
    list.Pictures().SetSize(0);
    list.RightTexts1().SetSize(0);
    list.RightTexts2().SetSize(0);
    list.SubTexts1().SetSize(0);
    list.SubTexts2().SetSize(0);
    list.Values().SetSize(0);
}
}  // namespace

// The three lists are searched for inside "SIDE_BOX" and not in the screen itself. If that box is
// absent or is no container, the lists are left unassigned.
void SPQuickMission::Finish() {
    VokSceneContainer::Finish();
    mSideBox = FindChild("SIDE_BOX");
    auto* side = dynamic_cast<KQContainer*>(mSideBox);
    if (!side) return;
    mMapList = dynamic_cast<VokInfoList*>(side->FindChild("MAP_LIST"));
    mList = dynamic_cast<BarrelList*>(side->FindChild("LIST"));
    mSaveList = dynamic_cast<VokInfoList*>(side->FindChild("SAVE_LIST"));
}

// The shown name is wide text, so it is converted to a KQString before the marks are searched for.
// BuildMaps uses the result both ways: to hide test missions from the normal entries and to list
// nothing else under the extra one.
bool SPQuickMission::IsTestMission(const MissionFile& mission) {
    KQString shown;
    shown.Set(screens::MissionUIName(&mission).CStr());
    return HasTestMark(mission.GetFileName()) || HasTestMark(shown) || HasTestMark(mission.GetMapName());
}

// Cuts out the part between the first two underscores, keeping both of them. In "Q_S01_Bob" they
// stand at 1 and 5, so five characters from position 1 remain: "_S01_". A name with fewer than two
// underscores gives an empty key. The search limit applies to the first underscore; the second may
// stand anywhere after it.
KQString SPQuickMission::MissionKey(const KQUnicodeString& saveName) {
    const char16_t* c = saveName.CStr();
    const std::uint16_t n = saveName.Length();
    std::uint16_t first = 0;
    while (first < n && first < kKeySearchLength && c[first] != u'_') ++first;
    if (first >= n || first >= kKeySearchLength) return KQString();
    std::uint16_t second = static_cast<std::uint16_t>(first + 1);
    while (second < n && c[second] != u'_') ++second;
    if (second >= n) return KQString();
    KQUnicodeString part(c + first);
    part.Truncate(static_cast<std::uint16_t>(second - first + 1));
    KQString key;
    key.Set(part.CStr());
    return key;
}

// Accepts null, so BuildSavedList can pass on the result of a mission lookup unchecked. A null
// mission and one without map shots both get the default picture.
KQString SPQuickMission::PictureOf(const MissionFile* mission) {
    if (mission && !mission->GetMapShots().IsEmpty()) return mission->GetMapShots();
    return KQString(kSavePicture);
}

std::uint32_t SPQuickMission::GetNumSaves() const { return mSaveList ? mSaveList->Pictures().Size() : 0; }

// Translates the page into an index of the data manager's list, with -1 for no list or a page past
// its end.
std::int32_t SPQuickMission::ShownSaveIndex() const {
    if (!mSaveList) return -1;
    const std::uint32_t page = mSaveList->GetPage();
    if (page >= mSaveList->Values().Size()) return -1;
    return static_cast<std::int32_t>(mSaveList->Values()[static_cast<std::uint16_t>(page)]);
}

// Only quick-mission saves become rows, so a row number differs from the index in the saved-game
// list, and Values records the latter. The picture is found through the mission key inside the
// save's name; the name itself is shown whole.
void SPQuickMission::BuildSavedList() {
    if (!mSaveList) return;
    ClearInfoList(*mSaveList);
    IVokDataMgr* data = Data();
    if (!data) return;
    data->RefreshSavedGames();
    const KQFontMgr* fonts = KQFontMgr::Get();
    const KQFont* font = fonts && fonts->GetFontCount() > 0 ? fonts->GetFont(0) : nullptr;
    const KQUnicodeString caption = SPNewCampaign::FitTextToWidth(data->GetSavedGameCaption(), kCaptionWidth, font);
    for (std::uint32_t i = 0; i < data->GetNumSavedGames(); ++i) {
        const KQXSavedGame* save = data->GetSavedGame(i);
        KQASSERT_TEXT(save, "save");
        if (!save || save->GetType() != kSavedGameType_QuickMission) continue;
        const KQUnicodeString name = save->GetNameCopy();
        KQAppend(mSaveList->Pictures(), PictureOf(data->FindMissionLobby(MissionKey(name))));
        KQAppend(mSaveList->RightTexts1(), name);
        KQAppend(mSaveList->RightTexts2(), caption);
        KQAppend(mSaveList->Values(), i);
    }
}

// Each list of the single-player lobby adds one id and one label, so a position in the barrel list
// is also a position in mGameTypeIds. On the first visit the mission list is preselected, and
// later the earlier choice is kept while it is still in range.
void SPQuickMission::BuildGameTypes() {
    IVokDataMgr* data = Data();
    mGameTypeIds.SetSize(0);
    KQArray<std::uint16_t> lists;
    if (data && data->GetNumGameTypes() > 0) data->GetGameTypesOfLobby(kLobbySinglePlayer, lists);
    KQArray16<KQUnicodeString> labels;
    for (std::uint32_t i = 0; i < lists.Size(); ++i) {
        const std::uint16_t list = lists[i];
        const auto entry = static_cast<std::uint16_t>(mGameTypeIds.Size());
        // A failed append stops the loop before a label is added, which keeps ids and labels the
        // same length.
        if (KQAppend(mGameTypeIds, list) < 0) break;
        if (data->IsSinglePlayerVehicleList(list)) {
            KQAppend(labels, screens::Text(kVehicleTypeText));
        } else if (data->IsSinglePlayerMissionList(list)) {
            KQAppend(labels, screens::Text(kMissionTypeText));
            mSPMissionTypeEntry = entry;
            if (mSelectedGameType == kNullEntry) mSelectedGameType = entry;
        } else {
            const GameTypeFile* type = data->GetGameType(list);
            KQAppend(labels, type ? type->GetDisplayName() : KQUnicodeString());
        }
    }
    // This last label gets no id, so its position equals mGameTypeIds.Size(): with three lists
    // they take entries 0 to 2 and this one is 3. BuildMaps recognises it by exactly that, so no
    // label may be added after it without an id.
    KQUnicodeString devOnly;
    devOnly.Set(kDevOnlyText);
    KQAppend(labels, devOnly);
    if (mSelectedGameType == kNullEntry || mSelectedGameType >= labels.Size()) mSelectedGameType = 0;
    if (!mList) return;
    mList->SetItemTexts(labels);
    for (std::uint16_t i = 0; i < labels.Size(); ++i) mList->SetItemEnabled(i, true);
    // The choice is read from the list through GetNextIndex in this mode, so the item itself is
    // not needed in the message. BuildDifficulty turns reporting on again.
    mList->SetReportItem(false);
    mList->SelectItem(mSelectedGameType);
}

// Collects the missions of the chosen entry into mMissionIds and the matching rows of the map
// list. The entry without an id borrows the mission list and keeps only its test missions; the
// other entries leave those out. Missions that require unlocking are skipped in both cases.
void SPQuickMission::BuildMaps() {
    if (mMapList) ClearInfoList(*mMapList);
    mMissionIds.SetSize(0);
    IVokDataMgr* data = Data();
    std::uint16_t entry = mSelectedGameType;
    bool devOnly = false;
    if (entry >= mGameTypeIds.Size()) {
        entry = mSPMissionTypeEntry;
        devOnly = true;
    }
    KQArray<std::uint16_t> missions;
    // The test missions are gathered from the mission list only; without one there are none.
    const bool listed = data && entry < mGameTypeIds.Size() && (!devOnly || data->IsSinglePlayerMissionList(mGameTypeIds[entry]));
    // Without a data manager or a valid entry the array stays empty, so the loop below never
    // reaches data.
    if (listed) data->GetMissionIndices(mGameTypeIds[entry], missions);
    for (std::uint32_t i = 0; i < missions.Size(); ++i) {
        const MissionFile* mission = data->GetMissionLobby(missions[i]);
        if (!mission || mission->GetRequiresUnlocking()) continue;
        // Keeps a mission when both flags agree: a test mission under the extra entry, or an
        // ordinary one under a normal entry.
        if (IsTestMission(*mission) != devOnly) continue;
        if (KQAppend(mMissionIds, missions[i]) < 0) break;
        if (!mMapList) continue;
        KQAppend(mMapList->Pictures(), PictureOf(mission));
        KQAppend(mMapList->SubTexts1(), screens::MissionUIName(mission));
    }
    const auto count = static_cast<std::int32_t>(mMissionIds.Size());
    // A map chosen under a longer list may lie past the end of this one. Map 7 with five missions
    // becomes 4, and an empty list gives 0.
    if (mSelectedMap >= count) mSelectedMap = count > 0 ? count - 1 : 0;
}

// The order of the labels matters, as entry 0 is normal and entry 1 is hard, matching
// mSelectedDifficulty when the earlier choice is selected again.
void SPQuickMission::BuildDifficulty() {
    if (!mList) return;
    KQArray16<KQUnicodeString> labels;
    KQAppend(labels, screens::Text(kNormalText));
    KQAppend(labels, screens::Text(kHardText));
    mList->SetItemTexts(labels);
    mList->SetItemEnabled(0, true);
    mList->SetItemEnabled(1, true);
    // The pressed item itself arrives with the selection: its value is the difficulty.
    mList->SetReportItem(true);
    mList->SelectItem(mSelectedDifficulty == 0 ? 0 : 1);
}

void SPQuickMission::SetMode(std::int32_t mode) {
    mMode = mode;
    RefreshMode();
}

// Hides all three lists and then shows the one the mode needs; an unlisted mode value is treated
// as game types. The map list is not rebuilt here, so coming back from the difficulties finds the
// same rows and returns to page mSelectedMap.
void SPQuickMission::RefreshMode() {
    if (mMapList) mMapList->Show(false);
    if (mSaveList) mSaveList->Show(false);
    if (mList) mList->Show(false);
    switch (mMode) {
        case kModeSaves:
            SetTitleTextID(kTitleSaves);
            if (mSaveList) {
                mSaveList->Show(true);
                mSaveList->SetPage(0);
                mSaveList->Refresh();
                SetCurrentComponentAll(mSaveList);
            }
            break;
        case kModeMaps:
            SetTitleTextID(kTitleMaps);
            if (mMapList) {
                SetCurrentComponentAll(mMapList);
                mMapList->Show(true);
                mMapList->SetPage(static_cast<std::uint32_t>(mSelectedMap));
                mMapList->Refresh();
            }
            break;
        case kModeDifficulty:
            SetTitleTextID(kTitleDifficulty);
            if (mList) mList->Show(true);
            BuildDifficulty();
            SetCurrentComponentAll(mList);
            break;
        default:
            SetTitleTextID(kTitleGameTypes);
            if (mList) mList->Show(true);
            BuildGameTypes();
            SetCurrentComponentAll(mList);
            break;
    }
    SetButtonLegend();
}

// Both mode-dependent flags match OnDelete and OnXButton, which act on the saved list alone.
void SPQuickMission::SetButtonLegend() {
    screens::ShowLegend(true, true, mMode == kModeSaves, mMode == kModeSaves, true);
}

// When the visibility does not change, only the message boxes are updated and the current mode
// stays. On opening, the saved list is built first because its row count decides the mode.
void SPQuickMission::Show(bool visible) {
    if (visible == IsVisible()) {
        if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(visible);
        return;
    }
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (root) root->SetMessageBoxesEnabled(visible);
    if (!visible) {
        if (KQComponent* picture = mMapList ? mMapList->FindChild("PIC") : nullptr) picture->Show(false);
        if (root) root->ResetLegendTexts();
        screens::HideLegend();
        return;
    }
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    // The box gets the focus before SetMode, which then moves it on to the list of the chosen
    // mode; the other way round the list would lose it.
    if (mSideBox) SetCurrentComponentAll(mSideBox);
    mPendingQuestion = Question::None;
    BuildSavedList();
    SetMode(GetNumSaves() > 0 ? kModeSaves : kModeGameTypes);
    // Comes after SetMode, which redraws the legend through SetButtonLegend. The hiding branch
    // takes this label back with ResetLegendTexts.
    if (root) root->SetLegendTextID(VokRootContainer::kLegendX, kNewMissionLabel);
}

// The maps must be built before the mode changes, since RefreshMode shows page mSelectedMap and
// BuildMaps is what brings that number into range.
void SPQuickMission::ChooseGameType(std::uint16_t entry) {
    mSelectedGameType = entry;
    BuildMaps();
    SetMode(kModeMaps);
}

// Looks the chosen map up in mMissionIds and asks the mod system for its path, which is what gets
// locked. Nothing is changed until both succeed, so after the failure dialog the player is still
// on the difficulties and "OK" leads back to the maps.
void SPQuickMission::StartNewMission() {
    IVokDataMgr* data = Data();
    const MissionFile* mission = nullptr;
    if (data && mSelectedMap >= 0 && mSelectedMap < static_cast<std::int32_t>(mMissionIds.Size()))
        mission = data->GetMissionLobby(mMissionIds[static_cast<std::uint16_t>(mSelectedMap)]);
    KQString path;
    const KQModSystem* mods = KQModSystem::Get();
    if (!mission || !mods || !mods->FindFile(mission->GetFileName(), &path)) {
        // Starting a mission that is not there would end the run in the loader.
        KQChannelLine(0, "SPQuickMission: the mission file is not found: ", mission ? mission->GetFileName().CStr() : "(none)");
        const KQUnicodeString argument = screens::Text(kLoadFailedArgument);
        screens::OpenDialog(*this, "DIALOG_INFO", screens::Text(kLoadFailedText, argument.CStr()), screens::DialogButton::Ok);
        return;
    }
    RequestMissionLock(path.CStr(), nullptr, true);
    SetDifficulty(mSelectedDifficulty);
    CloseSelf();
    if (VokStateMgr* state = State()) state->StartMission();
}

// Makes the controller that sent the message the sole active player. A null message is given the
// number kMaxControllers, which fails the range check like any other bad sender, and the active
// players stay as they are.
void SPQuickMission::ActivateSender(const KQGameMessage* msg) {
    VokStateMgr* state = State();
    const std::uint32_t controller = msg ? msg->GetSenderPlayerNdx() : kMaxControllers;
    if (!state || controller >= kMaxControllers) return;
    state->DeactivateAllPlayers();
    state->ActivatePlayer(controller);
    state->ActivateControllersOfActivePlayers();
}

void SPQuickMission::RefuseLoad(std::int32_t error, const char* why) {
    KQChannelLine(0, "SPQuickMission: the quick-mission save cannot be continued: ", why);
    screens::RefuseSavedGameLoad(*this, error, mSavedGameCaption);
}

// Continues the shown save where it was made. The load result is checked first and the header
// after it, so an unreadable save or one of another kind is refused before the mission is
// announced. Mission, game type and difficulty all come from the header and not from the choices
// made on this screen.
void SPQuickMission::LoadShownSave() {
    const std::int32_t index = ShownSaveIndex();
    VokStateMgr* state = State();
    IVokDataMgr* data = Data();
    if (index < 0 || !state || !data) return;
    mSavedGameCaption = data->GetSavedGameCaption();
    mLoadError = static_cast<std::int32_t>(state->LoadGame(static_cast<std::uint32_t>(index)));
    if (mLoadError != 0) {
        RefuseLoad(mLoadError, "the store refused it");
        return;
    }
    VokSaveGameHeader header;
    if (!state->GetPreloadedSaveGameHeader(header) || header.mSaveType != kSavedGameType_QuickMission) {
        mLoadError = kLoadDamaged;
        RefuseLoad(mLoadError, "its header does not read");
        return;
    }
    const KQXSavedGame* save = data->GetSavedGame(static_cast<std::uint32_t>(index));
    const KQUnicodeString name = save ? save->GetNameCopy() : KQUnicodeString();
    KQSendMessage(kMsgID_SetDefaultSaveLocation, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<int>(kSavedGameType_QuickMission));
        out->AddPayload(name.CStr());
        out->AddPayload(0);
    });
    const KQString mission(header.mMissionFileName);
    const KQString gameType(header.mGameTypeName);
    KQSendMessage(kMsgID_MissionLocked, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(mission);
        // Tells the receiver whether a game type name follows; a save without one sends false.
        out->AddPayload(!gameType.IsEmpty());
        out->AddPayload(gameType);
    });
    SetDifficulty(static_cast<std::int32_t>(header.mDifficulty));
    // The pending mark and the pushed state must be in place before StartMission is called at the
    // end.
    state->SetLoadGamePending(true);
    state->PushGameState();
    CloseSelf();
    state->StartMission();
}

// The list is rebuilt after the deletion because the stored indices may have shifted.
void SPQuickMission::DeleteShownSave() {
    const std::int32_t index = ShownSaveIndex();
    if (IVokDataMgr* data = Data(); data && index >= 0) data->DeleteSavedGameEntry(static_cast<std::uint32_t>(index));
    BuildSavedList();
    if (GetNumSaves() > 0) {
        if (mSaveList) {
            // Deleting the last of three saves while on page 2 leaves two rows, so the page moves
            // back to 1.
            if (mSaveList->GetPage() >= GetNumSaves()) mSaveList->SetPage(GetNumSaves() - 1);
            mSaveList->Refresh();
        }
    } else {
        SetMode(kModeGameTypes);
    }
}

// Shows how many blocks are lacking, so a need of 10 with 4 free reads 6, and records the question
// itself so that callers only have to return. "YES" then loads the save regardless, and "NO" sends
// the full need to the dashboard.
void SPQuickMission::AskStorageQuestion() {
    IVokDataMgr* data = Data();
    mBlocksNeeded = data ? static_cast<std::int32_t>(data->GetSaveBlocksNeeded(false)) : 0;
    const std::int32_t free = data ? static_cast<std::int32_t>(data->GetFreeBlocks()) : 0;
    const KQUnicodeString shortfall = KQUnicodeString::FromInt(mBlocksNeeded - free);
    screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(kNoSpaceText, shortfall.CStr()), screens::DialogButton::No);
    mPendingQuestion = Question::Storage;
}

void SPQuickMission::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    // An answer acts on the question on screen and ends it.
    const Question question = mPendingQuestion;
    // Cleared before the branches act on the copy, so a question asked while handling the answer
    // stays pending.
    if (name == "YES" || name == "NO") mPendingQuestion = Question::None;
    // Game types and difficulties come from the same barrel list and share the "BTN_" names, so
    // the mode is what tells the two apart.
    if (screens::StartsWith(name, "BTN_") && mMode == kModeGameTypes && mList) {
        ChooseGameType(static_cast<std::uint16_t>(mList->GetNextIndex()));
    } else if (screens::StartsWith(name, "BTN_") && mMode == kModeDifficulty) {
        const auto* button = msg->GetPayloadCount() > 0 ? dynamic_cast<const KQComponent*>(msg->GetPayload(0)) : nullptr;
        const std::uint32_t value = button ? button->GetValue() : 0;
        // The rules take normal and hard.
        mSelectedDifficulty = value == 1 ? 1 : 0;
        StartNewMission();
    } else if (name == "MAP_LIST") {
        // With no mission listed there is nothing to choose, so the selection is ignored and the
        // map page stays.
        if (mMissionIds.Size() == 0) return;
        mSelectedMap = mMapList ? static_cast<std::int32_t>(mMapList->GetPage()) : 0;
        if (mSelectedMap >= static_cast<std::int32_t>(mMissionIds.Size())) mSelectedMap = mMissionIds.Size() - 1;
        SetMode(kModeDifficulty);
    } else if (name == "SAVE_LIST") {
        if (IsGameSaveSpaceShort()) {
            AskStorageQuestion();
            return;
        }
        ActivateSender(msg);
        LoadShownSave();
    } else if (name == "YES") {
        if (question == Question::DeleteSave) {
            DeleteShownSave();
        } else if (question == Question::Storage) {
            ActivateSender(msg);
            LoadShownSave();
        }
    } else if (name == "OK") {
        OnBack();
    } else if (name == "NO") {
        if (question == Question::Storage) {
            IVokDataMgr* data = Data();
            const std::uint32_t device = data ? data->GetStorageDevice() : 0;
            const auto blocks = static_cast<std::uint32_t>(mBlocksNeeded);
            KQSendMessage(kMsgID_RebootToDashboard, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                out->AddPayloadULong(kDashboardFreeSpace);
                out->AddPayloadULong(device);
                out->AddPayloadULong(blocks);
            });
        }
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}

// Asks before deleting and names the shown save; ProcessMessage does the deletion if "YES" comes
// back while DeleteSave is pending.
void SPQuickMission::OnDelete() {
    if (mMode != kModeSaves || GetNumSaves() == 0 || !mSaveList) return;
    const std::uint32_t page = mSaveList->GetPage();
    const KQUnicodeString shown =
        page < mSaveList->RightTexts1().Size() ? mSaveList->RightTexts1()[static_cast<std::uint16_t>(page)] : KQUnicodeString();
    screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(kDeleteText, shown.CStr()), screens::DialogButton::No);
    mPendingQuestion = Question::DeleteSave;
}

void SPQuickMission::OnXButton() {
    if (mMode == kModeSaves) SetMode(kModeGameTypes);
}

// Walks back from difficulty to maps to game types, and from there to the saves if some exist.
// From the saves, or from the game types without any, the screen closes and "SINGLE_PLAYER" opens.
void SPQuickMission::OnBack() {
    if (mMode == kModeDifficulty || mMode == kModeMaps) {
        SetMode(mMode == kModeDifficulty ? kModeMaps : kModeGameTypes);
        PlaySound(kSoundBack);
    } else if (mMode == kModeGameTypes && GetNumSaves() > 0) {
        SetMode(kModeSaves);
        PlaySound(kSoundBack);
    } else {
        CloseSelf();
        OpenScreen("SINGLE_PLAYER", true);
        PlaySound(kSoundLeave);
    }
}
