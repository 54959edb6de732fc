// ELO: rank ranges from the rank file, placings and rating adjustments.
#include "online/stats/ELO.h"

#include <cstdlib>
#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/text/KQXMLFile.h"

namespace {

// Only the user id and the low two flag bits decide identity. Two XUIDs that differ in other flag
// bits still count as one player, which lets FindActualPlace match a rating entry with a game
// score entry.
bool SameUser(const plat::XUID& a, const plat::XUID& b) {
    return a.qwUserID == b.qwUserID && (a.dwUserFlags & 3u) == (b.dwUserFlags & 3u);
}

// The C library's decimal reading (blanks, a sign, digits; no digits is 0), kept to 32 bits.
std::uint32_t ReadDecimal(const char* text) {
    // The text is read as 64 bits and then cut to the low 32, so "-1" becomes 4294967295 and
    // "4294967297" becomes 1.
    return static_cast<std::uint32_t>(std::strtoll(text, nullptr, 10));
}

}  // namespace

bool ELO::LoadRankRanges(std::istream& in) {
    KQXMLFile file;
    const bool parsed = file.Parse(in, "elorankings.xml");
    if (!parsed) return false;
    KQXMLTag* root = file.GetRootTag("ELORankings");
    if (!root) return false;
    for (KQXMLTag* child = root->GetFirstChild(); child; child = child->GetNext()) {
        if (child->GetName() == kTagRanks) ReadRanks(*child);
    }
    return parsed;
}

// Ranges are merged into those already held, and a later "maximum" replaces an earlier one.
// Without that attribute the current maximum stays.
void ELO::ReadRanks(const KQXMLTag& ranks) {
    if (const KQXMLAttribute* maximum = ranks.FindAttribute("maximum")) {
        mMaximumELOScore = ReadDecimal(maximum->GetValueText());
    }
    for (KQXMLTag* range = ranks.GetFirstChild(); range; range = range->GetNext()) {
        if (!(range->GetName() == "range")) continue;
        const KQXMLAttribute* minimum = range->FindAttribute("minimum");
        const bool minimumPresent = minimum != nullptr;
        // A range without a minimum is asserted and skipped, and the ranges after it are still
        // read.
        if (!KQVERIFY(minimumPresent)) continue;
        const std::uint32_t value = ReadDecimal(minimum->GetValueText());
        // Each value goes in before the first one not below it, so the list is ascending whatever
        // the document's order. GetRank depends on this, because it stops at the first minimum
        // that is not below the score. Duplicates are kept and count separately.
        std::uint32_t at = 0;
        while (at < mRankRanges.Size() && mRankRanges[at] < value) ++at;
        mRankRanges.InsertAt(at, value);
    }
    for (std::uint32_t ii = 1; ii < mRankRanges.Size(); ++ii) {
        const std::uint32_t value = mRankRanges[ii - 1];
        KQASSERT(value <= mRankRanges[ii]);
    }
}

std::uint32_t ELO::GetRank(std::uint32_t eloScore) const {
    // Without ranges (a rank file that did not read) every score is rank 0.
    if (!KQVERIFY_TEXT(mRankRanges.Size() != 0, "! mRankRanges.IsEmpty()")) return 0;
    // The comparison is strict: with minimums 1000 and 2000, a score of 1000 is rank 0, 1001 is
    // rank 1 and 2500 is rank 2.
    std::uint32_t rank = 0;
    while (rank < mRankRanges.Size() && mRankRanges.Get(rank) < eloScore) ++rank;
    return rank;
}

void ELO::Clear() {
    mPredictedPlacings.Clear();
    mActualPlacings.Clear();
    mELOAdjustments.Clear();
}

void ELO::SortScores(const KQArray<ELOScore>& scores, KQArray<ELOScore>& sortedScores) const {
    sortedScores.Clear();
    for (std::uint32_t ii = 0; ii < scores.Size(); ++ii) {
        const ELOScore& score = scores.Get(ii);
        // The scan passes only strictly higher scores, so a new entry lands in front of its
        // equals. Inputs A 50, B 70, C 50 come out as B, C, A.
        std::uint32_t at = 0;
        while (at < sortedScores.Size() && sortedScores[at].second > score.second) ++at;
        sortedScores.InsertAt(at, score);
    }
    // Starting from the maximum makes this check two things at once: that the order is descending
    // and that the top score is within mMaximumELOScore. Game scores pass through here too, so
    // they are held to the same limit.
    std::uint32_t value = mMaximumELOScore;
    for (std::uint32_t ii = 0; ii < sortedScores.Size(); ++ii) {
        KQASSERT_TEXT(value >= sortedScores[ii].second, "value >= sortedScores[ii].second");
        value = sortedScores[ii].second;
    }
}

void ELO::ComputePredictedPlacings(const KQArray<ELOScore>& eloScores) {
    KQASSERT_TEXT(mRankRanges.Size() != 0, "!mRankRanges.IsEmpty()");
    // Starting a new prediction drops the previous game's results, which ComputeActualPlacings
    // requires to be empty.
    Clear();
    KQArray<ELOScore> sorted;
    SortScores(eloScores, sorted);
    std::int32_t place = 1;
    std::uint32_t first = 0;
    // Rank never rises as the rating falls, so players of one rank are neighbours in the sorted
    // list and one pass finds each run. For ranks 3, 2, 2, 1 the places are 1, then 2 + 2 / 2 = 3
    // for both middle players, then 4.
    while (first < sorted.Size()) {
        const std::uint32_t rank = GetRank(sorted[first].second);
        std::uint32_t end = first + 1;
        while (end < sorted.Size() && GetRank(sorted[end].second) == rank) ++end;
        const std::int32_t count = static_cast<std::int32_t>(end - first);
        for (std::uint32_t ii = first; ii < end; ++ii) {
            ELOPlacing placing;
            placing.first = place + count / 2;
            placing.second = sorted[ii];
            mPredictedPlacings.Add(placing);
        }
        place += count;
        first = end;
    }
    KQChannelWrite(0, [&](KQDebugger& out) {
        out << "Predicted placings:\n";
        for (std::uint32_t ii = 0; ii < mPredictedPlacings.Size(); ++ii) {
            const ELOPlacing& placing = mPredictedPlacings[ii];
            out << "\tPlayer: " << std::uint64_t{placing.second.first.qwUserID} << " Place:" << placing.first
                << " ELO:" << placing.second.second << "(Rank:" << GetRank(placing.second.second) << ")\n";
        }
    });
}

// Must follow ComputePredictedPlacings for the same players, once per prediction. The assertions
// compare only the number of players; a differing player shows up later, in FindActualPlace.
void ELO::ComputeActualPlacings(const KQArray<ELOScore>& gameScores) {
    KQASSERT_TEXT(mRankRanges.Size() != 0, "!mRankRanges.IsEmpty()");
    KQASSERT_TEXT(mPredictedPlacings.Size() != 0, "!mPredictedPlacings.IsEmpty()");
    KQASSERT_TEXT(mActualPlacings.Size() == 0, "mActualPlacings.IsEmpty()");
    KQASSERT_TEXT(mPredictedPlacings.Size() == gameScores.Size(), "mPredictedPlacings.Size() == scores.Size()");
    KQASSERT_TEXT(mELOAdjustments.Size() == 0, "mELOAdjustments.IsEmpty()");
    KQArray<ELOScore> sorted;
    SortScores(gameScores, sorted);
    std::int32_t place = 1;
    std::uint32_t first = 0;
    // Unlike the prediction, a run here needs equal scores, not equal ranks. Scores 90, 70, 70, 40
    // give places 1, 2, 2, 4, because the next place advances by the size of the tie.
    while (first < sorted.Size()) {
        std::uint32_t end = first + 1;
        while (end < sorted.Size() && sorted[end].second == sorted[first].second) ++end;
        for (std::uint32_t ii = first; ii < end; ++ii) {
            ELOPlacing placing;
            placing.first = place;
            placing.second = sorted[ii];
            mActualPlacings.Add(placing);
        }
        place += static_cast<std::int32_t>(end - first);
        first = end;
    }
    KQChannelWrite(0, [&](KQDebugger& out) {
        out << "Actual placings:\n";
        for (std::uint32_t ii = 0; ii < mActualPlacings.Size(); ++ii) {
            const ELOPlacing& placing = mActualPlacings[ii];
            out << "\tPlayer: " << std::uint64_t{placing.second.first.qwUserID} << " Place:" << placing.first
                << " Game Score:" << placing.second.second << "\n";
        }
    });
    ComputeELOAdjustments();
    KQASSERT_TEXT(mActualPlacings.Size() == gameScores.Size(), "mActualPlacings.Size() == scores.Size()");
    KQASSERT_TEXT(mELOAdjustments.Size() == gameScores.Size(), "mELOAdjustments.Size() == scores.Size()");
}

std::int32_t ELO::FindActualPlace(const plat::XUID& user) const {
    for (std::uint32_t ii = 0; ii < mActualPlacings.Size(); ++ii) {
        if (SameUser(mActualPlacings.Get(ii).second.first, user)) return mActualPlacings.Get(ii).first;
    }
    // The -1 is not a place: ComputeELOAdjustments tests for it and leaves such a player's rating
    // unchanged.
    KQASSERT(false);
    return -1;
}

void ELO::ComputeELOAdjustments() {
    KQASSERT_TEXT(mPredictedPlacings.Size() != 0, "! mPredictedPlacings.IsEmpty()");
    KQASSERT_TEXT(mActualPlacings.Size() != 0, "! mActualPlacings.IsEmpty()");
    KQASSERT(mPredictedPlacings.Size() == mActualPlacings.Size());
    KQASSERT_TEXT(mELOAdjustments.Size() == 0, "mELOAdjustments.IsEmpty()");
    if (mPredictedPlacings.Size() == 0) return;
    // Predicted placings keep the descending rating order, so entry 0 holds the highest rating in
    // the game. It scales every player's adjustment.
    const std::uint32_t topScore = mPredictedPlacings[0].second.second;
    for (std::uint32_t ii = 0; ii < mPredictedPlacings.Size(); ++ii) {
        const ELOPlacing& predicted = mPredictedPlacings[ii];
        const std::int32_t p = predicted.first;
        const std::uint32_t eloScore = predicted.second.second;
        const std::int32_t a = FindActualPlace(predicted.second.first);
        std::int32_t eloAdjustment = 0;
        // A player without an actual place is not moved.
        if (a > 0) {
            // Each place gained or lost is worth a tenth of the top rating. With a top rating of
            // 2000, a player predicted 3rd who finishes 1st gets 2 * 0.1 * 2000 = 400, and the
            // reverse gives -400. The cast drops the fraction towards zero.
            const float product = static_cast<float>(p - a) * 0.1f * static_cast<float>(topScore);
            eloAdjustment = static_cast<std::int32_t>(product);
        }
        // Keep the score within kMinimumELOScore ... mMaximumELOScore.
        std::int64_t low = 0;
        // Only the bound in the direction of the change is computed; the other stays 0. A rating
        // of 300 with an adjustment of -400 has low = 1 - 300 = -299 and ends at 1. The
        // differences are signed 64-bit because unsigned ones would wrap. Holding low at or below
        // 0 and high at or above 0 keeps a rating already out of range from being moved against
        // its result.
        std::int64_t high = 0;
        if (eloAdjustment < 0) {
            low = static_cast<std::int64_t>(kMinimumELOScore) - static_cast<std::int64_t>(eloScore);
            if (low > 0) low = 0;
        } else {
            high = static_cast<std::int64_t>(mMaximumELOScore) - static_cast<std::int64_t>(eloScore);
            if (high < 0) high = 0;
        }
        if (eloAdjustment < low) eloAdjustment = static_cast<std::int32_t>(low);
        if (eloAdjustment > high) eloAdjustment = static_cast<std::int32_t>(high);
        const std::int64_t adjusted = static_cast<std::int64_t>(eloScore) + eloAdjustment;
        // A rating that was out of range beforehand is exempt, since the limits above do not pull
        // it back in.
        KQASSERT_TEXT(adjusted >= kMinimumELOScore || eloScore < kMinimumELOScore, "(eloScore+eloAdjustment) >= kMinimumELOScore");
        KQASSERT_TEXT(adjusted <= mMaximumELOScore || eloScore > mMaximumELOScore, "(eloScore+eloAdjustment) <= mMaximumELOScore");
        ELOAdjustment adjustment;
        adjustment.first = predicted.second.first;
        adjustment.second = eloAdjustment;
        mELOAdjustments.Add(adjustment);
        KQChannelLine(0, "Player ", std::uint64_t{predicted.second.first.qwUserID}, " = (", p, "-", a, ") * 10% * ", topScore, " = ",
                      eloAdjustment);
    }
}

const KQArray<ELOAdjustment>& ELO::GetELOAdjustments() const {
    KQASSERT_TEXT(mELOAdjustments.Size() != 0, "!mELOAdjustments.IsEmpty()");
    return mELOAdjustments;
}
