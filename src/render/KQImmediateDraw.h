// KQImmediateDraw: primitives sent a vertex at a time (the effects' tracers and billboards):
// begin a triangle or quad list, give each vertex its packed colour and texture coordinate
// and then its position, which emits it; end sends them through the device's user-pointer
// draw. The vertices gather in one buffer kept for the program's life, never allocated per
// draw. Begin and end answer with the device's result (callers report it with
// KQ_FAIL_ASSERT and go on). Main thread only.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

class KQImmediateDraw {
public:
    // The most vertices one primitive list holds; further ones are dropped and the end
    // fails.
    static constexpr std::uint32_t kMaxVertices = 8192;

    // One vertex as the device reads it (position, diffuse colour, one coordinate pair).
    struct Vertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };

    // plat::kPrimTriangleList or plat::kPrimQuadList; fails while a list is open or for
    // another type.
    static plat::GfxResult Begin(std::uint32_t primitiveType);
    // The colour (32-bit ARGB) and texture coordinate 0 of the vertices that follow.
    static void Color(std::uint32_t argb) { sState.color = argb; }
    static void TexCoord0(float u, float v) {
        sState.u = u;
        sState.v = v;
    }
    // Emits a vertex at (x, y, z) / w with the current colour and coordinate. Inline: an
    // effect sends every vertex of every frame through it.
    static void Position(float x, float y, float z, float w = 1.0f) {
        State& s = sState;
        if (!s.open) return;
        if (s.count >= kMaxVertices) {
            s.dropped = true;
            return;
        }
        if (w != 1.0f && w != 0.0f) {
            x /= w;
            y /= w;
            z /= w;
        }
        s.vertices[s.count++] = Vertex{x, y, z, s.color, s.u, s.v};
    }
    // Room for `count` vertices that the caller writes whole (a shape sent in one piece):
    // null, and the shape dropped as Position drops a vertex, without an open list or when
    // they would overflow it.
    static Vertex* Reserve(std::uint32_t count) {
        State& s = sState;
        if (!s.open) return nullptr;
        if (count > kMaxVertices - s.count) {
            s.dropped = true;
            return nullptr;
        }
        Vertex* room = s.vertices + s.count;
        s.count += count;
        return room;
    }
    // Draws the vertices given since Begin; fails without an open list, with a vertex
    // count that is not a whole number of primitives, after dropped vertices, or when the
    // device refuses the draw. The list is closed either way.
    static plat::GfxResult End();

    // The vertices of the last list (kept until the next Begin), for tests.
    static const Vertex* GetVertices() { return sState.vertices; }
    static std::uint32_t GetVertexCount() { return sState.count; }
    static bool IsOpen() { return sState.open; }

private:
    struct State {
        Vertex vertices[kMaxVertices];
        std::uint32_t count = 0;
        std::uint32_t type = 0;
        std::uint32_t color = 0xFFFFFFFFu;
        float u = 0.0f, v = 0.0f;
        bool open = false;
        bool dropped = false;
    };
    static State sState;
};

inline KQImmediateDraw::State KQImmediateDraw::sState;
