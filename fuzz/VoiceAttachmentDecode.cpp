// A voice attachment as the Live service hands it to the message screen (arbitrary bytes, at
// most the clip buffer) through the decoder voice mail plays it with: nothing read may pass
// the attachment, nothing written may pass the decoder's room, and every sample written
// comes from a packet of at least two bytes that plays at most 60 ms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frame/input/VoiceClip.h"
#include "platform/voice/VoiceCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plat::VoiceDecoder decoder;
    if (size > VoiceClip::kMaxBufferSize) return 0;
    // A copy of the exact size, so that a read past it is caught.
    std::vector<std::uint8_t> bytes(data, data + size);
    // The engine's room: one packet past the longest voice mail, to see a longer clip.
    constexpr std::uint32_t kRoom = plat::kVoiceMaxMailSamples + plat::kVoiceMaxPacketSamples;
    static std::vector<std::int16_t> samples(kRoom);
    std::uint32_t refused = 0;
    const std::uint32_t written =
        decoder.Decode(bytes.data(), static_cast<std::uint32_t>(bytes.size()), samples.data(), kRoom, &refused);
    if (written > kRoom) std::abort();
    if (written > (size / 2) * plat::kVoiceMaxPacketSamples) std::abort();
    return 0;
}
