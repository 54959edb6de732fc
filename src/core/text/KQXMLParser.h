// The XML reader: KQXMLLexan (KQXMLLexan.h) splits a character stream into tokens and
// KQXMLParser builds a KQXMLTag tree from them. The text is kept with the tags' document; each parser holds its
// own buffer and caches, so that parsers parse at the same time.
#pragma once

#include <cstdint>
#include <istream>

#include "core/text/KQString.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLLexan.h"
#include "core/text/KQXMLTextCache.h"

class KQXMLAttribute;
class KQXMLTag;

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
