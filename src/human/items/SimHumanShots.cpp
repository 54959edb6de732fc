// The soldier's shots: the rounds a held trigger owes each frame, one gunshot message per
// round to this console, the gamepad's kick, the spent casings that a player close by sees,
// the end of a burst, the round the simulation manager takes from the firearm per shot, and
// the weapon model hidden with a dropped cache.
#include <cmath>

#include "assets/character/IMotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQLine3.h"
#include "core/math/KQRandom.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/items/RoundsToFire.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "render/KQRenderer.h"
#include "scene/node/KQCharacterNode.h"
#include "scene/node/KQNode.h"
#include "sim/objects/IHumanAIShots.h"
#include "sim/objects/IInventoryItem.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "world/scene/SimScene.h"

namespace {

// Turns a held trigger into single shots and their side effects. ComputeRoundsToFire writes the
// frame's count to mFrame.roundsThisFrame, and FireRoundsOfFrame reads it, so the count must be
// computed first. Each shot leaves as a local gunshot message, while the round is taken from the
// magazine in ExpendRound, not in the firing loop. GetShotOrientation supplies the aim for a
// player's shots, and EjectBrass adds a casing for the player whose camera follows the soldier.
// The shadow methods keep mShadowCaster in step with the character node the renderer holds.
constexpr std::int32_t kPistolMotionType = 0;
constexpr std::int32_t kGrenadeLauncherMotionType = 3;
constexpr float kBrassSpeed = 3.0f;
// Bounds of the one random number that shapes a casing's drift, its vertical speed and its spin.
constexpr float kBrassSpinLow = 0.2f;
constexpr float kBrassSpinHigh = 0.5f;
// The gamepad's kick for a player's shot.
constexpr std::uint16_t kShotShakeStrength = 32000;
constexpr std::uint16_t kShotShakeFalloff = 0xFFFF;
constexpr float kShotShakeTime = 0.3f;
// Controller indices 0 to 3 are local players; 4 and above mean there is none.
constexpr std::uint8_t kNoLocalPlayer = 4;
// The camera's aiming ray: its reach and what it meets (the static world).
constexpr float kAimRayLength = 10000.0f;
constexpr std::uint32_t kAimRayMask = 1;

// The casing bodies take plain float arrays instead of KQVector3.
void ToFloats(const KQVector3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

// The asserts report a wrong call, but the method also copes with one: without a gun, a rate or a
// pulled trigger it leaves the frame with no rounds.
void SimHuman::ComputeRoundsToFire(IFirearm* gun) {
    const SelectiveOption* option = gun ? gun->GetSelectiveOption() : nullptr;
    KQASSERT_TEXT(gun, "gun");
    // A missing gun trips only the assert above, not this one as well.
    KQASSERT_TEXT(!gun || (option && option->mRateOfFire > 0), "option->mRateOfFire > 0");
    KQASSERT_TEXT(mCurrentState.IsFiringWeapon(), "mCurrentState.mIsFiringWeapon");
    // Reset before the early return, or the last frame's rounds would be fired again.
    mFrame.roundsThisFrame = 0;
    // A null gun leaves option null, so this return also guards the call on gun further down.
    if (!option || option->mRateOfFire == 0 || !mCurrentState.IsFiringWeapon()) return;
    const std::uint16_t fired = mCurrentState.GetRoundsFired();
    const float firing = KQClockMgr::GameTime() - mCurrentState.GetFiringStartTime();
    const RoundsToFire due = RoundsToFire::Compute(firing, option->mRateOfFire, option->mIsFullAuto,
                                                   option->mRoundsPerPull, fired, gun->RoundsInWeapon());
    mFrame.roundsThisFrame = due.rounds;
    // The count runs over the whole burst: 3 rounds fired before and 2 due now store 5, which the
    // next frame passes to Compute as already fired.
    mCurrentState.SetRoundsFired(static_cast<std::uint16_t>(fired + due.rounds));
    // Ending the burst leaves roundsThisFrame alone, so its last rounds still go out in
    // FireRoundsOfFrame.
    if (due.stop) StopFiring();
}

// The flag is cleared here because StoppedShooting clears it only on a copy that another console
// owns. The message then tells the other side, with the soldier's ID as its only payload.
void SimHuman::StopFiring() {
    mCurrentState.SetFiringWeapon(false);
    StoppedShooting();
    const std::uint32_t id = GetGameObjectID();
    KQSendMessage(kMsgID_ControllerStoppedShooting, KQMessageRoute::Send(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        // This console and the host, which passes it on to the others.
        msg->AddDestinationScope2(kSystemChannel_Sim);
    });
}

void SimHuman::FireRoundsOfFrame() {
    if (mFrame.roundsThisFrame == 0) return;
    // The frame's aim, about which a player's reticule spreads each round.
    const KQQuat orientation = GetShotOrientation();
    // Called once per frame, so a frame with several rounds throws out one casing at most. No shot
    // depends on the result.
    EjectBrass();
    const std::int8_t slot = mCurrentState.GetSelectedItem();
    const std::uint32_t id = GetGameObjectID();
    const bool player = IsLocalPlayerControlled();
    // A computer-controlled soldier's AI aims each round and says whether it is meant to hit.
    IHumanAIShots* aimer = !player && IsAIControlled() ? IHumanAIShots::Get() : nullptr;
    for (std::uint16_t round = 0; round < mFrame.roundsThisFrame; ++round) {
        // Asked anew for each round, unlike the aim, which is fixed for the frame.
        const KQVector3 muzzle = GetMuzzlePosition(slot);
        KQVector3 direction = GetLookDirection();
        bool meantToHit = true;
        if (player) {
            // The reticule spreads the shot about the x axis, and the orientation then turns that
            // axis onto the aim. An unspread (1, 0, 0) would come out as the aim itself.
            KQVector3 spread(1.0f, 0.0f, 0.0f);
            mReticule.GetShotDirection(spread, Random());
            direction = orientation.Rotate(spread);
        } else if (aimer) {
            KQVector3 aimed = direction;
            bool hit = true;
            // The AI's direction counts only if it reports success and the vector has unit length.
            // Otherwise the round follows the look direction and stays marked as meant to hit.
            if (aimer->GetShotDirection(static_cast<const VokSimController&>(*this), muzzle, GetLookDirection(), aimed, hit) && aimed.IsUnit()) {
                direction = aimed;
                meantToHit = hit;
            }
        }
        // The order and the casts fix the place and type of each payload, so a change here has to
        // be matched wherever the message is read.
        KQSendMessage(kMsgID_Gunshot, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(static_cast<char>(slot));
            msg->AddPayload(muzzle);
            msg->AddPayload(direction);
            msg->AddPayload(mShotRange);
            msg->AddPayload(meantToHit);
        });
        if (player && mControllerIdx < kNoLocalPlayer) {
            const std::uint8_t port = mControllerIdx;
            KQSendMessage(kMsgID_SetGamepadShakeWithFalloff, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
                msg->AddPayload(static_cast<unsigned char>(port));
                msg->AddPayload(static_cast<unsigned short>(kShotShakeStrength));
                msg->AddPayload(static_cast<unsigned short>(kShotShakeFalloff));
                msg->AddPayload(kShotShakeTime);
                msg->AddPayload(kShotShakeTime);
            });
        }
        mCurrentState.SetLastShotTime(KQClockMgr::GameTime());
    }
}

// Gives the rotation that carries the x axis onto the aim. The aim comes from the first source
// that applies: the camera's assisted target, the point its ray meets, or the look direction. A
// soldier who is not a local player's has no camera here and always uses the look direction.
KQQuat SimHuman::GetShotOrientation() const {
    KQVector3 aim = GetLookDirection();
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const SimCamera* camera = sim && IsLocalPlayerControlled() ? sim->GetSimCamera(mControllerIdx) : nullptr;
    const SimScene* scene = SimScene::Get();
    // Both sides must be the same base-class pointer to be compared, hence the casts by way of
    // VokSimController.
    const bool follows =
        camera && camera->GetTarget() == static_cast<const IVokSimController*>(static_cast<const VokSimController*>(this));
    const std::int32_t mode = camera ? camera->GetCameraMode() : -1;
    KQVector3 view = camera ? camera->GetViewDirection() : KQVector3(0.0f, 0.0f, 0.0f);
    // The view's aim assistance chose a target: the shot goes from the muzzle to its point.
    KQVector3 toTarget = camera && camera->HasAimTarget()
                             ? camera->GetAimPoint() - GetMuzzlePosition(mCurrentState.GetSelectedItem())
                             : KQVector3(0.0f, 0.0f, 0.0f);
    // The squared length is tested, so the limit is a length of one millionth. It keeps a zero
    // vector, which also stands for no target, from being normalized.
    if (toTarget.LengthSquared() > 1e-12f) {
        toTarget.Normalize();
        aim = toTarget;
    } else if (follows && scene && view.LengthSquared() > 1e-12f &&
               (mode == SimCamera::kCameraMode_FirstPerson || mode == SimCamera::kCameraMode_OverTheShoulder)) {
        // Otherwise the player aims with his camera: the shot goes from the muzzle to what
        // the camera's ray meets, when that lies beyond the muzzle.
        view.Normalize();
        SimCastRayResult hit;
        if (scene->CastRay(KQLine3(camera->GetPosition(), view), hit, kAimRayLength, this, kAimRayMask, false)) {
            // The hit distance gives the point only because view was brought to unit length before
            // the cast.
            const KQVector3 point = camera->GetPosition() + view * hit.mDistance;
            const KQVector3 muzzle = GetMuzzlePosition(mCurrentState.GetSelectedItem());
            KQVector3 toPoint = point - muzzle;
            // With the camera 2 units from the muzzle, a hit at 1.5 may lie between the two and
            // would turn the shot backwards, so the look direction stays. A hit at 50 is taken.
            if (hit.mDistance > (muzzle - camera->GetPosition()).Length() && toPoint.LengthSquared() > 1e-12f) {
                toPoint.Normalize();
                aim = toPoint;
            }
        }
    }
    KQQuat orientation;
    orientation.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), aim);
    return orientation;
}

// True only when a casing was set in motion. The tests run before any casing is asked for, so a
// soldier who fails one does not use up a casing from the simulation manager.
bool SimHuman::EjectBrass() {
    if (!IsLocalOwner() || mControllerIdx >= kNoLocalPlayer) return false;
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    const SimCamera* camera = sim ? sim->GetSimCamera(mControllerIdx) : nullptr;
    if (!camera || camera->GetTarget() != static_cast<const IVokSimController*>(static_cast<const VokSimController*>(this))) return false;
    if (IsFlagSet()) return false;
    // This call also sets mAT4Selected, which the next line reads, so the two must stay in this
    // order.
    const std::int32_t motionType = GetSelectedWeaponMotionType();
    if (mAT4Selected || motionType == kGrenadeLauncherMotionType) return false;
    // Both sides are squared, which spares the square root.
    if ((mCameraPoint - mCurrentState.GetLocation()).LengthSquared() >= kBrassViewDistanceSquared) return false;
    if (camera->GetCameraMode() == 0 || !mWeaponNode) return false;
    KQVector3 point;
    if (!mWeaponNode->GetHelperPointWorldPosition(KQString("BrassEjectionPoint"), point)) return false;
    KQQuat rotation;
    rotation.FromMatrix(mWeaponNode->GetWorldTransform().GetRotation());

    // Thrown along the weapon's negative x axis, with the soldier's own speed added so that the
    // casing does not lag behind a running man.
    KQVector3 velocity = rotation.Rotate(KQVector3(-1.0f, 0.0f, 0.0f)) * kBrassSpeed + mLastState.GetVelocity();
    // One number drives all three effects. If r is 0.4 and the sign flips, the casing gets -0.4
    // along the facing, -0.4 upwards and a spin of -0.8 about z.
    float r = CasingsRandom().FloatRange(kBrassSpinLow, kBrassSpinHigh, __FILE__, __LINE__);
    if (CasingsRandom().Bool(__FILE__, __LINE__)) r = -r;
    velocity += mCurrentState.GetFacing() * r;
    velocity.z += r;
    const KQVector3 spin(0.0f, 0.0f, 2.0f * r);

    const SimShellCasings::Casing casing =
        motionType == kPistolMotionType ? sim->GetNextPistolShellCasing() : sim->GetNextRifleShellCasing();
    if (!casing.mBody) return false;
    float floats[4];
    ToFloats(point, floats);
    casing.mBody->SetPosition(floats);
    const float quat[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    casing.mBody->SetRotation(quat);
    ToFloats(velocity, floats);
    casing.mBody->SetLinearVelocity(floats);
    ToFloats(spin, floats);
    casing.mBody->SetAngularVelocity(floats);
    return true;
}

// Returns 0 for a silenced firearm and 1 for any other. A slot without a gun also gives 1, and
// then nothing is spent or recorded.
std::int32_t SimHuman::ExpendRound(std::int32_t slot) {
    IInventoryItem* item = slot < 0 ? nullptr : dynamic_cast<IInventoryItem*>(mInventory.GetItem(static_cast<std::uint32_t>(slot)));
    IFirearm* firearm = item ? item->GetFirearm() : nullptr;
    if (!firearm) {
        KQChannelLine(0, "SimHuman: ", *this, ": expended a round but had no gun in slot ", slot);
        return 1;
    }
    firearm->FireRound();
    // The after-action statistics count the rounds of guns, not of launchers.
    const std::int32_t motionType = firearm->GetWeaponMotionType();
    // The statistics get every shot, with false in the flag for grenade and rocket launchers.
    if (IVokRulesMgr* rules = IVokRulesMgr::Get())
        rules->RecordShotFired(this, motionType != kGrenadeLauncherMotionType && motionType != kRocketLauncherMotionType);
    // Each round kicks the reticule by the gun's recoil.
    IVokDataMgr* data = IVokDataMgr::Get();
    if (const GunFile* gun = data ? data->GetGun(item->GetDataIndex()) : nullptr) mReticule.AddInaccuracy(gun->GetRecoil());
    return firearm->IsSilenced() ? 0 : 1;
}

void SimHuman::UpdateShadowing() {
    VokSimController::UpdateShadowing();
    // Written on each call and not only when the cache is dropped, so the flag also clears again
    // once cacheDropped is false.
    if (mWeaponNode) mWeaponNode->SetStateFlag(mFrame.cacheDropped);
    IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    // A soldier without motion passes null, which withdraws the caster registered before.
    CastShadowFrom(motion ? motion->GetCharacterNode() : nullptr);
}

// At most one node is registered per soldier. A change of node releases the old one before adding
// the new, and an unchanged node only has its value refreshed. Without a renderer nothing changes,
// mShadowCaster included.
void SimHuman::CastShadowFrom(IKQNode* character) {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return;
    if (character != mShadowCaster) {
        ReleaseShadowCaster();
        if (character) renderer->AddShadowCaster(character);
        mShadowCaster = character;
    }
    // As dark as he stands in the light.
    if (mShadowCaster) renderer->SetShadowCasterValue(mShadowCaster, GetShadowLevel());
}

// The pointer is cleared even when the renderer is already gone, so a second call does nothing.
void SimHuman::ReleaseShadowCaster() {
    if (!mShadowCaster) return;
    if (KQRenderer* renderer = KQRenderer::Get()) renderer->RemoveShadowCaster(mShadowCaster);
    mShadowCaster = nullptr;
}

// The aim point is stored even without a simulation manager; only the tracer needs one.
void SimHuman::HandleFiredWeapon(std::int32_t slot, const KQVector3& direction) {
    SetShotAimPoint(direction);
    if (VokSimulationMgr* sim = VokSimulationMgr::Get()) sim->ShowTracer(GetMuzzlePosition(slot), direction, this);
}
