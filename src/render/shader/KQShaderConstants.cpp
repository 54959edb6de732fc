/*
 * Turns the current object, its lights, texture stages and bones into the constant registers the
 * shader programs read, and keeps the table of vertex layouts. KQSetObjectTransform has to come
 * first for an object: it stores the object, brings the light set into object space and sends the
 * transform, eye and fog registers. The light setters then read those object-space results, and
 * SetSpotProjectionConstants reads the stored world matrix. Bones take two steps: KQSetSkinPalette
 * copies them and SetBonePaletteConstants sends them. Without a device the stored state still
 * changes, but no registers are sent.
 */
#include "render/shader/KQShaderConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "render/KQDeviceShadow.h"
#include "render/KQRenderDevice.h"
#include "render/KQRoomLights.h"
#include "render/KQSceneShaderSettings.h"

KQVertexAttributeFormat gVertexLayouts[kLayoutCount];
std::uint32_t gObjectTransforms = 0;

namespace {

KQShaderObject gObject;
// Holds the palette between KQSetSkinPalette and the draws that send it; only the first gBoneCount
// entries are meaningful.
KQMatrix gBones[KQShaderRegister::kMaxBones];
std::uint32_t gBoneCount = 0;

using namespace plat;

constexpr std::uint32_t kPosition = KQVsdReg(0, kVdtFloat3);
constexpr std::uint32_t kNormal = KQVsdReg(3, kVdtNormPacked3);
constexpr std::uint32_t kColour = KQVsdReg(5, kVdtColor);
constexpr std::uint32_t kColour12 = KQVsdReg(12, kVdtColor);
constexpr std::uint32_t kUV0 = KQVsdReg(9, kVdtFloat2);
constexpr std::uint32_t kUV1 = KQVsdReg(10, kVdtFloat2);
constexpr std::uint32_t kUV2 = KQVsdReg(11, kVdtFloat2);
constexpr std::uint32_t kBoneIndices = KQVsdReg(6, kVdtShort4);
constexpr std::uint32_t kBoneWeights = KQVsdReg(7, kVdtFloat3);
constexpr std::uint32_t kTangent = KQVsdReg(1, kVdtNormPacked3);
constexpr std::uint32_t kBinormal = KQVsdReg(2, kVdtNormPacked3);
constexpr std::uint32_t kDarkMapUV = KQVsdReg(8, kVdtFloat2);
constexpr std::uint32_t kS0 = KQVsdStream(0), kS1 = KQVsdStream(1), kS2 = KQVsdStream(2);

// The order of tokens within a stream is the byte order of its vertex, since offsets are summed as
// the tokens are walked. Moving an entry here shifts everything after it in each layout built from
// the macro.
#define KQ_B kPosition, kNormal, kColour, kUV0
#define KQ_C KQ_B, kUV1, kUV2
#define KQ_D KQ_B, kBoneIndices, kBoneWeights
#define KQ_I kPosition, kNormal, kColour12, kUV0
#define KQ_J KQ_I, kUV1, kUV2
const std::uint32_t kDeclA[] = {kS0, kPosition, kColour, kUV0, kVsdEnd};
const std::uint32_t kDeclB[] = {kS0, KQ_B, kVsdEnd};
const std::uint32_t kDeclC[] = {kS0, KQ_C, kVsdEnd};
const std::uint32_t kDeclD[] = {kS0, KQ_D, kVsdEnd};
const std::uint32_t kDeclE[] = {kS0, kPosition, kColour, kUV0, kUV1, kVsdEnd};
const std::uint32_t kDeclF[] = {kS0, KQ_B, kS1, kTangent, kBinormal, kVsdEnd};
const std::uint32_t kDeclG[] = {kS0, KQ_C, kS1, kTangent, kBinormal, kVsdEnd};
const std::uint32_t kDeclH[] = {kS0, KQ_D, kS1, kTangent, kBinormal, kVsdEnd};
const std::uint32_t kDeclI[] = {kS0, KQ_I, kS1, kColour, kVsdEnd};
const std::uint32_t kDeclJ[] = {kS0, KQ_J, kS1, kColour, kVsdEnd};
const std::uint32_t kDeclK[] = {kS0, KQ_I, kS1, kColour, kS2, kTangent, kBinormal, kVsdEnd};
const std::uint32_t kDeclL[] = {kS0, KQ_J, kS1, kColour, kS2, kTangent, kBinormal, kVsdEnd};
const std::uint32_t kDeclM[] = {kS0, KQ_B, kS1, kDarkMapUV, kVsdEnd};
const std::uint32_t kDeclN[] = {kS0, KQ_C, kS1, kDarkMapUV, kVsdEnd};
const std::uint32_t kDeclO[] = {kS0, KQ_B, kS1, kDarkMapUV, kS2, kTangent, kBinormal, kVsdEnd};
const std::uint32_t kDeclP[] = {kS0, KQ_C, kS1, kDarkMapUV, kS2, kTangent, kBinormal, kVsdEnd};
#undef KQ_B
#undef KQ_C
#undef KQ_D
#undef KQ_I
#undef KQ_J
// Indexed by KQVertexLayout, so the order must stay that of kLayoutA to kLayoutP.
const std::uint32_t* const kDeclarations[kLayoutCount] = {kDeclA, kDeclB, kDeclC, kDeclD, kDeclE, kDeclF,
                                                          kDeclG, kDeclH, kDeclI, kDeclJ, kDeclK, kDeclL,
                                                          kDeclM, kDeclN, kDeclO, kDeclP};

// The product a x b as the vertex registers take it: out[4 * i + r] is row r of column i.
// Each element is the row-times-column sum KQMatrix's product works out, term after term
// in its order, so the bits are the product's; SSE2 sums a column's four rows side by side
// (column i is a's columns, each times one element of b's column i).
void ProductColumns(const KQMatrix& a, const KQMatrix& b, float out[16]) {
    const float* x = a.m;
    const float* y = b.m;
#if defined(__SSE2__)
    __m128 c0 = _mm_loadu_ps(x), c1 = _mm_loadu_ps(x + 4), c2 = _mm_loadu_ps(x + 8), c3 = _mm_loadu_ps(x + 12);
    // The loads take a's rows; after the transpose c0 to c3 hold its columns, which the loop
    // scales and adds.
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    for (int i = 0; i < 4; ++i) {
        __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(y[i]));
        sum = _mm_add_ps(sum, _mm_mul_ps(c1, _mm_set1_ps(y[4 + i])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c2, _mm_set1_ps(y[8 + i])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c3, _mm_set1_ps(y[12 + i])));
        // Each pass fills one whole register, so the result can be sent as it stands, without the
        // transposing KQSetVertexMatrix does.
        _mm_storeu_ps(out + 4 * i, sum);
    }
#else
    for (int i = 0; i < 4; ++i) {
        for (int r = 0; r < 4; ++r) {
            out[4 * i + r] = x[r * 4] * y[i] + x[r * 4 + 1] * y[4 + i] + x[r * 4 + 2] * y[8 + i] + x[r * 4 + 3] * y[12 + i];
        }
    }
#endif
}

KQVector3 Normalized(const KQVector3& v) {
    const float length = std::sqrt(v.Dot(v));
    // A zero vector comes back unchanged, which avoids a division by zero.
    return length > 0.0f ? v * (1.0f / length) : v;
}

// The object-space direction of the last light direction turned: the sun is turned by the
// same rotation again for object after object. Keyed on the bits of both inputs.
struct TurnedDirection {
    KQMatrix33 rotation;
    KQVector3 direction;
    KQVector3 result;
    bool valid = false;
};
// A single entry shared by the sun and the spot lights. TransformLights turns the sun first, so a
// spot light with another direction replaces the entry and the next object's sun is worked out
// afresh.
TurnedDirection gLastTurn;

KQVector3 ObjectDirection(const KQTransform& transform, const KQVector3& direction) {
    TurnedDirection& last = gLastTurn;
    // Comparing bits can only err towards recomputing: 0.0 and -0.0 count as different. Position
    // and scale are not part of the key because the result is a normalized direction that depends
    // on the rotation alone.
    if (last.valid && std::memcmp(&last.rotation, &transform.GetRotation(), sizeof last.rotation) == 0 &&
        std::memcmp(&last.direction, &direction, sizeof last.direction) == 0)
        return last.result;
    last.rotation = transform.GetRotation();
    last.direction = direction;
    last.result = Normalized(transform.InverseRotate(direction));
    last.valid = true;
    return last.result;
}

}  // namespace

// Reads the world-space members and writes only the object-space ones, so it can be repeated for
// object after object without the light drifting.
void KQShaderLight::TransformToObject(const KQTransform& transform) {
    // A zero scale counts as 1, which keeps the attenuation distances finite. KQSetObjectTransform
    // treats the fog distances the same way.
    const float scale = transform.GetScale() != 0.0f ? transform.GetScale() : 1.0f;
    if (type == kPoint || type == kSpot) objectPosition = transform.InverseTransformPoint(position);
    if (type == kDirectional || type == kSpot) objectDirection = ObjectDirection(transform, direction);
    objectStart = attenuationStart / scale;
    objectEnd = attenuationEnd / scale;
    // The falloff is the line intercept + slope * distance, 1 at the start and 0 at the end. With
    // attenuation 10 to 30 and scale 2 the object range is 5 to 15, so slope is -0.1 and intercept
    // 1.5: distance 5 gives 1, distance 15 gives 0. An empty or reversed range gives a constant 1
    // instead of dividing by zero.
    if (objectEnd > objectStart) {
        slope = -1.0f / (objectEnd - objectStart);
        intercept = objectEnd / (objectEnd - objectStart);
    } else {
        slope = 0.0f;
        intercept = 1.0f;
    }
}

KQShaderLightSet::KQShaderLightSet() { mSun.type = KQShaderLight::kDirectional; }

void KQShaderLightSet::TransformLights(const KQTransform& transform) {
    mSun.TransformToObject(transform);
    for (auto& list : mLists) {
        // A light found in two lists is simply transformed twice to the same values. Entries are
        // dereferenced unchecked, so a list must not hold null or a light that is gone.
        for (KQShaderLight* light : list) light->TransformToObject(transform);
    }
}

// The sun is not in a list and stays as it is.
void KQShaderLightSet::ClearLists() {
    for (auto& list : mLists) list.clear();
}

void KQSetVertexMatrix(std::int32_t reg, const KQMatrix& matrix) {
    // One register a column, written out: every object transform sends one.
    const float* m = matrix.m;
    // Element m[4 * row + column] moves to data[4 * column + row]. The translation in m[12] to
    // m[14] thereby lands in the w of the first three registers, where a four-component dot
    // product with a position adds it.
    const float data[16] = {m[0], m[4], m[8],  m[12], m[1], m[5], m[9],  m[13],
                            m[2], m[6], m[10], m[14], m[3], m[7], m[11], m[15]};
    if (plat::GfxDevice* device = KQGetRenderDevice()) KQSendVertexRegisters(*device, reg, data, 4);
}

void KQSetPixelConstant(std::uint32_t reg, float x, float y, float z, float w) {
    const float data[4] = {x, y, z, w};
    if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetPixelShaderConstant(reg, data, 1);
}

void KQSetPixelConstant(std::uint32_t reg, const KQColor& color) { KQSetPixelConstant(reg, color.r, color.g, color.b, color.a); }

const KQShaderObject& KQGetShaderObject() { return gObject; }

void KQMakeObjectTransformRegisters(const KQMatrix& world, const KQTransform& transform, const KQShaderCamera& camera,
                                    KQObjectTransformRegisters& out) {
    ProductColumns(world, camera.viewProjection, out.columns);
    // The eye is moved into object space once here, so it can be compared with untransformed
    // vertex positions.
    const KQVector3 eye = transform.InverseTransformPoint(camera.position);
    out.eye[0] = eye.x;
    out.eye[1] = eye.y;
    out.eye[2] = eye.z;
    out.eye[3] = 0.0f;
}

void KQSetObjectTransform(const KQMatrix& world, const KQTransform& transform, const KQShaderCamera& camera,
                          const KQObjectTransformRegisters& made) {
    // Counted before the device check, because the stored object and the lights change even when
    // nothing can be sent.
    ++gObjectTransforms;
    gObject.world = world;
    gObject.transform = transform;
    gObject.camera = camera;
    // Must run before any light setter for this object; a light added to the set afterwards keeps
    // its old object-space values until the next object transform.
    KQShaderLightSet::Get().TransformLights(transform);
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    using namespace KQShaderRegister;
    KQSendVertexRegisters(*device, kWorldViewProjection, made.columns, 4);
    const float scale = transform.GetScale() != 0.0f ? transform.GetScale() : 1.0f;
    // Fog distances are divided by the scale to match distances measured in object space: a near
    // distance of 100 on an object of scale 2 becomes 50.
    const float registers[2][4] = {{GetFogNear() / scale, GetFogFar() / scale, 0.0f, 0.0f},
                                   {gFogColor.r, gFogColor.g, gFogColor.b, gFogColor.a}};
    KQSendVertexRegisters(*device, kCameraPosition, made.eye, 1);
    KQSendVertexRegisters(*device, kFogRange, registers[0], 1);
    KQSendVertexRegisters(*device, kFogColor, registers[1], 1);
}

void KQSetObjectTransform(const KQMatrix& world, const KQTransform& transform, const KQShaderCamera& camera) {
    KQObjectTransformRegisters made;
    KQMakeObjectTransformRegisters(world, transform, camera, made);
    KQSetObjectTransform(world, transform, camera, made);
}

// Has to run before a layout is selected for drawing, since the lookups only hand out addresses or
// references into the table it fills.
void KQBuildVertexLayouts() {
    for (std::uint32_t i = 0; i < kLayoutCount; ++i) KQBuildAttributeFormat(&gVertexLayouts[i], kDeclarations[i]);
}

// The remainder keeps an out-of-range value inside the table: 16 wraps to layout A.
const KQVertexAttributeFormat& KQGetVertexLayout(KQVertexLayout layout) { return gVertexLayouts[layout % kLayoutCount]; }

const std::uint32_t* KQGetVertexLayoutDeclaration(KQVertexLayout layout) { return kDeclarations[layout % kLayoutCount]; }

// Reached for an unknown format, and for formats 2 and 6 when lighting colour and dark map are
// asked for together (flags 6 or 7). Callers have to cope with the null.
const KQVertexAttributeFormat* KQRefuseVertexDeclaration(std::uint32_t format, std::uint32_t flags) {
    // A geometry of an unknown format is not drawn; the program goes on.
    KQDebugPrintf("Invalid format %u (flags = %08X). Could not find a matching declaration.\n", format, flags);
    KQASSERT(false && "Could not find a matching declaration");
    return nullptr;
}

void SetDirectionalLightConstants(const KQShaderLight* light, const KQColor* colourScale) {
    using namespace KQShaderRegister;
    if (light && light->type == KQShaderLight::kDirectional) {
        const KQVector3& d = light->objectDirection;
        KQColor c = light->color;
        // The scale also applies to alpha, not just to the colour.
        if (colourScale) c = KQColor(c.r * colourScale->r, c.g * colourScale->g, c.b * colourScale->b, c.a * colourScale->a);
        // Both registers through the one device, looked up once.
        plat::GfxDevice* device = KQGetRenderDevice();
        if (!device) return;
        const float registers[2][4] = {{d.x, d.y, d.z, 0.0f}, {c.r, c.g, c.b, c.a}};
        KQSendVertexRegisters(*device, kDirectionalDirection, registers[0], 1);
        KQSendVertexRegisters(*device, kDirectionalColor, registers[1], 1);
        return;
    }
    if (light) KQASSERT(false && "SetDirectionalLightVSRegs encountered an invalid light type");
    // A missing or wrong light clears both registers, so the sun of an earlier draw does not
    // linger. Only the wrong type asserts; null is a normal way to ask for no sun.
    KQSetVertexConstant(kDirectionalDirection, 0.0f, 0.0f, 0.0f, 0.0f);
    KQSetVertexConstant(kDirectionalColor, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Fills four registers from firstRegister: position, direction, colour with the cone cosine in w,
// and attenuation. Any other light type, or null, clears all four.
void SetPointLightConstants(const KQShaderLight* light, std::int32_t firstRegister) {
    if (!light || (light->type != KQShaderLight::kPoint && light->type != KQShaderLight::kSpot)) {
        for (std::int32_t i = 0; i < 4; ++i) KQSetVertexConstant(firstRegister + i, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const bool spot = light->type == KQShaderLight::kSpot;
    const KQVector3& p = light->objectPosition;
    const KQVector3& d = light->objectDirection;
    KQSetVertexConstant(firstRegister, p.x, p.y, p.z, 0.0f);
    if (spot) {
        KQSetVertexConstant(firstRegister + 1, d.x, d.y, d.z, 0.0f);
    } else {
        // TransformToObject leaves a point light's objectDirection alone, so zeros are sent in
        // place of whatever it holds.
        KQSetVertexConstant(firstRegister + 1, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    KQSetVertexConstant(firstRegister + 2, light->color.r, light->color.g, light->color.b, spot ? light->coneCos : 0.0f);
    KQSetVertexConstant(firstRegister + 3, light->intercept, light->slope, light->objectStart, light->objectEnd);
}

std::uint32_t SetBatchLightConstants(bool withSun) {
    KQShaderLightSet& set = KQShaderLightSet::Get();
    SetDirectionalLightConstants(withSun ? &set.GetSun() : nullptr, nullptr);
    const auto& nodeLights = set.GetList(KQShaderLightSet::kNodeLights);
    // Lights past the second are ignored. With fewer than two, the registers of the unused slot
    // keep their earlier contents, and the returned count tells which slots were written.
    const std::size_t n = std::min<std::size_t>(nodeLights.size(), 2);
    for (std::size_t i = 0; i < n; ++i)
        SetPointLightConstants(nodeLights[i], KQShaderRegister::kLight0 + 4 * static_cast<std::int32_t>(i));
    return static_cast<std::uint32_t>(n);
}

KQMatrix KQLookAtRH(const KQVector3& eye, const KQVector3& target, const KQVector3& up) {
    // In a right-handed view the camera looks down its negative z, so z points from the target
    // back to the eye. The up vector must not be parallel to it, or the cross product for x
    // vanishes and the matrix collapses.
    const KQVector3 z = Normalized(eye - target);
    const KQVector3 x = Normalized(up.Cross(z));
    const KQVector3 y = z.Cross(x);
    return KQMatrix(x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, -x.Dot(eye), -y.Dot(eye), -z.Dot(eye),
                    1.0f);
}

// Takes the angle in radians and maps depth to 0..1. With near 1 and far 11 the depth terms are
// both -1.1: z = -1 gives 0 / 1 = 0, and z = -11 gives 11 / 11 = 1. Near and far must differ.
KQMatrix KQPerspectiveFovRH(float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    const float depth = zNear - zFar;
    return KQMatrix(xScale, 0.0f, 0.0f, 0.0f, 0.0f, yScale, 0.0f, 0.0f, 0.0f, 0.0f, zFar / depth, -1.0f, 0.0f, 0.0f,
                    zNear * zFar / depth, 0.0f);
}

void SetSpotProjectionConstants(const KQShaderLight& light) {
    KQVector3 up(0.0f, 0.0f, 1.0f);
    // Within about 8 degrees of the z axis the usual up vector is too close to the light's
    // direction for a stable cross product, so x takes over. The threshold assumes a direction of
    // unit length.
    if (std::fabs(light.direction.Dot(up)) >= 0.99f) up = KQVector3(1.0f, 0.0f, 0.0f);
    const KQMatrix view = KQLookAtRH(light.position, light.position + light.direction, up);
    // The cone angle is a half angle in degrees: 30 becomes a full 60 degrees, about 1.047
    // radians. The light's range serves as the far plane.
    const KQMatrix projection = KQPerspectiveFovRH(2.0f * light.coneAngle * 0.0174533f, 1.0f, 0.1f, light.range);
    // Moves x and y from -1..1 to 0..1 after the divide by w, as texture coordinates need; depth
    // is left alone.
    const KQMatrix bias(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f);
    // Position and direction are world-space here, so the object's world matrix goes in front and
    // the shader can feed in object-space vertices.
    KQSetVertexMatrix(KQShaderRegister::kLightProjection, gObject.world * view * projection * bias);
}

void SetSpecularPowerConstant(float power) {
    // Scales the power to 0..1: 32 becomes about 0.252, and anything above 127 becomes 1.
    const float p = std::clamp(power, 0.0f, 127.0f) / 127.0f;
    KQSetVertexConstant(KQShaderRegister::kSpecularPower, p, p, p, p);
}

void SetRoomAmbientPixelConstant() {
    KQRoomLights* lights = KQRoomLights::Get();
    // No room lights, or no current ambient colour, sends zeros rather than keeping the previous
    // room's value.
    const KQColor* ambient = lights ? lights->GetCurrentAmbientColor() : nullptr;
    KQSetPixelConstant(KQPixelRegister::kRoomAmbient, ambient ? *ambient : KQColor(0.0f, 0.0f, 0.0f, 0.0f));
}

void KQSetTextureStage(std::int32_t reg, std::uint32_t stage, const KQTextureStage& textureStage) {
    if (!textureStage.GetSurface().Get()) {
        // The coordinate register is left untouched on this path, even when reg names one.
        if (plat::GfxDevice* device = KQGetRenderDevice()) KQSendNoTexture(*device, stage);
        return;
    }
    ApplyTextureStage(stage, textureStage);
    if (reg != -1) {
        const KQVector2& scale = textureStage.GetUVScale();
        const KQVector2& offset = textureStage.GetUVOffset();
        KQSetVertexConstant(reg, scale.x, scale.y, offset.x, offset.y);
    }
}

void KQSetSkinPalette(const KQMatrix* bones, std::uint32_t count) {
    if (count > KQShaderRegister::kMaxBones) {
        KQASSERT(false && "skin palette longer than the bone registers");
        count = KQShaderRegister::kMaxBones;
    }
    // The matrices are copied, so the caller's array need not outlive this call.
    for (std::uint32_t i = 0; i < count; ++i) gBones[i] = bones[i];
    gBoneCount = bones ? count : 0;
}

void SetBonePaletteConstants() {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    for (std::uint32_t j = 0; j < gBoneCount; ++j) {
        float data[12];
        for (int column = 0; column < 3; ++column) {
            // Three columns are enough because the fourth column of an affine row-vector matrix is
            // always 0, 0, 0, 1. The translation in row 3 ends up in each register's w.
            for (int row = 0; row < 4; ++row) data[column * 4 + row] = gBones[j](row, column);
        }
        // Bone j starts at register 4 + 3 * j. The last of the 30 bones, j = 29, takes 91 to 93
        // and stays below the limit of 95.
        KQSendVertexRegisters(*device, KQShaderRegister::kBones + 3 * static_cast<std::int32_t>(j), data, 3);
    }
}
