/*
 * Turns field values into attribute text for the writer, and reads flags for the reader once its
 * inline code has matched the name. Each writer call adds to the one element at once, so
 * attributes are added in list order, and a false `when` adds nothing.
 */
#include "data/KQAttributeFields.h"

#include <cmath>
#include <cstdio>

#include "core/text/KQXMLFile.h"
#include "data/KQDataValues.h"

// ------------------------------------------------------------------------- reader

void KQAttributeReader::ReadFlag(bool& value, KQAttributeFlag style) const {
    // Number takes "2" as true; the other styles share one text test, since they differ only in
    // what is written.
    const char* text = GetValueText();
    value = style == KQAttributeFlag::Number ? KQDataValues::ReadInt(text) != 0 : KQDataValues::ReadFlag(text);
}

// ------------------------------------------------------------------------- writer

void KQAttributeWriter::Int(const char* xml, const std::int32_t& value, bool when) {
    if (when) mTag.AddAttribute(xml, value);
}

void KQAttributeWriter::U8(const char* xml, const std::uint8_t& value, bool when) {
    if (when) mTag.AddAttribute(xml, static_cast<std::int32_t>(value));
}

void KQAttributeWriter::Float(const char* xml, const float& value, bool when, const char* format) {
    if (!when) return;
    char text[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The largest float has 39 digits before the point, so a "%.2f" text fits in the 64 characters
    // with its sign and terminator.
    std::snprintf(text, sizeof text, format ? format : "%.2f", static_cast<double>(value));
#pragma GCC diagnostic pop
    mTag.AddAttribute(xml, text);
}

void KQAttributeWriter::Vector(const char* xml, const KQVector3& value, bool when) {
    if (!when) return;
    char text[128];
    KQXMLFile::FormatVector3(value, text);
    mTag.AddAttribute(xml, text);
}

void KQAttributeWriter::Vectors(const char* xml, const KQArray<KQVector3>& values, bool when) {
    if (!when) return;
    // Repeats the same attribute name once per vector; the reader's Vectors adds each one back in
    // order.
    for (const KQVector3& value : values) Vector(xml, value);
}

void KQAttributeWriter::Ints(const char* xml, const KQArray<std::int32_t>& values, bool when) {
    if (!when) return;
    for (std::int32_t value : values) Int(xml, value);
}

void KQAttributeWriter::Flag(const char* xml, const bool& value, KQAttributeFlag style, bool when) {
    if (!when) return;
    // The first two styles leave out one of the values, so a reader meeting no attribute keeps
    // what the field held: it must start clear for OneWhenSet and set for ZeroWhenClear.
    switch (style) {
        case KQAttributeFlag::OneWhenSet:
            if (value) mTag.AddAttribute(xml, "1");
            break;
        case KQAttributeFlag::ZeroWhenClear:
            if (!value) mTag.AddAttribute(xml, "0");
            break;
        case KQAttributeFlag::OneOrZero:
        case KQAttributeFlag::Number: mTag.AddAttribute(xml, value ? "1" : "0"); break;
    }
}

void KQAttributeWriter::Text(const char* xml, const KQString& value, bool when) {
    if (when) mTag.AddAttribute(xml, value.CStr());
}
