// Reads narrow and wide strings in their binary form from arbitrary bytes. A string
// is either read whole (and writes back to the bytes it came from) or left empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/text/KQString.h"

namespace {
template <typename String>
void ReadAll(const std::string& bytes) {
    std::istringstream in(bytes);
    for (int i = 0; i < 8 && in.good(); ++i) {
        std::streamoff start = in.tellg();
        String s;
        s.Set("stale");  // narrow text: a plain copy, or widened
        String::ReadBinary(in, s);
        if (in.fail()) {
            if (!s.IsEmpty()) std::abort();
            return;
        }
        // Text stops at the first zero character; when there is none it is the whole record.
        std::streamoff used = in.tellg() - start;
        std::ostringstream out;
        String::WriteBinary(out, s);
        const std::string written = out.str();
        if (static_cast<std::streamoff>(written.size()) == used && written != bytes.substr(start, used)) std::abort();
        if (static_cast<std::streamoff>(written.size()) > used) std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAll<KQString>(bytes);
    ReadAll<KQUnicodeString>(bytes);

    std::istringstream words(bytes);
    KQString word;
    while (words >> word) {
        if (word.Length() > kMaxStringLength) std::abort();  // zero bytes make a word look short
    }
    return 0;
}
