#include "core/files/KQMod.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <limits>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelFileSystem.h"

struct KQModData {
    KQArray<KQString> mDirectories{16};           // full paths ending in a backslash
    KQArray<KQString> mFiles{16};                 // file names, lower case
    KQArray<std::uint8_t> mFileDirectories{16};   // directory index of each file
    std::uint32_t mNumPaths = 0;
    std::uint32_t mNumFiles = 0;
    KQString mPath;
    bool mContentPackage = false;
    KQUnicodeString mDisplayName;
    std::uint32_t mContentFlags = 0;
    std::uint64_t mOfferingId = 0;

    // File indices ordered by name, equal names by index, so that a lookup is a binary
    // search that still finds the file added first.
    KQArray<std::uint16_t> mByName{16};
    bool mLimitReported = false;
};

namespace {

// The part of a path after its last backslash, without copying it.
const char* FileNamePart(const char* path) {
    const char* separator = std::strrchr(path, '\\');
    return separator ? separator + 1 : path;
}

// True when a relative path from a package stays inside the package: no drive and no
// ".." among its parts (either separator counts, as the drive map treats both alike).
bool IsConfinedPath(const char* path) {
    if (std::strchr(path, ':')) return false;
    for (const char* part = path; *part;) {
        const char* end = part;
        while (*end && *end != '\\' && *end != '/') ++end;
        if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
        part = *end ? end + 1 : end;
    }
    return true;
}

void LowerCase(char* text) {
    for (; *text; ++text) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text + ('a' - 'A'));
    }
}

bool OpenHostInput(const KQString& gamePath, std::ifstream& in, std::ios::openmode mode) {
    char host[PATH_MAX];
    if (!plat::MapPath(gamePath.CStr(), plat::PathUse::Read, host, sizeof host)) return false;
    return plat::OpenRegularFileStream(host, in, mode) && in.good();
}

}  // namespace

bool& KQMod::CheckForDupeFiles() {
    static bool check = false;
    return check;
}

KQMod::KQMod() : mp(new KQModData) {}

KQMod::~KQMod() { delete mp; }

const KQString& KQMod::GetPath() const { return mp->mPath; }
std::uint32_t KQMod::GetNumFiles() const { return mp->mNumFiles; }
bool KQMod::IsXboxContentPackage() const { return mp->mContentPackage; }
void KQMod::SetXboxContentPackage(bool package) { mp->mContentPackage = package; }
const KQUnicodeString& KQMod::GetDisplayName() const { return mp->mDisplayName; }
void KQMod::SetDisplayName(const KQUnicodeString& name) { mp->mDisplayName = name; }
std::uint32_t KQMod::GetContentFlags() const { return mp->mContentFlags; }
void KQMod::SetContentFlags(std::uint32_t flags) { mp->mContentFlags = flags; }
std::uint64_t KQMod::GetOfferingId() const { return mp->mOfferingId; }
void KQMod::SetOfferingId(std::uint64_t id) { mp->mOfferingId = id; }

void KQMod::BeginBuild(const KQString& root) {
    mp->mDirectories.Clear();
    mp->mFiles.Clear();
    mp->mFileDirectories.Clear();
    mp->mByName.Clear();
    mp->mNumPaths = 0;
    mp->mNumFiles = 0;
    mp->mLimitReported = false;
    mp->mDirectories.SetSize(kModMaxDirectories);
    mp->mFiles.SetSize(kModMaxFiles);
    mp->mFileDirectories.SetSize(kModMaxFiles);
    mp->mPath = root;
}

void KQMod::EndBuild() {
    mp->mDirectories.SetSize(mp->mNumPaths);
    mp->mFiles.SetSize(mp->mNumFiles);
    mp->mFileDirectories.SetSize(mp->mNumFiles);
    mp->mByName.SetSize(mp->mNumFiles);
    for (std::uint32_t i = 0; i < mp->mNumFiles; ++i) mp->mByName[i] = static_cast<std::uint16_t>(i);
    const KQString* files = mp->mFiles.Ptr();
    std::sort(mp->mByName.begin(), mp->mByName.end(), [files](std::uint16_t a, std::uint16_t b) {
        const int order = std::strcmp(files[a].CStr(), files[b].CStr());
        return order != 0 ? order < 0 : a < b;
    });
}

std::int32_t KQMod::AddDirectory(const KQString& directory) {
    if (mp->mNumPaths >= kModMaxDirectories) {
        if (!mp->mLimitReported) {
            KQChannelLine(0, "KQMod: more than 256 directories; the rest of the mod is left out: ", mp->mPath.CStr());
            mp->mLimitReported = true;
        }
        return -1;
    }
    mp->mDirectories[mp->mNumPaths] = directory;
    return static_cast<std::int32_t>(mp->mNumPaths++);
}

bool KQMod::AddFile(const KQString& name, std::uint32_t directoryIndex) {
    if (mp->mNumFiles >= kModMaxFiles) {
        if (!mp->mLimitReported) {
            KQChannelLine(0, "KQMod: more than 6000 files; the rest of the mod is left out: ", mp->mPath.CStr());
            mp->mLimitReported = true;
        }
        return false;
    }
    mp->mFiles[mp->mNumFiles] = name;
    mp->mFileDirectories[mp->mNumFiles] = static_cast<std::uint8_t>(directoryIndex);
    ++mp->mNumFiles;
    return true;
}

std::int32_t KQMod::FindFileIndex(const KQString& fileName) const {
    const char* wanted = FileNamePart(fileName.CStr());
    if (mp->mByName.Size() != mp->mNumFiles) {
        // While the mod is being built the index is not there yet.
        for (std::uint32_t i = 0; i < mp->mNumFiles; ++i) {
            if (std::strcmp(mp->mFiles[i].CStr(), wanted) == 0) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
    const KQString* files = mp->mFiles.Ptr();
    const std::uint16_t* found = std::lower_bound(
        mp->mByName.begin(), mp->mByName.end(), wanted,
        [files](std::uint16_t index, const char* name) { return std::strcmp(files[index].CStr(), name) < 0; });
    if (found == mp->mByName.end() || std::strcmp(files[*found].CStr(), wanted) != 0) return -1;
    return *found;
}

bool KQMod::Init(const KQString& path) {
    if (path.IsEmpty()) return false;
    KQString root(path);
    root.ToLower();
    BeginBuild(root);
    AddPathAndFiles(root);
    EndBuild();
    return true;
}

void KQMod::AddPathAndFiles(const KQString& origBasePath) {
    KQASSERT(origBasePath.IsLowerCase());
    KQString directory(origBasePath);
    if (!directory.EndsWith("\\")) directory += "\\";
    const std::int32_t pathNdx = AddDirectory(directory);
    if (pathNdx < 0) return;

    plat::DirectorySearch search;
    if (!search.Open(directory.CStr())) return;
    plat::FindData entry;
    while (search.Next(&entry)) {
        LowerCase(entry.name);
        if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0) continue;
        if (entry.attributes.attributes & plat::kFileAttribute_Directory) {
            AddPathAndFiles(directory + entry.name + "\\");
            continue;
        }
        const KQString name(entry.name);
        if (CheckForDupeFiles()) {
            KQString first;
            if (FindFile(name, &first)) KQChannelLine(0, "KQMod::AddPathAndFiles found dupe file: ", first.CStr());
        }
        AddFile(name, static_cast<std::uint32_t>(pathNdx));
    }
}

bool KQMod::InitFromDirectoryFile(const KQString& path) {
    if (path.IsEmpty()) return false;
    KQString root(path);
    root.ToLower();
    BeginBuild(root);
    ReadDirectoryFile();
    EndBuild();
    return true;
}

bool KQMod::ReadDirectoryFile() {
    std::ifstream in;
    if (!OpenHostInput(mp->mPath + "\\directory.txt", in, std::ios::in)) return true;

    bool allTaken = true;
    // Room for 511 characters, a carriage return and the terminator.
    char line[kModMaxDirectoryLine + 2];
    for (;;) {
        in.getline(line, sizeof line);
        if (in.fail() && !in.eof() && in.gcount() == static_cast<std::streamsize>(sizeof line - 1)) {
            // No end of line within the buffer: the line is too long to be a path.
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            KQChannelLine(0, "KQMod::InitFromDirectoryFile refused a line longer than 511 characters in ",
                          mp->mPath.CStr());
            allTaken = false;
            continue;
        }
        if (in.fail() && in.gcount() == 0) break;
        std::size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
        if (length > kModMaxDirectoryLine) {
            KQChannelLine(0, "KQMod::InitFromDirectoryFile refused a line longer than 511 characters in ",
                          mp->mPath.CStr());
            allTaken = false;
        } else if (length > 0) {
            LowerCase(line);
            if (!IsConfinedPath(line)) {
                KQChannelLine(0, "KQMod::InitFromDirectoryFile refused a path outside the package: ", line);
                allTaken = false;
            } else {
                const char* fileName = FileNamePart(line);
                KQString directoryPart;
                directoryPart.Set(line, static_cast<unsigned short>(fileName - line));
                const KQString directory = mp->mPath + "\\" + directoryPart;
                std::int32_t index = -1;
                for (std::uint32_t i = 0; i < mp->mNumPaths; ++i) {
                    if (mp->mDirectories[i] == directory) {
                        index = static_cast<std::int32_t>(i);
                        break;
                    }
                }
                if (index < 0) index = AddDirectory(directory);
                if (index < 0 || !AddFile(KQString(fileName), static_cast<std::uint32_t>(index))) allTaken = false;
            }
        }
        if (in.eof()) break;
    }
    return allTaken;
}

bool KQMod::InitWithValidation(const KQString& path) {
    if (path.IsEmpty()) return false;
    KQString root(path);
    root.ToLower();
    BeginBuild(root);

    plat::ContentSignatures* signatures = plat::OpenContentSignatures(root.CStr());
    if (!signatures) {
        KQChannelLine(0, "KQMod::InitWithValidation was unable to open content signatures! Err: ",
                      plat::GetLastError());
        return false;
    }
    const KQString directoryFile = root + "\\directory.txt";
    if (IsFileChanged(directoryFile, signatures)) {
        KQChannelLine(0, "KQMod::InitWithValidation detected a changed file: ", directoryFile.CStr());
        plat::CloseContentSignatures(signatures);
        return false;
    }
    if (!ReadDirectoryFile()) {
        // A listing that names paths outside the package is not a sound package.
        KQChannelLine(0, "KQMod::InitWithValidation detected a bad directory file: ", directoryFile.CStr());
        plat::CloseContentSignatures(signatures);
        return false;
    }
    for (std::uint32_t i = 0; i < mp->mNumFiles; ++i) {
        if (mp->mFiles[i] == plat::kContentMetaFileName) continue;
        const KQString file = mp->mDirectories[mp->mFileDirectories[i]] + mp->mFiles[i];
        if (IsFileChanged(file, signatures)) {
            KQChannelLine(0, "KQMod::InitWithValidation detected a changed file: ", file.CStr());
            plat::CloseContentSignatures(signatures);
            return false;
        }
    }
    plat::CloseContentSignatures(signatures);
    EndBuild();
    return true;
}

bool KQMod::IsFileChanged(const KQString& fullPath, const plat::ContentSignatures* sigHandle) const {
    std::ifstream in;
    if (!OpenHostInput(fullPath, in, std::ios::in | std::ios::binary)) {
        KQChannelLine(0, "KQMod::IsFileChanged was unable to open file: ", fullPath.CStr());
        return true;
    }
    plat::FileAttributes attributes;
    if (!plat::GetFileAttributes(fullPath.CStr(), &attributes) || attributes.size == 0) {
        KQChannelLine(0, "KQMod::IsFileChanged zero sized file found and skipped: ", fullPath.CStr());
        return true;
    }
    // The signature table knows the file by its path below the package root.
    const std::uint16_t rootLength = mp->mPath.Length();
    const char* relative = fullPath.CStr();
    if (std::strncmp(relative, mp->mPath.CStr(), rootLength) == 0 && relative[rootLength] == '\\') {
        relative += rootLength + 1;
    }
    KQASSERT(sigHandle);
    std::uint8_t stored[plat::kContentSignatureSize];
    if (!sigHandle || !plat::FindContentSignature(sigHandle, relative, attributes.size, stored)) {
        KQChannelLine(0, "KQMod::IsFileChanged was unable to locate file by name in sig file: ", fullPath.CStr(),
                      ". Error: ", plat::GetLastError());
        return true;
    }
    // Hashed piece by piece: a large file never needs a buffer of its own size.
    plat::ContentSignatureBuilder builder;
    char chunk[1024];
    std::uint64_t total = 0;
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        builder.Update(chunk, static_cast<std::size_t>(in.gcount()));
        total += static_cast<std::uint64_t>(in.gcount());
        if (in.eof()) break;
    }
    if (in.bad() || total != attributes.size) return true;
    std::uint8_t computed[plat::kContentSignatureSize];
    const bool success = builder.Finish(computed);
    KQASSERT(success);
    return !success || std::memcmp(computed, stored, sizeof computed) != 0;
}

bool KQMod::FindFile(const KQString& filename, KQString* fullpath) const {
    KQASSERT(filename.IsLowerCase());
    const std::int32_t index = FindFileIndex(filename);
    if (index < 0) return false;
    if (fullpath) {
        *fullpath = mp->mDirectories[mp->mFileDirectories[static_cast<std::uint32_t>(index)]];
        fullpath->Append(mp->mFiles[static_cast<std::uint32_t>(index)].CStr());
        KQASSERT(fullpath->IsLowerCase());
    }
    return true;
}

bool KQMod::FindFileAnyExtension(KQString& name) const {
    KQASSERT(name.IsLowerCase());
    const KQString base = KQGetFileBaseName(name);
    for (std::uint32_t i = 0; i < mp->mNumFiles; ++i) {
        const KQString& file = mp->mFiles[i];
        if (!file.StartsWith(base) || KQGetFileBaseName(file) != base) continue;
        name = mp->mDirectories[mp->mFileDirectories[i]] + file;
        KQASSERT(name.IsLowerCase());
        return true;
    }
    return false;
}

namespace {

// Appends directory + name of every file in a directory ending with `directory` (and a
// backslash) whose name ends with `extension` and, when prefix is given, starts with it.
void CollectFiles(const KQModData& data, KQArray<KQString>& out, const KQString& directory,
                  const KQString& extension, const KQString* prefix) {
    KQString wanted(directory);
    if (!wanted.EndsWith("\\")) wanted += "\\";
    for (std::uint32_t i = 0; i < data.mNumFiles; ++i) {
        const KQString& file = data.mFiles[i];
        const KQString& fileDirectory = data.mDirectories[data.mFileDirectories[i]];
        if (fileDirectory.EndsWith(wanted) && file.EndsWith(extension) && (!prefix || file.StartsWith(*prefix))) {
            out.Add(fileDirectory + file);
        }
    }
}

}  // namespace

void KQMod::FindFiles(KQArray<KQString>& out, const KQString& directory, const KQString& extension) const {
    CollectFiles(*mp, out, directory, extension, nullptr);
}

void KQMod::FindFilesWithPrefix(KQArray<KQString>& out, const KQString& directory, const KQString& extension,
                                const KQString& prefix) const {
    CollectFiles(*mp, out, directory, extension, &prefix);
}

void KQMod::FindFilesWithExtension(KQArray<KQString>& out, const KQString& extension) const {
    for (std::uint32_t i = 0; i < mp->mNumFiles; ++i) {
        if (mp->mFiles[i].EndsWith(extension)) out.Add(mp->mDirectories[mp->mFileDirectories[i]] + mp->mFiles[i]);
    }
}

bool KQMod::HasDirectory(const KQString& path) const {
    for (std::uint32_t i = 0; i < mp->mNumPaths; ++i) {
        if (mp->mDirectories[i] == path) return true;
    }
    return false;
}

std::uint32_t KQMod::Dump() const {
    KQChannelWrite(0, [this](KQDebugger& out) {
        out << "---- Directories ---- " << std::endl;
        for (std::uint32_t i = 0; i < mp->mNumPaths; ++i) out << i << ": " << mp->mDirectories[i].CStr() << std::endl;
        out << "---- Files ---- " << std::endl;
        for (std::uint32_t i = 0; i < mp->mNumFiles; ++i) out << i << ": " << mp->mFiles[i].CStr() << std::endl;
    });
    return mp->mNumFiles;
}

void KQMod::RemoveContent() {
    const bool ok = plat::RemoveContent(mp->mPath.CStr());
    KQASSERT(ok);
}
