// Reads arbitrary bytes with KQParser: every token must fit its buffer and come from one
// line, and once the parser has failed it must keep failing with an empty token.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/text/KQParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    KQParser parser(&in);
    std::size_t tokens = 0;
    for (;;) {
        bool read = false;
        switch (tokens % 4) {
            case 0: read = parser.GetToken(); break;
            case 1: read = parser.Peek() && parser.GetToken(); break;
            case 2: {
                float value = 0.0f;
                read = parser.Get(value);
                break;
            }
            default: read = parser.Expect(KQString("BeginMap")) || parser.GetStatus() == KQParser::kStatus_Mismatch; break;
        }
        if (!read) break;
        const std::size_t length = std::strlen(parser.GetTokenText());
        if (length > KQParser::kMaxLineLength || std::strchr(parser.GetTokenText(), '\n')) std::abort();
        if (++tokens > size) std::abort();  // every token takes at least one byte
    }
    const std::int32_t status = parser.GetStatus();
    if (status != KQParser::kStatus_EndOfInput && status != KQParser::kStatus_LineTooLong) std::abort();
    if (parser.GetToken() || parser.GetTokenText()[0] != '\0' || parser.GetStatus() != status) std::abort();
    return 0;
}
