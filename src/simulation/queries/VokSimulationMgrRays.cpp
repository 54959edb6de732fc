// The simulation manager's room lookups and ray queries: rooms at a point and by reference,
// the sun-block test, the line of fire and the line of sight of an object, rays between two
// points, the ground height and surface, the world's box, the camera occlusion, the camera
// modes and aim of the views and the tracers of fired shots.
#include <cmath>
#include <cstdlib>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQMathhelp.h"
#include "core/streams/KQStreamIO.h"
#include "frame/messages/VokStreamReader.h"
#include "hud/IVokDisplayMgr.h"
#include "render/KQColor.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/console/SimConsoleFlags.h"
#include "simulation/queries/ISimTracers.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// Reach of the open-ended rays. PickReticuleTarget also places its hit point this far ahead when
// nothing is struck.
constexpr float kRayLength = 10000.0f;
// Used for the sun test and also for the downward ray of FindHeightAt, so a change here affects
// both.
constexpr std::uint32_t kSunBlockMask = 0x25F80;
constexpr std::uint32_t kLineOfFireMask = 0x84;
// The sun-block mask with the bits 0x0D added.
constexpr std::uint32_t kLineOfSightMask = 0x25F8D;
constexpr std::uint32_t kTracerMask = 1;
constexpr std::uint32_t kCameraOcclusionMask = 4;
constexpr std::uint32_t kPlainMask = 0;
// How far ahead TestLineOfFire puts its hit point when it reports no hit, though the ray itself
// runs to kRayLength.
constexpr float kMissAhead = 500.0f;
// Shots that strike this close to the muzzle, or closer, get no tracer.
constexpr float kTracerMinimum = 1.0f;
constexpr float kTracerMissLength = 100.0f;
constexpr float kTracerParameter = 150.0f;
constexpr float kAimLineMissLength = 100.0f;
// Stands for "no room" in GetRoomIDAt and in the room id that CastRayToObject hands back.
constexpr std::uint16_t kNoRoom = 0xFFFF;
// As the ignored id of CastRayToObject it means that no object is left out of the cast.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// The longest room name a reference may carry.
constexpr std::uint32_t kMaxRoomNameLength = 255;

const KQColor kTracerColour(1.0f, 1.0f, 1.0f, 1.0f);
// Components on a scale of 255, about 0.88, 0.90 and 0.53.
const KQColor kSoldierTracerColour(225.0f / 255.0f, 229.0f / 255.0f, 135.0f / 255.0f, 1.0f);
constexpr float kTracerWidth = 1.0f;
constexpr float kSoldierTracerWidth = 0.5f;

// Null while there is no scene, so each user below tests it before casting or searching.
const SimScene* Scene() { return SimScene::Get(); }

// The room whose floor holds the point; null when none does.
KQSimRoom* RoomAt(const KQVector3& point) {
    const SimScene* scene = Scene();
    KQSimRoom* room = nullptr;
    // The null arguments are answers of the search that are not wanted here; GetSurfaceAt asks for
    // one of them.
    if (!scene || !scene->FindRoomAt(point, &room, nullptr, nullptr, nullptr, false)) return nullptr;
    return room;
}

// Where an object looks from: a soldier's muzzle of the item in hand, another's view point.
KQVector3 Origin(const VokSimController& object) {
    if (const ISimHuman* human = object.GetSimHumanInterfaceConst())
        return human->GetMuzzlePosition(static_cast<std::int32_t>(human->GetSelectedSlot()));
    return object.GetViewPosition();
}

// A vector too short to have a direction becomes the x axis, so the rays get a unit direction and
// no division by zero occurs. (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
KQVector3 Unit(const KQVector3& v) {
    const float length = v.Length();
    return length > 1e-6f ? v / length : KQVector3(1.0f, 0.0f, 0.0f);
}

}  // namespace

// --- Rooms

const KQString* VokSimulationMgr::GetRoomName(std::int32_t index) const {
    const SimScene* scene = Scene();
    const KQSimRoom* room = scene && index >= 0 && index < scene->GetRoomCount() ? scene->GetRoom(index) : nullptr;
    // Points at the room's own name and is no copy, so it must not be kept beyond the room.
    return room ? &room->GetName() : nullptr;
}

const KQString* VokSimulationMgr::GetRoomNameAt(const KQVector3& point) const {
    const KQSimRoom* room = RoomAt(point);
    return room ? &room->GetName() : nullptr;
}

std::uint16_t VokSimulationMgr::GetRoomIDAt(const KQVector3& point) const {
    const KQSimRoom* room = RoomAt(point);
    return room ? room->GetID() : kNoRoom;
}

std::int32_t VokSimulationMgr::GetRoomNumberAt(const KQVector3& point) const {
    const KQString* name = GetRoomNameAt(point);
    // Reads the digits a name begins with: "12b" gives 12. A name that begins with no number gives
    // 0, the same answer as for a point in no room.
    return name ? std::atoi(name->CStr()) : 0;
}

KQSimRoom* VokSimulationMgr::ReadRoomReference(std::istream& in) {
    VokStreamReader r(in, "VokSimulationMgr::ReadRoomReference");
    // The name is taken from the stream before the room is looked up, so after an unknown room the
    // stream stands at the next item and reading can go on.
    const KQString name = r.Text(kMaxRoomNameLength);
    // Both a failed read and an unknown name answer null; only the unknown name is logged here.
    if (!r.Ok()) return nullptr;
    const SimScene* scene = Scene();
    KQSimRoom* simRoom = scene ? scene->FindRoomByName(name) : nullptr;
    // A name this map lacks is passed over: the reference names no room.
    if (!simRoom) KQChannelLine(0, "VokSimulationMgr::ReadRoomReference - no room \"", name.CStr(), "\", skipped");
    return simRoom;
}

void VokSimulationMgr::WriteRoomReference(std::ostream& out, const KQSimRoom* room) {
    // Without a room a default string is written in place of the name, so a reference occupies one
    // string in the stream either way.
    KQString::WriteBinary(out, room ? room->GetName() : KQString());
}

// --- Rays

float VokSimulationMgr::GetSunBlockage(const KQVector3& point, const KQVector3& direction) const {
    const SimScene* scene = Scene();
    // With the flag off or no scene the sun counts as unblocked.
    if (!gUseSunBlock || !scene) return 0.0f;
    SimCastRayResult hit;
    // The answer is all or nothing: 1 when anything in the mask is struck, 0 otherwise, with no
    // values between.
    return scene->CastRay(KQLine3(point, Unit(direction)), hit, kRayLength, nullptr, kSunBlockMask, false) ? 1.0f : 0.0f;
}

IVokSimController* VokSimulationMgr::TestLineOfFire(const VokSimController* sc, bool& sameTeam, float& distance,
                                                    KQVector3& hitPoint, LineOfFireHit& details) const {
    KQASSERT(sc);
    // The outputs get their "nothing hit" values first, since most returns below leave some of
    // them untouched.
    sameTeam = false;
    distance = -1.0f;
    details = LineOfFireHit();
    if (!sc) return nullptr;
    const KQVector3 origin = Origin(*sc);
    const KQVector3 facing = Unit(sc->GetFacingDirection());
    // Set before the cast, so that a miss still gives the caller a point to aim or draw at.
    hitPoint = origin + facing * kMissAhead;
    const SimScene* scene = Scene();
    SimCastRayResult hit;
    if (!scene || !scene->CastRay(KQLine3(origin, facing), hit, kRayLength, sc, kLineOfFireMask, true)) return nullptr;
    // Comes before the outputs are filled, so a disabled object reads as a miss: distance stays -1
    // and the point stays 500 ahead.
    if (hit.mController && hit.mController->IsDisabled()) return nullptr;
    distance = hit.mDistance;
    hitPoint = hit.mPoint;
    details.mSurfaceProperty = hit.mSurfaceProperty;
    details.mHitLocation = hit.mHitLocation;
    details.mFilterInfo = hit.mFilterInfo;
    // A null answer does not mean that nothing was struck. With a spotting distance of 100, a
    // soldier at 120 leaves distance at 120 and the details filled, but he is not named and
    // sameTeam stays false.
    if (!hit.mController || distance > GetSpottingDistance()) return nullptr;
    sameTeam = hit.mController->GetTeam() == sc->GetTeam();
    return hit.mController;
}

bool VokSimulationMgr::TestLineOfSight(const VokSimController* sc, KQVector3& point, float& distance) const {
    KQASSERT(sc);
    const SimScene* scene = Scene();
    if (!sc || !scene) return false;
    SimCastRayResult hit;
    // Unlike the line of fire this is not limited by the spotting distance. point and distance are
    // left as they were when nothing is struck.
    if (!scene->CastRay(KQLine3(Origin(*sc), Unit(sc->GetFacingDirection())), hit, kRayLength, sc, kLineOfSightMask,
                        false))
        return false;
    point = hit.mPoint;
    distance = hit.mDistance;
    return true;
}

bool VokSimulationMgr::CastRayToObject(const KQSimRoom* room, std::uint32_t ignoreID, const KQVector3& from,
                                       const KQVector3& to, KQVector3& point, KQVector3& normal, float& distance,
                                       std::uint16_t& roomID) const {
    // Starts as the caller's room and is replaced only if the hit carries a room, so it is set
    // even when the method answers false. The other outputs are written on a hit only.
    roomID = room ? room->GetID() : kNoRoom;
    const KQVector3 span = to - from;
    const float length = span.Length();
    const SimScene* scene = Scene();
    // Equal end points (a vehicle at the soldier's own place) have no direction to cast in.
    if (length <= 1e-6f || !scene) return false;
    const VokSimController* ignore = ignoreID != kNone ? sim_lookup::GetVokSimController(ignoreID) : nullptr;
    SimCastRayResult hit;
    // The ray ends at the far point: from (0, 0, 0) to (0, 0, 8) it runs along z for 8, and a wall
    // at 9 is not struck.
    if (!scene->CastRay(KQLine3(from, span / length), hit, length, ignore, kPlainMask, false)) return false;
    point = hit.mPoint;
    normal = hit.mNormal;
    distance = hit.mDistance;
    if (hit.mRoom) roomID = hit.mRoom->GetID();
    return true;
}

bool VokSimulationMgr::CastRayBetween(const KQVector3& from, const KQVector3& to, KQVector3& point, KQVector3& normal,
                                      float& distance) {
    const VokSimulationMgr* sim = Get();
    std::uint16_t room = kNoRoom;
    // The room of the hit is dropped. Without a simulation manager the answer is false, as for a
    // free line.
    return sim && sim->CastRayToObject(nullptr, kNone, from, to, point, normal, distance, room);
}

bool VokSimulationMgr::FindHeightAt(const KQVector3& point, float& height) const {
    const SimScene* scene = Scene();
    if (!scene) return false;
    SimCastRayResult hit;
    // Looks straight down from the point, so ground above it is not found.
    if (!scene->CastRay(KQLine3(point, KQVector3(0.0f, 0.0f, -1.0f)), hit, kRayLength, nullptr, kSunBlockMask, false))
        return false;
    // Ground outside every room does not count, and height is then left unwritten.
    if (!RoomAt(hit.mPoint)) return false;
    height = hit.mPoint.z;
    return true;
}

KQBoundbox VokSimulationMgr::GetWorldBounds() const {
    const SimScene* scene = Scene();
    return scene ? scene->GetBounds() : KQBoundbox();
}

bool VokSimulationMgr::GetSurfaceAt(const KQVector3& point, std::int32_t& surfaceValue) const {
    const SimScene* scene = Scene();
    KQSimRoom* room = nullptr;
    int surface = 0;
    if (!scene || !scene->FindRoomAt(point, &room, nullptr, &surface, nullptr, false)) return false;
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    // A surface number below zero has to be stopped before the cast, where -1 would become
    // 4294967295. Such a surface, or a missing display manager, gives 0 while the method still
    // answers true, because a room was found.
    surfaceValue = display && surface >= 0 ? display->GetSurfacePropertyValue(static_cast<std::uint32_t>(surface)) : 0;
    return true;
}

float VokSimulationMgr::TestCameraOcclusion(const KQVector3& point) {
    const VokSimulationMgr* sim = Get();
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    // The camera is that of the display manager's current player, so the result depends on which
    // view is current at the time of the call.
    const SimCamera* camera = sim && display ? sim->GetSimCamera(display->GetCurrentPlayerNdx()) : nullptr;
    const SimScene* scene = Scene();
    if (!camera || !scene) return 0.0f;
    const KQVector3 span = point - camera->GetPosition();
    const float length = span.Length();
    if (length <= 1e-6f) return 0.0f;
    // In first person the camera sits in its soldier's head: his body is no occluder.
    const IVokSimController* target = camera->GetCameraMode() == 0 ? camera->GetTarget() : nullptr;
    const VokSimController* ignore = target ? target->GetVokSimControllerConst() : nullptr;
    SimCastRayResult hit;
    // The ray is cut off at the point, so what lies beyond it does not occlude.
    return scene->CastRay(KQLine3(camera->GetPosition(), span / length), hit, length, ignore, kCameraOcclusionMask,
                          false)
               ? 1.0f
               : 0.0f;
}

// --- Views

bool VokSimulationMgr::PickReticuleTarget(const VokSimController& soldier, VokReticuleTarget& target) const {
    KQVector3 look = soldier.GetLookDirection();
    // The only case answered with false. The negated comparison also catches a NaN, and it must
    // come before Normalize, which needs a usable length.
    if (!(look.LengthSquared() > 1e-12f)) return false;
    look.Normalize();
    const KQVector3 eye = soldier.GetViewPosition();
    // Resets what an earlier call left in the target, since a miss fills in the hit point alone.
    target = VokReticuleTarget();
    target.mHitPoint = eye + look * kRayLength;
    const SimScene* scene = Scene();
    SimCastRayResult hit;
    // Striking nothing is still a valid aim: true, with the point kRayLength ahead and no object.
    if (!scene || !scene->CastRay(KQLine3(eye, look), hit, kRayLength, &soldier, kPlainMask, false)) return true;
    target.mRange = hit.mDistance;
    target.mHitPoint = hit.mPoint;
    target.mSurface = hit.mSurfaceProperty;
    target.mHitPart = hit.mHitLocation;
    // The static world's bodies are filed by their shape group, whose bits are the kinds of
    // collision their surfaces stop; an object's body is solid to every kind.
    if (!hit.mOwner) target.mHitFlags = hit.mFilterInfo & VokReticuleTarget::kHitKindMask;
    float reach = kIdentificationDistance;
    // A soldier's sight zoomed in identifies as much farther as it magnifies.
    if (const ISimHuman* human = soldier.GetSimHumanInterfaceConst()) {
        // A field of view whose half angle has no positive tangent gives no usable magnification;
        // the reach then stays as it is. With a zoom factor of 4 the soldier identifies objects
        // four times as far away.
        if (std::tan(human->GetCurrentFieldOfView() * 0.5f) > 0.0f)
            reach *= ComputeZoomFactor(human->GetCurrentFieldOfView(), SimCamera::DefaultFieldOfView());
    }
    const VokSimController* object = hit.mController;
    // Beyond the reach the range, point and surface stay filled in, but the object's id and side
    // are withheld.
    if (object && hit.mDistance <= reach) {
        target.mObjectID = object->GetGameObjectID();
        target.mFriendly = object->GetTeam() == soldier.GetTeam();
    }
    return true;
}

KQVector3 VokSimulationMgr::GetCameraTargetPoint(std::uint32_t view) const {
    const SimCamera* camera = GetSimCamera(view);
    KQASSERT_TEXT(view < kMaxSplitScreenViews && camera, "ndx < kMaxSplitScreenViews && mSimCamera[ndx]");
    return camera ? camera->GetAimPoint() : KQVector3(0.0f, 0.0f, 0.0f);
}

std::uint8_t VokSimulationMgr::GetCameraFlag(std::uint32_t view) const {
    const SimCamera* camera = GetSimCamera(view);
    // Without a camera the flag is 0, the same as for a camera without an aim target.
    return camera && camera->HasAimTarget() ? 1 : 0;
}

std::int32_t VokSimulationMgr::ViewCameraMode(std::uint32_t view, bool requested) const {
    KQASSERT_TEXT(view < kMaxSplitScreenViews, "splitScreenNdx<kMaxSplitScreenViews");
    const SimCamera* camera = GetSimCamera(view);
    // -1 marks a view without a camera.
    if (!camera) return -1;
    // The requested mode is kept apart from the current one, so the two answers can differ for the
    // same view.
    return requested ? camera->GetRequestedCameraMode() : camera->GetCameraMode();
}

float VokSimulationMgr::GetCameraFieldOfView(std::uint32_t view) const {
    KQASSERT_TEXT(view < kMaxSplitScreenViews, "splitScreenNdx<kMaxSplitScreenViews");
    const SimCamera* camera = GetSimCamera(view);
    return camera ? camera->GetFieldOfView() : 0.0f;
}

// --- Tracers

void VokSimulationMgr::ShowTracer(const KQVector3& muzzle, const KQVector3& direction, const VokSimController* shooter) {
    const KQVector3 along = Unit(direction);
    // Only the cast begins at start; the line drawn begins at the muzzle. With the eye 0.6 from
    // the muzzle, the ray starts 0.6 ahead of it.
    KQVector3 start = muzzle;
    // A vehicle has no soldier part to ask for (asking it asserts).
    const ISimHuman* human = shooter && shooter->IsSimHuman() ? shooter->GetSimHumanInterfaceConst() : nullptr;
    // A soldier's shot is cast from as far ahead of the muzzle as its eye is behind it.
    if (human) start = muzzle + along * (shooter->GetViewPosition() - muzzle).Length();
    // The length drawn on a miss. A hit may lie farther off: one at 3000 draws the line to 3000,
    // while a miss draws just 100.
    KQVector3 end = muzzle + along * kTracerMissLength;
    const SimScene* scene = Scene();
    SimCastRayResult hit;
    if (scene && scene->CastRay(KQLine3(start, along), hit, kRayLength, shooter, kTracerMask, false)) {
        // Measured from the muzzle, where the line begins, and not from the shifted start of the
        // ray.
        if ((hit.mPoint - muzzle).Length() <= kTracerMinimum) return;
        end = hit.mPoint;
    }
    if (ISimTracers* tracers = ISimTracers::Get())
        tracers->AddTracer(muzzle, end, human ? kSoldierTracerColour : kTracerColour,
                           human ? kSoldierTracerWidth : kTracerWidth, kTracerParameter);
}

void VokSimulationMgr::ShowAimLine(const KQVector3& point, const KQVector3& direction,
                                   const VokSimController* vehicle) {
    const KQVector3 along = Unit(direction);
    // Works as ShowTracer does, but the ray starts at the given point itself, there is no shortest
    // length, and the plain colour and width are used throughout.
    KQVector3 end = point + along * kAimLineMissLength;
    const SimScene* scene = Scene();
    SimCastRayResult hit;
    // The vehicle is handed to the cast as the object to ignore, so that its own body does not end
    // the line.
    if (scene && scene->CastRay(KQLine3(point, along), hit, kRayLength, vehicle, kTracerMask, false)) end = hit.mPoint;
    if (ISimTracers* tracers = ISimTracers::Get())
        tracers->AddTracer(point, end, kTracerColour, kTracerWidth, kTracerParameter);
}
