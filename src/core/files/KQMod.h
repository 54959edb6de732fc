// KQMod: one entry of the mod file system, a root directory with a flat table of the
// files below it, looked up by lower-case file name. Built by scanning (the base data)
// or from a content package's "\directory.txt", optionally checked file by file.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "platform/kernel/KernelContent.h"

// Limits of one mod: directory indices are 8-bit, and the tables are sized for building.
inline constexpr std::uint32_t kModMaxDirectories = 256;
inline constexpr std::uint32_t kModMaxFiles = 6000;
// Lines of a package's "\directory.txt" hold at most this many characters.
inline constexpr std::uint32_t kModMaxDirectoryLine = 511;

struct KQModData;

class KQMod {
public:
    KQMod();
    ~KQMod();
    KQMod(const KQMod&) = delete;
    KQMod& operator=(const KQMod&) = delete;

    // The three builds; each first empties the tables. False only for an empty path,
    // or, with validation, when the package fails its checks.
    bool Init(const KQString& path);
    bool InitFromDirectoryFile(const KQString& path);
    bool InitWithValidation(const KQString& path);

    // Lookups take the file-name part of name (after its last backslash).
    bool FindFile(const KQString& name, KQString* fullPath) const;
    bool FindFileAnyExtension(KQString& name) const;
    void FindFiles(KQArray<KQString>& out, const KQString& directory, const KQString& extension) const;
    void FindFilesWithPrefix(KQArray<KQString>& out, const KQString& directory, const KQString& extension,
                             const KQString& prefix) const;
    void FindFilesWithExtension(KQArray<KQString>& out, const KQString& extension) const;
    bool HasDirectory(const KQString& path) const;
    std::uint32_t Dump() const;

    // Removes the package from the disk.
    void RemoveContent();

    const KQString& GetPath() const;
    std::uint32_t GetNumFiles() const;
    bool IsXboxContentPackage() const;
    void SetXboxContentPackage(bool package);
    const KQUnicodeString& GetDisplayName() const;
    void SetDisplayName(const KQUnicodeString& name);
    std::uint32_t GetContentFlags() const;
    void SetContentFlags(std::uint32_t flags);
    std::uint64_t GetOfferingId() const;
    void SetOfferingId(std::uint64_t id);

    // One step of the scan: the directory and, depth first, everything below it.
    void AddPathAndFiles(const KQString& path);
    // True when the file does not match its signature or cannot be checked.
    bool IsFileChanged(const KQString& fullPath, const plat::ContentSignatures* sigHandle) const;

    // The console variable "checkfordupefiles": the scan reports files whose name an
    // earlier directory of the same mod already holds.
    static bool& CheckForDupeFiles();

private:
    void BeginBuild(const KQString& root);
    void EndBuild();
    // Reads root + "\directory.txt"; false when a line had to be refused.
    bool ReadDirectoryFile();
    bool AddFile(const KQString& name, std::uint32_t directoryIndex);
    std::int32_t AddDirectory(const KQString& directory);
    std::int32_t FindFileIndex(const KQString& fileName) const;

    KQModData* mp;
};
