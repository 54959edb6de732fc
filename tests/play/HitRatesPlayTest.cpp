// The hit rates of m01's two sides in the running game, on the quiet copy whose squad and the
// militia's reserve face each other across the yard's open south side (sp_test_reserve_fight):
// over seeds 1 to 5 each side's rounds strike the other side's soldiers at the rate the AI's
// accuracy rule gives for its fire at that range: the reserve's suppressive full-automatic
// fire as the enemy's, the squad's as the player's own soldiers'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "sp_test_reserve_fight";
// Thirty seconds: the reserve comes back at the first update, the sides see each other within
// two seconds and fight until the reserve is down (it comes back and fights again).
constexpr int kFrames = 30 * 60;

struct Side {
    int rounds = 0;
    int hits = 0;  // rounds that struck a soldier of the other side
    std::vector<float> ranges;
    float Rate() const { return rounds > 0 ? static_cast<float>(hits) / static_cast<float>(rounds) : 0.0f; }
    float MedianRange() {
        if (ranges.empty()) return 0.0f;
        std::sort(ranges.begin(), ranges.end());
        return ranges[ranges.size() / 2];
    }
};

struct Soldier {
    bool reserve = false;
    bool squad = false;
    bool down = false;
    float x = 0.0f, y = 0.0f;
};

// The reserve's soldiers are the generated ones; the squad is the player and his two mates.
void Classify(const std::string& name, Soldier& soldier) {
    soldier.reserve = name.rfind("_Generated Human", 0) == 0;
    soldier.squad = name == "_Ora Vane" || name == "_Bram Holt" || name == "_Tova Irre";
}

// Counts one run's rounds and hits by side; the range of a round is the distance from its muzzle
// to the nearest standing soldier of the other side, from the once-a-second lines.
void Count(const PlayRun& run, Side& reserve, Side& squad) {
    std::map<std::uint32_t, Soldier> soldiers;
    for (const Json& line : run.Lines()) {
        if (line.contains("obj")) {
            if (line["obj"] != "human") continue;
            Soldier& s = soldiers[line["id"].get<std::uint32_t>()];
            Classify(line["name"].get<std::string>(), s);
            s.x = line["pos"][0].get<float>();
            s.y = line["pos"][1].get<float>();
            s.down = line["dead"].get<bool>() || line["health"].get<int>() >= 2;
            continue;
        }
        if (!line.contains("msg")) continue;
        const std::string msg = line["msg"].get<std::string>();
        if (msg != "kMsgID_Gunshot" && msg != "kMsgID_GunshotHitController") continue;
        const auto shooter = soldiers.find(line["p"][0].get<std::uint32_t>());
        if (shooter == soldiers.end() || (!shooter->second.reserve && !shooter->second.squad)) continue;
        const bool fromReserve = shooter->second.reserve;
        Side& side = fromReserve ? reserve : squad;
        if (msg == "kMsgID_GunshotHitController") {
            const auto target = soldiers.find(line["p"][3].get<std::uint32_t>());
            if (target != soldiers.end() && (fromReserve ? target->second.squad : target->second.reserve)) ++side.hits;
            continue;
        }
        ++side.rounds;
        const float mx = line["p"][2][0].get<float>(), my = line["p"][2][1].get<float>();
        float nearest = 1e9f;
        for (const auto& [id, s] : soldiers)
            if (!s.down && (fromReserve ? s.squad : s.reserve)) nearest = std::min(nearest, std::hypot(s.x - mx, s.y - my));
        if (nearest < 1e8f) side.ranges.push_back(nearest);
    }
}

TEST(PlayHitRates, TheReserveAndTheSquadHitAtTheRatesOfTheAccuracyRule) {
    Side reserve, squad;
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        PlayRun run(std::string("hit-rates-") + seed);
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        ASSERT_EQ(run.Play(kMission, kFrames, "", {"--seed", seed}), 0) << run.Program().StandardError();
        Side r, s;
        Count(run, r, s);
        std::printf("seed %s: reserve %d of %d rounds, squad %d of %d\n", seed, r.hits, r.rounds, s.hits, s.rounds);
        // Premise: both sides fight in every seed.
        EXPECT_GT(r.rounds, 0) << "seed " << seed;
        EXPECT_GT(s.rounds, 0) << "seed " << seed;
        reserve.rounds += r.rounds;
        reserve.hits += r.hits;
        reserve.ranges.insert(reserve.ranges.end(), r.ranges.begin(), r.ranges.end());
        squad.rounds += s.rounds;
        squad.hits += s.hits;
        squad.ranges.insert(squad.ranges.end(), s.ranges.begin(), s.ranges.end());
    }
    // Premise: like ranges, short of the guns' medium range (the range accuracy 0.95 within 5 m,
    // falling to 0.8 at 15 m).
    const float reserveRange = reserve.MedianRange(), squadRange = squad.MedianRange();
    std::printf("reserve: %d of %d rounds (%.3f) at %.1f m; squad: %d of %d (%.3f) at %.1f m\n", reserve.hits,
                reserve.rounds, reserve.Rate(), reserveRange, squad.hits, squad.rounds, squad.Rate(), squadRange);
    EXPECT_GT(reserveRange, 5.0f);
    EXPECT_LT(reserveRange, 16.0f);
    EXPECT_LT(std::fabs(reserveRange - squadRange), 4.0f);
    ASSERT_GE(reserve.rounds, 30) << "enough of the reserve's rounds to tell a rate";
    ASSERT_GE(squad.rounds, 30);

    // The rule at those ranges, for full-automatic fire (0.2): the enemy's rounds (difficulty
    // 0.8, suppressed down to 0.6) about 0.06 to 0.14 a round, the squad's (2.5) about 0.4;
    // stance and motion move either by a half to twice that. Rounds the AI meant to miss may
    // still strike a soldier beside the one aimed at.
    EXPECT_GT(reserve.hits, 0) << "the reserve's rounds strike";
    EXPECT_GT(reserve.Rate(), 0.02f);
    EXPECT_LT(reserve.Rate(), 0.3f);
    EXPECT_GT(squad.Rate(), 0.2f);
    EXPECT_LT(squad.Rate(), 0.9f);
    EXPECT_GT(squad.Rate(), reserve.Rate()) << "the player's soldiers shoot the better";
}

}  // namespace
