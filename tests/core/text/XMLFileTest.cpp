#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLParser.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;

// Parses text into the document; the result of Parse.
bool ParseText(KQXMLFile& file, const std::string& text, const char* name = "test.xml") {
    std::istringstream in(text);
    return file.Parse(in, name);
}

std::string WriteText(const KQXMLTag* root, bool separateLines = false) {
    std::ostringstream out;
    KQXMLFile::WriteTree(out, root, separateLines);
    return out.str();
}

std::string ReadSourceFile(const std::string& relative) {
    const std::string root = tavrin::test::SourceDir();
    std::ifstream in((root.empty() ? std::string(".") : root) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first child of `tag` named `name`, or null.
const KQXMLTag* Child(const KQXMLTag* tag, const char* name) {
    for (const KQXMLTag* child = tag->GetFirstChild(); child; child = child->GetNext()) {
        if (child->GetName() == name) return child;
    }
    return nullptr;
}

// ---- Round trips in the engine's layout ----

TEST(XMLFile, DataFilesReadAndWriteBackByteForByte) {
    for (const char* name : {"data/campaign.xml", "data/equip/rifle_grenade.prj"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadSourceFile(name);
        ASSERT_FALSE(text.empty());
        KQXMLFile file;
        ASSERT_TRUE(ParseText(file, text, name));
        KQXMLTag* root = file.GetRootTag(text.substr(1, text.find('>') - 1).c_str());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(WriteText(root), text);
    }
}

TEST(XMLFile, WriterLayoutWithAttributesInlineAndOnSeparateLines) {
    KQXMLFile file("MissionFile");
    KQXMLTag* root = file.GetRoot();
    root->AddChild(file.NewFloatTag("VersionNumber", 2.0f));
    KQXMLTag* units = file.NewTag("Units");
    KQXMLTag* company = file.NewTag("Company");
    company->AddAttribute("VeskId", 12);
    company->AddAttribute("Name", "Alpha \"A\" & <B>");
    company->AddAttribute("Scale", 0.5f);
    company->AddAttribute("Mask", 0xFFFFFFFFu);
    units->AddChild(company);
    root->AddChild(units);
    root->AddChild(file.NewTag("ZoneList"));
    root->AddChild(file.NewBoolTag("Night", true));
    root->AddChild(file.NewIntTag("Count", -3));
    root->AddChild(file.NewStringTag("Note", "it's 5 > 4"));

    std::ostringstream inlineOut;
    file.Write(inlineOut);
    EXPECT_EQ(inlineOut.str(),
              "<MissionFile>\n"
              "\t<VersionNumber>2.000000</VersionNumber>\n"
              "\t<Units>\n"
              "\t\t<Company VeskId = \"12\" Name = \"Alpha &quot;A&quot; &amp; &lt;B&gt;\" Scale = \"0.5\" Mask = \"-1\"/>\n"
              "\t</Units>\n"
              "\t<ZoneList/>\n"
              "\t<Night>TRUE</Night>\n"
              "\t<Count>-3</Count>\n"
              "\t<Note>it's 5 &gt; 4</Note>\n"
              "</MissionFile>\n");

    std::ostringstream separateOut;
    KQXMLFile::WriteTree(separateOut, units, true);
    EXPECT_EQ(separateOut.str(),
              "<Units>\n"
              "\t<Company\n"
              "\t\tVeskId = \"12\"\n"
              "\t\tName = \"Alpha &quot;A&quot; &amp; &lt;B&gt;\"\n"
              "\t\tScale = \"0.5\"\n"
              "\t\tMask = \"-1\"/>\n"
              "</Units>\n");

    // What was written reads back to the same names, attributes and contents.
    KQXMLFile again;
    ASSERT_TRUE(ParseText(again, inlineOut.str()));
    const KQXMLTag* readRoot = again.GetRootTag("MissionFile");
    ASSERT_NE(readRoot, nullptr);
    EXPECT_EQ(WriteText(readRoot), inlineOut.str());
    const KQXMLTag* readCompany = Child(Child(readRoot, "Units"), "Company");
    ASSERT_NE(readCompany, nullptr);
    KQString value;
    ASSERT_TRUE(readCompany->GetAttributeValue("Name", value));
    EXPECT_STREQ(value.CStr(), "Alpha \"A\" & <B>");
    EXPECT_TRUE(Child(readRoot, "Night")->GetContentBool());
}

TEST(XMLFile, WritingWithoutRootGivesOnlyTheLineFeed) {
    std::ostringstream out;
    KQXMLFile::WriteTree(out, nullptr);
    EXPECT_EQ(out.str(), "\n");
}

// ---- Reading: the dialect's edge cases ----

struct ContentCase {
    const char* text;
    const char* content;
};

TEST(XMLFile, ContentAndAttributeReadings) {
    const ContentCase cases[] = {
        {"<a>  padded  </a>", "padded  "},              // leading blanks lost, trailing kept
        {"<a>first<b/>last</a>", "last"},               // the last text run stays
        {"<a>&amp;lt;</a>", "&lt;"},                    // one decoding pass
        {"<a>&apos;x&amp</a>", "&apos;x&amp"},          // unknown or unfinished entities stay
        {"<a>'quoted' rest</a>", "quoted rest"},        // a leading quoted part loses its quotes
        {"<a>x<!-- note -->y</a>", "y"},                // comments are dropped
        {"<a>\n\t<b/>\n</a>", ""},                      // white space between children is no content
        {"<a>say &quot;hi&quot;</a>", "say \"hi\""},
        {"<a><!DOCTYPE x></a>", "OCTYPE x>"},           // "<!" inside content starts a text run
        {"<a>1.00;2.00;3.00;</a>", "1.00;2.00;3.00;"},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.text);
        KQXMLFile file;
        ASSERT_TRUE(ParseText(file, c.text));
        const KQXMLTag* root = file.GetRootTag("a");
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->GetContent().CStr(), c.content);
    }

    KQXMLFile file;
    ASSERT_TRUE(ParseText(file, "<a one='1' two=\"2\" three=x-y.z four = 44 one=\"again\"></b>"));
    const KQXMLTag* root = file.GetRootTag("a");  // the mismatched end tag is accepted
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNumAttributes(), 5u);
    const char* expected[][2] = {{"one", "1"}, {"two", "2"}, {"three", "x-y.z"}, {"four", "44"}, {"one", "again"}};
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(root->GetAttribute(i).GetName().CStr(), expected[i][0]);
        EXPECT_STREQ(root->GetAttribute(i).GetValue().CStr(), expected[i][1]);
    }
    KQString value;
    EXPECT_TRUE(root->GetAttributeValue("one", value));
    EXPECT_STREQ(value.CStr(), "1");  // the first of duplicates
    EXPECT_FALSE(root->GetAttributeValue("ONE", value));
    EXPECT_EQ(file.GetRootTag("A"), nullptr);  // root names match exactly
}

TEST(XMLFile, AttributeValuesOfEveryShape) {
    // Plain values take a one-pass path; quotes of the other kind, entities and zero
    // bytes take the decoding one. Every shape reads the same either way, also after
    // earlier documents left their names and values in the shared caches.
    const std::string longName(40, 'n');
    const std::string longValue(70, 'v');
    struct ValueCase {
        std::string text;
        std::string name;
        std::string value;
    } cases[] = {
        {"<a v=\"it's\"/>", "a", "it's"},
        {"<a v='say \"x\"'/>", "a", "say \"x\""},
        {"<a v=\"a&amp;b&lt;\"/>", "a", "a&b<"},
        {std::string("<a v=\"a\0b\"/>", 12), "a", "a"},  // a zero ends the value
        {"<a v=\"\"/>", "a", ""},
        {"<a v=\"-12.5\"/>", "a", "-12.5"},
        {"<" + longName + " v=\"" + longValue + "\"/>", longName, longValue},
        {"<" + longName + "x v=\"Enemy\"/>", longName + "x", "Enemy"},
        {"<a v=\"Enemy\"/>", "a", "Enemy"},
        {"<a v = Enemy/>", "a", "Enemy"},  // an unquoted value
        {"<a v=\"a&amp;\"/>", "a", "a&"},  // decoding leaves bytes after the value
    };
    for (int round = 0; round < 2; ++round) {
        for (const ValueCase& c : cases) {
            SCOPED_TRACE(c.text);
            KQXMLFile file;
            ASSERT_TRUE(ParseText(file, c.text));
            const KQXMLTag* root = file.GetRootTag(c.name.c_str());
            ASSERT_NE(root, nullptr);
            ASSERT_EQ(root->GetNumAttributes(), 1u);
            EXPECT_STREQ(root->GetAttribute(0).GetName().CStr(), "v");
            // The characters as they lie in the document's text, then the value made from them.
            EXPECT_EQ(std::string(root->GetAttribute(0).GetValueText()), c.value);
            EXPECT_EQ(std::string(root->GetAttribute(0).GetValue().CStr()), c.value);
            EXPECT_EQ(std::string(root->GetAttribute(0).GetValueText()), c.value);
        }
    }
    KQXMLFile unclosed;
    EXPECT_FALSE(ParseText(unclosed, "<a v=\"open/>"));
    EXPECT_STREQ(unclosed.GetErrorText(), "XML Parse Error - unexpected end of file");
}

TEST(XMLFile, AttributeRunsMixingPlainAndOtherShapes) {
    // A start tag's plain attributes are read in one pass; at the first of another shape
    // the rest of the tag is read token by token. Every mix reads the same attributes, and
    // a tag broken after plain ones keeps those read before the break.
    struct Case {
        std::string text;
        const char* error;       // null when the document parses
        const char* attributes;  // "name=value;" of the root's attributes, in order
        const char* content;
    } cases[] = {
        {"<a x=\"1\" y=\"a&amp;b\" z='3'>t</a>", nullptr, "x=1;y=a&b;z=3;", "t"},
        {"<a x=\"1\" y = v z=\"2\"/>", nullptr, "x=1;y=v;z=2;", ""},
        {"<a x=\"1\"y=\"2\"/>", nullptr, "x=1;y=2;", ""},
        {"<a x = \"1\"\n\ty\t=\t'two' >t</a>", nullptr, "x=1;y=two;", "t"},
        {"<a x=\"1\" y=\"say 'hi'\" z=\"\"/>", nullptr, "x=1;y=say 'hi';z=;", ""},
        {"<a x=\"1\" y/>", "XML Parse Error - syntax error", "x=1;", ""},
        {"<a x=\"1\" y=\"2\" <b/></a>", "XML Parse Error - syntax error", "x=1;y=2;", ""},
        {"<a x=\"1\" y=\"2", "XML Parse Error - unexpected end of file", "x=1;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KQXMLFile file;
        ChannelCapture log;
        EXPECT_EQ(ParseText(file, c.text), c.error == nullptr);
        if (c.error) {
            EXPECT_STREQ(file.GetErrorText(), c.error);
        }
        const KQXMLTag* root = file.GetRootTag("a");
        ASSERT_NE(root, nullptr);
        std::string attributes;
        for (std::uint32_t i = 0; i < root->GetNumAttributes(); ++i) {
            attributes += std::string(root->GetAttribute(i).GetName().CStr()) + "=" +
                          root->GetAttribute(i).GetValue().CStr() + ";";
        }
        EXPECT_EQ(attributes, c.attributes);
        EXPECT_STREQ(root->GetContent().CStr(), c.content);
    }
}

// A stream over text that hands it out `chunk` bytes at a time. Primed, the first chunk
// is readable at once, so the stream tells a length shorter than its text; unprimed it
// tells none.
class ChunkedBuffer : public std::streambuf {
public:
    ChunkedBuffer(std::string text, std::size_t chunk, bool primed) : mText(std::move(text)), mChunk(chunk) {
        if (primed) underflow();
    }

protected:
    int_type underflow() override {
        if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (mNext >= mText.size()) return traits_type::eof();
        char* begin = mText.data() + mNext;
        const std::size_t count = std::min(mChunk, mText.size() - mNext);
        mNext += count;
        setg(begin, begin, begin + count);
        return traits_type::to_int_type(*begin);
    }

private:
    std::string mText;
    std::size_t mChunk;
    std::size_t mNext = 0;
};

TEST(XMLFile, AttributeValuesReadLateFromEveryKindOfStream) {
    // Values are made when first read, from the text the document keeps: they read the
    // same whether the stream told its length, told too little or told nothing, after
    // other documents were read meanwhile, and a copied attribute outlives its document.
    const std::string longValue(300, 'q');
    const std::string text = "<root>\n\t<item id = \"12\" side = \"Enemy\" note = \"a &amp; b\" empty = \"\" long = \"" +
                             longValue + "\"/>\n\t<item id = \"-7.5\"/>\n</root>\n";
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        std::istringstream told(text);
        ChunkedBuffer tooLittle(text, 10, true);
        ChunkedBuffer nothing(text, 1, false);
        std::istream under(&tooLittle);
        std::istream none(&nothing);
        std::istream* streams[] = {&told, &under, &none};
        KQXMLAttribute copy;
        {
            KQXMLFile file;
            ASSERT_TRUE(file.Parse(*streams[kind], "late.xml"));
            {
                // Another document read before any value: its text goes elsewhere.
                KQXMLFile other;
                ASSERT_TRUE(ParseText(other, "<other id = \"99\" side = \"Allied\"/>"));
            }
            const KQXMLTag* root = file.GetRootTag("root");
            ASSERT_NE(root, nullptr);
            const KQXMLTag* item = root->GetFirstChild();
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(item->GetNumAttributes(), 5u);
            copy = item->GetAttribute(4);
            EXPECT_STREQ(item->GetAttribute(0).GetValue().CStr(), "12");
            EXPECT_STREQ(item->GetAttribute(1).GetValue().CStr(), "Enemy");
            EXPECT_STREQ(item->GetAttribute(2).GetValue().CStr(), "a & b");
            EXPECT_TRUE(item->GetAttribute(3).GetValue().IsEmpty());
            KQString value;
            ASSERT_TRUE(item->GetNext()->GetAttributeValue("id", value));
            EXPECT_STREQ(value.CStr(), "-7.5");
            EXPECT_EQ(WriteText(root), std::string(text.c_str()));
        }
        EXPECT_STREQ(copy.GetName().CStr(), "long");
        EXPECT_EQ(std::string(copy.GetValue().CStr()), longValue);
    }
}

// A stream whose first read runs `during` before it hands over its text: a document read
// while another one is being read.
class InterruptedBuffer : public std::stringbuf {
public:
    InterruptedBuffer(const std::string& text, std::function<void()> during)
        : std::stringbuf(text), mDuring(std::move(during)) {}

protected:
    std::streamsize xsgetn(char* out, std::streamsize count) override {
        if (mDuring) std::exchange(mDuring, nullptr)();
        return std::stringbuf::xsgetn(out, count);
    }

private:
    std::function<void()> mDuring;
};

TEST(XMLFile, TwoDocumentsAreParsedAtOnce) {
    // Each parser holds its own buffer and caches: a document parsed while another one's
    // parse reads its stream leaves that one's text alone, either way round.
    const std::string outerText =
        "<Outer Name = \"first\" Count = \"3\">\n\t<Item Side = \"Enemy\">Left</Item>\n</Outer>\n";
    const std::string innerText =
        "<Inner Name = \"second\">\n\t<Item Side = \"Allied\" Pos = \"1.5;2;3\">Right</Item>\n</Inner>\n";
    for (const bool innerFirst : {false, true}) {
        SCOPED_TRACE(innerFirst);
        KQXMLFile outer;
        KQXMLFile inner;
        if (innerFirst) {
            ASSERT_TRUE(ParseText(inner, "<Warm Side = \"Enemy\">Left</Warm>"));
        }
        bool innerParsed = false;
        InterruptedBuffer buffer(outerText, [&] { innerParsed = ParseText(inner, innerText, "inner.xml"); });
        std::istream in(&buffer);
        ASSERT_TRUE(outer.Parse(in, "outer.xml"));
        ASSERT_TRUE(innerParsed);
        EXPECT_EQ(WriteText(outer.GetRootTag("Outer")), outerText);
        EXPECT_EQ(WriteText(inner.GetRootTag("Inner")), innerText);
        const KQXMLTag* item = Child(inner.GetRootTag("Inner"), "Item");
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->GetAttribute(1).GetValueText(), "1.5;2;3");
        EXPECT_STREQ(item->GetContent().CStr(), "Right");
    }
}

TEST(XMLFile, TextRunsAndEndTagsOfEveryShape) {
    // Content ends at markup or a byte of 255 (which also ends the input); a zero inside
    // it ends the text but not the run. End tags may hold blanks around their name.
    struct Case {
        std::string text;
        bool parses;
        const char* content;  // of the root, when it parses
    } cases[] = {
        {"<a>plain</a>", true, "plain"},
        {std::string("<a>x\0y</a>", 10), true, "x"},
        {"<a>x</a >", true, "x"},
        {"<a>x</ a>", true, "x"},
        {"<a>x</a\n\t>", true, "x"},
        {"<a><b>in</b >tail</a>", true, "tail"},
        {"<a>fish &amp; chips &lt;3</a>", true, "fish & chips <3"},
        {"<a>'x&amp;amp;'y</a>", true, "x&y"},  // a string's decoded text is decoded again with its run
        {std::string("<a>x&amp;\0y</a>", 16), true, "x&"},
        {"<a>x\xFFy</a>", false, nullptr},
        {"<a>x</a", false, nullptr},
        {"<a>x</>", false, nullptr},
        {"<a>x</a b>", false, nullptr},
        {"<a>x</ab>", true, "x"},  // end tags are not matched against their start tag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KQXMLFile file;
        EXPECT_EQ(ParseText(file, c.text), c.parses);
        if (c.parses) {
            ASSERT_NE(file.GetRootTag("a"), nullptr);
            EXPECT_STREQ(file.GetRootTag("a")->GetContent().CStr(), c.content);
        }
    }
}

struct ErrorCase {
    const char* text;
    const char* error;
};

TEST(XMLFile, MalformedDocumentsFailWithTheirErrorText) {
    const char* const kSyntax = "XML Parse Error - syntax error";
    const char* const kEnd = "XML Parse Error - unexpected end of file";
    const ErrorCase cases[] = {
        {"<?xml version=\"1.0\"?><a/>", kSyntax},  // no declaration before the root
        {"<!-- c --><a/>", kSyntax},               // nor a comment
        {"<a>/x</a>", kSyntax},                    // "/" not followed by ">"
        {"<a/ >", kSyntax},                        // nor in a start tag's closer
        {"<a/", kSyntax},
        {"<a", kSyntax},
        {"<a b></a>", kSyntax},                    // attribute without "="
        {"<a><!-- x < y --></a>", kSyntax},        // "<" inside a comment
        {"<a><!-- x --y --></a>", kSyntax},        // "--" not followed by ">"
        {"<a><b>text", kEnd},
        {"<a>", kEnd},
        {"<a>x\xFFy</a>", kEnd},                 // a byte of 255 ends the input in a text run
        {"<a><!-- x\xFF --></a>", kSyntax},      // and in a comment
        {"", kSyntax},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        KQXMLFile file;
        EXPECT_FALSE(ParseText(file, c.text));
        EXPECT_STREQ(file.GetErrorText(), c.error);
    }

    // The tags read before the error stay in place under the root.
    KQXMLFile partial;
    EXPECT_FALSE(ParseText(partial, "<a><b>1</b><c>2</c><d>"));
    const KQXMLTag* root = partial.GetRootTag("a");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetNumChildren(), 3u);
}

TEST(XMLFile, StopNameEndsTheParseAndDropsThatElement) {
    KQXMLFile owner;
    KQXMLParser parser(&owner);
    std::istringstream in("<a><b>1</b><stop><c/></stop><d/></a>");
    EXPECT_TRUE(parser.Parse(in, "stop"));
    ASSERT_NE(parser.GetRoot(), nullptr);
    EXPECT_EQ(parser.GetRoot()->GetNumChildren(), 1u);
    EXPECT_STREQ(parser.GetRoot()->GetFirstChild()->GetName().CStr(), "b");

    std::istringstream rootStop("<stop/>");
    EXPECT_TRUE(parser.Parse(rootStop, "stop"));
    EXPECT_EQ(parser.GetRoot(), nullptr);
}

// ---- Refusal of hostile input ----

TEST(XMLFile, HostileDocumentsAreRefusedWithTheFileName) {
    const std::string longText(KQXMLLexan::kMaxTextLength + 1, 'x');
    std::string deep;
    for (std::uint32_t i = 0; i <= KQXMLParser::kMaxDepth; ++i) deep += "<n>";
    const char* const kTooLong = "XML Parse Error - token too long";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"<" + longText + "/>", kTooLong},                       // name
        {"<a b=\"" + longText + "\"/>", kTooLong},               // quoted value
        {"<a>" + longText + "</a>", kTooLong},                   // text run
        {"<a>'" + longText.substr(10) + "'" + longText.substr(10) + "</a>", kTooLong},  // string + run
        {"<a><!--" + longText + "--></a>", kTooLong},            // comment
        {"<a b=\"never closed/>", "XML Parse Error - unexpected end of file"},
        {deep, "XML Parse Error - elements nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        ChannelCapture log(0);
        KQXMLFile file;
        EXPECT_FALSE(ParseText(file, c.text, "dlc_mission.mis"));
        EXPECT_STREQ(file.GetErrorText(), c.error);
        EXPECT_NE(log.Text().find("dlc_mission.mis: " + std::string(c.error)), std::string::npos) << log.Text();
    }

    // The limits themselves are accepted.
    const std::string longest(KQXMLLexan::kMaxTextLength, 'y');
    KQXMLFile file;
    ASSERT_TRUE(ParseText(file, "<a b=\"" + longest + "\">" + longest + "</a>"));
    EXPECT_EQ(file.GetRootTag("a")->GetContent().Length(), KQXMLLexan::kMaxTextLength);
    std::string deepest;
    for (std::uint32_t i = 0; i < KQXMLParser::kMaxDepth; ++i) deepest += "<n>";
    for (std::uint32_t i = 0; i < KQXMLParser::kMaxDepth; ++i) deepest += "</n>";
    KQXMLFile nested;
    EXPECT_TRUE(ParseText(nested, deepest));
}

// Attribute names are ended in place, over the blank or "=" after them: a line feed there
// still counts for the line a later refusal names, and the names read as written.
TEST(XMLFile, AttributeNamesEndedOverALineFeedKeepTheLineCount) {
    const std::string text = "<a b\n= \"1\" c\n=\n'2' d=\"3\"\n e = \"never closed/>";
    ChannelCapture log(0);
    KQXMLFile refused;
    EXPECT_FALSE(ParseText(refused, text, "m.mis"));
    EXPECT_NE(log.Text().find("m.mis: XML Parse Error - unexpected end of file at line 5"), std::string::npos)
        << log.Text();

    KQXMLFile file;
    ASSERT_TRUE(ParseText(file, "<a b\n= \"1\" c\n=\n'2' d=\"3\"\n/>"));
    const KQXMLTag* root = file.GetRootTag("a");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNumAttributes(), 3u);
    const char* const expected[][2] = {{"b", "1"}, {"c", "2"}, {"d", "3"}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(root->GetAttribute(i).GetNameText(), expected[i][0]);
        EXPECT_STREQ(root->GetAttribute(i).GetName().CStr(), expected[i][0]);
        EXPECT_STREQ(root->GetAttribute(i).GetValue().CStr(), expected[i][1]);
    }
}

// Reading stays linear in the size of the text however many attributes an element has:
// growing the attribute list a few at a time would copy it over and over (minutes).
TEST(XMLFile, AnElementWithManyAttributesReadsThemAllInOrder) {
    constexpr std::uint32_t kCount = 100000;
    std::string text = "<a";
    for (std::uint32_t i = 0; i < kCount; ++i) text += " n" + std::to_string(i % 20) + "=\"" + std::to_string(i % 17) + "\"";
    text += "/>";
    KQXMLFile file;
    ASSERT_TRUE(ParseText(file, text));
    const KQXMLTag* root = file.GetRootTag("a");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNumAttributes(), kCount);
    for (std::uint32_t i : {0u, 1u, 19u, 20u, kCount / 2, kCount - 1}) {
        EXPECT_EQ(root->GetAttribute(i).GetName(), ("n" + std::to_string(i % 20)).c_str());
        EXPECT_EQ(root->GetAttribute(i).GetValue(), std::to_string(i % 17).c_str());
    }
    KQString value;
    EXPECT_TRUE(root->GetAttributeValue("n19", value));
    EXPECT_STREQ(value.CStr(), "2");

    // Unquoted values among them are made as strings while the tag is read, and keep them
    // as the attributes read so far move to make room for more.
    constexpr std::uint32_t kMixed = 5000;
    std::string mixed = "<m";
    for (std::uint32_t i = 0; i < kMixed; ++i) {
        const std::string number = std::to_string(i);
        mixed += i % 3 == 0 ? " u" + number + " = w" + number : " q" + number + "=\"" + number + "\"";
    }
    mixed += "/>";
    KQXMLFile mixedFile;
    ASSERT_TRUE(ParseText(mixedFile, mixed));
    const KQXMLTag* mixedRoot = mixedFile.GetRootTag("m");
    ASSERT_NE(mixedRoot, nullptr);
    ASSERT_EQ(mixedRoot->GetNumAttributes(), kMixed);
    for (std::uint32_t i : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 300u, kMixed - 2, kMixed - 1}) {
        const std::string number = std::to_string(i);
        const bool unquoted = i % 3 == 0;
        EXPECT_EQ(mixedRoot->GetAttribute(i).GetName(), ((unquoted ? "u" : "q") + number).c_str());
        EXPECT_EQ(mixedRoot->GetAttribute(i).GetValue(), ((unquoted ? "w" : "") + number).c_str());
    }

    // The writer's own adding is linear too.
    constexpr std::uint32_t kWritten = 20000;
    KQXMLFile writer("w");
    for (std::uint32_t i = 0; i < kWritten; ++i) writer.GetRoot()->AddAttribute("x", static_cast<std::int32_t>(i % 10));
    EXPECT_EQ(writer.GetRoot()->GetNumAttributes(), kWritten);
    EXPECT_STREQ(writer.GetRoot()->GetAttribute(kWritten - 1).GetValue().CStr(), "9");
}

// A document with attributes whose text takes `length` bytes in all.
std::string DocumentOfLength(std::size_t length) {
    std::string text = "<a x=\"1\">";
    // Texts of elements are short: long documents are many of them.
    while (length - text.size() - 4 > 1000) text += "<b>" + std::string(993, 'z') + "</b>";
    text += std::string(length - text.size() - 4, 'z');
    return text + "</a>";
}

// Documents give their parse buffers and attribute chunks back for later ones to reuse,
// and a parse buffer's size is whatever its text asked for. A later document whose
// attributes land in such memory must still keep them inside it, whatever its size.
TEST(XMLFile, AttributesFitMemoryGivenBackByEarlierDocumentsOfAnySize) {
    for (std::uint32_t perTag : {1u, 3u}) {
        std::string later = "<r>";
        for (std::uint32_t i = 0; i < 100; ++i) {
            later += "<c";
            for (std::uint32_t a = 0; a < perTag; ++a) later += " a" + std::to_string(a) + "=\"" + std::to_string(i) + "\"";
            later += std::string(20, ' ');
            later += "/>";
        }
        later += "</r>";
        // Longer than what the earlier document gives back, so its own text does not take it.
        ASSERT_GT(later.size(), 2200u);
        for (std::size_t length = 2031; length < 2031 + 48; ++length) {
            // Documents kept alive while this one runs hold every memory given back before,
            // so what the earlier document gives back is what the later one reuses.
            std::vector<std::unique_ptr<KQXMLFile>> holders;
            for (std::size_t size = 64; size <= 256 * 1024; size *= 2) {
                for (int copy = 0; copy < 4; ++copy) {
                    holders.push_back(std::make_unique<KQXMLFile>());
                    ASSERT_TRUE(ParseText(*holders.back(), DocumentOfLength(size)));
                }
            }
            {
                KQXMLFile earlier;
                ASSERT_TRUE(ParseText(earlier, DocumentOfLength(length)));
            }
            KQXMLFile file;
            ASSERT_TRUE(ParseText(file, later));
            std::uint32_t i = 0;
            for (const KQXMLTag* tag = file.GetRootTag("r")->GetFirstChild(); tag; tag = tag->GetNext(), ++i) {
                ASSERT_EQ(tag->GetNumAttributes(), perTag) << "length " << length;
                EXPECT_EQ(tag->GetAttribute(perTag - 1).GetValue(), std::to_string(i).c_str());
            }
            EXPECT_EQ(i, 100u);
        }
    }
}

// ---- Tag ownership ----

TEST(XMLFile, TagsLiveUntilTheirOwnDocumentGoes) {
    KQXMLFile first;
    ASSERT_TRUE(ParseText(first, "<first><value>1</value></first>"));
    const KQXMLTag* firstRoot = first.GetRootTag("first");
    ASSERT_NE(firstRoot, nullptr);

    // Another document read meanwhile leaves the first one's tags alone.
    {
        KQXMLFile second;
        ASSERT_TRUE(ParseText(second, "<second><value>2</value><value>3</value></second>"));
        EXPECT_EQ(second.GetRootTag("second")->GetNumChildren(), 2u);
        KQXMLFile writer("third");
        writer.GetRoot()->AddChild(writer.NewStringTag("value", "4"));
    }
    KQXMLFile fourth;
    ASSERT_TRUE(ParseText(fourth, "<fourth><value>5</value></fourth>"));

    EXPECT_STREQ(firstRoot->GetName().CStr(), "first");
    ASSERT_EQ(firstRoot->GetNumChildren(), 1u);
    EXPECT_STREQ(firstRoot->GetFirstChild()->GetContent().CStr(), "1");

    // A second parse of the same document keeps the earlier tags too.
    ASSERT_TRUE(ParseText(first, "<again/>"));
    EXPECT_STREQ(firstRoot->GetFirstChild()->GetContent().CStr(), "1");
}

TEST(XMLFile, DocumentsGiveTheirTagsBackToThePool) {
    KQMemoryPool<KQXMLTag>& pool = KQXMLFile::GetTagPool();
    std::string text = "<list>";
    for (int i = 0; i < 600; ++i) text += "<item id=\"" + std::to_string(i) + "\">x</item>";
    text += "</list>";
    {
        KQXMLFile warm;
        ASSERT_TRUE(ParseText(warm, text));
    }
    const std::uint32_t blocks = pool.GetNumberAllocatedBlocks();
    for (int round = 0; round < 10; ++round) {
        KQXMLFile file;
        ASSERT_TRUE(ParseText(file, text));
        ASSERT_EQ(file.GetRootTag("list")->GetNumChildren(), 600u);
    }
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), blocks);

    // Tags come back reset: no name, attributes, content or links of their last use.
    KQXMLFile file;
    KQXMLTag* tag = KQXMLTag::Create();
    EXPECT_TRUE(tag->GetName().IsEmpty());
    EXPECT_EQ(tag->GetNumAttributes(), 0u);
    EXPECT_TRUE(tag->GetContent().IsEmpty());
    EXPECT_EQ(tag->GetFirstChild(), nullptr);
    EXPECT_EQ(tag->GetNext(), nullptr);
}

TEST(XMLFile, TagsAreNeitherCopiedNorAssigned) {
    static_assert(!std::is_copy_constructible_v<KQXMLTag>);
    static_assert(!std::is_copy_assignable_v<KQXMLTag>);
    static_assert(!std::is_copy_constructible_v<KQXMLFile>);
}

// ---- Helpers: values, GUIDs, float lists ----

TEST(XMLFile, AccessorsAssertOnMisuse) {
    AssertRecorder asserts;
    KQXMLFile file;
    EXPECT_EQ(file.GetRootTag("a"), nullptr);
    EXPECT_TRUE(asserts.Fired("mParser"));
    EXPECT_EQ(file.GetRoot(), nullptr);
    EXPECT_TRUE(asserts.Fired("mRoot"));

    ASSERT_TRUE(ParseText(file, "<a x=\"1\"><b/><c>FALSE</c></a>"));
    const KQXMLTag* root = file.GetRootTag("a");
    EXPECT_TRUE(root->GetAttribute(5).GetName().IsEmpty());
    EXPECT_TRUE(asserts.Fired("index < (UInt32)mAttributes.Size()"));
    EXPECT_FALSE(Child(root, "c")->GetContentBool());
    EXPECT_FALSE(Child(root, "b")->GetContentBool());
    EXPECT_TRUE(asserts.Fired("mContent.Value()"));
    asserts.Clear();
    EXPECT_STREQ(file.GetErrorText(), "");
    EXPECT_TRUE(asserts.Fired("mError"));
}

TEST(XMLFile, GuidTagsReadBack) {
    KQGuid guid;
    guid.mData1 = 0x0123abcd;
    guid.mData2 = 0x4567;
    guid.mData3 = 0x89ef;
    const std::uint8_t bytes[8] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xaa, 0xff};
    for (int i = 0; i < 8; ++i) guid.mData4[i] = bytes[i];

    KQXMLFile file("g");
    KQXMLTag* tag = file.NewGuidTag("Guid", guid);
    EXPECT_STREQ(tag->GetContent().CStr(), "{0123abcd-4567-89ef-0011-22334455aaff}");
    EXPECT_EQ(tag->GetContentGuid(), guid);

    // Only lower-case digits count; anything else reads as 0.
    tag->SetContent("{0123ABCD-4567-89ef-0011-22334455aaff}");
    EXPECT_EQ(tag->GetContentGuid().mData1, 0x01230000u);

    ChannelCapture log(0);
    tag->SetContent("{0123abcd}");
    EXPECT_EQ(tag->GetContentGuid(), KQGuid());
    tag->SetContent("");
    EXPECT_EQ(tag->GetContentGuid(), KQGuid());
    EXPECT_EQ(log.Text(),
              "KQXMLTag: GUID value of {0123abcd} is not the right length\n"
              "KQXMLTag: GUID value not found\n");
}

TEST(XMLFile, FloatListsAndVectors) {
    char buffer[64];
    KQXMLFile::FormatVector3(KQVector3(1.0f, -2.5f, 0.25f), buffer);
    EXPECT_STREQ(buffer, "1.00;-2.50;0.25;");
    char small[8];
    KQXMLFile::FormatVector3(KQVector3(100.0f, 200.0f, 300.0f), small);
    EXPECT_STREQ(small, "100.00;");  // cut to the buffer, never past it

    KQVector3 v = KQXMLFile::ReadFloatList(KQString("1.00;-2.50;0.13;ignored"));
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, -2.5f);
    EXPECT_FLOAT_EQ(v.z, 0.13f);

    v = KQXMLFile::ReadFloatList(KQString("4;5;6;7;8;"));  // fields after the third are ignored
    EXPECT_FLOAT_EQ(v.z, 6.0f);

    AssertRecorder asserts;
    // A hand-edited last field without its ";" still counts.
    EXPECT_TRUE(KQXMLFile::ReadFloatList(KQString("1;2;3"), v));
    EXPECT_FALSE(asserts.Fired("v3Index == 3"));
    EXPECT_FLOAT_EQ(v.z, 3.0f);

    EXPECT_FALSE(KQXMLFile::ReadFloatList(KQString("7;8"), v));
    EXPECT_TRUE(asserts.Fired("v3Index == 3"));
    EXPECT_FLOAT_EQ(v.x, 7.0f);
    EXPECT_FLOAT_EQ(v.y, 8.0f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);  // a truly missing component is 0

    ChannelCapture log(0);
    const std::string longest(KQXMLFile::kFloatFieldSize - 1, '1');
    EXPECT_TRUE(KQXMLFile::ReadFloatList(KQString(("1;2;" + longest + ";").c_str()), v));
    const std::string tooLong(KQXMLFile::kFloatFieldSize, '1');
    EXPECT_FALSE(KQXMLFile::ReadFloatList(KQString(("1;2;" + tooLong + ";").c_str()), v, "dlc_unit.mis"));
    EXPECT_TRUE(asserts.Fired("bufferIndex < 128"));
    EXPECT_TRUE(v.IsZero());
    EXPECT_EQ(log.Text(), "KQXMLFile: dlc_unit.mis: float list field longer than 127 characters refused\n");
}

}  // namespace
