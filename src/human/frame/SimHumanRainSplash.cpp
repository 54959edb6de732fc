// The rain on the soldier's body: in a mission where it rains, a soldier whom a local player
// controls or observes and whose actor was drawn throws a splash off one of his body's rain
// points that faces up, at most once a second.
#include "assets/character/IMotionManager.h"
#include "core/math/KQRandom.h"
#include "data/mission/MissionFile.h"
#include "frame/clock/KQClockMgr.h"
#include "human/frame/RainSplash.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "scene/portal/IActor.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "state/IVokDataMgr.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kSplashInterval = 1.0f;
constexpr int kSplashTries = 10;
// How high above a splash a roof keeps the rain off.
constexpr float kRoofReach = 10.0f;

bool IsRaining() {
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    return mission && mission->GetRain();
}

}  // namespace

bool ChooseRainSplashPoint(const IMotionManager& motion, const KQQuat& rotation, const KQVector3& position,
                           RainSplashPoint& out) {
    const std::uint16_t count = motion.GetNumRainPoints();
    if (count == 0) return false;
    for (int i = 0; i < kSplashTries; ++i) {
        const auto index = static_cast<std::uint16_t>(gEffectsRandom.Next() % count);
        KQQuat pointRotation;
        KQVector3 point;
        if (!motion.GetRainPoint(index, &pointRotation, &point)) continue;
        // The point's X axis, in the world, must face the sky for the rain to run off it.
        const KQVector3 axis = (rotation * pointRotation).Rotate(KQVector3(1.0f, 0.0f, 0.0f));
        if (!(axis.z > 0.0f)) continue;
        out.position = rotation.Rotate(point) + position;
        out.direction = axis;
        return true;
    }
    return false;
}

void SimHuman::UpdateRainSplash() {
    const float now = KQClockMgr::GameTime();
    if (!(now > mNextSplashTime) || !IsRaining()) return;
    const IActor* actor = GetActor();
    if (!actor || !actor->IsVisible()) return;
    if (!IsLocalPlayerControlled() && !IsObserver()) return;
    const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    const SimPose& pose = GetWorldPose();
    RainSplashPoint splash;
    if (!motion || !ChooseRainSplashPoint(*motion, pose.mRotation, pose.mPosition, splash)) return;
    // No rain reaches a soldier under a roof.
    const SimScene* scene = SimScene::Get();
    if (scene && scene->IsUnderRoof(splash.position, kRoofReach)) return;
    mNextSplashTime = now + kSplashInterval;
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
        effects->CreateComboEffect(IVokEffectsMgr::kPreset_RainSplash, splash.position, splash.direction, nullptr,
                                   nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}
