// Reads arbitrary bytes as a colour-remap preset file (".remap"), as a mod delivers it, then
// shows a request of that preset through a player's remap state and blends its parameters.
// Nothing may crash or hang; the weight stays in [0, 1] and the fade share in [0, 1].
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "effects/registry/EffectRemapState.h"
#include "effects/registry/RemapPreset.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    KQXMLFile document;
    if (!document.Parse(in, "fuzz.remap")) return 0;
    const KQXMLTag* root = document.GetRootTag("preset");
    if (!root) return 0;
    RemapPreset preset;
    const bool read = preset.Read(*root);
    Check(preset.mFadeShare >= 0.0f && preset.mFadeShare <= 1.0f);
    Check(preset.mDuration >= 0.0f || std::isnan(preset.mDuration));
    if (!read) return 0;
    RemapPresetTable& table = RemapPresetTable::Get();
    table.CutToBase();
    table.GetRow(RemapPresetTable::kWounded) = preset;
    EffectRemapState state;
    state.Trigger(RemapPresetTable::kWounded, 1.0f, 0.0f);
    for (float now : {0.0f, 100.0f, 500.0f, 1000.0f, 5000.0f, 60000.0f}) {
        state.Update(now, table);
        const float w = state.GetWeight();
        Check(!(w < 0.0f) && !(w > 1.0f));
        (void)state.GetParameters(table);
    }
    return 0;
}
