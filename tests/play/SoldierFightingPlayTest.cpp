// The soldiers' fighting on m01: the yard's sentries and the player's squad, about 10 m apart,
// see each other within the first seconds. The debugging tool hears the sentries' threat
// status naming squad soldiers, the stacks pushing aimed or suppressive fire (or a militia run
// for cover firing on the move), the shots of both sides carrying the AI's mode and target,
// and the suppression of soldiers fired at; the rounds the AI meant to hit strike and hurt.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;
using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kRadio = "Radio";
constexpr const char* kSquad[] = {kPlayer, "_Bram Holt", "_Tova Irre"};
constexpr std::uint32_t kThreatStatus = 14;
constexpr std::uint32_t kStackChange = 1;
constexpr std::uint32_t kSuppression = 8;
constexpr std::uint32_t kStatus = 2;
constexpr std::uint32_t kShooterEvent = 6;
constexpr std::int32_t kPushFront = 1;
constexpr std::int32_t kEngageThreat = 3;
constexpr std::int32_t kSuppress = 4;
constexpr std::int32_t kRunForCover = 5;

// Plays the backs-turned copy of m01 for 1080 frames with the tool listening: every record it
// heard; the trace read.
std::vector<Bytes> PlayListening(PlayRun& run, const std::string& seed) {
    std::vector<Bytes> records;
    tavrin::test::PlayListening(run, {"--frames", "1080", "--seed", seed, "-mission", kBacksTurnedMission}, [&](const std::string& line) {
        if (line.rfind("XKVV!", 0) == 0) records.push_back(Record::Unescape(line));
        return false;
    });
    run.ReadTrace();
    return records;
}

// The militia soldiers who fell within 1.5 s of the squad's first round (the longest reaction
// of an alert soldier, 0.75 s, and the time to raise his rifle and turn).
std::set<std::uint32_t> MilitiaFallenBeforeTheyCouldReact(PlayRun& run, const std::set<std::uint32_t>& squad,
                                                          const std::set<std::uint32_t>& militia) {
    int firstSquadShot = -1;
    for (const Json& shot : run.Messages("kMsgID_Gunshot"))
        if (squad.count(shot["p"][0].get<std::uint32_t>())) {
            firstSquadShot = shot["f"].get<int>();
            break;
        }
    std::set<std::uint32_t> fallen;
    if (firstSquadShot < 0) return fallen;
    for (const Json& killed : run.Messages("kMsgID_HumanKilled")) {
        const std::uint32_t who = killed["p"][0].get<std::uint32_t>();
        if (militia.count(who) && killed["f"].get<int>() >= firstSquadShot && killed["f"].get<int>() <= firstSquadShot + 90)
            fallen.insert(who);
    }
    return fallen;
}

// One seed's fight.
void SeeEachOtherAndExchangeFire(const std::string& seed) {
    PlayRun run("soldier-fighting-" + seed);
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::vector<Bytes> records = PlayListening(run, seed);
    ASSERT_TRUE(run.TraceIsValid());

    const std::uint32_t sentry = run.ObjectID(kSentry);
    const std::uint32_t radio = run.ObjectID(kRadio);
    std::set<std::uint32_t> squad;
    for (const char* name : kSquad) squad.insert(run.ObjectID(name));
    ASSERT_NE(sentry, 0xFFFFFFFFu);
    ASSERT_EQ(squad.size(), 3u);
    const std::set<std::uint32_t> militia{sentry, radio};

    // The sentry's threat status names a soldier of the squad among his threats.
    bool sentrySeesSquad = false, squadSeesMilitia = false;
    for (const Bytes& r : records) {
        if (Record::U32(r, 4) != kThreatStatus) continue;
        ASSERT_EQ(r.size(), 64u);
        const std::uint32_t who = Record::U32(r, 8);
        for (std::size_t i = 0; i < 6; ++i) {
            const std::uint32_t threat = Record::U32(r, 12 + 4 * i);
            if (who == sentry && squad.count(threat)) sentrySeesSquad = true;
            if (squad.count(who) && militia.count(threat)) squadSeesMilitia = true;
        }
    }
    EXPECT_TRUE(sentrySeesSquad);
    EXPECT_TRUE(squadSeesMilitia);

    // Stacks push aimed or suppressive fire, or (the militia's) a run for cover that fires on
    // the move.
    std::set<std::uint32_t> militiaFiring;
    bool squadFires = false;
    for (const Bytes& r : records) {
        if (Record::U32(r, 4) != kStackChange || Record::S32(r, 16) != kPushFront) continue;
        const std::int32_t type = Record::S32(r, 20);
        const std::uint32_t owner = Record::U32(r, 8);
        if (militia.count(owner) && (type == kEngageThreat || type == kSuppress || type == kRunForCover))
            militiaFiring.insert(owner);
        squadFires = squadFires || (squad.count(owner) && (type == kEngageThreat || type == kSuppress));
    }
    EXPECT_TRUE(squadFires);

    // The shots carry the AI's mode (aimed 2, suppressive 3, on the move 4) and its target: the
    // squad's aimed or suppressive, the militia's any of the three.
    std::set<std::uint32_t> militiaShooters;
    bool squadShot = false;
    for (const Bytes& r : records) {
        if (Record::U32(r, 4) != kStatus || r.size() != 77u || Record::U32(r, 12) != kShooterEvent) continue;
        const std::uint32_t shooter = Record::U32(r, 8);
        const std::int32_t mode = Record::S32(r, 52);
        const std::uint32_t target = Record::U32(r, 56);
        if (militia.count(shooter) && squad.count(target) && mode >= 2 && mode <= 4) militiaShooters.insert(shooter);
        if (squad.count(shooter) && militia.count(target) && (mode == 2 || mode == 3)) squadShot = true;
    }
    EXPECT_TRUE(squadShot);

    // Every militia soldier fires back unless the squad's first rounds drop him before his
    // reaction (0.25 to 0.75 s at his alert level, then the rifle raised): walking their path
    // away from the squad at night, the sentries may not have it in sight when the shooting
    // starts. At least one of them lives to fire.
    const std::set<std::uint32_t> fellFirst = MilitiaFallenBeforeTheyCouldReact(run, squad, militia);
    for (const std::uint32_t soldier : militia) {
        if (fellFirst.count(soldier)) continue;
        EXPECT_TRUE(militiaFiring.count(soldier)) << "militia soldier " << soldier << " pushed no firing behaviour";
        EXPECT_TRUE(militiaShooters.count(soldier)) << "militia soldier " << soldier << " never fired at the squad";
    }
    EXPECT_LT(fellFirst.size(), militia.size()) << "a militia soldier lives to fire back";

    // Someone fired at shows a suppression level.
    std::size_t suppressed = 0;
    for (const Bytes& r : records)
        if (Record::U32(r, 4) == kSuppression && Record::S32(r, 16) > 0) ++suppressed;
    EXPECT_GT(suppressed, 0u);

    // A round the AI meant to hit strikes the soldier it was aimed at and hurts him in that
    // frame. (The squad's aim is far the better: the sentries mostly fall before they hit.)
    // (The reserve comes back into the fight later: any soldier struck counts.)
    const std::vector<Json> shots = run.Messages("kMsgID_Gunshot");
    std::set<std::uint32_t> soldiers;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "human") soldiers.insert(line["id"].get<std::uint32_t>());
    std::size_t meant = 0, struck = 0;
    for (const Json& shot : shots) {
        if (!shot["p"][5].get<bool>()) continue;
        ++meant;
        const std::uint32_t shooter = shot["p"][0].get<std::uint32_t>();
        for (const Json& hit : run.Messages("kMsgID_GunshotHitController"))
            if (hit["f"] == shot["f"] && hit["p"][0].get<std::uint32_t>() == shooter && soldiers.count(hit["p"][3].get<std::uint32_t>())) {
                ++struck;
                break;
            }
    }
    EXPECT_GT(meant, 0u);
    EXPECT_GE(struck * 2, meant) << "most rounds meant to hit strike a soldier";
    std::set<std::uint32_t> hurtMilitia;
    for (const Json& damaged : run.Messages("kMsgID_HumanDamaged"))
        if (damaged["f"].get<int>() > 10 && militia.count(damaged["p"][0].get<std::uint32_t>())) hurtMilitia.insert(damaged["p"][0].get<std::uint32_t>());
    EXPECT_FALSE(hurtMilitia.empty()) << "the squad's rounds hurt the militia";
}

// The squad stands with the gate team behind its right shoulder (no pump guard beside it): the
// sentries mostly see it and open fire before it has turned, so that both sides fire whoever
// falls first. Who hits whom is the fight's: seeds 1 to 5, each of which must show it all.
TEST(PlaySoldierFighting, TheSentriesAndTheSquadSeeEachOtherAndExchangeFire) {
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        SeeEachOtherAndExchangeFire(seed);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
