// Reads a glob from arbitrary bytes and walks every entry, in both buffer modes, and
// byte-pair decodes the same bytes into a fixed buffer: neither may read or write
// outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/files/KQBytePair.h"
#include "core/files/KQGlob.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    // Keep the buffers a header may ask for small enough for many runs a second.
    KQGlobInfo::SetEntrySizeLimit(1u << 16);

    for (bool growable : {false, true}) {
        KQGlobInfo glob;
        if (glob.Open(new std::istringstream(std::string(reinterpret_cast<const char*>(data), size)), "fuzz.glb") !=
            KQGlobInfo::OpenResult::Opened) {
            break;
        }
        if (growable) glob.SetGrowable();
        const char* name = nullptr;
        std::uint32_t nameLength = 0;
        std::int32_t entries = 0;
        while (std::iostream* entry = glob.Next(&name, &nameLength)) {
            if (++entries > glob.GetNumEntries() || std::strlen(name) > nameLength) std::abort();
            char sink[256];
            while (entry->read(sink, sizeof sink)) {
            }
        }
    }

    std::vector<std::uint8_t> out(4096);
    std::uint32_t written = 0;
    KQBytePairDecode(data, static_cast<std::uint32_t>(size), out.data(), static_cast<std::uint32_t>(out.size()), &written);
    if (written > out.size()) std::abort();
    return 0;
}
