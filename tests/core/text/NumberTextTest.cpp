// KQReadDouble and KQReadInteger against strtod and strtoll: a table of the forms data
// files hold and the ones left to the library, then a sweep of random plain decimals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/text/KQNumberText.h"

namespace {

// Comparing the bytes tells -0 from 0 and lets a NaN match an identical NaN, neither of which ==
// would do.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(NumberText, ReadsAsTheLibraryDoes) {
    const char* const texts[] = {
        "0",       "-0",        "12.375",   "-12.375",  "1.",          ".5",       "-.5",       "0.1",
        "3.14159", "1.5x",      "7;8",      "100000000000000", "123456789012345", "1234567890123456",
        "0.0000000000000000000001", "0.00000000000000000000001", "1e5",  "1.5E-3",   "0x1A",      " 4.5",
        "+4.5",    "inf",       "-nan",     "",          "-",         ".",        "abc",       "2.5e",
        "99999999999999999999",   "-9223372036854775809", "9223372036854775807", "000000000000000000012",
        "123456789012345678", "1234567890123456789", "-42abc", "5 6"};
    // Each text goes through both readers, so 1.5x must give 1.5 as a double and 1 as an integer,
    // and 99999999999999999999 must give the largest long long, to which strtoll clamps.
    for (const char* text : texts) {
        EXPECT_TRUE(SameBits(KQReadDouble(text), std::strtod(text, nullptr))) << '"' << text << '"';
        EXPECT_EQ(KQReadInteger(text), std::strtoll(text, nullptr, 10)) << '"' << text << '"';
    }
}

TEST(NumberText, PlainDecimalsRoundAsStrtod) {
    // The fixed seed makes each run try the same texts, so a failure comes back.
    std::mt19937_64 random(5);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t whole = random() % 1000000;
        // At most six whole digits and nine places make 15 digits, few enough that the digits
        // taken as one integer fit a double exactly.
        const int places = static_cast<int>(random() % 10);
        std::string text = (random() % 2 ? "-" : "") + std::to_string(whole);
        if (places > 0) {
            text += '.';
            for (int p = 0; p < places; ++p) text += static_cast<char>('0' + random() % 10);
        }
        ASSERT_TRUE(SameBits(KQReadDouble(text.c_str()), std::strtod(text.c_str(), nullptr))) << text;
        ASSERT_EQ(static_cast<float>(KQReadDouble(text.c_str())), static_cast<float>(std::strtod(text.c_str(), nullptr)))
            << text;
    }
}

}  // namespace
