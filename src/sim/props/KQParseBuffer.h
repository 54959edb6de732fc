// KQParseBuffer: reads key/value lines ("debris=rock01", one per line) out of a model's
// property text. Stateless: each call scans the text it is given.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

namespace KQParseBuffer {

// The line holding the occurrence-th match (0 = first) of key, anywhere in the text and
// overlapping matches counted: from the key's first character up to, not including, the
// next line feed or the text's end (a carriage return before the line feed stays in).
// A match needs at least one character of text after it. False, and line unchanged,
// when there are too few matches or the key is empty.
bool FindLine(const KQString& key, const KQString& text, KQString& line, std::int32_t occurrence = 0);
// The line after its first keyLength characters, cut at its first carriage return.
KQString GetString(std::int32_t keyLength, const KQString& line);
// The decimal number at the start of the line after its key (white space skipped,
// trailing characters ignored); 0 when there is none.
std::int32_t GetInt(std::int32_t keyLength, const KQString& line);
float GetFloat(std::int32_t keyLength, const KQString& line);

}  // namespace KQParseBuffer
