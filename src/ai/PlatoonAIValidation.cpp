// The player's platoon checks a squad order against the situation before it is given: soldiers
// to form a fire team from, a target at a usable distance with a navigation point near it, a
// reasonably short path from the leader, and someone carrying what the order needs.
#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "ai/PlatoonOrderSupport.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQQuat.h"
#include "frame/clock/KQClockMgr.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimVehicle.h"
#include "simulation/SimObjectLookups.h"
#include "world/navmesh/NavPointSearch.h"

using platoon_orders::Flat;
using platoon_orders::IsUsable;
using platoon_orders::Line;

namespace {

constexpr float kMinDirectionLength = 0.1f;
constexpr float kMoveTooClose = 5.0f;
constexpr float kMoveTooFar = 35.0f;
// When no navigation point is found at the wanted distance, the search moves this much closer to
// the leader and tries again.
constexpr float kNavSearchStep = 4.0f;
constexpr float kPathCacheSeconds = 0.3f;
// Added to the square of the leash, not to the leash itself. With a leash of 50 the limit is 2500
// + 7225 = 9725, which is a reach of about 98.6.
constexpr float kAttackVehicleReachExtra = 7225.0f;
constexpr std::uint8_t kLeashKind = 1;
constexpr std::uint8_t kAvoidKind = 0;
// The vehicle type that cannot be attacked without a launcher or grenades.
constexpr std::int32_t kTankVehicleType = 2;

// The vector without height, scaled to length 1, and its length before.
float FlatDirection(const KQVector3& v, KQVector3& direction) {
    const KQVector3 flat = Flat(v);
    const float length = std::sqrt(flat.LengthSquared());
    // A vector without horizontal extent stays zero instead of being divided by zero, so callers
    // can recognise it by the length of the direction.
    direction = length > 0.0f ? flat * (1.0f / length) : flat;
    return length;
}

// The point goes in as the wanted position, and callers go on with whatever position the search
// leaves in it. Without a navigation mesh the result is false and the point is unchanged.
bool FindNavPoint(KQVector3& point, std::uint8_t room) {
    const NavigationMesh* mesh = platoon_orders::NavMesh();
    return mesh && FindNavPointNear(*mesh, point, room);
}

std::uint8_t RoomOf(const KQVector3& point) {
    const NavigationMesh* mesh = platoon_orders::NavMesh();
    return mesh ? mesh->GetRoomIndex(point) : kInvalidRegion;
}

// Twice the collision radius of Alpha's first member, used as the width for path searches. It is 0
// when the team is missing or empty, or when that member has no body.
float SearchRadius(const FireTeamAI* alpha) {
    const VokSimController* body = alpha && alpha->GetNumMembers() > 0 ? fireteam::Body(alpha->GetHumanAI(0)) : nullptr;
    return body ? 2.0f * body->GetCollisionRadius() : 0.0f;
}

// The path finder's zone of an area: kind 1 keeps the path inside, 0 outside.
PathZone ZoneOf(const PathArea& area) {
    PathZone zone;
    zone.mCenter = area.mCenter;
    zone.mRadius = area.mRadius;
    zone.mInside = area.mKind == 1;
    return zone;
}

// A path from start to end of at most maxLength under the zones given; the zones are cleared.
bool ShortPathExists(const KQVector3& start, const KQVector3& end, float radius, const PathArea* red,
                     const PathArea* yellow, bool notify, float maxLength) {
    IPathFinder* finder = platoon_orders::Finder();
    if (!finder) return false;
    if (red) finder->SetRedZone(ZoneOf(*red));
    if (yellow) finder->SetYellowZone(ZoneOf(*yellow));
    const bool found = finder->FindPath(start, end, radius, nullptr, nullptr, 0, notify);
    // The finder belongs to the AI manager and is shared, so the zones are removed whether or not
    // a path was found. Left in place, they would restrict the next search made through it.
    finder->ClearZones();
    return found && finder->GetPathLength() <= maxLength;
}

PathArea Area(const KQVector3& centre, float radius, std::uint8_t kind) {
    PathArea area;
    area.Set(centre, radius, kind);
    return area;
}

}  // namespace

bool PlatoonAI::NoSecondaryTeams(bool report) const {
    (void)report;
    if (GetFireTeamAI(kFTBravo)) return false;
    KQASSERT_TEXT(false, "NoSecondaryTeams");
    return true;
}

// Without a Bravo team object the answer is true and no soldiers are counted. Otherwise at least
// two soldiers must be active, and one of them must be AI-driven, usable and not joined to the
// Korrin team, since the player cannot be sent away by his own order.
bool PlatoonAI::CanDeployTeams() const {
    if (!GetFireTeamAI(kFTBravo)) return true;
    if (GetNumActiveSoldiers() < 2) return false;
    for (const FireTeamAI* team : mFireTeams) {
        for (std::uint32_t m = 0; team && m < team->GetNumMembers(); ++m) {
            const IHumanAI* member = team->GetHumanAI(m);
            if (member && fireteam::IsAIDriven(member) && IsUsable(member) && !member->HasJoinedKorrinTeam())
                return true;
        }
    }
    return false;
}

// Also true for every slot when there is no Bravo team object; in that case the slot number is not
// checked. Otherwise a team counts as deployed as soon as it has a member, even an incapacitated
// one.
bool PlatoonAI::IsFireTeamDeployed(std::int32_t fireTeam) const {
    if (!GetFireTeamAI(kFTBravo)) return true;
    KQASSERT_TEXT(fireTeam >= 0 && fireTeam < kFTNumHandled, "fireTeam < kFTNumHandled");
    const FireTeamAI* team = FindFireTeamAI(fireTeam);
    return team && team->GetNumMembers() > 0;
}

// Common check behind most of the orders below. It turns the target into a direction and a
// distance from Alpha, walks back along that line to a navigation point, then asks for a short
// path to it. A platoon without a Bravo team object passes at once with the outputs untouched, so
// callers must not rely on them after that result.
bool PlatoonAI::ValidateMoveOrder(const KQVector3& target, KQVector3* startLocation, KQVector3* targetNav,
                                  KQVector3* targetDir, float* range, const char* label, bool report,
                                  bool fixedRange, bool checkTooClose) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    if (!GetFireTeamAI(kFTBravo)) return true;
    const std::int32_t owner = GetOwnerID();
    // Gives each refusal the same shape: an optional line to the debugging tool, headed by the
    // order's label, and the result false.
    const auto fail = [&](const auto&... parts) {
        if (report) Line(owner, label, parts...);
        return false;
    };
    if (!CanDeployTeams()) return fail(" command failed: Cannot deploy Bravo or Charlie Team");
    const FireTeamAI* alpha = GetFireTeamAI(kFTAlpha);
    KQASSERT_TEXT(alpha && alpha->GetNumMembers() > 0, "alphaAI->GetNumMembers() > 0");
    if (!alpha || alpha->GetNumMembers() == 0) return fail(" command failed: Cannot deploy Bravo or Charlie Team");
    KQVector3 start = alpha->GetLocation();
    KQVector3 direction(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    if (gFixedCommandRange && fixedRange) {
        // In this mode the target is read as a direction and not as a position: it is not taken
        // relative to start, and its length is discarded in favour of the parameter. The near and
        // far limits do not apply either.
        FlatDirection(target, direction);
        distance = AIParam(AIParams::aipOptimalAdvanceRange);
    } else {
        distance = FlatDirection(target - start, direction);
        // The direction is already scaled, so its length is about 1 or exactly 0. This test
        // therefore catches a target straight above, below or on the leader, and the distance
        // limits handle the rest.
        if (direction.Length() < kMinDirectionLength) return fail(" command failed: Target area is way too close");
        if (checkTooClose && distance < kMoveTooClose) return fail(" command failed: Target area too close (", distance, ")");
        if (distance > kMoveTooFar) return fail(" command failed: Target area too far (", distance, ")");
    }
    const std::uint8_t room = RoomOf(start);
    KQVector3 nav(0.0f, 0.0f, 0.0f);
    bool found = false;
    // Each try starts again from the straight line, not from the last point tried. A distance of
    // 10 is tried at 10, 6 and 2, and the next step to -2 ends the loop without a result. On
    // success, distance holds the shortened value, which is also what the path limit below uses.
    while (distance > 0.0f && !found) {
        nav = start + direction * distance;
        found = FindNavPoint(nav, room);
        if (!found) distance -= kNavSearchStep;
    }
    // Written before the remaining checks, so a caller gets the start, direction and last point
    // tried even when the order is then refused. The refusals above this line leave the outputs
    // alone. The range is 0 when no navigation point was found.
    if (startLocation) *startLocation = start;
    if (targetNav) *targetNav = nav;
    if (targetDir) *targetDir = direction;
    if (range) *range = found ? distance : 0.0f;
    if (!found) return fail(" command failed: No nav point found in target area (", nav, ")");
    const KQClockMgr* clock = KQClockMgr::Get();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    // Path searches are limited to one per 0.3 seconds, and calls in between reuse the last
    // answer. That answer is not tied to a target or an order, so a validation made shortly after
    // another one shares its result.
    if (now > mNextPathCheckTime) {
        mNextPathCheckTime = now + kPathCacheSeconds;
        const PathArea leash = Area(start, AIParam(AIParams::aipPlayerPlatoonLeash), kLeashKind);
        // The path must stay inside the leash around the leader and may be up to four times the
        // straight distance. A point 10 away may take a path of 40.
        mLastPathCheckOK =
            ShortPathExists(start, nav, SearchRadius(alpha), &leash, nullptr, report, 4.0f * distance);
        if (mLastPathCheckOK) return true;
        return fail(" command failed: No good path from leader to target point");
    }
    if (mLastPathCheckOK) return true;
    return fail(" command failed: No good path from leader to target point (referring to cached check)");
}

bool PlatoonAI::ValidateAdvance(const std::int32_t* commanderID, const KQVector3& target, KQVector3* startLocation,
                                KQVector3* targetNav, KQVector3* targetDir, float* range, bool report) {
    (void)commanderID;
    // The only caller here that allows the fixed range and asks for the minimum distance. The
    // other orders may be given close to the leader and take their target as a position.
    return ValidateMoveOrder(target, startLocation, targetNav, targetDir, range, "Advance", report, true, true);
}

namespace {

// The first usable soldier of slots 0-2, in member order, that passes the test.
template <typename Test>
bool AnyUsableSoldier(const PlatoonAI& platoon, Test test) {
    for (std::int32_t slot = PlatoonAI::kFTAlpha; slot < PlatoonAI::kFTNumHandled; ++slot) {
        const FireTeamAI* team = platoon.FindFireTeamAI(slot);
        for (std::uint32_t m = 0; team && m < team->GetNumMembers(); ++m) {
            const IHumanAI* member = team->GetHumanAI(m);
            if (member && IsUsable(member) && test(*member)) return true;
        }
    }
    return false;
}

// A null ID means that no commander is excluded, so the test is false for every soldier.
bool IsCommander(const IHumanAI& member, const std::int32_t* commanderID) {
    return commanderID && member.GetControllerID() == static_cast<std::uint32_t>(*commanderID);
}

}  // namespace

// The place is checked before the equipment, so the outputs can be filled although the result is
// false for want of a soldier with a demolition charge. The commander's own charge does not count.
bool PlatoonAI::ValidatePlantDemo(const std::int32_t* commanderID, const KQVector3& target, KQVector3* startLocation,
                                  KQVector3* targetNav, KQVector3* targetDir, float* range, bool report) {
    if (!GetFireTeamAI(kFTBravo)) return true;
    if (!ValidateMoveOrder(target, startLocation, targetNav, targetDir, range, "Plant Demolitions", report, false, false))
        return false;
    return AnyUsableSoldier(*this, [&](const IHumanAI& m) {
        return !IsCommander(m, commanderID) && m.HasItemType(kDemoChargeHumanAIItemType);
    });
}

bool PlatoonAI::ValidateSendMedic(const std::int32_t* commanderID, const std::int32_t* patientID,
                                  const KQVector3& target, KQVector3* startLocation, KQVector3* targetNav,
                                  KQVector3* targetDir, float* range, bool report) {
    (void)commanderID, (void)patientID;
    return ValidateMoveOrder(target, startLocation, targetNav, targetDir, range, "Medic", report, false, false);
}

bool PlatoonAI::ValidateProtectFriendly(const std::int32_t* commanderID, const std::int32_t* friendlyID,
                                        const KQVector3& target, KQVector3* startLocation, KQVector3* targetNav,
                                        KQVector3* targetDir, float* range, bool report) {
    (void)commanderID;
    const VokAIMgr* mgr = VokAIMgr::Get();
    const IHumanAI* friendly =
        mgr && friendlyID ? mgr->GetHumanAIByID(static_cast<std::uint32_t>(*friendlyID)) : nullptr;
    // A friendly who is in an active team is accepted only if that team is Bravo. A missing or
    // unknown ID does not refuse the order, which is then judged by its target alone.
    if (friendly && friendly->IsInActiveTeam() && friendly->GetFireTeam() != GetFireTeamAI(kFTBravo)) return false;
    return ValidateMoveOrder(target, startLocation, targetNav, targetDir, range, "Escort Human", report, false, false);
}

bool PlatoonAI::ValidateEscortHuman(const std::int32_t* commanderID, const std::int32_t* escortID,
                                    const KQVector3& target, KQVector3* startLocation, KQVector3* targetNav,
                                    KQVector3* targetDir, float* range, bool report) {
    (void)commanderID;
    const VokAIMgr* mgr = VokAIMgr::Get();
    const IHumanAI* escort = mgr && escortID ? mgr->GetHumanAIByID(static_cast<std::uint32_t>(*escortID)) : nullptr;
    KQASSERT_TEXT(escort, "escortAI");
    if (!escort) return false;
    const FireTeamAI* alpha = GetFireTeamAI(kFTAlpha);
    const IHumanAI* leader = alpha && alpha->GetNumMembers() > 0 ? alpha->GetHumanAI(0) : nullptr;
    KQASSERT_TEXT(leader, "GetFireTeamAI(kFTAlpha)->GetHumanAI(0)");
    if (!leader || !escort->IsEscortable()) return false;
    const ISimHuman* escortHuman = platoon_orders::HumanOf(escort);
    const ISimHuman* leaderHuman = platoon_orders::HumanOf(leader);
    // A member of the leader's own platoon cannot be escorted. The comparison is left out when
    // either of them has no human interface.
    if (escortHuman && leaderHuman && escortHuman->GetPlatoonID() == leaderHuman->GetPlatoonID()) return false;
    return ValidateMoveOrder(target, startLocation, targetNav, targetDir, range, "Escort Human", report, false, false);
}

// Accepts only a gun that nobody is manning. The order is validated against the gun's manning
// point, which is handed to the caller before the move check and so is set even when that check
// fails.
bool PlatoonAI::ValidateUseObject(const std::int32_t* commanderID, const std::int32_t* objectID,
                                  KQVector3* objectPosition, KQVector3* startLocation, KQVector3* targetNav,
                                  KQVector3* targetDir, float* range, bool report) {
    (void)commanderID;
    VokSimController* object =
        objectID ? sim_lookup::GetVokSimController(static_cast<std::uint32_t>(*objectID)) : nullptr;
    KQASSERT_TEXT(object, "TargetController");
    if (!object || !object->IsSimGun()) return false;
    const ISimGun* gun = object->GetSimGunInterface();
    if (!gun || gun->GetGunner()) return false;
    const KQVector3 position = gun->GetManningPoint();
    if (objectPosition) *objectPosition = position;
    return ValidateMoveOrder(position, startLocation, targetNav, targetDir, range, "Use Object", report, false, false);
}

namespace {

// The first member of Alpha whose soldier is not AI-driven.
const IHumanAI* PlayerOf(const FireTeamAI* alpha) {
    for (std::uint32_t m = 0; alpha && m < alpha->GetNumMembers(); ++m) {
        const IHumanAI* member = alpha->GetHumanAI(m);
        if (fireteam::Body(member) && !fireteam::IsAIDriven(member)) return member;
    }
    return nullptr;
}

}  // namespace

// The vehicle must be within reach of the player, measured on the ground plane. A usable soldier
// other than the commander with a launcher or grenades then settles it. Without one, the order
// still passes for a vehicle that is not of the tank type, or that has no vehicle interface.
bool PlatoonAI::ValidateAttackVehicle(const std::int32_t* commanderID, const KQVector3& target,
                                      const VokSimController* vehicle) {
    (void)target;
    if (!vehicle) return false;
    if (!GetFireTeamAI(kFTBravo)) return true;
    if (!CanDeployTeams()) return false;
    const IHumanAI* player = PlayerOf(GetFireTeamAI(kFTAlpha));
    KQASSERT_TEXT(player, "playerAI");
    if (!player) return false;
    const float leash = AIParam(AIParams::aipPlayerPlatoonLeash);
    if (fireteam::DistanceSquaredXY(fireteam::LocationOf(player), vehicle->GetWorldPosition()) >
        leash * leash + kAttackVehicleReachExtra)
        return false;
    if (AnyUsableSoldier(*this, [&](const IHumanAI& m) {
            return !IsCommander(m, commanderID) &&
                   (m.HasItemType(kAT4HumanAIItemType) || m.HasItemType(kGrenadeHumanAIItemType));
        }))
        return true;
    const ISimVehicle* simVehicle = vehicle->GetSimVehicleInterfaceConst();
    return !simVehicle || simVehicle->GetVehicleType() != kTankVehicleType;
}

bool PlatoonAI::ValidateLaze(const std::int32_t* commanderID, const KQVector3& target) {
    (void)commanderID, (void)target;
    if (!GetFireTeamAI(kFTBravo)) return true;
    if (!CanDeployTeams()) return false;
    const IHumanAI* player = PlayerOf(GetFireTeamAI(kFTAlpha));
    // The player is excluded by identity, not by commander ID. If no player is found the pointer
    // is null, no member matches it, and every usable soldier counts.
    return AnyUsableSoldier(*this, [&](const IHumanAI& m) {
        return &m != player && m.HasItemType(kLaserDesignatorHumanAIItemType);
    });
}

// Checks a two-leg route: from the leader out to a destination at the side, then from there to the
// target. The target is read as an offset from the leader, so its length is the wanted range, or
// is ignored when the fixed range is on. Unlike the move check, the path searches are not cached
// and run on each call that gets that far.
bool PlatoonAI::ValidateFlank(const std::int32_t* commanderID, const KQVector3& target, bool left,
                              KQVector3* targetNav, KQVector3* destNav, KQVector3* targetPoint,
                              KQVector3* startLocation, float* range, bool report) {
    (void)commanderID;
    const KQVector3 zero(0.0f, 0.0f, 0.0f);
    KQVector3 nav = zero, dest = zero, point = zero, start = zero;
    float distance = 0.0f;
    const auto write = [&] {
        if (targetNav) *targetNav = nav;
        if (destNav) *destNav = dest;
        if (targetPoint) *targetPoint = point;
        if (startLocation) *startLocation = start;
        if (range) *range = distance;
    };
    // Clears the outputs first, so the early returns below leave zeros and not the caller's old
    // values.
    write();
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    if (!GetFireTeamAI(kFTBravo)) return true;
    if (!CanDeployTeams()) return false;
    const std::int32_t owner = GetOwnerID();
    const auto fail = [&](const auto&... parts) {
        // A refusal still hands out what has been worked out up to that point, for instance the
        // target point when only the path was missing.
        write();
        if (report) Line(owner, parts...);
        return false;
    };
    const FireTeamAI* alpha = GetFireTeamAI(kFTAlpha);
    KQASSERT_TEXT(alpha && alpha->GetNumMembers() > 0, "GetFireTeamAI(kFTAlpha)->GetNumMembers() > 0");
    if (!alpha || alpha->GetNumMembers() == 0) return false;
    start = alpha->GetLocation();
    KQVector3 direction(0.0f, 0.0f, 0.0f);
    if (gFixedCommandRange) {
        FlatDirection(target, direction);
        distance = AIParam(AIParams::aipOptimalFlankRange);
    } else {
        distance = FlatDirection(target, direction);
        if (direction.Length() < kMinDirectionLength) return fail("Flank command failed: Target area is way too close");
        if (distance < AIParam(AIParams::aipFlankRangeMin))
            return fail("Flank command failed: Target area too close (", distance, ")");
        if (distance > AIParam(AIParams::aipFlankRangeMax))
            return fail("Flank command failed: Target area too far (", distance, ")");
    }
    point = start + direction * distance;
    const std::uint8_t room = RoomOf(start);
    nav = point;
    if (!FindNavPoint(nav, room)) return fail("Flank command failed: No nav point found in target area (", nav, ")");
    const float angle = AIParam(AIParams::aipOptimalFlankAngle) * (left ? 1.0f : -1.0f);
    const KQQuat turn(KQVector3(0.0f, 0.0f, 1.0f), angle);
    // The destination lies at the same distance from the leader as the target, turned to the left
    // or right by the sign of the angle. With a distance of 20 both points are 20 from start
    // before they are moved to navigation points.
    dest = start + turn.Rotate(direction) * distance;
    if (!FindNavPoint(dest, room))
        return fail("Flank command failed: No nav point found in destination area (", dest, ")");
    const float radius = SearchRadius(alpha);
    const PathArea leash = Area(start, AIParam(AIParams::aipPlayerPlatoonLeash), kLeashKind);
    // The first leg has to keep out of a circle around the target with half the distance as its
    // radius, which forces a real detour. At a distance of 20 that circle has a radius of 10, and
    // each leg may be at most 40 long.
    const PathArea avoid = Area(point, 0.5f * distance, kAvoidKind);
    if (!ShortPathExists(start, dest, radius, &leash, &avoid, true, 2.0f * distance))
        return fail("Flank command failed: No good path from leader to destination point");
    // No avoid circle on this leg, because it ends at the target and so inside that circle. The
    // leash around the leader still applies.
    if (!ShortPathExists(dest, nav, radius, &leash, nullptr, true, 2.0f * distance))
        return fail("Flank command failed: No good path from destination point to target point");
    write();
    return true;
}
