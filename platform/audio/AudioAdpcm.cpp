/*
 * Decodes 4-bit ADPCM blocks, mono or stereo, into interleaved 16-bit samples. Each block's header
 * resets the predictor and step index, so blocks decode independently. The nibbles then run
 * through lookup tables built once from the step and index tables. AdpcmFrameCount gives the
 * frames AdpcmDecode will produce, for sizing the output beforehand.
 */
#include "platform/audio/AudioAdpcm.h"

namespace plat {

const std::int16_t kAdpcmStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Bit 3 is the sign, so both halves match: magnitudes 0 to 3 shrink the step, 4 to 7 grow it.
const std::int8_t kAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

namespace {

// Each step index and nibble as one lookup: the signed difference the nibble adds and the
// step index after it, so that a sample costs an add, a clamp and two loads.
struct DecodeTables {
    // Needs more than 16 bits: step 32767 with nibble 7 gives 61436.
    std::int32_t diff[89][16];
    std::uint8_t next[89][16];

    DecodeTables() {
        for (std::int32_t index = 0; index < 89; ++index) {
            const std::int32_t step = kAdpcmStepTable[index];
            for (std::uint32_t nibble = 0; nibble < 16; ++nibble) {
                // Each shift truncates on its own, so one multiplication would not match: step 7
                // with nibble 7 gives 0 + 1 + 3 + 7 = 11, not 7 * 15 / 8 = 13.
                std::int32_t d = step >> 3;
                if (nibble & 1) d += step >> 2;
                if (nibble & 2) d += step >> 1;
                if (nibble & 4) d += step;
                diff[index][nibble] = (nibble & 8) ? -d : d;
                std::int32_t after = index + kAdpcmIndexTable[nibble];
                // Clamped before the cast, or index 0 with nibble 0 would turn -1 into 255,
                // outside the tables.
                next[index][nibble] = static_cast<std::uint8_t>(after < 0 ? 0 : after > 88 ? 88 : after);
            }
        }
    }
};

const DecodeTables& Tables() {
    static const DecodeTables tables;
    return tables;
}

// The index must stay within 0 to 88, as Next does not check it.
struct Channel {
    std::int32_t predictor;
    std::int32_t index;

    std::int16_t Next(const DecodeTables& tables, std::uint32_t nibble) {
        // Uses the index from before this nibble, so it must precede the update below.
        predictor += tables.diff[index][nibble];
        predictor = predictor < -32768 ? -32768 : predictor > 32767 ? 32767 : predictor;
        index = tables.next[index][nibble];
        return static_cast<std::int16_t>(predictor);
    }
};

}  // namespace

std::uint32_t AdpcmFrameCount(std::uint32_t bytes, std::uint32_t channels) {
    if (channels == 0) return 0;
    // The division comes first, so a partial block at the end counts for nothing.
    return bytes / (kAdpcmBytesPerChannelBlock * channels) * kAdpcmSamplesPerBlock;
}

// The output needs room for the returned frames times the channels; no size is checked here.
std::uint32_t AdpcmDecode(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t channels, std::int16_t* out) {
    if (channels < 1 || channels > 2) return 0;
    const DecodeTables& tables = Tables();
    const std::uint32_t blockBytes = kAdpcmBytesPerChannelBlock * channels;
    const std::uint32_t blocks = bytes / blockBytes;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint8_t* block = data + static_cast<std::size_t>(b) * blockBytes;
        std::int16_t* frame = out + static_cast<std::size_t>(b) * kAdpcmSamplesPerBlock * channels;
        Channel state[2];
        for (std::uint32_t c = 0; c < channels; ++c) {
            const std::uint8_t* header = block + 4 * c;
            // Low byte first, and the cast restores the sign: 0x00, 0x80 gives -32768.
            state[c].predictor = static_cast<std::int16_t>(header[0] | (header[1] << 8));
            // The byte can hold up to 255, so it is limited to the last table row.
            state[c].index = header[2] > 88 ? 88 : header[2];
            frame[c] = static_cast<std::int16_t>(state[c].predictor);
        }
        // The 32 nibble bytes of each channel, four bytes (eight samples) of each in turn;
        // sample 0 is the header's, so the block's 64 nibbles give samples 1 to 64, of
        // which the last is not kept.
        const std::uint8_t* nibbles = block + 4 * channels;
        for (std::uint32_t group = 0; group < 8; ++group) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                const std::uint8_t* bytes4 = nibbles + (group * channels + c) * 4;
                Channel& channel = state[c];
                // Stereo, group 1, channel 1 starts at (8 + 1) * 2 + 1 = 19, the right sample of
                // frame 9.
                std::int16_t* to = frame + (group * 8 + 1) * channels + c;
                // The block's 64th nibble (group 7, k 7) is decoded into nothing.
                const std::uint32_t count = group == 7 ? 7 : 8;
                // Group 7 fills samples 57 to 63; an eighth would fall into the next block's first
                // frame, or past the output after the last block.
                for (std::uint32_t k = 0; k < count; ++k) {
                    // The low nibble comes first: 0x52 gives 2, then 5.
                    const std::uint32_t nibble = (bytes4[k >> 1] >> ((k & 1) * 4)) & 0xF;
                    to[k * channels] = channel.Next(tables, nibble);
                }
            }
        }
    }
    return blocks * kAdpcmSamplesPerBlock;
}

}  // namespace plat
