/*
 * Leads the player through a chain of choices that ends in a leaderboard request or a map pick.
 * mStep holds the current step, and ShowStep rebuilds the visible list from it and from the
 * choices stored so far. A button press goes to Choose, which stores the row and lets Advance pick
 * the next step, while OnBack walks the chain in reverse. When the chain is complete, the screen
 * requests the download and opens the display. The map step is handled apart by ChooseMap, which
 * opens the display without a request.
 */
#include "screens/MPLeaderboardFilter.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/BarrelList.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

// ShowStep stops at four teams to stay inside this table, so the bound there must change with it.
constexpr const char* kTeamNames[] = {"Team 1", "Team 2", "Team 3", "Team 4"};

}  // namespace

// Row 1 has no lobby number and falls to kLobbyNone. Choose treats that row as the fixed board and
// does not call this for it.
std::int32_t MPLeaderboardFilter::LobbyOfRow(std::int32_t row) {
    switch (row) {
        case 0: return 1;
        case 2: return 4;
        case 3: return 3;
        default: return kLobbyNone;
    }
}

void MPLeaderboardFilter::Finish() {
    VokSceneContainer::Finish();
    mFilterList = dynamic_cast<BarrelList*>(FindChild("FILTER_LIST"));
    mMapList = dynamic_cast<VokInfoList*>(FindChild("MAP_LIST"));
}

void MPLeaderboardFilter::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        if (mFilterList) SetCurrentComponentAll(mFilterList);
        screens::ShowLegend(true, true, false, false, true);
        ShowLiveIcon(true);
        // Rebuilds the step mStep stands at, so a screen shown again resumes there with its stored
        // choices.
        ShowStep();
    } else {
        screens::HideLegend();
        if (mMapList) mMapList->Show(false);
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

// Fills the list of the current step, restores its selection, switches between the filter and map
// lists and sets the title. It must run after each change of mStep, because the lists do not
// follow the field by themselves.
void MPLeaderboardFilter::ShowStep() {
    KQArray16<KQUnicodeString> texts;
    const auto add = [&](const KQUnicodeString& text) { KQAppend(texts, text); };
    std::int32_t selected = 0;
    IVokDataMgr* data = IVokDataMgr::Get();
    switch (mStep) {
        case kStepLobby:
            for (std::uint32_t id : kLobbyTexts) add(screens::Text(id));
            // Reverse of LobbyOfRow: mode 1 selects row 0, mode 4 row 2 and mode 3 row 3. Any
            // other value selects row 1, the fixed board.
            selected = mGameMode == 1 ? 0 : mGameMode == 4 ? 2 : mGameMode == 3 ? 3 : 1;
            break;
        case kStepGameType:
            KQASSERT(mGameMode != kLobbyNone);
            mGameTypes.Clear();
            if (data) data->GetGameTypesOfLobby(mGameMode, mGameTypes);
            // Each pass adds exactly one text, so a row number is also an index into mGameTypes,
            // and Choose relies on that. The body uses data without a test because the list is
            // filled only when a data manager exists.
            for (std::uint32_t i = 0; i < mGameTypes.Size(); ++i) {
                // The lists the data manager gathers by file-name prefix have no game-type
                // file: the vehicle missions, the single-player and the co-op missions.
                const std::uint16_t list = mGameTypes[i];
                if (data->IsSinglePlayerVehicleList(list)) {
                    add(screens::Text(kVehicleMissionsText));
                } else if (data->IsSinglePlayerMissionList(list) || data->IsCoopMissionList(list)) {
                    add(screens::Text(kMissionsText));
                } else {
                    const GameTypeFile* type = data->GetGameType(list);
                    // A missing file still adds an empty text, which keeps the later rows in line
                    // with mGameTypes.
                    add(type ? type->GetDisplayName() : KQUnicodeString());
                }
            }
            // An unset choice, or one beyond the rebuilt list, falls back to the first row.
            if (mSelectedGameType == kInvalidIndex || mSelectedGameType >= texts.Size()) mSelectedGameType = 0;
            selected = mSelectedGameType;
            // Showing the game types resets the filter, also when the player comes back from the
            // filter step.
            mSelectedFilter = kTop100Filter;
            break;
        case kStepFilter:
            for (std::uint32_t id : kFilterTexts) add(screens::Text(id));
            KQASSERT(mSelectedFilter >= kTop100Filter && mSelectedFilter < kNumFilterOptions);
            selected = mSelectedFilter;
            break;
        case kStepTeam:
            for (std::uint16_t i = 0; i < mTeamCount && i < 4; ++i) {
                KQUnicodeString name;
                name.Set(kTeamNames[i]);
                add(name);
            }
            break;
        case kStepMap: {
            mMissions.Clear();
            // An index outside mGameTypes leaves mMissions empty, and the map list is then built
            // without entries.
            if (data && mSelectedGameType >= 0 && static_cast<std::uint32_t>(mSelectedGameType) < mGameTypes.Size())
                data->GetMissionIndices(mGameTypes[static_cast<std::uint32_t>(mSelectedGameType)], mMissions);
            if (mMapList) {
                // The three arrays run in parallel with one entry per mission, so they are emptied
                // together and must grow together. A mission that is not found still gets an entry
                // with an empty name.
                mMapList->Pictures().SetSize(0);
                mMapList->RightTexts1().SetSize(0);
                mMapList->Values().SetSize(0);
                for (std::uint32_t i = 0; i < mMissions.Size(); ++i) {
                    const MissionFile* mission = data ? data->GetMissionLobby(mMissions[i]) : nullptr;
                    KQUnicodeString name;
                    if (mission) name.Set(mission->GetName().CStr());
                    KQAppend(mMapList->Pictures(), KQString());
                    KQAppend(mMapList->RightTexts1(), name);
                    KQAppend(mMapList->Values(), static_cast<std::uint32_t>(mMissions[i]));
                }
            }
            const auto missions = static_cast<std::int32_t>(mMissions.Size());
            if (mSelectedMap == kInvalidIndex) mSelectedMap = 0;
            // Keeps the remembered page within the new list: with 5 missions a stored 8 becomes 4,
            // and with none it becomes 0.
            if (mSelectedMap >= missions) mSelectedMap = missions > 0 ? missions - 1 : 0;
            if (mMapList) {
                mMapList->SetPage(static_cast<std::uint32_t>(mSelectedMap));
                mMapList->Refresh();
            }
            break;
        }
        default: break;
    }
    // The map step adds nothing to texts, so its count comes from the missions instead.
    mItemCount = mStep == kStepMap ? static_cast<std::int32_t>(mMissions.Size()) : texts.Size();
    if (mStep != kStepMap && mFilterList) {
        mFilterList->SetItemTexts(texts);
        mFilterList->SetReportItem(false);
        mFilterList->SelectItem(selected);
    }
    if (mFilterList) mFilterList->Show(mStep != kStepMap);
    if (mMapList) mMapList->Show(mStep == kStepMap);
    if (mStep == kStepMap) {
        if (mMapList) SetCurrentComponentAll(mMapList);
    } else if (mFilterList) {
        SetCurrentComponentAll(mFilterList);
        // After the list gets the focus, its own current component is set again, so the focus also
        // reaches the entry inside it.
        if (KQComponent* current = mFilterList->GetCurrentComponent(0)) mFilterList->SetCurrentComponentAll(current);
    }
    SetTitleTextID(kStepTitles[mStep]);
}

// Moves to the next step and returns true when the choices are complete. The usual path is lobby,
// game type, filter and, for the team filter, team. The fixed board skips the game type, and mode
// 1 goes from game type to map. On completion mStep stays where it is, so the screen reopens on
// its last step.
bool MPLeaderboardFilter::Advance() {
    bool complete = false;
    switch (mStep) {
        case kStepLobby: mStep = mFixedBoard ? kStepFilter : kStepGameType; break;
        case kStepGameType: mStep = mGameMode == 1 ? kStepMap : kStepFilter; break;
        case kStepFilter:
            if (mTeamFilter) mStep = kStepTeam;
            else complete = true;
            break;
        default: complete = true; break;
    }
    ShowStep();
    return complete;
}

// The fixed board has a constant id and needs no game type. Otherwise the id comes from the
// selected game type's file, and kInvalidIndex stands for a missing data manager, index or file.
std::int32_t MPLeaderboardFilter::LeaderBoardID() const {
    if (mFixedBoard) return kFixedLeaderBoard;
    KQASSERT_TEXT(kInvalidIndex != mSelectedGameType, "kInvalidIndex != mSelectedGameType");
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!data || mSelectedGameType < 0 || static_cast<std::uint32_t>(mSelectedGameType) >= mGameTypes.Size())
        return kInvalidIndex;
    const GameTypeFile* type = data->GetGameType(mGameTypes[static_cast<std::uint32_t>(mSelectedGameType)]);
    return type ? type->GetLeaderBoardId() : kInvalidIndex;
}

void MPLeaderboardFilter::Choose(std::int32_t row, std::uint8_t sender) {
    switch (mStep) {
        case kStepLobby:
            mFixedBoard = row == 1;
            // The fixed board leaves mGameMode at its earlier value, so code that reads the mode
            // has to look at mFixedBoard first.
            if (!mFixedBoard) mGameMode = LobbyOfRow(row);
            break;
        case kStepGameType: mSelectedGameType = row; break;
        case kStepFilter:
            KQASSERT_TEXT(row >= kTop100Filter && row < kNumFilterOptions,
                          "selectedEntry >= kTop100Filter && selectedEntry < kNumFilterOptions");
            // A row outside the range is stored as kTop100Filter. The team flag is then taken from
            // the stored value and must be set before Advance reads it.
            mSelectedFilter = row >= kTop100Filter && row < kNumFilterOptions ? row : kTop100Filter;
            mTeamFilter = mSelectedFilter == kTeamFilter;
            break;
        default: break;
    }
    if (!Advance()) return;
    const std::int32_t id = LeaderBoardID();
    // A game type file without a leaderboard of its own (the ids up to the usage tracker's are
    // the service's) asks for nothing.
    if (id != kFixedLeaderBoard && id <= kLeaderBoard_UsageTracker) {
        KQChannelLine(0, "MPLeaderboardFilter: the game type has no leaderboard of its own");
        return;
    }
    // Sent before the display opens, because the display's Show checks for a running download to
    // decide whether to wait. The payload order is the leaderboard id, then the filter.
    KQSendMessage(kMsgID_DownloadStatsFromOnlineService, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(sender);
        out->AddPayload(static_cast<int>(id));
        out->AddPayload(static_cast<int>(mSelectedFilter));
    });
    CloseSelf();
    OpenScreen("LEADERBOARD_DISPLAY", true);
}

// The map list's page number is an index into mMissions, since ShowStep added one page per
// mission. The game type and mission are looked up just for the log line, with empty names where
// they are missing.
void MPLeaderboardFilter::ChooseMap() {
    mSelectedMap = mMapList ? static_cast<std::int32_t>(mMapList->GetPage()) : 0;
    IVokDataMgr* data = IVokDataMgr::Get();
    const GameTypeFile* type = data && mSelectedGameType >= 0 && static_cast<std::uint32_t>(mSelectedGameType) < mGameTypes.Size()
                                   ? data->GetGameType(mGameTypes[static_cast<std::uint32_t>(mSelectedGameType)])
                                   : nullptr;
    const MissionFile* mission = data && mSelectedMap >= 0 && static_cast<std::uint32_t>(mSelectedMap) < mMissions.Size()
                                     ? data->GetMissionLobby(mMissions[static_cast<std::uint32_t>(mSelectedMap)])
                                     : nullptr;
    KQChannelLine(0, "Selected game type: ", type ? type->GetName().CStr() : "", " Selected Mission: ",
                  mission ? mission->GetName().CStr() : "");
    // No new download: the display shows the page downloaded last.
    CloseSelf();
    OpenScreen("LEADERBOARD_DISPLAY", true);
}

void MPLeaderboardFilter::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    // The map list reports a selection under its own name, while filter rows arrive as "BTN_"
    // names. Button names during the map step go to the base class, as the filter list is hidden
    // then.
    if (name == "MAP_LIST" && mStep == kStepMap) {
        ChooseMap();
        return;
    }
    if (!screens::StartsWith(name, "BTN_") || !mFilterList || mStep == kStepMap) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    Choose(mFilterList->GetNextIndex(), msg->GetSenderPlayerNdx());
}

// Retraces Advance: the filter step returns to the lobby for the fixed board, which skipped the
// game types, and to the game types otherwise. From the lobby step the screen closes and leaves
// mStep unchanged.
void MPLeaderboardFilter::OnBack() {
    switch (mStep) {
        case kStepTeam: mStep = kStepFilter; break;
        case kStepFilter: mStep = mFixedBoard ? kStepLobby : kStepGameType; break;
        case kStepGameType: mStep = kStepLobby; break;
        case kStepMap: mStep = kStepGameType; break;
        default:
            ShowStep();
            CloseSelf();
            OpenScreen("LIVE_FEATURES", true);
            return;
    }
    ShowStep();
}
