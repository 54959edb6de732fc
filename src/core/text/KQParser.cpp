/*
 * Splits a stream into tokens one line at a time: ReadLine fills mLine, GetToken walks mPosition
 * through it and copies the next word or quoted string into mToken, and Expect and the Get
 * overloads compare or convert that buffer. Failed reads go through Fail, which empties the token.
 * Once mEndOfInput is set, reads keep failing until SetStream is called again.
 */
#include "core/text/KQParser.h"

#include <cstdlib>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"

KQParser::KQParser() {
    mLine[0] = '\0';
    mToken[0] = '\0';
}

KQParser::KQParser(std::istream* in) : KQParser() { SetStream(in); }

void KQParser::SetStream(std::istream* in) {
    mIn = in;
    mLine[0] = '\0';
    mToken[0] = '\0';
    // An empty line under mPosition makes the first GetToken call ReadLine, so attaching reads
    // nothing yet.
    mPosition = mLine;
    mEndOfInput = false;
    mTokenKept = false;
    mLineTooLong = false;
    mStatus = kStatus_OK;
    mLineNumber = 0;
}

bool KQParser::Fail(Status status) {
    mToken[0] = '\0';
    // Callers report kStatus_EndOfInput after a failed GetToken; the flag keeps that from hiding
    // the too-long line.
    mStatus = mLineTooLong ? kStatus_LineTooLong : status;
    return false;
}

bool KQParser::ReadLine() {
    mLine[0] = '\0';
    mPosition = mLine;
    // Peeking first keeps a final line end from counting as one more empty line: "a\nb\n" gives
    // two lines.
    if (mIn->peek() == std::char_traits<char>::eof()) {
        mEndOfInput = true;
        return Fail(kStatus_EndOfInput);
    }
    std::uint32_t length = 0;
    for (;;) {
        const int c = mIn->get();
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        // Tested after the line end, so exactly 1023 characters still fit and leave room for the
        // terminator.
        if (length == kMaxLineLength) {
            // The rest of this line cannot be held; reading on from the middle of it
            // would hand the caller made-up tokens, so the input ends here as an error.
            mLine[0] = '\0';
            mEndOfInput = true;
            mLineTooLong = true;
            KQChannelLine(0, "KQParser: line ", mLineNumber + 1, " is longer than ", kMaxLineLength, " characters");
            return Fail(kStatus_LineTooLong);
        }
        mLine[length++] = static_cast<char>(c);
    }
    mLine[length] = '\0';
    ++mLineNumber;
    return true;
}

bool KQParser::GetToken() {
    KQASSERT(mIn != NULL);
    if (!mIn) return Fail(kStatus_EndOfInput);
    if (mEndOfInput) return Fail(kStatus_EndOfInput);
    // Peek left the token in mToken, so it is handed out again without moving mPosition.
    if (mTokenKept) {
        mTokenKept = false;
        return true;
    }

    // Skip blanks, line ends and comments to the start of a token.
    for (;;) {
        const char c = *mPosition;
        // A carriage return ends the line too, so CRLF text leaves none in a token.
        if (c == '\0' || c == '\r') {
            if (!ReadLine()) return false;
            continue;
        }
        if (c == mCommentChar) {
            if (!mPairedCommentMarkers) {
                if (!ReadLine()) return false;
                continue;
            }
            if (mPosition[1] == mCommentChar) {
                if (!ReadLine()) return false;
                continue;
            }
            if (mPosition[1] == mBlockCommentChar) {
                mPosition += 2;
                for (;;) {
                    if (*mPosition == '\0') {
                        if (!ReadLine()) return false;
                    } else if (mPosition[0] == '*' && mPosition[1] == '/') {
                        mPosition += 2;
                        break;
                    } else {
                        ++mPosition;
                    }
                }
                continue;
            }
            break;  // a lone comment character starts a word
        }
        if (c == ' ' || c == '\t') {
            ++mPosition;
            continue;
        }
        break;
    }

    // The line buffer and the token buffer are the same size, so a token always fits.
    std::uint32_t length = 0;
    // Quotes count only at a token's start. "" gives an empty token and still returns true; a
    // missing closing quote ends the string with its line.
    if (*mPosition == '"') {
        ++mPosition;
        while (*mPosition != '\0' && *mPosition != '"' && *mPosition != '\r') mToken[length++] = *mPosition++;
        if (*mPosition == '"') ++mPosition;
    } else {
        // Comment markers are not looked for inside a word, so a//b is one token.
        while (*mPosition != '\0' && *mPosition != ' ' && *mPosition != '\t' && *mPosition != '\r') {
            mToken[length++] = *mPosition++;
        }
    }
    mToken[length] = '\0';
    return true;
}

bool KQParser::Peek() {
    if (!GetToken()) return Fail(kStatus_EndOfInput);
    mTokenKept = true;
    return true;
}

bool KQParser::Expect(const KQString& expected) {
    if (!GetToken()) return Fail(kStatus_EndOfInput);
    if (expected == mToken) return true;
    // The token met is consumed but stays in mToken, so GetTokenText can show it beside the
    // expected text.
    mStatus = kStatus_Mismatch;
    mExpectedText = expected;
    return false;
}

bool KQParser::ReadInteger(long long& value) {
    if (!GetToken()) return Fail(kStatus_EndOfInput);
    value = std::strtoll(mToken, nullptr, 10);
    return true;
}

bool KQParser::Get(KQString& value) {
    if (!GetToken()) return Fail(kStatus_EndOfInput);
    value = mToken;
    return true;
}

bool KQParser::Get(std::int32_t& value) {
    long long number = 0;
    if (!ReadInteger(number)) return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

bool KQParser::Get(std::uint32_t& value) {
    if (!GetToken()) return Fail(kStatus_EndOfInput);
    // strtoull accepts a minus and wraps: "-1" becomes 4294967295.
    value = static_cast<std::uint32_t>(std::strtoull(mToken, nullptr, 10));
    return true;
}

bool KQParser::Get(long& value) {
    if (!GetToken()) return Fail(kStatus_EndOfInput);
    value = std::strtol(mToken, nullptr, 10);
    return true;
}

bool KQParser::Get(std::int16_t& value) {
    long long number = 0;
    if (!ReadInteger(number)) return false;
    // Keeps the low 16 bits: "70000" gives 4464.
    value = static_cast<std::int16_t>(number);
    return true;
}

bool KQParser::Get(float& value) {
    if (!GetToken()) return Fail(kStatus_EndOfInput);
    value = static_cast<float>(std::strtod(mToken, nullptr));
    return true;
}

bool KQParser::Get(bool& value) {
    long long number = 0;
    if (!ReadInteger(number)) return false;
    // Words have no digits and read as 0, so "true" gives false and "2" gives true.
    value = number != 0;
    return true;
}
