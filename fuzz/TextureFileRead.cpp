// Reads arbitrary bytes as a DDS file and as the packed "KQPR" resource form: neither may
// read outside the bytes or ask for more memory than the sizes allow.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "render/texture/KQTextureDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQDecodedTexture decoded;
    KQDecodeDds(data, size, decoded);
    KQDecodePackedResource(data, size, decoded);
    return 0;
}
