/*
 * Shows the result of an ended mission, as a summary of the platoon or one soldier's page, and
 * then sends the player on: next campaign mission, retry, quit or another screen. Show(true)
 * gathers mission, platoon and end movie before BuildPage fills the rows from the rules' shooter
 * records. Dialog answers come back through ProcessMessage as component names, and the question
 * flags tell what a YES or NO refers to. A campaign save spans frames: SaveCampaign sends the
 * request and sets a deadline, HandleSaveError keeps an error, and Update then leaves or reports.
 * A mission to be launched is requested before the reset to the shell.
 */
#include "screens/AfterAction.h"

#include <cstdio>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "core/savegame/KQXSavedGame.h"
#include "frame/clock/KQClockMgr.h"
#include "data/campaign/CampaignFile.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/mission/MissionFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/MovieScreen.h"
#include "presentation/shell/VokDialog.h"
#include "screens/VokScreenDialogs.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/records/ShooterData.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

constexpr std::uint32_t kSoundPage = 5;
constexpr std::uint32_t kDashboardFreeSpace = 2;
constexpr std::int32_t kLastSaveErrorKind = 11;

IVokDataMgr* Data() { return IVokDataMgr::Get(); }
VokRulesMgr* Rules() { return VokRulesMgr::Get(); }
VokStateMgr* State() { return VokStateMgr::Get(); }
std::uint32_t NowMs() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetRealTicks() : 0; }
KQUnicodeString Number(std::int32_t n) { return KQUnicodeString::FromInt(n, 0); }
// A negative id, such as the -1 MemberID gives without a platoon, is turned into null before the
// cast to unsigned could make it a huge id.
ISimHuman* Soldier(std::int32_t id) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects && id >= 0 ? objects->GetSimHuman(static_cast<std::uint32_t>(id)) : nullptr;
}
// An id without a live object counts as not down, so BuildPage counts that member as up.
bool IsDown(std::int32_t id) {
    const ISimHuman* soldier = Soldier(id);
    return soldier && soldier->IsDown();
}
// Returned by value: callers use CStr() of the temporary inside one call expression, which is as
// long as that pointer stays valid.
KQString MissionFileName(const MissionFile* mission) { return mission ? mission->GetFileName() : KQString(); }

}  // namespace

// The object must be out of the message manager before its memory goes. Inside a destructor the
// virtual call resolves to this class's own UnregisterHandlers.
AfterAction::~AfterAction() { UnregisterHandlers(); }

void AfterAction::Initialize() {
    RegisterHandlers();
    VokSceneContainer::Initialize();
}

// Called from Initialize and undone in the destructor, not tied to Show. A handler added here
// needs its counterpart in UnregisterHandlers, or the check there fires.
void AfterAction::RegisterHandlers() {
    screens::RegisterHandler(this, kMsgID_SaveError, &AfterAction::HandleSaveError, screens::kHandlersForLife);
}

void AfterAction::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_SaveError);
    // The manager may already be gone at shutdown, which the check accepts; otherwise this object
    // must have no registration left.
    const IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    KQASSERT_TEXT(!mgr || !mgr->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
}

// Only stores the kind; Update acts on it when the save box's deadline passes. A message without
// an integer payload leaves mSaveError alone, and 0 stands for no error, as SaveCampaign sets it
// before each request.
void AfterAction::HandleSaveError(KQGameMessage* msg) {
    if (msg && msg->GetPayloadChecked(0, kClassID_KQInt)) mSaveError = msg->GetPayloadInt(0);
}

// Looks the children up once and keeps plain pointers. One that is missing or of another type
// becomes null, so the users of these pointers test them first.
void AfterAction::Finish() {
    VokSceneContainer::Finish();
    mMissionInfo = dynamic_cast<KQTextComponent*>(FindChild("MISSION_INFO"));
    mMissionWon = dynamic_cast<KQTextComponent*>(FindChild("MISSION_WON"));
    mTotalValue = dynamic_cast<KQTextComponent*>(FindChild("TOTAL_VALUE"));
    mPrev = FindChild("PREV");
    mNext = FindChild("NEXT");
    // The twelve score components follow one another from the first label on.
    const std::int32_t first = FindChildIndex("SCORE_NAMES0");
    // Names come first and values after them, so the layout's order matters. With kRows at 6 and
    // the first label at child 10, names are children 10 to 15 and values 16 to 21; row 2 pairs 12
    // with 18.
    for (std::uint32_t i = 0; i < kRows; ++i) {
        mScoreNames[i] = first < 0 ? nullptr : GetChild(static_cast<std::uint32_t>(first) + i);
        mScoreValues[i] = first < 0 ? nullptr : GetChild(static_cast<std::uint32_t>(first) + kRows + i);
    }
}

// Hours appear only when there are some: 3725 seconds give "1:02:05", 125 give "02:05", and a
// negative time is shown as "00:00".
KQUnicodeString AfterAction::TimeText(std::int32_t seconds) {
    const std::int32_t t = seconds < 0 ? 0 : seconds;
    const std::int32_t hours = t / 3600, minutes = (t / 60) % 60, rest = t % 60;
    char text[32];
    if (hours > 0) std::snprintf(text, sizeof text, "%d:%02d:%02d", hours, minutes, rest);
    else std::snprintf(text, sizeof text, "%02d:%02d", minutes, rest);
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

// Example: stat1 4, stat2 2, stat3 1 and 3 of 4 members up give 12 + 12 + 20 + 300 = 344. A win
// makes it 2344 and hard doubles that, bonuses included, to 4688. The extra 100 for all members up
// belongs to the summary only, since a soldier's page has just one member.
std::int32_t AfterAction::Score(const PageStats& stats, bool summary, bool won, bool hard) {
    std::int32_t score = 3 * stats.stat1 + 6 * stats.stat2 + 20 * stats.stat3 + 100 * stats.up;
    if (summary && stats.up == stats.members) score += 100;
    if (won) score += 2000;
    return hard ? score * 2 : score;
}

// Survives the wrap of the 32-bit clock: with deadline 0x10 and now 0xFFFFFFF0 the difference is
// -32, so the deadline is still ahead, where a plain now >= deadline would call it passed. This
// holds while the two are less than 2^31 ms, about 24 days, apart.
bool AfterAction::DeadlinePassed(std::uint32_t deadline, std::uint32_t now) {
    // Passed once now is at or after the deadline, read as a signed distance.
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

// A soldier without a shooter record adds nothing and leaves the totals as they are.
void AfterAction::AddShooterStats(std::int32_t soldier, PageStats& stats) {
    VokRulesMgr* rules = Rules();
    const ShooterData* record = rules ? rules->FindShooterRecord(soldier) : nullptr;
    if (record) AddShooterStats(*record, stats);
}

// Adds to the totals instead of setting them, so the summary can call it once per member on the
// same PageStats. The two paired sums are cut to 16 bits before they are added: a pair that came
// to 65537 would count as 1.
void AfterAction::AddShooterStats(const ShooterData& record, PageStats& stats) {
    stats.stat1 += static_cast<std::uint16_t>(record.GetCounter(2) + record.GetCounter(12));
    stats.stat2 += record.GetCounter(6);
    stats.stat3 += static_cast<std::uint16_t>(record.GetCounter(5) + record.GetCounter(15));
}

// Without a platoon the count is 0, so the loops over members simply do not run.
std::uint32_t AfterAction::GetNumSoldiers() const { return mPlayerPlatoon ? mPlayerPlatoon->GetNumberOfMembers() : 0; }

std::int32_t AfterAction::MemberID(std::uint32_t index) const {
    return mPlayerPlatoon ? mPlayerPlatoon->GetMemberID(index) : -1;
}

void AfterAction::Show(bool visible) {
    // A repeated Show with the same value must stop here, or it would rebuild the page and start
    // the end movie again.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (root) root->SetMessageBoxesEnabled(visible);
    if (!visible) {
        mMissionSuccess = false;
        // A quit question left open must not steer a later Leave.
        mQuitQuestion = false;
        if (root) root->ResetLegendTexts();
        screens::HideLegend();
        return;
    }
    // Asks the next working Update to switch the message boxes on once more. Update returns early
    // during the end movie, so that happens after the movie.
    mEnableMessageBoxes = true;
    IVokDataMgr* data = Data();
    mMission = data ? data->GetMission() : nullptr;
    mInCampaign = data && data->InCampaignMode();
    // The order of these calls matters: BuildMissionLine sets mMissionSuccess and
    // mCampaignFinished, StartEndMovie reads the latter, and BuildPage needs the success flag as
    // well as the platoon and soldier index from FindPlayerPlatoon.
    BuildMissionLine();
    FindPlayerPlatoon();
    StartEndMovie();
    mRetryQuestion = false;
    mContinueQuestion = false;
    // Page 0 is the summary, page 1 the single soldier.
    mPage = 0;
    BuildPage();
    if (root) {
        root->SetLegendTextID(VokRootContainer::kLegendA, kLabelContinue);
        root->SetLegendTextID(VokRootContainer::kLegendB, kLabelRetry);
    }
}

// Besides writing the info line, this settles the two flags that the rest of the screen follows.
// Without rules both times are 0, the line shows "00:00" and the mission counts as not won.
void AfterAction::BuildMissionLine() {
    const VokRulesMgr* rules = Rules();
    const float start = rules ? rules->GetMissionStartTime() : 0.0f;
    const float end = rules ? rules->GetMissionEndTime() : 0.0f;
    KQUnicodeString line = screens::MissionUIName(mMission);
    line.Append(screens::Text(kMissionSeparator).CStr());
    KQUnicodeString gameType;
    if (rules) rules->GetGameTypeName(gameType);
    line.Append(gameType.CStr());
    for (std::uint32_t id : {kStatsOpen, kStatsTime, kStatsSpace}) line.Append(screens::Text(id).CStr());
    line.Append(TimeText(static_cast<std::int32_t>(end - start)).CStr());
    line.Append(screens::Text(kStatsClose).CStr());
    mMissionSuccess = false;
    mCampaignFinished = false;
    // Result 1 is the win; any other result leaves both flags false.
    if (rules && rules->GetEndGameResult() == 1) {
        mMissionSuccess = true;
        IVokDataMgr* data = Data();
        const CampaignFile* campaign = data ? data->GetCampaignFile() : nullptr;
        const CampaignStateFile* state = data ? data->GetCurrentCampaignState() : nullptr;
        // Mission numbers count from 0, so in a campaign of 5 the last is 4 and 5 - 1 == 4 marks
        // it finished. The 64-bit cast keeps the subtraction signed: 0 missions give -1 instead of
        // wrapping.
        if (mInCampaign && campaign && state)
            mCampaignFinished = static_cast<std::int64_t>(campaign->GetNumMissions()) - 1 == state->GetCurrentMissionNumber();
    }
    if (mMissionInfo) mMissionInfo->SetText(line);
}

// Also picks the soldier whose page comes up first: the first active player's avatar, or member 0
// if the avatar is not in the platoon.
void AfterAction::FindPlayerPlatoon() {
    mPlayerPlatoon = nullptr;
    mSoldierIndex = 0;
    const VokRulesMgr* rules = Rules();
    std::int32_t company = 0, platoon = 0;
    if (rules && rules->GetPlayerPlatoon(company, platoon) && company >= 0 && platoon >= 0)
        mPlayerPlatoon = rules->GetPlatoon(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon));
    KQASSERT_TEXT(mPlayerPlatoon, "mPlayerPlatoon");
    if (!mPlayerPlatoon) return;
    const VokStateMgr* state = State();
    const std::uint32_t avatar = state ? state->GetAvatarID(state->GetFirstActivePlayerNdx()) : kInvalidGameObjectID;
    for (std::uint32_t i = 0; i < GetNumSoldiers(); ++i) {
        if (static_cast<std::uint32_t>(MemberID(i)) != avatar) continue;
        mSoldierIndex = static_cast<std::int32_t>(i);
        break;
    }
}

// Either a movie or the menu music starts here, not both. With a movie, OnEndMovieFinished starts
// the music later.
void AfterAction::StartEndMovie() {
    mMoviePlaying = false;
    const VokRulesMgr* rules = Rules();
    // Finishing the campaign takes precedence over a movie named by the rules.
    KQString name = mCampaignFinished ? KQString(MovieScreen::kOutroOldName)
                                      : (rules ? rules->GetEndGameMovieName() : KQString());
    if (!name.IsEmpty()) {
        // The rules keep a script's movie by its bare name: the movies are the disc's.
        if (name.Find('\\') == KQString::kNotFound && name.Find(':') == KQString::kNotFound)
            name = "d:\\video\\" + name;
        // The extension is replaced by xmv. A bare "win.abc" becomes "d:\video\win.abc", is cut to
        // "d:\video\win." and ends as "d:\video\win.xmv"; a bare "win" gets its dot from the else
        // branch. The extension's length does not include the dot, which is why the dot survives
        // the cut.
        const KQString extension = KQGetFileExtension(name);
        if (!extension.IsEmpty()) name.Truncate(static_cast<std::uint16_t>(name.Length() - extension.Length()));
        else name += ".";
        name += "xmv";
        auto* movie = dynamic_cast<MovieScreen*>(FindOwnersChild("INTRO_MOVIE"));
        if (movie && MovieScreen::HasMovie(name)) {
            movie->SetOutroMovie(name.CStr());
            // While this is set Update does nothing at all, the save deadline included, until
            // OnEndMovieFinished clears it.
            mMoviePlaying = true;
            OpenScreen("INTRO_MOVIE", true);
            return;
        }
        KQChannelLine(0, "AfterAction: no end movie ", name.CStr(), ", the menu music instead");
    }
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
}

void AfterAction::OnEndMovieFinished() {
    // The music starts only if a movie was really running; without one StartEndMovie has already
    // started it.
    if (mMoviePlaying) {
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    }
    mMoviePlaying = false;
    if (VokRootContainer* root = VokRootContainer::Get()) {
        root->SetLegendTextID(VokRootContainer::kLegendA, kLabelContinue);
        root->SetLegendTextID(VokRootContainer::kLegendB, kLabelRetry);
    }
    SetButtonLegend();
}

void AfterAction::ShowRow(std::uint32_t row, bool show) {
    if (mScoreNames[row]) mScoreNames[row]->Show(show);
    if (mScoreValues[row]) mScoreValues[row]->Show(show);
}

// The rows are held as plain components, so the cast covers both a missing child and one that
// cannot show text.
void AfterAction::SetRowValue(std::uint32_t row, const KQUnicodeString& text) {
    if (auto* value = dynamic_cast<KQTextComponent*>(mScoreValues[row])) value->SetText(text);
}

// Rebuilds the whole page from mPage and mSoldierIndex, so whatever changes either of them must
// call this afterwards.
void AfterAction::BuildPage() {
    SetCurrentComponentAll(nullptr);
    const VokRulesMgr* rules = Rules();
    const bool hard = rules && rules->GetDifficultyLevel() == kDifficultyHard;
    const bool summary = mPage == 0;
    PageStats stats;
    if (summary) {
        for (std::uint32_t i = 0; i < GetNumSoldiers(); ++i) {
            const std::int32_t id = MemberID(i);
            AddShooterStats(id, stats);
            ++stats.members;
            if (!IsDown(id)) ++stats.up;
        }
    } else {
        // The soldier's page uses the same totals with a platoon of one, so stats.up is 0 or 1 and
        // can be read as yes or no below.
        const std::int32_t id = MemberID(static_cast<std::uint32_t>(mSoldierIndex));
        AddShooterStats(id, stats);
        stats.members = 1;
        stats.up = IsDown(id) ? 0 : 1;
    }
    const bool arrows = !summary && GetNumSoldiers() > 1;
    if (mPrev) mPrev->Show(arrows);
    if (mNext) mNext->Show(arrows);
    if (mMissionInfo) mMissionInfo->Show(summary);
    // Row 0 holds the mission's outcome and is hidden on a soldier's page, where mMissionWon shows
    // the soldier's name instead.
    ShowRow(0, summary);
    // Row 5 changes its meaning with the page: the number of soldiers up in the summary, yes or no
    // for one soldier. Label and value must be switched together.
    if (auto* label = dynamic_cast<KQTextComponent*>(mScoreNames[5])) label->SetText(screens::Text(summary ? kSoldiersUpLabel : kSoldierUpLabel));
    if (summary) {
        SetRowValue(0, screens::Text(mMissionSuccess ? kYesText : kNoText));
        if (mMissionWon) mMissionWon->SetText(screens::Text(mMissionSuccess ? kWonText : kLostText));
        SetRowValue(5, Number(stats.up));
    } else {
        const ISimHuman* soldier = Soldier(MemberID(static_cast<std::uint32_t>(mSoldierIndex)));
        if (mMissionWon) mMissionWon->SetText(soldier ? soldier->GetUnicodeDisplayName() : KQUnicodeString());
        SetRowValue(5, screens::Text(stats.up ? kYesText : kNoText));
    }
    SetRowValue(1, screens::Text(hard ? kHardText : kNormalText));
    SetRowValue(2, Number(stats.stat1));
    SetRowValue(3, Number(stats.stat2));
    SetRowValue(4, Number(stats.stat3));
    // Both pages share the formula, so a soldier's score also gets the 2000 for a win and the
    // doubling for hard.
    if (mTotalValue) mTotalValue->SetText(Number(Score(stats, summary, mMissionSuccess, hard)));
    SetButtonLegend();
}

void AfterAction::SetButtonLegend() {
    // The first flag matches OnAccept, which does nothing after a campaign mission that was not
    // won.
    screens::ShowLegend(mInCampaign ? mMissionSuccess : true, true, true, false, true);
    if (VokRootContainer* root = VokRootContainer::Get())
        root->SetLegendTextID(VokRootContainer::kLegendY, mPage == 1 ? kLabelSummary : kLabelSoldiers);
}

// Flips between 0 and 1. mSoldierIndex is kept, so coming back from the summary shows the same
// soldier again.
void AfterAction::OnDelete() {
    mPage = 1 - mPage;
    BuildPage();
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->PlayUISound(kSoundPage);
}

// Outside a campaign this leaves at once. In a won campaign mission it only asks, and
// ProcessMessage acts on the answer; in a lost one it does nothing, leaving retry or quit.
void AfterAction::OnAccept() {
    if (!mInCampaign) {
        Leave(true);
    } else if (mMissionSuccess) {
        screens::OpenDialog(*this, "DIALOG_YESNO", kContinueText, screens::DialogButton::Yes);
        mContinueQuestion = true;
    }
}

// After a loss the retry starts without a question; after a win the YES branch in ProcessMessage
// carries it out.
void AfterAction::OnBack() {
    if (!mMissionSuccess) {
        Retry();
        return;
    }
    screens::OpenDialog(*this, "DIALOG_YESNO", kRetryText, screens::DialogButton::No);
    mRetryQuestion = true;
}

void AfterAction::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() == kMsgID_UIMessage) {
        // The base class sees the navigation message first; changing the soldier comes on top of
        // that, and only on the soldier's page with at least two members.
        VokSceneContainer::ProcessMessage(msg);
        const std::uint32_t count = GetNumSoldiers();
        if (!IsNavigationRequest(msg) || mPage != 1 || count < 2 || !msg->GetPayloadChecked(1, kClassID_KQInt)) return;
        const std::int32_t direction = msg->GetPayloadInt(1);
        const auto n = static_cast<std::int32_t>(count);
        // Both directions wrap: with 4 soldiers, going back from 0 gives 3 and going on from 3
        // gives 0. Backwards needs its own test because -1 % 4 is -1 in C++.
        if (direction == 2) mSoldierIndex = mSoldierIndex == 0 ? n - 1 : mSoldierIndex - 1;
        else if (direction == 3) mSoldierIndex = (mSoldierIndex + 1) % n;
        else return;
        BuildPage();
        return;
    }
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    // Every answer of the quit question ends it: a cancelled quit leaves the campaign free
    // to go on.
    const bool quitAnswered = mQuitQuestion && (name == "YES" || name == "NO" || name == "CANCEL");
    if (name == "QUIT") {
        screens::OpenDialog(*this, "DIALOG_AAYESNOCANCEL_LCD", mMissionSuccess && mInCampaign ? kQuitCampaignText : kQuitText,
                            screens::DialogButton::None);
        mQuitQuestion = true;
    } else if (name == "NO") {
        // The flags are tested in a fixed order and the first one set takes the answer. Here NO
        // means making room: it reboots to the dashboard, while YES to the same question goes on
        // without the save.
        if (mNoRoomQuestion) {
            KQASSERT_TEXT(!mNoRoomDialogIsDossier, "!mNoRoomDialogIsDossier");
            IVokDataMgr* data = Data();
            const std::uint32_t device = data ? data->GetStorageDevice() : 0;
            const std::uint32_t blocks = data ? data->GetDossierBlocks(mNoRoomDialogIsDossier) : 0;
            // The block count travels only with the not-enough-space error, so the message carries
            // two or three values.
            const bool withBlocks = mErrorKind == kSavedGame_NotEnoughSpace;
            KQSendMessage(kMsgID_RebootToDashboard, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                out->AddPayloadULong(kDashboardFreeSpace);
                out->AddPayloadULong(device);
                if (withBlocks) out->AddPayloadULong(blocks);
            });
            mNoRoomQuestion = false;
        } else if (mQuitQuestion) {
            mQuitQuestion = false;
        } else if (mRetryQuestion) {
            mRetryQuestion = false;
        } else if (mContinueQuestion) {
            mContinueQuestion = false;
            // NO goes on without saving. The campaign has not advanced yet, so Leave is told to do
            // it.
            Leave(true);
        }
    } else if (name == "YES") {
        if (quitAnswered) {
            // Quitting: back to the shell with the current mission requested again.
            mQuitQuestion = true;
            // Leave reads mQuitQuestion to take the quit route, so the flag must stay set through
            // this call and be cleared only afterwards.
            Leave(false);
            mQuitQuestion = false;
        } else if (mRetryQuestion) {
            mRetryQuestion = false;
            Retry();
        } else if (mContinueQuestion) {
            mContinueQuestion = false;
            // Advancing comes before saving so that the save holds the campaign after this
            // mission. After the last mission there is nothing to advance to.
            if (mInCampaign && !mCampaignFinished) AdvanceCampaign();
            mSaveWanted = true;
            // SaveCampaign answers true only when there is nothing to save. Otherwise Update
            // leaves once the save box's time is up.
            if (SaveCampaign()) Leave(false);
        } else if (mNoRoomQuestion || mErrorShown) {
            mNoRoomQuestion = false;
            mErrorShown = false;
            // Reached after a failed save, when the campaign has already advanced; passing true
            // would advance it a second time.
            Leave(false);
        }
    } else if (name == "CANCEL") {
        if (quitAnswered) mQuitQuestion = false;
    } else if (name == "CANCEL_LOC" || screens::StartsWith(name, "SAVE_LOCS_")) {
        if (name == "CANCEL_LOC") {
            // With no save wanted, SaveCampaign below answers true and the screen is left at once.
            mSaveWanted = false;
        } else if (const auto* selected = msg->GetPayloadCount() > 0 ? dynamic_cast<const KQComponent*>(msg->GetPayload(0)) : nullptr) {
            mSaveLocation = static_cast<std::int32_t>(selected->GetValue());
        }
        if (VokDialog* location = screens::FindDialog(*this, "DIALOG_LOCATION")) location->SetKeepOpen(false);
        if (SaveCampaign()) Leave(false);
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
    // Also covers a NO taken by the no-room branch, which does not clear the quit flag itself.
    if (quitAnswered) mQuitQuestion = false;
}

// Resets the mission in the simulation first, then announces the game state with its phase changed
// to the shell, then syncs it. Without a state manager only the reset is sent.
void AfterAction::ResetAndGoToShell() {
    KQSendMessage(kMsgID_ResetMission, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    VokStateMgr* state = State();
    if (!state) return;
    const std::uint32_t word = IVokStateMgr::ChangeGameStatePhase(state->GetGameState(), kGameStatePhase_Shell);
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) { out->AddPayloadULong(word); });
    state->SyncState(kSystemChannel_Sim, true, false, false, false);
}

// The route depends on three things: campaign or not, quitting or not, won or not. Quitting, or a
// campaign mission not won, requests the same mission again; a won campaign goes to the next
// mission, or to MAIN when finished; any other case ends at QUICK_MISSION. Pass advance only if
// AdvanceCampaign has not yet run for this win.
void AfterAction::Leave(bool advance) {
    const char* screen = "LAUNCH_SP";
    const VokRulesMgr* rules = Rules();
    const bool won = rules && rules->GetEndGameResult() == 1;
    if (mInCampaign) {
        if (!mQuitQuestion && won) {
            if (mCampaignFinished) screen = "MAIN";
            else if (advance) AdvanceCampaign();
        } else {
            RequestMissionLock(MissionFileName(mMission).CStr(), nullptr, true);
        }
    } else if (mQuitQuestion) {
        KQString gameType;
        // The game type's path is passed on so that the same mission comes back with the same
        // rules; without one the request gets null.
        if (rules && rules->HasGameType()) gameType = rules->GetGameTypeFilePath();
        RequestMissionLock(MissionFileName(mMission).CStr(), gameType.IsEmpty() ? nullptr : gameType.CStr(), true);
    } else {
        screen = "QUICK_MISSION";
    }
    ResetAndGoToShell();
    if (KQString(screen) == "LAUNCH_SP") {
        // No screen is opened or closed here for LAUNCH_SP: the pending launch takes over. The
        // other targets close all screens and open their own.
        SetLaunchPending(true);
        return;
    }
    KQSendMessage(kMsgID_CloseAllScreens, KQMessageRoute::SendLocal());
    OpenScreen(screen, true);
}

void AfterAction::Retry() {
    const VokRulesMgr* rules = Rules();
    KQString gameType;
    // Campaign missions are requested without a game type, as they are in Leave and
    // AdvanceCampaign.
    if (!mInCampaign && rules && rules->HasGameType()) gameType = rules->GetGameTypeFilePath();
    RequestMissionLock(MissionFileName(mMission).CStr(), gameType.IsEmpty() ? nullptr : gameType.CStr(), true);
    ResetAndGoToShell();
    SetLaunchPending(true);
}

void AfterAction::UpdateStatPoints() {
    IVokDataMgr* data = Data();
    CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
    if (campaign) HealRoster(campaign->GetCurrentRoster());
}

void AfterAction::HealRoster(PersistentRoster& roster) {
    for (std::uint32_t i = 0; i < roster.Size(); ++i) {
        PersistentActor& actor = roster[i];
        // Inactive, no-heal and killed actors keep their state. Anyone else starts the next
        // mission healthy, with the wound count at 0 and the wound flags cleared, so the three
        // stay in agreement.
        if (!actor.IsActive() || actor.IsNoHeal() || actor.GetStatus() == kPersistentActor_Killed) continue;
        KQChannelLine(0, "AfterAction::UpdateStatPoints: healing ", actor.GetName().CStr());
        actor.SetStatus(kPersistentActor_Healthy);
        actor.SetWoundCount(0);
        for (std::uint32_t part = 0; part < PersistentActor::kWoundFlagBytes; ++part) actor.SetWounded(part, false);
    }
}

// Must run once per won mission: it heals the roster, records the success and requests the next
// mission's lock. Leave(true) and the YES to the continue question are the two ways here.
void AfterAction::AdvanceCampaign() {
    UpdateStatPoints();
    IVokDataMgr* data = Data();
    CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
    const CampaignFile* file = data ? data->GetCampaignFile() : nullptr;
    if (!campaign || !file) return;
    campaign->SuccessfulMissionUpdate();
    // Read after SuccessfulMissionUpdate, so that the number reflects the recorded success.
    const std::int32_t next = campaign->GetCurrentMissionNumber();
    // Past the last mission the campaign is over: there is no next one to ask for.
    if (next < 0 || static_cast<std::uint32_t>(next) >= file->GetNumMissions()) {
        // Leave looks at this flag and then goes to MAIN instead of launching.
        mCampaignFinished = true;
        return;
    }
    campaign->SetCurrentMissionNumber(next);
    RequestMissionLock(file->GetMissionFileName(static_cast<std::uint32_t>(next)).CStr(), nullptr, true);
}

// True means nothing has to be saved and the caller may leave; false means a save was requested
// and the caller must stay, since Update does the leaving.
bool AfterAction::SaveCampaign() {
    if (!mInCampaign || !mSaveWanted) return true;
    // Cleared before the request goes out, so that an error from an earlier save is not taken for
    // this one's and a new error is not wiped.
    mSaveError = 0;
    VokDialog* dialog = screens::FindDialog(*this, "DIALOG_INFO_NO_OK");
    KQASSERT_TEXT(dialog, "dialog");
    IVokDataMgr* data = Data();
    KQUnicodeString text;
    if (mSaveLocation != 0) {
        const KQUnicodeString caption = data ? data->GetSavedGameCaption() : KQUnicodeString();
        text = screens::Text(kSavingToText, caption.CStr());
        mSaveBoxDeadline = NowMs() + kSaveBoxLocationMs;
    } else {
        text = screens::Text(kSavingText);
        mSaveBoxDeadline = NowMs() + kSaveBoxMs;
    }
    // A sum that happens to equal kNoDeadline would read as no save running, and Update would
    // never leave the screen, so such a deadline is moved to 0.
    if (mSaveBoxDeadline == kNoDeadline) mSaveBoxDeadline = 0;
    if (dialog) screens::OpenDialog(*this, "DIALOG_INFO_NO_OK", text, screens::DialogButton::No);
    const CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
    const KQUnicodeString name = campaign ? campaign->GetSaveName() : KQUnicodeString();
    KQSendMessage(kMsgID_SaveGame, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayload(name.CStr());
        out->AddPayload(true);
        out->AddPayload(static_cast<int>(kSavedGameType_Campaign));
    });
    return false;
}

// The two out-of-room kinds ask a question, answered in ProcessMessage by YES to go on or NO for
// the dashboard. Other kinds show an information box and set mErrorShown, which lets YES leave.
void AfterAction::ShowSaveError(std::int32_t kind, bool isDossier) {
    mErrorKind = kind;
    IVokDataMgr* data = Data();
    if (kind == kSavedGame_NotEnoughSpace || kind == kSavedGame_DriveFull) {
        // Kept for the NO answer, which needs it to look up the block count.
        mNoRoomDialogIsDossier = isDossier;
        KQUnicodeString text;
        if (kind == kSavedGame_NotEnoughSpace) {
            KQASSERT_TEXT(!isDossier, "!isDossier");
            const std::uint32_t missing = data ? data->GetMissingDossierBlocks(isDossier) : 0;
            text = screens::Text(kNoSpaceText, Number(static_cast<std::int32_t>(missing)).CStr());
        } else {
            text = screens::Text(kCannotSaveText);
        }
        screens::OpenDialog(*this, "DIALOG_YESNO", text, screens::DialogButton::No);
        mNoRoomQuestion = true;
        return;
    }
    if (kind > kLastSaveErrorKind) KQASSERT_TEXT(false, "0");
    mErrorShown = true;
    if (kind == kSavedGame_DeviceRemoved) {
        // The device's own name, so that the text never lacks its argument.
        mDeviceName = data ? data->GetSavedGameCaption() : KQUnicodeString();
        screens::OpenDialog(*this, "DIALOG_INFO", screens::Text(kDeviceGoneText, mDeviceName.CStr()), screens::DialogButton::Ok);
    } else {
        screens::OpenDialog(*this, "DIALOG_INFO", kSaveFailedText, screens::DialogButton::Ok);
    }
}

void AfterAction::Update() {
    if (mMoviePlaying) return;
    VokSceneContainer::Update();
    if (mEnableMessageBoxes) {
        if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(true);
        mEnableMessageBoxes = false;
    }
    // The deadline alone ends the wait: the save is judged by mSaveError as it stands at that
    // moment.
    if (mSaveBoxDeadline == kNoDeadline || !DeadlinePassed(mSaveBoxDeadline, NowMs())) return;
    // Cleared first, so that the following frames do not report the error or leave a second time.
    mSaveBoxDeadline = kNoDeadline;
    CloseScreen("DIALOG_INFO_NO_OK");
    if (mSaveError != 0) ShowSaveError(mSaveError, false);
    else Leave(false);
}
