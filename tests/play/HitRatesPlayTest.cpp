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
#include <utility>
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
    int meant = 0;        // rounds the AI rolled as hits
    int hits = 0;         // rounds that struck a soldier of the other side
    int meantStruck = 0;  // of those rolled as hits
    std::vector<float> ranges;
    static float Rate(int part, int whole) { return whole > 0 ? static_cast<float>(part) / static_cast<float>(whole) : 0.0f; }
    float MedianRange() {
        if (ranges.empty()) return 0.0f;
        std::sort(ranges.begin(), ranges.end());
        return ranges[ranges.size() / 2];
    }
    void Add(const Side& o) {
        rounds += o.rounds;
        meant += o.meant;
        hits += o.hits;
        meantStruck += o.meantStruck;
        ranges.insert(ranges.end(), o.ranges.begin(), o.ranges.end());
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

// Counts one run's rounds and hits by side. A round is a kMsgID_Gunshot (its last payload: the
// AI rolled it as a hit); it struck when a kMsgID_GunshotHitController of the same shooter in
// that frame names a soldier of the other side (the hit may be written before the shot). The
// range of a round is the distance from its muzzle to the nearest standing soldier of the other
// side, from the once-a-second lines.
void Count(const PlayRun& run, Side& reserve, Side& squad) {
    std::map<std::uint32_t, Soldier> soldiers;
    std::map<std::pair<int, std::uint32_t>, bool> meantAt, struckAt;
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
        const std::uint32_t id = line["p"][0].get<std::uint32_t>();
        const auto shooter = soldiers.find(id);
        if (shooter == soldiers.end() || (!shooter->second.reserve && !shooter->second.squad)) continue;
        const bool fromReserve = shooter->second.reserve;
        const std::pair<int, std::uint32_t> key{line["f"].get<int>(), id};
        if (msg == "kMsgID_GunshotHitController") {
            const auto target = soldiers.find(line["p"][3].get<std::uint32_t>());
            if (target != soldiers.end() && (fromReserve ? target->second.squad : target->second.reserve)) struckAt[key] = true;
            continue;
        }
        meantAt[key] = line["p"][5].get<bool>();
        const float mx = line["p"][2][0].get<float>(), my = line["p"][2][1].get<float>();
        float nearest = 1e9f;
        for (const auto& [other, s] : soldiers)
            if (!s.down && (fromReserve ? s.squad : s.reserve)) nearest = std::min(nearest, std::hypot(s.x - mx, s.y - my));
        if (nearest < 1e8f) (fromReserve ? reserve : squad).ranges.push_back(nearest);
    }
    for (const auto& [key, meant] : meantAt) {
        Side& side = soldiers[key.second].reserve ? reserve : squad;
        const bool struck = struckAt.count(key) > 0;
        ++side.rounds;
        side.meant += meant;
        side.hits += struck;
        side.meantStruck += meant && struck;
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
        std::printf("seed %s: reserve %d of %d rounds (%d rolled as hits), squad %d of %d (%d)\n", seed, r.hits, r.rounds,
                    r.meant, s.hits, s.rounds, s.meant);
        // Premise: both sides fight in every seed.
        EXPECT_GT(r.rounds, 0) << "seed " << seed;
        EXPECT_GT(s.rounds, 0) << "seed " << seed;
        reserve.Add(r);
        squad.Add(s);
    }
    // Premise: like ranges, short of the guns' medium range (the range accuracy 0.95 within 5 m,
    // falling to 0.8 at 15 m).
    const float reserveRange = reserve.MedianRange(), squadRange = squad.MedianRange();
    const float reserveRolled = Side::Rate(reserve.meant, reserve.rounds), squadRolled = Side::Rate(squad.meant, squad.rounds);
    const float reserveStruck = Side::Rate(reserve.hits, reserve.rounds), squadStruck = Side::Rate(squad.hits, squad.rounds);
    std::printf("reserve: %d of %d rounds rolled as hits (%.3f), %d struck (%.3f), at %.1f m\n", reserve.meant, reserve.rounds,
                reserveRolled, reserve.hits, reserveStruck, reserveRange);
    std::printf("squad: %d of %d rounds rolled as hits (%.3f), %d struck (%.3f), at %.1f m\n", squad.meant, squad.rounds,
                squadRolled, squad.hits, squadStruck, squadRange);
    // Premise: like ranges, short of the guns' medium range (the range accuracy 0.95 within 5 m,
    // falling to 0.8 at 15 m).
    EXPECT_GT(reserveRange, 5.0f);
    EXPECT_LT(reserveRange, 16.0f);
    EXPECT_LT(std::fabs(reserveRange - squadRange), 4.0f);
    ASSERT_GE(reserve.rounds, 30) << "enough of the reserve's rounds to tell a rate";
    ASSERT_GE(squad.rounds, 30);

    // The rule at those ranges, for full-automatic fire (0.2): the enemy's rounds (difficulty
    // 0.8, suppressed down to 0.6) about 0.06 to 0.14 a round, the squad's (2.5) about 0.4;
    // stance and motion move either by a half to twice that.
    EXPECT_GT(reserveRolled, 0.02f);
    EXPECT_LT(reserveRolled, 0.3f);
    EXPECT_GT(squadRolled, 0.2f);
    EXPECT_LT(squadRolled, 0.9f);
    EXPECT_GT(squadRolled, reserveRolled) << "the player's soldiers shoot the better";
    // With open ground between, the rounds rolled as hits strike (m01's reserve, firing past the
    // hut's corner, put every one into the hut), and the rounds strike at about the rolled rate
    // (a round meant to miss may still strike a soldier beside the one aimed at).
    EXPECT_GE(reserve.meantStruck * 4, reserve.meant * 3) << "the reserve's rounds meant to hit strike";
    EXPECT_GE(squad.meantStruck * 4, squad.meant * 3) << "the squad's rounds meant to hit strike";
    EXPECT_GT(reserve.hits, 0) << "the reserve's rounds strike";
    EXPECT_GT(reserveStruck, 0.02f);
    EXPECT_LT(reserveStruck, 0.3f);
    EXPECT_GT(squadStruck, 0.2f);
    EXPECT_LT(squadStruck, 0.9f);
}

}  // namespace
