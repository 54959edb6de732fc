// The scene's ray cast and the ground, camera and placement queries built on it.
#include <cmath>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "platform/physics/PhysPhantom.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/VehicleShape.h"
#include "world/physics/ISimBodyOwner.h"
#include "world/scene/ISimCameraEye.h"
#include "world/scene/ISimDuePose.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// Doubles as the ground ray's length and as the height from which mesh lookups from above set out.
constexpr float kDownRayLength = 10000.0f;
constexpr float kFixupLift = 0.01f;
// The static meshes' triangles are thickened by this shell; a ground ray starts at its top,
// so that a point lying on the ground (a point snapped onto the mesh) finds that ground.
constexpr float kGroundShell = 0.02f;

// The tolerance is on the squared length, so about half as wide on the length: 1.0004 passes,
// 1.001 does not.
bool IsUnit(const KQVector3& v) { return std::fabs(v.LengthSquared() - 1.0f) < 1e-3f; }

}  // namespace

// The result is written only on a hit; a miss or an absent world leaves it as it was. Although
// const, the call counts itself and takes posed dolls off mDuePoses. The line's vector must be of
// unit length, because distance and point are worked out along it.
bool SimScene::CastRay(const KQLine3& line, SimCastRayResult& result, float length, const ISimBodyOwner* ignore,
                       std::uint32_t excludeMask, bool resolveHitLocation) const {
    ++mRayCastCount;
    KQASSERT_TEXT(IsUnit(line.GetVector()), "line.GetVector().IsUnit()");
    const plat::phys::World* world = mPhysics->GetHavokWorld();
    if (!world) return false;
    const KQVector3& origin = line.GetOrigin();
    const KQVector3 end = origin + line.GetVector() * length;
    // The dolls this ray may meet take their pose first; the others wait for a ray of theirs.
    const std::uint32_t leftOut = excludeMask | kAlwaysExcluded;
    for (std::size_t i = 0; i < mDuePoses.size();) {
        // An entry leaves only when PoseForRay returns true. The last entry then takes its place,
        // so i stays put to test that one too; the list's order is not kept.
        if ((mDuePoses[i].filterWord & leftOut) == 0 && mDuePoses[i].pose->PoseForRay(origin, end, leftOut, ignore)) {
            mDuePoses[i] = mDuePoses.back();
            mDuePoses.pop_back();
        } else {
            ++i;
        }
    }
    const float from[3] = {origin.x, origin.y, origin.z};
    const float to[3] = {end.x, end.y, end.z};
    plat::phys::RayHit hit;
    // A ray straight down (the ground's) is answered from the column grid, to the same bit.
    if (!world->CastRayDown(from, to, excludeMask | kAlwaysExcluded, hit, ignore, resolveHitLocation ? 1u : 0u)) {
        return false;
    }
    ResolveHit(hit, result, resolveHitLocation);
    // The fraction is of the whole ray: 0.25 on a ray of 10000 is a distance of 2500.
    result.mDistance = hit.fraction * length;
    result.mNormal = KQVector3(hit.normal[0], hit.normal[1], hit.normal[2]);
    result.mPoint = origin + line.GetVector() * result.mDistance;
    return true;
}

// Tells what was hit; distance, normal and point are left to CastRay. The hit must hold a body or
// a phantom, since without a body the phantom is read untested.
void SimScene::ResolveHit(const plat::phys::RayHit& hit, SimCastRayResult& result, bool resolveHitLocation) const {
    // A body, or a phantom that rays meet (a living soldier's limbs), with the same properties.
    const plat::phys::RigidBody* body = hit.body;
    const plat::phys::Phantom* phantom = hit.phantom;
    // The cast checks nothing: what is set as the owner of a body or phantom has to be an
    // ISimBodyOwner.
    ISimBodyOwner* owner = static_cast<ISimBodyOwner*>(body ? body->GetOwner() : phantom->GetOwner());
    const std::uint32_t number = body ? body->GetNumber() : phantom->GetNumber();
    result.mOwner = owner;
    result.mController = owner ? owner->GetVokSimController() : nullptr;
    result.mFilterInfo = body ? body->GetFilterWord() : phantom->GetFilterWord();
    const plat::phys::Shape* shape = body ? body->GetShape() : phantom->GetShape();
    if (owner) {
        result.mRoom = owner->GetCurrentRoom();
        // These zeros stand wherever the switch breaks out early or has no case for the owner's
        // kind.
        result.mSurfaceProperty = 0;
        result.mHitLocation = 0;
        const std::uint32_t kind = shape ? shape->GetUserValue() : kShape_Other;
        switch (owner->GetBodyOwnerKind()) {
            case ISimBodyOwner::kKind_Human: {
                // A soldier's bodies carry their bone in property 1, whatever the caller asked.
                result.mHitLocation = static_cast<std::int32_t>(owner->PackBoneLocation(number));
                break;
            }
            case ISimBodyOwner::kKind_Destructible:
            case ISimBodyOwner::kKind_RigidBody: {
                // The piece of a dynamic object's shape that the last ray met.
                const auto* pieces = kind == kShape_DynamicObject ? dynamic_cast<const DynamicObjectShape*>(shape) : nullptr;
                // The met piece is kept in the shape, not in the hit, so it has to be read before
                // another ray changes it. A rigid body's location is the bare prop index, a
                // destructible's the packed one.
                if (!resolveHitLocation || !pieces || pieces->GetHitPropShape() < 0) break;
                const std::int32_t piece = pieces->GetPropIndex(pieces->GetHitPropShape());
                std::uint32_t location = static_cast<std::uint32_t>(piece);
                if (owner->GetBodyOwnerKind() == ISimBodyOwner::kKind_Destructible) {
                    location = 0;
                    owner->PackPropIndex(static_cast<std::uint32_t>(piece), location);
                }
                result.mHitLocation = static_cast<std::int32_t>(location);
                break;
            }
            case ISimBodyOwner::kKind_Vehicle: {
                if (!resolveHitLocation) break;
                std::uint32_t part = number;
                if (owner->IsGroundVehicle()) {
                    // A hit tank or engine replaces the body's number: tank 1 gives part 27,
                    // engine 2 gives part 19. The tank is asked first, and the one used is cleared
                    // so that a later hit does not report it again.
                    if (owner->GetHitGasTank() >= 0) {
                        part = 26u + static_cast<std::uint32_t>(owner->GetHitGasTank());
                        owner->ClearHitGasTank();
                    } else if (owner->GetHitEngine() >= 0) {
                        part = 17u + static_cast<std::uint32_t>(owner->GetHitEngine());
                        owner->ClearHitEngine();
                    }
                }
                const auto* hull = kind == kShape_Vehicle ? dynamic_cast<const VehicleShape*>(shape) : nullptr;
                // -1 means that no piece was found, and the location then stays 0. The hull's
                // detail shape is preferred; wheel and tread shapes have fixed piece numbers.
                std::int32_t piece = -1;
                if (hull && hull->GetHitDetailShape() >= 0) {
                    piece = hull->GetDetailPropIndex(hull->GetHitDetailShape());
                } else if (kind == kShape_WheelSphere) {
                    piece = 0;
                } else if (kind == kShape_Tread) {
                    piece = 94;
                }
                if (piece < 0) break;
                std::uint32_t location = 0;
                owner->PackModelIndex(part, location);
                owner->PackPropIndex(static_cast<std::uint32_t>(piece), location);
                result.mHitLocation = static_cast<std::int32_t>(location);
                break;
            }
            default:
                break;
        }
        return;
    }
    // The static world: the group's packed surface word lies right after its last triangle.
    const auto* mesh = dynamic_cast<const plat::phys::MeshShape*>(shape);
    KQASSERT_TEXT(shape, "shape");
    KQASSERT_TEXT(mesh || (shape && shape->GetUserValue() == kTrainCarShape),
                  "shape->getType()==HK_SHAPE_MOPP || shape->getUserData() == kTrainCarShape");
    const void* indices = nullptr;
    std::int32_t stride = 0;
    bool narrow = true;
    // An ownerless shape without a mesh or sub-part ends here, with mSurfaceProperty, mHitLocation
    // and mRoom still as the caller passed them in.
    if (!mesh || hit.subPart < 0 || !mesh->GetSubPartIndices(hit.subPart, &indices, &stride, &narrow)) return;
    const std::int32_t triangles = mesh->GetNumTriangles(hit.subPart);
    KQASSERT_TEXT(stride == (narrow ? 6 : 12), narrow ? "subpart.m_indexStriding == sizeof( UInt16 ) * 3"
                                                      : "subpart.m_indexStriding == sizeof( UInt32 ) * 3");
    std::uint16_t word = 0;
    // Count times stride is the offset just past the indices: 10 narrow triangles of 6 bytes put
    // the word at bytes 60 and 61. Copying bytes makes no demand on the address's alignment.
    std::memcpy(&word, static_cast<const unsigned char*>(indices) + static_cast<std::size_t>(triangles) * stride, 2);
    std::uint32_t surface = 0;
    UnpackSurfaceInfo(word, &surface, nullptr);
    result.mSurfaceProperty = static_cast<std::int32_t>(surface);
    result.mRoom = GetRoom(0);
}

// Each output may be null, and none is written when no ground is found. From z = 5 the ray runs
// from 5.02 down to -9994.98, so the height found can lie slightly above the point.
bool SimScene::FindRoomAt(const KQVector3& point, KQSimRoom** room, float* height, int* surfaceProperty,
                          KQVector3* normal, bool includeExtraGround) const {
    SimCastRayResult result;
    const KQLine3 down(point + KQVector3(0.0f, 0.0f, kGroundShell), KQVector3(0.0f, 0.0f, -1.0f));
    if (!CastRay(down, result, kDownRayLength, nullptr, includeExtraGround ? kGroundMaskExtra : kGroundMask, false)) {
        return false;
    }
    if (room) *room = result.mRoom;
    if (height) *height = result.mPoint.z;
    if (surfaceProperty) *surfaceProperty = result.mSurfaceProperty;
    if (normal) *normal = result.mNormal;
    return true;
}

// The first room stands in when there is no ground or the thing hit has no room; with an empty
// room list the answer is null.
KQSimRoom* SimScene::FindRoomAt(const KQVector3& point) const {
    KQSimRoom* room = nullptr;
    if (FindRoomAt(point, &room, nullptr, nullptr, nullptr, false) && room) return room;
    return mRooms.Size() > 0 ? mRooms[0] : nullptr;
}

bool SimScene::IsUnderRoof(const KQVector3& point, float reach) const {
    SimCastRayResult result;
    return reach > 0.0f && CastRay(KQLine3(point, KQVector3(0.0f, 0.0f, 1.0f)), result, reach, nullptr, kGroundMask, false);
}

bool SimScene::FindHeight(const KQVector3& point, float* height, bool includeExtraGround) const {
    return FindRoomAt(point, nullptr, height, nullptr, nullptr, includeExtraGround);
}

bool SimScene::FindRoomAtShort(const KQVector3& point, KQVector3* normal, bool includeExtraGround) const {
    return FindRoomAt(point, nullptr, nullptr, nullptr, normal, includeExtraGround);
}

// True means that something stands between eye and target. The ray starts 1 unit from the eye and
// stops 0.25 short of the target: at a distance of 10 it covers 1 to 9.75. Without a camera eye,
// or nearer than 1.25, the answer is false.
bool SimScene::TestCameraPosition(const KQVector3& target, const ISimBodyOwner* ignore) const {
    if (!mCameraEye) return false;
    const KQVector3 eye = mCameraEye->GetEyePosition();
    const KQVector3 d = target - eye;
    float length = std::sqrt(d.LengthSquared());
    if (length <= 0.0f) return false;
    const KQVector3 u = d * (1.0f / length);
    length -= 1.25f;
    if (length < 0.0f) return false;
    SimCastRayResult result;
    return CastRay(KQLine3(eye + u, u), result, length, ignore, kCameraMask, true);
}

// The lookup reports how far pos lies above the mesh: 9988 below the start at 10000 gives z = 12.
// On failure pos.z is left at 10000, so the caller has to set it again.
bool SimScene::SnapToNavigationMesh(KQVector3& pos) const {
    pos.z = kDownRayLength;
    float above = 0.0f;
    if (mNavigationMesh->GetMeshIndex(pos, &above) == kInvalidArrayIndex16) return false;
    pos.z -= above;
    return true;
}

// pos gets a height on both outcomes; true means that mesh and ground were both found. The mesh is
// asked first because the ground ray starts from the height it sets.
bool SimScene::PlaceOnGround(KQVector3& pos, float heightOffset, float floorHeight) const {
    float h = 0.0f;
    if (SnapToNavigationMesh(pos) && FindHeight(pos, &h, true)) {
        pos.z = h + heightOffset;
        return true;
    }
    // This ray reaches from about 5000 down to about -5000; with no ground in it, floorHeight is
    // used.
    pos.z = 5000.0f;
    pos.z = FindHeight(pos, &h, true) ? h : floorHeight;
    pos.z += heightOffset;
    return false;
}

// Puts pos on the mesh, or on the ground below if asked, and tests it with a human's radius. A
// collision sends the loop round once more, as the height must be looked up for wherever pos then
// is; a second one is a failure. pos may have changed even when the answer is false.
bool SimScene::FixupLocation(KQVector3& pos, bool castToGround) {
    if (mNavigationMesh->GetNumPolygons() == 0) return PlaceOnGround(pos, kFixupLift, 0.0f);
    for (int attempt = 0; attempt < 2; ++attempt) {
        float above = 0.0f;
        if (mNavigationMesh->GetMeshIndex(pos, &above) == kInvalidArrayIndex16) return false;
        pos.z -= above;
        if (castToGround) {
            float h = 0.0f;
            // Extra ground is left out here, whereas PlaceOnGround counts it.
            if (!FindHeight(pos, &h, false)) return false;
            pos.z = h + kFixupLift;
        }
        const KQVector3 from = pos;
        if (!mNavigationMesh->StaticCollision2D(from, pos, NavigationMesh::kHumanRadius, false, 2, true, true, true,
                                                false)) {
            return true;
        }
    }
    return false;
}

bool SimScene::FixupLocationFromAbove(KQVector3& pos, bool castToGround) {
    pos.z = kDownRayLength;
    return FixupLocation(pos, castToGround);
}

bool SimScene::FixupLocationInRegion(KQVector3& pos, std::uint8_t region) {
    // 255 stands for no particular region: the mesh is then searched from above.
    if (region == 255) return FixupLocationFromAbove(pos, false);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Snapped anew on the second round, as in FixupLocation, but to the region's height and
        // with no ground ray.
        if (!mNavigationMesh->SnapToRegionHeight(pos, region)) return false;
        const KQVector3 from = pos;
        if (!mNavigationMesh->StaticCollision2D(from, pos, NavigationMesh::kHumanRadius, false, 2, true, true, true,
                                                false)) {
            return true;
        }
    }
    return false;
}
