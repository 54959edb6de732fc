/*
 * Checks how a console text is cut into words and which console peers count as local. Each row of
 * the splitting table goes through a fresh KQConsoleLine, whose words, pending rest and dropped
 * flag are compared with the row. Two more tests press on the command buffer's limits, with a text
 * that is too long and with a buffer that has no terminator. The peer table checks each link
 * twice, for being local and for its printed form.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/console/KQConsoleLine.h"
#include "core/console/KQConsolePeer.h"

namespace {

// The pending text is what follows the first ";" and is kept unsplit for a later call. The flag is
// set only when words were lost to the limit.
struct SplitCase {
    std::string text;
    std::vector<std::string> words;
    std::string pending;
    bool dropped;
};

std::vector<std::string> Words(const KQConsoleLine& line) {
    // Copies only the first mNumWords entries; those past the count are not read.
    std::vector<std::string> words;
    for (std::int32_t i = 0; i < line.mNumWords; ++i) words.emplace_back(line.mWords[i]);
    return words;
}

std::string Repeat(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

TEST(ConsoleLine, SplitsCommandsIntoWords) {
    // "Echo" and 31 times "a" make exactly 32 words. A further "b" is the 33rd and sets the flag,
    // while trailing blanks start no word and leave it clear.
    const std::string a31 = Repeat(" a", 31);
    std::vector<std::string> thirtyTwo = {"Echo"};
    thirtyTwo.insert(thirtyTwo.end(), 31, "a");
    const std::vector<SplitCase> cases = {
        {"Echo hello", {"Echo", "hello"}, "", false},
        {"  Echo   two   blanks  ", {"Echo", "two", "blanks"}, "", false},
        {"a\tb c", {"a\tb", "c"}, "", false},  // only the blank separates
        // ";" ends the command and keeps the rest, "//" ends the line.
        {"Echo a;Echo b // Echo c; Echo d", {"Echo", "a"}, "Echo b // Echo c; Echo d", false},
        {"Echo b // Echo c; Echo d", {"Echo", "b"}, "", false},
        {"; Echo x", {}, " Echo x", false},
        {"Echo x;", {"Echo", "x"}, "", false},
        {"   ", {}, "", false},
        {"", {}, "", false},
        {"x//y", {"x"}, "", false},
        {"Echo a/b /c", {"Echo", "a/b", "/c"}, "", false},
        // Quotes keep blanks, ";" and "//"; a closing quote ends the word.
        {"Echo \"a; b\"", {"Echo", "a; b"}, "", false},
        {"Echo \"x // y\" z", {"Echo", "x // y", "z"}, "", false},
        {"Echo \"a\"\"b\"", {"Echo", "a", "b"}, "", false},
        {"Echo \"\"", {"Echo", ""}, "", false},
        {"Echo \"unterminated text;", {"Echo", "unterminated text;"}, "", false},
        {"Echo ab\"cd", {"Echo", "ab\"cd"}, "", false},  // a quote inside a word is a character
        // A back-quote stands for a double quote but never opens a quoted word.
        {"Echo `hi`", {"Echo", "hi\""}, "", false},
        {"Echo a`b", {"Echo", "a\"b"}, "", false},
        {"Echo ` x", {"Echo", "x"}, "", false},
        {"Alias both \"Echo `x y`; Echo z\"", {"Alias", "both", "Echo \"x y\"; Echo z"}, "", false},
        // 32 words at most: the 33rd and everything after it, later commands included, go.
        {"Echo" + a31 + " b;Echo z", thirtyTwo, "", true},
        {"Echo" + a31 + "   ", thirtyTwo, "", false},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text);
        KQConsoleLine line;
        ASSERT_TRUE(KQSplitConsoleLine(c.text.c_str(), line));
        EXPECT_EQ(Words(line), c.words);
        EXPECT_EQ(std::string(line.mPending), c.pending);
        EXPECT_EQ(line.mWordsDropped, c.dropped);
    }
}

TEST(ConsoleLine, RefusesTextsLongerThanTheCommandBuffer) {
    KQConsoleLine line;
    // One less than the buffer's size, as the terminator needs the last place.
    const std::string fits(kConsoleLineSize - 1, 'x');
    ASSERT_TRUE(KQSplitConsoleLine(fits.c_str(), line));
    ASSERT_EQ(line.mNumWords, 1);
    EXPECT_EQ(std::string(line.mWords[0]), fits);

    const std::string tooLong(kConsoleLineSize, 'x');
    // The line still holds the word from the call before, so the checks below also show that a
    // refusal empties it.
    EXPECT_FALSE(KQSplitConsoleLine(tooLong.c_str(), line));
    EXPECT_EQ(line.mNumWords, 0);
    EXPECT_EQ(line.mPending[0], '\0');

    // Null counts as an empty text and succeeds with no words, unlike a text that is too long.
    EXPECT_TRUE(KQSplitConsoleLine(nullptr, line));
    EXPECT_EQ(line.mNumWords, 0);
}

TEST(ConsoleLine, SplittingAnUnterminatedBufferStaysInside) {
    KQConsoleLine line;
    std::memset(line.mCommand, 'w', sizeof line.mCommand);  // no terminator anywhere
    // Called directly on the buffer, without the copy that would have ended it. The splitter gives
    // up the last character for a terminator, so the word is one shorter than the buffer.
    KQSplitConsoleCommand(line);
    ASSERT_EQ(line.mNumWords, 1);
    EXPECT_EQ(std::string(line.mWords[0]).size(), kConsoleLineSize - 1);
}

TEST(ConsolePeer, OnlyLinksThatStayOnTheMachineAreLocal) {
    const std::uint8_t loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // A mapped form has ten zero bytes, two of 0xFF and then the four IPv4 bytes. Those last four
    // decide: 127 first is local, 10 first is not.
    const std::uint8_t mapped127[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    const std::uint8_t mapped10[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0, 1};
    const std::uint8_t global6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // IPv4 values carry the first octet in the top byte, so 0x7F0A0B0C begins with 127. That first
    // octet is enough to be local, whatever the other three are.
    const struct {
        KQConsolePeer peer;
        bool local;
        const char* described;
    } cases[] = {
        {KQConsolePeer::LocalDevelopmentLink(), true, "local link"},
        {KQConsolePeer::DevelopmentLinkIPv4(0x7F000001u), true, "127.0.0.1"},
        {KQConsolePeer::DevelopmentLinkIPv4(0x7F0A0B0Cu), true, "127.10.11.12"},
        {KQConsolePeer::DevelopmentLinkIPv4(0x0A000007u), false, "10.0.0.7"},
        {KQConsolePeer::DevelopmentLinkIPv4(0x00000000u), false, "0.0.0.0"},
        {KQConsolePeer::DevelopmentLinkIPv6(loopback6), true, "0:0:0:0:0:0:0:1"},
        {KQConsolePeer::DevelopmentLinkIPv6(mapped127), true, "0:0:0:0:0:ffff:7f00:1"},
        {KQConsolePeer::DevelopmentLinkIPv6(mapped10), false, "0:0:0:0:0:ffff:a00:1"},
        {KQConsolePeer::DevelopmentLinkIPv6(global6), false, "2001:db8:0:0:0:0:0:1"},
        {KQConsolePeer::GameMessage(), false, "game message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.described);
        EXPECT_EQ(c.peer.IsLocalDevelopmentLink(), c.local);
        char text[64];
        c.peer.Describe(text, sizeof text);
        EXPECT_STREQ(text, c.described);
        // Even the shortest description here has 7 characters, so each one is cut to fit 5 and the
        // terminator.
        char small[6];
        c.peer.Describe(small, sizeof small);  // cut, terminated
        EXPECT_LT(std::strlen(small), sizeof small);
    }
}

}  // namespace
