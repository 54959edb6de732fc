// The soldier's collision and placement stage: the move of one frame cut into steps, kept out
// of the navigation mesh's walls and out of the soldiers and vehicles nearby, then put on the
// ground (with steps up and down and falls), on the mesh or, without one, by the scene's heights.
#include <cfloat>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/collision/ISoldierCollisionGrid.h"
#include "human/collision/SimulationCollisionGrid.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "human/soldier/SimHumanTuning.h"
#include "sim/IVokObjectMgr.h"
#include "sim/constants/SimConstants.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

// Later steps are a little shorter than the radius, so the circles tested one after the other
// overlap.
constexpr float kFurtherStepShare = 0.95f;
// Bounds the work of one move: with a radius of 0.4 and no offset change the loop gets 0.4 + 9 x
// 0.38 = 3.82 along, and the closing step covers what is left.
constexpr std::int32_t kMaxSteps = 10;
constexpr float kProneHeightChange = 0.555f;
constexpr float kLandingHeight = 0.425f;
constexpr float kFallHeight = 1.75f;
// Compared with a squared distance, so it stands for a movement of about 0.00035, not of
// FLT_EPSILON itself.
constexpr float kNoMovement = FLT_EPSILON;
constexpr std::uint8_t kNoRegion = 255;
// Without the simulation constants: ground probe, step down, step up.
constexpr float kDefaultProbeHeight = 1.8f;
constexpr float kDefaultStepDown = 0.5f;
constexpr float kDefaultStepUp = 0.61f;

// The constants are looked up on each call, so the default holds only while no SimConstants exist.
float ProbeHeight() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetGroundProbeHeight() : kDefaultProbeHeight;
}

float StepDownHeight() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetStepHeight() : kDefaultStepDown;
}

// The step up limit comes from GetSoldierCollisionValue, while the step down limit comes from
// GetStepHeight; the two are tuned apart.
float StepUpHeight() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetSoldierCollisionValue() : kDefaultStepUp;
}

// Without a system directory this answers false, so host-only work is left undone.
bool IsServer() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsServer();
}

// An exact comparison: even a tiny rotation counts as one, and so does the equal rotation with w
// at -1.
bool IsIdentity(const KQQuat& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }

// Saves the square root; whatever it is compared with must be squared too.
float DistanceSquared(const KQVector3& a, const KQVector3& b) { return (a - b).LengthSquared(); }

// The nine cells of the dynamic collision, the soldier's own first.
constexpr std::int32_t kAround[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                         {1, 0},  {-1, 1},  {0, 1},  {1, 1}};

}  // namespace

// Takes the wanted location in projected and leaves the allowed one there. The answer is true when
// the move was blocked; the path without a mesh answers false in every case, even when it refuses
// the move.
bool SimHuman::HumanCollision(KQVector3& projected, const KQVector3& previous) {
    static KQPerfLabel label("UpdateMovement_HumanCollision");
    KQPerfScope scope(label);
    // The list names what this movement update ran into; ids, so nothing stale is read.
    ClearCollidedControllers();
    // A clambering soldier keeps his projected location untouched, but his collision list has been
    // emptied by now.
    if (IsClambering()) return false;
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    if (mesh && mesh->GetNumPolygons() > 0) return HumanCollisionOnMesh(projected, previous);
    return HumanCollisionOffMesh(projected, previous);
}

// Runs the horizontal collision first and looks for the floor under its result, because walls and
// bodies may have shifted the point. The room, the surface and the fall state are then taken from
// that floor.
bool SimHuman::HumanCollisionOnMesh(KQVector3& projected, const KQVector3& previous) {
    const bool blocked = HumanCollisionLoop(previous, projected, true);
    KQVector3 projectedWithOffset = projected + GetCollisionOffset();

    // A soldier whose collision centre stayed put between the last and the current state goes back
    // to previous and skips the floor search. A falling one is left out of this, since his height
    // must go on changing even when he does not move sideways.
    if (!blocked && !mCurrentState.IsFalling()) {
        const KQVector3 centre = mCurrentState.GetLocation() + GetCollisionOffset();
        const KQVector3 lastCentre = mLastState.GetLocation() + GetPreviousCollisionOffset();
        if (DistanceSquared(centre, lastCentre) < kNoMovement) {
            projected = previous;
            return false;
        }
    }

    SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene->GetNavigationMesh();
    // With an extra body rotation the ground is probed at the location itself.
    const KQVector3 probeBase = IsIdentity(mBodyRotation) ? projectedWithOffset : projected;
    KQVector3 floorTestPoint = probeBase;
    // Only the floor search starts from the raised point; the region is looked up from the
    // unraised one.
    floorTestPoint.z += ProbeHeight();
    const std::uint8_t region = mesh->GetRoomIndex(probeBase);
    // A point in no region undoes the move and counts as blocked, even if the loop met nothing.
    if (region == kNoRegion) {
        projected = previous;
        return true;
    }
    {
        static KQPerfLabel label("HumanCollision_GetHeightAtLocation");
        KQPerfScope scope(label);
        KQVector3 snapped = floorTestPoint;
        mesh->SnapToRegionHeight(snapped, region);
    }
    KQSimRoom* collisionRoom = nullptr;
    std::int32_t surfaceProp = 0;
    bool found = false;
    {
        static KQPerfLabel label("HumanCollision_PlaceInWorld");
        KQPerfScope scope(label);
        // The height goes straight into projectedWithOffset, so x and y come from the collision
        // and z from the floor. A failed search does no harm to the result, because projected is
        // then set back to previous.
        found = scene->FindRoomAt(floorTestPoint, &collisionRoom, &projectedWithOffset.z, &surfaceProp,
                                  &mGroundNormal, false);
    }
    if (found) mSurfaceProp = surfaceProp;
    // A floor without a room is refused as well. Here the answer stays that of the loop, unlike
    // the missing region above.
    if (!found || !collisionRoom) {
        projected = previous;
        return blocked;
    }
    SetRoom(collisionRoom);
    projected = projectedWithOffset - GetCollisionOffset();

    const float frameTime = KQClockMgr::GameFrameTime();
    // Positive when the floor is lower than the previous location; a step up gives a negative drop
    // and is taken at once.
    const float drop = previous.z - projected.z;
    // A drop within the step height is snapped to the floor; a larger one is a fall limited by
    // speed. With a gravity of 10, a frame of 0.1 and no speed yet, the speed becomes 1 and lowest
    // is 0.1 under the previous height: a floor 2 lower leaves him falling at that height.
    if (drop > StepDownHeight()) {
        mFallSpeed += frameTime * gSimHumanTuning.mGravity;
        const float lowest = previous.z - frameTime * mFallSpeed;
        if (projected.z < lowest) {
            mCurrentState.SetFalling(true);
            projected.z = lowest;
        } else {
            // This frame's fall would reach the floor, so he stays at the floor height found
            // above, and the next fall starts from speed 0.
            mCurrentState.SetFalling(false);
            mFallSpeed = 0.0f;
        }
    } else {
        mCurrentState.SetFalling(false);
        mFallSpeed = 0.0f;
    }
    return blocked;
}

// Cuts a long move into steps of at most about one radius, so that a thin obstacle is not jumped
// over between two tests. On return projected holds the goal, or the place where a step was
// blocked.
bool SimHuman::HumanCollisionLoop(const KQVector3& previous, KQVector3& projected, bool slide) {
    static KQPerfLabel label("HumanCollision_HumanCollisionLoop");
    KQPerfScope scope(label);
    const float radius = GetCollisionRadius();
    const KQVector3 projectedWithOffset = projected + GetCollisionOffset();
    const KQVector3 previousWithOffset = previous + GetPreviousCollisionOffset();
    // A centre that moves less than one radius needs a single step. Equal locations must also
    // leave here, because the direction below cannot be taken from a zero vector; that happens
    // when only the offset has changed.
    if (radius * radius > DistanceSquared(previousWithOffset, projectedWithOffset) || previous.IsEqual(projected)) {
        return HumanCollisionStep(previous, projected, slide);
    }

    const KQVector3 totalProjected = projected;
    KQVector3 tempPrevious = previous;
    projected = previous;
    KQASSERT(!totalProjected.IsEqual(tempPrevious));
    const KQVector3 direction = (totalProjected - tempPrevious).Normalized();
    // The largest float lets the loop run at least once, which the assert after it relies on.
    float remaining = FLT_MAX;

    const float offsetShift = (GetCollisionOffset() - GetPreviousCollisionOffset()).Length();
    // The change of offset moves the centre too, so it is taken off the first step: a radius of
    // 0.4 and a shift of 0.1 leave 0.3. If the shift uses up the whole radius, the first step
    // tests the new offset at the old location.
    if (radius > offsetShift) projected = tempPrevious + direction * (radius - offsetShift);

    bool blocked = false;
    std::int32_t counter = 0;
    // The loop stops within the mesh's human radius of the goal, whatever radius this soldier has.
    const float stopSquared = NavigationMesh::kHumanRadius * NavigationMesh::kHumanRadius;
    while (!blocked && remaining > stopSquared && counter < kMaxSteps) {
        blocked = HumanCollisionStep(tempPrevious, projected, slide);
        if (!blocked) {
            remaining = DistanceSquared(projected, totalProjected);
            tempPrevious = projected;
            // The next step begins where this one ended but keeps the original direction. After
            // the last round projected is therefore one untested step ahead, and the closing step
            // replaces it with the goal.
            projected = tempPrevious + direction * (radius * kFurtherStepShare);
        }
        // The change of offset belongs to the first step alone; later steps must start from the
        // current offset or they would apply it again.
        SetPreviousCollisionOffset(GetCollisionOffset());
        ++counter;
    }
    KQASSERT(counter > 0);
    if (!blocked) {
        // The loop stops short of the goal, so this last step lands exactly on it and tests it.
        projected = totalProjected;
        blocked = HumanCollisionStep(tempPrevious, projected, slide);
    }
    return blocked;
}

// Walls come first and may move the point; the bodies nearby are then tested at the corrected
// place. Either hit makes the step blocked.
bool SimHuman::HumanCollisionStep(const KQVector3& previous, KQVector3& projected, bool slide) {
    static KQPerfLabel label("HumanCollisionLoop_HumanCollisionStep");
    KQPerfScope scope(label);
    const float radius = GetCollisionRadius();
    const KQVector3 previousWithOffset = previous + GetPreviousCollisionOffset();
    KQVector3 projectedWithOffset = projected + GetCollisionOffset();
    const std::int32_t stance = static_cast<std::int32_t>(mStance);
    const bool staticHit = StaticCollision2D(previousWithOffset, projectedWithOffset, radius, false, stance, slide);
    // The mesh may have changed the centre, so the location is worked out from it again.
    projected = projectedWithOffset - GetCollisionOffset();

    const bool dynamicHit = HumanDynamicCollision(GetRoom(), previous, projected, slide);
    projectedWithOffset = projected + GetCollisionOffset();
    if (dynamicHit) {
        // Pushed by a controller: the push stands only when it leaves the soldier clear of walls.
        KQVector3 tested = projectedWithOffset;
        // The second wall test works on a copy, so its correction never reaches projected. A wall
        // hit before the push already settles it: a soldier caught between a wall and a vehicle
        // stays where he was.
        if (staticHit || StaticCollision2D(previousWithOffset, tested, radius, false, stance, slide)) {
            projected = previous;
            // Location and offset go back together; restoring one alone would put the centre
            // somewhere it was not before.
            SetCollisionOffset(GetPreviousCollisionOffset());
        }
        return true;
    }
    return staticHit;
}

bool SimHuman::StaticCollision2D(const KQVector3& from, KQVector3& to, float radius, bool canClamber,
                                 std::int32_t stance, bool slide) {
    static KQPerfLabel label("HumanCollisionLoop_StaticCollision2D");
    KQPerfScope scope(label);
    SimScene* scene = SimScene::Get();
    NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    // No mesh, or one without polygons, has no walls and blocks nothing.
    if (!mesh || mesh->GetNumPolygons() == 0) return false;
    return mesh->StaticCollision2D(from, to, radius, canClamber, stance, slide, mDoTreeCollisions, false,
                                   IsAIControlled());
}

// Tests the soldier against every controller in his own cell and the eight around it, adding the
// id of each one hit to the collision list. It answers false without testing when soldier
// collisions are off, no grid exists or the point is outside the grid.
bool SimHuman::HumanDynamicCollision(KQSimRoom* room, const KQVector3& previous, KQVector3& projected, bool slide) {
    static KQPerfLabel label("HumanCollisionLoop_HumanDynamicCollision");
    KQPerfScope scope(label);
    if (!mDoHumanCollisions) return false;
    const ISoldierCollisionGrid* grid = SimulationCollisionGrid::Current();
    if (!grid) return false;

    SetPosition(projected);
    const KQVector3 previousLocation = GetWorldPosition();
    SetRoom(room);
    std::uint32_t cellX = 0;
    std::uint32_t cellY = 0;
    if (!grid->GetCell(projected, cellX, cellY)) {
        KQChannelLine(0, "HumanDynamicCollision. HEY! Guy is outside of world!");
        return false;
    }

    bool result = false;
    for (const auto& around : kAround) {
        // Signed 64-bit sums let cell 0 minus 1 become -1, which the range check drops, instead of
        // wrapping to a huge index.
        const std::int64_t x = static_cast<std::int64_t>(cellX) + around[0];
        const std::int64_t y = static_cast<std::int64_t>(cellY) + around[1];
        if (x < 0 || y < 0 || x >= ISoldierCollisionGrid::kGridWidth || y >= ISoldierCollisionGrid::kGridWidth) {
            continue;
        }
        for (VokSimController* other = grid->GetHead(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
             other; other = grid->GetNextInCell(other)) {
            // The grid holds this soldier as well, and he must not collide with himself.
            if (other == this) continue;
            if (!ControllerCollision(other, projected, previous, slide)) continue;
            result = true;
            KQASSERT(other->IsSimHuman() || other->IsSimVehicle());
            KQASSERT(mNumCollidedControllers >= 0);
            // A full list loses only the id; the hit still counts in the result. Ids are not
            // checked for repeats, so several steps against one controller can list it more than
            // once.
            if (mNumCollidedControllers < kMaxCollidedControllers) {
                mCollidedControllers[mNumCollidedControllers++] = other->GetGameObjectID();
            } else {
                KQChannelLine(0, "SimHuman: ", *this, ": collided with too many controllers, not all are in list");
            }
        }
    }
    SetRoom(room);
    SetPosition(previousLocation);
    return result;
}

// Works from the scene's heights alone, with no test against walls or bodies. A floor that is
// missing or too high puts him back at previous; otherwise he is kept on the ground, falls, or
// lands.
bool SimHuman::HumanCollisionOffMesh(KQVector3& projected, const KQVector3& previous) {
    KQVector3 projectedWithOffset = projected + GetCollisionOffset();
    const KQVector3 previousWithOffset = previous + GetPreviousCollisionOffset();
    const bool prone = mStance == kProneStanceType;
    KQVector3 testLocation = prone ? projected : projectedWithOffset;
    testLocation.z = projectedWithOffset.z + ProbeHeight();

    const SimScene* scene = SimScene::Get();
    float height = 0.0f;
    bool refused = !scene || !scene->FindHeight(testLocation, &height, false);
    // The limit works both ways: a prone soldier is kept from a ledge that drops by more than
    // 0.555 as well as from one that rises by it.
    if (!refused && prone && std::fabs(height - previousWithOffset.z) > kProneHeightChange) refused = true;
    // With the default of 0.61 and a previous height of 10, a floor at 10.5 is climbed and one at
    // 10.7 is refused.
    if (!refused && height >= previousWithOffset.z + StepUpHeight()) refused = true;
    if (refused) {
        projected = previous;
        SetCollisionOffset(GetPreviousCollisionOffset());
        mFallSpeed = 0.0f;
        mCurrentState.SetFalling(false);
        return false;
    }

    if (!mCurrentState.IsFalling()) {
        const float drop = KQClockMgr::GameFrameTime() * mFallSpeed;
        if (height < projectedWithOffset.z - drop) {
            projectedWithOffset.z -= drop;
            projected.z -= drop;
        } else {
            projectedWithOffset.z = height;
            projected.z = height;
            mFallSpeed = 0.0f;
        }
    } else {
        // A falling soldier is lifted to the floor if he has sunk below it, so the gap tested next
        // is never negative.
        if (projectedWithOffset.z < height) projectedWithOffset.z = height;
        if (projected.z < height) projected.z = height;
        // He lands once within 0.425 of the floor. A fall begun at 12 that lands at 10 is 2 high,
        // over 1.75, and so a hard landing; the host alone assesses it.
        if (projectedWithOffset.z - height <= kLandingHeight) {
            mCurrentState.SetFalling(false);
            if (mFallStartHeight - projectedWithOffset.z > kFallHeight) {
                mHardLanding = true;
                if (IsServer()) AssessLandingImpact(projectedWithOffset.z);
            }
        }
    }
    // A soldier on the ground (or just landed) starts a fall or is put on the ground.
    if (mCurrentState.IsFalling()) return false;
    // A gap of 1.5 is closed at once by putting him on the floor, while a gap of 2 starts a fall.
    // No fall starts while the hard landing flag is set or for a soldier marked as placed.
    if (!mHardLanding && projectedWithOffset.z - height > kFallHeight && !mIsPlaced) {
        KQASSERT(!mLastState.IsFalling());
        mCurrentState.SetFalling(true);
        mFallVelocity = mCurrentState.GetVelocity();
        // The fall keeps the horizontal velocity he had and begins without a vertical one.
        mFallVelocity.z = 0.0f;
        mFallStartHeight = mCurrentState.GetLocation().z;
    } else {
        projectedWithOffset.z = height;
        projected.z = height;
        mFallSpeed = 0.0f;
    }
    return false;
}

std::uint32_t SimHuman::GetCollidedControllerID(std::int32_t index) const {
    KQASSERT(index >= 0 && index < mNumCollidedControllers);
    if (index < 0 || index >= mNumCollidedControllers) return 0xFFFFFFFFu;
    return mCollidedControllers[index];
}

// Looks the id up afresh, so an object that has gone since, or one that is no controller, gives
// null; callers must check for it.
VokSimController* SimHuman::GetCollidedController(std::int32_t index) const {
    if (index < 0 || index >= mNumCollidedControllers) return nullptr;
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    KQGameObject* object = objects ? objects->GetGameObject(mCollidedControllers[index]) : nullptr;
    return dynamic_cast<VokSimController*>(object);
}

// The first vehicle in the order of the hits; entries that no longer resolve are passed over.
VokSimController* SimHuman::GetCollidedVehicle() const {
    for (std::int32_t i = 0; i < mNumCollidedControllers; ++i) {
        VokSimController* controller = GetCollidedController(i);
        if (controller && controller->IsSimVehicle()) return controller;
    }
    return nullptr;
}

void SimHuman::AssessLandingImpact(float landingHeight) {
    (void)landingHeight;
    ++mLandingImpactCount;
}
