// MPServerScreen: the host's game set-up "SERVER_SCREEN": seven panes of settings (general,
// timers, combat, gameplay, map settings, map select, uniform) edited on a first visit and
// viewed on later ones; accept asks the server to take them and, the first time, creates
// the game.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"
#include "state/records/VokGameInfo.h"

class KQTextComponent;
class OptionsList;

class MPServerScreen : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 55;
    enum Pane : std::int32_t { kGeneral, kTimers, kCombat, kGameplay, kMapSettings, kMapSelect, kUniform, kPanes };
    static constexpr std::int32_t kMaxNumberOptionsOnPane = 5;
    static constexpr std::int32_t kRowCounts[kPanes] = {4, 5, 4, 4, 3, 0, 1};
    enum Team : std::int32_t { kBlue, kGold, kSolo };
    static constexpr std::int32_t kCoop = 2, kSoloLobby = 3, kTeamLobby = 4, kCampaign = 5;

    // The fixed value tables: seconds, counts.
    static constexpr std::int32_t kRespawnTimers[] = {0, 3, 5, 10, 15, 20, 25, 30};
    static constexpr std::int32_t kShellTimers[] = {0, 10, 15, 30, 45, 60, 90};
    static constexpr std::int32_t kTimeLimits[] = {0, 300, 600, 900, 1200, 1500};
    static constexpr std::int32_t kScoreLimits[] = {100, 500, 1000, 1500, 2000, 5000, 10000};
    static constexpr std::int32_t kMapIterations[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    static constexpr std::int32_t kMaxPlayerCounts[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    // One choice of a list: its text and the data manager's index it stands for.
    struct Entry {
        KQUnicodeString mText;
        std::int32_t mValue = -1;
    };

    ~MPServerScreen() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnXButton() override;

    void HandleLaunchCountdown(KQGameMessage* msg);
    void HandleDescriptionChanged(KQGameMessage* msg);

    // "%02d:%02d" of minutes and seconds, or of hours and minutes from an hour; 0 is "none".
    static KQUnicodeString TimeText(std::int32_t seconds);

    std::int32_t GetCurrentPane() const { return mCurrentPane; }
    std::int32_t GetUniformTeam() const { return mUniformTeam; }
    bool InEditMode() const { return mEditMode != 0; }
    std::int32_t GetLobbyConfig() const { return mLobbyConfig; }
    const std::vector<Entry>& GetGameTypes() const { return mGameTypes; }
    std::int32_t GetGameTypeIdx() const { return mGameTypeIdx; }
    const std::vector<Entry>& GetMaps() const { return mMaps; }
    OptionsList* GetList(std::int32_t pane) const { return pane >= 0 && pane < kPanes ? mLists[pane] : nullptr; }
    std::int32_t GetKitRestrictionIdx() const { return mKitIdx; }
    // The texts and the enabled flag a row shows now.
    KQUnicodeString RowText(std::int32_t pane, std::int32_t row) const;
    bool IsRowEnabled(std::int32_t pane, std::int32_t row) const;
    // A step of the current row of the pane (0 back, 1 forward), as left and right do.
    void StepRow(std::int32_t pane, std::int32_t row, std::int32_t direction);
    // The enabled rows written into the description in the apply order.
    void StoreRows(VokGameInfo& info) const;
    void NextPane();
    void PreviousPane();

private:
    bool IsSplitScreen() const;
    const VokGameInfo* Local() const;
    void BuildLists();
    void BuildGameTypes(std::int32_t lobby, std::int32_t wanted);
    // The game types of a lobby configuration, prefixed by its name. The wanted type becomes
    // the current entry wherever it is listed; with none wanted the special co-op type does,
    // but only in the screen's own lobby (own), never in one appended after it.
    void AppendGameTypes(std::int32_t lobby, std::int32_t wanted);
    void BuildMaps(std::int32_t wantedMission);
    void BuildKitRestrictions();
    void BuildUniforms();
    void LoadRows();
    void RefreshPane();
    void FillPane();
    void FillMapPane();
    void FillUniformPane();
    void SetLegend();
    void ApplySettings();
    void CreateGame();
    // Lobby 5: the settings kept with the campaign state (and saved), and the campaign's next
    // mission asked for.
    void CopySettingsIntoCampaign(const VokGameInfo& local);
    void SetUpNextCampaignMission();
    void UpdateLobbyFromGameType();
    std::int32_t CurrentGameTypeIndex() const;
    bool GameTypeAllowsRespawn() const;
    // The data manager's co-op mission list, past the game types, stands as one game type.
    bool IsSpecialCoopType(std::int32_t list) const;

    KQContainer* mMainArea = nullptr;
    KQTextComponent* mPaneTitle = nullptr;
    KQComponent* mPaneContainers[kPanes] = {};
    OptionsList* mLists[kPanes] = {};
    KQTextComponent* mRuleDesc = nullptr;
    KQTextComponent* mMapTitles2 = nullptr;
    KQContainer* mMapPane = nullptr;
    KQComponent* mCountdown = nullptr;

    std::int32_t mCurrentPane = 0;
    std::int32_t mEditMode = 1;
    VokGameInfo mGameInfoAtShow;
    std::int32_t mLobbyConfig = kTeamLobby;
    std::int32_t mUniformTeam = kBlue;

    std::vector<Entry> mGameTypes;
    std::vector<Entry> mMaps;
    std::vector<KQUnicodeString> mKitNames;
    std::vector<Entry> mUniforms;
    std::int32_t mGameTypeIdx = 0;
    std::int32_t mMapIdx = 0;
    std::int32_t mBlueUniformIdx = 0;
    std::int32_t mGoldUniformIdx = 0;

    // The rows' values (indices into the tables above where named so).
    std::int32_t mDifficulty = 0;
    bool mRandomTeams = false;
    std::int32_t mMaxPlayerIdx = 0;
    std::int32_t mInvulnerabilityIdx = 0, mMinRespawnIdx = 0, mMaxRespawnIdx = 0, mAARIdx = 0, mAutoStartIdx = 0;
    std::int32_t mKitIdx = 0;
    bool mWeaponSwapping = false;
    std::int32_t mIFFType = 2;
    std::int32_t mRadarSetting = 0;
    std::int32_t mVictoryCondition = 0;
    std::int32_t mTimeLimitIdx = 0, mScoreLimitIdx = 0;
    bool mFirstPersonOnly = true;
    std::int32_t mVoiceSetting = 1;
    std::int32_t mMapRotationType = 2;
    std::int32_t mMapRepeatIdx = 0;
    bool mRandomInsertionZones = false;
};
