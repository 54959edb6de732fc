// How a movable map object takes damage: the master weighs each gunshot, blast and impact
// against its hit points and penetration values and tells every system in one 844; every
// system applies it (a bullet hole, or the destruction, its debris and the script trigger).
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "objects/mapobjects/SimDynamic.h"
#include "scene/node/KQNode.h"
#include "sim/IVokScriptMgr.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/VokObjectMgr.h"
#include "state/IVokDataMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// 1 − resistance / energy; nothing goes through without energy.
float Penetration(float resistance, float energy) { return CombatModelFile::GetDamageChance(resistance, energy); }

// The follow-up messages stay on this console because each system applies the 844 itself and sends
// its own; a wider route would repeat them once per system.
constexpr KQMessageRoute kToOwnSystems = KQMessageRoute::SendScope0(kSystemChannel_Sim);

}  // namespace

// Carries the outcome in the flags, so the receivers weigh nothing again. The payload order is id,
// part, flags, then the three vectors.
void SimDynamic::SendDamaged(std::uint32_t hitPart, std::uint8_t flags, const KQVector3& a, const KQVector3& b,
                             const KQVector3& c) const {
    KQSendMessage(kMsgID_ControllerDamaged, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(GetGameObjectID()));
        msg->AddPayload(static_cast<unsigned int>(hitPart));
        msg->AddPayload(static_cast<unsigned char>(flags));
        msg->AddPayload(a);
        msg->AddPayload(b);
        msg->AddPayload(c);
    });
}

void SimDynamic::SendRemoveFromScene() const {
    KQSendMessage(kMsgID_GameObjectRemoveFromScene, kToOwnSystems,
                  [&](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(GetGameObjectID())); });
}

// Only the rotation is undone, since a direction has no position to shift. Without a node the
// direction comes back unchanged, still in world space.
KQVector3 SimDynamic::ToLocalDirection(const KQVector3& direction) const {
    const KQNode* node = GetNode();
    return node ? node->GetWorldTransform().InverseRotate(direction) : direction;
}

// Lowers the hit points at once but leaves mDestroyed alone; that changes when the 844 reaches
// ApplyControllerDamage. The energy reference is also the result: what is left in it is what the
// shot carries on with, and 0 stops it here.
void SimDynamic::ApplyGunshot(const GunshotHit& hit, float& energy) {
    IVokDataMgr* data = IVokDataMgr::Get();
    const GunFile* gun = data ? data->GetGun(hit.mItemDataID) : nullptr;
    KQASSERT((!gun || hit.mRange <= gun->GetMaxRange()) && "distance <= gun.GetMaxRange()");
    const float e = (gun ? gun->ComputeKillCoefficient(hit.mRange) : 0.0f) * energy;
    // An unknown gun gives a coefficient of 0, so the shot ends here without a message or a bullet
    // hole. The negated test also catches NaN.
    if (!(e > 0.0f)) {
        energy = 0.0f;
        return;
    }
    const float p = Penetration(mPenetrationResistance, e);
    std::uint8_t flags = kApplyDynamicGunshotDamageFlag;
    if (p > 0.0f) {
        // The shot goes on only if its chance exceeds the loss. With resistance 2 and e 8 the
        // chance is 0.75: a loss of 0.25 lets it through with its energy lowered by 0.25, while
        // the default loss of 1 stops it.
        energy = p > mPenetrationLoss ? std::fmax(energy - mPenetrationLoss, 0.0f) : 0.0f;
        // Light and medium objects pay one point for each penetrating shot; heavier ones pay none.
        if (mDestroyCategory < kCategory_Heavy) mHitPoints -= 1.0f;
        if (mHitPoints <= 0.0f) flags |= kApplyDynamicDestroyedFlag;
    } else {
        energy = 0.0f;
    }
    // Sent even when nothing was penetrated, because the bullet hole is made from this message.
    SendDamaged(hit.mLocation, flags, hit.mPoint, hit.mNormal, ToLocalDirection(hit.mDirection));
}

void SimDynamic::ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location,
                                bool forced, bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes,
                                float distance, const KQVector3& centre, const KQVector3& direction, bool first) {
    (void)conePlanes;
    // One blast counts once: calls without the first mark are dropped before they can take hit
    // points again.
    if (!first || !explosion) return;
    std::uint8_t flags = kApplyDynamicExplosionDamageFlag;
    if (forced) flags |= kApplyDynamicDirectFlag;
    const float radius = explosion->GetBlastRadius();
    // Both limits are exclusive: a radius of exactly 10 counts as medium, and one of exactly 5
    // sets neither flag.
    if (radius > 10.0f) flags |= kApplyDynamicLargeExplosionFlag;
    else if (radius > 5.0f) flags |= kApplyDynamicMediumExplosionFlag;
    if (mDestroyCategory != kCategory_Indestructible) {
        std::uint32_t curve = 0;
        // Picks one of four energy curves for a shaped charge: 0 in front, 1 behind, and 2 more
        // inside the cone, so behind and in the cone gives 3. Unshaped blasts use curve 0.
        if (shaped) curve = (inFront ? 0u : 1u) + (inCone ? 2u : 0u);
        const float energy = explosion->GetKillEnergy(curve, distance);
        if (!(energy > 0.0f)) return;
        if (Penetration(mPenetrationResistance, energy) > 0.0f) {
            // A penetrating blast weighs as much as thirty shots: 45 points drop to 15 and
            // survive, and the next blast destroys the object.
            mHitPoints -= 30.0f;
            if (mHitPoints <= 0.0f) flags |= kApplyDynamicDestroyedFlag;
        }
    } else if (source && source->IsSimVehicle()) {
        // In this category neither distance nor resistance is weighed; a blast whose source is a
        // vehicle destroys outright, and others are reported without the destroyed flag.
        mHitPoints = 0.0f;
        flags |= kApplyDynamicDestroyedFlag;
    }
    SendDamaged(location, flags, centre, direction, ToLocalDirection(direction));
}

void SimDynamic::ApplyImpact(float energy, const KQVector3& point, const KQVector3& normal) {
    std::uint8_t flags = kApplyDynamicImpactDamageFlag | kApplyDynamicDirectFlag;
    if (mDestroyCategory != kCategory_Indestructible && Penetration(mPenetrationResistance, energy) > 0.0f) {
        mHitPoints -= 1.0f;
        if (mHitPoints <= 0.0f) flags |= kApplyDynamicDestroyedFlag;
    }
    const KQNode* node = GetNode();
    const KQVector3 local = node ? node->GetWorldTransform().InverseTransformPoint(point) : point;
    const KQVector3 along = ToLocalDirection(normal);
    SendDamaged(0, flags, local, along, along);
}

void SimDynamic::AddBulletHole(std::uint32_t hitPart, const KQVector3& point, const KQVector3& normal) {
    if (GetCollisionType() != kPolygonCollisionType) return;
    IVokEffectsMgr* effects = IVokEffectsMgr::Get();
    if (!effects) return;
    // The prop index fills the high byte and the low eight bits of the room ID the other: prop 3
    // in room 18 gives 0x0312.
    const auto surface = static_cast<std::uint16_t>((UnpackPropIndex(hitPart) << 8) | (GetRoomID() & 0xFFu));
    effects->AddBullethole(point, normal, surface, GetNode(), 1);
}

void SimDynamic::ApplyControllerDamage(std::uint32_t hitPart, std::uint8_t flags, const KQVector3& a,
                                       const KQVector3& b, const KQVector3& c) {
    // Tested first, so a destroying shot leaves no bullet hole. The script trigger fires only on
    // the change to destroyed; a repeated 844 falls through to the tests below.
    if ((flags & kApplyDynamicDestroyedFlag) && !IsDestroyed()) {
        Destroy(flags, a, b, c);
        if (IVokScriptMgr* scripts = IVokScriptMgr::Get()) scripts->FireMapObjectDestroyed(GetGameObjectID());
        return;
    }
    if (flags & kApplyDynamicGunshotDamageFlag) {
        AddBulletHole(hitPart, a, b);
        return;
    }
    if (flags & kApplyDynamicImpactDamageFlag) return;
    KQASSERT((flags & kApplyDynamicExplosionDamageFlag) && "damageFlags & kApplyDynamicExplosionDamageFlag");
}

void SimDynamic::Destroy(std::uint8_t flags, const KQVector3& position, const KQVector3& b, const KQVector3& c) {
    if (IsDestroyed()) return;
    // Set before the children and messages are handled, so a further call ends at the test above.
    mDestroyed = 1;
    SetAnimating(false);
    if (GetCollisionType() == kPolygonCollisionType) ClearEffects(GetNode());
    for (std::uint32_t i = 0; i < GetNumberOfChildren(); ++i) {
        auto* child = dynamic_cast<SimDynamic*>(GetChild(i));
        KQASSERT(child && "(dynamic_cast< SimDynamic* > (child))");
        // Children go with the same flags and position, so their debris flies from the same
        // origin. Called directly, they fire no script trigger of their own.
        if (child && !child->IsDestroyed()) child->Destroy(flags, position, b, c);
    }
    if (!mHasAnimation && GetNode()) GetNode()->SetStateFlag(true);
    if (mDebrisNames.Size() > 0) SpawnDebris(flags, position);
    if (mHasAnimation) LoadAnimation(mAnimationName);
    ClearEffects(mIntactNode);
    if (mDestroyedNode) {
        SwitchToDestroyedModel();
        mAnimationLength = 0.0f;
        if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
            effects->AssignEffectNodeIds(mDestroyedNode);
            effects->TagEffectNodes(GetNode());
        }
        // With a destroyed model the object stays in the scene, so the collision and removal steps
        // below are skipped.
        return;
    }
    if (mHasAnimation) return;
    Set2DCollisionType(kInvalidCollisionType);
    SetCollisionType(kInvalidCollisionType);
    DestroyBody();
    // Map objects are only taken out of the scene, not deleted, since a mission reset brings them
    // back through ResetDamageState.
    if (mBelongsToMap) {
        SendRemoveFromScene();
        return;
    }
    const VokObjectMgr* objects = VokObjectMgr::Get();
    if (objects && objects->IsDeletable(GetGameObjectID())) {
        KQSendMessage(kMsgID_DeleteGameObject, kToOwnSystems,
                      [&](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(GetGameObjectID())); });
    }
}

void SimDynamic::SpawnDebris(std::uint8_t flags, const KQVector3& origin) {
    const std::uint32_t names = mDebrisNames.Size();
    if (names == 0) return;
    const KQBoundbox& box = GetBoundingBox();
    const float speed = (flags & kApplyDynamicGunshotDamageFlag) ? kGunshotDebrisSpeed : kOtherDebrisSpeed;
    // The pieces come from the object's own stream: no other draw moves them, and they move none.
    KQRandom& random = Random();
    const KQNode* node = GetNode();
    const SimScene* scene = SimScene::Get();
    for (std::uint32_t i = 0; i < kDebrisCount; ++i) {
        // Names are used in turn: two names give 0, 1, 0, 1, 0 for the five pieces.
        const KQString& name = mDebrisNames[i % names];
        KQVector3 local;
        // The draws run z, y, x; another order would place the pieces differently from the same
        // stream.
        local.z = random.FloatRange(box.GetMin().z, box.GetMax().z);
        local.y = random.FloatRange(box.GetMin().y, box.GetMax().y);
        local.x = random.FloatRange(box.GetMin().x, box.GetMax().x);
        const KQVector3 position = node ? node->GetWorldTransform().TransformPoint(local) : local;
        KQVector3 away = position - origin;
        const float length = away.Length();
        // Scales the offset to the chosen speed: (3, 0, 4) at speed 12 becomes (7.2, 0, 9.6). A
        // piece exactly at the origin has no direction, so it goes along z instead of dividing by
        // zero.
        const KQVector3 velocity = length > 0.0f ? away * (speed / length) : KQVector3(0.0f, 0.0f, speed);
        KQSimRoom* room = scene ? scene->GetOutdoorRoom() : nullptr;
        // Checked after the draws, so the object's stream advances equally with or without a room.
        if (!room) continue;
        KQSendMessage(kMsgID_SpawnDebrisProjectile, kToOwnSystems, [&](KQGameMessage* msg) {
            msg->AddPayload(name.CStr());
            msg->AddPayload(position);
            msg->AddPayload(velocity);
            // A raw pointer means something only on this console, which the route respects.
            msg->AddPayload(static_cast<void*>(room));
        });
    }
}
