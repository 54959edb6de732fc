/*
 * Drives a five-row list screen and a four-page set-up screen that open one another. In the list,
 * Show either starts a timed wait that Update ends or rebuilds at once; both ways lead through
 * Refresh, which calls Rebuild when mRebuild is set and then draws the rows. Rows do not hold
 * entries themselves: mRowEntry holds indices into mCompetitions, taken from the sequence in
 * mOrder, and -1 marks an empty row. In the set-up screen mPage is the whole state, and ShowPage
 * redraws page, legend and text focus from it after each change.
 */
#include "screens/MPLiveCompetitions.h"

#include <string>

#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/TextInputCircle.h"

namespace {

constexpr std::uint32_t kAcceptLabel = 0xE0041F;
constexpr std::uint32_t kBackLabel = 0xE00421;
constexpr std::uint32_t kCreateLabel = 0xE0044E;
constexpr std::uint32_t kYLabel = 0xE0044D;
constexpr std::uint32_t kDeleteLabel = 0xE00422;
constexpr std::uint32_t kMatchDaysXLabel = 0xE00420;
constexpr std::int32_t kNavigateUp = 2;
constexpr std::int32_t kNavigateDown = 3;
// The name the creation page refuses as blank: twelve spaces.
constexpr std::uint16_t kBlankNameLength = 12;

// The game clock's ticks; the real clock's while the game clock stands, as it does in the shell.
std::uint32_t Now() {
    // The callers compare two readings taken at different times, so the value matters as a
    // difference and not as a time of day.
    const KQClockMgr* clock = KQClockMgr::Get();
    if (!clock) return 0;
    return clock->IsClockPaused() ? clock->GetRealTicks() : clock->GetCurrentTicks();
}

// An index outside 0 to 3, or a missing state manager, falls back to player 0, so the result is a
// valid port number in each case.
std::uint8_t FirstPlayer() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t first = state ? state->GetFirstActivePlayerNdx() : 0;
    return static_cast<std::uint8_t>(first < 4 ? first : 0);
}

// The child i places after the named first one in the box's child order.
KQComponent* Numbered(KQContainer* box, const char* first, std::uint32_t i) {
    // Siblings are found by position, not by name: with "ROW0" at index 6, i = 2 gives the child
    // at index 8. The layout must therefore keep the numbered children next to each other and in
    // order.
    if (!box) return nullptr;
    const std::int32_t start = box->IndexOfChild(box->FindChild(first));
    return start < 0 ? nullptr : box->GetChild(static_cast<std::uint32_t>(start) + i);
}

// An id of 0 leaves that button without a text. The reset comes first so that a text set by the
// previous page or screen does not stay on a button this call leaves out.
void SetLabels(std::uint32_t a, std::uint32_t b, std::uint32_t y, std::uint32_t x) {
    VokRootContainer* root = VokRootContainer::Get();
    if (!root) return;
    root->ResetLegendTexts();
    if (a) root->SetLegendTextID(VokRootContainer::kLegendA, a);
    if (b) root->SetLegendTextID(VokRootContainer::kLegendB, b);
    if (y) root->SetLegendTextID(VokRootContainer::kLegendY, y);
    if (x) root->SetLegendTextID(VokRootContainer::kLegendX, x);
}

}  // namespace

// --- The competition list

void MPLiveCompetitionList::Finish() {
    // The base class finishes first; the child lookups below come after it. A missing "MAIN_AREA"
    // leaves the arrows and the row pointers null.
    VokSceneContainer::Finish();
    auto* area = dynamic_cast<KQContainer*>(FindChild("MAIN_AREA"));
    if (area) {
        area->Show(true);
        mPrevArrow = area->FindChild("PREV");
        mNextArrow = area->FindChild("NEXT");
    }
    for (std::uint32_t i = 0; i < kRows; ++i) {
        Row& row = mRows[i];
        row.row = Numbered(area, "ROW0", i);
        auto* line = dynamic_cast<KQContainer*>(Numbered(area, "COMPETITION0", i));
        // The numbering of the fields runs against the members: first is LIST_FIELDS1 and second
        // is LIST_FIELDS0. Swapping the two names would swap the texts that Refresh writes.
        row.first = line ? dynamic_cast<KQTextComponent*>(line->FindChild("LIST_FIELDS1")) : nullptr;
        row.second = line ? dynamic_cast<KQTextComponent*>(line->FindChild("LIST_FIELDS0")) : nullptr;
        row.baseColor = screens::RowBackground(i);
        // Only the odd rows are painted here. The even ones get their base colour when
        // HighlightRow first runs on them, which ClearRows and Refresh do for each row.
        if (i % 2) screens::SetRowColor(row.row, row.baseColor);
    }
}

void MPLiveCompetitionList::Show(bool visible) {
    // A repeated call with the same state does nothing, so the wait is not restarted and the
    // legend is not reset while the screen is already up.
    if (visible == IsVisible()) return;
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        VokSceneContainer::Show(false);
        screens::HideLegend();
        if (root) {
            root->ResetLegendTexts();
            root->SetMessageBoxesEnabled(false);
        }
        return;
    }
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    // With an automatic join pending the list is never made visible: control passes to "MAIN"
    // before the base class Show is called.
    if (online && online->IsAutoJoinGame()) {
        CloseAllScreens();
        mResultsReady = false;
        OpenScreen("MAIN", true);
        return;
    }
    VokSceneContainer::Show(true);
    ShowLiveIcon(true);
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    mPort = FirstPlayer();
    const KQComponent* owner = GetOwner();
    // The owner decides the way in. Coming from the features menu starts the wait and empties the
    // rows; any other owner, or none, rebuilds and draws immediately without the search dialog.
    if (owner && owner->GetName() == "LIVE_FEATURES") {
        mHighlightRow = -1;
        mSelectedEntry = -1;
        mResultsReady = false;
        if (VokDialog* dialog = screens::OpenDialog(*this, "DIALOG_SEARCH", kSearchingText, screens::DialogButton::None))
            dialog->SetBackToOwner(true);
        mWaitActive = true;
        // The sum may wrap past the 32-bit limit. Update allows for this by comparing through a
        // signed difference.
        mWaitDeadline = Now() + kWaitTicks;
        ClearRows();
    } else {
        mRebuild = true;
        Refresh();
    }
    // Set after the branch above because the accept button depends on mHighlightRow, which both
    // branches may change.
    SetLegend();
    if (root) root->SetMessageBoxesEnabled(true);
}

void MPLiveCompetitionList::Update() {
    VokSceneContainer::Update();
    // The signed difference keeps the test right across a wrap. If the wait starts at 0xFFFFFF00,
    // the deadline is 0x00000AB8; the difference is then -3000, so the wait goes on, and it ends
    // when the difference reaches 0.
    if (!mWaitActive || (static_cast<std::int32_t>(Now() - mWaitDeadline) < 0 && !mResultsReady)) return;
    screens::ReleaseDialog(*this, "DIALOG_SEARCH");
    // mRebuild must be set before Refresh, which otherwise draws the old row entries. Clearing
    // mWaitActive makes this block run once per wait.
    mRebuild = true;
    mWaitActive = false;
    Refresh();
}

// Puts the rows back to their base colours and drops their entries and the selection. The texts
// stay as they are until Refresh blanks them.
void MPLiveCompetitionList::ClearRows() {
    for (std::uint32_t i = 0; i < kRows; ++i) {
        HighlightRow(mRows[i], false);
        mRows[i].filled = false;
        mRowEntry[i] = -1;
    }
    mHighlightRow = -1;
    mSelectedEntry = -1;
}

void MPLiveCompetitionList::Rebuild() {
    ClearRows();
    mOrder.Clear();
    // Nothing lists competitions yet: the list is always empty.
    mCompetitions.Clear();
    // mOrder starts as the plain sequence 0, 1, 2 and so on. Scrolling and both arrow tests work
    // on positions in mOrder, so another sort order would only need to change this line.
    for (std::uint32_t i = 0; i < mCompetitions.Size(); ++i) mOrder.Add(static_cast<std::int32_t>(i));
    // Stops at the shorter of rows and entries: with three entries, rows 0 to 2 get them and rows
    // 3 and 4 keep the -1 from ClearRows.
    for (std::uint32_t i = 0; i < kRows && i < mOrder.Size(); ++i) mRowEntry[i] = mOrder[i];
    if (mRowEntry[0] != -1) {
        mHighlightRow = 0;
        mSelectedEntry = mRowEntry[0];
    }
    SetLegend();
}

// Redraws in a fixed order: all rows are blanked and unlit, the entries are rebuilt if asked for,
// the texts are written, and the highlight comes last. Lighting a row earlier would be undone by
// the blanking pass.
void MPLiveCompetitionList::Refresh() {
    for (Row& row : mRows) {
        HighlightRow(row, false);
        row.filled = false;
        const KQUnicodeString empty;
        if (row.first) row.first->SetText(empty);
        if (row.second) row.second->SetText(empty);
    }
    if (mRebuild) {
        Rebuild();
        mRebuild = false;
    }
    for (std::uint32_t i = 0; i < kRows; ++i) {
        const std::int32_t entry = mRowEntry[i];
        // Skips empty rows and also an index beyond the end of mCompetitions, so a stale entry
        // leaves a blank row instead of an out-of-range read.
        if (entry < 0 || static_cast<std::uint32_t>(entry) >= mCompetitions.Size()) continue;
        const Entry& competition = mCompetitions[static_cast<std::uint32_t>(entry)];
        if (mRows[i].first) mRows[i].first->SetText(competition.first);
        if (mRows[i].second) mRows[i].second->SetText(competition.second);
        mRows[i].filled = true;
    }
    // Gives the first row the highlight if entries are present but none is chosen, keeping
    // mHighlightRow and mSelectedEntry in step.
    if (mHighlightRow == -1 && mRowEntry[0] != -1) {
        mHighlightRow = 0;
        mSelectedEntry = mRowEntry[0];
    }
    if (mHighlightRow >= 0) HighlightRow(mRows[mHighlightRow], true);
    if (mPrevArrow) mPrevArrow->Show(IsPrevShown());
    if (mNextArrow) mNextArrow->Show(IsNextShown());
}

// Entries lie above when the top row does not show the first place of mOrder. The size test must
// come first, as mOrder[0] does not exist in an empty list.
bool MPLiveCompetitionList::IsPrevShown() const { return mOrder.Size() != 0 && mRowEntry[0] != mOrder[0]; }

bool MPLiveCompetitionList::IsNextShown() const {
    if (mOrder.Size() == 0) return false;
    // Searches upward from the bottom for the last row in use, because a short list leaves the
    // lower rows at -1. With seven entries and rows showing 2 to 6, that row holds the final entry
    // and the arrow is hidden.
    for (std::int32_t i = kRows - 1; i >= 0; --i)
        if (mRowEntry[i] != -1) return mRowEntry[i] != mOrder[mOrder.Size() - 1];
    return false;
}

void MPLiveCompetitionList::HighlightRow(Row& row, bool on) {
    screens::SetRowColor(row.row, on ? screens::kRowColorHighlight : row.baseColor);
    for (KQTextComponent* text : {row.first, row.second})
        if (text) text->SetColorID(on ? screens::kRowTextHighlight : screens::kRowTextNormal);
}

// Inside the five rows the highlight moves; at an edge it stays and the entries scroll beneath it.
// With seven entries, rows showing 0 to 4 and row 4 lit, moving down gives target 5, position 4
// and next 5: the rows then show 1 to 5 and entry 5 is selected in row 4.
void MPLiveCompetitionList::Move(bool up) {
    if (mHighlightRow < 0) return;
    const std::int32_t last = static_cast<std::int32_t>(kRows) - 1;
    const std::int32_t target = mHighlightRow + (up ? -1 : 1);
    std::int32_t position = -1;
    // The target is clamped to a real row before the lookup, so at an edge this finds the place in
    // mOrder of the edge row's own entry.
    for (std::uint32_t p = 0; p < mOrder.Size(); ++p)
        if (mOrder[p] == mRowEntry[target < 0 ? 0 : target > last ? last : target]) position = static_cast<std::int32_t>(p);
    if (target < 0 || target > last) {
        // Past the edge: the rows shift one place when an entry lies beyond.
        const std::int32_t next = position + (up ? -1 : 1);
        if (position < 0 || next < 0 || next >= static_cast<std::int32_t>(mOrder.Size())) return;
        if (up) {
            // Runs from the bottom up so that each entry is copied before it is overwritten. The
            // downward case below runs the other way for the same reason.
            for (std::int32_t i = last; i > 0; --i) mRowEntry[i] = mRowEntry[i - 1];
            mRowEntry[0] = mOrder[static_cast<std::uint32_t>(next)];
        } else {
            for (std::int32_t i = 0; i < last; ++i) mRowEntry[i] = mRowEntry[i + 1];
            mRowEntry[last] = mOrder[static_cast<std::uint32_t>(next)];
        }
        mSelectedEntry = mOrder[static_cast<std::uint32_t>(next)];
    } else if (mRowEntry[target] != -1) {
        mHighlightRow = target;
        mSelectedEntry = mRowEntry[target];
    }
    Refresh();
}

void MPLiveCompetitionList::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // The payload types are checked before the values are read. Up and down are used up here;
    // other directions go on to the base class.
    if (msg->GetMessageID() == kMsgID_UIMessage && msg->GetPayloadChecked(0, kClassID_KQInt) &&
        msg->GetPayloadInt(0) == kUIMessage_Navigate && msg->GetPayloadChecked(1, kClassID_KQInt)) {
        const std::int32_t direction = msg->GetPayloadInt(1);
        if (direction == kNavigateUp || direction == kNavigateDown) {
            Move(direction == kNavigateUp);
            return;
        }
    }
    if (msg->GetMessageID() == kMsgID_ComponentSelected) {
        // Selections end here whatever their name, so the base class does not see them. "OK"
        // leaves the screen just as the back button does.
        if (screens::SelectedName(msg) == "OK") OnBack();
        return;
    }
    VokSceneContainer::ProcessMessage(msg);
}

void MPLiveCompetitionList::SetLegend() {
    SetLabels(kAcceptLabel, kBackLabel, kYLabel, kCreateLabel);
    // The first flag ties the accept button to a highlighted row, so an empty list shows none.
    // Rebuild calls this again once it knows whether a row is lit.
    screens::ShowLegend(mHighlightRow != -1, true, true, true, true);
}

void MPLiveCompetitionList::OnBack() {
    CloseAllScreens();
    mResultsReady = false;
    OpenScreen("LIVE_FEATURES", true);
}

void MPLiveCompetitionList::OnXButton() {
    CloseAllScreens();
    OpenScreen("CREATE_COMPETITION", true);
}

// --- The creation pages

void MPLiveCreateCompetition::Finish() {
    VokSceneContainer::Finish();
    const char* const names[kPages] = {"NAME_COMPETITION", "MATCH_DAYS", "START_TIME", "SETTINGS"};
    // The names stand in the order of the Page values, since ShowPage compares this index with
    // mPage.
    for (std::uint32_t i = 0; i < kPages; ++i) mPageComponents[i] = FindChild(names[i]);
    auto* namePage = dynamic_cast<KQContainer*>(mPageComponents[kPageName]);
    // Looks inside the name page first and searches the whole screen only if that page is missing
    // or not a container.
    mTextEntry = dynamic_cast<TextInputCircle*>(namePage ? namePage->FindChild("TEXT_ENTER") : FindChild("TEXT_ENTER"));
    if (mTextEntry) mTextEntry->SetMaxLength(kMaxNameLength);
    mPage = kPageName;
}

void MPLiveCreateCompetition::Show(bool visible) {
    if (visible == IsVisible()) return;
    // mPage is not reset here. The way back to the list leads through the name page, so a screen
    // left by OnBack opens there again.
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        ShowLiveIcon(true);
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        mPort = FirstPlayer();
        ShowPage();
    } else {
        // Releases the text input on hiding, which may happen while the name page still has it.
        screens::ClearTextInput();
        screens::HideLegend();
        if (root) root->ResetLegendTexts();
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

void MPLiveCreateCompetition::ShowPage() {
    for (std::uint32_t i = 0; i < kPages; ++i)
        if (mPageComponents[i]) mPageComponents[i]->Show(static_cast<std::int32_t>(i) == mPage);
    if (mTextEntry) mTextEntry->Show(mPage == kPageName);
    // The name page is the one page with text focus. It writes its preset text on each showing,
    // also when the player steps back to it, and takes the focus after the text is in place.
    if (mPage == kPageName) {
        SetLabels(kAcceptLabel, kBackLabel, kDeleteLabel, 0);
        screens::ShowLegend(true, true, true, false, false);
        if (mTextEntry) {
            KQUnicodeString name;
            name.Set("COMP NAME");
            mTextEntry->SetText(name, 0);
        }
        screens::FocusTextEntry(*this, mTextEntry);
        return;
    }
    // The later pages give up the text input before they set their own legend, so that typing no
    // longer reaches the hidden entry.
    screens::ClearTextInput();
    if (mPage == kPageMatchDays) {
        SetLabels(kAcceptLabel, kBackLabel, 0, kMatchDaysXLabel);
        screens::ShowLegend(true, true, false, true, false);
    } else {
        SetLabels(kAcceptLabel, kBackLabel, 0, 0);
        screens::ShowLegend(true, true, false, false, false);
    }
}

void MPLiveCreateCompetition::OnAccept() {
    // The last page has no successor; accepting there changes nothing.
    if (mPage >= kPageSettings) return;
    ++mPage;
    ShowPage();
}

void MPLiveCreateCompetition::OnBack() {
    // Steps back one page at a time; only from the first page does it leave for the list.
    if (mPage > kPageName) {
        --mPage;
        ShowPage();
        return;
    }
    CloseAllScreens();
    OpenScreen("COMPETITION_LIST", true);
}

void MPLiveCreateCompetition::OnDelete() {
    if (mPage == kPageName && mTextEntry) mTextEntry->DeleteLast();
}

void MPLiveCreateCompetition::NameConfirmed() {
    const KQUnicodeString name = mTextEntry ? mTextEntry->GetText() : KQUnicodeString();
    // Two names are refused: the empty one, and one of exactly twelve characters that are all
    // spaces. The loop stops at the first other character, so twelve characters with one letter
    // among them pass.
    bool blank = name.Length() == kBlankNameLength;
    for (std::uint16_t i = 0; blank && i < name.Length(); ++i) blank = name.CStr()[i] == u' ';
    if (name.IsEmpty() || blank) {
        // The input is released before the dialog opens. The "OK" and "NO" branches of
        // ProcessMessage give it back to the entry.
        screens::ClearTextInput();
        screens::OpenDialog(*this, "DIALOG_INFO", name.IsEmpty() ? kEmptyNameText : kBlankNameText,
                            screens::DialogButton::Ok);
        return;
    }
    OnAccept();
}

void MPLiveCreateCompetition::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (name == "TEXT_ENTER") {
        NameConfirmed();
    } else if (name == "OK") {
        // "OK" has two meanings: on the name page it resumes typing, and on the later pages it
        // goes one page back.
        if (mPage == kPageName) screens::FocusTextEntry(*this, mTextEntry);
        else OnBack();
    } else if (name == "NO") {
        if (mPage == kPageName) screens::FocusTextEntry(*this, mTextEntry);
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}
