/*
 * Covers the narrow and wide string classes, whose objects point to a reference-counted record
 * with the text's buffer. Copies share the record, and a change first gives the changed string a
 * record of its own, so several tests compare record pointers, buffer pointers or counts as well
 * as text. Lengths are 16-bit: 65534 characters is the longest text, and 0xFFFF means not found.
 * Refused calls show up in TakeAsserts and failed binary reads in TakeFatalErrors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "StringTestSupport.h"
#include "core/text/KQString.h"

using tavrin::test::Bytes;

namespace {

// TakeAsserts and TakeFatalErrors return what was reported since the last call and empty the list,
// so a test that expects an exact list must take earlier reports first.
class KQStringTest : public tavrin::test::StringTest {};

// Cuts each unit to a char so that wide results can be compared with plain literals. It suits only
// text whose codes fit in a char.
std::string Text(const KQUnicodeString& s) {
    std::string narrow;
    for (const char16_t* p = s.CStr(); *p; ++p) narrow += static_cast<char>(*p);
    return narrow;
}

// An allocated length of 1 is the terminator alone. A null text equals an empty string under ==,
// yet != is true as well, so for null one operator cannot be rewritten as the negation of the
// other.
TEST_F(KQStringTest, EmptyFormsAreAlikeAndCompareWithNull) {
    KQString fromNull(static_cast<const char*>(nullptr));
    KQString fromEmpty("");
    KQString byDefault;
    for (const KQString* s : {&fromNull, &fromEmpty, &byDefault}) {
        EXPECT_EQ(s->GetStringValue()->mAllocatedLength, 1);
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->Length(), 0);
        EXPECT_TRUE(*s == static_cast<const char*>(nullptr));
        EXPECT_TRUE(*s != static_cast<const char*>(nullptr)) << "!= with a null text is always true";
        EXPECT_FALSE(s->StartsWith(""));
    }
    EXPECT_TRUE(fromNull == fromEmpty);
    EXPECT_TRUE(fromEmpty == byDefault);
    EXPECT_NE(fromNull.GetStringValue(), byDefault.GetStringValue()) << "each empty string has its own record";
    EXPECT_FALSE(KQString("a") == static_cast<const char*>(nullptr));
}

TEST_F(KQStringTest, CopiesShareUntilOneChanges) {
    KQString source("hello");
    KQString copy(source);
    KQString assigned;
    assigned = source;
    EXPECT_EQ(copy.GetStringValue(), source.GetStringValue());
    EXPECT_EQ(assigned.GetStringValue(), source.GetStringValue());
    // source, copy and assigned are the three holders of one record.
    EXPECT_EQ(source.GetStringValue()->mRefCount, 3);

    // Every kind of change detaches the changed string only.
    copy.Append('!');
    assigned.SetAt(0, 'j');
    EXPECT_EQ(source, "hello");
    EXPECT_EQ(copy, "hello!");
    EXPECT_EQ(assigned, "jello");
    EXPECT_EQ(source.GetStringValue()->mRefCount, 1);

    KQString upper(source);
    upper.ToUpper();
    KQString set(source);
    set = "other";
    KQString cropped(source);
    // Crop keeps the text from the first index up to, but not including, the second: characters 1
    // and 2.
    cropped.Crop(1, 3);
    EXPECT_EQ(source, "hello");
    EXPECT_EQ(upper, "HELLO");
    EXPECT_EQ(set, "other");
    EXPECT_EQ(cropped, "el");

    // Assigning a string to itself, as an object or through its own text, must not give up the
    // record that is being read. The unchanged pointer shows that it was kept.
    const StringValue<char>* before = source.GetStringValue();
    KQString& self = source;
    source = self;
    source.Set(self.CStr());
    EXPECT_EQ(source.GetStringValue(), before);
    EXPECT_EQ(source, "hello");
}

TEST_F(KQStringTest, CopyOnWriteSizesTheCopyForItsText) {
    KQString big(200);  // a 201-character heap buffer
    big = "abc";
    // The three letters went into the existing buffer, so its size has not changed.
    EXPECT_EQ(big.GetStringValue()->mAllocatedLength, 201);
    KQString copy(big);
    // Four characters and a terminator go into a 9-character slot. A copy sized like the shared
    // buffer would waste another 201.
    copy.Append('d');
    EXPECT_EQ(copy.GetStringValue()->mAllocatedLength, 9) << "copied into the pool class of its own length";
}

TEST_F(KQStringTest, SetReusesAnUnsharedBufferAndHandlesOverlap) {
    KQString s("abcdefghijkl");  // 17-character slot
    const char* buffer = s.CStr();
    s = "xyz";
    EXPECT_EQ(s.CStr(), buffer) << "a shorter text is copied in place";
    // 19 characters and a terminator need 20, more than the 17 at hand.
    s = "0123456789012345678";  // too long for the slot: fresh record
    EXPECT_NE(s.CStr(), buffer);
    // The source starts at index 10 of the buffer the string already owns, so its nine characters
    // must survive even if they are copied within that buffer.
    s = s.CStr() + 10;  // a text inside the string's own buffer
    EXPECT_EQ(s, "012345678");
    // The five characters land in the buffer, but the length stops at the first zero. That leaves
    // c at index 3, behind the end of the text.
    s.Set("ab\0cd", 5);
    EXPECT_EQ(s.Length(), 2);
    EXPECT_EQ(s[3], 'c') << "counted Set copies zero characters too";
    s = "";
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(KQStringTest, SearchesAnswerFFFFWhenNotFound) {
    KQString abc("abc");
    EXPECT_EQ(abc.Find('x'), 0xFFFF);
    // The terminator takes part in the search, so looking for zero gives the length.
    EXPECT_EQ(abc.Find('\0'), 3);
    EXPECT_EQ(abc.Find('b'), 1);
    EXPECT_EQ(abc.ReverseFind('x'), 0xFFFF);

    KQString text("a.b.c");
    EXPECT_EQ(text.Find('.', 2), 3);
    EXPECT_EQ(text.ReverseFind('.'), 3);
    EXPECT_EQ(text.Find(KQString("b.c")), 2);
    EXPECT_EQ(text.Find(KQString("a"), 1), 0xFFFF);
    EXPECT_EQ(text.Find(KQString("c.d")), 0xFFFF) << "a match may not run past the end";
    EXPECT_TRUE(text.Contains(KQString(".c")));
    EXPECT_FALSE(text.Contains(KQString("cc")));

    // Places where the first letter matches and the rest does not, or only the last
    // letter does; words of one letter, the whole text, longer than the text, empty.
    struct WordCase {
        const char* text;
        const char* word;
        std::uint16_t start;
        std::uint16_t found;
    };
    // In abxbabcab the partial match at 0 has to be dropped before the real one at 4. The empty
    // word is found at the start index itself, even at 3, the end of abc.
    for (const WordCase& c : std::vector<WordCase>{{"abxbabcab", "abc", 0, 4},
                                                   {"axcabc", "abc", 0, 3},
                                                   {"abcabc", "abc", 1, 3},
                                                   {"aaaab", "aab", 0, 2},
                                                   {"abc", "c", 0, 2},
                                                   {"abc", "abc", 0, 0},
                                                   {"abc", "abc", 1, 0xFFFF},
                                                   {"ab", "abc", 0, 0xFFFF},
                                                   {"abc", "", 3, 3},
                                                   {"", "a", 0, 0xFFFF}}) {
        EXPECT_EQ(KQString(c.text).Find(KQString(c.word), c.start), c.found) << c.word << " in " << c.text;
    }

    std::vector<std::uint16_t> dots;
    // This overload returns whether it found the character and puts the position in its first
    // argument. Stepping past each hit keeps the loop moving: the first is at 1, a search from 2
    // finds 3, and one from 4 finds nothing.
    std::uint16_t index = 0;
    while (text.Find(index, '.', index)) dots.push_back(index++);
    EXPECT_EQ(dots, (std::vector<std::uint16_t>{1, 3}));

    // Drops earlier reports so that the list below holds just the two searches that start too far.
    // A start equal to the length is allowed, as with the empty word above.
    TakeAsserts();
    EXPECT_EQ(abc.Find('a', 4), 0xFFFF) << "a start past the end finds nothing";
    EXPECT_EQ(abc.Find(KQString("a"), 9), 0xFFFF);
    EXPECT_EQ(TakeAsserts(), (std::vector<std::string>{"startIndex<=Length()", "startIndex<=Length()"}));
}

TEST_F(KQStringTest, SubstringsAndCutting) {
    KQString s("abcdef");
    // SubString takes an end index, while Mid takes a count. Both are clipped to the text without
    // a report. For Mid(4, 0xFFFF), a sum cut to 16 bits would wrap to 3 and end before the start.
    struct Case {
        KQString result;
        const char* expected;
    } cases[] = {
        {s.SubString(2, 100), "cdef"}, {s.SubString(2, 2), ""}, {s.Left(3), "abc"},  {s.Left(50), "abcdef"},
        {s.Mid(1, 2), "bc"},           {s.Mid(4, 0xFFFF), "ef"}, {s.Right(2), "ef"}, {s.Right(0), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
    EXPECT_TRUE(TakeAsserts().empty());

    // Outside the text: reported, and nothing is read beyond it.
    EXPECT_EQ(s.SubString(7, 9), "");
    EXPECT_EQ(s.SubString(4, 2), "");
    // Asking for nine of six characters is reported, but still answered with the whole text.
    EXPECT_EQ(s.Right(9), "abcdef");
    EXPECT_EQ(TakeAsserts(), (std::vector<std::string>{"beginIndex <= myLength", "endIndex >= beginIndex", "count<=len"}));

    KQString crop(s);
    crop.Crop(1, 3);
    EXPECT_EQ(crop, "bc");
    crop = "abcdef";
    crop.Crop(4, 100);
    EXPECT_EQ(crop, "ef");
    // An end before the start, or a start past the end, leaves the text alone instead of emptying
    // it.
    crop.Crop(2, 1);
    crop.Crop(5, 9);
    EXPECT_EQ(crop, "ef");
    KQString cut(s);
    cut.Truncate(10);
    EXPECT_EQ(cut.GetStringValue(), s.GetStringValue()) << "no cut, no copy";
    // This one does cut, so cut gets a record of its own and s keeps its six letters.
    cut.Truncate(2);
    EXPECT_EQ(cut, "ab");
    EXPECT_EQ(s, "abcdef");
}

TEST_F(KQStringTest, CaseReverseAndReplace) {
    KQString s("aZ9\xE9z_");
    s.ToUpper();
    EXPECT_EQ(s, "AZ9\xE9Z_") << "only a-z change; a code above 127 stays";
    s.ToLower();
    EXPECT_EQ(s, "az9\xE9z_");
    EXPECT_TRUE(KQString("abc1").IsLowerCase());
    EXPECT_FALSE(KQString("abC").IsLowerCase());
    // Digits and signs do not count against either case, and text without letters passes both
    // tests.
    EXPECT_TRUE(KQString("AB-1").IsUpperCase());
    EXPECT_TRUE(KQString().IsUpperCase());
    EXPECT_TRUE(KQString().IsLowerCase());

    KQString r("abc");
    r.Reverse();
    EXPECT_EQ(r, "cba");
    r.Replace('b', 'x');
    EXPECT_EQ(r, "cxa");
    KQString empty;
    empty.Reverse();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(KQStringTest, PrefixSuffixAndOrdering) {
    KQString s("path\\file.txt");
    EXPECT_TRUE(s.StartsWith("path"));
    EXPECT_FALSE(s.StartsWith("path\\file.txt.bak"));
    EXPECT_FALSE(KQString().StartsWith("a"));
    EXPECT_TRUE(s.EndsWith(KQString(".txt")));
    // An empty suffix matches, whereas StartsWith with an empty text is false for an empty string.
    EXPECT_TRUE(s.EndsWith(KQString()));
    EXPECT_FALSE(KQString("txt").EndsWith(KQString(".txt")));
    EXPECT_TRUE(KQString("Abc") < KQString("abc"));
    // 0xE9 is 233 as unsigned and sorts after 97. As a signed char it would be -23 and sort first,
    // and Hash does use that signed value.
    EXPECT_TRUE(KQString("a") < KQString("\xE9")) << "codes compare as unsigned";
    EXPECT_TRUE(KQString("abc") != KQString("abd"));
}

TEST_F(KQStringTest, AppendAndConcatenation) {
    KQString s;
    // An empty string has room for its terminator only, so these appends have to replace the
    // buffer along the way.
    for (char c = 'a'; c <= 'j'; ++c) s += c;
    EXPECT_EQ(s, "abcdefghij");
    s += "klm";
    s += KQString("n");
    EXPECT_EQ(s, "abcdefghijklmn");
    // The text to append lies in the very buffer that is being extended, so it must still be read
    // correctly if a larger one is needed. 14 characters become 28.
    s += s;  // its own text
    EXPECT_EQ(s, "abcdefghijklmnabcdefghijklmn");

    KQString shared(s);
    shared += "!";
    EXPECT_EQ(s.Length(), 28);

    KQString a("ab");
    EXPECT_EQ(a + "cd", "abcd");
    EXPECT_EQ("cd" + a, "cdab");
    EXPECT_EQ(a + KQString("x"), "abx");
    EXPECT_EQ((a + "").GetStringValue(), a.GetStringValue()) << "an empty operand shares the other's record";
    // A null operand counts as empty text, so this shares the record too.
    EXPECT_EQ((static_cast<const char*>(nullptr) + a).GetStringValue(), a.GetStringValue());
}

TEST_F(KQStringTest, FormattingAndHash) {
    // Integers are padded with zeros and floats with spaces. The width is a minimum, so 0 adds
    // nothing.
    EXPECT_EQ(KQString::FromInt(42, 5), "00042");
    EXPECT_EQ(KQString::FromInt(-7, 0), "-7");
    EXPECT_EQ(KQString::FromFloat(3.14159f, 6, 2), "  3.14");
    EXPECT_EQ(Text(KQUnicodeString::FromInt(42, 3)), "042");
    EXPECT_EQ(Text(KQUnicodeString::FromFloat(-1.5f, 0, 1)), "-1.5");
    // Widths larger than the buffers are cut at their size.
    EXPECT_EQ(KQString::FromInt(1, 100).Length(), 31);
    // In full this would be 39 digits, a point and 40 decimals, 80 characters.
    EXPECT_EQ(KQString::FromFloat(1e38f, 0, 40).Length(), 63);

    // Hours have two digits and start again at 100: 359999 seconds is 99:59:59, and one second
    // more shows 00:00:00.
    struct {
        std::uint32_t seconds;
        const char* text;
    } times[] = {{0, "00:00:00"}, {3661, "01:01:01"}, {359999, "99:59:59"}, {360000, "00:00:00"}};
    for (const auto& t : times) EXPECT_STREQ(KQString::FormatTime(t.seconds), t.text) << t.seconds;
    EXPECT_EQ(Text(KQUnicodeString(KQUnicodeString::FormatTime(3661))), "01:01:01");

    // (97 + 98 + 99) x 3 = 882, which leaves 82 modulo 100.
    EXPECT_EQ(KQString("abc").Hash(100), 82u);
    EXPECT_EQ(KQString().Hash(7), 0u);
    // Narrow codes are signed, wide ones unsigned: (-23 + 97) * 2 and (233 + 97) * 2.
    EXPECT_EQ(KQString("\xE9" "a").Hash(1000), 148u);
    EXPECT_EQ(KQUnicodeString(u"\u00E9a").Hash(1000), 660u);
    EXPECT_EQ(KQString("abc").Hash(0), 0u) << "an empty table is refused, not divided by";
    EXPECT_EQ(TakeAsserts(), std::vector<std::string>{"tableSize > 0"});
}

// The form is a four-byte little-endian count followed by the characters, without a terminator.
// Wide text counts 16-bit units and not bytes, so ab is a count of 2 and then four bytes.
TEST_F(KQStringTest, BinaryFormsOfNarrowAndWideStrings) {
    struct Case {
        std::string bytes;
        std::function<void(std::ostream&)> write;
    } cases[] = {
        {Bytes({3, 0, 0, 0, 'a', 'b', 'c'}), [](std::ostream& o) { KQString::WriteBinary(o, KQString("abc")); }},
        {Bytes({0, 0, 0, 0}), [](std::ostream& o) { KQString::WriteBinary(o, KQString()); }},
        {Bytes({2, 0, 0, 0, 'a', 0, 'b', 0}), [](std::ostream& o) { KQUnicodeString::WriteBinary(o, KQUnicodeString(u"ab")); }},
        {Bytes({1, 0, 0, 0, 0x3A, 0x26}), [](std::ostream& o) { KQUnicodeString::WriteBinary(o, KQUnicodeString(u"\u263A")); }},
        {Bytes({0, 0, 0, 0}), [](std::ostream& o) { KQUnicodeString::WriteBinary(o, KQUnicodeString()); }},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        c.write(out);
        EXPECT_EQ(out.str(), c.bytes);
    }

    // Three strings follow one another in one stream. The empty one must consume its four count
    // bytes and no more, or the wide read would start in the wrong place.
    std::istringstream in(Bytes({3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 0x3A, 0x26}));
    KQString narrow("old");
    KQString empty("old");
    KQUnicodeString wide;
    KQString::ReadBinary(in, narrow);
    KQString::ReadBinary(in, empty);
    KQUnicodeString::ReadBinary(in, wide);
    EXPECT_EQ(narrow, "abc");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(wide == u"a\u263A");
    EXPECT_TRUE(TakeFatalErrors().empty());
}

// A count of 65535 is one more than the longest string. Whatever the reason for the refusal, the
// old text is dropped, the stream is left failed and code 2 is reported.
TEST_F(KQStringTest, BinaryReadRefusesOversizedCountsAndShortData) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"count of 65535", Bytes({0xFF, 0xFF, 0, 0, 'a'})},
        {"count of 4 GB", Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"three of five characters", Bytes({5, 0, 0, 0, 'a', 'b', 'c'})},
        {"no count", Bytes({1, 0})},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        KQString s("previous");
        KQString::ReadBinary(in, s);
        EXPECT_TRUE(s.IsEmpty()) << c.what;
        EXPECT_TRUE(in.fail()) << c.what;
        std::vector<int> codes = TakeFatalErrors();
        ASSERT_FALSE(codes.empty()) << c.what;
        // Just the first code is compared, since one failed read may report more than once.
        EXPECT_EQ(codes.front(), 2) << c.what;
    }
    // Two wide characters need four bytes, and three are there. The complete first character is
    // not kept either.
    std::istringstream wideShort(Bytes({2, 0, 0, 0, 'a', 0, 'b'}));
    KQUnicodeString w(u"previous");
    KQUnicodeString::ReadBinary(wideShort, w);
    EXPECT_TRUE(w.IsEmpty());
    EXPECT_EQ(TakeFatalErrors(), std::vector<int>{2});
}

TEST_F(KQStringTest, LongestStringRoundTripsAndLongerIsRefused) {
    std::string longest(kMaxStringLength, 'x');
    KQString s(longest.c_str());
    EXPECT_EQ(s.Length(), kMaxStringLength);
    // 65534 characters and a terminator make 65535, the largest length that 16 bits can hold.
    EXPECT_EQ(s.GetStringValue()->mAllocatedLength, kUInt16Max);

    std::stringstream stream;
    KQString::WriteBinary(stream, s);
    KQString back;
    KQString::ReadBinary(stream, back);
    EXPECT_EQ(back, s);
    EXPECT_TRUE(TakeFatalErrors().empty());

    // Appends past 65534 characters are refused and leave the string as it was.
    s.Append('y');
    s.Append("yz");
    s += s;
    EXPECT_EQ(s.Length(), kMaxStringLength);
    EXPECT_EQ(s.CStr()[kMaxStringLength - 1], 'x');
    EXPECT_EQ(TakeAsserts(), (std::vector<std::string>{"newLength<kUInt16Max", "newLength<kUInt16Max", "newLength<kUInt16Max"}));

    KQString shorter("ab");
    EXPECT_EQ(shorter + longest.c_str(), "ab") << "a concatenation too long gives the left operand";
    EXPECT_EQ(TakeAsserts(), std::vector<std::string>{"KQ_STRING_STRLEN(chars)<(UInt16)(kUInt16Max-firstLength)"});

    // Texts of 65535 characters or more never get a buffer that cannot hold them.
    std::string tooLong(kUInt16Max, 'z');
    // A new string has no earlier text to fall back on and comes out empty, while a refused
    // assignment leaves the old text in place.
    KQString made(tooLong.c_str());
    EXPECT_TRUE(made.IsEmpty());
    KQString set("keep");
    set = tooLong.c_str();
    EXPECT_EQ(set, "keep");
    set.Set(tooLong.c_str(), kUInt16Max);
    EXPECT_EQ(set, "keep");
    EXPECT_EQ(TakeAsserts(), (std::vector<std::string>{"numChars<=USHRT_MAX", "numChars<=USHRT_MAX", "length < USHRT_MAX"}));

    // 70000 cut to 16 bits would be 4464. The request is lowered to the largest buffer instead.
    KQString sized(70000);
    EXPECT_EQ(sized.GetStringValue()->mAllocatedLength, kUInt16Max);
    EXPECT_EQ(TakeAsserts(), std::vector<std::string>{"size<(kUInt16Max-1)"});
}

TEST_F(KQStringTest, SaturatedReferenceCountCopiesInsteadOfWrapping) {
    KQString source("shared");
    // 65534 copies and source itself bring the 16-bit count to 65535. One more would wrap it to 0
    // while the record is still in use, so the next copy gets its own record.
    std::vector<KQString> copies(kUInt16Max - 1, source);
    ASSERT_EQ(source.GetStringValue()->mRefCount, kUInt16Max);

    KQString copied(source);
    EXPECT_NE(copied.GetStringValue(), source.GetStringValue());
    EXPECT_EQ(copied, "shared");
    EXPECT_EQ(TakeAsserts(), std::vector<std::string>{"mString->mRefCount<kUInt16Max"});
    KQString assigned;
    assigned = source;
    EXPECT_NE(assigned.GetStringValue(), source.GetStringValue());
    EXPECT_EQ(source.GetStringValue()->mRefCount, kUInt16Max);

    copies.clear();
    // The count falls back to source alone, which shows that the two strings with their own
    // records were never counted.
    EXPECT_EQ(source.GetStringValue()->mRefCount, 1);
    EXPECT_EQ(source, "shared");
}

TEST_F(KQStringTest, CharacterWritesStayInsideTheBuffer) {
    KQString big(200);
    big = "abc";
    // copy shares the 201-character buffer until its first write. That write makes a small private
    // copy, and the index must be checked against the new buffer, not the shared one.
    KQString copy(big);
    copy.SetAt(150, 'x');  // valid for the shared buffer, not for the private copy
    EXPECT_EQ(copy, "abc");
    EXPECT_EQ(big, "abc");
    EXPECT_EQ(TakeAsserts(), std::vector<std::string>{"index < mString->mAllocatedLength"});

    KQString slot("abc");  // a 9-character slot
    slot.SetAt(8, 'x');    // the buffer's last character stays the terminator
    // Index 3 holds the terminator. A new zero goes to index 4 before d replaces the old one, so
    // the text ends right after d whatever the buffer held there.
    slot.SetAt(4, 0);
    slot.SetAt(3, 'd');
    EXPECT_EQ(slot, "abcd");
    slot.SetAt(9, 'x');
    EXPECT_EQ(slot[9], 0);
    EXPECT_EQ(slot[1], 'b');
    // The three reports come from the writes at 8 and 9 and from the read at 9, which answers 0.
    EXPECT_EQ(TakeAsserts().size(), 3u);
}

TEST_F(KQStringTest, WidthConversionsAndTextStreams) {
    KQString narrow;
    narrow.Set(u"ab\u263A\u00E9");
    // U+263A does not fit in 8 bits and becomes a question mark, while U+00E9 keeps its code.
    EXPECT_EQ(narrow, "ab?\xE9");
    narrow.Set(u"xyz", 2);
    EXPECT_EQ(narrow, "xy");
    KQUnicodeString wide;
    wide.Set("a\xE9");
    // The narrow code is widened as unsigned. Sign extension would give 0xFFE9.
    EXPECT_TRUE(wide == u"a\u00E9");
    wide.Set(static_cast<const char*>(nullptr));
    EXPECT_TRUE(wide.IsEmpty());

    std::ostringstream out;
    out << KQString("one") << ' ' << KQUnicodeString(u"tw\u263A");
    EXPECT_EQ(out.str(), "one tw?");

    std::istringstream in("  first\tsecond\n");
    KQString a;
    KQUnicodeString b;
    KQString c("stale");
    in >> a >> b;
    EXPECT_EQ(a, "first");
    EXPECT_TRUE(b == u"second");
    // Only a newline is left, so there is no word to read. The stream fails and the old text is
    // cleared.
    EXPECT_FALSE(in >> c);
    EXPECT_TRUE(c.IsEmpty());

    std::string longWord(70000, 'w');
    std::istringstream longIn(longWord);
    KQString word;
    longIn >> word;
    EXPECT_EQ(word.Length(), kMaxStringLength) << "a word is cut at the longest string";
}

// The length the string keeps must be the one counted up to the first zero after every
// kind of change, whether the record was shared, reused in place or replaced.
TEST_F(KQStringTest, KeptLengthFollowsEveryChange) {
    // A null expected text means the start text followed by longText, which is put together when
    // the case runs.
    struct Case {
        const char* name;
        const char* start;
        std::function<void(KQString&)> change;
        const char* expected;
    };
    const std::string longText(300, 'q');
    // In the case that writes over the terminator, Truncate(3) puts a zero in place of d and
    // leaves e and f behind it, so the X joins them on again and the text is abcXef. Writing at
    // index 5 of abc changes a character behind the end, and the length stays 3.
    const Case cases[] = {
        {"Set text in place", "abcdef", [](KQString& s) { s.Set("xy"); }, "xy"},
        {"Set longer text", "ab", [&](KQString& s) { s.Set(longText.c_str()); }, longText.c_str()},
        {"Set empty text", "abc", [](KQString& s) { s.Set(""); }, ""},
        {"Set own tail", "abcdef", [](KQString& s) { s.Set(s.CStr() + 2); }, "cdef"},
        {"Set counted with a zero", "abcdefghij", [](KQString& s) { s.Set("ab\0cd", 5); }, "ab"},
        {"Set counted fresh", "", [](KQString& s) { s.Set("abcdefgh", 3); }, "abc"},
        {"Set wide", "abc", [](KQString& s) { s.Set(u"wide\u263A"); }, "wide?"},
        {"Set wide counted with a zero", "abc", [](KQString& s) { s.Set(u"ab\0cd", 5); }, "ab"},
        {"Clear", "abc", [](KQString& s) { s.Clear(); }, ""},
        {"Reallocate", "abc", [](KQString& s) { s.Reallocate(100); }, ""},
        {"Reserve", "abc", [](KQString& s) { s.Reserve(200); }, "abc"},
        {"Append character", "abc", [](KQString& s) { s.Append('d'); }, "abcd"},
        {"Append zero character", "abc", [](KQString& s) { s.Append('\0'); s.Append('x'); }, "abcx"},
        {"Append text past the pools", "abc", [&](KQString& s) { s += longText.c_str(); }, nullptr},
        {"Append own text", "abc", [](KQString& s) { s += s; s += s.CStr(); }, "abcabcabcabc"},
        {"Append empty", "abc", [](KQString& s) { s += ""; s += KQString(); }, "abc"},
        {"Concatenate", "abc", [](KQString& s) { s = "<" + s + ">" + KQString("!"); }, "<abc>!"},
        {"SetAt zero inside", "abcdef", [](KQString& s) { s.SetAt(2, 0); }, "ab"},
        {"SetAt over the terminator", "abcdef", [](KQString& s) { s.Truncate(3); s.SetAt(3, 'X'); }, "abcXef"},
        {"SetAt past the terminator", "abc", [](KQString& s) { s.SetAt(5, 'z'); }, "abc"},
        {"Truncate", "abcdef", [](KQString& s) { s.Truncate(2); }, "ab"},
        {"Crop", "abcdef", [](KQString& s) { s.Crop(1, 4); }, "bcd"},
        {"ToUpper and Reverse", "abc", [](KQString& s) { s.ToUpper(); s.Reverse(); }, "CBA"},
        {"Replace with zero", "abcb", [](KQString& s) { s.Replace('b', 0); }, "a"},
        {"Replace", "abcb", [](KQString& s) { s.Replace('b', 'x'); }, "axcx"},
        {"SubString", "abcdef", [](KQString& s) { s = s.SubString(1, 3); }, "bc"},
        {"FromInt", "abc", [](KQString& s) { s = KQString::FromInt(-42, 5); }, "-0042"},
    };
    for (const Case& c : cases) {
        for (bool shared : {false, true}) {
            KQString s(c.start);
            // Both runs start with a shared record. The unshared run then gives other a new text,
            // which leaves s as the only holder, so a change can work in its buffer directly.
            KQString other(s);
            if (!shared) other = "unrelated";
            c.change(s);
            const std::string expected = c.expected ? c.expected : std::string(c.start) + longText;
            // Compares the length the string keeps with a fresh count up to the first zero.
            EXPECT_EQ(s.Length(), std::char_traits<char>::length(s.CStr())) << c.name << (shared ? " (shared)" : "");
            EXPECT_EQ(std::string(s.CStr()), expected) << c.name << (shared ? " (shared)" : "");
            // Equality relies on the kept length, so a stale one shows here even when the
            // characters match.
            EXPECT_TRUE(s == KQString(expected.c_str())) << c.name;
            if (shared) {
                EXPECT_EQ(other, c.start) << c.name << ": the other sharer keeps its text";
            }
        }
    }
    // None of these changes counts as misuse, not even a write behind the terminator, as long as
    // it stays inside the buffer.
    EXPECT_TRUE(TakeAsserts().empty());
}

// Reads that write straight into the string's buffer: a word that outgrows the buffer
// and a binary text with a zero character in it.
TEST_F(KQStringTest, KeptLengthAfterReadsIntoTheBuffer) {
    // Hands the stream one character at a time, so the word must grow its buffer.
    class OneAtATime : public std::streambuf {
    public:
        explicit OneAtATime(std::string text) : mText(std::move(text)) {}

    protected:
        int_type underflow() override {
            if (mNext >= mText.size()) return traits_type::eof();
            char* c = &mText[mNext++];
            // A get area of one character makes the stream come back here for each further one.
            // The pointers refer to mText, so it must not change while it is being read.
            setg(c, c, c + 1);
            // to_int_type keeps a character of 0xFF from being taken for the end of the input.
            return traits_type::to_int_type(*c);
        }

    private:
        std::string mText;
        std::size_t mNext = 0;
    };
    const std::string word(40, 'w');
    OneAtATime buffer(word + " next");
    std::istream in(&buffer);
    KQString s;
    in >> s;
    EXPECT_EQ(s.Length(), 40);
    EXPECT_EQ(std::string(s.CStr()), word);
    s += "!";
    EXPECT_EQ(std::string(s.CStr()), word + "!");

    // The explicit 10 carries the zero into the string, where a plain literal would end at ab. The
    // word runs up to the space and is five characters long with the zero.
    std::istringstream withZero(std::string("ab\0cd rest", 10));
    withZero >> s;
    EXPECT_EQ(s.Length(), 2) << "a zero read into the word ends its text";
    // The append goes to the kept length and overwrites the zero. The c and d that were read
    // behind it must not come back.
    s += "X";
    EXPECT_EQ(s, "abX");

    // The literal is split because the a after \x00 would be read as another hex digit. The 9 is
    // four count bytes and five characters.
    std::istringstream binary(std::string("\x05\x00\x00\x00" "ab\0cd", 9));
    KQString::ReadBinary(binary, s);
    EXPECT_EQ(s.Length(), 2);
    EXPECT_EQ(s, "ab");
    std::ostringstream out;
    KQString::WriteBinary(out, s);
    // Writing uses the kept length, so the count goes out as 2 and the characters behind the zero
    // are dropped.
    EXPECT_EQ(out.str(), std::string("\x02\x00\x00\x00" "ab", 6));
}

// Comparisons that use the kept lengths keep the platform's ordering.
TEST_F(KQStringTest, ComparisonsWithKeptLengths) {
    // When the characters agree up to the end of the shorter text, the shorter one comes first.
    EXPECT_TRUE(KQString("ab") < KQString("abc"));
    EXPECT_FALSE(KQString("abc") < KQString("ab"));
    EXPECT_LT(KQString("ab").Compare(KQString("abc")), 0);
    EXPECT_GT(KQString("abd").Compare(KQString("abc")), 0);
    EXPECT_GT(KQString("\xE9").Compare(KQString("a")), 0);
    EXPECT_EQ(KQString("same").Compare(KQString("same")), 0);
    EXPECT_TRUE(KQString("same") == KQString("same")) << "equal texts in two records";
    EXPECT_FALSE(KQString("abc") == KQString("abd"));
    EXPECT_FALSE(KQString("abc") == KQString("abcd"));
    // With equal lengths the characters decide, so the difference is tried at the last position
    // and at the first.
    EXPECT_TRUE(KQString("abc") != "abd");
    EXPECT_TRUE(KQString("abc") != "xbc");
    EXPECT_TRUE(KQString("abc") == "abc");
    EXPECT_FALSE(KQString() == "a");
    EXPECT_TRUE(KQString() == "");
    // As a signed 16-bit value 0x8000 would be negative and sort before a.
    KQUnicodeString high(u"\x8000");
    EXPECT_TRUE(KQUnicodeString(u"a") < high) << "wide code units compare as unsigned";
    EXPECT_TRUE(KQUnicodeString(u"a\x8000") == KQUnicodeString(u"a\x8000"));
}

}  // namespace
