// Reads arbitrary bytes as a converted object (XPOB). An object that loads gets a second
// copy from its block while the block lives (an object whose nodes use no model has none
// left); both are updated and freed. Either way no fatal error is raised and
// no memory block outlives the node trees that use it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "ModelFileSupport.h"
#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "core/math/KQFastMath.h"
#include "scene/node/KQNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    tavrin::fuzz::ModelRenderer();
    tavrin::fuzz::FatalErrorCount() = 0;
    {
        KQMAPLoaderXbox loader;
        KQNode* node = nullptr;
        if (loader.LoadXPOB("fuzz.xpob", std::string(reinterpret_cast<const char*>(data), size), 0, node,
                            (size & 1) != 0)) {
            const bool kept = KQMemoryBlockManagerXbox::Get()->FindBlock("fuzz.xpob").Get() != nullptr;
            KQNode* copy = loader.CreatePOBNode("fuzz.xpob");
            if (kept != (copy != nullptr)) std::abort();
            node->Update();
            if (copy) copy->Update();
            delete node;
            delete copy;
        }
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (KQMemoryBlockManagerXbox::Get()->GetRegisteredCount() != 0) std::abort();
    return 0;
}
