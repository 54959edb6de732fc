/*
 * Loads, looks up and writes the interface's texts, which live in two stores: an array of owned
 * tables reached by numeric id, and a map of keyed texts. A binary resource appends to both stores
 * or changes neither, while a text file is merged line by line into the map alone. The two readers
 * treat a key already held differently, so the order of loading decides which text wins. Lookups
 * change neither store and answer a readable miss text or false. The writer puts out the same
 * sequence of fields that the binary reader expects.
 */
#include "ui/KQStrMgr.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/memory/KQXMemTracker.h"
#include "core/streams/KQStreamIO.h"
#include "ui/component/KQUIArrays.h"
#include "ui/strings/KQStringTokenizer.h"

namespace {

// The longest line of the key text file, its line end included, is 2047 bytes.
constexpr std::size_t kTextLineBuffer = 2048;
// A string resource larger than this is not one.
constexpr std::size_t kMaxResourceBytes = 64u << 20;

// A file by its path: through the mod file system when there is one (game paths), else the
// host path as it is (the tools). Null when it does not open.
struct OpenedFile {
    std::istream* stream = nullptr;
    std::unique_ptr<std::ifstream> host;
    // Non-null only while the stream came from the mod system, which must then take it back; a
    // host file is closed by its own pointer instead.
    KQModSystem* mods = nullptr;

    OpenedFile(const char* path, bool binary) {
        if (!path || !*path) return;
        mods = KQModSystem::Get();
        if (mods) {
            stream = binary ? mods->OpenForReadBinary(KQString(path)) : mods->OpenForReadText(KQString(path));
            if (stream) return;
            // The mod system could not open the path, so the host file is tried next and the
            // destructor must not hand that stream to the mod system.
            mods = nullptr;
        }
        host = std::make_unique<std::ifstream>(path, binary ? std::ios::binary : std::ios::in);
        if (host->is_open()) stream = host.get();
    }
    ~OpenedFile() {
        if (mods && stream) mods->CloseForRead(stream);
    }
};

// The rest of the stream; false when it fails or is larger than a resource can be.
bool ReadAll(std::istream& in, std::vector<std::uint8_t>& bytes) {
    char buffer[4096];
    while (in) {
        // The last block is usually short and sets the fail bit, which ends the loop; gcount still
        // gives the bytes that arrived, so they are kept. Only the bad bit counts as a failure
        // afterwards.
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kMaxResourceBytes) return false;
    }
    return !in.bad();
}

// One line without its line end; a line of 2047 characters or more is passed over to its end
// (nothing of it kept) and answered as too long. False at the end of the stream.
bool ReadLine(std::istream& in, std::string& line, bool& tooLong) {
    using Traits = std::istream::traits_type;
    std::streambuf* buffer = in.rdbuf();
    line.clear();
    tooLong = false;
    if (!buffer || !in.good()) return false;
    bool any = false;
    // Characters come straight from the stream buffer, which leaves the stream's state alone. That
    // is why the end-of-file bit is set by hand below: the next call sees it and answers false.
    for (Traits::int_type c = buffer->sbumpc(); !Traits::eq_int_type(c, Traits::eof()); c = buffer->sbumpc()) {
        any = true;
        if (Traits::to_char_type(c) == '\n') return true;
        if (tooLong) continue;
        line += Traits::to_char_type(c);
        // A line of 2046 characters is kept; the 2047th makes it too long. The loop then runs on
        // to the line end, so the next call starts on a fresh line.
        if (line.size() + 1 >= kTextLineBuffer) {
            tooLong = true;
            line.clear();
        }
    }
    in.setstate(std::ios::eofbit);
    // A last line without a line end still counts as a line, while a file that ends in one yields
    // no extra empty line.
    return any;
}

void CannotOpen(const char* path, const char* what) {
    KQChannelLine(0, "ERROR: cannot open ", path ? path : "", " for ", what, ".");
}

std::string Narrow(const KQUnicodeString& text) {
    KQString narrow;
    narrow.Set(text.CStr());
    return narrow.CStr();
}

}  // namespace

KQStrMgr* KQStrMgr::Create() {
    KQStrMgr* manager = KQServiceSlot<KQStrMgr>::Fill<KQStrMgr>([] { return new KQStrMgr(); });
    // A string table service that is already installed keeps its place.
    if (!IKQStringTable::Get()) IKQStringTable::Set(manager);
    return manager;
}

void KQStrMgr::Destroy() { delete KQServiceSlot<KQStrMgr>::Set(nullptr); }

KQStrMgr::~KQStrMgr() {
    // Both slots give up the manager before its tables are deleted, so no lookup through them can
    // reach a freed table.
    IKQStringTable::Vacate(this);
    KQServiceSlot<KQStrMgr>::Vacate(this);
    for (KQStringTable* table : mTables) delete table;
    mTables.SetCapacity(0);
}

KQUnicodeString KQStrMgr::GetString(std::uint32_t id) const {
    // For example, id 3145733 is 0x300005: table 3, entry 5. When table 3 is not loaded, its
    // number stands in the miss text where the table's name would be.
    if (const KQStringTable* table = GetTable(TableOf(id))) return table->GetString(id);
    return KQStringTable::MissText(KQUnicodeString::FromInt(static_cast<std::int32_t>(TableOf(id))), EntryOf(id));
}

KQUnicodeString KQStrMgr::GetString(std::uint32_t id, const char16_t* a0, const char16_t* a1, const char16_t* a2,
                                    const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6,
                                    const char16_t* a7, const char16_t* a8, const char16_t* a9) const {
    const char16_t* const arguments[10] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9};
    return KQFormatString(GetString(id), arguments);
}

KQUnicodeString KQStrMgr::GetString(const char* key) const {
    // The scratch member is written although the method is const, so two threads must not look up
    // keys on the manager at the same time. A null key is looked up as the empty one.
    mKeyScratch.Set(key ? key : "");
    const auto found = mKeys.Find(mKeyScratch);
    if (found != mKeys.End()) return found.GetValue();
    KQUnicodeString miss(u"!find key [");
    miss += mKeyScratch;
    miss += u"]";
    return miss;
}

bool KQStrMgr::HasString(std::uint32_t id) const {
    const KQStringTable* table = GetTable(TableOf(id));
    return table && table->HasEntry(id);
}

bool KQStrMgr::HasKey(const char* key) const {
    KQUnicodeString wide;
    wide.Set(key ? key : "");
    return mKeys.Find(wide) != mKeys.End();
}

bool KQStrMgr::GetText(std::int32_t stringId, KQUnicodeString& text) const {
    // The id is made unsigned before it is split, so the shift brings in zeros: -1 becomes table
    // 4095, entry 1048575, and not a negative table.
    const std::uint32_t id = static_cast<std::uint32_t>(stringId);
    const KQStringTable* table = GetTable(TableOf(id));
    const KQStringEntry* entry = table ? table->FindEntry(EntryOf(id)) : nullptr;
    if (!entry) return false;
    text = entry->mText;
    return true;
}

std::int32_t KQStrMgr::AddTable(KQStringTable* table) {
    const std::int32_t index = table ? KQAppend(mTables, table) : -1;
    // The manager owns the table from the call on, even when it is refused, so a caller must not
    // delete it after a -1.
    if (index < 0) delete table;
    return index;
}

void KQStrMgr::AddKey(const KQUnicodeString& key, const KQUnicodeString& text) {
    // The first text wins here, unlike in ReadText: a binary resource loaded after a text file
    // does not override the text file's keys.
    if (mKeys.Find(key) == mKeys.End()) mKeys.Insert(key, text);
}

bool KQStrMgr::ReadBinary(const char* path) {
    MemoryTagScope tag(kUIMemory);
    OpenedFile file(path, true);
    if (!file.stream) {
        CannotOpen(path, "read");
        return false;
    }
    return ReadBinary(*file.stream, path);
}

bool KQStrMgr::ReadBinary(std::istream& in, const char* name) {
    MemoryTagScope tag(kUIMemory);
    std::vector<std::uint8_t> bytes;
    const bool whole = ReadAll(in, bytes);
    KQStringFileReader reader(bytes.data(), bytes.size());
    KQString fileTag;
    std::uint32_t version = 0;
    std::uint16_t tableCount = 0;
    // Marks where this file's tables begin, for the rollback and for their ids: with 3 tables
    // loaded, the file's first table becomes number 3.
    const std::uint16_t before = mTables.Size();
    // The reads stop at the first failure. Table numbers must fit 16 bits, so 65000 loaded tables
    // and 600 more are refused before any room is made, and the narrowing cast below cannot cut
    // the sum.
    bool ok = whole && reader.ReadNarrow(fileTag) && reader.ReadU32(version) && reader.ReadU16(tableCount) &&
              std::uint32_t{before} + tableCount <= 0xFFFFu && reader.CanHold(tableCount, 7);
    if (ok) mTables.SetCapacity(static_cast<std::uint16_t>(before + tableCount));
    for (std::uint16_t i = 0; ok && i < tableCount; ++i) {
        auto* table = new KQStringTable();
        ok = table->Read(reader);
        if (ok) {
            // AddTable deletes a table it refuses, so only a table that failed to read is deleted
            // here.
            ok = AddTable(table) >= 0;
        } else {
            delete table;
        }
    }
    // The keys are held back until the whole file has been read.
    std::uint16_t keyCount = 0;
    // Tables can be undone by cutting the array back to its old size, but the map does not record
    // which keys a file added.
    std::vector<std::pair<KQUnicodeString, KQUnicodeString>> keys;
    ok = ok && reader.ReadU16(keyCount) && reader.CanHold(keyCount, 8);
    if (ok) keys.resize(keyCount);
    for (std::uint16_t i = 0; ok && i < keyCount; ++i) ok = reader.ReadWide(keys[i].first) && reader.ReadWide(keys[i].second);
    if (!ok) {
        // Only tables from this file are deleted; those loaded earlier keep their numbers and stay
        // valid.
        for (std::uint16_t k = before; k < mTables.Size(); ++k) delete mTables[k];
        mTables.SetSize(before);
        KQChannelWarning(0, "ERROR: the string resource ", name ? name : "", " is damaged (at byte ",
                         static_cast<std::uint64_t>(reader.GetOffset()), " of ", static_cast<std::uint64_t>(bytes.size()),
                         "); none of it is loaded");
        return false;
    }
    // Set on success alone, so the tag and version describe the last resource loaded whole.
    mFileTag = fileTag;
    mFileVersion = version;
    for (const auto& [key, text] : keys) AddKey(key, text);
    return true;
}

bool KQStrMgr::ReadText(const char* path) {
    MemoryTagScope tag(kUIMemory);
    OpenedFile file(path, false);
    if (!file.stream) {
        CannotOpen(path, "read");
        return false;
    }
    return ReadText(*file.stream, path);
}

bool KQStrMgr::ReadText(std::istream& in, const char* name) {
    MemoryTagScope tag(kUIMemory);
    const char* shown = name ? name : "";
    std::string line;
    KQUnicodeString wide, key, text;
    KQStringTokenizer tokens;
    bool tooLong = false;
    while (ReadLine(in, line, tooLong)) {
        // Each line is limited by the reader's 2048-byte buffer; a longer one is skipped
        // whole and the reading goes on after it.
        if (tooLong) {
            KQChannelLine(0, "[ERROR] parsing ", shown, ": line too long");
            continue;
        }
        wide.Set(line.c_str());
        tokens.SetText(wide);
        if (!tokens.HasMoreTokens()) continue;
        tokens.NextToken(key);
        // A comment is recognised by its first token, so slashes further along a line do not start
        // one.
        if (key.StartsWith(u"//")) continue;
        if (!tokens.HasMoreTokens()) {
            KQChannelLine(0, "[ERROR] parsing ", shown, ": ", line.c_str());
            continue;
        }
        tokens.NextToken(text);
        const auto found = mKeys.Find(key);
        if (found != mKeys.End()) {
            // The later text wins, both over an earlier line and over a key from a binary
            // resource.
            found.GetValue() = text;
        } else {
            mKeys.Insert(key, text);
        }
    }
    // Skipped lines do not make the result false, nor does the end of the file; only a stream that
    // went bad does.
    return !in.bad();
}

bool KQStrMgr::WriteBinary(const char* path) {
    bool ok = true;
    // A header that cannot be written does not stop the resource from being written, but the final
    // answer is then false.
    if (!mHeaderName.IsEmpty()) ok = WriteHeader((Narrow(mHeaderPrefix) + Narrow(mHeaderName) + ".h").c_str());
    std::ofstream out(path ? path : "", std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        CannotOpen(path, "write");
        return false;
    }
    const KQString tag(kVersionString);
    KQWriteNarrowString(out, tag);
    const std::uint32_t version = kVersionNumber;
    KQWriteUInt32(out, &version);
    const std::uint16_t tableCount = mTables.Size();
    KQWriteUInt16(out, &tableCount);
    for (const KQStringTable* table : mTables) table->Write(out);
    // The count field has 16 bits, so it stops at 65535, and the loop below stops at the same
    // number to keep count and pairs in step.
    const std::uint16_t keyCount = static_cast<std::uint16_t>(mKeys.GetCount() > 0xFFFF ? 0xFFFF : mKeys.GetCount());
    KQWriteUInt16(out, &keyCount);
    std::uint16_t written = 0;
    for (auto it = mKeys.Begin(); it != mKeys.End() && written < keyCount; ++it, ++written) {
        KQWriteWideString(out, it.GetKey());
        KQWriteWideString(out, it.GetValue());
    }
    // Closing flushes the last buffered bytes, so the check that follows also catches a write that
    // fails only then.
    out.close();
    return ok && !out.fail();
}

bool KQStrMgr::WriteHeader(const char* headerPath) {
    if (!headerPath || !*headerPath) return false;
    const std::filesystem::path header(headerPath);
    const std::filesystem::path temporary = header.parent_path() / "tmp.kqf";
    const std::string name = Narrow(mHeaderName);
    std::ostringstream lines;
    lines << "// this file is generated...edit at your own risk\n\nnamespace " << name << "\n{\n\tenum enum_" << name
          << "\n\t{\n";
    // Each enumerator's value is the table's index, the number that goes into the upper bits of a
    // string id. The comma leads every line but the first, so none trails after the last.
    for (std::uint16_t i = 0; i < mTables.Size(); ++i)
        lines << "\t\t" << (i ? "," : "") << Narrow(mTables[i]->GetName()) << "\t\t\t= " << i << "\n";
    lines << "\t};\n};\n";
    {
        // The inner block closes the temporary file, which puts its contents on disk before it is
        // opened again for reading.
        std::ofstream out(temporary, std::ios::trunc);
        if (!out.is_open()) {
            CannotOpen(temporary.string().c_str(), "write");
            return false;
        }
        out << lines.str();
    }
    std::ifstream existing(header), made(temporary);
    bool differs = !existing.is_open() || !made.is_open();
    if (!differs) {
        const std::string before((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
        differs = before != lines.str();
    }
    // Both files are closed before the copy and the removal, since some platforms refuse to
    // replace or delete an open file.
    existing.close();
    made.close();
    std::error_code error;
    bool ok = true;
    // With an error code passed in, a failed copy answers false and does not throw, so the
    // temporary file is still removed.
    if (differs) ok = std::filesystem::copy_file(temporary, header, std::filesystem::copy_options::overwrite_existing, error);
    std::filesystem::remove(temporary, error);
    if (!ok) CannotOpen(headerPath, "write");
    return ok;
}
