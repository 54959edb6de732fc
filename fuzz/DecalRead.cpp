// Reads arbitrary bytes as a decal definition file, as a mod delivers it, then places a copy
// and projects it onto a triangle. Nothing may crash or hang; key and surface counts stay in
// bounds and the projected vertices come in whole triangles within the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "scene/decal/DecalEffect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    DecalEffect definition;
    if (definition.Load(in, "fuzz.xml")) {
        if (definition.GetNumColorKeys() > EffectsBase::kMaxKeys) std::abort();
        if (definition.GetNumAlphaKeys() > EffectsBase::kMaxKeys) std::abort();
        if (definition.GetNumSurfaces() > DecalEffect::kMaxSurfaces) std::abort();

        DecalEffect decal;
        decal.AllocateVertices();
        DecalEffect::CopyFromTemplate(definition, decal);
        decal.Init(KQVector3(0.0f, 0.0f, 1.0f), KQVector3(0.0f, 0.0f, -1.0f), nullptr, nullptr, 1.0f, 0.0f, 0.0f,
                   0.0f, 1.0f);
        decal.Activate();
        const KQVector3 floor[3] = {KQVector3(-1.0f, -1.0f, 0.0f), KQVector3(1.0f, -1.0f, 0.0f),
                                    KQVector3(0.0f, 1.0f, 0.0f)};
        const std::uint16_t indices[3] = {0, 1, 2};
        const KQProjectorMesh mesh(nullptr, KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), 1.5f), floor,
                                   sizeof(KQVector3), 3, indices, 1);
        for (int i = 0; i < 250; ++i) decal.ProjectMesh(mesh, KQTransform());
        const std::uint32_t count = decal.GetNumVertices();
        if (count > DecalEffect::kMaxVertices || count % 3 != 0) std::abort();
        if (DecalEffect::SurfaceIndex(123.0f, decal.GetSurfacePeriod(), decal.GetNumSurfaces()) >
            (decal.GetNumSurfaces() ? decal.GetNumSurfaces() - 1 : 0)) {
            std::abort();
        }
        const KQShaderDecal shaderDecal = decal.GetShaderDecal(50.0f);
        if (!(shaderDecal.color.a >= 0.0f && shaderDecal.color.a <= 1.0f)) std::abort();
        decal.FreeVertices();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
