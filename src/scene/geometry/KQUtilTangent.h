// KQUtilTangent: the tangent frame of every vertex of an indexed triangle list with texture
// coordinates: s along increasing u, t along the texture's v axis and n = s x t, summed
// over the triangles that use the vertex and normalised. Vertices at one position with one
// normal can be made to share one frame. Triangles whose texture coordinates are
// degenerate, and triangles with an index past the vertex array, add nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQVector.h"

// One input vertex as the geometry hands it over (32 bytes).
struct KQTangentVertex {
    KQVector3 position;
    KQVector3 normal;
    float u;
    float v;
};

struct KQTangentFrame {
    KQVector3 s{0.0f, 0.0f, 0.0f};
    KQVector3 t{0.0f, 0.0f, 0.0f};
    KQVector3 n{0.0f, 0.0f, 0.0f};
};

// One triangle's derivatives before normalisation, and the point of its plane at texture
// coordinates (0, 0).
struct KQTangentFace {
    KQVector3 dPds{0.0f, 0.0f, 0.0f};
    KQVector3 dPdt{0.0f, 0.0f, 0.0f};
    KQVector3 dPdsXdPdt{0.0f, 0.0f, 0.0f};
    KQVector3 texOffset{0.0f, 0.0f, 0.0f};
};

class KQUtilTangent {
public:
    // frames: one per vertex (zero frames first); faces (optional): one per whole triangle.
    // Answers the number of triangles skipped for an index past the vertex array (each is
    // reported once per call with an assertion).
    static std::uint32_t GenerateTangentSpace(const std::uint16_t* indices, std::uint32_t indexCount,
                                              const KQTangentVertex* vertices, std::uint32_t vertexCount,
                                              std::vector<KQTangentFrame>& frames, std::vector<KQTangentFace>* faces,
                                              bool shareFrames);
    // remap[i]: the first earlier vertex that is its own representative and the SameVertex
    // of i, else i. newIndex (optional): the representatives numbered 0, 1, 2 in order of
    // first appearance, for every vertex the number of its representative. Near-linear
    // (positions are bucketed), with the result of comparing every pair.
    static void BuildSharedVertexMap(const KQTangentVertex* vertices, std::uint32_t vertexCount,
                                     std::vector<std::uint32_t>& remap, std::vector<std::uint32_t>* newIndex);
    // Squared distance below 1e-6 and normals' dot product above 0.999999.
    static bool SameVertex(const KQTangentVertex& a, const KQTangentVertex& b);
};
