/*
 * Shows one page of downloaded leaderboard entries in ten fixed rows. Finish looks up the row
 * components once. Show either fills the rows at once or, while a download is running, sets
 * mWaiting and opens a dialog. HandleDownloadComplete then releases that dialog and fills the
 * rows. The message handler is registered while the screen is shown and removed on hiding or
 * destruction.
 */
#include "screens/MPLeaderboardDisplay.h"

#include <string>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/KQXboxOnlineStats.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

// The child name is the prefix followed by the number, so "SCORE" and 3 look up "SCORE3". The
// result is null for a null area, a missing child or a child of another type, and callers test for
// that.
template <typename T>
T* Numbered(KQContainer* area, const char* prefix, std::uint32_t i) {
    return area ? dynamic_cast<T*>(area->FindChild((std::string(prefix) + std::to_string(i)).c_str())) : nullptr;
}

KQUnicodeString Number(std::int64_t value) {
    KQUnicodeString text;
    text.Set(std::to_string(value).c_str());
    return text;
}

}  // namespace

// The handler is bound to this object, so it is removed here too in case the screen is destroyed
// while still shown.
MPLeaderboardDisplay::~MPLeaderboardDisplay() { MPLeaderboardDisplay::UnregisterHandlers(); }

void MPLeaderboardDisplay::Finish() {
    VokSceneContainer::Finish();
    auto* area = dynamic_cast<KQContainer*>(FindChild("MAIN_AREA"));
    if (area) area->Show(true);
    for (std::uint32_t i = 0; i < kRows; ++i) {
        Row& row = mRows[i];
        row.icon = Numbered<KQTextComponent>(area, "PLAYER_ICON", i);
        row.position = Numbered<KQTextComponent>(area, "POSITION", i);
        row.name = Numbered<KQTextComponent>(area, "PLAYER_NAME", i);
        row.score = Numbered<KQTextComponent>(area, "SCORE", i);
        row.rankBox = Numbered<KQComponent>(area, "RANK", i);
        // The marks are searched inside the row's own rank box, so each row can reuse the names
        // RANK_BOX0 to RANK_BOX4. Without a rank box the cast gives null and the marks stay null.
        for (std::uint32_t k = 0; k < kRankMarks; ++k) row.marks[k] = Numbered<KQComponent>(dynamic_cast<KQContainer*>(row.rankBox), "RANK_BOX", k);
        row.row = Numbered<KQComponent>(area, "ROW", i);
        for (KQComponent* shown : {static_cast<KQComponent*>(row.position), static_cast<KQComponent*>(row.name),
                                   static_cast<KQComponent*>(row.score)})
            if (shown) shown->Show(true);
        screens::SetRowColor(row.row, screens::RowBackground(i));
    }
}

void MPLeaderboardDisplay::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_DownloadStatsFromOnlineServiceComplete);
}

void MPLeaderboardDisplay::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        UnregisterHandlers();
        mWaiting = false;
        screens::HideLegend();
        if (root) root->SetMessageBoxesEnabled(false);
        return;
    }
    // Registered before the download state is read, so a completion message that follows the check
    // finds its handler.
    screens::RegisterHandler(this, kMsgID_DownloadStatsFromOnlineServiceComplete,
                             &MPLeaderboardDisplay::HandleDownloadComplete, screens::kHandlersWhileShown);
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    if (online && online->IsStatDownloadInProgress()) {
        mWaiting = true;
        screens::OpenDialog(*this, "DIALOG_INFO_NO_OK", kDownloadingText, screens::DialogButton::None);
    } else {
        // Without an online manager the list is null, which FillList treats as an empty page.
        FillList(online ? online->GetLeaderBoardEntries() : nullptr);
    }
    screens::ShowLegend(false, true, false, false, true);
    KQUnicodeString title;
    title.Set("LEADERBOARD NAME");
    SetTitleText(title);
    if (root) root->SetMessageBoxesEnabled(true);
}

void MPLeaderboardDisplay::HandleDownloadComplete(KQGameMessage*) {
    // Only the download this page waits for ends the wait.
    if (!mWaiting) return;
    mWaiting = false;
    screens::ReleaseDialog(*this, "DIALOG_INFO_NO_OK");
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    FillList(online ? online->GetLeaderBoardEntries() : nullptr);
}

// The order of the tests decides when several flags are set: a friend who is also highlighted gets
// 109. A requester who is highlighted gets 23, the same number as a plain entry, because that test
// comes first.
std::int32_t MPLeaderboardDisplay::NameColor(const UserStatistic& entry) {
    if (entry.isFriend) return kFirstFlagColor;
    if (entry.isRequester) return kSecondFlagColor;
    if (entry.isHighlighted) return kThirdFlagColor;
    return kPlainColor;
}

// Visits all ten rows whatever the count, so nothing from an earlier page remains. With 3 entries,
// rows 0 to 2 are filled and rows 3 to 9 are cleared.
void MPLeaderboardDisplay::FillList(const KQArray<UserStatistic>* entries) {
    const std::uint32_t count = entries ? entries->Size() : 0;
    const std::uint32_t shown = count < kRows ? count : kRows;
    for (std::uint32_t i = 0; i < kRows; ++i) {
        if (i < shown) FillRow(mRows[i], (*entries)[i]);
        else ClearRow(mRows[i]);
    }
    // Must follow the loop, since ClearRow would wipe the text again. The row's filled flag stays
    // false.
    if (count == 0 && mRows[kEmptyRow].name) {
        KQUnicodeString text;
        text.Set("No scores!");
        mRows[kEmptyRow].name->SetText(text);
    }
}

void MPLeaderboardDisplay::FillRow(Row& row, const UserStatistic& entry) {
    if (row.icon) {
        KQUnicodeString star;
        star.Set("*");
        row.icon->SetText(star);
        row.icon->Show(true);
    }
    if (row.position) row.position->SetText(Number(entry.rank));
    if (row.name) {
        const KQUnicodeString& tag = entry.gamertag;
        row.name->SetText(tag.Length() > kNameWidth ? tag.Left(kNameWidth) : tag);
        row.name->SetColorID(NameColor(entry));
    }
    // The rating is converted to a 64-bit integer first, so the score is written without decimals.
    if (row.score) row.score->SetText(Number(static_cast<std::int64_t>(entry.rating)));
    if (row.rankBox) row.rankBox->Show(true);
    // The service's mark count is shown clamped to the five boxes.
    const std::int32_t marks = entry.rankRange < 0 ? 0 : entry.rankRange;
    // Mark k is shown while k is below the count: 3 shows marks 0 to 2, 7 shows all five, and a
    // negative count shows none.
    for (std::uint32_t k = 0; k < kRankMarks; ++k)
        if (row.marks[k]) row.marks[k]->Show(static_cast<std::int32_t>(k) < marks);
    row.filled = true;
}

// Position, name and score are emptied but not hidden, because FillRow does not show them again
// and the "No scores!" line needs a visible name. The icon and rank box are hidden, and FillRow
// shows them again.
void MPLeaderboardDisplay::ClearRow(Row& row) {
    if (row.icon) row.icon->Show(false);
    const KQUnicodeString empty;
    if (row.position) row.position->SetText(empty);
    if (row.name) row.name->SetText(empty);
    if (row.score) row.score->SetText(empty);
    if (row.rankBox) row.rankBox->Show(false);
    row.filled = false;
}

void MPLeaderboardDisplay::ProcessMessage(KQGameMessage* msg) {
    // Up and down have nothing to move on this page.
    if (msg && msg->GetMessageID() == kMsgID_UIMessage && msg->GetPayloadChecked(0, kClassID_KQInt) &&
        msg->GetPayloadInt(0) == kUIMessage_Navigate && msg->GetPayloadChecked(1, kClassID_KQInt) &&
        (msg->GetPayloadInt(1) == 2 || msg->GetPayloadInt(1) == 3))
        return;
    VokSceneContainer::ProcessMessage(msg);
}
