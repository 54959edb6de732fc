// MPLeaderboardDisplay: the leaderboard page "LEADERBOARD_DISPLAY": waits behind a box without
// buttons for the download asked by the filter screen, then shows the first ten entries: name,
// position, score and rank marks, the name coloured by the entry's flags.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class KQTextComponent;
struct UserStatistic;
template <typename T>
class KQArray;

class MPLeaderboardDisplay : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 65;
    static constexpr std::uint32_t kRows = 10;
    static constexpr std::uint32_t kRankMarks = 5;
    static constexpr std::uint32_t kEmptyRow = 5;
    // The widest name a row shows, in characters (gamertags are at most 15).
    static constexpr std::uint32_t kNameWidth = 16;
    static constexpr std::uint32_t kDownloadingText = 0xE0046C;
    static constexpr std::int32_t kFirstFlagColor = 109;
    static constexpr std::int32_t kSecondFlagColor = 23;
    static constexpr std::int32_t kThirdFlagColor = 110;
    static constexpr std::int32_t kPlainColor = 23;

    struct Row {
        KQTextComponent* icon = nullptr;
        KQTextComponent* position = nullptr;
        KQTextComponent* name = nullptr;
        KQTextComponent* score = nullptr;
        KQComponent* rankBox = nullptr;
        KQComponent* marks[kRankMarks] = {};
        KQComponent* row = nullptr;
        bool filled = false;
    };

    ~MPLeaderboardDisplay() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void UnregisterHandlers() override;

    void HandleDownloadComplete(KQGameMessage* msg);
    // The page of the entries: at most ten rows, "No scores!" on an empty one.
    void FillList(const KQArray<UserStatistic>* entries);
    // The name colour of an entry's flags.
    static std::int32_t NameColor(const UserStatistic& entry);

    const Row& GetRow(std::uint32_t row) const { return mRows[row < kRows ? row : 0]; }
    bool IsWaiting() const { return mWaiting; }

private:
    void FillRow(Row& row, const UserStatistic& entry);
    void ClearRow(Row& row);

    Row mRows[kRows];
    bool mWaiting = false;
};
