// Reads arbitrary bytes as a movie file: the decoder opens them or refuses them, and an
// opened movie is decoded for a bounded number of frames (the clock running a frame ahead
// every call) into a picture of its size with its sound taken; nothing may leave its buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie/MovieDecoder.h"
#include "platform/movie/MovieInput.h"

namespace {

class DropSound final : public plat::MovieAudioSink {
public:
    void OnMovieAudio(const std::int16_t* samples, std::uint32_t frames, std::uint32_t channels,
                      std::uint32_t) override {
        // Every sample given must be readable.
        for (std::uint32_t i = 0; i < frames * channels; ++i) sum += samples[i];
    }
    std::int64_t sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::MovieMemoryInput input(data, size);
    plat::MovieDecoder decoder;
    DropSound sound;
    decoder.SetAudioSink(&sound);
    plat::MovieLimits limits;
    limits.maxWidth = 640;
    limits.maxHeight = 480;
    if (!decoder.Open(input, limits)) return 0;
    const plat::MovieVideoDesc& desc = decoder.GetVideoDesc();
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(desc.width) * desc.height * 4);
    std::uint32_t now = 0;
    for (int frame = 0; frame < 64; ++frame) {
        const plat::MovieFrameResult result = decoder.DecodeFrame(now, picture.data(), desc.width * 4);
        if (result == plat::kMovieFrameEnd || result == plat::kMovieFrameFailed) break;
        now += 1000;
    }
    return 0;
}
