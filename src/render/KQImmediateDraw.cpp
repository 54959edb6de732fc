#include "render/KQImmediateDraw.h"

#include "platform/gfx/GfxDevice.h"
#include "render/KQRenderDevice.h"

namespace {

struct ImmediateState {
    KQImmediateDraw::Vertex vertices[KQImmediateDraw::kMaxVertices];
    std::uint32_t count = 0;
    std::uint32_t type = 0;
    std::uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
    bool open = false;
    bool dropped = false;
};

ImmediateState& State() {
    static ImmediateState state;
    return state;
}

}  // namespace

plat::GfxResult KQImmediateDraw::Begin(std::uint32_t primitiveType) {
    ImmediateState& s = State();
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

void KQImmediateDraw::Color(std::uint32_t argb) { State().color = argb; }

void KQImmediateDraw::TexCoord0(float u, float v) {
    State().u = u;
    State().v = v;
}

void KQImmediateDraw::Position(float x, float y, float z, float w) {
    ImmediateState& s = State();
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

plat::GfxResult KQImmediateDraw::End() {
    ImmediateState& s = State();
    if (!s.open) return plat::kGfxErrInvalidCall;
    s.open = false;
    const std::uint32_t corners = s.type == plat::kPrimQuadList ? 4u : 3u;
    if (s.dropped || s.count % corners != 0) return plat::kGfxErrInvalidCall;
    if (s.count == 0) return plat::kGfxOk;
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return plat::kGfxErrInvalidCall;
    const plat::GfxResult format = device->SetVertexShader(plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1);
    if (plat::GfxFailed(format)) return format;
    return device->DrawPrimitiveUP(s.type, s.count / corners, s.vertices, sizeof(Vertex));
}

const KQImmediateDraw::Vertex* KQImmediateDraw::GetVertices() { return State().vertices; }
std::uint32_t KQImmediateDraw::GetVertexCount() { return State().count; }
bool KQImmediateDraw::IsOpen() { return State().open; }
