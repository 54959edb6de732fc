// The soldiers' fighting on m01: the yard's sentries and the player's squad, about 10 m apart,
// see each other within the first seconds. The debugging tool hears the sentries' threat
// status naming squad soldiers, their stacks pushing aimed or suppressive fire, the shots of
// both sides carrying the AI's mode and target, and the suppression of soldiers fired at; the
// rounds the AI meant to hit strike and hurt.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <set>
#include <sys/wait.h>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"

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

// Plays m01 for 600 frames with the tool listening: every record it heard; the trace read.
std::vector<Bytes> PlayListening(PlayRun& run, const std::string& seed) {
    std::vector<Bytes> records;
    tavrin::test::ProgramRun& program = run.Program();
    const pid_t pid = program.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                     run.TracePath().string(), "--frames", "600", "--seed", seed, "-mission", kMission});
    const int port = tavrin::test::RemoteConsolePort(program);
    bool ended = false;
    if (port > 0) {
        tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
        if (tavrin::test::ConnectTool(tool) == "200- Connected.") {
            // Every record until the program ends after its frames.
            const auto start = std::chrono::steady_clock::now();
            while (!ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(180)) {
                const std::string line = tool.ReadLine(100);
                if (line.rfind("XKVV!", 0) == 0) records.push_back(Record::Unescape(line));
                int status = 0;
                if (line.empty() && waitpid(pid, &status, WNOHANG) == pid) ended = true;
            }
        }
    }
    if (!ended) tavrin::test::ProgramRun::Wait(pid, 60);
    run.ReadTrace();
    return records;
}

// Every militia soldier fell within 1.5 s of the squad's first round (the longest reaction of
// an alert soldier, 0.75 s, and the time to raise his rifle and turn).
bool MilitiaFellBeforeTheyCouldReact(PlayRun& run, const std::set<std::uint32_t>& squad,
                                     const std::set<std::uint32_t>& militia) {
    int firstSquadShot = -1;
    for (const Json& shot : run.Messages("kMsgID_Gunshot"))
        if (squad.count(shot["p"][0].get<std::uint32_t>())) {
            firstSquadShot = shot["f"].get<int>();
            break;
        }
    if (firstSquadShot < 0) return false;
    std::set<std::uint32_t> fallen;
    for (const Json& killed : run.Messages("kMsgID_HumanKilled")) {
        const std::uint32_t who = killed["p"][0].get<std::uint32_t>();
        if (militia.count(who) && killed["f"].get<int>() <= firstSquadShot + 90) fallen.insert(who);
    }
    return fallen.size() == militia.size();
}

TEST(PlaySoldierFighting, TheSentriesAndTheSquadSeeEachOtherAndExchangeFire) {
    PlayRun run("soldier-fighting");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::vector<Bytes> records = PlayListening(run, "24301");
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

    // Stacks push aimed or suppressive fire: the militia's and the squad's.
    bool militiaFires = false, squadFires = false;
    for (const Bytes& r : records) {
        if (Record::U32(r, 4) != kStackChange || Record::S32(r, 16) != kPushFront) continue;
        const std::int32_t type = Record::S32(r, 20);
        if (type != kEngageThreat && type != kSuppress) continue;
        const std::uint32_t owner = Record::U32(r, 8);
        militiaFires = militiaFires || militia.count(owner);
        squadFires = squadFires || squad.count(owner);
    }
    // The militia fire back unless the squad's first rounds drop them before their reaction
    // (0.25 to 0.75 s at their alert level, then the rifle raised): walking their path away
    // from the squad at night, the sentries may not have it in sight when the shooting starts.
    const bool militiaFellFirst = MilitiaFellBeforeTheyCouldReact(run, squad, militia);
    EXPECT_TRUE(militiaFires || militiaFellFirst);
    EXPECT_TRUE(squadFires);

    // The shots of both sides carry the AI's mode (aimed 2 or suppressive 3) and its target.
    bool militiaShot = false, squadShot = false;
    for (const Bytes& r : records) {
        if (Record::U32(r, 4) != kStatus || r.size() != 77u || Record::U32(r, 12) != kShooterEvent) continue;
        const std::uint32_t shooter = Record::U32(r, 8);
        const std::int32_t mode = Record::S32(r, 52);
        const std::uint32_t target = Record::U32(r, 56);
        if (mode != 2 && mode != 3) continue;
        if (militia.count(shooter) && squad.count(target)) militiaShot = true;
        if (squad.count(shooter) && militia.count(target)) squadShot = true;
    }
    EXPECT_TRUE(militiaShot || militiaFellFirst);
    EXPECT_TRUE(squadShot);

    // Someone fired at shows a suppression level.
    std::size_t suppressed = 0;
    for (const Bytes& r : records)
        if (Record::U32(r, 4) == kSuppression && Record::S32(r, 16) > 0) ++suppressed;
    EXPECT_GT(suppressed, 0u);

    // A round the AI meant to hit strikes the soldier it was aimed at and hurts him in that
    // frame. (The squad's aim is far the better: the sentries mostly fall before they hit.)
    const std::vector<Json> shots = run.Messages("kMsgID_Gunshot");
    std::size_t meant = 0, struck = 0;
    for (const Json& shot : shots) {
        if (!shot["p"][5].get<bool>()) continue;
        ++meant;
        const std::uint32_t shooter = shot["p"][0].get<std::uint32_t>();
        for (const Json& hit : run.Messages("kMsgID_GunshotHitController"))
            if (hit["f"] == shot["f"] && hit["p"][0].get<std::uint32_t>() == shooter && (militia.count(hit["p"][3].get<std::uint32_t>()) || squad.count(hit["p"][3].get<std::uint32_t>()))) {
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

}  // namespace
