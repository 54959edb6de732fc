#include "core/text/KQXMLParser.h"

#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"

namespace {
constexpr int kEnd = std::char_traits<char>::eof();
// Text runs and comments also end at a byte of 255.
constexpr int kEndByte = 0xFF;

// Names, strings, text runs and comment bodies are built here, one at a time.
char sTextBuffer[KQXMLLexan::kMaxTextLength + 1];

const char* const kSyntaxError = "XML Parse Error - syntax error";
const char* const kEndOfFileError = "XML Parse Error - unexpected end of file";
const char* const kTooLongError = "XML Parse Error - token too long";
const char* const kTooDeepError = "XML Parse Error - elements nested too deeply";
const char* const kOutOfMemoryError = "XML Parse Error - out of memory";

// The fixed token texts, shared by every token that carries one.
const KQString& FixedText(KQXMLTokenKind kind) {
    static const KQString sOpener("<"), sEndOpener("</"), sCloser(">"), sEquals("="), sEmptyCloser("/>"), sNone;
    switch (kind) {
        case kXMLToken_ElementOpener: return sOpener;
        case kXMLToken_EndTagOpener: return sEndOpener;
        case kXMLToken_TagCloser: return sCloser;
        case kXMLToken_Equals: return sEquals;
        case kXMLToken_EmptyElementCloser: return sEmptyCloser;
        default: return sNone;
    }
}

// Names and short values repeat throughout a document (element and attribute names,
// small numbers): they share one string record through this cache instead of each
// taking a buffer of its own.
constexpr std::uint32_t kSharedTextSlots = 256;
constexpr std::uint32_t kSharedTextMaxLength = 32;

void SetSharedText(KQString& text, const char* chars) {
    struct Slot {
        KQString text;
        std::uint32_t length = 0;
    };
    static Slot sSlots[kSharedTextSlots];
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(chars));
    if (length == 0 || length > kSharedTextMaxLength) {
        text = chars;
        return;
    }
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(chars[i])) * 16777619u;
    Slot& slot = sSlots[hash % kSharedTextSlots];
    if (slot.length != length || std::memcmp(slot.text.CStr(), chars, length) != 0) {
        slot.text = chars;
        slot.length = length;
    }
    text = slot.text;
}

void SetToken(KQXMLToken& token, KQXMLTokenKind kind) {
    token.mKind = kind;
    token.mText = FixedText(kind);
}

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
}  // namespace

// ---- KQXMLLexan ----

bool KQXMLLexan::IsNameStart(int c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == ':'; }

bool KQXMLLexan::IsNameChar(int c) { return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == ':' || c == '_'; }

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
    text[out] = '\0';
    return out;
}

void KQXMLLexan::SetStream(std::istream* in) {
    // A stream that has already failed (a file that did not open) reads as empty.
    mIn = in && in->good() ? in->rdbuf() : nullptr;
    mAtEnd = false;
    mError = kXMLLex_None;
    mLine = 1;
    mColumn = 1;
}

int KQXMLLexan::Peek() { return mIn && !mAtEnd ? mIn->sgetc() : kEnd; }

int KQXMLLexan::Get() {
    const int c = mIn && !mAtEnd ? mIn->sbumpc() : kEnd;
    if (c == '\n') {
        ++mLine;
        mColumn = 1;
    } else if (c != kEnd) {
        ++mColumn;
    }
    return c;
}

bool KQXMLLexan::Append(std::uint32_t& length, int c) {
    if (length >= kMaxTextLength) return false;
    sTextBuffer[length++] = static_cast<char>(c);
    return true;
}

void KQXMLLexan::SetError(KQXMLToken& token, KQXMLLexError error) {
    SetToken(token, kXMLToken_Error);
    mError = error;
}

void KQXMLLexan::NextToken(KQXMLToken& token) {
    SetToken(token, kXMLToken_None);
    mError = kXMLLex_None;
    int c = Peek();
    while (IsBlank(c)) {
        Get();
        c = Peek();
    }
    if (c == kEnd) {
        SetToken(token, kXMLToken_EndOfInput);
        return;
    }

    if (c == '"' || c == '\'') {
        const int quote = Get();
        std::uint32_t length = 0;
        for (;;) {
            c = Get();
            if (c == quote) break;
            if (c == kEnd) return SetError(token, kXMLLex_UnclosedString);
            if (!Append(length, c)) return SetError(token, kXMLLex_TooLong);
        }
        DecodeEntities(sTextBuffer, length);
        token.mKind = kXMLToken_String;
        SetSharedText(token.mText, sTextBuffer);
        return;
    }

    if (c == '<') {
        Get();
        const int next = Peek();
        if (next == '/') {
            Get();
            SetToken(token, kXMLToken_EndTagOpener);
        } else if (next == '!') {
            Get();
            const int after = Get();
            if (after == '-') {
                if (Peek() == '-') {
                    Get();
                    ReadComment(token);
                }
                // "<!-" and anything else: nothing recognised.
            } else {
                SetToken(token, kXMLToken_MarkupDeclaration);
            }
        } else {
            SetToken(token, kXMLToken_ElementOpener);
        }
        return;
    }
    if (c == '>') {
        Get();
        return SetToken(token, kXMLToken_TagCloser);
    }
    if (c == '=') {
        Get();
        return SetToken(token, kXMLToken_Equals);
    }
    if (IsNameStart(c)) {
        std::uint32_t length = 0;
        while (IsNameChar(Peek())) {
            if (!Append(length, Get())) return SetError(token, kXMLLex_TooLong);
        }
        sTextBuffer[length] = '\0';
        token.mKind = kXMLToken_Name;
        SetSharedText(token.mText, sTextBuffer);
        return;
    }
    if (c == '/') {
        Get();
        if (Peek() == '>') {
            Get();
            return SetToken(token, kXMLToken_EmptyElementCloser);
        }
        return SetError(token, kXMLLex_Syntax);
    }
    // Anything else is left in the stream: inside content it starts a text run.
}

void KQXMLLexan::ReadComment(KQXMLToken& token) {
    std::uint32_t length = 0;
    for (;;) {
        int c = Get();
        if (c == kEndByte) mAtEnd = true;
        if (c == kEnd || c == kEndByte || c == '<') return SetError(token, kXMLLex_Syntax);
        if (c == '-') {
            c = Get();
            if (c == '-') {
                if (Get() != '>') return SetError(token, kXMLLex_Syntax);
                break;
            }
            // A single "-" is dropped; the character after it stays.
            if (c == kEnd) return SetError(token, kXMLLex_Syntax);
        }
        if (!Append(length, c)) return SetError(token, kXMLLex_TooLong);
    }
    sTextBuffer[length] = '\0';
    token.mKind = kXMLToken_Comment;
    token.mText = sTextBuffer;
}

void KQXMLLexan::ReadText(KQXMLToken& token) {
    mError = kXMLLex_None;
    std::uint32_t length = token.mText.Length();
    std::memcpy(sTextBuffer, token.mText.CStr(), length);
    for (;;) {
        const int c = Peek();
        if (c == '<') break;
        if (c == kEnd || c == kEndByte) {
            // The input ends here for every later token too.
            mAtEnd = true;
            token.mKind = kXMLToken_EndOfInput;
            token.mText = FixedText(kXMLToken_None);
            return;
        }
        if (!Append(length, Get())) return SetError(token, kXMLLex_TooLong);
    }
    const std::uint32_t decoded = DecodeEntities(sTextBuffer, length);
    token.mKind = kXMLToken_Text;
    // A token kept unchanged need not be copied again.
    if (decoded != token.mText.Length() || std::memcmp(sTextBuffer, token.mText.CStr(), decoded) != 0) {
        SetSharedText(token.mText, sTextBuffer);
    }
}

// ---- KQXMLParser ----

KQXMLParser::KQXMLParser(KQXMLFile* owner) : mToken(kXMLToken_None), mOwner(owner) {}

const char* KQXMLParser::GetErrorText() const {
    KQASSERT(mError);
    return mErrorText.CStr();
}

bool KQXMLParser::Parse(std::istream& in, const char* stopName, const char* sourceName) {
    mError = false;
    mStop = false;
    mDiscard = false;
    mErrorText = "";
    mIn = &in;
    mStopName = stopName;
    mSourceName = sourceName;
    mLexan.SetStream(&in);
    Advance();
    mRoot = NewTag();
    if (mRoot) ParseElement(mRoot, 0);
    if (mDiscard) mRoot = nullptr;
    return !mError;
}

KQXMLTag* KQXMLParser::NewTag() {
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
    CheckLexError();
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

bool KQXMLParser::ParseName() {
    if (mToken.mKind != kXMLToken_Name) {
        RaiseSyntaxError();
        return false;
    }
    Advance();
    return true;
}

void KQXMLParser::ParseElement(KQXMLTag* tag, std::uint32_t depth) {
    if (depth >= kMaxDepth) {
        // Each level is one more call: a hostile file must not run the stack out.
        Refuse(kTooDeepError);
        return;
    }
    const bool hasContent = ParseStartTag(tag);
    if (mError || !hasContent) return;
    ParseContent(tag, depth);
    if (!mStop && !mError) ParseEndTag();
}

bool KQXMLParser::ParseStartTag(KQXMLTag* tag) {
    if (!Expect(kXMLToken_ElementOpener) || mError) return false;
    const KQString name = mToken.mText;
    if (!ParseName()) return false;
    if (mStopName && name == mStopName) {
        mStop = true;
        mDiscard = true;
        return false;
    }
    tag->SetName(name);
    while (mToken.mKind != kXMLToken_TagCloser && mToken.mKind != kXMLToken_EmptyElementCloser && !mError) {
        ParseAttribute(tag);
    }
    if (mError) return false;
    if (mToken.mKind == kXMLToken_EmptyElementCloser) {
        Expect(kXMLToken_EmptyElementCloser);
        return false;
    }
    return Expect(kXMLToken_TagCloser);
}

void KQXMLParser::ParseAttribute(KQXMLTag* tag) {
    const KQString name = mToken.mText;
    Advance();
    if (!Expect(kXMLToken_Equals) || mError) return;
    const KQString value = mToken.mText;
    Advance();
    if (mError) return;
    tag->AddAttribute(name, value);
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
                tag->AddChild(child);
                if (mStop) return;
                break;
            }
            case kXMLToken_Comment:
                tag->AddComment(mToken.mText.CStr());
                Advance();
                break;
            default:
                mLexan.ReadText(mToken);
                CheckLexError();
                if (mError) return;
                if (mToken.mKind == kXMLToken_Text && !mToken.mText.IsEmpty()) tag->SetContent(mToken.mText);
                Advance();
                break;
        }
    }
}

void KQXMLParser::ParseEndTag() {
    if (!Expect(kXMLToken_EndTagOpener) || mError) return;
    if (!ParseName()) return;
    Expect(kXMLToken_TagCloser);
}
