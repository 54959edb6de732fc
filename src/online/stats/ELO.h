// ELO: the players' rating arithmetic after a ranked game: predicted places from the ratings,
// actual places from the game scores, the adjustment of each rating, and the rank of a rating.
#pragma once

#include <cstdint>
#include <istream>

#include "core/containers/KQArray.h"
#include "platform/online/OnlineService.h"

class KQXMLTag;

// A player and a score: a rating or a game score.
struct ELOScore {
    plat::XUID first{};
    std::uint32_t second = 0;
};
// A player's place (1 = first) and the score it was placed by.
struct ELOPlacing {
    std::int32_t first = 0;
    ELOScore second{};
};
// The amount to add to a player's rating.
struct ELOAdjustment {
    plat::XUID first{};
    std::int32_t second = 0;
};

class ELO {
public:
    static constexpr std::uint32_t kDefaultMaximumELOScore = 5000000;
    static constexpr std::uint32_t kMinimumELOScore = 1;
    static constexpr const char* kTagRanks = "ranks";

    ELO() = default;

    // Reads the rank ranges of an "ELORankings" document (every "ranks" child, in order);
    // false, nothing changed, when the text does not parse or the root is another.
    bool LoadRankRanges(std::istream& in);
    // The number of range minimums strictly below the score (0 without ranges).
    std::uint32_t GetRank(std::uint32_t eloScore) const;
    bool HasRankRanges() const { return mRankRanges.Size() != 0; }
    const KQArray<std::uint32_t>& GetRankRanges() const { return mRankRanges; }
    std::uint32_t GetMaximumELOScore() const { return mMaximumELOScore; }

    // Forgets the placings and adjustments of the last game; the ranges stay.
    void Clear();
    // Places by rating: a run of players of one rank shares the place P + n / 2.
    void ComputePredictedPlacings(const KQArray<ELOScore>& eloScores);
    // Places by game score (ties share the best place), then the adjustments.
    void ComputeActualPlacings(const KQArray<ELOScore>& gameScores);
    // In the order of the predicted placings.
    const KQArray<ELOAdjustment>& GetELOAdjustments() const;
    const KQArray<ELOPlacing>& GetPredictedPlacings() const { return mPredictedPlacings; }
    const KQArray<ELOPlacing>& GetActualPlacings() const { return mActualPlacings; }
    // The player's actual place, or -1 when the player has none.
    std::int32_t FindActualPlace(const plat::XUID& user) const;
    // By descending score; among equal scores the later input first.
    void SortScores(const KQArray<ELOScore>& scores, KQArray<ELOScore>& sortedScores) const;

private:
    void ReadRanks(const KQXMLTag& ranks);
    void ComputeELOAdjustments();

    std::uint32_t mMaximumELOScore = kDefaultMaximumELOScore;
    KQArray<std::uint32_t> mRankRanges;
    KQArray<ELOPlacing> mPredictedPlacings;
    KQArray<ELOPlacing> mActualPlacings;
    KQArray<ELOAdjustment> mELOAdjustments;
};
