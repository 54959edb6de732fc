// The rating arithmetic: rank ranges from the rank file, predicted and actual placings, the
// adjustments and their clamps, and the log lines of a game.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "online/stats/ELO.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

// A failed load is recorded with EXPECT_TRUE, which lets the function go on and return its ELO;
// the ASSERT forms need a function that returns void. A test using this helper therefore continues
// with whatever ranges were read.
ELO WithRanges(const std::string& xml) {
    ELO elo;
    std::istringstream in(xml);
    EXPECT_TRUE(elo.LoadRankRanges(in));
    return elo;
}

// The minimums stand out of order on purpose, as loading sorts them. With these ranges a score of
// 500 has rank 1, 1500 has rank 2 and 2500 has rank 3.
const char* kThreeRanges =
    "<ELORankings><ranks><range minimum = \"1000\"/><range minimum = \"0\"/><range minimum = \"2000\"/></ranks>"
    "</ELORankings>";

// Each player's ID is 100 plus the index of the value, with no flag bits set. Two lists built here
// therefore describe the same players position by position, which is how a test pairs a rating
// with a game score: the second value of both belongs to user 101.
KQArray<ELOScore> Scores(const std::vector<std::uint32_t>& values) {
    KQArray<ELOScore> scores;
    for (std::size_t ii = 0; ii < values.size(); ++ii) {
        ELOScore score;
        score.first = plat::XUID{100 + ii, 0};
        score.second = values[ii];
        scores.Add(score);
    }
    return scores;
}

// Keeps the order of the placings, so the expected lists follow the sorted scores and not the
// order in which players were passed in.
std::vector<std::int32_t> Places(const KQArray<ELOPlacing>& placings) {
    std::vector<std::int32_t> places;
    for (std::uint32_t ii = 0; ii < placings.Size(); ++ii) places.push_back(placings.Get(ii).first);
    return places;
}

TEST(ELO, RanksCountTheRangeMinimumsBelowTheScoreInAnyFileOrder) {
    for (const char* order : {"0 1000 2000", "2000 0 1000", "1000 2000 0"}) {
        std::istringstream values(order);
        std::string xml = "<ELORankings><ranks>";
        for (std::string v; values >> v;) xml += "<range minimum = \"" + v + "\"/>";
        xml += "</ranks></ELORankings>";
        const ELO elo = WithRanges(xml);
        SCOPED_TRACE(order);
        ASSERT_EQ(elo.GetRankRanges().Size(), 3u);
        EXPECT_EQ(elo.GetRankRanges().Get(0), 0u);
        EXPECT_EQ(elo.GetRankRanges().Get(2), 2000u);
        // The comparison is strict: 1000 equals the second minimum and stays at rank 1, while 1001
        // is above two minimums and has rank 2. For the same reason a score of 0 has rank 0 even
        // though a range starts at 0.
        const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {1, 1}, {1000, 1}, {1001, 2}, {2001, 3}};
        for (const auto& [score, rank] : cases) EXPECT_EQ(elo.GetRank(score), rank) << score;
    }
}

TEST(ELO, SeveralRanksElementsMergeAndTheLaterMaximumWins) {
    const ELO elo = WithRanges(
        "<ELORankings><ranks maximum = \"9000\"><range minimum = \"500\"/><range minimum = \"100\"/></ranks>"
        "<other><range minimum = \"7\"/></other>"
        "<ranks maximum = \" 8000x\"><range minimum = \"300\"/><range minimum = \"100\"/></ranks></ELORankings>");
    // The value is read as a number with its leading space skipped and the trailing x ignored, and
    // it replaces the 9000 of the earlier element.
    EXPECT_EQ(elo.GetMaximumELOScore(), 8000u);
    ASSERT_EQ(elo.GetRankRanges().Size(), 4u);
    // The minimum of 7 is absent because its parent is not a ranks element. The repeated 100 is
    // kept twice, so a score above it climbs two ranks at once.
    const std::uint32_t expected[] = {100, 100, 300, 500};
    for (std::uint32_t ii = 0; ii < 4; ++ii) EXPECT_EQ(elo.GetRankRanges().Get(ii), expected[ii]);
}

TEST(ELO, ARankFileThatDoesNotReadLeavesNoRangesAndRankZero) {
    tavrin::test::AssertRecorder asserts;
    for (const char* text : {"<ELORankings><ranks>", "<Rankings><ranks><range minimum = \"5\"/></ranks></Rankings>", ""}) {
        ELO elo;
        std::istringstream in(text);
        EXPECT_FALSE(elo.LoadRankRanges(in)) << text;
        EXPECT_FALSE(elo.HasRankRanges());
        EXPECT_EQ(elo.GetMaximumELOScore(), ELO::kDefaultMaximumELOScore);
        EXPECT_EQ(elo.GetRank(1234), 0u);
    }
    // A range without its minimum is skipped.
    const ELO elo = WithRanges("<ELORankings><ranks><range/><range minimum = \"4\"/></ranks></ELORankings>");
    EXPECT_EQ(elo.GetRankRanges().Size(), 1u);
    EXPECT_TRUE(asserts.Fired("minimumPresent"));
}

TEST(ELO, TheGamesRankFileGivesRankThreeTo550000) {
    std::ifstream in(tavrin::test::SourceDir() + "/data/elorankings.xml");
    ASSERT_TRUE(in);
    ELO elo;
    ASSERT_TRUE(elo.LoadRankRanges(in));
    EXPECT_EQ(elo.GetRankRanges().Size(), 6u);
    EXPECT_EQ(elo.GetMaximumELOScore(), 5000000u);
    // Together with the next check this places exactly one minimum from 500000 up to, but not
    // including, 550000.
    EXPECT_EQ(elo.GetRank(550000), 3u);
    EXPECT_EQ(elo.GetRank(500000), 2u);
}

TEST(ELO, SortingIsByDescendingScoreWithTheLaterOfEqualScoresFirst) {
    ELO elo;
    KQArray<ELOScore> sorted;
    elo.SortScores(Scores({5, 9, 5, 1}), sorted);
    ASSERT_EQ(sorted.Size(), 4u);
    // The values 5, 9, 5, 1 belong to users 100 to 103. The 9 of user 101 leads, then user 102
    // comes before user 100 although both have 5.
    const std::uint64_t users[] = {101, 102, 100, 103};
    for (std::uint32_t ii = 0; ii < 4; ++ii) EXPECT_EQ(std::uint64_t{sorted[ii].first.qwUserID}, users[ii]);
}

TEST(ELO, PlayersOfOneRankArePredictedAtTheMiddleOfTheirGroup) {
    // Ranks 3, 3, 2, 2, 2, 1 by descending rating.
    ELO elo = WithRanges(kThreeRanges);
    elo.ComputePredictedPlacings(Scores({2500, 2400, 1500, 1400, 1300, 500}));
    // A group's place is the players ahead of it, plus half its size rounded down, plus one. The
    // pair gets 0 + 1 + 1 = 2, the three get 2 + 1 + 1 = 4 and the last player gets 5 + 0 + 1 = 6.
    EXPECT_EQ(Places(elo.GetPredictedPlacings()), (std::vector<std::int32_t>{2, 2, 4, 4, 4, 6}));
    elo.ComputePredictedPlacings(Scores({2500, 1500, 1400}));
    EXPECT_EQ(Places(elo.GetPredictedPlacings()), (std::vector<std::int32_t>{1, 3, 3}));
}

TEST(ELO, TiedGameScoresShareTheBestPlace) {
    ELO elo = WithRanges(kThreeRanges);
    elo.ComputePredictedPlacings(Scores({1500, 1500, 1500}));
    elo.ComputeActualPlacings(Scores({50, 10, 50}));
    // Two players share first, so second place is left out and the next player is third.
    EXPECT_EQ(Places(elo.GetActualPlacings()), (std::vector<std::int32_t>{1, 1, 3}));
    EXPECT_EQ(elo.FindActualPlace(plat::XUID{101, 0}), 3);
    // The guest number tells players apart, the other flag bits do not.
    EXPECT_EQ(elo.FindActualPlace(plat::XUID{100, 0x10}), 1);
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(elo.FindActualPlace(plat::XUID{100, 1}), -1);
}

// Ratings and game scores are listed by player, but adjustments by descending rating. In "kept
// above one" the player rated 100 is second in the inputs and last in the adjustments.
struct AdjustmentCase {
    const char* what;
    std::vector<std::uint32_t> ratings;
    std::vector<std::uint32_t> gameScores;
    std::vector<std::int32_t> adjustments;  // in the order of the predicted placings
};

TEST(ELO, AdjustmentsAreTenPercentOfTheTopRatingPerPlaceAndKeepTheScoreInRange) {
    const char* ranges =
        "<ELORankings><ranks maximum = \"2000\"><range minimum = \"0\"/><range minimum = \"1000\"/>"
        "<range minimum = \"1400\"/></ranks></ELORankings>";
    const AdjustmentCase cases[] = {
        // Ranks 3, 2, 2: predicted 1, 3, 3. The top player finishes third, the others share first.
        {"gain and loss", {1500, 1200, 1100}, {10, 50, 50}, {-300, 300, 300}},
        // Predicted 2, 2, 3 (two of one rank); actual 1, 3, 2: 150 a place with T = 1500.
        {"half a place", {1500, 1450, 900}, {40, 20, 30}, {150, -150, 150}},
        // Five of rank 1 are predicted 4; the one at 100 finishes sixth and keeps 1 of -300.
        {"kept above one", {1500, 100, 900, 800, 700, 600}, {50, 1, 40, 30, 20, 10}, {0, 300, 150, 0, -150, -99}},
        // Predicted 2, 2: the top player at the maximum wins and gains nothing of 200.
        {"at the maximum", {2000, 1500}, {20, 10}, {0, 0}},
        {"alone", {1200}, {3}, {0}},
    };
    for (const AdjustmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        ELO elo = WithRanges(ranges);
        elo.ComputePredictedPlacings(Scores(c.ratings));
        // Must follow the predicted placings, since an adjustment is the predicted place minus the
        // actual one, times a tenth of the highest rating. In the first case that is (1 - 3) * 150
        // = -300 for the top player.
        elo.ComputeActualPlacings(Scores(c.gameScores));
        const KQArray<ELOAdjustment>& adjustments = elo.GetELOAdjustments();
        ASSERT_EQ(adjustments.Size(), c.adjustments.size());
        for (std::uint32_t ii = 0; ii < adjustments.Size(); ++ii) {
            EXPECT_EQ(adjustments.Get(ii).second, c.adjustments[ii]) << ii;
            // Both arrays must run in parallel, so that index ii means the same player in each.
            EXPECT_EQ(std::uint64_t{adjustments.Get(ii).first.qwUserID},
                      std::uint64_t{elo.GetPredictedPlacings().Get(ii).second.first.qwUserID});
        }
    }
}

TEST(ELO, AGameWritesItsPlacingsAndAdjustmentsToTheLog) {
    tavrin::test::ChannelCapture log(0);
    ELO elo = WithRanges(kThreeRanges);
    elo.ComputePredictedPlacings(Scores({1500, 1500}));
    // The adjustment line is expected in the log though GetELOAdjustments is not called here, so
    // this call is what completes the calculation.
    elo.ComputeActualPlacings(Scores({7, 7}));
    const std::string& text = log.Text();
    // User 101 is listed first because the later of equal scores sorts first, and a pair with
    // nobody ahead is predicted at place 2.
    EXPECT_NE(text.find("Predicted placings:\n\tPlayer: 101 Place:2 ELO:1500(Rank:2)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Actual placings:\n\tPlayer: 101 Place:1 Game Score:7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Player 101 = (2-1) * 10% * 1500 = 150\n"), std::string::npos) << text;
}

}  // namespace
