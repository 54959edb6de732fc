// ScoreBoard: the board "SCOREBOARD" a player holds up during the action: in single play
// and co-op games the after-action summary's numbers as they stand, in solo and team games
// the title line, the elapsed time and up to sixteen player rows; it refreshes at each show
// and twice a second.
#pragma once

#include <array>
#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

class Company;
class KQTextComponent;

class ScoreBoard : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 43;
    static constexpr std::uint32_t kMaxRows = 16;
    static constexpr std::uint32_t kScoreRows = 6;
    static constexpr std::uint32_t kRefreshMs = 500;
    static constexpr std::int32_t kLobbyCoop = 2, kLobbySolo = 3, kLobbyTeam = 4, kLobbyCampaign = 5;
    static constexpr std::uint32_t kTitleLives = 0xE00492, kTitleRespawns = 0xE00491;
    static constexpr std::uint32_t kTitleSolo = 0xE001E6, kTitleTeam = 0xE000BE;
    static constexpr std::uint32_t kMissionSeparator = 0xE00055;
    static constexpr std::uint32_t kCleared = 0xE0004F;
    static constexpr std::uint32_t kColorSquad0 = 33, kColorSquad1 = 35, kColorNoSquad = 107;
    static constexpr std::uint32_t kOddRowColor = 17;

    // One row: the icons, texts and mark of a player, one component of each column.
    struct Row {
        KQComponent* localIcon = nullptr;
        KQComponent* hostIcon = nullptr;
        KQTextComponent* player = nullptr;
        KQTextComponent* rank = nullptr;
        KQTextComponent* guest = nullptr;
        KQComponent* guestIcon = nullptr;
        KQTextComponent* score = nullptr;
        KQTextComponent* deaths = nullptr;
        KQComponent* alive = nullptr;
    };
    // What a row shows of a soldier: his name, rank, kills and deaths, whether he is down,
    // plays on this console or the host (both false in split screen) or on a guest account.
    struct PlayerLine {
        const KQUnicodeString* name = nullptr;
        std::int32_t rank = 0;
        std::int32_t kills = 0;
        std::uint32_t deaths = 0;
        bool down = false;
        bool local = false;
        bool host = false;
        bool guest = false;
    };
    // A solo game's entry: the rank of a company's first soldier, and the company.
    struct RankEntry {
        std::int32_t rank = 0;
        std::int32_t company = 0;
    };

    ScoreBoard() = default;
    ~ScoreBoard() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Show(bool visible) override;
    void UpdateRenderNode() override;
    void OnBack() override;
    void SetButtonLegend() override;

    // Ascending rank; equal ranks in no defined order.
    static void SortByRank(RankEntry* entries, std::uint32_t count);
    // The squad a team game lists first: 0 when company 0's first soldier ranks first.
    static std::int32_t FirstSquad(std::int32_t rankOfFirstSoldier) { return rankOfFirstSoldier == 1 ? 0 : 1; }
    // The rows a refresh may fill: 16, and no more than the network's players (its highest
    // player index + 1) when it has any.
    static std::uint32_t RowLimit(std::int32_t lastPlayerIndex);

    std::int32_t GetView() const { return mView; }
    std::uint32_t GetRefreshCount() const { return mRefreshes; }
    std::uint32_t GetRowsUsed() const { return mRowsUsed; }
    const Row& GetRow(std::uint32_t i) const { return mRows[i % kMaxRows]; }
    // The refresh itself, as the timer and the show run it.
    void Refresh();

protected:
    // The game's sources: the clock in milliseconds, the companies, a soldier's row and
    // rank, the network's highest player index and the rank of the first company's first
    // record; a test gives its own.
    virtual std::uint32_t NowMs() const;
    virtual std::uint32_t CompanyCount() const;
    virtual const Company* CompanyAt(std::uint32_t index) const;
    virtual bool DescribeSoldier(std::int32_t id, PlayerLine& line) const;
    virtual std::int32_t RankOf(std::int32_t id) const;
    virtual std::int32_t LastPlayerIndex() const;
    virtual std::int32_t FirstRecordRank() const;

private:
    void SetTitles();
    void FillCoopView();
    void FillScoreView();
    void FillSolo();
    void FillTeam();
    void ClearRow(Row& row);
    void SetupRow(Row& row);
    void FillRow(Row& row, const PlayerLine& line, const Company* company);
    void SetRowColor(Row& row, std::uint32_t color);
    void SetValue(std::uint32_t row, const char16_t* text);
    KQUnicodeString ElapsedText() const;
    std::int32_t RespawnType() const;
    bool InSoloOrTeam() const { return mLobbyConfig == kLobbySolo || mLobbyConfig == kLobbyTeam; }

    std::array<KQComponent*, 2> mViews{};
    std::int32_t mView = 0;
    KQTextComponent* mMissionInfo = nullptr;
    KQTextComponent* mMissionWon = nullptr;
    KQTextComponent* mTotalValue = nullptr;
    std::array<KQComponent*, kScoreRows> mScoreNames{};
    std::array<KQComponent*, kScoreRows> mScoreValues{};
    std::array<KQTextComponent*, 2> mTitles{};
    KQComponent* mSoloTitle = nullptr;
    std::array<KQTextComponent*, 2> mSquadTitles{};
    std::array<KQTextComponent*, 2> mDetailBars{};
    std::array<Row, kMaxRows> mRows{};
    std::int32_t mLobbyConfig = 0;
    std::uint32_t mNextRefresh = 0;
    std::uint32_t mRefreshes = 0;
    std::uint32_t mRowsUsed = 0;
    std::array<RankEntry, kMaxRows> mEntries{};
};
