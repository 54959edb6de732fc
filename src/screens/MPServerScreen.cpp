/*
 * Shows the settings of a multiplayer game in a ring of panes and lets the host edit them. Show
 * builds the option lists and translates the game description into indices into the option tables;
 * stepping a row changes those indices, and RowText turns them back into text. IsRowEnabled is the
 * common rule for drawing, stepping and storing. ApplySettings writes the indices into a copy of
 * the description and sends it to the host, so the live description is not edited directly. Before
 * a game exists the screen opens for editing and accepting creates the game; during one it opens
 * for viewing until X is pressed.
 */
#include "screens/MPServerScreen.h"

#include <cstdio>
#include <string>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/containers/KQArray.h"
#include "core/files/KQPath.h"
#include "data/campaign/CampaignFile.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/uimgr/VokUIMgr.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

// Indexed by pane, so the order must follow the pane values. The null entry is the map selection,
// which is not an options list.
constexpr const char* kListNames[MPServerScreen::kPanes] = {"GENERAL_SETTING", "TIMER_SETTINGS", "COMBAT_SETTINGS",
                                                            "GAMEPLAY_SETTINGS", "MAP_SETTINGS", nullptr, "UNIFORM_SELECT"};
// Pane titles, edit mode and view mode.
constexpr std::uint32_t kEditTitles[] = {0xE003F0, 0xE003EC, 0xE003ED, 0xE003EF, 0xE003EE, 0xE003F1};
constexpr std::uint32_t kViewTitles[] = {0xE003E7, 0xE003E3, 0xE003E4, 0xE003E6, 0xE003E5, 0xE003E8};
// The uniform pane takes its title by team rather than by pane: this table and the next two have
// one entry for each uniform team 0 to 2.
constexpr std::uint32_t kUniformEditTitles[] = {0xE003F2, 0xE003F3, 0xE003F4};
constexpr std::uint32_t kUniformViewTitles[] = {0xE003E9, 0xE003EA, 0xE003EB};
constexpr std::int32_t kUniformTitleColors[] = {33, 35, 107};
constexpr std::uint32_t kNoneText = 0xE00263;
constexpr std::uint32_t kOnText = 0xE00262;
constexpr std::uint32_t kDisabledText = 0xE003F7;
constexpr std::uint32_t kCountdownText = 0xE0004F;
constexpr std::int32_t kSavedCampaignKind = 2;  // the kind of save of 64 for a campaign
constexpr std::uint32_t kLegendXText = 0xE0042A;
// First id of a run: the lobby value is added to it. The difficulty, IFF, radar, victory, voice,
// rotation and iterations texts work the same way, so the strings of each run must stay
// consecutive and in the order of their setting.
constexpr std::uint32_t kLobbyPrefix = 0xE002A5;
constexpr std::uint32_t kSpecialCoopText = 0xE001EC;
constexpr std::uint32_t kDifficultyText = 0xE00273;
constexpr std::uint32_t kIFFText = 0xE00258;
constexpr std::uint32_t kRadarText = 0xE00520;
constexpr std::uint32_t kVictoryText = 0xE0044F;
constexpr std::uint32_t kVoiceText = 0xE0029D;
constexpr std::uint32_t kRotationText = 0xE0013F;
constexpr std::uint32_t kIterationsTitle = 0xE003F5;
constexpr std::uint32_t kMapSizeText = 0xE003F8;
constexpr std::int32_t kTitleColor = 107;
// Goes into the screen byte of the game state word in CreateGame.
constexpr std::uint8_t kLobbyScreen = 25;

template <std::size_t N>
constexpr std::int32_t Count(const std::int32_t (&)[N]) {
    return static_cast<std::int32_t>(N);
}
// Returns the index of the value or -1. If a table held the value twice, the later entry would
// win.
template <std::size_t N>
std::int32_t Find(const std::int32_t (&table)[N], std::int32_t value) {
    std::int32_t found = -1;
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == value) found = static_cast<std::int32_t>(i);
    return found;
}
// Wraps a stepped index into 0..count-1.
std::int32_t Wrap(std::int32_t index, std::int32_t count) {
    // An empty list yields 0 and avoids a division by zero, so callers still have to compare the
    // index with the size before using it.
    if (count <= 0) return 0;
    // The remainder of a negative number is negative in C++, hence the added count: stepping back
    // from 0 of 5 gives -1, then 4, and 4 remains.
    return ((index % count) + count) % count;
}
KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}
// Puts a space between the parts only if both have text, so a missing prefix leaves no leading
// blank.
KQUnicodeString Join(const KQUnicodeString& a, const KQUnicodeString& b) {
    KQUnicodeString out = a;
    if (!a.IsEmpty() && !b.IsEmpty()) out += u' ';
    out += b;
    return out;
}
// Zero is shown as the word for none, as TimeText does for a time of zero.
KQUnicodeString CountText(std::int32_t n) { return n == 0 ? screens::Text(kNoneText) : Wide(std::to_string(n).c_str()); }
KQUnicodeString BoolText(bool on) { return screens::Text(on ? kOnText : kNoneText); }
// Kind 0 is read as split screen and kind 2 as online elsewhere in this code. Without a root
// container the answer is 0.
std::int32_t NetworkKind() {
    const VokRootContainer* root = VokRootContainer::Get();
    return root ? root->GetNetworkKind() : 0;
}
// An id of -1 means the mission has no string of its own, and its plain name is shown.
KQUnicodeString MissionName(const MissionFile& mission) {
    if (mission.GetNameId() != -1) return screens::Text(static_cast<std::uint32_t>(mission.GetNameId()));
    return Wide(mission.GetName().CStr());
}
// Tries the string id, then the display name, then the file name, so that a kit without any name
// can still be told apart.
KQUnicodeString KitName(const WeaponSetFile& kit) {
    if (kit.GetDisplayNameId() != -1) return screens::Text(static_cast<std::uint32_t>(kit.GetDisplayNameId()));
    return Wide(kit.GetDisplayName().IsEmpty() ? kit.GetFileName().CStr() : kit.GetDisplayName().CStr());
}

}  // namespace

// The countdown handler lives as long as the screen and is not part of UnregisterHandlers, so it
// has to be removed here by itself.
MPServerScreen::~MPServerScreen() {
    screens::UnregisterHandler(this, kMsgID_LaunchCountdown);
    UnregisterHandlers();
}

// Below one hour the text is minutes and seconds, from one hour on hours and minutes: 90 gives
// 01:30 and 7500 gives 02:05. Zero and negative times give the word for none.
KQUnicodeString MPServerScreen::TimeText(std::int32_t seconds) {
    if (seconds <= 0) return screens::Text(kNoneText);
    char text[16];
    if (seconds / 3600 == 0) std::snprintf(text, sizeof text, "%02d:%02d", (seconds / 60) % 60, seconds % 60);
    else std::snprintf(text, sizeof text, "%02d:%02d", seconds / 3600, (seconds / 60) % 60);
    return Wide(text);
}

// Looks up the panes once. Any of them may be missing from the layout, so later code tests the
// pointers.
void MPServerScreen::Finish() {
    VokSceneContainer::Finish();
    mMainArea = dynamic_cast<KQContainer*>(FindChild("MAIN_AREA"));
    mCountdown = FindChild("LAUNCH_COUNT_DOWN");
    if (mMainArea) {
        mPaneTitle = dynamic_cast<KQTextComponent*>(mMainArea->FindChild("PANE_TITLE"));
        if (mPaneTitle) mPaneTitle->Show(true);
        auto* general = dynamic_cast<KQContainer*>(mMainArea->FindChild("GENERAL_PANE"));
        // The general pane's container also holds the rule description, so it is kept apart from
        // its list. The other list panes are their own containers.
        mPaneContainers[kGeneral] = general;
        if (general) {
            mLists[kGeneral] = dynamic_cast<OptionsList*>(general->FindChild("GENERAL_SETTING"));
            mRuleDesc = dynamic_cast<KQTextComponent*>(general->FindChild("GAME_RULE_DESC"));
        }
        for (std::int32_t p = kTimers; p < kPanes; ++p) {
            if (p == kMapSelect) continue;
            mLists[p] = dynamic_cast<OptionsList*>(mMainArea->FindChild(kListNames[p]));
            mPaneContainers[p] = mLists[p];
        }
        mMapPane = dynamic_cast<KQContainer*>(mMainArea->FindChild("MAP_SELECT_PANE"));
        mPaneContainers[kMapSelect] = mMapPane;
        if (mLists[kMapSettings]) mMapTitles2 = dynamic_cast<KQTextComponent*>(mLists[kMapSettings]->FindChild("TITLES2"));
    }
    // The lists must not wrap at their ends: ProcessMessage answers an unpressed selection with
    // last direction 2 or 3 by changing the pane.
    for (OptionsList* list : mLists)
        if (list) list->SetWrap(false);
    // Registered for the life of the screen, so a countdown also reaches it while it is hidden.
    screens::RegisterHandler(this, kMsgID_LaunchCountdown, &MPServerScreen::HandleLaunchCountdown, screens::kHandlersForLife,
                             KQSenderRights::Host());
}

// Drops the two handlers that Show registers and leaves the countdown handler in place.
void MPServerScreen::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_ServerOptionsUpdate);
    screens::UnregisterHandler(this, kMsgID_HostGameInfo);
}

// This is the live description. Edits go into a copy of it in ApplySettings and come back by way
// of the host.
const VokGameInfo* MPServerScreen::Local() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? state->GetGameDescription() : nullptr;
}

// During a multiplayer game the network manager knows whether the game is local. Before one
// exists, the kind of network chosen in the root container decides.
bool MPServerScreen::IsSplitScreen() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    if (state && state->InMultiplayerMode()) return net && net->IsGameLocal();
    return NetworkKind() == 0;
}

void MPServerScreen::Show(bool visible) {
    // Without this a repeated Show(true) would discard edits by loading the rows again and would
    // register the handlers a second time.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (visible) {
        // Kept as the baseline: OnAccept and CreateGame compare the live description with it to
        // see whether anything has changed since the screen opened.
        if (const VokGameInfo* local = Local()) mGameInfoAtShow.Copy(*local);
        ShowLiveIcon(NetworkKind() == 2);
        // Before LoadRows, which checks the kit index against the names built here.
        BuildLists();
        LoadRows();
        // With a game running the settings open for viewing; before one exists there is nothing
        // but editing.
        mEditMode = state && state->InMultiplayerMode() ? 0 : 1;
        mCurrentPane = kGeneral;
        for (OptionsList* list : mLists)
            if (list) list->SetArrows(mEditMode == 1);
        RefreshPane();
        if (mLists[kGeneral]) mLists[kGeneral]->SetSelection(0);
        // Stays hidden until HandleLaunchCountdown reports a running countdown.
        if (mCountdown) mCountdown->Show(false);
        // Holds the automatic start back on the server while the settings are open. OnXButton
        // resets the timer when editing begins.
        if (auto* manager = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get());
            manager && manager->InMultiplayerServerMode() && Local() && Local()->IsFlagSet(kGameInfoFlag_AutoStart))
            manager->PauseSetupTimer();
        // The description comes from the host, to the holder of server access too.
        screens::RegisterHandler(this, kMsgID_ServerOptionsUpdate, &MPServerScreen::HandleDescriptionChanged,
                                 screens::kHandlersWhileShown, KQSenderRights::Host());
        screens::RegisterHandler(this, kMsgID_HostGameInfo, &MPServerScreen::HandleDescriptionChanged,
                                 screens::kHandlersWhileShown, KQSenderRights::Host());
    } else {
        if (root) root->ResetLegendTexts();
        screens::HideLegend();
        UnregisterHandlers();
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

// --- Lists

void MPServerScreen::BuildLists() {
    // Fills the four option lists from the description taken at Show.
    IVokDataMgr* data = IVokDataMgr::Get();
    const std::uint16_t mission = mGameInfoAtShow.GetMissionLobbyIndex();
    // Stays -1 when the mission names no known game type, which AppendGameTypes reads as the
    // special co-op entry.
    std::int32_t wanted = -1;
    // The game type is worked out from the mission: its record names a game type file, and that
    // name gives the index.
    if (data)
        if (const MissionFile* record = data->GetMissionLobby(mission))
            if (const std::uint16_t g = data->GetGameTypeIndex(record->GetGTFName()); g != kNullDataIndex) wanted = g;
    // Before BuildMaps, since the maps listed are those of the selected game type.
    BuildGameTypes(mGameInfoAtShow.GetLobbyConfig(), wanted);
    BuildMaps(mission);
    BuildKitRestrictions();
    BuildUniforms();
}

// Indices at or beyond the number of game types stand for an entry without a GameTypeFile. Test
// for it before asking for the file.
bool MPServerScreen::IsSpecialCoopType(std::int32_t list) const {
    const IVokDataMgr* data = IVokDataMgr::Get();
    return data && list >= data->GetNumGameTypes();
}

namespace {
// The wanted game type of a list that takes no selection.
constexpr std::int32_t kNoGameTypeWanted = -2;
}  // namespace

// Adds one lobby's types to the end of the list and, unless no selection is wanted, moves the
// selection to the matching one.
void MPServerScreen::AppendGameTypes(std::int32_t lobby, std::int32_t wanted) {
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!data) return;
    KQArray<std::uint16_t> lists;
    data->GetGameTypesOfLobby(lobby, lists);
    for (std::uint32_t i = 0; i < lists.Size(); ++i) {
        const std::uint16_t g = lists[i];
        KQUnicodeString name;
        if (IsSpecialCoopType(g)) name = screens::Text(kSpecialCoopText);
        else if (const GameTypeFile* type = data->GetGameType(g)) name = type->GetDisplayName();
        // A wanted index of 5 selects type 5, and -1 selects the special co-op entry. The value -2
        // is negative as well, so it has to be excluded first. The size before the push is the
        // position the new entry will get.
        if (wanted != kNoGameTypeWanted && (g == wanted || (wanted < 0 && IsSpecialCoopType(g)))) mGameTypeIdx = static_cast<std::int32_t>(mGameTypes.size());
        // The data index is stored with the text, because an entry's position in this list says
        // nothing about its index.
        mGameTypes.push_back({Join(screens::Text(kLobbyPrefix + static_cast<std::uint32_t>(lobby)), name), g});
    }
}

// The chosen lobby's types come first, and index 0 stays selected if none of them matches.
void MPServerScreen::BuildGameTypes(std::int32_t lobby, std::int32_t wanted) {
    mGameTypes.clear();
    mGameTypeIdx = 0;
    AppendGameTypes(lobby, wanted);
    const IVokStateMgr* state = IVokStateMgr::Get();
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    // An online game keeps to the types of its own lobby, whether it is already running or, by the
    // next test, still being set up.
    if (state && state->InMultiplayerMode() && net && net->IsOnlineGame()) return;
    if (NetworkKind() == 2) return;
    // The other lobbies' types are listed after, never taken at the start: the host chose the
    // lobby, and a map whose own game type is of another lobby does not change it.
    for (std::int32_t other : {kCoop, kSoloLobby, kTeamLobby})
        if (other != lobby) AppendGameTypes(other, kNoGameTypeWanted);
}

// Turns the position in the list into the data manager's index, or -1 for an empty list. Callers
// have to test for -1 before casting to an unsigned index.
std::int32_t MPServerScreen::CurrentGameTypeIndex() const {
    return mGameTypeIdx >= 0 && mGameTypeIdx < static_cast<std::int32_t>(mGameTypes.size()) ? mGameTypes[mGameTypeIdx].mValue : -1;
}

// Lists the maps of the selected game type, so it must run again after that type changes.
void MPServerScreen::BuildMaps(std::int32_t wantedMission) {
    mMaps.clear();
    mMapIdx = 0;
    IVokDataMgr* data = IVokDataMgr::Get();
    const std::int32_t g = CurrentGameTypeIndex();
    if (!data || g < 0) return;
    KQArray<std::uint16_t> missions;
    data->GetMissionIndices(static_cast<std::uint32_t>(g), missions);
    // A negative number means no preference and leaves the first map selected.
    const MissionFile* wanted = wantedMission >= 0 ? data->GetMissionLobby(static_cast<std::uint16_t>(wantedMission)) : nullptr;
    for (std::uint32_t i = 0; i < missions.Size(); ++i) {
        const MissionFile* mission = data->GetMissionLobby(missions[i]);
        if (!mission) continue;
        // Compares mission names rather than indices, so a map stays selected when the new game
        // type lists it under another mission index.
        if (wanted && mission->GetName() == wanted->GetName()) mMapIdx = static_cast<std::int32_t>(mMaps.size());
        mMaps.push_back({MissionName(*mission), missions[i]});
    }
}

// Keeps one name per kit in the data manager's order, because mKitIdx is used directly as an index
// there.
void MPServerScreen::BuildKitRestrictions() {
    mKitNames.clear();
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!data) return;
    for (std::uint16_t i = 0; i < data->GetNumKitRestrictions(); ++i) {
        const WeaponSetFile* kit = data->GetKitRestriction(i);
        // A missing kit still takes an entry; leaving it out would shift all later names against
        // their kits.
        mKitNames.push_back(kit ? KitName(*kit) : KQUnicodeString());
    }
}

// Lists the uniform sets and finds those the two teams wear now, by file name. A team whose file
// is not found gets entry 0.
void MPServerScreen::BuildUniforms() {
    mUniforms.clear();
    mBlueUniformIdx = mGoldUniformIdx = 0;
    IVokDataMgr* data = IVokDataMgr::Get();
    const VokGameInfo* local = Local();
    if (!data) return;
    const KQStrMgr* strings = KQStrMgr::Instance();
    for (std::uint16_t i = 0; i < data->GetNumMPCharacterModelSets(); ++i) {
        const auto* set = data->GetMPCharacterModelSet(i);
        const KQString file = set ? set->GetFileName() : KQString();
        char base[64] = {};
        // The file name without folder and extension doubles as the key of the display string. If
        // there is no such string, the bare name is shown.
        KQStripExtension(base, KQGetFileName(file).CStr());
        KQUnicodeString text = strings ? strings->GetString(base) : KQUnicodeString();
        if (text.IsEmpty()) text = Wide(base);
        if (local && local->GetTeamCMSFile(0) == file) mBlueUniformIdx = static_cast<std::int32_t>(mUniforms.size());
        if (local && local->GetTeamCMSFile(1) == file) mGoldUniformIdx = static_cast<std::int32_t>(mUniforms.size());
        mUniforms.push_back({text, i});
    }
}

// --- Rows

bool MPServerScreen::GameTypeAllowsRespawn() const {
    // False for the special co-op entry and for an empty list, which switches off the first three
    // timer rows.
    IVokDataMgr* data = IVokDataMgr::Get();
    const std::int32_t g = CurrentGameTypeIndex();
    const GameTypeFile* type = data && g >= 0 && !IsSpecialCoopType(g) ? data->GetGameType(static_cast<std::uint16_t>(g)) : nullptr;
    return type && type->GetRespawn();
}

// Must follow each step of the game type, because IsRowEnabled judges the rows by mLobbyConfig. If
// no type is found, the lobby stays as it was.
void MPServerScreen::UpdateLobbyFromGameType() {
    IVokDataMgr* data = IVokDataMgr::Get();
    const std::int32_t g = CurrentGameTypeIndex();
    if (g >= 0 && IsSpecialCoopType(g)) mLobbyConfig = kCoop;
    else if (const GameTypeFile* type = data && g >= 0 ? data->GetGameType(static_cast<std::uint16_t>(g)) : nullptr)
        mLobbyConfig = type->GetLobbyConfig();
}

// Translates the description into table indices. A value that a table does not hold raises an
// assertion or falls back to entry 0, so the indices can be used on the tables without further
// checks.
void MPServerScreen::LoadRows() {
    const VokGameInfo* info = Local();
    if (!info) return;
    // The fraction of a second is cut off before the search: 30.5 looks for 30. A time of 0 takes
    // entry 0 without a search.
    auto timer = [](const auto& table, float value) {
        const std::int32_t seconds = static_cast<std::int32_t>(value);
        const std::int32_t found = seconds == 0 ? 0 : Find(table, seconds);
        KQASSERT_TEXT(found >= 0, "a timer of the description is in its table");
        return found < 0 ? 0 : found;
    };
    mInvulnerabilityIdx = timer(kRespawnTimers, info->GetInvulnerabilityTimer());
    mMinRespawnIdx = timer(kRespawnTimers, info->GetMinRespawnTimer());
    mMaxRespawnIdx = timer(kRespawnTimers, info->GetMaxRespawnTimer());
    mAARIdx = timer(kShellTimers, info->GetAARTimer());
    // With automatic start off, entry 0 is shown even if the description still holds a setup time.
    mAutoStartIdx = info->IsFlagSet(kGameInfoFlag_AutoStart) ? timer(kShellTimers, info->GetSetupTime()) : 0;
    // 0 is the time limit and anything else counts as the score limit.
    mVictoryCondition = info->GetVictoryCondition() != 0 ? 1 : 0;
    // Only the limit of the condition in force must be one of its table's.
    const std::int32_t time = Find(kTimeLimits, static_cast<std::int32_t>(info->GetTimeLimit()));
    if (mVictoryCondition == 0) KQASSERT_TEXT(time != -1, "mCurrentVictoryTimeLimitIdx != kInvalidEntry");
    mTimeLimitIdx = time < 0 ? 0 : time;
    const std::int32_t score = Find(kScoreLimits, info->GetVictoryLimit());
    if (mVictoryCondition == 1) KQASSERT_TEXT(score != -1, "mCurrentVictoryScoreLimitIdx != kInvalidEntry");
    mScoreLimitIdx = score < 0 ? 0 : score;
    mFirstPersonOnly = info->IsFlagSet(kGameInfoFlag_FirstPersonOnly);
    // Brings an unexpected value into 0 to 2, since it is added to the first id of a run of three
    // texts: 3 becomes 0 and -1 becomes 2.
    mVoiceSetting = Wrap(info->GetVoiceSetting(), 3);
    mMapRotationType = Wrap(info->GetMapRotationType(), 3);
    const std::int32_t repeat = Find(kMapIterations, info->GetNumMapReps());
    KQASSERT_TEXT(repeat != -1, "mCurrentMapRepeatIdx != kInvalidEntry");
    mMapRepeatIdx = repeat < 0 ? 0 : repeat;
    mRandomInsertionZones = info->IsFlagSet(kGameInfoFlag_RandomInsertion);
    mLobbyConfig = info->GetLobbyConfig();
    const std::int32_t players = Find(kMaxPlayerCounts, info->GetMaxPlayers());
    KQASSERT_TEXT(players != -1, "mCurrentMaxPlayerIdx != kInvalidEntry");
    mMaxPlayerIdx = players < 0 ? 0 : players;
    mRandomTeams = info->IsFlagSet(kGameInfoFlag_RandomTeams);
    mDifficulty = info->GetDifficulty() != 0 ? 1 : 0;
    mKitIdx = 0;
    IVokDataMgr* data = IVokDataMgr::Get();
    // Folders are ignored in the comparison, so the same kit file matches however its path is
    // written.
    if (data && !info->GetKitRestriction().IsEmpty())
        for (std::uint16_t i = 0; i < data->GetNumKitRestrictions(); ++i)
            if (const WeaponSetFile* kit = data->GetKitRestriction(i); kit && KQGetFileName(kit->GetFileName()) == KQGetFileName(info->GetKitRestriction()))
                mKitIdx = i;
    // The names may be fewer than the kits, or none at all without data, so the index is checked
    // against them as well.
    if (mKitIdx >= static_cast<std::int32_t>(mKitNames.size())) mKitIdx = 0;
    mWeaponSwapping = info->IsFlagSet(kGameInfoFlag_WeaponSwapping);
    mIFFType = Wrap(info->GetIFFSetting(), 3);
    mRadarSetting = Wrap(info->GetRadarSetting(), 3);
}

// Judges by the lobby selected on this screen, not by the live description, so stepping the game
// type switches rows on and off at once. RowText, FillPane, StepRow's caller and StoreRows rely on
// it, and a new row needs its rule here before it can be shown or stored.
bool MPServerScreen::IsRowEnabled(std::int32_t pane, std::int32_t row) const {
    const bool split = IsSplitScreen();
    const IVokDataMgr* data = IVokDataMgr::Get();
    switch (pane) {
        case kGeneral:
            switch (row) {
                case 0: return mLobbyConfig != kCampaign;
                // Difficulty has no use in solo and team lobbies. In a campaign it can be set
                // until campaign mode has begun, after which it is fixed.
                case 1:
                    return !(mLobbyConfig == kSoloLobby || mLobbyConfig == kTeamLobby ||
                             (mLobbyConfig == kCampaign && data && data->InCampaignMode()));
                case 2: return mLobbyConfig != kSoloLobby;
                // The number of players can be chosen only when the game is not on a split screen.
                case 3: return !split;
                default: return false;
            }
        case kTimers:
            // Rows 0 to 2 are the respawn times: they need a lobby other than co-op and campaign
            // and a game type that allows respawning.
            if (row <= 2) return mLobbyConfig != kCoop && mLobbyConfig != kCampaign && GameTypeAllowsRespawn();
            if (row == 3) return !split;
            // The automatic start time is available in every lobby.
            return row == 4;
        case kCombat: return row >= 0 && row < 4;
        case kGameplay:
            if (row == 0) return mLobbyConfig != kCoop && mLobbyConfig != kCampaign;
            if (row == 1) return mLobbyConfig != kCampaign;
            return (row == 2 || row == 3) && !split;
        case kMapSettings:
            // Random insertion zones are left out in co-op and campaign, while rotation and
            // repetitions are left out in a campaign only.
            if (row == 2) return mLobbyConfig != kCoop && mLobbyConfig != kCampaign;
            return (row == 0 || row == 1) && mLobbyConfig != kCampaign;
        case kUniform: return row == 0;
        default: return false;
    }
}

// Gives the text for the value an index stands for, without changing anything.
KQUnicodeString MPServerScreen::RowText(std::int32_t pane, std::int32_t row) const {
    // A disabled row hides its value, though the index keeps it and shows it again once the row is
    // enabled.
    if (!IsRowEnabled(pane, row)) return screens::Text(kDisabledText);
    switch (pane) {
        case kGeneral:
            switch (row) {
                // The list can be empty, and index 0 is then already out of range.
                case 0: return mGameTypeIdx < static_cast<std::int32_t>(mGameTypes.size()) ? mGameTypes[mGameTypeIdx].mText : KQUnicodeString();
                case 1: return screens::Text(kDifficultyText + static_cast<std::uint32_t>(mDifficulty));
                case 2: return BoolText(mRandomTeams);
                // Only row 3 gets here, because other row numbers were turned away as disabled
                // above.
                default: return CountText(kMaxPlayerCounts[mMaxPlayerIdx]);
            }
        case kTimers:
            switch (row) {
                case 0: return TimeText(kRespawnTimers[mInvulnerabilityIdx]);
                case 1: return TimeText(kRespawnTimers[mMinRespawnIdx]);
                case 2: return TimeText(kRespawnTimers[mMaxRespawnIdx]);
                case 3: return TimeText(kShellTimers[mAARIdx]);
                default: return TimeText(kShellTimers[mAutoStartIdx]);
            }
        case kCombat:
            switch (row) {
                case 0: return mKitIdx < static_cast<std::int32_t>(mKitNames.size()) ? mKitNames[mKitIdx] : KQUnicodeString();
                case 1: return BoolText(mWeaponSwapping);
                case 2: return screens::Text(kIFFText + static_cast<std::uint32_t>(mIFFType));
                default: return screens::Text(kRadarText + static_cast<std::uint32_t>(mRadarSetting));
            }
        case kGameplay:
            switch (row) {
                case 0: return screens::Text(kVictoryText + static_cast<std::uint32_t>(mVictoryCondition));
                // One row shows either limit, depending on the victory condition in row 0.
                case 1: return mVictoryCondition == 0 ? TimeText(kTimeLimits[mTimeLimitIdx]) : CountText(kScoreLimits[mScoreLimitIdx]);
                case 2: return BoolText(mFirstPersonOnly);
                default: return screens::Text(kVoiceText + static_cast<std::uint32_t>(mVoiceSetting));
            }
        case kMapSettings:
            switch (row) {
                case 0: return screens::Text(kRotationText + static_cast<std::uint32_t>(mMapRotationType));
                case 1: return CountText(kMapIterations[mMapRepeatIdx]);
                default: return BoolText(mRandomInsertionZones);
            }
        case kUniform: {
            // Solo play shares the index of the blue team; gold alone has its own.
            const std::int32_t idx = mUniformTeam == kGold ? mGoldUniformIdx : mBlueUniformIdx;
            return idx < static_cast<std::int32_t>(mUniforms.size()) ? mUniforms[idx].mText : KQUnicodeString();
        }
        default: return KQUnicodeString();
    }
}

// Moves one setting by one entry and wraps at the ends. It does not check whether the row is
// enabled; ProcessMessage does that before calling.
void MPServerScreen::StepRow(std::int32_t pane, std::int32_t row, std::int32_t direction) {
    const std::int32_t d = direction == 0 ? -1 : 1;
    switch (pane) {
        case kGeneral:
            if (row == 0) {
                mGameTypeIdx = Wrap(mGameTypeIdx + d, static_cast<std::int32_t>(mGameTypes.size()));
                // Other rows depend on the lobby, so it has to follow the new type before the pane
                // is drawn again.
                UpdateLobbyFromGameType();
            } else if (row == 1) {
                mDifficulty = Wrap(mDifficulty + d, 2);
            } else if (row == 2) {
                mRandomTeams = !mRandomTeams;
            } else if (row == 3) {
                mMaxPlayerIdx = Wrap(mMaxPlayerIdx + d, Count(kMaxPlayerCounts));
            }
            break;
        case kTimers: {
            // In row order, so that one statement serves all five timers. The correction below
            // compares indices in place of times, which holds as long as the respawn table rises.
            // With the minimum at entry 4 and the maximum at 3, the maximum becomes 5; if the
            // minimum is the last entry, both end on it.
            std::int32_t* indices[] = {&mInvulnerabilityIdx, &mMinRespawnIdx, &mMaxRespawnIdx, &mAARIdx, &mAutoStartIdx};
            if (row < 0 || row > 4) break;
            *indices[row] = Wrap(*indices[row] + d, row <= 2 ? Count(kRespawnTimers) : Count(kShellTimers));
            // The maximum respawn time never falls below the minimum, unless it is none.
            if (mMaxRespawnIdx < mMinRespawnIdx && mMaxRespawnIdx != 0)
                mMaxRespawnIdx = mMinRespawnIdx == Count(kRespawnTimers) - 1 ? mMinRespawnIdx : mMinRespawnIdx + 1;
            break;
        }
        case kCombat:
            if (row == 0) mKitIdx = Wrap(mKitIdx + d, static_cast<std::int32_t>(mKitNames.size()));
            else if (row == 1) mWeaponSwapping = !mWeaponSwapping;
            else if (row == 2) mIFFType = Wrap(mIFFType + d, 3);
            else if (row == 3) mRadarSetting = Wrap(mRadarSetting + d, 3);
            break;
        case kGameplay:
            if (row == 0) {
                // The two conditions are 0 and 1, so subtracting from 1 swaps them.
                if (mLobbyConfig != kCoop) mVictoryCondition = 1 - mVictoryCondition;
            } else if (row == 1) {
                // The row steps the limit in force and leaves the other where it was. For time
                // limits outside co-op the wrap runs over the entries from 1 on: in a table of
                // five, stepping back from 1 gives 1 + Wrap(-1, 4), which is 4.
                if (mVictoryCondition == 1) {
                    mScoreLimitIdx = Wrap(mScoreLimitIdx + d, Count(kScoreLimits));
                } else if (mLobbyConfig == kCoop) {
                    mTimeLimitIdx = Wrap(mTimeLimitIdx + d, Count(kTimeLimits));
                } else {
                    // Outside co-op the no-limit entry 0 is skipped.
                    mTimeLimitIdx = 1 + Wrap(mTimeLimitIdx - 1 + d, Count(kTimeLimits) - 1);
                }
            } else if (row == 2) {
                mFirstPersonOnly = !mFirstPersonOnly;
            } else if (row == 3) {
                mVoiceSetting = Wrap(mVoiceSetting + d, 3);
            }
            break;
        case kMapSettings:
            if (row == 0) mMapRotationType = Wrap(mMapRotationType + d, 3);
            else if (row == 1) mMapRepeatIdx = Wrap(mMapRepeatIdx + d, Count(kMapIterations));
            else if (row == 2) mRandomInsertionZones = !mRandomInsertionZones;
            break;
        case kMapSelect:
            // Rotation type 1 takes the choice of map away, and FillMapPane then shows the map as
            // disabled.
            if (mMapRotationType != 1) mMapIdx = Wrap(mMapIdx + d, static_cast<std::int32_t>(mMaps.size()));
            break;
        case kUniform: {
            // A reference, so that the step lands in the index of the team on display.
            std::int32_t& idx = mUniformTeam == kGold ? mGoldUniformIdx : mBlueUniformIdx;
            idx = Wrap(idx + d, static_cast<std::int32_t>(mUniforms.size()));
            break;
        }
        default: break;
    }
}

// Writes the enabled rows into a description that already holds a copy of the current one, so a
// disabled setting keeps the value it had.
void MPServerScreen::StoreRows(VokGameInfo& info) const {
    IVokDataMgr* data = IVokDataMgr::Get();
    auto on = [&](std::int32_t pane, std::int32_t row) { return IsRowEnabled(pane, row); };
    if (on(kTimers, 0)) info.SetInvulnerabilityTimer(static_cast<float>(kRespawnTimers[mInvulnerabilityIdx]));
    if (on(kTimers, 1)) info.SetMinRespawnTimer(static_cast<float>(kRespawnTimers[mMinRespawnIdx]));
    if (on(kTimers, 2)) info.SetMaxRespawnTimer(static_cast<float>(kRespawnTimers[mMaxRespawnIdx]));
    if (on(kTimers, 3)) info.SetAARTimer(static_cast<float>(kShellTimers[mAARIdx]));
    if (on(kTimers, 4)) {
        // The flag and the time come from the same entry, so choosing none switches the automatic
        // start off and stores 0. LoadRows reads the pair back the same way.
        info.SetFlag(kGameInfoFlag_AutoStart, kShellTimers[mAutoStartIdx] != 0);
        info.SetSetupTime(static_cast<float>(kShellTimers[mAutoStartIdx]));
    }
    if (on(kCombat, 2)) info.SetIFFType(mIFFType);
    // Checked against the data manager's own count, as the index goes to it and not to the list of
    // names.
    if (on(kCombat, 0) && data && mKitIdx < data->GetNumKitRestrictions())
        if (const WeaponSetFile* kit = data->GetKitRestriction(static_cast<std::uint16_t>(mKitIdx)))
            info.SetKitRestriction(kit->GetFileName());
    if (on(kCombat, 1)) info.SetFlag(kGameInfoFlag_WeaponSwapping, mWeaponSwapping);
    if (on(kCombat, 3)) info.SetRadarSetting(mRadarSetting);
    if (on(kGameplay, 0)) info.SetVictoryCondition(mVictoryCondition);
    // Writes the limit that belongs to the chosen condition and leaves the other one as the copied
    // description had it.
    if (on(kGameplay, 1)) {
        if (mVictoryCondition == 0) info.SetTimeLimit(static_cast<float>(kTimeLimits[mTimeLimitIdx]));
        else info.SetVictoryLimit(static_cast<std::uint16_t>(kScoreLimits[mScoreLimitIdx]));
    }
    if (on(kGameplay, 2)) info.SetFlag(kGameInfoFlag_FirstPersonOnly, mFirstPersonOnly);
    if (on(kGameplay, 3)) info.SetVoiceSetting(mVoiceSetting);
    if (on(kMapSettings, 0)) info.SetMapRotationType(mMapRotationType);
    if (on(kMapSettings, 1)) info.SetNumMapReps(kMapIterations[mMapRepeatIdx]);
    if (on(kMapSettings, 2)) info.SetFlag(kGameInfoFlag_RandomInsertion, mRandomInsertionZones);
    // Only the lobby of the game type is stored. The type itself is carried by the mission below,
    // from which BuildLists works it out again.
    if (on(kGeneral, 0) && data) {
        const std::int32_t g = CurrentGameTypeIndex();
        if (g >= 0 && IsSpecialCoopType(g)) info.SetLobbyConfig(kCoop);
        else if (const GameTypeFile* type = g >= 0 ? data->GetGameType(static_cast<std::uint16_t>(g)) : nullptr)
            info.SetLobbyConfig(type->GetLobbyConfig());
    }
    if (on(kGeneral, 3)) info.SetMaxPlayers(kMaxPlayerCounts[mMaxPlayerIdx]);
    if (on(kGeneral, 2)) info.SetFlag(kGameInfoFlag_RandomTeams, mRandomTeams);
    if (on(kGeneral, 1)) info.SetDifficulty(mDifficulty);
    // No map is stored for a campaign, whose missions follow their own order, or for rotation type
    // 1, where none can be chosen.
    if (mLobbyConfig != kCampaign && mMapRotationType != 1 && mMapIdx < static_cast<std::int32_t>(mMaps.size()))
        info.SetMissionLobbyIndex(static_cast<std::uint16_t>(mMaps[mMapIdx].mValue));
    // The uniform team serves as the team number of SetTeamCMSFile; a negative one stores no
    // uniform.
    if (mUniformTeam >= 0 && data) {
        const std::int32_t idx = mUniformTeam == kGold ? mGoldUniformIdx : mBlueUniformIdx;
        if (idx < static_cast<std::int32_t>(mUniforms.size()))
            if (const auto* set = data->GetMPCharacterModelSet(static_cast<std::uint16_t>(mUniforms[idx].mValue)))
                info.SetTeamCMSFile(static_cast<std::uint32_t>(mUniformTeam), set->GetFileName());
    }
}

// --- Panes

void MPServerScreen::FillPane() {
    // Repaints the current pane without touching visibility, focus or legend. That is enough after
    // a value was stepped; a change of pane or mode needs RefreshPane.
    if (mCurrentPane == kMapSelect) {
        FillMapPane();
        return;
    }
    if (mCurrentPane == kUniform) {
        FillUniformPane();
        return;
    }
    OptionsList* list = mLists[mCurrentPane];
    if (mPaneTitle) {
        mPaneTitle->SetStringID(static_cast<std::int32_t>((mEditMode ? kEditTitles : kViewTitles)[mCurrentPane]));
        mPaneTitle->SetColorID(kTitleColor);
    }
    if (!list) return;
    // All rows are redrawn after any step, because one setting can enable or disable others.
    for (std::int32_t row = 0; row < kRowCounts[mCurrentPane]; ++row) {
        if (KQTextComponent* text = list->GetOptionText(row)) text->SetText(RowText(mCurrentPane, row));
        list->SetItemActive(row, IsRowEnabled(mCurrentPane, row));
    }
    if (mCurrentPane == kGeneral && mRuleDesc) {
        IVokDataMgr* data = IVokDataMgr::Get();
        const std::int32_t g = CurrentGameTypeIndex();
        const GameTypeFile* type = data && g >= 0 && !IsSpecialCoopType(g) ? data->GetGameType(static_cast<std::uint16_t>(g)) : nullptr;
        // A campaign and an entry without a GameTypeFile have no rule name to show.
        if (mLobbyConfig == kCampaign || !type) mRuleDesc->SetStringID(static_cast<std::int32_t>(kCountdownText));
        else mRuleDesc->SetText(type->GetDisplayName());
        // The colour follows the selected row, so the pane has to be redrawn when the selection
        // moves as well; ProcessMessage does so for this pane.
        mRuleDesc->SetColorID(list->GetSelection() == 0 ? 4 : 107);
    }
    // A team lobby uses the string after kIterationsTitle, the others the string itself.
    if (mCurrentPane == kMapSettings && mMapTitles2)
        mMapTitles2->SetStringID(static_cast<std::int32_t>(kIterationsTitle + (mLobbyConfig == kTeamLobby ? 1 : 0)));
    list->Refresh();
}

void MPServerScreen::FillMapPane() {
    // With rotation type 1 the map cannot be chosen: title, size and picture are hidden and the
    // disabled notice is shown in their place.
    const bool fixed = mMapRotationType == 1;
    if (mPaneTitle) {
        mPaneTitle->SetStringID(static_cast<std::int32_t>(mEditMode && !fixed ? kEditTitles[kMapSelect] : kViewTitles[kMapSelect]));
        mPaneTitle->SetColorID(kTitleColor);
    }
    if (!mMapPane) return;
    auto* title = dynamic_cast<KQTextComponent*>(mMapPane->FindChild("MAP_SELECT_TITLE"));
    auto* size = dynamic_cast<KQTextComponent*>(mMapPane->FindChild("MAP_REC_SIZE_TITLE"));
    KQComponent* shot = mMapPane->FindChild("MAP_SHOT");
    // Guards against an empty map list, which leaves the mission null and the picture hidden.
    const bool listed = mMapIdx >= 0 && mMapIdx < static_cast<std::int32_t>(mMaps.size());
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission =
        listed && data ? data->GetMissionLobby(static_cast<std::uint16_t>(mMaps[mMapIdx].mValue)) : nullptr;
    // A co-operative campaign names itself here: its missions follow in the campaign's order.
    if (mLobbyConfig == kCampaign) {
        const CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
        if (title && campaign) title->SetText(campaign->GetSaveName());
    } else if (title && listed) {
        title->SetText(mMaps[mMapIdx].mText);
    }
    if (size && mission) {
        // "%0 to %1": the mission's two recommended player numbers, in its order.
        const std::string low = std::to_string(mission->GetRecommendedMinPlayers());
        const std::string high = std::to_string(mission->GetRecommendedMaxPlayers());
        // Locals, so that the pointers from CStr stay valid during the call that builds the text.
        KQUnicodeString a0, a1;
        a0.Set(low.c_str());
        a1.Set(high.c_str());
        size->SetText(screens::Text(kMapSizeText, a0.CStr(), a1.CStr()));
    }
    const KQString picture = mission ? mission->GetMapShots() : KQString();
    // The texture is set only when the picture is about to be shown. A mission without one hides
    // the component, so the picture of the previous map does not linger.
    if (shot && !fixed && !picture.IsEmpty()) shot->SetTexture(picture.CStr(), true);
    if (shot) shot->Show(!fixed && !picture.IsEmpty());
    if (KQComponent* disabled = mMapPane->FindChild("MAP_CHOICE_DISABLED")) disabled->Show(fixed);
    if (title) title->Show(!fixed);
    if (size) size->Show(!fixed);
    if (KQComponent* mapTitle = mMapPane->FindChild("MAP_TITLE")) mapTitle->SetColorID(fixed ? 50 : 4);
    for (const char* arrow : {"PREV", "NEXT"})
        if (KQComponent* c = mMapPane->FindChild(arrow)) c->Show(mEditMode == 1);
}

void MPServerScreen::FillUniformPane() {
    // The team indexes three tables of three entries, so a value outside 0 to 2 is shown as team
    // 0.
    const std::int32_t team = mUniformTeam < 0 || mUniformTeam > 2 ? 0 : mUniformTeam;
    if (mPaneTitle) {
        mPaneTitle->SetStringID(static_cast<std::int32_t>((mEditMode ? kUniformEditTitles : kUniformViewTitles)[team]));
        mPaneTitle->SetColorID(kUniformTitleColors[team]);
    }
    if (OptionsList* list = mLists[kUniform]) {
        if (KQTextComponent* text = list->GetOptionText(0)) text->SetText(RowText(kUniform, 0));
        list->Refresh();
    }
}

// Call this after a change of pane or mode. It fills the pane before showing it, so old content
// does not appear, and updates the legend last, since that depends on both.
void MPServerScreen::RefreshPane() {
    FillPane();
    for (std::int32_t p = 0; p < kPanes; ++p)
        if (mPaneContainers[p]) mPaneContainers[p]->Show(p == mCurrentPane);
    // The map pane has no list, so nothing takes the focus there and ProcessMessage handles its
    // navigation itself.
    if (mLists[mCurrentPane]) SetCurrentComponentAll(mLists[mCurrentPane]);
    else SetCurrentComponentAll(nullptr);
    SetLegend();
}

// The choices made here also control the buttons: OnAccept and OnXButton ask the root container
// whether A and X are on display and otherwise do nothing.
void MPServerScreen::SetLegend() {
    VokRootContainer* root = VokRootContainer::Get();
    if (root) root->SetLegendTextID(VokRootContainer::kLegendX, kLegendXText);
    const VokGameInfo* local = Local();
    // X leads from viewing to editing, so it is pointless once editing has begun, and a
    // competition game does not permit it.
    const bool mayEdit = mEditMode == 0 && !(local && local->IsFlagSet(kGameInfoFlag_Competition));
    bool x = mCurrentPane == kMapSelect ? mayEdit && mLobbyConfig != kCampaign : mayEdit;
    bool a = mEditMode == 1;
    const IVokStateMgr* state = IVokStateMgr::Get();
    // A pure client may look but not change anything. A machine that is server as well keeps its
    // buttons.
    if (state && !state->InMultiplayerServerMode() && state->InMultiplayerClientMode()) a = x = false;
    screens::ShowLegend(a, true, false, x, true);
}

// In a team lobby the uniform pane counts as two stops, blue and then gold, before the ring
// returns to the general pane.
void MPServerScreen::NextPane() {
    const std::int32_t left = mCurrentPane;
    if (mCurrentPane == kUniform && mLobbyConfig == kTeamLobby && mUniformTeam == kBlue) {
        mUniformTeam = kGold;
    } else {
        // The remainder brings the step after the last pane back to pane 0.
        mCurrentPane = (mCurrentPane + 1) % kPanes;
        if (mCurrentPane == kUniform) mUniformTeam = mLobbyConfig == kSoloLobby ? kSolo : kBlue;
        // Moving forward enters a pane at its first row; PreviousPane enters at the last, so the
        // selection seems to run on through the panes.
        if (mLists[mCurrentPane]) mLists[mCurrentPane]->SetSelection(0);
    }
    // The game type may have been stepped on the general pane, and the map list has to match it
    // before it is shown or stored. Passing the mission selected until now keeps that map if the
    // new type has it too; -1 stands for an empty list.
    if (left == kGeneral && mCurrentPane != kGeneral) {
        const std::int32_t kept = mMapIdx < static_cast<std::int32_t>(mMaps.size()) ? mMaps[mMapIdx].mValue : -1;
        BuildMaps(kept);
    }
    RefreshPane();
}

// The reverse of NextPane, with the same rebuilding of the maps on leaving the general pane.
void MPServerScreen::PreviousPane() {
    const std::int32_t left = mCurrentPane;
    if (mCurrentPane == kUniform && mLobbyConfig == kTeamLobby && mUniformTeam == kGold) {
        mUniformTeam = kBlue;
    } else {
        mCurrentPane = mCurrentPane == 0 ? kUniform : mCurrentPane - 1;
        // Coming from behind, a team lobby meets gold first and blue on the next step.
        if (mCurrentPane == kUniform) mUniformTeam = mLobbyConfig == kTeamLobby ? kGold : mLobbyConfig == kSoloLobby ? kSolo : kBlue;
        if (mLists[mCurrentPane]) mLists[mCurrentPane]->SetSelection(kRowCounts[mCurrentPane] - 1);
    }
    if (left == kGeneral && mCurrentPane != kGeneral) {
        const std::int32_t kept = mMapIdx < static_cast<std::int32_t>(mMaps.size()) ? mMaps[mMapIdx].mValue : -1;
        BuildMaps(kept);
    }
    RefreshPane();
}

// --- Messages

void MPServerScreen::ProcessMessage(KQGameMessage* msg) {
    // Turns messages into pane changes, value steps or acceptance, and leaves the rest to the base
    // class.
    if (!msg) return;
    const std::uint32_t id = msg->GetMessageID();
    if (id == kMsgID_ComponentSelected) {
        OptionsList* list = mLists[mCurrentPane];
        const KQString name = screens::SelectedName(msg);
        // Selections from anything but the current pane's list are swallowed here and do not reach
        // the base class.
        if (!list || mCurrentPane == kMapSelect || !(name == list->GetName())) return;
        // The list reports a press and a step in the same message. The press must be tested first,
        // because the last direction may still be set from an earlier move.
        if (list->IsPressed()) OnAccept();
        else if (list->GetLastDirection() == 2) PreviousPane();
        else if (list->GetLastDirection() == 3) NextPane();
        return;
    }
    if (id == kMsgID_UIMessage && IsNavigationRequest(msg) && msg->GetPayloadChecked(1, kClassID_KQInt)) {
        const std::int32_t direction = msg->GetPayloadInt(1);
        if (direction == 0 || direction == 1) {
            // While viewing, sideways steps change no value and go to the base class.
            if (mEditMode != 1) {
                VokSceneContainer::ProcessMessage(msg);
                return;
            }
            const OptionsList* list = mLists[mCurrentPane];
            const std::int32_t row = list ? list->GetSelection() : 0;
            // The map pane has no rows to be disabled, and StepRow checks the rotation type for
            // it. On the other panes a disabled row stays as it is.
            if (mCurrentPane == kMapSelect || mCurrentPane == kUniform || IsRowEnabled(mCurrentPane, row))
                StepRow(mCurrentPane, row, direction);
            FillPane();
            return;
        }
        if (direction == 2 || direction == 3) {
            // Without a list there is no end to run past, so directions 2 and 3 change the pane
            // directly.
            if (mCurrentPane == kMapSelect) {
                if (direction == 2) PreviousPane();
                else NextPane();
                return;
            }
            // The base class moves the selection first, and the general pane is then redrawn from
            // the new row.
            VokSceneContainer::ProcessMessage(msg);
            if (mCurrentPane == kGeneral) RefreshPane();
            return;
        }
    }
    VokSceneContainer::ProcessMessage(msg);
}

// Payload 0 says whether the countdown runs, and payload 1 may carry the number to show. Without a
// number the previous text stays.
void MPServerScreen::HandleLaunchCountdown(KQGameMessage* msg) {
    if (!msg || !msg->GetPayloadChecked(0, kClassID_KQBool)) return;
    const bool counting = msg->GetPayloadBool(0);
    auto* text = dynamic_cast<KQTextComponent*>(mCountdown);
    if (text) {
        if (counting && msg->GetPayloadChecked(1, kClassID_KQUShort))
            text->SetText(Wide(std::to_string(msg->GetPayloadUShort(1)).c_str()));
        else if (!counting)
            text->SetStringID(static_cast<std::int32_t>(kCountdownText));
    }
    // Uses the plain component, so showing and hiding work even if it is not a text component.
    if (mCountdown) mCountdown->Show(counting);
}

// Follows changes the host has announced. It reads the live description and not the message, and
// translates the changed fields into this screen's indices again.
void MPServerScreen::HandleDescriptionChanged(KQGameMessage*) {
    const VokGameInfo* local = Local();
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!local) return;
    // A new mission can belong to another game type, so the types are rebuilt first and the maps
    // after them, as in BuildLists but from the live description.
    if (local->IsFieldChanged(kGameInfoChanged_MissionLobbyIndex)) {
        std::int32_t wanted = -1;
        if (data)
            if (const MissionFile* record = data->GetMissionLobby(local->GetMissionLobbyIndex()))
                if (const std::uint16_t g = data->GetGameTypeIndex(record->GetGTFName()); g != kNullDataIndex) wanted = g;
        BuildGameTypes(local->GetLobbyConfig(), wanted);
        BuildMaps(local->GetMissionLobbyIndex());
    }
    if (local->IsFieldChanged(kGameInfoChanged_KitRestriction) && data)
        for (std::uint16_t i = 0; i < data->GetNumKitRestrictions(); ++i)
            if (const WeaponSetFile* kit = data->GetKitRestriction(i);
                kit && KQGetFileName(kit->GetFileName()) == KQGetFileName(local->GetKitRestriction()))
                mKitIdx = i;
    // The changed flag is tested for each team separately, so a new blue uniform leaves a choice
    // just made for gold alone.
    if (data && (local->IsFieldChanged(kGameInfoChanged_BlueSoloCMS) || local->IsFieldChanged(kGameInfoChanged_GoldCMS)))
        for (std::size_t i = 0; i < mUniforms.size(); ++i)
            if (const auto* set = data->GetMPCharacterModelSet(static_cast<std::uint16_t>(mUniforms[i].mValue))) {
                if (local->IsFieldChanged(kGameInfoChanged_BlueSoloCMS) && local->GetTeamCMSFile(0) == set->GetFileName())
                    mBlueUniformIdx = static_cast<std::int32_t>(i);
                if (local->IsFieldChanged(kGameInfoChanged_GoldCMS) && local->GetTeamCMSFile(1) == set->GetFileName())
                    mGoldUniformIdx = static_cast<std::int32_t>(i);
            }
    RefreshPane();
}

// --- Accept

void MPServerScreen::ApplySettings() {
    // Sends the edited settings to the host as one request. Nothing is written to the local
    // description here.
    const VokGameInfo* local = Local();
    if (!local) return;
    VokRulesMgr::SendServerSemaphore(true);
    // Starting from a copy matters because StoreRows skips disabled rows, whose values would
    // otherwise be those of an empty description.
    auto* info = new VokGameInfo;
    info->Copy(*local);
    StoreRows(*info);
    KQASSERT_TEXT(info->InfoIsValid(), "info.InfoIsValid()");
    // To the host, from a client holding server access as from the host itself.
    const IVokStateMgr* state = IVokStateMgr::Get();
    screens::SendToHost(kMsgID_RequestServerOptionsUpdate, state ? state->GetFirstActivePlayerNdx() : 0,
                        [&](KQGameMessage* out) { out->AddPayload(static_cast<KQObject*>(info)); });
    // Gives up this function's own reference, after the message has been filled with the object
    // and sent.
    info->Release();
    VokRulesMgr::SendServerSemaphore(false);
}

void MPServerScreen::CreateGame() {
    // Leads from the settings to a new game: settle the description, set up a campaign mission if
    // needed, then request the change of game state.
    KQSendMessage(kMsgID_DeactivateInfoClient, KQMessageRoute::SendLocal());
    // The new game's chat starts empty.
    if (VokUIMgr* ui = VokUIMgr::Get()) ui->ResetChat();
    IVokStateMgr* state = IVokStateMgr::Get();
    if (VokGameInfo* local = state ? state->GetGameDescription() : nullptr) {
        // Changed settings of a campaign go into its save; those of other games are announced on
        // the Sim channel.
        if (mGameInfoAtShow.DiffersFrom(*local)) {
            if (local->GetLobbyConfig() == kCampaign) CopySettingsIntoCampaign(*local);
            else KQSendMessage(kMsgID_UpdateServerScript, KQMessageRoute::SendAll(kSystemChannel_Sim));
        }
        const IVokDataMgr* data = IVokDataMgr::Get();
        // After the settings were copied, because CopySettingsIntoCampaign takes the difficulty
        // only while campaign mode has not begun.
        if (local->GetLobbyConfig() == kCampaign && data && !data->InCampaignMode()) SetUpNextCampaignMission();
        // The settings so far are the new game's starting point and should not count as changes to
        // it.
        local->ClearChanges();
    }
    if (!state) return;
    state->PushGameState();
    const std::uint32_t word = state->GetGameState();
    // Keeps the top and bottom bytes of the state word, puts the mode into bits 16 to 23 and the
    // screen into bits 8 to 15. Screen 25 is 0x19, so 0xAA1122BB becomes 0xAA, the mode byte,
    // 0x19, 0xBB.
    const std::uint32_t next = (word & 0xFF0000FFu) | static_cast<std::uint32_t>(kGameStateMode_MultiplayerServer) << 16 |
                               static_cast<std::uint32_t>(kLobbyScreen) << 8;
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* out) { out->AddPayloadULong(next); });
}

// Carries the settings over to the campaign state and asks for it to be saved under its own name.
// Without a current campaign nothing happens.
void MPServerScreen::CopySettingsIntoCampaign(const VokGameInfo& local) {
    IVokDataMgr* data = IVokDataMgr::Get();
    CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
    if (!campaign) return;
    // The row is disabled once campaign mode has begun, and the campaign then keeps the difficulty
    // it has.
    if (IsRowEnabled(kGeneral, 1)) campaign->SetDifficulty(local.GetDifficulty());
    campaign->SetAfterActionTimer(static_cast<std::int32_t>(local.GetAARTimer()));
    campaign->SetFirstPersonOnly(local.IsFlagSet(kGameInfoFlag_FirstPersonOnly));
    campaign->SetObserversAllowed(local.IsFlagSet(kGameInfoFlag_ObserversAllowed));
    campaign->SetFriendlyFireLethal(local.IsFlagSet(kGameInfoFlag_FriendlyFireLethal));
    campaign->SetWeaponSwappingAllowed(local.IsFlagSet(kGameInfoFlag_WeaponSwapping));
    campaign->SetIFFType(local.GetIFFType());
    campaign->SetVoiceSetting(local.GetVoiceSetting());
    campaign->SetSetupTime(static_cast<std::int32_t>(local.GetSetupTime()));
    campaign->SetKitRestriction(local.GetKitRestriction());
    campaign->SetMaxPlayers(static_cast<std::uint8_t>(local.GetMaxPlayers()));
    const KQUnicodeString name = campaign->GetSaveName();
    KQSendMessage(kMsgID_SaveGame, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayload(name.CStr());
        out->AddPayload(true);
        out->AddPayload(kSavedCampaignKind);
    });
}

// Puts the campaign back to the squad of its current mission and asks for the one after the last
// completed. Without a campaign state it returns before campaign mode is switched on.
void MPServerScreen::SetUpNextCampaignMission() {
    IVokDataMgr* data = IVokDataMgr::Get();
    CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
    const CampaignFile* file = data ? data->GetCampaignFile() : nullptr;
    if (!campaign) return;
    data->SetInCampaignMode(true);
    // The squad as it was when the current mission was reached.
    const PersistentRoster* roster = campaign->GetMissionRoster(campaign->GetCurrentMissionNumber());
    // The roster was fetched by the current mission number just above, so that lookup has to stay
    // ahead of the change of number below. If there is no stored roster, the squad remains reset.
    campaign->ResetCurrentRoster();
    if (roster) campaign->RestoreCurrentRoster(*roster);
    // With mission 2 completed the next is 3, which must be below the number of missions.
    // Otherwise campaign mode stays on and the squad restored, but no mission is requested.
    const std::int32_t next = campaign->GetLastMissionCompleted() + 1;
    // Past the campaign's last mission there is none to ask for.
    if (!file || next < 0 || static_cast<std::uint32_t>(next) >= file->GetNumMissions()) return;
    const KQString mission = file->GetMissionFileName(static_cast<std::uint32_t>(next));
    // Set before the lock is requested, so the campaign already names the mission being asked for.
    campaign->SetCurrentMissionNumber(next);
    RequestMissionLock(mission.CStr(), nullptr, true);
}

void MPServerScreen::OnAccept() {
    const VokRootContainer* root = VokRootContainer::Get();
    // A press counts only while the legend offers A, which SetLegend limits to editing and
    // withholds from pure clients.
    if (root && !root->IsLegendA()) return;
    if (mEditMode == 1) {
        ApplySettings();
        const VokGameInfo* local = Local();
        if (local && mGameInfoAtShow.DiffersFrom(*local))
            KQSendMessage(kMsgID_UpdateServerScript, KQMessageRoute::SendAll(kSystemChannel_Sim));
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    // In a running game the settings were just sent, and the screen only has to close. Creating a
    // game is for the case that none exists yet.
    if (state && state->InMultiplayerMode()) {
        OnBack();
        return;
    }
    // Read before CreateGame, because the answer comes from another source once the game state
    // says multiplayer.
    const bool split = IsSplitScreen();
    CreateGame();
    CloseSelf();
    if (split) OpenScreen("GAME_LOBBY", true);
}

// Leads from viewing to editing; nothing here leads back.
void MPServerScreen::OnXButton() {
    const VokRootContainer* root = VokRootContainer::Get();
    if (root && !root->IsLegendX()) return;
    if (mEditMode == 0) {
        mEditMode = 1;
        // Show paused this timer, and here the host's decision to edit resets it.
        if (auto* manager = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get());
            manager && manager->InMultiplayerServerMode() && Local() && Local()->IsFlagSet(kGameInfoFlag_AutoStart))
            manager->ResetSetupTimer();
    }
    // The arrows tell the player that values can be stepped, so they follow the edit mode on all
    // panes at once.
    for (OptionsList* list : mLists)
        if (list) list->SetArrows(mEditMode == 1);
    RefreshPane();
}
