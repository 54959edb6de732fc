/*
 * Checks the search for a key in a text and the reading of the value behind it. FindLine returns
 * the text from the key to the end of its line, and GetString, GetInt and GetFloat then skip the
 * key's length in that result and read what follows. Occurrences count from 0, and a search that
 * fails leaves the caller's line as it was.
 */
#include <gtest/gtest.h>

#include "sim/props/KQParseBuffer.h"

namespace {

TEST(ParseBuffer, RepeatedKeysAndTheirValues) {
    const KQString text("debris=a\r\ndebris=b\n");
    const KQString key("debris=");
    KQString line;
    ASSERT_TRUE(KQParseBuffer::FindLine(key, text, line, 0));
    EXPECT_EQ(line, "debris=a\r");
    // The line keeps its carriage return; GetString drops it from the value.
    EXPECT_EQ(KQParseBuffer::GetString(key.Length(), line), "a");
    ASSERT_TRUE(KQParseBuffer::FindLine(key, text, line, 1));
    EXPECT_EQ(line, "debris=b");
    EXPECT_EQ(KQParseBuffer::GetString(key.Length(), line), "b");
    EXPECT_FALSE(KQParseBuffer::FindLine(key, text, line, 2));
    EXPECT_EQ(line, "debris=b");  // unchanged
}

TEST(ParseBuffer, FindLineBounds) {
    struct Case {
        const char* what;
        const char* text;
        const char* key;
        std::int32_t occurrence;
        const char* line;  // nullptr: not found
    };
    // A match counts only if at least one character follows the key, and a line end is enough:
    // "x=" before a newline is found, while "x=" at the end of the text is not. The search goes on
    // one character after the last match, so "aa" is found twice in "aaab".
    const Case cases[] = {
        {"line without an end", "x=1", "x=", 0, "x=1"},
        {"nothing after the key", "x=1", "x=1", 0, nullptr},
        {"inside a longer word", "bigdebris=c\n", "debris=", 0, "debris=c"},
        {"overlapping matches", "aaab\n", "aa", 1, "aab"},
        {"case-sensitive", "Debris=c\n", "debris=", 0, nullptr},
        {"absent", "speed=2\n", "debris=", 0, nullptr},
        {"empty text", "", "x=", 0, nullptr},
        {"key at the very end", "a\nx=", "x=", 0, nullptr},
        {"empty value", "x=\ny=1", "x=", 0, "x="},
    };
    for (const Case& c : cases) {
        KQString line("before");
        const bool found = KQParseBuffer::FindLine(KQString(c.key), KQString(c.text), line, c.occurrence);
        EXPECT_EQ(found, c.line != nullptr) << c.what;
        EXPECT_EQ(line, c.line != nullptr ? c.line : "before") << c.what;
    }
}

TEST(ParseBuffer, Numbers) {
    const KQString key("speed=");
    KQString line;
    ASSERT_TRUE(KQParseBuffer::FindLine(key, KQString("speed= 2.5\n"), line));
    EXPECT_FLOAT_EQ(KQParseBuffer::GetFloat(key.Length(), line), 2.5f);
    EXPECT_EQ(KQParseBuffer::GetInt(key.Length(), line), 2);
    EXPECT_EQ(KQParseBuffer::GetInt(6, KQString("speed=-17kph")), -17);
    EXPECT_FLOAT_EQ(KQParseBuffer::GetFloat(6, KQString("speed=1e2\r")), 100.0f);
    EXPECT_EQ(KQParseBuffer::GetInt(6, KQString("speed=fast")), 0);
    EXPECT_EQ(KQParseBuffer::GetFloat(6, KQString("speed=fast")), 0.0f);
    // A key length past the line reads an empty remainder.
    EXPECT_EQ(KQParseBuffer::GetInt(40, KQString("speed=3")), 0);
    EXPECT_EQ(KQParseBuffer::GetString(40, KQString("speed=3")), "");
    // A number too large for 32 bits stops at the maximum and does not wrap round.
    EXPECT_EQ(KQParseBuffer::GetInt(6, KQString("speed=99999999999")), INT32_MAX);
}

}  // namespace
