// The XML lexer alone: its reads of the usual forms either read what NextToken would give
// or read nothing, so that the general read that follows sees the input untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/text/KQXMLParser.h"

namespace {

// A document in a buffer as the parser holds it: sixteen zero bytes after its end.
class LexText {
public:
    explicit LexText(const std::string& text) : mBytes(text.begin(), text.end()) {
        mBytes.resize(text.size() + 16, '\0');
        mLexan.SetText(mBytes.data(), mBytes.data() + text.size());
    }
    KQXMLLexan& operator*() { return mLexan; }
    KQXMLLexan* operator->() { return &mLexan; }
    // The next token by the general read, as "kind:text".
    std::string Next() {
        KQXMLToken token;
        mLexan.NextToken(token);
        return Describe(token);
    }
    static std::string Describe(const KQXMLToken& token) {
        return std::to_string(token.mKind) + ":" + std::string(token.mText, token.mLength);
    }

private:
    std::vector<char> mBytes;
    KQXMLLexan mLexan;
};

std::string Kind(KQXMLTokenKind kind, const std::string& text) { return std::to_string(kind) + ":" + text; }

TEST(XMLLexan, PlainReadsGiveTheGeneralTokenOrReadNothing) {
    using Read = bool (*)(KQXMLLexan&, KQXMLToken&);
    const Read name = [](KQXMLLexan& l, KQXMLToken& t) { return l.ReadPlainName(t); };
    const Read opener = [](KQXMLLexan& l, KQXMLToken& t) { return l.ReadPlainOpener(t); };
    const Read closer = [](KQXMLLexan& l, KQXMLToken& t) { return l.ReadPlainCloser(t); };
    const Read assignment = [](KQXMLLexan& l, KQXMLToken& t) { return l.ReadPlainAssignment(t); };
    const std::string longName(KQXMLLexan::kMaxTextLength + 1, 'n');
    struct Case {
        const char* what;
        Read read;
        std::string text;
        bool taken;
        std::string token;  // what the read gives when taken
        std::string after;  // the general token after it (or, when not taken, the first one)
    } cases[] = {
        {"name", name, "  \tBody x", true, Kind(kXMLToken_Name, "Body"), Kind(kXMLToken_Name, "x")},
        {"name with its characters", name, "a:b-c.d_e>", true, Kind(kXMLToken_Name, "a:b-c.d_e"),
         Kind(kXMLToken_TagCloser, ">")},
        {"no name", name, " =\"v\"", false, "", Kind(kXMLToken_Equals, "=")},
        {"a name too long", name, longName, false, "", Kind(kXMLToken_Error, "")},
        {"opener after a line and tabs", opener, "\n\t\t\t\t\t\t\t\t\t<a", true, Kind(kXMLToken_ElementOpener, "<"),
         Kind(kXMLToken_Name, "a")},
        {"end tag opener", opener, " </a>", true, Kind(kXMLToken_EndTagOpener, "</"), Kind(kXMLToken_Name, "a")},
        {"markup is no plain opener", opener, "<!-- c -->", false, "", Kind(kXMLToken_Comment, " c ")},
        {"text is no opener", opener, "text<", false, "", Kind(kXMLToken_Name, "text")},
        {"closer", closer, ">x", true, Kind(kXMLToken_TagCloser, ">"), Kind(kXMLToken_Name, "x")},
        {"empty element closer", closer, "/>", true, Kind(kXMLToken_EmptyElementCloser, "/>"),
         Kind(kXMLToken_EndOfInput, "")},
        {"a closer after blanks is not read", closer, " >", false, "", Kind(kXMLToken_TagCloser, ">")},
        {"assignment", assignment, " = \"v 1\" b", true, Kind(kXMLToken_String, "v 1"), Kind(kXMLToken_Name, "b")},
        {"single quotes", assignment, "='v'", true, Kind(kXMLToken_String, "v"), Kind(kXMLToken_EndOfInput, "")},
        {"a quote of the other kind is not plain", assignment, "='it\"s'", false, "", Kind(kXMLToken_Equals, "=")},
        {"an entity is not plain", assignment, "=\"a&amp;b\"", false, "", Kind(kXMLToken_Equals, "=")},
        {"an unclosed string is not plain", assignment, "=\"open", false, "", Kind(kXMLToken_Equals, "=")},
        {"an unquoted value is not plain", assignment, "= v", false, "", Kind(kXMLToken_Equals, "=")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LexText lex(c.text);
        KQXMLToken token;
        ASSERT_EQ(c.read(*lex, token), c.taken);
        if (c.taken) {
            EXPECT_EQ(LexText::Describe(token), c.token);
        }
        EXPECT_EQ(lex.Next(), c.after);
    }
}

TEST(XMLLexan, EndTagsAreReadWholeByTheirName) {
    struct Case {
        std::string text;
        const char* expected;  // the start tag's name, or null for the scan without one
        bool taken;
        std::string after;
    } cases[] = {
        {"Team>x", "Team", true, Kind(kXMLToken_Name, "x")},
        {"Team >x", "Team", true, Kind(kXMLToken_Name, "x")},  // not as named: scanned
        {"Other>", "Team", true, Kind(kXMLToken_EndOfInput, "")},  // the parser compares the names
        {"Team", "Team", false, Kind(kXMLToken_Name, "Team")},
        {" a \t>", nullptr, true, Kind(kXMLToken_EndOfInput, "")},
        {"a b>", nullptr, false, Kind(kXMLToken_Name, "a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LexText lex(c.text);
        const bool taken =
            c.expected ? lex->ReadPlainEndTag(c.expected, static_cast<std::uint32_t>(std::strlen(c.expected)))
                       : lex->ReadPlainEndTag();
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(lex.Next(), c.after);
    }
}

TEST(XMLLexan, TextRunsAreDecodedUpToTheNextTag) {
    struct Case {
        std::string text;
        std::string run;  // the token's text, or empty for the end of input
        KQXMLTokenKind kind;
    } cases[] = {
        {"Soldier 12</a>", "Soldier 12", kXMLToken_Text},
        {"a &amp; b&lt;c<", "a & b<c", kXMLToken_Text},
        {std::string("ab\0cd<", 6), "ab", kXMLToken_Text},  // a zero ends the text
        {"no tag after", "", kXMLToken_EndOfInput},
        {"cut\xFFhere<", "", kXMLToken_EndOfInput},  // a byte of 255 ends the input
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LexText lex(c.text);
        KQXMLToken token;
        ASSERT_TRUE(lex->StartPlainText(token));
        lex->ReadText(token);
        EXPECT_EQ(token.mKind, c.kind);
        EXPECT_EQ(std::string(token.mText, token.mLength), c.run);
    }
    // A run longer than a token may be is refused.
    LexText longRun(std::string(KQXMLLexan::kMaxTextLength + 1, 't') + "<");
    KQXMLToken token;
    ASSERT_TRUE(longRun->StartPlainText(token));
    longRun->ReadText(token);
    EXPECT_EQ(token.mKind, kXMLToken_Error);
    EXPECT_EQ(longRun->GetError(), kXMLLex_TooLong);
}

}  // namespace
