// Reads arbitrary bytes as the nav-mesh body of a level file: an empty level written by our
// map writer up to its planning data, then the bytes. The planning chunk of a level that
// loads holds only what the checks let through. No fatal error, nothing read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "MapWriter.h"
#include "ModelFileSupport.h"
#include "assets/map/KQPlanningChunk.h"
#include "assets/map/MAPLoader.h"
#include "core/math/KQFastMath.h"
#include "scene/portal/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    tavrin::fuzz::ModelRenderer();
    // An empty nav mesh body is six zero counts: the level without it, then the bytes.
    static const std::string prefix = [] {
        const std::string level = mapw::WriteMap(mapw::Map{});
        return level.substr(0, level.size() - 24);
    }();
    std::istringstream in(prefix + std::string(reinterpret_cast<const char*>(data), size));
    tavrin::fuzz::FatalErrorCount() = 0;
    {
        MAPLoader loader;
        if (Scene* scene = loader.LoadMap("fuzz.map", in, 0)) {
            auto* planning = dynamic_cast<KQPlanningChunk*>(scene->GetPlanningChunk());
            if (!planning || planning->GetIndexCount() % 3 != 0 || planning->GetTagCount() != planning->GetTriangleCount()) {
                std::abort();
            }
            for (std::uint32_t i = 0; i < planning->GetIndexCount(); ++i) {
                if (planning->GetIndices()[i] >= planning->GetVertexCount()) std::abort();
            }
        }
        Scene::Destroy();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
