// The start and end of a soldier's burst as every console sees it: the firing flag of a copy
// that another console owns, the firing sound of the firearm in hand, and its muzzle
// effects: a gun's repeating flash at its muzzle, a rocket launcher's two blasts.
#include <cfloat>

#include "core/debug/KQDebugger.h"
#include "data/equipment/GunFile.h"
#include "human/soldier/SimHuman.h"
#include "scene/node/KQNode.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "sound/controllers/KQAudioController.h"

namespace {

constexpr std::int32_t kLastGunMotionType = 2;
constexpr std::int32_t kGrenadeLauncherType = 3;
// The flashes of an automatic setting run until the trigger comes up.
constexpr std::uint32_t kAutomaticFlashes = 1000000;
constexpr std::int32_t kPreset_RocketBackBlast = 6;
constexpr std::int32_t kPreset_RocketFrontBlast = 7;

// Seconds between two shots of the fire mode: none without a rate (a single shot's flash).
float ShotInterval(const SelectiveOption* option) {
    return option && option->mRateOfFire > 0 ? 60.0f / static_cast<float>(option->mRateOfFire) : FLT_MAX;
}

std::uint32_t ShotCount(const SelectiveOption* option) {
    if (!option) return 1;
    if (option->mIsFullAuto) return kAutomaticFlashes;
    return option->mRoundsPerPull > 0 ? option->mRoundsPerPull : 1;
}

}  // namespace

void SimHuman::StartedShooting() {
    const IFirearm* firearm = GetSelectedFirearmConst();
    if (!firearm || !mWeaponNode || firearm->RoundsInWeapon() == 0) return;
    // The owner sets the flag itself when the trigger goes down.
    if (!IsLocalOwner()) mCurrentState.SetFiringWeapon(true);
    const std::int32_t slot = mCurrentState.GetSelectedItem();
    const SelectiveOption* option = firearm->GetSelectiveOption();
    if (mAudioController)
        mAudioController->StartFiring(option, GetMuzzlePosition(slot), IsLocalPlayerControlled(),
                                      static_cast<std::uint32_t>(slot));
    IVokEffectsMgr* effects = IVokEffectsMgr::Get();
    const std::int32_t type = firearm->GetWeaponMotionType();
    if (type == kRocketLauncherMotionType) {
        KQVector3 back(0.0f, 0.0f, 0.0f), muzzle(0.0f, 0.0f, 0.0f);
        KQQuat backRotation, muzzleRotation;
        if (!mWeaponNode->GetHelperPointTransform(KQString("BackBlastPoint"), back, backRotation))
            KQChannelLine(0, "SimHuman: StartedShooting:Rocket Launcer doesn't have a back blast point.");
        if (!mWeaponNode->GetHelperPointTransform(KQString("MuzzleFlashPoint"), muzzle, muzzleRotation))
            KQChannelLine(0, "SimHuman: StartedShooting:Rocket Launcer doesn't have a muzzle flash point.");
        const KQTransform& world = mWeaponNode->GetWorldTransform();
        KQQuat nodeRotation;
        nodeRotation.FromMatrix(world.GetRotation());
        // The blast leaves along the back-blast point's x axis, turned with the weapon.
        const KQVector3 direction = nodeRotation.Rotate(backRotation.Rotate(KQVector3(1.0f, 0.0f, 0.0f)));
        if (effects) {
            effects->CreateComboEffect(kPreset_RocketBackBlast, world.TransformPoint(back), direction, nullptr,
                                       nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
            effects->CreateComboEffect(kPreset_RocketFrontBlast, world.TransformPoint(muzzle), direction * -1.0f,
                                       nullptr, nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    } else if (type >= 0 && type <= kLastGunMotionType) {
        KQVector3 muzzle(0.0f, 0.0f, 0.0f);
        KQQuat rotation;
        if (!mWeaponNode->GetHelperPointTransform(KQString("MuzzleFlashPoint"), muzzle, rotation)) {
            KQChannelLine(0, "SimHuman: StartedShooting: Why doesn't this weapon have a muzzle flash point?");
            muzzle = KQVector3(0.0f, 0.0f, 0.0f);
            rotation = KQQuat();
        }
        if (effects) {
            effects->AddMuzzleFlash(mWeaponNode, GetActor(), firearm->GetMuzzleFlashScale(),
                                    ShotInterval(option) / 2.0f, ShotCount(option), muzzle, rotation);
        }
    } else if (type != kGrenadeLauncherType) {
        KQChannelLine(0, "SimHuman: StartedShooting, Invalid weapon type");
    }
    // The firing flag travels at once.
    BroadcastNow();
}

void SimHuman::StoppedShooting() {
    if (!IsLocalOwner()) mCurrentState.SetFiringWeapon(false);
    if (mAudioController) mAudioController->StopFiring(static_cast<std::uint32_t>(mCurrentState.GetSelectedItem()));
    if (!mWeaponNode) return;
    const IFirearm* firearm = GetSelectedFirearmConst();
    const std::int32_t type = firearm ? firearm->GetWeaponMotionType() : 0;
    if (type == kGrenadeLauncherType || type == kRocketLauncherMotionType) return;
    if (type < 0 || type > kLastGunMotionType) {
        KQChannelLine(0, "SimHuman: StartedShooting, Invalid weapon type");
        return;
    }
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) effects->RemoveMuzzleFlashes(mWeaponNode);
}
