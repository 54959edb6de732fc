/*
 * Cuts its own copy of a text into tokens, moving one position from the start to the end. Callers
 * ask HasMoreTokens before each NextToken, which expects something to be left. By default a run of
 * delimiters counts as one gap, while returning empty tokens makes each delimiter end a token. A
 * token that starts with a quote runs to its closing quote, delimiters included.
 */
#include "ui/strings/KQStringTokenizer.h"

#include "core/debug/KQAssert.h"

KQStringTokenizer::KQStringTokenizer() : mDelimiters(kDefaultDelimiters) {}

KQStringTokenizer::KQStringTokenizer(const KQUnicodeString& text)
    : mMaxPosition(text.Length()), mText(text), mDelimiters(kDefaultDelimiters) {}

KQStringTokenizer::KQStringTokenizer(const KQUnicodeString& text, const KQUnicodeString& delimiters)
    : mMaxPosition(text.Length()), mText(text), mDelimiters(delimiters) {}

KQStringTokenizer::KQStringTokenizer(const KQUnicodeString& text, const KQUnicodeString& delimiters,
                                     bool returnEmptyTokens)
    : mMaxPosition(text.Length()), mText(text), mDelimiters(delimiters), mReturnEmptyTokens(returnEmptyTokens) {}

// Everything is reset along with the text, so delimiters or the empty-token choice given earlier
// must be given again.
void KQStringTokenizer::SetText(const KQUnicodeString& text) {
    mText = text;
    mDelimiters = kDefaultDelimiters;
    mReturnEmptyTokens = false;
    mQuotes = true;
    mCurrentPosition = 0;
    mMaxPosition = text.Length();
}

bool KQStringTokenizer::IsDelimiter(char16_t c) const {
    const char16_t* delimiters = mDelimiters.CStr();
    for (std::uint16_t i = 0, n = mDelimiters.Length(); i < n; ++i)
        if (delimiters[i] == c) return true;
    return false;
}

void KQStringTokenizer::SkipDelimiters() {
    const char16_t* text = mText.CStr();
    while (mCurrentPosition < mMaxPosition && IsDelimiter(text[mCurrentPosition])) ++mCurrentPosition;
}

bool KQStringTokenizer::HasMoreTokens() {
    // This moves the position, so that a text with only delimiters left answers false. Asking
    // again before NextToken changes nothing.
    if (!mReturnEmptyTokens) SkipDelimiters();
    return mCurrentPosition < mMaxPosition;
}

void KQStringTokenizer::NextToken(KQUnicodeString& token, const KQUnicodeString& delimiters) {
    // The new delimiters stay in force for later calls.
    mDelimiters = delimiters;
    NextToken(token);
}

void KQStringTokenizer::NextToken(KQUnicodeString& token) {
    token.Clear();
    if (!mReturnEmptyTokens) SkipDelimiters();
    if (!KQVERIFY(mCurrentPosition < mMaxPosition)) return;
    const char16_t* text = mText.CStr();
    if (mQuotes && text[mCurrentPosition] == u'"') {
        // To the closing quote, which is taken; a doubled quote is one quote of the token.
        // A text that ends first keeps every character of the token.
        ++mCurrentPosition;
        const std::uint16_t start = mCurrentPosition;
        bool doubled = false;
        // For "a""b" followed by a space, the doubled quote at 2 and 3 is stepped over as a pair,
        // the quote at 5 ends the token and the position moves to 6. The token is a"b.
        while (mCurrentPosition < mMaxPosition) {
            if (text[mCurrentPosition] == u'"') {
                if (mCurrentPosition + 1 < mMaxPosition && text[mCurrentPosition + 1] == u'"') {
                    doubled = true;
                    mCurrentPosition = static_cast<std::uint16_t>(mCurrentPosition + 2);
                    continue;
                }
                break;
            }
            ++mCurrentPosition;
        }
        const std::uint16_t end = mCurrentPosition;
        if (mCurrentPosition < mMaxPosition) ++mCurrentPosition;  // the closing quote
        if (!doubled) {
            token = mText.SubString(start, end);
        } else {
            token.Reserve(static_cast<std::uint16_t>(end - start));
            for (std::uint16_t i = start; i < end; ++i) {
                token.Append(text[i]);
                // Quotes between start and end come only in pairs, so the second of each is
                // skipped.
                if (text[i] == u'"') ++i;
            }
        }
    } else {
        // With empty tokens returned and a comma as delimiter, "a,,b" gives "a", an empty token
        // and "b". "a," gives only "a", because its comma is taken with it and nothing is left.
        const std::uint16_t start = mCurrentPosition;
        while (mCurrentPosition < mMaxPosition && !IsDelimiter(text[mCurrentPosition])) ++mCurrentPosition;
        if (mCurrentPosition > start) token = mText.SubString(start, mCurrentPosition);
    }
    // With empty tokens returned, a token takes the delimiter that ends it.
    if (mReturnEmptyTokens && mCurrentPosition < mMaxPosition && IsDelimiter(text[mCurrentPosition])) ++mCurrentPosition;
}

std::uint32_t KQStringTokenizer::CountTokens() const {
    // Walks a copy, so this tokenizer keeps its place. The count starts at the current position
    // and leaves out tokens already taken.
    KQStringTokenizer walk(*this);
    KQUnicodeString token;
    std::uint32_t count = 0;
    while (walk.HasMoreTokens()) {
        walk.NextToken(token);
        ++count;
    }
    return count;
}
