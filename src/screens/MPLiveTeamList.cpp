/*
 * Shows a team's members in a fixed number of rows and lets officers manage them. There are three
 * modes: the roster, the list of functions, and the candidates for the chosen function; Advance
 * and StepBack move between them. Service answers set mRefreshPending, and Update or FillRows then
 * rebuilds the data. The rebuild fills mMembers or mFriends, mOrder holds indexes into that array
 * in display order, and mRowMember holds the index shown in each row, or -1. The source is either
 * the player's own team or one looked up for a message.
 */
#include "screens/MPLiveTeamList.h"

#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "online/components/KQXboxOnlineTeams.h"
#include "online/time/FileTime.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/BarrelList.h"

namespace {

// The handlers that live only while the screen is shown. Show(true) registers the same seven
// messages one by one, so a new one has to be added in both places or it will outlast the screen.
constexpr std::uint16_t kShownCompletions[] = {
    kMsgID_GetTeamMembersComplete, kMsgID_GetArbitraryTeamComplete,     kMsgID_DeleteTeamComplete,
    kMsgID_FriendsListUpdated,     kMsgID_TeamMemberUpdateComplete,     kMsgID_TeamMemberRemoveComplete,
    kMsgID_TeamMemberRecruitComplete,
};

constexpr std::int32_t kIconHighlight = 4;
constexpr std::int32_t kIconNormal = 107;
constexpr std::int32_t kNavigateUp = 2;
constexpr std::int32_t kNavigateDown = 3;

// The functions by code (0-7): label, candidate title, question, wait, failure, mask.
constexpr MPLiveTeamList::FunctionText kFunctions[] = {
    {0xE00481, 0xE00487, 0xE004C8, 0xE004DA, 0xE004DE, IKQXboxTeam::kCaptains | IKQXboxTeam::kFullMembers},
    {0xE0047F, 0xE00485, 0, 0xE004DC, 0xE004E0, IKQXboxTeam::kFullMembers},
    {0xE00480, 0xE00486, 0xE004C6, 0xE004D9, 0xE004E1, IKQXboxTeam::kCaptains},
    {0xE00482, 0xE00488, 0, 0, 0xE004DF, 0},
    {0xE00483, 0xE00489, 0xE004C7, 0xE004D8, 0xE004E3, IKQXboxTeam::kCaptains | IKQXboxTeam::kFullMembers},
    {0xE00484, 0xE0048A, 0, 0, 0xE004E2, 0},
    {0, 0, 0xE004C9, 0xE004D5, 0, 0},
    {0, 0, 0xE004CA, 0xE004D8, 0xE004E3, 0},
};
// Stands in for codes outside the table; its zero mask means no rank filter, and its zero failure
// text gives an empty box text.
constexpr MPLiveTeamList::FunctionText kNoFunctionText = {0, 0, 0, 0, 0, 0};

KQUnicodeString Cut(const KQUnicodeString& text, std::uint16_t width) {
    return text.Length() > width ? text.Left(width) : text;
}

// The child i places after the named first one in the box's child order.
KQComponent* Numbered(KQContainer* box, const char* first, std::uint32_t i) {
    if (!box) return nullptr;
    // Rows are found by position, not by name: with "ROW0" at child index 20, i = 3 returns child
    // 23. The layout must therefore keep the numbered children of a kind next to each other and in
    // order.
    const std::int32_t start = box->IndexOfChild(box->FindChild(first));
    return start < 0 ? nullptr : box->GetChild(static_cast<std::uint32_t>(start) + i);
}

// Writes direction only when it returns true, so callers must test the result first. Payload 0 has
// to be the navigate code and payload 1 the direction, both integers.
bool IsNavigation(const KQGameMessage* msg, std::int32_t& direction) {
    if (!msg || msg->GetMessageID() != kMsgID_UIMessage || !msg->GetPayloadChecked(0, kClassID_KQInt) ||
        msg->GetPayloadInt(0) != kUIMessage_Navigate || !msg->GetPayloadChecked(1, kClassID_KQInt))
        return false;
    direction = msg->GetPayloadInt(1);
    return true;
}

// Days since 1 January 1601 as a civil date (the proleptic Gregorian calendar).
void CivilFromDays(std::int64_t days, std::int32_t& year, std::int32_t& month, std::int32_t& day) {
    // Shift to days since 1 March 0000, the era algorithm's origin (1601 to 1970 is 134774
    // days, 1 March 0000 to 1970 719468).
    const std::int64_t z = days - 134774 + 719468;
    // An era is 400 years or 146097 days. Plain division is enough because the day count passed in
    // is not negative, so z stays positive.
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections remove the leap days before dividing by 365, giving a year from 0 to 399
    // within the era.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, so the leap day falls at the end of the year. Day 0 gives z =
    // 584694, era 4, doe 306, yoe 0, doy 306 and mp 10, which becomes day 1, month 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, hence the added 1: day 0 gives 0
    // + 1600 + 1 = 1601.
    year = static_cast<std::int32_t>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

const MPLiveTeamList::FunctionText& MPLiveTeamList::TextsOf(std::int32_t function) {
    // kLeaveTeam is used as the last valid index, so a function added after it needs both a table
    // row and a new bound here. The returned reference points to constant data and stays valid.
    return function >= 0 && function <= kLeaveTeam ? kFunctions[function] : kNoFunctionText;
}

KQUnicodeString MPLiveTeamList::TeamTitle(const KQXboxTeam& team) {
    return screens::Bracketed(Cut(team.GetName(), kNameWidth), Cut(team.GetTag(), kTagWidth));
}

KQUnicodeString MPLiveTeamList::JoinDate(const plat::FileTime& joined) {
    // The file-time range ends where the top bit is set, the calendar's at the year 30827.
    const std::uint64_t ticks = TavrinUtility::FileTimeToULL(joined);
    KQUnicodeString text;
    // No time at all (a member the service knows no joining of) shows no date either.
    if (ticks == 0 || ticks > 0x7FFFFFFFFFFFFFFFull) return text;
    std::int32_t year = 0, month = 0, day = 0;
    // A file-time tick is 100 nanoseconds, so 864000000000 ticks make a day. The division drops
    // the time of day, and no time zone is applied: 864000000000 ticks give day 1, which is 2
    // January 1601.
    CivilFromDays(static_cast<std::int64_t>(ticks / 864000000000ull), year, month, day);
    if (year > 30827) return text;
    const KQUnicodeString separator = screens::Text(kDateSeparator);
    char number[16];
    // Month and day are padded to two digits, so March becomes "03"; the result is month, day,
    // year with the localized separator between them.
    std::snprintf(number, sizeof number, "%02d", month);
    text.Set(number);
    text += separator;
    std::snprintf(number, sizeof number, "%02d", day);
    KQUnicodeString part;
    part.Set(number);
    text += part;
    text += separator;
    std::snprintf(number, sizeof number, "%02d", year);
    part.Set(number);
    text += part;
    return text;
}

MPLiveTeamList::~MPLiveTeamList() {
    // The screen may be destroyed while shown, so the handlers of Show are removed here as well as
    // the lifelong one.
    for (std::uint16_t id : kShownCompletions) screens::UnregisterHandler(this, id);
    MPLiveTeamList::UnregisterHandlers();
}

void MPLiveTeamList::Initialize() {
    RegisterHandlers();
    VokSceneContainer::Initialize();
}

void MPLiveTeamList::RegisterHandlers() {
    // Registered for life because this message arrives before the screen is opened; a handler that
    // lived only while shown would miss it.
    screens::RegisterHandler(this, kMsgID_ViewArbitraryTeam, &MPLiveTeamList::HandleViewArbitraryTeam,
                             screens::kHandlersForLife);
}

void MPLiveTeamList::UnregisterHandlers() { screens::UnregisterHandler(this, kMsgID_ViewArbitraryTeam); }

void MPLiveTeamList::Finish() {
    VokSceneContainer::Finish();
    mFunctionList = dynamic_cast<BarrelList*>(FindChild("FUNCTION_LIST"));
    mMemberListBox = dynamic_cast<KQContainer*>(FindChild("MEMBER_LIST"));
    if (mMemberListBox) {
        mTitles1 = mMemberListBox->FindChild("TITLES1");
        mTitles2 = mMemberListBox->FindChild("TITLES2");
        mPrevArrow = mMemberListBox->FindChild("PREV");
        mNextArrow = mMemberListBox->FindChild("NEXT");
    }
    // A child missing from the layout leaves a null pointer in the row, and the code that fills,
    // clears or highlights rows tests for that.
    for (std::uint32_t i = 0; i < kRows; ++i) {
        Row& row = mRows[i];
        row.playerIcon = Numbered(mMemberListBox, "PLAYER_ICON0", i);
        row.generalIcon = Numbered(mMemberListBox, "GEN_ICON0", i);
        row.captainIcon = Numbered(mMemberListBox, "CPT_ICON0", i);
        row.name = dynamic_cast<KQTextComponent*>(Numbered(mMemberListBox, "PLAYER_NAME0", i));
        row.position = dynamic_cast<KQTextComponent*>(Numbered(mMemberListBox, "POSITION0", i));
        row.joined = dynamic_cast<KQTextComponent*>(Numbered(mMemberListBox, "JOINED0", i));
        row.row = Numbered(mMemberListBox, "ROW0", i);
        // Kept so that HighlightRow can restore the row's own background after a highlight.
        row.baseColor = screens::RowBackground(i);
        if (i % 2) screens::SetRowColor(row.row, row.baseColor);
    }
}

IKQXboxOnlineTeams* MPLiveTeamList::Teams() const {
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    return online ? online->Teams() : nullptr;
}

const KQXboxTeam* MPLiveTeamList::OwnTeam() const {
    const IKQXboxOnlineTeams* teams = Teams();
    // The port is checked before it is narrowed to eight bits; a negative one would otherwise turn
    // into a large index.
    if (!teams || mPort < 0 || mPort >= KQXboxOnlineTeams::kMaxSplitScreenViews) return nullptr;
    return &teams->GetTeam(static_cast<std::uint8_t>(mPort));
}

// --- Showing and fetching

void MPLiveTeamList::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        // Answers that arrive while the screen is hidden are not handled; the next Show rebuilds
        // from the service's data instead.
        for (std::uint16_t id : kShownCompletions) screens::UnregisterHandler(this, id);
        screens::HideLegend();
        if (root) {
            root->ResetLegendTexts();
            root->SetMessageBoxesEnabled(false);
        }
        return;
    }
    screens::RegisterHandler(this, kMsgID_GetTeamMembersComplete, &MPLiveTeamList::HandleTeamFetched,
                             screens::kHandlersWhileShown);
    screens::RegisterHandler(this, kMsgID_GetArbitraryTeamComplete, &MPLiveTeamList::HandleTeamFetched,
                             screens::kHandlersWhileShown);
    screens::RegisterHandler(this, kMsgID_DeleteTeamComplete, &MPLiveTeamList::HandleDeleteTeamComplete,
                             screens::kHandlersWhileShown);
    screens::RegisterHandler(this, kMsgID_FriendsListUpdated, &MPLiveTeamList::HandleFriendsListUpdated,
                             screens::kHandlersWhileShown);
    for (std::uint16_t id : {kMsgID_TeamMemberUpdateComplete, kMsgID_TeamMemberRemoveComplete,
                             kMsgID_TeamMemberRecruitComplete})
        screens::RegisterHandler(this, id, &MPLiveTeamList::HandleMemberRequestComplete, screens::kHandlersWhileShown);
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    ShowLiveIcon(true);
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Without a state manager the screen works for port 0.
    mPort = state ? static_cast<std::int32_t>(state->GetFirstActivePlayerNdx()) : 0;
    mRefreshPending = false;
    IKQXboxOnlineTeams* teams = Teams();
    // The continuous update runs from the first opening until Leave stops it. Returning from the
    // motto or message screen therefore finds it on, skips the fetch and takes the last branch.
    if (mSource == kOwnTeam && teams && !teams->IsContinuousUpdateOn()) {
        if (const KQXboxTeam* team = OwnTeam()) {
            mTitle = TeamTitle(*team);
        }
        SetTitleText(mTitle);
        mWaitingForTeam = false;
        StartFetch();
    } else if (mSource == kMessageTeam && mMembers.Size() == 0) {
        mWaitingForTeam = false;
        StartFetch();
    } else {
        // Set before RefreshView so that FillRows rebuilds the members in the same call instead of
        // a frame later. In the function list the flag stays for Update.
        mRefreshPending = true;
        RefreshView();
    }
    if (root) root->SetMessageBoxesEnabled(true);
}

void MPLiveTeamList::StartFetch() {
    // Clears the previous team's rows first, so they do not stay visible behind the wait box.
    for (Row& row : mRows) ClearRow(row);
    IKQXboxOnlineTeams* teams = Teams();
    if (!teams || mPort < 0) return;
    const auto port = static_cast<std::uint8_t>(mPort);
    // Both calls report whether the request was started. The wait box opens only then, because
    // HandleTeamFetched is what closes it.
    mWaitingForTeam = mSource == kOwnTeam ? teams->StartContinuousUpdate(port)
                                          : teams->RequestArbitraryTeam(port, mArbitraryTeamXUID);
    if (mWaitingForTeam) ShowWait(screens::Text(kFetchingText));
    SetLegend();
}

void MPLiveTeamList::HandleTeamFetched(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQInt)) return;
    const std::int32_t result = msg->GetPayloadInt(0);
    KQASSERT_TEXT(result >= 0, "SUCCEEDED(result)");
    // The continuous update can report again when no wait box is open; the flag limits the closing
    // to the fetch that opened one.
    if (mWaitingForTeam) {
        mWaitingForTeam = false;
        CloseWait();
    }
    // A failed fetch does not rebuild, so the rows stay as they were; result -6 additionally tells
    // the player that there is no team.
    mRefreshPending = result >= 0;
    if (result == -6) ShowInfo(screens::Text(kNoTeamText));
}

void MPLiveTeamList::Update() {
    VokSceneContainer::Update();
    if (!mRefreshPending) return;
    // Cleared before the rebuild, otherwise FillRows, reached through RefreshView, would find it
    // set and rebuild a second time.
    mRefreshPending = false;
    if (mSource == kOwnTeam) RebuildOwnTeam();
    else RebuildMessageTeam();
    RefreshView();
}

// --- The member data

void MPLiveTeamList::RebuildOwnTeam() {
    IKQXboxOnlineTeams* teams = Teams();
    const KQXboxTeam* team = OwnTeam();
    if (!teams || !team) return;
    const auto port = static_cast<std::uint8_t>(mPort);
    // Ranks are read again at each rebuild because they decide the legend, the function list and
    // what AcceptCandidate permits.
    mLocalPlayerIsGeneral = teams->LocalPlayerIsGeneral(port);
    mLocalPlayerIsCaptain = teams->LocalPlayerIsCaptain(port);
    // The mask picks the ranks to list. It stays 0 in the function list and for functions whose
    // candidates do not come from a rank filter.
    std::int32_t mask = 0;
    if (mMode == kModeRoster) mask = IKQXboxTeam::kEveryone;
    else if (mMode == kModeCandidates) mask = TextsOf(mFunction).mask;
    if (mask != 0) {
        if (team->GetMembers(mMembers, mask) != 0) {
            BuildOrder();
        } else {
            ShowInfo(screens::Text(kNoMembersText));
            // An empty order is enough to blank the rows, since FillFromStart then writes -1 into
            // each of them.
            mOrder.Clear();
        }
    } else if (mMode != kModeCandidates || !BuildCandidates()) {
        return;
    }
    FillFromStart();
}

// Fills the candidates that depend on the friends list. It returns true even when none are found,
// so that the caller still resets the rows; false means not ready or not such a function.
bool MPLiveTeamList::BuildCandidates() {
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    IKQXboxOnlineTeams* teams = Teams();
    if (!online || !teams || !online->HasFriendsList() || !online->FriendsListIsReady()) return false;
    const auto port = static_cast<std::uint8_t>(mPort);
    std::uint32_t count = 0;
    mOrder.Clear();
    if (mFunction == kRecruit) {
        count = online->GetPotentialRecruits(port, mFriends);
        // The reported count may be larger than the array that was filled, and the order must not
        // point past its end.
        if (count > mFriends.Size()) count = mFriends.Size();
        // When recruiting, the entries index mFriends. In the other cases they index mMembers, so
        // code that reads an entry has to check the function first.
        for (std::uint32_t i = 0; i < count; ++i) mOrder.Add(static_cast<std::int32_t>(i));
    } else if (mFunction == kFriendRequest) {
        count = teams->GetPotentialFriends(port, mMembers);
        if (count != 0) BuildOrder();
    } else {
        return false;
    }
    if (count == 0) ShowInfo(screens::Text(kNoMembersText));
    return true;
}

void MPLiveTeamList::RebuildMessageTeam() {
    const IKQXboxOnlineTeams* teams = Teams();
    if (!teams) return;
    const KQXboxTeam& team = teams->GetTeam(KQXboxOnlineTeams::kArbitraryTeamCacheIdx);
    mTitle = TeamTitle(team);
    SetTitleText(mTitle);
    // Recruits are left out of the mask for a looked-up team, unlike the own roster, which asks
    // for everyone.
    const std::int32_t mask = IKQXboxTeam::kGenerals | IKQXboxTeam::kCaptains | IKQXboxTeam::kFullMembers;
    if (team.IsValid() && team.GetMembers(mMembers, mask) != 0) {
        BuildOrder();
    } else {
        // Leaving the list empty also makes a later Show fetch this team again.
        mMembers.Clear();
        ShowInfo(screens::Text(kNoTeamText));
        mOrder.Clear();
    }
    FillFromStart();
}

// Sorts by rank in four passes: General, captains, full members, recruits, keeping the service's
// order within a rank. Members listed as recruit, captain, General, full member give the order 2,
// 1, 3, 0.
void MPLiveTeamList::BuildOrder() {
    mOrder.Clear();
    const std::uint32_t count = mMembers.Size();
    bool general = false;
    for (std::int32_t pass = 0; pass < 4; ++pass) {
        for (std::uint32_t i = 0; i < count && mOrder.Size() < count; ++i) {
            const KQXboxTeamMember& member = mMembers[i];
            bool take = false;
            switch (pass) {
                case 0: take = !general && member.IsGeneral(); break;
                case 1: take = !member.IsGeneral() && member.IsCaptain(); break;
                case 2: take = !member.IsGeneral() && !member.IsCaptain() && !member.IsRecruit(); break;
                default: take = !member.IsGeneral() && !member.IsCaptain() && member.IsRecruit(); break;
            }
            if (!take) continue;
            // Ends the taking in pass 0, so the order holds one General at most.
            if (pass == 0) general = true;
            mOrder.Add(static_cast<std::int32_t>(i));
        }
    }
}

void MPLiveTeamList::FillFromStart() {
    for (std::uint32_t i = 0; i < kRows; ++i)
        mRowMember[i] = i < mOrder.Size() ? mOrder[i] : -1;
    // An existing highlight survives a refresh. A fresh candidate list, where it is -1, starts on
    // row 0 if there is something to select.
    if (mMode == kModeCandidates && mHighlightRow == -1 && mOrder.Size() != 0) mHighlightRow = 0;
}

// --- The view

void MPLiveTeamList::RefreshView() {
    if (mMode == kModeFunctions) {
        BuildFunctionList();
        // The list takes the input focus in this mode, so that it handles the up and down moves
        // itself.
        if (mFunctionList) SetCurrentComponentAll(mFunctionList);
        SetTitleTextID(kFunctionsTitle);
    } else {
        FillRows();
        // A and the sticks are the screen's own here, not the hidden function list's.
        SetCurrentComponentAll(nullptr);
    }
    if (mFunctionList) mFunctionList->Show(mMode == kModeFunctions);
    if (mMemberListBox) mMemberListBox->Show(mMode != kModeFunctions);
    SetLegend();
}

void MPLiveTeamList::FillRows() {
    if (mMode == kModeRoster) SetTitleText(mTitle);
    else SetTitleTextID(TextsOf(mFunction).title);
    // Rebuilds before drawing, so the rows do not show indexes from the previous function's array.
    // The rebuild does not call back into this method.
    if (mRefreshPending) {
        mRefreshPending = false;
        if (mSource == kOwnTeam) RebuildOwnTeam();
        else RebuildMessageTeam();
    }
    for (Row& row : mRows) ClearRow(row);
    const bool friends = mMode == kModeCandidates && mFunction == kRecruit;
    for (std::uint32_t i = 0; i < kRows; ++i) {
        const std::int32_t entry = mRowMember[i];
        if (entry < 0) continue;
        Row& row = mRows[i];
        if (friends) {
            // The array may have become shorter than the order was built for; such a row stays
            // blank.
            if (static_cast<std::uint32_t>(entry) >= mFriends.Size()) continue;
            if (row.name) row.name->SetText(Cut(mFriends[static_cast<std::uint32_t>(entry)].GetGamertag(), kNameWidth));
            row.filled = true;
        } else {
            if (static_cast<std::uint32_t>(entry) >= mMembers.Size()) continue;
            FillRowFromMember(row, mMembers[static_cast<std::uint32_t>(entry)]);
        }
        if (row.position) row.position->Show(mMode == kModeRoster);
    }
    // With nothing selected yet, the selection follows the highlight. This is how the first
    // candidate gets selected after Advance has reset both.
    if (mSelectedMember == -1 && mHighlightRow >= 0 && mHighlightRow < static_cast<std::int32_t>(kRows))
        mSelectedMember = mRowMember[mHighlightRow];
    if (mMode == kModeCandidates && mHighlightRow >= 0 && mHighlightRow < static_cast<std::int32_t>(kRows))
        HighlightRow(mRows[mHighlightRow], true);
    if (mTitles1) mTitles1->Show(mMode == kModeRoster);
    // These titles are hidden for recruiting, where the rows come from friends and get no joining
    // date.
    if (mTitles2) mTitles2->Show(!friends);
    if (mPrevArrow) mPrevArrow->Show(HasEarlierPage());
    if (mNextArrow) mNextArrow->Show(HasLaterPage());
}

void MPLiveTeamList::ClearRow(Row& row) {
    // Restores the normal colours first, so a row that loses its entry does not keep the
    // highlight.
    HighlightRow(row, false);
    for (KQComponent* icon : {row.playerIcon, row.generalIcon, row.captainIcon})
        if (icon) icon->Show(false);
    const KQUnicodeString empty;
    for (KQTextComponent* text : {row.name, row.position, row.joined})
        if (text) text->SetText(empty);
    row.filled = false;
}

void MPLiveTeamList::FillRowFromMember(Row& row, const KQXboxTeamMember& member) {
    const KQXboxTeam* own = mSource == kOwnTeam ? OwnTeam() : nullptr;
    // The player's own icon needs the own team to compare with, so it stays hidden for a team
    // looked up from a message.
    const bool local = own && IsSameXboxUser(member.GetXUID(), own->GetLocalMemberXUID());
    if (row.playerIcon) row.playerIcon->Show(local);
    if (row.generalIcon) row.generalIcon->Show(member.IsGeneral());
    // A member may carry both ranks; the General's icon then wins, as the position text below
    // does.
    if (row.captainIcon) row.captainIcon->Show(!member.IsGeneral() && member.IsCaptain());
    if (row.name) row.name->SetText(Cut(member.GetGamertag(), kNameWidth));
    // Tests from the highest rank down, so a member with two ranks gets the higher title, and one
    // with none of them remains a recruit.
    std::uint32_t position = kRecruitText;
    if (member.IsGeneral()) position = kGeneralText;
    else if (member.IsCaptain()) position = kCaptainText;
    else if (!member.IsRecruit()) position = kMemberText;
    if (row.position) row.position->SetText(screens::Text(position));
    if (row.joined)
        row.joined->SetText(member.IsRecruit() ? screens::Text(kRecruitJoinedText) : JoinDate(member.GetJoinedTime()));
    row.filled = true;
}

void MPLiveTeamList::HighlightRow(Row& row, bool on) {
    screens::SetRowColor(row.row, on ? screens::kRowColorHighlight : row.baseColor);
    for (KQComponent* icon : {row.playerIcon, row.generalIcon, row.captainIcon})
        if (icon) icon->SetIndexedValue(0, static_cast<std::uint32_t>(on ? kIconHighlight : kIconNormal));
    for (KQTextComponent* text : {row.name, row.position, row.joined})
        if (text) text->SetColorID(on ? screens::kRowTextHighlight : screens::kRowTextNormal);
}

// Converts an array index into its place in the display order. Empty rows hold -1, which the order
// does not contain, so they give -1 as well.
std::int32_t MPLiveTeamList::OrderPosition(std::int32_t entry) const {
    for (std::uint32_t p = 0; p < mOrder.Size(); ++p)
        if (mOrder[p] == entry) return static_cast<std::int32_t>(p);
    return -1;
}

bool MPLiveTeamList::HasEarlierPage() const {
    if (mOrder.Size() == 0 || mMode == kModeFunctions) return false;
    // Row 0 showing something other than the first entry of the order means there are entries
    // above it.
    return mRowMember[0] != mOrder[0];
}

bool MPLiveTeamList::HasLaterPage() const {
    if (mOrder.Size() == 0 || mMode == kModeFunctions) return false;
    // Looks for the lowest filled row, because a short last page ends in -1 rows; its entry is
    // then compared with the end of the order.
    for (std::int32_t i = kRows - 1; i >= 0; --i)
        if (mRowMember[i] != -1) return mRowMember[i] != mOrder[mOrder.Size() - 1];
    return false;
}

bool MPLiveTeamList::IsPrevShown() const { return mPrevArrow ? mPrevArrow->IsVisible() : HasEarlierPage(); }
bool MPLiveTeamList::IsNextShown() const { return mNextArrow ? mNextArrow->IsVisible() : HasLaterPage(); }

void MPLiveTeamList::PageUp() {
    // Works on places in the order. If row 0 shows place kRows, filling from the bottom starts at
    // place kRows - 1 and ends with place 0 in row 0. At place 0 nothing moves.
    const std::int32_t p = OrderPosition(mRowMember[0]);
    if (p <= 0) return;
    for (std::int32_t& entry : mRowMember) entry = -1;
    std::int32_t from = p - 1;
    for (std::int32_t i = kRows - 1; i >= 0 && from >= 0; --i, --from) mRowMember[i] = mOrder[static_cast<std::uint32_t>(from)];
}

void MPLiveTeamList::PageDown() {
    // An empty last row gives -1 and stops here, since a page that is not full has nothing after
    // it.
    const std::int32_t p = OrderPosition(mRowMember[kRows - 1]);
    if (p < 0 || p + 1 >= static_cast<std::int32_t>(mOrder.Size())) return;
    // Emptied first so that a short final page leaves -1 in the rows it does not reach.
    for (std::int32_t& entry : mRowMember) entry = -1;
    std::uint32_t from = static_cast<std::uint32_t>(p + 1);
    for (std::uint32_t i = 0; i < kRows && from < mOrder.Size(); ++i, ++from) mRowMember[i] = mOrder[from];
}

// Moves the highlight by one row and, at the edge, moves the rows instead. The highlight is
// clamped to the first or last row while the selection goes one place further in the order; the
// rows are then shifted to show it.
void MPLiveTeamList::Scroll(bool up) {
    const std::int32_t old = mHighlightRow;
    const std::int32_t last = static_cast<std::int32_t>(kRows) - 1;
    mHighlightRow += up ? -1 : 1;
    if (mHighlightRow < 0) {
        mHighlightRow = 0;
        const std::int32_t p = OrderPosition(mRowMember[0]);
        // At place 0 the selection stays as it is, so pressing up at the top of the list changes
        // nothing.
        if (p > 0) mSelectedMember = mOrder[static_cast<std::uint32_t>(p - 1)];
    } else if (mHighlightRow > last) {
        mHighlightRow = last;
        const std::int32_t p = OrderPosition(mRowMember[last]);
        if (p >= 0 && p + 1 < static_cast<std::int32_t>(mOrder.Size())) mSelectedMember = mOrder[static_cast<std::uint32_t>(p + 1)];
    } else {
        mSelectedMember = mRowMember[mHighlightRow];
    }
    // Stepping down onto an empty row is undone: from row 2 with row 3 empty, the selection
    // becomes -1, the highlight returns to 2, and the next line selects row 2's entry again.
    if (mRowMember[mHighlightRow] == -1) mHighlightRow = old;
    if (mSelectedMember == -1) mSelectedMember = mRowMember[mHighlightRow];
    // Bring the selected entry into view: it is shown, or one place before or after the rows.
    bool shown = false;
    for (std::int32_t entry : mRowMember) shown = shown || entry == mSelectedMember;
    if (!shown && mSelectedMember != -1) {
        const std::int32_t target = OrderPosition(mSelectedMember);
        const std::int32_t first = OrderPosition(mRowMember[0]);
        const std::int32_t end = OrderPosition(mRowMember[last]);
        if (target >= 0 && target == first - 1) {
            // Copies from the bottom up so that no entry is overwritten before it has moved; the
            // shift the other way runs from the top for the same reason.
            for (std::int32_t i = last; i > 0; --i) mRowMember[i] = mRowMember[i - 1];
            mRowMember[0] = mSelectedMember;
        } else if (target >= 0 && end >= 0 && target == end + 1) {
            for (std::int32_t i = 0; i < last; ++i) mRowMember[i] = mRowMember[i + 1];
            mRowMember[last] = mSelectedMember;
        } else {
            KQASSERT_TEXT(false, "false");
        }
    }
    RefreshView();
}

void MPLiveTeamList::SetLegend() {
    VokRootContainer* root = VokRootContainer::Get();
    // Custom labels are reset first because the other modes use the standard ones.
    if (root) root->ResetLegendTexts();
    if (mMode != kModeRoster) {
        screens::ShowLegend(true, true, false, false, true);
        return;
    }
    const bool own = mSource == kOwnTeam;
    if (root) {
        // The labels follow what the buttons will do: OnDelete uses the same rank test, and
        // Advance sends a player who is not an officer straight to friend requests.
        root->SetLegendTextID(VokRootContainer::kLegendY, mLocalPlayerIsGeneral ? kDeleteLabel : kLeaveLabel);
        root->SetLegendTextID(VokRootContainer::kLegendX, kMottoLabel);
        root->SetLegendTextID(VokRootContainer::kLegendA,
                              mLocalPlayerIsGeneral || mLocalPlayerIsCaptain ? kFunctionsLabel : kFriendRequestLabel);
    }
    screens::ShowLegend(own, true, own, true, true);
}

// --- Modes and buttons

void MPLiveTeamList::Advance() {
    // Modes are stepped as numbers, from roster to functions to candidates, so their numeric order
    // matters. The last one is a stop.
    mMode = mMode + 1 > kModeCandidates ? kModeCandidates : mMode + 1;
    IKQXboxOnlineTeams* teams = Teams();
    if (mMode == kModeFunctions && teams && teams->LocalPlayerIsNotOfficer(static_cast<std::uint8_t>(mPort))) {
        // A player who is not an officer has no functions to choose from, so the middle mode is
        // skipped and the one function open to him is set.
        mMode = kModeCandidates;
        mFunction = kFriendRequest;
    }
    if (mMode == kModeCandidates) {
        // Old row entries belong to another list. With highlight and selection at -1, the rebuild
        // starts at the first candidate.
        mHighlightRow = -1;
        mSelectedMember = -1;
        for (std::int32_t& entry : mRowMember) entry = -1;
        mRefreshPending = true;
    } else if (mMode == kModeFunctions) {
        // With no function set, BuildFunctionList selects its first item. StepBack keeps the code
        // instead, so returning from the candidates finds the earlier choice selected.
        mFunction = kNoFunction;
    }
    RefreshView();
}

void MPLiveTeamList::StepBack() {
    const std::int32_t old = mMode;
    mMode = mMode - 1 < kModeRoster ? kModeRoster : mMode - 1;
    IKQXboxOnlineTeams* teams = Teams();
    // Mirrors Advance: the function list was skipped on the way in, so it is skipped on the way
    // out.
    if (mMode == kModeFunctions && teams && teams->LocalPlayerIsNotOfficer(static_cast<std::uint8_t>(mPort)))
        mMode = kModeRoster;
    if (mMode == kModeRoster) {
        mHighlightRow = -1;
        mSelectedMember = -1;
        for (std::int32_t& entry : mRowMember) entry = -1;
        mRefreshPending = true;
    }
    // From the roster no redraw is needed, because OnBack goes on to leave the screen.
    if (old != kModeRoster) RefreshView();
}

void MPLiveTeamList::OnAccept() {
    if (mMode == kModeCandidates) {
        AcceptCandidate();
        return;
    }
    if (mMode == kModeRoster) {
        // A team looked up from a message is for viewing only.
        if (mSource != kOwnTeam) return;
        IKQXboxOnlineTeams* teams = Teams();
        // This player goes directly to the friend request candidates, which need the friends list,
        // so it is asked for now. Officers cause the same request in ChooseFunction.
        if (teams && teams->LocalPlayerIsNotOfficer(static_cast<std::uint8_t>(mPort))) {
            IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
            if (online && !online->HasFriendsList()) {
                mWaitingForFriends = online->AcquireFriendsList(static_cast<std::uint32_t>(mPort));
                if (mWaitingForFriends) ShowWait(screens::Text(kFriendsWaitText));
            }
            mRefreshPending = true;
        }
    }
    Advance();
}

void MPLiveTeamList::OnBack() {
    // Kept because StepBack changes the mode; a press in the candidates may end in the roster and
    // must not close the screen as well.
    const std::int32_t old = mMode;
    StepBack();
    if (old != kModeRoster) return;
    Leave();
}

void MPLiveTeamList::Leave() {
    // Read once, since mSource is reset below and the last line still needs to know which screen
    // to open.
    const bool own = mSource == kOwnTeam;
    if (own) {
        IKQXboxOnlineTeams* teams = Teams();
        // Also makes the next Show start a new fetch, as it tests whether the update is running.
        if (teams && teams->IsContinuousUpdateOn()) teams->StopContinuousUpdate();
        IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
        if (online && online->HasFriendsList()) online->ReleaseFriendsList();
    } else {
        // The looked-up team is let go: a later opening shows no other player's team as the own.
        if (IKQXboxOnlineTeams* teams = Teams()) teams->GetTeam(KQXboxOnlineTeams::kArbitraryTeamCacheIdx).Clear();
        mMembers.Clear();
        mOrder.Clear();
        // Reports that the viewing has ended; an unset port of -1 is sent as 0.
        KQSendMessage(kMsgID_ViewArbitraryTeamDone, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
            out->SetSenderPlayerNdx(static_cast<std::uint8_t>(mPort < 0 ? 0 : mPort));
        });
    }
    mSource = kOwnTeam;
    CloseSelf();
    OpenScreen(own ? "LIVE_FEATURES" : "LIVE_MESSAGE", true);
}

void MPLiveTeamList::OnXButton() {
    if (mMode != kModeRoster) return;
    CloseSelf();
    OpenScreen("TEAM_MOTD", true);
}

void MPLiveTeamList::OnDelete() {
    if (mMode != kModeRoster || mSource != kOwnTeam) return;
    // The function code is kept while the question is open, because Confirmed uses it to decide
    // what a YES means.
    mFunction = mLocalPlayerIsGeneral ? kDeleteTeam : kLeaveTeam;
    screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(TextsOf(mFunction).question), screens::DialogButton::None);
}

void MPLiveTeamList::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    std::int32_t direction = 0;
    // In the function list these moves fall through to the base class, so that the list can handle
    // them.
    if (IsNavigation(msg, direction) && (direction == kNavigateUp || direction == kNavigateDown) &&
        mMode != kModeFunctions) {
        // The roster has no highlight and moves by whole pages, while candidates move one row at a
        // time.
        if (mMode == kModeRoster) {
            if (direction == kNavigateUp && HasEarlierPage()) PageUp();
            else if (direction == kNavigateDown && HasLaterPage()) PageDown();
            RefreshView();
            return;
        }
        if (mHighlightRow != -1) Scroll(direction == kNavigateUp);
        return;
    }
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (screens::StartsWith(name, "BTN_") && mMode == kModeFunctions) {
        ChooseFunction();
    } else if (name == "YES") {
        Confirmed();
    } else if (name == "OK") {
        // OK closes an info box. Among candidates it returns one mode, for a looked-up team it
        // leaves the screen, and in the own roster it changes nothing.
        if (mMode == kModeCandidates) StepBack();
        else if (mSource == kMessageTeam) OnBack();
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}

void MPLiveTeamList::HandleViewArbitraryTeam(KQGameMessage* msg) {
    // The team may not change under a visible screen, whose rows and mode belong to the present
    // one.
    if (IsVisible()) {
        KQASSERT_TEXT(false, "!IsVisible()");
        return;
    }
    if (!msg->GetPayloadChecked(0, kClassID_KQInt64)) return;
    mArbitraryTeamXUID.qwUserID = static_cast<std::uint64_t>(msg->GetPayloadInt64(0));
    mArbitraryTeamXUID.dwUserFlags = 0;
    mSource = kMessageTeam;
    mMode = kModeRoster;
    // Empty members make the following Show request the new team instead of drawing the old one.
    mMembers.Clear();
    mOrder.Clear();
}

void MPLiveTeamList::HandleFriendsListUpdated(KQGameMessage*) {
    if (mWaitingForFriends) {
        mWaitingForFriends = false;
        CloseWait();
    }
    // Candidates that could not be built while the friends list was missing are rebuilt at once by
    // RefreshView; in the function list this waits for Update.
    mRefreshPending = true;
    RefreshView();
}

void MPLiveTeamList::HandleDeleteTeamComplete(KQGameMessage*) {
    CloseWait();
    // OnBack leaves the screen only from the roster, so the mode is set before the call.
    mMode = kModeRoster;
    OnBack();
}

// --- The management functions

void MPLiveTeamList::BuildFunctionList() {
    KQASSERT_TEXT(mLocalPlayerIsGeneral || mLocalPlayerIsCaptain, "mLocalPlayerIsGeneral || mLocalPlayerIsCaptain");
    mFunctionIDs.Clear();
    KQArray16<KQUnicodeString> texts;
    std::int32_t selected = -1;
    // Adds the code and its label together, so that the list item number can be used as an index
    // into mFunctionIDs.
    auto append = [&](std::int32_t code) {
        if (selected == -1 && code == mFunction) selected = static_cast<std::int32_t>(mFunctionIDs.Size());
        mFunctionIDs.Add(static_cast<std::int16_t>(code));
        KQAppend(texts, screens::Text(TextsOf(code).label));
    };
    append(kRecruit);
    append(kRemove);
    // These three are offered to the General alone; a captain's list has recruit, remove and
    // friend request, so item numbers differ between the two.
    if (mLocalPlayerIsGeneral) {
        append(kPromote);
        append(kDemote);
        append(kMakeGeneral);
    }
    append(kFriendRequest);
    if (selected == -1) selected = 0;
    // Writes the choice back, so a code this rank is not offered is replaced by the first item's.
    mFunction = mFunctionIDs[static_cast<std::uint32_t>(selected)];
    if (!mFunctionList) return;
    mFunctionList->SetItemTexts(texts);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(mFunctionIDs.Size()); ++i) mFunctionList->SetItemEnabled(i, true);
    mFunctionList->SetReportItem(false);
    mFunctionList->SelectItem(selected);
}

void MPLiveTeamList::ChooseFunction() {
    if (!mFunctionList) return;
    const std::int32_t item = mFunctionList->GetNextIndex();
    // The list may report no item or one outside the present codes; nothing is chosen then.
    if (item < 0 || static_cast<std::uint32_t>(item) >= mFunctionIDs.Size()) return;
    mFunction = mFunctionIDs[static_cast<std::uint32_t>(item)];
    if (mFunction == kRecruit || mFunction == kFriendRequest) {
        IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
        if (online && !online->HasFriendsList()) {
            mWaitingForFriends = online->AcquireFriendsList(static_cast<std::uint32_t>(mPort));
            if (mWaitingForFriends) ShowWait(screens::Text(kFriendsWaitText));
        }
    }
    // Advance draws the candidates immediately; if the friends list is still on its way, its
    // update message triggers another rebuild.
    mRefreshPending = true;
    Advance();
}

KQUnicodeString MPLiveTeamList::SelectedName() const {
    if (mSelectedMember < 0) return KQUnicodeString();
    const auto index = static_cast<std::uint32_t>(mSelectedMember);
    // The selection is an index without its array, so the function decides whether it means a
    // friend or a team member. An index past the end gives an empty name.
    if (mFunction == kRecruit) return index < mFriends.Size() ? mFriends[index].GetGamertag() : KQUnicodeString();
    return index < mMembers.Size() ? mMembers[index].GetGamertag() : KQUnicodeString();
}

KQUnicodeString MPLiveTeamList::OwnGamertag() const {
    const KQXboxTeam* team = OwnTeam();
    const KQXboxTeamMember* self = team ? team->FindMember(team->GetLocalMemberXUID()) : nullptr;
    return self ? self->GetGamertag() : KQUnicodeString();
}

void MPLiveTeamList::AcceptCandidate() {
    if (mSelectedMember < 0) return;
    const auto index = static_cast<std::uint32_t>(mSelectedMember);
    const KQUnicodeString name = SelectedName();
    const FunctionText& texts = TextsOf(mFunction);
    switch (mFunction) {
        case kMakeGeneral:
        case kDemote:
        case kRemove:
            // Handing over the lead and demoting need the General; removing is open to captains
            // too. Confirmed checks the ranks again when YES arrives.
            if (mFunction != kRemove && !mLocalPlayerIsGeneral) return;
            if (mFunction == kRemove && !mLocalPlayerIsGeneral && !mLocalPlayerIsCaptain) return;
            screens::OpenDialog(*this, "DIALOG_YESNO", screens::Text(texts.question, name.CStr()), screens::DialogButton::No);
            return;
        case kPromote: {
            IKQXboxOnlineTeams* teams = Teams();
            if (!teams || !mLocalPlayerIsGeneral || index >= mMembers.Size()) return;
            // Promotion is sent without a question, and the wait box opens only if the request was
            // started.
            if (teams->PromoteToCaptain(static_cast<std::uint8_t>(mPort), mMembers[index].GetXUID()))
                ShowWait(screens::Text(texts.wait, name.CStr()));
            return;
        }
        case kRecruit: {
            plat::XUID team{};
            const IKQXboxOnlineTeams* teams = Teams();
            // The team id fetched here only proves that there is a team to recruit for;
            // SendCompose reads the id it sends from OwnTeam.
            if (!teams || index >= mFriends.Size() || !teams->GetTeamXUID(static_cast<std::uint8_t>(mPort), team)) return;
            SendCompose(kComposeRecruitment, mFriends[index].GetOnlineUserId(), mFriends[index].GetGamertag(), true);
            return;
        }
        case kFriendRequest:
            if (index >= mMembers.Size()) return;
            SendCompose(kComposeFriendRequest, mMembers[index].GetXUID(), mMembers[index].GetGamertag(), false);
            return;
        default: return;
    }
}

void MPLiveTeamList::SendCompose(std::int32_t kind, const plat::XUID& user, const KQUnicodeString& gamertag,
                                 bool withTeam) {
    const KQXboxTeam* team = OwnTeam();
    // The receiver depends on this order: kind, user id, gamertag and, for a recruitment, the team
    // id as fourth value. It is sent before the message screen is opened.
    KQSendMessage(kMsgID_ComposeLiveMessage, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(static_cast<std::uint8_t>(mPort));
        out->AddPayload(kind);
        out->AddPayloadInt64(static_cast<std::int64_t>(user.qwUserID));
        out->AddPayload(gamertag.CStr());
        if (withTeam && team) out->AddPayloadInt64(static_cast<std::int64_t>(team->GetTeamXUID().qwUserID));
    });
    // Leave is not called, so the team update, the mode and the selection remain for the return to
    // this screen.
    CloseSelf();
    OpenScreen("LIVE_MESSAGE", true);
}

void MPLiveTeamList::Confirmed() {
    IKQXboxOnlineTeams* teams = Teams();
    const KQXboxTeam* team = OwnTeam();
    if (!teams || !team || mSource != kOwnTeam) return;
    const auto port = static_cast<std::uint8_t>(mPort);
    // The ranks are asked again here: what the screen offered may be older than the team.
    const bool general = teams->LocalPlayerIsGeneral(port);
    const bool officer = general || teams->LocalPlayerIsCaptain(port);
    const FunctionText& texts = TextsOf(mFunction);
    const KQUnicodeString name = SelectedName();
    // Deleting and leaving need no selected member, so this is tested in the cases that act on
    // one.
    const bool hasMember = mSelectedMember >= 0 && static_cast<std::uint32_t>(mSelectedMember) < mMembers.Size();
    const plat::XUID member = hasMember ? mMembers[static_cast<std::uint32_t>(mSelectedMember)].GetXUID() : plat::XUID{};
    bool started = false;
    KQUnicodeString wait = screens::Text(texts.wait, name.CStr());
    switch (mFunction) {
        case kMakeGeneral: started = general && hasMember && teams->PromoteToGeneral(port, member); break;
        case kDemote: started = general && hasMember && teams->DemoteCaptain(port, member); break;
        case kRemove:
            // Officers may remove members, but not the General, whoever asks.
            started = officer && hasMember && !team->IsGeneral(member) && teams->RemoveMember(port, member);
            break;
        case kDeleteTeam:
            started = general && teams->DeleteTeam(port);
            wait = screens::Text(texts.wait);
            break;
        case kLeaveTeam:
            // The General cannot leave his team: he hands it on or deletes it.
            started = !team->IsGeneral(team->GetLocalMemberXUID()) && teams->RemoveMember(port, team->GetLocalMemberXUID());
            wait = screens::Text(texts.wait, OwnGamertag().CStr());
            break;
        default: break;
    }
    // A refused or unstarted request opens no box, since no completion message would come to close
    // it.
    if (started) ShowWait(wait);
}

void MPLiveTeamList::HandleMemberRequestComplete(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQInt)) return;
    const std::int32_t result = msg->GetPayloadInt(0);
    // The wait box goes first, so that the failure text does not open on top of it.
    CloseWait();
    if (result < 0) {
        const FunctionText& texts = TextsOf(mFunction);
        // When leaving, the member concerned is the player himself and not a selected row.
        const KQUnicodeString argument = mFunction == kLeaveTeam ? OwnGamertag() : SelectedName();
        ShowInfo(texts.failure ? screens::Text(texts.failure, argument.CStr()) : KQUnicodeString());
        return;
    }
    if (mFunction == kLeaveTeam) {
        mMode = kModeRoster;
        OnBack();
        return;
    }
    TakeOutOfView();
}

// Removes the handled entry from the order but not from its array, so the remaining indexes stay
// valid until the next rebuild.
void MPLiveTeamList::TakeOutOfView() {
    if (mHighlightRow < 0 || mHighlightRow >= static_cast<std::int32_t>(kRows)) return;
    const std::int32_t entry = mRowMember[mHighlightRow];
    std::int32_t a = -1;
    for (std::uint32_t p = 0; p < mOrder.Size(); ++p)
        if (mOrder[p] == entry) a = static_cast<std::int32_t>(p);
    if (a < 0) return;
    mOrder.RemoveAt(static_cast<std::uint32_t>(a));
    // Rows above the highlight stay. With five entries in rows 0 to 4 and the highlight on row 2,
    // rows 2 and 3 take the old places 3 and 4, and row 4 becomes -1.
    for (std::int32_t i = 0; mHighlightRow + i < static_cast<std::int32_t>(kRows); ++i) {
        const std::int32_t at = a + i;
        mRowMember[mHighlightRow + i] = at < static_cast<std::int32_t>(mOrder.Size()) ? mOrder[static_cast<std::uint32_t>(at)] : -1;
    }
    // When the last entry was removed, the highlight moves up a row; from row 0 it becomes -1,
    // which means nothing is highlighted.
    if (mRowMember[mHighlightRow] == -1) mHighlightRow = mHighlightRow == 0 ? -1 : mHighlightRow - 1;
    mSelectedMember = mHighlightRow >= 0 ? mRowMember[mHighlightRow] : -1;
    // With no candidates left this goes back one mode, as a press of Back would.
    if (mOrder.Size() == 0) OnBack();
    else RefreshView();
}

// --- Boxes

void MPLiveTeamList::ShowInfo(const KQUnicodeString& text) {
    // Without the dialog in the layout the message is dropped and the screen carries on.
    VokDialog* dialog = screens::FindDialog(*this, "DIALOG_INFO");
    if (!dialog) return;
    dialog->SetText4(text, KQUnicodeString(), KQUnicodeString(), KQUnicodeString());
    dialog->SelectOkButton();
    OpenScreen("DIALOG_INFO", true);
    dialog->SetBackToOwner(true);
}

void MPLiveTeamList::ShowWait(const KQUnicodeString& text) {
    if (VokDialog* dialog = screens::OpenDialog(*this, "DIALOG_SEARCH", text, screens::DialogButton::None))
        dialog->SetBackToOwner(true);
}

// Called by the completion handlers, each of which has to release the box that ShowWait opened for
// its request.
void MPLiveTeamList::CloseWait() { screens::ReleaseDialog(*this, "DIALOG_SEARCH"); }
