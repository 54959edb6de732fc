// MPLeaderboardFilter: the leaderboard choice "LEADERBOARD_FILTER": in up to three of five
// steps (lobby kind or the fixed board, game type, filter, team, map) the player picks a
// board; the download is asked of the stats service and the display opened.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "presentation/shell/VokSceneContainer.h"

class BarrelList;
class VokInfoList;

class MPLeaderboardFilter : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 64;
    enum Step : std::int32_t { kStepLobby = 0, kStepGameType = 1, kStepFilter = 2, kStepTeam = 3, kStepMap = 4 };
    static constexpr std::int32_t kLobbyNone = 0;
    static constexpr std::int32_t kInvalidIndex = -1;
    static constexpr std::int32_t kTop100Filter = 0;
    static constexpr std::int32_t kNumFilterOptions = 4;
    static constexpr std::int32_t kTeamFilter = 3;
    static constexpr std::int32_t kFixedLeaderBoard = 1;
    static constexpr std::uint32_t kLobbyTexts[4] = {0xE004A8, 0xE00467, 0xE00161, 0xE00160};
    static constexpr std::uint32_t kFilterTexts[kNumFilterOptions] = {0xE00468, 0xE00469, 0xE0046A, 0xE0046B};
    // The game-type step's names of the lists without a game-type file.
    static constexpr std::uint32_t kVehicleMissionsText = 0xE0027A;
    static constexpr std::uint32_t kMissionsText = 0xE00275;
    static constexpr std::uint32_t kStepTitles[5] = {0xE00463, 0xE00464, 0xE00465, 0xE00466, 0xE003D5};

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnBack() override;

    // The lobby kind of a row of the first step (0 for the fixed board's row).
    static std::int32_t LobbyOfRow(std::int32_t row);

    std::int32_t GetStep() const { return mStep; }
    std::int32_t GetSelectedFilter() const { return mSelectedFilter; }
    std::int32_t GetGameMode() const { return mGameMode; }
    bool IsFixedBoard() const { return mFixedBoard; }
    std::int32_t GetItemCount() const { return mItemCount; }

private:
    void ShowStep();
    // Moves to the next step; true when the choice is complete.
    bool Advance();
    void Choose(std::int32_t row, std::uint8_t sender);
    void ChooseMap();
    std::int32_t LeaderBoardID() const;

    BarrelList* mFilterList = nullptr;
    VokInfoList* mMapList = nullptr;
    std::int32_t mStep = kStepLobby;
    std::uint16_t mTeamCount = 4;
    std::int32_t mGameMode = kLobbyNone;
    bool mFixedBoard = false;
    KQArray<std::uint16_t> mGameTypes;
    KQArray<std::uint16_t> mMissions;
    std::int32_t mSelectedGameType = kInvalidIndex;
    std::int32_t mSelectedMap = kInvalidIndex;
    std::int32_t mSelectedFilter = kTop100Filter;
    bool mTeamFilter = false;
    std::int32_t mItemCount = 0;
};
