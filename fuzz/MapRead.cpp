// Reads arbitrary bytes as a level file. A scene that loads is destroyed with everything it
// holds; a load that fails leaves no scene. No fatal error, nothing read past the bytes, and
// no model outlives the scene.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ModelFileSupport.h"
#include "assets/map/MAPLoader.h"
#include "core/math/KQFastMath.h"
#include "scene/portal/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    KQDirect3DRenderer* renderer = tavrin::fuzz::ModelRenderer();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    tavrin::fuzz::FatalErrorCount() = 0;
    {
        MAPLoader loader;
        Scene* scene = loader.LoadMap("fuzz.map", in, 0);
        if (scene != Scene::Get()) std::abort();
        Scene::Destroy();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (renderer->GetModelManager().GetCount() != 0) std::abort();
    return 0;
}
