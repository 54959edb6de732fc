// The vertex constant registers all shader programs share (-96..95, four floats each,
// matrices transposed into four registers), the pixel constants, the current object the
// constants are computed for, the mesh vertex layouts A to P and the functions that fill
// the registers for an object, its lights and its bones.
#pragma once

#include <cstdint>

#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "render/KQColor.h"
#include "render/KQDeviceShadow.h"
#include "render/KQRenderDevice.h"
#include "render/KQTextureStage.h"
#include "render/shader/KQShaderDevice.h"
#include "render/shader/KQShaderLight.h"

namespace KQShaderRegister {
inline constexpr std::int32_t kWorldViewProjection = -96;  // to -93
inline constexpr std::int32_t kCameraPosition = -92;
inline constexpr std::int32_t kDarkMapCoordinates = -91;
inline constexpr std::int32_t kStage0Coordinates = -89;
inline constexpr std::int32_t kDetailCoordinates = -87;
inline constexpr std::int32_t kStage2Coordinates = -85;
inline constexpr std::int32_t kFogRange = -83;
inline constexpr std::int32_t kFogColor = -82;
inline constexpr std::int32_t kAmbient = -80;
inline constexpr std::int32_t kDirectionalDirection = -78;
inline constexpr std::int32_t kDirectionalColor = -77;
inline constexpr std::int32_t kLight0 = -76;  // to -73
inline constexpr std::int32_t kLight1 = -72;  // to -69
inline constexpr std::int32_t kLightProjection = -68;  // to -65
inline constexpr std::int32_t kSpecularPower = -64;
// The environment matrix sits below the shadow-map projection so that the two never
// share a register.
inline constexpr std::int32_t kEnvironmentMatrix = -61;  // to -58
inline constexpr std::int32_t kShadowProjection = -57;   // to -54
inline constexpr std::int32_t kShadowOffset = -53;
// The shadow-mapped light a vertex lighting or vertex specular pass lights along with its own.
inline constexpr std::int32_t kLight2 = -52;  // to -49
inline constexpr std::int32_t kLightingWeight = -40;
inline constexpr std::int32_t kBones = 4;  // three a bone
// Bones whose registers stay within 95.
inline constexpr std::uint32_t kMaxBones = (95 - kBones + 1) / 3;
}  // namespace KQShaderRegister

namespace KQPixelRegister {
inline constexpr std::uint32_t kEnvironmentLevel = 4;
inline constexpr std::uint32_t kLightColor = 5;
inline constexpr std::uint32_t kRoomAmbient = 6;
inline constexpr std::uint32_t kShadow = 7;
}  // namespace KQPixelRegister

// Register helpers (nothing without a device). The one-register form is inline: a batch
// draw's set-up and every object transform send several.
inline void KQSetVertexConstant(std::int32_t reg, float x, float y, float z, float w) {
    const float data[4] = {x, y, z, w};
    if (plat::GfxDevice* device = KQGetRenderDevice()) KQSendVertexRegisters(*device, reg, data, 1);
}
// Four registers: the matrix transposed (register reg + i holds column i).
void KQSetVertexMatrix(std::int32_t reg, const KQMatrix& matrix);
void KQSetPixelConstant(std::uint32_t reg, float x, float y, float z, float w);
void KQSetPixelConstant(std::uint32_t reg, const KQColor& color);

// The object being drawn.
struct KQShaderObject {
    KQMatrix world;
    KQTransform transform;
    KQShaderCamera camera;
};
const KQShaderObject& KQGetShaderObject();

// Makes them the current object, brings the light set's lights into its space and sets
// the transform, camera position, fog range and fog colour registers.
void KQSetObjectTransform(const KQMatrix& world, const KQTransform& transform, const KQShaderCamera& camera);
// What the transform and camera position registers of an object transform hold: worked out
// from the object's matrix and transform and the camera alone, so an object set again under
// the same camera (a model's deferred mesh) sends the same values without working them out.
struct KQObjectTransformRegisters {
    float columns[16];
    float eye[4];
};
void KQMakeObjectTransformRegisters(const KQMatrix& world, const KQTransform& transform, const KQShaderCamera& camera,
                                    KQObjectTransformRegisters& out);
// KQSetObjectTransform with its registers made for the same world, transform and camera.
void KQSetObjectTransform(const KQMatrix& world, const KQTransform& transform, const KQShaderCamera& camera,
                          const KQObjectTransformRegisters& registers);
// How many times an object transform has been set: a draw that sees the same count sees
// the same object and the same lights in its space (every batch draw asks).
extern std::uint32_t gObjectTransforms;
inline std::uint32_t KQGetObjectTransformCount() { return gObjectTransforms; }

// Layouts A to P (index 0 to 15), built by KQBuildVertexLayouts at start-up.
enum KQVertexLayout : std::uint32_t { kLayoutA = 0, kLayoutB, kLayoutC, kLayoutD, kLayoutE, kLayoutF, kLayoutG,
                                      kLayoutH, kLayoutI, kLayoutJ, kLayoutK, kLayoutL, kLayoutM, kLayoutN,
                                      kLayoutO, kLayoutP, kLayoutCount };
void KQBuildVertexLayouts();
const KQVertexAttributeFormat& KQGetVertexLayout(KQVertexLayout layout);
// The shared layouts themselves (built by KQBuildVertexLayouts).
extern KQVertexAttributeFormat gVertexLayouts[kLayoutCount];
// Whether the format is one of the shared layouts above (its storage never moves).
inline bool KQIsVertexLayout(const KQVertexAttributeFormat* format) {
    return format >= gVertexLayouts && format < gVertexLayouts + kLayoutCount;
}
// The declaration tokens of a layout, ending in kVsdEnd.
const std::uint32_t* KQGetVertexLayoutDeclaration(KQVertexLayout layout);
// FindVertexDeclaration's answer when no layout fits: the line and the assertion, and null.
const KQVertexAttributeFormat* KQRefuseVertexDeclaration(std::uint32_t format, std::uint32_t flags);
// The layout of a geometry format and three flags; null, with a line on channel 0 and an
// assertion, when none fits. Inline: every mesh draw asks.
inline const KQVertexAttributeFormat* FindVertexDeclaration(std::uint32_t format, bool tangents, bool lightingColour,
                                                            bool darkMap) {
    const std::uint32_t flags = (tangents ? 1u : 0u) + (lightingColour ? 2u : 0u) + (darkMap ? 4u : 0u);
    static constexpr KQVertexLayout kMix2[6] = {kLayoutB, kLayoutF, kLayoutI, kLayoutK, kLayoutM, kLayoutO};
    static constexpr KQVertexLayout kMix6[6] = {kLayoutC, kLayoutG, kLayoutJ, kLayoutL, kLayoutN, kLayoutP};
    switch (format) {
        case 0: return &gVertexLayouts[kLayoutA];
        case 11: return &gVertexLayouts[kLayoutE];
        case 10: return &gVertexLayouts[tangents ? kLayoutH : kLayoutD];
        case 2:
            if (flags < 6) return &gVertexLayouts[kMix2[flags]];
            break;
        case 6:
            if (flags < 6) return &gVertexLayouts[kMix6[flags]];
            break;
        default: break;
    }
    return KQRefuseVertexDeclaration(format, flags);
}

// colourScale may be null.
void SetDirectionalLightConstants(const KQShaderLight* light, const KQColor* colourScale);
void SetPointLightConstants(const KQShaderLight* light, std::int32_t firstRegister);
// The sun (when asked) and the first two lights of the node list; returns how many of
// those lights it loaded (0 to 2).
std::uint32_t SetBatchLightConstants(bool withSun);
void SetSpotProjectionConstants(const KQShaderLight& light);
void SetSpecularPowerConstant(float power);
inline void SetAmbientConstant(const KQColor& colour) {
    KQSetVertexConstant(KQShaderRegister::kAmbient, colour.r, colour.g, colour.b, colour.a);
}
void SetRoomAmbientPixelConstant();
// Binds a texture stage to a device stage and, unless reg is -1, sets its coordinate
// scale and offset register; a stage without a surface unbinds the device stage.
void KQSetTextureStage(std::int32_t reg, std::uint32_t stage, const KQTextureStage& textureStage);
// The skin palette of the next skinned draw (row-vector matrices); at most kMaxBones are
// kept, a longer palette is cut with an assertion.
void KQSetSkinPalette(const KQMatrix* bones, std::uint32_t count);
void SetBonePaletteConstants();

// The matrices of the spot projection.
KQMatrix KQLookAtRH(const KQVector3& eye, const KQVector3& target, const KQVector3& up);
KQMatrix KQPerspectiveFovRH(float fovY, float aspect, float zNear, float zFar);
