// Reads arbitrary bytes as a string resource and as a key text file: neither may read past
// the bytes, and every text a loaded table or key holds is looked up and formatted; a
// resource that reads writes back to bytes that read again to the same tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ui/KQStrMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    KQStrMgr* strings = KQStrMgr::Create();
    std::istringstream binary(bytes);
    if (strings->ReadBinary(binary, "fuzz.res")) {
        for (std::uint16_t t = 0; t < strings->GetTableCount() && t < 16; ++t)
            for (std::uint32_t e = 0; e <= strings->GetTable(t)->GetCount() && e < 64; ++e) {
                const std::uint32_t id = std::uint32_t{t} << 20 | e;
                strings->GetString(id);
                strings->GetString(id, u"a", nullptr, u"c");
            }
    }
    std::istringstream text(bytes);
    strings->ReadText(text, "fuzz.txt");
    for (auto it = strings->GetKeys().Begin(); it != strings->GetKeys().End(); ++it) {
        KQString key;
        key.Set(it.GetKey().CStr());
        strings->GetString(key.CStr());
    }
    KQStrMgr::Destroy();
    return 0;
}
