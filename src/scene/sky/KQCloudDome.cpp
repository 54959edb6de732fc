/*
 * Builds a fixed dome mesh once and lays a small six-sided fan where a ray from below meets it.
 * BuildSunFan finds the dome triangle the ray hits, spreads a rim around the hit on the plane
 * facing the ray, and then samples the dome's texture coordinates by casting a ray through each
 * rim vertex. The fans and their sphere are shared by the whole program, so each successful build
 * replaces the last and the pointers handed out see the new contents.
 */
#include "scene/sky/KQCloudDome.h"

#include <array>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQFrustumTests.h"
#include "core/math/KQPlane.h"
#include "core/math/KQQuat.h"

namespace {

constexpr float kApexHeight = 2.16815f;
constexpr float kDomeRadius = 10.0f;
constexpr float kDomeSag = 2.7806f;
constexpr float kShift = 0.0032786f;
constexpr float kTextureScale = 0.051010f;
constexpr int kRings = 7;
constexpr int kSegments = 32;
constexpr float kDegrees = 0.017453292519943295f;

// Vertex number of ring k (1..7), segment s (0..31); the apex is vertex 1.
constexpr std::uint16_t RingVertex(int ring, int segment) {
    // Ring 1 steps around the apex's number: segment 0 is vertex 0 and segments 1 to 31 are
    // vertices 2 to 32. Ring 2 then starts at 33 and ring 7 ends at 224.
    if (ring == 1) return static_cast<std::uint16_t>(segment == 0 ? 0 : segment + 1);
    return static_cast<std::uint16_t>(33 + 32 * (ring - 2) + segment);
}

struct DomeData {
    std::array<KQCloudDomeVertex, KQCloudDome::kVertexCount> vertices;
    std::array<std::uint16_t, KQCloudDome::kIndexCount> indices;

    DomeData() {
        auto place = [&](std::uint16_t index, float x, float y, float z) {
            KQCloudDomeVertex& v = vertices[index];
            // The shift moves only the position; the texture coordinates below use the unshifted x
            // and y, so the apex gets exactly (0.5, 0.5).
            v.position = KQVector3(x + kShift, y + kShift, z);
            v.color = 0xFFFFFFFFu;
            // A flat projection from above, with y reversed. The widest ring has a radius of about
            // 9.79, which gives offsets near 0.4995 and keeps the coordinates just inside 0 to 1.
            v.texCoord0 = KQVector2(0.5f + kTextureScale * x, 0.5f - kTextureScale * y);
            v.texCoord1 = v.texCoord0;
        };
        place(1, 0.0f, 0.0f, kApexHeight);
        for (int ring = 1; ring <= kRings; ++ring) {
            // Rings are 11.25 degrees apart except the last, which stops at 78.30 where an even
            // step would give 78.75.
            const float theta = (ring < kRings ? 11.25f * static_cast<float>(ring) : 78.30f) * kDegrees;
            const float radius = kDomeRadius * std::sin(theta);
            const float height = kApexHeight - kDomeSag * (1.0f - std::cos(theta));
            for (int s = 0; s < kSegments; ++s) {
                const float phi = 11.25f * static_cast<float>(s) * kDegrees;
                place(RingVertex(ring, s), -radius * std::sin(phi), radius * std::cos(phi), height);
            }
        }
        // Triangles go in from the apex outwards: 32 around the apex, then six bands of 64, 416 in
        // all. The searches below take the first match, so this order decides between triangles
        // that share an edge.
        std::uint32_t n = 0;
        for (int s = 0; s < kSegments; ++s) {
            // Wraps so that segment 31 joins segment 0 and closes the ring.
            const int next = (s + 1) % kSegments;
            indices[n++] = RingVertex(1, s);
            indices[n++] = RingVertex(1, next);
            indices[n++] = 1;
        }
        for (int ring = 2; ring <= kRings; ++ring) {
            for (int s = 0; s < kSegments; ++s) {
                const int next = (s + 1) % kSegments;
                // Each cell between two rings is split along the diagonal from this ring's next
                // vertex to the inner ring's current one; both halves wind the same way.
                indices[n++] = RingVertex(ring, s);
                indices[n++] = RingVertex(ring, next);
                indices[n++] = RingVertex(ring - 1, s);
                indices[n++] = RingVertex(ring, next);
                indices[n++] = RingVertex(ring - 1, next);
                indices[n++] = RingVertex(ring - 1, s);
            }
        }
    }
};

// Built on the first call, so other static initializers may use the dome whatever order they run
// in.
const DomeData& Dome() {
    static const DomeData data;
    return data;
}

// Built with the program: the dome is ready before any sky exists.
[[maybe_unused]] const DomeData& gDomeAtStart = Dome();

// Vertex 0 is the centre, 1 to 6 are the rim and 7 repeats 1.
KQCloudDomeVertex gSunFan[KQCloudDome::kFanVertexCount];
KQCloudDomeVertex gProjectedFan[KQCloudDome::kFanVertexCount];
KQBoundingSphere gSunFanSphere(KQVector3(0.0f, 0.0f, 0.0f), 1.0f);

struct FanClear {
    FanClear() {
        for (KQCloudDomeVertex& v : gSunFan) v = KQCloudDomeVertex{KQVector3(0.0f, 0.0f, 0.0f), 0u, {}, {}};
        for (KQCloudDomeVertex& v : gProjectedFan) v = gSunFan[0];
    }
} gFanClear;

// The first dome triangle (in table order) the ray meets from below; false when none.
// a, b, c are its corners in the order tested (the table's first, third, second).
bool FirstHit(const KQVector3& origin, const KQVector3& direction, std::uint32_t& triangle, float& u, float& v,
              float& t) {
    const DomeData& dome = Dome();
    for (std::uint32_t i = 0; i < KQCloudDome::kTriangleCount; ++i) {
        const KQVector3& a = dome.vertices[dome.indices[3 * i]].position;
        const KQVector3& b = dome.vertices[dome.indices[3 * i + 1]].position;
        const KQVector3& c = dome.vertices[dome.indices[3 * i + 2]].position;
        // The second and third corners are swapped in the call, so u weighs the table's third
        // corner and v its second. Interpolate and TexAt depend on that pairing.
        if (KQRayIntersectsTriangle(origin, direction, a, c, b, u, v, t, false)) {
            triangle = i;
            return true;
        }
    }
    return false;
}

// The hit's weights applied to the triangle's three corners (in the tested order).
template <typename T>
T Interpolate(const T& a, const T& c, const T& b, float u, float v) {
    // With u and v both 0.25, the first corner counts for 0.5 and the other two for 0.25 each.
    return a * (1.0f - u - v) + c * u + b * v;
}

KQVector2 TexAt(std::uint32_t triangle, float u, float v) {
    const DomeData& dome = Dome();
    const KQVector2& a = dome.vertices[dome.indices[3 * triangle]].texCoord0;
    const KQVector2& b = dome.vertices[dome.indices[3 * triangle + 1]].texCoord0;
    const KQVector2& c = dome.vertices[dome.indices[3 * triangle + 2]].texCoord0;
    return KQVector2(a.x * (1.0f - u - v) + c.x * u + b.x * v, a.y * (1.0f - u - v) + c.y * u + b.y * v);
}

}  // namespace

const KQCloudDomeVertex* KQCloudDome::GetVertices() { return Dome().vertices.data(); }
const std::uint16_t* KQCloudDome::GetIndices() { return Dome().indices.data(); }
const KQCloudDomeVertex* KQCloudDome::GetSunFan() { return gSunFan; }
KQCloudDomeVertex* KQCloudDome::GetProjectedFan() { return gProjectedFan; }
const KQBoundingSphere& KQCloudDome::GetSunFanSphere() { return gSunFanSphere; }

// The direction need not have unit length: t scales the same vector, and a normalized copy serves
// as the plane's normal. When no triangle is hit, the function returns false before writing
// anything, so the earlier fan and sphere stay as they were.
bool KQCloudDome::BuildSunFan(const KQVector3& origin, const KQVector3& direction, float radius) {
    std::uint32_t triangle = 0;
    float u = 0.0f, v = 0.0f, t = 0.0f;
    const bool foundHit = FirstHit(origin, direction, triangle, u, v, t);
    if (!KQVERIFY(foundHit)) return false;

    const DomeData& dome = Dome();
    // Stored in the tested order (first, third, second), so u and v fit the corners when the hit
    // is computed a second way.
    const KQVector3 corner[3] = {dome.vertices[dome.indices[3 * triangle]].position,
                                 dome.vertices[dome.indices[3 * triangle + 2]].position,
                                 dome.vertices[dome.indices[3 * triangle + 1]].position};
    const KQVector3 hit = origin + direction * t;
    const KQVector3 hitPosition2 = Interpolate(corner[0], corner[1], corner[2], u, v);
    // The point along the ray and the point from the corner weights must agree within 0.001 on
    // each axis.
    KQASSERT((std::fabs(hit.x - hitPosition2.x) < 0.001f) && (std::fabs(hit.y - hitPosition2.y) < 0.001f) &&
             (std::fabs(hit.z - hitPosition2.z) < 0.001f));

    // The rim's first offset: the longest of the corners' offsets on the plane facing the ray.
    KQVector3 normal = direction;
    normal.Normalize();
    KQPlane plane;
    plane.SetNormal(normal);
    // Chosen so that the plane passes through the hit point.
    plane.SetD(-normal.Dot(hit));
    KQVector3 offset(0.0f, 0.0f, 0.0f);
    // Starts below zero so that the first corner to reach the plane is accepted even at zero
    // distance.
    float longest = -1.0f;
    for (const KQVector3& c : corner) {
        KQVector3 onPlane;
        // Each corner is carried along its own ray from the origin onto the plane; one whose ray
        // misses the plane is passed over.
        if (!KQRayPlaneIntersection(plane, origin, c - origin, onPlane)) continue;
        const KQVector3 candidate = onPlane - hit;
        const float length = candidate.LengthSquared();
        if (length > longest) {
            longest = length;
            offset = candidate;
        }
    }
    // Only the direction of the longest offset is kept. Taking the longest avoids normalizing a
    // near-zero vector when the hit falls on a corner.
    offset.Normalize();
    offset = offset * radius;

    gSunFan[0].position = hit;
    gSunFan[0].color = 0xFF000000u;
    gSunFan[0].texCoord0 = TexAt(triangle, u, v);
    // A sixth of a full turn in radians about the ray, so six steps bring the offset back to its
    // start.
    const KQQuat turn(normal, 1.047198f);
    for (std::uint32_t i = 1; i <= 6; ++i) {
        // Placed before the turn, so vertex 1 sits on the first offset and vertex 4 opposite it.
        gSunFan[i].position = hit + offset;
        gSunFan[i].color = 0xFF000000u;
        offset = turn.Rotate(offset);
    }

    // Texture coordinates of the rim: one pass over the table, each rim ray takes the
    // first triangle it meets; a rim vertex no triangle meets keeps its coordinate.
    bool found[7] = {true, false, false, false, false, false, false};
    // Counts the rim vertices still without a triangle, so the pass ends as soon as all six are
    // placed.
    std::uint32_t missing = 6;
    for (std::uint32_t i = 0; i < kTriangleCount && missing > 0; ++i) {
        const KQVector3& a = dome.vertices[dome.indices[3 * i]].position;
        const KQVector3& b = dome.vertices[dome.indices[3 * i + 1]].position;
        const KQVector3& c = dome.vertices[dome.indices[3 * i + 2]].position;
        for (std::uint32_t k = 1; k <= 6; ++k) {
            if (found[k]) continue;
            float ru = 0.0f, rv = 0.0f, rt = 0.0f;
            // The ray runs from the origin through the rim vertex itself, so the coordinate
            // belongs to the dome point seen behind that vertex.
            if (KQRayIntersectsTriangle(origin, gSunFan[k].position - origin, a, c, b, ru, rv, rt, false)) {
                gSunFan[k].texCoord0 = TexAt(i, ru, rv);
                found[k] = true;
                --missing;
            }
        }
    }

    // Closes the fan: its last triangle is 0, 6, 7. Copied after the search so that it carries the
    // final texture coordinate too.
    gSunFan[7] = gSunFan[1];
    // The projected fan starts each build as a copy, which discards whatever was written through
    // GetProjectedFan.
    for (std::uint32_t i = 0; i < kFanVertexCount; ++i) gProjectedFan[i] = gSunFan[i];
    // Rim vertices lie at the radius from the hit, so this sphere encloses the fan.
    gSunFanSphere = KQBoundingSphere(hit, radius);
    return true;
}
