/*
 * Feeds KQParser from in-memory streams and checks the tokens, typed values and status it gives
 * back. Peek leaves its token for the next GetToken, while Expect and Get use theirs up even when
 * it does not fit. The status tells the end of input from a mismatch or an overlong line, and
 * SetStream clears it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/text/KQParser.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

// Every token of the text, in order.
std::vector<std::string> Tokens(const std::string& text) {
    std::istringstream in(text);
    KQParser parser(&in);
    std::vector<std::string> tokens;
    while (parser.GetToken()) tokens.push_back(parser.GetTokenText());
    // GetToken also returns false for a line that is too long, so the status proves the whole text
    // was read.
    EXPECT_EQ(parser.GetStatus(), KQParser::kStatus_EndOfInput);
    return tokens;
}

using Strings = std::vector<std::string>;

TEST(Parser, TokensQuotesAndComments) {
    const struct {
        const char* text;
        Strings tokens;
    } cases[] = {
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"\"\"x", {"", "x"}},
        {"a // b\nc", {"a", "c"}},
        {"a /* b\nc */ d", {"a", "d"}},
        {"a /* one\n two\n three */d", {"a", "d"}},
        {"a/b x//y", {"a/b", "x//y"}},  // comments start only where a token could
        {"\"open ended\nnext", {"open ended", "next"}},
        {"\ttabs\t and  blanks \r\nwindows\r\n", {"tabs", "and", "blanks", "windows"}},
        {"a\r b\nc", {"a", "c"}},  // a carriage return ends the line
        {"/ alone /", {"/", "alone", "/"}},
        {"", {}},
        {"\n\n// only a comment\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
}

TEST(Parser, SingleCommentCharacterWhenPairedMarkersAreOff) {
    // With the paired markers off, # alone opens a comment that runs to the end of the line, so b
    // is lost and c, on the next line, is read.
    std::istringstream in("a # b\nc");
    KQParser parser(&in);
    parser.SetCommentCharacters(false, '#', '*');
    std::vector<std::string> tokens;
    while (parser.GetToken()) tokens.push_back(parser.GetTokenText());
    EXPECT_EQ(tokens, (Strings{"a", "c"}));
}

TEST(Parser, PeekExpectAndTheEndOfInput) {
    std::istringstream in("BeginMap 8.0 end");
    KQParser parser(&in);
    ASSERT_TRUE(parser.Peek());
    EXPECT_STREQ(parser.GetTokenText(), "BeginMap");
    ASSERT_TRUE(parser.GetToken());
    EXPECT_STREQ(parser.GetTokenText(), "BeginMap");
    // The mismatch takes 8.0 from the input, which is why the next Expect meets end.
    EXPECT_FALSE(parser.Expect(KQString("9.0")));
    EXPECT_EQ(parser.GetStatus(), KQParser::kStatus_Mismatch);
    EXPECT_STREQ(parser.GetExpectedText().CStr(), "9.0");
    EXPECT_TRUE(parser.Expect(KQString("end")));  // the parser reads on after a mismatch
    // Asking again at the end changes nothing: the text stays empty and the status holds.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(parser.GetToken());
        EXPECT_STREQ(parser.GetTokenText(), "");
        EXPECT_EQ(parser.GetStatus(), KQParser::kStatus_EndOfInput);
    }
    EXPECT_FALSE(parser.Peek());
    // With no token left to compare, Expect reports the end of input rather than a mismatch.
    EXPECT_FALSE(parser.Expect(KQString("x")));
    EXPECT_EQ(parser.GetStatus(), KQParser::kStatus_EndOfInput);

    // A new stream starts over.
    std::istringstream next("again");
    parser.SetStream(&next);
    EXPECT_EQ(parser.GetStatus(), KQParser::kStatus_OK);
    ASSERT_TRUE(parser.GetToken());
    EXPECT_STREQ(parser.GetTokenText(), "again");
}

TEST(Parser, TypedValues) {
    std::istringstream in("-42 4000000000 -7 70000 2.5e1 2 abc \"quoted text\" 12abc 0");
    KQParser parser(&in);
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    long l = 0;
    std::int16_t i16 = 0;
    float f = 0.0f;
    bool b = false;
    KQString s;
    ASSERT_TRUE(parser.Get(i32));
    EXPECT_EQ(i32, -42);
    // 4000000000 is above the largest signed 32-bit value, 2147483647, so it shows that the
    // unsigned read keeps its full range.
    ASSERT_TRUE(parser.Get(u32));
    EXPECT_EQ(u32, 4000000000u);
    ASSERT_TRUE(parser.Get(l));
    EXPECT_EQ(l, -7);
    // 70000 - 65536 = 4464 is what remains in the 16 bits.
    ASSERT_TRUE(parser.Get(i16));
    EXPECT_EQ(i16, static_cast<std::int16_t>(70000));  // cut to 16 bits
    ASSERT_TRUE(parser.Get(f));
    EXPECT_FLOAT_EQ(f, 25.0f);
    ASSERT_TRUE(parser.Get(b));
    EXPECT_TRUE(b);
    // b is true from the 2 before, so the false below must come from storing abc as zero.
    ASSERT_TRUE(parser.Get(b));
    EXPECT_FALSE(b);  // no digits
    ASSERT_TRUE(parser.Get(s));
    EXPECT_STREQ(s.CStr(), "quoted text");
    ASSERT_TRUE(parser.Get(i32));
    EXPECT_EQ(i32, 12);  // the leading digits
    ASSERT_TRUE(parser.Get(i32));
    EXPECT_EQ(i32, 0);

    // 99 differs from the 0 read last, so a stray store would show.
    i32 = 99;
    EXPECT_FALSE(parser.Get(i32));
    EXPECT_EQ(i32, 99);  // nothing stored at the end
    EXPECT_FALSE(parser.Get(s));
    EXPECT_EQ(parser.GetStatus(), KQParser::kStatus_EndOfInput);
}

TEST(Parser, LineLongerThanTheBufferIsAnError) {
    const std::string fits(KQParser::kMaxLineLength, 'a');
    {
        std::istringstream in(fits + "\nnext");
        KQParser parser(&in);
        ASSERT_TRUE(parser.GetToken());
        EXPECT_EQ(std::string(parser.GetTokenText()), fits);
        ASSERT_TRUE(parser.GetToken());
        EXPECT_STREQ(parser.GetTokenText(), "next");
    }
    tavrin::test::ChannelCapture log(0);
    // The second line has 1024 characters, one more than fits, and the parser does not skip ahead
    // to next.
    std::istringstream in("first\n" + fits + "b\nnext");
    KQParser parser(&in);
    ASSERT_TRUE(parser.GetToken());
    EXPECT_FALSE(parser.GetToken());
    EXPECT_EQ(parser.GetStatus(), KQParser::kStatus_LineTooLong);
    EXPECT_FALSE(parser.GetToken());  // and it stays so
    EXPECT_EQ(parser.GetStatus(), KQParser::kStatus_LineTooLong);
    EXPECT_EQ(log.Text(), "KQParser: line 2 is longer than 1023 characters\n");
}

TEST(Parser, WithoutStreamAsserts) {
    tavrin::test::AssertRecorder asserts;
    KQParser parser;
    // A parser made without a stream reports the assertion and then returns false instead of
    // reading.
    EXPECT_FALSE(parser.GetToken());
    EXPECT_TRUE(asserts.Fired("mIn != NULL"));
}

}  // namespace
