// m02's escort team ("Irre", "Dask") on its plan, on m02's quiet copy (no raiders): the
// formation change, the escort of the "Supply Truck" and the zone defence behind it are the
// team's script, and each member is given a formation place on the truck. The places lie 15 m
// (the step's arrival distance and 3 m) behind the truck's tail and to either side of it; the
// two keep to them while the truck drives its route and stand there once it stops at the
// lower gate.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <csignal>
#include <functional>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using Record = tavrin::test::DruvoCapture;

constexpr std::uint32_t kStackRecord = 1;
constexpr std::uint32_t kTextRecord = 5;
constexpr std::uint32_t kLocationRecord = 6;
constexpr std::int32_t kPushFront = 1;
constexpr std::int32_t kPushBack = 2;
constexpr std::int32_t kPop = 3;
constexpr std::int32_t kMoveInFormation = 2;
constexpr std::int32_t kHumanDestroyTarget = 6;
constexpr std::int32_t kTeamStateChange = 42;
constexpr std::int32_t kTeamDefendZone = 44;
constexpr std::int32_t kEscortVehicle = 45;

// What the debugging tool hears of a run under the remote console until a game time: the
// stack (type 1) and location (type 6) records and the text lines.
struct Heard {
    std::vector<std::vector<std::uint8_t>> stack, locations;
    std::vector<std::pair<float, std::string>> texts;
};

Heard Listen(PlayRun& run, const char* mission, float untilSeconds) {
    Heard heard;
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                           run.TracePath().string(), "-mission", mission});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    EXPECT_NE(tool, nullptr) << run.Program().StandardError();
    if (!tool) return heard;
    float lastTime = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    while (lastTime < untilSeconds && std::chrono::steady_clock::now() - start < std::chrono::seconds(90)) {
        const std::string line = tool->ReadLine(500);
        if (line.rfind("XKVV!", 0) != 0) continue;
        const std::vector<std::uint8_t> record = Record::Unescape(line);
        if (record.size() < 12) continue;
        lastTime = Record::Float(record, 0);
        const std::uint32_t type = Record::U32(record, 4);
        if (type == kTextRecord && record.size() > 12)
            heard.texts.emplace_back(lastTime, std::string(reinterpret_cast<const char*>(record.data() + 12),
                                                           strnlen(reinterpret_cast<const char*>(record.data() + 12), 127)));
        if (record.size() < 32) continue;
        if (type == kStackRecord) heard.stack.push_back(record);
        if (type == kLocationRecord) heard.locations.push_back(record);
    }
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    run.ReadTrace();
    return heard;
}

// The game time of the first text line that is exactly the text; -1 when none is.
float TimeOf(const Heard& heard, const std::string& text) {
    for (const auto& [t, line] : heard.texts)
        if (line == text) return t;
    return -1.0f;
}

// The game time of the first push of a formation behaviour on the soldier; -1 when none.
float FormationPushed(const Heard& heard, std::int32_t soldier) {
    for (const auto& r : heard.stack)
        if (Record::S32(r, 8) == soldier && Record::S32(r, 16) == kPushFront && Record::S32(r, 20) == kMoveInFormation)
            return Record::Float(r, 0);
    return -1.0f;
}

float X(const Json& line) { return line["pos"][0].get<float>(); }
float Y(const Json& line) { return line["pos"][1].get<float>(); }
float Apart(const Json& a, const Json& b) { return std::hypot(X(a) - X(b), Y(a) - Y(b)); }

TEST(PlayEscort, TheEscortTeamFormsUpOnTheSupplyTruckAndKeepsItsPlacesWhileItDrives) {
    PlayRun run("escort-vehicle");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // Until 22 s of the game: the truck is at the gate by about 15 s.
    // The quiet copy of m02: no raiders, so no fight halts the truck.
    const Heard heard = Listen(run, "sp_test_quiet_road", 22.0f);
    const auto& stack = heard.stack;
    const auto& locations = heard.locations;

    const std::int32_t irre = static_cast<std::int32_t>(run.ObjectID("Irre"));
    const std::int32_t dask = static_cast<std::int32_t>(run.ObjectID("Dask"));
    ASSERT_GT(irre, 0);
    ASSERT_GT(dask, 0);

    // The team's plan: a formation change, the escort and the zone defence, appended in order
    // to one script.
    std::int32_t owner = -1;
    std::vector<std::int32_t> plan;
    for (const auto& r : stack) {
        if (Record::S32(r, 16) != kPushBack) continue;
        const std::int32_t type = Record::S32(r, 20);
        if (type == kEscortVehicle) owner = Record::S32(r, 8);
    }
    ASSERT_GE(owner, 0) << "no escort appended to a script";
    for (const auto& r : stack)
        if (Record::S32(r, 8) == owner && Record::S32(r, 16) == kPushBack) plan.push_back(Record::S32(r, 20));
    ASSERT_GE(plan.size(), 3u);
    EXPECT_EQ(plan[0], kTeamStateChange);
    EXPECT_EQ(plan[1], kEscortVehicle);
    EXPECT_EQ(plan[2], kTeamDefendZone);

    // A formation behaviour pushed on each, its places (type-6 records) round the truck.
    // Each is told to keep formation on the truck whatever the run brings after.
    for (const std::int32_t member : {irre, dask}) EXPECT_GE(FormationPushed(heard, member), 0.0f);
    const std::vector<Json> truck = run.Object("Supply Truck");
    ASSERT_GE(truck.size(), 18u);
    for (const std::int32_t member : {irre, dask}) {
        SCOPED_TRACE(member == irre ? "Irre" : "Dask");
        EXPECT_GE(FormationPushed(heard, member), 0.0f);
        std::size_t places = 0;
        float last = 0.0f;
        for (const auto& r : locations) {
            if (Record::S32(r, 8) != member || Record::S32(r, 12) != kMoveInFormation) continue;
            ++places;
            // Against the truck's line of the nearest second. Where the way to his place is
            // not clear he is sent to a point of the truck's trail instead: never farther.
            const float t = Record::Float(r, 0);
            const Json* at = &truck.front();
            for (const Json& line : truck)
                if (std::fabs(line["t"].get<float>() - t) < std::fabs((*at)["t"].get<float>() - t)) at = &line;
            last = std::hypot(Record::Float(r, 20) - X(*at), Record::Float(r, 24) - Y(*at));
            EXPECT_LT(last, 28.0f) << "place at " << t << " s";
        }
        EXPECT_GE(places, 3u) << "the place moves with the truck";
        EXPECT_TRUE(last > 12.0f && last < 25.0f) << "the last place, by the stopped truck, is " << last << " m from it";
    }

    // Once a second: from 5 s on neither falls more than 28 m behind the truck (standing still
    // they were 34 m from it at the gate), and at the end they stand on either side of its line,
    // behind it.
    const std::vector<Json> irres = run.Object("Irre");
    const std::vector<Json> dasks = run.Object("Dask");
    ASSERT_GE(irres.size(), 18u);
    ASSERT_GE(dasks.size(), 18u);
    for (std::size_t i = 5; i < truck.size() && i < irres.size() && i < dasks.size(); ++i) {
        EXPECT_LT(Apart(irres[i], truck[i]), 28.0f) << irres[i].dump() << truck[i].dump();
        EXPECT_LT(Apart(dasks[i], truck[i]), 28.0f) << dasks[i].dump() << truck[i].dump();
    }
    const Json& stop = truck.back();
    EXPECT_LT(std::hypot(X(stop) - 26.0f, Y(stop) + 24.0f), 8.0f) << "the truck reached the gate: " << stop.dump();
    for (const Json* member : {&irres.back(), &dasks.back()}) {
        EXPECT_GT(Y(*member) - Y(stop), 12.0f) << "behind the truck (it drove south): " << member->dump();
        EXPECT_LT(Apart(*member, stop), 25.0f) << member->dump();
        EXPECT_FALSE((*member)["dead"].get<bool>());
    }
    EXPECT_LT((X(irres.back()) - X(stop)) * (X(dasks.back()) - X(stop)), 0.0f)
        << "one each side: " << irres.back().dump() << dasks.back().dump();
}

// The gate team of the team-steps copy of m01 (its squad hidden in the hut) on a plan of
// three steps: both play the upright grenade throw, held until the leader's has played out;
// the voice step holds the plan for 20 s; then each follows the player's soldier on his trail.
TEST(PlayEscort, TheGateTeamPlaysItsMotionWaitsOnItsVoiceThenFollowsThePlayer) {
    PlayRun run("team-steps");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = Listen(run, "sp_test_team_steps", 30.0f);
    // The voice step says once that its voice is not played; nothing asserts.
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
    const float playing = TimeOf(heard, "Gate: playing motion 5314_ua_thro_grn");
    const float done = TimeOf(heard, "Gate: done playing motion 5314_ua_thro_grn");
    ASSERT_GE(playing, 0.0f);
    // Held until the leader's throw has played out, not a run or two.
    EXPECT_GT(done - playing, 0.5f) << "playing at " << playing << " s, done at " << done << " s";
    EXPECT_LT(done - playing, 5.0f) << "playing at " << playing << " s, done at " << done << " s";
    const std::int32_t sentry = static_cast<std::int32_t>(run.ObjectID("Sentry"));
    const std::int32_t radio = static_cast<std::int32_t>(run.ObjectID("Radio"));
    for (const std::int32_t member : {sentry, radio}) {
        const float followed = FormationPushed(heard, member);
        ASSERT_GE(followed, 0.0f) << member;
        EXPECT_GT(followed - done, 20.0f) << "the voice holds the plan for more than 20 s";
        EXPECT_LT(followed - done, 21.0f);
    }
    // Standing at their posts until then, they walk toward him once they follow.
    const std::vector<Json> player = run.Object("_Ora Vane");
    ASSERT_FALSE(player.empty());
    for (const char* name : {"Sentry", "Radio"}) {
        const std::vector<Json> soldier = run.Object(name);
        ASSERT_GE(soldier.size(), 25u) << name;
        const float before = Apart(soldier.front(), player.front());
        float nearest = before;
        for (std::size_t i = 0; i < soldier.size() && i < player.size(); ++i) {
            if (soldier[i]["t"].get<float>() < done + 19.0f) {
                EXPECT_LT(Apart(soldier[i], soldier.front()), 0.5f) << "held by the motion and the voice: " << soldier[i].dump();
                continue;
            }
            nearest = std::fmin(nearest, Apart(soldier[i], player[i]));
        }
        EXPECT_LT(nearest, before - 3.0f) << name << " from " << before << " m";
    }
}

// The gate-walk copy whose gate team's plan opens with a destroy-target step on a reference
// point, the "north post" at (12, 18, 1): each member is given a soldier's destroy target,
// faces the post and fires at it, and once neither has it at his head the team's plan goes on
// to its walk.
TEST(PlayEscort, TheGateTeamFiresOnItsDestroyTargetAndThenWalksItsPlan) {
    PlayRun run("destroy-target");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = Listen(run, "sp_test_gate_destroy", 6.0f);
    float walking = -1.0f;
    for (const auto& [t, line] : heard.texts)
        if (walking < 0.0f && line.rfind("Gate: going to path point 0: <12, 10, ", 0) == 0) walking = t;
    ASSERT_GE(walking, 0.0f) << "the plan goes on to its walk";
    const std::vector<Json> shots = run.Messages("kMsgID_Gunshot");
    for (const char* name : {"Sentry", "Radio"}) {
        SCOPED_TRACE(name);
        const std::int32_t member = static_cast<std::int32_t>(run.ObjectID(name));
        ASSERT_GT(member, 0);
        float pushed = -1.0f, popped = -1.0f;
        for (const auto& r : heard.stack) {
            if (Record::S32(r, 8) != member || Record::S32(r, 20) != kHumanDestroyTarget) continue;
            if (Record::S32(r, 16) == kPushFront && pushed < 0.0f) pushed = Record::Float(r, 0);
            if (Record::S32(r, 16) == kPop && popped < 0.0f) popped = Record::Float(r, 0);
        }
        ASSERT_GE(pushed, 0.0f) << "given a destroy target";
        EXPECT_LT(pushed, 0.5f);
        EXPECT_GE(TimeOf(heard, std::string(name) + ": i keel heem"), 0.0f);
        EXPECT_GE(TimeOf(heard, std::string(name) + ": Attempting to fire rocket"), pushed);
        // His round before the walk, along the line to the post.
        const Json* fired = nullptr;
        for (const Json& shot : shots)
            if (shot["p"][0].get<std::int32_t>() == member && shot["t"].get<float>() < walking) fired = &shot;
        ASSERT_NE(fired, nullptr) << "fired before the walk";
        const Json& from = (*fired)["p"][2];
        const Json& along = (*fired)["p"][3];
        const float dx = 12.0f - from[0].get<float>(), dy = 18.0f - from[1].get<float>();
        const float cosine = (dx * along[0].get<float>() + dy * along[1].get<float>()) /
                             (std::hypot(dx, dy) * std::hypot(along[0].get<float>(), along[1].get<float>()));
        EXPECT_GT(cosine, 0.995f) << fired->dump();
        ASSERT_GE(popped, 0.0f) << "done after the shot";
        EXPECT_LE(popped, walking);
    }
}

// A run of the squad-join copy under a pad script of the escort order, the player put where
// the script aims from (the squad's places in the insertion zone are random), with the
// debugging tool listening until the game time: the tool's texts and times, and the trace.
struct EscortHeard {
    std::vector<std::string> texts;
    std::vector<float> times;
    std::string all;

    // The game time of the one text that holds the part; -1, and a failure, unless just one does.
    float Once(const std::string& part) const {
        float at = -1.0f;
        std::size_t count = 0;
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos && count++ == 0) at = times[i];
        EXPECT_EQ(count, 1u) << part << "\n" << all;
        return at;
    }
    bool Holds(const std::string& part) const { return all.find(part) != std::string::npos; }
};

EscortHeard PlayEscortOrder(PlayRun& run, const char* pad, int frames, float untilSeconds,
                            const std::function<void(tavrin::test::DebugLinkReader&)>& meanwhile = {}) {
    EscortHeard heard;
    run.Program().UseSourceDataWithLoadLines({"teleport 3.342 4.997"});
    const std::string script = tavrin::test::SourceDir() + "/data/input/" + pad;
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0",
                                           "--frames", std::to_string(frames), "--trace", run.TracePath().string(),
                                           "--input-script", script, "-mission", "sp_test_squad_join"});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    EXPECT_NE(tool, nullptr) << run.Program().StandardError();
    if (tool) {
        tavrin::test::DebugLinkReader link(*tool);
        if (meanwhile) meanwhile(link);
        link.Until(untilSeconds);
        heard.texts = link.Texts();
        heard.times = link.TextTimes();
    }
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    run.ReadTrace(untilSeconds + 0.5);
    for (const std::string& text : heard.texts) heard.all += text + "\n";
    return heard;
}

// The order on the run: one Escort Human, from the player's soldier on the sentry, and no
// Advance (which the tap gives when the reticule misses him).
void ExpectEscortOrdered(const PlayRun& run) {
    const std::vector<Json> orders = run.Messages("kMsgID_OrderEscortHuman");
    ASSERT_EQ(orders.size(), 1u) << "the tap's order is the aimed sentry's";
    EXPECT_EQ(orders[0]["p"][0].get<std::uint32_t>(), run.ObjectID("_Ora Vane"));
    EXPECT_EQ(orders[0]["p"][1].get<std::uint32_t>(), run.ObjectID("Sentry"));
    EXPECT_TRUE(run.Messages("kMsgID_OrderAdvance").empty());
}

// The members of the player's fire teams on the last line: Alpha's and Bravo's.
std::pair<std::uint32_t, std::uint32_t> SquadTeams(const PlayRun& run) {
    std::uint32_t alpha = 0, bravo = 99;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "fireteam" && line["company"] == 0 && line["platoon"] == 1) {
            if (line["team"] == 0) alpha = line["members"].get<std::uint32_t>();
            if (line["team"] == 1) bravo = line["members"].get<std::uint32_t>();
        }
    return {alpha, bravo};
}

// The once-a-second lines of the soldier of that id.
std::vector<Json> LinesOf(const PlayRun& run, std::uint32_t id) {
    std::vector<Json> found;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "human" && line["id"].get<std::uint32_t>() == id) found.push_back(line);
    return found;
}

// The escort-human order by the pad (data/input/escort_order.txt) on the squad-join copy of
// m01, whose gate soldiers wait for the squad: the player's reticule rests on the sentry, a
// soldier of his company in another platoon, and the team button's tap gives Escort Human on
// him. A squad mate leaves as Bravo and walks to the point 0.7875 m short of the sentry on his
// side; the sentry joins Bravo on the way, so the walk ends, the escort says it is there and
// back, and Bravo's members, the sentry with them, go home to Alpha. When the player then
// walks off, his fire team follows him, those two with it.
TEST(PlayEscort, TheAimedWaitingSentryIsEscortedIntoTheSquadAndTheEscortGoesHome) {
    PlayRun run("escort-human");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const EscortHeard heard = PlayEscortOrder(run, "escort_order.txt", 1400, 22.5f);
    const std::string& all = heard.all;
    const std::uint32_t player = run.ObjectID("_Ora Vane");
    const std::uint32_t sentry = run.ObjectID("Sentry");
    ASSERT_NE(sentry, 0xFFFFFFFFu);
    ExpectEscortOrdered(run);

    // The escort's lines, each once and in order; neither failure.
    const float initiated = heard.Once("Escort Human command initiated: range = ");
    const float catching = heard.Once("_Bravo: catching up with target hostage");
    const float there = heard.Once("_Bravo: We must be there, eh?");
    const float back = heard.Once("_Bravo: We must be back with alpha, eh?");
    EXPECT_GE(initiated, 0.0f);
    EXPECT_GE(catching, initiated);
    EXPECT_GT(there, catching + 1.0f) << "the walk takes its time";
    EXPECT_GE(back, there);
    EXPECT_FALSE(heard.Holds("Escort target not found")) << all;
    EXPECT_FALSE(heard.Holds("Escorted AI died")) << all;

    // One squad mate leaves Alpha for Bravo (platoon 1, team 0 to team 1); the sentry joins
    // Bravo, the team of the mate who came within 2 m of him, before the walk is over; after
    // the escort each of the two goes home to Alpha, and Bravo is empty.
    const std::vector<Json> moves = run.Messages("kMsgID_HumanChangeTeams");
    ASSERT_GE(moves.size(), 3u) << all;
    const Json& out = moves[0]["p"];
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 1) << moves[0].dump();
    const std::uint32_t mate = out[5].get<std::uint32_t>();
    EXPECT_NE(mate, player);
    EXPECT_NE(mate, sentry);
    const std::vector<Json> joins = run.Messages("kMsgID_HumanChangeTeamWithinCompany");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0]["p"][2], 1) << "into the player's platoon";
    EXPECT_EQ(joins[0]["p"][4], 1) << "into Bravo: " << joins[0].dump();
    EXPECT_EQ(joins[0]["p"][7].get<std::uint32_t>(), sentry);
    EXPECT_GT(joins[0]["t"].get<float>(), catching);
    EXPECT_LE(joins[0]["t"].get<float>(), there);
    std::vector<std::uint32_t> home;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const Json& p = moves[i]["p"];
        EXPECT_GE(moves[i]["t"].get<float>(), back) << moves[i].dump();
        EXPECT_EQ(p[2], 1) << moves[i].dump();
        EXPECT_EQ(p[3], 0) << "home to Alpha: " << moves[i].dump();
        home.push_back(p[5].get<std::uint32_t>());
    }
    EXPECT_EQ(home, (std::vector<std::uint32_t>{mate, sentry}));
    EXPECT_EQ(SquadTeams(run), std::make_pair(4u, 0u)) << "Alpha: the player, his two mates and the sentry";

    // The mate's walk: to the point 0.7875 m short of the sentry on the line from where he
    // stood when the escort began; he stops there, and comes no nearer the sentry.
    const std::vector<Json> mates = LinesOf(run, mate);
    const std::vector<Json> sentries = run.Object("Sentry");
    const std::vector<Json> players = run.Object("_Ora Vane");
    ASSERT_GE(mates.size(), 22u);
    ASSERT_GE(sentries.size(), 22u);
    ASSERT_GE(players.size(), 22u);
    const Json* start = &mates.front();
    const Json* atBack = &mates.front();
    for (const Json& line : mates) {
        if (line["t"].get<float>() <= catching) start = &line;
        if (line["t"].get<float>() <= back + 1.0f) atBack = &line;
    }
    const float sx = X(sentries.front()), sy = Y(sentries.front());
    const float run0 = std::hypot(sx - X(*start), sy - Y(*start));
    ASSERT_GT(run0, 5.0f) << start->dump();
    const float px = sx - (sx - X(*start)) / run0 * 0.7875f, py = sy - (sy - Y(*start)) / run0 * 0.7875f;
    // The team's walk as its leader writes it: "<mate>:  follow me to <x, y, z>", that point.
    const std::string mateName = mates.front()["name"].get<std::string>() + ":";
    float fx = 0.0f, fy = 0.0f, fz = 0.0f;
    std::size_t walks = 0;
    for (const std::string& text : heard.texts) {
        const std::size_t at = text.find(" follow me to <");
        if (at == std::string::npos || text.rfind(mateName, 0) != 0) continue;
        if (std::sscanf(text.c_str() + at, " follow me to <%f, %f, %f>", &fx, &fy, &fz) == 3) ++walks;
    }
    ASSERT_EQ(walks, 1u) << all;
    EXPECT_NEAR(std::hypot(fx - sx, fy - sy), 0.7875f, 0.01f) << fx << ", " << fy;
    EXPECT_NEAR(std::hypot(fx - px, fy - py), 0.0f, 0.05f) << "on the mate's side: " << fx << ", " << fy;
    EXPECT_LT(std::hypot(X(*atBack) - px, Y(*atBack) - py), 0.35f)
        << "short of the sentry at (" << px << ", " << py << "): " << atBack->dump();
    for (std::size_t i = 0; i < mates.size() && i < sentries.size() && mates[i]["t"] <= atBack->at("t"); ++i)
        EXPECT_GT(Apart(mates[i], sentries[i]), 0.6f) << mates[i].dump();

    // Home in Alpha: the player walks off west, and the mate and the sentry, who stood by the
    // gate after the escort, follow him.
    const Json& lastPlayer = players.back();
    EXPECT_LT(X(lastPlayer), X(players.front()) - 3.0f) << "the player walked off: " << lastPlayer.dump();
    EXPECT_LT(Apart(mates.back(), lastPlayer), 5.0f) << mates.back().dump();
    EXPECT_LT(Apart(sentries.back(), lastPlayer), std::hypot(sx - X(lastPlayer), sy - Y(lastPlayer)) - 3.0f)
        << sentries.back().dump();
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The same order, and then the player shoots the sentry dead as his squad mate sets off
// (data/input/escort_order_shot.txt): the escort says its target died and ends at once,
// before the walk is over; the mate goes home to Alpha, and the dead sentry joins nobody.
TEST(PlayEscort, TheEscortEndsAndSendsItsMateHomeWhenTheSentryDies) {
    PlayRun run("escort-human-died");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const EscortHeard heard = PlayEscortOrder(run, "escort_order_shot.txt", 720, 9.0f);
    ExpectEscortOrdered(run);
    const std::vector<Json> killed = run.Messages("kMsgID_HumanKilled");
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(killed[0]["p"][0].get<std::uint32_t>(), run.ObjectID("Sentry"));
    const float catching = heard.Once("_Bravo: catching up with target hostage");
    const float died = heard.Once("_Bravo Escorted AI died.");
    EXPECT_GE(died, killed[0]["t"].get<float>());
    EXPECT_LT(died, killed[0]["t"].get<float>() + 0.5f) << "at the escort's next run";
    EXPECT_GE(died, catching);
    for (const char* later : {"We must be there", "We must be back with alpha", "Escort target not found"})
        EXPECT_FALSE(heard.Holds(later)) << later << "\n" << heard.all;

    // Out to Bravo and, once the sentry is dead, home to Alpha: the one mate.
    const std::vector<Json> moves = run.Messages("kMsgID_HumanChangeTeams");
    ASSERT_EQ(moves.size(), 2u) << heard.all;
    const std::uint32_t mate = moves[0]["p"][5].get<std::uint32_t>();
    EXPECT_EQ(moves[0]["p"][3], 1) << moves[0].dump();
    EXPECT_EQ(moves[1]["p"][2], 1) << moves[1].dump();
    EXPECT_EQ(moves[1]["p"][3], 0) << "home to Alpha: " << moves[1].dump();
    EXPECT_EQ(moves[1]["p"][5].get<std::uint32_t>(), mate);
    EXPECT_NEAR(moves[1]["t"].get<float>(), died, 0.05f) << "in the frame of the line";
    EXPECT_TRUE(run.Messages("kMsgID_HumanChangeTeamWithinCompany").empty()) << "a dead sentry joins nobody";
    EXPECT_EQ(SquadTeams(run), std::make_pair(3u, 0u));
    // His own walk to the point short of the sentry goes on, and takes him within 2 m of the
    // body: the dead sentry, who was waiting for the squad, is not taken into it.
    const std::vector<Json> mates = LinesOf(run, mate);
    ASSERT_FALSE(mates.empty());
    EXPECT_LT(std::hypot(X(mates.back()) - 12.0f, Y(mates.back()) - 10.0f), 2.0f) << mates.back().dump();
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The same order saved and loaded back on the remote console ("savemission", "loadmission")
// while the squad mate is on his way: the escort goes on from where it was (no new catch-up),
// the sentry joins, the escort is there and back, and both go home to Alpha.
TEST(PlayEscort, TheEscortGoesOnFromItsWalkAfterASavedGameLoad) {
    PlayRun run("escort-human-saved");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    float saved = -1.0f;
    std::string loaded;
    std::size_t textsAtLoad = 0;
    const EscortHeard heard =
        PlayEscortOrder(run, "escort_order.txt", 900, 12.0f, [&](tavrin::test::DebugLinkReader& link) {
            // The order is given at about 2.9 s; the mate has some 9 m to walk.
            link.Until(4.5f);
            saved = link.Run("savemission");
            link.Run("loadmission");
            textsAtLoad = link.TextsAtAnswer();
            // Its printed line comes after the answer (and the load's teleport prints after it).
            for (int i = 0; i < 100 && loaded.empty(); ++i) {
                link.Read(100);
                if (link.Printed().rfind("loadmission", 0) == 0) loaded = link.Printed();
            }
        });
    ExpectEscortOrdered(run);
    EXPECT_EQ(loaded.rfind("loadmission: loaded", 0), 0u) << loaded;
    const float catching = heard.Once("_Bravo: catching up with target hostage");
    EXPECT_LT(catching, saved);
    const float there = heard.Once("_Bravo: We must be there, eh?");
    heard.Once("_Bravo: We must be back with alpha, eh?");
    EXPECT_GT(there, saved);
    std::size_t after = 0;
    for (std::size_t i = textsAtLoad; i < heard.texts.size(); ++i)
        after += heard.texts[i].find("_Bravo: We must be") != std::string::npos;
    EXPECT_EQ(after, 2u) << "both after the load\n" << heard.all;
    EXPECT_FALSE(heard.Holds("Escort target not found")) << heard.all;

    // The sentry joins the mate's Bravo after the load, and then both go home.
    const std::uint32_t sentry = run.ObjectID("Sentry");
    const std::vector<Json> joins = run.Messages("kMsgID_HumanChangeTeamWithinCompany");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0]["p"][4], 1) << joins[0].dump();
    EXPECT_EQ(joins[0]["p"][7].get<std::uint32_t>(), sentry);
    // The loaded units keep their company: the player's is the mission's first.
    EXPECT_EQ(joins[0]["p"][0], 0) << joins[0].dump();
    const std::vector<Json> moves = run.Messages("kMsgID_HumanChangeTeams");
    ASSERT_EQ(moves.size(), 3u);
    const std::uint32_t mate = moves[0]["p"][5].get<std::uint32_t>();
    std::vector<std::uint32_t> home;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i]["p"][0], 0) << "the player's company: " << moves[i].dump();
        EXPECT_EQ(moves[i]["p"][3], 0) << "home to Alpha: " << moves[i].dump();
        home.push_back(moves[i]["p"][5].get<std::uint32_t>());
    }
    EXPECT_EQ(home, (std::vector<std::uint32_t>{mate, sentry}));
    EXPECT_EQ(SquadTeams(run), std::make_pair(4u, 0u));
    // He walked on to the point short of the sentry that the escort had sent him to.
    const std::vector<Json> mates = LinesOf(run, mate);
    ASSERT_FALSE(mates.empty());
    EXPECT_LT(std::hypot(X(mates.back()) - 11.296f, Y(mates.back()) - 9.647f), 0.35f) << mates.back().dump();
    // The load itself reports two assertions (a player-id set's and a message sender's) that
    // are not the escort's, so the run's standard error is not checked here.
}

}  // namespace
