// The launch point of a rocket launcher: its tip, unless the way from the soldier's head to
// the tip is blocked (a launcher poked through a wall fires from the head).
#include "core/math/KQLine3.h"
#include "human/soldier/SimHuman.h"
#include "scene/node/KQNode.h"
#include "sim/objects/IInventoryItem.h"
#include "world/scene/SimScene.h"

namespace {

// What the way to the tip leaves out.
constexpr std::uint32_t kLaunchRayMask = 0x4000;

}  // namespace

KQVector3 SimHuman::GetLauncherLaunchPoint() const {
    const IFirearm* firearm = GetSelectedFirearmConst();
    if (!firearm || !firearm->IsAT4() || !mWeaponNode) return mHeadLocation;
    KQVector3 tip(0.0f, 0.0f, 0.0f);
    KQQuat rotation;
    if (!mWeaponNode->GetHelperPointTransform(KQString("MuzzleFlashPoint"), tip, rotation)) return mHeadLocation;
    tip = mWeaponNode->GetWorldTransform().TransformPoint(tip);
    const KQVector3 way = tip - mHeadLocation;
    const float length = way.Length();
    const SimScene* scene = SimScene::Get();
    if (!scene || !(length > 0.0f)) return tip;
    SimCastRayResult hit;
    if (scene->CastRay(KQLine3(mHeadLocation, way * (1.0f / length)), hit, length, this, kLaunchRayMask, false))
        return mHeadLocation;
    return tip;
}
