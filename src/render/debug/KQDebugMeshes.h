// The debug shapes' meshes, made by our own small generators: a box, a sphere and a
// cylinder (or cone) as indexed triangle lists around the origin. The renderer makes the
// three shared meshes at start-up (KQDebugDraw::CreateMeshes).
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQVector.h"

struct KQDebugMesh {
    std::vector<KQVector3> vertices;
    std::vector<std::uint16_t> indices;  // three a triangle
    std::uint32_t GetTriangleCount() const { return static_cast<std::uint32_t>(indices.size() / 3); }
};

// A box of that width (x), height (y) and depth (z), centred on the origin: 24 vertices (four
// a face), 12 triangles.
KQDebugMesh KQMakeBoxMesh(float width, float height, float depth);
// A sphere of that radius about the origin: slices around z, stacks from pole to pole
// (slices at least 3, stacks at least 2): two poles and (stacks - 1) rings.
KQDebugMesh KQMakeSphereMesh(float radius, std::uint32_t slices, std::uint32_t stacks);
// A cylinder along z, centred on the origin, of that length: radius1 at -z, radius2 at +z
// (a cone when they differ), stacks bands along its side, both ends closed.
KQDebugMesh KQMakeCylinderMesh(float radius1, float radius2, float length, std::uint32_t slices, std::uint32_t stacks);
