/*
 * Shows the results after a multiplayer mission: a score page and a statistics page for solo and
 * team games, and a co-op page that switches between a summary and single soldiers. Show takes a
 * snapshot of the game's state and picks the page, and RefreshPage rebuilds it after each change.
 * The data comes from the live rules and object managers or, once mUseLiveData is false, from the
 * stored shooter table, which host messages can refresh. Buttons act only while the legend shows
 * them, so SetLegend decides who may do what. The host's accept resets the mission, advances a won
 * campaign and takes every console to the lobby.
 */
#include "screens/MPAfterAction.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/campaign/CampaignFile.h"
#include "data/campaign/CampaignStateFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQSystemID.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/ShooterData.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

constexpr const char* kLobby = "GAME_LOBBY";
// OnAccept packs one of these screen numbers into bits 8 to 15 of the game state word.
constexpr std::uint8_t kLobbyScreen = 25, kSplitLobbyScreen = 27;
constexpr std::uint32_t kMissionSeparator = 0xE00055, kCoopSeparator = 0xE00057;
constexpr std::uint32_t kStatsOpen = 0xE00052, kStatsTime = 0xE00053, kStatsSpace = 0xE001F8, kStatsClose = 0xE00054;
constexpr std::uint32_t kWonText = 0xE00456, kLostText = 0xE00457, kYesText = 0xE000A2, kNoText = 0xE000A3;
constexpr std::uint32_t kNormalText = 0xE00273, kHardText = 0xE00274;
constexpr std::uint32_t kSoldiersUpLabel = 0xE00458, kSoldierUpLabel = 0xE00459;
constexpr std::uint32_t kTitleLives = 0xE00492, kTitleRespawns = 0xE00491, kTitleSoloCol = 0xE001E6, kTitleTeamCol = 0xE000BE;
constexpr std::int32_t kSavedCampaign = 2;
// The statistics the pages show, of the rules manager's counters (gunfire and blast each):
// 1 kills (2, 12), 1b teammates killed, which the co-op pages subtract (4, 14), 2 players
// killed (6, 16), 3 captives killed (5, 15), 4 head shots (8).
enum Statistic { kStat1, kStat1b, kStat2, kStat3, kStat4 };

KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}
KQUnicodeString Number(std::int64_t n) { return Wide(std::to_string(n).c_str()); }
void ShowIf(KQComponent* c, bool on) {
    if (c) c->Show(on);
}
void Put(KQTextComponent* text, const KQUnicodeString& value) {
    if (text) text->SetText(value);
}
// The cleared text is empty: entry 0x4F of the string table is the dialogs' code caption.
void PutID(KQTextComponent* text, std::uint32_t id) {
    if (!text) return;
    if (id == MPAfterAction::kCleared) text->SetText(KQUnicodeString());
    else text->SetStringID(static_cast<std::int32_t>(id));
}
// Only the first item of a column is looked up by name; item i is the child i places after it. The
// layout must therefore keep a column's items next to each other and in row order, or rows would
// bind to the wrong components. A missing first item gives null.
KQComponent* After(KQContainer* parent, const char* first, std::uint32_t i) {
    const std::int32_t at = parent ? parent->FindChildIndex(first) : -1;
    return at < 0 ? nullptr : parent->GetChild(static_cast<std::uint32_t>(at) + i);
}
KQTextComponent* TextAfter(KQContainer* parent, const char* first, std::uint32_t i) {
    return dynamic_cast<KQTextComponent*>(After(parent, first, i));
}
KQTextComponent* TextIn(KQContainer* parent, const char* name) {
    return parent ? dynamic_cast<KQTextComponent*>(parent->FindChild(name)) : nullptr;
}
// Squads 0 and 1 keep their colour when highlighted, so in a team game the selected row stands out
// by its background alone. Only other squads change their text colour.
std::int32_t SquadColour(std::int32_t squad, bool highlighted) {
    if (squad == 0) return MPAfterAction::kColorBlue;
    if (squad == 1) return MPAfterAction::kColorGold;
    return highlighted ? screens::kRowTextHighlight : screens::kRowTextNormal;
}
bool SplitScreen() {
    // No network manager counts as a local game, which also turns off the local and host icons.
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    return !net || net->IsGameLocal();
}
std::int32_t Stat(const ShooterData& record, Statistic which) {
    // The rows follow the order of Statistic. A pair of equal numbers marks a single counter that
    // must not be added twice: kStat1 with 5 in counter 2 and 1 in counter 12 gives 6, while
    // kStat4 reads counter 8 once.
    static constexpr std::uint32_t kCounters[][2] = {{2, 12}, {4, 14}, {6, 16}, {5, 15}, {8, 8}};
    const auto& c = kCounters[which];
    return c[0] == c[1] ? record.GetCounter(c[0]) : record.GetCounter(c[0]) + record.GetCounter(c[1]);
}
// A soldier without a record counts as zero, so callers can sum over members without a test.
std::int32_t Stat(const ShooterData* record, Statistic which) { return record ? Stat(*record, which) : 0; }

}  // namespace

MPAfterAction::~MPAfterAction() { UnregisterHandlers(); }

// --- Pure rules

KQUnicodeString MPAfterAction::ElapsedText(float seconds) {
    // Rounds to the nearest second first, so 59.6 reads "01:00" and not "00:59". From one hour on
    // the hours come in front: 3725.4 reads "1:02:05".
    const auto s = static_cast<std::int32_t>(seconds + 0.5f);
    char text[24];
    if (s < 3600) std::snprintf(text, sizeof text, "%02d:%02d", (s / 60) % 60, s % 60);
    else std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
    return Wide(text);
}

// The second count as a percentage of the first, rounded to nearest in whole numbers: 3 and 2 give
// (400 + 3) / 6 = 67. Zero in the first returns 0 instead of dividing by it, and a second count
// above the first is capped at 100. The products of 16-bit inputs fit in 32 bits.
std::uint32_t MPAfterAction::HitPercent(std::uint16_t first, std::uint16_t second) {
    if (first == 0) return 0;
    const std::uint32_t rounded = (std::uint32_t{second} * 200u + first) / (2u * first);
    return std::min<std::uint32_t>(100, rounded);
}

bool MPAfterAction::ContinueDue(float timer, float shownFor) {
    // The timer is cut to whole seconds, so 30.7 is due after 30 seconds, while anything below 1
    // means there is no automatic continue.
    const auto whole = static_cast<std::int32_t>(timer);
    return whole > 0 && shownFor >= static_cast<float>(whole);
}

// A soldier with 10, 1 and 0 who is still up in a won mission gets 30 + 6 + 0 + 100 + 2000 = 2136,
// and hard difficulty doubles the whole sum to 4272.
std::int32_t MPAfterAction::SoldierScore(std::int32_t s1, std::int32_t s2, std::int32_t s3, bool down, bool won,
                                         bool hard) {
    std::int32_t score = 3 * s1 + 6 * s2 + 20 * s3 + (down ? 0 : 100) + (won ? 2000 : 0);
    return hard ? 2 * score : score;
}

// --- The game's sources

const VokGameInfo* MPAfterAction::Description() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? state->GetGameDescription() : nullptr;
}

float MPAfterAction::NowSeconds() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

std::uint32_t MPAfterAction::CompanyCount() const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    return rules ? rules->GetNumberOfCompanies() : 0;
}

const Company* MPAfterAction::CompanyAt(std::uint32_t index) const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    return rules && index < rules->GetNumberOfCompanies() ? rules->GetCompany(index) : nullptr;
}

// Collects what the pages need about one soldier from the object, network and rules managers.
// Returns false, with out untouched, when the object is gone or the id is negative, as it is in a
// cleared row.
bool MPAfterAction::FindSoldier(std::int32_t id, Soldier& out) const {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    const ISimHuman* soldier = objects && id >= 0 ? objects->GetSimHuman(static_cast<std::uint32_t>(id)) : nullptr;
    if (!soldier) return false;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    const bool split = SplitScreen();
    const KQPlayerID player(soldier->GetPlayerID());
    out.name = soldier->GetUnicodeDisplayName();
    out.objectID = id;
    // The local and host marks tell consoles apart, so both stay off when everyone plays on this
    // one.
    out.local = !split && rules && player.mSystemID == rules->GetLocalSystemID();
    out.host = !split && rules && player.mSystemID == rules->GetMasterSystemID(kSystemChannel_Sim);
    out.down = soldier->IsDown();
    out.deaths = soldier->GetRespawnCount();
    // A soldier whose player id byte is 0xFF is not looked up and keeps slot -1 and no guest mark.
    // A non-null info also proves that net is non-null, which the slot loop below relies on.
    const VokPlayerInfo* info = net && player.GetByte() != 0xFF ? net->GetPlayerInfo(player) : nullptr;
    out.playerSlot = -1;
    // The slot is found by comparing pointers: it is the index whose entry is the very same player
    // information. GetLastPlayerIndex is itself a valid index, hence the inclusive bound.
    for (std::int32_t slot = 0; info && slot <= net->GetLastPlayerIndex() && out.playerSlot < 0; ++slot)
        if (net->GetPlayerInfoAt(slot) == info) out.playerSlot = slot;
    out.guest = info && info->GetOnlineUserInfo().IsOnlineGuest();
    // Squad 2 stands for neither team; SquadColour gives it the plain text colours. ClearRow uses
    // the same value.
    std::int32_t squad = 2;
    out.squad = rules && rules->GetSquadOfSoldier(id, squad) ? squad : 2;
    return true;
}

const ShooterData* MPAfterAction::LiveRecord(std::int32_t id) const {
    VokRulesMgr* rules = VokRulesMgr::Get();
    return rules && id >= 0 ? rules->FindShooterRecord(id) : nullptr;
}

const ShooterData& MPAfterAction::TableEntry(std::uint32_t squad, std::uint32_t entry) const {
    // Callers get a reference, so an index outside the table, or a table without a rules manager,
    // needs an entry that outlives the call. Its default state is what they then read.
    static const ShooterData kEmpty;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    return rules && squad < kShooterSquadRows && entry < kShooterColumns ? rules->GetShooterRecord(squad, entry) : kEmpty;
}

// Finds the platoon of the local player and reports its company through the parameter. The company
// is set to -1 first, so without a rules manager the caller does not see an old index.
const Platoon* MPAfterAction::PlayersPlatoon(std::int32_t& company) const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    std::int32_t platoon = -1;
    company = -1;
    if (!rules || !rules->GetPlayerPlatoon(company, platoon) || company < 0 || platoon < 0) return nullptr;
    return rules->GetPlatoon(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon));
}

bool MPAfterAction::MissionWon() const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    return rules && rules->GetEndGameResult() == 1;
}

bool MPAfterAction::InCampaign() const {
    const IVokDataMgr* data = IVokDataMgr::Get();
    return data && data->InCampaignMode();
}

bool MPAfterAction::IsHost() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InMultiplayerServerMode();
}

bool MPAfterAction::IsNetworkMaster() const {
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    return !SplitScreen() && rules && rules->IsMaster(kSystemChannel_Sim);
}

bool MPAfterAction::IsWaiting() const {
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    if (!rules) return false;
    // This console waits if its own system id is in the slave set of the waiting channel. Show
    // then reads the stored table instead of live data.
    return KQSystemID::SetIncludesID(rules->GetSystemIDSet(kSystemChannel_Waiting, kSystemScope_Slaves),
                                     rules->GetLocalSystemID());
}

// --- Binding

void MPAfterAction::Finish() {
    VokSceneContainer::Finish();
    mCountdown = FindChild("LAUNCH_COUNT_DOWN");
    mScoreView = dynamic_cast<KQContainer*>(FindChild("SCORE_VIEW"));
    mStatView = dynamic_cast<KQContainer*>(FindChild("STAT_VIEW"));
    mCoopView = dynamic_cast<KQContainer*>(FindChild("COOP_VIEW"));
    // Each view is optional. If one is absent its members keep their null pointers, and the
    // helpers that write to them skip null.
    if (KQContainer* view = mScoreView) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::string n = std::to_string(i);
            mDetailBars[i] = TextIn(view, ("DETAIL_BAR" + n).c_str());
            mTitles[i] = TextIn(view, ("TITLES" + n).c_str());
            mSquadTitles[i] = TextIn(view, ("SQUAD_TITLES" + n).c_str());
        }
        mSoloTitle = view->FindChild("SOLO_TITLE");
        for (std::uint32_t i = 0; i < kMaxPlayersDisplayed; ++i) {
            PlayerRow& row = mRows[i];
            row.mLocalPlayerIcon = After(view, "LOCAL_PLAYER_ICON0", i);
            row.mHostIcon = After(view, "HOST_ICON0", i);
            row.mName = TextAfter(view, "PLAYER0", i);
            row.mGuestName = TextAfter(view, "GUEST0", i);
            row.mGuestIcon = After(view, "GUEST_ICON0", i);
            row.mSoloRank = TextAfter(view, "SOLO_RANK0", i);
            row.mScoreOrKills = TextAfter(view, "SCORE_OR_KILLS0", i);
            row.mDeaths = TextAfter(view, "DEATHS0", i);
            row.mAlive = After(view, "ALIVE0", i);
            row.mRowBack = After(view, "ROW0", i);
            // The base colour is kept in the row because ColourRow has to restore it when the
            // highlight moves on.
            row.mRowColour = i % 2 ? screens::kRowColorOdd : screens::kRowColorEven;
            if (row.mRowBack && i % 2) row.mRowBack->SetIndexedValue(0, static_cast<std::uint32_t>(screens::kRowColorOdd));
        }
    }
    if (KQContainer* view = mStatView) {
        mStatPlayer = TextIn(view, "PLAYER");
        for (std::uint32_t i = 0; i < 4; ++i) mStatFields[i] = TextIn(view, ("FIELD" + std::to_string(i)).c_str());
        // The arrays hold two lists one after the other: entries 0 to kStatEntries - 1 for the
        // killers and the rest for the killed. BuildStatPage computes its index the same way.
        for (std::uint32_t i = 0; i < kStatEntries; ++i) {
            mStatCounts[i] = TextAfter(view, "FIELD4", i);
            mStatNames[i] = TextAfter(view, "KILL_NAME0", i);
            mStatGuestIcons[i] = After(view, "KILL_GUEST_ICON0", i);
            mStatCounts[kStatEntries + i] = TextAfter(view, "FIELD9", i);
            mStatNames[kStatEntries + i] = TextAfter(view, "KILL_NAME4", i);
            mStatGuestIcons[kStatEntries + i] = After(view, "KILL_GUEST_ICON4", i);
        }
        for (std::uint32_t i = 1; i < 13; i += 2)
            if (KQComponent* back = After(view, "ROW0", i)) back->SetIndexedValue(0, static_cast<std::uint32_t>(screens::kRowColorOdd));
    }
    if (KQContainer* view = mCoopView) {
        mMissionInfo = TextIn(view, "MISSION_INFO");
        mMissionWon = TextIn(view, "MISSION_WON");
        mScoreNames0 = view->FindChild("SCORE_NAMES0");
        mScoreNames5 = TextIn(view, "SCORE_NAMES5");
        for (std::uint32_t i = 0; i < mScoreValues.size(); ++i) mScoreValues[i] = TextIn(view, ("SCORE_VALUES" + std::to_string(i)).c_str());
        mTotalValue = TextIn(view, "TOTAL_VALUE");
        mPrev = view->FindChild("PREV");
        mNext = view->FindChild("NEXT");
    }
    // Registered after the binding, since the countdown handler writes to mCountdown and an
    // earlier message would find it null.
    RegisterHandlers();
}

void MPAfterAction::RegisterHandlers() {
    screens::RegisterHandler(this, kMsgID_LaunchCountdown, &MPAfterAction::HandleLaunchCountdown, screens::kHandlersForLife,
                             KQSenderRights::Host());
    // The host's word that every console goes back to the lobby, which may come after its
    // close of every screen: taken from the host alone, and for the lobby alone, never as a
    // way to open any screen.
    screens::RegisterHandler(this, kMsgID_OpenScreen, &MPAfterAction::HandleHostOpensLobby, screens::kHandlersForLife,
                             KQSenderRights::Host());
}

void MPAfterAction::UnregisterHandlers() {
    // Also covers the two handlers that are registered only while shown, because the screen can be
    // destroyed while it is still visible.
    for (std::uint16_t id : {kMsgID_LaunchCountdown, kMsgID_DownloadScoreBoardStats, kMsgID_HostGameInfo, kMsgID_OpenScreen})
        screens::UnregisterHandler(this, id);
}

// --- Showing

void MPAfterAction::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        // UpdateRenderNode measures the automatic continue from this moment.
        mShowTime = NowSeconds();
        const IVokNetworkMgr* net = IVokNetworkMgr::Get();
        ShowLiveIcon(net && net->IsOnlineGame());
        const VokGameInfo* game = Description();
        mLobbyConfig = game ? game->GetLobbyConfig() : 0;
        mCoopSummary = IsCoop();
        mPage = IsCoop() ? kPageCoop : kPageScore;
        mLocalWaiting = IsWaiting();
        mUseLiveData = !mLocalWaiting;
        // Taken once at opening: OnAccept still needs the result for the campaign after it has
        // sent the mission reset.
        mMissionSuccess = MissionWon();
        mInCampaign = InCampaign();
        IVokDataMgr* data = IVokDataMgr::Get();
        mLastCampaignMission = false;
        if (IsCoop()) {
            std::int32_t company = -1;
            // The co-op page reads live data through the player's own platoon, so without one it
            // falls back to the stored table. This must be settled before BuildCoopValues, which
            // chooses its source by the flag.
            if (!mUseLiveData || !PlayersPlatoon(company)) mUseLiveData = false;
            BuildCoopValues();
        }
        SetTitles();
        RefreshPage();
        if (mInCampaign && data) {
            const CampaignFile* campaign = data->GetCampaignFile();
            const CampaignStateFile* state = data->GetCurrentCampaignState();
            // Mission numbers start at 0, so with 10 missions the last is number 9 and 10 == 9 + 1
            // holds. OnAccept then leaves the campaign where it is.
            mLastCampaignMission = campaign && state &&
                                   static_cast<std::int64_t>(campaign->GetNumMissions()) == state->GetCurrentMissionNumber() + 1;
        }
        // Must come before SetLegend, which takes most buttons away while the countdown is
        // visible.
        ShowIf(mCountdown, false);
        SetLegend();
        // These messages bring new stored results, which matter only to a visible page, so the
        // handlers go again when the screen is hidden.
        for (std::uint16_t id : {kMsgID_DownloadScoreBoardStats, kMsgID_HostGameInfo})
            screens::RegisterHandler(this, id, &MPAfterAction::HandleScoresChanged, screens::kHandlersWhileShown,
                                     KQSenderRights::Host());
    } else {
        // The legend belongs to the root and is shared, so the button texts set by SetLegend must
        // not stay behind for the next screen.
        if (root) root->ResetLegendTexts();
        screens::HideLegend();
        for (std::uint16_t id : {kMsgID_DownloadScoreBoardStats, kMsgID_HostGameInfo}) screens::UnregisterHandler(this, id);
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

void MPAfterAction::SetTitles() {
    const VokGameInfo* game = Description();
    // Respawn type 0, or no game description, means a game of lives. LayOutRow makes the same test
    // to choose between the alive icon and the death count, so the column title and the column
    // must change together.
    const bool lives = !game || game->GetRespawnType() == 0;
    if (mTitles[1]) {
        PutID(mTitles[1], lives ? kTitleLives : kTitleRespawns);
        mTitles[1]->SetAlignment(lives ? 3 : 2, true);
    }
    if (mLobbyConfig == kLobbySolo || mLobbyConfig == kLobbyTeam)
        PutID(mTitles[0], mLobbyConfig == kLobbySolo ? kTitleSoloCol : kTitleTeamCol);
}

void MPAfterAction::SetLegend() {
    VokRootContainer* root = VokRootContainer::Get();
    // The Y button leads back when the page is already the detail's counterpart: on co-op this
    // follows the summary flag, elsewhere the score page. RefreshPage calls this method last, so
    // the text follows every page change.
    const bool yTerm = IsCoop() ? mCoopSummary : mPage == kPageScore;
    if (root) {
        root->SetLegendTextID(VokRootContainer::kLegendA, kLegendA);
        root->SetLegendTextID(VokRootContainer::kLegendX, kLegendX);
        root->SetLegendTextID(VokRootContainer::kLegendY, yTerm ? kLegendYBack : kLegendY);
        root->SetLegendTextID(VokRootContainer::kLegendB, mLocalWaiting ? kLegendBLeave : kLegendBAgain);
    }
    // The detail pages look up live soldiers and records, so Y is offered only with live data.
    const bool y = mUseLiveData && !mLocalWaiting;
    // During a launch countdown just the page switch remains. The handlers test the legend, so
    // this is also what stops the host from accepting or launching again.
    if (mCountdown && mCountdown->IsVisible()) {
        screens::ShowLegend(false, false, y, false, true);
        return;
    }
    const bool host = IsHost();
    // The host gets the buttons that control the game, and a waiting client gets the second one in
    // order to leave. The fourth is withheld from the host of a campaign whose mission was lost.
    screens::ShowLegend(host, host || mLocalWaiting, y, host && (!mInCampaign || mMissionSuccess), true);
}

void MPAfterAction::CutLegend() {
    const VokRootContainer* root = VokRootContainer::Get();
    // Y keeps its state while the others go. Callers use this as they start a launch, so that a
    // second press does not start it again.
    screens::ShowLegend(false, false, root && root->IsLegendY(), false, true);
}

void MPAfterAction::RefreshPage() {
    const bool soloOrTeam = mLobbyConfig == kLobbySolo || mLobbyConfig == kLobbyTeam;
    switch (mPage) {
        case kPageScore:
            // The fill methods set the count anew, and StepRow uses it as its limit, so an unknown
            // lobby type must leave it at zero.
            mNumPlayersDisplayed = 0;
            BuildScorePage();
            SetTitleTextID(static_cast<std::int32_t>(mLobbyConfig == kLobbySolo ? kTitleSolo : kTitleOther));
            break;
        case kPageStats:
            BuildStatPage();
            SetTitleTextID(static_cast<std::int32_t>(kTitleStats));
            break;
        default:
            BuildCoopPage();
            SetTitleTextID(static_cast<std::int32_t>(mCoopSummary ? kTitleOther : kTitleSolo));
            break;
    }
    // The views overlap in one screen, so visibility is set for all of them on each refresh and
    // not just for the one that was built.
    const bool score = mPage == kPageScore;
    ShowIf(mSoloTitle, score && mLobbyConfig == kLobbySolo);
    for (KQTextComponent* title : mSquadTitles) ShowIf(title, score && mLobbyConfig == kLobbyTeam);
    for (KQTextComponent* title : mTitles) ShowIf(title, score);
    ShowIf(mMissionInfo, mPage == kPageCoop && mCoopSummary);
    ShowIf(mScoreNames0, mPage == kPageCoop && mCoopSummary);
    ShowIf(mPrev, mPage == kPageCoop && !mCoopSummary);
    ShowIf(mNext, mPage == kPageCoop && !mCoopSummary);
    ShowIf(mScoreView, score && soloOrTeam);
    ShowIf(mStatView, mPage == kPageStats && soloOrTeam);
    ShowIf(mCoopView, mPage == kPageCoop && IsCoop());
    SetLegend();
}

KQUnicodeString MPAfterAction::Elapsed() const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    float seconds = rules ? rules->GetMissionEndTime() - rules->GetMissionStartTime() : 0.0f;
    // A mission time that rounds to zero counts as unknown and is replaced by the time in the game
    // description: 0.4 seconds falls back, 0.5 does not.
    if (static_cast<std::int32_t>(seconds + 0.5f) == 0) {
        const VokGameInfo* game = Description();
        seconds = game ? game->GetElapsedTime() : 0.0f;
    }
    return ElapsedText(seconds);
}

KQUnicodeString MPAfterAction::MissionLine(std::uint32_t separator) const {
    IVokDataMgr* data = IVokDataMgr::Get();
    KQUnicodeString line = screens::MissionUIName(data ? data->GetMission() : nullptr);
    line.Append(screens::Text(separator).CStr());
    KQUnicodeString gameType;
    if (const VokRulesMgr* rules = VokRulesMgr::Get()) rules->GetGameTypeName(gameType);
    line.Append(gameType.CStr());
    return line;
}

std::uint32_t MPAfterAction::TableCount(std::uint32_t squad) const {
    std::uint32_t n = 0;
    for (std::uint32_t c = 0; c < kShooterColumns; ++c) n += TableEntry(squad, c).IsFlagSet(kShooterFlag_Present) ? 1 : 0;
    return n;
}

// --- The score page

void MPAfterAction::BuildScorePage() {
    Put(mDetailBars[0], MissionLine(kMissionSeparator));
    // Clearing every row first keeps players of an earlier, longer list from staying on screen.
    for (PlayerRow& row : mRows) ClearRow(row);
    if (mLobbyConfig == kLobbySolo) FillSolo();
    else if (mLobbyConfig == kLobbyTeam) FillTeam();
    if (mSelectedRow == -1) mSelectedRow = 0;
    // The highlight comes last because filling a row ends by giving it its normal colours. A
    // selection of -1 means that none was made yet and becomes the first row.
    if (mSelectedRow >= 0 && mSelectedRow < kMaxPlayersDisplayed) ColourRow(mRows[static_cast<std::uint32_t>(mSelectedRow)], true);
}

void MPAfterAction::FillSolo() {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // A waiting console shows the elapsed time in place of the winner line.
    if (mLocalWaiting) {
        Put(mDetailBars[1], Elapsed());
    } else if (!rules || rules->GetEndGameMovie() < 0) {
        PutID(mDetailBars[1], kNoWinner);
    } else {
        KQUnicodeString line;
        line.Set(rules->GetEndGameText().CStr());
        line.Append(screens::Text(kWinnerSuffix).CStr());
        Put(mDetailBars[1], line);
    }
    struct Entry {
        std::int32_t rank;
        std::uint32_t index;
    };
    Entry entries[kMaxPlayersDisplayed];
    std::uint32_t count = 0;
    // Zero companies, whether counted or forced by stored data, leads to the table branch below.
    const std::uint32_t companies = mUseLiveData ? CompanyCount() : 0;
    if (companies > 0) {
        // The limit on count also guards the entries array, which has room for
        // kMaxPlayersDisplayed.
        for (std::uint32_t i = 0; i < companies && count < kMaxPlayersDisplayed; ++i) {
            const Company* company = CompanyAt(i);
            if (!company || !company->HasPlatoonWithPlayers()) continue;
            const Platoon* platoon = company->GetPlatoon(0);
            if (!platoon || platoon->GetNumberOfMembers() == 0) continue;
            // In a solo game each company stands for one player, the first member of its first
            // platoon.
            const ShooterData* record = LiveRecord(platoon->GetMemberID(0));
            // A player without a record gets a rank one past the displayed maximum and so sorts
            // behind the places within it.
            entries[count++] = Entry{record ? record->GetPlace() : kMaxPlayersDisplayed + 1, i};
        }
        // Equal ranks keep the companies' order.
        std::stable_sort(entries, entries + count, [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
        for (std::uint32_t k = 0; k < count; ++k) {
            const Company* company = CompanyAt(entries[k].index);
            const Platoon* platoon = company ? company->GetPlatoon(0) : nullptr;
            Soldier soldier;
            // Someone who left between sorting and filling leaves a cleared row that still counts,
            // so the rows below keep their places.
            if (platoon && platoon->GetNumberOfMembers() > 0 && FindSoldier(platoon->GetMemberID(0), soldier)) {
                LayOutRow(mRows[k]);
                FillLive(mRows[k], soldier, company);
            }
        }
        mNumPlayersDisplayed = static_cast<std::int32_t>(count);
        return;
    }
    // Recording the fallback matters beyond this page: it takes the Y button away and lets
    // HandleScoresChanged refresh the screen when new results come in.
    mUseLiveData = false;
    // Solo results lie in row 2 of the stored table, the team results in rows 0 and 1.
    for (std::uint32_t c = 0; c < kShooterColumns && count < kMaxPlayersDisplayed; ++c)
        if (TableEntry(2, c).IsFlagSet(kShooterFlag_Present)) entries[count++] = Entry{TableEntry(2, c).GetPlace(), c};
    std::stable_sort(entries, entries + count, [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
    for (std::uint32_t k = 0; k < count; ++k) {
        LayOutRow(mRows[k]);
        FillStored(mRows[k], TableEntry(2, entries[k].index));
    }
    mNumPlayersDisplayed = static_cast<std::int32_t>(count);
}

void MPAfterAction::FillTeam() {
    mNumPlayersDisplayed = 0;
    Put(mDetailBars[1], Elapsed());
    // Indexed by squad. If two companies share a squad, the later one is kept.
    const Company* bySquad[2] = {nullptr, nullptr};
    if (mUseLiveData)
        for (std::uint32_t i = 0; i < CompanyCount(); ++i)
            if (const Company* company = CompanyAt(i); company && (company->GetSquad() == 0 || company->GetSquad() == 1))
                bySquad[company->GetSquad()] = company;
    // The stored table decides which team comes first, even when the rows are live. If squad 0
    // does not hold place 1, lead is 1 and the order becomes 1, 0.
    const std::uint32_t lead = TableEntry(0, 0).GetPlace() == 1 ? 0 : 1;
    const std::uint32_t order[2] = {lead, 1 - lead};
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::uint32_t squad = order[k];
        const std::int32_t score = bySquad[squad] ? bySquad[squad]->GetScore()
                                                  : static_cast<std::int32_t>(TableEntry(squad, 0).GetScore());
        // Here k is the position on screen and squad the team shown there, so the title goes by k
        // and its colour by squad.
        Put(mSquadTitles[k], Number(score));
        if (mSquadTitles[k]) mSquadTitles[k]->SetColorID(squad == 0 ? kColorBlue : kColorGold);
    }
    // Live rows need both teams. If either company is gone, the rows of both come from the table,
    // so one list does not mix the two sources.
    if (bySquad[0] && bySquad[1]) {
        for (std::uint32_t squad : order) {
            const Company* company = bySquad[squad];
            const Platoon* platoon = company->GetPlatoon(0);
            const std::uint32_t members = platoon ? platoon->GetNumberOfMembers() : 0;
            for (std::uint32_t m = 0; m < members && mNumPlayersDisplayed < kMaxPlayersDisplayed; ++m) {
                Soldier soldier;
                // The row is taken only after the soldier was found, so a departed member leaves
                // no gap, unlike in FillSolo.
                if (!FindSoldier(platoon->GetMemberID(m), soldier)) continue;
                PlayerRow& row = mRows[static_cast<std::uint32_t>(mNumPlayersDisplayed++)];
                LayOutRow(row);
                FillLive(row, soldier, company);
            }
        }
    } else {
        mUseLiveData = false;
        for (std::uint32_t squad : order)
            for (std::uint32_t c = 0; c < kShooterColumns && mNumPlayersDisplayed < kMaxPlayersDisplayed; ++c) {
                const ShooterData& entry = TableEntry(squad, c);
                if (!entry.IsFlagSet(kShooterFlag_Present)) continue;
                PlayerRow& row = mRows[static_cast<std::uint32_t>(mNumPlayersDisplayed++)];
                LayOutRow(row);
                FillStored(row, entry);
            }
    }
    KQASSERT_TEXT(mNumPlayersDisplayed <= kMaxPlayersDisplayed, "mNumPlayersDisplayed <= kMaxPlayersDisplayed");
}

// Sets a row's starting visibility for the game type. It must run before FillLive or FillStored,
// which then hide the alive icon of a soldier who is down and may swap in the guest name.
void MPAfterAction::LayOutRow(PlayerRow& row) {
    const VokGameInfo* game = Description();
    const bool lives = !game || game->GetRespawnType() == 0;
    ShowIf(row.mName, true);
    ShowIf(row.mGuestName, false);
    ShowIf(row.mGuestIcon, false);
    ShowIf(row.mSoloRank, mLobbyConfig == kLobbySolo);
    ShowIf(row.mDeaths, !lives);
    ShowIf(row.mAlive, lives);
}

void MPAfterAction::FillLive(PlayerRow& row, const Soldier& soldier, const Company* company) {
    const ShooterData* record = LiveRecord(soldier.objectID);
    row.mObjectID = soldier.objectID;
    row.mPlayerSlot = soldier.playerSlot;
    ShowIf(row.mLocalPlayerIcon, soldier.local);
    ShowIf(row.mHostIcon, soldier.host);
    Put(row.mName, soldier.name);
    Put(row.mGuestName, soldier.name);
    Put(row.mSoloRank, Number(record ? record->GetPlace() : 0));
    // The same column shows the company's score in a solo game and the soldier's own kills in a
    // team game.
    const std::int64_t points = mLobbyConfig == kLobbySolo ? (company ? company->GetScore() : 0) : Stat(record, kStat1);
    Put(row.mScoreOrKills, Number(points));
    // The respawn count does not yet include a death the soldier has not come back from, so two
    // respawns while down again read as 3.
    Put(row.mDeaths, Number(static_cast<std::int64_t>(soldier.deaths) + (soldier.down ? 1 : 0)));
    // A row without a player slot has no player information and is never a guest.
    const bool guest = row.mPlayerSlot >= 0 && soldier.guest;
    // The name was written to both fields, and only one of them is shown.
    if (guest) {
        ShowIf(row.mName, false);
        ShowIf(row.mGuestName, true);
        ShowIf(row.mGuestIcon, true);
    }
    if (soldier.down) ShowIf(row.mAlive, false);
    // ColourRow picks its colour from mSquad, so the squad has to be set first.
    row.mSquad = soldier.squad;
    ColourRow(row, false);
}

// Fills a row from the stored table. No object id is set, so the row keeps the -1 from ClearRow
// and the statistics page finds no soldier for it; the local player icon likewise stays hidden.
void MPAfterAction::FillStored(PlayerRow& row, const ShooterData& entry) {
    KQUnicodeString name;
    name.Set(entry.GetName().CStr());
    Put(row.mName, name);
    Put(row.mGuestName, name);
    Put(row.mSoloRank, Number(entry.GetPlace()));
    ShowIf(row.mHostIcon, entry.IsFlagSet(kShooterFlag_Host) && !SplitScreen());
    const std::int64_t points = mLobbyConfig == kLobbySolo ? static_cast<std::int64_t>(entry.GetScore()) : Stat(entry, kStat1);
    Put(row.mScoreOrKills, Number(points));
    Put(row.mDeaths, Number(entry.GetDeaths()));
    if (entry.IsFlagSet(kShooterFlag_Dead)) ShowIf(row.mAlive, false);
    row.mSquad = entry.GetSquad();
    ColourRow(row, false);
}

void MPAfterAction::ClearRow(PlayerRow& row) {
    for (KQComponent* c : {row.mLocalPlayerIcon, row.mGuestIcon, row.mAlive, row.mHostIcon}) ShowIf(c, false);
    for (KQTextComponent* t : {row.mName, row.mSoloRank, row.mGuestName, row.mScoreOrKills, row.mDeaths}) PutID(t, kCleared);
    // FindSoldier refuses -1, so a cleared row cannot lead to an old soldier.
    row.mObjectID = -1;
    row.mPlayerSlot = -1;
    row.mSquad = 2;
    ColourRow(row, false);
}

void MPAfterAction::ColourRow(PlayerRow& row, bool highlighted) {
    const std::int32_t colour = SquadColour(row.mSquad, highlighted);
    for (KQTextComponent* t : {row.mName, row.mSoloRank, row.mGuestName, row.mScoreOrKills, row.mDeaths})
        if (t) t->SetColorID(colour);
    for (KQComponent* c : {row.mLocalPlayerIcon, row.mGuestIcon, row.mAlive, row.mHostIcon})
        if (c) c->SetIndexedValue(0, static_cast<std::uint32_t>(colour));
    // The background returns to the row's own even or odd colour when the highlight leaves it.
    if (row.mRowBack)
        row.mRowBack->SetIndexedValue(0, static_cast<std::uint32_t>(highlighted ? screens::kRowColorHighlight : row.mRowColour));
}

// --- The statistics page

void MPAfterAction::BuildStatPage() {
    PutID(mStatPlayer, kCleared);
    for (KQTextComponent* t : mStatFields) PutID(t, kCleared);
    for (KQTextComponent* t : mStatCounts) PutID(t, kCleared);
    for (KQTextComponent* t : mStatNames) PutID(t, kCleared);
    for (KQComponent* c : mStatGuestIcons) ShowIf(c, false);
    // The page describes the row selected on the score page. Everything was blanked above, so an
    // invalid row or a departed soldier leaves an empty page and not the previous player's
    // numbers.
    if (mSelectedRow < 0 || mSelectedRow >= kMaxPlayersDisplayed) return;
    const PlayerRow& row = mRows[static_cast<std::uint32_t>(mSelectedRow)];
    Soldier soldier;
    if (!FindSoldier(row.mObjectID, soldier)) return;
    const std::int32_t colour = SquadColour(soldier.squad, false);
    const ShooterData* record = LiveRecord(soldier.objectID);
    // A solo game's player reads "3 (Kessa1)": the rank, the name in brackets.
    Put(mStatPlayer, mLobbyConfig == kLobbySolo && record ? screens::Bracketed(Number(record->GetPlace()), soldier.name)
                                                          : soldier.name);
    // Counts from the soldier and not from the record, so it appears even when there is no record.
    // The sum matches the death column in FillLive.
    Put(mStatFields[3], Number(static_cast<std::int64_t>(soldier.deaths) + (soldier.down ? 1 : 0)));
    if (record) {
        Put(mStatFields[0], Number(Stat(*record, kStat1)));
        Put(mStatFields[1], Number(HitPercent(record->GetCounter(0), record->GetCounter(1))));
        Put(mStatFields[2], Number(Stat(*record, kStat4)));
        // The killers, then the killed, each by count descending (equal counts in table order).
        for (std::uint32_t side = 0; side < 2; ++side) {
            // Side 0 collects the threats and side 1 the targets. The array has one place for each
            // table entry, so used cannot run past it.
            struct Entry {
                std::uint32_t id;
                std::int32_t count;
            };
            Entry entries[kShooterTableEntries];
            std::int32_t used = 0;
            for (std::int32_t i = 0; i < kShooterTableEntries; ++i) {
                std::uint32_t id = 0;
                std::int32_t count = 0;
                const std::uint8_t inUse = side == 0 ? record->GetThreat(i, id, count) : record->GetTarget(i, id, count);
                if (inUse) entries[used++] = Entry{id, count};
            }
            std::stable_sort(entries, entries + used, [](const Entry& a, const Entry& b) { return a.count > b.count; });
            // Only the first kStatEntries after sorting fit on the page. For side 1 and k = 2 the
            // slot is kStatEntries + 2, the third line of the second list.
            for (std::int32_t k = 0; k < used && k < kStatEntries; ++k) {
                const std::uint32_t at = side * kStatEntries + static_cast<std::uint32_t>(k);
                Put(mStatCounts[at], Number(entries[k].count));
                Soldier other;
                // The count stays even if that soldier is gone; just the name is left blank.
                if (FindSoldier(static_cast<std::int32_t>(entries[k].id), other)) {
                    Put(mStatNames[at], other.name);
                    ShowIf(mStatGuestIcons[at], other.playerSlot >= 0 && other.guest);
                }
            }
        }
    }
    for (KQTextComponent* t : {mStatPlayer, mStatFields[0], mStatFields[1], mStatFields[2], mStatFields[3]})
        if (t) t->SetColorID(colour);
}

// --- The co-op page

void MPAfterAction::BuildCoopValues() {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const bool hard = rules && rules->GetDifficultyLevel() == kDifficultyHard;
    std::int64_t s1 = 0, s2 = 0, s3 = 0, up = 0, score = 0;
    bool won = mMissionSuccess;
    std::int32_t companyIndex = -1;
    const Platoon* platoon = mUseLiveData ? PlayersPlatoon(companyIndex) : nullptr;
    if (platoon) {
        for (std::uint32_t m = 0; m < platoon->GetNumberOfMembers(); ++m) {
            const std::int32_t id = platoon->GetMemberID(m);
            if (const ShooterData* record = LiveRecord(id)) {
                // Teammates killed are taken off the kills, so the value can become negative: 2
                // kills and 3 teammates give -1.
                s1 += Stat(record, kStat1) - Stat(record, kStat1b);
                s2 += Stat(record, kStat2);
                s3 += Stat(record, kStat3);
            }
            Soldier soldier;
            // Tested apart from the record, so a soldier who is up counts even if no record
            // exists.
            if (FindSoldier(id, soldier) && !soldier.down) ++up;
        }
        const Company* company = companyIndex >= 0 ? CompanyAt(static_cast<std::uint32_t>(companyIndex)) : nullptr;
        score = company ? company->GetScore() : 0;
    } else {
        // Without live data the result and the team score come from the first entry of table row
        // 0, and the sums from every present entry of that row.
        won = TableEntry(0, 0).IsFlagSet(kShooterFlag_Won);
        for (std::uint32_t c = 0; c < kShooterColumns; ++c) {
            const ShooterData& entry = TableEntry(0, c);
            if (!entry.IsFlagSet(kShooterFlag_Present)) continue;
            s1 += Stat(entry, kStat1) - Stat(entry, kStat1b);
            s2 += Stat(entry, kStat2);
            s3 += Stat(entry, kStat3);
            up += entry.IsFlagSet(kShooterFlag_Dead) ? 0 : 1;
        }
        score = TableEntry(0, 0).GetScore();
    }
    // Places 0 to 5 are in the order of the SCORE_VALUES fields, and place 6 is the total.
    mCoopValues[0] = screens::Text(won ? kYesText : kNoText);
    mCoopValues[1] = screens::Text(hard ? kHardText : kNormalText);
    mCoopValues[2] = Number(s1);
    mCoopValues[3] = Number(s2);
    mCoopValues[4] = Number(s3);
    mCoopValues[5] = Number(up);
    mCoopValues[6] = Number(score);
}

void MPAfterAction::BuildCoopPage() {
    KQUnicodeString info = MissionLine(kCoopSeparator);
    for (std::uint32_t id : {kStatsOpen, kStatsTime, kStatsSpace}) info.Append(screens::Text(id).CStr());
    info.Append(Elapsed().CStr());
    info.Append(screens::Text(kStatsClose).CStr());
    Put(mMissionInfo, info);
    if (mSelectedRow == -1) mSelectedRow = 0;
    std::int32_t companyIndex = -1;
    const Platoon* platoon = mUseLiveData ? PlayersPlatoon(companyIndex) : nullptr;
    // Without a platoon there are no single soldiers to show, so the stored summary values are
    // shown even outside the summary.
    if (mCoopSummary || !platoon) {
        PutID(mMissionWon, mMissionSuccess ? kWonText : kLostText);
        // A waiting console does not show the won or lost line.
        ShowIf(mMissionWon, !mLocalWaiting);
        PutID(mScoreNames5, kSoldiersUpLabel);
        for (std::uint32_t i = 0; i < mScoreValues.size(); ++i) Put(mScoreValues[i], mCoopValues[i]);
        Put(mTotalValue, mCoopValues[6]);
        return;
    }
    // One soldier: a member whose soldier or record is gone shows a cleared row.
    PutID(mScoreNames5, kSoldierUpLabel);
    for (KQTextComponent* t : mScoreValues) PutID(t, kCleared);
    PutID(mTotalValue, kCleared);
    PutID(mMissionWon, kCleared);
    const std::uint32_t members = platoon->GetNumberOfMembers();
    if (members == 0) return;
    // The selected row is wrapped because the platoon may have shrunk since it was chosen: row 5
    // with 4 members shows member 1. The zero test above keeps the division valid.
    const std::int32_t id = platoon->GetMemberID(static_cast<std::uint32_t>(mSelectedRow) % members);
    Soldier soldier;
    const ShooterData* record = LiveRecord(id);
    if (!FindSoldier(id, soldier) || !record) return;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const bool hard = rules && rules->GetDifficultyLevel() == kDifficultyHard;
    // In the view of one soldier the won or lost field carries his name, and value 0 stays blank.
    Put(mMissionWon, soldier.name);
    Put(mScoreValues[1], screens::Text(hard ? kHardText : kNormalText));
    const std::int32_t s1 = Stat(record, kStat1) - Stat(record, kStat1b);
    const std::int32_t s2 = Stat(record, kStat2), s3 = Stat(record, kStat3);
    Put(mScoreValues[2], Number(s1));
    Put(mScoreValues[3], Number(s2));
    Put(mScoreValues[4], Number(s3));
    Put(mScoreValues[5], screens::Text(soldier.down ? kNoText : kYesText));
    Put(mTotalValue, Number(SoldierScore(Stat(record, kStat1), s2, s3, soldier.down, mMissionSuccess, hard)));
}

// --- Messages

void MPAfterAction::HandleLaunchCountdown(KQGameMessage* msg) {
    if (!msg || !msg->GetPayloadChecked(0, kClassID_KQBool)) return;
    const bool counting = msg->GetPayloadBool(0);
    if (auto* text = dynamic_cast<KQTextComponent*>(mCountdown)) {
        // The first payload says whether a countdown runs and the second gives its number. Without
        // a valid number the text is cleared, but the countdown still counts as visible.
        if (counting && msg->GetPayloadChecked(1, kClassID_KQUShort)) text->SetText(Number(msg->GetPayloadUShort(1)));
        else PutID(text, kCleared);
    }
    ShowIf(mCountdown, counting);
    // The visibility is set first because SetLegend reads it. A hidden screen must leave the
    // legend alone, since another screen may be using it.
    if (IsVisible()) SetLegend();
}

void MPAfterAction::HandleScoresChanged(KQGameMessage*) {
    // Live pages do not depend on the stored table, so new stored results change nothing on them.
    if (mUseLiveData) return;
    const VokGameInfo* game = Description();
    mLobbyConfig = game ? game->GetLobbyConfig() : mLobbyConfig;
    // The co-op page prints stored strings, so they have to be rebuilt before the refresh or it
    // would repeat the old ones.
    if (IsCoop()) BuildCoopValues();
    RefreshPage();
}

void MPAfterAction::HandleHostOpensLobby(KQGameMessage* msg) {
    // Only the host's own word from this screen, naming the lobby; this console's own
    // opening messages are the root's.
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Taken only from the wire and only by a client, which keeps the host's own copy of the
    // message from acting here.
    if (!msg || !msg->IsIncoming() || !state || !state->InMultiplayerClientMode()) return;
    const char* source = msg->GetPayloadChecked(0, kClassID_KQStr) ? msg->GetPayloadString(0) : nullptr;
    const char* target = msg->GetPayloadChecked(1, kClassID_KQStr) ? msg->GetPayloadString(1) : nullptr;
    // The payload must name this screen as the source and the lobby as the target, in the order
    // OnAccept sends them. Both types were checked before reading, so a wrong payload gives null
    // and is ignored.
    if (!source || !target || !(GetName() == source) || std::string(target) != kLobby) {
        KQChannelLine(0, "MPAfterAction - the host's screen request is not the lobby, ignored");
        return;
    }
    CloseAllScreens();
    OpenScreen(kLobby, true);
}

void MPAfterAction::UpdateRenderNode() {
    VokSceneContainer::UpdateRenderNode();
    if (!IsVisible() || !IsNetworkMaster()) return;
    const VokGameInfo* game = Description();
    // The time limit acts as if the button had been pressed. OnAccept still tests the legend, so
    // nothing happens while A is hidden, as during a countdown.
    if (game && ContinueDue(game->GetAARTimer(), NowSeconds() - mShowTime)) OnAccept();
}

void MPAfterAction::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() == kMsgID_ComponentSelected && mPage == kPageCoop && !mCoopSummary) {
        const KQString name = screens::SelectedName(msg);
        if (name == "PREV" || name == "NEXT") {
            std::int32_t company = -1;
            const Platoon* platoon = PlayersPlatoon(company);
            const auto members = static_cast<std::int32_t>(platoon ? platoon->GetNumberOfMembers() : 0);
            // PREV adds members - 1 in place of subtracting 1, which keeps the remainder from
            // going negative: with 4 members, 0 goes to 3. A selection of -1 is first lifted to 0.
            if (members > 0) mSelectedRow = (std::max(mSelectedRow, 0) + (name == "PREV" ? members - 1 : 1)) % members;
            RefreshPage();
            return;
        }
    }
    if (msg->GetMessageID() == kMsgID_UIMessage && mSelectedRow != -1 && msg->GetPayloadChecked(0, kClassID_KQInt) &&
        msg->GetPayloadInt(0) == 1 && msg->GetPayloadChecked(1, kClassID_KQInt)) {
        const std::int32_t direction = msg->GetPayloadInt(1);
        // The co-op summary has no rows to step through, so there the message goes on to the base
        // class. Direction 2 steps back, 3 steps forward.
        if ((direction == 2 || direction == 3) && !(mPage == kPageCoop && mCoopSummary)) {
            StepRow(direction == 2 ? -1 : 1);
            return;
        }
    }
    VokSceneContainer::ProcessMessage(msg);
}

// Moves the selection by one. The score page stops at both ends, while the statistics and single
// soldier pages wrap: with 5 entries, row 0 and -1 give (0 - 1 + 5) % 5 = 4.
void MPAfterAction::StepRow(std::int32_t direction) {
    const std::int32_t old = mSelectedRow;
    if (mPage == kPageScore) {
        // The upper limit is held at 0 or more, so an empty list still gives a valid row.
        mSelectedRow = std::clamp(mSelectedRow + direction, 0, std::max(mNumPlayersDisplayed - 1, 0));
    } else if (mPage == kPageStats) {
        const std::int32_t n = std::max(mNumPlayersDisplayed, 1);
        mSelectedRow = (mSelectedRow + direction + n) % n;
    } else {
        std::int32_t company = -1;
        const Platoon* platoon = PlayersPlatoon(company);
        const auto n = static_cast<std::int32_t>(platoon && platoon->GetNumberOfMembers() > 0 ? platoon->GetNumberOfMembers() : 1);
        mSelectedRow = (mSelectedRow + direction + n) % n;
    }
    // On the co-op page the selection counts platoon members and not score rows, so no row is
    // coloured there.
    if (mSelectedRow != old && mPage != kPageCoop) {
        if (old >= 0 && old < kMaxPlayersDisplayed) ColourRow(mRows[static_cast<std::uint32_t>(old)], false);
        ColourRow(mRows[static_cast<std::uint32_t>(mSelectedRow)], true);
    }
    // The score page already shows every row and needs only the new colours; the other pages show
    // just the selected player and must be rebuilt.
    if (mPage != kPageScore) RefreshPage();
}

// --- Buttons

void MPAfterAction::OnAccept() {
    const VokRootContainer* root = VokRootContainer::Get();
    // Both the button and the timer in UpdateRenderNode come through here, and both are refused
    // while the legend does not show A.
    if (!root || !root->IsLegendA()) return;
    KQSendMessage(kMsgID_ResetMission, KQMessageRoute::MasterSendAll(kSystemChannel_Sim));
    KQSendMessage(kMsgID_CloseAllScreens, KQMessageRoute::MasterSendScope3(kSystemChannel_Sim));
    IVokStateMgr* state = IVokStateMgr::Get();
    const bool split = SplitScreen();
    if (IsHost() && state) {
        // The top byte is the shell phase, bits 16 to 23 are kept from the current state, bits 8
        // to 15 name the lobby screen and the low byte is zero. The split lobby, 27, contributes
        // 0x1B00, the other one, 25, 0x1900.
        const std::uint32_t word = static_cast<std::uint32_t>(kGameStatePhase_Shell) << 24 |
                                   (state->GetGameState() & 0x00FF0000u) |
                                   static_cast<std::uint32_t>(split ? kSplitLobbyScreen : kLobbyScreen) << 8;
        KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* out) { out->AddPayloadULong(word); });
        state->SyncState(kSystemChannel_Sim, true, false, !split, false);
    }
    // The semaphore is raised while the mission data changes and must be lowered again below. The
    // early returns of AdvanceCampaign come back here, so they do not skip that.
    VokRulesMgr::SendServerSemaphore(true);
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!mInCampaign) {
        if (data) data->UpdateASS();
    } else if (mMissionSuccess && !mLastCampaignMission) {
        AdvanceCampaign();
    }
    VokRulesMgr::SendServerSemaphore(false);
    // The clients check this source and target in HandleHostOpensLobby, so both must stay as they
    // are. That handler takes incoming messages on clients only, which is why this console opens
    // the lobby itself below.
    KQSendMessage(kMsgID_OpenScreen, KQMessageRoute::MasterSendScope3(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(GetName().CStr());
        out->AddPayload(kLobby);
        out->AddPayload(true);
    });
    CloseAllScreens();
    OpenScreen(kLobby, true);
}

void MPAfterAction::AdvanceCampaign() {
    IVokDataMgr* data = IVokDataMgr::Get();
    CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
    const CampaignFile* file = data ? data->GetCampaignFile() : nullptr;
    if (!campaign || !file) return;
    campaign->SuccessfulMissionUpdate();
    // Read after the update, so that it reflects what the update did to the campaign state.
    const std::int32_t next = campaign->GetCurrentMissionNumber();
    // Past the last mission the campaign is over: there is no next one to ask for.
    if (next >= 0 && static_cast<std::uint32_t>(next) < file->GetNumMissions()) {
        campaign->SetCurrentMissionNumber(next);
        RequestMissionLock(file->GetMissionFileName(static_cast<std::uint32_t>(next)).CStr(), nullptr, true);
    }
    const KQUnicodeString name = campaign->GetSaveName();
    // The save is asked for even when no mission is left, so the last success is kept too.
    KQSendMessage(kMsgID_SaveGame, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayload(name.CStr());
        out->AddPayload(true);
        out->AddPayload(kSavedCampaign);
    });
}

void MPAfterAction::OnBack() {
    const VokRootContainer* root = VokRootContainer::Get();
    if (!root || !root->IsLegendB()) return;
    // The host stays on this screen and asks the state manager to resume the launch, with the
    // legend cut first. A waiting client leaves through the base class, and any other client gets
    // no effect.
    if (IsHost()) {
        CutLegend();
        if (auto* state = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get())) state->SetResumeLaunch(true);
        return;
    }
    if (mLocalWaiting) VokSceneContainer::OnBack();
}

void MPAfterAction::OnDelete() {
    const VokRootContainer* root = VokRootContainer::Get();
    if (!root || !root->IsLegendY()) return;
    // Solo and team games switch between the score and the statistics page. The co-op page stays
    // and switches between the summary and single soldiers; mSelectedRow is kept in both cases.
    if (mPage == kPageScore) mPage = kPageStats;
    else if (mPage == kPageStats) mPage = kPageScore;
    else mCoopSummary = !mCoopSummary;
    RefreshPage();
}

void MPAfterAction::OnXButton() {
    const VokRootContainer* root = VokRootContainer::Get();
    if (!root || !root->IsLegendX()) return;
    // Cut before the update, so that the button is already gone while the launch is prepared. The
    // rest is the host's way in OnBack with a data update before it, held inside the semaphore as
    // in OnAccept.
    CutLegend();
    VokRulesMgr::SendServerSemaphore(true);
    if (IVokDataMgr* data = IVokDataMgr::Get()) data->UpdateASS();
    VokRulesMgr::SendServerSemaphore(false);
    if (auto* state = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get())) state->SetResumeLaunch(true);
}
