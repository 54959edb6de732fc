/*
 * Carries a data file's common fields through the binary form and runs the XML load and save
 * around the hooks a subclass supplies. Both XML readers parse the whole text and check the root
 * before ReadTags sees it, so a rejected document changes no fields; LoadXML has reset them by
 * then, while ParseXML keeps what was there. Saving builds the tag tree in memory first and then
 * writes it out. Read, Write and GetStreamSize have to handle the same fields in the same order.
 */
#include "data/KQDataFile.h"

#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"

std::uint16_t KQDataFile::GetClassID() const {
    KQASSERT(false);
    return 0;
}

void KQDataFile::Read(std::istream& in) {
    KQFieldBinaryReader fields(in, "KQDataFile::Read");
    fields.Float(nullptr, "VersionNumber", mVersion);
    fields.Text(nullptr, "FileName", mFileName);
}

void KQDataFile::Write(std::ostream& out) const {
    KQFieldBinaryWriter fields(out);
    fields.Float(nullptr, nullptr, mVersion);
    fields.Text(nullptr, nullptr, mFileName);
}

// For the file name "a.xml" this is 4 for the version, 4 for the length and 5 characters: 13
// bytes.
std::uint32_t KQDataFile::GetStreamSize() const {
    KQFieldSizer fields;
    fields.Float(nullptr, nullptr, mVersion);
    fields.Text(nullptr, nullptr, mFileName);
    return fields.Bytes();
}

bool KQDataFile::LoadXML(const KQString& path) {
    SetDefaults();
    KQModSystem* mods = KQModSystem::Get();
    // A missing mod system and an empty path both end as a null stream, so the code past the next
    // check can use mods without testing it again.
    std::istream* in = mods && path.LengthGreaterThanZero() ? mods->OpenForReadText(path) : nullptr;
    if (!in) {
        LogLine("Could not open file ", path.CStr());
        return false;
    }
    KQXMLFile document;
    const bool parsed = document.Parse(*in, path.CStr());
    // Closed before the result is examined, so the stream is released whether or not the parse
    // succeeded.
    mods->CloseForRead(in);
    if (!parsed) {
        // A damaged file is named on the terminal as well, with what is wrong with it.
        LogLineAs(GetDataClassName(), document.GetErrorText(), " in ", path.CStr(), true);
        return false;
    }
    const KQXMLTag* root = document.GetRootTag(GetRootName());
    if (!root) {
        LogLine("Invalid XML root node");
        return false;
    }
    // Set before ReadTags so that GetReadName reports the opened path in log lines, and cleared
    // afterwards so that a later ParseXML falls back to the registered name.
    mReadName = path;
    const KQReadingFile reading(GetDataClassName(), mReadName);
    ReadTags(*root);
    mReadName.Clear();
    return true;
}

bool KQDataFile::ParseXML(std::istream& in) {
    KQXMLFile document;
    if (!document.Parse(in, mFileName.CStr())) {
        LogLine(document.GetErrorText());
        return false;
    }
    const KQXMLTag* root = document.GetRootTag(GetRootName());
    if (!root) {
        LogLine("Invalid XML root node");
        return false;
    }
    const KQReadingFile reading(GetDataClassName(), mFileName);
    ReadTags(*root);
    return true;
}

void KQDataFile::WriteXML(std::ostream& out) const {
    KQXMLFile document(GetRootName());
    WriteTags(*document.GetRoot());
    document.Write(out);
}

bool KQDataFile::SaveXML(const KQString& path) const {
    KQModSystem* mods = KQModSystem::Get();
    std::ostream* out = mods && path.LengthGreaterThanZero() ? mods->OpenForWriteText(path) : nullptr;
    if (!out) {
        LogLineAs(GetSaveLogName(), "Could not open ", path.CStr(), " for saving");
        return false;
    }
    WriteXML(*out);
    // Buffered bytes may fail only when they are pushed out, so the flush comes before the test,
    // and the test before CloseForWrite takes the stream away.
    out->flush();
    const bool written = !out->fail();
    mods->CloseForWrite(out);
    if (!written) LogLine("Could not write ", path.CStr());
    return written;
}

void KQDataFile::WriteVersion(KQXMLTag& root) const { KQDataValues::AddFloat(root, "VersionNumber", mVersion, "%f"); }

void KQDataFile::ReadVersion(const KQXMLTag& tag) {
    KQFieldXMLReader::ReadFinite(tag.GetContent(), mVersion, GetDataClassName(), GetReadName(), "VersionNumber");
}

float KQDataFile::ReadVersionText(const KQXMLTag& tag) { return KQDataValues::ReadFloat(tag.GetContent()); }

void KQDataFile::LogLine(const char* text, const char* more, const char* last) const {
    LogLineAs(GetDataClassName(), text, more, last);
}

void KQDataFile::LogLineAs(const char* className, const char* text, const char* more, const char* last, bool warning) {
    if (!KQDebugger::Get(0)) return;
    std::string line = className ? className : "";
    line += ": ";
    line += text ? text : "";
    line += more ? more : "";
    line += last ? last : "";
    // The newline is added only for the direct write below; the warning call gets the line without
    // it.
    if (warning) {
        KQChannelWarning(0, line);
        return;
    }
    line += '\n';
    KQWriteChannel0(line.c_str());
}
