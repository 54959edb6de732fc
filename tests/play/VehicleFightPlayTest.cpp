// m02's Ridge Gun, a bastion of the Quarry Raiders on the yard's ground north of the supply
// truck's route, heard through the debugging tool: as the truck and its escort come within
// 75 m its AI raises the alert, its turret turns on them and its coaxial gun bursts and its
// main gun shells them (each shell after an aim of 7.5 s); the escort team's engagement
// chooses to defend the truck and halts it, and the truck stands until the first shell
// destroys it, after which no team counts it a threat. On
// the copy whose script clears the ridge, the fight ends and the truck drives on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;

struct Heard {
    std::vector<std::string> texts;
    std::vector<float> times;
    std::vector<std::int32_t> owners;

    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : texts) n += t.find(part) != std::string::npos;
        return n;
    }
    // The index of the first text holding the part (of the owner, unless -1); -1 when none does.
    std::int64_t First(const std::string& part, std::int32_t owner = -1) const {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos && (owner == -1 || owners[i] == owner))
                return static_cast<std::int64_t>(i);
        return -1;
    }
    // The game time of the first text holding the part; -1 when none does.
    float FirstTime(const std::string& part, std::int32_t owner = -1) const {
        const std::int64_t i = First(part, owner);
        return i < 0 ? -1.0f : times[static_cast<std::size_t>(i)];
    }
    std::string All() const {
        std::string all;
        for (std::size_t i = 0; i < texts.size(); ++i) all += std::to_string(times[i]) + " " + texts[i] + "\n";
        return all;
    }
};

// Plays the mission for the frames with the tool listening; the trace is read once the
// program has ended.
Heard PlayListening(tavrin::test::PlayRun& run, const char* mission, const char* frames, const char* seed = "24301") {
    tavrin::test::DebugLinkReader reader;
    EXPECT_EQ(tavrin::test::PlayListening(run, {"--frames", frames, "--seed", seed, "-mission", mission},
                                          [&](const std::string& line) {
                                              reader.Take(line);
                                              return false;
                                          }),
              0);
    run.ReadTrace();
    return {reader.Texts(), reader.TextTimes(), reader.TextOwners()};
}

// The trace line of the object nearest a game time.
const Json& At(const std::vector<Json>& lines, float t) {
    const Json* best = &lines.front();
    for (const Json& line : lines)
        if (std::fabs(line["t"].get<float>() - t) < std::fabs((*best)["t"].get<float>() - t)) best = &line;
    return *best;
}

// The farthest the object's once-a-second lines between two game times lie from its first
// line in that span.
float Wandered(const std::vector<Json>& lines, float from, float to) {
    const Json* first = nullptr;
    float most = 0.0f;
    for (const Json& line : lines) {
        const float t = line["t"].get<float>();
        if (t < from || t > to) continue;
        if (!first) first = &line;
        most = std::fmax(most, std::hypot(line["pos"][0].get<float>() - (*first)["pos"][0].get<float>(),
                                          line["pos"][1].get<float>() - (*first)["pos"][1].get<float>()));
    }
    return most;
}

// The bearing (degrees) of a direction and of the line from one point to another.
float Bearing(const Json& direction) {
    return std::atan2(direction[1].get<float>(), direction[0].get<float>()) * 57.29578f;
}
float Bearing(const Json& from, const Json& to) {
    return std::atan2(to[1].get<float>() - from[1].get<float>(), to[0].get<float>() - from[0].get<float>()) * 57.29578f;
}
float Off(float a, float b) {
    float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
    return std::fabs(d);
}

// On the gun-hold copy of m02: the player is inserted far back, out of the raiders' sight, and
// Lane's rifleman is left out, so that the gun's coaxial bursts have the truck and its escort
// alone to lay on. The fight is the same under seeds 1 to 5; where each shell falls is the seed's.
class PlayVehicleFightBySeed : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayVehicleFightBySeed, TheRidgeGunBurstsAndShellsTheTruckAndTheEscortHoldsItWhileTheFightLasts) {
    tavrin::test::PlayRun run(std::string("vehicle-fight-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = PlayListening(run, "sp_test_gun_hold", "1800", GetParam());
    const std::uint32_t gun = run.ObjectID("Ridge Gun");
    const std::vector<Json> truck = run.Object("Supply Truck");
    const std::vector<Json> tank = run.Object("Ridge Gun");
    ASSERT_GE(truck.size(), 25u);
    ASSERT_GE(tank.size(), 25u);
    const auto truckAt = [&](float t) -> const Json& { return At(truck, t)["pos"]; };

    // The truck comes within 75 m at once: the alert, in the first seconds.
    const float alert = heard.FirstTime("Ridge Gun sez 'aieeee!  the infidel!  he is within my range!'");
    ASSERT_GE(alert, 0.0f) << heard.All();
    EXPECT_LT(alert, 3.0f);

    // The coaxial gun (item 1) bursts at the truck: every round leaves along the line to it.
    std::size_t rounds = 0;
    for (const Json& shot : run.Messages("kMsgID_Gunshot")) {
        if (shot["p"][0].get<std::uint32_t>() != gun) continue;
        ++rounds;
        EXPECT_EQ(shot["p"][1].get<int>(), 1) << shot.dump();
        const float t = shot["t"].get<float>();
        EXPECT_LT(Off(Bearing(shot["p"][3]), Bearing(shot["p"][2], truckAt(t))), 10.0f) << shot.dump();
    }
    EXPECT_GE(rounds, 20u);

    // The main gun (item 0) is laid on the truck for 7.5 s before each shell.
    const float aimed = heard.FirstTime("vehicleAI taking aimed shot at time ");
    ASSERT_GE(aimed, 0.0f) << heard.All();
    EXPECT_GE(aimed, alert + 7.5f);
    // Once the truck is destroyed the gun lays its shells on what else it sees: only those
    // thrown while the truck stands are laid on it.
    float truckDestroyed = 1.0e9f;
    for (std::size_t i = 1; i < truck.size(); ++i)
        if (truck[i]["dead"].get<bool>() && !truck[i - 1]["dead"].get<bool>()) {
            truckDestroyed = truck[i]["t"].get<float>();  // the lines come once a second
            break;
        }
    std::size_t shells = 0, atTheTruck = 0;
    for (const Json& shell : run.Messages("kMsgID_ControllerThrewItem")) {
        if (shell["p"][0].get<std::uint32_t>() != gun) continue;
        ++shells;
        EXPECT_EQ(shell["p"][1].get<int>(), 0) << shell.dump();
        EXPECT_GE(shell["t"].get<float>(), aimed - 0.05f) << shell.dump();
        if (shell["t"].get<float>() > truckDestroyed) continue;
        ++atTheTruck;
        EXPECT_LT(Off(Bearing(shell["p"][3]), Bearing(shell["p"][2], truckAt(shell["t"].get<float>()))), 5.0f)
            << shell.dump();
    }
    EXPECT_GE(shells, 1u);
    EXPECT_GE(atTheTruck, 1u);
    EXPECT_FALSE(tank.back()["dead"].get<bool>()) << "its own shell passes its hull";

    // The escort's engagement chooses the vehicle defence and halts the truck. It stands from
    // then on: the tank and the spotter on the ridge are still there, and the fight lasts.
    const std::int64_t stop = heard.First("Escort: I want Supply Truck to stop NOW!!");
    ASSERT_GE(stop, 0) << heard.All();
    EXPECT_GE(heard.FirstTime("Escort beginning defend vehicle", heard.owners[stop]), 0.0f) << heard.All();
    const float halted = heard.times[stop];
    EXPECT_LT(halted, 5.0f);
    EXPECT_LT(Wandered(truck, halted + 2.0f, 1000.0f), 0.5f) << "the truck stands: " << truck.back().dump();
    EXPECT_LT(heard.FirstTime("i declare this engagement over", heard.owners[stop]), 0.0f) << heard.All();
    EXPECT_GT(truck.back()["t"].get<float>(), 28.0f);

    // The shell is laid for its own flight (it flies straight) at the truck's body: it bursts
    // at the truck, and the truck is destroyed.
    const std::uint32_t truckID = run.ObjectID("Supply Truck");
    const std::vector<Json> damaged = run.Messages("kMsgID_VehicleDamaged");
    const Json* burst = nullptr;
    for (const Json& line : damaged)
        if (line["p"][0].get<std::uint32_t>() == truckID && !burst) burst = &line;
    ASSERT_NE(burst, nullptr) << "the shell reaches the truck";
    const Json& centre = (*burst)["p"][3];
    const Json& at = truckAt((*burst)["t"].get<float>());
    EXPECT_LT(std::hypot(centre[0].get<float>() - at[0].get<float>(), centre[1].get<float>() - at[1].get<float>()), 3.0f)
        << burst->dump();
    EXPECT_TRUE(truck.back()["dead"].get<bool>());
    EXPECT_GE(heard.FirstTime("is no longer a threat"), (*burst)["t"].get<float>()) << heard.All();
}

// The copy of m02 whose player is inserted far back, out of the raiders' sight (Lane's rifleman
// left out): the fight is the escort's against the Ridge Gun and the spotter, and its rifles
// cannot stop the gun. Its engagement takes up the truck's defence at the first contact and
// holds, since the gun and the spotter stay in sight and the contacts never reach the 30 s
// after which a fight is given up; the hold ends when the gun has put the team down, well
// inside those 30 s, and nothing of the escort acts after it.
TEST(PlayVehicleFight, TheEscortHoldsTheTruckAgainstTheRidgeGunUntilTheGunPutsItDown) {
    tavrin::test::PlayRun run("vehicle-fight-end");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = PlayListening(run, "sp_test_gun_hold", "2700");
    const std::vector<Json> tank = run.Object("Ridge Gun");
    const std::vector<Json> player = run.Object("Vane");
    ASSERT_FALSE(tank.empty());
    ASSERT_FALSE(player.empty());
    ASSERT_FALSE(player.back()["dead"].get<bool>()) << "the player is out of the fight";

    const std::int64_t stop = heard.First("Escort: I want Supply Truck to stop NOW!!");
    ASSERT_GE(stop, 0) << heard.All();
    const std::int32_t escort = heard.owners[stop];
    const float contact = heard.FirstTime("Escort: adding new enemy");
    const float defence = heard.FirstTime("Escort beginning defend vehicle", escort);
    ASSERT_GE(contact, 0.0f) << heard.All();
    ASSERT_GE(defence, contact) << heard.All();
    EXPECT_LT(defence - contact, 0.1f) << "the defence begins with the fight";

    // Both riflemen fall to the gun, the last of them while the contacts are still fresh.
    float down = 0.0f;
    for (const char* name : {"Irre", "Dask"}) {
        const float fell = heard.FirstTime(std::string(name) + ": comrades!  i've been slain!");
        ASSERT_GT(fell, defence) << name << "\n" << heard.All();
        down = std::fmax(down, fell);
    }
    EXPECT_LT(down - defence, 30.0f);
    EXPECT_FALSE(tank.back()["dead"].get<bool>()) << "rifles do not stop the gun";
    // The hold was the fight's, not a stand-down, and it ended with the team: no line of the
    // escort's engagement or its members after the last fall.
    EXPECT_LT(heard.FirstTime("i declare this engagement over", escort), 0.0f) << heard.All();
    for (std::size_t i = 0; i < heard.texts.size(); ++i) {
        if (heard.times[i] <= down + 0.1f) continue;
        const std::string& text = heard.texts[i];
        EXPECT_NE(heard.owners[i], escort) << text;
        for (const char* name : {"Escort", "Irre", "Dask"})
            EXPECT_NE(text.rfind(name, 0), 0u) << heard.times[i] << " " << text;
    }
}

// The copy of m02 whose script kills the spotter on the ridge at 12 s (no tank; the player far
// back, out of the spotter's sight): the escort's fight halts the truck where it is; it stands
// while the fight lasts; once the ridge has been quiet long enough the engagement is declared
// over, and the truck drives on to the gate.
TEST(PlayVehicleFight, TheTruckHeldForTheFightDrivesOnOnceTheEngagementIsOver) {
    tavrin::test::PlayRun run("vehicle-defence-end");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = PlayListening(run, "sp_test_ridge_cleared", "3600");
    const std::vector<Json> truck = run.Object("Supply Truck");
    ASSERT_GE(truck.size(), 55u);

    const std::int64_t stop = heard.First("Escort: I want Supply Truck to stop NOW!!");
    ASSERT_GE(stop, 0) << heard.All();
    const std::int32_t escort = heard.owners[stop];
    const float halted = heard.times[stop];
    const float over = heard.FirstTime("i declare this engagement over", escort);
    ASSERT_GT(over, 12.0f) << "not before the spotter is down\n" << heard.All();
    EXPECT_LT(over, 45.0f) << heard.All();
    // The team knows no enemy once the spotter is down; the fight is given up 20 s after he
    // was last seen, which is as he fell.
    const float gone = heard.FirstTime("Escort: Spotter is no longer a threat", escort);
    ASSERT_GT(gone, 12.0f) << heard.All();
    EXPECT_GT(over - gone, 19.5f) << heard.All();
    EXPECT_LT(over - gone, 20.1f) << heard.All();
    // Halted on the first leg, short of the corner, and standing until the fight is over.
    const Json& held = At(truck, halted + 2.0f);
    EXPECT_LT(held["pos"][0].get<float>(), 22.0f) << held.dump();
    EXPECT_LT(Wandered(truck, halted + 2.0f, over), 0.5f) << held.dump();
    // Then on round the corner to the lower gate.
    const Json& last = truck.back();
    EXPECT_LT(std::hypot(last["pos"][0].get<float>() - 26.0f, last["pos"][1].get<float>() + 24.0f), 8.0f) << last.dump();
    const Json& moving = At(truck, over + 4.0f);
    EXPECT_GT(std::hypot(moving["pos"][0].get<float>() - held["pos"][0].get<float>(),
                         moving["pos"][1].get<float>() - held["pos"][1].get<float>()),
              2.0f)
        << "driving again: " << moving.dump();
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayVehicleFightBySeed, ::testing::Values("1", "2", "3", "4", "5"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string("Seed") + info.param; });

}  // namespace
