// Reads arbitrary bytes as a game version, both as the text a peer or a file gives
// ("002.05A") and as the three byte items of its wire form. A refused parse or decode
// leaves the version as it was; an accepted one prints and encodes to a form that reads
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "core/version/KQGameVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const KQGameVersion before(1, 2, 'B');

    const std::string text(reinterpret_cast<const char*>(data), size);
    KQGameVersion parsed = before;
    if (parsed.Parse(text.c_str())) {
        KQGameVersion again;
        if (parsed.GetMinorVersion() < 100 && (!again.Parse(parsed.ToString()) || again != parsed)) std::abort();
    } else if (parsed != before) {
        std::abort();
    }

    KQCommBuffer buffer;
    for (std::size_t i = 0; i < size && i < 64; ++i) {
        if (!buffer.Encode(data[i])) break;
    }
    KQGameVersion decoded = before;
    if (decoded.Decode(&buffer)) {
        const char patch = decoded.GetPatchLevel();
        if (patch != 0 && (patch < 'A' || patch > 'Z')) std::abort();
        KQCommBuffer wire;
        KQGameVersion back;
        if (!decoded.Encode(&wire) || !back.Decode(&wire) || back != decoded) std::abort();
    } else if (decoded != before) {
        std::abort();
    }
    return 0;
}
