// KQModSystem: the file system every loader finds and opens its files through. Mod 0
// is the base data, then the content packages in package-id order; a lower-case file
// name resolves to the first mod that has it, else to the development data server.
#pragma once

#include <cstdint>
#include <iostream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "platform/kernel/KernelContent.h"

class KQMod;

// Open modes, as the standard library's bits: input 0x01, output 0x02, binary 0x20.
inline constexpr std::uint32_t kModOpen_InputText = 0x01;
inline constexpr std::uint32_t kModOpen_InputBinary = 0x21;
inline constexpr std::uint32_t kModOpen_OutputText = 0x02;
inline constexpr std::uint32_t kModOpen_OutputBinary = 0x22;

// A package set: bit n (byte n / 8, bit n % 8) stands for the package whose package id
// (the low 16 bits of its offering id) is n. Only ids 1 to 63 are ever loaded.
inline constexpr std::uint32_t kPackageSetBytes = 8;
inline constexpr std::uint32_t kMaxPackageId = 63;
// The failed id ValidateAndLoadMod reports when no package is left.
inline constexpr std::uint32_t kNoPackageId = 0xFFFFFFFFu;

struct KQModSystemData;

class KQModSystem {
public:
    // The game manager makes the one instance; construction starts the data-server link.
    KQModSystem();
    ~KQModSystem();
    KQModSystem(const KQModSystem&) = delete;
    KQModSystem& operator=(const KQModSystem&) = delete;

    static KQModSystem* Get();

    // Mods. The add operations answer the new index, or -1.
    void AddDiscMod();
    std::int32_t AddMod(const KQString& path);
    std::int32_t AddMod(const KQString& path, bool validate);
    std::int32_t FindMod(const KQString& path) const;
    std::int32_t FindModByName(const KQUnicodeString& name) const;
    KQMod* GetMod(std::uint32_t i) const;
    std::uint32_t GetNumMods() const;
    void DeleteMod(std::uint32_t modNdx);
    std::uint32_t DumpMods() const;

    // Lookups.
    bool FindFile(const KQString& name, KQString* fullPath) const;
    bool FindFileAnyExtension(KQString& name) const;
    std::int32_t FindModForFile(const KQString& name) const;
    void FindFiles(KQArray<KQString>& out, const KQString& directory, const KQString& extension) const;
    void FindAllFiles(KQArray<KQString>& out, const KQString& extension) const;
    std::uint32_t FindFilesWithPrefix(KQArray<KQString>& out, const KQString& directory, const KQString& extension,
                                      const KQString& prefix) const;
    bool FileExists(const KQString& path) const;

    // Streams. The caller gives each back through CloseForRead / CloseForWrite.
    std::istream* OpenForRead(const KQString& name, std::uint32_t mode);
    std::istream* OpenForReadText(const KQString& name) { return OpenForRead(name, kModOpen_InputText); }
    std::istream* OpenForReadBinary(const KQString& name) { return OpenForRead(name, kModOpen_InputBinary); }
    void CloseForRead(std::istream* strm);
    std::ostream* OpenForWrite(const KQString& name, std::uint32_t mode);
    std::ostream* OpenForWriteText(const KQString& name) { return OpenForWrite(name, kModOpen_OutputText); }
    std::ostream* OpenForWriteBinary(const KQString& name) { return OpenForWrite(name, kModOpen_OutputBinary); }
    void CloseForWrite(std::ostream* strm);
    // Input streams handed out and not yet given back, over the whole program.
    static std::int32_t GetOpenInputStreamCount();

    // Copies a disc file (the same path on d:) to a hard-disk path, through a temporary
    // file, so the target never holds a partial copy.
    bool CopyToHardDisk(const KQString& path);

    // Content packages on t:\.
    bool HasContentPackages() const;
    // Validates and loads the next package, one per call: true when it loaded; false
    // with its low 32 id bits in failedId when it failed, or kNoPackageId at the end.
    bool ValidateAndLoadMod(std::uint32_t* failedId, KQString* path);
    void RemoveContentPackage(const KQString& path);
    void ActivateAllXBoxMods();
    void ActivatePackages(const std::uint8_t packages[kPackageSetBytes]);
    std::uint32_t GetActivePackageBits(std::uint8_t packages[kPackageSetBytes]) const;
    void GetLoadedPackageBits(std::uint8_t packages[kPackageSetBytes]) const;
    static bool HasPackages(const std::uint8_t held[kPackageSetBytes], const std::uint8_t needed[kPackageSetBytes]);
    static bool ListMissingPackages(const std::uint8_t held[kPackageSetBytes],
                                    const std::uint8_t needed[kPackageSetBytes], std::uint32_t* count,
                                    KQUnicodeString* text);
    void SortMods();

    // Globs. A handle stays valid until its own CloseGlob, whatever else is closed.
    bool OpenGlob(const KQString& path, std::int32_t* globHandle);
    std::iostream* GetNextGlobFile(std::int32_t globHandle, KQString* name);
    // True when GetNextGlobFile stopped at a fault rather than at the last entry.
    bool GlobFailed(std::int32_t globHandle) const;
    void CloseGlob(std::int32_t globHandle);
    std::int32_t GetGlobFileCount(std::int32_t globHandle) const;
    void ResetGlobBuffers(std::int32_t globHandle);
    void SetGlobGrowable(std::int32_t globHandle);

private:
    // Both AddMods: the index of a mod already there for the path, else a new mod
    // built by `init` and added, or -1 when it cannot be made or built.
    std::int32_t AddNewMod(const KQString& path, bool (KQMod::*init)(const KQString&));
    std::int32_t LoadPackage(const plat::ContentData& content, bool validate);
    bool IsPackageAcceptable(const plat::ContentData& content) const;
    void RemovePackageMods();

    KQModSystemData* mp;
};

// Holds a stream from OpenForRead and gives it back when the holder goes out of scope.
class KQModStreamCloser {
public:
    explicit KQModStreamCloser(std::istream* stream) : mStream(stream) {}
    ~KQModStreamCloser();
    KQModStreamCloser(const KQModStreamCloser&) = delete;
    KQModStreamCloser& operator=(const KQModStreamCloser&) = delete;

private:
    std::istream* mStream;
};
