/*
 * Builds box, sphere and cylinder meshes by first laying out vertices in a fixed order and then
 * computing triangle indices from that order. The sphere and cylinder place rings of vertices
 * around z and find them again through a small ring function, so the vertex loops and the index
 * formulas must change together.
 */
#include "render/debug/KQDebugMeshes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kPi = 3.14159265359f;

// Indices are cut to 16 bits, so vertex numbers must stay below 65536. The clamps in the
// generators ensure it: the largest sphere has 2 + 127 * 256 = 32514 vertices, the largest
// cylinder 129 * 256 + 2 = 33026.
void AddTriangle(KQDebugMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.indices.push_back(static_cast<std::uint16_t>(a));
    mesh.indices.push_back(static_cast<std::uint16_t>(b));
    mesh.indices.push_back(static_cast<std::uint16_t>(c));
}

}  // namespace

KQDebugMesh KQMakeBoxMesh(float width, float height, float depth) {
    KQDebugMesh mesh;
    const float x = width * 0.5f, y = height * 0.5f, z = depth * 0.5f;
    // Each face: its normal axis and sign; corners go around it.
    const KQVector3 faces[6][4] = {
        {{x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}},       {{-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-x, -y, -z}},
        {{-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}},       {{-x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}},
        {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}},       {{-x, y, -z}, {x, y, -z}, {x, -y, -z}, {-x, -y, -z}},
    };
    for (const auto& face : faces) {
        // Taken before the four corners are added, so it is the number of the face's first one;
        // the face is split along its 0-2 diagonal.
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), face, face + 4);
        AddTriangle(mesh, base, base + 1, base + 2);
        AddTriangle(mesh, base, base + 2, base + 3);
    }
    return mesh;
}

KQDebugMesh KQMakeSphereMesh(float radius, std::uint32_t slices, std::uint32_t stacks) {
    KQDebugMesh mesh;
    // Out-of-range counts are adjusted, not refused; this also keeps the divisions below away from
    // zero.
    slices = std::clamp(slices, 3u, 256u);
    stacks = std::clamp(stacks, 2u, 128u);
    mesh.vertices.emplace_back(0.0f, 0.0f, radius);
    // The poles are single vertices, so i skips 0 and stacks. With 10 slices and 10 stacks that
    // makes 9 rings and 92 vertices.
    for (std::uint32_t i = 1; i < stacks; ++i) {
        const float phi = kPi * static_cast<float>(i) / static_cast<float>(stacks);
        for (std::uint32_t j = 0; j < slices; ++j) {
            const float theta = kTwoPi * static_cast<float>(j) / static_cast<float>(slices);
            mesh.vertices.emplace_back(radius * std::sin(phi) * std::cos(theta), radius * std::sin(phi) * std::sin(theta),
                                       radius * std::cos(phi));
        }
    }
    mesh.vertices.emplace_back(0.0f, 0.0f, -radius);
    const auto bottom = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    // The leading 1 steps over the top pole, and j % slices closes the ring without a duplicate
    // vertex: with 10 slices, ring(2, 3) is 14 and ring(1, 10) is 1 again.
    auto ring = [slices](std::uint32_t i, std::uint32_t j) { return 1 + (i - 1) * slices + j % slices; };
    for (std::uint32_t j = 0; j < slices; ++j) AddTriangle(mesh, 0, ring(1, j + 1), ring(1, j));
    // Joins neighbouring rings, two triangles a slice. With 2 stacks there is one ring and this
    // loop does not run; the two caps meet there.
    for (std::uint32_t i = 1; i + 1 < stacks; ++i) {
        for (std::uint32_t j = 0; j < slices; ++j) {
            AddTriangle(mesh, ring(i, j), ring(i, j + 1), ring(i + 1, j));
            AddTriangle(mesh, ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j));
        }
    }
    // The ring order is swapped against the top cap, so both caps wind alike seen from outside.
    for (std::uint32_t j = 0; j < slices; ++j) AddTriangle(mesh, bottom, ring(stacks - 1, j), ring(stacks - 1, j + 1));
    return mesh;
}

KQDebugMesh KQMakeCylinderMesh(float radius1, float radius2, float length, std::uint32_t slices, std::uint32_t stacks) {
    KQDebugMesh mesh;
    slices = std::clamp(slices, 3u, 256u);
    stacks = std::clamp(stacks, 1u, 128u);
    const float half = length * 0.5f;
    // Side rings from -z to +z.
    for (std::uint32_t i = 0; i <= stacks; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(stacks);
        // The radius runs linearly along the side: 3 to 1 over 2 stacks gives rings of 3, 2 and 1.
        const float r = radius1 + (radius2 - radius1) * t;
        for (std::uint32_t j = 0; j < slices; ++j) {
            const float theta = kTwoPi * static_cast<float>(j) / static_cast<float>(slices);
            mesh.vertices.emplace_back(r * std::cos(theta), r * std::sin(theta), -half + length * t);
        }
    }
    auto ring = [slices](std::uint32_t i, std::uint32_t j) { return i * slices + j % slices; };
    for (std::uint32_t i = 0; i < stacks; ++i) {
        for (std::uint32_t j = 0; j < slices; ++j) {
            AddTriangle(mesh, ring(i, j), ring(i + 1, j), ring(i, j + 1));
            AddTriangle(mesh, ring(i, j + 1), ring(i + 1, j), ring(i + 1, j + 1));
        }
    }
    // The two ends, each a fan about its centre.
    const auto low = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.emplace_back(0.0f, 0.0f, -half);
    // Holds only while the two centre vertices are added one right after the other.
    const auto high = low + 1;
    mesh.vertices.emplace_back(0.0f, 0.0f, half);
    for (std::uint32_t j = 0; j < slices; ++j) {
        AddTriangle(mesh, low, ring(0, j), ring(0, j + 1));
        AddTriangle(mesh, high, ring(stacks, j + 1), ring(stacks, j));
    }
    return mesh;
}
