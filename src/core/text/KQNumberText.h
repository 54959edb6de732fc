// KQReadDouble and KQReadInteger: strtod and base-10 strtoll of a number at the start of a
// text, with the plain decimals data files hold read directly and the rest left to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The plain decimal at `p` (as KQReadDouble below defines it), read with `p` moved past it: true
// with its value; false, `p` anywhere, for any other text.
inline bool KQReadPlainDecimal(const char*& p, double& value) {
    static constexpr double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (negative) ++p;
    // A digit is a character whose distance above '0' is below 10 (unsigned, so one test);
    // the counts come from the distances walked, not from counters kept per digit.
    const auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; };
    const char* const whole = p;
    std::uint64_t mantissa = 0;
    for (unsigned d; (d = digit(*p)) < 10; ++p) mantissa = mantissa * 10 + d;
    std::ptrdiff_t digits = p - whole, fraction = 0;
    if (*p == '.') {
        const char* const point = ++p;
        for (unsigned d; (d = digit(*p)) < 10; ++p) mantissa = mantissa * 10 + d;
        fraction = p - point;
        digits += fraction;
    }
    // An exponent or a hex prefix in either case follows: one test of each letter's lower case.
    const char next = static_cast<char>(*p | 0x20);
    if (digits == 0 || digits > 15 || next == 'e' || next == 'x') return false;
    // At most 15 digits: the whole number is below 2^63, so it converts as a signed one,
    // exactly, and there are at most 15 (of the table's 22) after the point.
    const double magnitude = static_cast<double>(static_cast<std::int64_t>(mantissa)) / kPowers[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

// strtod(text, nullptr). A plain decimal ("-12.375": an optional minus, digits, an optional
// point and digits, 15 digits at most, 22 after the point at most, no exponent) is its
// digits as a whole number over a power of ten: both are exact doubles, so the one
// division rounds as strtod does. Anything else (spaces first, a plus, an exponent, hex,
// "inf", "nan", longer numbers) is read by strtod itself.
inline double KQReadDouble(const char* text) {
    const char* p = text;
    double value;
    return KQReadPlainDecimal(p, value) ? value : std::strtod(text, nullptr);
}

// strtoll(text, nullptr, 10). An optional minus and at most 18 digits are read directly;
// anything else (spaces first, a plus, longer numbers that may overflow) by strtoll.
inline long long KQReadInteger(const char* text) {
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    long long value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (digits == 18) return std::strtoll(text, nullptr, 10);
        value = value * 10 + (*p - '0');
    }
    if (digits == 0) return std::strtoll(text, nullptr, 10);
    return negative ? -value : value;
}
