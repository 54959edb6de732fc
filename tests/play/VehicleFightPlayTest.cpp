// The Ridge Gun, a bastion of the Quarry Raiders on the yard's ground north of the supply
// truck's route (the Ridge Gun copy of m02), heard through the debugging tool: as the truck
// and its escort come within 75 m its AI raises the alert, its turret turns on them and its
// coaxial gun bursts and its main gun shells them (each shell after an aim of 7.5 s); the
// escort team's engagement chooses to defend the truck and halts it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"

namespace {

using tavrin::test::Json;
using Record = tavrin::test::DruvoCapture;

struct Heard {
    std::vector<std::string> texts;
    std::vector<float> times;

    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : texts) n += t.find(part) != std::string::npos;
        return n;
    }
    // The game time of the first text holding the part; -1 when none does.
    float FirstTime(const std::string& part) const {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos) return times[i];
        return -1.0f;
    }
    std::string All() const {
        std::string all;
        for (std::size_t i = 0; i < texts.size(); ++i) all += std::to_string(times[i]) + " " + texts[i] + "\n";
        return all;
    }
};

// Plays the Ridge Gun mission for the frames with the tool listening; the trace is read once
// the program has ended.
Heard PlayListening(tavrin::test::PlayRun& run, const char* frames) {
    Heard heard;
    tavrin::test::ProgramRun& program = run.Program();
    const pid_t pid = program.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                     run.TracePath().string(), "--frames", frames, "--seed", "24301", "-mission",
                                     "sp_test_ridge_gun"});
    const int port = tavrin::test::RemoteConsolePort(program);
    if (port > 0) {
        tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
        if (tavrin::test::ConnectTool(tool) == "200- Connected.") {
            float last = 0.0f;
            int quiet = 0;
            const auto start = std::chrono::steady_clock::now();
            // Until the program has ended (five quiet seconds) or two minutes have passed.
            while (quiet < 10 && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
                const std::string line = tool.ReadLine(500);
                quiet = line.empty() ? quiet + 1 : 0;
                if (line.rfind("XKVV!", 0) != 0) continue;
                const std::vector<std::uint8_t> record = Record::Unescape(line);
                last = Record::Float(record, 0);
                if (Record::U32(record, 4) != 5 || record.size() <= 12) continue;
                heard.texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12),
                                         strnlen(reinterpret_cast<const char*>(record.data() + 12), record.size() - 12));
                heard.times.push_back(last);
            }
        }
    }
    EXPECT_EQ(tavrin::test::ProgramRun::Wait(pid, 120), 0);
    run.ReadTrace();
    return heard;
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

TEST(PlayVehicleFight, TheRidgeGunSeesTheTruckBurstsAndShellsItAndTheEscortDefendsIt) {
    tavrin::test::PlayRun run("vehicle-fight");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = PlayListening(run, "1260");
    const std::uint32_t gun = run.ObjectID("Ridge Gun");
    const std::vector<Json> truck = run.Object("Supply Truck");
    const std::vector<Json> tank = run.Object("Ridge Gun");
    ASSERT_GE(truck.size(), 15u);
    ASSERT_GE(tank.size(), 15u);
    // Where the truck was at a game time: its trace line nearest that time.
    const auto truckAt = [&](float t) -> const Json& {
        const Json* best = &truck.front();
        for (const Json& line : truck)
            if (std::fabs(line["t"].get<float>() - t) < std::fabs((*best)["t"].get<float>() - t)) best = &line;
        return (*best)["pos"];
    };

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
    std::size_t shells = 0;
    for (const Json& shell : run.Messages("kMsgID_ControllerThrewItem")) {
        if (shell["p"][0].get<std::uint32_t>() != gun) continue;
        ++shells;
        EXPECT_EQ(shell["p"][1].get<int>(), 0) << shell.dump();
        EXPECT_GE(shell["t"].get<float>(), aimed - 0.05f) << shell.dump();
        EXPECT_LT(Off(Bearing(shell["p"][3]), Bearing(shell["p"][2], truckAt(shell["t"].get<float>()))), 5.0f)
            << shell.dump();
    }
    EXPECT_GE(shells, 1u);
    EXPECT_FALSE(tank.back()["dead"].get<bool>()) << "its own shell passes its hull";

    // The escort's engagement chooses the vehicle defence and halts the truck.
    EXPECT_GE(heard.FirstTime("Escort beginning defend vehicle"), 0.0f) << heard.All();
    EXPECT_GE(heard.FirstTime("Escort: I want Supply Truck to stop NOW!!"), 0.0f) << heard.All();
}

}  // namespace
