/*
 * Translates the scene's cameras and lights into the records the shaders read. Setting an object
 * transform first rebuilds the shader light lists from the renderer's light set, then passes on
 * the matrices with a shader camera that is remade only when the view revision changes. The light
 * records and the shader camera are shared state that later calls overwrite, so pointers and
 * references to them hold current values only until then.
 */
#include "scene/model/KQShaderJoin.h"

#include <cmath>
#include <deque>

#include "render/IKQLight.h"
#include "render/KQLightSet.h"
#include "render/KQRenderer.h"
#include "render/shader/KQShaderConstants.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"

namespace {

// Records the shader lists point into; a deque keeps earlier records in place as it grows.
std::deque<KQShaderLight>& Records() {
    static std::deque<KQShaderLight> records;
    return records;
}

// Projected lights are shaded as spots, and a type not listed here becomes kNone.
std::uint32_t ShaderType(std::int32_t type) {
    switch (type) {
        case kLightDirectional: return KQShaderLight::kDirectional;
        case kLightPoint: return KQShaderLight::kPoint;
        case kLightSpot:
        case kLightProjected: return KQShaderLight::kSpot;
        default: return KQShaderLight::kNone;
    }
}

// The shader camera last made and the view revision it was made at (0: none yet).
struct MadeCamera {
    std::uint64_t revision = 0;
    KQShaderCamera camera;
};
MadeCamera gMadeCamera;

}  // namespace

KQShaderCamera KQMakeShaderCamera(const KQCamera& camera) {
    KQShaderCamera out;
    out.viewProjection = camera.GetViewProjectionMatrix();
    out.position = camera.GetPosition();
    const KQViewportRect& viewport = camera.GetViewport();
    // Negative values become 0 before the cast, since -1 as an unsigned number would be
    // 4294967295.
    out.viewportX = static_cast<std::uint32_t>(viewport.x > 0 ? viewport.x : 0);
    out.viewportY = static_cast<std::uint32_t>(viewport.y > 0 ? viewport.y : 0);
    out.viewportWidth = static_cast<std::uint32_t>(viewport.width > 0 ? viewport.width : 0);
    out.viewportHeight = static_cast<std::uint32_t>(viewport.height > 0 ? viewport.height : 0);
    return out;
}

const KQShaderCamera& KQShaderCameraOf(const KQCamera& camera) {
    MadeCamera& made = gMadeCamera;
    // Compares the revision alone, not which camera it came from, so it relies on different views
    // never sharing a revision and on no real view having revision 0.
    if (made.revision != camera.GetViewRevision()) {
        made.camera = KQMakeShaderCamera(camera);
        made.revision = camera.GetViewRevision();
    }
    return made.camera;
}

void KQFillShaderLight(KQShaderLight& out, const IKQLight& light) {
    // A disabled light is still filled in and keeps its place in the list, but as kNone.
    out.type = light.IsEnabled() ? ShaderType(light.GetType()) : KQShaderLight::kNone;
    const float intensity = light.GetIntensity();
    const KQColor& colour = light.GetColor();
    // Intensity is folded into the colour, so the record has no separate field for it: red 0.5 at
    // intensity 2 gives 1.0. Alpha is not scaled.
    out.color = KQColor(colour.r * intensity, colour.g * intensity, colour.b * intensity, colour.a);
    out.position = light.GetPosition();
    out.direction = light.GetDirection();
    out.range = light.GetReach();
    out.coneAngle = light.GetConeAngle();
    out.coneCos = light.GetConeCosine();
    const auto* sceneLight = dynamic_cast<const KQLight*>(&light);
    if (sceneLight) {
        out.attenuationStart = sceneLight->GetAttenuationStart();
        out.attenuationEnd = sceneLight->GetAttenuationEnd();
    } else {
        // A light that is not a KQLight has no attenuation range to ask for, so it gets the span
        // from 0 to its reach.
        out.attenuationStart = 0.0f;
        out.attenuationEnd = light.GetReach();
    }
    out.shadowMapped = light.IsShadowMapped();
    // Records are reused: a map of an earlier light or frame must not stay in one.
    out.shadowReady = false;
    out.shadowDepthTexture = nullptr;
    out.projectedTexture = nullptr;
    // Must follow the resets above, which would otherwise wipe the shadow data it fills in.
    if (sceneLight) sceneLight->FillShaderShadow(out);
}

void KQFeedShaderLights() {
    KQShaderLightSet& shaderLights = KQShaderLightSet::Get();
    // Cleared before the renderer check, so that without a renderer the lists are empty rather
    // than left from the previous object.
    shaderLights.ClearLists();
    if (!KQRenderer::Get()) return;
    KQLightSet& lights = KQRenderer::Get()->GetLightSet();
    if (IKQLight* sun = lights.GetSunLight()) KQFillShaderLight(shaderLights.GetSun(), *sun);
    std::deque<KQShaderLight>& records = Records();
    // Runs on across all three lists, so no record is used twice in one feed: 2 node lights take
    // records 0 and 1, and the first room light takes record 2.
    std::size_t used = 0;
    auto feed = [&](KQShaderLightSet::List list, std::uint32_t count, auto get) {
        for (std::uint32_t i = 0; i < count; ++i) {
            IKQLight* light = get(i);
            if (!light) continue;
            // Grows only when this feed needs more records than any before it; otherwise old ones
            // are refilled.
            if (used == records.size()) records.emplace_back();
            KQShaderLight& record = records[used++];
            KQFillShaderLight(record, *light);
            shaderLights.GetList(list).push_back(&record);
        }
    };
    feed(KQShaderLightSet::kNodeLights, lights.GetNumberOfNodeLights(),
         [&](std::uint32_t i) { return lights.GetNodeLight(i); });
    feed(KQShaderLightSet::kRoomLights, lights.GetNumberOfRoomLights(),
         [&](std::uint32_t i) { return lights.GetRoomLight(i); });
    feed(KQShaderLightSet::kPixelLights, lights.GetNumberOfPixelLights(),
         [&](std::uint32_t i) { return lights.GetPixelLight(i); });
}

// The lights are fed again for each object, so the light set must already hold this object's
// lights when this is called.
void KQSetSceneObjectTransform(const KQMatrix& world, const KQTransform& transform, const KQCamera& camera) {
    KQFeedShaderLights();
    KQSetObjectTransform(world, transform, KQShaderCameraOf(camera));
}

void KQSetSceneObjectTransform(const KQMatrix& world, const KQTransform& transform, const KQCamera& camera,
                               const KQObjectTransformRegisters& registers) {
    // The same order as above: lights first, then the transform, here with the caller's choice of
    // registers.
    KQFeedShaderLights();
    KQSetObjectTransform(world, transform, KQShaderCameraOf(camera), registers);
}
