// KQAttributeFields: the one list of the fields an element stores as its XML attributes,
// in written order, and the two visitors that walk it: the attribute reader and writer.
// A kind lists its attributes once:
//
//     struct RoomAttributes {
//         template <typename Self, typename Fields>
//         static void List(Self& room, Fields& fields) {
//             fields.Int("Room", room.mRoom);
//             fields.Flag("Cold", room.mCold);
//             fields.Int("Lvl", room.mLevel, room.mLevel != 0);
//         }
//     };
//
// and reads or writes an element with KQReadAttributes<RoomAttributes>(tag, room) and
// KQWriteAttributes<RoomAttributes>(tag, room). The last argument of a field, `when`, says
// whether the writer writes it (the reader takes the attribute whenever it is there).
// The reader walks the element's attributes in document order and gives each to the list,
// so the last of a repeated name wins (a vector list adds each one); names the list does
// not hold are ignored. Floats and vectors that are not finite are refused with a line
// naming the innermost file read (KQReadingFile) and keep their value.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQString.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataValues.h"

// How a flag attribute is spelled: read as "1" (any other text is false) and written "1"
// only when set, "0" only when clear (a flag that defaults to set), or "1"/"0" always;
// or read as a number (any other number is true) and written "1"/"0" always.
enum class KQAttributeFlag { OneWhenSet, ZeroWhenClear, OneOrZero, Number };

// Floats of the "abs > 1e-6" rule: written only when not that close to 0. Inline, so that a
// list read rather than written drops the tests its `when` arguments make.
inline bool KQNotTiny(float value) { return std::fabs(value) > 0.000001f; }

// One attribute against the list: the field of that name, if any, takes its text.
class KQAttributeReader {
public:
    static constexpr KQFieldForm kForm = KQFieldForm::XMLRead;
    KQAttributeReader(const KQString& name, const KQString& value) : mName(name.CStr()), mValue(&value) {}
    // An attribute of a document: numbers, flags and vectors are read from its value's
    // characters, without making the value's string.
    explicit KQAttributeReader(const KQXMLAttribute& attribute)
        : mName(attribute.GetNameText()), mAttribute(&attribute) {}

    // True once a field of the list took the attribute.
    bool Matched() const { return mMatched; }

    // Every field is inline where its list is read: the list's fields are tried for every
    // attribute, and a call apiece for the names that do not match costs more than the
    // tests (bench/data/MissionBench.cpp: 5% fewer instructions per load than calls).
    [[gnu::always_inline]] void Int(const char* xml, std::int32_t& value, bool = true) {
        if (Is(xml)) value = KQDataValues::ReadInt(GetValueText());
    }
    [[gnu::always_inline]] void U8(const char* xml, std::uint8_t& value, bool = true) {
        if (Is(xml)) value = static_cast<std::uint8_t>(KQDataValues::ReadInt(GetValueText()));
    }
    [[gnu::always_inline]] void Float(const char* xml, float& value, bool = true, const char* = nullptr) {
        if (Is(xml)) KQReadingFile::ReadFinite(GetValueText(), value, xml);
    }
    [[gnu::always_inline]] void Vector(const char* xml, KQVector3& value, bool = true) {
        if (Is(xml)) KQReadingFile::ReadFiniteVector(GetValueText(), value, xml);
    }
    // A vector the element may repeat: each finite one is added.
    [[gnu::always_inline]] void Vectors(const char* xml, KQArray<KQVector3>& values, bool = true) {
        KQVector3 point;
        if (Is(xml) && KQReadingFile::ReadFiniteVector(GetValueText(), point, xml)) values.Add(point);
    }
    // An integer the element may repeat: each one is added.
    [[gnu::always_inline]] void Ints(const char* xml, KQArray<std::int32_t>& values, bool = true) {
        if (Is(xml)) values.Add(KQDataValues::ReadInt(GetValueText()));
    }
    [[gnu::always_inline]] void Flag(const char* xml, bool& value, KQAttributeFlag style = KQAttributeFlag::OneWhenSet, bool = true) {
        if (Is(xml)) ReadFlag(value, style);
    }
    [[gnu::always_inline]] void Text(const char* xml, KQString& value, bool = true) {
        if (Is(xml)) value = GetValue();
    }
    // A field of its own form: read(text, value) takes the attribute's characters (a reader
    // of a KQString gets them as one), write(value) gives the text written.
    template <typename Value, typename Read, typename Write>
    void Via(const char* xml, Value& value, Read read, Write, bool = true) {
        if (Is(xml)) read(GetValueText(), value);
    }
    // The field just listed, when it took the attribute, also sets this flag (a value
    // that is there once it is read).
    void Marks(bool& flag) {
        if (mTookLast) flag = true;
    }

private:
    [[gnu::always_inline]] bool Is(const char* xml) {
        mTookLast = !mMatched && KQIsName(mName, xml);
        mMatched = mMatched || mTookLast;
        return mTookLast;
    }
    void ReadFlag(bool& value, KQAttributeFlag style) const;
    const KQString& GetValue() const { return mValue ? *mValue : mAttribute->GetValue(); }
    const char* GetValueText() const { return mValue ? mValue->CStr() : mAttribute->GetValueText(); }

    const char* mName;
    const KQString* mValue = nullptr;
    const KQXMLAttribute* mAttribute = nullptr;
    bool mMatched = false;
    bool mTookLast = false;
};

// Adds the list's attributes to an element, in list order.
class KQAttributeWriter {
public:
    static constexpr KQFieldForm kForm = KQFieldForm::XMLWrite;
    explicit KQAttributeWriter(KQXMLTag& tag) : mTag(tag) {}

    void Int(const char* xml, const std::int32_t& value, bool when = true);
    void U8(const char* xml, const std::uint8_t& value, bool when = true);
    // Two decimals unless the format says otherwise.
    void Float(const char* xml, const float& value, bool when = true, const char* format = "%.2f");
    void Vector(const char* xml, const KQVector3& value, bool when = true);
    void Vectors(const char* xml, const KQArray<KQVector3>& values, bool when = true);
    void Ints(const char* xml, const KQArray<std::int32_t>& values, bool when = true);
    void Flag(const char* xml, const bool& value, KQAttributeFlag style = KQAttributeFlag::OneWhenSet,
              bool when = true);
    void Text(const char* xml, const KQString& value, bool when = true);
    template <typename Value, typename Read, typename Write>
    void Via(const char* xml, const Value& value, Read, Write write, bool when = true) {
        if (when) Text(xml, KQString(write(value)));
    }
    void Marks(const bool&) {}

private:
    KQXMLTag& mTag;
};

// A list given as a callable body(fields), for KQReadAttributes.
template <typename Body>
struct KQBodyList {
    template <typename Fields>
    static void List(Body& body, Fields& fields) {
        body(fields);
    }
};

// The forms of a list type with a static List(self, fields, context...).
template <typename List, typename Self, typename... Context>
void KQReadAttributes(const KQXMLTag& tag, Self& self, Context&&... context) {
    const KQXMLAttribute* const attributes = tag.GetAttributes();
    const std::uint32_t count = tag.GetNumAttributes();
    for (std::uint32_t i = 0; i < count; ++i) {
        KQAttributeReader reader(attributes[i]);
        List::List(self, reader, context...);
    }
}
template <typename List, typename Self, typename... Context>
void KQWriteAttributes(KQXMLTag& tag, const Self& self, Context&&... context) {
    KQAttributeWriter writer(tag);
    List::List(self, writer, context...);
}

// A list element of that name holding one child per entry, each with its attributes;
// nothing when there is no entry.
template <typename List, typename Entry, typename... Context>
void KQWriteAttributeList(KQXMLTag& parent, const char* listName, const char* name, const KQArray<Entry>& entries,
                          const Context&... context) {
    if (entries.Size() == 0) return;
    KQXMLTag* list = KQDataValues::AddElement(parent, listName);
    for (std::uint32_t i = 0; list && i < entries.Size(); ++i) {
        if (KQXMLTag* tag = KQDataValues::AddElement(*list, name)) KQWriteAttributes<List>(*tag, entries[i], context...);
    }
}

// The attribute elements of the field lists (KQDataFields.h).
template <typename Body>
void KQFieldXMLReader::Attributes(const char* xml, bool& present, Body body) {
    if (!Is(xml)) return;
    present = true;
    KQReadAttributes<KQBodyList<Body>>(*mTag, body);
}
template <typename Body>
void KQFieldXMLWriter::Attributes(const char* xml, const bool& present, Body body) {
    if (!present) return;
    if (KQXMLTag* element = AddSection(xml)) {
        KQAttributeWriter attributes(*element);
        body(attributes);
    }
}
