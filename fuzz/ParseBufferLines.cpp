// Reads arbitrary bytes as a model's property text through the key/value parse buffer:
// every found line starts with its key, lies inside the text and holds no line feed after
// the key, and the repeated-key walk ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "sim/props/KQParseBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    // The first byte picks the key's length (from the following bytes), the rest is text.
    if (size == 0) return 0;
    const std::size_t keyLength = 1 + data[0] % 8;
    if (size < 1 + keyLength) return 0;
    const std::string keyBytes(reinterpret_cast<const char*>(data + 1), keyLength);
    std::string textBytes(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);
    if (textBytes.size() > 60000) textBytes.resize(60000);
    const KQString key(keyBytes.c_str());
    const KQString text(textBytes.c_str());
    if (key.Length() == 0) return 0;
    KQString line;
    for (std::int32_t occurrence = 0;; ++occurrence) {
        if (!KQParseBuffer::FindLine(key, text, line, occurrence)) break;
        if (occurrence > text.Length()) std::abort();
        if (!line.StartsWith(key) || line.Length() > text.Length()) std::abort();
        if (std::strchr(line.CStr() + key.Length(), '\n') != nullptr) std::abort();
        if (std::strstr(text.CStr(), line.CStr()) == nullptr) std::abort();
        const KQString value = KQParseBuffer::GetString(key.Length(), line);
        if (std::strchr(value.CStr(), '\r') != nullptr) std::abort();
        (void)KQParseBuffer::GetInt(key.Length(), line);
        (void)KQParseBuffer::GetFloat(key.Length(), line);
    }
    return 0;
}
