// The value rules of every XML data file: how an element's text or an attribute becomes
// a number, a flag or a vector, and how each is written back. Numbers that are no number
// read as 0; only the text "1" is true in the common flag style.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class KQXMLTag;

namespace KQDataValues {

// Each reads a string or the same characters ending in a zero (an attribute value as it
// lies in its document's text).
// Decimal conversion of the C library: leading blanks, a sign, digits up to the first
// other character. Values beyond 32 bits are held at the nearest 32-bit bound.
std::int32_t ReadInt(const char* text);
inline std::int32_t ReadInt(const KQString& text) { return ReadInt(text.CStr()); }
// Unsigned 32-bit identifiers: the text's number taken modulo 2^32, so every value
// written with "%lu" (and minus one) reads back unchanged.
std::uint32_t ReadULong(const KQString& text);
// The C library's conversion to double, narrowed to 32 bits.
float ReadFloat(const char* text);
inline float ReadFloat(const KQString& text) { return ReadFloat(text.CStr()); }
// The common flag style: true exactly when the text is "1".
inline bool ReadFlag(const char* text) { return text[0] == '1' && text[1] == '\0'; }
inline bool ReadFlag(const KQString& text) { return ReadFlag(text.CStr()); }
// "x;y;z;" with two decimals each; anything but three numbered pieces reads as zero.
KQVector3 ReadVector3(const char* text, const char* fileName = nullptr);
inline KQVector3 ReadVector3(const KQString& text, const char* fileName = nullptr) {
    return ReadVector3(text.CStr(), fileName);
}

// The text of an attribute, or `fallback` when the element has none of that name.
KQString Attribute(const KQXMLTag& tag, const char* name, const KQString& fallback = KQString());
bool HasAttribute(const KQXMLTag& tag, const char* name);

// Appends a child element holding the text (none: an element without text) and answers it.
KQXMLTag* AddElement(KQXMLTag& parent, const char* name, const char* text = nullptr);
KQXMLTag* AddInt(KQXMLTag& parent, const char* name, std::int32_t value);
KQXMLTag* AddULong(KQXMLTag& parent, const char* name, std::uint32_t value);  // "%lu"
// A float in the C format the file names for the field ("%f", "%g" or "%.2f").
KQXMLTag* AddFloat(KQXMLTag& parent, const char* name, float value, const char* format = "%f");
// The common flag style: written as "1" only when true, else nothing is written.
void AddFlagIfSet(KQXMLTag& parent, const char* name, bool value);
KQXMLTag* AddVector3(KQXMLTag& parent, const char* name, const KQVector3& value);

// Attribute values in the same forms.
void AddIntAttribute(KQXMLTag& tag, const char* name, std::int32_t value);
void AddULongAttribute(KQXMLTag& tag, const char* name, std::uint32_t value);

}  // namespace KQDataValues
