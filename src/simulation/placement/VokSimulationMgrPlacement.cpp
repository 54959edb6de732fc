// The simulation manager's placement rules: the mission's placed content put onto the
// floors when the map loads, start and respawn points drawn from zones and the navigation
// mesh, respawn cameras, and the demolition and laze points.
#include <cmath>
#include <limits>

#include "core/debug/KQDebugger.h"
#include "core/math/KQRandomStreams.h"
#include "data/map/SoundFileReader.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/IVokScriptMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "data/gametype/GameTypeFile.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr int kZoneTries = 10;
constexpr int kExtractionTries = 20;
constexpr std::int32_t kWaypoint_Demolition = 2;
constexpr std::int32_t kWaypoint_Laze = 4;

// Draws a facing in radians over a full turn from the stream it is handed, so the caller decides
// which stream the draw advances.
float RandomFacing(KQRandom& random) { return random.FloatRange(0.0f, kTwoPi); }

// A zone's placement draws come from its own stream, of its name in the mission.
KQRandom& ZoneRandom(const SetupFileZoneEntry& zone) { return KQRandomStreams::ForOwner("placement", zone.mName.CStr()); }

// The mission's setup data, or null when no mission is loaded.
SetupFileData* MissionSetup() {
    // A missing data manager gives null just as a missing mission does, so callers need a single
    // null test.
    IVokDataMgr* data = IVokDataMgr::Get();
    MissionFile* mission = data ? data->GetMission() : nullptr;
    return mission ? &mission->GetSetupFileData() : nullptr;
}

// A point of a circle zone: a random direction and distance within the radius of the centre.
KQVector3 PointInCircle(const SetupFileZoneEntry& zone) {
    // Angle and distance come from the same stream in this order; swapping the two draws would
    // change the points a given stream produces.
    KQRandom& random = ZoneRandom(zone);
    const float angle = RandomFacing(random);
    // The distance is drawn directly between 0 and the radius, without weighting by area. The zone
    // stores its radius squared, hence the root.
    const float distance = random.FloatRange(0.0f, std::sqrt(zone.GetRadiusSquared()));
    return KQVector3(zone.mCorner0.x + std::cos(angle) * distance, zone.mCorner0.y + std::sin(angle) * distance,
                     zone.mCorner0.z);
}

KQVector3 PointInBox(const SetupFileZoneEntry& zone, float height) {
    KQRandom& random = ZoneRandom(zone);
    // x is drawn in its own statement because C++ does not fix the order in which arguments are
    // evaluated; two draws inside the constructor call could swap x and y between compilers.
    const float x = random.FloatRange(zone.mCorner0.x, zone.mCorner1.x);
    return KQVector3(x, random.FloatRange(zone.mCorner0.y, zone.mCorner1.y), height);
}

// The polygon flag outranks the type: a zone with mPolygon set is no circle even if its type is
// ztRadius. What is neither polygon nor circle is handled as a box by the callers.
bool IsCircle(const SetupFileZoneEntry& zone) { return !zone.mPolygon && zone.mType == ztRadius; }

// Returns the first point in list order that lies within the radius, which need not be the closest
// one. With points at distances 4 and 1 and a radius of 5, the one at 4 wins if it was added
// first. out and index are written on success only.
bool NearestWithin(const KQArray<KQVector3>& points, const KQVector3& position, float radius, KQVector3& out,
                   std::uint32_t* index = nullptr) {
    for (std::uint32_t i = 0; i < points.Size(); ++i) {
        // Squared lengths are compared to avoid a root, and the test is strict: with radius 5, a
        // point exactly 5 away gives 25 < 25 and is passed over. A radius of 0 therefore finds
        // nothing.
        if ((points[i] - position).LengthSquared() < radius * radius) {
            out = points[i];
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

// The distance along the ray (unit direction) at which it enters the box; false when it
// misses. A ray starting inside enters at 0.
bool RayEntersBox(const KQVector3& origin, const KQVector3& direction, const KQVector3& min, const KQVector3& max,
                  float& t) {
    // near and far hold the stretch of the ray that is inside the slabs of all axes handled so
    // far. Starting near at 0 rules out boxes behind the origin, since their exit distance is
    // negative and falls below it.
    float near = 0.0f;
    float far = std::numeric_limits<float>::max();
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces cannot cross them, so it misses unless its origin
        // already lies between them. Handling it here also keeps the divisions below away from a
        // zero divisor.
        if (std::fabs(d[axis]) < 1e-9f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        // A negative direction meets the high face first. From 10 going -1 towards a slab of 4 to
        // 6, t0 is 6 and t1 is 4; the swap restores entry before exit.
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        // The ray has left one slab before entering another, so no part of it is inside the box.
        // For example, entering x at 8 after leaving y at 5 is a miss.
        if (near > far) return false;
    }
    t = near;
    return true;
}

// Finds a listed point that the line from eye to target passes through, by giving each point an
// upright box and testing the ray against it. The first hit in list order wins, not the one
// nearest the eye, and out receives the listed point itself, not the place where the ray enters
// the box.
bool PointAlong(const ISimPlacementWorld& world, const KQArray<KQVector3>& points, const KQVector3& eye,
                const KQVector3& target, float halfSize, KQVector3& out) {
    KQVector3 direction = target - eye;
    const float reach2 = direction.LengthSquared();
    // With eye and target in the same place there is no direction, and the normalisation below
    // would divide by zero.
    if (reach2 <= 0.0f) return false;
    direction = direction * (1.0f / std::sqrt(reach2));
    for (const KQVector3& point : points) {
        float floor = 0.0f;
        // The box is built on the floor under the point rather than on the point's own height, so
        // a point with no floor beneath it cannot be hit.
        if (!world.FindHeight(point, floor)) continue;
        // Skips points behind or level with the eye. Without this an eye standing inside a box
        // would hit it at distance 0 while looking away: looking along +x from x = 10, a point at
        // x = 9 gives -1 and is dropped.
        if ((point - eye).Dot(direction) <= 0.0f) continue;
        const KQVector3 min(point.x - halfSize, point.y - halfSize, floor - 5.0f);
        const KQVector3 max(point.x + halfSize, point.y + halfSize, floor + 10.0f);
        float t = 0.0f;
        // The direction has unit length, so t is a distance and can be compared with the
        // eye-to-target length. A box that begins beyond the target is no hit: with a reach of 20,
        // an entry at 25 gives 625 > 400.
        if (RayEntersBox(eye, direction, min, max, t) && t * t <= reach2) {
            out = point;
            return true;
        }
    }
    return false;
}

}  // namespace

// Rewrites the positions in the loaded setup in place and rebuilds the demolition and laze lists
// from its waypoints. mPlacementWorld must be set before this runs, as it is dereferenced without
// a test. A failed fixup is logged and the pass carries on, so one bad entry does not stop the
// rest from being placed.
void VokSimulationMgr::AdjustHeightsOverFloors(SetupFileData& setup) {
    ISimPlacementWorld& world = *mPlacementWorld;
    for (std::uint32_t i = 0; i < setup.GetNumActors(); ++i) {
        SetupFileActorEntry& actor = setup.GetActor(i);
        // An actor without a valid position is neither moved nor reported; the flag is tested
        // first so that the fixup is not run on it.
        if (actor.mPositionValid && !world.FixupLocation(actor.mPosition, true))
            KQChannelLine(0, "Could not find NavMesh for Actor ", actor.mName.CStr());
    }
    for (std::uint32_t i = 0; i < setup.GetNumVehicles(); ++i) {
        SetupFileVehicleEntry& vehicle = setup.GetVehicle(i);
        if (!world.FixupLocation(vehicle.mPosition, true))
            KQChannelLine(0, "AdjustHeightsOverFloors failed for Vehicle ", vehicle.mName.CStr());
    }
    for (std::uint32_t i = 0; i < setup.GetNumObjects(); ++i) {
        SetupFileObjectEntry& object = setup.GetObject(i);
        if (!world.FixupLocation(object.mPosition, true))
            KQChannelLine(0, "AdjustHeightsOverFloors failed for Object ", object.mName.CStr());
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    // Sounds come from the data manager's sound file, which has a setup of its own, and not from
    // the setup passed in. Without that file this step is skipped.
    if (SoundFileReader* sounds = data ? data->GetSoundFile() : nullptr) {
        SetupFileData& soundSetup = sounds->GetSetupData();
        for (std::uint32_t i = 0; i < soundSetup.GetNumSounds(); ++i) {
            SetupFileSoundEntry& sound = soundSetup.GetSound(i);
            // Sounds that are not grounded keep their authored height. Grounded ones have every
            // point put mHeight above the ground.
            if (!sound.mGrounded) continue;
            for (SetupFileSoundPoint& point : sound.mPoints) world.PlaceOnGround(point.mPosition, sound.mHeight);
        }
    }
    for (std::uint32_t i = 0; i < setup.GetNumEffects(); ++i) {
        SetupFileEffectEntry& effect = setup.GetEffect(i);
        if (effect.mGrounded) world.PlaceOnGround(effect.mPosition, effect.mHeight);
    }
    for (std::uint32_t i = 0; i < setup.GetNumStations(); ++i) {
        SetupFileStationEntry& station = setup.GetStation(i);
        if (!world.FixupLocation(station.mCorner0, false))
            KQChannelLine(0, "AdjustHeightsOverFloors failed for Station VeskId=", station.mVeskId);
    }
    for (std::uint32_t i = 0; i < setup.GetNumSupplyPoints(); ++i) {
        SetupFileSupplyPointEntry& supply = setup.GetSupplyPoint(i);
        if (!world.FixupLocation(supply.mPosition, true))
            KQChannelLine(0, "AdjustHeightsOverFloors failed for Supply Point ", supply.mName.CStr());
    }
    // The points of the mission just loaded replace those of any earlier one.
    mDemoPoints.RemoveAll();
    mLazePoints.RemoveAll();
    for (std::uint32_t i = 0; i < setup.GetNumWaypoints(); ++i) {
        SetupFileWaypointEntry& waypoint = setup.GetWaypoint(i);
        if (waypoint.mAction == kWaypoint_Demolition) {
            if (!world.FixupLocation(waypoint.mPosition, false))
                KQChannelLine(0, "AdjustHeightsOverFloors failed for Demo Waypoint VeskId=", waypoint.mVeskId);
            // The log line above is all that depends on the fixup, so the point enters the list
            // even when the fixup failed. It is added after the fixup so that the list holds the
            // corrected position.
            mDemoPoints.Add(waypoint.mPosition);
        } else if (waypoint.mAction == kWaypoint_Laze) {
            // Laze points go in exactly as authored, with no fixup.
            mLazePoints.Add(waypoint.mPosition);
        }
    }
    for (std::uint32_t p = 0; p < setup.GetNumPlans(); ++p) {
        SetupFilePlanEntry& plan = setup.GetPlan(p);
        for (KQListIter<SetupFilePlanEntry::Step*> it = plan.mSteps.Begin(); !it.AtEnd(); ++it) {
            SetupFilePlanEntry::Step* step = *it;
            // The list can hold empty entries, which must be passed over before GetType is called.
            if (!step) continue;
            switch (step->GetType()) {
                case SetupFilePlanEntry::kCover:
                    if (!world.FixupLocation(static_cast<SetupFilePlanEntry::CoverStep*>(step)->mPos0, false))
                        KQChannelLine(0, "AdjustHeightsOverFloors failed for Cover Step for plan ", plan.mName.CStr());
                    break;
                case SetupFilePlanEntry::kOrientation:
                    if (!world.FixupLocation(static_cast<SetupFilePlanEntry::OrientationStep*>(step)->mPos, false))
                        KQChannelLine(0, "AdjustHeightsOverFloors failed for Orientation Step for plan ",
                                      plan.mName.CStr());
                    break;
                case SetupFilePlanEntry::kPath: {
                    // A point with a negative offset, or without a floor below, keeps the
                    // height of the point before it.
                    float running = 0.0f;
                    auto* path = static_cast<SetupFilePlanEntry::PathStep*>(step);
                    for (KQListIter<SetupFilePlanEntry::PathPoint> pt = path->mPoints.Begin(); !pt.AtEnd(); ++pt) {
                        SetupFilePlanEntry::PathPoint& point = *pt;
                        float floor = 0.0f;
                        // The search starts from a height of 1000 at the point's x and y, so the
                        // point's own z has no influence on the floor that is found.
                        if (point.mAltitude >= 0.0f &&
                            world.FindHeight(KQVector3(point.mPos.x, point.mPos.y, 1000.0f), floor)) {
                            // With a floor at 10, offsets of 2, -1 and 3 give heights 12, 12 and
                            // 13. The running height starts at 0 for each path step, so a leading
                            // point with a negative offset ends up at 0.
                            running = floor + point.mAltitude;
                        }
                        point.mPos.z = running;
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
}

// Makes up to kZoneTries candidates according to the zone's shape and accepts the first that the
// placement world can put on the ground. point is written on success only, so the caller's value
// survives a false result.
bool VokSimulationMgr::FindPointInZone(const SetupFileZoneEntry& zone, KQVector3& point) {
    for (int attempt = 0; attempt < kZoneTries; ++attempt) {
        KQVector3 candidate(0.0f, 0.0f, 0.0f);
        if (zone.mPolygon) {
            // An empty polygon has no first point to read, and trying again would not change that.
            if (zone.mPolygonPoints.Size() == 0) return false;
            candidate = zone.mPolygonPoints[0];
        } else if (IsCircle(zone)) {
            candidate = PointInCircle(zone);
        } else {
            // A box has no single floor height, so the candidate starts midway between its corners
            // and the cast to the ground finds the real one: corners at 0 and 8 start it at 4.
            candidate = PointInBox(zone, (zone.mCorner0.z + zone.mCorner1.z) * 0.5f);
        }
        if (mPlacementWorld->FixupLocation(candidate, true)) {
            point = candidate;
            return true;
        }
    }
    return false;
}

// Picks a starting place in three stages: the script manager's zone for the company, then in some
// modes the first insertion zone of the mission, and last a random place on the navigation mesh.
// Both outputs are written whichever stage succeeds.
void VokSimulationMgr::FindInsertionPoint(std::uint32_t company, KQVector3& position, float& facing) {
    const IVokScriptMgr* scripts = IVokScriptMgr::Get();
    const SetupFileZoneEntry* zone = scripts ? scripts->GetInsertionZone(company) : nullptr;
    if (!zone) {
        const IVokStateMgr* state = IVokStateMgr::Get();
        const bool single = state && IVokStateMgr::IsGameStateMode(state->GetGameState(), kGameStateMode_SinglePlayer);
        IVokDataMgr* data = IVokDataMgr::Get();
        const GameTypeFile* type = data ? data->GetCurrentGameType() : nullptr;
        const std::int32_t config = type ? type->GetLobbyConfig() : 0;
        const SetupFileData* setup = MissionSetup();
        // The mission's own zones are consulted in single player or under these two lobby
        // configurations. In other cases a company without a script zone goes straight to the
        // random placement. The first zone marked for insertion is taken, whatever the company.
        if ((single || config == 2 || config == 5) && setup) {
            for (std::uint32_t i = 0; i < setup->GetNumZones(); ++i) {
                if (setup->GetZone(i).mInsertion) {
                    zone = &setup->GetZone(i);
                    break;
                }
            }
        }
    }
    if (zone) {
        // The zone's facing is set before the point is sought. If no point is found, the fallback
        // below overwrites it with a random one.
        facing = zone->mFacing;
        if (FindPointInZone(*zone, position)) return;
        KQChannelLine(2, "ARTIST_OUT: ", "Insertion zone out of play area - placing randomly");
    } else {
        KQChannelLine(2, "ARTIST_OUT: ", "Not enough insertion zones!");
    }
    FindPlayerPointRespawn(position, facing);
}

// Works like FindInsertionPoint but takes its zone from the script manager alone, with no search
// of the mission's zones. RespawnFromDeath passes the zone the player picked while looking at the
// spawn zones.
void VokSimulationMgr::FindRespawnPoint(std::int32_t zoneID, std::uint32_t company, KQVector3& position,
                                        float& facing) {
    const IVokScriptMgr* scripts = IVokScriptMgr::Get();
    const SetupFileZoneEntry* zone = nullptr;
    if (scripts) {
        // kInvalidScriptZone means that no particular zone was asked for, so the company's respawn
        // zone is used. An id that FindZone does not know leaves zone null and leads to the random
        // placement, not to the company's zone.
        zone = zoneID == IVokScriptMgr::kInvalidScriptZone ? scripts->GetRespawnZone(company) : scripts->FindZone(zoneID);
    }
    if (zone) {
        facing = zone->mFacing;
        if (FindPointInZone(*zone, position)) return;
        KQChannelLine(2, "ARTIST_OUT: ", "Insertion zone out of play area - placing randomly");
    } else {
        KQChannelLine(2, "ARTIST_OUT: ", "Not enough respawn zones!");
    }
    FindPlayerPointRespawn(position, facing);
}

// The last resort of both searches above. It is reached when there is no zone and also when a zone
// yielded no usable place, so its log line can appear for a mission that does have zones.
void VokSimulationMgr::FindPlayerPointRespawn(KQVector3& position, float& facing) {
    KQChannelLine(0, "VokSimulationMgr::FindPlayerPointRespawn - the mission file must not have either insertion or "
                     "respawn zones");
    position = FindRandomNavMeshPoint();
    facing = RandomFacing(KQRandomStreams::ForOwner("placement", "navmesh"));
}

// Starts at a random polygon and walks through all of them once, returning the first centre that
// has a floor. With 4 polygons and a start of 2 the order is 2, 3, 0, 1. Without polygons it
// returns the origin, which callers cannot tell from a real point.
KQVector3 VokSimulationMgr::FindRandomNavMeshPoint() {
    const std::uint32_t count = mPlacementWorld->GetNumNavPolygons();
    if (count == 0) return KQVector3(0.0f, 0.0f, 0.0f);
    // The upper bound is count - 1 so that the start is a valid polygon index; the zero count must
    // be dealt with first or the bound would be -1.
    const std::uint32_t start = static_cast<std::uint32_t>(KQRandomStreams::ForOwner("placement", "navmesh").IntRange(0, static_cast<std::int32_t>(count) - 1));
    KQVector3 point(0.0f, 0.0f, 0.0f);
    std::uint32_t polygon = start;
    do {
        point = mPlacementWorld->GetNavPolygonCenter(polygon);
        // The centre is raised before the query because FindHeight looks below the point, and a
        // centre lying on or slightly under the floor could miss it.
        point.z += 2.0f;
        float floor = 0.0f;
        if (mPlacementWorld->FindHeight(point, floor)) {
            // The result sits just above the floor that was found, not at the raised height used
            // for the query.
            point.z = floor + 0.01f;
            return point;
        }
        // Wraps to 0 after the last polygon, so the loop comes back to start and ends even when no
        // centre has a floor.
        polygon = polygon + 1 == count ? 0 : polygon + 1;
    } while (polygon != start);
    KQChannelLine(0, "No valid NavMesh poly to start in!");
    // Still returns a position: the centre of the last polygon tried, left at its raised height.
    return point;
}

// Finds the extraction zone around the given point and looks for another valid place inside that
// same zone. It returns false without touching result when there is no mission, no such zone, or
// no candidate that passes.
bool VokSimulationMgr::FindRandomExtractionPoint(const KQVector3& point, KQVector3& result) {
    const SetupFileData* setup = MissionSetup();
    if (!setup) return false;
    // The zone is looked up with the height set to 0, so the caller's altitude does not affect
    // which zone matches.
    const KQVector3 flat(point.x, point.y, 0.0f);
    const SetupFileZoneEntry* zone = nullptr;
    for (std::uint32_t i = 0; i < setup->GetNumZones() && !zone; ++i) {
        const SetupFileZoneEntry& each = setup->GetZone(i);
        if (each.mExtraction && each.Contains(flat)) zone = &each;
    }
    if (!zone) return false;
    for (int attempt = 0; attempt < kExtractionTries; ++attempt) {
        KQVector3 candidate(0.0f, 0.0f, 0.0f);
        if (zone->mPolygon) candidate = zone->GetCenter();
        else if (IsCircle(*zone)) candidate = PointInCircle(*zone);
        else candidate = PointInBox(*zone, std::max(zone->mCorner0.z, zone->mCorner1.z));
        // The fixup may move the candidate, so the zone is tested again afterwards; a point pushed
        // over the border is rejected and another attempt follows.
        if (mPlacementWorld->FixupLocation(candidate, false) && zone->Contains(candidate)) {
            result = candidate;
            return true;
        }
    }
    KQChannelLine(0, "No safe height found for random extraction point");
    return false;
}

// position is both input and output: the caller must fill it with a usable place first, because
// without a matching camera the view is that place raised by 999. HandleRequestViewOfSpawnZone
// passes a random navigation-mesh point for this.
void VokSimulationMgr::GetRespawnCameraView(std::int32_t zoneID, KQVector3& position, KQVector3& direction) const {
    position.z += 999.0f;
    direction = KQVector3(0.0f, 0.0f, 1.0f);
    const SetupFileData* setup = MissionSetup();
    if (!setup) return;
    for (std::uint32_t i = 0; i < setup->GetNumRespawnCameras(); ++i) {
        const SetupFileRespawnCameraEntry& camera = setup->GetRespawnCamera(i);
        if (camera.mZone.mScriptId != zoneID) continue;
        // The search goes on after a match, so if several cameras share the zone's id the last one
        // in the setup decides the view.
        position = camera.mPosition;
        // The facing angle becomes a level unit vector: 0 looks along +x and a quarter turn along
        // +y.
        direction = KQVector3(std::cos(camera.mFacing), std::sin(camera.mFacing), 0.0f);
    }
}

// Leaves point unchanged when it returns false, and picks by list order when several points are in
// range.
bool VokSimulationMgr::FindDemoPointNear(const KQVector3& position, float radius, KQVector3& point) const {
    return NearestWithin(mDemoPoints, position, radius, point);
}

bool VokSimulationMgr::FindLazePointNear(const KQVector3& position, float radius, KQVector3& point) const {
    return NearestWithin(mLazePoints, position, radius, point);
}

// For choosing a point by looking at it: halfSize is half the width of the upright box around each
// point, so a larger value makes aiming more forgiving.
bool VokSimulationMgr::FindDemoPointAlong(const KQVector3& eye, const KQVector3& target, float halfSize,
                                          KQVector3& point) const {
    return PointAlong(*mPlacementWorld, mDemoPoints, eye, target, halfSize, point);
}

bool VokSimulationMgr::FindLazePointAlong(const KQVector3& eye, const KQVector3& target, float halfSize,
                                          KQVector3& point) const {
    return PointAlong(*mPlacementWorld, mLazePoints, eye, target, halfSize, point);
}

// Does not touch mLazePoints itself. It looks up the index and sends it to all systems, where
// HandleDeleteLazePoint removes the entry.
void VokSimulationMgr::DeleteLazePointNear(const KQVector3& position, float radius) {
    KQVector3 found(0.0f, 0.0f, 0.0f);
    std::uint32_t index = 0;
    if (!NearestWithin(mLazePoints, position, radius, found, &index)) return;
    // An index is sent in place of a position, so it names the intended point just where the
    // receiver's list has the same order as the sender's. Keep the way the list is built identical
    // on every system.
    KQSendMessage(kMsgID_DeleteLazePoint, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [index](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(index)); });
}
