// The soldier AI's steering: toward points, around trees and teammates, out of vehicles'
// lanes and rocket back-blasts; its trail of route points and the squad's catch-up mode.
#include <cmath>

#include "ai/AIParams.h"
#include "ai/BehaviorClasses.h"
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandomStreams.h"
#include "human/soldier/SimHuman.h"
#include "human/state/SimHumanState.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/ISimGun.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"
#include "unitai/ITouchRescue.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kHalfPi = 1.5708f;
constexpr std::uint32_t kPhaseAction = 6;
constexpr std::uint32_t kStatusRunning = 3;

float Dot2(const KQVector3& a, const KQVector3& b) { return a.x * b.x + a.y * b.y; }
float Length2(const KQVector3& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// Steering works in the horizontal plane: the height difference is dropped, so distances on a
// slope are those on the map.
KQVector3 Flat(const KQVector3& from, const KQVector3& to) { return KQVector3(to.x - from.x, to.y - from.y, 0.0f); }
// A vector with no horizontal length comes back as zero instead of being divided by zero; its dot
// products are then 0, which callers' comparisons have to allow for.
KQVector3 Normal2(const KQVector3& a) {
    const float l = Length2(a);
    return l > 0.0f ? KQVector3(a.x / l, a.y / l, 0.0f) : KQVector3(0.0f, 0.0f, 0.0f);
}
// Up component of a x b.
float CrossUp(const KQVector3& a, const KQVector3& b) { return a.x * b.y - a.y * b.x; }
// A positive angle turns counterclockwise seen from above: (1, 0) turned by kHalfPi becomes (0,
// 1). AvoidSpot and StepAsideFromVehicle choose their signs by this.
KQVector3 Rotate2(const KQVector3& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return KQVector3(v.x * c - v.y * s, v.x * s + v.y * c, 0.0f);
}

HumanAI* AIOfID(std::uint32_t id) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? HumanAI::Of(mgr->GetHumanAIByID(id)) : nullptr;
}

}  // namespace

// True means the caller may walk on: the point is reached, the turn need not be waited for, or the
// soldier already faces the point. False means he should still turn in place. Any active look is
// ended first, since walking takes over the desired look.
bool HumanAI::MoveTowards(const KQVector3& point, bool turnSmoothly, const KQVector3* facing) {
    mLookActive = false;
    const KQVector3 d = Flat(mLocation, point);
    const float distance = Length2(d);
    if (distance < AIParam(AIParams::aipHumanWaypointToleranceAutomatic)) return true;
    // With a wanted facing, a second tolerance applies as long as the soldier faces within 90
    // degrees of it. As with the first tolerance, the desired look is left alone.
    if (facing && distance < AIParam(AIParams::aipHumanWaypointToleranceFacing) && Dot2(*facing, mFacing) > 0.0f) return true;
    mTurnSmoothly = turnSmoothly;
    mDesiredLook = Normal2(d);
    return !turnSmoothly || IsFacingMoveDirection();
}

// Compares in three dimensions, so pitch counts as well: against a level desired look, a body
// looking more than about 2.6 degrees up or down is not yet facing it.
bool HumanAI::IsFacingMoveDirection() const {
    if (!mSimHuman) return false;
    const KQVector3& look = mSimHuman->GetCurrentState().GetLookDirection();
    return mDesiredLook.x * look.x + mDesiredLook.y * look.y + mDesiredLook.z * look.z > 0.999f;
}

// Walks one frame toward a path point. Returns the vehicle in the way once the soldier would
// otherwise walk, and null both when he moved and when he is still turning.
VokSimController* HumanAI::FollowPathPoint(const KQVector3& point, bool keepFacing, const KQVector3* facing) {
    // Blind walking sets the direction and goes without waiting for the turn. It is also used
    // while avoiding a spot, because the detour's direction changes as he moves.
    const bool blind = mAvoidingSpot || !keepFacing;
    // Comes before AvoidSpot, which replaces this straight look with the detour. When AvoidSpot
    // finds nothing more to avoid, the look toward the point stands.
    if (blind) MoveTowards(point, false, facing);
    VokSimController* vehicle = mSimHuman ? mSimHuman->GetCollidedVehicle() : nullptr;
    if (!vehicle) {
        // Trees are ignored in catch-up mode and until the time set by DisableTreeAvoidance has
        // passed.
        if (!mCatchUpMode && Now() > mTreeAvoidanceOffUntil) {
            if (mAvoidingSpot) {
                mAvoidingSpot = AvoidSpot(mAvoidSpot, mAvoidSpotRadius, AIParam(AIParams::aipTreeLookAheadAvoidDistance), point);
            } else {
                FindBlockingTree(point);
            }
        }
        // The order matters: AnalogStrafe gives its own movement when it succeeds, so MoveForward
        // must be skipped then. If it declines, MoveTowards holds the soldier back until he faces
        // the point.
        if (blind || (!AnalogStrafe(point) && MoveTowards(point, true, facing))) MoveForward();
        return nullptr;
    }
    // The condition covers the whole "or": the vehicle is returned if the walk is blind or
    // MoveTowards allows it. No movement is requested here, so the caller decides what to do about
    // the vehicle.
    return blind || MoveTowards(point, true, facing) ? vehicle : nullptr;
}

namespace {

enum class Side { kLeft, kRight, kBack };

}  // namespace

// Turns the body so that the point lies to its left, right or back, then steps that way. The turn
// is not waited for, and the step is made even within the tolerances; a vehicle in the way is
// returned instead of stepping.
static VokSimController* StrafeToPoint(HumanAI& ai, Side side, const KQVector3& point, const KQVector3* facing) {
    const KQVector3& at = ai.GetLocation();
    const KQVector3 d = Flat(at, point);
    const float distance = Length2(d);
    const KQVector3 n = Normal2(d);
    // Left of the body lies along up x facing; facing the point sideways puts it there.
    const KQVector3 left = side == Side::kLeft ? KQVector3(n.y, -n.x, 0.0f)    // -(up x d)
                           : side == Side::kRight ? KQVector3(-n.y, n.x, 0.0f)  // up x d
                                                 : KQVector3(-n.x, -n.y, 0.0f);
    // True when the wanted facing would put the point on the wrong side of the body for this step.
    // Without a wanted facing it stays true and the look is set by distance alone.
    bool disagrees = true;
    if (facing) {
        const KQVector3 bodyLeft(-facing->y, facing->x, 0.0f);
        disagrees = side == Side::kLeft    ? Dot2(bodyLeft, n) <= 0.0f
                    : side == Side::kRight ? Dot2(bodyLeft, n) >= 0.0f
                                           : Dot2(*facing, n) >= 0.0f;
    }
    // Close to the point the look is left as it is: within the automatic tolerance in any case,
    // within the facing tolerance only if the wanted facing suits the step.
    if (distance > AIParam(AIParams::aipHumanWaypointToleranceAutomatic) &&
        (distance > AIParam(AIParams::aipHumanWaypointToleranceFacing) || !facing || disagrees)) {
        ai.SetTurnSmoothly(false);
        ai.SetDesiredLook(left);
    }
    if (VokSimController* vehicle = ai.GetSimHuman() ? ai.GetSimHuman()->GetCollidedVehicle() : nullptr) return vehicle;
    switch (side) {
        case Side::kLeft: ai.StrafeLeft(); break;
        case Side::kRight: ai.StrafeRight(); break;
        case Side::kBack: ai.MoveBackward(); break;
    }
    return nullptr;
}

VokSimController* HumanAI::StrafeLeftToPoint(const KQVector3& point, const KQVector3* facing) {
    VokSimController* vehicle = StrafeToPoint(*this, Side::kLeft, point, facing);
    if (!vehicle) Text(": Left strafe to hit waypoint");
    return vehicle;
}

VokSimController* HumanAI::StrafeRightToPoint(const KQVector3& point, const KQVector3* facing) {
    VokSimController* vehicle = StrafeToPoint(*this, Side::kRight, point, facing);
    if (!vehicle) Text(": Right strafe to hit waypoint");
    return vehicle;
}

VokSimController* HumanAI::BackUpToPoint(const KQVector3& point, const KQVector3* facing) {
    VokSimController* vehicle = StrafeToPoint(*this, Side::kBack, point, facing);
    if (!vehicle) Text(": Backing up to hit waypoint");
    return vehicle;
}

// Does nothing near an anti-aircraft gun that the player is near as well.
void HumanAI::SidestepByName() {
    if (IsNearAAGunTraffic()) return;
    // Half the soldiers step one way and half the other, each always the same way: the side
    // comes from his name, as his random streams do, not from his object number, which one
    // soldier more in the mission moves for everyone made after him.
    if (KQRandomStreams::OwnerSeed(0, "soldierai", GetName().CStr()) & 1u) {
        StrafeLeft();
    } else {
        StrafeRight();
    }
}

// Both the soldier and the player of his fire team must be within the radius of the same gun,
// measured horizontally; each being near a different gun does not count. A team without a player
// gives false.
bool HumanAI::IsNearAAGunTraffic() const {
    const IHumanAI* player = mFireTeamAI ? mFireTeamAI->GetPlayerAI() : nullptr;
    const VokSimController* playerBody = player ? player->GetBody() : nullptr;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!playerBody || !sim) return false;
    const float r = AIParam(AIParams::aipAAGunTrafficControlRadius);
    for (const IVokSimController* c = sim->GetFirstController(); c; c = c->GetNextControllerConst()) {
        auto* controller = const_cast<IVokSimController*>(c)->GetVokSimController();
        const ISimGun* gun = controller ? controller->GetSimGunInterface() : nullptr;
        if (!gun || !gun->IsAAGun()) continue;
        const KQVector3 at = controller->GetWorldPosition();
        const KQVector3 a = Flat(at, mLocation), b = Flat(at, playerBody->GetWorldPosition());
        if (Dot2(a, a) <= r * r && Dot2(b, b) <= r * r) return true;
    }
    return false;
}

void HumanAI::DisableTreeAvoidance() { mTreeAvoidanceOffUntil = Now() + AIParam(AIParams::aipDisableTreeAvoidanceTime); }
void HumanAI::DisableAnalogStrafe() { mAnalogStrafeOffUntil = Now() + AIParam(AIParams::aipDisableAnalogStrafeTime); }
void HumanAI::StartStuckTimer() { mStuckCheckTime = Now() + 10.0f; }
// An elapsed time is not enough: the timer is due only while mNavAreaFlag is set.
bool HumanAI::IsStuckTimerDue() const { return mNavAreaFlag && Now() >= mStuckCheckTime; }

// Moves diagonally toward the goal while looking at the next threat. False leaves the walking to
// the caller, FollowPathPoint, which then turns toward the goal as usual.
bool HumanAI::AnalogStrafe(const KQVector3& goal) {
    const Behavior* head = TopBehavior();
    const VokSimController* threat = mCombat.GetNextThreat();
    if (!head || !head->CanShootWhileMoving() || !mNavAreaFlag || mAvoidingSpot || !mSimHuman || mSimHuman->GetStance() > 1 ||
        mCatchUpMode || !(Now() > mAnalogStrafeOffUntil) || !threat)
        return false;
    const KQVector3 t = Flat(mSimHuman->GetViewPosition(), threat->GetWorldPosition());
    const KQVector3 g = Flat(mLocation, goal);
    if (Dot2(t, t) < 1e-6f || Dot2(g, g) < 1e-6f) return false;
    const KQVector3 tn = Normal2(t), gn = Normal2(g);
    const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot2(tn, gn))));
    // The diagonal moves reach from straight ahead to fully sideways, so a threat 90 degrees or
    // more off the path cannot be faced this way.
    if (!(angle < kHalfPi)) return false;
    // Positive when the threat lies left of the path. Looking left at it puts the goal on the
    // right, hence the forward-right step. With the goal along (1, 0) and the threat along (0.707,
    // 0.707), side is 0.707 and the 45 degrees between them give a ratio near 0.5. Zero means the
    // threat is straight along the path and plain walking will do.
    const float side = gn.x * tn.y - gn.y * tn.x;
    if (side == 0.0f) return false;
    // Must come before the ratio, which is measured from mDesiredLook and not from the direction
    // to the threat.
    LookAtPoint(threat->GetWorldPosition(), true);
    const float between = std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot2(gn, Normal2(mDesiredLook)))));
    const float ratio = std::fmin(1.0f, between / kHalfPi);
    if (side > 0.0f) {
        MoveForwardRight(ratio);
    } else {
        MoveForwardLeft(ratio);
    }
    Text(": Analog strafe of ", mStrafeRatio);
    return true;
}

// Probes a segment ahead along the body's facing, not toward the goal, and starts a detour around
// the first cylinder reported. FollowPathPoint calls it only while no spot is being avoided.
void HumanAI::FindBlockingTree(const KQVector3& goal) {
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    if (!mesh || !mSimHuman) return;
    const float angle = mSimHuman->GetCurrentState().GetFacingAngle();
    const float ahead = AIParam(AIParams::aipTreeLookAheadBlockDistance);
    const KQVector3 to(mLocation.x + ahead * std::cos(angle), mLocation.y + ahead * std::sin(angle), mLocation.z);
    KQVector3 tree;
    float radius = 0.0f;
    if (!mesh->FindCylinderOnSegment(mLocation, to, tree, radius)) return;
    const SimConstants* constants = SimConstants::Get();
    mAvoidingSpot = true;
    mAvoidSpot = tree;
    // The stored radius is widened by the probe radius, while the text below shows the bare one.
    mAvoidSpotRadius = radius + (constants ? constants->GetNavMeshProbeRadius() : 0.0f);
    Text(": Found blocking tree at ", tree.x, " ", tree.y, " ", tree.z, " (", radius, ")");
    // The flag set above survives only if a detour is really needed; a goal that is too near or a
    // tree behind the path clears it at once.
    mAvoidingSpot = AvoidSpot(mAvoidSpot, mAvoidSpotRadius, AIParam(AIParams::aipTreeLookAheadAvoidDistance), goal);
}

// Bends the direction to the goal away from the spot and returns true while the detour lasts. The
// nearer the spot, the sharper the bend, up to 90 degrees when touching it.
bool HumanAI::AvoidSpot(const KQVector3& spot, float radius, float lookAhead, const KQVector3& goal) {
    const KQVector3 s(spot.x - mLocation.x, spot.y - mLocation.y, spot.z - mLocation.z);
    KQVector3 g = Flat(mLocation, goal);
    const float g2 = Dot2(g, g);
    // Ends the detour when the goal is within one unit or nearer than the spot's radius, where
    // bending away would keep the soldier from arriving.
    if (g2 < 1.0f || g2 < radius * radius) return false;
    g = Normal2(g);
    // The spot now lies behind the line to the goal, so he has passed it.
    if (Dot2(g, s) < 0.0f) {
        mAvoidingSpot = false;
        return false;
    }
    Text(": AvoidSpot ", spot.x, " ", spot.y, " ", spot.z, " (", radius, ") with turn");
    const float collision = mBody ? mBody->GetCollisionRadius() : 0.0f;
    // Clearance is the free gap between body and spot, limited to the range 0 to lookAhead. With a
    // look-ahead of 4, a spot 4 away, a radius of 1 and a body of 0.5, the gap is 2.5 and the turn
    // 1.5 / 4 of 90 degrees, about 34.
    const float clearance = std::fmax(0.0f, std::fmin(lookAhead, Length2(s) - radius - collision));
    float turn = lookAhead > 0.0f ? (lookAhead - clearance) * kHalfPi / lookAhead : 0.0f;
    const float angle = mSimHuman ? mSimHuman->GetCurrentState().GetFacingAngle() : 0.0f;
    const KQVector3 facing(std::cos(angle), std::sin(angle), 0.0f);
    // The turn starts out positive, which is to the left; a spot on the left of the facing flips
    // it to the right.
    if (CrossUp(facing, s) > 0.0f) turn = -turn;
    SetDesiredLook(Rotate2(g, turn));
    if (mSimHuman && VokAIMgr::Get() && VokAIMgr::Get()->IsAIInfoDisplayed()) humanai_text::Show(*mSimHuman, "avoiding something");
    return true;
}

// First settles from the touched soldiers who must give way, then makes one step away from the
// chosen one. The soldier with the higher mAvoidPriority yields. Another soldier's call may
// already have set mAvoidTarget here, so the step can come without a touch of his own. Returns
// true only when a step was requested.
bool HumanAI::FixPosition() {
    if (!mSimHuman) return false;
    const std::int32_t touching = mSimHuman->GetNumCollidedControllers();
    if (!mAvoidTarget && !mFollowTarget && touching == 0) return false;
    const float range = AIParam(AIParams::aipHumanCollisionAvoidRange);
    // A target set earlier is replaced only by a toucher of still lower priority.
    std::int32_t lowest = mAvoidTarget ? mAvoidTarget->mAvoidPriority : mAvoidPriority;
    for (std::int32_t i = 0; i < touching; ++i) {
        // A soldier without an AI has no say in who steps aside.
        HumanAI* toucher = AIOfID(mSimHuman->GetCollidedControllerID(i));
        const VokSimController* other = toucher ? toucher->GetBody() : nullptr;
        if (!other || !other->IsSimHuman() || other->IsOutOfAction()) continue;
        Text("(", mAvoidPriority, ") colliding with ", toucher->GetName().CStr(), "(", toucher->mAvoidPriority, ")");
        const KQVector3 d = Flat(mLocation, toucher->mLocation);
        if (Dot2(d, d) <= range * range) {
            SetFollowTarget(toucher);
            toucher->SetFollowTarget(this);
        }
        RescueByTouch(*toucher);
        // With an own priority of 5, a toucher with 3 becomes the target, and one with 8 is told
        // to avoid this soldier. Between equals neither is told to yield.
        if (toucher->mAvoidPriority < lowest) {
            mAvoidTarget = toucher;
            lowest = toucher->mAvoidPriority;
        } else if (toucher->mAvoidPriority > mAvoidPriority) {
            toucher->mAvoidTarget = this;
        }
    }
    // With no target from touching, the follow target is used if its priority is lower, so
    // yielding can go on after the bodies have parted.
    if (mSimHuman->IsAIControlled() && !mAvoidTarget && mFollowTarget && mFollowTarget->mAvoidPriority < mAvoidPriority)
        mAvoidTarget = mFollowTarget;
    // A body that the AI does not control is not steered, although the loop above may still have
    // told others to avoid it.
    if (!mSimHuman->IsAIControlled()) mAvoidTarget = nullptr;
    if (!mAvoidTarget || !mSimHuman->GetDoHumanCollisions()) return false;
    const ISimHuman* target = mAvoidTarget->mBody ? mAvoidTarget->mBody->GetSimHumanInterfaceConst() : nullptr;
    if (target && target->IsIncapacitated()) return false;
    // The offset to the other soldier is split into forward and left parts, and the step goes
    // against the larger one. With f = 2 and l = 0.5 he is mostly ahead, so this soldier backs up;
    // with f = 0.5 and l = 2 he steps right.
    const KQVector3 d = Flat(mLocation, mAvoidTarget->mLocation);
    const KQVector3 left(-mFacing.y, mFacing.x, 0.0f);
    const float f = Dot2(d, mFacing);
    const float l = Dot2(d, left);
    if (f == 0.0f && l == 0.0f) {
        // At the very same spot there is no direction to move away from, so the IDs decide. The
        // comparison comes out differently for the two, which gives them different sides.
        if (mAvoidTarget->mControllerID < mControllerID) {
            StrafeRight();
        } else {
            StrafeLeft();
        }
    } else if (f > 0.0f && l > 0.0f) {
        if (l < f) MoveBackward(); else StrafeRight();
    } else if (f > 0.0f) {
        if (f > -l) MoveBackward(); else StrafeLeft();
    } else if (l > 0.0f) {
        if (l < -f) MoveForward(); else StrafeRight();
    } else {
        if (-f > -l) MoveForward(); else StrafeLeft();
    }
    Text(": FixPosition avoiding character ", mAvoidTarget->mControllerID, ", forwardness = ", f, " leftness = ", l);
    if (VokAIMgr::Get() && VokAIMgr::Get()->IsAIInfoDisplayed()) humanai_text::Show(*mSimHuman, "avoiding character");
    // The target serves for one step; the next call has to find it again by touch or through the
    // follow target.
    mAvoidTarget = nullptr;
    return true;
}

void HumanAI::RescueByTouch(HumanAI& toucher) {
    // A held soldier learns who of the other side reached him: the player's side touching a
    // scripted hostage, or a scripted captive touched by the player's side.
    const bool scripted = IsScriptControlled();
    HumanAI& held = scripted ? *this : toucher;
    const HumanAI& other = scripted ? toucher : *this;
    // Two scripted soldiers do not affect each other. If neither is scripted, the toucher is still
    // checked as the held one, and the behaviour test below decides.
    if (scripted && toucher.IsScriptControlled()) return;
    Behavior* head = held.TopBehavior();
    if (!head || (head->Type() != kHostageBehaviorType && head->Type() != kCaptiveBehaviorType)) return;
    if (auto* rescue = dynamic_cast<ITouchRescue*>(head)) rescue->OnTouchedBy(held, other);
}

// Handles one danger per frame in a fixed order: a vehicle warning, a rocket back-blast, then
// bodies in contact. True means that danger took the frame, and the later ones are not looked at.
bool HumanAI::AvoidVehiclesAndBackblast() {
    if (!mSimHuman || IsHostageHeld() || IsRiding() || mSimHuman->IsClambering()) return false;
    if (mWarningVehicleID != kNoID) {
        if (VokAIMgr::Get() && VokAIMgr::Get()->IsAIInfoDisplayed()) humanai_text::Show(*mSimHuman, "avoiding vehicle");
        if (VokSimController* vehicle = sim_lookup::GetSimVehicle(mWarningVehicleID))
            StepAsideFromVehicle(vehicle->GetWorldPosition(), vehicle->GetFacingDirection(), 3.5f);
        Text(": FixPosition avoiding vehicle ", mWarningVehicleID);
        // The warning is used up whether or not the vehicle still exists or the soldier stood in
        // its lane; a further reaction needs a new warning.
        mWarningVehicleID = kNoID;
        return true;
    }
    // Scripted soldiers skip the back-blast but still react to vehicles and collisions.
    if (!IsScriptControlled()) {
        if (const IHumanAI* shooter = FindBackblastShooter()) {
            const VokSimController* body = shooter->GetBody();
            const KQVector3 start = body->GetWorldPosition();
            const KQVector3 back = Normal2(body->GetFacingDirection());
            const float length = AIParam(AIParams::aipBackblastAvoidLength);
            // The danger strip runs from the shooter backwards, opposite to his facing. When the
            // soldier is outside it, StrafeFromBackblast returns false and FixPosition gets its
            // turn.
            const KQVector3 end(start.x - back.x * length, start.y - back.y * length, start.z);
            if (StrafeFromBackblast(start, end, AIParam(AIParams::aipBackblastAvoidWidth))) {
                if (VokAIMgr::Get() && VokAIMgr::Get()->IsAIInfoDisplayed()) humanai_text::Show(*mSimHuman, "avoiding backblast");
                Text(": FixPosition avoiding backblast from ", shooter->GetControllerID());
                return true;
            }
        }
    }
    return FixPosition();
}

const IHumanAI* HumanAI::FindBackblastShooter() const {
    const VokAIMgr* mgr = VokAIMgr::Get();
    if (!mgr || !mFireTeamAI) return nullptr;
    // A team the AI manager holds belongs to a platoon; a free-standing one has no rockets to mind.
    const PlatoonAI* platoon = mgr->GetPlatoonAI(mFireTeamAI->GetCompanyIndex(), mFireTeamAI->GetPlatoonIndex());
    const IHumanAI* shooter = platoon ? platoon->FindNearestLauncher(this) : nullptr;
    // A shooter without a body is dropped, so the caller may use GetBody without a check.
    return shooter && shooter->GetBody() ? shooter : nullptr;
}

// Acts only when the soldier is ahead of the vehicle and within halfWidth of its centre line;
// otherwise his state is untouched.
void HumanAI::StepAsideFromVehicle(const KQVector3& position, const KQVector3& direction, float halfWidth) {
    const KQVector3 p = Flat(position, mLocation);
    const KQVector3 dir = Normal2(direction);
    // direction x up, in the plane.
    const KQVector3 side(dir.y, -dir.x, 0.0f);
    if (std::fabs(Dot2(p, side)) > halfWidth || Dot2(p, dir) < 0.0f) return;
    // He leaves on the side he is already on. For a vehicle heading along (1, 0) and a soldier at
    // (5, -1) from it, the cross product is 1, and the turn of -90 degrees sends him along (0,
    // -1). On the centre line he goes left.
    const float angle = CrossUp(p, dir) > 0.0f ? -kHalfPi : kHalfPi;
    // The angles go with the direction: the turn reaches the body from them.
    mDesiredState->SetLookDirection(Rotate2(dir, angle));
    mDesiredState->UpdateLookAngles();
    MoveForward();
    mLookActive = false;
}

// Returns false without changing anything when the soldier is outside the strip from start to end;
// otherwise he looks the way the shooter faces and strafes out at the nearer side.
bool HumanAI::StrafeFromBackblast(const KQVector3& start, const KQVector3& end, float halfWidth) {
    const KQVector3 a = Flat(start, end);
    float axis2 = Dot2(a, a);
    // While mAvoidingVehicle is set the strip is larger: the squared length times 1.44 is 1.2
    // times the length, and the half width grows by a quarter.
    if (mAvoidingVehicle) {
        axis2 *= 1.44f;
        halfWidth *= 1.25f;
    }
    const KQVector3 r = Flat(start, mLocation);
    // Rejects a strip of no length as well, which the division below depends on.
    if (Dot2(r, r) > axis2 || Dot2(r, a) < 0.0f || axis2 <= 0.0f) return false;
    const float along = Dot2(r, a) / std::sqrt(Dot2(a, a));
    // By Pythagoras: for a strip along (-10, 0) and a soldier at (-6, 1), along is 6 and across2
    // is 37 - 36 = 1.
    const float across2 = Dot2(r, r) - along * along;
    if (across2 > halfWidth * halfWidth) return false;
    const KQVector3 look = Normal2(KQVector3(-a.x, -a.y, 0.0f));
    mDesiredState->SetLookDirection(look);
    mDesiredState->UpdateLookAngles();
    mLookActive = false;
    // In the same example the look is (1, 0) and the cross product -1, so he strafes left, toward
    // positive y and away from the axis.
    if (CrossUp(r, look) > 0.0f) {
        StrafeRight();
    } else {
        StrafeLeft();
    }
    Text(": Strafe to avoid backblast");
    return true;
}

// Keeps the trail newest first. A point is added once the soldier has moved further than the trail
// distance, and the very first one without that condition; when the array is full the oldest drops
// out.
void HumanAI::RecordRoutePoint() {
    if (mSimHuman && mSimHuman->IsRiding()) return;
    const float trail = AIParam(IsOutdoors() ? AIParams::aipTrailDistanceOutdoors : AIParams::aipTrailDistanceIndoors);
    if (mNumRoutePoints > 0 && !(mDistanceSinceRoutePoint > trail)) return;
    // Runs from the end so that each entry is moved before it is overwritten.
    for (std::uint32_t i = kMaxRoutePoints - 1; i > 0; --i) mRoutePoints[i] = mRoutePoints[i - 1];
    mRoutePoints[0] = mLocation;
    if (mNumRoutePoints < kMaxRoutePoints) ++mNumRoutePoints;
    mDistanceSinceRoutePoint = 0.0f;
}

// Finds the player to measure against and passes null when the soldier is not eligible or there is
// no such player, which ends a running catch-up.
void HumanAI::UpdateCatchUpMode() {
    const VokSimController* player = nullptr;
    bool eligible = mBody && mBody->IsAIControlled() && !IsScriptControlled() && !mBody->IsOutOfAction();
    const ISimHuman* human = mBody ? mBody->GetSimHumanInterfaceConst() : nullptr;
    if (eligible && human && human->IsIncapacitated()) eligible = false;
    const IVokStateMgr* states = IVokStateMgr::Get();
    if (eligible) {
        // Without a state manager the word is 0, whose low byte is not kStatusRunning, so eligible
        // turns false. The block below may therefore use states without checking it.
        const std::uint32_t word = states ? states->GetGameState() : 0;
        eligible = IVokStateMgr::GetStatePhase(word) == kPhaseAction && (word & 0xFFu) == kStatusRunning;
    }
    if (eligible) {
        const std::uint8_t primary = states->GetFirstActivePlayerNdx();
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        // An index of 255 stands for no active player.
        player = primary != 255 && sim ? sim->GetPlayerHuman(primary) : nullptr;
    }
    if (!eligible || !player) {
        UpdateCatchUpMode(nullptr);
        return;
    }
    const KQVector3 at = player->GetWorldPosition();
    UpdateCatchUpMode(&at);
}

void HumanAI::UpdateCatchUpMode(const KQVector3* player) {
    if (player) {
        // The mode starts 5 units beyond the leash but ends at the leash itself, so a soldier near
        // the limit does not flip each frame. With a leash of 30 it begins past 35 and lasts until
        // he is within 30.
        const float limit = AIParam(AIParams::aipPlayerPlatoonLeash) + (mCatchUpMode ? 0.0f : 5.0f);
        const KQVector3 d = Flat(mLocation, *player);
        if (Dot2(d, d) > limit * limit) {
            // Clear runs once on entry, while the stance is requested on each call as long as he
            // is too far away.
            if (!mCatchUpMode) {
                Text(": Beginning catch up mode");
                mCatchUpMode = true;
                Clear();
            }
            SetDesiredStance(0, -0.01f);
            return;
        }
    }
    // Reached when he is close enough or when player is null; both end the mode and let
    // FollowPathPoint avoid trees again.
    if (mCatchUpMode) {
        Text(": Ending catch up mode");
        mCatchUpMode = false;
    }
}
