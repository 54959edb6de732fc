// The platoon orders in the running game, heard through the debugging tool: in m01 itself and on
// a copy of its map the militia's reserve platoon, brought in by platoon respawn, assaults the
// pumps as its script orders (gathering, its approaches, the advance, the hold, with team
// locations and covers on its fire teams' stacks) and then patrols the yard's staging areas; on
// another copy the gate platoon defends, seeks and charges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/M01PlayerAlone.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"

namespace {

using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTextRecord = 5;
constexpr std::uint32_t kStackChange = 1;
constexpr std::int32_t kPushBack = 2;
constexpr std::int32_t kTeamLocationType = 27;
constexpr std::int32_t kTeamCoverType = 31;
constexpr std::int32_t kTeamPathType = 39;
constexpr std::int32_t kTeamPatrolZoneType = 30;
constexpr std::int32_t kTeamStateChangeType = 42;

// The tool's texts and stack changes, in the order heard.
struct Heard {
    std::vector<std::string> texts;
    std::vector<Bytes> stacks;
    // For each stack change, how many texts had been heard before it.
    std::vector<std::size_t> stackAt;

    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : texts) n += t.find(part) != std::string::npos;
        return n;
    }
    // The index of the n-th text (from 0) holding the part; texts.size() when none.
    std::size_t First(const std::string& part, std::size_t n = 0) const {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos && n-- == 0) return i;
        return texts.size();
    }
    // Stack changes heard after the text at index from.
    std::size_t StacksAfter(std::size_t from) const {
        std::size_t n = 0;
        for (std::size_t at : stackAt) n += at > from;
        return n;
    }
    std::string All() const {
        std::string all;
        for (const std::string& t : texts) all += t + "\n";
        return all;
    }
    void Take(const std::string& line) {
        if (line.rfind("XKVV!", 0) != 0) return;
        const Bytes record = Record::Unescape(line);
        const std::uint32_t type = Record::U32(record, 4);
        if (type == kTextRecord && record.size() > 12)
            texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12),
                               strnlen(reinterpret_cast<const char*>(record.data() + 12), record.size() - 12));
        if (type == kStackChange && record.size() >= 24) {
            stacks.push_back(record);
            stackAt.push_back(texts.size());
        }
    }
};

// Plays the mission with the tool listening until done() holds or the seconds have passed; the
// host options besides come before the mission.
template <typename Done>
Heard PlayListening(tavrin::test::PlayRun& run, const char* mission, Done done, int seconds,
                    const std::vector<std::string>& extra = {}) {
    Heard heard;
    std::vector<std::string> args = {"--seed", "24301"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("-mission");
    args.push_back(mission);
    tavrin::test::PlayListening(run, args, [&](const std::string& line) {
        heard.Take(line);
        return done(heard);
    }, seconds);
    return heard;
}

// The fire-team owner ids named by the texts holding the part ("...: Team <id> <part>").
std::vector<std::int32_t> TeamsNamed(const Heard& heard, const std::string& part) {
    std::vector<std::int32_t> teams;
    for (const std::string& t : heard.texts) {
        const std::size_t at = t.find(": Team ");
        if (at == std::string::npos || t.find(part) == std::string::npos) continue;
        teams.push_back(static_cast<std::int32_t>(std::stoll(t.substr(at + 7))));
    }
    return teams;
}

// Behaviours of the type appended to that owner's stack, after the text at index from (and
// before the one at index to) was heard.
std::size_t AppendedTo(const Heard& heard, std::int32_t owner, std::int32_t type, std::size_t from = 0,
                       std::size_t to = ~std::size_t{0}) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < heard.stacks.size(); ++i) {
        const Bytes& r = heard.stacks[i];
        n += heard.stackAt[i] > from && heard.stackAt[i] <= to && Record::S32(r, 8) == owner &&
             Record::S32(r, 16) == kPushBack && Record::S32(r, 20) == type;
    }
    return n;
}

constexpr const char* kPatrolFound = "PlatoonPatrolBehavior: BeginPatrollingPaths found 4 staging areas to patrol";

// Done once the patrol has begun and handed out two team paths to the teams that took approaches.
bool PatrolHandedOutPaths(const Heard& heard) {
    std::size_t paths = 0;
    for (std::int32_t team : TeamsNamed(heard, " using approach ")) paths += AppendedTo(heard, team, kTeamPathType);
    return heard.Count(kPatrolFound) > 0 && paths >= 2;
}

// The assault on the pumps, then the patrol: the phases in their order, each entered once (the
// reserve's soldiers come back at once, so the order starts with them), the approaches read
// once before the gathering, no pulling back, and the hold after the least advance time.
void ExpectAssaultThenPatrol(const Heard& heard) {
    const std::string all = heard.All();
    const char* const phases[] = {"PlatoonAssaultBehavior: Gathering forces (target is <12, 10, 0>)",
                                  "PlatoonAssaultBehavior: Moving into position",
                                  "PlatoonAssaultBehavior: Advancing on target",
                                  "PlatoonAssaultBehavior: Holding objective", kPatrolFound};
    std::size_t last = 0;
    for (const char* phase : phases) {
        ASSERT_EQ(heard.Count(phase), 1u) << phase << "\n" << all;
        EXPECT_GE(heard.First(phase), last) << phase;
        last = heard.First(phase);
    }
    EXPECT_EQ(heard.Count("PlatoonAssaultBehavior: Pulling back"), 0u) << all;
    EXPECT_EQ(heard.Count("PlatoonAssaultBehavior: EvaluateApproaches found "), 1u) << all;
    EXPECT_LT(heard.First("PlatoonAssaultBehavior: EvaluateApproaches found "),
              heard.First("PlatoonAssaultBehavior: Gathering forces"));
    EXPECT_NE(heard.First("PlatoonAssaultBehavior: Leaving state 3, lasted 3"), heard.texts.size())
        << "the hold comes after the least advance time\n" << all;
}

TEST(PlayPlatoonOrders, TheReserveAssaultsThePumpsHoldsThemAndThenPatrolsTheYard) {
    tavrin::test::PlayRun run("platoon-assault");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = PlayListening(run, "sp_test_platoon_assault", PatrolHandedOutPaths, 150, tavrin::test::m01::LeaveTheSquadOut(run));
    const std::string all = heard.All();
    ExpectAssaultThenPatrol(heard);
    if (HasFatalFailure()) return;

    // Both fire teams of the reserve take an approach: a team location to it, then a team cover
    // facing the pumps; the advance sends them on with another team location.
    const std::vector<std::int32_t> teams = TeamsNamed(heard, " using approach ");
    ASSERT_EQ(teams.size(), 2u) << all;
    EXPECT_NE(teams[0], teams[1]);
    for (std::int32_t team : teams) {
        EXPECT_GE(AppendedTo(heard, team, kTeamLocationType), 2u) << team;
        EXPECT_GE(AppendedTo(heard, team, kTeamCoverType), 1u) << team;
    }
    // The patrol hands out one-point team paths to the teams whose scripts ran empty.
    std::size_t paths = 0;
    for (std::int32_t team : teams) paths += AppendedTo(heard, team, kTeamPathType);
    EXPECT_GE(paths, 2u) << all;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

constexpr const char* kReserve[] = {"_Generated Human 1-1-0-0", "_Generated Human 1-1-0-1", "_Generated Human 1-1-1-0",
                                    "_Generated Human 1-1-1-1"};

float PumpsDistance(const tavrin::test::Json& line) {
    return std::hypot(line["pos"][0].get<float>() - 12.0f, line["pos"][1].get<float>() - 10.0f);
}

// m01's own script orders its reserve; the squad is left out as above, and the gate team walks its
// plan at the pumps undisturbed.
TEST(PlayPlatoonOrders, M01sReserveWalksFromItsRespawnToThePumpsHoldsThemAndPatrolsTheYard) {
    tavrin::test::PlayRun run("m01-reserve-orders");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = PlayListening(run, tavrin::test::m01::kMission, PatrolHandedOutPaths, 150, tavrin::test::m01::LeaveTheSquadOut(run));
    run.ReadTrace();
    const std::string all = heard.All();
    ExpectAssaultThenPatrol(heard);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run.Object("_Bram Holt").empty()) << "the squad mates stay home";

    // Its fire teams take approaches: a team location to each, a team cover facing the pumps, and
    // the advance's team location; the patrol hands out one-point team paths.
    const std::vector<std::int32_t> teams = TeamsNamed(heard, " using approach ");
    std::size_t sent = 0, paths = 0;
    for (std::int32_t team : teams) {
        sent += AppendedTo(heard, team, kTeamLocationType) >= 2 && AppendedTo(heard, team, kTeamCoverType) >= 1;
        paths += AppendedTo(heard, team, kTeamPathType);
    }
    EXPECT_GE(sent, 2u) << all;
    EXPECT_GE(paths, 2u) << all;

    // Each soldier of the reserve comes back shown and enabled in the militia's respawn zone (12, -14)
    // to (15, -10), some 20 m south of the pumps, and walks from there to within the objective's 10 m
    // of them.
    for (const char* name : kReserve) {
        const std::uint32_t id = run.ObjectID(name);
        long respawn = -1, shown = -1;
        for (std::size_t i = 0; i < run.Lines().size(); ++i) {
            const tavrin::test::Json& line = run.Lines()[i];
            if (!line.contains("msg") || line["p"].empty() || !line["p"][0].is_number() ||
                line["p"][0].get<std::uint32_t>() != id)
                continue;
            if (line["msg"] == "kMsgID_RespawnHuman" && respawn < 0) respawn = static_cast<long>(i);
            if (line["msg"] == "kMsgID_EnableController" && respawn >= 0 && shown < 0) shown = static_cast<long>(i);
        }
        ASSERT_GE(respawn, 0) << name;
        EXPECT_GT(shown, respawn) << name << " shown and enabled by his respawn";
        const int frame = run.Lines()[static_cast<std::size_t>(respawn)]["f"].get<int>();
        std::vector<tavrin::test::Json> after;
        for (const tavrin::test::Json& line : run.Object(name))
            if (line["f"].get<int>() > frame) after.push_back(line);
        ASSERT_FALSE(after.empty()) << name;
        const float x = after.front()["pos"][0].get<float>(), y = after.front()["pos"][1].get<float>();
        EXPECT_TRUE(x >= 11.5f && x <= 15.5f && y >= -14.5f && y <= -9.5f) << after.front().dump();
        float nearest = PumpsDistance(after.front());
        for (const tavrin::test::Json& line : after) {
            EXPECT_FALSE(line["dead"].get<bool>()) << line.dump();
            nearest = std::min(nearest, PumpsDistance(line));
        }
        EXPECT_LT(nearest, 10.0f) << name;
    }
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The owners of stacks that had the type appended after the text at index from.
std::vector<std::int32_t> OwnersGiven(const Heard& heard, std::int32_t type, std::size_t from) {
    std::vector<std::int32_t> owners;
    for (std::size_t i = 0; i < heard.stacks.size(); ++i) {
        const Bytes& r = heard.stacks[i];
        const std::int32_t owner = Record::S32(r, 8);
        if (heard.stackAt[i] > from && Record::S32(r, 16) == kPushBack && Record::S32(r, 20) == type &&
            std::find(owners.begin(), owners.end(), owner) == owners.end())
            owners.push_back(owner);
    }
    return owners;
}

TEST(PlayPlatoonOrders, TheGatePlatoonDefendsSeeksAndCharges) {
    tavrin::test::PlayRun run("platoon-orders");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    constexpr const char* kRushing = "PlatoonChargeBehavior: Rushing target";
    const Heard heard = PlayListening(run, "sp_test_platoon_orders", [&](const Heard& h) {
        return h.Count(kRushing) >= 2 && h.StacksAfter(h.First(kRushing, 1)) >= 10;
    }, 150);
    const std::string all = heard.All();
    // The defence positions its one fire team onto the pumps; the approaches round them are
    // read once.
    ASSERT_EQ(heard.Count("PlatoonDefendBehavior: Positioning forces"), 1u) << all;
    EXPECT_EQ(heard.Count("PlatoonDefendBehavior: EvaluateApproaches "), 1u) << all;
    EXPECT_EQ(heard.Count(" covering approach "), 0u) << "the first team holds the target itself\n" << all;
    // The seek probes at once: the team goes to where the truck is and patrols round it.
    const std::size_t probing = heard.First("PlatoonSeekBehavior: Probing target");
    ASSERT_LT(probing, heard.texts.size()) << all;
    EXPECT_GT(probing, heard.First("PlatoonDefendBehavior: Positioning forces"));
    const std::vector<std::int32_t> seekers = OwnersGiven(heard, kTeamPatrolZoneType, probing);
    ASSERT_EQ(seekers.size(), 1u) << all;
    const std::int32_t gate = seekers[0];
    // The two charges (the yard, then the truck) each send the team with six locked changes and
    // a team location.
    ASSERT_EQ(heard.Count(kRushing), 2u) << all;
    const std::size_t first = heard.First(kRushing);
    const std::size_t second = heard.First(kRushing, 1);
    EXPECT_GT(first, probing);
    EXPECT_EQ(AppendedTo(heard, gate, kTeamPatrolZoneType, probing, first), 1u) << all;
    EXPECT_GE(AppendedTo(heard, gate, kTeamStateChangeType, first, second), 6u);
    EXPECT_GE(AppendedTo(heard, gate, kTeamLocationType, first, second), 1u);
    EXPECT_GE(AppendedTo(heard, gate, kTeamStateChangeType, second), 6u);
    EXPECT_GE(AppendedTo(heard, gate, kTeamLocationType, second), 1u);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
