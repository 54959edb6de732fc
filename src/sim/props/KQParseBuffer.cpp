/*
 * Finds a key's line in a text and converts what follows the key. FindLine yields a line that
 * starts with the key, and the getters then skip that many characters, so they need the length of
 * the same key.
 */
#include "sim/props/KQParseBuffer.h"

#include <cstdlib>
#include <cstring>

#include "core/debug/KQAssertText.h"

namespace KQParseBuffer {

namespace {

// The line's characters after the key; the empty tail when the key is longer.
const char* Remainder(std::int32_t keyLength, const KQString& line) {
    // Holding the length to 0..Length() keeps the pointer inside the line, at worst on its
    // terminator. It is valid only as long as the line.
    const std::int32_t length = line.Length();
    if (keyLength < 0) keyLength = 0;
    return line.CStr() + (keyLength < length ? keyLength : length);
}

}  // namespace

// For key "a=", occurrence 1 and text "a=1\na=2\n", the second match is at 4, the line feed at 7,
// and the line is "a=2".
bool FindLine(const KQString& key, const KQString& text, KQString& line, std::int32_t occurrence) {
    const std::uint32_t n = key.Length();
    KQASSERT_TEXT(n > 0, "keyLength > 0");
    if (n == 0) return false;
    const char* chars = text.CStr();
    const std::uint32_t length = text.Length();
    const char* keyChars = key.CStr();
    std::int32_t matches = 0;
    for (std::uint32_t p = 0; p < length; ++p) {
        const void* next = std::memchr(chars + p, keyChars[0], length - p);
        if (next == nullptr) return false;
        p = static_cast<std::uint32_t>(static_cast<const char*>(next) - chars);
        // Later matches would have even less text after them, so the search ends here.
        if (p + n >= length) return false;
        if (std::memcmp(chars + p, keyChars, n) != 0) continue;
        if (matches++ != occurrence) continue;
        std::uint32_t end = p + n;
        while (end < length && chars[end] != '\n') ++end;
        line.Set(chars + p, static_cast<unsigned short>(end - p));
        return true;
    }
    return false;
}

KQString GetString(std::int32_t keyLength, const KQString& line) {
    const char* rest = Remainder(keyLength, line);
    const char* cr = std::strchr(rest, '\r');
    const std::size_t count = cr != nullptr ? static_cast<std::size_t>(cr - rest) : std::strlen(rest);
    return KQString(rest, static_cast<unsigned short>(count));
}

// Values outside 32 bits are held to the nearest limit: 3000000000 gives 2147483647.
std::int32_t GetInt(std::int32_t keyLength, const KQString& line) {
    const long value = std::strtol(Remainder(keyLength, line), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

float GetFloat(std::int32_t keyLength, const KQString& line) {
    return static_cast<float>(std::strtod(Remainder(keyLength, line), nullptr));
}

}  // namespace KQParseBuffer
