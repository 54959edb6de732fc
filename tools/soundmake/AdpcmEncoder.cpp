/*
 * Encodes PCM by running the decoder's own arithmetic forward and picking the nibbles whose
 * decoded result lies closest to the input. AdpcmEncode cuts the samples into blocks, writes each
 * channel's start state into the block header and calls EncodeSample for every nibble;
 * EncodeSample tries the candidates through Step. The State of a channel follows what a decoder
 * will hold, so rounding errors are corrected by later nibbles instead of piling up.
 */
#include "AdpcmEncoder.h"

#include "platform/audio/AudioAdpcm.h"

namespace {

// The predictor is the last decoded sample, the index a position in the step table, kept within 0
// to 88.
struct State {
    std::int32_t predictor = 0;
    std::int32_t index = 0;
};

// One step of the decoder: the sample a nibble gives and the state after it.
State Step(const State& state, std::uint32_t nibble, std::int32_t& value) {
    const std::int32_t step = plat::kAdpcmStepTable[state.index];
    // Bits 0 to 2 add a quarter, a half and the whole of the step to a base eighth; bit 3 is the
    // sign. With a step of 16, nibble 5 gives 2 + 4 + 16 = 22 and nibble 13 gives -22.
    std::int32_t diff = step >> 3;
    if (nibble & 1) diff += step >> 2;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 4) diff += step;
    value = state.predictor + ((nibble & 8) ? -diff : diff);
    value = value < -32768 ? -32768 : value > 32767 ? 32767 : value;
    State next;
    next.predictor = value;
    next.index = state.index + plat::kAdpcmIndexTable[nibble];
    next.index = next.index < 0 ? 0 : next.index > 88 ? 88 : next.index;
    return next;
}

// The nibble that, with the best nibble after it, lies closest to this sample and the
// next (a look-ahead of one sample keeps the step size from lagging the signal).
std::uint32_t EncodeSample(State& state, std::int32_t target, std::int32_t following) {
    std::uint32_t best = 0;
    std::int64_t bestError = -1;
    State bestState;
    for (std::uint32_t nibble = 0; nibble < 16; ++nibble) {
        std::int32_t value = 0;
        const State next = Step(state, nibble, value);
        // A difference can reach 65535, whose square does not fit 32 bits.
        const std::int64_t error = static_cast<std::int64_t>(value - target) * (value - target);
        // The look-ahead error is never negative, so a nibble already this far off cannot win and
        // its inner loop is skipped. Ties keep the lower nibble.
        if (bestError >= 0 && error >= bestError) continue;
        std::int64_t lookahead = -1;
        for (std::uint32_t second = 0; second < 16; ++second) {
            std::int32_t after = 0;
            Step(next, second, after);
            const std::int64_t e = static_cast<std::int64_t>(after - following) * (after - following);
            if (lookahead < 0 || e < lookahead) lookahead = e;
        }
        if (bestError < 0 || error + lookahead < bestError) {
            bestError = error + lookahead;
            best = nibble;
            bestState = next;
        }
    }
    state = bestState;
    return best;
}

}  // namespace

std::vector<std::uint8_t> AdpcmEncode(const std::int16_t* samples, std::uint32_t frames, std::uint32_t channels) {
    std::vector<std::uint8_t> out;
    if (channels < 1 || channels > 2 || frames == 0) return out;
    // Rounds up: with 64 samples a block, 65 frames take 2 blocks.
    const std::uint32_t blocks = (frames + plat::kAdpcmSamplesPerBlock - 1) / plat::kAdpcmSamplesPerBlock;
    out.assign(static_cast<std::size_t>(blocks) * plat::kAdpcmBytesPerChannelBlock * channels, 0);
    State state[2];
    auto sampleAt = [&](std::uint32_t frame, std::uint32_t channel) -> std::int32_t {
        if (frame >= frames) frame = frames - 1;
        return samples[static_cast<std::size_t>(frame) * channels + channel];
    };
    for (std::uint32_t b = 0; b < blocks; ++b) {
        std::uint8_t* block = out.data() + static_cast<std::size_t>(b) * plat::kAdpcmBytesPerChannelBlock * channels;
        const std::uint32_t first = b * plat::kAdpcmSamplesPerBlock;
        for (std::uint32_t c = 0; c < channels; ++c) {
            // Each block restarts from an exact sample, which ends any drift, while the step index
            // carries over from the block before.
            state[c].predictor = sampleAt(first, c);
            const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(state[c].predictor));
            block[4 * c] = static_cast<std::uint8_t>(word);
            block[4 * c + 1] = static_cast<std::uint8_t>(word >> 8);
            block[4 * c + 2] = static_cast<std::uint8_t>(state[c].index);
            block[4 * c + 3] = 0;
        }
        std::uint8_t* nibbles = block + 4 * channels;
        for (std::uint32_t group = 0; group < 8; ++group) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                // Channels alternate in runs of 4 bytes, or 8 nibbles: in stereo, group 1 of
                // channel 1 starts at byte (1 * 2 + 1) * 4 = 12.
                std::uint8_t* bytes4 = nibbles + (group * channels + c) * 4;
                for (std::uint32_t k = 0; k < 8; ++k) {
                    const std::uint32_t at = group * 8 + k + 1;
                    // The block's 64th nibble is not played: it carries the next block's
                    // first sample's step, which keeps the index moving with the signal.
                    const std::uint32_t nibble = EncodeSample(state[c], sampleAt(first + at, c), sampleAt(first + at + 1, c));
                    // The earlier sample goes into the low half of the byte; the OR relies on the
                    // buffer having been zeroed.
                    bytes4[k >> 1] = static_cast<std::uint8_t>(bytes4[k >> 1] | (nibble << ((k & 1) * 4)));
                }
            }
        }
    }
    return out;
}
