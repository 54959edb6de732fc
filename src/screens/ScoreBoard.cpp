/*
 * Fills the in-mission score board, which shows either a co-op summary or a table of player rows.
 * Finish looks up the components once and keeps pointers to them, so a missing one stays null and
 * the helpers skip it. Showing the board reads the lobby configuration and picks the view, and
 * both must be settled before a refresh, because the fill code branches on them. While visible,
 * the board refreshes on a timer from the render update, reading soldiers, companies and shooter
 * records afresh through the managers. Rows go through SetupRow and then FillRow, and rows left
 * over are blanked.
 */
#include "screens/ScoreBoard.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/debug/KQAssertText.h"
#include "data/campaign/CampaignStateFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/AfterAction.h"
#include "screens/VokScreenDialogs.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/ShooterData.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

// Passed to GetMasterSystemID when DescribeSoldier decides which player gets the host icon.
constexpr std::uint8_t kSimChannel = 1;

VokRulesMgr* Rules() { return VokRulesMgr::Get(); }
const VokGameInfo* Game() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? state->GetGameDescription() : nullptr;
}
bool SinglePlay() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InSinglePlayerMode();
}
// Decimal without leading zeros, in a buffer of its own.
struct Digits {
    char16_t text[24] = {};
    explicit Digits(std::int64_t n) {
        // Written from the end of a scratch buffer, then moved to the front.
        char16_t scratch[24];
        // Digits are produced lowest first, so they are written backwards from the end. For -45
        // the '5' goes to slot 23, '4' to 22 and '-' to 21, and three characters are then moved to
        // the front. The longest 64-bit value takes 20 characters, so the zero-filled text stays
        // terminated.
        std::size_t at = sizeof scratch / sizeof scratch[0];
        // Negating after the cast to unsigned keeps the smallest 64-bit value defined; negating it
        // as a signed number would overflow.
        std::uint64_t rest = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        // The body runs at least once, so 0 yields "0" and not an empty text.
        do {
            scratch[--at] = static_cast<char16_t>(u'0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (n < 0) scratch[--at] = u'-';
        std::size_t length = 0;
        while (at < sizeof scratch / sizeof scratch[0]) text[length++] = scratch[at++];
    }
};
// The text unless it is shown already: a board whose numbers stand makes no new strings
// and wraps nothing again.
void Put(KQTextComponent* text, const char16_t* value) {
    if (!text) return;
    // A null string counts as empty on both sides, so clearing an already empty text changes
    // nothing.
    const char16_t* shown = text->GetText().CStr();
    if (std::u16string_view(shown ? shown : u"") == std::u16string_view(value ? value : u"")) return;
    text->SetText(KQUnicodeString(value ? value : u""));
}
// The temporary Digits lives until the end of the full expression, so its buffer is still valid
// while Put reads it.
void Put(KQTextComponent* text, std::int64_t n) { Put(text, Digits(n).text); }
void Put(KQTextComponent* text, const KQUnicodeString& value) { Put(text, value.CStr()); }
// A negative id means no soldier and is refused before the cast, which would turn it into a huge
// unsigned id.
const ISimHuman* Soldier(std::int32_t id) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects && id >= 0 ? objects->GetSimHuman(static_cast<std::uint32_t>(id)) : nullptr;
}
// Finds the i-th of a run of sibling components by position, not by name: with PLAYER0 at child
// 40, row 3 uses child 43. The layout must therefore keep such a run unbroken and in order. A
// negative first index, for a name that was not found, gives null.
KQComponent* After(KQContainer* parent, std::int32_t first, std::uint32_t i) {
    return parent && first >= 0 ? parent->GetChild(static_cast<std::uint32_t>(first) + i) : nullptr;
}
// Shown or hidden, touching only a component that changes.
void ShowIf(KQComponent* c, bool on) {
    if (c && c->IsVisible() != on) c->Show(on);
}
// The cleared text is empty: entry 0x4F of the string table is the dialogs' code caption.
void SetID(KQTextComponent* text, std::uint32_t id) {
    if (!text) return;
    if (id == ScoreBoard::kCleared) Put(text, u"");
    else text->SetStringID(static_cast<std::int32_t>(id));
}

// One of the company's platoons is a player's.
bool HasPlayerPlatoon(const Company& company) {
    for (std::uint32_t p = 0; p < company.GetNumberOfPlatoons(); ++p)
        if (const Platoon* platoon = company.GetPlatoon(p); platoon && platoon->HasPlayers()) return true;
    return false;
}

// Orders by ascending rank. Comparing instead of subtracting avoids overflow, and equal ranks
// return 0, so qsort may leave them in either order.
int CompareRanks(const void* a, const void* b) {
    const auto ra = static_cast<const ScoreBoard::RankEntry*>(a)->rank;
    const auto rb = static_cast<const ScoreBoard::RankEntry*>(b)->rank;
    return ra > rb ? 1 : (ra < rb ? -1 : 0);
}

}  // namespace

// qsort moves entries as raw bytes, so RankEntry must stay trivially copyable.
void ScoreBoard::SortByRank(RankEntry* entries, std::uint32_t count) {
    if (entries && count > 1) std::qsort(entries, count, sizeof(RankEntry), CompareRanks);
}

// Turns the last player's index into a row count, never above kMaxRows: index 3 gives 4 rows. A
// negative index, which LastPlayerIndex gives without a network manager, allows the full table.
std::uint32_t ScoreBoard::RowLimit(std::int32_t lastPlayerIndex) {
    if (lastPlayerIndex < 0) return kMaxRows;
    const auto players = static_cast<std::uint32_t>(lastPlayerIndex) + 1;
    return players < kMaxRows ? players : kMaxRows;
}

std::uint32_t ScoreBoard::NowMs() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTicks() : 0;
}

void ScoreBoard::Finish() {
    VokSceneContainer::Finish();
    auto* coop = dynamic_cast<KQContainer*>(FindChild("SP_COOP_VIEW"));
    auto* score = dynamic_cast<KQContainer*>(FindChild("SCORE_VIEW"));
    mViews = {coop, score};
    if (coop) {
        mMissionInfo = dynamic_cast<KQTextComponent*>(coop->FindChild("MISSION_INFO"));
        mMissionWon = dynamic_cast<KQTextComponent*>(coop->FindChild("MISSION_WON"));
        mTotalValue = dynamic_cast<KQTextComponent*>(coop->FindChild("TOTAL_VALUE"));
        const std::int32_t first = coop->FindChildIndex("SCORE_NAMES0");
        for (std::uint32_t i = 0; i < kScoreRows; ++i) {
            // Names and values are two adjacent runs in the layout, so value i sits kScoreRows
            // children after name i. Reordering the layout would bind the wrong components.
            mScoreNames[i] = After(coop, first, i);
            mScoreValues[i] = After(coop, first, kScoreRows + i);
        }
        ShowIf(mScoreNames[0], false);
    }
    // Without the score view the row pointers are left as they were, and the later helpers test
    // each for null.
    if (!score) return;
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        mTitles[i] = dynamic_cast<KQTextComponent*>(score->FindChild(("TITLES" + n).c_str()));
        mSquadTitles[i] = dynamic_cast<KQTextComponent*>(score->FindChild(("SQUAD_TITLES" + n).c_str()));
        mDetailBars[i] = dynamic_cast<KQTextComponent*>(score->FindChild(("DETAIL_BAR" + n).c_str()));
    }
    mSoloTitle = score->FindChild("SOLO_TITLE");
    const std::int32_t local = score->FindChildIndex("LOCAL_PLAYER_ICON0"), host = score->FindChildIndex("HOST_ICON0");
    const std::int32_t player = score->FindChildIndex("PLAYER0"), rank = score->FindChildIndex("SOLO_RANK0");
    const std::int32_t guest = score->FindChildIndex("GUEST0"), guestIcon = score->FindChildIndex("GUEST_ICON0");
    const std::int32_t points = score->FindChildIndex("SCORE_OR_KILLS0"), deaths = score->FindChildIndex("DEATHS0");
    const std::int32_t alive = score->FindChildIndex("ALIVE0"), background = score->FindChildIndex("ROW0");
    for (std::uint32_t i = 0; i < kMaxRows; ++i) {
        Row& row = mRows[i];
        row.localIcon = After(score, local, i);
        row.hostIcon = After(score, host, i);
        row.player = dynamic_cast<KQTextComponent*>(After(score, player, i));
        row.rank = dynamic_cast<KQTextComponent*>(After(score, rank, i));
        row.guest = dynamic_cast<KQTextComponent*>(After(score, guest, i));
        row.guestIcon = After(score, guestIcon, i);
        row.score = dynamic_cast<KQTextComponent*>(After(score, points, i));
        row.deaths = dynamic_cast<KQTextComponent*>(After(score, deaths, i));
        row.alive = After(score, alive, i);
        // Rows 1, 3, 5 and so on get their own background colour; even rows keep the one from the
        // layout.
        if (i % 2 == 1)
            if (KQComponent* back = After(score, background, i)) back->SetIndexedValue(0, kOddRowColor);
    }
}

void ScoreBoard::Show(bool visible) {
    // Repeated calls with the same state stop here, so the action interface and the legend are
    // switched only on a real change.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokDisplayMgr* display = VokDisplayMgr::Get();
    // The action interface is the board's opposite: hidden while the board is up, back when it
    // closes.
    if (display) display->SetActionInterfaceVisible(!visible);
    if (visible) {
        SetButtonLegend();
        const VokGameInfo* game = Game();
        // Read before the view is chosen, since SetTitles, Refresh and the row code use this
        // stored value and do not ask the game again.
        mLobbyConfig = game ? game->GetLobbyConfig() : 0;
        if (SinglePlay() || mLobbyConfig == kLobbyCoop) {
            mView = 0;
        } else if (InSoloOrTeam()) {
            // The view must be set before SetTitles, which shows the solo and squad titles only
            // when mView is 1.
            mView = 1;
            SetTitles();
        }
        // Twice, as the board has always done: the second sees the first's layout.
        Refresh();
        Refresh();
        // Starts the timer from now, so the next render update does not refresh a third time at
        // once.
        mNextRefresh = NowMs() + kRefreshMs;
    } else {
        screens::HideLegend();
    }
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(visible);
}

void ScoreBoard::SetButtonLegend() { screens::ShowLegend(false, false, false, false, false); }

// Sends the request to close as a local message and does not change this board's visibility
// itself.
void ScoreBoard::OnBack() { KQSendMessage(kMsgID_CloseAllScreens, KQMessageRoute::SendLocal()); }

// Refreshes at most once per kRefreshMs, and only while visible; the base update runs in either
// case. For the wrap, a deadline of 0x10 seen at tick 0xFFFFFFF0 gives a distance of -32, so the
// board waits, where a plain unsigned comparison would refresh early.
void ScoreBoard::UpdateRenderNode() {
    const std::uint32_t now = NowMs();
    // Read as a signed distance, so a tick count that wraps keeps the rhythm.
    if (IsVisible() && static_cast<std::int32_t>(now - mNextRefresh) >= 0) {
        // Counted from now and not from the old deadline, so a long stall costs one refresh and
        // not a burst of them.
        mNextRefresh = now + kRefreshMs;
        Refresh();
    }
    VokSceneContainer::UpdateRenderNode();
}

// Without a game description this returns 0, the value that SetTitles and SetupRow treat as the
// lives mode.
std::int32_t ScoreBoard::RespawnType() const {
    const VokGameInfo* game = Game();
    return game ? game->GetRespawnType() : 0;
}

// The second title has to agree with SetupRow: both test for respawn type 0, which pairs the lives
// title with the alive icon and the respawns title with the death count.
void ScoreBoard::SetTitles() {
    const bool lives = RespawnType() == 0;
    if (mTitles[1]) {
        SetID(mTitles[1], lives ? kTitleLives : kTitleRespawns);
        mTitles[1]->SetAlignment(lives ? 3 : 2, true);
    }
    SetID(mTitles[0], mLobbyConfig == kLobbySolo ? kTitleSolo : kTitleTeam);
    ShowIf(mSoloTitle, mView == 1 && mLobbyConfig == kLobbySolo);
    for (KQTextComponent* title : mSquadTitles) ShowIf(title, mView == 1 && mLobbyConfig == kLobbyTeam);
}

KQUnicodeString ScoreBoard::ElapsedText() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    const VokRulesMgr* rules = Rules();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    const float start = rules ? rules->GetMissionStartTime() : 0.0f;
    // The cast drops the fraction: a start of 5.2 and a current time of 125.9 give 120.
    return AfterAction::TimeText(static_cast<std::int32_t>(now - start));
}

// The row is not range-checked, so callers must pass an index below kScoreRows.
void ScoreBoard::SetValue(std::uint32_t row, const char16_t* text) {
    Put(dynamic_cast<KQTextComponent*>(mScoreValues[row]), text);
}

void ScoreBoard::Refresh() {
    ++mRefreshes;
    const bool coop = SinglePlay() || mLobbyConfig == kLobbyCoop || mLobbyConfig == kLobbyCampaign;
    // What the fill leaves is cleared: the co-op view never fills the result and value 0.
    SetID(mMissionWon, kCleared);
    SetID(dynamic_cast<KQTextComponent*>(mScoreValues[0]), kCleared);
    if (coop) {
        FillCoopView();
    } else {
        // The co-op texts are blanked when the score view is filled, so no old summary remains in
        // them.
        SetID(mMissionInfo, kCleared);
        SetID(mTotalValue, kCleared);
        for (KQComponent* value : mScoreValues) SetID(dynamic_cast<KQTextComponent*>(value), kCleared);
        if (InSoloOrTeam()) FillScoreView();
    }
    // Visibility is switched after the fill, so a view appears with its new texts already in
    // place.
    ShowIf(mViews[0], mView == 0);
    ShowIf(mViews[1], mView == 1);
}

void ScoreBoard::FillCoopView() {
    KQUnicodeString stats;
    for (std::uint32_t id : {AfterAction::kStatsOpen, AfterAction::kStatsTime, AfterAction::kStatsSpace}) stats.Append(screens::Text(id).CStr());
    stats.Append(ElapsedText().CStr());
    stats.Append(screens::Text(AfterAction::kStatsClose).CStr());
    VokRulesMgr* rules = Rules();
    const Platoon* platoon = nullptr;
    std::int32_t company = 0, index = 0;
    // Both indices start at 0 and are set by the call; they are checked for negatives before the
    // unsigned casts. Without a platoon the sums stay at zero and the lines still show numbers.
    if (rules && rules->GetPlayerPlatoon(company, index) && company >= 0 && index >= 0)
        platoon = rules->GetPlatoon(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(index));
    if (mMissionInfo) {
        IVokDataMgr* data = IVokDataMgr::Get();
        KQUnicodeString line = screens::MissionUIName(data ? data->GetMission() : nullptr);
        line.Append(screens::Text(AfterAction::kMissionSeparator).CStr());
        KQUnicodeString gameType;
        if (rules) rules->GetGameTypeName(gameType);
        line.Append(gameType.CStr());
        line.Append(stats.CStr());
        mMissionInfo->Show(true);
        Put(mMissionInfo, line);
    }
    // Label 5 belongs to the count of soldiers still up, which is written to value 5 below.
    SetID(dynamic_cast<KQTextComponent*>(mScoreNames[5]), AfterAction::kSoldiersUpLabel);
    const bool hard = rules && rules->GetDifficultyLevel() == kDifficultyHard;
    SetValue(1, screens::Text(hard ? AfterAction::kHardText : AfterAction::kNormalText).CStr());
    AfterAction::PageStats sums;
    const std::uint32_t members = platoon ? platoon->GetNumberOfMembers() : 0;
    for (std::uint32_t i = 0; i < members; ++i) {
        const std::int32_t id = platoon->GetMemberID(i);
        AfterAction::AddShooterStats(id, sums);
        ++sums.members;
        const ISimHuman* soldier = Soldier(id);
        // Only a soldier who is found and down is left out. With four members, one down and one
        // without an object, the count is 3.
        if (!(soldier && soldier->IsDown())) ++sums.up;
    }
    SetValue(2, Digits(sums.stat1).text);
    SetValue(3, Digits(sums.stat2).text);
    SetValue(4, Digits(sums.stat3).text);
    SetValue(5, Digits(sums.up).text);
    // Uses the sums gathered in the loop above, so it has to come after it.
    Put(mTotalValue, AfterAction::Score(sums, true, false, hard));
}

void ScoreBoard::FillScoreView() {
    VokRulesMgr* rules = Rules();
    IVokDataMgr* data = IVokDataMgr::Get();
    if (mDetailBars[0]) {
        KQUnicodeString line = screens::MissionUIName(data ? data->GetMission() : nullptr);
        line.Append(screens::Text(kMissionSeparator).CStr());
        KQUnicodeString gameType;
        if (rules) rules->GetGameTypeName(gameType);
        line.Append(gameType.CStr());
        Put(mDetailBars[0], line);
    }
    Put(mDetailBars[1], ElapsedText());
    // Reset before the fill, because FillTeam appends at this index and the loop below blanks
    // everything from it on. With 5 rows used, clearing starts at row 5; if FillTeam returns
    // early, the whole table is blanked.
    mRowsUsed = 0;
    if (mLobbyConfig == kLobbySolo) FillSolo();
    else FillTeam();
    for (std::uint32_t i = mRowsUsed; i < kMaxRows; ++i) ClearRow(mRows[i]);
}

// Builds one row per company that has a player platoon, in two passes: collect ranks with company
// indices, then sort and fill. Companies 0, 1 and 2 with ranks 3, 1 and 2 end up in the order 1,
// 2, 0.
void ScoreBoard::FillSolo() {
    const std::uint32_t limit = RowLimit(LastPlayerIndex());
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < CompanyCount() && count < limit; ++i) {
        const Company* company = CompanyAt(i);
        const Platoon* platoon = company && HasPlayerPlatoon(*company) ? company->GetPlatoon(0) : nullptr;
        if (!platoon) continue;
        // A platoon without members yields id -1, which RankOf turns into rank 0.
        const std::int32_t first = platoon->GetNumberOfMembers() > 0 ? platoon->GetMemberID(0) : -1;
        mEntries[count++] = RankEntry{RankOf(first), static_cast<std::int32_t>(i)};
    }
    SortByRank(mEntries.data(), count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const Company* company = CompanyAt(static_cast<std::uint32_t>(mEntries[k].company));
        const Platoon* platoon = company ? company->GetPlatoon(0) : nullptr;
        PlayerLine line;
        const bool found = platoon && platoon->GetNumberOfMembers() > 0 && DescribeSoldier(platoon->GetMemberID(0), line);
        // A row whose soldier is gone keeps the cleared texts.
        if (!found) ClearRow(mRows[k]);
        // Comes after ClearRow, since it sets only visibility and leaves the blanked texts alone,
        // and before FillRow, which overrides part of it.
        SetupRow(mRows[k]);
        if (found) FillRow(mRows[k], line, company);
        // Rows without a soldier count too, so the clearing loop in FillScoreView starts after
        // them.
        mRowsUsed = k + 1;
    }
}

void ScoreBoard::FillTeam() {
    const Company* bySquad[2] = {nullptr, nullptr};
    for (std::uint32_t i = 0; i < CompanyCount(); ++i) {
        const Company* company = CompanyAt(i);
        // The test keeps the squad a valid index into the two slots. If several companies share a
        // squad, the last one is used.
        if (company && (company->GetSquad() == 0 || company->GetSquad() == 1)) bySquad[company->GetSquad()] = company;
    }
    // Both squads are needed; otherwise no row is filled and the squad titles keep their previous
    // text.
    if (!bySquad[0] || !bySquad[1]) return;
    const std::int32_t first = FirstSquad(FirstRecordRank());
    // FirstSquad must return 0 or 1, as it is used as an index here. With 1, squad 1 is listed
    // first and squad 0 second.
    const Company* order[2] = {bySquad[first], bySquad[1 - first]};
    for (std::uint32_t k = 0; k < 2; ++k) {
        if (!mSquadTitles[k]) continue;
        Put(mSquadTitles[k], order[k]->GetScore());
        // The colour follows the squad and not the position, so a squad keeps its colour when the
        // order swaps.
        mSquadTitles[k]->SetColorID(static_cast<std::int32_t>(order[k]->GetSquad() == 0 ? kColorSquad0 : kColorSquad1));
    }
    const std::uint32_t limit = RowLimit(LastPlayerIndex());
    // The row index runs on across both companies: with 3 and 4 members, the first takes rows 0 to
    // 2 and the second 3 to 6. The limit is shared, so a long first squad leaves fewer rows for
    // the second.
    for (const Company* company : order) {
        const Platoon* platoon = company->GetPlatoon(0);
        const FireTeam* team = platoon ? platoon->GetFireTeam(0) : nullptr;
        const std::uint32_t members = team ? team->GetNumberOfMembers() : 0;
        for (std::uint32_t m = 0; m < members && mRowsUsed < limit; ++m) {
            PlayerLine line;
            // A member without a soldier object takes no row here, unlike in FillSolo, so the rows
            // close up.
            if (!DescribeSoldier(team->GetMemberID(m), line)) continue;
            SetupRow(mRows[mRowsUsed]);
            FillRow(mRows[mRowsUsed], line, company);
            ++mRowsUsed;
        }
    }
    KQASSERT_TEXT(mRowsUsed <= kMaxRows, "playerScoreIdx <= kGame_MaxPlayers");
}

// --- The game's sources

std::uint32_t ScoreBoard::CompanyCount() const {
    const VokRulesMgr* rules = Rules();
    return rules ? rules->GetNumberOfCompanies() : 0;
}

const Company* ScoreBoard::CompanyAt(std::uint32_t index) const {
    const VokRulesMgr* rules = Rules();
    return rules ? rules->GetCompany(index) : nullptr;
}

// Returns 0 both for an invalid id and for a soldier without a record, and the ascending sort puts
// that ahead of positive places.
std::int32_t ScoreBoard::RankOf(std::int32_t id) const {
    VokRulesMgr* rules = Rules();
    const ShooterData* record = rules && id >= 0 ? rules->FindShooterRecord(id) : nullptr;
    return record ? record->GetPlace() : 0;
}

std::int32_t ScoreBoard::FirstRecordRank() const {
    const VokRulesMgr* rules = Rules();
    return rules ? rules->GetShooterRecord(0, 0).GetPlace() : 0;
}

std::int32_t ScoreBoard::LastPlayerIndex() const {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    return network ? network->GetLastPlayerIndex() : -1;
}

// Gathers what a row needs about one soldier. It returns false before touching the line if the
// soldier does not exist, so callers must not fill a row from it then.
bool ScoreBoard::DescribeSoldier(std::int32_t id, PlayerLine& line) const {
    const ISimHuman* soldier = Soldier(id);
    if (!soldier) return false;
    VokRulesMgr* rules = Rules();
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    // With no network manager or in a local game, neither the local nor the host icon is set.
    const bool split = !network || network->IsGameLocal();
    const KQPlayerID player(soldier->GetPlayerID());
    // Points at the soldier's own string and does not copy it, so the line must be used at once
    // and not kept between refreshes.
    line.name = &soldier->GetUnicodeDisplayName();
    line.local = !split && rules && player.mSystemID == rules->GetLocalSystemID();
    line.host = !split && rules && player.mSystemID == rules->GetMasterSystemID(kSimChannel);
    line.rank = RankOf(id);
    AfterAction::PageStats kills;
    AfterAction::AddShooterStats(id, kills);
    line.kills = kills.stat1;
    line.down = soldier->IsDown();
    line.deaths = soldier->GetRespawnCount();
    const VokPlayerInfo* info = network ? network->GetPlayerInfo(player) : nullptr;
    line.guest = info && info->GetOnlineUserInfo().IsOnlineGuest();
    return true;
}

// The text components are blanked but not hidden; SetupRow decides their visibility when the row
// is used again.
void ScoreBoard::ClearRow(Row& row) {
    for (KQComponent* c : {row.localIcon, row.hostIcon, row.guestIcon, row.alive}) ShowIf(c, false);
    for (KQTextComponent* t : {row.player, row.rank, row.guest, row.score, row.deaths}) SetID(t, kCleared);
}

// Sets the starting visibility for the current mode. It must run before FillRow, which then hides
// the alive icon of a downed soldier; running it on each refresh brings the icon back once the
// soldier is up.
void ScoreBoard::SetupRow(Row& row) {
    ShowIf(row.player, true);
    ShowIf(row.guest, false);
    ShowIf(row.guestIcon, false);
    ShowIf(row.rank, mLobbyConfig == kLobbySolo);
    const bool lives = RespawnType() == 0;
    ShowIf(row.deaths, !lives);
    ShowIf(row.alive, lives);
}

void ScoreBoard::FillRow(Row& row, const PlayerLine& line, const Company* company) {
    ShowIf(row.localIcon, line.local);
    ShowIf(row.hostIcon, line.host);
    const KQUnicodeString none;
    const KQUnicodeString& name = line.name ? *line.name : none;
    Put(row.player, name);
    // The same name goes into both texts, and the guest flag below decides which of the two is
    // visible.
    Put(row.guest, name);
    Put(row.rank, line.rank);
    // Solo rows show the company's score, team rows the soldier's own kills.
    Put(row.score, mLobbyConfig == kLobbySolo ? (company ? company->GetScore() : 0) : line.kills);
    // A soldier who is down has not respawned yet, so that death is added: 2 respawns while down
    // show 3. Widening first keeps the sum from overflowing.
    Put(row.deaths, static_cast<std::int64_t>(line.deaths) + (line.down ? 1 : 0));
    ShowIf(row.player, !line.guest);
    ShowIf(row.guest, line.guest);
    ShowIf(row.guestIcon, line.guest);
    if (line.down) ShowIf(row.alive, false);
    // Without a company the squad becomes 2, which selects the no-squad colour.
    const std::int32_t squad = company ? company->GetSquad() : 2;
    SetRowColor(row, squad == 0 ? kColorSquad0 : (squad == 1 ? kColorSquad1 : kColorNoSquad));
}

// Icons and texts take the colour by different calls, so a component added to Row must join the
// matching list, here and in ClearRow.
void ScoreBoard::SetRowColor(Row& row, std::uint32_t color) {
    for (KQComponent* c : {row.localIcon, row.hostIcon, row.guestIcon, row.alive})
        if (c) c->SetIndexedValue(0, color);
    for (KQTextComponent* t : {row.player, row.rank, row.guest, row.score, row.deaths})
        if (t) t->SetColorID(static_cast<std::int32_t>(color));
}
