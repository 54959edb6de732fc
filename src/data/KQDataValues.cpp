/*
 * Turns XML text into numbers and vectors, and formats values back into child elements and
 * attributes. The element writers format into a local buffer and pass through AddElement, which
 * creates the tag and attaches it to the parent. Their result is null when no tag could be
 * created.
 */
#include "data/KQDataValues.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/text/KQNumberText.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"

namespace KQDataValues {

// The wide value is clamped before the cast: "3000000000" gives 2147483647, where a bare cast
// would wrap to -1294967296.
std::int32_t ReadInt(const char* text) {
    const long long value = KQReadInteger(text);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Wraps where ReadInt clamps: "-1" gives 4294967295 and "4294967297" gives 1.
std::uint32_t ReadULong(const KQString& text) {
    return static_cast<std::uint32_t>(KQReadInteger(text.CStr()));
}

float ReadFloat(const char* text) { return static_cast<float>(KQReadDouble(text)); }

KQVector3 ReadVector3(const char* text, const char* fileName) {
    KQVector3 vector;
    KQXMLFile::ReadFloatList(text, vector, fileName);
    return vector;
}

KQString Attribute(const KQXMLTag& tag, const char* name, const KQString& fallback) {
    KQString value;
    return tag.GetAttributeValue(name, value) ? value : fallback;
}

bool HasAttribute(const KQXMLTag& tag, const char* name) {
    KQString value;
    return tag.GetAttributeValue(name, value);
}

// The returned tag lets the caller hang further children on it, as CampaignFile::WriteTags does;
// test it for null first.
KQXMLTag* AddElement(KQXMLTag& parent, const char* name, const char* text) {
    KQXMLTag* tag = KQXMLTag::Create(name);
    if (!tag) return nullptr;
    if (text) tag->SetContent(text);
    parent.AddChild(tag);
    return tag;
}

KQXMLTag* AddInt(KQXMLTag& parent, const char* name, std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return AddElement(parent, name, text);
}

KQXMLTag* AddULong(KQXMLTag& parent, const char* name, std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    return AddElement(parent, name, text);
}

// The format must consume exactly one double, and the compiler does not check it here because the
// warning is switched off. With "%f" the longest finite float takes 47 characters and a
// terminator, which fits the 64 bytes.
KQXMLTag* AddFloat(KQXMLTag& parent, const char* name, float value, const char* format) {
    char text[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format ? format : "%f", static_cast<double>(value));
#pragma GCC diagnostic pop
    return AddElement(parent, name, text);
}

// Since false leaves no element behind, a reader must start from false for the value to survive a
// save and load.
void AddFlagIfSet(KQXMLTag& parent, const char* name, bool value) {
    if (value) AddElement(parent, name, "1");
}

KQXMLTag* AddVector3(KQXMLTag& parent, const char* name, const KQVector3& value) {
    char text[128];
    KQXMLFile::FormatVector3(value, text);
    return AddElement(parent, name, text);
}

void AddIntAttribute(KQXMLTag& tag, const char* name, std::int32_t value) { tag.AddAttribute(name, value); }

// Formatted as text here because the integer path takes a signed value, which would turn
// 4294967295 into -1.
void AddULongAttribute(KQXMLTag& tag, const char* name, std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    tag.AddAttribute(name, text);
}

}  // namespace KQDataValues
