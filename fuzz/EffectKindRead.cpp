// Reads arbitrary bytes as an effect definition file, as a mod delivers it; the root element
// decides the kind (tracer, billboard, particle or light effect, or a ".cbo" combination).
// The definition is read into a template, copied into a live effect, started and run for a
// few updates. Nothing may crash or hang; key and surface counts stay in bounds, the
// values read and the worked values stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/LightEffect.h"
#include "effects/kinds/ParticleEffect.h"
#include "effects/kinds/ProjectileEffect.h"
#include "scene/camera/KQCamera.h"
#include "scene/particles/KQParticleSystem.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Finite(float v) { return std::isfinite(v); }

void Tracer(const KQXMLTag& root, KQCamera& camera) {
    ProjectileEffect definition;
    definition.InitRenderStates();
    definition.ReadXML(root);
    Check(definition.GetColorTrack().count <= EffectsBase::kMaxKeys);
    Check(definition.GetAlphaTrack().count <= EffectsBase::kMaxKeys);
    Check(definition.GetSurfaces().count <= EffectSurfaces::kMaxSurfaces);
    // A number that is not finite is refused: the definition's own values stay finite.
    Check(Finite(definition.GetSpeed()) && Finite(definition.GetTailSpeed()) && Finite(definition.GetWidth()) &&
          Finite(definition.GetLength()));
    for (std::uint32_t i = 0; i < EffectsBase::kMaxKeys; ++i) {
        Check(Finite(definition.GetAlphaTrack().values[i]) && Finite(definition.GetAlphaTrack().times[i]));
        Check(Finite(definition.GetColorTrack().values[i].g) && Finite(definition.GetColorTrack().times[i]));
    }
    ProjectileEffect tracer;
    tracer.InitRenderStates();
    tracer.CopyFrom(definition);
    tracer.Start(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(40.0f, 5.0f, 0.0f), nullptr, nullptr, 1.0f, 0.0f);
    for (float t : {0.0f, 16.0f, 250.0f, 1000.0f}) tracer.Update(t, &camera);
    for (std::uint32_t i = 0; i < 4; ++i) Check(Finite(tracer.GetCornerColor(i).a) || !Finite(tracer.GetLifetime()));
}

void Billboard(const KQXMLTag& root) {
    BillboardEffect definition;
    definition.InitRenderStates();
    definition.ReadXML(root);
    Check(definition.GetRadiusTrack().count <= EffectsBase::kMaxKeys);
    Check(definition.GetSurfaces().count <= EffectSurfaces::kMaxSurfaces);
    BillboardEffect billboard;
    billboard.InitRenderStates();
    billboard.CopyFrom(definition);
    billboard.Start(KQVector3(1.0f, 2.0f, 3.0f), nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    for (float t : {0.0f, 16.0f, 250.0f}) billboard.Update(t);
    Check(billboard.GetSurfaces().Frame(123.0f, billboard.GetLifetime()) <
          (billboard.GetSurfaces().count ? billboard.GetSurfaces().count : 1));
}

void Particles(const KQXMLTag& root) {
    ParticleEffect definition;
    definition.CreateSystem();
    definition.ReadXML(root);
    const KQParticleDefinition& d = definition.GetSystem()->Definition();
    Check(d.numSizeKeys >= 0 && d.numSizeKeys <= KQParticleDefinition::kMaxKeys);
    Check(d.numColorKeys >= 0 && d.numColorKeys <= KQParticleDefinition::kMaxKeys);
    Check(d.numAlphaKeys >= 0 && d.numAlphaKeys <= KQParticleDefinition::kMaxKeys);
    Check(definition.GetSystem()->GetNumberOfParticles() <= ParticleEffect::kMaxParticles);
    Check(Finite(definition.GetLifetime()));
    ParticleEffect effect;
    effect.CreateSystem(ParticleEffect::kMaxParticles);
    effect.CopyFrom(definition);
    if (effect.Start(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.3f, 1.0f), nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f)) {
        for (float t : {0.0f, 16.0f, 100.0f, 400.0f}) effect.Update(t);
        Check(effect.GetSystem()->GetNumberOfUsedParticles() <= effect.GetSystem()->GetNumberOfParticles());
    }
    effect.Reset();
}

void Light(const KQXMLTag& root) {
    LightEffect definition;
    definition.ReadXML(root);
    Check(definition.GetHotspotTrack().count <= EffectsBase::kMaxKeys);
    LightEffect light;
    light.CopyFrom(definition);
    light.Start(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(10.0f, 0.0f, 0.0f), nullptr, nullptr, nullptr, nullptr, 1.0f,
                0.0f, 300.0f, 0.25f, 0.5f);
    for (float t : {0.0f, 16.0f, 150.0f}) light.Update(t);
}

// A combination's entries: read, each member looked for (none is found, no mod system
// serves files here) and dropped; what is left is an empty template with a lifetime.
void Combo(const KQXMLTag& root) {
    ComboEffect definition;
    definition.ReadXML(root);
    Check(definition.GetNumEntries() == 0);
    Check(!(definition.GetLifetime() < 0.0f));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    KQXMLFile document;
    if (document.Parse(in, "fuzz.eft")) {
        static KQCamera camera;
        static bool placed = false;
        if (!placed) {
            camera.SetViewport(KQViewportRect{0, 0, 640, 480});
            camera.SetPerspectiveFov(1.0f, 640.0f / 480.0f, 0.1f, 500.0f);
            camera.SetView(KQVector3(0.0f, 0.0f, 50.0f), KQVector3(0.0f, 0.0f, -1.0f), KQVector3(0.0f, 1.0f, 0.0f));
            camera.UpdateMatrices();
            placed = true;
        }
        if (const KQXMLTag* root = document.GetRootTag(ProjectileEffect::kClassName)) Tracer(*root, camera);
        if (const KQXMLTag* root = document.GetRootTag(BillboardEffect::kClassName)) Billboard(*root);
        if (const KQXMLTag* root = document.GetRootTag(ParticleEffect::kClassName)) Particles(*root);
        if (const KQXMLTag* root = document.GetRootTag(LightEffect::kClassName)) Light(*root);
        if (const KQXMLTag* root = document.GetRootTag(ComboEffect::kClassName)) Combo(*root);
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
