// Reads arbitrary bytes as a converted level (XMAP). A level that loads is unloaded again;
// either way no fatal error is raised and the level's memory block is gone afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "ModelFileSupport.h"
#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "core/math/KQFastMath.h"
#include "scene/portal/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    tavrin::fuzz::ModelRenderer();
    tavrin::fuzz::FatalErrorCount() = 0;
    {
        KQMAPLoaderXbox loader;
        KQArray<KQMapGuid> guids(4);
        if (loader.LoadXMAP(KQString("fuzz.xmap"), std::string(reinterpret_cast<const char*>(data), size), guids)) {
            Scene::Destroy();
        }
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (Scene::Get() != nullptr || KQMemoryBlockManagerXbox::Get()->GetMAPBlock().Get() != nullptr) std::abort();
    return 0;
}
