// KQDataFields: the one list of a data class's stored fields, in stored order, and the six
// visitors that walk it: the XML element reader and writer, the binary reader and writer,
// the stream size and the debug print. A class lists its fields once:
//
//     template <typename Self, typename Fields>
//     static void ListFields(Self& self, Fields& fields) {
//         fields.Text("NameToken", "Name Token: ", self.mNameToken);
//         fields.Float("Weight", "Weight: ", self.mWeight, "%g");
//     }
//
// and forwards its forms to the visitors (KQReadFieldTag, KQWriteFields, KQReadFields, ...).
// Self is the class or its const form, so the writers see const members. A field with no
// XML name has no XML form; one with no label is not printed. Where one form orders or
// shows a field otherwise, the list asks `Fields::kForm`. An XML-only form may group its
// elements in sections (Section) and read a field by its own rule (Via).
//
// The readers keep the two forms in step: what one accepts the other accepts. A float that
// is not finite, a text longer than a string holds and an enumeration outside its range
// are refused in both (the XML field keeps its value and logs a line naming the file and
// the field; the binary read fails the stream), or mapped to the same fallback in both.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQString.h"
#include "data/KQDataValues.h"

class KQXMLTag;

enum class KQFieldForm { XMLRead, XMLWrite, BinaryRead, BinaryWrite, Size, Print };

// How a one-byte flag is spelled in XML: "1"/"0" read as a number (any other number is
// true), "1" written only when set (absent reads as false), or "TRUE"/"FALSE".
enum class KQFlagStyle { Number, OneWhenSet, TrueFalse };

// The range of an enumeration field: 0 to count - 1. A value outside it is refused, or,
// when `fallback` is 0 or more, stored as the fallback in both forms. `names` (or null)
// gives the printed text of a value.
struct KQEnumRange {
    std::int32_t count;
    std::int32_t fallback = -1;
    const char* (*names)(std::int32_t) = nullptr;
};

// The data file being read, for the refusals of readers nested below a file's own (the
// mission setup, an explosion): made around a read, it names the class and the file
// until it ends, and then the one before it again.
class KQReadingFile {
public:
    KQReadingFile(const char* who, const KQString& file);
    ~KQReadingFile();
    KQReadingFile(const KQReadingFile&) = delete;
    KQReadingFile& operator=(const KQReadingFile&) = delete;

    // The class and file of the innermost read ("data file" and empty outside any).
    static const char* Who();
    static const KQString& File();
    // KQFieldXMLReader::ReadFinite under the innermost read's names.
    static bool ReadFinite(const char* text, float& value, const char* field);
    static bool ReadFinite(const KQString& text, float& value, const char* field) {
        return ReadFinite(text.CStr(), value, field);
    }
    // A decimal integer (as KQDataValues::ReadInt reads it) from a text that begins with one,
    // after blanks and a sign; a text that holds no number is refused with a log line (false,
    // value unchanged).
    static bool ReadInt(const char* text, std::int32_t& value, const char* field);
    static bool ReadInt(const KQString& text, std::int32_t& value, const char* field) {
        return ReadInt(text.CStr(), value, field);
    }
    // A "x;y;z;" vector whose components are all finite; else a log line and false.
    static bool ReadFiniteVector(const char* text, KQVector3& value, const char* field);
    static bool ReadFiniteVector(const KQString& text, KQVector3& value, const char* field) {
        return ReadFiniteVector(text.CStr(), value, field);
    }

private:
    const char* mWho;
    const KQString& mFile;
    const KQReadingFile* mOuter;
};

// The field kinds most visitors take as a plainer kind: a named enumeration as an
// enumeration, an optional text or id as a text or an integer, an attribute text as a text.
// A visitor that treats one otherwise declares its own, which hides the forward here.
template <typename Visitor>
class KQFieldPlainForms {
public:
    template <typename Value>
    void NamedEnum(const char* xml, const char* label, Value& value, const KQEnumRange& range) {
        Self().Enum(xml, label, value, range);
    }
    template <typename Value>
    void OptionalText(const char* xml, const char* label, Value& value) {
        Self().Text(xml, label, value);
    }
    template <typename Value>
    void OptionalId(const char* xml, const char* label, Value& value) {
        Self().Int(xml, label, value);
    }
    template <typename Value>
    void AttributeText(const char* xml, const char* label, Value& value) {
        Self().Text(xml, label, value);
    }

private:
    Visitor& Self() { return static_cast<Visitor&>(*this); }
};

// One XML element against the list: the field of that name, if any, takes its text.
class KQFieldXMLReader : public KQFieldPlainForms<KQFieldXMLReader> {
public:
    static constexpr KQFieldForm kForm = KQFieldForm::XMLRead;
    // `who` begins the log lines (the class name), `file` names the file read (or empty).
    KQFieldXMLReader(const KQXMLTag& tag, const char* who, const KQString& file);
    // A reader for a long list read element by element: the field whose XML name is the
    // very text `listed` takes the element, as one test of that text per field. A reader
    // made with an index gives the list's own texts of its names once (to a KQNameIndex,
    // which then finds an element's). When the list gives no field that text, nothing is
    // read (Matched() stays false) and a reader by name may read it.
    KQFieldXMLReader(const KQXMLTag& tag, const char* who, const KQString& file, const char* listed)
        : KQFieldXMLReader(tag, who, file) {
        if (!listed) return;
        mMode = kByText;
        mWanted = listed;
    }
    // A run of elements read in one walk of a long list: the elements a list mostly meets in
    // its own order. A reader made with a run reads `tag` as the one above does (`place` is
    // the place the index holds for its name's text) and, once a field took it, the sibling
    // after it when the index places that one's field later in the list, and so on: the walk
    // gives their fields after that one's. done(element), when given, runs for each element
    // taken but the last, once its field has read it and before the next one is read.
    struct Run {
        const KQNameIndex* index;
        std::function<void(const KQXMLTag& element)> done;
    };
    KQFieldXMLReader(const KQXMLTag& tag, const char* who, const KQString& file, const char* listed,
                     std::int32_t place, const Run* run)
        : KQFieldXMLReader(tag, who, file, listed) {
        mRun = run;
        mPlace = place;
    }
    // The last element a field took: with a run the last of the run, else the element read;
    // null while none was taken.
    const KQXMLTag* LastTaken() const { return mMatched ? mTag : nullptr; }
    // Run over a list, a reader made this way adds each field's XML name to the index, at
    // its field's place in the list (a name `skip` answers true for is left out), and reads
    // nothing; `tag` is not read.
    KQFieldXMLReader(const KQXMLTag& tag, KQNameIndex& index, bool (*skip)(const char* name) = nullptr)
        : KQFieldXMLReader(tag, "", EmptyFile()) {
        mMode = kListing;
        mIndex = &index;
        mSkip = skip;
    }

    // True once a field of the list took the element.
    bool Matched() const { return mMatched; }
    // True when the element was this field.
    bool Took(const char* xml) const;

    // The fields run inline up to the name test, which is all most of them do.
    void Version(float& value, const char* format);
    void Int(const char* xml, const char*, std::int32_t& value) {
        if (Is(xml)) value = KQDataValues::ReadInt(Content());
    }
    void UInt(const char* xml, const char*, std::uint32_t& value) {
        if (Is(xml)) value = KQDataValues::ReadULong(Content());
    }
    void U16(const char* xml, const char*, std::uint16_t& value) {
        if (Is(xml)) value = static_cast<std::uint16_t>(KQDataValues::ReadInt(Content()));
    }
    void U8(const char* xml, const char*, std::uint8_t& value) {
        if (Is(xml)) value = static_cast<std::uint8_t>(KQDataValues::ReadInt(Content()));
    }
    void Float(const char* xml, const char*, float& value, const char* = "%f") {
        if (Is(xml)) ReadFinite(Content(), value, mWho, mFile, xml);
    }
    void Text(const char* xml, const char*, KQString& value) {
        if (Is(xml)) value = Content();
    }
    void Flag(const char* xml, const char*, bool& value, KQFlagStyle style) {
        if (Is(xml)) ReadFlag(value, style);
    }
    void Enum(const char* xml, const char*, std::int32_t& value, const KQEnumRange& range) {
        if (Is(xml)) ReadEnum(KQDataValues::ReadInt(Content()), value, range, mWho, mFile, xml);
    }
    // An enumeration the XML form spells by its name (range.names); else as Enum.
    void NamedEnum(const char* xml, const char* label, std::int32_t& value, const KQEnumRange& range);
    // A section element whose children are fields of their own: body(fields) lists them,
    // and each child is given to the list.
    template <typename Body>
    void Section(const char* xml, Body body) {
        if (!Is(xml)) return;
        for (const KQXMLTag* child = FirstChild(); child; child = NextOf(*child)) {
            KQFieldXMLReader inner(*child, mWho, mFile);
            body(inner);
        }
    }
    // A field of the class's own text form: read(text, value) takes the element's text
    // (and holds it to its range); write(value) gives the text written.
    template <typename Value, typename Read, typename Write>
    void Via(const char* xml, const char*, Value& value, Read read, Write) {
        if (Is(xml)) read(Content(), value);
    }
    // An element that holds its values as attributes, there or not: `present` is set when
    // it is read, and body(attributes) lists the attributes (KQAttributeFields.h, which
    // defines this).
    template <typename Body>
    void Attributes(const char* xml, bool& present, Body body);
    // One that is always written.
    template <typename Body>
    void Attributes(const char* xml, Body body) {
        bool present = false;
        Attributes(xml, present, body);
    }

    // The shared checks, for fields read outside a list (attributes, nested elements).
    // True when the text is a finite number (stored); else a log line and false.
    static bool ReadFinite(const char* text, float& value, const char* who, const KQString& file,
                           const char* field);
    static bool ReadFinite(const KQString& text, float& value, const char* who, const KQString& file,
                           const char* field) {
        return ReadFinite(text.CStr(), value, who, file, field);
    }
    // True when the value lies in the range (stored, or the fallback stored); else a log
    // line and false.
    static bool ReadEnum(std::int32_t read, std::int32_t& value, const KQEnumRange& range, const char* who,
                         const KQString& file, const char* field);

private:
    bool Is(const char* xml) {
        // Wanted by its text, or taken: the one test a field of a long list makes.
        if (mMode == kByText) [[likely]] {
            if (xml != mWanted) return false;
            return Take();
        }
        if (!xml) return false;
        if (mMode == kListing) [[unlikely]] {
            const std::int32_t place = mNextPlace++;
            if (!mSkip || !mSkip(xml)) mIndex->Add(xml, place);
            return false;
        }
        if (!KQIsName(mName, xml)) return false;
        return Take();
    }
    bool Take() {
        if (mRun) [[unlikely]]
            return TakeInRun();
        mMode = kByText;
        mWanted = kTaken;
        mMatched = true;
        return true;
    }
    // Take within a run: the element wanted is read, and the one after it wanted next.
    bool TakeInRun();
    static const KQString& EmptyFile();
    const KQString& Content() const;
    void ReadFlag(bool& value, KQFlagStyle style) const;
    const KQXMLTag* FirstChild() const;
    static const KQXMLTag* NextOf(const KQXMLTag& tag);

    const KQXMLTag* mTag;  // the element read (within a run, the one wanted or last taken)
    const char* mName;  // the element's name
    const char* mWho;
    const KQString& mFile;
    // The field wanted: the one of the element's name, the one the list names with the
    // text mWanted, or none once one took the element (mWanted is then kTaken, no list's
    // text) or while the names are listed.
    enum Mode : std::uint8_t { kByText, kByName, kListing };
    static const char kTaken[];
    Mode mMode = kByName;
    const char* mWanted = kTaken;
    KQNameIndex* mIndex = nullptr;  // while the names are listed
    bool (*mSkip)(const char* name) = nullptr;
    std::int32_t mNextPlace = 0;
    bool mMatched = false;
    // A run: the next element wanted (its name's text is mWanted) and the places in the
    // index of the element read and of that one.
    const Run* mRun = nullptr;
    const KQXMLTag* mPending = nullptr;
    std::int32_t mPlace = -1;
    std::int32_t mPendingPlace = -1;
};

// Appends the list's elements to a parent element, in list order.
class KQFieldXMLWriter : public KQFieldPlainForms<KQFieldXMLWriter> {
public:
    static constexpr KQFieldForm kForm = KQFieldForm::XMLWrite;
    explicit KQFieldXMLWriter(KQXMLTag& parent) : mParent(parent) {}

    void Version(const float& value, const char* format);
    void Int(const char* xml, const char* label, const std::int32_t& value);
    void UInt(const char* xml, const char* label, const std::uint32_t& value);
    void U16(const char* xml, const char* label, const std::uint16_t& value);
    void U8(const char* xml, const char* label, const std::uint8_t& value);
    void Float(const char* xml, const char* label, const float& value, const char* format = "%f");
    void Text(const char* xml, const char* label, const KQString& value);
    void Flag(const char* xml, const char* label, const bool& value, KQFlagStyle style);
    void Enum(const char* xml, const char* label, const std::int32_t& value, const KQEnumRange& range);
    // An enumeration the XML form spells by its name (range.names); else as Enum.
    void NamedEnum(const char* xml, const char* label, const std::int32_t& value, const KQEnumRange& range);
    // Written only when set: a text that is not empty, an id other than -1.
    void OptionalText(const char* xml, const char* label, const KQString& value);
    void OptionalId(const char* xml, const char* label, const std::int32_t& value);
    // A section element holding the fields body(fields) lists.
    template <typename Body>
    void Section(const char* xml, Body body) {
        if (KQXMLTag* section = AddSection(xml)) {
            KQFieldXMLWriter inner(*section);
            body(inner);
        }
    }
    template <typename Value, typename Read, typename Write>
    void Via(const char* xml, const char* label, const Value& value, Read, Write write) {
        Text(xml, label, KQString(write(value)));
    }
    // Written only when present (KQAttributeFields.h).
    template <typename Body>
    void Attributes(const char* xml, const bool& present, Body body);
    template <typename Body>
    void Attributes(const char* xml, Body body) {
        Attributes(xml, true, body);
    }

private:
    KQXMLTag* AddSection(const char* xml);

    KQXMLTag& mParent;
};

// Reads the list from a binary stream with bounded reads (KQDataStream.h); after the first
// failure the stream stays failed and the later fields keep their values.
class KQFieldBinaryReader : public KQFieldPlainForms<KQFieldBinaryReader> {
public:
    static constexpr KQFieldForm kForm = KQFieldForm::BinaryRead;
    KQFieldBinaryReader(std::istream& in, const char* who) : mIn(in), mWho(who) {}

    void Version(float&, const char*) {}
    void Int(const char* xml, const char* label, std::int32_t& value);
    void UInt(const char* xml, const char* label, std::uint32_t& value);
    void U16(const char* xml, const char* label, std::uint16_t& value);
    void U8(const char* xml, const char* label, std::uint8_t& value);
    void Float(const char* xml, const char* label, float& value, const char* format = "%f");
    void Text(const char* xml, const char* label, KQString& value);
    void Flag(const char* xml, const char* label, bool& value, KQFlagStyle style);
    void Enum(const char* xml, const char* label, std::int32_t& value, const KQEnumRange& range);
    // A text the XML form holds in an attribute: any text a string holds.
    void AttributeText(const char* xml, const char* label, KQString& value);

    // The name of the field that failed the stream, or null; read from xml or label.
    static const char* FieldName(const char* xml, const char* label) { return xml ? xml : label; }

private:
    std::istream& mIn;
    const char* mWho;
};

// Writes the list in its binary form.
class KQFieldBinaryWriter : public KQFieldPlainForms<KQFieldBinaryWriter> {
public:
    static constexpr KQFieldForm kForm = KQFieldForm::BinaryWrite;
    explicit KQFieldBinaryWriter(std::ostream& out) : mOut(out) {}

    void Version(const float&, const char*) {}
    void Int(const char* xml, const char* label, const std::int32_t& value);
    void UInt(const char* xml, const char* label, const std::uint32_t& value);
    void U16(const char* xml, const char* label, const std::uint16_t& value);
    void U8(const char* xml, const char* label, const std::uint8_t& value);
    void Float(const char* xml, const char* label, const float& value, const char* format = "%f");
    void Text(const char* xml, const char* label, const KQString& value);
    void Flag(const char* xml, const char* label, const bool& value, KQFlagStyle style);
    void Enum(const char* xml, const char* label, const std::int32_t& value, const KQEnumRange& range);

private:
    std::ostream& mOut;
};

// Adds up the bytes the binary writer produces.
class KQFieldSizer : public KQFieldPlainForms<KQFieldSizer> {
public:
    static constexpr KQFieldForm kForm = KQFieldForm::Size;

    std::uint32_t Bytes() const { return mBytes; }
    // Bytes a nested record adds (its own GetStreamSize).
    void Add(std::uint32_t bytes) { mBytes += bytes; }
    // The bytes of single values a hand-written binary form writes outside a list (counts,
    // list items), by the type the writer writes them as.
    void U8() { mBytes += 1; }
    void U16() { mBytes += 2; }
    void Int() { mBytes += 4; }
    void UInt() { mBytes += 4; }
    void Float() { mBytes += 4; }
    void Vector() { mBytes += 12; }
    void Flag() { mBytes += 1; }
    void Text(const KQString& value) { mBytes += 4u + value.Length(); }

    void Version(const float&, const char*) {}
    void Int(const char*, const char*, const std::int32_t&) { mBytes += 4; }
    void UInt(const char*, const char*, const std::uint32_t&) { mBytes += 4; }
    void U16(const char*, const char*, const std::uint16_t&) { mBytes += 2; }
    void U8(const char*, const char*, const std::uint8_t&) { mBytes += 1; }
    void Float(const char*, const char*, const float&, const char* = "%f") { mBytes += 4; }
    void Text(const char*, const char*, const KQString& value) { mBytes += 4u + value.Length(); }
    void Flag(const char*, const char*, const bool&, KQFlagStyle) { mBytes += 1; }
    void Enum(const char*, const char*, const std::int32_t&, const KQEnumRange&) { mBytes += 4; }

private:
    std::uint32_t mBytes = 0;
};

// The debug listing: one line per labelled field, the label and the value.
class KQFieldPrinter : public KQFieldPlainForms<KQFieldPrinter> {
public:
    static constexpr KQFieldForm kForm = KQFieldForm::Print;
    explicit KQFieldPrinter(std::ostream& out) : mOut(out) {}

    void Version(const float&, const char*) {}
    void Int(const char* xml, const char* label, const std::int32_t& value);
    void UInt(const char* xml, const char* label, const std::uint32_t& value);
    void U16(const char* xml, const char* label, const std::uint16_t& value);
    void U8(const char* xml, const char* label, const std::uint8_t& value);
    void Float(const char* xml, const char* label, const float& value, const char* format = "%f");
    void Text(const char* xml, const char* label, const KQString& value);
    void Flag(const char* xml, const char* label, const bool& value, KQFlagStyle style);
    void Enum(const char* xml, const char* label, const std::int32_t& value, const KQEnumRange& range);

private:
    std::ostream& mOut;
};

// The forms of a class that lists its fields with a static ListFields(self, fields).
template <typename Self>
void KQWriteFields(const Self& self, KQXMLTag& parent) {
    KQFieldXMLWriter writer(parent);
    Self::ListFields(self, writer);
}
template <typename Self>
void KQReadFields(Self& self, std::istream& in, const char* who) {
    KQFieldBinaryReader reader(in, who);
    Self::ListFields(self, reader);
}
template <typename Self>
void KQWriteFields(const Self& self, std::ostream& out) {
    KQFieldBinaryWriter writer(out);
    Self::ListFields(self, writer);
}
template <typename Self>
std::uint32_t KQFieldBytes(const Self& self) {
    KQFieldSizer sizer;
    Self::ListFields(self, sizer);
    return sizer.Bytes();
}
template <typename Self>
void KQPrintFields(const Self& self, std::ostream& out) {
    KQFieldPrinter printer(out);
    Self::ListFields(self, printer);
}
