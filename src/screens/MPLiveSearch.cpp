/*
 * Runs one screen in three modes, read from the root container when it is shown: a quick match
 * that searches at once, a search with chosen criteria, and the options for hosting. Input on the
 * active list passes through ProcessMessage to Adjust, which changes a field and redraws the rows,
 * or to OnAccept, which sends the request and moves to the next screen. Search answers return
 * through HandleResults and HandleFailed. Both ignore an answer unless mSearching is set, which
 * only the quick match does.
 */
#include "screens/MPLiveSearch.h"

#include <string>

#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/info/IVokOnlineGameInfoMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/VokScreenDialogs.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

constexpr std::uint8_t kModeClient = 3;
constexpr std::uint8_t kSearchScreen = 25;
// The host option 1 clear marks the description's option bit 3.
constexpr std::uint32_t kHostOption1Flag = kGameInfoFlag_Private;

// Needed for text that arrives as plain characters, as in SetProgress, and not as an id that
// screens::Text can look up.
KQUnicodeString Literal(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

// A null list or a row without a text component is skipped silently, so callers need no checks of
// their own.
void SetRowText(OptionsList* list, std::int32_t row, const KQUnicodeString& text) {
    if (KQTextComponent* option = list ? list->GetOptionText(row) : nullptr) option->SetText(text);
}

}  // namespace

// The handlers were registered with this object's address and must go before it does. Hiding the
// screen already unregisters them, so this can be the second call in a row.
MPLiveSearch::~MPLiveSearch() { MPLiveSearch::UnregisterHandlers(); }

void MPLiveSearch::Finish() {
    VokSceneContainer::Finish();
    // A child that is absent or of another type gives null here, and the rest of the code tests
    // these pointers before using them.
    mSettingsList = dynamic_cast<OptionsList*>(FindChild("SETTINGS_LIST"));
    mServerOptions = dynamic_cast<OptionsList*>(FindChild("SERVER_OPTIONS"));
    mProgress = dynamic_cast<KQTextComponent*>(FindChild("QUICK_MATCH_PROGRESS"));
    mRankSetting = FindChild("RANK_SETTING");
    // The boxes are named from RANK_BOX0 up to kMaxRank - 1, so box i stands for rank i + 1.
    if (auto* rank = dynamic_cast<KQContainer*>(mRankSetting))
        for (std::int32_t i = 0; i < kMaxRank; ++i)
            mRankBoxes[i] = rank->FindChild(("RANK_BOX" + std::to_string(i)).c_str());
}

void MPLiveSearch::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_OnlineSearchResultsAvailable);
    screens::UnregisterHandler(this, kMsgID_OnlineSearchFailed);
}

// Only the yes or no matters; the id lands in a local buffer and is dropped. The answer is fetched
// on every call, so a team joined or left while the screen is up is noticed.
bool MPLiveSearch::HasTeam() const {
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    std::uint8_t team[8] = {};
    return online && online->GetCurrentTeamID(team);
}

OptionsList* MPLiveSearch::ActiveList() const { return mActivePanel == kCriteriaPanel ? mSettingsList : mServerOptions; }

void MPLiveSearch::Show(bool visible) {
    // A repeated call with the same value stops here. Without this, a second Show(true) would
    // register the handlers again and could start another quick match.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        UnregisterHandlers();
        screens::HideLegend();
        if (root) root->SetMessageBoxesEnabled(false);
        return;
    }
    screens::RegisterHandler(this, kMsgID_OnlineSearchResultsAvailable, &MPLiveSearch::HandleResults,
                             screens::kHandlersWhileShown);
    screens::RegisterHandler(this, kMsgID_OnlineSearchFailed, &MPLiveSearch::HandleFailed, screens::kHandlersWhileShown);
    // Without a root container the screen falls back to a quick match of game type 0.
    mMode = root ? root->GetLiveSearchMode() : kQuickMatchMode;
    mGameType = root ? root->GetGameType() : 0;
    if (mSettingsList) mSettingsList->Show(mMode == kOptiMatchMode);
    // Not final for the criteria mode: RefreshCriteria below hides the rank boxes again when the
    // rank is 0.
    if (mRankSetting) mRankSetting->Show(mMode == kOptiMatchMode);
    if (mProgress) {
        // Clears what an earlier search left, such as the line saying that no sessions were found.
        mProgress->SetText(KQUnicodeString());
        mProgress->Show(mMode == kQuickMatchMode);
    }
    if (mServerOptions) mServerOptions->Show(mMode == kHostMode);
    // The title is joined from three parts. Game type 2 in host mode gives the common text, then
    // "2", then the host text.
    KQUnicodeString title = screens::Text(kTitleText);
    title += KQUnicodeString::FromInt(mGameType);
    title += screens::Text(mMode == kHostMode ? kHostTitleText : kSearchTitleText);
    SetTitleText(title);
    ShowLiveIcon(true);
    screens::ShowLegend(true, true, false, false, true);
    if (root) root->SetMessageBoxesEnabled(true);
    if (mMode == kOptiMatchMode) {
        mActivePanel = kCriteriaPanel;
        RefreshCriteria();
        if (mSettingsList) SetCurrentComponentAll(mSettingsList);
    } else if (mMode == kHostMode) {
        mActivePanel = kServerPanel;
        RefreshOptions();
        if (mServerOptions) SetCurrentComponentAll(mServerOptions);
    } else {
        QuickMatch();
    }
}

void MPLiveSearch::QuickMatch() {
    // Set before the request goes out, because the handlers drop any answer that arrives while
    // this is false.
    mSearching = true;
    KQSendMessage(kMsgID_StartOnlineSearch, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        // The leading 0 marks a quick search, which carries just the game type. SendOptiMatch
        // leads with 1 and adds its criteria. Payloads have no names, so their order must not
        // change.
        out->AddPayload(0);
        out->AddPayload(static_cast<int>(mGameType));
    });
    // B on the box is the screen's: it cancels the search.
    if (VokDialog* dialog = screens::OpenDialog(*this, "DIALOG_SEARCH", kSearchingText, screens::DialogButton::None))
        dialog->SetBackToOwner(true);
}

void MPLiveSearch::SendOptiMatch() {
    KQSendMessage(kMsgID_StartOnlineSearch, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayload(1);
        out->AddPayload(static_cast<int>(mGameType));
        out->AddPayload(static_cast<int>(mMaxPlayers));
        out->AddPayload(static_cast<int>(mMinPlayers));
        out->AddPayload(static_cast<unsigned int>(mRank));
        out->AddPayload(static_cast<int>(mVoice));
        // The team is checked again at sending time: a choice made earlier goes out as false if
        // the team is gone by then.
        out->AddPayload(mTeamOnly && HasTeam());
    });
}

void MPLiveSearch::RefreshCriteria() {
    if (!mSettingsList) return;
    KQTextComponent* rankText = mSettingsList->GetOptionText(1);
    // Rank 0 means any rank and is shown as words; other ranks hide the words and show boxes
    // instead. Rank 3 shows boxes 0, 1 and 2.
    if (mRank == 0) {
        if (rankText) {
            rankText->SetText(screens::Text(kAnyRankText));
            rankText->Show(true);
        }
        if (mRankSetting) mRankSetting->Show(false);
    } else {
        if (rankText) rankText->Show(false);
        if (mRankSetting) mRankSetting->Show(true);
        for (std::int32_t i = 0; i < kMaxRank; ++i)
            if (mRankBoxes[i]) mRankBoxes[i]->Show(i < mRank);
    }
    SetRowText(mSettingsList, 0, KQUnicodeString::FromInt(mMaxPlayers));
    // mVoice has three values: 0 for no, 1 for yes and -1 for either.
    SetRowText(mSettingsList, 2, screens::Text(mVoice == 0 ? kNoText : mVoice == 1 ? kYesText : kAnyVoiceText));
    const bool team = HasTeam();
    mSettingsList->SetItemActive(3, team);
    SetRowText(mSettingsList, 3, screens::Text(team && mTeamOnly ? kYesText : kNoText));
    SetRowText(mSettingsList, 4, screens::Text(mFifthCriterion ? kOnText : kOffText));
    mSettingsList->Refresh();
}

void MPLiveSearch::RefreshOptions() {
    if (!mServerOptions) return;
    SetRowText(mServerOptions, 0, screens::Text(mStatsOption ? kOnText : kOffText));
    SetRowText(mServerOptions, 1, screens::Text(mHostOption1 ? kHostOptionOnText : kHostOptionOffText));
    mServerOptions->Refresh();
}

void MPLiveSearch::Adjust(std::int32_t item, bool up) {
    if (mActivePanel == kCriteriaPanel) {
        switch (item) {
            case 0:
                mMaxPlayers += up ? 1 : -1;
                // The count wraps at both ends: 2 stepped down becomes kMaxPlayers, and
                // kMaxPlayers stepped up becomes 2. The minimum is applied last, so with
                // mMinPlayers at 4 that 2 is raised to 4.
                if (mMaxPlayers < 2) mMaxPlayers = kMaxPlayers;
                if (mMaxPlayers > kMaxPlayers) mMaxPlayers = 2;
                if (mMaxPlayers < mMinPlayers) mMaxPlayers = mMinPlayers;
                break;
            // Cycles through 0 to kMaxRank. Stepping down tests for 0 itself, since the remainder
            // of -1 would not give kMaxRank.
            case 1: mRank = up ? (mRank + 1) % (kMaxRank + 1) : (mRank == 0 ? kMaxRank : mRank - 1); break;
            case 2:
                mVoice += up ? 1 : -1;
                // Cycles through -1, 0 and 1: stepping up from 1 gives 2, which wraps to -1.
                if (mVoice < -1) mVoice = 1;
                if (mVoice > 1) mVoice = -1;
                break;
            case 3:
                // Without a team the line is inactive and keeps no choice.
                if (HasTeam()) mTeamOnly = !mTeamOnly;
                break;
            default: return;
        }
        RefreshCriteria();
        return;
    }
    if (item == 0) mStatsOption = !mStatsOption;
    else if (item == 1) mHostOption1 = !mHostOption1;
    else return;
    RefreshOptions();
}

void MPLiveSearch::ProcessMessage(KQGameMessage* msg) {
    OptionsList* list = ActiveList();
    // The null test comes first so that the id is read only from a real message. Selections from
    // other components go to the base class, as does everything else not meant for the active
    // list.
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected || !list ||
        screens::SelectedName(msg) != list->GetName()) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    // A press accepts the whole panel; otherwise the selection was a step up or down on the
    // current row. The return keeps a press from changing that row too.
    if (list->IsPressed()) {
        OnAccept();
        return;
    }
    Adjust(list->GetSelection(), list->IsDirectionUp());
}

void MPLiveSearch::OnAccept() {
    if (mMode == kOptiMatchMode) {
        SendOptiMatch();
        CloseSelf();
        OpenScreen("GAME_LIST", true);
        return;
    }
    if (mMode != kHostMode) return;
    // The options are sent before the next screen opens. A quick match never gets this far, as it
    // has nothing to accept.
    PrepareHost();
    CloseSelf();
    OpenScreen(mGameType == kCampaignGameType ? "MP_CAMPAIGN" : "SERVER_SCREEN", true);
}

void MPLiveSearch::PrepareHost() {
    auto* state = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get());
    if (!state) return;
    VokGameInfo& local = state->GetLocalGameInfo();
    // The choices are written to a copy, so the local game info does not take them on here.
    // Release below gives up this function's hold on the copy, which must not be touched
    // afterwards.
    VokGameInfo* info = new VokGameInfo;
    info->Copy(local);
    info->SetLobbyConfig(mGameType);
    info->SetUploadScoresToLive(mStatsOption);
    info->SetFlag(kHostOption1Flag, !mHostOption1);
    // Raised before the options request and lowered after it; the two calls must stay paired
    // around the send.
    VokRulesMgr::SendServerSemaphore(true);
    KQSendMessage(kMsgID_RequestServerOptionsUpdate, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* options) { options->AddPayload(static_cast<KQObject*>(info)); });
    VokRulesMgr::SendServerSemaphore(false);
    info->Release();
    local.ClearChanges();
}

void MPLiveSearch::SetProgress(const char* text) {
    if (!mProgress) return;
    mProgress->SetText(Literal(text));
    mProgress->Show(true);
}

void MPLiveSearch::HandleResults(KQGameMessage*) {
    IVokOnlineGameInfoMgr* sessions = IVokOnlineGameInfoMgr::Get();
    if (!mSearching) return;
    // Cleared at once, so a second answer to the same search does nothing. OnBack clears it too,
    // which makes a result that arrives after cancelling harmless.
    mSearching = false;
    if (!sessions || sessions->GetNumGameInfos() == 0) {
        SetProgress(kNoSessionsText);
        screens::ReleaseDialog(*this, "DIALOG_SEARCH");
        return;
    }
    KQChannelLine(0, "Games available to join");
    // A quick match offers no choice: it takes the first session found.
    sessions->SelectHost(0);
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t word = state ? state->GetGameState() : 0;
    // Only the mode and screen parts of the state word are replaced; phase and status are carried
    // over from the current word.
    const std::uint32_t joined = IVokStateMgr::MakeGameState(IVokStateMgr::GetStatePhase(word), kModeClient,
                                                             kSearchScreen, IVokStateMgr::GetGameStateStatus(word));
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* change) { change->AddPayloadULong(joined); });
    // The box stays open with new text while joining. Back still reaches this screen, but
    // mSearching is now false, so OnBack leaves without sending a cancel.
    if (VokDialog* dialog = screens::FindDialog(*this, "DIALOG_SEARCH")) {
        dialog->SetText(screens::Text(kJoiningText), KQUnicodeString(), KQUnicodeString());
        dialog->SetBackToOwner(true);
    }
}

void MPLiveSearch::HandleFailed(KQGameMessage*) {
    if (!mSearching) return;
    mSearching = false;
    SetProgress(kNoSessionsText);
    screens::ReleaseDialog(*this, "DIALOG_SEARCH");
}

// Repeats the search with the criteria still held in the fields and needs no visible list. False
// tells the caller that the criteria panel was not the active one and nothing was sent.
bool MPLiveSearch::SearchAgain() {
    if (mActivePanel != kCriteriaPanel) return false;
    SendOptiMatch();
    return true;
}

void MPLiveSearch::OnBack() {
    if (mSearching) {
        // Cleared before the cancel goes out, so an answer provoked by cancelling is ignored by
        // both handlers.
        mSearching = false;
        KQSendMessage(kMsgID_CancelOnlineSearch, KQMessageRoute::SendLocal());
        screens::ReleaseDialog(*this, "DIALOG_SEARCH");
    }
    CloseSelf();
    OpenScreen("MODE_SELECTION", true);
}
