/*
 * Draw takes a mesh down one of four paths: shadow caster, shadow receiver, the generic passes or
 * the concrete shader's batch draw. While a KQShaderBatchRun is open, it compares a key of the
 * coming set-up with the one left by the last draw, and sends only the part that differs. The
 * generic path fills the shared light lists through ChooseLights and then blends passes over each
 * other in a fixed order: lighting, primary texture, specular, environment, fog. The tuning
 * settings steer nearly every choice and are bound to console variables here.
 */
#include "render/shader/KQCoreShader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssertCount.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQDeviceCheck.h"
#include "render/KQDeviceShadow.h"
#include "render/KQRenderDevice.h"
#include "render/KQSceneShaderSettings.h"
#include "render/shader/KQShaderPrograms.h"

KQCoreShaderSettings gCoreShaderSettings;
std::int32_t KQCoreShader::sRenderMode = KQCoreShader::kNormal;

namespace {

KQCoreShaderSettings& S() { return gCoreShaderSettings; }

KQPerfLabel gChooseLightsLabel("ChooseLights");

}  // namespace

// The material and the dark map stage are compared by address, not by content. A material edited
// in place during a run therefore still compares equal, and only KQShaderBatchRun::Interrupt makes
// the next draw send it again.
struct KQCoreShader::BatchKey {
    const KQCoreShader* shader = nullptr;
    const KQShaderMaterial* material = nullptr;
    const KQTextureStage* darkMap = nullptr;
    std::uint32_t vertexFormat = 0;
    std::uint32_t objectTransform = 0;

    bool operator==(const BatchKey&) const = default;
    // The same set-up but for the object transform and what depends on it.
    bool SameSetUp(const BatchKey& other) const {
        // Must name every field but objectTransform. The defaulted operator== takes in a new field
        // by itself, this list does not.
        return shader == other.shader && material == other.material && darkMap == other.darkMap &&
               vertexFormat == other.vertexFormat;
    }
};

namespace {

// A count rather than a flag, so runs may nest: closing an inner run takes it from 2 to 1 and the
// outer one stays open.
std::uint32_t gBatchRuns = 0;
// The set-up the last draw left on the device, when it was a whole batch set-up of an open
// run; cleared by every other draw.
KQCoreShader::BatchKey gLastBatch;

// Only a change in this sum between two readings has meaning; Draw reads it before and after a
// set-up.
std::uint32_t ProblemCount() { return KQGetAssertFailureCount() + KQGetDeviceFailureCount(); }

// Registers one console variable per setting by the address of the member. The type is passed as
// text, and nothing in the macro checks it against the member's real type, so the two must be kept
// in step by hand.
#define KQ_SHADER_VARIABLE(name, member, type) \
    KQConsoleVariable g_##member##Variable(name, &gCoreShaderSettings.member, type, 0)
KQ_SHADER_VARIABLE("envTest", envTest, "bool");
KQ_SHADER_VARIABLE("useMultipassPipeline", useMultipassPipeline, "bool");
KQ_SHADER_VARIABLE("renderSimpleLighting", renderSimpleLighting, "bool");
KQ_SHADER_VARIABLE("renderPixelLighting", renderPixelLighting, "bool");
KQ_SHADER_VARIABLE("renderPrimary", renderPrimary, "bool");
KQ_SHADER_VARIABLE("renderVertexSpecular", renderVertexSpecular, "bool");
KQ_SHADER_VARIABLE("renderPixelSpecular", renderPixelSpecular, "bool");
KQ_SHADER_VARIABLE("renderDecals", renderDecals, "bool");
KQ_SHADER_VARIABLE("renderEnv", renderEnv, "bool");
KQ_SHADER_VARIABLE("renderFog", renderFog, "bool");
KQ_SHADER_VARIABLE("PixelSizeShadowMap", pixelSizeShadowMap, "float");
KQ_SHADER_VARIABLE("PixelSizePixelDiffuse", pixelSizePixelDiffuse, "float");
KQ_SHADER_VARIABLE("PixelSizePixelSpecular", pixelSizePixelSpecular, "float");
KQ_SHADER_VARIABLE("PixelSizeVertexDiffuse", pixelSizeVertexDiffuse, "float");
KQ_SHADER_VARIABLE("PixelSizeVertexSpecular", pixelSizeVertexSpecular, "float");
KQ_SHADER_VARIABLE("PixelSizeEnv", pixelSizeEnv, "float");
KQ_SHADER_VARIABLE("PixelSizeDecal", pixelSizeDecal, "float");
KQ_SHADER_VARIABLE("RenderFogMinPercent", renderFogMinPercent, "float");
KQ_SHADER_VARIABLE("bumpTest", bumpTest, "bool");
KQ_SHADER_VARIABLE("envTestLevel", envTestLevel, "float");
KQ_SHADER_VARIABLE("specMinExp", specMinExp, "float");
KQ_SHADER_VARIABLE("projShadowBlurOffset", projShadowBlurOffset, "float");
KQ_SHADER_VARIABLE("bumpTestForceAll", bumpTestForceAll, "bool");
KQ_SHADER_VARIABLE("bumpFlat", bumpFlat, "bool");
KQ_SHADER_VARIABLE("specMaskTest", specMaskTest, "bool");
KQ_SHADER_VARIABLE("specMaskForceAll", specMaskForceAll, "bool");
KQ_SHADER_VARIABLE("specPixelAlways", specPixelAlways, "bool");
KQ_SHADER_VARIABLE("specTexLookup", specTexLookup, "bool");
KQ_SHADER_VARIABLE("darkMapEnable", darkMapEnable, "bool");
#undef KQ_SHADER_VARIABLE

}  // namespace

// Room for 16 lights a list spares the usual draw any allocation; a 17th light is still taken, and
// the list grows.
KQLightLists::KQLightLists() {
    vertexDiffuse.reserve(16);
    vertexSpecular.reserve(16);
    pixelDiffuse.reserve(16);
    pixelSpecular.reserve(16);
}

// Clearing a vector keeps its storage, so the reserved room serves every later draw.
void KQLightLists::Clear() {
    vertexDiffuse.clear();
    vertexSpecular.clear();
    pixelDiffuse.clear();
    pixelSpecular.clear();
}

// The contents belong to the latest generic draw. Starting another one while a pass still reads
// the lists would replace them under it.
KQLightLists& KQCoreShader::GetLightLists() {
    static KQLightLists lists;
    return lists;
}

KQShaderBatchRun::KQShaderBatchRun() {
    ++gBatchRuns;
    // Forgets the set-up on opening too, so the first draw of a run, nested or not, never relies
    // on what came before it.
    Interrupt();
}

KQShaderBatchRun::~KQShaderBatchRun() {
    --gBatchRuns;
    Interrupt();
}

// An empty key has a null shader, while the key of a draw inside a run holds the drawing shader,
// so the two can never match.
void KQShaderBatchRun::Interrupt() { gLastBatch = KQCoreShader::BatchKey(); }

// Example in one run, same shader, material, stage and vertex format, with transform counts 5, 5
// and 6: the first draw calls RenderBatch, the second sends only its geometry, the third calls
// RenderBatchAfterNewTransform.
void KQCoreShader::Draw(KQShaderMesh& mesh, const float bounds[4], float pixelSize) {
    const bool batch = mShaderId >= kFirstBatchShader && mShaderId < kNoShader;
    // Only a batch draw sends its set-up through the device shadow's senders alone.
    const bool shadowed = sRenderMode == kNormal && batch && !UseMultipass();
    // Held in an optional so that it is made only for a draw that is not shadowed, yet lasts until
    // whichever return ends the function.
    std::optional<KQDeviceShadowPause> pause;
    if (!shadowed) pause.emplace();
    // The object constants write registers no batch set-up writes.
    SetupObjectConstants(mesh);
    const bool inRun = shadowed && gBatchRuns != 0;
    const BatchKey key = inRun ? BatchKey{this, &mesh.GetShaderMaterial(), &mesh.GetDarkMapStage(),
                                          mesh.GetVertexFormat(), KQGetObjectTransformCount()}
                               : BatchKey();
    // Only the draw straight after a batch set-up may find it still in place: every draw
    // forgets it here, and a batch draw in an open run whose set-up went through keeps its own.
    const BatchKey previous = std::exchange(gLastBatch, BatchKey());
    // The shadow modes are tested first and so win over the multipass settings. A shader whose id
    // is outside 12 to 29 also comes through here, and reaches RenderBatch when neither applies.
    if (!shadowed) {
        if (sRenderMode == kShadowCaster) {
            DrawShadowCaster(mesh);
        } else if (sRenderMode == kShadowReceiver) {
            DrawShadowReceiver(mesh);
        } else if (UseMultipass()) {
            DrawGeneric(mesh, bounds, pixelSize);
        } else {
            RenderBatch(mesh, bounds, pixelSize);
        }
        return;
    }
    if (!inRun) {
        RenderBatch(mesh, bounds, pixelSize);
        return;
    }
    // Every batch set-up ends in the geometry's one draw.
    if (key == previous) {
        mesh.DrawGeometry(false, true);
        // The exchange above emptied the stored key. Without putting it back, a third identical
        // draw would send the whole set-up again.
        gLastBatch = key;
        return;
    }
    const std::uint32_t problems = ProblemCount();
    if (key.SameSetUp(previous)) {
        RenderBatchAfterNewTransform(mesh, bounds, pixelSize);
    } else {
        RenderBatch(mesh, bounds, pixelSize);
    }
    // If the set-up raised a problem the key stays empty, so the next draw can't take a short path
    // over a half-sent state.
    if (ProblemCount() == problems) gLastBatch = key;
}

void KQCoreShader::SelectVertexProgram(std::uint32_t index) {
    // An index out of range is asserted and leaves the current vertex program selected.
    if (index >= kIndexedVertexPrograms) {
        KQASSERT(false && "vertex program index out of range");
        return;
    }
    KQ_FAIL_ASSERT(SetBuiltInVertexProgram(static_cast<KQVertexProgramId>(index)));
}

void KQCoreShader::RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) {
    DrawGeneric(mesh, bounds, pixelSize);
}

void KQCoreShader::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) {
    RenderBatch(mesh, bounds, pixelSize);
}

void KQCoreShader::DrawGeneric(KQShaderMesh& mesh, const float bounds[4], float pixelSize) {
    KQLightLists& lists = GetLightLists();
    // ChooseLights only appends, so without this the previous mesh's lights would light this one
    // as well.
    lists.Clear();
    ChooseLights(mesh, lists, pixelSize);
    if (mesh.GetShaderMaterial().blend.mode == 1) {
        DrawMultipass(mesh, lists, bounds, pixelSize);
    } else {
        DrawAlphaMultipass(mesh, lists, bounds, pixelSize);
    }
}

// Sorts the sun, then the room lights, then the node lights into the lists. Size limits are
// strict: with the default of 7, a mesh of size 7.0 counts as too small and one of 7.1 does not.
void KQCoreShader::ChooseLights(const KQShaderMesh& mesh, KQLightLists& lists, float pixelSize) {
    KQPerfScope scope(gChooseLightsLabel);
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    // Strictly greater: with the default minimum of 1, a specular power of 1 gives no specular
    // lights.
    const bool specular = material.specularPower > S().specMinExp;
    const std::uint32_t lighting = mesh.GetLightingType();
    const bool isStatic = lighting == KQShaderMesh::kDarkMapped || lighting == KQShaderMesh::kStatic;
    const bool perPixel = (material.bumpStage.GetSurface().Get() || S().bumpTest) && mesh.HasTangentSpace();

    KQShaderLightSet& set = KQShaderLightSet::Get();
    KQShaderLight* sun = &set.GetSun();
    // Static and dark-mapped meshes take no diffuse light from the sun, but can still get its
    // specular below. For other meshes the sun has no lower size limit: when too small for
    // per-pixel lighting it falls back to per-vertex.
    if (!isStatic) {
        if (perPixel && pixelSize > S().pixelSizePixelDiffuse) {
            lists.pixelDiffuse.push_back(sun);
        } else {
            lists.vertexDiffuse.push_back(sun);
        }
    }
    if (specular) {
        if (perPixel && pixelSize > S().pixelSizePixelSpecular) {
            lists.pixelSpecular.push_back(sun);
        } else if (pixelSize > S().pixelSizeVertexSpecular) {
            lists.vertexSpecular.push_back(sun);
        }
    }

    for (KQShaderLightSet::List list : {KQShaderLightSet::kRoomLights, KQShaderLightSet::kNodeLights}) {
        for (KQShaderLight* light : set.GetList(list)) {
            // A ready shadow-mapped light goes to the pixel lists whether or not the mesh can be
            // bump-lit, and is dropped altogether on a small mesh. The continue keeps it out of
            // the ordinary choice below, which would list it twice.
            if (light->IsReadyShadowMapped()) {
                if (pixelSize > S().pixelSizeShadowMap) {
                    lists.pixelDiffuse.push_back(light);
                    if (specular) lists.pixelSpecular.push_back(light);
                }
                continue;
            }
            // Once two lights are in the pixel diffuse list, further per-vertex ones are dropped,
            // so order matters. On a mesh of size 10 without a bump map, an ordinary light after
            // two shadow-mapped ones is left out; ahead of them it is kept.
            if (perPixel && pixelSize > S().pixelSizePixelDiffuse) {
                lists.pixelDiffuse.push_back(light);
            } else if (pixelSize > S().pixelSizeVertexDiffuse && lists.pixelDiffuse.size() < 2) {
                lists.vertexDiffuse.push_back(light);
            }
            if (specular) {
                if (perPixel && pixelSize > S().pixelSizePixelSpecular) {
                    lists.pixelSpecular.push_back(light);
                } else if (pixelSize > S().pixelSizeVertexSpecular) {
                    lists.vertexDiffuse.push_back(light);
                }
            }
        }
    }
}

namespace {

// NaN fails both comparisons and infinity fails the second, so neither needs a test of its own.
bool FiniteNonNegative(float v) { return v >= 0.0f && v <= std::numeric_limits<float>::max(); }
bool FiniteNonNegative(const KQColor& c) { return FiniteNonNegative(c.r) && FiniteNonNegative(c.g) && FiniteNonNegative(c.b); }
bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A light the vertex-lighting programs add a finite, non-negative colour of.
bool AddsNonNegativeLight(const KQShaderLight& light) {
    return FiniteNonNegative(light.color) && Finite(light.objectPosition) && Finite(light.objectDirection) &&
           std::isfinite(light.intercept) && std::isfinite(light.slope) && std::isfinite(light.coneCos);
}

}  // namespace

// False is the cautious answer and costs only extra passes. A wrong true would drop visible light,
// so any new feature of the first pass needs its own test here.
bool KQCoreShader::LightsToOpaqueWhite(const KQShaderMesh& mesh, const KQLightLists& lists) const {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    if (material.blend.mode != 1 || material.alphaTest.mode != kAlphaTest_Off) return false;
    // Every pixel a later pass reaches (depth equal, no alpha test) was drawn by the first.
    const KQDepthState& depth = material.depth;
    if (depth.enable != kDepth_Off && depth.comparison != kCompare_LessEqual && depth.comparison != kCompare_Equal &&
        depth.comparison != kCompare_Always) {
        return false;
    }
    // The first pass is the vertex lighting with the lighting colours at full weight.
    if (S().bumpTest || !S().darkMapEnable || mesh.GetLightingType() == KQShaderMesh::kDarkMapped) return false;
    const KQColor ambient = GetAmbientColor();
    // The sum is tested, not its parts: ambient 0.3 with emissive -0.1 gives 0.2 and passes. The
    // alpha handed over is not looked at.
    if (!FiniteNonNegative(KQColor(ambient.r + material.emissiveColor.r, ambient.g + material.emissiveColor.g,
                                   ambient.b + material.emissiveColor.b, ambient.a))) {
        return false;
    }
    // With simple lighting off, DrawMultipass gives the first pass no vertex lights, so there are
    // none to test.
    if (S().renderSimpleLighting) {
        for (const KQShaderLight* light : lists.vertexDiffuse) {
            if (!AddsNonNegativeLight(*light)) return false;
        }
    }
    // Its alpha is the base texel's.
    return KQStageSamplesOpaque(material.baseStage, false) && mesh.HasWhiteLightingColours();
}

void KQCoreShader::DrawMultipass(KQShaderMesh& mesh, KQLightLists& lists, const float bounds[4], float pixelSize) {
    plat::GfxDevice* device = KQGetRenderDevice();
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const bool opaque = material.blend.mode == 1;
    constexpr std::uint32_t kRGB = plat::kColorWriteRed | plat::kColorWriteGreen | plat::kColorWriteBlue;
    if (!opaque && device) device->SetRenderState(plat::kRS_ColorWriteEnable, kRGB);

    // The first pass replaces what the target holds; the later ones add to its result or multiply
    // it.
    ApplyBlendState(kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha);
    ApplyAlphaTestState(material.alphaTest);
    ApplyDepthState(material.depth);

    // A shadow-mapped light the additive pixel lighting would add alone is lit in the first pass.
    const KQShaderLight* shadowLight = ShadowLightOfLightingPass(mesh, lists);
    if (S().renderSimpleLighting && !lists.vertexDiffuse.empty()) {
        DrawVertexLighting(mesh, lists.vertexDiffuse.data(), static_cast<std::uint32_t>(lists.vertexDiffuse.size()),
                           shadowLight);
    } else {
        // Drawn even without lights, since the later passes build on its colour and, under the
        // equal comparison, on the depth already stored.
        DrawVertexLighting(mesh, nullptr, 0, shadowLight);
    }

    // From here on only pixels at the stored depth are drawn, so depth writes can stop. A material
    // that compares with Always keeps its own state, as its pixels need not match the stored
    // depth.
    if (material.depth.comparison != kCompare_Always) ApplyDepthState(kDepth_On, kCompare_Equal, kDepthWrite_Off);
    ApplyAlphaTestState(kAlphaTest_Off, kCompare_GreaterEqual, 0);

    // The first pass adds white lighting colours to non-negative light under an opaque base
    // texel, so it writes opaque white (clamped) wherever it draws. The later passes reach only
    // pixels the first pass drew: the additive pixel lighting adds nothing a clamping target
    // can hold, alpha included, and is not drawn. When the primary pass multiplies by opaque
    // white as well, it and the additive specular passes after it change nothing either.
    const bool litWhite = LightsToOpaqueWhite(mesh, lists);
    const bool staysWhite = litWhite && PrimaryPassIsOpaqueWhite(mesh);
    const KQShaderLightSet& set = KQShaderLightSet::Get();
    if (!litWhite && !shadowLight && S().renderPixelLighting &&
        (!lists.pixelDiffuse.empty() || !set.GetList(KQShaderLightSet::kPixelLights).empty())) {
        ApplyBlendState(kBlend_On, kBlendFactor_One, kBlendFactor_One);
        DrawPixelLighting(mesh, lists.pixelDiffuse.data(), static_cast<std::uint32_t>(lists.pixelDiffuse.size()));
    }

    if (!staysWhite && S().renderPrimary) {
        // Multiplies the light gathered so far by the primary pass, which is why diffuse light
        // comes before it and specular after. Light of 0.3 + 0.2 under a texel of 0.8 gives 0.4; a
        // specular 0.1 then adds in full to make 0.5.
        ApplyBlendState(kBlend_On, kBlendFactor_DestColor, kBlendFactor_Zero);
        DrawPrimaryPass(mesh);
        if (!opaque && device) {
            // Draws the primary pass again for alpha alone, unblended, so the target gets that
            // alpha without the lighting multiplied in. The mask then returns to colour only for
            // the passes that follow.
            device->SetRenderState(plat::kRS_ColorWriteEnable, plat::kColorWriteAlpha);
            ApplyBlendState(kBlend_Off, kBlendFactor_One, kBlendFactor_Zero);
            DrawPrimaryPass(mesh);
            device->SetRenderState(plat::kRS_ColorWriteEnable, kRGB);
        }
    }

    // The decal step draws nothing.
    if (S().renderDecals && pixelSize > S().pixelSizeDecal) ApplyBlendState(kBlend_On, kBlendFactor_SrcAlpha,
                                                                            kBlendFactor_InvSrcAlpha);

    ApplyBlendState(kBlend_On, kBlendFactor_One, kBlendFactor_One);
    // The shadow-mapped light's specular, added alone after the directional light's, is
    // lit in that light's pass.
    const KQShaderLight* specularLight = staysWhite ? nullptr : ShadowLightOfSpecularPass(mesh, lists, pixelSize);
    if (!staysWhite && S().renderVertexSpecular && !lists.vertexSpecular.empty() &&
        pixelSize > S().pixelSizeVertexSpecular) {
        DrawVertexSpecular(mesh, lists.vertexSpecular.data(), static_cast<std::uint32_t>(lists.vertexSpecular.size()),
                           specularLight);
    }
    // A light in specularLight is left to the vertex specular pass; drawing this pass too would
    // add it a second time.
    if (!staysWhite && !specularLight && S().renderPixelSpecular && !lists.pixelSpecular.empty() &&
        pixelSize > S().pixelSizePixelSpecular) {
        DrawPixelSpecular(mesh, lists.pixelSpecular.data(), static_cast<std::uint32_t>(lists.pixelSpecular.size()),
                          pixelSize);
    }
    if (S().renderEnv && pixelSize > S().pixelSizeEnv) DrawEnvironmentPass(mesh);

    const KQVector3& eye = KQGetShaderObject().camera.position;
    const float dx = bounds[0] - eye.x, dy = bounds[1] - eye.y, dz = bounds[2] - eye.z;
    // Measures to the far side of the bounding sphere, so a mesh only partly in the fog still gets
    // its pass. With fog from 50 to 150, a centre 90 away and radius 10 give (100 - 50) / 100 =
    // 0.5. At 30 away the factor is -0.1 and the pass is skipped under the default minimum of 0.
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz) + bounds[3];
    const float range = GetFogFar() - GetFogNear();
    // Equal near and far distances would divide by zero; the factor becomes 0 instead, which the
    // default minimum of 0 does not let through.
    const float factor = range != 0.0f ? (distance - GetFogNear()) / range : 0.0f;
    if (S().renderFog && factor > S().renderFogMinPercent) {
        // The factors are the reverse of usual blending: source alpha is the share of the picture
        // that stays. An alpha of 0.75 keeps three quarters of it and adds a quarter of the fog
        // pass's colour.
        ApplyBlendState(kBlend_On, kBlendFactor_InvSrcAlpha, kBlendFactor_SrcAlpha);
        DrawFogPass(mesh);
    }
}
