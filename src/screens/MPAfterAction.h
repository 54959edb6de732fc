// MPAfterAction: the results screen "MPAFTER_ACTION" of every console when a multiplayer round
// ends: the score page, one player's statistics, the co-op summary and soldier pages; on the
// host A takes every console back to the lobby, B plays the round again, X the next mission.
#pragma once

#include <array>
#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

class Company;
class KQTextComponent;
class Platoon;
class ShooterData;
class VokGameInfo;

class MPAfterAction : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 50;
    static constexpr std::int32_t kMaxPlayersDisplayed = 16;
    static constexpr std::int32_t kStatEntries = 4;
    static constexpr std::int32_t kCoopValues = 7;
    static constexpr std::int32_t kLobbyCoop = 2, kLobbySolo = 3, kLobbyTeam = 4;
    static constexpr std::int32_t kPageScore = 0, kPageStats = 1, kPageCoop = 2;

    // Texts and colours of the pages.
    static constexpr std::uint32_t kCleared = 0xE0004F;
    static constexpr std::uint32_t kTitleSolo = 0xE0048E, kTitleStats = 0xE0048F, kTitleOther = 0xE00490;
    static constexpr std::uint32_t kLegendA = 0xE00435, kLegendX = 0xE00438, kLegendY = 0xE00436;
    static constexpr std::uint32_t kLegendYBack = 0xE00437, kLegendBLeave = 0xE00421, kLegendBAgain = 0xE00434;
    static constexpr std::uint32_t kNoWinner = 0xE002B2, kWinnerSuffix = 0xE002B1;
    static constexpr std::int32_t kColorBlue = 33, kColorGold = 35;

    // One score row's components and what it shows.
    struct PlayerRow {
        KQComponent* mLocalPlayerIcon = nullptr;
        KQComponent* mHostIcon = nullptr;
        KQTextComponent* mName = nullptr;
        KQTextComponent* mSoloRank = nullptr;
        KQTextComponent* mGuestName = nullptr;
        KQComponent* mGuestIcon = nullptr;
        KQTextComponent* mScoreOrKills = nullptr;
        KQTextComponent* mDeaths = nullptr;
        KQComponent* mAlive = nullptr;
        KQComponent* mRowBack = nullptr;
        std::int32_t mRowColour = 14;
        std::int32_t mPlayerSlot = -1;
        std::int32_t mObjectID = -1;
        std::int32_t mSquad = 2;
    };
    // What a page reads of a soldier that still exists.
    struct Soldier {
        KQUnicodeString name;
        std::int32_t objectID = -1;
        std::int32_t playerSlot = -1;
        std::int32_t squad = 2;
        std::uint32_t deaths = 0;
        bool down = false;
        bool local = false;
        bool host = false;
        bool guest = false;
    };

    MPAfterAction() = default;
    ~MPAfterAction() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;

    void HandleLaunchCountdown(KQGameMessage* msg);
    void HandleScoresChanged(KQGameMessage* msg);
    void HandleHostOpensLobby(KQGameMessage* msg);

    // "%02d:%02d" below an hour, "%d:%02d:%02d" from one on, of seconds rounded.
    static KQUnicodeString ElapsedText(float seconds);
    // 100 x second shot count / first, rounded and at most 100; 0 without a first.
    static std::uint32_t HitPercent(std::uint16_t first, std::uint16_t second);
    // The host continues by itself once the after-action timer (whole seconds, 0 never) ran.
    static bool ContinueDue(float timer, float shownFor);
    // The soldier page's total: 3 x s1 + 6 x s2 + 20 x s3, +100 up, +2000 won, doubled on hard.
    static std::int32_t SoldierScore(std::int32_t s1, std::int32_t s2, std::int32_t s3, bool down, bool won, bool hard);

    std::int32_t GetPage() const { return mPage; }
    std::int32_t GetSelectedRow() const { return mSelectedRow; }
    std::int32_t GetNumPlayersDisplayed() const { return mNumPlayersDisplayed; }
    bool UsesLiveData() const { return mUseLiveData; }
    bool IsLocalWaiting() const { return mLocalWaiting; }
    bool IsCoopSummary() const { return mCoopSummary; }
    const PlayerRow& GetRow(std::int32_t i) const { return mRows[static_cast<std::uint32_t>(i) % kMaxPlayersDisplayed]; }
    const KQUnicodeString& GetCoopValue(std::int32_t i) const { return mCoopValues[static_cast<std::uint32_t>(i) % kCoopValues]; }

protected:
    // The game's sources; a test gives its own.
    virtual const VokGameInfo* Description() const;
    virtual float NowSeconds() const;
    virtual std::uint32_t CompanyCount() const;
    virtual const Company* CompanyAt(std::uint32_t index) const;
    virtual bool FindSoldier(std::int32_t id, Soldier& out) const;
    // The live record of a soldier, null when it keeps none.
    virtual const ShooterData* LiveRecord(std::int32_t id) const;
    // The host's score table: row 0 Blue, 1 Gold, 2 none.
    virtual const ShooterData& TableEntry(std::uint32_t squad, std::uint32_t entry) const;
    virtual const Platoon* PlayersPlatoon(std::int32_t& company) const;
    virtual bool MissionWon() const;
    virtual bool InCampaign() const;
    virtual bool IsHost() const;
    virtual bool IsNetworkMaster() const;
    virtual bool IsWaiting() const;

private:
    bool IsCoop() const { return mLobbyConfig == kLobbyCoop; }
    void RefreshPage();
    void SetLegend();
    void SetTitles();
    void BuildScorePage();
    void FillSolo();
    void FillTeam();
    void FillLive(PlayerRow& row, const Soldier& soldier, const Company* company);
    void FillStored(PlayerRow& row, const ShooterData& entry);
    void LayOutRow(PlayerRow& row);
    void ClearRow(PlayerRow& row);
    void ColourRow(PlayerRow& row, bool highlighted);
    void BuildStatPage();
    void BuildCoopPage();
    void BuildCoopValues();
    void StepRow(std::int32_t direction);
    void CutLegend();
    void AdvanceCampaign();
    KQUnicodeString Elapsed() const;
    KQUnicodeString MissionLine(std::uint32_t separator) const;
    std::uint32_t TableCount(std::uint32_t squad) const;

    KQContainer* mScoreView = nullptr;
    KQContainer* mStatView = nullptr;
    KQContainer* mCoopView = nullptr;
    KQComponent* mCountdown = nullptr;
    std::array<KQTextComponent*, 2> mDetailBars{};
    std::array<KQTextComponent*, 2> mTitles{};
    KQComponent* mSoloTitle = nullptr;
    std::array<KQTextComponent*, 2> mSquadTitles{};
    std::array<PlayerRow, kMaxPlayersDisplayed> mRows{};
    // The statistics page: the player, fields 0-3, four killers and four killed.
    KQTextComponent* mStatPlayer = nullptr;
    std::array<KQTextComponent*, 4> mStatFields{};
    std::array<KQTextComponent*, 2 * kStatEntries> mStatCounts{};
    std::array<KQTextComponent*, 2 * kStatEntries> mStatNames{};
    std::array<KQComponent*, 2 * kStatEntries> mStatGuestIcons{};
    // The co-op page.
    KQTextComponent* mMissionInfo = nullptr;
    KQTextComponent* mMissionWon = nullptr;
    KQComponent* mScoreNames0 = nullptr;
    KQTextComponent* mScoreNames5 = nullptr;
    std::array<KQTextComponent*, 6> mScoreValues{};
    KQTextComponent* mTotalValue = nullptr;
    KQComponent* mPrev = nullptr;
    KQComponent* mNext = nullptr;

    std::int32_t mPage = kPageScore;
    std::int32_t mSelectedRow = -1;
    std::int32_t mLobbyConfig = 0;
    std::int32_t mNumPlayersDisplayed = 0;
    bool mCoopSummary = false;
    std::array<KQUnicodeString, kCoopValues> mCoopValues{};
    bool mMissionSuccess = false;
    bool mInCampaign = false;
    bool mLastCampaignMission = false;
    bool mLocalWaiting = false;
    bool mUseLiveData = true;
    float mShowTime = 0.0f;
};
