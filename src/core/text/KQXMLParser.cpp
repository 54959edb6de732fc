#include "core/text/KQXMLParser.h"

#include <cstring>
#include <new>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"

using namespace kq_xml;

namespace {
// The parse buffer: the whole document, read once. A document with attributes takes it
// (their values are made from it when first read); otherwise the parser keeps it for its
// next parse while it is small, and a large one goes when its parse ends.
constexpr std::size_t kKeptBufferSize = 1024 * 1024;
constexpr std::size_t kFirstReadSize = 16 * 1024;

const char* const kSyntaxError = "XML Parse Error - syntax error";
const char* const kEndOfFileError = "XML Parse Error - unexpected end of file";
const char* const kTooLongError = "XML Parse Error - token too long";
const char* const kTooDeepError = "XML Parse Error - elements nested too deeply";
const char* const kOutOfMemoryError = "XML Parse Error - out of memory";
const char* const kTooLargeError = "XML Parse Error - document too large";

// Documents above this size keep words with digits out of the value cache.
constexpr std::size_t kLargeDocumentSize = 64 * 1024;
}  // namespace

// ---- KQXMLAttribute ----

// An attribute's strings are made when first asked for, after its parse, so they are made
// from the document's text without the parser's caches.
void KQXMLAttribute::MakeName() const {
    new (&mName) KQString(mPendingName, mPendingNameLength);
    mPendingName = nullptr;
}

void KQXMLAttribute::MakeValue() const {
    new (&mValue) KQString(mPendingText, mPendingLength);
    mPendingText = nullptr;
}

// ---- KQXMLLexan ----

bool KQXMLLexan::IsNameStart(int c) { return c >= 0 && c < 256 && Is(static_cast<char>(c), kNameStart); }

bool KQXMLLexan::IsNameChar(int c) { return c >= 0 && c < 256 && Is(static_cast<char>(c), kNameChar); }

std::uint32_t KQXMLLexan::DecodeEntities(char* text, std::uint32_t length) {
    struct Entity {
        const char* name;
        std::uint32_t size;
        char value;
    };
    static const Entity kEntities[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}};
    std::uint32_t out = 0;
    for (std::uint32_t in = 0; in < length;) {
        if (text[in] == '&') {
            bool decoded = false;
            for (const Entity& entity : kEntities) {
                if (length - in >= entity.size && std::memcmp(text + in, entity.name, entity.size) == 0) {
                    text[out++] = entity.value;
                    in += entity.size;
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        text[out++] = text[in++];
    }
    return out;
}

void KQXMLLexan::SetText(char* begin, char* end) {
    mBegin = begin;
    mPos = begin;
    mEnd = end;
    mError = kXMLLex_None;
    mLine = 1;
    mCounted = begin;
}

void KQXMLLexan::CountLinesTo(const char* p) {
    if (p <= mCounted) return;
    for (const char* q = mCounted; (q = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(p - q)))); ++q) ++mLine;
    mCounted = p;
}

void KQXMLLexan::EndNameText(const char* name, std::uint32_t length) {
    char* const end = mBegin + (name + length - mBegin);
    if (*end == '\n') CountLinesTo(end + 1);
    *end = '\0';
}

std::uint32_t KQXMLLexan::GetLine() {
    CountLinesTo(mPos);
    return mLine;
}

void KQXMLLexan::SetError(KQXMLToken& token, KQXMLLexError error) {
    SetFixed(token, kXMLToken_Error, mPos, 0);
    mError = error;
}

void KQXMLLexan::NextToken(KQXMLToken& token) {
    mError = kXMLLex_None;
    while (Is(*mPos, kBlank)) ++mPos;  // the byte at mEnd is never blank
    // A token with no text of its own sits where it ends, so a text run can go on from it.
    if (mPos == mEnd) return SetFixed(token, kXMLToken_EndOfInput, mPos, 0);
    char* const start = mPos;
    const char c = *start;

    if (c == '"' || c == '\'') {
        char* text = start + 1;
        // The common string, closed by its quote with no entity or zero before it, in one pass.
        if (char* const close = PlainStringEnd(text, c, mEnd)) {
            mPos = close + 1;
            return SetFixed(token, kXMLToken_String, text, static_cast<std::uint32_t>(close - text));
        }
        char* close = static_cast<char*>(std::memchr(text, c, static_cast<std::size_t>(mEnd - text)));
        const std::size_t length = static_cast<std::size_t>((close ? close : mEnd) - text);
        if (length > kMaxTextLength) {
            // Refused at the first character past the limit.
            mPos = text + kMaxTextLength + 1;
            return SetError(token, kXMLLex_TooLong);
        }
        if (!close) {
            mPos = mEnd;
            return SetError(token, kXMLLex_UnclosedString);
        }
        std::uint32_t decoded = static_cast<std::uint32_t>(length);
        if (std::memchr(text, '&', length)) {
            CountLinesTo(close);
            decoded = DecodeEntities(text, decoded);
        }
        mPos = close + 1;
        return SetFixed(token, kXMLToken_String, text, TextLength(text, decoded));
    }

    if (c == '<') {
        ++mPos;
        if (mPos < mEnd && *mPos == '/') {
            ++mPos;
            return SetFixed(token, kXMLToken_EndTagOpener, start, 2);
        }
        if (mPos < mEnd && *mPos == '!') {
            ++mPos;
            const char after = mPos < mEnd ? *mPos++ : '\0';
            if (after == '-' && mPos < mEnd && *mPos == '-') {
                ++mPos;
                return ReadComment(token);
            }
            // "<!-" and anything else: nothing recognised.
            if (after == '-') return SetFixed(token, kXMLToken_None, mPos, 0);
            return SetFixed(token, kXMLToken_MarkupDeclaration, mPos, 0);
        }
        return SetFixed(token, kXMLToken_ElementOpener, start, 1);
    }
    if (c == '>') {
        ++mPos;
        return SetFixed(token, kXMLToken_TagCloser, start, 1);
    }
    if (c == '=') {
        ++mPos;
        return SetFixed(token, kXMLToken_Equals, start, 1);
    }
    if (Is(c, kNameStart)) {
        char* const p = NameEnd(start);
        if (!p) {
            mPos = start + kMaxTextLength + 1;
            return SetError(token, kXMLLex_TooLong);
        }
        mPos = p;
        return SetFixed(token, kXMLToken_Name, start, static_cast<std::uint32_t>(p - start));
    }
    if (c == '/') {
        ++mPos;
        if (mPos < mEnd && *mPos == '>') {
            ++mPos;
            return SetFixed(token, kXMLToken_EmptyElementCloser, start, 2);
        }
        return SetError(token, kXMLLex_Syntax);
    }
    // Anything else is left in the input: inside content it starts a text run.
    SetFixed(token, kXMLToken_None, mPos, 0);
}

bool KQXMLLexan::ReadPlainEndTag() {
    char* name = nullptr;
    char* p = ScanPlainName(name);
    if (!p) return false;
    while (Is(*p, kBlank)) ++p;
    if (*p != '>' || p >= mEnd) return false;
    mError = kXMLLex_None;
    mPos = p + 1;
    return true;
}

void KQXMLLexan::ReadComment(KQXMLToken& token) {
    // The body is gathered in place, over the bytes it is read from; the line feeds
    // are counted as they are read.
    CountLinesTo(mPos);
    char* const body = mPos;
    std::uint32_t length = 0;
    auto get = [this]() -> int {
        if (mPos == mEnd) return -1;
        const char c = *mPos++;
        if (c == '\n') ++mLine;
        return static_cast<unsigned char>(c);
    };
    auto fail = [&](KQXMLLexError error) {
        mCounted = mPos;
        SetError(token, error);
    };
    for (;;) {
        int c = get();
        if (c == 0xFF) mEnd = --mPos;  // the input ends here for every later token
        if (c < 0 || c == 0xFF || c == '<') return fail(kXMLLex_Syntax);
        if (c == '-') {
            c = get();
            if (c == '-') {
                if (get() != '>') return fail(kXMLLex_Syntax);
                break;
            }
            // A single "-" is dropped; the character after it stays.
            if (c < 0) return fail(kXMLLex_Syntax);
        }
        if (length >= kMaxTextLength) return fail(kXMLLex_TooLong);
        body[length++] = static_cast<char>(c);
    }
    mCounted = mPos;
    SetFixed(token, kXMLToken_Comment, body, TextLength(body, length));
}

// ---- KQXMLParser ----

[[gnu::always_inline]] inline const KQString* KQXMLParser::SharedName(const char* text, std::uint32_t length) {
    return length > 0 && length <= kXMLSharedTextMaxLength ? &mSharedNames.Find(text, length) : nullptr;
}

// Values: words repeat (file names, sides, flags) but in a large document numbers seldom
// do (ids, positions), so there a value that starts like a number is not looked up.
[[gnu::always_inline]] inline const KQString* KQXMLParser::SharedValue(const char* text, std::uint32_t length) {
    if (length == 0 || length > kXMLSharedTextMaxLength) return nullptr;
    // In a large document a word with a digit in it ("Soldier 12") is mostly met once:
    // caching it would only push words that repeat out of their slots, and keep its record
    // past the document. Small data files are read again and again, and share them, their
    // numbers too (flags, counts, versions).
    if (mSkipNumberedWords) {
        if ((text[0] >= '0' && text[0] <= '9') || text[0] == '-' || text[0] == '.') return nullptr;
        for (std::uint32_t i = 1; i < length; ++i) {
            if (text[i] >= '0' && text[i] <= '9') return nullptr;
        }
    }
    return &mSharedTexts.Find(text, length);
}

KQString KQXMLParser::ValueString(const char* text, std::uint32_t length) {
    if (const KQString* shared = SharedValue(text, length)) return *shared;
    return KQString(text, static_cast<unsigned short>(length));
}

void KQXMLParser::OpenAttributes() {
    mOpen = reinterpret_cast<KQXMLAttribute*>(mStorage->GetFree());
    mOpenRoom = static_cast<std::uint32_t>(mStorage->GetRoom() / sizeof(KQXMLAttribute));
}

bool KQXMLParser::GrowOpen() {
    const std::uint32_t count = mNumOpen;
    const std::uint32_t wanted = count < 4 ? 8 : count * 2;
    if (!KQVERIFY(mStorage->MakeRoom(sizeof(KQXMLAttribute) * wanted))) return false;
    KQXMLAttribute* const built = mOpen;
    OpenAttributes();
    for (std::uint32_t i = 0; i < count; ++i) {
        new (&mOpen[i]) KQXMLAttribute(std::move(built[i]));
        built[i].~KQXMLAttribute();
    }
    return true;
}

inline void KQXMLParser::AddAttribute(const char* name, std::uint32_t nameLength, const char* value,
                                      std::uint32_t valueLength) {
    if (mNumOpen == mOpenRoom && !GrowOpen()) return;
    new (&mOpen[mNumOpen++]) KQXMLAttribute(name, static_cast<unsigned short>(nameLength), value,
                                            static_cast<unsigned short>(valueLength));
}

KQXMLParser::KQXMLParser(KQXMLFile* owner) : mToken(kXMLToken_None), mOwner(owner) {}

KQXMLParser::~KQXMLParser() { KQXMLFile::AttributeStorage::FreeBlock(mBuffer); }

const char* KQXMLParser::GetErrorText() const {
    KQASSERT(mError);
    return mErrorText.CStr();
}

bool KQXMLParser::ReadStream(std::istream& in) {
    // A stream that has already failed (a file that did not open) reads as empty.
    std::streambuf* source = in.good() ? in.rdbuf() : nullptr;
    const std::streamsize available = source ? source->in_avail() : 0;
    std::size_t want = available > 0 ? static_cast<std::size_t>(available) + 1 : kFirstReadSize;
    std::size_t size = 0;
    for (;;) {
        if (mBufferCapacity < size + want) {
            std::size_t capacity = mBufferCapacity * 2;
            if (capacity < size + want) capacity = size + want;
            char* grown = KQXMLFile::AttributeStorage::NewBlock(capacity + kBufferPadding);
            if (!grown) return false;
            if (size > 0) std::memcpy(grown, mBuffer, size);
            KQXMLFile::AttributeStorage::FreeBlock(mBuffer);
            mBuffer = grown;
            mBufferCapacity = capacity;
        }
        if (!source) break;
        const std::streamsize got = source->sgetn(mBuffer + size, static_cast<std::streamsize>(mBufferCapacity - size));
        if (got <= 0) break;
        size += static_cast<std::size_t>(got);
        if (size > kMaxDocumentSize) return false;
        want = size < mBufferCapacity ? 1 : mBufferCapacity;
    }
    std::memset(mBuffer + size, 0, kBufferPadding);
    mLexan.SetText(mBuffer, mBuffer + size);
    mSkipNumberedWords = size > kLargeDocumentSize;
    return true;
}

bool KQXMLParser::Parse(std::istream& in, const char* stopName, const char* sourceName) {
    mError = false;
    mStop = false;
    mDiscard = false;
    mKeepText = false;
    mErrorText = "";
    mStopName = stopName;
    mSourceName = sourceName;
    mRoot = nullptr;
    mStorage = &KQXMLFile::StorageFor(mOwner);
    mNumOpen = 0;
    OpenAttributes();
    if (!ReadStream(in)) {
        Refuse(kTooLargeError);
    } else {
        Advance();
        mRoot = NewTag();
        if (mRoot) ParseElement(mRoot, 0);
        if (mDiscard) mRoot = nullptr;
    }
    mNumOpen = 0;
    if (mKeepText) {
        // Attribute values wait in the text: it goes with the tags' document.
        KQXMLFile::StorageFor(mOwner).Adopt(mBuffer);
        mBuffer = nullptr;
        mBufferCapacity = 0;
    } else if (mBufferCapacity > kKeptBufferSize) {
        KQXMLFile::AttributeStorage::FreeBlock(mBuffer);
        mBuffer = nullptr;
        mBufferCapacity = 0;
    }
    mLexan.SetText(nullptr, nullptr);
    return !mError;
}

[[gnu::always_inline]] inline KQXMLTag* KQXMLParser::NewTag() {
    KQXMLTag* tag = mOwner ? KQXMLTag::Create(nullptr, mOwner) : KQXMLTag::Create(nullptr);
    if (!tag) RaiseError(kOutOfMemoryError);
    return tag;
}

void KQXMLParser::RaiseError(const char* text) {
    if (mError) return;
    mError = true;
    mErrorText = text;
}

void KQXMLParser::RaiseSyntaxError() { RaiseError(kSyntaxError); }

void KQXMLParser::Refuse(const char* text) {
    if (mError) return;
    RaiseError(text);
    KQChannelLine(0, "KQXMLParser: ", mSourceName && *mSourceName ? mSourceName : "(unnamed)", ": ", text,
                  " at line ", mLexan.GetLine());
}

void KQXMLParser::CheckLexError() {
    switch (mLexan.GetError()) {
        case kXMLLex_TooLong: Refuse(kTooLongError); break;
        case kXMLLex_UnclosedString: Refuse(kEndOfFileError); break;
        default: break;
    }
}

void KQXMLParser::Advance() {
    mLexan.NextToken(mToken);
    if (mToken.mKind == kXMLToken_Error) CheckLexError();
}

bool KQXMLParser::Expect(KQXMLTokenKind kind) {
    if (mToken.mKind != kind) {
        RaiseSyntaxError();
        return false;
    }
    Advance();
    if (mToken.mKind == kXMLToken_Error) RaiseSyntaxError();
    return true;
}

[[gnu::always_inline]] inline void KQXMLParser::AdvanceAfterTag() {
    if (mLexan.ReadPlainOpener(mToken)) return;
    Advance();
    if (mToken.mKind == kXMLToken_Error) RaiseSyntaxError();
}

[[gnu::always_inline]] inline void KQXMLParser::AdvanceIntoContent() {
    if (mLexan.ReadPlainOpener(mToken) || mLexan.StartPlainText(mToken)) return;
    Advance();
    if (mToken.mKind == kXMLToken_Error) RaiseSyntaxError();
}

bool KQXMLParser::ParseName() {
    if (mToken.mKind != kXMLToken_Name) {
        RaiseSyntaxError();
        return false;
    }
    Advance();
    return true;
}

[[gnu::always_inline]] inline void KQXMLParser::ParseElement(KQXMLTag* tag, std::uint32_t depth) {
    if (depth >= kMaxDepth) {
        // Each level is one more call: a hostile file must not run the stack out.
        Refuse(kTooDeepError);
        return;
    }
    const bool hasContent = ParseStartTag(tag);
    if (mError || !hasContent) return;
    ParseContent(tag, depth);
    if (!mStop && !mError) ParseEndTag(tag);
}

[[gnu::always_inline]] inline bool KQXMLParser::ParseStartTag(KQXMLTag* tag) {
    if (mToken.mKind != kXMLToken_ElementOpener) {
        RaiseSyntaxError();
        return false;
    }
    // The element's name, read directly when it is a plain one.
    if (!mLexan.ReadPlainName(mToken)) {
        Advance();
        if (mToken.mKind == kXMLToken_Error) RaiseSyntaxError();
    }
    if (mError) return false;
    const char* const name = mToken.mText;
    const std::uint32_t nameLength = mToken.mLength;
    if (mToken.mKind != kXMLToken_Name) {
        RaiseSyntaxError();
        return false;
    }
    // Mostly the closer right after the name, or the first attribute's name.
    if (!mLexan.ReadPlainCloser(mToken) && !mLexan.ReadPlainName(mToken)) Advance();
    if (mStopName && std::strlen(mStopName) == nameLength && std::memcmp(name, mStopName, nameLength) == 0) {
        mStop = true;
        mDiscard = true;
        return false;
    }
    if (const KQString* shared = SharedName(name, nameLength)) {
        tag->SetName(*shared);
    } else {
        tag->mName.Set(name, static_cast<unsigned short>(nameLength));
    }
    while (mToken.mKind != kXMLToken_TagCloser && mToken.mKind != kXMLToken_EmptyElementCloser && !mError) {
        ParseAttribute();
    }
    if (mNumOpen != 0) CommitAttributes(tag);
    if (mError) return false;
    if (mToken.mKind == kXMLToken_EmptyElementCloser) {
        AdvanceAfterTag();
        return false;
    }
    if (mToken.mKind != kXMLToken_TagCloser) {
        RaiseSyntaxError();
        return false;
    }
    AdvanceIntoContent();
    return true;
}

void KQXMLParser::ParseAttribute() {
    // The name and the value are held as plain values until they are stored: a span of
    // them built on the stack is stored in parts and read back whole, which stalls.
    const char* const name = mToken.mText;
    const std::uint32_t nameLength = mToken.mLength;
    if (mLexan.ReadPlainAssignment(mToken)) {
        // The equals sign and the value in one step, the usual form.
        const char* const value = mToken.mText;
        const std::uint32_t valueLength = mToken.mLength;
        // Mostly the next attribute's name follows.
        if (!mLexan.ReadPlainName(mToken)) Advance();
        if (mError) return;
        mLexan.EndNameText(name, nameLength);
        AddAttribute(name, nameLength, value, valueLength);
        return;
    }
    Advance();
    if (!Expect(kXMLToken_Equals) || mError) return;
    const bool quoted = mToken.mKind == kXMLToken_String;
    if (quoted) mLexan.EndStringText(mToken);
    const char* const value = mToken.mText;
    const std::uint32_t valueLength = mToken.mLength;
    Advance();
    if (mError) return;
    mLexan.EndNameText(name, nameLength);
    if (quoted) {
        AddAttribute(name, nameLength, value, valueLength);
        return;
    }
    // A value that is no quoted string has no zero after it: its string is made now.
    const std::uint32_t index = mNumOpen;
    AddAttribute(name, nameLength, nullptr, 0);
    if (index < mNumOpen) mOpen[index].SetValue(ValueString(value, valueLength));
}

[[gnu::always_inline]] inline void KQXMLParser::CommitAttributes(KQXMLTag* tag) {
    const std::uint32_t count = mNumOpen;
    mKeepText = true;
    mNumOpen = 0;
    KQXMLAttribute* const built = mOpen;
    mStorage->Take(sizeof(KQXMLAttribute) * count);
    if (tag->mAttributeCapacity == 0) {
        // A tag from the pool has none: the attributes built are its storage.
        tag->mAttributes = built;
        tag->mNumAttributes = count;
        tag->mAttributeCapacity = count;
        OpenAttributes();
        return;
    }
    // A tag that has room of its own takes more from the storage (its document's): the next
    // attributes are built at the free end only after that, or they would be built over its
    // new room, and past the end of the storage's chunk when the room came from another.
    tag->ReserveAttributes(tag->mNumAttributes + count);
    OpenAttributes();
    const bool room = tag->mAttributeCapacity >= tag->mNumAttributes + count;  // else no memory: asserted
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!room) {
            built[i].~KQXMLAttribute();
            continue;
        }
        new (&tag->mAttributes[tag->mNumAttributes + i]) KQXMLAttribute(std::move(built[i]));
        built[i].~KQXMLAttribute();
    }
    if (room) tag->mNumAttributes += count;
}

void KQXMLParser::ParseContent(KQXMLTag* tag, std::uint32_t depth) {
    while (mToken.mKind != kXMLToken_EndTagOpener && !mError) {
        switch (mToken.mKind) {
            case kXMLToken_EndOfInput: RaiseError(kEndOfFileError); break;
            case kXMLToken_Error: RaiseSyntaxError(); break;
            case kXMLToken_ElementOpener: {
                KQXMLTag* child = NewTag();
                if (!child) return;
                ParseElement(child, depth + 1);
                if (mDiscard) {
                    mDiscard = false;
                    return;
                }
                tag->AppendChild(child);
                if (mStop) return;
                break;
            }
            case kXMLToken_Comment:
                tag->AddComment(KQString(mToken.mText, static_cast<unsigned short>(mToken.mLength)).CStr());
                Advance();
                break;
            default:
                mLexan.ReadText(mToken);
                CheckLexError();
                if (mError) return;
                if (mToken.mKind == kXMLToken_Text && mToken.mLength > 0) {
                    // A shared text is given as it is, not through a copy of it.
                    if (const KQString* shared = SharedValue(mToken.mText, mToken.mLength)) {
                        tag->SetContent(*shared);
                    } else {
                        tag->SetContent(KQString(mToken.mText, static_cast<unsigned short>(mToken.mLength)));
                    }
                }
                // A text run ends at the "<" of a tag (or at the end).
                if (!mLexan.ReadPlainOpener(mToken)) Advance();
                break;
        }
    }
}

[[gnu::always_inline]] inline void KQXMLParser::ParseEndTag(const KQXMLTag* tag) {
    const KQString& name = tag->GetName();
    if (mToken.mKind == kXMLToken_EndTagOpener && mLexan.ReadPlainEndTag(name.CStr(), name.Length())) {
        // The name and ">" in one step, the usual form; then the token after them.
        AdvanceAfterTag();
        return;
    }
    if (!Expect(kXMLToken_EndTagOpener) || mError) return;
    if (!ParseName()) return;
    Expect(kXMLToken_TagCloser);
}
