// The AI manager's queries over every simulated object: soldiers scattering from a danger
// point, the nearest enemy vehicle, a gun to man, where to aim at a vehicle, cover near a point
// or along a way, and lines of fire.
#include "ai/VokAIMgr.h"

#include <cfloat>
#include <cmath>

#include "ai/CompanyAI.h"
#include "ai/IBehaviorMaker.h"
#include "ai/IHumanAI.h"
#include "ai/KQScript.h"
#include "ai/VehicleAIBase.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQLine3.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "objects/vehicles/SimVehicle.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "world/cover/CoverPoint.h"
#include "world/cover/CoverPointMgr.h"
#include "world/scene/SimScene.h"

namespace {

// Soldiers this much past the danger radius still run.
constexpr float kScatterMargin = 5.0f;
// No vehicle farther than 60 is engaged.
constexpr float kEnemyVehicleRangeSquared = 3600.0f;
// Casts reach this far past the aim point.
constexpr float kCastOvershoot = 30.0f;
// A hit this far past the aim point still lets the shot through.
constexpr float kHitTolerance = 0.25f;
// Vehicles this much past the search radius are asked for cover.
constexpr float kVehicleCoverMargin = 10.0f;
// A kept gas tank is chosen again after this many seconds.
constexpr float kGasTankPickSeconds = 1.0f;

bool IsLive(const VokSimController& c) { return !c.IsDead() && !c.IsDisabled() && !c.GetNodeFlag(); }

KQVector3 Flat(const KQVector3& v) { return KQVector3(v.x, v.y, 0.0f); }

float DistanceSquared(const KQVector3& a, const KQVector3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

VokSimController* FirstController() {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim ? sim->GetFirstController() : nullptr;
}

// The gun the soldier of that AI mans, or null.
ISimGun* MannedGun(const IHumanAI& ai) {
    VokSimController* body = ai.GetBody();
    const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
    return human ? human->GetMannedGun() : nullptr;
}

// A vehicle AI's vehicle when it may give cover: a ground vehicle's AI with its cover points
// current, a wreck (or with destroyedOnly only a wreck), or a live one of the company.
const VokSimController* CoverVehicle(const VehicleAIBase& ai, std::int32_t company, bool destroyedOnly) {
    if (!ai.IsGroundVehicleAI() || !ai.AreCoverPointsCurrent()) return nullptr;
    const VokSimController* vehicle = sim_lookup::GetSimVehicle(ai.GetControllerID());
    if (!vehicle) return nullptr;
    const bool wreck = vehicle->IsDead();
    if (destroyedOnly && !wreck) return nullptr;
    return wreck || vehicle->GetTeam() == company ? vehicle : nullptr;
}

// The standing place at the point that shields from the threat and can be put on the mesh.
bool Shields(const CoverPointMgr* mgr, const CoverPoint& point, const KQVector3& threat) {
    KQVector3 standing(0.0f, 0.0f, 0.0f);
    if (!mgr || !mgr->GetCoverPosition(&point, threat, standing) || !point.ProvidesCoverFrom(threat, standing))
        return false;
    KQVector3 location = point.GetLocation();
    SimScene* scene = SimScene::Get();
    return scene && scene->FixupLocation(location, false);
}

// Every cover point of the vehicles that may give cover, in company and vehicle order.
template <typename Visit>
void ForEachVehicleCoverPoint(const KQArray<CompanyAI*>& companies, std::int32_t company, bool destroyedOnly,
                              Visit visit) {
    for (const CompanyAI* owner : companies)
        for (std::uint32_t v = 0; owner && v < owner->GetNumVehicleAIs(); ++v) {
            const VehicleAIBase* ai = owner->GetVehicleAI(v);
            const VokSimController* vehicle = ai ? CoverVehicle(*ai, company, destroyedOnly) : nullptr;
            if (!vehicle || !visit(*vehicle, nullptr)) continue;
            for (std::uint32_t i = 0; i < VehicleAIBase::kNumCoverPoints; ++i) {
                CoverPoint* point = ai->GetCoverPoint(i);
                KQASSERT_TEXT(point, "testCoverPoint");
                if (point && !point->IsTaken()) visit(*vehicle, point);
            }
        }
}

}  // namespace

void VokAIMgr::ScatterHumansFrom(const KQVector3& point, float radius, float minRunDistance) const {
    const float limit = (radius + kScatterMargin) * (radius + kScatterMargin);
    const KQVector3 danger = Flat(point);
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    for (VokSimController* c = FirstController(); c; c = c->GetNext()) {
        if (!c->IsSimHuman() || !IsLive(*c)) continue;
        if (!(DistanceSquared(Flat(c->GetWorldPosition()), danger) < limit)) continue;
        IHumanAI* ai = GetHumanAI(c);
        if (!ai || !maker) continue;
        AI& script = ai->GetAI();
        // A rider stays in his seat, and a soldier already running from a blast keeps that
        // one run: a gunship hit every frame would otherwise stack a run per hit on him.
        const Behavior* head = script.TopBehavior();
        const ISimHuman* body = c->GetSimHumanInterfaceConst();
        if ((body && body->IsAttachedToVehicle()) || (head && head->IsEscortedOrRiding()) ||
            script.ContainsBehavior(kRunFromExplosionBehaviorType))
            continue;
        if (Behavior* run = maker->MakeRunFromExplosion(point, radius, minRunDistance)) script.PushFront(run);
    }
}

VokSimController* VokAIMgr::FindNearestEnemyVehicle(const IHumanAI* seekerAI, bool airOnly) const {
    KQASSERT_TEXT(seekerAI, "seekerAI");
    const VokSimController* seeker = seekerAI ? seekerAI->GetBody() : nullptr;
    if (!seeker) return nullptr;
    const ISimGun* gun = MannedGun(*seekerAI);
    VokSimController* best = nullptr;
    float bound = kEnemyVehicleRangeSquared;
    for (VokSimController* c = FirstController(); c; c = c->GetNext()) {
        if (!c->IsSimVehicle() || !IsLive(*c)) continue;
        const auto* vehicle = dynamic_cast<const SimVehicle*>(c);
        KQASSERT_TEXT(vehicle, "vehicle");
        if (!vehicle) continue;
        const bool ground = vehicle->IsGroundVehicle();
        if (airOnly && ground) continue;
        if (gun && !gun->IsAttached() && !ground) continue;
        if (c->GetTeam() == seeker->GetTeam()) continue;
        const float d = DistanceSquared(seeker->GetWorldPosition(), c->GetWorldPosition());
        if (!(d < bound)) continue;
        if (gun && !gun->CanAimAt(c->GetWorldPosition())) continue;
        best = c;
        bound = d;
    }
    return best;
}

VokSimController* VokAIMgr::FindGunForTarget(const IHumanAI* seekerAI, const KQVector3& target, float range,
                                             bool mountedOnly) const {
    KQASSERT_TEXT(seekerAI, "seekerAI");
    const VokSimController* seeker = seekerAI ? seekerAI->GetBody() : nullptr;
    if (!seeker) return nullptr;
    const float rangeBound = range * range;
    float mountedBound = rangeBound;
    float freeBound = rangeBound;
    VokSimController* mounted = nullptr;
    VokSimController* free = nullptr;
    for (VokSimController* c = FirstController(); c && !mounted; c = c->GetNext()) {
        if (!c->IsSimGun() || !IsLive(*c)) continue;
        const ISimGun* gun = c->GetSimGunInterface();
        KQASSERT_TEXT(gun, "gun");
        if (!gun) continue;
        if (gun->GetGunner() && gun->GetGunner() != seeker) continue;
        if (!gun->CanAimAt(target)) continue;
        const float d = DistanceSquared(seeker->GetWorldPosition(), c->GetPosition());
        if (gun->IsAttached()) {
            if (d < rangeBound && d < mountedBound) mounted = c;
        } else if (d < rangeBound && d < freeBound) {
            free = c;
            freeBound = d;
        }
    }
    if (mountedOnly) return mounted;
    if (mounted && free) return const_cast<IHumanAI*>(seekerAI)->GetAI().Random().FloatRange(0.0f, 2.0f, __FILE__, __LINE__) > 1.0f ? mounted : free;
    return mounted ? mounted : free;
}

void VokAIMgr::GetVehicleAimPoint(const VokSimController* vehicle, const KQVector3& attacker, bool useWeakPoints,
                                  bool& keepGasTank, std::int32_t& gasTankIndex, float& nextPickTime,
                                  KQVector3& aimPoint) const {
    KQASSERT_TEXT(vehicle, "vehicle");
    if (!vehicle) return;
    const auto* simVehicle = dynamic_cast<const SimVehicle*>(vehicle);
    if (!useWeakPoints || !simVehicle || (!simVehicle->HasEngines() && !simVehicle->HasGasTanks())) {
        aimPoint = vehicle->GetPosition();
        return;
    }
    if (keepGasTank && gasTankIndex != -1) {
        const KQClockMgr* clock = KQClockMgr::Get();
        const float now = clock ? clock->GetCurrentTime() : 0.0f;
        if (now > nextPickTime) {
            gasTankIndex = simVehicle->GetNearestGasTank(attacker, aimPoint);
            if (gasTankIndex == -1) {
                keepGasTank = false;
                simVehicle->GetEnginePosition(aimPoint);
            }
            nextPickTime = now + kGasTankPickSeconds;
        } else {
            simVehicle->GetGasTankPosition(gasTankIndex, aimPoint);
        }
        return;
    }
    simVehicle->GetEnginePosition(aimPoint);
}

bool VokAIMgr::FindCover(const KQVector3& origin, const KQVector3& threat, float searchRadius, std::int32_t company,
                         bool destroyedOnly, CoverPoint*& found) const {
    const float limit = (searchRadius + kVehicleCoverMargin) * (searchRadius + kVehicleCoverMargin);
    float best = limit;
    const SimScene* scene = SimScene::Get();
    CoverPointMgr* cover = scene ? scene->GetCoverPointMgr() : nullptr;
    ForEachVehicleCoverPoint(mCompanies, company, destroyedOnly, [&](const VokSimController& vehicle, CoverPoint* p) {
        if (!p) return DistanceSquared(origin, vehicle.GetWorldPosition()) <= limit;
        const float d = DistanceSquared(p->GetLocation(), origin);
        if (d < best && Shields(cover, *p, threat)) {
            found = p;
            best = d;
        }
        return true;
    });
    return cover ? cover->FindNearestCoverPoint(origin, &threat, searchRadius, &found, true) : found != nullptr;
}

bool VokAIMgr::FindCoverBetween(const KQVector3& start, const KQVector3& end, const KQVector3& threat,
                                std::int32_t company, bool destroyedOnly, float minDistance, float maxLineDistance,
                                CoverPoint*& found) const {
    CoverCorridor corridor;
    corridor.mA = KQVector2(start.x, start.y);
    corridor.mB = KQVector2(end.x, end.y);
    corridor.mMinDistanceSquaredFromEnds = minDistance * minDistance;
    corridor.mMaxDistanceSquaredFromSegment = maxLineDistance * maxLineDistance;
    KQBoundbox box(start, end);
    const KQVector3 margin(maxLineDistance, maxLineDistance, maxLineDistance);
    corridor.mSearchBox = KQBoundbox(box.GetMin() - margin, box.GetMax() + margin);
    corridor.mAcceptBox = corridor.mSearchBox;
    const SimScene* scene = SimScene::Get();
    CoverPointMgr* cover = scene ? scene->GetCoverPointMgr() : nullptr;
    float current = FLT_MAX;
    ForEachVehicleCoverPoint(mCompanies, company, destroyedOnly, [&](const VokSimController&, CoverPoint* p) {
        if (p && Shields(cover, *p, threat) && cover && cover->ScoreCorridorCover(corridor, *p, current)) found = p;
        return true;
    });
    if (!cover) return found != nullptr;
    return cover->FindCoverInCorridor(corridor, threat, &found);
}

bool VokAIMgr::IsLineOfFireClear(bool hit, const VokSimController* hitController, const KQVector3& hitPoint,
                                 const KQVector3& start, float range, const VokSimController* targetVehicle) {
    if (targetVehicle) {
        if (!hitController) return false;
        if (hitController == targetVehicle) return true;
        const auto* vehicle = dynamic_cast<const SimVehicle*>(targetVehicle);
        if (!vehicle) return false;
        if (vehicle->GetDriver() == hitController) return true;
        for (std::uint32_t s = 0; s < vehicle->GetNumSeats(); ++s)
            if (vehicle->GetSeat(s).mOccupied && vehicle->GetSeat(s).mHuman == hitController) return true;
        // What the vehicle carries (a mounted gun) is hit with it.
        for (std::uint32_t c = 0; c < vehicle->GetNumberOfChildren(); ++c)
            if (vehicle->GetChild(c) == hitController) return true;
        return false;
    }
    const float past = range + kHitTolerance;
    return !hit || DistanceSquared(hitPoint, start) > past * past;
}

bool VokAIMgr::HasLineOfFire(const KQVector3& start, const KQVector3& end, float sweepRadius, std::uint32_t filterBits,
                             const VokSimController* targetVehicle, const VokSimController* caster,
                             KQVector3& hitPoint) const {
    const KQVector3 way(end.x - start.x, end.y - start.y, end.z - start.z);
    const float range = std::sqrt(way.x * way.x + way.y * way.y + way.z * way.z);
    // A shot that starts where it ends has nothing between: no direction to cast along.
    if (range <= 0.0f) return true;
    const KQVector3 direction(way.x / range, way.y / range, way.z / range);
    bool hit = false;
    VokSimController* hitController = nullptr;
    if (sweepRadius > 0.0f) {
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        const KQVector3 past(end.x + kCastOvershoot * direction.x, end.y + kCastOvershoot * direction.y,
                             end.z + kCastOvershoot * direction.z);
        // The filter bits choose the bodies passed over as they do for the ray (no shape-key
        // test: bodies other than the static mesh carry no key, and would all be skipped).
        hit = sim && sim->SphereCast(start, past, hitPoint, sweepRadius, caster, &hitController, 0,
                                     filterBits | SimScene::kAlwaysExcluded);
    } else if (const SimScene* scene = SimScene::Get()) {
        SimCastRayResult result;
        hit = scene->CastRay(KQLine3(start, direction), result, range + kCastOvershoot, caster, filterBits, false);
        hitController = result.mController;
        if (hit) hitPoint = result.mPoint;
    }
    return IsLineOfFireClear(hit, hitController, hitPoint, start, range, targetVehicle);
}
