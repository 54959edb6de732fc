// The player's targeted squad orders in the running game, given by pad through the team button's
// context order and heard through the debugging tool: Attack Vehicle on an enemy truck (with the
// rifle, with a hand grenade first, and with a rocket launcher), Suppress with a grenade for a start, and the medic sent
// to a fallen squad mate, by the platoon itself and by the Send Medic order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/TestEnvironment.h"

namespace {

using Reader = tavrin::test::DebugLinkReader;
using Record = tavrin::test::DruvoCapture;
using tavrin::test::Json;

// A grenade a squad mate chose for his tactic: the thrower, and the point he accepted the
// throw at (his line of it).
struct Frag {
    std::string thrower;
    std::uint32_t mate = 0;
    long accepted = -1;
    float x = 0.0f, y = 0.0f;
};

// The frag chosen at the line `tactic` (the thrower's name, then `says`): he is one of the
// player's two squad mates, a grenade's throw at a location is pushed on his stack, and after
// the choice he accepts the throw at a point.
void ChosenFrag(const Reader& heard, const tavrin::test::PlayRun& run, long tactic, const char* says, Frag& frag) {
    constexpr std::int32_t kFragLocationType = 10;
    const std::string all = heard.All();
    ASSERT_GE(tactic, 0) << all;
    const std::string& line = heard.Texts()[static_cast<std::size_t>(tactic)];
    frag.thrower = line.substr(0, line.find(says));
    ASSERT_TRUE(frag.thrower == "_Bram Holt" || frag.thrower == "_Tova Irre") << line;
    frag.mate = run.ObjectID(frag.thrower);
    bool pushed = false;
    for (const std::vector<std::uint8_t>& r : heard.StackChanges())
        pushed = pushed ||
                 (Record::S32(r, 20) == kFragLocationType && Record::S32(r, 8) == static_cast<std::int32_t>(frag.mate));
    EXPECT_TRUE(pushed) << all;
    const std::string accepting = frag.thrower + ": Accepting frag order at TargetLoc: ";
    frag.accepted = heard.Find(accepting);
    ASSERT_GT(frag.accepted, tactic) << all;
    const std::string& at = heard.Texts()[static_cast<std::size_t>(frag.accepted)];
    ASSERT_EQ(std::sscanf(at.c_str() + accepting.size(), "%f, %f", &frag.x, &frag.y), 2) << at;
}

// A thrown item's line (kMsgID_ControllerThrewItem): it left on its way to the point (x, y).
void ExpectThrownTowards(const Json& thrown, float x, float y) {
    const Json& from = thrown["p"][2];
    const Json& way = thrown["p"][3];
    const float toPoint = std::atan2(y - from[1].get<float>(), x - from[0].get<float>());
    const float heading = std::atan2(way[1].get<float>(), way[0].get<float>());
    EXPECT_LT(std::fabs(std::remainder(heading - toPoint, 6.2831853f)), 0.2f) << thrown.dump();
}

// How many of the thrower's grenades went off.
std::size_t Blasts(const tavrin::test::PlayRun& run, std::uint32_t mate) {
    std::size_t blasts = 0;
    for (const Json& blast : run.Messages("kMsgID_DetonateProjectile")) blasts += blast["p"][1].get<std::uint32_t>() == mate;
    return blasts;
}

// The truck-attack copy (sp_test_truck_attack): the player, inserted 14 m from the parked truck,
// which here is the militia's, with nobody else about, has it under his reticule; the team
// button's tap gives Attack Vehicle. Charlie takes a squad mate, his attack begins and, the
// truck being a ground vehicle and he no AT4, he takes pot-shots at it: his rounds hit it.
TEST(PlayOrders, AttackVehicleSendsASquadMateFiringOnTheTruck) {
    tavrin::test::PlayRun run("truck-attack");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    constexpr const char* kPotShots = ": i'm going to take pot-shots as my AttackVehicle tactic";
    const Reader heard = tavrin::test::ListenToMission(
        run, "sp_test_truck_attack", [&](const Reader& h) { return h.Time() > 8.0f; }, 150,
        {"--input-script", tavrin::test::SourceDir() + "/data/input/truck_attack_order.txt"});
    const std::string all = heard.All();
    run.ReadTrace();
    const std::vector<Json> orders = run.Messages("kMsgID_OrderAttackVehicle");
    ASSERT_EQ(orders.size(), 1u) << all;
    const std::uint32_t player = run.ObjectID("_Ora Vane");
    const std::uint32_t truck = run.ObjectID("Pump Truck");
    EXPECT_EQ(orders[0]["p"][0].get<std::uint32_t>(), player);
    EXPECT_EQ(orders[0]["p"][1].get<std::uint32_t>(), truck) << "the truck under the reticule";
    const std::vector<Json> chats = run.Messages("kMsgID_LocalTextChat");
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]["p"][2], "Charlie: Attacking Vehicle");
    EXPECT_GE(heard.Find("Attack Vehicle command initiated"), 0) << all;
    const long begun = heard.Find(": initializing AttackVehicle");
    ASSERT_GE(begun, 0) << all;
    const long tactic = heard.Find(kPotShots);
    ASSERT_GT(tactic, begun) << all;
    // The one attacking is a squad mate, never the player, and his rounds strike the truck.
    const std::string& line = heard.Texts()[static_cast<std::size_t>(tactic)];
    const std::string shooter = line.substr(0, line.find(kPotShots));
    EXPECT_TRUE(shooter == "_Bram Holt" || shooter == "_Tova Irre") << line;
    const std::uint32_t mate = run.ObjectID(shooter);
    std::size_t hits = 0;
    for (const Json& hit : run.Messages("kMsgID_GunshotHitController"))
        hits += hit["p"][0].get<std::uint32_t>() == mate && hit["p"][3].get<std::uint32_t>() == truck;
    std::size_t shots = 0;
    for (const Json& shot : run.Messages("kMsgID_Gunshot")) {
        EXPECT_NE(shot["p"][0].get<std::uint32_t>(), player) << shot.dump();
        shots += shot["p"][0].get<std::uint32_t>() == mate;
    }
    EXPECT_GE(shots, 3u) << "one shot after each ready check";
    EXPECT_GE(hits, 3u);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The truck attack again (sp_test_truck_frag), the squad mates carrying two hand grenades each:
// the mate the order sends chooses the grenade, and his throw is a grenade at a location: he
// accepts it at the truck, lets it go towards the truck and waits out the blast; with one
// grenade left he goes on with pot-shots. Nobody of the squad is hurt.
TEST(PlayOrders, AttackVehicleWithGrenadesThrowsOneAtTheTruckFirst) {
    constexpr float kTruck[] = {-14.0f, -15.645f};
    tavrin::test::PlayRun run("truck-frag");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    constexpr const char* kFrag = ": i'm going to frag as my AttackVehicle tactic";
    constexpr const char* kPotShots = ": i'm going to take pot-shots as my AttackVehicle tactic";
    const Reader heard = tavrin::test::ListenToMission(
        run, "sp_test_truck_frag", [&](const Reader& h) { return h.Count(kPotShots) >= 1 || h.Time() > 15.0f; }, 150,
        {"--input-script", tavrin::test::SourceDir() + "/data/input/truck_attack_order.txt"});
    const std::string all = heard.All();
    run.ReadTrace();
    ASSERT_EQ(run.Messages("kMsgID_OrderAttackVehicle").size(), 1u) << all;
    // The grenade's steps, his own lines in order: accepted at the truck (on the ground), thrown,
    // the blast waited out, and back to the attack, now with the rifle.
    Frag frag;
    ASSERT_NO_FATAL_FAILURE(ChosenFrag(heard, run, heard.Find(kFrag), kFrag, frag));
    EXPECT_LT(std::hypot(frag.x - kTruck[0], frag.y - kTruck[1]), 0.5f)
        << heard.Texts()[static_cast<std::size_t>(frag.accepted)];
    long step = frag.accepted;
    for (const char* next : {": Chucking a grenade as far as i can", ": fire in the hole!", ": should be safe now",
                             ": initializing, fragging", kPotShots}) {
        const long found = heard.Find(frag.thrower + next);
        EXPECT_GT(found, step) << next << "\n" << all;
        step = std::max(step, found);
    }
    EXPECT_EQ(heard.Count(": crap!  da man sez i can't frag"), 0u) << all;
    EXPECT_EQ(heard.Count("can't frag it"), 0u) << all;
    // His body lets one grenade go, towards the truck, and it goes off.
    std::vector<Json> throws;
    for (const Json& thrown : run.Messages("kMsgID_ControllerThrewItem"))
        if (thrown["p"][0].get<std::uint32_t>() == frag.mate) throws.push_back(thrown);
    ASSERT_EQ(throws.size(), 1u);
    ExpectThrownTowards(throws[0], kTruck[0], kTruck[1]);
    EXPECT_EQ(Blasts(run, frag.mate), 1u);
    for (const char* name : {"_Ora Vane", "_Bram Holt", "_Tova Irre"}) {
        const std::vector<Json> lines = run.Object(name);
        ASSERT_FALSE(lines.empty()) << name;
        EXPECT_EQ(lines.back()["health"].get<int>(), 0) << lines.back().dump();
    }
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The truck attack again (sp_test_truck_launcher), the squad mates carrying the launcher kit (the
// rifle, and a rocket launcher of weapon motion 4): the mate the order sends chooses his launcher,
// draws it, and his rocket leaves the launcher as a projectile, strikes the truck and wrecks it;
// the attack then ends on the wreck. Nobody of the squad is hurt by the blast or the back blast.
TEST(PlayOrders, AttackVehicleWithALauncherRocketsTheTruck) {
    constexpr std::int8_t kLauncherSlot = 1;
    tavrin::test::PlayRun run("truck-launcher");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    constexpr const char* kLauncher = ": i'm going to shoot my AT4 as my AttackVehicle tactic";
    constexpr const char* kNeutralized = ": ending AttackVehicle, Vehicle is neutralized";
    const Reader heard = tavrin::test::ListenToMission(
        run, "sp_test_truck_launcher",
        [&](const Reader& h) {
            // A second on past the end of the attack, for the wreck's once-a-second line.
            const long end = h.Find(kNeutralized);
            return (end >= 0 && h.Time() > h.TextTimes()[static_cast<std::size_t>(end)] + 1.1f) || h.Time() > 10.0f;
        },
        150,
        {"--input-script", tavrin::test::SourceDir() + "/data/input/truck_attack_order.txt"});
    const std::string all = heard.All();
    run.ReadTrace();
    ASSERT_EQ(run.Messages("kMsgID_OrderAttackVehicle").size(), 1u) << all;
    const long tactic = heard.Find(kLauncher);
    ASSERT_GT(tactic, heard.Find(": initializing AttackVehicle")) << all;
    const std::string& line = heard.Texts()[static_cast<std::size_t>(tactic)];
    const std::string shooter = line.substr(0, line.find(kLauncher));
    ASSERT_TRUE(shooter == "_Bram Holt" || shooter == "_Tova Irre") << line;
    EXPECT_EQ(heard.Count(": i'm going to take pot-shots as my AttackVehicle tactic"), 0u) << all;
    const std::uint32_t mate = run.ObjectID(shooter);
    const std::uint32_t truck = run.ObjectID("Pump Truck");
    // The rocket is launched from the launcher's slot, not traced as a bullet.
    std::vector<Json> launches;
    for (const Json& thrown : run.Messages("kMsgID_ControllerThrewItem"))
        if (thrown["p"][0].get<std::uint32_t>() == mate) launches.push_back(thrown);
    ASSERT_GE(launches.size(), 1u) << all;
    EXPECT_EQ(launches[0]["p"][1].get<int>(), kLauncherSlot) << launches[0].dump();
    for (const Json& hit : run.Messages("kMsgID_GunshotHitController"))
        EXPECT_NE(hit["p"][0].get<std::uint32_t>(), mate) << "no bullet of his: " << hit.dump();
    // It bursts on the truck, whose damage wrecks it.
    std::vector<Json> blasts;
    for (const Json& detonated : run.Messages("kMsgID_DetonateProjectile"))
        if (detonated["p"][1].get<std::uint32_t>() == mate) blasts.push_back(detonated);
    ASSERT_GE(blasts.size(), 1u) << all;
    EXPECT_EQ(blasts[0]["p"][2].get<std::uint32_t>(), truck) << "a direct hit: " << blasts[0].dump();
    bool wrecked = false;
    for (const Json& damaged : run.Messages("kMsgID_VehicleDamaged"))
        wrecked = wrecked || (damaged["p"][0].get<std::uint32_t>() == truck && (damaged["p"][2].get<int>() & 1) != 0);
    EXPECT_TRUE(wrecked) << all;
    const std::vector<Json> truckLines = run.Object("Pump Truck");
    ASSERT_FALSE(truckLines.empty());
    EXPECT_TRUE(truckLines.back()["dead"].get<bool>()) << truckLines.back().dump();
    EXPECT_GT(heard.Find(shooter + kNeutralized), tactic) << all;
    for (const char* name : {"_Ora Vane", "_Bram Holt", "_Tova Irre"}) {
        const std::vector<Json> lines = run.Object(name);
        ASSERT_FALSE(lines.empty()) << name;
        EXPECT_EQ(lines.back()["health"].get<int>(), 0) << lines.back().dump();
    }
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The same squad inserted facing away from the truck, to the open yard north-west between the
// searchlight and the pine (sp_test_truck_frag_yard): the player takes Suppress from the team
// menu, each mate suppresses the ground some 35 m ahead, within a throw and in the clear, and the
// first to choose throws a grenade there as his suppression (the team's one grenade: the other
// fires). His grenade goes that way and off, and once it is safe he suppresses with his rifle.
TEST(PlayOrders, SuppressWithGrenadesStartsWithOneThrownAtTheGroundAhead) {
    tavrin::test::PlayRun run("suppress-frag");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    constexpr const char* kFrag = ": I'm going to frag as my suppression tactic";
    constexpr const char* kBurst = ": Attempting suppression burst";
    constexpr const char* kSafe = ": should be safe now";
    const Reader heard = tavrin::test::ListenToMission(
        run, "sp_test_truck_frag_yard",
        [&](const Reader& h) {
            const long safe = h.Find(kSafe);
            if (safe < 0) return h.Time() > 20.0f;
            const std::string& line = h.Texts()[static_cast<std::size_t>(safe)];
            const std::string who = line.substr(0, line.find(kSafe));
            for (std::size_t i = static_cast<std::size_t>(safe); i < h.Texts().size(); ++i)
                if (h.Texts()[i] == who + kBurst) return true;
            return h.Time() > 20.0f;
        },
        150, {"--input-script", tavrin::test::SourceDir() + "/data/input/truck_frag_suppress.txt"});
    const std::string all = heard.All();
    run.ReadTrace();
    ASSERT_EQ(run.Messages("kMsgID_OrderSquadSuppress").size(), 1u) << all;
    EXPECT_TRUE(run.Messages("kMsgID_OrderAttackVehicle").empty());
    ASSERT_EQ(heard.Count(kFrag), 1u) << all;
    // Accepted at the suppressed ground, 35 m ahead of him; thrown; the blast waited out; then
    // his rifle's bursts.
    Frag frag;
    ASSERT_NO_FATAL_FAILURE(ChosenFrag(heard, run, heard.Find(kFrag), kFrag, frag));
    std::vector<Json> throws;
    for (const Json& thrown : run.Messages("kMsgID_ControllerThrewItem")) throws.push_back(thrown);
    ASSERT_EQ(throws.size(), 1u) << "one grenade for the team\n" << all;
    EXPECT_EQ(throws[0]["p"][0].get<std::uint32_t>(), frag.mate);
    const Json& from = throws[0]["p"][2];
    EXPECT_NEAR(std::hypot(frag.x - from[0].get<float>(), frag.y - from[1].get<float>()), 35.0f, 1.0f)
        << heard.Texts()[static_cast<std::size_t>(frag.accepted)];
    ExpectThrownTowards(throws[0], frag.x, frag.y);
    // The grenade flies without drag, as his aim reckons: where it leaves his hand at its speed
    // under gravity alone, it comes down on the point he aimed at (the scattered one, when he
    // scattered it; its height is heard only then).
    const std::string scattered = frag.thrower + ": Modified Grenade TargetLoc: ";
    const long modified = heard.Find(scattered);
    float aim[3] = {};
    if (modified > frag.accepted &&
        std::sscanf(heard.Texts()[static_cast<std::size_t>(modified)].c_str() + scattered.size(), "%f, %f, %f", &aim[0],
                    &aim[1], &aim[2]) == 3) {
        const Json& way = throws[0]["p"][3];
        const float speed = throws[0]["p"][4].get<float>();
        float u[3];
        for (int i = 0; i < 3; ++i) u[i] = way[i].get<float>() * speed;
        const float norm = std::sqrt(way[0].get<float>() * way[0].get<float>() + way[1].get<float>() * way[1].get<float>() +
                                     way[2].get<float>() * way[2].get<float>());
        for (float& c : u) c /= norm;
        constexpr float kGravity = 9.8f;
        const float rise = from[2].get<float>() - aim[2];
        const float t = (u[2] + std::sqrt(u[2] * u[2] + 2.0f * kGravity * rise)) / kGravity;
        const float downX = from[0].get<float>() + u[0] * t, downY = from[1].get<float>() + u[1] * t;
        EXPECT_LT(std::hypot(downX - aim[0], downY - aim[1]), 1.0f)
            << "comes down at " << downX << ", " << downY << "\n" << throws[0].dump();
    }
    // Each step looked for after the one before it.
    std::size_t step = static_cast<std::size_t>(frag.accepted);
    for (const char* next : {": fire in the hole!", kSafe, kBurst}) {
        std::size_t found = step + 1;
        while (found < heard.Texts().size() && heard.Texts()[found] != frag.thrower + next) ++found;
        ASSERT_LT(found, heard.Texts().size()) << next << "\n" << all;
        step = found;
    }
    EXPECT_EQ(Blasts(run, frag.mate), 1u);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The field-medic copy (sp_test_field_medic): the squad of four waits in the hut with nobody
// about; two seconds in, the script names the first squad mate (spawned with the squad after the
// pre-action step) and incapacitates him. Once a quarter of his 45 s to live has gone by, the
// platoon sends a medic of its own: one of the two other squad mates moves into Bravo, is given
// the medic behaviour and treats the fallen man, whose clock stops: he outlives his 45 s.
TEST(PlayOrders, TheAutomaticMedicTreatsTheSquadMateTheScriptFelled) {
    constexpr std::int32_t kMedicType = 14;
    constexpr std::int32_t kPlayDoctor = 14;
    tavrin::test::PlayRun run("field-medic");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Reader heard =
        tavrin::test::ListenToMission(run, "sp_test_field_medic", [&](const Reader& h) { return h.Time() > 50.0f; }, 150);
    const std::string all = heard.All();
    run.ReadTrace();
    EXPECT_EQ(run.Program().Log().find("Script Error: Actor 40"), std::string::npos) << "the script found its squad mate";
    const std::vector<Json> fallen = run.Object("_Bram Holt");
    ASSERT_FALSE(fallen.empty());
    float downAt = -1.0f;
    for (const Json& line : fallen)
        if (downAt < 0.0f && line["health"].get<int>() == 2) downAt = line["t"].get<float>();
    EXPECT_GT(downAt, 1.9f);
    EXPECT_LT(downAt, 3.1f);
    const long sent = heard.Find("Send Auto Medic command initiated");
    ASSERT_GE(sent, 0) << all;
    const float sentAt = heard.TextTimes()[static_cast<std::size_t>(sent)];
    EXPECT_GT(sentAt, 2.0f + 45.0f * 0.25f) << "not before a quarter of his time has gone";
    EXPECT_LT(sentAt, 2.0f + 45.0f * 0.25f + 2.0f) << "a triage pass each second";
    // The medic: a squad mate other than the player and the fallen man, given the behaviour.
    const std::uint32_t player = run.ObjectID("_Ora Vane");
    const std::uint32_t patient = run.ObjectID("_Bram Holt");
    std::int32_t medic = -1;
    for (const std::vector<std::uint8_t>& r : heard.StackChanges())
        if (medic < 0 && Record::S32(r, 20) == kMedicType) medic = Record::S32(r, 8);
    ASSERT_GE(medic, 0) << all;
    EXPECT_NE(static_cast<std::uint32_t>(medic), player);
    EXPECT_NE(static_cast<std::uint32_t>(medic), patient);
    // He treats him at his side; the treatment ends, the patient is healed (wounded, no longer
    // down) and gets up, and he lives on past his 45 s.
    const auto fallenAt = [&](int frame) -> const Json* {
        for (const Json& line : fallen)
            if (line["f"].get<int>() == frame) return &line;
        return nullptr;
    };
    bool treated = false;
    for (const char* name : {"_Tova Irre", "_Militia Rifleman"}) {
        if (run.ObjectID(name) != static_cast<std::uint32_t>(medic)) continue;
        for (const Json& line : run.Object(name)) {
            if (line["motion"].get<int>() != kPlayDoctor) continue;
            const Json* down = fallenAt(line["f"].get<int>());
            if (!down) continue;
            treated = true;
            EXPECT_LT(std::hypot(line["pos"][0].get<float>() - (*down)["pos"][0].get<float>(),
                                 line["pos"][1].get<float>() - (*down)["pos"][1].get<float>()), 2.5f) << line.dump();
        }
    }
    EXPECT_TRUE(treated) << all;
    const std::vector<Json> healed = run.Messages("kMsgID_HumanHealed");
    ASSERT_EQ(healed.size(), 1u) << "the treatment ends once";
    EXPECT_EQ(healed[0]["p"][0].get<std::uint32_t>(), patient);
    EXPECT_EQ(healed[0]["p"][1].get<std::uint32_t>(), static_cast<std::uint32_t>(medic));
    const Json& at = fallen.back();
    EXPECT_GT(at["t"].get<float>(), downAt + 46.0f);
    EXPECT_FALSE(at["dead"].get<bool>()) << at.dump();
    EXPECT_EQ(at["health"].get<int>(), 1) << "healed, wounded still: " << at.dump();
    EXPECT_NE(at["motion"].get<int>(), 13) << "up again: " << at.dump();
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The field-medic copy again, the player ordering the medic himself: looking down onto the fallen
// squad mate, he taps the team button, whose context order is then Send Medic. Charlie takes the
// squad mate nearest the fallen man (never the fallen man), who is given the medic behaviour and
// treats him, all before the platoon's own medic would have been sent.
TEST(PlayOrders, SendMedicSendsCharlieToTreatTheFallenMate) {
    constexpr std::int32_t kMedicType = 14;
    constexpr std::int32_t kPlayDoctor = 14;
    tavrin::test::PlayRun run("field-medic-order");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Reader heard = tavrin::test::ListenToMission(
        run, "sp_test_field_medic", [&](const Reader& h) { return h.Time() > 12.5f; }, 150,
        {"--input-script", tavrin::test::SourceDir() + "/data/input/field_medic_order.txt"});
    const std::string all = heard.All();
    run.ReadTrace();
    const std::uint32_t player = run.ObjectID("_Ora Vane");
    const std::uint32_t patient = run.ObjectID("_Bram Holt");
    const std::vector<Json> orders = run.Messages("kMsgID_OrderSendMedic");
    ASSERT_EQ(orders.size(), 1u) << all;
    EXPECT_EQ(orders[0]["p"][0].get<std::uint32_t>(), player);
    EXPECT_EQ(orders[0]["p"][1].get<std::uint32_t>(), patient) << "the man under the reticule";
    const std::vector<Json> chats = run.Messages("kMsgID_LocalTextChat");
    ASSERT_FALSE(chats.empty());
    EXPECT_EQ(chats[0]["p"][2], "Charlie: Sending Medic");
    const long sent = heard.Find("Send Medic command initiated");
    ASSERT_GE(sent, 0) << all;
    EXPECT_LT(heard.Find("Send Auto Medic command initiated"), 0) << all;
    // One squad mate into Charlie (fire team 2), and he is the one given the behaviour.
    std::int32_t charlie = -1;
    for (const Json& change : run.Messages("kMsgID_HumanChangeTeams"))
        if (change["p"][3].get<int>() == 2) charlie = change["p"][5].get<std::int32_t>();
    ASSERT_GE(charlie, 0);
    EXPECT_NE(static_cast<std::uint32_t>(charlie), player);
    EXPECT_NE(static_cast<std::uint32_t>(charlie), patient);
    std::int32_t medic = -1;
    for (const std::vector<std::uint8_t>& r : heard.StackChanges())
        if (medic < 0 && Record::S32(r, 20) == kMedicType) medic = Record::S32(r, 8);
    EXPECT_EQ(medic, charlie) << all;
    bool treated = false;
    for (const char* name : {"_Tova Irre", "_Militia Rifleman"})
        if (run.ObjectID(name) == static_cast<std::uint32_t>(charlie))
            for (const Json& line : run.Object(name)) treated = treated || line["motion"].get<int>() == kPlayDoctor;
    EXPECT_TRUE(treated) << all;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
