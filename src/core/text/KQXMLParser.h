// The XML reader: KQXMLLexan splits a character stream into tokens and KQXMLParser builds
// a KQXMLTag tree from them. The text is kept with the tags' document; each parser holds its
// own buffer and caches, so that parsers parse at the same time.
#pragma once

#include <cstdint>
#include <istream>

#include "core/text/KQString.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTextCache.h"

class KQXMLAttribute;
class KQXMLTag;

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

class KQXMLParser {
public:
    // Elements nested deeper than this are refused (the parser recurses per level).
    static constexpr std::uint32_t kMaxDepth = 256;

    // Tags go to `owner` when given, else as KQXMLTag::Create places them.
    explicit KQXMLParser(KQXMLFile* owner = nullptr);
    ~KQXMLParser();
    void SetOwner(KQXMLFile* owner) { mOwner = owner; }
    KQXMLParser(const KQXMLParser&) = delete;
    KQXMLParser& operator=(const KQXMLParser&) = delete;

    // The largest document read; a longer stream is refused.
    static constexpr std::uint32_t kMaxDocumentSize = 64u * 1024u * 1024u;

    // Reads one element from the stream. With a stop name, parsing ends at the first
    // element of that name, which is dropped. `sourceName` names the input in the
    // log line of a refused document. True when there was no error.
    bool Parse(std::istream& in, const char* stopName = nullptr, const char* sourceName = nullptr);
    KQXMLTag* GetRoot() const { return mRoot; }
    // Asserts that there was an error.
    const char* GetErrorText() const;
    bool HasError() const { return mError; }

private:
    void Advance();
    bool Expect(KQXMLTokenKind kind);
    // Advance after a tag's closer, as Expect does.
    void AdvanceAfterTag();
    // The same into an element's content, where a text run mostly follows.
    void AdvanceIntoContent();
    void RaiseError(const char* text);
    void RaiseSyntaxError();
    // Raises a refusal of hostile input and logs it with the source name and line.
    void Refuse(const char* text);
    void CheckLexError();
    void ParseElement(KQXMLTag* tag, std::uint32_t depth);
    bool ParseStartTag(KQXMLTag* tag);
    bool ParseName();
    void ParseAttribute();
    // Gives the attributes read so far, one or more, to the tag.
    void CommitAttributes(KQXMLTag* tag);
    // Reads the whole stream into the parse buffer; false when it is too large.
    bool ReadStream(std::istream& in);
    void ParseContent(KQXMLTag* tag, std::uint32_t depth);
    // The end tag of `tag`.
    void ParseEndTag(const KQXMLTag* tag);
    KQXMLTag* NewTag();
    // The shared string of a name or short word from this parser's caches, or null for a
    // text that is not shared; ValueString makes a value's string either way.
    const KQString* SharedName(const char* text, std::uint32_t length);
    const KQString* SharedValue(const char* text, std::uint32_t length);
    KQString ValueString(const char* text, std::uint32_t length);

    bool mError = false;
    bool mStop = false;
    bool mDiscard = false;
    bool mKeepText = false;  // attribute values of this parse wait in its text
    KQString mErrorText;
    KQXMLToken mToken;
    KQXMLLexan mLexan;
    KQXMLTag* mRoot = nullptr;
    // The attributes of the start tag being read are built in the free bytes of the
    // document's attribute storage (mStorage), where they stay as the tag's own once it
    // is read: `mOpenRoom` of them fit there, `mNumOpen` are built.
    void AddAttribute(const char* name, std::uint32_t nameLength, const char* value, std::uint32_t valueLength);
    // Makes room for one more, moving those built to a new chunk; false when out of memory.
    bool GrowOpen();
    // Takes the free bytes as they are now for the next tag's attributes.
    void OpenAttributes();
    KQXMLFile::AttributeStorage* mStorage = nullptr;
    KQXMLAttribute* mOpen = nullptr;
    std::uint32_t mOpenRoom = 0;
    std::uint32_t mNumOpen = 0;
    const char* mStopName = nullptr;
    KQXMLFile* mOwner = nullptr;
    const char* mSourceName = nullptr;

    // The parse buffer (the whole document, with padding) and its size.
    char* mBuffer = nullptr;
    std::size_t mBufferCapacity = 0;
    // Names (few, and met again and again) and values (many of them met once) have a cache
    // each, so that values do not push the names out; the names' one stays small and hot.
    // They last as long as the parser, which a document hands on to the next one.
    KQXMLTextCache<256> mSharedTexts;
    KQXMLTextCache<128> mSharedNames;
    // A large document keeps words with digits out of the value cache.
    bool mSkipNumberedWords = false;
};
