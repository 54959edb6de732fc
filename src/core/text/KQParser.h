// KQParser: reads a text stream as tokens (words, and double-quoted strings that stay on
// one line), skipping // and /* */ comments. Lines hold at most 1023 characters.
#pragma once

#include <cstdint>
#include <istream>

#include "core/text/KQString.h"

class KQParser {
public:
    // Status after the last operation.
    enum Status : std::int32_t {
        kStatus_OK = 0,
        kStatus_Mismatch = 1,     // Expect met another word
        kStatus_EndOfInput = 2,   // a read failed at the end of the input
        kStatus_LineTooLong = 3,  // a line did not fit the line buffer; reading stops there
    };

    static constexpr std::uint32_t kBufferSize = 1024;
    static constexpr std::uint32_t kMaxLineLength = kBufferSize - 1;

    KQParser();
    explicit KQParser(std::istream* in);
    KQParser(const KQParser&) = delete;
    KQParser& operator=(const KQParser&) = delete;

    // Attaches a stream and starts over; the comment settings stay.
    void SetStream(std::istream* in);

    // The next token into the token buffer; false (empty token) at the end of the input
    // or after a line longer than kMaxLineLength, and on every call after that.
    bool GetToken();
    const char* GetTokenText() const { return mToken; }
    // Reads a token that the next GetToken returns again.
    bool Peek();
    // Reads a token; true when it is exactly `expected`. A mismatch keeps the expected
    // text for the caller's message (GetExpectedText) and sets kStatus_Mismatch.
    bool Expect(const KQString& expected);

    // The next token converted; the value is stored only when a token was read.
    // Integers take blanks, an optional sign and the leading digits (0 without digits).
    bool Get(KQString& value);
    bool Get(std::int32_t& value);
    bool Get(std::uint32_t& value);
    bool Get(long& value);
    bool Get(std::int16_t& value);  // the integer reading cut to 16 bits
    bool Get(float& value);
    bool Get(bool& value);  // the integer reading is not 0

    std::int32_t GetStatus() const { return mStatus; }
    const KQString& GetExpectedText() const { return mExpectedText; }
    // The number of lines read so far, for error messages.
    std::uint32_t GetLineNumber() const { return mLineNumber; }

    // Comment settings: with paired markers on, two comment characters start a line
    // comment and the comment character and the block character start a block comment
    // that "*" "/" ends; with them off, one comment character starts a line comment.
    void SetCommentCharacters(bool paired, char commentChar, char blockChar) {
        mPairedCommentMarkers = paired;
        mCommentChar = commentChar;
        mBlockCommentChar = blockChar;
    }

private:
    // Reads the next line into the line buffer; false at the end of the input (or for a
    // line that does not fit), which then sticks.
    bool ReadLine();
    bool Fail(Status status);
    bool ReadInteger(long long& value);

    std::istream* mIn = nullptr;
    bool mEndOfInput = false;
    bool mTokenKept = false;
    bool mLineTooLong = false;
    char mLine[kBufferSize];
    const char* mPosition = mLine;
    char mToken[kBufferSize];
    std::int32_t mStatus = kStatus_OK;
    KQString mExpectedText;
    bool mPairedCommentMarkers = true;
    char mCommentChar = '/';
    char mBlockCommentChar = '*';
    std::uint32_t mLineNumber = 0;
};
