/*
 * Collects triangle or quad vertices in one shared state between Begin and End, which submits them
 * in a single draw call.
 */
#include "render/KQImmediateDraw.h"

#include "platform/gfx/GfxDevice.h"
#include "render/KQRenderDevice.h"

plat::GfxResult KQImmediateDraw::Begin(std::uint32_t primitiveType) {
    State& s = sState;
    // A nested Begin fails here before any reset, so the batch already open keeps its vertices.
    if (s.open || (primitiveType != plat::kPrimTriangleList && primitiveType != plat::kPrimQuadList)) {
        return plat::kGfxErrInvalidCall;
    }
    s.open = true;
    s.dropped = false;
    s.type = primitiveType;
    s.count = 0;
    s.color = 0xFFFFFFFFu;
    s.u = s.v = 0.0f;
    return plat::kGfxOk;
}

plat::GfxResult KQImmediateDraw::End() {
    State& s = sState;
    if (!s.open) return plat::kGfxErrInvalidCall;
    // Closed before the checks, so a failed End still lets the next Begin succeed.
    s.open = false;
    const std::uint32_t corners = s.type == plat::kPrimQuadList ? 4u : 3u;
    // Six quad vertices leave 6 % 4 = 2 and nothing is drawn; eight give two quads.
    if (s.dropped || s.count % corners != 0) return plat::kGfxErrInvalidCall;
    if (s.count == 0) return plat::kGfxOk;
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return plat::kGfxErrInvalidCall;
    const plat::GfxResult format = device->SetVertexShader(plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1);
    if (plat::GfxFailed(format)) return format;
    return device->DrawPrimitiveUP(s.type, s.count / corners, s.vertices, sizeof(Vertex));
}
