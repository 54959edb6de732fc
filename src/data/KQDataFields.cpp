/*
 * Carries listed fields between an object and XML, a binary stream or a printed report, through
 * visitors whose methods share names and parameters so that one list can drive them all. XML
 * fields are found by element name, while binary fields have no names and depend on the list's
 * order alone. A bad value in XML is logged and the field kept or given its fallback; in the
 * binary reader a bad value without a fallback goes to KQFailStream. Code that reads without a
 * visitor takes the reader's name and file for its log lines from the innermost KQReadingFile.
 */
#include "data/KQDataFields.h"

#include <cmath>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"

namespace {

// "<who>: <file>: <field> <reason>" on channel 0.
void LogRefusal(const char* who, const KQString& file, const char* field, const char* reason, const KQString& text) {
    // Leaves before any string is built when channel 0 has no debugger.
    if (!KQDebugger::Get(0)) return;
    std::string line = who ? who : "";
    line += ": ";
    if (file.LengthGreaterThanZero()) {
        line += file.CStr();
        line += ": ";
    }
    // No separator goes between field and reason, so each reason starts with its own space: field
    // Speed and text abc give "Speed is not a number, refused: abc".
    line += field ? field : "";
    line += reason;
    line += text.CStr();
    line += '\n';
    KQWriteChannel0(line.c_str());
}

// Valid values run from 0 to count - 1: with a count of 5, 4 passes while 5 and -1 do not.
bool InRange(std::int32_t value, const KQEnumRange& range) { return value >= 0 && value < range.count; }

}  // namespace

// ------------------------------------------------------------------------- reading file

namespace {
// Head of a chain of the reads in progress, linked through mOuter; null when no file is being
// read.
const KQReadingFile* gInnermostRead = nullptr;
}  // namespace

// mOuter takes the old head before the body replaces it, so a file read from within another names
// itself in log lines until it is done.
KQReadingFile::KQReadingFile(const char* who, const KQString& file) : mWho(who), mFile(file), mOuter(gInnermostRead) {
    gInnermostRead = this;
}

// Puts back the head found at construction without checking that this object is the current one,
// so nested objects must be destroyed in the reverse order of their making. Scoped locals do this
// by themselves.
KQReadingFile::~KQReadingFile() { gInnermostRead = mOuter; }

const char* KQReadingFile::Who() { return gInnermostRead ? gInnermostRead->mWho : "data file"; }

const KQString& KQReadingFile::File() {
    // The function returns a reference, so the string used when no read is in progress has to
    // outlive the call.
    static const KQString kNone;
    return gInnermostRead ? gInnermostRead->mFile : kNone;
}

bool KQReadingFile::ReadFinite(const char* text, float& value, const char* field) {
    return KQFieldXMLReader::ReadFinite(text, value, Who(), File(), field);
}

// Tests the start of the text before converting, so that a text with no number is told apart from
// a real 0. On refusal the value is kept.
bool KQReadingFile::ReadInt(const char* text, std::int32_t& value, const char* field) {
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    // One sign at most is skipped: " -7" goes on to the digit test with '7', while "-" and "--7"
    // are refused.
    if (*p == '-' || *p == '+') ++p;
    // Only the first digit is tested, so "12abc" passes and its conversion is left to
    // KQDataValues::ReadInt.
    if (*p < '0' || *p > '9') {
        LogRefusal(Who(), File(), field, " is not a number, refused: ", KQString(text ? text : ""));
        return false;
    }
    value = KQDataValues::ReadInt(text);
    return true;
}

bool KQReadingFile::ReadFiniteVector(const char* text, KQVector3& value, const char* field) {
    // Read into a local and tested whole: one infinite component refuses all three, and the
    // caller's vector is never partly replaced.
    const KQVector3 read = KQDataValues::ReadVector3(text, File().CStr());
    if (!std::isfinite(read.x) || !std::isfinite(read.y) || !std::isfinite(read.z)) {
        LogRefusal(Who(), File(), field, " is not a finite vector, refused: ", KQString(text));
        return false;
    }
    value = read;
    return true;
}

// ------------------------------------------------------------------------- XML reader

KQFieldXMLReader::KQFieldXMLReader(const KQXMLTag& tag, const char* who, const KQString& file)
    : mTag(&tag), mName(tag.GetName().CStr()), mWho(who), mFile(file) {}

const char KQFieldXMLReader::kTaken[] = "";

const KQString& KQFieldXMLReader::EmptyFile() {
    static const KQString empty;
    return empty;
}

// Speaks of the element taken last: in a run mTag moves on, so ask before a later field takes the
// next one. A null xml, a field without an XML form, gives false.
bool KQFieldXMLReader::Took(const char* xml) const { return mMatched && xml && mTag->GetName() == xml; }

// Lets one pass over the field list read several sibling elements, as long as they stand in list
// order. The first call takes the reader's own element; each later call finishes that one and
// moves to the sibling stored in mPending. With siblings at places 2, 5 and 3, the elements at 2
// and 5 share a pass, and the one at 3 ends the run.
bool KQFieldXMLReader::TakeInRun() {
    // The done callback must come before mTag changes, as it is given the element just finished.
    // The last element of a run gets no such call here, because no further take follows it.
    if (mMatched) {
        // The element taken before has been read: it is done, and the one wanted now is read.
        if (mRun->done) mRun->done(*mTag);
        mTag = mPending;
        mName = mTag->GetName().CStr();
        mPlace = mPendingPlace;
    }
    mMode = kByText;
    // Assume that nothing follows; the look at the next sibling below replaces this when the run
    // can go on.
    mWanted = kTaken;
    mMatched = true;
    // The next sibling joins the run when the list gives its field later than this one's.
    if (const KQXMLTag* next = mTag->GetNext()) {
        std::int32_t place = -1;
        const char* const listed = mRun->index->Find(next->GetName(), place);
        // The place must be strictly later, since the list has already passed the earlier fields.
        // A repeated element has an equal place and so ends the run too, as does a name the index
        // does not hold.
        if (listed && place > mPlace) {
            // The index's own pointer is kept, not the sibling's name text.
            mWanted = listed;
            mPending = next;
            mPendingPlace = place;
        }
    }
    return true;
}

const KQString& KQFieldXMLReader::Content() const { return mTag->GetContent(); }
const KQXMLTag* KQFieldXMLReader::FirstChild() const { return mTag->GetFirstChild(); }
const KQXMLTag* KQFieldXMLReader::NextOf(const KQXMLTag& tag) { return tag.GetNext(); }

bool KQFieldXMLReader::ReadFinite(const char* text, float& value, const char* who, const KQString& file,
                                  const char* field) {
    // Converted into a local so that a refused infinity or NaN leaves the caller's value alone.
    const float read = KQDataValues::ReadFloat(text);
    if (!std::isfinite(read)) {
        LogRefusal(who, file, field, " is not a finite number, refused: ", KQString(text));
        return false;
    }
    value = read;
    return true;
}

// True means that value was set, even if only to the fallback. With a count of 4, reading 7 stores
// a fallback of 0 and returns true; with a fallback of -1 it returns false and keeps the value.
bool KQFieldXMLReader::ReadEnum(std::int32_t read, std::int32_t& value, const KQEnumRange& range, const char* who,
                                const KQString& file, const char* field) {
    if (InRange(read, range)) {
        value = read;
        return true;
    }
    const KQString text(std::to_string(read).c_str());
    if (range.fallback >= 0) {
        LogRefusal(who, file, field, " out of range, taken as unknown: ", text);
        value = range.fallback;
        return true;
    }
    LogRefusal(who, file, field, " out of range, refused: ", text);
    return false;
}

void KQFieldXMLReader::Version(float& value, const char*) {
    if (Is("VersionNumber")) ReadFinite(mTag->GetContent(), value, mWho, mFile, "VersionNumber");
}

void KQFieldXMLReader::ReadFlag(bool& value, KQFlagStyle style) const {
    const KQString& text = mTag->GetContent();
    // Number takes any number but 0 as set. TrueFalse clears the flag for every text that does not
    // equal TRUE, so it never keeps the old value.
    switch (style) {
        case KQFlagStyle::Number: value = KQDataValues::ReadInt(text) != 0; break;
        case KQFlagStyle::OneWhenSet: value = KQDataValues::ReadFlag(text); break;
        case KQFlagStyle::TrueFalse: value = text == "TRUE"; break;
    }
}

void KQFieldXMLReader::NamedEnum(const char* xml, const char*, std::int32_t& value, const KQEnumRange& range) {
    if (!Is(xml)) return;
    // The first value of that name (case counts); a name the range does not hold keeps the value.
    const KQString& text = mTag->GetContent();
    // Calls range.names without a test, so a range used here must have a names function, unlike
    // one used with Enum.
    for (std::int32_t i = 0; i < range.count; ++i) {
        if (text == range.names(i)) {
            value = i;
            return;
        }
    }
}

// ------------------------------------------------------------------------- XML writer

KQXMLTag* KQFieldXMLWriter::AddSection(const char* xml) { return KQDataValues::AddElement(mParent, xml, nullptr); }

void KQFieldXMLWriter::Version(const float& value, const char* format) {
    KQDataValues::AddFloat(mParent, "VersionNumber", value, format);
}

// A null xml marks a field that has no place in the XML form; the writer skips it, and the same
// test stands in the methods below.
void KQFieldXMLWriter::Int(const char* xml, const char*, const std::int32_t& value) {
    if (xml) KQDataValues::AddInt(mParent, xml, value);
}

void KQFieldXMLWriter::UInt(const char* xml, const char*, const std::uint32_t& value) {
    if (xml) KQDataValues::AddULong(mParent, xml, value);
}

void KQFieldXMLWriter::U16(const char* xml, const char*, const std::uint16_t& value) {
    if (xml) KQDataValues::AddULong(mParent, xml, value);
}

void KQFieldXMLWriter::U8(const char* xml, const char*, const std::uint8_t& value) {
    if (xml) KQDataValues::AddULong(mParent, xml, value);
}

void KQFieldXMLWriter::Float(const char* xml, const char*, const float& value, const char* format) {
    if (xml) KQDataValues::AddFloat(mParent, xml, value, format);
}

void KQFieldXMLWriter::Text(const char* xml, const char*, const KQString& value) {
    if (xml) KQDataValues::AddElement(mParent, xml, value.CStr());
}

void KQFieldXMLWriter::Flag(const char* xml, const char*, const bool& value, KQFlagStyle style) {
    if (!xml) return;
    // OneWhenSet goes through AddFlagIfSet, while the other two styles write an element for either
    // value.
    switch (style) {
        case KQFlagStyle::Number: KQDataValues::AddElement(mParent, xml, value ? "1" : "0"); break;
        case KQFlagStyle::OneWhenSet: KQDataValues::AddFlagIfSet(mParent, xml, value); break;
        case KQFlagStyle::TrueFalse: KQDataValues::AddElement(mParent, xml, value ? "TRUE" : "FALSE"); break;
    }
}

// Written without a range check: an out-of-range value is only caught when the element is read
// back.
void KQFieldXMLWriter::Enum(const char* xml, const char*, const std::int32_t& value, const KQEnumRange&) {
    if (xml) KQDataValues::AddInt(mParent, xml, value);
}

// Writes the name, not the number, so renaming an entry changes the file format. The value must be
// one that range.names accepts.
void KQFieldXMLWriter::NamedEnum(const char* xml, const char*, const std::int32_t& value, const KQEnumRange& range) {
    if (xml) KQDataValues::AddElement(mParent, xml, range.names(value));
}

void KQFieldXMLWriter::OptionalText(const char* xml, const char* label, const KQString& value) {
    if (value.LengthGreaterThanZero()) Text(xml, label, value);
}

// -1 stands for no id and is left out; 0 is an id like any other and is written.
void KQFieldXMLWriter::OptionalId(const char* xml, const char* label, const std::int32_t& value) {
    if (value != -1) Int(xml, label, value);
}

// ------------------------------------------------------------------------- binary reader

void KQFieldBinaryReader::Int(const char*, const char*, std::int32_t& value) {
    // The byte count is checked first, so a stream that ends early leaves the value as it was. The
    // names are unused: adding, removing or moving a field in a list changes what all later bytes
    // mean.
    if (KQHasBytes(mIn, 4, mWho)) KQReadInt32(mIn, &value);
}

void KQFieldBinaryReader::UInt(const char*, const char*, std::uint32_t& value) {
    if (KQHasBytes(mIn, 4, mWho)) KQReadUInt32(mIn, &value);
}

void KQFieldBinaryReader::U16(const char*, const char*, std::uint16_t& value) {
    if (KQHasBytes(mIn, 2, mWho)) KQReadUInt16(mIn, &value);
}

void KQFieldBinaryReader::U8(const char*, const char*, std::uint8_t& value) {
    if (KQHasBytes(mIn, 1, mWho)) KQReadByte(mIn, &value);
}

void KQFieldBinaryReader::Float(const char* xml, const char* label, float& value, const char*) {
    if (!KQHasBytes(mIn, 4, mWho)) return;
    float read = 0.0f;
    KQReadFloat(mIn, &read);
    // A failed read would leave the 0.0 set above, which is finite and would pass the next test,
    // so the stream is tested first.
    if (!mIn) return;
    if (!std::isfinite(read)) {
        // Stricter than the XML reader, which logs a bad number and goes on.
        KQFailStream(mIn, mWho, "not a finite number: ", FieldName(xml, label));
        return;
    }
    value = read;
}

void KQFieldBinaryReader::Text(const char*, const char*, KQString& value) {
    // A string has no fixed size to ask for beforehand, so only the state of the stream is tested
    // here.
    if (mIn) KQReadDataText(mIn, value, mWho);
}

void KQFieldBinaryReader::AttributeText(const char*, const char*, KQString& value) {
    if (mIn) KQReadString(mIn, value, mWho);
}

void KQFieldBinaryReader::Flag(const char*, const char*, bool& value, KQFlagStyle) {
    if (!KQHasBytes(mIn, 1, mWho)) return;
    std::uint8_t byte = 0;
    KQReadByte(mIn, &byte);
    // Any byte other than 0 counts as set, though the writer only produces 1 and 0.
    if (mIn) value = byte != 0;
}

void KQFieldBinaryReader::Enum(const char* xml, const char* label, std::int32_t& value, const KQEnumRange& range) {
    if (!KQHasBytes(mIn, 4, mWho)) return;
    std::int32_t read = 0;
    KQReadInt32(mIn, &read);
    if (!mIn) return;
    if (InRange(read, range)) {
        // Three outcomes: a value in range is stored, one outside it becomes the fallback with a
        // log line while reading goes on, and without a fallback the stream is failed and the
        // value kept.
        value = read;
    } else if (range.fallback >= 0) {
        KQChannelLine(0, mWho, ": ", FieldName(xml, label), " out of range: ", read);
        value = range.fallback;
    } else {
        const std::string detail = std::string(FieldName(xml, label)) + " " + std::to_string(read);
        KQFailStream(mIn, mWho, "value out of range: ", detail.c_str());
    }
}

// ------------------------------------------------------------------------- binary writer

void KQFieldBinaryWriter::Int(const char*, const char*, const std::int32_t& value) { KQWriteInt32(mOut, &value); }

void KQFieldBinaryWriter::UInt(const char*, const char*, const std::uint32_t& value) { KQWriteUInt32(mOut, &value); }

void KQFieldBinaryWriter::U16(const char*, const char*, const std::uint16_t& value) {
    KQWriteUInt16(mOut, &value);
}

void KQFieldBinaryWriter::U8(const char*, const char*, const std::uint8_t& value) { KQWriteByte(mOut, &value); }

void KQFieldBinaryWriter::Float(const char*, const char*, const float& value, const char*) {
    KQWriteFloat(mOut, &value);
}

void KQFieldBinaryWriter::Text(const char*, const char*, const KQString& value) { KQString::WriteBinary(mOut, value); }

void KQFieldBinaryWriter::Flag(const char*, const char*, const bool& value, KQFlagStyle) {
    // The style only concerns text; in binary a flag is one byte of 1 or 0 whichever style the
    // list names.
    const std::uint8_t byte = value ? 1 : 0;
    KQWriteByte(mOut, &byte);
}

void KQFieldBinaryWriter::Enum(const char*, const char*, const std::int32_t& value, const KQEnumRange&) {
    KQWriteInt32(mOut, &value);
}

// ------------------------------------------------------------------------- printer

void KQFieldPrinter::Int(const char*, const char* label, const std::int32_t& value) {
    // A null label keeps a field out of the report. Nothing is put between label and value, so the
    // label brings its own colon or space.
    if (label) mOut << label << value << '\n';
}

void KQFieldPrinter::UInt(const char*, const char* label, const std::uint32_t& value) {
    if (label) mOut << label << value << '\n';
}

void KQFieldPrinter::U16(const char*, const char* label, const std::uint16_t& value) {
    if (label) mOut << label << value << '\n';
}

void KQFieldPrinter::U8(const char*, const char* label, const std::uint8_t& value) {
    // Widened because a stream prints an unsigned char as a character: 65 would come out as A.
    if (label) mOut << label << static_cast<unsigned>(value) << '\n';
}

void KQFieldPrinter::Float(const char*, const char* label, const float& value, const char*) {
    if (label) mOut << label << value << '\n';
}

void KQFieldPrinter::Text(const char*, const char* label, const KQString& value) {
    if (label) mOut << label << value.CStr() << '\n';
}

void KQFieldPrinter::Flag(const char*, const char* label, const bool& value, KQFlagStyle) {
    if (label) mOut << label << (value ? 1 : 0) << '\n';
}

void KQFieldPrinter::Enum(const char*, const char* label, const std::int32_t& value, const KQEnumRange& range) {
    if (!label) return;
    mOut << label;
    // Without a names function the number is printed. With one, the value is passed on unchecked.
    if (range.names) {
        mOut << range.names(value);
    } else {
        mOut << value;
    }
    mOut << '\n';
}
