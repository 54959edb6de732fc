// KQStringTokenizer: cuts a wide string into tokens at delimiter characters, with optional
// double-quoted tokens (two quotes inside stand for one) and a mode in which every delimiter
// ends a token, so that runs of delimiters give empty tokens.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

class KQStringTokenizer {
public:
    static constexpr const char16_t* kDefaultDelimiters = u" \t\n\r";

    KQStringTokenizer();
    explicit KQStringTokenizer(const KQUnicodeString& text);
    KQStringTokenizer(const KQUnicodeString& text, const KQUnicodeString& delimiters);
    KQStringTokenizer(const KQUnicodeString& text, const KQUnicodeString& delimiters, bool returnEmptyTokens);

    // A new text with the default delimiters, return-empty off and quotes on, from its start.
    void SetText(const KQUnicodeString& text);
    void SetQuotes(bool on) { mQuotes = on; }
    void SetReturnEmptyTokens(bool on) { mReturnEmptyTokens = on; }

    // Skips delimiters (unless empty tokens are returned), then whether a token remains.
    bool HasMoreTokens();
    // The next token; empty (with an assertion) when none remains. With return-empty on, a
    // token takes the one delimiter that ends it, so "a  b" gives "a", "" and "b".
    void NextToken(KQUnicodeString& token);
    // As NextToken, with the delimiters replaced first; they stay for later calls.
    void NextToken(KQUnicodeString& token, const KQUnicodeString& delimiters);
    // The tokens from here to the end, by NextToken's rules, without moving.
    std::uint32_t CountTokens() const;

    std::uint16_t GetPosition() const { return mCurrentPosition; }

private:
    bool IsDelimiter(char16_t c) const;
    void SkipDelimiters();

    std::uint16_t mCurrentPosition = 0;
    std::uint16_t mMaxPosition = 0;
    KQUnicodeString mText;
    KQUnicodeString mDelimiters;
    bool mReturnEmptyTokens = false;
    bool mQuotes = true;
};
