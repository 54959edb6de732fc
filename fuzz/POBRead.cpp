// Reads arbitrary bytes as a POB object file. A tree that loads is updated and freed; a
// load that fails frees what it made. No fatal error, nothing read past the bytes, every
// node of a tree that loads placed at a finite point (a float that is not finite fails the
// load), and no model outlives the nodes that use it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ModelFileSupport.h"
#include "assets/model/POBLoader.h"
#include "core/math/KQFastMath.h"
#include "scene/node/KQNode.h"

namespace {

// Every node of a loaded tree is placed at a finite point.
bool PlacedFinite(KQInstanceObject* object) {
    const KQVector3& at = object->GetWorldTransform().GetPosition();
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return false;
    auto* node = dynamic_cast<KQNode*>(object);
    if (!node) return true;
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i)
        if (!PlacedFinite(node->GetChildAt(i))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    KQDirect3DRenderer* renderer = tavrin::fuzz::ModelRenderer();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    tavrin::fuzz::FatalErrorCount() = 0;
    {
        POBLoader loader;
        KQNode* root = loader.ReadPOB(in, 0, (size & 1) != 0, "fuzz.pob");
        if (root) {
            root->Update();
            if (!PlacedFinite(root)) std::abort();
            delete root;
        }
        if (loader.GetSkyModel()) std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (renderer->GetModelManager().GetCount() != 0) std::abort();
    return 0;
}
