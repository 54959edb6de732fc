// KQXSavedGameMgr: the player's saved games on the user-data drive: the list (newest
// first), space checks, and one signed data file open at a time, written or read as
// length-prefixed records. Every operation answers a KQXSavedGameResult code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/savegame/KQXSavedGame.h"
#include "platform/kernel/KernelFileIO.h"

// The data file "<directory>S<type>.xsv":
//   0  4  total file size in bytes, header included
//   4 20  signature of every byte from offset 24 to the end
//  24     records: a 32-bit length n (1 to 250000), then n bytes
// The signature is made under the drive's key over the saved game's identity (see
// SignIdentity) and then the records. A file larger than kMaxFileSize is damaged.
// A save is written beside the old data file (and thumbnail) and takes their place only
// when it is complete, so a failed or interrupted save leaves the previous one loadable.
class KQXSavedGameMgr {
public:
    static constexpr std::uint32_t kHeaderSize = 4 + plat::kSignatureSize;
    static constexpr std::uint32_t kMaxRecordLength = 250000;
    static constexpr std::uint32_t kBlockSize = plat::kSavedGameBlockSize;
    static constexpr std::uint32_t kMaxFileName = KQXSavedGame::kMaxDirectory + 16;
    // A data file is read whole into memory; no save of this game comes near this size
    // (a quarter of the memory of the machine it was made for), and a larger file is
    // refused as damaged before anything is allocated for it. Saves stop short of it too.
    static constexpr std::uint32_t kMaxFileSize = 16u << 20;

    // Adds the saved game's identity, the name of its directory (the directory path
    // "U:\1A2B3C4D5E6F\" gives "1A2B3C4D5E6F") and its display name (the one its name
    // file holds), to a signature just begun: a data file copied over another saved
    // game's, or a name file swapped between two, fails the check. False when it cannot
    // be added.
    static bool SignIdentity(plat::SignatureContext* signature, const char* directory, const char16_t* displayName);

    KQXSavedGameMgr();
    ~KQXSavedGameMgr();
    KQXSavedGameMgr(const KQXSavedGameMgr&) = delete;
    KQXSavedGameMgr& operator=(const KQXSavedGameMgr&) = delete;

    // Selects drive 'U' and computes its blocks.
    void Init();
    // Lists the drive's saved games, newest first.
    void RefreshList();
    std::uint32_t GetNumSavedGames() const { return mSavedGames.Size(); }
    // The listed saved game; an empty one (asserted) for an index outside the list.
    const KQXSavedGame& GetSavedGame(std::uint32_t index) const { return mSavedGames.Get(index); }

    // The data file's game path; false when it does not fit strFile (size bytes).
    bool GetFileName(const KQXSavedGame& savedGame, char* strFile, std::size_t size) const;
    bool GetFileName(std::uint32_t index, char* strFile, std::size_t size) const;

    // Save: OpenForWrite (announcedSize above 0 is checked with HasRoomFor first),
    // WriteRecord for each record, Close. The image may be null.
    std::uint32_t OpenForWrite(std::int32_t type, const char16_t* name, const KQImage* image,
                               std::int32_t announcedSize);
    std::uint32_t WriteRecord(const void* data, std::uint32_t len);
    // Load: OpenForRead with a list index (reads and checks the whole file), ReadRecord
    // until the caller's format is complete, Close. ReadRecord hands out a new buffer
    // the caller frees with delete[].
    std::uint32_t OpenForRead(std::uint32_t index);
    std::uint32_t ReadRecord(std::uint8_t** data, std::uint32_t* len);
    // Finishes a save (header, then the new file replaces the old) or frees a load.
    std::uint32_t Close();
    // Raw transfers on the open file; they bypass the records and the signature.
    std::uint32_t Write(const void* data, std::uint32_t len);
    std::uint32_t Read(void* data, std::uint32_t len);

    std::uint32_t DeleteSavedGame(std::uint32_t index);
    void DeleteAllSavedGames();
    // Index in the list, or -1. Damaged entries (KQXSavedGame::IsDamaged) have no name
    // to find them by; they are listed for deletion only, and load as damaged.
    std::int32_t FindByName(const char16_t* name) const;
    std::int32_t FindByNameAndType(const char16_t* name, std::int32_t type) const;

    // Whether a saved game of `bytes` data fits; when not, *shortfall (if given) gets
    // the missing bytes.
    bool HasRoomFor(std::uint64_t bytes, std::uint64_t* shortfall);
    // Drive bytes a saved game of `bytes` data takes; 0 without a drive.
    std::uint64_t SizeNeeded(std::uint64_t bytes) const;
    void UpdateFreeSpace();
    bool GetDiskSpace(std::uint64_t* total, std::uint64_t* used, std::uint64_t* free) const;

    char GetDriveLetter() const { return mDrive.GetLetter(); }
    void SetDrive(char letter);
    bool HasDrive() const { return mDrive.GetLetter() != 0; }
    std::uint32_t GetTotalBlocks() const { return mDrive.mTotalBlocks; }
    std::uint32_t GetFreeBlocks() const { return mDrive.mFreeBlocks; }
    std::uint32_t GetLastError() const { return mLastError; }

    // Counts the drive's saved games without listing them.
    std::uint32_t CountSavedGames() const;
    std::uint32_t GetBlockSize() const { return kBlockSize; }
    std::uint32_t GetSectorSize() const;
    std::uint32_t GetClusterSize() const;

private:
    bool IsOpen() const { return mFileHandle.IsValid() || mContents != nullptr; }
    std::uint32_t FailWith(std::uint32_t error);  // records the platform error, answers 11 or 3
    std::uint32_t WriteBytes(const void* data, std::uint32_t len);
    void AbandonWrite();
    void FreeContents();
    // Answers the code for a signature that could not begin, with a log line for a key
    // file that holds no key.
    std::uint32_t SignatureRefused();

    KQXSavedGameDrive mDrive;
    KQArray<KQXSavedGame> mSavedGames;
    std::uint32_t mLastError;
    bool mOpenForRead;
    plat::FileHandle mFileHandle;
    plat::SignatureContext* mSignature;
    std::uint8_t mStoredSignature[plat::kSignatureSize];
    std::uint8_t* mContents;
    std::uint32_t mContentsLen;
    std::uint8_t* mCurContentsPtr;
    // While writing: the file being written and the one it replaces on Close, the
    // thumbnail likewise, and the
    // first failure since OpenForWrite (0 for none), which Close answers instead.
    char mWritePath[kMaxFileName];
    char mTargetPath[kMaxFileName];
    char mImagePath[kMaxFileName];         // the finished save's thumbnail
    char mPendingImagePath[kMaxFileName];  // its new thumbnail, or "" when none was written
    std::uint32_t mWriteFailure;
    std::uint64_t mWrittenSize;  // bytes of the data file written so far
};
