// KQShaderDecal: what a decal hands the projection shader: its triangles (three vertices
// each, already in world space), the texture they show and the decal's colour and alpha at
// the moment it draws. The vertices belong to the decal and stay valid for the draw only.
#pragma once

#include <cstdint>

#include "render/KQColor.h"

class IKQSurface;

// One decal vertex, 24 bytes: position, ARGB colour, texture coordinates.
struct KQDecalVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(KQDecalVertex) == 24, "a decal vertex is 24 bytes");

struct KQShaderDecal {
    const KQDecalVertex* vertices = nullptr;
    std::uint32_t vertexCount = 0;  // a multiple of three
    IKQSurface* texture = nullptr;  // null: untextured
    KQColor color{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the texture; alpha fades the decal
};
