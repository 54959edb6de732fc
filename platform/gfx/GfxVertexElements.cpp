/*
 * Converts packed vertex elements into groups of four floats. UnpackOne does the decoding for both
 * public unpack functions; the run version picks a loop compiled for the type when it is a common
 * one and otherwise goes through the general switch for each element. Nothing here checks pointers
 * or lengths, so the caller must make sure that the bytes given by GfxVertexElementSize can be
 * read at every element. Multi-byte values are read in the host's byte order.
 */
#include <cstring>

#include "platform/gfx/GfxShaderTypes.h"

namespace plat {

namespace {

// Copying bytes avoids a misaligned read, since an element may start at any address in a stream.
std::int16_t Short(const std::uint8_t* p) {
    std::int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A signed field of bits bits at shift, normalised to -1..1.
float SignedField(std::uint32_t word, int shift, int bits) {
    // The left shift brings the field's sign bit to bit 31 and drops the bits above it; the signed
    // right shift then copies the sign down. For 11 bits at shift 11 that is left by 10, then
    // right by 21.
    const std::int32_t raw = static_cast<std::int32_t>(word << (32 - shift - bits)) >> (32 - bits);
    const float scale = static_cast<float>((1 << (bits - 1)) - 1);
    const float v = static_cast<float>(raw) / scale;
    // The negative range has one more value than the positive: in 11 bits, 1023 / 1023 is 1, but
    // -1024 / 1023 falls just below -1 and is clamped.
    return v < -1.0f ? -1.0f : v;
}

// One element into four floats; inline so that a run of one known type is unpacked without
// choosing the type at every element.
inline bool UnpackOne(std::uint32_t type, const std::uint8_t* element, float* out) {
    // The defaults go in first, so each case writes just the components it has. An unknown type
    // therefore still leaves 0, 0, 0, 1 in out when false is returned.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    // The high hex digit is the component count in the float, short and byte types: 0x32 gives 3.
    // It does not hold for every type (kVdtNormPacked3 is 0x16 but has three components), so those
    // cases ignore count.
    const std::uint32_t count = (type >> 4) & 0xF;
    switch (type) {
        case kVdtFloat1:
        case kVdtFloat2:
        case kVdtFloat3:
        case kVdtFloat4: std::memcpy(out, element, count * sizeof(float)); return true;
        case kVdtNormShort1:
        case kVdtNormShort2:
        case kVdtNormShort3:
        case kVdtNormShort4:
            for (std::uint32_t i = 0; i < count; ++i) {
                // The lowest short, -32768, divides to slightly less than -1 and is clamped on the
                // next line.
                const float v = static_cast<float>(Short(element + i * 2)) / 32767.0f;
                out[i] = v < -1.0f ? -1.0f : v;
            }
            return true;
        case kVdtShort1:
        case kVdtShort2:
        case kVdtShort3:
        case kVdtShort4:
            for (std::uint32_t i = 0; i < count; ++i) out[i] = static_cast<float>(Short(element + i * 2));
            return true;
        case kVdtByte1:
        case kVdtByte2:
        case kVdtByte3:
        case kVdtByte4:
            for (std::uint32_t i = 0; i < count; ++i) out[i] = static_cast<float>(element[i]) / 255.0f;
            return true;
        case kVdtColor:
            // Bytes blue, green, red, alpha (a packed ARGB word, little end first).
            out[0] = static_cast<float>(element[2]) / 255.0f;
            out[1] = static_cast<float>(element[1]) / 255.0f;
            out[2] = static_cast<float>(element[0]) / 255.0f;
            out[3] = static_cast<float>(element[3]) / 255.0f;
            return true;
        case kVdtNormPacked3: {
            std::uint32_t word;
            std::memcpy(&word, element, sizeof word);
            // The fields fill the word exactly, 11 + 11 + 10 = 32 bits. The last has a coarser
            // scale, 511 instead of 1023.
            out[0] = SignedField(word, 0, 11);
            out[1] = SignedField(word, 11, 11);
            out[2] = SignedField(word, 22, 10);
            return true;
        }
        case kVdtFloat2H: {
            // Two bytes: a half-size pair of 8-bit fractions.
            out[0] = static_cast<float>(element[0]) / 255.0f;
            out[1] = static_cast<float>(element[1]) / 255.0f;
            return true;
        }
        default: return false;
    }
}

// count elements of one type known when compiled.
template <std::uint32_t kType>
void UnpackRun(const std::uint8_t* first, std::size_t stride, std::uint32_t count, float* out, std::size_t outStride) {
    // With kType a constant, the compiler can drop the switch from the loop. The result is ignored
    // because the template is used only with types UnpackOne knows. The input advances in bytes,
    // the output in floats.
    for (std::uint32_t i = 0; i < count; ++i, first += stride, out += outStride) UnpackOne(kType, first, out);
}

}  // namespace

// These sizes must match what UnpackOne reads for the same type, so a new type has to be added to
// both switches.
std::uint32_t GfxVertexElementSize(std::uint32_t type) {
    switch (type) {
        case kVdtNormShort1: return 2;
        case kVdtFloat1: return 4;
        case kVdtByte1: return 1;
        case kVdtShort1: return 2;
        case kVdtNormPacked3: return 4;
        case kVdtNormShort2: return 4;
        case kVdtFloat2: return 8;
        case kVdtByte2: return 2;
        case kVdtShort2: return 4;
        case kVdtNormShort3: return 6;
        case kVdtFloat3: return 12;
        case kVdtByte3: return 3;
        case kVdtShort3: return 6;
        case kVdtColor: return 4;
        case kVdtNormShort4: return 8;
        case kVdtFloat4: return 16;
        case kVdtByte4: return 4;
        case kVdtShort4: return 8;
        case kVdtFloat2H: return 2;
        default: return 0;
    }
}

bool GfxUnpackVertexElement(std::uint32_t type, const std::uint8_t* element, float out[4]) {
    return UnpackOne(type, element, out);
}

// Each element writes four floats, so an outStride below 4 makes an element overwrite part of the
// one before it.
bool GfxUnpackVertexElements(std::uint32_t type, const std::uint8_t* first, std::size_t stride, std::uint32_t count,
                             float* out, std::size_t outStride) {
    // The types most inputs have (positions, normals, coordinates, colours) are each
    // unpacked by a loop of their own.
    switch (type) {
        case kVdtFloat2: UnpackRun<kVdtFloat2>(first, stride, count, out, outStride); return true;
        case kVdtFloat3: UnpackRun<kVdtFloat3>(first, stride, count, out, outStride); return true;
        case kVdtFloat4: UnpackRun<kVdtFloat4>(first, stride, count, out, outStride); return true;
        case kVdtColor: UnpackRun<kVdtColor>(first, stride, count, out, outStride); return true;
        case kVdtNormPacked3: UnpackRun<kVdtNormPacked3>(first, stride, count, out, outStride); return true;
        default:
            for (std::uint32_t i = 0; i < count; ++i, first += stride, out += outStride) {
                // The type is the same throughout, so an unknown one fails at the first element,
                // after its defaults are written. With count 0 the loop does not run and the
                // result is true even for an unknown type.
                if (!UnpackOne(type, first, out)) return false;
            }
            return true;
    }
}

}  // namespace plat
