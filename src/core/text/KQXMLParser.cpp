#include "core/text/KQXMLParser.h"

#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"

namespace {
// The parse buffer: the whole document, read once. A document with attributes takes it
// (their values are made from it when first read); otherwise the parser keeps it for its
// next parse while it is small, and a large one goes when its parse ends.
constexpr std::size_t kKeptBufferSize = 1024 * 1024;
constexpr std::size_t kFirstReadSize = 16 * 1024;

// Text runs and comments also end at a byte of 255.
constexpr char kEndByte = static_cast<char>(0xFF);

const char* const kSyntaxError = "XML Parse Error - syntax error";
const char* const kEndOfFileError = "XML Parse Error - unexpected end of file";
const char* const kTooLongError = "XML Parse Error - token too long";
const char* const kTooDeepError = "XML Parse Error - elements nested too deeply";
const char* const kOutOfMemoryError = "XML Parse Error - out of memory";
const char* const kTooLargeError = "XML Parse Error - document too large";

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
char* FindFirstOf(char* p) {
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
char* FindStringStop(char* p) { return FindFirstOf<'"', '\'', '&', '\0'>(p); }
char* FindTextMark(char* p) { return FindFirstOf<'<', static_cast<char>(0xFF), '\0', '&'>(p); }

// A text that may hold zero bytes ends at the first one, as a string would.
std::uint32_t TextLength(const char* text, std::uint32_t length) {
    const void* zero = std::memchr(text, 0, length);
    return zero ? static_cast<std::uint32_t>(static_cast<const char*>(zero) - text) : length;
}

// The end of the name that starts at p with a name start, or null when it is longer than a
// token may be: every name is scanned here.
char* NameEnd(char* p) {
    char* const start = p;
    ++p;
    while (Is(*p, kNameChar)) ++p;  // nor is the zero after the document's end
    return static_cast<std::size_t>(p - start) > KQXMLLexan::kMaxTextLength ? nullptr : p;
}

// The closing quote of the plain string whose text starts at text: one closed by its quote
// before the document's end with no entity or zero before it, no longer than a token may
// be; null for any other string. The zero after the document's end stops the scan there at
// the latest.
char* PlainStringEnd(char* text, char quote, const char* end) {
    char* const close = FindStringStop(text);
    if (*close != quote || close >= end || static_cast<std::size_t>(close - text) > KQXMLLexan::kMaxTextLength)
        return nullptr;
    return close;
}

// The buffer holds this many readable bytes past the document's end, the first of them
// zero: scans stop there without a bounds check, and short texts are read in words.
constexpr std::size_t kBufferPadding = 16;

std::uint64_t LoadWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The first byte from p on that is no tab.
char* SkipTabs(char* p) {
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

bool KQXMLLexan::ReadPlainAssignment(KQXMLToken& value) {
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

char* KQXMLLexan::ScanPlainName(char*& name) const {
    char* p = mPos;
    while (Is(*p, kBlank)) ++p;
    if (!Is(*p, kNameStart) || p >= mEnd) return nullptr;
    name = p;
    return NameEnd(p);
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

bool KQXMLLexan::ReadPlainEndTag(const char* name, std::uint32_t length) {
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

bool KQXMLLexan::ReadPlainName(KQXMLToken& token) {
    char* name = nullptr;
    char* const p = ScanPlainName(name);
    if (!p) return false;
    mError = kXMLLex_None;
    mPos = p;
    SetFixed(token, kXMLToken_Name, name, static_cast<std::uint32_t>(p - name));
    return true;
}

bool KQXMLLexan::ReadPlainOpener(KQXMLToken& token) {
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

bool KQXMLLexan::StartPlainText(KQXMLToken& token) {
    if (!Is(*mPos, kNameStart) || mPos >= mEnd) return false;
    mError = kXMLLex_None;
    SetFixed(token, kXMLToken_None, mPos, 0);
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

void KQXMLLexan::ReadText(KQXMLToken& token) {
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
    OpenAttributes();
    if (tag->mAttributeCapacity == 0) {
        // A tag from the pool has none: the attributes built are its storage.
        tag->mAttributes = built;
        tag->mNumAttributes = count;
        tag->mAttributeCapacity = count;
        return;
    }
    tag->ReserveAttributes(tag->mNumAttributes + count);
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
