// The soldiers' moving behaviours in the running m01 (its copy whose squad starts out of the
// sentries' sight, so that no fight stops their walk): the gate team's leader walks his legs as
// location behaviours (pushed and popped on his stack, each route with its record) while the
// other member keeps his place behind him in formation, both telling the debugging tool where
// they go; and in m01 itself the motor pool's driver boards the pump truck by his plan and
// keeps its driver's seat, to the mission's end and past it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"

namespace {

using Record = tavrin::test::DruvoCapture;
using tavrin::test::Json;

constexpr std::int32_t kLocationType = 1;
constexpr std::int32_t kFormationType = 2;
constexpr std::int32_t kPushFront = 1;
constexpr std::int32_t kPushBack = 2;
constexpr std::int32_t kPopFront = 3;

struct Heard {
    std::vector<std::string> texts;
    std::size_t routes = 0;
    // Per owner id: the stack operations on each behaviour type, and the types whose
    // locations were sent.
    std::map<std::uint32_t, std::map<std::int32_t, std::multiset<std::int32_t>>> changes;
    std::map<std::uint32_t, std::set<std::int32_t>> located;

    bool Said(const std::string& part) const {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos) return true;
        return false;
    }
    std::size_t Count(std::uint32_t owner, std::int32_t type, std::int32_t operation) const {
        const auto o = changes.find(owner);
        if (o == changes.end()) return 0;
        const auto t = o->second.find(type);
        return t == o->second.end() ? 0 : t->second.count(operation);
    }
    std::size_t Pushes(std::uint32_t owner, std::int32_t type) const {
        return Count(owner, type, kPushFront) + Count(owner, type, kPushBack);
    }
    // Owners that pushed and popped at least two legs.
    std::vector<std::uint32_t> Walkers() const {
        std::vector<std::uint32_t> found;
        for (const auto& [owner, types] : changes)
            if (Pushes(owner, kLocationType) >= 2 && Count(owner, kLocationType, kPopFront) >= 2) found.push_back(owner);
        return found;
    }
};

// Takes one line of the debugging tool into what was heard.
void Take(const std::string& line, Heard& heard) {
    if (line.rfind("XKVV!", 0) != 0) return;
    const std::vector<std::uint8_t> record = Record::Unescape(line);
    if (record.size() < 12) return;
    const std::uint32_t type = Record::U32(record, 4);
    const std::uint32_t owner = Record::U32(record, 8);
    if (type == 5)
        heard.texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12),
                                 strnlen(reinterpret_cast<const char*>(record.data() + 12), record.size() - 12));
    if (type == 10) ++heard.routes;
    if (type == 1 && record.size() >= 24) heard.changes[owner][Record::S32(record, 20)].insert(Record::S32(record, 16));
    if (type == 6 && record.size() >= 16) heard.located[owner].insert(Record::S32(record, 12));
}

TEST(PlayMovement, TheGateTeamWalksItsLegsAndItsOtherMemberFollowsInFormation) {
    tavrin::test::PlayRun run("movement");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    Heard heard;
    const auto walkedAndFollowed = [&heard] {
        if (heard.Walkers().empty() || heard.routes < 2) return false;
        for (const auto& [owner, types] : heard.changes)
            if (heard.Pushes(owner, kFormationType) > 0) return true;
        return false;
    };
    ASSERT_NE(tavrin::test::PlayListening(run, {"-mission", tavrin::test::m01::kGateWalkMission},
                                          [&](const std::string& line) {
                                              Take(line, heard);
                                              return walkedAndFollowed();
                                          },
                                          120),
              -2000)
        << run.Program().StandardError();
    run.ReadTrace();

    std::string all;
    for (const std::string& text : heard.texts) all += text + "\n";
    const std::uint32_t sentry = run.ObjectID(tavrin::test::m01::kSentry);
    const std::uint32_t radio = run.ObjectID("Radio");
    // The nearer member leads each leg (the team reorganises as it turns back), the other
    // follows him.
    const std::vector<std::uint32_t> walkers = heard.Walkers();
    ASSERT_FALSE(walkers.empty()) << all;
    for (const std::uint32_t walker : walkers) EXPECT_TRUE(walker == sentry || walker == radio) << walker;
    EXPECT_GT(heard.Pushes(sentry, kFormationType) + heard.Pushes(radio, kFormationType), 0u)
        << "the other member follows in formation";
    EXPECT_GE(heard.routes, 2u) << "each planned leg has its route record";
    EXPECT_TRUE(heard.located[sentry].count(kLocationType) || heard.located[radio].count(kLocationType))
        << "the legs' goals";
    EXPECT_TRUE(heard.located[sentry].count(kFormationType) || heard.located[radio].count(kFormationType))
        << "the formation point";

    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

// The motor pool's one soldier, Kell, has a plan of one step: into the pump truck's driver's
// seat. He says so, the one request to board goes out with the truck's id, his and the
// driver's flag, and he sits in the seat for the rest of the run: at the truck's seat_driver
// point (1.4 m ahead of its middle, 0.45 m to its left; the truck stands facing east), never
// asked out.
// On the motor pool's copy of m01 the squad starts in the hut, out of the sentries' sight, so
// the gate team sets out on its walk before any fight (in m01 itself the reserve meets the
// squad first in most runs, and the team fights from its first second).
TEST(PlayMovement, TheMotorPoolsDriverBoardsThePumpTruckAndKeepsItsDriversSeat) {
    tavrin::test::PlayRun run("motor-pool");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    Heard heard;
    EXPECT_EQ(tavrin::test::PlayListening(run, {"--frames", "720", "-mission", "sp_test_motor_pool"},
                                          [&](const std::string& line) {
                                              Take(line, heard);
                                              return false;
                                          },
                                          200),
              0)
        << run.Program().StandardError();
    run.ReadTrace();
    ASSERT_TRUE(run.TraceIsValid());

    std::string all;
    for (const std::string& text : heard.texts) all += text + "\n";
    const std::uint32_t kell = run.ObjectID("Kell"), truck = run.ObjectID("Pump Truck");
    ASSERT_NE(kell, 0xFFFFFFFFu);
    ASSERT_NE(truck, 0xFFFFFFFFu);
    EXPECT_TRUE(heard.Said("Kell: entering vehicle: ")) << all;
    const std::vector<Json> boards = run.Messages("kMsgID_EnterVehicle");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0]["p"], Json::array({truck, kell, true}));
    for (const Json& exit : run.Messages("kMsgID_ExitVehicle"))
        EXPECT_NE(exit["p"][1].get<std::uint32_t>(), kell) << exit.dump();

    // Every once-a-second line of the run: the truck where it was placed, Kell in its seat.
    const std::vector<Json> seated = run.Object("Kell"), parked = run.Object("Pump Truck");
    ASSERT_EQ(seated.size(), parked.size());
    ASSERT_GE(seated.size(), 11u);
    for (std::size_t i = 0; i < seated.size(); ++i) {
        const Json &at = seated[i]["pos"], &of = parked[i]["pos"];
        EXPECT_NEAR(at[0].get<double>() - of[0].get<double>(), 1.4, 0.05) << seated[i].dump() << of.dump();
        EXPECT_NEAR(at[1].get<double>() - of[1].get<double>(), 0.45, 0.05) << seated[i].dump() << of.dump();
        EXPECT_FALSE(seated[i]["dead"].get<bool>());
    }

    // The gate team sets out on its plan's first leg the same way as on the gate walk's copy
    // (which holds the whole of the walk): the leader's
    // location behaviour and the other member's formation, with where each goes.
    const std::uint32_t sentry = run.ObjectID(tavrin::test::m01::kSentry);
    const std::uint32_t radio = run.ObjectID("Radio");
    EXPECT_GT(heard.Pushes(sentry, kLocationType) + heard.Pushes(radio, kLocationType), 0u) << all;
    EXPECT_GT(heard.Pushes(sentry, kFormationType) + heard.Pushes(radio, kFormationType), 0u) << all;
    EXPECT_TRUE(heard.located[sentry].count(kLocationType) || heard.located[radio].count(kLocationType));
    EXPECT_TRUE(heard.located[sentry].count(kFormationType) || heard.located[radio].count(kFormationType));
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

// A seated rider runs the rider's update, not the walker's: nothing but his seat places him.
// m01 with the AI on is lost within seconds (the radio operator falls) while Kell sits in
// the pump truck; the run goes on for twenty seconds past the end, when the truck no longer
// places its riders. His own state (the trace's "loc") stays on the driver's seat with his
// body all along, and the collision never finds him outside the world (a walker's update
// sank his state through the truck, below the world's box, every frame after the end).
// Seed 2: the mission is lost at about 11 s.
TEST(PlayMovement, TheSeatedDriversStateKeepsHisSeatThroughTheMissionsEnd) {
    tavrin::test::PlayRun run("seated-rider");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(tavrin::test::m01::kSeenInsertionMission, 1800, "", {"--seed", "2"}), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.TraceIsValid());
    const std::uint32_t kell = run.ObjectID("Kell"), truck = run.ObjectID("Pump Truck");
    ASSERT_NE(kell, 0xFFFFFFFFu);
    ASSERT_NE(truck, 0xFFFFFFFFu);
    const std::vector<Json> boards = run.Messages("kMsgID_EnterVehicle");
    ASSERT_EQ(boards.size(), 1u);
    ASSERT_EQ(boards[0]["p"], Json::array({truck, kell, true}));
    // The premise: the mission ends (its after-action phase) with most of the run still to go.
    double ended = -1.0;
    for (const Json& change : run.Messages("kMsgID_GameStateChanged"))
        if (ended < 0.0 && change["p"][0].get<std::uint32_t>() >> 24 == tavrin::test::kPhasePostAction) ended = change["t"].get<double>();
    ASSERT_GE(ended, 0.0) << "the mission never ended";
    ASSERT_LT(ended, 20.0) << "the mission ended too late to watch the seat after it";

    const std::vector<Json> seated = run.Object("Kell"), parked = run.Object("Pump Truck");
    ASSERT_EQ(seated.size(), parked.size());
    std::size_t afterEnd = 0;
    for (std::size_t i = 0; i < seated.size(); ++i) {
        const Json &loc = seated[i]["loc"], &pos = seated[i]["pos"], &of = parked[i]["pos"];
        if (seated[i]["t"].get<double>() > ended) ++afterEnd;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(loc[k].get<double>(), pos[k].get<double>(), 0.01) << seated[i].dump();
        EXPECT_NEAR(loc[0].get<double>() - of[0].get<double>(), 1.4, 0.05) << seated[i].dump() << of.dump();
        EXPECT_NEAR(loc[1].get<double>() - of[1].get<double>(), 0.45, 0.05) << seated[i].dump() << of.dump();
        EXPECT_GT(loc[2].get<double>() - of[2].get<double>(), 0.5) << "on the seat: " << seated[i].dump();
        EXPECT_EQ(seated[i]["motion"], 20) << "riding: " << seated[i].dump();
    }
    EXPECT_GE(afterEnd, 10u);
    EXPECT_EQ(run.Program().Log().find("Guy is outside of world"), std::string::npos);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
