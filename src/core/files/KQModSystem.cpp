/*
 * Keeps an ordered table of mods and answers file lookups by asking them in turn, with the data
 * server as a fallback once no mod has the file. Stream opening goes through the same lookup when
 * a name has no drive. Slot 0 is kept apart from content packages, which fill the slots from 1 on;
 * the activation calls empty those slots, load packages from the title drive and sort them by
 * package id. Table order therefore decides which of two files with the same name is found. A
 * second table holds open globs, addressed by handles that are slot numbers. All of this hangs on
 * one live instance, reached through Get().
 */
#include "core/files/KQModSystem.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <fstream>
#include <new>
#include <type_traits>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQDataServer.h"
#include "core/files/KQGlob.h"
#include "core/files/KQMod.h"
#include "core/files/KQPath.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelFileSystem.h"

// Owned by KQModSystem, which deletes the mods and globs in these tables before it deletes this
// record.
struct KQModSystemData {
    // The order is the lookup order. An index stays good only until DeleteMod, RemovePackageMods
    // or SortMods changes the table.
    KQArray<KQMod*> mMods{4};
    KQArray<KQGlobInfo*> mGlobs{4};  // a closed glob leaves its slot empty
    // Kept between calls of ValidateAndLoadMod, which handles one package per call. The other
    // enumerations here use a local handle, so they do not disturb this one.
    plat::ContentFindHandle mContentFind = plat::kInvalidContentFind;
    // Set once the enumeration has run out, and not cleared again in this file. Later calls of
    // ValidateAndLoadMod then report the end at once instead of starting over.
    bool mContentEnded = false;
    // A snapshot taken when ValidateAndLoadMod reaches its end; later activations do not change
    // it.
    std::uint8_t mLoadedPackages[kPackageSetBytes] = {};
};

namespace {

KQModSystem* gModSystem = nullptr;
// Counts streams handed out by OpenForRead and not yet given to CloseForRead. Output streams and
// glob streams are not counted.
std::int32_t gOpenInputStreams = 0;

// Packages live on the title drive.
constexpr const char* kContentRoot = "t:\\";

// Folds only A-Z, so the locale plays no part. Used to recognise the fixed words of the data
// server's replies.
bool EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (ca != cb) return false;
    }
    // At least one string has ended here. The test is true only if both have: "ab" against "abc"
    // compares the terminator with 'c' and fails.
    return *a == *b;
}

// Translates the caller's mode bits one by one and ignores any others. For example 0x21 gives in |
// binary, and 0x02 gives out | trunc. With no known bit the result is empty, which is why the open
// calls add in or out themselves.
std::ios::openmode StreamMode(std::uint32_t mode) {
    std::ios::openmode result{};
    if (mode & 0x01) result |= std::ios::in;
    if (mode & 0x02) result |= std::ios::out | std::ios::trunc;
    if (mode & 0x20) result |= std::ios::binary;
    return result;
}

// Opens a file stream (std::ifstream or std::ofstream) on a game path. A name without a
// drive is looked for through the mods first, so it can only be opened, for writing too,
// where a file of that name exists. Not finding the file, or a stream that does not
// open, is an ordinary failure for the caller to report, not a fatal error: it is
// logged under `caller` and answers null.
template <typename FileStream>
FileStream* OpenFileStream(const KQModSystem& mods, const KQString& name, plat::PathUse use, std::ios::openmode mode,
                           const char* caller) {
    // Starts as the name itself, so a name with a drive is used unchanged; otherwise FindFile
    // replaces it with the full path it found.
    KQString fullName(name);
    if (KQStripPathToDrive(name).IsEmpty() && !mods.FindFile(name, &fullName)) {
        KQChannelLine(0, caller, ": Unable to open ", name.CStr());
        return nullptr;
    }
    FileStream* stream = new (std::nothrow) FileStream;
    char host[PATH_MAX];
    if (stream && plat::MapPath(fullName.CStr(), use, host, sizeof host)) {
        // What is read must be a regular file: a FIFO or a device would block or never end.
        if constexpr (std::is_same_v<FileStream, std::ifstream>) plat::OpenRegularFileStream(host, *stream, mode);
        else stream->open(host, mode);
    }
    // One test for three failures: no memory, a path that could not be mapped (the stream was
    // never opened, so is_open() is false), and a failed open. Deleting a null stream is harmless.
    if (!stream || !stream->is_open() || !stream->good()) {
        delete stream;
        KQChannelLine(0, caller, ": Stream open failure on ", fullName.CStr());
        return nullptr;
    }
    return stream;
}

// The package id is the low 16 bits of the offering id: 0x00050007 gives 7. The upper bits take no
// part in package sets, duplicate checks or sorting.
std::uint32_t PackageId(std::uint64_t offeringId) { return static_cast<std::uint32_t>(offeringId & 0xFFFF); }

// FindMod compares paths exactly and asserts lower case, so directories from the content
// enumeration pass through here before they are stored or compared.
KQString LowerCasePath(const char* path) {
    KQString lower(path);
    lower.ToLower();
    return lower;
}

}  // namespace

// Asserts that no other instance exists, since Get() can return just one. The data server
// connection is requested here, before any lookup can need it.
KQModSystem::KQModSystem() : mp(new KQModSystemData) {
    KQASSERT(gModSystem == nullptr);
    gModSystem = this;
    KQDataServerConnect();
}

// Slots of closed globs are null, which delete accepts. The instance pointer is cleared last, and
// only if it still points here.
KQModSystem::~KQModSystem() {
    for (KQMod* mod : mp->mMods) delete mod;
    for (KQGlobInfo* glob : mp->mGlobs) delete glob;
    plat::FindContentClose(mp->mContentFind);
    delete mp;
    if (gModSystem == this) gModSystem = nullptr;
}

KQModSystem* KQModSystem::Get() { return gModSystem; }

// ---------------------------------------------------------------------------- mods

void KQModSystem::AddDiscMod() { AddMod(KQString("d:\\")); }

// Builds the mod with KQMod::Init. The path must already be lower case, or the duplicate check in
// FindMod would miss an equal path.
std::int32_t KQModSystem::AddMod(const KQString& path) {
    KQASSERT(path.IsLowerCase());
    return AddNewMod(path, &KQMod::Init);
}

// The package form: with validate the mod checks its files while building, without it the
// directory file is taken as it is.
std::int32_t KQModSystem::AddMod(const KQString& path, bool validate) {
    return AddNewMod(path, validate ? &KQMod::InitWithValidation : &KQMod::InitFromDirectoryFile);
}

// Common path of both AddMod forms; init is the KQMod build to run. Returns the index in the
// table, or -1 if there is no memory or the build refuses the path. The mod joins the table only
// after a successful build, so lookups never meet a half-built one.
std::int32_t KQModSystem::AddNewMod(const KQString& path, bool (KQMod::*init)(const KQString&)) {
    const std::int32_t existing = FindMod(path);
    if (existing >= 0) {
        KQChannelLine(0, "KQModSystem::AddMod. Warning! Trying to add mod that is already in the system: ",
                      path.CStr());
        // A known path answers with its present index and init is not run, so the existing file
        // table is kept and not rebuilt.
        return existing;
    }
    KQMod* mod = new (std::nothrow) KQMod;
    KQASSERT(mod);
    if (!mod) return -1;
    if (!(mod->*init)(path)) {
        delete mod;
        return -1;
    }
    mp->mMods.Add(mod);
    KQASSERT(mp->mMods.Size() > 0);
    return static_cast<std::int32_t>(mp->mMods.Size()) - 1;
}

// Exact comparison of the stored path; -1 when it is not in the table.
std::int32_t KQModSystem::FindMod(const KQString& path) const {
    KQChannelLine(0, "KQModSystem::FindMod: ", path.CStr());
    KQASSERT(path.IsLowerCase());
    for (std::uint32_t i = 0; i < mp->mMods.Size(); ++i) {
        if (mp->mMods[i]->GetPath() == path) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t KQModSystem::FindModByName(const KQUnicodeString& name) const {
    for (std::uint32_t i = 0; i < mp->mMods.Size(); ++i) {
        if (mp->mMods[i]->GetDisplayName() == name) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Null for an index outside the table, so callers that cannot vouch for the index must test the
// result.
KQMod* KQModSystem::GetMod(std::uint32_t i) const {
    static std::atomic<bool> fired{false};
    if (!KQVerifyAt(i < mp->mMods.Size(), fired, __FILE__, __LINE__, "i < mp->mMods.size()")) return nullptr;
    return mp->mMods[i];
}

std::uint32_t KQModSystem::GetNumMods() const { return mp->mMods.Size(); }

// Deletes the package from the disk as well as from the table. An invalid index and index 0 are
// logged and ignored.
void KQModSystem::DeleteMod(std::uint32_t modNdx) {
    static std::atomic<bool> fired{false};
    if (!KQVerifyAt(modNdx < mp->mMods.Size(), fired, __FILE__, __LINE__, "modNdx < mp->mMods.size()")) {
        KQChannelLine(0, "KQModSystem::DeleteMod has an invalid mod index!");
        return;
    }
    if (modNdx == 0) {
        KQChannelLine(0, "KQModSystem::DeleteMod cannot delete mod 0! ");
        return;
    }
    // Must come before the delete, because the mod itself carries out the removal.
    mp->mMods[modNdx]->RemoveContent();
    delete mp->mMods[modNdx];
    // Closes the gap while keeping the lookup order. With four mods, deleting 1 moves 2 to 1 and 3
    // to 2, and the last slot is then cut off. Indices above modNdx held by callers are one too
    // high afterwards.
    for (std::uint32_t i = modNdx + 1; i < mp->mMods.Size(); ++i) mp->mMods[i - 1] = mp->mMods[i];
    mp->mMods.Resize(mp->mMods.Size() - 1);
}

std::uint32_t KQModSystem::DumpMods() const {
    for (KQMod* mod : mp->mMods) mod->Dump();
    return mp->mMods.Size();
}

// ------------------------------------------------------------------------- lookups

bool KQModSystem::FindFile(const KQString& name, KQString* fullPath) const {
    // An empty name is refused here, before any mod or the data server is asked.
    if (name.IsEmpty()) return false;
    // The first mod that has the file wins, so a file in mod 0 hides one of the same name in a
    // package.
    for (KQMod* mod : mp->mMods) {
        if (mod->FindFile(name, fullPath)) return true;
    }
    // From here on a file no mod has is requested from the data server. Every failure of the
    // exchange, and the reply "NOT FOUND", counts as not found and leaves fullPath as the caller
    // passed it.
    if (!KQDataServerSend(name.CStr())) return false;
    char reply[kDataServerTextSize];
    if (!KQDataServerReceive(reply)) return false;
    if (EqualsIgnoringCase(reply, "NOT FOUND")) return false;
    char resolved[kDataServerTextSize + 270];
    if (!KQDataServerResolvePath(reply, resolved, sizeof resolved)) return false;
    // Callers that ask merely whether the file exists may pass null.
    if (fullPath) *fullPath = resolved;
    return true;
}

// Stops at the first mod that reports a match. The name is passed on by reference, so a mod may
// change it.
bool KQModSystem::FindFileAnyExtension(KQString& name) const {
    for (KQMod* mod : mp->mMods) {
        if (mod->FindFileAnyExtension(name)) return true;
    }
    return false;
}

// Asks the mods alone, not the data server. A file that only the server has gives -1 although
// FindFile succeeds.
std::int32_t KQModSystem::FindModForFile(const KQString& name) const {
    for (std::uint32_t i = 0; i < mp->mMods.Size(); ++i) {
        if (mp->mMods[i]->FindFile(name, nullptr)) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Gathers matches from all the mods, then from the data server. Results are not compared with each
// other, so the same file name can appear more than once, in mod order.
void KQModSystem::FindFiles(KQArray<KQString>& out, const KQString& directory, const KQString& extension) const {
    out.Clear();
    for (KQMod* mod : mp->mMods) {
        // An empty directory means any directory, the case FindAllFiles relies on.
        if (directory.IsEmpty()) {
            mod->FindFilesWithExtension(out, extension);
        } else {
            mod->FindFiles(out, directory, extension);
        }
    }

    char request[kDataServerTextSize];
    const int length = std::snprintf(request, sizeof request, "__FILL__@%s@%s", directory.CStr(), extension.CStr());
    // A request that does not fit the buffer is not sent, as a cut one would ask for another
    // directory or extension. The matches from the mods stay in out.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof request || !KQDataServerSend(request)) return;
    char reply[kDataServerTextSize];
    if (!KQDataServerReceive(reply) || !EqualsIgnoringCase(reply, "__LIST__")) return;
    // The server answers "__LIST__", then one entry per message, then "__LISTEND__". The loop also
    // ends when a receive fails, keeping what has arrived. Entries that are "NOT FOUND" or cannot
    // be resolved are skipped.
    while (KQDataServerReceive(reply) && !EqualsIgnoringCase(reply, "__LISTEND__")) {
        if (EqualsIgnoringCase(reply, "NOT FOUND")) continue;
        char resolved[kDataServerTextSize + 270];
        if (KQDataServerResolvePath(reply, resolved, sizeof resolved)) out.Add(KQString(resolved));
    }
}

void KQModSystem::FindAllFiles(KQArray<KQString>& out, const KQString& extension) const {
    FindFiles(out, KQString(), extension);
}

// Asks the mods but not the data server. An empty directory yields an empty list, unlike in
// FindFiles. The result is the number of mods, not the number of files found.
std::uint32_t KQModSystem::FindFilesWithPrefix(KQArray<KQString>& out, const KQString& directory,
                                               const KQString& extension, const KQString& prefix) const {
    out.Clear();
    if (!directory.IsEmpty()) {
        for (KQMod* mod : mp->mMods) mod->FindFilesWithPrefix(out, directory, extension, prefix);
    }
    return mp->mMods.Size();
}

// Tests the path as given; neither the mods nor the data server are searched.
bool KQModSystem::FileExists(const KQString& path) const { return plat::GetFileAttributes(path.CStr(), nullptr); }

// ------------------------------------------------------------------------- streams

std::int32_t KQModSystem::GetOpenInputStreamCount() { return gOpenInputStreams; }

// The caller owns the stream and returns it through CloseForRead, which keeps the count right.
// Null if the file is not found or does not open.
std::istream* KQModSystem::OpenForRead(const KQString& name, std::uint32_t mode) {
    KQASSERT(name.LengthGreaterThanZero() && name.IsLowerCase());
    std::ifstream* in = OpenFileStream<std::ifstream>(*this, name, plat::PathUse::Read, StreamMode(mode) | std::ios::in,
                                                      "KQModSystem::OpenForRead");
    // The count goes up only for a stream that did open. The sixth open stream brings the log
    // line, but it is still handed out.
    if (in && ++gOpenInputStreams > 5)
        KQChannelLine(0, "KQModSystem::OpenForRead More than 5 Input Streams are Open!");
    return in;
}

// Null is ignored after the assert, so it does not lower the count.
void KQModSystem::CloseForRead(std::istream* strm) {
    KQASSERT(strm);
    if (!strm) return;
    --gOpenInputStreams;
    delete strm;
}

// Output streams are not counted; CloseForWrite simply deletes them, which flushes and closes the
// file.
std::ostream* KQModSystem::OpenForWrite(const KQString& name, std::uint32_t mode) {
    KQASSERT(name.LengthGreaterThanZero() && name.IsLowerCase());
    return OpenFileStream<std::ofstream>(*this, name, plat::PathUse::Write, StreamMode(mode) | std::ios::out,
                                         "KQModSystem::OpenForWrite");
}

void KQModSystem::CloseForWrite(std::ostream* strm) {
    KQASSERT(strm);
    delete strm;
}

// Returns the stream through CloseForRead rather than deleting it, so that the open count goes
// down too.
KQModStreamCloser::~KQModStreamCloser() {
    if (mStream && KQModSystem::Get()) KQModSystem::Get()->CloseForRead(mStream);
}

// Copies the file of the same path on d: to path. The result says that the target exists, not that
// this call wrote it.
bool KQModSystem::CopyToHardDisk(const KQString& path) {
    KQString source(path);
    KQChangeRoot(source, KQString("d:"));
    // Every directory level of the target, past its drive's root.
    const std::uint16_t length = path.Length();
    // Starts at 3 to skip a root such as "t:\". For "t:\a\b\c.txt" it creates "t:\a" and then
    // "t:\a\b", parents first; the file name has no backslash after it and is left alone.
    for (std::uint16_t i = 3; i < length; ++i) {
        if (path[i] == '\\') plat::CreateDirectory(path.Left(i).CStr());
    }
    KQString temporary(path);
    // The copy goes to a neighbour with ZZZ before its name, "t:\a\ZZZb.txt" for "t:\a\b.txt". It
    // takes the real name only when complete, so an interrupted copy does not leave a partial file
    // under that name.
    KQSetFileName(temporary, KQString("ZZZ") + KQGetFileName(path));
    // The copy replaces an older target, so a changed disc file reaches the disk.
    if (plat::CopyFile(source.CStr(), temporary.CStr(), false)) {
        plat::MoveFile(temporary.CStr(), path.CStr(), true);
    }
    return FileExists(path);
}

// ------------------------------------------------------------------ content packages

bool KQModSystem::HasContentPackages() const {
    plat::ContentData content;
    const plat::ContentFindHandle find = plat::FindFirstContent(kContentRoot, 0, &content);
    if (find == plat::kInvalidContentFind) return false;
    plat::FindContentClose(find);
    return true;
}

// Decides whether a package may join the table; a refusal is logged. Ids run from 1 to 63: an
// offering id of 0x10040 has low bits 0x40, or 64, and is refused.
bool KQModSystem::IsPackageAcceptable(const plat::ContentData& content) const {
    const std::uint32_t id = PackageId(content.offeringId);
    if (id == 0 || id > kMaxPackageId) {
        KQChannelLine(0, "KQModSystem: refused content package ", content.directory, " because its package id ", id,
                      " is not between 1 and 63");
        return false;
    }
    const KQString path = LowerCasePath(content.directory);
    // Starts at 1 because slot 0 is not a package. The same id is allowed when the path is the
    // same too, since AddMod then returns the mod already loaded; two directories sharing one id
    // would be indistinguishable in a package set.
    for (std::uint32_t i = 1; i < mp->mMods.Size(); ++i) {
        const KQMod* mod = mp->mMods[i];
        if (mod->IsXboxContentPackage() && PackageId(mod->GetOfferingId()) == id && mod->GetPath() != path) {
            KQChannelLine(0, "KQModSystem: refused content package ", content.directory, " because package id ", id,
                          " is already loaded from ", mod->GetPath().CStr());
            return false;
        }
    }
    return true;
}

// Returns the index of the mod, or a negative value if it could not be added. The index holds
// until the table is next sorted or shortened.
std::int32_t KQModSystem::LoadPackage(const plat::ContentData& content, bool validate) {
    const std::int32_t index = AddMod(LowerCasePath(content.directory), validate);
    if (index < 0) return index;
    KQMod* mod = GetMod(static_cast<std::uint32_t>(index));
    KQASSERT(mod);
    if (mod) {
        // These values are set after the build, because the mod learns them from the enumeration.
        // Duplicate checks, package bits and sorting depend on the flag and the offering id. For a
        // mod that was already loaded they are simply set again.
        mod->SetXboxContentPackage(true);
        mod->SetDisplayName(KQUnicodeString(content.displayName));
        mod->SetOfferingId(content.offeringId);
        mod->SetContentFlags(content.flags);
    }
    return index;
}

// Handles one acceptable package per call. True means it was loaded. False with failedId equal to
// kNoPackageId means there is nothing more to load; false with another value means this package
// failed, and the caller can call again for the next. On success failedId is not written.
bool KQModSystem::ValidateAndLoadMod(std::uint32_t* failedId, KQString* path) {
    plat::ContentData content;
    bool have = false;
    if (!mp->mContentEnded && mp->mContentFind == plat::kInvalidContentFind) {
        mp->mContentFind = plat::FindFirstContent(kContentRoot, 0, &content);
        if (mp->mContentFind == plat::kInvalidContentFind) {
            KQChannelLine(0, "KQModSystem::ValidateAndLoadMod found no mods.  Error=", plat::GetLastError());
            *failedId = kNoPackageId;
            // mContentEnded stays false here, so a later call looks for a first package again.
            return false;
        }
        // content already holds the first package, so the loop must not advance before using it.
        have = true;
    }
    for (;;) {
        // Skipped while the first entry is still unused. Afterwards each round moves the stored
        // enumeration on by one, and its handle is closed as soon as there are no more entries.
        if (!have && !mp->mContentEnded && !plat::FindNextContent(mp->mContentFind, &content)) {
            plat::FindContentClose(mp->mContentFind);
            mp->mContentFind = plat::kInvalidContentFind;
            mp->mContentEnded = true;
        }
        if (mp->mContentEnded) {
            *failedId = kNoPackageId;
            // Records the packages present at the end of the run, for GetLoadedPackageBits.
            GetActivePackageBits(mp->mLoadedPackages);
            return false;
        }
        // Without this reset, a refused first package would be examined again forever.
        have = false;
        // A package whose id cannot take part in package sets is passed over.
        if (IsPackageAcceptable(content)) break;
    }
    *path = LowerCasePath(content.directory);
    // path is set before loading, so the caller knows the directory of a failed package too. On
    // failure failedId gets the low 32 bits of the offering id, not just the 16-bit package id.
    if (LoadPackage(content, true) >= 0) return true;
    *failedId = static_cast<std::uint32_t>(content.offeringId);
    return false;
}

// Removes the package from the disk. The mod table is not touched, so a loaded mod of that path
// stays in it.
void KQModSystem::RemoveContentPackage(const KQString& path) {
    // Only a package directory the enumeration hands out: t:\<name>, one level down.
    const std::size_t root = std::strlen(kContentRoot);
    const char* text = path.CStr();
    // The path must be longer than the root, so "t:\" alone is refused. The drive letter may be in
    // either case; ":\" must match exactly.
    bool inside = path.Length() > root && std::tolower(static_cast<unsigned char>(text[0])) == kContentRoot[0] && std::strncmp(text + 1, kContentRoot + 1, root - 1) == 0;
    // Any further separator means a path inside a package: "t:\abc" passes, "t:\abc\x" does not.
    for (const char* c = text + root; inside && *c; ++c)
        if (*c == '\\' || *c == '/') inside = false;
    // These two names hold no separator but stand for the root or its parent, not for a package.
    if (inside && (std::strcmp(text + root, ".") == 0 || std::strcmp(text + root, "..") == 0)) inside = false;
    if (!inside) {
        KQChannelLine(0, "KQModSystem::RemoveContentPackage - refused ", text, ": not a package directory of ",
                      kContentRoot);
        return;
    }
    const bool ok = plat::RemoveContent(text);
    KQASSERT(ok);
}

// Deletes all mods except slot 0. Pointers and indices to package mods are invalid afterwards.
void KQModSystem::RemovePackageMods() {
    for (std::uint32_t i = 1; i < mp->mMods.Size(); ++i) {
        KQASSERT(mp->mMods[i]->IsXboxContentPackage());
        delete mp->mMods[i];
    }
    if (mp->mMods.Size() > 1) mp->mMods.Resize(1);
}

// Replaces the loaded packages with all acceptable ones on the drive, without validation. If there
// are none, only slot 0 remains.
void KQModSystem::ActivateAllXBoxMods() {
    RemovePackageMods();
    plat::ContentData content;
    const plat::ContentFindHandle find = plat::FindFirstContent(kContentRoot, 0, &content);
    if (find == plat::kInvalidContentFind) {
        KQChannelLine(0, "KQModSystem::ActivateAllXBoxMods found no mods. Err: ", plat::GetLastError());
        return;
    }
    do {
        if (IsPackageAcceptable(content)) LoadPackage(content, false);
    } while (plat::FindNextContent(find, &content));
    plat::FindContentClose(find);
    // The enumeration order is not relied on; sorting makes the lookup order depend on the ids
    // alone.
    SortMods();
}

// Like ActivateAllXBoxMods, but limited to the ids whose bit is set in packages. One bit stands
// for one id, eight to a byte.
void KQModSystem::ActivatePackages(const std::uint8_t packages[kPackageSetBytes]) {
    RemovePackageMods();
    std::uint8_t activated[kPackageSetBytes] = {};
    plat::ContentData content;
    const plat::ContentFindHandle find = plat::FindFirstContent(kContentRoot, 0, &content);
    if (find == plat::kInvalidContentFind) {
        KQChannelLine(0, "KQModSystem::ActivatePackages found no mods. Err: ", plat::GetLastError());
        return;
    }
    do {
        const std::uint32_t id = PackageId(content.offeringId);
        // Id 10 is byte 1, bit 2. The range test must come first, as it keeps the index inside the
        // array. In a do-while, continue goes on to the condition, so FindNextContent still
        // advances.
        if (id >= kPackageSetBytes * 8 || !(packages[id / 8] & (1u << (id % 8)))) continue;
        if (IsPackageAcceptable(content) && LoadPackage(content, false) >= 0) {
            activated[id / 8] = static_cast<std::uint8_t>(activated[id / 8] | (1u << (id % 8)));
        }
    } while (plat::FindNextContent(find, &content));
    plat::FindContentClose(find);
    SortMods();
    // Fires when a requested package was absent, refused or failed to load, as its bit is then
    // missing from activated.
    KQASSERT(memcmp(packages, activated, 8) == 0);
}

// Builds the set from the table as it stands now. The result is the number of all mods, slot 0
// included, not the number of bits set.
std::uint32_t KQModSystem::GetActivePackageBits(std::uint8_t packages[kPackageSetBytes]) const {
    std::memset(packages, 0, kPackageSetBytes);
    for (const KQMod* mod : mp->mMods) {
        if (!mod->IsXboxContentPackage()) continue;
        const std::uint32_t id = PackageId(mod->GetOfferingId());
        if (id < kPackageSetBytes * 8) packages[id / 8] = static_cast<std::uint8_t>(packages[id / 8] | (1u << (id % 8)));
    }
    return mp->mMods.Size();
}

void KQModSystem::GetLoadedPackageBits(std::uint8_t packages[kPackageSetBytes]) const {
    std::memcpy(packages, mp->mLoadedPackages, kPackageSetBytes);
}

// True when held contains everything in needed; extra packages in held do not matter.
bool KQModSystem::HasPackages(const std::uint8_t held[kPackageSetBytes], const std::uint8_t needed[kPackageSetBytes]) {
    std::uint32_t count = 0;
    return ListMissingPackages(held, needed, &count, nullptr);
}

bool KQModSystem::ListMissingPackages(const std::uint8_t held[kPackageSetBytes],
                                      const std::uint8_t needed[kPackageSetBytes], std::uint32_t* count,
                                      KQUnicodeString* text) {
    *count = 0;
    char listed[64] = {};
    std::size_t used = 0;
    bool result = true;
    for (std::uint32_t byte = 0; byte < kPackageSetBytes; ++byte) {
        // Skips a byte with nothing missing. With needed 0x05 and held 0x01 in byte 1, bit 2 is
        // missing and the loop below lists id 10.
        if ((needed[byte] & held[byte]) == needed[byte]) continue;
        for (std::uint32_t bit = 0; bit < 8; ++bit) {
            const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
            if (!(needed[byte] & mask) || (held[byte] & mask)) continue;
            // count covers all the missing ids, while the text names the first five. With ids up
            // to 63 that is at most 18 characters, well inside listed.
            if (++*count <= 5) {
                const int written = std::snprintf(listed + used, sizeof listed - used, "%s%u", used ? ", " : "",
                                                  byte * 8 + bit);
                if (written > 0) used += static_cast<std::size_t>(written);
            }
            result = false;
        }
    }
    // Set even when nothing is missing, so the caller gets an empty text and not an old one.
    if (text) text->Set(listed);
    return result;
}

// Puts the packages in ascending id order from slot 1 on: ids 12, 3 and 7 become 3, 7 and 12. Of
// two packages holding the same file name, the lower id is then found first. Indices returned by
// earlier loads no longer apply.
void KQModSystem::SortMods() {
    KQMod* byId[kMaxPackageId + 1] = {};
    KQArray<KQMod*> unplaced(4);
    for (std::uint32_t i = 1; i < mp->mMods.Size(); ++i) {
        KQMod* mod = mp->mMods[i];
        const std::uint32_t id = PackageId(mod->GetOfferingId());
        KQASSERT(mp->mMods[i]->IsXboxContentPackage());
        KQASSERT(id < 64);
        // Loading refuses ids outside 1-63 and duplicates; a mod that still has one keeps
        // its place after the sorted packages instead of being lost or written outside
        // the table.
        if (mod->IsXboxContentPackage() && id >= 1 && id <= kMaxPackageId && !byId[id]) {
            byId[id] = mod;
        } else {
            unplaced.Add(mod);
        }
    }
    std::uint32_t i = 1;
    // Writes into the table being sorted, so it may run only after the loop above has collected
    // each pointer in byId or unplaced.
    auto place = [this, &i](KQMod* mod) {
        mp->mMods[i] = mod;
        KQChannelLine(0, "KQModSystem::SortMods - Mod ", i, " = Package ", mod->GetOfferingId());
        ++i;
    };
    for (std::uint32_t id = 1; id <= kMaxPackageId; ++id) {
        if (byId[id]) place(byId[id]);
    }
    for (KQMod* mod : unplaced) place(mod);
    // Each mod was collected once and placed once, so i must end at the table size; otherwise a
    // mod was lost or doubled.
    if (GetNumMods() > 0) KQASSERT(i == GetNumMods());
}

// ---------------------------------------------------------------------------- globs

namespace {

// Turns a handle into its glob. Null for a handle outside the table and for a slot whose glob was
// closed, so callers must test the result.
KQGlobInfo* GlobFor(const KQArray<KQGlobInfo*>& globs, std::int32_t handle) {
    if (!KQVERIFY(handle >= 0 && static_cast<std::uint32_t>(handle) < globs.Size())) return nullptr;
    KQGlobInfo* info = globs[static_cast<std::uint32_t>(handle)];
    KQASSERT(info);
    return info;
}

}  // namespace

// Opens the path as given, without searching the mods. On failure the handle is left at -1, which
// GlobFor rejects.
bool KQModSystem::OpenGlob(const KQString& path, std::int32_t* globHandle) {
    KQASSERT(globHandle);
    if (!globHandle) return false;
    *globHandle = -1;
    KQGlobInfo* info = new (std::nothrow) KQGlobInfo;
    KQASSERT(info);
    if (!info) return false;
    std::ifstream* in = new (std::nothrow) std::ifstream;
    char host[PATH_MAX];
    if (in && plat::MapPath(path.CStr(), plat::PathUse::Read, host, sizeof host)) {
        plat::OpenRegularFileStream(host, *in, std::ios::in | std::ios::binary);
    }
    if (!in || !in->is_open() || !in->good()) {
        delete in;
        delete info;
        return false;
    }
    // From this call on only info is deleted here, never the stream, so Open must take the stream
    // over even when it refuses the glob.
    switch (info->Open(in, path.CStr())) {
        case KQGlobInfo::OpenResult::Opened:
            break;
        case KQGlobInfo::OpenResult::BadVersion:
            KQChannelWarning(0, "KQModSystem::OpenGlob. Unable to open glob ", path.CStr(),
                             " because the version was bad ");
            delete info;
            return false;
        case KQGlobInfo::OpenResult::BadHeader:
            KQChannelWarning(0, "KQModSystem::OpenGlob. Unable to open glob ", path.CStr(),
                             " because the header was bad");
            delete info;
            return false;
    }
    // The first free slot: the handles of globs still open never change.
    for (std::uint32_t i = 0; i < mp->mGlobs.Size(); ++i) {
        if (!mp->mGlobs[i]) {
            // A handle is a slot number and may be used again after CloseGlob, so a caller must
            // not keep one it has closed.
            mp->mGlobs[i] = info;
            *globHandle = static_cast<std::int32_t>(i);
            return true;
        }
    }
    const std::uint32_t index = mp->mGlobs.Add(info);
    if (index == kKQInvalidIndex) {
        delete info;
        return false;
    }
    *globHandle = static_cast<std::int32_t>(index);
    return true;
}

// Null for a bad handle or when no entry is returned; name is then left unchanged.
std::iostream* KQModSystem::GetNextGlobFile(std::int32_t globHandle, KQString* name) {
    KQGlobInfo* info = GlobFor(mp->mGlobs, globHandle);
    if (!info) return nullptr;
    const char* entryName = nullptr;
    std::uint32_t nameLength = 0;
    std::iostream* entry = info->Next(&entryName, &nameLength);
    if (entry && name) {
        name->Set(entryName, static_cast<unsigned short>(nameLength));
        // Entry names are lower-cased to suit the rest of the system, which works with lower-case
        // names.
        name->ToLower();
    }
    return entry;
}

// A handle without a glob counts as failed.
bool KQModSystem::GlobFailed(std::int32_t globHandle) const {
    const KQGlobInfo* info = GlobFor(mp->mGlobs, globHandle);
    return !info || info->Failed();
}

// A handle without a glob is ignored.
void KQModSystem::CloseGlob(std::int32_t globHandle) {
    KQGlobInfo* info = GlobFor(mp->mGlobs, globHandle);
    if (!info) return;
    delete info;
    mp->mGlobs[static_cast<std::uint32_t>(globHandle)] = nullptr;
    // Trailing free slots go, so a program that opens and closes globs in turn keeps
    // a short table.
    std::uint32_t size = mp->mGlobs.Size();
    while (size > 0 && !mp->mGlobs[size - 1]) --size;
    // If slot 1 is already free and 2 is closed, the size falls from 3 to 1. A free slot below an
    // open glob stays, since removing it would change that glob's handle.
    mp->mGlobs.Resize(size);
}

// Gives 0 for a handle without a glob, the same answer as for a glob with no entries.
std::int32_t KQModSystem::GetGlobFileCount(std::int32_t globHandle) const {
    const KQGlobInfo* info = GlobFor(mp->mGlobs, globHandle);
    return info ? info->GetNumEntries() : 0;
}

void KQModSystem::ResetGlobBuffers(std::int32_t globHandle) {
    if (KQGlobInfo* info = GlobFor(mp->mGlobs, globHandle)) info->ResetBuffers();
}

void KQModSystem::SetGlobGrowable(std::int32_t globHandle) {
    if (KQGlobInfo* info = GlobFor(mp->mGlobs, globHandle)) info->SetGrowable();
}
