// Reads arbitrary bytes as the attribute lists of found sessions, as the Live service sends
// them, and parses each against the columns of the three match-search queries: a result of
// any count, type or string length is taken or refused, and nothing is written past the
// values of its columns.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "netgame/info/VokMatchQueries.h"
#include "platform/online/OnlineMatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    const auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        plat::OnlineSearchResult result;
        const std::uint8_t count = byte() % 12;
        for (std::uint8_t i = 0; i < count && at < size; ++i) {
            plat::OnlineAttribute attribute;
            if (byte() & 1) {
                attribute.type = plat::OnlineAttributeType::kString;
                const std::uint8_t length = byte() % 48;
                for (std::uint8_t c = 0; c < length && at < size; ++c)
                    attribute.text.push_back(static_cast<char16_t>(byte() | byte() << 8));
            } else {
                for (int b = 0; b < 8; ++b) attribute.integer |= std::uint64_t{byte()} << (8 * b);
            }
            result.attributes.push_back(attribute);
        }
        for (const matchquery::Query* query : {&matchquery::kQuickMatch, &matchquery::kOptiMatch, &matchquery::kSessionCheck}) {
            std::uint32_t bytes = 0;
            for (std::uint32_t c = 0; c < query->numColumns; ++c) bytes += query->columns[c].length;
            // Exactly the columns' bytes, so that the sanitizer sees any write past them.
            auto* values = new std::uint8_t[bytes];
            plat::OnlineMatchSearchParse(result, query->numColumns, query->columns, values);
            delete[] values;
        }
    }
    return 0;
}
