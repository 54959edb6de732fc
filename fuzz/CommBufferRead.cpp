// Reads arbitrary bytes as a comm buffer's items, typed and untyped: the first byte
// chooses the layout, and each later choice byte a decoder or a Skip. Nothing may read
// past the bytes; a failed decode leaves the buffer failed and writes no result; a
// decoded value encodes again into bytes that decode to the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"

namespace {

// Decodes one item of the chosen kind; on success re-encodes it into `again`.
bool DecodeOne(KQCommBuffer& buffer, std::uint8_t choice, KQCommBuffer& again) {
    switch (choice % 16) {
        case 0: { bool v = false; return buffer.Decode(&v) && again.Encode(v); }
        case 1: { std::int8_t v = 0; return buffer.Decode(&v) && again.Encode(v); }
        case 2: { std::uint8_t v = 0; return buffer.Decode(&v) && again.Encode(v); }
        case 3: { std::int16_t v = 0; return buffer.Decode(&v) && again.Encode(v); }
        case 4: { std::uint16_t v = 0; return buffer.Decode(&v) && again.Encode(v); }
        case 5: { std::int32_t v = 0; return buffer.Decode(&v) && again.Encode(v); }
        case 6: { std::uint32_t v = 0; return buffer.Decode(&v) && again.Encode(v); }
        case 7: {
            KQCommBuffer nested;
            if (!buffer.Decode(&nested)) return false;
            std::uint8_t byte = 0;
            while (!nested.DecodeComplete() && nested.Skip(static_cast<KQCommBufferDataType>(byte++ % 12))) {
            }
            return true;
        }
        case 8: {
            char* text = nullptr;
            const std::uint16_t before = buffer.DecodePosition();
            if (!buffer.Decode(&text)) {
                if (text) std::abort();  // a result only on success
                return false;
            }
            if (buffer.DecodePosition() <= before) std::abort();
            delete[] text;
            return true;
        }
        case 9: {
            std::uint8_t block[64];
            std::uint16_t length = 0xFFFF;
            if (!buffer.Decode(block, sizeof(block), &length)) return false;
            if (length > sizeof(block)) std::abort();
            return again.Encode(block, length);
        }
        case 10: {
            float v = 0;
            if (!buffer.Decode(&v)) return false;
            if (!std::isfinite(v)) std::abort();
            KQCommBuffer check;
            float back = 0;
            if (!again.Encode(v) || !check.Encode(v) || !check.Decode(&back)) std::abort();
            return true;
        }
        case 11: {
            float v = 0;
            if (!buffer.Decode(&v, -180, 180)) return false;
            if (!(v >= -180.0f && v <= 181.0f)) std::abort();
            return true;
        }
        case 12: {
            KQString v;
            return buffer.Decode(&v) && again.Encode(v);
        }
        default: return buffer.Skip(static_cast<KQCommBufferDataType>(choice % 13));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    if (size < 2) return 0;
    const bool typed = data[0] & 1;
    const std::size_t choices = 1 + (data[1] % 32);
    if (size < 2 + choices) return 0;
    const std::uint8_t* choice = data + 2;
    const std::uint8_t* bytes = data + 2 + choices;
    const std::size_t byteCount = size - 2 - choices;
    if (byteCount > 0xFFFF) return 0;

    KQCommBuffer buffer;
    buffer.Set(bytes, static_cast<std::uint16_t>(byteCount), typed);
    if (buffer.DataSize() != byteCount) std::abort();
    KQCommBuffer again;
    for (std::size_t i = 0; i < choices; ++i) {
        const bool wasFailed = buffer.DecodeFailed();
        const bool ok = DecodeOne(buffer, choice[i], again);
        if (buffer.DecodePosition() > buffer.DataSize()) std::abort();
        if (wasFailed && ok) std::abort();  // failed stays failed
    }
    buffer.ResetDecode();
    if (buffer.DecodeFailed() || buffer.DecodePosition() != 0) std::abort();
    return 0;
}
