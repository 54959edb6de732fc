/*
 * Flies a helicopter by integrating its own world-space velocity and turn rates and handing them
 * to the simulated vehicle as shares of a fixed range. Each frame reads the pose, chooses the
 * targets, turns last frame's desired pitch, roll and throttle into accelerations, sends the
 * resulting velocities, then plans the attitude and throttle for the next frame. The hunting
 * tactics never touch the controls directly: they set targets, speeds and the facing, and the
 * planning does the rest. Console settings are shared by all helicopters, while the console
 * commands act on the AI that was updated last.
 */
#include "unitai/HelicopterAI.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "ai/BehaviorClasses.h"
#include "ai/KQScript.h"
#include "ai/VokAIMgr.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/vehicles/SimHelicopter.h"
#include "scene/node/KQNode.h"
#include "simulation/SimObjectLookups.h"
#include "unitai/VehicleMath.h"
#include "world/scene/SimScene.h"

// One instance serves every helicopter. The flight code reads it afresh each frame, so a value
// typed in the console takes effect without a restart.
HelicopterSettings gHelicopter;

using namespace vehicle_math;

namespace {

// Each variable pairs a pointer to a setting with that setting's type as text. Keep the two in
// step when a field's type changes, since the text is what names the type to the console.
KQConsoleVariable gYawRateVariable("heliYawRate", &gHelicopter.mYawRate, "float", 0);
KQConsoleVariable gPitchRateVariable("heliPitchRate", &gHelicopter.mPitchRate, "float", 0);
KQConsoleVariable gRollRateVariable("heliRollRate", &gHelicopter.mRollRate, "float", 0);
KQConsoleVariable gLinearDragVariable("heliLinearDrag", &gHelicopter.mLinearDrag, "float", 0);
KQConsoleVariable gAngularDragVariable("heliAngularDrag", &gHelicopter.mAngularDrag, "float", 0);
KQConsoleVariable gDisplayVariable("heliDisplay", &gHelicopter.mDisplay, "int", 0);
KQConsoleVariable gTurretPitchVariable("heliTurretPitch", &gHelicopter.mTurretPitch, "float", 0);
KQConsoleVariable gTurretYawVariable("heliTurretYaw", &gHelicopter.mTurretYaw, "float", 0);
KQConsoleVariable gPuppyVariable("heliPuppy", &gHelicopter.mPuppy, "bool", 0);
KQConsoleVariable gPauseVariable("heliPause", &gHelicopter.mPause, "bool", 0);
KQConsoleVariable gTacticVariable("heliTactic", &gHelicopter.mTactic, "int", 0);
KQConsoleVariable gSafeAltVariable("heliSafeAlt", &gHelicopter.mSafeAlt, "float", 0);
KQConsoleVariable gSkyStalkDistVariable("heliSkyStalkDist", &gHelicopter.mSkyStalkDist, "float", 0);
KQConsoleVariable gCircleBackTimeVariable("heliCircleBackTime", &gHelicopter.mCircleBackTime, "float", 0);
KQConsoleVariable gCircleBackXVariable("heliCircleBackX", &gHelicopter.mCircleBackX, "float", 0);
KQConsoleVariable gCircleBackYVariable("heliCircleBackY", &gHelicopter.mCircleBackY, "float", 0);
KQConsoleVariable gAttackDecelVariable("heliAttackDecel", &gHelicopter.mAttackDecel, "float", 0);
KQConsoleVariable gAttackAccelVariable("heliAttackAccel", &gHelicopter.mAttackAccel, "float", 0);
KQConsoleVariable gAttackRangeVariable("heliAttackRange", &gHelicopter.mAttackRange, "float", 0);
KQConsoleVariable gAttackSpeedVariable("heliAttackSpeed", &gHelicopter.mAttackSpeed, "float", 0);
KQConsoleVariable gCircleSpeedVariable("heliCircleSpeed", &gHelicopter.mCircleSpeed, "float", 0);
KQConsoleVariable gAttackPauseTimeVariable("heliAttackPauseTime", &gHelicopter.mAttackPauseTime, "float", 0);
KQConsoleVariable gGravityVariable("heliGravity", &gHelicopter.mGravity, "float", 0);
KQConsoleVariable gMaxRollVariable("heliMaxRoll", &gHelicopter.mMaxRoll, "float", 0);
KQConsoleVariable gMaxPitchVariable("heliMaxPitch", &gHelicopter.mMaxPitch, "float", 0);
KQConsoleVariable gMaxVertSpeedVariable("heliMaxVertSpeed", &gHelicopter.mMaxVertSpeed, "float", 0);
KQConsoleVariable gTurnTimeVariable("heliTurnTime", &gHelicopter.mTurnTime, "float", 0);
KQConsoleVariable gCutoffVariable("heliYawRateCutoffAngle", &gHelicopter.mYawRateCutoffAngle, "float", 0);
KQConsoleVariable gMaxAccelVariable("heliMaxAccel", &gHelicopter.mMaxAccel, "float", 0);
KQConsoleVariable gThrustBonusXVariable("heliThrustBonusX", &gHelicopter.mThrustBonusX, "float", 0);
KQConsoleVariable gStopTimeVariable("heliStopTime", &gHelicopter.mStopTime, "float", 0);

// The gunnery tuning the console keeps for the helicopter's weapons; no flight or chase code
// reads it.
bool gFireWeapons = true;
float gFireConeAngle = 20.0f;
float gFireRate = 6.0f;
float gLowStalkDist = 8.0f;
KQConsoleVariable gFireWeaponsVariable("heliFireWeapons", &gFireWeapons, "bool", 0);
KQConsoleVariable gFireConeAngleVariable("heliFireConeAngle", &gFireConeAngle, "float", 0);
KQConsoleVariable gFireRateVariable("heliFireRate", &gFireRate, "float", 0);
KQConsoleVariable gLowStalkDistVariable("heliLowStalkDist", &gLowStalkDist, "float", 0);

// Also the range of each turn rate sent to the vehicle: one full turn a second. A faster stored
// rate is clamped when sent.
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegToRad = kPi / 180.0f;
// The lift constant doubles as the speed range on each body axis, so changing kLift changes both
// the thrust and the highest speed that can be sent.
constexpr float kLinearRange = HelicopterAI::kLift;
// Yaw is left alone while the face position is this near in the ground plane.
constexpr float kYawDeadZone = 3.0f;
constexpr float kPuppyDistance = 10.0f;
constexpr float kPuppyRaise = 1.0f;
// Tactic 0: the speed drops within this of the target's network point; the nose turns to
// the target within this of it.
constexpr float kAttackStopDistance = 20.0f;
constexpr float kAttackFaceDistance = 40.0f;
// Tactic 1: slow within this of the stalk point, otherwise this speed.
constexpr float kStalkSlowDistance = 40.0f;
constexpr float kStalkSpeed = 20.0f;
// Tactic 2: the run point lies this far past the target; the run ends within this of it or
// once it lies behind after this many seconds.
constexpr float kRunPast = 30.0f;
constexpr float kRunPassed = 8.0f;
constexpr float kRunMinTime = 2.0f;
// The vertical plan arrives with the position beyond this distance.
constexpr float kArriveWithPositionDistance = 5.0f;

// A setting the flight divides by: at or below 0 its default.
float Divisor(float value, float fallback) { return value > 0.0f ? value : fallback; }
// "heliStopTime": at or below 0 (or no number) the smallest positive time, so that the braking
// starts as late as it can.
float StopTime() {
    return gHelicopter.mStopTime > 0.0f ? gHelicopter.mStopTime : std::numeric_limits<float>::min();
}
// part as a share of span, at most 1 (and 1 when the span is nothing).
float ShareUpToOne(float part, float span) { return part < span ? part / span : 1.0f; }

// The clamp matters because rounding can leave a component of a unit vector just over 1, where
// asin gives NaN, which would then spread into the angles and velocities.
float AsinDegrees(float ratio) { return std::asin(Clamp(ratio, -1.0f, 1.0f)) / kDegToRad; }

// The vector commands take three numbers after the name.
bool ReadVector(std::int32_t argc, char** argv, KQVector3& out) {
    // The name is argv[0], so three numbers need four entries. On failure the output is left
    // alone, and callers must not use it. Text that is no number reads as 0 through atof.
    if (argc < 4) return false;
    out = KQVector3(static_cast<float>(std::atof(argv[1])), static_cast<float>(std::atof(argv[2])),
                    static_cast<float>(std::atof(argv[3])));
    return true;
}

SimHelicopter* LastHelicopter() {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    // Null when no AI has been updated yet, or when its vehicle is gone or is not a helicopter;
    // the warp commands test for this.
    return ai ? dynamic_cast<SimHelicopter*>(ai->GetSimVehicle()) : nullptr;
}

// With an argument it sets the mode (0 is off), without one it toggles it.
void HuntCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (HelicopterAI* ai = HelicopterAI::GetLastUpdated())
        ai->SetHuntMode(argc > 1 ? std::atoi(argv[1]) != 0 : !ai->IsHuntingPlayer());
}
void FollowTerrainCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (HelicopterAI* ai = HelicopterAI::GetLastUpdated()) ai->ToggleFollowTerrain();
}
void AltCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    if (ai && argc > 1) ai->SetTerrainAltitude(static_cast<float>(std::atof(argv[1])));
}
void MoveSpeedCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    if (ai && argc > 1) ai->SetDesiredSpeed(static_cast<float>(std::atof(argv[1])));
}
void FacePosCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    KQVector3 v;
    if (ai && ReadVector(argc, argv, v)) ai->SetFacePosition(v);
}
void AutoFaceCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    if (ai && argc > 1) ai->SetAutoFace(std::atoi(argv[1]) != 0);
}
void SetMoveTargetCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    KQVector3 v;
    if (ai && ReadVector(argc, argv, v)) ai->SetMoveTarget(v);
}
// The three numbers are added to the present move target, not to the helicopter's position.
void SetMoveTargetDCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    KQVector3 v;
    if (ai && ReadVector(argc, argv, v)) ai->SetMoveTarget(ai->GetMoveTarget() + v);
}
// The offset is in the helicopter's own axes, ahead, left and up, so "10 0 5" means 10 ahead and 5
// along its up axis, which tilts with it. The axes are those of the last pose read.
void SetMoveTargetODCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    KQVector3 v;
    if (ai && ReadVector(argc, argv, v))
        ai->SetMoveTarget(ai->GetPosition() + ai->GetDir() * v.x + ai->GetLeft() * v.y + ai->GetUp() * v.z);
}
// The position is absolute and the present facing is kept; the next command does the same with an
// offset from where the helicopter stands.
void WarpCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SimHelicopter* heli = LastHelicopter();
    KQVector3 v;
    if (heli && ReadVector(argc, argv, v)) heli->PlaceAt(v, heli->GetFacingDirection(), 0.0f);
}
void WarpDCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SimHelicopter* heli = LastHelicopter();
    KQVector3 v;
    if (heli && ReadVector(argc, argv, v)) heli->PlaceAt(heli->GetWorldPosition() + v, heli->GetFacingDirection(), 0.0f);
}
void ImpulseCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    KQVector3 v;
    if (ai && ReadVector(argc, argv, v)) ai->AddVelocity(v);
}
// The numbers are typed in degrees a second and converted, because the stored turn rates are in
// radians.
void AngImpulseCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    KQVector3 v;
    if (ai && ReadVector(argc, argv, v)) ai->AddAngularVelocity(v * kDegToRad);
}

// A helicopter-land step at the head of the script: the later steps wait until the helicopter
// is on the ground (the descent is the flight's, toward the targets and heights it has).
void LandCommand(KQConsoleVariable*, std::int32_t, char**) {
    HelicopterAI* ai = HelicopterAI::GetLastUpdated();
    if (!ai) return;
    if (Behavior* land = BehaviorClassTable::AllocateByType(kHelicopterLandBehaviorType)) ai->PushFront(land);
}

KQConsoleFunction gHuntCommand("heliHunt", &HuntCommand, 0, false);
KQConsoleFunction gLandCommand("heliLand", &LandCommand, 0, false);
KQConsoleFunction gFollowTerrainCommand("heliFollowTerrain", &FollowTerrainCommand, 0, false);
KQConsoleFunction gAltCommand("heliAlt", &AltCommand, 0, false);
KQConsoleFunction gMoveSpeedCommand("heliMoveSpeed", &MoveSpeedCommand, 0, false);
KQConsoleFunction gFacePosCommand("heliFacePos", &FacePosCommand, 0, false);
KQConsoleFunction gAutoFaceCommand("heliAutoFace", &AutoFaceCommand, 0, false);
KQConsoleFunction gSetMoveTargetCommand("heliSetMoveTarget", &SetMoveTargetCommand, 0, false);
KQConsoleFunction gSetMoveTargetDCommand("heliSetMoveTargetD", &SetMoveTargetDCommand, 0, false);
KQConsoleFunction gSetMoveTargetODCommand("heliSetMoveTargetOD", &SetMoveTargetODCommand, 0, false);
KQConsoleFunction gWarpCommand("heliWarp", &WarpCommand, 0, false);
KQConsoleFunction gWarpDCommand("heliWarpD", &WarpDCommand, 0, false);
KQConsoleFunction gImpulseCommand("heliImpulse", &ImpulseCommand, 0, false);
KQConsoleFunction gAngImpulseCommand("heliAngImpulse", &AngImpulseCommand, 0, false);

}  // namespace

HelicopterAI::HelicopterAI(std::uint32_t gameObjectID) : VehicleAI(gameObjectID) {
    mDesiredSpeed = 10.0f;
    mUseLookAhead = false;
    // Tactic 0 takes its speed from the default set below while it has a steering leg.
    mArrivalRadius = 16.0f;
    mNodeRadius = 12.0f;
    mDefaultAutoNavSpeed = 10.0f;
}

HelicopterAI::~HelicopterAI() {
    // The console commands use this pointer with only a null check, so it must not outlive the
    // object. Another AI's entry is left in place.
    if (sLastUpdated == this) sLastUpdated = nullptr;
}

SimHelicopter* HelicopterAI::Helicopter() const { return dynamic_cast<SimHelicopter*>(mSimVehicle); }

// Without a clock the step is 0, so everything multiplied by it (thrust, drag, gravity, timers)
// simply stands still.
float HelicopterAI::FrameTime() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetFrameTime() : 0.0f;
}

// Returns false without a scene as well as without ground, so callers need a fallback for the
// height.
bool HelicopterAI::FindGround(const KQVector3& point, float& height) const {
    const SimScene* scene = SimScene::Get();
    return scene && scene->FindHeight(point, &height, false);
}

// ---- the frame

void HelicopterAI::Update() {
    // The vehicle is looked up by ID each frame rather than kept, so the pointer follows the
    // vehicle's disappearance or replacement.
    mSimVehicle = dynamic_cast<SimVehicle*>(sim_lookup::GetSimVehicle(GetControllerID()));
    // A vehicle out of action ends the frame here, before the base class's update and before this
    // AI becomes the one the console commands address. A missing vehicle skips only the flight.
    if (mSimVehicle && mSimVehicle->IsOutOfAction()) return;
    sLastUpdated = this;
    if (Helicopter() && mSimVehicle->IsActive()) {
        // The flight runs before the base update, so whatever the base update changes reaches the
        // controls a frame later.
        UpdateFlight();
        ConfigureTurrets();
        if (gHelicopter.mDisplay > 0) DrawDebugDisplay();
    }
    VehicleAI::Update();
}

bool HelicopterAI::ConfigureTurrets() {
    if (!mSimVehicle) return true;
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The vehicle hands its turrets out read-only; the AI sets their limits.
        auto* turret = const_cast<SimTurret*>(mSimVehicle->GetTurret(i));
        if (!turret) continue;
        // Component 0 is yaw and 1 is pitch. Setting the limits every frame lets the console
        // values apply at once; they are symmetric, so a setting of 30 allows -30 to 30.
        turret->SetComponentLimits(0, -gHelicopter.mTurretYaw, gHelicopter.mTurretYaw);
        turret->SetComponentLimits(1, -gHelicopter.mTurretPitch, gHelicopter.mTurretPitch);
        turret->SetComponentSpeed(0, kTurretRate);
        turret->SetComponentSpeed(1, kTurretRate);
    }
    return true;
}

void HelicopterAI::ReadPose() {
    const KQNode* node = mSimVehicle ? mSimVehicle->GetNode() : nullptr;
    if (!node) {
        // With no node only the position is refreshed; the three axes keep their last values.
        if (mSimVehicle) mPosition = mSimVehicle->GetWorldPosition();
        return;
    }
    const KQTransform& world = node->GetWorldTransform();
    mPosition = world.GetPosition();
    // The model's axes are x ahead, y left and z up. The signs of all the angles below depend on
    // this.
    mDir = world.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    mLeft = world.Rotate(KQVector3(0.0f, 1.0f, 0.0f));
    mUp = world.Rotate(KQVector3(0.0f, 0.0f, 1.0f));
}

void HelicopterAI::UpdateFlight() {
    ReadPose();
    mSteerDistance = (mSteerPoint - mPosition).Length();
    const VokSimController* player = nullptr;
    // Takes the first of four local players that exists. With "heliPuppy" off the loop ends at
    // once and player stays null, so hunting or the plain move target decides.
    for (std::uint32_t c = 0; gHelicopter.mPuppy && !player && c < 4; ++c) player = sim_lookup::GetLocalPlayerSimHuman(c);
    if (player) {
        const KQVector3 p = player->GetWorldPosition();
        // The point lies on the line from the player to the helicopter, so it follows from
        // whichever side it is on instead of flying over the player.
        KQVector3 point = p + Unit(mPosition - p) * kPuppyDistance;
        point.z += kPuppyRaise;
        SetTargets(point);
    } else if (mHuntPlayer) {
        FollowTarget();
    } else {
        SetNextTarget(mMoveTarget);
    }
    // Two calls share one helper and drop what they don't need: the pitch and roll come from the
    // steer point, the yaw from the face position.
    float unused = 0.0f;
    FaceAngles(mSteerPoint, unused, mSteerPitch, mRollAngle);
    FaceAngles(mFacePosition, mFaceYaw, unused, unused);
    // Without a move target no thrust, controls or plan are worked out, and nothing is sent to the
    // vehicle this frame.
    if (!mHasMoveTarget) return;
    // This order makes the loop: attitude uses the desired angles and throttle planned last frame,
    // the controls send the result, and the plan then starts from the updated velocity.
    UpdateAttitude();
    ApplyControls();
    PlanFlight();
}

void HelicopterAI::FaceAngles(const KQVector3& point, float& yaw, float& pitch, float& roll) const {
    const KQVector3 to = point - mPosition;
    // The point is projected onto the plane of the nose and left axes, the helicopter's own plane
    // rather than the ground, so yaw is right for it even when it is banked.
    const KQVector3 flat = Unit(mDir * to.Dot(mDir) + mLeft * to.Dot(mLeft));
    // acos gives only 0 to 180, so the sign is added after: positive to the left. A point straight
    // to the left gives 90, to the right -90.
    yaw = std::acos(Clamp(flat.Dot(mDir), -1.0f, 1.0f)) / kDegToRad;
    if (flat.Dot(mLeft) < 0.0f) yaw = -yaw;
    pitch = std::acos(Clamp(Unit(to).Dot(flat), -1.0f, 1.0f)) / kDegToRad;
    // Positive means the point is above the helicopter's plane. This is the opposite sense of
    // mCurrentPitch, which is positive with the nose down.
    if (to.Dot(mUp) < 0.0f) pitch = -pitch;
    KQASSERT_TEXT(mLeft.z >= -1.f && mLeft.z <= 1.f, "mLeft.z >= -1.f && mLeft.z <= 1.f");
    roll = AsinDegrees(mLeft.z);
}

// Returns an angular acceleration in degrees, although the limits passed in are named rates:
// UpdateAttitude multiplies it by the frame time and adds it to the turn rate. Error and rate are
// in degrees too.
float HelicopterAI::AxisCommand(float error, float rate, float limit) {
    const float turnTime = Divisor(gHelicopter.mTurnTime, 1.0f);
    const float cutoff = Divisor(gHelicopter.mYawRateCutoffAngle, 30.0f);
    float command = 0.0f;
    // Seconds until the error would be covered at the present rate; -1 marks no rotation and so
    // skips the braking. An error of 10 at rate 20 gives 0.5, and with a turn time of 1 the
    // command is -20 / 0.5 = -40, before the limit.
    const float t = rate != 0.0f ? std::fabs(error / rate) : -1.0f;
    if (t == 0.0f) {
        command = 0.0f;
    } else if (t > 0.0f && t <= turnTime) {
        // Brake so as to stop on the target.
        command = -rate / t;
    } else if (std::fabs(error) > cutoff) {
        // Far from the target the full limit is used; inside the cutoff it falls in proportion, so
        // an error of 15 with a cutoff of 30 asks for half the limit. The two meet at the cutoff
        // without a jump.
        command = error > 0.0f ? limit : -limit;
    } else {
        command = error / cutoff * limit;
    }
    return Clamp(command, -limit, limit);
}

void HelicopterAI::UpdateAttitude() {
    const float dt = FrameTime();
    const float toDegrees = 1.0f / kDegToRad;
    // Yaw stays 0 close to the face position, where a small drift would swing the direction
    // widely. Any turn already under way is then slowed only by the angular drag.
    float yaw = 0.0f;
    if (FlatDistance(mPosition, mFacePosition) > kYawDeadZone && mFaceYaw != 0.0f)
        yaw = AxisCommand(mFaceYaw, mAngularVelocity.x * toDegrees, gHelicopter.mYawRate);
    KQASSERT_TEXT(mDir.z >= -1.f && mDir.z <= 1.f, "mDir.z >= -1.f && mDir.z <= 1.f");
    // Negated so that nose down is positive, matching a turn about the left axis and the desired
    // pitch, where positive means accelerate ahead.
    mCurrentPitch = -AsinDegrees(mDir.z);
    const float pitch =
        AxisCommand(mDesiredPitch - mCurrentPitch, mAngularVelocity.y * toDegrees, gHelicopter.mPitchRate);
    KQASSERT_TEXT(mLeft.z >= -1.f && mLeft.z <= 1.f, "mLeft.z >= -1.f && mLeft.z <= 1.f");
    mCurrentRoll = AsinDegrees(mLeft.z);
    // asin covers only -90 to 90, so an overturned helicopter needs unfolding: 30 becomes 150 and
    // -30 becomes -150. Without it, the roll would look small while upside down.
    if (mUp.z < 0.0f) mCurrentRoll = (mCurrentRoll < 0.0f ? -180.0f : 180.0f) - mCurrentRoll;
    const float roll = AxisCommand(mDesiredRoll - mCurrentRoll, mAngularVelocity.z * toDegrees, gHelicopter.mRollRate);
    // The stored turn rates hold yaw in x, pitch in y and roll in z, in radians a second.
    // ApplyControls depends on this order when it maps them to the vehicle's axes.
    mAngularVelocity += KQVector3(yaw, pitch, roll) * (kDegToRad * dt);
    // Thrust acts along the up axis, so leaning is what moves the helicopter sideways. The bonus
    // strengthens only the horizontal part, and PlanHorizontal must count it in the same way.
    const float lift = kLift * mThrottle * dt;
    mVelocity += KQVector3(mUp.x * gHelicopter.mThrustBonusX, mUp.y * gHelicopter.mThrustBonusX, mUp.z) * lift;
}

void HelicopterAI::ApplyControls() {
    SimHelicopter* heli = Helicopter();
    // The pause sends zero on all six axes every frame and returns before drag and gravity are
    // applied to the stored velocities.
    if (gHelicopter.mPause) {
        if (!heli) return;
        heli->SetLinearVelocityRange(KQVector3(-kLinearRange, -kLinearRange, -kLinearRange),
                                     KQVector3(kLinearRange, kLinearRange, kLinearRange));
        heli->SetAngularVelocityRangeX(-kTwoPi, kTwoPi);
        heli->SetAngularVelocityRangeY(-kTwoPi, kTwoPi);
        heli->SetAngularVelocityRangeZ(-kTwoPi, kTwoPi);
        heli->SetLinearVelocityX(0.0f);
        heli->SetLinearVelocityY(0.0f);
        heli->SetLinearVelocityZ(0.0f);
        heli->SetAngularVelocityX(0.0f);
        heli->SetAngularVelocityY(0.0f);
        heli->SetAngularVelocityZ(0.0f);
        return;
    }
    const float dt = FrameTime();
    // Drag removes a share per frame: at 0.5 and a frame of 0.02 s that is 1 percent of the
    // velocity.
    mVelocity -= mVelocity * (gHelicopter.mLinearDrag * dt);
    mAngularVelocity -= mAngularVelocity * (gHelicopter.mAngularDrag * dt);
    // Gravity is part of the stored velocity here, and PlanVertical makes up for it in the
    // throttle; the two must use the same setting.
    mVelocity.z -= gHelicopter.mGravity * dt;
    if (!heli) return;
    heli->SetLinearVelocityRange(KQVector3(-kLinearRange, -kLinearRange, -kLinearRange),
                                 KQVector3(kLinearRange, kLinearRange, kLinearRange));
    // The stored velocity is in world axes, the vehicle takes body axes, hence the dot products.
    // Each value is a share of the range: half of kLinearRange is sent as 0.5, and anything faster
    // as 1.
    heli->SetLinearVelocityX(Clamp(mVelocity.Dot(mDir) / kLinearRange, -1.0f, 1.0f));
    heli->SetLinearVelocityY(Clamp(mVelocity.Dot(mLeft) / kLinearRange, -1.0f, 1.0f));
    heli->SetLinearVelocityZ(Clamp(mVelocity.Dot(mUp) / kLinearRange, -1.0f, 1.0f));
    heli->SetAngularVelocityRangeX(-kTwoPi, kTwoPi);
    heli->SetAngularVelocityRangeY(-kTwoPi, kTwoPi);
    heli->SetAngularVelocityRangeZ(-kTwoPi, kTwoPi);
    // Yaw turns about the helicopter's up axis, pitch about its left, roll about its nose.
    heli->SetAngularVelocityZ(Clamp(mAngularVelocity.x / kTwoPi, -1.0f, 1.0f));
    heli->SetAngularVelocityY(Clamp(mAngularVelocity.y / kTwoPi, -1.0f, 1.0f));
    heli->SetAngularVelocityX(Clamp(mAngularVelocity.z / kTwoPi, -1.0f, 1.0f));
}

void HelicopterAI::PlanFlight() {
    // Only a positive move speed replaces the desired speed. Zero leaves it in place and instead
    // tells PlanHorizontal to slow down toward the steer point.
    if (mMoveSpeed > 0.0f) mDesiredSpeed = mMoveSpeed;
    UpdateSteering();
    // While hunting, FollowTarget has already chosen the facing, so it is not overwritten here.
    // Otherwise the helicopter faces its steer point unless the base class supplies a position.
    if (!mHuntPlayer) mAutoFace = !VehicleAI::GetFacePosition(mFacePosition);
    if (mAutoFace) mFacePosition = mSteerPoint;
    mDesiredHeight = mSteerPoint.z;
    if (mFollowTerrain) {
        float ground = 0.0f;
        // Terrain following replaces the steer point's height by the ground below plus the set
        // altitude. Where no ground is found, the altitude counts from height 0.
        mDesiredHeight = FindGround(mPosition, ground) ? ground + mTerrainAltitude : mTerrainAltitude;
    }
    PlanHorizontal();
    PlanVertical();
}

void HelicopterAI::PlanHorizontal() {
    KQVector3 to = mSteerPoint - mPosition;
    mPlanDistance = to.Length();
    to = Unit(to);
    mHorizontalSpeed = Flat(mVelocity).Length();
    const KQVector3 forwardAxis = Unit(Flat(mDir));
    const KQVector3 sideAxis = Unit(Flat(mLeft));
    // The direction includes height, but only its horizontal part is used below, so a steep climb
    // or descent lowers the horizontal speed asked for.
    KQVector3 wanted = to * mDesiredSpeed;
    // Slows only when the helicopter is to stop: following a player with no further target, or at
    // move speed 0. At desired speed 20 and stop time 1.5 the slow-down begins 30 away, and at 15
    // the wanted speed is 10. Otherwise it passes at full speed.
    if (mDesiredSpeed > 0.0f && ((gHelicopter.mPuppy && !(mNextTarget != mMoveTarget)) || mMoveSpeed == 0.0f))
        wanted = wanted * ShareUpToOne(mPlanDistance, mDesiredSpeed * StopTime());
    const KQVector3 need = wanted - Flat(mVelocity);
    const float maxAccel = Divisor(gHelicopter.mMaxAccel, 20.0f);
    const float forward = Clamp(need.Dot(forwardAxis), -maxAccel, maxAccel);
    const float side = Clamp(need.Dot(sideAxis), -maxAccel, maxAccel);
    // The horizontal acceleration that a lean of 90 degrees would give at the present throttle.
    const float h = kLift * mThrottle * gHelicopter.mThrustBonusX;
    const auto attitude = [&](float accel) {
        // Within reach of the thrust the lean is exact: half of h needs 30 degrees. Beyond it, or
        // with no throttle, where the ratio would divide by 0, the lean grows with the share of
        // maxAccel: 10 of 20 gives 45.
        if (std::fabs(accel) < h) {
            const float ratio = accel / h;
            KQASSERT_TEXT(ratio >= -1.f && ratio <= 1.f, "ratio >= -1.f && ratio <= 1.f");
            return AsinDegrees(ratio);
        }
        return Clamp(accel / maxAccel, -1.0f, 1.0f) * 90.0f;
    };
    mDesiredPitch = Clamp(attitude(forward), -gHelicopter.mMaxPitch, gHelicopter.mMaxPitch);
    // The minus is needed because positive roll lifts the left side, while accelerating to the
    // left means lowering it.
    mDesiredRoll = -Clamp(attitude(side), -gHelicopter.mMaxRoll, gHelicopter.mMaxRoll);
}

void HelicopterAI::PlanVertical() {
    const float dz = mDesiredHeight - mPosition.z;
    // By default the height error is to be closed at its own size per second, before the limits
    // below.
    float v = dz;
    // Otherwise the climb is spread over the flight so that height and position arrive together:
    // 20 up over a distance of 100 at speed 10 takes 10 s, so 2 a second. The tests also keep both
    // divisions away from 0.
    if (!mFollowTerrain && mHorizontalSpeed > 0.0f && mPlanDistance > kArriveWithPositionDistance)
        v = dz / (mPlanDistance / mHorizontalSpeed);
    if (mVelocity.z != 0.0f) {
        // Eases off near the wanted height: with a stop time of 1 the span is 3, so an error of
        // 1.5 halves the vertical speed.
        v *= ShareUpToOne(std::fabs(dz), 3.0f * StopTime());
    }
    v = Clamp(v, -gHelicopter.mMaxVertSpeed, gHelicopter.mMaxVertSpeed);
    // The velocity change wanted over one second, with gravity's pull added. In a level hover it
    // equals gravity, so the throttle settles at gravity / kLift.
    const float need = v - (mVelocity.z - gHelicopter.mGravity);
    // Dividing by mUp.z makes up for lift lost by leaning: at 0.5 the throttle doubles. Thrust
    // can't push down, so descent comes from gravity alone, and on its side or upside down the
    // helicopter gets no throttle.
    mThrottle = mUp.z > 0.0f ? Clamp(need / kLift / mUp.z, 0.0f, 1.0f) : 0.0f;
    if (SimHelicopter* heli = Helicopter()) heli->AddThrottleSample(mThrottle);
}

// ---- targets

void HelicopterAI::FollowTarget() {
    const VokSimController* target = GetHuntTarget();
    // Without a living target the last targets, speeds and attack state remain as they were.
    if (!target || target->IsOutOfAction()) return;
    const float dt = FrameTime();
    mAttackTimer += dt;
    const KQVector3 t = target->GetWorldPosition();
    // Direction in the ground plane from helicopter to target. It flips once the helicopter has
    // flown past, which tactic 2 relies on.
    const KQVector3 d = Unit(Flat(t - mPosition));
    const float flatToTarget = FlatDistance(mPosition, t);
    switch (gHelicopter.mTactic) {
    case 0:
        mAttackRun = true;
        SetTargets(t);
        mPathMode = 2;
        // Zero here doesn't mean an immediate halt: the desired speed stays and the plan brakes
        // with the distance.
        mMoveSpeed = mHasSteeringLeg ? mDefaultAutoNavSpeed : 0.0f;
        if ((mPosition - mTargetPoint).Length() < kAttackStopDistance) mMoveSpeed = 0.0f;
        if (flatToTarget < kAttackFaceDistance) {
            mAutoFace = false;
            mFacePosition = t;
        } else {
            mAutoFace = true;
        }
        break;
    case 1: {
        mAttackRun = true;
        // The stalk point is on the helicopter's own side of the target: with the target 100 ahead
        // and a distance of 30 it lies 70 ahead. It keeps its height and watches the target
        // without crossing over it.
        KQVector3 point = t - d * gHelicopter.mSkyStalkDist;
        point.z = t.z + gHelicopter.mSafeAlt;
        SetTargets(point);
        mPathMode = 0;
        mMoveSpeed = (mPosition - point).Length() < kStalkSlowDistance ? 0.0f : kStalkSpeed;
        mAutoFace = false;
        mFacePosition = t;
        break;
    }
    default: {
        mAttackRun = false;
        mAutoFace = true;
        mPathMode = 0;
        // The state goes from 0 (run at the target) to 1 (circle away) to 2 (pause) and back to 0.
        // They share one timer, so each change must reset it.
        if (mAttackState == 0) {
            KQVector3 point = t + d * kRunPast;
            point.z = t.z + gHelicopter.mSafeAlt;
            SetTargets(point);
            // A negative dot product means flying away from the target. The minimum time keeps a
            // new run from ending while the helicopter still drifts away from the last one.
            if (flatToTarget < kRunPassed || (mAttackTimer > kRunMinTime && d.Dot(mVelocity) < 0.0f)) {
                mAttackState = 1;
                mAttackTimer = 0.0f;
                mCircleSide = Random().Bool() ? 1.0f : -1.0f;
            } else if (flatToTarget > gHelicopter.mAttackRange) {
                // Outside the attack range the run speeds up gradually to the circle speed. Inside
                // it the attack speed applies at once, and only there is mAttackRun set.
                const float grown = mMoveSpeed + gHelicopter.mAttackAccel * dt;
                mMoveSpeed = mDesiredSpeed = grown < gHelicopter.mCircleSpeed ? grown : gHelicopter.mCircleSpeed;
            } else {
                mMoveSpeed = mDesiredSpeed = gHelicopter.mAttackSpeed;
                mAttackRun = true;
            }
        } else if (mAttackState == 1) {
            // Mirrors the run: the speed falls from the attack speed but not below the circle
            // speed.
            const float fallen = mMoveSpeed - gHelicopter.mAttackDecel * dt;
            mMoveSpeed = mDesiredSpeed = fallen > gHelicopter.mCircleSpeed ? fallen : gHelicopter.mCircleSpeed;
            if (mAttackTimer > gHelicopter.mCircleBackTime) {
                mAttackState = 2;
                mAttackTimer = 0.0f;
            }
            const KQVector3 v = Unit(mVelocity);
            // The point is set anew each frame relative to the helicopter and its velocity, so it
            // keeps moving ahead and to one side and bends the path into a curve. With side 1 that
            // is the right: (1, 0, 0) crossed with up gives (0, -1, 0), and y is left.
            SetTargets(mPosition + v * gHelicopter.mCircleBackX +
                       v.Cross(KQVector3(0.0f, 0.0f, 1.0f)) * (gHelicopter.mCircleBackY * mCircleSide));
        } else {
            // Both speeds at 0 make the wanted velocity 0, so the helicopter brakes and hovers
            // until the pause is over. The next run then accelerates from rest.
            mMoveSpeed = mDesiredSpeed = 0.0f;
            SetTargets(t);
            if (mAttackTimer > gHelicopter.mAttackPauseTime) {
                mAttackState = 0;
                mAttackTimer = 0.0f;
            }
        }
        break;
    }
    }
}

void HelicopterAI::ReactToHit() {
    const VokSimController* vehicle = sim_lookup::GetSimVehicle(GetControllerID());
    if (!vehicle) return;
    const KQVector3 at = vehicle->GetWorldPosition();
    float ground = 0.0f;
    // Soldiers scatter only when ground is found and the helicopter is more than kScatterHeight
    // above it. Written as a negated comparison, it also rejects a NaN height.
    if (!FindGround(at, ground) || !(at.z - ground > kScatterHeight)) return;
    if (const VokAIMgr* mgr = VokAIMgr::Get()) mgr->ScatterHumansFrom(at, kScatterRadius, kScatterMinCover);
}

void HelicopterAI::Reset() { SendStatusRecord(kStatusCategoryAir); }

// ---- stream form

bool HelicopterAI::Read(VokStreamReader& in) {
    // The base parts must be read in the order Write puts them out.
    if (!AI::Read(in)) return false;
    if (!VehicleAI::Read(in)) return false;
    const KQVector3 target = mReservedVector;
    // The reserved vector carries the move target in the stream. Zero stands for no target, and a
    // value that isn't finite is ignored, since it would spread through every distance and angle
    // of the flight.
    if (std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z) &&
        !target.IsEqual(KQVector3(0.0f, 0.0f, 0.0f)))
        SetTargets(target);
    return true;
}

// The other half of Read's handling: the move target goes into the reserved vector, and without a
// target the vector that was read is passed on unchanged.
KQVector3 HelicopterAI::ReservedVectorToWrite() const {
    return mHasMoveTarget ? mMoveTarget : mReservedVector;
}

void HelicopterAI::Write(std::ostream& out) const {
    AI::Write(out);
    VehicleAI::Write(out);
}

// ---- debug display

void HelicopterAI::DrawDebugDisplay() {
    if (!mSimVehicle) return;
    // Set before the base class draws, so its lines start here and the helicopter's follow them.
    mDebugLine = 35;
    VehicleAI::DrawDebugDisplay();
    float ground = 0.0f;
    // Without ground below, the plain height is shown as the altitude.
    const float altitude = FindGround(mPosition, ground) ? mPosition.z - ground : mPosition.z;
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    // Worked out again because planning may have moved the face position since the flight computed
    // mFaceYaw.
    FaceAngles(mFacePosition, yaw, pitch, roll);
    const float speed = mVelocity.Length();
    const auto line = [this](const char* format, auto... values) { DebugLine(format, values...); };
    line("%s", "Helicopter Debug Display");
    line("Altitude: %.2f ", altitude);
    line("Face Pos: %.2f %.2f %.2f", mFacePosition.x, mFacePosition.y, mFacePosition.z);
    line("Angles to Face Pos: %.2f %.2f %.2f", yaw, pitch, roll);
    line("Distance to target: %.2f  Horz: %.2f", mDistanceToTarget, mFlatDistanceToTarget);
    line("Velocity : %.2f  %.2f  %.2f", mVelocity.x, mVelocity.y, mVelocity.z);
    line("Speed: %.3f  Horz: %.3f  Desired: %.2f", speed, mHorizontalSpeed, mDesiredSpeed);
    // Shown in the stored order of yaw, pitch and roll, in radians a second, unlike the angles in
    // degrees below.
    line("Ang. Vel : %.2f  %.2f  %.2f ", mAngularVelocity.x, mAngularVelocity.y, mAngularVelocity.z);
    line("Throttle : %.3f  ", mThrottle);
    line("PITCH    : Current %.3f, Desired: %.3f", mCurrentPitch, mDesiredPitch);
    line("ROLL     : Current %.3f, Desired: %.3f", mCurrentRoll, mDesiredRoll);
}
