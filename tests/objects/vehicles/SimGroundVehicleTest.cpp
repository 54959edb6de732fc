// The ground vehicle: wheeled or tracked by type, its wheel lists from wheel nodes or tread
// anchors and bones, gas tanks, the signed speed, the launcher's shake, the tread animation,
// its saved form; and its physics: the pedal, a dead driver, the ground clamp, turret bodies,
// damaged wheels, holding still, refused wheels, and a truck that drives, turns and stops.
#include <cmath>
#include <sstream>
#include <vector>

#include "core/debug/KQAssert.h"
#include "objects/vehicles/GroundVehicleFixture.h"
#include "objects/vehicles/RecordedVehicleEffects.h"
#include "platform/physics/PhysVehicle.h"
#include "sound/SoundMgrScope.h"
#include "sound/controllers/SimVehicleAudioController.h"
#include "support/AssertRecorder.h"
#include "world/physics/VehicleShape.h"

namespace objects_test {
namespace {

// Angle of the facing direction about z, in radians from -π to π: 0 along +x, growing towards +y.
// The z part is ignored, so a truck pitching on its springs keeps its heading.
float Heading(const SimGroundVehicle& v) {
    const KQVector3& f = v.GetVehicleState().mFacingDirection;
    return std::atan2(f.y, f.x);
}

TEST_F(GroundVehicleTest, TypesZeroAndOneAreWheeledEveryOtherTracked) {
    for (int type = 0; type <= 10; ++type) {
        SCOPED_TRACE(type);
        TestGroundVehicle vehicle;
        // The same four wheel nodes are given to every type, so only the type number can make the
        // answers differ. The nodes have to be in the lists before Place, which builds the vehicle
        // from them.
        vehicle.FourWheels();
        Place(vehicle, type);
        const bool wheeled = type == 0 || type == 1;
        EXPECT_EQ(vehicle.IsWheeled(), wheeled);
        EXPECT_EQ(vehicle.StopsWithoutDriver(), wheeled);
        EXPECT_EQ(vehicle.HasTreads(), !wheeled);
        // The treads node exists exactly when the type is tracked, so code that asks for it on a
        // wheeled type gets null.
        EXPECT_EQ(vehicle.GetTreadsNode() != nullptr, !wheeled);
        EXPECT_TRUE(vehicle.IsGroundVehicle());
        EXPECT_EQ(vehicle.GetClassID(), 40);
    }
}

TEST_F(GroundVehicleTest, WheelsAlternateLeftAndRightWithAnchorsCentresAndRadii) {
    TestGroundVehicle truck;
    truck.FourWheels();
    // Placed away from the origin on purpose: if the world position leaked into the lists, the
    // first centre would read (11.5, 21) instead of (1.5, 1).
    Place(truck, 1, KQVector3(10.0f, 20.0f, 0.0f));
    const GroundVehicleSetupInfo& info = truck.GetSetupInfo();
    ASSERT_EQ(truck.GetNumWheelNodes(), 4u);
    ASSERT_EQ(info.mWheelCenterPoint.Size(), 4u);
    ASSERT_EQ(info.mWheelAnchorPoint.Size(), 4u);
    ASSERT_EQ(info.mWheelRadius.Size(), 4u);
    // Expected order is left 1, right 1, left 2, right 2, with left at positive y. Wheel n of a
    // side, counted from 1, therefore sits at index 2(n - 1) on the left and one higher on the
    // right.
    const float x[4] = {1.5f, 1.5f, -1.5f, -1.5f};
    const float y[4] = {1.0f, -1.0f, 1.0f, -1.0f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Model space: the vehicle's place in the world is not in them.
        EXPECT_NEAR(info.mWheelCenterPoint[i].x, x[i], 1e-5f);
        EXPECT_NEAR(info.mWheelCenterPoint[i].y, y[i], 1e-5f);
        EXPECT_NEAR(info.mWheelCenterPoint[i].z, 0.4f, 1e-5f);
        EXPECT_NEAR(info.mWheelAnchorPoint[i].z, 0.9f, 1e-5f);
        // The radius equals the height of the centre, 0.4, so the wheel's lowest point lies at z 0
        // of the model.
        EXPECT_FLOAT_EQ(info.mWheelRadius[i], 0.4f);
    }
    // The setup info refers to the very file object the vehicle holds; the pointers are compared,
    // not the contents.
    EXPECT_EQ(info.mVehicleFile, truck.GetVehicleData());
}

TEST_F(GroundVehicleTest, WheelListsStopAtSixteenWheels) {
    TestGroundVehicle truck;
    // Nine pairs make 18 wheels, two more than the lists take.
    for (int n = 1; n <= 9; ++n) {
        for (const char* side : {"left", "right"}) {
            const std::string name = std::string(side) + "wheel" + std::to_string(n);
            const float y = side[0] == 'l' ? 1.0f : -1.0f;
            // The wheel node's name stands in angle brackets, while its anchor helper below is the
            // bare name followed by "anchor". Each pair is 1 m behind the last, from x 3 down to
            // -5.
            truck.mWheels.push_back({"<" + name + ">", KQVector3(4.0f - n, y, 0.4f), TestGroundVehicle::Wheel()});
            truck.mHelpers.push_back({name + "anchor", KQVector3(4.0f - n, y, 0.9f)});
        }
    }
    Place(truck, 1);
    EXPECT_EQ(truck.GetNumWheelNodes(), 16u);
    EXPECT_EQ(truck.GetSetupInfo().mWheelRadius.Size(), 16u);
}

TEST_F(GroundVehicleTest, TruckWithoutItsFirstLeftWheelHasNoWheels) {
    TestGroundVehicle truck;
    truck.FourWheels();
    // Three wheel nodes are left, yet the count below is 0 and not 3: a gap at the first left
    // wheel empties the list rather than shortening it.
    truck.mWheels.erase(truck.mWheels.begin());  // "<leftwheel1>"
    Place(truck, 1);
    EXPECT_EQ(truck.GetNumWheelNodes(), 0u);
    EXPECT_EQ(truck.GetSetupInfo().mWheelCenterPoint.Size(), 0u);
    // Without four wheels the hull has no physics vehicle; it goes on standing.
    EXPECT_EQ(truck.GetRaycastVehicle(), nullptr);
    // Nothing is expected after this call; the test is that it returns normally while the physics
    // vehicle is null.
    truck.UpdateTurrets();
}

TEST_F(GroundVehicleTest, TreadAnchorsAlternateAndWheelsComeFromTreadBones) {
    TestGroundVehicle tank;
    // Three anchors on the left, two on the right, 1.0 above their bones.
    const float lx[3] = {2.0f, 0.0f, -2.0f};
    // The helpers are numbered from 1 on each side, and x runs from front to back: 2, 0, -2.
    for (int i = 0; i < 3; ++i) tank.mHelpers.push_back({"leftwheel" + std::to_string(i + 1) + "anchor", KQVector3(lx[i], 1, 1.5f)});
    for (int i = 0; i < 2; ++i) tank.mHelpers.push_back({"rightwheel" + std::to_string(i + 1) + "anchor", KQVector3(lx[i], -1, 1.5f)});
    // All the bones share one place, x and y 0, so any x or y found in the anchor list can only
    // have come from the helpers.
    for (std::uint16_t bone = 1; bone <= 5; ++bone) tank.mTreadBones.push_back({bone, KQVector3(0, 0, 0.5f)});
    Place(tank, 2);
    const GroundVehicleSetupInfo& info = tank.GetSetupInfo();
    ASSERT_EQ(info.mWheelAnchorPoint.Size(), 5u);
    // The sides take turns for as long as both have anchors: left 1, right 1, left 2, right 2. The
    // third left anchor then follows alone, since the right side has run out.
    const float ex[5] = {2.0f, 2.0f, 0.0f, 0.0f, -2.0f};
    const float ey[5] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(info.mWheelAnchorPoint[i].x, ex[i]);
        EXPECT_FLOAT_EQ(info.mWheelAnchorPoint[i].y, ey[i]);
        // The radius is measured before the anchor rises and the centre sinks by 0.2.
        EXPECT_FLOAT_EQ(info.mWheelRadius[i], 1.0f);
        EXPECT_FLOAT_EQ(info.mWheelAnchorPoint[i].z, 1.7f);
        EXPECT_FLOAT_EQ(info.mWheelCenterPoint[i].z, 0.3f);
    }
    EXPECT_EQ(info.mTracked, 1);
}

TEST_F(GroundVehicleTest, OnlyTreadBonesOneToThirteenAreWheelsAndListsAreCutToTheShorter) {
    TestGroundVehicle tank;
    // Seven anchors on each side make 14, one more than the 13 bones that count as wheels, so the
    // two lists start out unequal.
    for (int i = 1; i <= 7; ++i) {
        tank.mHelpers.push_back({"leftwheel" + std::to_string(i) + "anchor", KQVector3(0, 1, 1)});
        tank.mHelpers.push_back({"rightwheel" + std::to_string(i) + "anchor", KQVector3(0, -1, 1)});
    }
    // Fifteen bones, 0 to 14: the first and the last lie just outside the accepted range and must
    // be left out, which gives 13 centres.
    for (std::uint16_t bone = 0; bone <= 14; ++bone) tank.mTreadBones.push_back({bone, KQVector3(0, 0, 0.4f)});
    // Has to exist before Place, because the mismatch is reported while the vehicle is being set
    // up.
    tavrin::test::AssertRecorder asserts;
    Place(tank, 3);
    const GroundVehicleSetupInfo& info = tank.GetSetupInfo();
    EXPECT_EQ(info.mWheelCenterPoint.Size(), 13u);
    EXPECT_EQ(info.mWheelAnchorPoint.Size(), 13u);
    EXPECT_EQ(info.mWheelRadius.Size(), 13u);
    bool reported = false;
    // The report is found by the text of the asserted condition, so renaming either variable in
    // that assertion means changing this string too. Other reports are let through.
    for (const auto& report : asserts.Reports())
        reported = reported || report.condition.find("numAnchorPoints == numWheelCenters") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(GroundVehicleTest, NearestGasTankTakesTheLowerIndexOnATieAndMinusOneWithoutTanks) {
    TestGroundVehicle bare;
    bare.FourWheels();
    Place(bare, 1);
    // A marker value: when no tank is found the output must be left as it was, so 7 has to survive
    // the call.
    KQVector3 out(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(bare.GetNearestGasTank(KQVector3(0, 0, 0), out), -1);
    EXPECT_FLOAT_EQ(out.x, 7.0f);
    EXPECT_FALSE(bare.HasGasTanks());
    KQVector3 engine;
    // With no body parts at all, the engine's position falls back to the torso's.
    bare.GetEnginePosition(engine);
    const KQVector3 torso = bare.GetTorsoPosition();
    EXPECT_FLOAT_EQ(engine.x, torso.x);
    EXPECT_FLOAT_EQ(engine.z, torso.z);

    TestGroundVehicle truck;
    truck.FourWheels();
    truck.mBodyParts = {{"<gastank1>", KQVector3(1, 0, 1), TestGroundVehicle::Small()},
                        {"<gastank2>", KQVector3(-1, 0, 1), TestGroundVehicle::Small()},
                        {"<gastank3>", KQVector3(0, 3, 1), TestGroundVehicle::Small()}};
    Place(truck, 1);
    ASSERT_EQ(truck.GetNumGasTanks(), 3u);
    // Tanks 1 and 2 are both 1 m from this point and the third is 3 m away; the tie goes to the
    // lower index.
    EXPECT_EQ(truck.GetNearestGasTank(KQVector3(0, 0, 1), out), 0);
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    // Here the third tank is 0.5 m away and the other two about 2.7 m. The index counts from 0, so
    // "<gastank3>" is 2.
    EXPECT_EQ(truck.GetNearestGasTank(KQVector3(0, 2.5f, 1), out), 2);
    // Nine boxes at most in the shape; here the three.
    ASSERT_NE(truck.GetVehicleShape(), nullptr);
    EXPECT_EQ(truck.GetVehicleShape()->GetNumGasTankShapes(), 3);
}

TEST_F(GroundVehicleTest, DoorsOpenThroughTheBasesDoorRoutine) {
    TestGroundVehicle truck;
    truck.FourWheels();
    // One part gives one door, on the side that true selects; the other side has none.
    truck.mBodyParts = {{"driver1", KQVector3(1.4f, 1.0f, 1.5f), TestGroundVehicle::Small()}};
    Place(truck, 1);
    ASSERT_EQ(truck.GetNumDoors(true), 1u);
    EXPECT_TRUE(truck.SetDoorOpen(true, 0, true));
    // The door counts as moving as soon as the call accepts it, without a frame in between.
    EXPECT_EQ(truck.GetNumMovingDoors(), 1u);
    // Both refusals are for a door that is not there: index 1 is past the single door, and the
    // other side is empty. Neither may touch the door already moving.
    EXPECT_FALSE(truck.SetDoorOpen(true, 1, true));
    EXPECT_FALSE(truck.SetDoorOpen(false, 0, true));
}

TEST_F(GroundVehicleTest, SignedSpeedIsNegativeInReverse) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1);
    SimVehicleState& state = truck.GetCurrentState();
    state.mFacingDirection = KQVector3(1.0f, 0.0f, 0.0f);
    // The stored speed has no sign and stays 3 in both halves of the test. The sign comes from the
    // velocity against the facing direction: (-3, 0, 0) against (1, 0, 0) points backwards, so the
    // result is -3.
    state.mSpeed = 3.0f;
    state.mVelocity = KQVector3(-3.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(truck.GetSignedSpeed(), -3.0f);
    state.mVelocity = KQVector3(3.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(truck.GetSignedSpeed(), 3.0f);
}

TEST_F(GroundVehicleTest, EachFrameFeedsTheEngineSoundAndADeadVehicleLosesItsAIValue) {
    // Declared before the truck, so the sound manager is there when the vehicle is placed and is
    // destroyed only after it.
    sound_test::SoundMgrScope sound;
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1);
    // The cast gives null for a controller of another class, so the check below covers both that
    // there is one and that it is a vehicle's.
    const auto* audio = dynamic_cast<const SimVehicleAudioController*>(truck.GetAudioController());
    ASSERT_NE(audio, nullptr);
    truck.SetGas(0.5f);
    truck.GetCurrentState().mAIValue = 3.0f;
    truck.Update();
    EXPECT_EQ(audio->GetEngineUpdateCount(), 1u);
    EXPECT_FLOAT_EQ(audio->GetGas(), 0.5f);
    // The update of a living vehicle leaves the value alone, which shows that the reset further
    // down comes from the death and not from updating as such.
    EXPECT_FLOAT_EQ(truck.GetVehicleState().mAIValue, 3.0f);
    truck.Kill();
    truck.Update();
    EXPECT_FLOAT_EQ(truck.GetVehicleState().mAIValue, 0.0f);
}

TEST_F(GroundVehicleTest, ALauncherShotStartsTheMuzzleEffectAlongTheShot) {
    // Set up before the shot so that the effect is recorded.
    RecordedVehicleEffects effects;
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1, KQVector3(3.0f, 4.0f, 0.0f));
    // Slot 0 holds no firearm: the shot is a launcher's.
    truck.HandleFiredWeapon(0, KQVector3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(effects.mEffects.size(), 1u);
    EXPECT_EQ(effects.mEffects[0].mPreset, 2);
    EXPECT_EQ(effects.mEffects[0].mObject, nullptr);
    EXPECT_NEAR(effects.mEffects[0].mAt.x, truck.GetMuzzlePoint(0).x, 1e-5f);
    EXPECT_FLOAT_EQ(effects.mEffects[0].mDirection.y, 1.0f);
    EXPECT_EQ(effects.mEffects[0].mScale, 1.0f) << "at its own size";
}

TEST(GroundVehicleShakeAmplitude, FallsFromTheMuzzleToNothingAtThirtyMetres) {
    // The fall is linear, 0.05 * (30 - distance) / 30, which gives about 0.033 at 10 m. At 45 m
    // the same line would give -0.025, so the result has to be held at 0.
    EXPECT_FLOAT_EQ(SimGroundVehicle::LauncherShakeAmplitude(10.0f), 0.05f * 20.0f / 30.0f);
    EXPECT_FLOAT_EQ(SimGroundVehicle::LauncherShakeAmplitude(0.0f), 0.05f);
    EXPECT_FLOAT_EQ(SimGroundVehicle::LauncherShakeAmplitude(30.0f), 0.0f);
    EXPECT_FLOAT_EQ(SimGroundVehicle::LauncherShakeAmplitude(45.0f), 0.0f);
}

TEST(GroundVehicleTreads, AnimationRunsFullFromTwoPointSixSixAndStopsBelowAHundredthOfIt) {
    const struct {
        // The value is -speed / 2.66, held at -1: 1.33 gives -0.5 and 10 still gives -1. A speed
        // of 0.02 would give about -0.0075, under a hundredth of full, and so becomes exactly 0.
        float speed, value;
    } cases[] = {{2.66f, -1.0f}, {10.0f, -1.0f}, {1.33f, -0.5f}, {0.02f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_NEAR(SimGroundVehicle::TreadAnimationSpeed(c.speed), c.value, 1e-6f);
    }
    // Just over the cut-off, which lies at a speed of 0.0266: 0.03 / 2.66 is about 0.011, so the
    // treads still move.
    EXPECT_LT(SimGroundVehicle::TreadAnimationSpeed(0.03f), 0.0f);
}

TEST_F(GroundVehicleTest, AVehiclePlacedByItsBaseNameReadsBackFromItsSavedForm) {
    // The mission's setup data names the file by its base name, in any case: the saved form
    // keeps that name, and the read finds the file by the same rule the start did.
    for (const char* name : {"type1", "TYPE1", "type1.vcl"}) {
        TestGroundVehicle truck;
        truck.FourWheels();
        Place(truck, name);
        ASSERT_NE(truck.GetVehicleData(), nullptr) << name;
        std::ostringstream out;
        truck.Write(out);
        TestGroundVehicle copy;
        // The copy is never placed; Read does the setting up itself and needs the wheel nodes to
        // be in the lists already.
        copy.FourWheels();
        std::istringstream in(out.str());
        copy.Read(in);
        EXPECT_TRUE(in) << name;
        // Both vehicles must end up with the same file object, whichever spelling was saved.
        EXPECT_EQ(copy.GetVehicleData(), truck.GetVehicleData()) << name;
    }
    EXPECT_EQ(SimVehicle::FindVehicleFile(KQString("type99")), nullptr);
    EXPECT_EQ(SimVehicle::FindVehicleFile(KQString("type1.pob")), nullptr) << "another extension is not replaced";
}

TEST_F(GroundVehicleTest, SavedFormKeepsTheBodyRotationTheDamageEnergyAndTheExtras) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1);
    // The transform is read as a copy, changed and set back, so the body keeps its translation and
    // only its rotation is new.
    KQTransform local = truck.GetBody()->GetLocalTransformConst();
    local.SetRotation(KQMatrix33(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), 0.7f)));
    truck.GetBody()->SetLocalTransform(local);
    std::ostringstream out;
    truck.Write(out);

    TestGroundVehicle copy;
    copy.FourWheels();
    copy.SetGameObjectID(kVehicleID + 1);
    std::istringstream in(out.str());
    copy.Read(in);
    ASSERT_TRUE(in);
    ASSERT_NE(copy.GetBody(), nullptr);
    const KQMatrix33& m = copy.GetBody()->GetLocalTransformConst().GetRotation();
    const KQMatrix33 expected(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), 0.7f));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), expected(r, c), 1e-6f);
    EXPECT_FLOAT_EQ(copy.GetDamageEnergy(), truck.GetDamageEnergy());
    EXPECT_EQ(copy.GetNumWheelNodes(), 4u);
    std::ostringstream again;
    copy.Write(again);
    // Writing the copy again must give the same length; a field lost or added on the way through
    // Read would show here.
    EXPECT_EQ(again.str().size(), out.str().size());

    // Cut short in the extras, or with a rotation that is not finite: refused.
    std::string bytes = out.str();
    // The last field of the saved form is a four-byte float, so dropping four bytes removes
    // exactly that one and leaves everything before it whole.
    std::istringstream cut(bytes.substr(0, bytes.size() - 4));
    TestGroundVehicle shortRead;
    shortRead.FourWheels();
    shortRead.Read(cut);
    EXPECT_FALSE(cut);
    const float nan = std::nanf("");
    std::string notFinite = bytes;
    // The same last float, now present but not a number. The length is right, so only a check of
    // the value can refuse it, and Read reports that by failing the stream.
    notFinite.replace(bytes.size() - 4, 4, reinterpret_cast<const char*>(&nan), 4);
    std::istringstream bad(notFinite);
    TestGroundVehicle badRead;
    badRead.FourWheels();
    badRead.Read(bad);
    EXPECT_FALSE(bad);

    // The base's place: a rotation whose square overflows cannot be made a unit one. From
    // the end: the extras (41 bytes), the dismount queue (49), no seats, the name byte (1),
    // then the rotation's four floats.
    std::string huge = bytes;
    // Finite in itself, so a test for finite floats lets it pass, but its square, 1e40, is beyond
    // the largest float of about 3.4e38 and the quaternion's length becomes infinite.
    const float big = 1e20f;
    // The four floats begin 41 + 49 + 1 + 16 = 107 bytes before the end and are replaced one by
    // one. The offsets hold only for this truck without seats, and any change to the saved form's
    // tail must be carried over here.
    for (int i = 0; i < 4; ++i) huge.replace(bytes.size() - 41 - 49 - 1 - 16 + 4 * i, 4, reinterpret_cast<const char*>(&big), 4);
    std::istringstream tooLarge(huge);
    TestGroundVehicle hugeRead;
    hugeRead.FourWheels();
    hugeRead.Read(tooLarge);
    EXPECT_FALSE(tooLarge);
}

// A player's stick: ahead is gas, back the brake (reverse), sideways steers; the dead zone
// gives nothing, and a vehicle standing without a pedal gets the hand brake.
TEST_F(GroundVehicleTest, ADriversStickIsGasBrakeSteeringAndTheHandBrakeAtAStandstill) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1);
    EXPECT_FALSE(truck.IsDrivenByLocalPlayer()) << "nobody at the wheel";
    // Gas and brake come from the sign of the forward stick, and steering is taken on its own. The
    // hand brake needs both a released pedal and almost no speed: released at speed 4 it stays
    // off, at 0.2 it goes on, and a pedal pressed at speed 0 keeps it off.
    const struct {
        float forward, side, speed;
        float gas, brake, steering;
        bool handBrake;
    } cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, false},     // gas from a standstill
        {0.6f, 0.5f, 5.0f, 0.6f, 0.0f, 0.5f, false},     // part gas, steering right
        {-0.8f, -1.0f, 5.0f, 0.0f, 0.8f, -1.0f, false},  // braking, steering left
        {-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, false},    // held back at a standstill: reverse
        {0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, false},     // let go while rolling: it coasts
        {0.03f, 0.04f, 0.2f, 0.0f, 0.0f, 0.0f, true},    // inside the dead zone, standing
        {2.0f, -3.0f, 0.0f, 1.0f, 0.0f, -1.0f, false},   // out of range: clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " ahead, " << c.side << " side at " << c.speed);
        // One truck serves all the cases, so facing, velocity and speed are set afresh each time
        // to agree with each other: facing x and moving along x means rolling forwards.
        SimVehicleState& state = truck.GetCurrentState();
        state.mFacingDirection = KQVector3(1.0f, 0.0f, 0.0f);
        state.mVelocity = KQVector3(c.speed, 0.0f, 0.0f);
        state.mSpeed = c.speed;
        truck.TakeDriverStick(c.forward, c.side);
        EXPECT_FLOAT_EQ(truck.GetGas(), c.gas);
        EXPECT_FLOAT_EQ(truck.GetBrake(), c.brake);
        EXPECT_FLOAT_EQ(truck.GetSteering(), c.steering);
        EXPECT_EQ(truck.GetHandBrake(), c.handBrake);
    }
}

// --- Physics

TEST_F(GroundVehicleTest, PedalIsMinusGasOrBrakeAndADeadVehicleGetsNoneWithTheHandBrake) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1);
    ASSERT_NE(truck.GetDriverInput(), nullptr);
    // Gas comes first: with gas 0.5 and brake 1.0 the pedal is -0.5 and the brake is ignored. Only
    // without gas does the brake reach the pedal, with a positive sign.
    const struct {
        float gas, brake, steering, pedal;
    } cases[] = {{0.5f, 1.0f, 0.2f, -0.5f}, {0.0f, 0.3f, -1.0f, 0.3f}, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gas << " gas, " << c.brake << " brake");
        truck.SetGas(c.gas);
        truck.SetBrake(c.brake);
        truck.SetSteering(c.steering);
        truck.SetHandBrake(false);
        // The setters do not reach the physics by themselves; this call carries the controls over
        // into the driver input's status.
        truck.UpdateDriverInput();
        EXPECT_FLOAT_EQ(truck.GetDriverInput()->status.pedal, c.pedal);
        EXPECT_FLOAT_EQ(truck.GetDriverInput()->status.steering, c.steering);
        EXPECT_FALSE(truck.GetDriverInput()->status.handBrake);
    }
    // Full gas and half steering are still set when the vehicle dies, so the zeros below come from
    // its death and not from released controls.
    truck.SetGas(1.0f);
    truck.SetSteering(0.5f);
    truck.Kill();
    truck.UpdateDriverInput();
    EXPECT_FLOAT_EQ(truck.GetDriverInput()->status.pedal, 0.0f);
    EXPECT_FLOAT_EQ(truck.GetDriverInput()->status.steering, 0.0f);
    EXPECT_TRUE(truck.GetDriverInput()->status.handBrake);
}

TEST_F(GroundVehicleTest, SunkChassisIsShownOnTheGroundWhileItsBodyStays) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1, KQVector3(0.0f, 0.0f, 0.2f));
    // The ground is raised to 3.0 above a chassis placed at 0.2, which leaves the truck well under
    // it.
    scene_.mGroundHeight = 3.0f;
    float before[3];
    truck.GetChassisBody()->GetPosition(before);
    truck.UpdateTurrets();
    // Shown 0.001 above the ground height, 3.0 + 0.001. Both the state and the scene node get the
    // lifted place, while the physics body below keeps its old height.
    EXPECT_FLOAT_EQ(truck.GetVehicleState().mPosition.z, 3.001f);
    EXPECT_NEAR(truck.GetWorldPosition().z, 3.001f, 1e-5f);
    float after[3];
    truck.GetChassisBody()->GetPosition(after);
    EXPECT_FLOAT_EQ(after[2], before[2]);
}

TEST_F(GroundVehicleTest, TurretAndBarrelBodiesOnlyWithTurrets) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1);
    EXPECT_EQ(truck.GetTurretBody(), nullptr);
    EXPECT_EQ(truck.GetBarrelBody(), nullptr);
    ASSERT_NE(truck.GetChassisBody(), nullptr);
    EXPECT_EQ(truck.GetChassisBody()->GetFilterWord(), 0x200u);
    EXPECT_EQ(truck.GetNumWheelBodies(), 4u);
    // Wheel bodies are numbered from 1 while their index starts at 0, so index 3 is number 4. The
    // shape's user value carries the same number.
    EXPECT_EQ(truck.GetWheelBody(3)->GetNumber(), 4u);
    EXPECT_EQ(truck.GetWheelBody(3)->GetFilterWord(), 0x400u);
    EXPECT_EQ(truck.GetWheelBody(3)->GetShape()->GetUserValue(), 4u);

    TestGroundVehicle armed;
    armed.FourWheels();
    armed.mBodyParts = {{"<turret1>", KQVector3(0, 0, 2), TestGroundVehicle::Small()},
                        {"<maingun1>", KQVector3(1, 0, 2), TestGroundVehicle::Small()}};
    Place(armed, 1);
    ASSERT_NE(armed.GetTurretBody(), nullptr);
    ASSERT_NE(armed.GetBarrelBody(), nullptr);
    // The turret body shares its filter word with the chassis, and the barrel shares its with the
    // wheels.
    EXPECT_EQ(armed.GetTurretBody()->GetFilterWord(), 0x200u);
    EXPECT_EQ(armed.GetBarrelBody()->GetFilterWord(), 0x400u);
    EXPECT_EQ(armed.GetTurretBody()->GetNumber(), 36u);
    EXPECT_EQ(armed.GetBarrelBody()->GetNumber(), 37u);
}

TEST_F(GroundVehicleTest, AWheelIsDamagedOnceAndAnIndexPastTheWheelsIsIgnored) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1);
    plat::phys::RaycastVehicle* physics = truck.GetRaycastVehicle();
    ASSERT_NE(physics, nullptr);
    // Friction and radius are read before the first damage, as the values that the factors are
    // measured from.
    const float friction = physics->GetWheelFriction(2);
    const float radius = physics->GetWheelRadius(2);
    truck.DamageWheel(2);
    // The second call must do nothing. Applied twice, the friction would be 100 times the old one
    // and the radius 0.36 of it instead of 0.6.
    truck.DamageWheel(2);
    EXPECT_TRUE(truck.IsWheelDamaged(2));
    EXPECT_FLOAT_EQ(physics->GetWheelFriction(2), friction * 10.0f);
    EXPECT_FLOAT_EQ(physics->GetWheelRadius(2), radius * 0.6f);
    // Wheel 1 is compared with the old radius of wheel 2, which works because all four wheels are
    // the same size.
    EXPECT_FLOAT_EQ(physics->GetWheelRadius(1), radius);
    tavrin::test::AssertRecorder asserts;
    // With four wheels the last index is 3, so 4 is the first one past the end. Each of the three
    // calls is ignored but reported once.
    truck.DamageWheel(4);
    truck.DamageWheel(-1);
    truck.DamageWheel(99);
    EXPECT_FALSE(truck.IsWheelDamaged(4));
    EXPECT_EQ(asserts.Reports().size(), 3u);
}

TEST_F(GroundVehicleTest, HoldStillPinsTheChassisOnceAndReleasesIt) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1, KQVector3(0.0f, 0.0f, 0.1f));
    Run(truck, 60);
    // Counted before the pin, so that the last check can show that holding and releasing leave no
    // body behind in the world.
    const std::int32_t bodies = scene_.GetHavokWorld()->GetNumBodies();
    truck.SetHoldStill(true);
    truck.SetHoldStill(true);
    EXPECT_TRUE(truck.IsHoldingStill());
    float held[3];
    truck.GetChassisBody()->GetPosition(held);
    // Full gas while pinned: the chassis must stay within 0.1 mm in the plane. The gas is never
    // taken back, and it is what drives the truck off once it is released.
    truck.SetGas(1.0f);
    Run(truck, 30);
    float now[3];
    truck.GetChassisBody()->GetPosition(now);
    EXPECT_NEAR(now[0], held[0], 1e-4f);
    EXPECT_NEAR(now[1], held[1], 1e-4f);
    truck.SetHoldStill(false);
    EXPECT_FALSE(truck.IsHoldingStill());
    truck.SetHoldStill(false);
    EXPECT_FALSE(truck.IsHoldingStill());
    Run(truck, 60);
    truck.GetChassisBody()->GetPosition(now);
    EXPECT_GT(now[0], held[0] + 0.5f);
    EXPECT_EQ(scene_.GetHavokWorld()->GetNumBodies(), bodies);
}

TEST_F(GroundVehicleTest, DisabledVehicleStaysWhereItWasUntilEnabled) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1, KQVector3(0.0f, 0.0f, 0.1f));
    Run(truck, 30);
    truck.Disable();
    EXPECT_TRUE(truck.IsPhysicsAsleep());
    const KQVector3 at = truck.GetVehicleState().mPosition;
    // The world is stepped directly and not through Run, so time passes in the physics while the
    // disabled truck gets no update of its own.
    for (int i = 0; i < 30; ++i) scene_.GetHavokWorld()->Step(0.016f);
    // Started just before Enable, so it holds only the reports made from that call on.
    tavrin::test::AssertRecorder asserts;
    truck.Enable();
    EXPECT_FALSE(truck.IsPhysicsAsleep());
    EXPECT_TRUE(asserts.Reports().empty());
    // One frame lets the state take its position from the physics again before it is compared.
    Run(truck, 1);
    EXPECT_NEAR(truck.GetVehicleState().mPosition.x, at.x, 0.05f);
}

TEST_F(GroundVehicleTest, TruckDrivesTurnsAndStops) {
    TestGroundVehicle truck;
    truck.FourWheels();
    Place(truck, 1, KQVector3(0.0f, 0.0f, 0.1f));
    Run(truck, 60);  // settles on its wheels
    const KQVector3 start = truck.GetVehicleState().mPosition;
    // A wide band: it only shows that the truck neither fell through the ground nor was thrown off
    // it while settling.
    EXPECT_GT(start.z, -0.2f);
    EXPECT_LT(start.z, 1.0f);

    truck.SetGas(1.0f);
    Run(truck, 120);
    const KQVector3 driven = truck.GetVehicleState().mPosition;
    EXPECT_GT(driven.x - start.x, 3.0f);
    EXPECT_GT(truck.GetSignedSpeed(), 1.0f);

    // Taken after the straight run, so only the steered frames count. The difference is compared
    // without its sign, as the test does not fix which way positive steering turns.
    const float heading = Heading(truck);
    truck.SetSteering(1.0f);
    Run(truck, 120);
    EXPECT_GT(std::fabs(Heading(truck) - heading), 0.2f);

    truck.SetGas(0.0f);
    truck.SetSteering(0.0f);
    truck.SetBrake(1.0f);
    Run(truck, 90);
    // Held at a stop the brake would reverse: the hand brake holds it.
    truck.SetBrake(0.0f);
    truck.SetHandBrake(true);
    Run(truck, 300);
    // The unsigned speed is checked, so a truck rolling backwards would be noticed too; a signed
    // speed below 0.3 would let that pass.
    EXPECT_LT(truck.GetVehicleState().mSpeed, 0.3f);
}

}  // namespace
}  // namespace objects_test
