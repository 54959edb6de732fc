// The soldier's camera point (kept out of the ground for a prone or dead soldier, smoothed
// over the "gCameraFilterSpeed" window), its camera look direction, the zoom toward the
// target field of view, what the awareness reads (perception, visibility, audibility) and
// the soldier's size on the players' screens; with the camera's console settings.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "assets/character/IMotionManager.h"
#include "core/console/KQConsole.h"
#include "core/math/KQLine3.h"
#include "human/frame/SimHumanFrameShared.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimRiddenVehicle.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "world/scene/SimScene.h"

using soldier_frame::FrameTime;
using soldier_frame::kDefaultFieldOfView;
using soldier_frame::Now;
using soldier_frame::UpAxis;

namespace {

// The camera filters' time window in seconds; 0 keeps only the newest sample.
float gCameraFilterSpeed = 0.0f;

KQConsoleVariable gCameraFilterSpeedVariable("gCameraFilterSpeed", &gCameraFilterSpeed, "float", 0);

bool gCharacterFollowsReticule = true;
void ToggleFollowsReticule(KQConsoleVariable*, std::int32_t, char**) {
    gCharacterFollowsReticule = !gCharacterFollowsReticule;
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s", gCharacterFollowsReticule ? "Character Follows Reticule enabled"
                                                       : "Character Follows Reticule disabled");
}
KQConsoleFunction gFollowsReticuleFunction("characterfollowsreticule", ToggleFollowsReticule, 0, false);

float gHeadFilterTime = 0.25f;
// A checked conversion: a word that is not wholly a finite number leaves the time as it is.
void SetHeadFilter(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (argc > 1 && argv && argv[1]) {
        char* end = nullptr;
        errno = 0;
        const float value = std::strtof(argv[1], &end);
        if (end != argv[1] && *end == '\0' && errno == 0 && std::isfinite(value)) gHeadFilterTime = value;
    }
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s %f", "Animated Head Filter Time", static_cast<double>(gHeadFilterTime));
}
KQConsoleFunction gHeadFilterFunction("setheadfilter", SetHeadFilter, 0, false);

constexpr std::uint32_t kRootCameraInGround = 0x100;
constexpr std::uint32_t kGroundRayMask = 0x25FA8u & ~0x100u;
constexpr float kShortRay = 0.55f;
constexpr float kLongRay = 1.5f;
constexpr float kShortLift = 0.15f;
constexpr float kLongLift = 0.01f;
constexpr float kZoomRate = 1.0f;
constexpr float kScreenScale = 100.0f;
// The point the vehicle's last turret is aimed at lies this far along the rider's look.
constexpr float kVehicleViewReach = 100.0f;

// The point the ray from start down the up axis over length meets first.
bool CastDown(const SimScene& scene, const KQVector3& start, float length, const ISimBodyOwner* self,
              KQVector3& hit) {
    SimCastRayResult result;
    const KQVector3 down = UpAxis() * -1.0f;
    if (!scene.CastRay(KQLine3(start, down), result, length, self, kGroundRayMask, false)) return false;
    hit = start + down * result.mDistance;
    return true;
}

}  // namespace

void SimHuman::UpdateCameraLocation() {
    if (UpdateVehicleViewCamera()) return;
    const SimPose& pose = GetWorldPose();
    const KQVector3 head = GetMotionHeadCamera();
    KQVector3 point = GetActor() ? pose.mPosition + pose.mRotation.Rotate(head) : mCurrentState.GetLocation() + head;
    if (!IsAIControlled() && (TestRootMotionFlag(kRootCameraInGround) || IsDead() || mStance == kProneStanceType)) {
        if (const SimScene* scene = SimScene::Get()) {
            const KQVector3 up = UpAxis();
            KQVector3 hit;
            if (CastDown(*scene, point + up * kShortRay, kShortRay, this, hit)) {
                point = hit + up * kShortLift;
            } else if (CastDown(*scene, point + up * kLongRay, kLongRay, this, hit)) {
                point = hit + up * kLongLift;
            }
        }
    }
    mFrame.cameraFilter.SetWindow(gCameraFilterSpeed);
    mFrame.cameraFilter.Update(point, Now());
    mCameraPoint = mFrame.cameraFilter.GetValue();
}

bool SimHuman::UpdateVehicleViewCamera() {
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    if (!sim || !sim->IsVehicleViewOn()) return false;
    // A rider whose vehicle is gone keeps last frame's camera point.
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    auto* vehicle = mVehicleID >= 0 && objects
                        ? dynamic_cast<ISimRiddenVehicle*>(objects->GetGameObject(static_cast<std::uint32_t>(mVehicleID)))
                        : nullptr;
    if (!vehicle) return true;
    vehicle->FollowRiderView(mCameraPoint + mFrame.cameraLookDirection * kVehicleViewReach);
    mCameraPoint = vehicle->GetRiderViewPoint();
    return true;
}

void SimHuman::UpdateCameraLookDirection() {
    mFrame.cameraLookDirection = mCurrentState.GetLookDirection();
    if (mControllerIdx >= 4) return;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const SimCamera* camera = sim ? sim->GetSimCamera(mControllerIdx) : nullptr;
    if (!camera || camera->GetTarget() != static_cast<const IVokSimController*>(static_cast<const VokSimController*>(this))) return;
    if (IsDead() && camera->GetCameraMode() == SimCamera::kCameraMode_FirstPerson) {
        const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
        KQQuat head;
        if (motion && mHumanMotion->HasCharacter() && GetActor() &&
            motion->GetBoneRotation(static_cast<std::uint16_t>(kHeadBoneType), head))
            mFrame.cameraLookDirection = GetWorldPose().mRotation.Rotate(head.Rotate(KQVector3(1.0f, 0.0f, 0.0f)));
    }
    if (!camera->IsResetPending()) return;
    // The camera asks the soldier to take his look from it: in first person toward the point
    // the camera aims at, behind the shoulder along the camera's own direction.
    KQVector3 look = mCurrentState.GetLookDirection();
    if (camera->GetCameraMode() == SimCamera::kCameraMode_FirstPerson) {
        look = camera->GetAimPoint() - GetEyePoint();
    } else if (camera->GetCameraMode() == SimCamera::kCameraMode_OverTheShoulder) {
        look = camera->GetViewDirection();
    }
    if (look.LengthSquared() > 1e-12f) {
        look.Normalize();
        mCurrentState.SetLookDirection(look);
    }
    mCurrentState.UpdateLookAngles();
    mFrame.cameraLookDirection = mCurrentState.GetLookDirection();
    mFrame.cameraFilter.Reset();
}

void SimHuman::UpdateVisibility() {
    const float dt = FrameTime();
    const float current = mCurrentState.GetFieldOfView();
    const float target = mCurrentState.GetTargetFieldOfView();
    float t = std::tan(current * 0.5f);
    const float u = std::tan(target * 0.5f);
    t = current > target ? std::fmax(t - kZoomRate * dt, u) : std::fmin(t + kZoomRate * dt, u);
    mCurrentState.SetFieldOfView(2.0f * std::atan(t));
    SetPerception(ComputePerception());
    const float visibility = ComputeVisibility();
    SetVisibility(visibility);
    SetAudibility(0.5f * visibility);
}

void SimHuman::UpdateScreenSize() {
    mFrame.screenSize = FLT_MIN;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!sim) return;
    for (std::uint32_t view = 0; view < kMaxSplitScreenViews; ++view) {
        const SimCamera* camera = sim->GetSimCamera(view);
        if (!camera) continue;
        const float d = (camera->GetPosition() - mCurrentState.GetLocation()).Length();
        const float fov = camera->GetFieldOfView();
        if (d > 0.0f && fov > 0.0f) {
            const float size = kScreenScale * (kDefaultFieldOfView / fov) / d;
            if (size > mFrame.screenSize) mFrame.screenSize = size;
        }
    }
}
