// KQXMLLexan: the XML reader's lexer, which splits a document held whole in memory into
// tokens; its reads of the usual forms are defined here, where the parser's walk has them inline.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text/KQNamedTable.h"
#include "core/text/KQString.h"

enum KQXMLTokenKind : std::int32_t {
    kXMLToken_CommentOpener = 0,  // only inside the analyser
    kXMLToken_ElementOpener = 2,  // "<"
    kXMLToken_EndTagOpener = 3,   // "</"
    kXMLToken_Text = 4,
    kXMLToken_TagCloser = 5,  // ">"
    kXMLToken_MarkupDeclaration = 7,  // "<!" not followed by "--"
    kXMLToken_Comment = 8,
    kXMLToken_Equals = 9,
    kXMLToken_Name = 12,
    kXMLToken_String = 13,
    kXMLToken_None = 14,  // nothing recognised
    kXMLToken_EndOfInput = 15,
    kXMLToken_Error = 16,
    kXMLToken_EmptyElementCloser = 17,  // "/>"
};

// A token's text lies in the parse buffer (or is empty) and stays valid until the
// parse ends; it holds no zero character.
struct KQXMLToken {
    KQXMLToken() = default;
    explicit KQXMLToken(KQXMLTokenKind kind) : mKind(kind) {}

    KQXMLTokenKind mKind = kXMLToken_None;
    const char* mText = "";
    std::uint32_t mLength = 0;
};

// Why the analyser gave an error token or gave up on the input.
enum KQXMLLexError : std::int32_t {
    kXMLLex_None = 0,
    kXMLLex_Syntax,          // an ordinary lexical error
    kXMLLex_TooLong,         // a name, string, text run or comment beyond kMaxTextLength
    kXMLLex_UnclosedString,  // the input ended inside a quoted string
};

// Splits a document held whole in memory into tokens. Decoded strings, text runs and
// comment bodies are written back into the buffer in place (never past the bytes they
// came from), so every token's text stays valid for the whole parse. Besides NextToken the
// lexer has reads of the usual forms (Read…Plain…), each of which reads nothing when the
// input is not in its form, so that the general read follows.
class KQXMLLexan {
public:
    // The longest name, quoted string, text run or comment body; KQString holds no more.
    static constexpr std::uint32_t kMaxTextLength = kMaxStringLength;

    void SetText(char* begin, char* end);
    void NextToken(KQXMLToken& token);
    // Turns the token in hand into a text run: its text and every character up to the
    // next "<", decoded. The end of the input first gives an end-of-input token.
    void ReadText(KQXMLToken& token);
    // The common rest of an attribute, "= " and a quoted string without entities or
    // zeros, read at once: true with the string's token, as NextToken would give the
    // two, its text ended with a zero over the closing quote; false, with nothing read,
    // for any other input.
    bool ReadPlainAssignment(KQXMLToken& value);
    // The name after any blanks at the read position, read without moving it: the end of
    // the name with its start in `name`; null when no name starts there or it is too long.
    char* ScanPlainName(char*& name) const;
    // After "</": a name and ">" read at once, true; false, with nothing read, for any
    // other input.
    bool ReadPlainEndTag();
    // The same when the name is mostly the one given (the start tag's): it is compared
    // rather than scanned.
    bool ReadPlainEndTag(const char* name, std::uint32_t length);
    // The usual token inside a start tag, a name, read without telling the kinds of token
    // apart: true with the token NextToken would give; false, with nothing read, when the
    // next token is no name or one too long.
    bool ReadPlainName(KQXMLToken& token);
    // The usual token after a tag, the "<" or "</" of the next one, read the same way:
    // false, with nothing read, for any other token (text, a comment, "<!").
    bool ReadPlainOpener(KQXMLToken& token);
    // The closer of a start tag, ">" or "/>", right at the read position, as most tags
    // without attributes have it: true with its token; false, with nothing read, otherwise.
    bool ReadPlainCloser(KQXMLToken& token) { return TakeCloser(mPos, token); }
    // A text run that starts at the read position with a name character, as most element
    // texts do: true with the token a text start there (kXMLToken_None, no text), from
    // which ReadText reads the run as it would from the name NextToken would give; false,
    // with nothing read, otherwise.
    bool StartPlainText(KQXMLToken& token);
    // Ends the text of the string token just read with a zero, written over its closing
    // quote (or a byte that decoding freed), which is already read.
    void EndStringText(const KQXMLToken& token) { mBegin[token.mText + token.mLength - mBegin] = '\0'; }
    // Ends a name read earlier (an attribute's) with a zero over the byte after it, which
    // is already read; a line feed there is counted first.
    void EndNameText(const char* name, std::uint32_t length);

    KQXMLLexError GetError() const { return mError; }
    // The line of the next unread character (1 for the first).
    std::uint32_t GetLine();

    static bool IsNameStart(int c);
    static bool IsNameChar(int c);
    // Replaces "&amp;", "&lt;", "&gt;" and "&quot;" in place; returns the new length.
    static std::uint32_t DecodeEntities(char* text, std::uint32_t length);

private:
    void SetFixed(KQXMLToken& token, KQXMLTokenKind kind, const char* text, std::uint32_t length) {
        token.mKind = kind;
        token.mText = text;
        token.mLength = length;
    }
    // A start tag's closer at p, read as the token: false, with nothing read, for any other
    // byte. The byte at the end is neither closer's first, so p may lie there.
    bool TakeCloser(char* p, KQXMLToken& token) {
        const bool empty = *p == '/' && p[1] == '>';
        if (*p != '>' && !empty) return false;
        mError = kXMLLex_None;
        mPos = p + (empty ? 2 : 1);
        SetFixed(token, empty ? kXMLToken_EmptyElementCloser : kXMLToken_TagCloser, p, empty ? 2 : 1);
        return true;
    }
    void SetError(KQXMLToken& token, KQXMLLexError error);
    void ReadComment(KQXMLToken& token);
    // Counts the line feeds before p (the bytes there are about to be rewritten).
    void CountLinesTo(const char* p);

    char* mBegin = nullptr;
    char* mPos = nullptr;
    char* mEnd = nullptr;  // moves back to a byte of 255 that ended a text run or comment
    KQXMLLexError mError = kXMLLex_None;
    std::uint32_t mLine = 1;           // line feeds before mCounted, plus one
    const char* mCounted = nullptr;
};


// The lexer's scans: the character classes, and the searches that stop at the bytes each
// token's form ends at.
namespace kq_xml {

// Text runs and comments also end at a byte of 255.
constexpr char kEndByte = static_cast<char>(0xFF);

// Character classes, one table lookup each.
enum : std::uint8_t { kBlank = 1, kNameStart = 2, kNameChar = 4 };
struct CharTable {
    std::uint8_t mClass[256] = {};
    constexpr CharTable() {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            std::uint8_t bits = 0;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') bits |= kBlank;
            if (letter || digit || c == '_' || c == ':') bits |= kNameStart;
            if (letter || digit || c == '-' || c == '.' || c == ':' || c == '_') bits |= kNameChar;
            mClass[c] = bits;
        }
    }
};
constexpr CharTable kChars;
inline bool Is(char c, std::uint8_t bits) { return (kChars.mClass[static_cast<unsigned char>(c)] & bits) != 0; }

// The first byte from p on that is one of the four given, read sixteen at a time where the
// processor has vectors of them. One of them must lie before the end of the parse buffer's
// padding, which makes every load safe: a load starts at or before the document's end.
template <char kA, char kB, char kC, char kD>
inline char* FindFirstOf(char* p) {
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(kA);
    const __m128i b = _mm_set1_epi8(kB);
    const __m128i c = _mm_set1_epi8(kC);
    const __m128i d = _mm_set1_epi8(kD);
    for (;; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b)),
                                          _mm_or_si128(_mm_cmpeq_epi8(bytes, c), _mm_cmpeq_epi8(bytes, d)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return p + std::countr_zero(mask);
    }
#else
    while (*p != kA && *p != kB && *p != kC && *p != kD) ++p;
    return p;
#endif
}

// What ends the plain part of a quoted string: either quote, an entity, a zero. And what a
// text run's scan notes on its way: what ends the run (markup, the byte of 255, a zero) and
// an entity's "&".
inline char* FindStringStop(char* p) { return FindFirstOf<'"', '\'', '&', '\0'>(p); }
inline char* FindTextMark(char* p) { return FindFirstOf<'<', static_cast<char>(0xFF), '\0', '&'>(p); }

// A text that may hold zero bytes ends at the first one, as a string would.
inline std::uint32_t TextLength(const char* text, std::uint32_t length) {
    const void* zero = std::memchr(text, 0, length);
    return zero ? static_cast<std::uint32_t>(static_cast<const char*>(zero) - text) : length;
}

// The end of the name that starts at p with a name start, or null when it is longer than a
// token may be: every name is scanned here.
inline char* NameEnd(char* p) {
    char* const start = p;
    ++p;
    while (Is(*p, kNameChar)) ++p;  // nor is the zero after the document's end
    return static_cast<std::size_t>(p - start) > KQXMLLexan::kMaxTextLength ? nullptr : p;
}

// The closing quote of the plain string whose text starts at text: one closed by its quote
// before the document's end with no entity or zero before it, no longer than a token may
// be; null for any other string. The zero after the document's end stops the scan there at
// the latest.
inline char* PlainStringEnd(char* text, char quote, const char* end) {
    char* const close = FindStringStop(text);
    if (*close != quote || close >= end || static_cast<std::size_t>(close - text) > KQXMLLexan::kMaxTextLength)
        return nullptr;
    return close;
}

// The buffer holds this many readable bytes past the document's end, the first of them
// zero: scans stop there without a bounds check, and short texts are read in words.
constexpr std::size_t kBufferPadding = 16;

inline std::uint64_t LoadWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The first byte from p on that is no tab.
inline char* SkipTabs(char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kTabs = 0x0909090909090909ull;
        for (;; p += 8) {
            const std::uint64_t others = LoadWord(p) ^ kTabs;
            if (others != 0) return p + std::countr_zero(others) / 8;
        }
    } else {
        while (*p == '\t') ++p;
        return p;
    }
}

}  // namespace kq_xml

inline char* KQXMLLexan::ScanPlainName(char*& name) const {
    using namespace kq_xml;
    char* p = mPos;
    while (Is(*p, kBlank)) ++p;
    if (!Is(*p, kNameStart) || p >= mEnd) return nullptr;
    name = p;
    return NameEnd(p);
}

inline bool KQXMLLexan::ReadPlainEndTag(const char* name, std::uint32_t length) {
    using namespace kq_xml;
    // The name's bytes and the ">" after them lie before the end.
    char* const p = mPos;
    if (length > 0 && static_cast<std::size_t>(mEnd - p) > length && KQSameChars(p, name, length) &&
        p[length] == '>') {
        mError = kXMLLex_None;
        mPos = p + length + 1;
        return true;
    }
    return ReadPlainEndTag();
}

inline bool KQXMLLexan::ReadPlainName(KQXMLToken& token) {
    using namespace kq_xml;
    char* name = nullptr;
    char* const p = ScanPlainName(name);
    if (!p) return false;
    mError = kXMLLex_None;
    mPos = p;
    SetFixed(token, kXMLToken_Name, name, static_cast<std::uint32_t>(p - name));
    return true;
}

inline bool KQXMLLexan::ReadPlainOpener(KQXMLToken& token) {
    using namespace kq_xml;
    char* p = mPos;
    // Mostly a line feed and the next line's tabs come first: the tabs are passed eight at
    // a time (a word read there ends at the padding after the document at the latest).
    if (*p == '\n') p = SkipTabs(p + 1);
    while (Is(*p, kBlank)) ++p;
    // The byte after a "<" before the end is readable: the end's own byte at the latest.
    if (*p != '<' || p >= mEnd || p[1] == '!') return false;
    mError = kXMLLex_None;
    if (p[1] == '/' && p + 1 < mEnd) {
        mPos = p + 2;
        SetFixed(token, kXMLToken_EndTagOpener, p, 2);
    } else {
        mPos = p + 1;
        SetFixed(token, kXMLToken_ElementOpener, p, 1);
    }
    return true;
}

inline bool KQXMLLexan::StartPlainText(KQXMLToken& token) {
    using namespace kq_xml;
    if (!Is(*mPos, kNameStart) || mPos >= mEnd) return false;
    mError = kXMLLex_None;
    SetFixed(token, kXMLToken_None, mPos, 0);
    return true;
}

inline bool KQXMLLexan::ReadPlainAssignment(KQXMLToken& value) {
    using namespace kq_xml;
    // The bytes read here all lie before a byte that stops each scan: the zero after
    // the document's end at the latest.
    char* p = mPos;
    while (Is(*p, kBlank)) ++p;
    if (*p != '=' || p >= mEnd) return false;
    ++p;
    while (Is(*p, kBlank)) ++p;
    const char quote = *p;
    if ((quote != '"' && quote != '\'') || p >= mEnd) return false;
    char* const text = p + 1;
    char* const close = PlainStringEnd(text, quote, mEnd);
    if (!close) return false;
    *close = '\0';
    mError = kXMLLex_None;
    mPos = close + 1;
    SetFixed(value, kXMLToken_String, text, static_cast<std::uint32_t>(close - text));
    return true;
}

inline void KQXMLLexan::ReadText(KQXMLToken& token) {
    using namespace kq_xml;
    mError = kXMLLex_None;
    char* const from = mPos;
    // The run ends at the first "<" or byte of 255, or at the end: one pass, as runs are
    // mostly short. A zero inside the document does not end it; the one after the end,
    // or the byte of 255 mEnd stands at, does.
    // The scan notes whether the characters hold an "&" or a zero, so that only a run with
    // one is searched for entities or cut at its first zero.
    char* stop = from;
    bool entity = false;
    bool zero = false;
    for (;;) {
        stop = FindTextMark(stop);
        if (*stop == '&') {
            entity = true;
        } else if (*stop != '\0' || stop >= mEnd) {
            break;
        } else {
            zero = true;
        }
        ++stop;
    }
    const std::size_t total = token.mLength + static_cast<std::size_t>(stop - from);
    if (total > kMaxTextLength) {
        // Refused at the first character past the limit.
        mPos = from + (kMaxTextLength - token.mLength) + 1;
        return SetError(token, kXMLLex_TooLong);
    }
    mPos = stop;
    if (stop == mEnd || *stop == kEndByte) {
        mEnd = stop;  // the input ends here for every later token too
        return SetFixed(token, kXMLToken_EndOfInput, mPos, 0);
    }
    // The run is the token's text followed by the characters read now. A token whose
    // text lies elsewhere (a decoded string) is moved up against them first; the
    // space between holds at least as many bytes as its text.
    char* run = from - token.mLength;
    if (token.mText != run && token.mLength > 0) {
        CountLinesTo(from);
        std::memmove(run, token.mText, token.mLength);
    }
    // The text of any token but a string (a name, a markup character) holds neither.
    const bool plainToken = token.mKind != kXMLToken_String;
    std::uint32_t decoded = static_cast<std::uint32_t>(total);
    if (plainToken ? entity : std::memchr(run, '&', total) != nullptr) {
        CountLinesTo(stop);
        decoded = DecodeEntities(run, decoded);
    }
    SetFixed(token, kXMLToken_Text, run, plainToken && !zero ? decoded : TextLength(run, decoded));
}
