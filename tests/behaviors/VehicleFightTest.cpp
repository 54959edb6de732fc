// A vehicle's fighting on an armed stand-in vehicle of the simulation's objects, its turrets
// without nodes (a turret never stepped is off target, a stepped one on target): the ballistic
// aim, the weapon count, the threat priorities, the engage behaviour's states (no weapons, a
// gun whose turret stays off target, the first aimed shell, a friendly in the line), the
// destroy-target step and its stream form, and the vehicle AI's stream form with the count.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "ai/AITestSupport.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/DefendVehicleBehavior.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/VehicleDestroyTargetBehavior.h"
#include "behaviors/VehicleEngageThreatBehavior.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/items/Firearm.h"
#include "objects/items/ThrownItem.h"
#include "objects/vehicles/StubVehicle.h"
#include "scene/portal/Actor.h"
#include "simulation/CombatFixture.h"
#include "simulation/SimulationMgrFixture.h"
#include "support/AssertRecorder.h"
#include "unitai/HumanAI.h"
#include "unitai/VehicleAI.h"
#include "world/awareness/AwarenessEntry.h"

namespace {

using simulation_test::kClass_Soldier;
using simulation_test::TestController;
using Engage = VehicleEngageThreatBehavior;

// Fights a vehicle frame by frame with the clock, the turrets and the target points all moved by
// the test. SetUp registers the vehicle's class under this id, creates it through the simulation
// and attaches an AI. A test then hands out items and turrets, calls Count so that the AI knows
// its weapons, and repeats Step and EngageFrame. What happened is read from the triggers in the
// command state and from the behaviour's state and timer. The ride tests a soldier's behaviour
// with a truck class of its own.
constexpr std::uint16_t kClass_Armed = 42;
// The created object and the AI made for it share this id.
constexpr std::uint32_t kVehicleID = 20;

// A ground vehicle of the simulation's list with the items and turrets a test gives it.
class ArmedVehicle : public objects_test::StubVehicle {
public:
    ArmedVehicle() {
        auto* body = new Actor(0);
        body->SetNode(new KQNode());
        SetActor(body, nullptr);
    }
    // The vehicle owns what Give put in its slots; empty slots are null and skipped.
    ~ArmedVehicle() override {
        for (KQObject* item : mItems)
            if (item) item->Release();
    }
    std::uint16_t GetClassID() const override { return kClass_Armed; }
    void Initialize(KQObject*) override {}
    bool IsGroundVehicle() const override { return true; }
    KQObject* GetItem(std::int32_t slot) const override {
        // A slot outside 0 to 7 answers null, like an empty one, so callers may probe past the
        // end.
        return slot >= 0 && slot < 8 ? mItems[slot] : nullptr;
    }
    // Takes over the caller's reference, which the destructor releases. The slot must be from 0 to
    // 7 and still empty, as nothing here checks it or releases an earlier item.
    void Give(std::int32_t slot, KQObject* item) { mItems[slot] = item; }
    void AddTurrets(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) mTurret.Add(new SimTurret());
    }
    // The turret's aiming step: without nodes it is on target from then on.
    void Step(std::uint32_t turret) { mTurret[turret]->AimAt(true, 0.016f); }
    // A rider on a seat of its own.
    void Seat(std::uint32_t riderID) {
        SimVehicleSeat seat;
        seat.mOccupied = true;
        seat.mRiderID = riderID;
        mSeats.Add(seat);
    }
    KQObject* mItems[8] = {};
};

// SetUp registers this under the armed class id, so Make creates an ArmedVehicle and the cast in
// SetUp succeeds.
KQStreamable* MakeArmed() { return new ArmedVehicle(); }

// The vehicle's AI, its vehicle set by the test, engaging soldiers within 50 m.
class ArmedAI : public VehicleAI {
public:
    ArmedAI() : VehicleAI(kVehicleID) { SetName("Ridge Gun"); }
    Kind GetKind() const override { return kGround; }
    // The limit is inclusive. It separates the tests at 20 m, where a gun goes straight to its
    // burst, from those with targets at 60 m or 80 m.
    bool CanEngageHumanAt(float distance) const override { return distance <= 50.0f; }
    // The location is copied once, so the vehicle must already stand in its place; moving it later
    // does not move the AI. Null detaches the vehicle and leaves the last location.
    void Attach(SimVehicle* vehicle) {
        mSimVehicle = vehicle;
        if (vehicle) mLocation = vehicle->GetWorldPosition();
    }
};

// Gives each test one armed vehicle at the origin with an AI attached, but with no items, turrets
// or counted weapons.
class VehicleFightTest : public simulation_test::SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        // The factory in place before is kept, so that TearDown can put it back for other tests.
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        BehaviorTable::Install();
        // The class must be registered before Make asks for an object of it.
        IKQClassUtils::Get()->RegisterClass(kClass_Armed, &MakeArmed);
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        Make(kVehicleID, kClass_Armed, "Ridge Gun");
        vehicle_ = dynamic_cast<ArmedVehicle*>(objects_->GetGameObject(kVehicleID));
        ASSERT_NE(vehicle_, nullptr);
        // Placed before Attach, which copies the position.
        vehicle_->SetPosition(KQVector3(0.0f, 0.0f, 0.0f));
        ai_ = new ArmedAI();
        ai_->Attach(vehicle_);
    }
    void TearDown() override {
        // The AI goes before the manager and the simulation. The vehicle is not deleted here,
        // because it belongs to the simulation's object list. Both pointers start as null, so a
        // SetUp that stopped early leaves these deletes nothing to do.
        delete ai_;
        delete mgr_ai_;
        IHumanAIFactory::Set(previousFactory_);
        SimulationMgrTest::TearDown();
    }
    // Game time on by the milliseconds (no simulation step).
    void Tick(std::uint32_t ms = 16) {
        // Moving the fake time is not enough: game time follows only when the clock is updated.
        bus_test::FakeNow() += ms;
        clock_->Update();
    }
    // One frame of the engage behaviour at the point: the command state cleared first, as
    // the vehicle AI's frame does.
    void EngageFrame(Engage& engage, const KQVector3& at, std::uint32_t ms = 16) {
        // The clock moves first, so the step sees the new time. With the control bits cleared
        // before it, a trigger found down afterwards was pulled in this very frame.
        Tick(ms);
        ai_->GetCommandState().mControl = 0;
        // Each of the four weapon slots gets the same point, so a test need not care which slot
        // its item is in.
        for (std::uint32_t i = 0; i < 4; ++i) engage.SetTargetPoint(i, at);
        engage.Engage(ai_);
    }
    bool TriggerDown(std::uint32_t item) { return ai_->GetCommandState().IsTriggerDown(item); }
    // Tests call this after handing out items; without it the engage step finds no weapons, and a
    // second call changes nothing.
    void Count() { ai_->GetInventory().CountWeapons(); }

    ai_test::CountingFactory factory_;
    VokAIMgr* mgr_ai_ = nullptr;
    ArmedVehicle* vehicle_ = nullptr;
    ArmedAI* ai_ = nullptr;

private:
    IHumanAIFactory* previousFactory_ = nullptr;
};

TEST(VehicleAim, TheSearchTakesTheFirstElevationThatReachesWithinItsLimits) {
    using namespace vehicle_aim;
    const KQVector3 muzzle(0.0f, 0.0f, 2.0f);
    struct Case {
        KQVector3 target;
        float elevation;
        const char* what;
    };
    // The closed form's lower elevation for 80 m on the level: asin(g d / v^2) / 2.
    const float level = 0.5f * std::asin(kGravity * 80.0f / (kMuzzleSpeed * kMuzzleSpeed));
    // The muzzle is 2 m up, so a target height of 2 is level with it. In the second case the
    // target is 50 m out and 100 m down, well below the lowest elevation's line, so the search
    // stops at its first try.
    const Case cases[] = {
        {KQVector3(80.0f, 0.0f, 2.0f), level, "on the level"},
        {KQVector3(0.0f, 50.0f, -98.0f), kLowestElevation, "far below: the lowest elevation already reaches"},
        {KQVector3(1500.0f, 0.0f, 2.0f), kHighestElevation, "past the greatest range: 45 degrees"},
    };
    for (const Case& c : cases) {
        // Only the horizontal distance counts here: the case far below has a range of 50 m, not
        // the 112 m of the straight line.
        const float range = std::hypot(c.target.x, c.target.y);
        const KQVector3 aim = BallisticAim(muzzle, c.target);
        EXPECT_FLOAT_EQ(aim.x, c.target.x) << c.what;
        EXPECT_FLOAT_EQ(aim.y, c.target.y) << c.what;
        // The aim point keeps the target's x and y and changes only in height, so the elevation
        // can be worked back from its rise over the muzzle.
        const float elevation = std::atan2(aim.z - muzzle.z, range);
        // The search goes up in fixed steps, so it may overshoot the exact elevation by less than
        // one step. The small allowance below is for rounding.
        EXPECT_GE(elevation, c.elevation - 1e-4f) << c.what;
        EXPECT_LT(elevation, c.elevation + kElevationStep) << c.what;
    }
    // With no horizontal distance there is no elevation to search for, and the target comes back
    // unchanged.
    EXPECT_EQ(BallisticAim(muzzle, KQVector3(0.0f, 0.0f, 40.0f)), KQVector3(0.0f, 0.0f, 40.0f)) << "straight above";
}

TEST_F(VehicleFightTest, TheWeaponsAreCountedOnceAndAgainAfterARead) {
    vehicle_->Give(0, ThrownItem::Create());
    vehicle_->Give(1, Firearm::Create());
    VehicleAIInventory& inventory = ai_->GetInventory();
    EXPECT_EQ(inventory.GetNumWeapons(), 0) << "not counted before the first frame";
    Count();
    EXPECT_EQ(inventory.GetNumWeapons(), 2);
    EXPECT_TRUE(inventory.HasWeaponOfKind(VehicleAIInventory::kFirearm));
    EXPECT_TRUE(inventory.HasWeaponOfKind(VehicleAIInventory::kThrown));
    EXPECT_FALSE(inventory.HasWeaponOfKind(3));
    // A third weapon after the count stays unnoticed, as the second Count does nothing.
    vehicle_->Give(2, Firearm::Create());
    Count();
    EXPECT_EQ(inventory.GetNumWeapons(), 2) << "counted once";

    // A read count stands until the next frame counts the slots again.
    for (const std::int32_t stored : {1, 5}) {
        std::ostringstream out;
        // The stored form read here is just the count. A value of 1 is accepted although three
        // slots are filled; 5 is refused because the limit is 4.
        VokPut<std::int32_t>(out, stored);
        std::istringstream in(out.str());
        VokStreamReader reader(in, "test");
        ArmedAI read;
        read.Attach(vehicle_);
        const bool ok = read.GetInventory().Read(reader);
        EXPECT_EQ(ok, stored <= 4) << stored;
        if (!ok) continue;
        EXPECT_EQ(read.GetInventory().GetNumWeapons(), 1);
        // The read asked for a new count, so this one looks at the slots again and finds all three
        // weapons, including the one added late.
        read.GetInventory().CountWeapons();
        EXPECT_EQ(read.GetInventory().GetNumWeapons(), 3);
    }
}

TEST_F(VehicleFightTest, ThreatPrioritiesPreferTheHuntedAndKeepTheFirstOfEquals) {
    TestController* soldier = Make(31, kClass_Soldier, "rifleman");
    TestController* other = Make(32, kClass_Soldier, "gunner");
    TestController* truck = Make(33, 40, "truck");
    ASSERT_TRUE(soldier && other && truck);
    for (TestController* c : {soldier, other, truck}) {
        c->SetTeam(1);
        // All three stand at 30 m. The far entry places its contact about 501 m away instead, so
        // the cases using it show that the radius is measured to the entry's place and not to the
        // controller's.
        c->SetPosition(KQVector3(30.0f, 0.0f, 0.0f));
    }
    AwarenessEntry near;
    near.Set(KQVector3(30.0f, 0.0f, 0.0f), 0.0f, kAwareState_Seen, kAwareKind_Soldier, 1, 31);
    AwarenessEntry far;
    far.Set(KQVector3(30.0f, 500.0f, 0.0f), 0.0f, kAwareState_Seen, kAwareKind_Soldier, 1, 31);
    VehicleAIAwareness& awareness = ai_->GetAwareness();
    struct Case {
        std::int32_t hunted, huntedUnit;
        bool free, fireLocation;
        const AwarenessEntry* entry;
        const TestController* who;
        std::uint32_t priority;
        const char* what;
    };
    const std::int32_t company1 = static_cast<std::int32_t>(0x01FFFF00u);
    // A soldier is worth 1 and a vehicle 2, and belonging to the hunted unit adds 4: a truck gets
    // 2 + 4 = 6, a soldier 1 + 4 = 5. The hunted object gets 8 outright. The last two rows show
    // that a hunt passes over the free engagement rule, the radius and, for the object, a set fire
    // location.
    const Case cases[] = {
        {-1, -1, true, false, &near, soldier, 1, "a soldier"},
        {-1, -1, true, false, &near, truck, 2, "a vehicle"},
        {31, -1, true, false, &near, soldier, 8, "the hunted object"},
        {-1, company1, true, false, &near, truck, 6, "a vehicle of the hunted company"},
        {-1, company1, true, false, &near, soldier, 5, "a soldier of the hunted company"},
        {-1, -1, true, true, &near, soldier, 0, "a fire location is set"},
        {-1, -1, false, false, &near, soldier, 0, "weapons not free"},
        {-1, -1, true, false, &far, soldier, 0, "past the engage radius"},
        {31, -1, false, true, &far, soldier, 8, "the hunted object, whatever the rules"},
        {-1, company1, false, false, &far, soldier, 5, "the hunted unit, whatever the rules"},
    };
    for (const Case& c : cases) {
        // Every setting is written for every case, so nothing carries over from the row before.
        ai_->SetTargetObject(c.hunted);
        ai_->SetTargetUnit(c.huntedUnit);
        ai_->SetAllowFreeEngagement(c.free);
        ai_->SetFreeEngagementRange(100.0f);
        if (c.fireLocation) ai_->SetTargetLocation(KQVector3(5.0f, 5.0f, 0.0f));
        else ai_->ClearTargetLocation();
        EXPECT_EQ(awareness.GetThreatPriority(*c.entry, *c.who), c.priority) << c.what;
    }
    // Equal priorities: the first offered stays.
    ai_->SetTargetObject(-1);
    ai_->SetTargetUnit(-1);
    ai_->SetAllowFreeEngagement(true);
    ai_->ClearTargetLocation();
    awareness.ClearThreats();
    // Both soldiers rate 1 and only one threat is held, so the second changes nothing. The truck
    // rates 2 and takes the place.
    awareness.AddThreat(&near, soldier);
    awareness.AddThreat(&near, other);
    ASSERT_EQ(awareness.GetNumThreats(), 1u);
    EXPECT_EQ(awareness.GetThreat(0)->mVokSimController, soldier);
    awareness.AddThreat(&near, truck);
    EXPECT_EQ(awareness.GetThreat(0)->mVokSimController, truck) << "a vehicle beats a soldier";
}

TEST_F(VehicleFightTest, AThreatKnownOnlyByReportGetsTargetPointsButNoEngageStep) {
    vehicle_->AddTurrets(1);
    vehicle_->Give(0, Firearm::Create());
    Count();
    TestController* enemy = Make(61, kClass_Soldier, "raider");
    ASSERT_NE(enemy, nullptr);
    enemy->SetTeam(1);
    enemy->SetPosition(KQVector3(20.0f, 5.0f, 0.0f));
    VehicleAICombat& combat = ai_->GetCombat();
    ASSERT_NE(combat.GetEngageBehavior(), nullptr) << "taken from its pool with the AI";
    struct Case {
        std::uint32_t state;
        bool engaged;
    };
    // The reported case must come first: once the seen case has set the burst state, it could not
    // be told whether a later frame had engaged.
    for (const Case c : {Case{kAwareState_Reported, false}, Case{kAwareState_Seen, true}}) {
        AwarenessEntry entry;
        entry.Set(KQVector3(20.0f, 5.0f, 0.0f), 0.0f, c.state, kAwareKind_Soldier, 1, 61);
        // Both passes offer the same soldier at the same priority, and the first of equals stays,
        // so the earlier entry has to go.
        ai_->GetAwareness().ClearThreats();
        ai_->GetAwareness().AddThreat(&entry, enemy);
        Tick();
        combat.EngageThreats();
        // The target point is the enemy's eye position in both states, so a report is enough to
        // aim at but not to fire on.
        EXPECT_EQ(combat.GetTargetPoint(0), enemy->GetAimEyePosition()) << "state " << c.state;
        // The soldier is about 20.6 m away, inside the 50 m limit, so an engage step moves a gun
        // to its burst at once.
        EXPECT_EQ(combat.GetWeaponState(0) == VehicleEngageThreatBehavior::kGunBurst, c.engaged) << "state " << c.state;
    }
    // No threat and no fire location: nothing engages.
    ai_->GetAwareness().ClearThreats();
    // An engage step would touch the timer; the same value after a tick shows that none ran.
    const float timer = combat.GetWeaponTimer(0);
    Tick();
    combat.EngageThreats();
    EXPECT_EQ(combat.GetWeaponTimer(0), timer);
}

TEST_F(VehicleFightTest, WithoutCountedWeaponsTheEngageStepDoesNothing) {
    vehicle_->AddTurrets(2);
    vehicle_->Give(0, Firearm::Create());
    Engage engage;
    // The firearm is in its slot, but the weapons were never counted. The next test's set-up
    // differs in that count and reaches the burst state in its first frame, whereas here 30 frames
    // leave state and timer as they began.
    for (int frame = 0; frame < 30; ++frame) EngageFrame(engage, KQVector3(20.0f, 0.0f, 1.5f));
    EXPECT_EQ(ai_->GetCommandState().mControl, 0u);
    EXPECT_EQ(engage.GetWeaponState(0), Engage::kAcquire);
    EXPECT_EQ(engage.GetWeaponTimer(0), Engage::kNoTime);
}

TEST_F(VehicleFightTest, AGunWhoseTurretIsOffTargetNeverOpensFire) {
    vehicle_->AddTurrets(1);
    vehicle_->Give(0, Firearm::Create());
    Count();
    Engage engage;
    EngageFrame(engage, KQVector3(20.0f, 0.0f, 1.5f));
    EXPECT_EQ(engage.GetWeaponState(0), Engage::kGunBurst) << "a gun within 50 m bursts";
    // 250 frames of 16 ms are 4 s, far longer than the pause before a burst, so only the turret
    // can be holding the fire.
    for (int frame = 0; frame < 250; ++frame) {
        EngageFrame(engage, KQVector3(20.0f, 0.0f, 1.5f));
        ASSERT_FALSE(TriggerDown(0)) << "frame " << frame;
    }
    EXPECT_EQ(engage.GetWeaponState(0), Engage::kGunBurst);
    // On target it fires once the pause (at most 0.75 s) is over.
    bool fired = false;
    // 60 frames are 0.96 s, enough to outlast the longest pause of 0.75 s. The turret is stepped
    // before each frame, so it is on target when the engage step looks.
    for (int frame = 0; frame < 60 && !fired; ++frame) {
        vehicle_->Step(0);
        EngageFrame(engage, KQVector3(20.0f, 0.0f, 1.5f));
        fired = TriggerDown(0);
    }
    EXPECT_TRUE(fired);
}

TEST_F(VehicleFightTest, TheFirstAimedShellComesNoSoonerThanSevenAndAHalfSeconds) {
    vehicle_->AddTurrets(1);
    vehicle_->Give(0, ThrownItem::Create());
    Count();
    Engage engage;
    // The time the first frame will see, as EngageFrame ticks the clock by 16 ms before it
    // engages.
    const float start = KQClockMgr::GameTime() + 0.016f;
    float fired = -1.0f;
    const KQVector3 target(60.0f, 0.0f, 1.5f);
    // At most 600 frames, or 9.6 s, so a shell that never comes ends the loop with fired still at
    // -1.
    for (int frame = 0; frame < 600 && fired < 0.0f; ++frame) {
        vehicle_->Step(0);
        EngageFrame(engage, target);
        if (TriggerDown(0)) fired = KQClockMgr::GameTime();
        if (frame == 0) {
            EXPECT_EQ(engage.GetWeaponState(0), Engage::kAim);
        }
    }
    ASSERT_GE(fired, 0.0f);
    // Time moves in 16 ms frames: 468 of them make 7.488 s, too early, and 469 make 7.504 s, so
    // the shot falls just inside the window.
    EXPECT_GE(fired - start, 7.5f);
    EXPECT_LT(fired - start, 7.6f);
    // Fired along the ballistic lay, above the target by the shell's fall, not straight at it.
    const KQVector3 laid = vehicle_aim::BallisticAim(vehicle_->GetMuzzlePosition(0), target);
    // The lay must differ clearly from the target itself, or the equality below would also hold
    // for a shot aimed straight at it.
    ASSERT_GT(laid.z, target.z + 0.1f);
    EXPECT_EQ(engage.GetAimPoint(0), laid);
    EXPECT_EQ(ai_->GetCommandState().mAimLocation, laid);
}

TEST_F(VehicleFightTest, AFriendlyInTheLineHoldsTheFireUnlessHeRidesTheVehicle) {
    vehicle_->AddTurrets(1);
    vehicle_->Give(0, Firearm::Create());
    // The vehicle and the soldier must be on the same team for him to count as a friendly.
    vehicle_->SetTeam(1);
    Count();
    TestController* friendly = Make(41, kClass_Soldier, "mate");
    ASSERT_NE(friendly, nullptr);
    friendly->SetTeam(1);
    friendly->SetPosition(KQVector3(10.0f, 0.0f, 0.0f));
    // Confirms the set-up first: he stands at 10 m on the line to the target at 20 m, and the
    // simulation's own search finds him.
    ASSERT_EQ(sim_->FindFriendlyInLine(*vehicle_, KQVector3(30.0f, 0.0f, 0.0f), 1.5f), friendly);
    Engage engage;
    EngageFrame(engage, KQVector3(20.0f, 0.0f, 0.0f));
    EXPECT_EQ(engage.GetWeaponState(0), Engage::kHoldFire);
    EXPECT_FALSE(TriggerDown(0));
    // He gets a seat by his id but is not moved, so the seat alone is what makes the next frame
    // engage again.
    vehicle_->Seat(41);
    EngageFrame(engage, KQVector3(20.0f, 0.0f, 0.0f));
    EXPECT_EQ(engage.GetWeaponState(0), Engage::kGunBurst) << "a rider never blocks: acquired again";
}

TEST_F(VehicleFightTest, TheDestroyTargetStepShellsALocationForEverAndAnObjectUntilItIsDead) {
    vehicle_->AddTurrets(1);
    vehicle_->Give(0, ThrownItem::Create());
    // Runs until the step completes or the frames are used up. Each frame with the trigger down
    // adds one to shots, which the caller sets back to zero between runs.
    auto run = [&](VehicleDestroyTargetBehavior& step, int frames, int& shots) {
        bool completed = false;
        for (int frame = 0; frame < frames && !completed; ++frame) {
            Tick();
            vehicle_->Step(0);
            ai_->GetCommandState().mControl = 0;
            Behavior* add = nullptr;
            step.ExecuteVehicle(ai_, completed, add);
            shots += TriggerDown(0);
        }
        return completed;
    };
    VehicleDestroyTargetBehavior* location = VehicleDestroyTargetBehavior::Allocate();
    location->SetTargetLocation(KQVector3(80.0f, 0.0f, 0.0f));
    int shots = 0;
    EXPECT_FALSE(run(*location, 2000, shots)) << "a location never ends";
    // Even at the longest gap of 12.5 s, two shots fit into 25 s of the 32 s run.
    EXPECT_GE(shots, 2) << "32 s: a shot every 9.5-12.5 s";
    EXPECT_FALSE(ai_->UsesFaceAngle());
    EXPECT_EQ(ai_->GetDesiredSpeed(), 0.0f);
    location->Release();

    TestController* target = Make(51, 40, "bunker");
    ASSERT_NE(target, nullptr);
    target->SetPosition(KQVector3(60.0f, 0.0f, 0.0f));
    VehicleDestroyTargetBehavior* object = VehicleDestroyTargetBehavior::Allocate();
    object->SetTargetID(51);
    shots = 0;
    // 30 frames are 0.48 s, too short for a first shot, so the target dies while the step is still
    // preparing one.
    EXPECT_FALSE(run(*object, 30, shots));
    target->mDead = true;
    EXPECT_TRUE(run(*object, 1, shots)) << "dead between shots: done the next frame";

    // An id that names nothing: no shot, no end.
    VehicleDestroyTargetBehavior* vanished = VehicleDestroyTargetBehavior::Allocate();
    vanished->SetTargetID(77);
    shots = 0;
    // 800 frames are 12.8 s, longer than the longest gap between shots, so a step that had found a
    // target would have fired by now.
    EXPECT_FALSE(run(*vanished, 800, shots));
    EXPECT_EQ(shots, 0);
    // It stays in its first state, waiting for an object with that id.
    EXPECT_EQ(vanished->GetState(), VehicleDestroyTargetBehavior::kAcquire);
    object->Release();
    vanished->Release();
}

TEST_F(VehicleFightTest, TheDestroyTargetStreamFormKeepsItsFieldsAndRefusesAStatePastFire) {
    VehicleDestroyTargetBehavior* step = VehicleDestroyTargetBehavior::Allocate();
    step->SetTargetID(51);
    step->SetTargetLocation(KQVector3(1.0f, 2.0f, 3.0f));
    std::ostringstream out;
    step->Write(out);
    const std::string bytes = out.str();
    {
        std::istringstream in(bytes);
        VokStreamReader reader(in, "test");
        VehicleDestroyTargetBehavior* read = VehicleDestroyTargetBehavior::Allocate();
        ASSERT_TRUE(read->ReadBehavior(reader));
        EXPECT_EQ(read->GetTargetID(), 51);
        EXPECT_EQ(read->GetTargetLocation(), KQVector3(1.0f, 2.0f, 3.0f));
        // The step was never run, so the state written is the one it starts with.
        EXPECT_EQ(read->GetState(), VehicleDestroyTargetBehavior::kAcquire);
        read->Release();
    }
    // After the base: id, timer, then the state.
    std::string broken = bytes;
    // Counted from the end, so the length of the base's part does not matter: ten values of 4
    // bytes remain from the state on, which puts it 40 bytes before the end.
    const std::size_t state = bytes.size() - 4 * (2 + 1 + 3 + 3 + 1);
    // 3 is the first value past the last state, so the read must fail rather than take it over.
    broken[state] = 3;
    std::istringstream in(broken);
    VokStreamReader reader(in, "test");
    VehicleDestroyTargetBehavior* read = VehicleDestroyTargetBehavior::Allocate();
    EXPECT_FALSE(read->ReadBehavior(reader));
    read->Release();
    step->Release();
}

TEST_F(VehicleFightTest, TheVehicleAIStreamFormCarriesTheWeaponCount) {
    vehicle_->Give(0, ThrownItem::Create());
    vehicle_->Give(1, Firearm::Create());
    Count();
    std::ostringstream out;
    ai_->Write(out);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    // No vehicle is attached to this AI, so the 2 below can come only from the stream and not from
    // counting slots.
    ArmedAI read;
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(read.GetInventory().GetNumWeapons(), 2);
    // The count is kept for now but marked to be taken again, as in the inventory test above.
    EXPECT_TRUE(read.GetInventory().NeedsCount());
}

// --- a soldier's ride

// A truck to ride: named by its creation's first payload, its speed set by the test.
class RideTruck : public objects_test::StubVehicle {
public:
    RideTruck() {
        auto* body = new Actor(0);
        body->SetNode(new KQNode());
        SetActor(body, nullptr);
    }
    void Initialize(KQObject* init) override {
        const auto* msg = dynamic_cast<const KQGameMessage*>(init);
        // A creation without a game message or without a payload leaves the truck unnamed, and the
        // ride could not find it by name.
        if (msg && msg->GetPayloadCount() > 0) SetActorName(KQString(msg->GetPayloadString(0)));
    }
    bool IsGroundVehicle() const override { return true; }
    void SetSpeed(float speed) { GetCurrentState().mVelocity = KQVector3(speed, 0.0f, 0.0f); }
    // The dying mark is what the ride reads as the truck asking its riders out; it can be taken
    // back with false.
    void AskRidersOut(bool on) { SetDying(on, 10.0f); }
};

KQStreamable* MakeRideTruck() { return new RideTruck(); }

// The ride finds the truck by its name and asks to board once; the soldier stays in while
// the truck drives on, even asking its riders out, and gets out on the first frame it asks
// and stands (speed squared below 0.01); the next frame the ride is done.
TEST_F(VehicleFightTest, ARideBoardsOnceAndGetsOutOnTheFirstFrameTheTruckAsksAndStands) {
    constexpr std::uint16_t kClass_Truck = 40;
    constexpr std::uint32_t kTruckID = 21, kRiderID = 30;
    // Registered before Make, so that the object created is a RideTruck; the cast and its check
    // below stop the test if it is not.
    IKQClassUtils::Get()->RegisterClass(kClass_Truck, &MakeRideTruck);
    Make(kTruckID, kClass_Truck, "Pump Truck");
    auto* truck = dynamic_cast<RideTruck*>(objects_->GetGameObject(kTruckID));
    ASSERT_NE(truck, nullptr);
    simulation_test::MessageRecorder sent;
    // The recorder listens before the first frame, because that frame already sends the request to
    // board.
    sent.Listen({kMsgID_EnterVehicle});
    HumanAI rider(kRiderID);
    rider.SetName("Kell");
    RideBehavior* ride = RideBehavior::Allocate();
    ride->SetVehicleName(KQString("Pump Truck"));
    ride->SetSeatFlag(true);
    // One frame of the ride, called directly, so the ride stays with the test after it completes
    // and is released at the end.
    const auto frame = [&] {
        bool completed = false;
        Behavior* add = nullptr;
        ride->ExecuteHuman(&rider, completed, add);
        EXPECT_EQ(add, nullptr);
        return completed;
    };
    EXPECT_FALSE(frame());
    // The state changes in the frame that asks, without waiting for an answer.
    EXPECT_EQ(ride->GetRideState(), RideBehavior::kRiding);
    struct Case {
        bool asks;
        float speed;
        bool out;
        const char* what;
    };
    // The rows run in order on one ride, so the one that gets him out has to be last. At 0.05 m/s
    // the square is 0.0025, below the limit of 0.01.
    const Case cases[] = {
        {false, 0.0f, false, "standing, riders not asked out"},
        {true, 5.0f, false, "asking while it drives"},
        {true, 0.1f, false, "asking at 0.1 m/s (squared 0.01: still moving)"},
        {true, 0.05f, true, "asking and at rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        truck->AskRidersOut(c.asks);
        truck->SetSpeed(c.speed);
        // Even the frame in which he gets out does not complete the ride; that takes one more.
        EXPECT_FALSE(frame());
        EXPECT_EQ(ride->GetRideState() == RideBehavior::kGotOut, c.out);
    }
    EXPECT_TRUE(frame()) << "out: done";
    // The recorder stays on through this update, so messages still queued are counted too.
    mgr_->Update();
    sent.Stop();
    // Six frames ran in all, and only the first of them asked to board.
    ASSERT_EQ(sent.Count(kMsgID_EnterVehicle), 1u);
    const KQGameMessage* board = sent.Last(kMsgID_EnterVehicle);
    EXPECT_EQ(board->GetPayloadUInt(0), kTruckID);
    EXPECT_EQ(board->GetPayloadUInt(1), kRiderID);
    EXPECT_TRUE(board->GetPayloadBool(2));
    ride->Release();
}

}  // namespace
