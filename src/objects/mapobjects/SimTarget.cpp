/*
 * A target that is raised by a message and knocked down by a hit, playing one animation forwards
 * or backwards. mRaised gates it all: while it is 0, shots and blasts are ignored. ApplyGunshot
 * and ApplyExplosion only take hit points and send the damage with its flags; the fall itself
 * happens in ApplyControllerDamage when the destroyed flag comes in.
 */
#include "objects/mapobjects/SimTarget.h"

#include "data/equipment/ExplosionData.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/IVokObjectMgr.h"
#include "sim/IVokScriptMgr.h"
#include "sim/objects/KQGameObjectMessageHandler.h"

void SimTarget::Write(std::ostream& out) const {
    SimDynamic::Write(out);
    VokPut<std::uint8_t>(out, mRaised);
}

void SimTarget::Read(std::istream& in) {
    SimDynamic::Read(in);
    if (!in) return;
    VokStreamReader r(in, "SimTarget::Read");
    const std::uint8_t raised = r.Get<std::uint8_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    // Stored only after a good read, so a short record leaves the old value.
    mRaised = raised;
}

void SimTarget::RegisterMessageHandlers() {
    SimDynamic::RegisterMessageHandlers();
    KQGameObjectMessageHandler<SimDynamic>::Register(this, kMsgID_ResetSimTarget, GetGameObjectID(),
                                                     &SimDynamic::HandleMessage);
}

void SimTarget::UnregisterMessageHandlers() {
    if (IVokObjectMgr* mgr = IVokObjectMgr::Get()) mgr->UnregisterGameObjectMessageHandler(kMsgID_ResetSimTarget, GetGameObjectID());
    SimDynamic::UnregisterMessageHandlers();
}

void SimTarget::HandleMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ResetSimTarget) {
        SimDynamic::HandleMessage(msg);
        return;
    }
    if (!KQMaySend(msg, KQSenderRight::MasterOf(kSystemChannel_Sim), "SimTarget::HandleMessage")) return;
    // A target already up ignores the message, so its animation is not started again.
    if (!mRaised) Raise();
}

void SimTarget::ResetDamageState() {
    if (!BelongsToMap()) return;
    SimDynamic::ResetDamageState();
    mRaised = 0;
}

void SimTarget::ResetHitPoints() {
    // One hit point means one shot is enough, since ApplyGunshot takes 1.
    SetHitPoints(1.0f);
    SetDestroyCategory(kCategory_Indestructible);
}

void SimTarget::Raise() {
    mRaised = 1;
    mAnimationReversed = 0;
    SetAnimating(true);
}

void SimTarget::KnockDown() {
    ClearEffects(GetNode());
    mAnimationReversed = 1;
    SetAnimating(true);
    mRaised = 0;
    // Gives back the point the hit took, ready for the next raise.
    SetHitPoints(1.0f);
}

void SimTarget::ApplyGunshot(const GunshotHit& hit, float& energy) {
    // Leaving before energy is touched lets the shot keep it past a lowered target; a raised one
    // takes it all.
    if (!mRaised) return;
    energy = 0.0f;
    std::uint8_t flags = kApplyDynamicGunshotDamageFlag;
    SetHitPoints(GetHitPoints() - 1.0f);
    if (GetHitPoints() <= 0.0f) flags |= kApplyDynamicDestroyedFlag;
    SendDamaged(hit.mLocation, flags, hit.mPoint, hit.mNormal, ToLocalDirection(hit.mDirection));
}

void SimTarget::ApplyExplosion(VokSimController*, const ExplosionData* explosion, std::uint32_t location, bool forced,
                               bool, bool, bool, const KQPlane*, float, const KQVector3& centre,
                               const KQVector3& direction, bool) {
    if (!mRaised || !explosion) return;
    std::uint8_t flags = forced ? (kApplyDynamicExplosionDamageFlag | kApplyDynamicDirectFlag)
                                : kApplyDynamicExplosionDamageFlag;
    const float radius = explosion->GetBlastRadius();
    // Both limits are exclusive: a radius of 5 sets no size flag, 8 and 10 set medium, 12 sets
    // large.
    if (radius > 10.0f) flags |= kApplyDynamicLargeExplosionFlag;
    else if (radius > 5.0f) flags |= kApplyDynamicMediumExplosionFlag;
    // Distance plays no part: a blast passed to a raised target always knocks it down.
    SetHitPoints(0.0f);
    SendDamaged(location, flags | kApplyDynamicDestroyedFlag, centre, direction, direction);
}

void SimTarget::ApplyControllerDamage(std::uint32_t hitPart, std::uint8_t flags, const KQVector3& a,
                                      const KQVector3& b, const KQVector3&) {
    // KnockDown clears mRaised, so a second destroyed flag before the next raise neither replays
    // the fall nor fires the script event again.
    if ((flags & kApplyDynamicDestroyedFlag) && mRaised) {
        KnockDown();
        if (IVokScriptMgr* scripts = IVokScriptMgr::Get()) scripts->FireMapObjectDestroyed(GetGameObjectID());
    }
    // Comes after KnockDown, whose ClearEffects would otherwise run after the hole of the felling
    // shot was added.
    if (flags & kApplyDynamicGunshotDamageFlag) AddBulletHole(hitPart, a, b);
}
