/*
 * Lists the joinable games of an online search or a system link network and joins the selected
 * one. Show picks the info manager that supplies the records; Refresh then redraws the rows from
 * it, on results, on navigation and at a timed interval. A session is a slot index in that manager
 * and may be invalid, so mRowSessions maps the visible rows to valid slots in ascending order,
 * with -1 for an unused row. MoveSelection changes the selection alone and relies on the following
 * Refresh to scroll the window. OnAccept checks the record and the content packages before
 * StartJoining requests the change of game state.
 */
#include "screens/MPGameList.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/info/IKQLanGameInfoMgr.h"
#include "netgame/info/IVokOnlineGameInfoMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "ui/KQStrMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

constexpr std::uint32_t kTitleNameLink = 0xE003DF;
constexpr std::uint32_t kTitleNameOnline = 0xE003E0;
constexpr std::uint32_t kTitleTypeLink = 0xE003E1;
constexpr std::uint32_t kTitleTypeOnline = 0xE003E2;
constexpr std::uint32_t kSearchingText = 0xE000F7;
constexpr std::uint32_t kJoiningText = 0xE0023D;
constexpr std::uint32_t kMissingContentText = 0xE003C5;
constexpr std::uint32_t kDownloadLabel = 0xE0036A;
constexpr std::uint32_t kCloseLabel = 0xE003C6;
constexpr std::uint32_t kFirstModeText = 0xE0015D;
constexpr std::uint32_t kLegendYText = 0xE00427;
constexpr std::uint32_t kLegendXText = 0xE00424;
constexpr std::uint32_t kLegendAText = 0xE00443;
constexpr std::int32_t kKeyUp = 2;
constexpr std::int32_t kKeyDown = 3;
constexpr std::uint8_t kJoinScreen = 25;

KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

KQUnicodeString Cut(const KQUnicodeString& text) {
    return text.Length() > MPGameList::kMaxRowTextChars ? text.Left(MPGameList::kMaxRowTextChars) : text;
}

void SetText(KQTextComponent* text, const KQUnicodeString& value) {
    if (text) text->SetText(value);
}

void ShowIf(KQComponent* c, bool on) {
    if (c) c->Show(on);
}

// Without a root container the kind is 0, which the callers treat as not live.
std::int32_t NetworkKind() {
    const VokRootContainer* root = VokRootContainer::Get();
    return root ? root->GetNetworkKind() : 0;
}

// The child "<column>0" and the nine that follow it.
KQComponent* ColumnChild(const KQContainer* area, const char* column, std::int32_t row) {
    if (!area) return nullptr;
    // Only the first child is found by name and the others by position, so a column's children
    // must be consecutive siblings in row order.
    const std::int32_t first = area->FindChildIndex((std::string(column) + "0").c_str());
    return first < 0 ? nullptr : area->GetChild(static_cast<std::uint32_t>(first + row));
}

}  // namespace

MPGameList::~MPGameList() { UnregisterHandlers(); }

// Switches to real ticks while the clock is paused. Without a clock it returns 0, and the timed
// refresh in UpdateRenderNode then does not come due.
std::uint32_t MPGameList::Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    if (!clock) return 0;
    return clock->IsClockPaused() ? clock->GetRealTicks() : clock->GetCurrentTicks();
}

// Clamps first, so a negative time also reads "SETUP". Below an hour the text is minutes and
// seconds, 125 giving "02:05"; from an hour on it is hours and minutes, 3725 giving "1:02" if the
// cap allows it.
KQUnicodeString MPGameList::FormatTime(std::int32_t seconds) {
    const std::int32_t t = std::clamp(seconds, 0, kMaxShownSeconds);
    if (t == 0) return Wide("SETUP");
    char text[16];
    const std::int32_t h = t / 3600, m = (t / 60) % 60, s = t % 60;
    if (h > 0) std::snprintf(text, sizeof text, "%d:%02d", h, m);
    else std::snprintf(text, sizeof text, "%02d:%02d", m, s);
    return Wide(text);
}

// The limits are exclusive: a ping of 150 still gives five bars, 151 gives four and 601 gives one.
// Negative values fall through to five.
void MPGameList::PingBars(std::int32_t ping, std::int32_t& bars, std::int32_t& colorID) {
    const std::int32_t p = std::min(ping, kMaxShownPing);
    if (p > 600) bars = 1, colorID = 32;
    else if (p > 450) bars = 2, colorID = 35;
    else if (p > 300) bars = 3, colorID = 35;
    else if (p > 150) bars = 4, colorID = 34;
    else bars = 5, colorID = 34;
}

// Looks the components up once and keeps the pointers. A missing child stays null, which SetText,
// ShowIf and the other users of the rows test for.
void MPGameList::Finish() {
    VokSceneContainer::Finish();
    mMainArea = dynamic_cast<KQContainer*>(FindChild("MAIN_AREA"));
    if (!mMainArea) return;
    mPrev = mMainArea->FindChild("PREV");
    mNext = mMainArea->FindChild("NEXT");
    for (std::int32_t i = 0; i < kRows; ++i) {
        Row& row = mEntry[i];
        const std::string n = std::to_string(i);
        row.mPing = dynamic_cast<KQContainer*>(mMainArea->FindChild(("PING" + n).c_str()));
        row.mRank = dynamic_cast<KQContainer*>(mMainArea->FindChild(("RANK" + n).c_str()));
        for (std::int32_t b = 0; b < kBoxes; ++b) {
            const std::string box = std::to_string(b);
            row.mPingBars[b] = row.mPing ? row.mPing->FindChild(("PING_BOX" + box).c_str()) : nullptr;
            row.mRankBoxes[b] = row.mRank ? row.mRank->FindChild(("RANK_BOX" + box).c_str()) : nullptr;
        }
        row.mName = dynamic_cast<KQTextComponent*>(ColumnChild(mMainArea, "SESSION", i));
        row.mPlayers = dynamic_cast<KQTextComponent*>(ColumnChild(mMainArea, "NUMBER_PLAYERS", i));
        row.mTime = dynamic_cast<KQTextComponent*>(ColumnChild(mMainArea, "TIME", i));
        row.mType = dynamic_cast<KQTextComponent*>(ColumnChild(mMainArea, "GAME_TYPE", i));
        row.mMode = dynamic_cast<KQTextComponent*>(ColumnChild(mMainArea, "GAME_MODE", i));
        row.mBackground = ColumnChild(mMainArea, "ROW", i);
        // The row's own colour is remembered so that HighlightRow can restore it when the
        // selection moves away.
        row.mColorID = screens::RowBackground(static_cast<std::uint32_t>(i));
        screens::SetRowColor(row.mBackground, row.mColorID);
    }
}

bool MPGameList::OnlineMode() const {
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    return net && net->IsOnlineGame();
}

// Acts on a change of visibility alone, which keeps handler registration and removal paired and
// avoids starting a second search wait.
void MPGameList::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        ShowLiveIcon(NetworkKind() == 2);
        ShowIf(mPrev, false);
        ShowIf(mNext, false);
        const IVokNetworkMgr* net = IVokNetworkMgr::Get();
        const bool online = OnlineMode();
        auto* title0 = mMainArea ? dynamic_cast<KQTextComponent*>(mMainArea->FindChild("TITLES0")) : nullptr;
        auto* title3 = mMainArea ? dynamic_cast<KQTextComponent*>(mMainArea->FindChild("TITLES3")) : nullptr;
        // Cleared first so that a source from an earlier showing is not kept when the game is
        // neither online nor system link.
        mGameInfoMgr = nullptr;
        if (online) {
            mGameInfoMgr = IVokOnlineGameInfoMgr::Get();
            if (title0) title0->SetStringID(static_cast<std::int32_t>(kTitleNameOnline));
            if (title3) title3->SetStringID(static_cast<std::int32_t>(kTitleTypeOnline));
        } else if (net && net->IsSystemLinkGame()) {
            mGameInfoMgr = IKQLanGameInfoMgr::Get();
            if (title0) title0->SetStringID(static_cast<std::int32_t>(kTitleNameLink));
            if (title3) title3->SetStringID(static_cast<std::int32_t>(kTitleTypeLink));
        }
        KQASSERT(mGameInfoMgr != nullptr && "mGameInfoMgr != NULL");
        // Type 0 is the system link source. Its info client is started here unless it already
        // runs; OnBack and StartJoining stop it again.
        if (mGameInfoMgr && mGameInfoMgr->GetInfoMgrType() == 0) {
            const IKQLanGameInfoMgr* lan = IKQLanGameInfoMgr::Get();
            if (!lan || !lan->IsClientActive()) {
                KQSendMessage(kMsgID_ActivateInfoClient, KQMessageRoute::PostLocal(), [](KQGameMessage* out) {
                    out->AddPayload(true);
                    out->AddPayload(true);
                    out->AddPayload(3.0f);
                    out->AddPayload(false);
                    out->AddPayload(false);
                });
            }
        }
        // ClearRow hides the ping and rank containers, so the column visibility has to be set
        // after it. Online games show ping and rank, the others show the mode column instead.
        for (std::int32_t i = 0; i < kRows; ++i) {
            ClearRow(i);
            mRowSessions[i] = -1;
            ShowIf(mEntry[i].mPing, online);
            ShowIf(mEntry[i].mRank, online);
            ShowIf(mEntry[i].mMode, !online);
        }
        mSelectedSession = mSelectedRow = -1;
        // Only an online search opens the waiting dialog. A system link list fills through the
        // timed refresh or a result message.
        mSearching = online;
        if (mSearching) OpenSearchDialog(kSearchingText);
        const bool live = NetworkKind() == 2;
        screens::ShowLegend(true, true, live, true, true);
        // These replace the standard legend texts; the hiding branch resets them so the next
        // screen does not inherit them.
        if (root) {
            root->SetLegendTextID(VokRootContainer::kLegendY, kLegendYText);
            root->SetLegendTextID(VokRootContainer::kLegendX, kLegendXText);
            root->SetLegendTextID(VokRootContainer::kLegendA, kLegendAText);
        }
        // Success and failure share one handler, so a failed search also ends the wait and closes
        // the dialog.
        screens::RegisterHandler(this, kMsgID_InitGameSearchDone, &MPGameList::HandleResults, screens::kHandlersWhileShown);
        screens::RegisterHandler(this, kMsgID_OnlineSearchResultsAvailable, &MPGameList::HandleResults,
                                 screens::kHandlersWhileShown);
        screens::RegisterHandler(this, kMsgID_OnlineSearchFailed, &MPGameList::HandleResults, screens::kHandlersWhileShown);
        // Starts the interval now, so the first timed refresh comes after more than kRefreshMs.
        mLastRefresh = Now();
    } else {
        UnregisterHandlers();
        if (root) root->ResetLegendTexts();
        screens::HideLegend();
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

// Called on hiding and again from the destructor, which covers a screen destroyed while still
// shown. The ids must match those registered in Show.
void MPGameList::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_InitGameSearchDone);
    screens::UnregisterHandler(this, kMsgID_OnlineSearchResultsAvailable);
    screens::UnregisterHandler(this, kMsgID_OnlineSearchFailed);
}

// Serves both the search and the join, which differ in text alone. Both use the name
// "DIALOG_SEARCH", the one HandleResults and OnBack close.
void MPGameList::OpenSearchDialog(std::uint32_t textID) {
    // B on the dialog comes back here (OnBack ends the wait).
    if (VokDialog* dialog = screens::OpenDialog(*this, "DIALOG_SEARCH", textID, screens::DialogButton::None))
        dialog->SetBackToOwner(true);
}

// Empties what the row displays and marks it unused through mSessionIdx = -1. The window in
// mRowSessions is left alone, since Refresh clears the rows after computing it and fills them from
// it.
void MPGameList::ClearRow(std::int32_t i) {
    Row& row = mEntry[i];
    for (KQTextComponent* text : {row.mName, row.mPlayers, row.mTime, row.mType, row.mMode}) SetText(text, KQUnicodeString());
    ShowIf(row.mPing, false);
    ShowIf(row.mRank, false);
    for (std::int32_t b = 0; b < kBoxes; ++b) {
        ShowIf(row.mPingBars[b], false);
        ShowIf(row.mRankBoxes[b], false);
    }
    row.mSessionIdx = -1;
    HighlightRow(i, false);
}

void MPGameList::HighlightRow(std::int32_t i, bool on) {
    Row& row = mEntry[i];
    screens::SetRowColor(row.mBackground, on ? screens::kRowColorHighlight : row.mColorID);
    for (KQTextComponent* text : {row.mName, row.mPlayers, row.mTime, row.mType, row.mMode})
        if (text) text->SetColorID(on ? screens::kRowTextHighlight : screens::kRowTextNormal);
}

// Expects a row just emptied by ClearRow, because offline it does not touch the ping and rank
// parts and they must already be hidden.
void MPGameList::FillRow(std::int32_t i, std::int32_t session, const VokGameInfo& info) {
    Row& row = mEntry[i];
    row.mSessionIdx = session;
    const bool online = OnlineMode();
    if (online) {
        ShowIf(row.mPing, true);
        std::int32_t bars = 0, color = 0;
        PingBars(info.GetPingTime(), bars, color);
        for (std::int32_t b = 0; b < kBoxes; ++b) {
            // Boxes fill from index 0: three bars show boxes 0 to 2 and hide the rest.
            ShowIf(row.mPingBars[b], b < bars);
            if (row.mPingBars[b]) row.mPingBars[b]->SetColorID(color);
        }
    }
    KQUnicodeString name;
    name.Set(info.GetGameName().CStr());
    SetText(row.mName, Cut(name));
    // The clamp keeps the text id inside the six consecutive mode texts whatever the record holds:
    // configuration 2 gives 0xE0015F, and 9 is shown as 5.
    SetText(row.mMode, screens::Text(kFirstModeText + static_cast<std::uint32_t>(std::clamp(info.GetLobbyConfig(), 0, 5))));
    SetText(row.mType, Cut(info.GetGameTypeDisplayName()));
    const std::int32_t players = std::clamp<std::int32_t>(info.GetNumPlayersInGame(), 0, kMaxShownPlayers);
    const std::int32_t most = std::clamp<std::int32_t>(info.GetMaxPlayers(), 0, kMaxShownPlayers);
    SetText(row.mPlayers, Wide((std::to_string(players) + "/" + std::to_string(most)).c_str()));
    const float elapsed = info.GetElapsedTime();
    // The negated comparison catches NaN as well as negative times. Both limits are applied before
    // the cast, since converting a float outside the integer's range is undefined.
    const std::int32_t seconds = !(elapsed >= 0.0f) ? 0 : elapsed > kMaxShownSeconds ? kMaxShownSeconds
                                                                                        : static_cast<std::int32_t>(elapsed);
    SetText(row.mTime, FormatTime(seconds));
    if (online) {
        ShowIf(row.mRank, true);
        for (std::int32_t b = 0; b < kBoxes; ++b) ShowIf(row.mRankBoxes[b], b < info.GetAverageRank());
    }
}

// Checks the manager and the range before asking about the slot, so callers may pass -1 or an
// index from a list that has since become shorter.
bool MPGameList::IsValid(std::int32_t session) const {
    return mGameInfoMgr && session >= 0 && session < mGameInfoMgr->GetNumGameInfos() && mGameInfoMgr->IsGameInfoValid(session);
}

bool MPGameList::AnyValidBefore(std::int32_t session) const {
    for (std::int32_t s = session - 1; s >= 0; --s)
        if (IsValid(s)) return true;
    return false;
}

bool MPGameList::AnyValidAfter(std::int32_t session) const {
    if (!mGameInfoMgr || session < 0) return false;
    for (std::int32_t s = session + 1; s < mGameInfoMgr->GetNumGameInfos(); ++s)
        if (IsValid(s)) return true;
    return false;
}

// Takes valid slots upward from first and skips gaps. With slots 0, 2 and 3 valid and first = 1,
// the rows become 2, 3 and then -1.
void MPGameList::FillFrom(std::int32_t first) {
    const std::int32_t slots = mGameInfoMgr ? mGameInfoMgr->GetNumGameInfos() : 0;
    std::int32_t row = 0;
    for (std::int32_t s = std::max(first, 0); s < slots && row < kRows; ++s)
        if (IsValid(s)) mRowSessions[row++] = s;
    for (; row < kRows; ++row) mRowSessions[row] = -1;
}

// Chooses which slots are visible, moving the window no further than the selection requires. It
// reads mValidCount, which Refresh must have updated before. When all valid records fit, the list
// starts at the first one.
void MPGameList::Window() {
    if (mValidCount <= kRows) {
        FillFrom(0);
        return;
    }
    std::int32_t filled = 0;
    bool stale = false;
    for (std::int32_t r = 0; r < kRows; ++r) {
        if (mRowSessions[r] < 0) continue;
        ++filled;
        if (!IsValid(mRowSessions[r])) stale = true;
    }
    // A gap or a vanished record rebuilds the window from its current top slot, so the list keeps
    // its place. If that top slot itself became invalid, FillFrom continues with the next valid
    // one.
    if (filled < kRows || stale) {
        FillFrom(mRowSessions[0] < 0 ? 0 : mRowSessions[0]);
    } else if (mSelectedSession < mRowSessions[0]) {
        // The selection moved above the window and becomes its top row.
        FillFrom(mSelectedSession);
    } else if (mSelectedSession > mRowSessions[kRows - 1]) {
        // The selection moved below the window and becomes its bottom row, with the rows above
        // filled backwards. If there were three rows showing 4, 5, 6 and valid slot 7 were
        // selected, they would become 5, 6, 7.
        std::int32_t row = kRows - 1;
        mRowSessions[row--] = mSelectedSession;
        for (std::int32_t s = mSelectedSession - 1; s >= 0 && row >= 0; --s)
            if (IsValid(s)) mRowSessions[row--] = s;
        // Fewer valid records below than rows: the window starts at the first.
        if (row >= 0) FillFrom(0);
    }
}

// Recomputes the window, redraws the rows and repairs the selection. The order matters: Window
// needs the old selection, ClearRow removes the old highlight, and the new highlight needs the
// final row.
void MPGameList::Refresh() {
    if (!mGameInfoMgr) return;
    if (mGameInfoMgr->GetNumValidGameInfos() <= 0) {
        for (std::int32_t& s : mRowSessions) s = -1;
        mSelectedRow = mSelectedSession = -1;
        return;
    }
    // Slot 0 is a provisional choice and may be invalid. If slot 1 is the first valid one, row 0
    // shows slot 1 and the repair below selects it.
    if (mSelectedSession < 0) mSelectedRow = mSelectedSession = 0;
    mValidCount = mGameInfoMgr->GetNumValidGameInfos();
    Window();
    for (std::int32_t r = 0; r < kRows; ++r)
        if (mRowSessions[r] >= 0 && mRowSessions[r] == mSelectedSession) mSelectedRow = r;
    // The old selection is set aside and counts again only if its record is really drawn. This way
    // mSelectedSession cannot keep pointing at a record that has disappeared.
    const std::int32_t previous = mSelectedSession;
    mSelectedSession = -1;
    for (std::int32_t r = 0; r < kRows; ++r) ClearRow(r);
    for (std::int32_t r = 0; r < kRows && mRowSessions[r] >= 0; ++r) {
        const std::int32_t s = mRowSessions[r];
        if (!IsValid(s)) continue;
        const VokGameInfo* info = mGameInfoMgr->GetHostInfo(s);
        // A record without host info leaves its row blank with mSessionIdx = -1, so the selection
        // repair passes over it.
        if (!info) continue;
        FillRow(r, s, *info);
        if (s == previous) mSelectedRow = r, mSelectedSession = s;
    }
    // The selected record is gone: the same row stays selected if another record now fills it,
    // otherwise the first filled row is taken. With no filled row both values stay -1.
    if (mSelectedSession < 0) {
        if (mSelectedRow < 0 || mSelectedRow >= kRows || mEntry[mSelectedRow].mSessionIdx < 0) {
            mSelectedRow = -1;
            for (std::int32_t r = 0; r < kRows; ++r)
                if (mEntry[r].mSessionIdx >= 0) {
                    mSelectedRow = r;
                    break;
                }
        }
        if (mSelectedRow >= 0) mSelectedSession = mEntry[mSelectedRow].mSessionIdx;
    }
    if (mSelectedRow >= 0) HighlightRow(mSelectedRow, true);
    // The arrows tell whether valid records lie outside the window. The lower one also needs a
    // filled last row, as a partly filled list has nothing further to scroll to.
    ShowIf(mPrev, mRowSessions[0] >= 0 && AnyValidBefore(mRowSessions[0]));
    ShowIf(mNext, mEntry[kRows - 1].mSessionIdx >= 0 && AnyValidAfter(mRowSessions[kRows - 1]));
}

// Moves by one valid record and leaves the drawing to Refresh. At an edge the row index stays put
// while the session goes beyond the window, which is what makes Window scroll.
void MPGameList::MoveSelection(std::int32_t key) {
    if (key == kKeyUp) {
        if (--mSelectedRow < 0) {
            mSelectedRow = 0;
            // Skips invalid slots: with slot 5 on top, 4 invalid and 3 valid, 3 is selected. With
            // nothing above, the top record stays selected.
            std::int32_t s = mRowSessions[0] - 1;
            while (s >= 0 && !IsValid(s)) --s;
            mSelectedSession = s >= 0 ? s : mRowSessions[0];
        } else {
            mSelectedSession = mRowSessions[mSelectedRow];
        }
    } else {
        if (++mSelectedRow >= kRows) {
            mSelectedRow = kRows - 1;
            const std::int32_t last = mRowSessions[kRows - 1];
            std::int32_t next = -1;
            const std::int32_t slots = mGameInfoMgr ? mGameInfoMgr->GetNumGameInfos() : 0;
            // A last of -1 means the bottom row is unused; the loop is then skipped and does not
            // start at slot 0.
            for (std::int32_t s = last + 1; last >= 0 && s < slots; ++s)
                if (IsValid(s)) {
                    next = s;
                    break;
                }
            mSelectedSession = next >= 0 ? next : last;
        } else if (mEntry[mSelectedRow].mSessionIdx < 0) {
            // The row below is empty, so the step is taken back and the selection stays on the
            // last filled record.
            --mSelectedRow;
        } else {
            mSelectedSession = mRowSessions[mSelectedRow];
        }
    }
}

// Handles component selections and up or down navigation itself and passes other messages to the
// base class. Selections end here even when they are not dialog answers.
void MPGameList::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    const std::uint32_t id = msg->GetMessageID();
    if (id == kMsgID_ComponentSelected) {
        const KQString name = screens::SelectedName(msg);
        if (name == "DLG_BTN_LEFT" || name == "DLG_BTN_RIGHT") {
            // Answers count only while OnAccept's missing content dialog is marked open, so a
            // stray button message cannot start the downloader.
            if (!mJoinDialog.Is(kJoinDialogOpen)) {
                KQChannelLine(0, "MPGameList: a dialog answer with no dialog open");
            } else if (name == "DLG_BTN_LEFT") {
                if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get())
                    online->LaunchDownloader(static_cast<std::uint8_t>(msg->GetSenderPlayerNdx()));
            } else {
                mJoinDialog.Clear();
            }
        }
        return;
    }
    // The payload types are checked before the values are read, because other interface messages
    // may carry different contents.
    if (id == kMsgID_UIMessage && msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) == kUIMessage_Navigate &&
        msg->GetPayloadChecked(1, kClassID_KQInt)) {
        const std::int32_t key = msg->GetPayloadInt(1);
        if (key == kKeyUp || key == kKeyDown) {
            if (mSelectedSession < 0) VokSceneContainer::ProcessMessage(msg);
            else MoveSelection(key);
            // Needed after MoveSelection to scroll and redraw. With no selection yet it also picks
            // a first record, if one has arrived.
            Refresh();
            return;
        }
    }
    VokSceneContainer::ProcessMessage(msg);
}

void MPGameList::HandleResults(KQGameMessage*) {
    // The flag separates the search wait from the join wait: results arriving during a join leave
    // the joining dialog open, although it has the same name.
    if (mSearching) {
        mSearching = false;
        CloseScreen("DIALOG_SEARCH");
    }
    // Restarting the interval here avoids a second redraw right after the results.
    mLastRefresh = Now();
    Refresh();
}

void MPGameList::UpdateRenderNode() {
    VokSceneContainer::UpdateRenderNode();
    if (!IsVisible()) return;
    const std::uint32_t now = Now();
    if (now > mLastRefresh + kRefreshMs) {
        Refresh();
        mLastRefresh = now;
    }
}

void MPGameList::OnAccept() {
    // The record is checked again because it may have become invalid since the last refresh drew
    // it.
    if (!mGameInfoMgr || mSelectedSession < 0 || !IsValid(mSelectedSession)) return;
    const VokGameInfo* info = mGameInfoMgr->GetHostInfo(mSelectedSession);
    if (!info) return;
    if (!info->InfoIsValid()) {
        // Another console's description that did not arrive whole: never joined.
        KQWriteChannel0("Cannot join this game. Not in sync\n");
        return;
    }
    // Starts as zeros, so without a mod system no package counts as held.
    std::uint8_t held[kPackageSetBytes] = {};
    if (const KQModSystem* mods = KQModSystem::Get()) mods->GetActivePackageBits(held);
    std::uint8_t needed[kPackageSetBytes];
    std::copy(info->GetPackagesActive(), info->GetPackagesActive() + kPackageSetBytes, needed);
    std::uint32_t missing = 0;
    KQUnicodeString list;
    // True means nothing the host needs is missing. Otherwise the call has supplied the count and
    // the names for the dialog text.
    if (KQModSystem::ListMissingPackages(held, needed, &missing, &list)) {
        // The host must be selected before StartJoining, which requests the switch to the joining
        // state.
        mGameInfoMgr->SelectHost(mSelectedSession);
        StartJoining();
        return;
    }
    const KQUnicodeString count = Wide(std::to_string(missing).c_str());
    const KQStrMgr* strings = KQStrMgr::Instance();
    const KQUnicodeString line = strings ? strings->GetString(kMissingContentText, count.CStr(), list.CStr()) : KQUnicodeString();
    screens::OpenDialog(*this, "DIALOG_1_2", line, screens::DialogButton::Left, kDownloadLabel, kCloseLabel);
    // Lets ProcessMessage accept the answer from the dialog just opened.
    mJoinDialog.Set(kJoinDialogOpen);
}

void MPGameList::StartJoining() {
    OpenSearchDialog(kJoiningText);
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    if (net && net->IsSystemLinkGame()) KQSendMessage(kMsgID_DeactivateInfoClient, KQMessageRoute::SendLocal());
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t word = state ? state->GetGameState() : 0;
    // Replaces the mode and screen bytes and keeps the outer two. Screen 25 is 0x19, so a word
    // ending in 0xCCDD then ends in 0x19DD. Without a state manager the word starts from 0.
    const std::uint32_t next = (word & 0xFF0000FFu) | static_cast<std::uint32_t>(kGameStateMode_MultiplayerClient) << 16 |
                               static_cast<std::uint32_t>(kJoinScreen) << 8;
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* out) { out->AddPayloadULong(next); });
}

void MPGameList::OnBack() {
    // During a search B just ends the wait and keeps the list open. The handlers stay registered,
    // so results arriving later still fill the rows.
    if (mSearching) {
        mSearching = false;
        CloseScreen("DIALOG_SEARCH");
        return;
    }
    if (!mGameInfoMgr) return;
    // The way back depends on the source: type 1 returns to the search screen, type 0 stops the
    // info client before returning to profile selection. Another type leaves the screen open.
    switch (mGameInfoMgr->GetInfoMgrType()) {
        case 1:
            CloseSelf();
            OpenScreen("LIVE_SEARCH", true);
            break;
        case 0:
            KQSendMessage(kMsgID_DeactivateInfoClient, KQMessageRoute::SendLocal());
            CloseSelf();
            OpenScreen("PROFILE_SELECTION", true);
            break;
        default: break;
    }
}

void MPGameList::OnXButton() {
    CloseSelf();
    OpenScreen("MODE_SELECTION", true);
}
