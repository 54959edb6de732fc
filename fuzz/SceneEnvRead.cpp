// Reads arbitrary bytes as a scene environment file, as a mod delivers it. Nothing may
// crash or hang; a file that loads holds planes, fog layer values and the shadow
// darkening the sky and the display can use as they are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "scene/env/SceneEnvFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    SceneEnvFile env;
    if (env.LoadFromStream(in)) {
        if (!(env.GetNearPlane() > 0.0f) || !(env.GetFarPlane() > 0.0f)) std::abort();
        if (!(env.GetFogLayerHeight() > 0.0f) || !(env.GetFogLayerRange() > 0.0f)) std::abort();
        const float shadow = env.GetShadowDarkeningFactor();
        if (!(shadow >= 0.0f && shadow <= 1.0f)) std::abort();
        if (env.GetFogColor().a != 1.0f || env.GetLightningColor().a != 1.0f) std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
