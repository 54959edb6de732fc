// Feeds arbitrary bytes to the binary readers of KQArray and KQList: no count, however
// large, may allocate beyond what the bytes hold or read outside the containers.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/containers/KQArray.h"
#include "core/containers/KQList.h"

namespace {
struct Record {
    float position[3];
    std::uint32_t color;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool initialised = [] {
        tavrin::fuzz::IgnoreAssertsAndFatalErrors();
        return true;
    }();
    (void)initialised;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes);
        KQArray<Record> records(1);
        ReadBinary(in, records);
        KQArray<std::uint8_t> tail(1);
        ReadBinary(in, tail);
        std::ostringstream out;
        WriteBinary(out, records);
    }
    {
        std::istringstream in(bytes);
        KQList<std::int32_t> list;
        ReadBinary(in, list);
    }
    return 0;
}
