/*
 * Searches the navigation mesh from edge to edge and turns the result into points and, when a
 * behaviour is given, legs. AllocateBuffers must first build the arrays for the map. FindPath
 * seeds the queue through Expand, which prices crossings with StepCost and queues them with Push,
 * while Pop hands back the cheapest until one opens onto the goal's polygon; BuildPath then
 * follows the parent links back. The next search overwrites the shared arrays, so a path must be
 * read before it. The last function leads round a vehicle without using the mesh.
 */
#include "unitai/PathFinder.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "ai/AIParams.h"
#include "ai/IBehaviorMaker.h"
#include "ai/KQScript.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

static_assert(sizeof(PathFinder::EdgeData) == 68, "the memory report counts 68 bytes an edge");

namespace {

float DistanceXY(const KQVector3& a, const KQVector3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The squared horizontal distance from c to the segment a-b.
float SegmentDistanceSquaredXY(const KQVector3& a, const KQVector3& b, const KQVector3& c) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = 0.0f;
    // A segment of no length keeps t at 0 and measures from a, which avoids a division by zero.
    if (lengthSquared > 0.0f) {
        t = ((c.x - a.x) * dx + (c.y - a.y) * dy) / lengthSquared;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    const float px = a.x + dx * t - c.x;
    const float py = a.y + dy * t - c.y;
    return px * px + py * py;
}

// Where p-q crosses a-b in plan (the height taken along a-b); false when they do not cross.
bool CrossXY(const KQVector3& p, const KQVector3& q, const KQVector3& a, const KQVector3& b, KQVector3& at) {
    const float rx = q.x - p.x, ry = q.y - p.y;
    const float sx = b.x - a.x, sy = b.y - a.y;
    // Zero means the lines are parallel or one has no length. With p (0,0), q (10,0), a (4,-2), b
    // (4,2) it is 40, t is 16/40 = 0.4 and u is 20/40 = 0.5, so they cross at (4,0).
    const float denom = rx * sy - ry * sx;
    if (denom == 0.0f) return false;
    const float qpx = a.x - p.x, qpy = a.y - p.y;
    const float t = (qpx * sy - qpy * sx) / denom;
    const float u = (qpx * ry - qpy * rx) / denom;
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) return false;
    at = a + (b - a) * u;
    return true;
}

// Cuts toward zero and clamps to the 16-bit range: 12.37 gives 123, 4000 gives 32767. The negated
// test also catches NaN, which becomes 0, so the cast never sees a value it cannot hold.
std::int16_t Decimetres(float metres) {
    const float d = std::trunc(metres * 10.0f);
    if (!(d >= -32768.0f)) return d != d ? 0 : -32768;
    if (d > 32767.0f) return 32767;
    return static_cast<std::int16_t>(d);
}

Behavior* MakeLeg(const KQVector3& point, bool pathLeg, bool shootWhileMoving) {
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    return maker ? maker->MakeLocationLeg(point, pathLeg, shootWhileMoving) : nullptr;
}

}  // namespace

PathFinder::~PathFinder() { FreeBuffers(); }

void PathFinder::AllocateBuffers() {
    const SimScene* scene = SimScene::Get();
    AllocateBuffers(scene ? scene->GetNavigationMesh() : nullptr);
}

void PathFinder::AllocateBuffers(const NavigationMesh* mesh) {
    // A map loaded again without a reset finds the arrays of the last one.
    if (mNavMeshEdgeData) FreeBuffers();
    KQASSERT_TEXT(mNavMeshEdgeData == nullptr, "mNavMeshEdgeData == NULL");
    // With no mesh the finder stays without arrays, and FindPath then answers kStartOffMesh.
    if (!mesh) return;
    const std::uint32_t n = mesh->GetNumEdges();
    // At least one element is made, so a non-null pointer can stand for "built" even on a mesh
    // with no edges.
    mNavMeshEdgeData = new (std::nothrow) EdgeData[n ? n : 1];
    // A large polygon lists many edges to each of its neighbours (a long side made of short
    // ones): a search may hold hundreds of them queued at once.
    const std::uint32_t slots = n + 1 > kQueueSlots ? n + 1 : kQueueSlots;
    mQueue = new (std::nothrow) std::uint16_t[slots];
    // A path of depth d has d + 2 points, and d can reach the edge count.
    mPathPoints = new (std::nothrow) KQVector3[n + 2];
    // All three arrays exist or none does; the other methods test only the edge array or the mesh.
    if (!mNavMeshEdgeData || !mQueue || !mPathPoints) {
        FreeBuffers();
        return;
    }
    mMesh = mesh;
    mNumEdges = n;
    mQueueSlots = slots;
    for (std::uint32_t e = 0; e < n; ++e) {
        KQVector3 a, b;
        bool passable = false, clamber = false;
        EdgeData& data = mNavMeshEdgeData[e];
        std::memset(&data, 0, sizeof data);
        mesh->GetEdge(static_cast<std::uint16_t>(e), a, b, passable, clamber);
        // The length is horizontal because the clearance is compared with it, while the direction
        // below keeps its slope; Expand allows for the difference.
        data.mLength = DistanceXY(a, b);
        KQVector3 direction = b - a;
        const float length = direction.Length();
        data.mDirection = length > 0.0f ? direction / length : KQVector3(0.0f, 0.0f, 0.0f);
        data.mParent = kNoEdge;
        data.mReachedPolygon = kInvalidArrayIndex16;
    }
}

// Deleting null is harmless, so this also serves a half-made set and a second call. The point
// count goes to 0 with the array it indexes; the zones are kept.
void PathFinder::FreeBuffers() {
    delete[] mNavMeshEdgeData;
    delete[] mQueue;
    delete[] mPathPoints;
    mNavMeshEdgeData = nullptr;
    mQueue = nullptr;
    mPathPoints = nullptr;
    mMesh = nullptr;
    mNumEdges = 0;
    mQueueSlots = 0;
    mNumPathPoints = 0;
}

void PathFinder::PrintMemoryUse() const {
    const std::uint32_t n = mNavMeshEdgeData ? mNumEdges : 0;
    KQChannelLine(0, "PathFinder:: Edge count: ", n, " EdgeData size: ", static_cast<std::uint32_t>(sizeof(EdgeData)),
                  " Grand Total: ", n * 80u);
}

void PathFinder::ClearZones() {
    mZones[0] = PathZone();
    mZones[1] = PathZone();
}

const KQVector3& PathFinder::GetPathPoint(std::uint16_t index) const {
    // A bad index is answered by the base class's version instead of reading past the points.
    if (!KQVERIFY_TEXT(index < mNumPathPoints, "index<mNumPathPoints")) return IPathFinder::GetPathPoint(index);
    return mPathPoints[index];
}

float PathFinder::GetPathLength() const {
    float length = 0.0f;
    // A found path's first point is the start itself, so the first step adds 0. With no points the
    // length is 0, also when start and end share a polygon.
    KQVector3 from = mStart;
    for (std::uint16_t i = 0; i < mNumPathPoints; ++i) {
        length += DistanceXY(from, mPathPoints[i]);
        from = mPathPoints[i];
    }
    return length;
}

// Drops the points so that a failed search leaves no path to read, and returns false for the
// caller to pass on.
bool PathFinder::Fail(Result result) {
    mResult = result;
    mNumPathPoints = 0;
    return false;
}

bool PathFinder::FindPath(const KQVector3& start, const KQVector3& end, float clearance, Behavior* behavior,
                          const PathDanger* dangers, std::uint32_t numDangers, bool sendRecord) {
    mClearance = clearance;
    mStart = start;
    mEnd = end;
    // The array is borrowed, not copied, and StepCost reads it during the search. Pointer and
    // count are cleared together, so a count above 0 implies an array.
    mDangers = numDangers ? dangers : nullptr;
    mNumDangers = dangers ? numDangers : 0;
    mNumPathPoints = 0;
    mPathCost = 0.0f;
    // The size is the index of the next free slot; slot 0 is unused, so 1 means empty.
    mQueueSize = 1;
    mOverflowed = false;
    bool found = false;
    const std::int32_t id = behavior ? behavior->GetOwnerID() : -1;
    if (!mMesh || !mNavMeshEdgeData) {
        found = Fail(kStartOffMesh);
        if (sendRecord) SendRecord(id);
        return found;
    }
    const std::uint16_t startPoly = mMesh->GetMeshIndex(start);
    // The end is not looked up when the start is off the mesh, so that case reports kStartOffMesh
    // even if both are off.
    const std::uint16_t endPoly = startPoly == kInvalidArrayIndex16 ? kInvalidArrayIndex16 : mMesh->GetMeshIndex(end);
    if (startPoly == kInvalidArrayIndex16) {
        KQChannelLine(0, "PathFinder::FindPath: start location ", start, " is not in the nav mesh");
        Fail(kStartOffMesh);
    } else if (endPoly == kInvalidArrayIndex16) {
        KQChannelLine(0, "PathFinder::FindPath: end location ", end, " is not in the nav mesh");
        Fail(kEndOffMesh);
    } else if (startPoly == endPoly) {
        // Success without a route: no points are stored, no legs are pushed and the cost stays 0,
        // so the caller cannot count on a path being there.
        mResult = kSamePolygon;
        found = true;
    } else if (mMesh->GetPolygonRegion(startPoly) != mMesh->GetPolygonRegion(endPoly)) {
        // Polygons of different regions end here as unreachable, before a single edge is expanded.
        Fail(kNoPath);
    } else {
        // Only the flags need clearing. The other fields may hold an earlier search's values, but
        // Expand writes them anew when it first opens the edge.
        for (std::uint32_t e = 0; e < mNumEdges; ++e) mNavMeshEdgeData[e].mFlags &= ~(kClosed | kOpened);
        for (std::uint32_t s = 0; s < mQueueSlots; ++s) mQueue[s] = kNoEdge;
        mResult = kNoPath;
        if (!Expand(startPoly, start, kNoEdge, 0.0f)) {
            Fail(kQueueOverflow);
        } else {
            for (;;) {
                const std::uint16_t edge = Pop();
                if (edge == kNoEdge) {
                    Fail(kNoPath);
                    break;
                }
                EdgeData& data = mNavMeshEdgeData[edge];
                if (data.mFlags & kClosed) continue;
                // Once closed, the edge's cost and parent are final, as Expand passes it over from
                // now on.
                data.mFlags |= kClosed;
                // The side and depth are worked out here, not when queued, because a cheaper way
                // in may change mParent while the edge waits. The parent was closed earlier, so
                // its own depth and reached polygon are settled.
                std::uint16_t leaving = startPoly;
                if (data.mParent == kNoEdge) {
                    data.mDepth = 1;
                } else {
                    const EdgeData& parent = mNavMeshEdgeData[data.mParent];
                    data.mDepth = static_cast<std::uint16_t>(parent.mDepth + 1);
                    leaving = parent.mReachedPolygon;
                }
                KQASSERT_TEXT(edge != kInvalidArrayIndex16, "oldEdge != kInvalidArrayIndex16");
                const std::uint16_t reached = mMesh->GetOtherPolygon(edge, leaving);
                KQASSERT_TEXT(reached != kInvalidArrayIndex16, "polyIndex != kInvalidArrayIndex16");
                if (reached == kInvalidArrayIndex16) continue;
                // The goal is tested on leaving the queue, not on entering it, so a cheaper edge
                // still waiting is taken first.
                if (reached == endPoly) {
                    BuildPath(edge, behavior);
                    mResult = kFound;
                    found = true;
                    break;
                }
                // Must be set before the children are popped, as they read it to know which side
                // they leave from.
                data.mReachedPolygon = reached;
                if (!Expand(reached, data.mCrossPoint, edge, data.mCostFromStart)) {
                    Fail(kQueueOverflow);
                    break;
                }
            }
        }
    }
    if (sendRecord) SendRecord(id);
    return found;
}

bool PathFinder::Expand(std::uint16_t poly, const KQVector3& point, std::uint16_t entered, float g) {
    const std::uint16_t count = mMesh->GetNumPolygonEdges(poly);
    for (std::uint16_t k = 0; k < count; ++k) {
        const std::uint16_t edge = mMesh->GetPolygonEdge(poly, k);
        // Going back through the edge just crossed is pointless, and an index beyond the arrays
        // would read outside them.
        if (edge == entered || edge >= mNumEdges) continue;
        EdgeData& data = mNavMeshEdgeData[edge];
        const bool opened = (data.mFlags & kOpened) != 0;
        if (opened && (data.mFlags & kClosed)) continue;
        // An edge no longer than the clearance is too narrow: 0.9 is refused for a clearance of
        // 1.0, and so is 1.0. So is an outer edge with no polygon beyond. Neither is marked
        // opened, so it is tested again if met from elsewhere.
        if (mClearance >= data.mLength || mMesh->GetOtherPolygon(edge, poly) == kInvalidArrayIndex16) {
            data.mCostFromStart = std::numeric_limits<float>::max();
            continue;
        }
        if (!opened) {
            // The first visit in this search fixes the usable span, which holds for the whole
            // search because the clearance does not change.
            data.mFlags = static_cast<std::uint16_t>((data.mFlags | kOpened) & ~kClosed);
            KQVector3 a, b;
            bool passable = false, clamber = false;
            mMesh->GetEdge(edge, a, b, passable, clamber);
            const float horizontal = std::sqrt(data.mDirection.x * data.mDirection.x + data.mDirection.y * data.mDirection.y);
            // Each end moves in by half the clearance, measured in plan. With clearance 1 an edge
            // from x 0 to 4 is crossed between 0.5 and 3.5. On a slope with horizontal part 0.6
            // the step is 0.5 / 0.6 = 0.83 along the edge, which is still 0.5 in plan.
            const float h = horizontal > 0.0f ? mClearance * 0.5f / horizontal : 0.0f;
            data.mCrossStart = a + data.mDirection * h;
            data.mCrossEnd = b - data.mDirection * h;
        }
        KQVector3 cross;
        // The straight line to the goal is preferred; if it misses the span, the end giving the
        // shorter detour is used. From (0,0) to (10,0) past a span (4,2)-(4,6) the ways are about
        // 10.8 and 15.7 long, so (4,2) is chosen.
        if (!CrossXY(point, mEnd, data.mCrossStart, data.mCrossEnd, cross)) {
            const float viaStart = DistanceXY(point, data.mCrossStart) + DistanceXY(data.mCrossStart, mEnd);
            const float viaEnd = DistanceXY(point, data.mCrossEnd) + DistanceXY(data.mCrossEnd, mEnd);
            cross = viaStart < viaEnd ? data.mCrossStart : data.mCrossEnd;
        }
        const float gNew = g + StepCost(poly, edge, point, cross);
        const float fNew = gNew + DistanceXY(cross, mEnd);
        // A first visit is accepted without comparing, since mTotalCost may be left from an
        // earlier search. Later visits must be strictly cheaper, so a tie keeps the older parent.
        if (!opened || fNew < data.mTotalCost) {
            data.mCrossPoint = cross;
            data.mCostFromStart = gNew;
            // Written before Push, which places the edge by this value.
            data.mTotalCost = fNew;
            data.mParent = entered;
            if (!Push(edge, opened)) return false;
        }
    }
    return true;
}

float PathFinder::StepCost(std::uint16_t poly, std::uint16_t edge, const KQVector3& from, const KQVector3& to) const {
    float cost = DistanceXY(from, to);
    bool stand = true, crouch = true, prone = true;
    mMesh->GetAllowedStances(poly, stand, crouch, prone);
    // The factor scales the distance only, so it must come before the flat costs. With a factor of
    // 2 and a clamber cost of 5, a step of 10 costs 25, not 30. Prone is charged only where
    // neither standing nor crouching is allowed.
    if (!stand) cost *= crouch ? AIParam(AIParams::aipPathingCostCrouch) : AIParam(AIParams::aipPathingCostProne);
    if (mMesh->EdgeRequiresClamber(edge)) cost += AIParam(AIParams::aipPathingCostClamber);
    if (mNumDangers) {
        const float radiusScale = AIParam(AIParams::aipPathingDangerRadius);
        const float dangerCost = AIParam(AIParams::aipPathingDangerCost);
        for (std::uint32_t i = 0; i < mNumDangers; ++i) {
            const PathDanger& danger = mDangers[i];
            // The scaled radius decides whether the step comes too near, but the charge grows with
            // the unscaled one. Overlapping dangers add up.
            const float reach = radiusScale * danger.mRadius;
            if (SegmentDistanceSquaredXY(from, to, danger.mCenter) < reach * reach) cost += dangerCost * danger.mRadius;
        }
    }
    static constexpr std::uint32_t kZoneCost[2] = {AIParams::aipPathingCostRedZone, AIParams::aipPathingCostYellowZone};
    for (std::uint32_t z = 0; z < 2; ++z) {
        const PathZone& zone = mZones[z];
        // A radius of practically 0 means the zone is not set.
        if (std::fabs(zone.mRadius) < 1e-4f) continue;
        const bool inside = SegmentDistanceSquaredXY(from, to, zone.mCenter) < zone.mRadius * zone.mRadius;
        // With mInside true a step that stays wholly out of the circle is charged; with it false,
        // one that enters is. A step that only clips the circle counts as inside, since its
        // nearest point decides.
        if (inside != zone.mInside) cost += AIParam(kZoneCost[z]);
    }
    return cost;
}

bool PathFinder::Push(std::uint16_t edge, bool reopened) {
    // An edge already waiting in the queue with a higher cost is moved up in place: a second
    // copy would only take a slot.
    std::uint32_t slot = 0;
    // Only an edge opened before can be waiting already, so a new one skips this scan. Slot 0
    // holds no edge, which lets 0 mean "not found".
    for (std::uint32_t s = 1; reopened && s < mQueueSize && slot == 0; ++s)
        if (mQueue[s] == edge) slot = s;
    // With 256 slots, 255 edges fit in slots 1 to 255. An edge moved up in place needs no free
    // slot and passes even when the queue is full.
    if (slot == 0 && mQueueSize > mQueueSlots - 1) {
        KQChannelLine(0, "PathFinder::FindPath exceeded edge queue - no path found ", mStart, " to ", mEnd);
        KQASSERT_TEXT(false, "false");
        mOverflowed = true;
        return false;
    }
    if (slot == 0) slot = mQueueSize++;
    const float cost = mNavMeshEdgeData[edge].mTotalCost;
    // Moves costlier parents down and drops the edge into the gap, for example from slot 5 to 2 to
    // 1. Going up is enough for a waiting edge, because its cost can only have fallen.
    while (slot > 1) {
        const std::uint32_t parent = slot / 2;
        if (!(mNavMeshEdgeData[mQueue[parent]].mTotalCost > cost)) break;
        mQueue[slot] = mQueue[parent];
        slot = parent;
    }
    mQueue[slot] = edge;
    return true;
}

std::uint16_t PathFinder::Pop() {
    if (mQueueSize <= 1) return kNoEdge;
    const std::uint16_t top = mQueue[1];
    const std::uint16_t last = mQueue[--mQueueSize];
    mQueue[mQueueSize] = kNoEdge;
    // The edge taken was the last one, so there is nothing to put back at the top.
    if (mQueueSize <= 1) return top;
    const float cost = mNavMeshEdgeData[last].mTotalCost;
    std::uint32_t slot = 1;
    for (;;) {
        std::uint32_t child = slot * 2;
        if (child >= mQueueSize) break;
        // The cheaper of the two children moves up; the bound check covers a parent with a single
        // child at the end of the queue.
        if (child + 1 < mQueueSize &&
            mNavMeshEdgeData[mQueue[child]].mTotalCost > mNavMeshEdgeData[mQueue[child + 1]].mTotalCost)
            ++child;
        if (!(cost > mNavMeshEdgeData[mQueue[child]].mTotalCost)) break;
        mQueue[slot] = mQueue[child];
        slot = child;
    }
    mQueue[slot] = last;
    return top;
}

void PathFinder::BuildPath(std::uint16_t finalEdge, Behavior* behavior) {
    const EdgeData& final = mNavMeshEdgeData[finalEdge];
    // The start, one crossing per edge and the end: a depth of 3 gives 5 points.
    const std::uint32_t count = static_cast<std::uint32_t>(final.mDepth) + 2;
    KQASSERT_TEXT(count > 0 && count < 256, "mNumPathPoints > 0 && mNumPathPoints < 256");
    mNumPathPoints = static_cast<std::uint16_t>(count <= mNumEdges + 2 ? count : mNumEdges + 2);
    // The last leg enters this cost as plain distance to the end, without the stance, danger or
    // zone charges that StepCost adds to the earlier ones.
    mPathCost = final.mTotalCost;
    std::uint16_t slot = static_cast<std::uint16_t>(mNumPathPoints - 1);
    mPathPoints[slot] = mEnd;
    bool shoot = false;
    if (behavior) {
        KQASSERT_TEXT(behavior->IsScriptEmpty(), "script->IsScriptEmpty()");
        if (behavior->Type() == kLocationBehaviorType) shoot = behavior->CanShootWhileMoving();
        // Legs go on from the end backwards, each in front of the one before, so the behaviour
        // meets the crossing nearest the start first.
        behavior->PushFront(MakeLeg(mEnd, true, shoot));
    }
    // Parent links lead from the goal to the start, so the points are filled from the back. With 5
    // points the end takes slot 4, the crossings 3 to 1 and the start slot 0, which gets no leg.
    for (std::uint16_t edge = finalEdge; edge != kNoEdge && slot > 0;) {
        const EdgeData& data = mNavMeshEdgeData[edge];
        mPathPoints[--slot] = data.mCrossPoint;
        if (behavior) behavior->PushFront(MakeLeg(data.mCrossPoint, true, shoot));
        edge = data.mParent;
    }
    if (slot > 0) mPathPoints[--slot] = mStart;
}

void PathFinder::FillRecord(std::uint8_t (&bytes)[139]) const {
    DruvoRecord record(kRecordType);
    record.PutU32(12, static_cast<std::uint32_t>(mResult));
    // Without a found path the record still carries two points, the start and the end asked for.
    std::uint8_t count = 2;
    if (mResult == kFound) count = static_cast<std::uint8_t>(mNumPathPoints < kRecordPoints ? mNumPathPoints : kRecordPoints);
    record.PutU8(16, count);
    const auto put = [&record](std::uint32_t index, const KQVector3& point) {
        // The x values fill bytes 17 to 68 and the y values 69 to 120, 26 of each. The cost
        // follows at 121 and the zones at 125 and 132, ending the 139 bytes, so changing
        // kRecordPoints would shift all of these.
        record.PutS16(17 + index * 2, Decimetres(point.x));
        record.PutS16(69 + index * 2, Decimetres(point.y));
    };
    if (mResult == kFound && mNumPathPoints) {
        // A longer path is cut, but its end is kept: of 40 points, 0 to 24 are written and then
        // point 39.
        for (std::uint32_t i = 0; i + 1 < count; ++i) put(i, mPathPoints[i]);
        put(count - 1u, mPathPoints[mNumPathPoints - 1]);
        record.PutFloat(121, mPathCost);
    } else {
        put(0, mStart);
        put(1, mEnd);
    }
    for (std::uint32_t z = 0; z < 2; ++z) {
        const PathZone& zone = mZones[z];
        if (std::fabs(zone.mRadius) < 1e-4f) continue;
        // Each zone has its fixed 7 bytes, so an unset first zone does not shift the second.
        const std::uint32_t at = 125 + z * 7;
        record.PutS16(at, Decimetres(zone.mCenter.x));
        record.PutS16(at + 2, Decimetres(zone.mCenter.y));
        record.PutS16(at + 4, Decimetres(zone.mRadius));
        record.PutU8(at + 6, zone.mInside ? 1 : 0);
    }
    std::memcpy(bytes, record.GetBytes(), sizeof bytes);
}

void PathFinder::SendRecord(std::int32_t id) const {
    if (!DruvoAccess::IsListening()) return;
    std::uint8_t bytes[139];
    FillRecord(bytes);
    DruvoRecord record(kRecordType, id);
    // FillRecord knows no id, so its first 12 bytes are left out and those of the record made here
    // with the id are kept.
    record.Put(12, bytes + 12, sizeof bytes - 12);
    DruvoAccess::Get().SendNotification(record);
}

void AddPathAroundVehicle(Behavior* behavior, const KQVector3& start, const KQVector3& goal,
                          const VokSimController* vehicle) {
    if (!behavior || !vehicle) return;
    const KQVector3 facing = vehicle->GetFacingDirection();
    const float angle = std::atan2(facing.y, facing.x);
    const float c = std::cos(angle), s = std::sin(angle);
    const KQVector3 origin = vehicle->GetWorldPosition();
    // Into the vehicle's frame (R^-1) and back out (R).
    const auto local = [&](const KQVector3& p) {
        const float dx = p.x - origin.x, dy = p.y - origin.y;
        // Height is dropped so that the corner distances below are compared in plan.
        return KQVector3(c * dx + s * dy, -s * dx + c * dy, 0.0f);
    };
    const auto world = [&](const KQVector3& p) {
        return KQVector3(c * p.x - s * p.y + origin.x, s * p.x + c * p.y + origin.y, 5.0f + origin.z);
    };
    const KQBoundbox& box = vehicle->GetBoundingBox();
    const float x0 = box.GetMin().x - 1.0f, y0 = box.GetMin().y - 1.0f;
    const float x1 = box.GetMax().x + 1.0f, y1 = box.GetMax().y + 1.0f;
    // The corners run round the box, so neighbours in the array, with wrap-around, share a side.
    const KQVector3 corners[4] = {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y1, 0.0f}};
    const KQVector3 from = local(start);
    const KQVector3 to = local(goal);
    std::uint32_t k0 = 0;
    for (std::uint32_t k = 1; k < 4; ++k)
        if (corners[k].DistanceSquared(from) < corners[k0].DistanceSquared(from)) k0 = k;
    // A goal exactly on the grown box's border counts as inside.
    const bool outside = to.y < y0 || to.x > x1 || to.y > y1 || to.x < x0;
    DruvoAccess& link = DruvoAccess::Get();
    const std::int32_t id = behavior->GetOwnerID();
    const auto push = [&](std::uint32_t k) {
        const KQVector3 point = world(corners[k]);
        behavior->PushFront(MakeLeg(point, false, false));
        link.GetTextStream() << "AddPathAroundVehicle: adding path to " << point;
        link.FlushText(id);
    };
    if (!outside) {
        link.GetTextStream() << "AddPathAroundVehicle. end point is inside bounding box";
        link.FlushText(id);
    } else {
        // Only the two neighbours of the nearest corner are tried, never the opposite one, as the
        // way there would cut through the box. Adding 3 steps back by one without going below 0.
        // For a box from (-3,-2) to (3,2), start (-5,-3) and goal (6,1), k0 is 0 and corner 1
        // beats corner 3 by 18 to 82.
        const std::uint32_t previous = (k0 + 3) % 4, next = (k0 + 1) % 4;
        push(corners[previous].DistanceSquared(to) < corners[next].DistanceSquared(to) ? previous : next);
    }
    // Pushed last so that it lies in front and is walked first.
    push(k0);
}
