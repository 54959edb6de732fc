// The string tokenizer: delimiter runs in both modes, quoted tokens, a replaced delimiter
// set, and a count that always equals the tokens then returned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/strings/KQStringTokenizer.h"

namespace {

std::vector<std::u16string> Tokens(KQStringTokenizer& tokens) {
    std::vector<std::u16string> out;
    KQUnicodeString token;
    while (tokens.HasMoreTokens()) {
        tokens.NextToken(token);
        out.emplace_back(token.CStr());
    }
    return out;
}

using Words = std::vector<std::u16string>;

TEST(StringTokenizer, TwoSpacesSeparateTwoWordsOrGiveAnEmptyToken) {
    KQStringTokenizer plain(KQUnicodeString(u"a  b"));
    EXPECT_EQ(Tokens(plain), (Words{u"a", u"b"}));
    KQStringTokenizer empties(KQUnicodeString(u"a  b"), KQUnicodeString(u" "), true);
    EXPECT_EQ(Tokens(empties), (Words{u"a", u"", u"b"}));
}

TEST(StringTokenizer, QuotedTokensKeepDelimitersAndADoubledQuoteIsOne) {
    const struct {
        const char16_t* text;
        Words tokens;
    } cases[] = {
        {u"KEY \"two words\"", {u"KEY", u"two words"}},
        {u"\"say \"\"hi\"\"\" x", {u"say \"hi\"", u"x"}},
        {u"\"\" x", {u"", u"x"}},
        {u"k \"unterminated", {u"k", u"unterminated"}},
        {u"\"a\\\"b\" c", {u"a\\", u"b\"", u"c"}},
    };
    for (const auto& c : cases) {
        KQStringTokenizer tokens{KQUnicodeString(c.text)};
        const std::uint32_t counted = tokens.CountTokens();
        EXPECT_EQ(tokens.CountTokens(), counted) << "counting does not move";
        const Words got = Tokens(tokens);
        EXPECT_EQ(got, c.tokens);
        EXPECT_EQ(counted, got.size());
    }
    KQStringTokenizer unquoted{KQUnicodeString(u"\"a b\"")};
    unquoted.SetQuotes(false);
    EXPECT_EQ(Tokens(unquoted), (Words{u"\"a", u"b\""}));
}

TEST(StringTokenizer, AReplacedDelimiterSetStaysForLaterCalls) {
    KQStringTokenizer tokens{KQUnicodeString(u"a,b c,d")};
    KQUnicodeString token;
    tokens.NextToken(token, KQUnicodeString(u","));
    EXPECT_EQ(std::u16string(token.CStr()), u"a");
    EXPECT_EQ(Tokens(tokens), (Words{u"b c", u"d"}));
    tokens.SetText(KQUnicodeString(u"x y"));
    EXPECT_EQ(tokens.CountTokens(), 2u) << "a new text takes the default delimiters";
}

}  // namespace
