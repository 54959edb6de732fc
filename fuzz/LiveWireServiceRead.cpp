// Reads arbitrary bytes as a stream of Live frames from a console, as the service reads it. Every accepted frame
// writes again into the same bytes; a refused length stops the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/online/LiveWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::LiveFrameBuffer buffer;
    buffer.Append(data, size);
    const std::uint8_t* body = nullptr;
    std::size_t length = 0;
    bool bad = false;
    while (buffer.Next(body, length, bad)) {
        plat::LiveFrame frame;
        if (plat::ReadLiveFrame(body, length, plat::LiveWireSide::kService, frame) != plat::LiveWireError::kNone)
            continue;
        std::vector<std::uint8_t> again;
        if (!plat::WriteLiveFrame(frame, again)) std::abort();
        if (again.size() != length + 4 || std::memcmp(again.data() + 4, body, length) != 0) std::abort();
    }
    return 0;
}
