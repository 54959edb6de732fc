// Reads arbitrary bytes as a .kqb bitmap and, when that succeeds, writes it back, reads
// the copy and decodes it to pixels: no read or write may leave its buffers.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "render/bitmap/KQB.h"
#include "render/texture/KQTextureDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQB image;
    if (!image.Read(data, size)) return 0;
    KQDecodedTexture decoded;
    KQDecodeKQB(image, decoded);
    std::ostringstream out;
    image.Write(out);
    const std::string bytes = out.str();
    KQB copy;
    copy.Read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}
