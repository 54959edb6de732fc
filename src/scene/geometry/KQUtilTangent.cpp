/*
 * Computes a tangent frame for each vertex from the positions and texture coordinates of the
 * triangles using it. GenerateTangentSpace adds unit directions per triangle into its three
 * vertices, can merge the sums of matching vertices, and normalises last. The merging relies on
 * BuildSharedVertexMap, which finds candidates in a hash grid and confirms them with SameVertex.
 * No state is kept between calls.
 */
#include "scene/geometry/KQUtilTangent.h"

#include <cmath>
#include <unordered_map>

#include "core/debug/KQAssert.h"

namespace {

// Positions closer than this (1e-6 squared distance) share a bucket or a neighbouring one.
constexpr float kCell = 1.0e-3f;

// Rounding down gives cells of equal width on both sides of zero: 0.0025 falls in cell 2 and
// -0.0004 in cell -1. The limits are applied before the cast because converting NaN or an
// oversized float to an integer is undefined; the negated comparison sends NaN to the lowest cell.
std::int64_t CellOf(float value) {
    const float cell = std::floor(value / kCell);
    // Far-away or broken positions land in the outermost cells; SameVertex still decides.
    if (!(cell > -1.0e15f)) return -1000000000000000LL;
    if (!(cell < 1.0e15f)) return 1000000000000000LL;
    return static_cast<std::int64_t>(cell);
}

std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z) {
    // A hash of the three cells; collisions only cost comparisons.
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
}

// A vector of zero length is left alone, which avoids a division by zero.
void NormalizeInPlace(KQVector3& v) {
    const float lengthSquared = v.LengthSquared();
    if (lengthSquared > 0.0f) v = v * (1.0f / std::sqrt(lengthSquared));
}

}  // namespace

// Positions must be less than 0.001 apart. The dot product measures the angle only for unit
// normals, where the limit is about 0.08 degrees; zero normals never match. Texture coordinates
// are not compared, so vertices split along a texture seam can still match.
bool KQUtilTangent::SameVertex(const KQTangentVertex& a, const KQTangentVertex& b) {
    return a.position.DistanceSquared(b.position) < 1.0e-6f && a.normal.Dot(b.normal) > 0.999999f;
}

// Maps each vertex to the lowest-numbered earlier representative it matches, or to itself. Since
// only representatives enter the buckets, remap never forms chains: remap[remap[j]] equals
// remap[j].
void KQUtilTangent::BuildSharedVertexMap(const KQTangentVertex* vertices, std::uint32_t vertexCount,
                                         std::vector<std::uint32_t>& remap, std::vector<std::uint32_t>* newIndex) {
    remap.resize(vertexCount);
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> buckets;
    buckets.reserve(vertexCount);
    for (std::uint32_t j = 0; j < vertexCount; ++j) {
        const KQVector3& p = vertices[j].position;
        const std::int64_t cx = CellOf(p.x), cy = CellOf(p.y), cz = CellOf(p.z);
        std::uint32_t best = j;
        // Two matching positions can lie on either side of a cell border, so all 27 cells around
        // the vertex are searched.
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = buckets.find(Key(cx + dx, cy + dy, cz + dz));
                    if (found == buckets.end()) continue;
                    for (std::uint32_t i : found->second) {
                        if (i < best && SameVertex(vertices[j], vertices[i])) best = i;
                    }
                }
            }
        }
        remap[j] = best;
        // Only representatives are candidates for later vertices.
        if (best == j) buckets[Key(cx, cy, cz)].push_back(j);
    }
    if (newIndex) {
        newIndex->assign(vertexCount, 0);
        std::uint32_t next = 0;
        // A representative always precedes its duplicates, so its number is ready when they need
        // it. A remap of 0, 1, 0, 3 gives the new indices 0, 1, 0, 2.
        for (std::uint32_t i = 0; i < vertexCount; ++i) {
            (*newIndex)[i] = remap[i] == i ? next++ : (*newIndex)[remap[i]];
        }
    }
}

// Returns how many triangles were left out for an index past the vertices; those with unusable
// texture mapping are passed over without being counted. Earlier contents of frames and faces are
// discarded.
std::uint32_t KQUtilTangent::GenerateTangentSpace(const std::uint16_t* indices, std::uint32_t indexCount,
                                                  const KQTangentVertex* vertices, std::uint32_t vertexCount,
                                                  std::vector<KQTangentFrame>& frames,
                                                  std::vector<KQTangentFace>* faces, bool shareFrames) {
    frames.clear();
    frames.resize(vertexCount);
    if (faces) {
        faces->clear();
        faces->resize(indexCount / 3);
    }
    // A wide counter: a vertex may be shared by any number of triangles.
    std::vector<std::uint32_t> sharedVertCount(vertexCount, 0);
    std::uint32_t skipped = 0;
    for (std::uint32_t tri = 0; tri + 3 <= indexCount; tri += 3) {
        const std::uint32_t i0 = indices[tri], i1 = indices[tri + 1], i2 = indices[tri + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
            ++skipped;
            continue;
        }
        const KQTangentVertex& a = vertices[i0];
        const KQTangentVertex& b = vertices[i1];
        const KQTangentVertex& c = vertices[i2];
        const KQVector3 e1 = b.position - a.position;
        const KQVector3 e2 = c.position - a.position;
        const float t1u = b.u - a.u, t1v = b.v - a.v;
        const float t2u = c.u - a.u, t2v = c.v - a.v;
        const float detTex = t2u * t1v - t2v * t1u;
        // This is twice the triangle's signed area in texture space. Near zero the division below
        // would blow up, and the negated test also catches NaN.
        if (!(std::fabs(detTex) >= 1.0e-6f)) continue;
        // Solves the two edge equations for the texture directions. With edges (1,0,0) and (0,1,0)
        // mapped to (1,0) and (0,1), detTex is -1, dPds is (1,0,0) and dPdt is (0,-1,0): dPdt
        // points towards decreasing v.
        KQVector3 dPds = (e2 * t1v - e1 * t2v) / detTex;
        KQVector3 dPdt = (e2 * t1u - e1 * t2u) / detTex;
        KQVector3 cross = dPds.Cross(dPdt);
        const KQVector3 faceNormal = e2.Cross(e1);
        // Only the cross product is flipped, so on mirrored mappings n stays on the side of e2 x
        // e1 while s and t keep their directions.
        if (cross.Dot(faceNormal) < 0.0f) cross = -cross;
        // Stored before normalising, because texOffset needs the true lengths. It is the position
        // where u and v are 0, and the plus sign before dPdt follows from its reversed direction.
        if (faces) {
            KQTangentFace& face = (*faces)[tri / 3];
            face.dPds = dPds;
            face.dPdt = dPdt;
            face.dPdsXdPdt = cross;
            face.texOffset = a.position - dPds * a.u + dPdt * a.v;
        }
        // Unit length gives each triangle the same weight in the sums, whatever its size or
        // texture scale.
        NormalizeInPlace(dPds);
        NormalizeInPlace(dPdt);
        NormalizeInPlace(cross);
        for (std::uint32_t index : {i0, i1, i2}) {
            frames[index].s += dPds;
            frames[index].t += dPdt;
            frames[index].n += cross;
            ++sharedVertCount[index];
        }
    }
    KQASSERT(skipped == 0 && "an index past the vertex array");

    if (shareFrames) {
        std::vector<std::uint32_t> remap;
        BuildSharedVertexMap(vertices, vertexCount, remap, nullptr);
        // All sums are gathered into the representatives before any are copied back; copying in
        // the same pass would hand out partial sums.
        for (std::uint32_t j = 0; j < vertexCount; ++j) {
            if (remap[j] == j) continue;
            KQTangentFrame& to = frames[remap[j]];
            to.s += frames[j].s;
            to.t += frames[j].t;
            to.n += frames[j].n;
        }
        for (std::uint32_t k = 0; k < vertexCount; ++k) {
            if (remap[k] != k) frames[k] = frames[remap[k]];
        }
    }
    // Normalising comes after sharing, so the merged sums are still weighted by their triangles. A
    // sum that cancels to zero stays zero.
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        if (sharedVertCount[i] == 0) continue;
        NormalizeInPlace(frames[i].s);
        NormalizeInPlace(frames[i].t);
        NormalizeInPlace(frames[i].n);
    }
    return skipped;
}
