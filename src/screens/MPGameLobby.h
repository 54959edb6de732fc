// MPGameLobby: "GAME_LOBBY", the roster of a multiplayer game before its mission starts: up
// to 16 players with squad, ready, observer, host, local and guest marks, the counts and the
// time before the automatic start; A starts the game (host) or toggles readiness (client).
#pragma once

#include <cstdint>

#include "frame/system/KQSystemID.h"
#include "presentation/shell/VokSceneContainer.h"

class KQTextComponent;
class VokGameInfo;
class VokPlayerInfo;

class MPGameLobby : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 56;
    static constexpr std::int32_t kRows = 16;
    static constexpr std::int32_t kRankBoxes = 5;
    static constexpr std::int32_t kInfoLines = 5;
    static constexpr std::uint32_t kRefreshMs = 2000;
    // The squad colours: blue (squad 0), gold (squad 1), any other.
    static constexpr std::int32_t kBlueColor = 33, kGoldColor = 35, kOtherColor = 107;
    // The states the X button steps through.
    enum XState : std::int32_t { kStateBlue, kStateGold, kStatePlay, kStateObserve };

    // One row's components (all may be missing from a layout).
    struct LobbyRow {
        KQTextComponent* mPlayer = nullptr;
        KQComponent* mGuestIcon = nullptr;
        KQTextComponent* mGuest = nullptr;
        KQComponent* mReady = nullptr;
        KQComponent* mObserve = nullptr;
        KQComponent* mRank = nullptr;
        KQComponent* mRankBoxes[kRankBoxes] = {};
        KQComponent* mHost = nullptr;
        KQComponent* mLocalPlayer = nullptr;
        KQComponent* mRow = nullptr;
    };

    ~MPGameLobby() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnBack() override;
    void OnDelete() override;

    void HandleLaunchCountdown(KQGameMessage* msg);
    void HandleSetupTimeRemaining(KQGameMessage* msg);
    void HandleRosterChanged(KQGameMessage* msg);

    // The X button's request for a player: none with teams locked; 350 and 336 to the host.
    void ExecuteXBtnAction(std::uint8_t playerID) { RequestNextXState("MPGameLobby", playerID); }
    // The same for any roster screen, its log lines under the screen's name.
    static void RequestNextXState(const char* screen, std::uint8_t playerID);
    // The state X moves a player to from the current one (see XState).
    static std::int32_t NextXState(std::int32_t current, std::int32_t lobbyConfig, bool randomTeams);
    // The state a player is in now for the X button.
    static std::int32_t CurrentXState(const VokPlayerInfo& player, std::int32_t lobbyConfig);
    // The legend offers X exactly when the action can do something.
    static bool OffersX(bool observersAllowed, bool teamsLocked, std::int32_t lobbyConfig);
    // "%02d:%02ds" of the seconds, rounded (minutes mod 60).
    static KQUnicodeString SetupTimeText(float seconds);

    // The rows and the info lines rebuilt from the player table and the local description.
    void Refresh();

    const LobbyRow& GetRow(std::int32_t i) const { return mRows[i]; }
    KQTextComponent* GetInfoLine(std::int32_t i) const { return mInfo[i]; }
    std::int32_t GetReadyCount() const { return mReadyCount; }
    std::int32_t GetBlueCount() const { return mBlueCount; }
    std::int32_t GetGoldCount() const { return mGoldCount; }
    std::int32_t GetUnassignedCount() const { return mUnassignedCount; }

private:
    const VokGameInfo* Local() const;
    bool IsSplitScreen() const;
    bool IsServer() const;
    void RefreshRows();
    void RefreshInfoLines();
    // What a refresh's rows are marked by: the rank boxes online, the host's and this
    // console's systems outside split screen.
    struct RowMarks {
        bool live = false;
        bool systemMarks = false;
        KQSystemIDValue hostSystem = 0;
        KQSystemIDValue localSystem = 0;
    };
    void FillRow(LobbyRow& row, const VokPlayerInfo& player, const RowMarks& marks);
    void SendReady(std::uint8_t controller);
    void UnregisterShownHandlers();
    std::uint32_t NowMs() const;

    KQContainer* mMainArea = nullptr;
    KQComponent* mTitles2 = nullptr;
    KQComponent* mCountdown = nullptr;
    LobbyRow mRows[kRows];
    KQTextComponent* mInfo[kInfoLines] = {};
    std::int32_t mReadyCount = 0;
    std::int32_t mBlueCount = 0;
    std::int32_t mGoldCount = 0;
    std::int32_t mUnassignedCount = 0;
    std::uint32_t mLastRefreshMs = 0;
    // The numbers the info lines were last written from.
    struct InfoNumbers {
        std::int32_t ready, players, maxPlayers, blue, gold;
        float setupSeconds;
        bool operator==(const InfoNumbers&) const = default;
    };
    InfoNumbers mInfoNumbers = {};
    bool mInfoWritten = false;
};
