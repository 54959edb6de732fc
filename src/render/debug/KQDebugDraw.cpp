/*
 * Projects debug shapes to screen pixels on the CPU and hands them to the device as
 * ready-transformed lines or triangles in one flat colour. The constructor sets the render states
 * and folds the camera into one view-projection matrix; each 3D draw then lays its points out as a
 * plain list and goes through DrawPrimitives, which fills the shared scratch list gProjected. Box,
 * sphere and cylinder draws take the shared meshes, so CreateMeshes has to run before them.
 * DrawScreenQuad stands apart: it is static, works in pixels and sets and restores its own states.
 */
#include "render/debug/KQDebugDraw.h"

#include <atomic>
#include <memory>
#include <vector>

#include "core/debug/KQDebugger.h"
#include "platform/gfx/GfxDevice.h"
#include "render/IKQSurface.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"

namespace {

bool gDebugDrawExists = false;
std::unique_ptr<KQDebugMesh> gBoxMesh;
std::unique_ptr<KQDebugMesh> gSphereMesh;
std::unique_ptr<KQDebugMesh> gCylinderMesh;

// The device reads these four floats raw, with sizeof(ScreenPoint) as the stride, so the order and
// size must match kFvfXyzRhw.
struct ScreenPoint {
    float x, y, z, rhw;
};

// The projected corners of the draw in progress; kept between draws so that drawing
// every frame does not allocate (one instance at a time, render thread only).
std::vector<ScreenPoint> gProjected;

// The flat colour of every shape: stage 0 shows the texture factor, stage 1 is off; the
// states go back, last set first, when the guard ends.
class FlatColor {
public:
    explicit FlatColor(std::uint32_t color) {
        mStates[0].Set(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
        mStates[1].Set(0, plat::kTSS_ColorArg1, plat::kTaTFactor);
        mStates[2].Set(0, plat::kTSS_AlphaOp, plat::kTopSelectArg1);
        mStates[3].Set(0, plat::kTSS_AlphaArg1, plat::kTaTFactor);
        mStates[4].Set(1, plat::kTSS_ColorOp, plat::kTopDisable);
        mStates[5].Set(1, plat::kTSS_AlphaOp, plat::kTopDisable);
        mFactor.Set(plat::kRS_TextureFactor, color);
        // The guard does not save the texture binding: stage 0 stays without a texture after it
        // ends.
        if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetTexture(0, nullptr);
    }
    ~FlatColor() {
        // The factor was set last, so it goes back first; the stage states follow from 5 down to
        // 0.
        mFactor.Restore();
        for (int i = 5; i >= 0; --i) mStates[i].Restore();
    }

private:
    KQSavedTextureStageState mStates[6];
    KQSavedRenderState mFactor;
};

// Row-vector form: the scale sits on the diagonal and the move in the bottom row, so a point is
// scaled first and then moved. The other elements are not written, so this relies on a
// default-constructed KQMatrix being the identity.
KQMatrix ScaleAndMove(const KQVector3& scale, const KQVector3& centre) {
    KQMatrix m;
    m(0, 0) = scale.x;
    m(1, 1) = scale.y;
    m(2, 2) = scale.z;
    m(3, 0) = centre.x;
    m(3, 1) = centre.y;
    m(3, 2) = centre.z;
    return m;
}

}  // namespace

KQDebugDraw::KQDebugDraw(const KQDebugCamera& camera) {
    mSaved[0].Set(plat::kRS_Lighting, 0);
    mSaved[1].Set(plat::kRS_FogEnable, 0);
    mSaved[2].Set(plat::kRS_FillMode, plat::kFillSolid);
    // Both sides of a triangle are drawn, so winding does not matter, even when a negative scale
    // mirrors a mesh.
    mSaved[3].Set(plat::kRS_CullMode, plat::kCullNone);
    mSaved[4].Set(plat::kRS_AlphaTestEnable, 0);
    mSaved[5].Set(plat::kRS_AlphaBlendEnable, 0);
    mSaved[6].Set(plat::kRS_ZEnable, 1);
    mSaved[7].Set(plat::kRS_ZWriteEnable, 1);
    // A second instance is reported but still built and usable.
    if (gDebugDrawExists) KQWriteChannel0("!!! Created more than one instance of the debug draw class !!!\n");
    gDebugDrawExists = true;
    // Not restored: debug drawing leaves the depth comparison at less-or-equal.
    if (plat::GfxDevice* device = KQGetRenderDevice()) KQ_FAIL_ASSERT(device->SetRenderState(plat::kRS_ZFunc, 0x203));
    // Multiplied once here and the camera is not kept, so later changes to it do not reach this
    // instance.
    mViewProjection = camera.view * camera.projection;
}

KQDebugDraw::~KQDebugDraw() {
    gDebugDrawExists = false;
    for (int i = 7; i >= 0; --i) mSaved[i].Restore();
}

bool KQDebugDraw::Exists() { return gDebugDrawExists; }

// Every 3D shape ends here. Points come unindexed, two a line or three a triangle; each primitive
// is projected whole or dropped whole, and the survivors go out in a single draw call.
void KQDebugDraw::DrawPrimitives(std::uint32_t type, const KQVector3* points, std::uint32_t primitiveCount,
                                 const KQMatrix& world, std::uint32_t color, bool wireframe) {
    plat::GfxDevice* device = KQGetRenderDevice();
    const KQRenderer* renderer = KQRenderer::Get();
    // Leaves before any state is touched. The renderer is needed for the screen size.
    if (!device || !renderer || primitiveCount == 0) return;
    FlatColor flat(color);
    KQSavedRenderState fill;
    if (wireframe) fill.Set(plat::kRS_FillMode, plat::kFillWireframe);
    // Any type other than a line list is read as three points a primitive, so strips and fans
    // cannot be passed.
    const std::uint32_t corners = type == plat::kPrimLineList ? 2 : 3;
    const float width = static_cast<float>(renderer->GetScreenWidth());
    const float height = static_cast<float>(renderer->GetScreenHeight());
    // With row vectors the leftmost matrix applies first: world, then view, then projection.
    const KQMatrix toClip = world * mViewProjection;
    std::vector<ScreenPoint>& out = gProjected;
    out.clear();
    out.reserve(static_cast<std::size_t>(primitiveCount) * corners);
    std::uint32_t kept = 0;
    for (std::uint32_t p = 0; p < primitiveCount; ++p) {
        ScreenPoint made[3];
        bool visible = true;
        for (std::uint32_t c = 0; c < corners && visible; ++c) {
            const KQVector3& v = points[p * corners + c];
            const KQVector4 clip = KQVector4(v.x, v.y, v.z, 1.0f) * toClip;
            // No clipping against the near plane: a primitive reaching behind the camera is left out.
            if (!(clip.w > 1e-5f)) {
                visible = false;
                break;
            }
            const float rhw = 1.0f / clip.w;
            // Maps -1..1 to pixels, with y flipped because screen rows grow downward. On a 640 x
            // 480 screen, clip x = 1, y = 1, w = 2 gives 0.5 for both after the divide, so x = 1.5
            // * 0.5 * 640 = 480 and y = 0.5 * 0.5 * 480 = 120.
            made[c] = ScreenPoint{(clip.x * rhw + 1.0f) * 0.5f * width, (1.0f - clip.y * rhw) * 0.5f * height,
                                  clip.z * rhw, rhw};
        }
        if (!visible) continue;
        // Appended only once all corners have passed, so a dropped primitive leaves no stray
        // points to shift the later ones.
        out.insert(out.end(), made, made + corners);
        ++kept;
    }
    if (kept == 0) return;
    KQ_FAIL_ASSERT(device->SetVertexShader(plat::kFvfXyzRhw));
    // The count is in primitives, not points, and covers just those kept.
    KQ_FAIL_ASSERT(device->DrawPrimitiveUP(type, kept, out.data(), sizeof(ScreenPoint)));
}

void KQDebugDraw::DrawBoxCorners(const KQVector3 c[8], std::uint32_t color, const KQTransform& transform) {
    // Pairs of corner numbers, one pair an edge: the ring 0-1-2-3, the ring 4-5-6-7, then the four
    // edges joining i to i + 4. Corners must therefore go around one face and then around the
    // opposite face in the same order.
    static const std::uint16_t kEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    KQVector3 lines[24];
    for (int i = 0; i < 24; ++i) lines[i] = c[kEdges[i]];
    DrawPrimitives(plat::kPrimLineList, lines, 12, transform.GetMatrix(), color, false);
}

void KQDebugDraw::DrawMesh(const KQDebugMesh* mesh, const KQVector3& centre, const KQVector3& scale,
                           std::uint32_t color, const KQTransform& transform) {
    // The shared mesh pointers are null before CreateMeshes and after ReleaseMeshes; shapes drawn
    // then simply do not appear.
    if (!mesh || mesh->indices.empty()) return;
    std::vector<KQVector3> triangles;
    triangles.reserve(mesh->indices.size());
    for (std::uint16_t index : mesh->indices) triangles.push_back(mesh->vertices[index]);
    DrawPrimitives(plat::kPrimTriangleList, triangles.data(), mesh->GetTriangleCount(),
                   ScaleAndMove(scale, centre) * transform.GetMatrix(), color, true);
}

void KQDebugDraw::DrawBox(const KQVector3& a, const KQVector3& b, std::uint32_t color, const KQTransform& transform) {
    // The shared box spans -1..1, so the scale is half the extent: a = (0, 0, 0) and b = (4, 2, 6)
    // give centre (2, 1, 3) and scale (2, 1, 3). The corners may come in either order, since a
    // negative scale only mirrors the box.
    DrawMesh(gBoxMesh.get(), (a + b) * 0.5f, (b - a) * 0.5f, color, transform);
}

void KQDebugDraw::DrawSphere(const KQVector3& centre, float radius, std::uint32_t color, const KQTransform& transform) {
    DrawMesh(gSphereMesh.get(), centre, KQVector3(radius, radius, radius), color, transform);
}

void KQDebugDraw::DrawCylinder(const KQVector3& base, float radius, float length, std::uint32_t color,
                               const KQTransform& transform) {
    // The shared cylinder has length 1 about its middle, so it is raised by half the length to
    // stand on base: base z 5 and length 4 give a centre at 7 and a span from 5 to 9.
    DrawMesh(gCylinderMesh.get(), base + KQVector3(0.0f, 0.0f, length / 2.0f), KQVector3(radius, radius, length), color,
             transform);
}

void KQDebugDraw::DrawCone(const KQVector3& base, float endRadius, float baseRadius, float length, std::uint32_t color,
                           const KQTransform& transform) {
    // Built anew for each call, because no scale of a shared mesh can change the ratio between the
    // two end radii. The mesh already has its real size, hence the scale of 1.
    const KQDebugMesh cone = KQMakeCylinderMesh(baseRadius, endRadius, length, 10, 2);
    DrawMesh(&cone, base + KQVector3(0.0f, 0.0f, length / 2.0f), KQVector3(1.0f, 1.0f, 1.0f), color, transform);
}

void KQDebugDraw::DrawLine(const KQVector3& a, const KQVector3& b, std::uint32_t color, const KQTransform& transform) {
    const KQVector3 points[2] = {a, b};
    DrawPrimitives(plat::kPrimLineList, points, 1, transform.GetMatrix(), color, false);
}

void KQDebugDraw::DrawTriangle(const KQVector3& a, const KQVector3& b, const KQVector3& c, std::uint32_t color,
                               const KQTransform& transform) {
    const KQVector3 points[3] = {a, b, c};
    DrawPrimitives(plat::kPrimTriangleList, points, 1, transform.GetMatrix(), color, true);
}

void KQDebugDraw::DrawIndexed(std::uint32_t vertexCount, const KQVector3* vertices, std::uint32_t indexCount,
                              const std::uint16_t* indices, std::uint32_t color, const KQTransform& transform) {
    if (!vertices || !indices) return;
    std::vector<KQVector3> triangles;
    triangles.reserve(indexCount - indexCount % 3);
    // Incomplete triples are ignored: with 8 indices, i takes 0 and 3 and stops at 6, because 6 +
    // 2 is not below 8.
    for (std::uint32_t i = 0; i + 2 < indexCount; i += 3) {
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount) continue;
        for (std::uint32_t k = 0; k < 3; ++k) triangles.push_back(vertices[indices[i + k]]);
    }
    // Counted from what was gathered, not from indexCount, as triangles may have been dropped; a
    // count of zero draws nothing.
    DrawPrimitives(plat::kPrimTriangleList, triangles.data(), static_cast<std::uint32_t>(triangles.size() / 3),
                   transform.GetMatrix(), color, true);
}

void KQDebugDraw::DrawTriangles(std::uint32_t, const KQVector3* vertices, std::uint32_t indexCount,
                                const std::uint32_t* indices, std::uint32_t color, const KQTransform& transform) {
    if (!vertices || !indices) return;
    std::vector<KQVector3> triangles;
    triangles.reserve(indexCount - indexCount % 3);
    for (std::uint32_t i = 0; i + 2 < indexCount; i += 3) {
        for (std::uint32_t k = 0; k < 3; ++k) triangles.push_back(vertices[indices[i + k]]);
    }
    DrawPrimitives(plat::kPrimTriangleList, triangles.data(), static_cast<std::uint32_t>(triangles.size() / 3),
                   transform.GetMatrix(), color, true);
}

void KQDebugDraw::DrawScreenQuad(IKQSurface* texture, float x, float y, float width, float height,
                                 std::uint32_t color, bool alphaView) {
    plat::GfxDevice* device = KQGetRenderDevice();
    KQRenderer* renderer = KQRenderer::Get();
    if (!device || !renderer) return;
    using plat::kTaTexture;
    using plat::kTaTFactor;
    KQSavedTextureStageState stages[12];
    stages[0].Set(0, plat::kTSS_ColorOp, plat::kTopModulate);
    stages[1].Set(0, plat::kTSS_ColorArg1, kTaTFactor);
    stages[2].Set(0, plat::kTSS_ColorArg2, alphaView ? kTaTexture | plat::kTaAlphaReplicate : kTaTexture);
    // In the alpha view the texture's alpha is already shown as colour, so the output alpha comes
    // from the factor alone. Modulating here as well would fade the grey levels by the same alpha
    // a second time.
    stages[3].Set(0, plat::kTSS_AlphaOp, alphaView ? plat::kTopSelectArg1 : plat::kTopModulate);
    stages[4].Set(0, plat::kTSS_AlphaArg1, kTaTFactor);
    stages[5].Set(0, plat::kTSS_AlphaArg2, kTaTexture);
    stages[6].Set(1, plat::kTSS_ColorOp, plat::kTopDisable);
    stages[7].Set(1, plat::kTSS_AlphaOp, plat::kTopDisable);
    stages[8].Set(0, plat::kTSS_AddressU, plat::kTexAddressClamp);
    stages[9].Set(0, plat::kTSS_AddressV, plat::kTexAddressClamp);
    stages[10].Set(0, plat::kTSS_AddressW, plat::kTexAddressClamp);
    KQSavedRenderState states[8];
    states[0].Set(plat::kRS_TextureFactor, color);
    states[1].Set(plat::kRS_AlphaTestEnable, 1);
    states[2].Set(plat::kRS_AlphaRef, 0);
    states[3].Set(plat::kRS_AlphaFunc, 0x204);
    states[4].Set(plat::kRS_AlphaBlendEnable, 1);
    states[5].Set(plat::kRS_SrcBlend, plat::kBlendSrcAlpha);
    states[6].Set(plat::kRS_DestBlend, plat::kBlendInvSrcAlpha);
    states[7].Set(plat::kRS_FillMode, plat::kFillSolid);
    KQ_FAIL_ASSERT(device->SetTexture(0, texture ? renderer->GetSurfaceTexture(texture) : nullptr));
    KQ_FAIL_ASSERT(device->SetVertexShader(plat::kFvfXyzRhw | plat::kFvfTex1));
    // The device addresses every texture in 0..1, whatever its layout.
    struct QuadVertex {
        float x, y, z, rhw, u, v;
    };
    // The corners are already in pixels: rhw 1 means no perspective, and z 0 is the front of the
    // depth range. Depth testing stays as the caller left it.
    const QuadVertex quad[4] = {{x, y, 0.0f, 1.0f, 0.0f, 0.0f},
                                {x + width, y, 0.0f, 1.0f, 1.0f, 0.0f},
                                {x + width, y + height, 0.0f, 1.0f, 1.0f, 1.0f},
                                {x, y + height, 0.0f, 1.0f, 0.0f, 1.0f}};
    KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(QuadVertex)));
    KQ_FAIL_ASSERT(device->SetTexture(0, nullptr));
    // Undone in reverse: the render states were set after the stage states, so they go back first.
    for (int i = 7; i >= 0; --i) states[i].Restore();
    for (int i = 10; i >= 0; --i) stages[i].Restore();
}

void KQDebugDraw::CreateMeshes() {
    // The Draw methods' scales depend on these sizes: a half extent, a radius and a full length
    // must each be 1 here. Change one and its Draw method has to change with it.
    gBoxMesh = std::make_unique<KQDebugMesh>(KQMakeBoxMesh(2.0f, 2.0f, 2.0f));
    gSphereMesh = std::make_unique<KQDebugMesh>(KQMakeSphereMesh(1.0f, 10, 10));
    gCylinderMesh = std::make_unique<KQDebugMesh>(KQMakeCylinderMesh(1.0f, 1.0f, 1.0f, 10, 2));
}

void KQDebugDraw::ReleaseMeshes() {
    gBoxMesh.reset();
    gSphereMesh.reset();
    gCylinderMesh.reset();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<ScreenPoint>().swap(gProjected);
}

// The pointers are borrowed: CreateMeshes and ReleaseMeshes both destroy the meshes they point to.
const KQDebugMesh* KQDebugDraw::GetBoxMesh() { return gBoxMesh.get(); }
const KQDebugMesh* KQDebugDraw::GetSphereMesh() { return gSphereMesh.get(); }
const KQDebugMesh* KQDebugDraw::GetCylinderMesh() { return gCylinderMesh.get(); }
