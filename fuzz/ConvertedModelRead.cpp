// Reads arbitrary bytes as a converted model (XQOB). A model that loads is drawn-ready and
// released; either way no fatal error is raised and no memory block stays registered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "ModelFileSupport.h"
#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "core/math/KQFastMath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    tavrin::fuzz::ModelRenderer();
    tavrin::fuzz::FatalErrorCount() = 0;
    {
        KQMAPLoaderXbox loader;
        KQConvertedModel* model = nullptr;
        if (loader.LoadXQOB("fuzz.xqob", std::string(reinterpret_cast<const char*>(data), size), 0, model)) {
            if (loader.FindLoadedQOBModel("fuzz.xqob") != model) std::abort();
            KQBoundbox box;
            model->GetBoundingBox(box);
            IKQModelSource::Release(model);
            IKQModelSource::Release(model);
        }
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (KQMemoryBlockManagerXbox::Get()->GetRegisteredCount() != 0) std::abort();
    return 0;
}
