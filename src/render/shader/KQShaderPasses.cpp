// The passes of the core shader's generic path, the alpha-object composite, the shadow
// caster and receiver modes and the programs of simple drawables.
#include <algorithm>
#include <cmath>

#include "core/debug/KQDebugger.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/KQSceneShaderSettings.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderManager.h"
#include "render/shader/KQShaderPrograms.h"
#include "render/shader/KQShaderSystem.h"

namespace {

using namespace KQShaderRegister;
using KQPixelRegister::kLightColor;

// Settings are read through this at every use, so a changed setting takes effect with the next
// draw.
KQCoreShaderSettings& S() { return gCoreShaderSettings; }

KQPerfLabel gEffectLightsLabel("DrawRoomGeometry_DrawEffectLights");
// The map used by materials of environment type 1; while it is null DrawEnvironmentPass draws
// nothing.
KQComPtr<IKQSurface> gEnvironmentMap;
// Kept from BeginShadowReceiverRender for the draws that follow, because each mesh has to combine
// it with its own world matrix.
KQMatrix gReceiverMatrix;

void PixelProgram(KQPixelProgramId id) { KQ_FAIL_ASSERT(SetBuiltInPixelProgram(id)); }
void VertexProgram(KQVertexProgramId id) { KQ_FAIL_ASSERT(SetBuiltInVertexProgram(id)); }

KQColor Multiply(const KQColor& a, const KQColor& b) { return KQColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

// A stage that holds a surface with no coordinate change.
KQTextureStage PlainStage(const KQComPtr<IKQSurface>& surface) {
    return KQTextureStage(surface, kAddress_Wrap, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Linear);
}

void SetStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
    if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetTextureStageState(stage, state, value);
}

void UnbindStage(std::uint32_t stage) {
    if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetTexture(stage, nullptr);
}

bool HasTexture(const KQTextureStage& stage) { return stage.GetSurface().Get() != nullptr; }

}  // namespace

// With the bump test on, a test map stands in for a missing bump map, or for all of them with
// bumpTestForceAll. A surface without a bump map of its own can therefore count as bump-mapped in
// the passes below. The result refers to the material's stage or a shared one, so it must not
// outlive the material.
const KQTextureStage& KQCoreShader::ChooseBumpStage(const KQShaderMaterial& material) {
    if (S().bumpTest && (!HasTexture(material.bumpStage) || S().bumpTestForceAll))
        return S().bumpFlat ? GetFlatBumpStage() : GetBumpTestStage();
    return material.bumpStage;
}

// Stage 3 gets a texture in both cases, so the specular programs need no variant without a mask.
void KQCoreShader::ApplySpecularMask(const KQShaderMaterial& material) {
    if (!HasTexture(material.specularMaskStage) || (S().specMaskTest && S().specMaskForceAll)) {
        // Copying the base stage keeps its address mode and coordinate settings; only the surface
        // is exchanged for the default one.
        KQTextureStage mask = material.baseStage;
        mask.SetSurface(GetShaderDefaultSurface());
        KQSetTextureStage(kStage0Coordinates, 3, mask);
    } else {
        KQSetTextureStage(kStage0Coordinates, 3, material.specularMaskStage);
    }
}

// Returns the one shadow-mapped light that DrawVertexLighting can add in its single pass, or null
// when that light needs an additive draw of its own in DrawPixelLighting. Each test below rules
// out a case in which the combined pass would differ from the separate ones or has no program for
// it.
const KQShaderLight* KQCoreShader::ShadowLightOfLightingPass(const KQShaderMesh& mesh,
                                                             const KQLightLists& lists) const {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    if (!LightsShadowMapInPass() || !S().renderSimpleLighting || !S().renderPixelLighting) return nullptr;
    // The additive pass writes alpha 1 over the lighting's: the one pass writes 1, which no
    // alpha test may read in place of the base texel's.
    if (material.alphaTest.mode != kAlphaTest_Off) return nullptr;
    // The bump test and dark-mapped meshes use pixel programs of their own in the lighting pass,
    // and those have no shadow-mapped variant here.
    if (S().bumpTest || (mesh.GetLightingType() == KQShaderMesh::kDarkMapped && S().darkMapEnable)) return nullptr;
    const auto& vertex = lists.vertexDiffuse;
    // A leading directional light takes no point light slot, so it is subtracted as 1. One
    // directional and two point lights give 3 - 1 = 2, which fits one pass; a third point light
    // would need a second.
    const std::size_t points = vertex.size() - (!vertex.empty() && vertex[0]->type == KQShaderLight::kDirectional);
    if (points > 2) return nullptr;  // more than one pass of vertex lighting
    // The combined program has room for exactly one such light, and effect lights would need
    // additive draws anyway.
    if (lists.pixelDiffuse.size() != 1 || !KQShaderLightSet::Get().GetList(KQShaderLightSet::kPixelLights).empty()) {
        return nullptr;
    }
    const KQShaderLight* light = lists.pixelDiffuse[0];
    if (light->type == KQShaderLight::kDirectional || !light->IsReadyShadowMapped()) return nullptr;
    // A first pass lit to white skips the additive pass: only light that cannot darken may join it.
    if (!(light->color.r >= 0.0f && light->color.g >= 0.0f && light->color.b >= 0.0f)) return nullptr;
    // A bump-mapped surface is lit by the light per pixel.
    if (HasTexture(ChooseBumpStage(material)) && mesh.HasTangentSpace()) return nullptr;
    return light;
}

// The counterpart for specular: the light is returned only when the directional vertex specular
// and the shadow-mapped pixel specular would both be drawn, so that one pass can replace the two.
// If either is switched off or too small on screen, the result is null.
const KQShaderLight* KQCoreShader::ShadowLightOfSpecularPass(const KQShaderMesh& mesh, const KQLightLists& lists,
                                                             float pixelSize) const {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    if (!LightsShadowMapInPass() || material.specularPower == 0.0f || S().specPixelAlways) return nullptr;
    // The vertex specular draws the directional light's...
    if (!S().renderVertexSpecular || pixelSize <= S().pixelSizeVertexSpecular || lists.vertexSpecular.empty() ||
        lists.vertexSpecular[0]->type != KQShaderLight::kDirectional) {
        return nullptr;
    }
    // ...and the pixel specular the one shadow-mapped light's, per vertex.
    if (!S().renderPixelSpecular || pixelSize <= S().pixelSizePixelSpecular || lists.pixelSpecular.size() != 1) {
        return nullptr;
    }
    const KQShaderLight* light = lists.pixelSpecular[0];
    if (!light->IsReadyShadowMapped()) return nullptr;
    // With a bump map and tangents the highlight is computed per pixel with the bump map, which
    // the combined pass does not do.
    if (HasTexture(ChooseBumpStage(material)) && mesh.HasTangentSpace()) return nullptr;
    return light;
}

// Draws ambient, emissive, directional and point light, two point lights a pass. A directional
// light must come first in the list, since only that place is looked at. The first pass uses the
// blend, depth and alpha test states it finds; later ones add to it. A shadowLight has to come
// with at most two point lights, as ShadowLightOfLightingPass ensures, because its branch would
// otherwise add it again in every pass.
void KQCoreShader::DrawVertexLighting(KQShaderMesh& mesh, KQShaderLight* const* lights, std::uint32_t count,
                                      const KQShaderLight* shadowLight) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const KQShaderLight* directional = nullptr;
    if (count > 0 && lights[0]->type == KQShaderLight::kDirectional) {
        directional = lights[0];
        ++lights;
        --count;
    }
    std::uint32_t remaining = count;
    // Rounds up to pairs: 5 point lights give (5 + 1) / 2 = 3 passes of 2, 2 and 1. With no point
    // lights there is still one pass, which carries the ambient, emissive and directional light.
    const std::uint32_t passes = std::max(1u, (remaining + 1) / 2);
    for (std::uint32_t p = 0; p < passes; ++p) {
        if (p > 0) {
            ApplyBlendState(kBlend_On, kBlendFactor_One, kBlendFactor_One);
            // Equal depth limits the added light to the pixels the first pass left visible.
            // Materials that ignore depth keep their state, because their pixels need not match
            // the stored depth.
            if (material.depth.comparison != kCompare_Always) ApplyDepthState(kDepth_On, kCompare_Equal,
                                                                              kDepthWrite_Off);
            // With equal depth the pixels cut out by the first pass are normally excluded already,
            // so the added passes test no alpha.
            ApplyAlphaTestState(kAlphaTest_Off, kCompare_GreaterEqual, 0);
        }
        // Later passes add point lights only: the directional light is lit once.
        SetDirectionalLightConstants(p == 0 ? directional : nullptr, nullptr);
        const std::uint32_t n = std::min(remaining, 2u);
        for (std::uint32_t i = 0; i < n; ++i) SetPointLightConstants(*lights++, i == 0 ? kLight0 : kLight1);
        remaining -= n;
        // The pass with the shadow-mapped light has room for two point lights: a slot left
        // empty adds nothing.
        if (shadowLight) {
            for (std::uint32_t i = n; i < 2; ++i) SetPointLightConstants(nullptr, i == 0 ? kLight0 : kLight1);
        }

        // Ambient and emissive light belong to the first pass alone; with three passes they would
        // otherwise be added three times.
        if (p == 0) {
            const KQColor ambient = GetAmbientColor();
            SetAmbientConstant(KQColor(ambient.r + material.emissiveColor.r, ambient.g + material.emissiveColor.g,
                                       ambient.b + material.emissiveColor.b, ambient.a));
        } else {
            SetAmbientConstant(KQColor(0.0f, 0.0f, 0.0f, 0.0f));
        }

        // The dark map is tested before the shadow light, so it wins if both apply.
        if (p == 0 && mesh.GetLightingType() == KQShaderMesh::kDarkMapped && !S().bumpTest && S().darkMapEnable) {
            KQSetTextureStage(kDarkMapCoordinates, 0, mesh.GetDarkMapStage());
            PixelProgram(KQPixelProgramId::DarkMapLight);
            // Relies on the ids for zero, one and two point lights following one another from
            // DarkMapLight0: n = 2 picks the third.
            VertexProgram(static_cast<KQVertexProgramId>(static_cast<std::uint32_t>(KQVertexProgramId::DarkMapLight0) + n));
        } else if (shadowLight) {
            // The base is bound as in the plain pass (so its texels are known for the passes
            // after), then its stage and the next take the light's maps.
            KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
            // The shadow-mapped light has the third slot, kLight2, because kLight0 and kLight1
            // belong to the ordinary point lights.
            SetPointLightConstants(shadowLight, kLight2);
            SetShadowMappedLight(*shadowLight, 0, 1);
            PixelProgram(KQPixelProgramId::VertexLightShadowMap);
            SelectVertexProgram(static_cast<std::uint32_t>(KQVertexProgramId::VertexLightShadowMap));
            const float weight = S().darkMapEnable ? 1.0f : 0.0f;
            KQSetVertexConstant(kLightingWeight, weight, weight, weight, weight);
        } else {
            KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
            if (S().bumpTest) {
                PixelProgram(KQPixelProgramId::BumpTestLight);
                SetRoomAmbientPixelConstant();
            } else {
                PixelProgram(KQPixelProgramId::VertexLight);
            }
            // Programs 4, 5 and 6 light with zero, one and two point lights.
            SelectVertexProgram(4 + n);
            // The weight scales the mesh's own lighting stream. It is 0 in later passes, where
            // DrawGeometry is not asked for that stream either, so prelit colours are added once.
            const float weight = p == 0 && S().darkMapEnable ? 1.0f : 0.0f;
            KQSetVertexConstant(kLightingWeight, weight, weight, weight, weight);
        }
        // Fog stays off while light is summed up, since DrawFogPass lays it over the finished
        // surface; fogging every pass would count it several times.
        KQSavedRenderState fog(plat::kRS_FogEnable, 0);
        mesh.DrawGeometry(false, p == 0);
        // Has to follow the draw: it switches off the depth comparison and releases stage 0, which
        // the next pass or mesh binds again.
        if (shadowLight) ClearShadowMappedLight(*shadowLight, 0);
    }
}

// Draws the lights that need a draw of their own: first a directional one, then the others of the
// list, then the effect lights of the light set. Without a bump map and tangents only
// shadow-mapped lights and effect lights are drawn. Blend and depth states are not touched here,
// so the caller must have set them for adding light.
void KQCoreShader::DrawPixelLighting(KQShaderMesh& mesh, KQShaderLight* const* lights, std::uint32_t count) {
    const KQShaderLightSet& set = KQShaderLightSet::Get();
    const auto& effectLights = set.GetList(KQShaderLightSet::kPixelLights);
    if (count == 0 && effectLights.empty()) return;
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const KQTextureStage& bump = ChooseBumpStage(material);
    // Tangents are needed as well as the map, because the bump programs draw with the mesh's
    // tangent streams.
    const bool perPixel = HasTexture(bump) && mesh.HasTangentSpace();

    if (count > 0 && lights[0]->type == KQShaderLight::kDirectional) {
        const KQShaderLight* light = lights[0];
        // Taken off the front even when nothing is drawn for it, so that the loop below does not
        // meet it.
        ++lights;
        --count;
        if (HasTexture(bump)) {
            PixelProgram(KQPixelProgramId::BumpDirectional);
            KQSetPixelConstant(kLightColor, light->color);
            SelectVertexProgram(0);
            SetDirectionalLightConstants(light, &material.specularColor);
            KQSetTextureStage(kStage0Coordinates, 0, bump);
            KQSetTextureStage(-1, 1, GetNormCubeStage());
            mesh.DrawGeometry(true, false);
        }
    }

    for (std::uint32_t i = 0; i < count; ++i) {
        const KQShaderLight& light = *lights[i];
        // Tested before the light's type, so point and spot lights with a finished map share this
        // path. A light whose map was not drawn this frame falls through and is drawn without
        // shadow.
        if (light.IsReadyShadowMapped()) {
            if (perPixel) {
                SelectVertexProgram(16);
                PixelProgram(KQPixelProgramId::ShadowMapBump);
                SetPointLightConstants(&light, kLight0);
                KQSetPixelConstant(kLightColor, light.color);
                KQSetTextureStage(kStage0Coordinates, 0, bump);
                KQSetTextureStage(-1, 1, GetNormCubeStage());
                // Stages 0 and 1 hold the bump map and the normalisation cube here, so the shadow
                // maps go to 2 and 3; the plain variant has no bump map and uses 0 and 1.
                SetShadowMappedLight(light, 2, 3);
                mesh.DrawGeometry(true, false);
                ClearShadowMappedLight(light, 2);
            } else {
                SelectVertexProgram(14);
                PixelProgram(KQPixelProgramId::ShadowMapPlain);
                SetPointLightConstants(&light, kLight0);
                SetShadowMappedLight(light, 0, 1);
                mesh.DrawGeometry(false, false);
                ClearShadowMappedLight(light, 0);
            }
            continue;
        }
        // Without bump mapping a light that has no ready shadow map adds nothing in this pass.
        if (!perPixel) continue;
        if (light.type == KQShaderLight::kPoint) {
            PixelProgram(KQPixelProgramId::BumpPoint);
            KQSetPixelConstant(kLightColor, light.color);
            SelectVertexProgram(1);
            SetPointLightConstants(&light, kLight0);
            KQSetTextureStage(kStage0Coordinates, 0, bump);
            KQSetTextureStage(-1, 1, GetNormCubeStage());
            mesh.DrawGeometry(true, false);
        } else if (light.type == KQShaderLight::kSpot) {
            PixelProgram(KQPixelProgramId::BumpSpot);
            KQSetPixelConstant(kLightColor, light.color);
            SelectVertexProgram(2);
            SetPointLightConstants(&light, kLight0);
            SetSpotProjectionConstants(light);
            KQSetTextureStage(kStage0Coordinates, 0, bump);
            KQSetTextureStage(-1, 1, GetNormCubeStage());
            KQSetTextureStage(-1, 3, GetSpotAttenuationStage());
            // Outside the spot's attenuation texture the border is read; at zero it adds no light
            // there. The state is set after the stage is bound, so that binding cannot replace it.
            SetStageState(3, plat::kTSS_BorderColor, 0);
            mesh.DrawGeometry(true, false);
        } else {
            // Reached by a directional light that is not first in the list, or by type kNone.
            KQASSERT(0 && "Light type not valid for bump mapped pixel lighting");
        }
    }

    KQPerfScope scope(gEffectLightsLabel);
    // These lights come from the shared light set, not from the argument, which is why the early
    // return above checks both.
    for (const KQShaderLight* light : effectLights) {
        SetPointLightConstants(light, kLight0);
        if (perPixel) continue;
        KQSetTextureStage(-1, 0, GetNormCubeStage());
        KQSetTextureStage(-1, 1, GetNormCubeStage());
        PixelProgram(KQPixelProgramId::EffectLight);
        VertexProgram(KQVertexProgramId::EffectLight);
        KQSetPixelConstant(kLightColor, light->color);
        mesh.DrawGeometry(false, false);
    }
}

// Draws the highlight of the first light, provided it is directional; further lights in the list
// are ignored. With a shadowLight the same draw also adds that light's highlight, so the caller
// should not draw it again in DrawPixelSpecular.
void KQCoreShader::DrawVertexSpecular(KQShaderMesh& mesh, KQShaderLight* const* lights, std::uint32_t count,
                                      const KQShaderLight* shadowLight) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    if (count == 0 || material.specularPower == 0.0f || lights[0]->type != KQShaderLight::kDirectional) return;
    const KQShaderLight* light = lights[0];
    // The combined program computes the highlight per vertex, so it is not used when
    // specPixelAlways asks for it per pixel.
    if (shadowLight && !S().specPixelAlways) {
        SelectVertexProgram(static_cast<std::uint32_t>(KQVertexProgramId::VertexSpecularShadowMap));
        SetDirectionalLightConstants(light, &material.specularColor);
        SetPointLightConstants(shadowLight, kLight2);
        SetSpecularPowerConstant(material.specularPower);
        PixelProgram(KQPixelProgramId::VertexSpecularShadowMap);
        // The mask sits on stage 3, clear of the two shadow maps on stages 0 and 1.
        ApplySpecularMask(material);
        SetShadowMappedLight(*shadowLight, 0, 1);
        mesh.DrawGeometry(false, false);
        ClearShadowMappedLight(*shadowLight, 0);
        return;
    }
    SelectVertexProgram(12);
    if (S().specPixelAlways) {
        // No material colour is passed here: on this path it reaches the pixel program multiplied
        // with the light's colour, while the per-vertex path below hands it over with the light
        // constants.
        SetDirectionalLightConstants(light, nullptr);
        SetSpecularPowerConstant(material.specularPower);
        KQSetTextureStage(-1, 0, GetNormCubeStage());
        // The power curve comes either from a lookup texture on stage 2 or from the program
        // itself, which then needs the cube on stage 1.
        if (S().specTexLookup) {
            PixelProgram(KQPixelProgramId::SpecularPowerTexture);
            KQSetTextureStage(-1, 2, GetSpecPowerStage());
        } else {
            PixelProgram(KQPixelProgramId::SpecularNoPowerTexture);
            KQSetTextureStage(-1, 1, GetNormCubeStage());
        }
        KQSetPixelConstant(kLightColor, Multiply(material.specularColor, light->color));
    } else {
        SetDirectionalLightConstants(light, &material.specularColor);
        SetSpecularPowerConstant(material.specularPower);
        PixelProgram(KQPixelProgramId::VertexSpecular);
    }
    ApplySpecularMask(material);
    mesh.DrawGeometry(false, false);
}

// One draw for every light that can show a highlight. As in DrawPixelLighting, a surface without
// bump map or tangents gets highlights from shadow-mapped lights alone.
void KQCoreShader::DrawPixelSpecular(KQShaderMesh& mesh, KQShaderLight* const* lights, std::uint32_t count,
                                     float) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    if (material.specularPower == 0.0f) return;
    const KQTextureStage& bump = ChooseBumpStage(material);
    const bool perPixel = HasTexture(bump) && mesh.HasTangentSpace();
    // The directional branch below binds no bump map itself and relies on this. It still holds
    // after a shadow-mapped light, because that one uses stages 2 and 3 when there is a bump map.
    if (perPixel) KQSetTextureStage(kStage0Coordinates, 0, bump);

    for (std::uint32_t i = 0; i < count; ++i) {
        const KQShaderLight& light = *lights[i];
        // Material and light colour are joined once for the pixel constant; a red material (1, 0,
        // 0) under light (0.5, 0.5, 0.5) gives (0.5, 0, 0).
        const KQColor colour = Multiply(material.specularColor, light.color);
        if (light.IsReadyShadowMapped()) {
            if (perPixel) {
                SelectVertexProgram(17);
                PixelProgram(KQPixelProgramId::ShadowMapSpecularBump);
                SetPointLightConstants(&light, kLight0);
                KQSetPixelConstant(kLightColor, colour);
                // Specular output is on for this light's draw and goes back to its former state at
                // the end of the block, so later lights are not affected.
                KQSavedRenderState specular(plat::kRS_SpecularEnable, 1);
                KQSetTextureStage(kStage0Coordinates, 0, bump);
                KQSetTextureStage(-1, 1, GetNormCubeStage());
                SetShadowMappedLight(light, 2, 3);
                mesh.DrawGeometry(true, false);
                ClearShadowMappedLight(light, 2);
            } else {
                SelectVertexProgram(15);
                PixelProgram(KQPixelProgramId::ShadowMapSpecularPlain);
                SetPointLightConstants(&light, kLight0);
                // The plain variant works out the highlight with the power as a constant; the
                // material's mask goes to stage 3, which its shadow maps on 0 and 1 leave free.
                SetSpecularPowerConstant(material.specularPower);
                ApplySpecularMask(material);
                SetShadowMappedLight(light, 0, 1);
                mesh.DrawGeometry(false, false);
                ClearShadowMappedLight(light, 0);
            }
            continue;
        }
        if (!perPixel) continue;
        if (light.type == KQShaderLight::kPoint) {
            SelectVertexProgram(18);
            PixelProgram(KQPixelProgramId::SpecularPoint);
            SetPointLightConstants(&light, kLight0);
            KQSetPixelConstant(kLightColor, colour);
            KQSetTextureStage(kStage0Coordinates, 0, bump);
            KQSetTextureStage(-1, 2, GetSpecPowerStage());
            mesh.DrawGeometry(true, false);
        } else if (light.type == KQShaderLight::kSpot) {
            SelectVertexProgram(19);
            PixelProgram(KQPixelProgramId::SpecularSpot);
            SetPointLightConstants(&light, kLight0);
            SetSpotProjectionConstants(light);
            KQSetPixelConstant(kLightColor, colour);
            KQSetTextureStage(kStage0Coordinates, 0, bump);
            KQSetTextureStage(-1, 2, GetSpecPowerStage());
            KQSetTextureStage(-1, 3, GetSpotAttenuationStage());
            SetStageState(3, plat::kTSS_BorderColor, 0);
            KQSavedRenderState specular(plat::kRS_SpecularEnable, 1);
            mesh.DrawGeometry(true, false);
        } else if (light.type == KQShaderLight::kDirectional) {
            // Null because the specular colour is already part of colour, which goes to the pixel
            // program below.
            SetDirectionalLightConstants(&light, nullptr);
            SetSpecularPowerConstant(material.specularPower);
            SelectVertexProgram(11);
            if (S().specTexLookup) {
                PixelProgram(KQPixelProgramId::SpecularPowerTexture);
                KQSetTextureStage(-1, 2, GetSpecPowerStage());
            } else {
                PixelProgram(KQPixelProgramId::SpecularNoPowerTexture);
                KQSetTextureStage(-1, 1, GetNormCubeStage());
            }
            ApplySpecularMask(material);
            KQSetPixelConstant(kLightColor, colour);
            mesh.DrawGeometry(true, false);
        }
    }
}

// Adds the reflection of the environment map, with one of three programs: through the bump map,
// through the specular mask, or over the base texture alone. A level of zero or a switched-off
// layer 4 ends it before any state is changed.
void KQCoreShader::DrawEnvironmentPass(KQShaderMesh& mesh) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const float level = S().envTest ? S().envTestLevel : material.environmentLevel;
    if (level == 0.0f || !gShaderLayers[4]) return;
    const KQTextureStage& bump =
        mesh.HasTangentSpace() ? ChooseBumpStage(material) : material.bumpStage;
    // The environment test makes every material use the global map, but only when drawing in
    // several passes; otherwise the material's type counts.
    const std::uint32_t type = S().envTest && UseMultipass() ? 1u : material.environmentType;
    IKQSurface* map = nullptr;
    // Only type 1 has a map here. Types 0, 2 and 3 leave it null and draw nothing; higher ones
    // assert as well.
    if (type == 1) {
        map = gEnvironmentMap.Get();
    } else if (type > 3) {
        KQASSERT(0);
    }
    if (!map) return;
    const KQTextureStage environment = PlainStage(KQComPtr<IKQSurface>(map));

    if (HasTexture(bump)) {
        KQSetTextureStage(kStage0Coordinates, 0, bump);
        KQSetTextureStage(-1, 3, environment);
        SelectVertexProgram(10);
        // A bump map takes precedence over the specular mask: a material with both is drawn
        // without the mask.
        PixelProgram(KQPixelProgramId::EnvironmentBump);
    } else if (gShaderLayers[5] && HasTexture(material.specularMaskStage)) {
        KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
        KQSetTextureStage(-1, 1, environment);
        KQSetTextureStage(-1, 2, material.specularMaskStage);
        SelectVertexProgram(9);
        PixelProgram(KQPixelProgramId::EnvironmentMask);
    } else {
        KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
        KQSetTextureStage(-1, 1, environment);
        SelectVertexProgram(8);
        PixelProgram(KQPixelProgramId::EnvironmentBase);
    }
    KQSetVertexMatrix(kEnvironmentMatrix, KQMatrix());
    KQSetPixelConstant(KQPixelRegister::kEnvironmentLevel, level, level, level, level);
    // When layers 0 to 2 are all off nothing has been drawn beneath, so this pass acts as the
    // first: it takes the material's own blending and writes depth. Otherwise it keeps the states
    // of the passes before it.
    if (!gShaderLayers[0] && !gShaderLayers[1] && !gShaderLayers[2]) {
        ApplyBlendState(material.blend);
        ApplyDepthState(kDepth_On, kCompare_LessEqual, kDepthWrite_On);
    }
    mesh.DrawGeometry(HasTexture(bump), false);
}

// Lays the fog over the finished surface in one draw of its own, after the lighting passes drew
// with fog switched off.
void KQCoreShader::DrawFogPass(KQShaderMesh& mesh) {
    if (!gFogEnable) return;
    PixelProgram(KQPixelProgramId::Fog);
    SelectVertexProgram(7);
    mesh.DrawGeometry(false, false);
}

// Loads the matrices, the distance fade and the two maps of a light, the depth map on stageA and
// the projected texture on stageB. Each call needs a ClearShadowMappedLight with the same stageA
// after the draw, since the depth comparison stays on until then.
void KQCoreShader::SetShadowMappedLight(const KQShaderLight& light, std::uint32_t stageA, std::uint32_t stageB) {
    const KQMatrix& world = KQGetShaderObject().world;
    // The world matrix comes first: vertices arrive in object space, go to world space and then
    // into the light's view.
    KQSetVertexMatrix(kShadowProjection, world * light.shadowMapProjection);
    KQSetVertexMatrix(kLightProjection, world * light.lightTextureProjection);
    const float start = S().shadowMapFadeStart, end = S().shadowMapFadeEnd;
    // Grows from 0 at the start distance to 1 at the end: with start 10, end 20 and a squared
    // distance of 225 the distance is 15 and the fade 0.5. Equal start and end would divide by
    // zero, so they give 1.
    const float fade =
        end != start ? std::clamp((std::sqrt(light.squaredDistance) - start) / (end - start), 0.0f, 1.0f) : 1.0f;
    KQSetPixelConstant(KQPixelRegister::kShadow, fade, fade, fade, fade);
    // Both clamp to their (black) border: no light and no shadow outside the light's view.
    KQSetTextureStage(-1, stageA, KQTextureStage(light.shadowDepthTexture, 4, 1.0f, 1.0f, 0.0f, 0.0f, 1));
    KQSetTextureStage(-1, stageB, KQTextureStage(light.projectedTexture, 4, 1.0f, 1.0f, 0.0f, 0.0f, 1));
    SetStageState(stageA, plat::kTSS_BorderColor, 0);
    SetStageState(stageB, plat::kTSS_BorderColor, 0);
    if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetRenderState(plat::kRS_ShadowFunc, plat::kCmpNever + 4);
}

// Undoes the depth comparison and frees the depth map's stage. The projected texture stays on its
// stage until another texture is set there.
void KQCoreShader::ClearShadowMappedLight(const KQShaderLight&, std::uint32_t stageA) {
    if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetRenderState(plat::kRS_ShadowFunc, plat::kCmpNever);
    UnbindStage(stageA);
}

// Draws a see-through object in several passes without its added light mixing with the background:
// the passes build the finished colour and alpha in an offscreen target, and a single quad then
// blends that over the screen. Whenever the memory, device, renderer or target is not available,
// it returns early and the object is not drawn.
void KQCoreShader::DrawAlphaMultipass(KQShaderMesh& mesh, KQLightLists& lists, const float bounds[4],
                                      float pixelSize) {
    // Held until the function returns, because the target is read by the quad at the very end.
    KQOffscreenMemoryLock lock;
    if (lock.GetSize() == 0) {
        KQDebugPrint("Failed to acquire offscreen memory lock for color remap.\n");
        return;
    }
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device || !KQRenderer::Get()) return;
    const std::uint32_t width = KQRenderer::Get()->GetScreenWidth(), height = KQRenderer::Get()->GetScreenHeight();
    // Four bytes a pixel: 640 x 480 needs 1,228,800 bytes. The cast makes the product one of
    // size_t, so it is not formed in 32 bits where size_t is wider.
    if (lock.GetSize() < static_cast<std::size_t>(width) * height * 4) {
        KQDebugPrint("offscreen memory not big enough for multi-pass deferred rendering on alpha object.\n");
        return;
    }
    plat::GfxTexture* target = GetScratchRenderTarget(width, height);
    if (!target) return;
    const KQShaderCamera& camera = KQGetShaderObject().camera;
    plat::GfxTexture* previous = device->GetRenderTarget();
    KQ_FAIL_ASSERT(device->SetRenderTarget(target));
    // Set again after every change of target, so that the object covers the same pixels offscreen
    // as it would on screen and the quad can copy them in place.
    KQRenderer::Get()->SetViewport(camera.viewportX, camera.viewportY, camera.viewportWidth, camera.viewportHeight);
    // Clearing to zero leaves alpha 0 wherever the object does not draw, which the alpha test of
    // the quad relies on. Only the colour target is cleared.
    KQ_FAIL_ASSERT(device->Clear(plat::kClearTarget, 0, 1.0f, 0));

    DrawMultipass(mesh, lists, bounds, pixelSize);

    KQ_FAIL_ASSERT(device->SetRenderTarget(previous));
    KQRenderer::Get()->SetViewport(camera.viewportX, camera.viewportY, camera.viewportWidth, camera.viewportHeight);
    // The object's own passes have dealt with depth already; the quad lies flat at z = 0 and is
    // not tested.
    ApplyDepthState(kDepth_Off, kCompare_LessEqual, kDepthWrite_On);
    // Drops pixels whose alpha is still 0, so untouched parts of the target leave the screen
    // alone.
    ApplyAlphaTestState(kAlphaTest_On, kCompare_GreaterEqual, 1);
    // An alpha of 0.25 gives a quarter of the object's colour and three quarters of the screen's.
    ApplyBlendState(kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha);
    if (KQShaderManager* manager = KQShaderManager::Get()) {
        // No attribute format is passed, because the vertex layout is given by the format flags
        // set before the draw.
        KQ_FAIL_ASSERT(manager->SetVertexShader("vsPassThruAll", nullptr));
        KQ_FAIL_ASSERT(manager->SetPixelShader("psCopyTex0"));
    }
    struct Vertex {
        float x, y, z, rhw, u, v;
    };
    const float x0 = static_cast<float>(camera.viewportX), y0 = static_cast<float>(camera.viewportY);
    const float x1 = x0 + static_cast<float>(camera.viewportWidth), y1 = y0 + static_cast<float>(camera.viewportHeight);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Positions are screen pixels with rhw 1, so they are not transformed. The half texel puts the
    // samples on texel centres: for a width of 640, x = 0 reads at 0.5 / 640, the centre of the
    // first texel, and x = 320 at 320.5 / 640.
    const Vertex quad[4] = {{x0, y0, 0.0f, 1.0f, (x0 + 0.5f) / w, (y0 + 0.5f) / h},
                            {x1, y0, 0.0f, 1.0f, (x1 + 0.5f) / w, (y0 + 0.5f) / h},
                            {x1, y1, 0.0f, 1.0f, (x1 + 0.5f) / w, (y1 + 0.5f) / h},
                            {x0, y1, 0.0f, 1.0f, (x0 + 0.5f) / w, (y1 + 0.5f) / h}};
    KQ_FAIL_ASSERT(device->SetTexture(0, target));
    // The flags must describe the struct Vertex above: a transformed position of four floats, then
    // one pair of texture coordinates.
    KQ_FAIL_ASSERT(device->SetVertexShader(plat::kFvfXyzRhw | plat::kFvfTex1));
    KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex)));
    // The target must not stay bound as a texture, since the next call draws into it again.
    for (std::uint32_t stage = 0; stage < 4; ++stage) device->SetTexture(stage, nullptr);
}

// Sets what all casters share, so DrawShadowCaster changes only the texture, alpha test and vertex
// program. Casters must be drawn between this and EndShadowCasterRender.
void KQCoreShader::BeginShadowCasterRender() {
    ApplyBlendState(kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha);
    ApplyDepthState(kDepth_On, kCompare_LessEqual, kDepthWrite_On);
    PixelProgram(KQPixelProgramId::ShadowCaster);
    SetShaderRenderMode(kShadowCaster);
}

// Puts back the mode alone; blend, depth, alpha test and pixel program stay as the casters left
// them.
void KQCoreShader::EndShadowCasterRender() { SetShaderRenderMode(kNormal); }

void KQCoreShader::DrawShadowCaster(KQShaderMesh& mesh) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    // Such a mesh casts a solid shadow. The default surface takes the place of the texture, so the
    // caster program has something to read on stage 0.
    if (material.alphaTest.mode == 1 || !HasTexture(material.baseStage)) {
        KQSetTextureStage(kStage0Coordinates, 0, PlainStage(GetShaderDefaultSurface()));
        ApplyAlphaTestState(kAlphaTest_Off, kCompare_GreaterEqual, 0);
    } else {
        KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
        // Cut-out materials cast the shape of their texture: a texel with alpha 129 casts a shadow
        // and one with 128 does not.
        ApplyAlphaTestState(kAlphaTest_On, kCompare_Greater, 128);
    }
    SelectVertexProgram(3);
    mesh.DrawGeometry(false, false);
}

// Darkens surfaces already on screen. Each pixel is multiplied by one minus the program's colour,
// so a shadow value of 0.25 turns 0.8 into 0.6.
void KQCoreShader::BeginShadowReceiverRender(float darkness, const KQMatrix& matrix) {
    ApplyBlendState(kBlend_On, kBlendFactor_Zero, kBlendFactor_InvSrcColor);
    // Pixels with alpha 0 are dropped before blending.
    ApplyAlphaTestState(kAlphaTest_On, kCompare_Greater, 0);
    // Equal depth means a receiver must have been drawn with depth writing before, and at the same
    // positions; the shadow then falls on its visible surface and leaves the depth unchanged.
    ApplyDepthState(kDepth_On, kCompare_Equal, kDepthWrite_Off);
    PixelProgram(KQPixelProgramId::ShadowReceiver);
    KQSetPixelConstant(KQPixelRegister::kShadow, darkness, darkness, darkness, darkness);
    gReceiverMatrix = matrix;
    SetShaderRenderMode(kShadowReceiver);
}

void KQCoreShader::EndShadowReceiverRender() { SetShaderRenderMode(kNormal); }

// Sets neither the pixel program nor the blending, so it works only between
// BeginShadowReceiverRender and EndShadowReceiverRender.
void KQCoreShader::DrawShadowReceiver(KQShaderMesh& mesh) {
    SelectVertexProgram(13);
    const float offset = S().projShadowBlurOffset;
    KQSetVertexConstant(kShadowOffset, offset, offset, offset, offset);
    // Takes the mesh from object space through the world into the projection of the shadow given
    // at the start.
    KQSetVertexMatrix(kShadowProjection, KQGetShaderObject().world * gReceiverMatrix);
    mesh.DrawGeometry(false, false);
}

// The pointer object holds the surface until another is set; null switches the environment pass
// off for all materials.
void KQCoreShader::SetEnvironmentMap(IKQSurface* surface) { gEnvironmentMap = KQComPtr<IKQSurface>(surface); }
IKQSurface* KQCoreShader::GetEnvironmentMap() { return gEnvironmentMap.Get(); }

namespace {

// Falls back to the untextured program when a texture is missing, so that no program samples an
// empty stage. A failure is asserted here and also returned.
plat::GfxResult SelectOrUntextured(bool textured, KQPixelProgramId program) {
    const plat::GfxResult result = SetBuiltInPixelProgram(textured ? program : KQPixelProgramId::Untextured);
    KQ_FAIL_ASSERT(result);
    return result;
}

}  // namespace

plat::GfxResult SelectUnlitPixelShader(IKQSurface* texture) {
    return SelectOrUntextured(texture != nullptr, KQPixelProgramId::Textured);
}
// Both textures are needed: with one of them missing the drawable is drawn untextured, not with
// the other alone.
plat::GfxResult SelectTwoTexturePixelShader(IKQSurface* texture1, IKQSurface* texture2) {
    return SelectOrUntextured(texture1 && texture2, KQPixelProgramId::TwoTexture);
}
plat::GfxResult SelectPointPixelShaderA(IKQSurface* texture) {
    return SelectOrUntextured(texture != nullptr, KQPixelProgramId::PointA);
}
plat::GfxResult SelectPointPixelShaderB(IKQSurface* texture) {
    return SelectOrUntextured(texture != nullptr, KQPixelProgramId::PointB);
}
plat::GfxResult SelectPointPixelShaderC(IKQSurface* texture) {
    return SelectOrUntextured(texture != nullptr, KQPixelProgramId::PointC);
}
plat::GfxResult SelectDecalPixelShader(IKQSurface* texture) {
    return SelectOrUntextured(texture != nullptr, KQPixelProgramId::Decal);
}
// These setters return nothing, so a program that cannot be set shows up only through the
// assertion in VertexProgram.
void SetDefaultVertexProgram() { VertexProgram(KQVertexProgramId::Default); }
void SetSkyVertexProgram() { VertexProgram(KQVertexProgramId::Sky); }
void SetDecalVertexProgram() { VertexProgram(KQVertexProgramId::Decal); }
void SetPointVertexProgram() { VertexProgram(KQVertexProgramId::Point); }
