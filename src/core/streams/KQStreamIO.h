// Binary stream helpers. Values are written as their raw little-endian bytes with no
// tags or padding; a read that fails or starts at the end of the stream calls
// KQFatalError(kFatalError_File). Writes are not checked.
#pragma once

#include <bit>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>

#include "core/debug/KQFatalError.h"

static_assert(std::endian::native == std::endian::little, "the stream formats are little-endian");

// The stream's own calls behind KQReadData and KQWriteData (a sentry each, then the buffer's
// copy through a virtual call): for long runs of bytes and for tied streams.
std::istream& KQReadDataOfStream(std::istream& in, void* value, std::size_t bytes);
std::ostream& KQWriteDataOfStream(std::ostream& out, const void* value, std::size_t bytes);

// Checked read of n raw bytes, and the plain write. A value of a few bytes on an untied
// stream goes byte by byte through the buffer's inline get and put, which touch the buffer's
// array directly while it has bytes or room: most of what the program reads and writes is
// values of one to sixteen bytes, for which the stream's own calls cost many times the copy.
inline constexpr std::size_t kKQStreamInlineBytes = 16;

inline std::istream& KQReadData(std::istream& in, void* value, std::size_t bytes) {
    using Traits = std::istream::traits_type;
    if (bytes > kKQStreamInlineBytes || in.tie() || !in.good()) return KQReadDataOfStream(in, value, bytes);
    std::streambuf* buffer = in.rdbuf();
    auto* to = static_cast<char*>(value);
    for (std::size_t i = 0; i < bytes; ++i) {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            // At its end before the read, and the read then failed: the handler hears of both.
            if (i == 0) KQFatalError(kFatalError_File);
            in.setstate(std::ios::eofbit | std::ios::failbit);
            KQFatalError(kFatalError_File);
            return in;
        }
        to[i] = Traits::to_char_type(c);
    }
    return in;
}

inline std::ostream& KQWriteData(std::ostream& out, const void* value, std::size_t bytes) {
    using Traits = std::ostream::traits_type;
    if (bytes > kKQStreamInlineBytes || out.tie() || (out.flags() & std::ios::unitbuf) || !out.good())
        return KQWriteDataOfStream(out, value, bytes);
    std::streambuf* buffer = out.rdbuf();
    const auto* from = static_cast<const char*>(value);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (Traits::eq_int_type(buffer->sputc(from[i]), Traits::eof())) {
            out.setstate(std::ios::badbit);
            break;
        }
    }
    return out;
}

// How many bytes the stream can still deliver, when it can tell (seekable streams).
// Containers use it to refuse counts that could never be satisfied.
bool KQStreamBytesLeft(std::istream& in, std::uint64_t& bytesLeft);

#define KQ_STREAM_PAIR(Name, Type)                                                                     \
    inline std::istream& KQRead##Name(std::istream& in, Type* value) { return KQReadData(in, value, sizeof(Type)); } \
    inline std::ostream& KQWrite##Name(std::ostream& out, const Type* value) { return KQWriteData(out, value, sizeof(Type)); }

KQ_STREAM_PAIR(UInt32, std::uint32_t)
KQ_STREAM_PAIR(Long, std::int32_t)
KQ_STREAM_PAIR(Int32, std::int32_t)
KQ_STREAM_PAIR(Float, float)
KQ_STREAM_PAIR(Byte, std::uint8_t)
KQ_STREAM_PAIR(Char, std::int8_t)
KQ_STREAM_PAIR(Bool, bool)
KQ_STREAM_PAIR(Int16, std::int16_t)
KQ_STREAM_PAIR(UInt16, std::uint16_t)
KQ_STREAM_PAIR(Int64, std::int64_t)
KQ_STREAM_PAIR(UInt64, std::uint64_t)
KQ_STREAM_PAIR(Double, double)

#undef KQ_STREAM_PAIR

// Three-float (12 bytes) and four-float (16 bytes) values, in member order.
template <typename Vector3>
std::istream& KQReadVector3(std::istream& in, Vector3* value) {
    static_assert(sizeof(Vector3) == 12, "KQReadVector3 takes three floats");
    return KQReadData(in, value, 12);
}
template <typename Vector3>
std::ostream& KQWriteVector3(std::ostream& out, const Vector3* value) {
    static_assert(sizeof(Vector3) == 12, "KQWriteVector3 takes three floats");
    return KQWriteData(out, value, 12);
}
template <typename Float4>
std::istream& KQReadFloat4(std::istream& in, Float4* value) {
    static_assert(sizeof(Float4) == 16, "KQReadFloat4 takes four floats");
    return KQReadData(in, value, 16);
}
template <typename Float4>
std::ostream& KQWriteFloat4(std::ostream& out, const Float4* value) {
    static_assert(sizeof(Float4) == 16, "KQWriteFloat4 takes four floats");
    return KQWriteData(out, value, 16);
}
