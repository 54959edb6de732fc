// Reads arbitrary bytes as a QOB model file. A model that loads is measured and bounded;
// one that fails goes back to the registry. Every read is checked first: no fatal error,
// nothing read past the bytes, and nothing the file created outlives its model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ModelFileSupport.h"
#include "assets/model/KQModelEdit.h"
#include "assets/model/KQQOBLoader.h"
#include "core/math/KQFastMath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    KQDirect3DRenderer* renderer = tavrin::fuzz::ModelRenderer();
    static KQQOBLoader loader;
    auto* model = dynamic_cast<KQModelEdit*>(renderer->GetModelManager().CreateModelEdit("fuzz.qob", 0));
    if (!model) std::abort();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    tavrin::fuzz::FatalErrorCount() = 0;
    if (loader.ReadQOB(in, model, 0, "fuzz.qob")) {
        model->GetMemorySize();
        model->UpdateBounds();
        for (std::uint16_t i = 0; i < model->GetNumberOfMeshes(); ++i) {
            if (!model->GetMesh(i) || !model->GetMesh(i)->GetMaterial() || !model->GetMesh(i)->GetGeometry()) std::abort();
        }
        if (KQPhysicsChunk* chunk = model->GetPhysicsChunk()) {
            const KQCollisionChunk& collision = chunk->GetCollisionChunk();
            for (std::uint32_t g = 0; g < collision.GetNumGroups(); ++g) {
                for (std::uint32_t i = 0; i < collision.GetGroup(g).GetNumIndices(); ++i) {
                    if (collision.GetGroup(g).GetIndex(i) >= collision.GetNumVertices()) std::abort();
                }
            }
        }
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    renderer->GetModelManager().ReleaseModel(model);
    if (renderer->GetModelManager().GetCount() != 0) std::abort();
    return 0;
}
