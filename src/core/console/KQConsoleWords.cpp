/*
 * Compares, joins and converts the words of a console line without allocating memory. The
 * comparisons fold case through one ASCII helper, so the locale has no influence on them. Joining
 * fills the caller's buffer and reports a cut. The integer reader does its own parsing with
 * clamping, while the float readers rest on strtof and differ in how much of a bad word they
 * refuse.
 */
#include "core/console/KQConsoleWords.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool KQConsoleEqualsIgnoreCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) return false;
    }
    // At least one text has ended here, so this holds only when both have: "ab" against "abc"
    // compares the terminator with 'c' and fails.
    return *a == *b;
}

bool KQConsoleStartsWithIgnoreCase(const char* text, const char* prefix) {
    if (prefix == nullptr) return true;
    if (text == nullptr) return prefix[0] == '\0';
    for (; *prefix != '\0'; ++prefix, ++text) {
        if (*text == '\0' || Lower(*text) != Lower(*prefix)) return false;
    }
    return true;
}

bool KQConsoleEqualsIgnoreCaseN(const char* a, const char* b, std::uint32_t length) {
    if (a == nullptr || b == nullptr) return false;
    for (std::uint32_t i = 0; i < length; ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
        // The characters matched, so both texts end here; going on would read past their
        // terminators.
        if (a[i] == '\0') return true;
    }
    return true;
}

bool KQConsoleJoinWords(char* out, std::size_t outSize, char** words, std::int32_t first, std::int32_t count) {
    if (out == nullptr || outSize == 0) return false;
    std::size_t used = 0;
    bool whole = true;
    out[0] = '\0';
    for (std::int32_t i = first; words != nullptr && i < count; ++i) {
        const char* word = words[i] ? words[i] : "";
        if (i > first) {
            // The blank needs one place and the terminator another.
            if (used + 1 >= outSize) {
                whole = false;
                break;
            }
            out[used++] = ' ';
        }
        std::size_t length = std::strlen(word);
        if (used + length >= outSize) {
            // Keeps the last place for the terminator: with outSize 8 and "hello " already written
            // (used 6), "world" is cut to 1 character.
            length = outSize - 1 - used;
            whole = false;
        }
        std::memcpy(out + used, word, length);
        used += length;
        if (!whole) break;
    }
    out[used] = '\0';
    return whole;
}

std::int32_t KQConsoleReadInt(const char* word) {
    if (word == nullptr) return 0;
    while (IsBlank(*word)) ++word;
    bool negative = false;
    if (*word == '+' || *word == '-') negative = *word++ == '-';
    // Accumulate towards the limit and stop there: no digit string can overflow.
    constexpr std::int64_t kLimitPositive = 0x7FFFFFFF;
    // The negative side reaches one further, so "-2147483648" reads exactly; 64 bits hold that
    // magnitude before the sign is applied.
    constexpr std::int64_t kLimitNegative = 0x80000000LL;
    const std::int64_t limit = negative ? kLimitNegative : kLimitPositive;
    std::int64_t value = 0;
    for (; *word >= '0' && *word <= '9'; ++word) {
        value = value * 10 + (*word - '0');
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

float KQConsoleReadFloat(const char* word) {
    if (word == nullptr) return 0.0f;
    return std::strtof(word, nullptr);
}

bool KQConsoleReadFiniteFloat(const char* word, float& value) {
    // A null or non-numeric word arrives here as 0, which is finite, so "abc" stores 0 and answers
    // true.
    const float typed = KQConsoleReadFloat(word);
    if (!std::isfinite(typed)) return false;
    value = typed;
    return true;
}

bool KQConsoleReadWholeFiniteFloat(const char* word, float& value) {
    if (word == nullptr) return false;
    char* end = nullptr;
    // strtof leaves errno alone on success, so an older error would otherwise refuse a good
    // number.
    errno = 0;
    const float typed = std::strtof(word, &end);
    // Trailing blanks are refused too, since end must stand on the terminator.
    if (end == word || *end != '\0' || errno != 0 || !std::isfinite(typed)) return false;
    value = typed;
    return true;
}
