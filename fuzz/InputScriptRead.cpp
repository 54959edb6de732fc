// Fuzzes the input-script reader with arbitrary file bytes: every entry it keeps must
// name a controller 0-3 and a button inside the binding table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frame/input/KQInputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KQArray<KQInputScriptEntry> script;
    std::uint32_t added = KQReadInputScript(reinterpret_cast<const char*>(data), size, script);
    if (added != script.Size()) std::abort();
    for (const KQInputScriptEntry& entry : script) {
        if (entry.mController >= kMaxInputControllers) std::abort();
        if (entry.mButton < 0 || entry.mButton >= kMaxInputBindings) std::abort();
    }
    return 0;
}
