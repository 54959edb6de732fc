// Voice packets from another console into the voice layer's decoder: arbitrary bytes as a
// run of length-prefixed Opus frames. Nothing read may pass the buffer, and no packet may
// play more than 60 ms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/voice/VoiceCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plat::VoiceDecoder decoder;
    if (size > 4096) return 0;
    // A copy of the exact size, so that a read past it is caught.
    std::vector<std::uint8_t> bytes(data, data + size);
    std::vector<std::int16_t> samples(8 * plat::kVoiceMaxPacketSamples);
    std::uint32_t refused = 0;
    const std::uint32_t written =
        decoder.Decode(bytes.data(), static_cast<std::uint32_t>(bytes.size()), samples.data(),
                       static_cast<std::uint32_t>(samples.size()), &refused);
    // Every packet takes at least two bytes and plays at most 60 ms.
    if (written > (size / 2) * plat::kVoiceMaxPacketSamples) std::abort();
    if (written > samples.size()) std::abort();
    return 0;
}
