/*
 * Breaks a pane in two steps: Destroy marks it broken, swaps its penetration values and hides it,
 * and the next Update ends its collision and sends the removal. mRemovePending joins the two and
 * is streamed, so a removal still waiting survives a save. ResetDamageState puts back the values
 * that Initialize kept.
 */
#include "objects/mapobjects/SimGlass.h"

#include "core/debug/KQAssert.h"
#include "frame/messages/VokStreamReader.h"
#include "scene/node/KQNode.h"
#include "world/awareness/AwarenessMgr.h"

SimGlass::SimGlass() { SetPenetrationType(KQString("standardGlass")); }

void SimGlass::Initialize(KQObject* initData) {
    SimDynamic::Initialize(initData);
    // Taken after the base's set-up, which may have replaced the standard glass values with the
    // model's.
    mInitialPenetrationResistance = GetPenetrationResistance();
    mInitialPenetrationLoss = GetPenetrationLoss();
}

void SimGlass::Write(std::ostream& out) const {
    SimDynamic::Write(out);
    VokPut<std::uint8_t>(out, mRemovePending);
}

void SimGlass::Read(std::istream& in) {
    SimDynamic::Read(in);
    if (!in) return;
    VokStreamReader r(in, "SimGlass::Read");
    const std::uint8_t pending = r.Get<std::uint8_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    mRemovePending = pending;
    // The broken values follow from the destroyed state, so they are set again here instead of
    // being streamed by this class.
    if (IsDestroyed()) SetPenetration(kBrokenResistance, kBrokenLoss);
}

void SimGlass::ResetDamageState() {
    if (!BelongsToMap()) return;
    SimDynamic::ResetDamageState();
    mRemovePending = 0;
    SetPenetration(mInitialPenetrationResistance, mInitialPenetrationLoss);
}

void SimGlass::ApplyControllerDamage(std::uint32_t hitPart, std::uint8_t flags, const KQVector3& a,
                                     const KQVector3& b, const KQVector3& c) {
    if (IsDestroyed()) return;
    SimDynamic::ApplyControllerDamage(hitPart, flags, a, b, c);
}

void SimGlass::Destroy(std::uint8_t, const KQVector3&, const KQVector3&, const KQVector3&) {
    // A second call would report the break again and queue another removal.
    if (IsDestroyed()) return;
    if (AwarenessMgr* awareness = AwarenessMgr::GetActive()) awareness->OnGlassBroken(this);
    SetDestroyed(true);
    SetPenetration(kBrokenResistance, kBrokenLoss);
    ClearEffects(GetNode());
    mRemovePending = 1;
    KQASSERT(GetNumberOfChildren() == 0 && "GetNumberOfChildren() == 0");
    if (KQNode* node = GetNode()) node->SetStateFlag(true);
}

void SimGlass::Update() {
    if (mRemovePending) {
        // Cleared first, so one break sends one removal.
        mRemovePending = 0;
        Set2DCollisionType(kInvalidCollisionType);
        SetCollisionType(kInvalidCollisionType);
        DestroyBody();
        SendRemoveFromScene();
    }
    SimDynamic::Update();
}
