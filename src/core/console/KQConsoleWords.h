// Helpers on console words: ASCII comparisons ignoring case, joining words with single
// blanks into a fixed buffer (cut, never overrun) and the numbers of the type handlers.
#pragma once

#include <cstddef>
#include <cstdint>

// Whole texts equal ignoring ASCII case; a null text equals nothing.
bool KQConsoleEqualsIgnoreCase(const char* a, const char* b);
// text begins with prefix ignoring case; every text begins with an empty or null prefix.
bool KQConsoleStartsWithIgnoreCase(const char* text, const char* prefix);
// The first length characters are equal ignoring case, a shorter text ending at the
// same place as the other (strncasecmp's rule).
bool KQConsoleEqualsIgnoreCaseN(const char* a, const char* b, std::uint32_t length);

// Joins words first .. count-1 with single blanks into out (outSize characters with the
// terminator), cutting what does not fit. Answers false when something was cut.
bool KQConsoleJoinWords(char* out, std::size_t outSize, char** words, std::int32_t first, std::int32_t count);

// A word as a number: leading blanks, an optional sign and the leading digits; 0 when
// there are none. Integers beyond 32 bits stop at the nearest 32-bit limit.
std::int32_t KQConsoleReadInt(const char* word);
// A word as a floating-point number (the C library's reading); 0 when it is no number.
float KQConsoleReadFloat(const char* word);
// The same into value, unless the word reads as infinite or not a number, which no setting
// takes: then value is left as it was and the answer is false.
bool KQConsoleReadFiniteFloat(const char* word, float& value);
// The same for a word that must be wholly a number ("0.3", not "0.3x" or "abc"): a setting
// that must not fall to 0 on a typing slip. False, value left as it was, otherwise.
bool KQConsoleReadWholeFiniteFloat(const char* word, float& value);
