// KQConvertedReader: the bounded reader of a converted file held in memory: little-endian
// numbers, strings (a u32 length below 65535 and the characters), ids, vectors, spheres,
// boxes, colours and transforms. A read past the end, or a float that is not finite,
// fails the reader: every later read answers zero and Ok stays false, so a chunk reader
// checks once where it matters. Counts are checked against the bytes left before anything
// is sized to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/debug/KQDebugger.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQQuat.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/KQColor.h"

// The 16 bytes before every chunk's payload.
struct KQConvertedChunkHeader {
    std::uint32_t size = 0;
    char tag[4] = {0, 0, 0, 0};
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

class KQConvertedReader {
public:
    KQConvertedReader(const void* data, std::size_t size)
        : mData(static_cast<const std::uint8_t*>(data)), mSize(size) {}

    bool Ok() const { return mOk; }
    void Fail() { mOk = false; }
    std::size_t Left() const { return mOk ? mSize - mOffset : 0; }
    std::size_t Offset() const { return mOffset; }

    // n bytes in place (null, the reader failed, when fewer are left).
    const std::uint8_t* Take(std::size_t n);
    bool Bytes(void* out, std::size_t n);
    std::uint32_t U32();
    float Float();
    KQString String();
    void Guid(std::uint8_t (&out)[16]) { Bytes(out, 16); }
    KQVector3 Vector();
    KQQuat Quat();
    KQBoundingSphere Sphere();
    KQBoundbox Box();
    KQColor Colour();
    // Rotation (nine floats, row-major), translation, uniform scale; fails when not finite.
    KQTransform Transform();
    KQConvertedChunkHeader ChunkHeader();

    // A count whose elements take at least elementBytes each: fails when they cannot all
    // be in the bytes left (or when the count reaches limit, when one is given).
    bool Count(std::uint32_t& count, std::size_t elementBytes, std::uint64_t limit = 0);

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mOffset = 0;
    bool mOk = true;
};

inline bool KQTagsMatch(const char (&a)[4], const char* b) { return std::memcmp(a, b, 4) == 0; }

// The loaders' refusal: a line on channel 0 with the reader's source file and line.
template <typename... Values>
bool KQConvertedRefuse(const char* file, int line, const Values&... values) {
    KQChannelLine(0, file, "(", line, "): ", values...);
    return false;
}
#define KQ_CONVERTED_REFUSE(...) KQConvertedRefuse(__FILE__, __LINE__, __VA_ARGS__)
