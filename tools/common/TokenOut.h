// TokenOut: the byte builder of our data tools: raw little-endian numbers, strings as a
// u32 length and the characters, 16-byte ids, and the token files' chunk headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tools {

class TokenOut {
public:
    std::string bytes;

    template <typename T>
    void Raw(const T& value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void U32(std::uint32_t v) { Raw(v); }
    void Long(std::int32_t v) { Raw(v); }
    void U16(std::uint16_t v) { Raw(v); }
    void Float(float v) { Raw(v); }
    void Bool(bool v) { Raw(static_cast<std::uint8_t>(v ? 1 : 0)); }
    void Floats(const float* v, int n) {
        for (int i = 0; i < n; ++i) Float(v[i]);
    }
    template <std::size_t N>
    void Floats(const std::array<float, N>& v) {
        for (float f : v) Float(f);
    }
    void String(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        bytes += s;
    }
    void Guid(const std::array<std::uint8_t, 16>& g) { bytes.append(reinterpret_cast<const char*>(g.data()), g.size()); }
    // A chunk: header (size, type, version, name) then the body.
    void Chunk(std::uint32_t type, const std::string& name, const std::string& body, std::uint32_t version = 1) {
        U32(static_cast<std::uint32_t>(body.size()));
        U32(type);
        U32(version);
        String(name);
        bytes += body;
    }
    // A header without a version (the planning section's).
    void ShortChunk(std::uint32_t type, const std::string& name, std::uint32_t size) {
        U32(size);
        U32(type);
        String(name);
    }
};

}  // namespace tools
