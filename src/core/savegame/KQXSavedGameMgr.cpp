/*
 * Lists the saved games of one drive and reads or writes one of them at a time as a header
 * followed by length-prefixed records. A save runs through OpenForWrite, WriteRecord for each
 * record and Close; the data goes to a temporary file, and Close fills in the header and swaps it
 * in. A load runs through OpenForRead, which takes the whole file into memory and checks its
 * signature, then ReadRecord and Close. Both directions sign the saved game's identity first and
 * the record bytes after it, in the same order. The open state lives in the members, so each
 * successful open needs its Close before the next one.
 */
#include "core/savegame/KQXSavedGameMgr.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelErrors.h"

// An assertion reported under a fixed condition text: the saved-game reports name the
// data file's handle and the signature calls' status the same way in every build.
#define KQ_SAVE_ASSERT(cond, text)                                       \
    do {                                                                 \
        static std::atomic<bool> kqSaveAssertFired_{false};              \
        KQVerifyAt(static_cast<bool>(cond), kqSaveAssertFired_, __FILE__, __LINE__, text); \
    } while (0)

namespace {

constexpr std::uint64_t kFourGiB = 0x100000000ull;
constexpr std::uint32_t kImageReserve = 4096;  // room kept for the thumbnail and the name

std::uint32_t ReadLE32(const std::uint8_t* at) {
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void WriteLE32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A null name matches nothing, not even another null. "Q_1" against "Q_12" stops at index 3, where
// the terminator and '2' differ, so a name does not match its own prefix.
bool SameName(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    std::uint32_t i = 0;
    for (; i < KQXSavedGame::kMaxName && a[i] && a[i] == b[i]; ++i) {
    }
    return i == KQXSavedGame::kMaxName || a[i] == b[i];
}

}  // namespace

// The paths start as empty strings, which AbandonWrite and Close take to mean that there is no
// such file to delete or move.
KQXSavedGameMgr::KQXSavedGameMgr()
    : mSavedGames(1),
      mLastError(0),
      mOpenForRead(false),
      mSignature(nullptr),
      mStoredSignature{},
      mContents(nullptr),
      mContentsLen(0),
      mCurContentsPtr(nullptr),
      mWritePath{},
      mTargetPath{},
      mImagePath{},
      mPendingImagePath{},
      mWriteFailure(0),
      mWrittenSize(0) {}

// Only Close puts a new data file in place, so a save counts as made only once Close has returned
// success.
KQXSavedGameMgr::~KQXSavedGameMgr() {
    // A save still open is abandoned: the old data file stays.
    if (mFileHandle.IsValid() && !mOpenForRead) AbandonWrite();
    if (mFileHandle.IsValid()) plat::FileClose(mFileHandle);
    if (mSignature) plat::SignatureEnd(mSignature, nullptr);
    FreeContents();
    mSavedGames.Clear();
}

void KQXSavedGameMgr::Init() { SetDrive('U'); }

// The list is not touched: it keeps the former drive's games until RefreshList is called.
void KQXSavedGameMgr::SetDrive(char letter) {
    mDrive = KQXSavedGameDrive(letter);
    UpdateFreeSpace();
}

// Rebuilds the list from the drive, so indexes obtained earlier no longer hold afterwards.
void KQXSavedGameMgr::RefreshList() {
    mSavedGames.Clear();
    if (!HasDrive()) return;
    // The callback captures nothing, so the list it adds to travels through the context pointer.
    plat::EnumerateSavedGames(
        mDrive.GetRootPath(),
        [](const plat::SavedGameData& data, void* context) {
            static_cast<KQArray<KQXSavedGame>*>(context)->Add(KQXSavedGame(data));
            return true;
        },
        &mSavedGames);
    // Newest first. The comparison has to be strict, as std::sort requires, so equal times must
    // not count as before one another.
    std::sort(mSavedGames.begin(), mSavedGames.end(), [](const KQXSavedGame& a, const KQXSavedGame& b) {
        return a.GetLastWriteTime() > b.GetLastWriteTime();
    });
}

bool KQXSavedGameMgr::GetFileName(const KQXSavedGame& savedGame, char* strFile, std::size_t size) const {
    KQASSERT(strFile != NULL);
    if (!strFile || size == 0) return false;
    // The type is part of the file name: a quick mission (type 1) has its records in "S1.xsv". A
    // record with the wrong type would therefore look for a file that was never written.
    int n = std::snprintf(strFile, size, "%sS%d.xsv", savedGame.GetDirectory(), static_cast<int>(savedGame.GetType()));
    if (n <= 0 || static_cast<std::size_t>(n) >= size) {
        strFile[0] = '\0';
        return false;
    }
    return true;
}

bool KQXSavedGameMgr::GetFileName(std::uint32_t index, char* strFile, std::size_t size) const {
    return GetFileName(mSavedGames.Get(index), strFile, size);
}

// Keeps the platform's code in mLastError and reduces it to a result. A full disk met while
// writing comes back as kSavedGame_Failed, so the exact cause has to be taken from mLastError.
std::uint32_t KQXSavedGameMgr::FailWith(std::uint32_t error) {
    mLastError = error;
    return error == plat::kErrorDeviceNotConnected ? kSavedGame_DeviceRemoved : kSavedGame_Failed;
}

// Feeds the display name and directory into the signature, so a data file moved to another saved
// game no longer matches. Each part is preceded by its length; otherwise the name "AB" with
// directory "C" would give the same bytes as "A" with "BC". OpenForWrite and OpenForRead both call
// this before any record bytes, and a change to the bytes or their order would make existing saves
// fail the check.
bool KQXSavedGameMgr::SignIdentity(plat::SignatureContext* signature, const char* directory,
                                   const char16_t* displayName) {
    if (!signature || !directory || !displayName) return false;
    std::uint32_t units = 0;
    while (displayName[units] != 0 && units < KQXSavedGame::kMaxName) ++units;
    std::uint8_t nameBytes[4 + 2 * KQXSavedGame::kMaxName];
    WriteLE32(nameBytes, units);
    for (std::uint32_t i = 0; i < units; ++i) {
        // Two bytes for each character, low byte first, so the signed bytes do not depend on the
        // machine's byte order.
        nameBytes[4 + 2 * i] = static_cast<std::uint8_t>(displayName[i] & 0xFF);
        nameBytes[5 + 2 * i] = static_cast<std::uint8_t>(displayName[i] >> 8);
    }
    if (!plat::SignatureUpdate(signature, nameBytes, 4 + 2 * units)) return false;
    const char* name = directory;
    // Drive letter and outer backslashes are left out: "U:\ABC\" is signed as "ABC" with length 3,
    // whatever letter the drive has.
    if (name[0] && name[1] == ':') name += 2;
    while (*name == '\\') ++name;
    std::size_t length = std::strlen(name);
    while (length > 0 && name[length - 1] == '\\') --length;
    std::uint8_t count[4];
    WriteLE32(count, static_cast<std::uint32_t>(length));
    return plat::SignatureUpdate(signature, count, sizeof count) && plat::SignatureUpdate(signature, name, length);
}

// Has to be called straight after SignatureBegin has failed, because it reads the platform's last
// error.
std::uint32_t KQXSavedGameMgr::SignatureRefused() {
    mLastError = plat::GetLastError();
    if (mLastError == plat::kErrorDeviceNotConnected) return kSavedGame_DeviceRemoved;
    if (mLastError == plat::kErrorInvalidData)
        KQDebugPrintf("KQXSavedGameMgr: %s%s is not a saved-game key (wrong size); it is left as it is and saved games "
                      "are neither written nor loaded\n",
                      mDrive.GetRootPath(), plat::kSaveKeyFileName);
    return kSavedGame_SignatureFailed;
}

std::uint32_t KQXSavedGameMgr::OpenForWrite(std::int32_t type, const char16_t* name, const KQImage* image,
                                            std::int32_t announcedSize) {
    if (IsOpen()) return kSavedGame_AlreadyOpen;
    // A size of 0 or less means that none was announced, and the space check is skipped.
    if (announcedSize > 0 && !HasRoomFor(static_cast<std::uint64_t>(announcedSize), nullptr))
        return kSavedGame_NotEnoughSpace;
    mOpenForRead = false;
    mWriteFailure = 0;
    mWrittenSize = 0;

    // The key is looked at (and made for the drive's first save) before anything is
    // created, so that a drive whose key cannot be used is left as it is.
    mSignature = plat::SignatureBegin(mDrive.GetRootPath(), plat::SignatureUse::Sign);
    if (!mSignature) return SignatureRefused();

    KQXSavedGame savedGame;
    // OpenAlways takes an existing saved game of that name as well as a new one. Its present files
    // stay untouched, since all writing below goes to temporary names.
    std::uint32_t result = savedGame.Create(GetDriveLetter(), name, plat::kSavedGameOpenAlways, type);
    if (result == kSavedGame_Success && !SignIdentity(mSignature, savedGame.GetDirectory(), savedGame.GetName()))
        result = kSavedGame_SignatureFailed;
    if (result != kSavedGame_Success) {
        // The context was opened before the saved game, so it has to be ended here; left set, it
        // would still be there at the next open.
        plat::SignatureEnd(mSignature, nullptr);
        mSignature = nullptr;
        return result;
    }

    // The records go to a file beside the data file, the thumbnail likewise; Close puts
    // them in the old files' places.
    int n = std::snprintf(mWritePath, sizeof mWritePath, "%sS%d.tmp", savedGame.GetDirectory(), static_cast<int>(type));
    if (!GetFileName(savedGame, mTargetPath, sizeof mTargetPath) ||
        !savedGame.GetFilePath(KQXSavedGame::kImageFileName, mImagePath, sizeof mImagePath) || n <= 0 ||
        static_cast<std::size_t>(n) >= sizeof mWritePath) {
        // Emptied because AbandonWrite deletes the file this names, and a path cut short could
        // name a different one.
        mWritePath[0] = '\0';
        result = FailWith(plat::kErrorInsufficientBuffer);
        AbandonWrite();
        return result;
    }
    mPendingImagePath[0] = '\0';
    // A thumbnail that cannot be written does not stop the save. The pending path then stays
    // empty, and Close leaves the old thumbnail alone.
    if (image && savedGame.WriteImage(*image, KQXSavedGame::kPendingImageFileName))
        savedGame.GetFilePath(KQXSavedGame::kPendingImageFileName, mPendingImagePath, sizeof mPendingImagePath);

    mFileHandle = plat::FileOpen(mWritePath, plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways);
    if (!mFileHandle.IsValid()) {
        result = FailWith(plat::GetLastError());
        AbandonWrite();
        return result;
    }

    // The header is a place-holder until Close knows the size and the signature.
    std::uint8_t header[kHeaderSize] = {};
    // Written with WriteBytes and not WriteRecord, so the header is neither framed nor signed; the
    // signature it will hold could not cover itself.
    result = WriteBytes(header, kHeaderSize);
    if (result != kSavedGame_Success) {
        AbandonWrite();
        return result;
    }
    mWrittenSize = kHeaderSize;
    return kSavedGame_Success;
}

// A short write counts as a failure too, so success means that all len bytes were taken.
std::uint32_t KQXSavedGameMgr::WriteBytes(const void* data, std::uint32_t len) {
    std::uint32_t written = 0;
    if (plat::FileWrite(mFileHandle, data, len, &written) && written == len) return kSavedGame_Success;
    return FailWith(plat::GetLastError());
}

// Stores a record as a four-byte length and its data, and signs both: a 10-byte record adds 14
// bytes, beginning 0A 00 00 00. ReadRecord depends on this framing. The caller may leave checking
// to Close, because the first failure is remembered and makes Close drop the whole save.
std::uint32_t KQXSavedGameMgr::WriteRecord(const void* data, std::uint32_t len) {
    KQ_SAVE_ASSERT(mFileHandle.IsValid(), "mFileHandle != INVALID_HANDLE_VALUE");
    if (!mFileHandle.IsValid() || mOpenForRead || !mSignature) return kSavedGame_NotOpen;
    // A record the reader would refuse must not make a save that can never load.
    if (!KQVERIFY(len <= kMaxRecordLength && len > 0) || !data || mWrittenSize + 4 + len > kMaxFileSize) {
        // Keeps the first failure only, so Close reports the original cause and not one that
        // followed from it.
        if (!mWriteFailure) mWriteFailure = kSavedGame_Damaged;
        return kSavedGame_Damaged;
    }
    mWrittenSize += 4 + len;
    std::uint8_t length[4];
    WriteLE32(length, len);
    std::uint32_t result = WriteBytes(length, 4);
    if (result == kSavedGame_Success) {
        bool signedLength = plat::SignatureUpdate(mSignature, length, 4);
        KQ_SAVE_ASSERT(signedLength, "dwSuccess == ERROR_SUCCESS");
        result = WriteBytes(data, len);
        if (result == kSavedGame_Success) {
            bool signedData = plat::SignatureUpdate(mSignature, data, len);
            KQ_SAVE_ASSERT(signedData, "dwSuccess == ERROR_SUCCESS");
        }
    }
    if (result != kSavedGame_Success && !mWriteFailure) mWriteFailure = result;
    return result;
}

std::uint32_t KQXSavedGameMgr::Write(const void* data, std::uint32_t len) {
    KQ_SAVE_ASSERT(mFileHandle.IsValid(), "mFileHandle != INVALID_HANDLE_VALUE");
    KQASSERT(mOpenForRead == false);
    if (!mFileHandle.IsValid() || mOpenForRead) return kSavedGame_NotOpen;
    std::uint32_t result = WriteBytes(data, len);
    if (result != kSavedGame_Success && !mWriteFailure) mWriteFailure = result;
    mWrittenSize += len;
    return result;
}

std::uint32_t KQXSavedGameMgr::Read(void* data, std::uint32_t len) {
    KQASSERT(mOpenForRead == true);
    if (!mFileHandle.IsValid()) return kSavedGame_NotOpen;
    std::uint32_t got = 0;
    bool ok = plat::FileRead(mFileHandle, data, len, &got);
    if (ok && got == len) return kSavedGame_Success;
    return FailWith(ok ? plat::kErrorHandleEof : plat::GetLastError());  // short: the end came first
}

// Gives up a save at any stage of OpenForWrite or Close: each step runs only if there is something
// to undo. The file is closed before it is deleted, and the data file at mTargetPath is left
// alone, so the previous save survives.
void KQXSavedGameMgr::AbandonWrite() {
    if (mSignature) plat::SignatureEnd(mSignature, nullptr);
    mSignature = nullptr;
    if (mFileHandle.IsValid()) plat::FileClose(mFileHandle);
    if (mWritePath[0]) plat::FileDelete(mWritePath);
    if (mPendingImagePath[0]) plat::FileDelete(mPendingImagePath);
    mWritePath[0] = '\0';
    mTargetPath[0] = '\0';
    mPendingImagePath[0] = '\0';
}

std::uint32_t KQXSavedGameMgr::Close() {
    // OpenForRead has already closed its file, so ending a load mainly means freeing the contents.
    // This branch comes first because the checks below hold only for a save.
    if (mOpenForRead) {
        FreeContents();
        mOpenForRead = false;
        if (mFileHandle.IsValid()) plat::FileClose(mFileHandle);
        return kSavedGame_Success;
    }
    KQ_SAVE_ASSERT(mFileHandle.IsValid(), "mFileHandle != INVALID_HANDLE_VALUE");
    KQ_SAVE_ASSERT(mSignature != nullptr, "mSignature != INVALID_HANDLE_VALUE");
    if (!mFileHandle.IsValid() || !mSignature) return kSavedGame_NotOpen;

    // After a failed write the header is not filled in, and the code goes straight on to
    // AbandonWrite.
    std::uint32_t result = mWriteFailure;
    if (result == kSavedGame_Success) {
        std::uint8_t header[kHeaderSize];
        std::uint64_t size = 0;
        // The place-holder header is already in the file, so this is the full size that
        // OpenForRead will compare. A single 10-byte record gives kHeaderSize + 14.
        bool sized = plat::FileGetSize(mFileHandle, &size);
        // The signature goes right behind the four size bytes. The context is finished by this
        // call, so the member is set to null to keep AbandonWrite from ending it a second time.
        bool signedOk = plat::SignatureEnd(mSignature, header + 4);
        mSignature = nullptr;
        KQ_SAVE_ASSERT(signedOk, "dwSuccess == ERROR_SUCCESS");
        if (!sized) {
            result = FailWith(plat::GetLastError());
        } else if (!signedOk) {
            result = kSavedGame_SignatureFailed;
        } else if (size > kMaxFileSize) {
            result = kSavedGame_Damaged;  // no load would take it
        } else {
            WriteLE32(header, static_cast<std::uint32_t>(size));
            // Back to the start, so the real header overwrites the zeros and the records behind it
            // stay where they are.
            if (!plat::FileSeek(mFileHandle, 0)) result = FailWith(plat::GetLastError());
            else result = WriteBytes(header, kHeaderSize);
        }
        // The new file must be on the disk before it replaces the old one.
        if (result == kSavedGame_Success && !plat::FileFlush(mFileHandle)) result = FailWith(plat::GetLastError());
    }
    if (result == kSavedGame_Success) {
        // The file is closed before it is moved, and a close that fails counts as a failed save,
        // so the old data file is not replaced.
        bool closed = plat::FileClose(mFileHandle);
        if (!closed) result = FailWith(plat::GetLastError());
        else if (!plat::FileReplace(mWritePath, mTargetPath)) result = FailWith(plat::GetLastError());
    }
    if (result != kSavedGame_Success) {
        AbandonWrite();
    } else if (mPendingImagePath[0] && !plat::FileReplace(mPendingImagePath, mImagePath)) {
        // The records are saved; an old thumbnail beside them is all this costs.
        mLastError = plat::GetLastError();
        plat::FileDelete(mPendingImagePath);
    }
    // Both names are spent, whether the files were moved or deleted. Clearing them keeps a later
    // AbandonWrite from deleting anything under them.
    mWritePath[0] = '\0';
    mTargetPath[0] = '\0';
    mPendingImagePath[0] = '\0';
    mWriteFailure = 0;
    UpdateFreeSpace();
    return result;
}

// The read position points into mContents, so the two are reset together. Calling this with
// nothing loaded does no harm.
void KQXSavedGameMgr::FreeContents() {
    delete[] mContents;
    mContents = nullptr;
    mContentsLen = 0;
    mCurContentsPtr = nullptr;
}

// Loads and checks the whole file before any record is handed out, so ReadRecord works from memory
// alone. After success mOpenForRead stays true until Close, although the file itself is already
// closed.
std::uint32_t KQXSavedGameMgr::OpenForRead(std::uint32_t index) {
    if (IsOpen()) return kSavedGame_AlreadyOpen;
    if (!KQVERIFY(index < mSavedGames.Size()) || mSavedGames[index].IsEmpty()) return kSavedGame_Failed;
    if (mSavedGames[index].IsDamaged()) return kSavedGame_Damaged;
    // Set early, so each return before finish exists has to set it back, or the manager would
    // still count as reading.
    mOpenForRead = true;

    char path[kMaxFileName];
    if (!GetFileName(mSavedGames[index], path, sizeof path)) {
        mOpenForRead = false;
        return FailWith(plat::kErrorInsufficientBuffer);
    }
    plat::FileHandle file = plat::FileOpen(path, plat::FileAccess::Read, plat::FileDisposition::OpenExisting, true);
    if (!file.IsValid()) {
        mOpenForRead = false;
        return FailWith(plat::GetLastError());
    }
    // From here on every way out closes the file and leaves nothing open.
    auto finish = [&](std::uint32_t result) {
        // The result passed in is worked out before this runs, so a GetLastError in the argument
        // still sees the call that failed and not this close.
        plat::FileClose(file);
        if (result != kSavedGame_Success) {
            FreeContents();
            mOpenForRead = false;
        }
        return result;
    };

    std::uint8_t header[kHeaderSize];
    std::uint32_t got = 0;
    std::uint64_t fileSize = 0;
    if (!plat::FileGetSize(file, &fileSize)) return finish(FailWith(plat::GetLastError()));
    if (!plat::FileRead(file, header, kHeaderSize, &got)) return finish(FailWith(plat::GetLastError()));
    // A file too short for its header, whose size field disagrees, or larger than any
    // save, is damaged; nothing is allocated for it.
    if (got != kHeaderSize || fileSize == 0 || ReadLE32(header) != fileSize || fileSize > kMaxFileSize)
        return finish(kSavedGame_Damaged);
    std::memcpy(mStoredSignature, header + 4, plat::kSignatureSize);

    // A load never makes a key: without one no save of the drive can be trusted.
    plat::SignatureContext* signature = plat::SignatureBegin(mDrive.GetRootPath(), plat::SignatureUse::Check);
    if (!signature) {
        // A missing key is reported as a damaged save, while other refusals go through
        // SignatureRefused, which tells a removed device from an unusable key.
        if (plat::GetLastError() == plat::kErrorFileNotFound) {
            mLastError = plat::kErrorFileNotFound;
            return finish(kSavedGame_Damaged);
        }
        return finish(SignatureRefused());
    }
    if (!SignIdentity(signature, mSavedGames[index].GetDirectory(), mSavedGames[index].GetName())) {
        // finish knows nothing of the local signature context, so each exit from here on has to
        // end it first.
        plat::SignatureEnd(signature, nullptr);
        return finish(kSavedGame_SignatureFailed);
    }
    KQASSERT(mContents == NULL);
    // A full header was read, so the subtraction cannot go below zero, and the size limit tested
    // above keeps the result within what a save may hold.
    mContentsLen = static_cast<std::uint32_t>(fileSize - kHeaderSize);
    KQASSERT(mContentsLen > 0);
    mContents = new (std::nothrow) std::uint8_t[mContentsLen];
    KQASSERT(mContents != 0);
    if (!mContents) {
        plat::SignatureEnd(signature, nullptr);
        return finish(kSavedGame_OutOfMemory);
    }
    mCurContentsPtr = mContents;

    std::uint32_t result = kSavedGame_Success;
    if (!plat::FileRead(file, mContents, mContentsLen, &got)) result = FailWith(plat::GetLastError());
    else if (got != mContentsLen) result = kSavedGame_Damaged;  // the file shrank while it was read
    if (result != kSavedGame_Success) {
        plat::SignatureEnd(signature, nullptr);
        return finish(result);
    }
    std::uint8_t computed[plat::kSignatureSize];
    // The writer signed each length and its data piece by piece in file order; the same bytes are
    // signed here as one block. The header stays out on both sides.
    bool signedOk = plat::SignatureUpdate(signature, mContents, mContentsLen);
    KQ_SAVE_ASSERT(signedOk, "dwSuccess == ERROR_SUCCESS");
    bool ended = plat::SignatureEnd(signature, computed);
    KQ_SAVE_ASSERT(ended, "dwSuccess == ERROR_SUCCESS");
    signedOk = signedOk && ended;
    if (!signedOk) return finish(kSavedGame_SignatureFailed);
    // The contents are kept only if the signature matches; otherwise finish frees them, and no
    // record can be read from them.
    if (std::memcmp(computed, mStoredSignature, plat::kSignatureSize) != 0) return finish(kSavedGame_Damaged);
    return finish(kSavedGame_Success);
}

// Hands out the next record as a new array, which the caller owns and frees with delete[]. There
// is no separate result for the end: a call after the last record finds 0 bytes left and returns
// kSavedGame_Damaged, so the caller has to know how many records to expect.
std::uint32_t KQXSavedGameMgr::ReadRecord(std::uint8_t** data, std::uint32_t* len) {
    KQASSERT(mCurContentsPtr);
    if (data) *data = nullptr;
    if (len) *len = 0;
    if (!data || !len) return kSavedGame_Failed;
    if (!mContents || !mCurContentsPtr) return kSavedGame_NotOpen;

    // Both the length field and the record must lie inside what is left.
    std::uint32_t left = mContentsLen - static_cast<std::uint32_t>(mCurContentsPtr - mContents);
    // Tested before the length is read, and it also keeps left - 4 below from wrapping. With
    // records of 10 and 6 bytes the contents are 24 long; after the first, 10 are left, and the
    // second passes because 6 is not above 10 - 4.
    if (left < 4) return kSavedGame_Damaged;
    *len = ReadLE32(mCurContentsPtr);
    KQASSERT(*len <= 250000 && *len > 0);
    if (*len == 0 || *len > kMaxRecordLength || *len > left - 4) {
        *len = 0;
        return kSavedGame_Damaged;
    }
    *data = new (std::nothrow) std::uint8_t[*len];
    KQASSERT(*data);
    if (!*data) {
        *len = 0;
        return kSavedGame_OutOfMemory;
    }
    std::memcpy(*data, mCurContentsPtr + 4, *len);
    // Moved on only after a complete copy, so a failed call, such as one that ran out of memory,
    // leaves the same record next in line.
    mCurContentsPtr += 4 + *len;
    return kSavedGame_Success;
}

std::uint32_t KQXSavedGameMgr::DeleteSavedGame(std::uint32_t index) {
    if (!KQVERIFY(index < mSavedGames.Size())) return kSavedGame_Failed;
    // Delete clears the record even when it fails. The entry then keeps its place in the list but
    // is empty, and the other indexes stay valid.
    std::uint32_t result = mSavedGames[index].Delete();
    UpdateFreeSpace();
    if (result == kSavedGame_Success) {
        std::uint32_t last = mSavedGames.Size() - 1;
        // Shifts the later entries down one by one, which keeps the order of the list; indexes
        // above the deleted one drop by 1.
        for (std::uint32_t i = index; i < last; ++i) mSavedGames[i] = mSavedGames[i + 1];
        mSavedGames[last] = KQXSavedGame();
        mSavedGames.Resize(last);
    }
    return result;
}

// Single failures are not reported and the list is emptied regardless; RefreshList shows whatever
// is still on the drive.
void KQXSavedGameMgr::DeleteAllSavedGames() {
    for (KQXSavedGame& savedGame : mSavedGames)
        if (!savedGame.IsEmpty()) savedGame.Delete();
    mSavedGames.Clear();
    UpdateFreeSpace();
}

// Damaged entries are passed over because their name is only that of their directory. The first
// match wins, which in a refreshed list is the most recently written one, and the index holds only
// until the list changes.
std::int32_t KQXSavedGameMgr::FindByName(const char16_t* name) const {
    for (std::uint32_t i = 0; i < mSavedGames.Size(); ++i)
        if (!mSavedGames[i].IsDamaged() && SameName(mSavedGames[i].GetName(), name)) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t KQXSavedGameMgr::FindByNameAndType(const char16_t* name, std::int32_t type) const {
    for (std::uint32_t i = 0; i < mSavedGames.Size(); ++i)
        if (!mSavedGames[i].IsDamaged() && mSavedGames[i].GetType() == type && SameName(mSavedGames[i].GetName(), name))
            return static_cast<std::int32_t>(i);
    return -1;
}

std::uint64_t KQXSavedGameMgr::SizeNeeded(std::uint64_t bytes) const {
    if (!HasDrive()) return 0;
    std::uint64_t cluster = GetClusterSize();
    // Without a cluster size the block size is used, which also keeps the rounding below from
    // dividing by zero.
    if (cluster == 0) cluster = kBlockSize;
    // Rounds up to whole clusters: with clusters of 16384 bytes, 20000 becomes 36383 / 16384 = 2
    // clusters, or 32768 bytes.
    auto up = [cluster](std::uint64_t x) { return (x + cluster - 1) / cluster * cluster; };
    // Data file and reserve are rounded separately because files do not share a cluster, and two
    // more clusters are added on top. With 16 KiB clusters everything but the data file comes to
    // 16384 + 32768 = 49152 bytes.
    return up(bytes + kHeaderSize) + up(kImageReserve) + 2 * cluster;
}

bool KQXSavedGameMgr::HasRoomFor(std::uint64_t bytes, std::uint64_t* shortfall) {
    if (shortfall) *shortfall = 0;
    std::uint64_t free = 0;
    plat::DiskSpace space;
    // A failed query leaves free at 0, so an unreadable drive counts as full.
    if (HasDrive() && plat::GetDiskSpace(mDrive.GetRootPath(), space)) free = space.freeBytesAvailable;
    std::uint64_t needed = SizeNeeded(bytes);
    // The comparison is strict, so an exact fit is refused. Without a drive both values are 0 and
    // the answer is false too, with a shortfall of 0, so callers have to go by the return value
    // and not by the shortfall.
    if (free >= kFourGiB || needed < free) return true;
    if (shortfall) *shortfall = needed - free;
    return false;
}

// Refreshes the block counts kept in mDrive. If the query fails, the former counts stay and the
// cause goes to mLastError.
void KQXSavedGameMgr::UpdateFreeSpace() {
    if (!HasDrive()) return;
    plat::DiskSpace space;
    if (!plat::GetDiskSpace(mDrive.GetRootPath(), space)) {
        mLastError = plat::GetLastError();
        return;
    }
    std::uint64_t total = space.totalBytes / kBlockSize;
    // Should the free space exceed the total, the unsigned subtraction would wrap, so used space
    // is taken as 0.
    std::uint64_t usedBytes = space.totalBytes > space.freeBytesAvailable ? space.totalBytes - space.freeBytesAvailable : 0;
    std::uint64_t used = usedBytes / kBlockSize;
    mDrive.mTotalBlocks = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total);
    // Used blocks are rounded down, so a partly used block counts as free: with 10 blocks in all
    // and 2.5 free, 7.5 used becomes 7 and 3 are reported. Used is never above total, so this
    // cannot wrap.
    std::uint64_t freeBlocks = total - used;
    mDrive.mFreeBlocks = freeBlocks > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(freeBlocks);
}

// Asks the drive at each call and gives bytes, unlike the block counts kept in mDrive. Each output
// may be null, and on false none of them is written.
bool KQXSavedGameMgr::GetDiskSpace(std::uint64_t* total, std::uint64_t* used, std::uint64_t* free) const {
    plat::DiskSpace space;
    if (!HasDrive() || !plat::GetDiskSpace(mDrive.GetRootPath(), space)) return false;
    if (total) *total = space.totalBytes;
    if (used) *used = space.totalBytes > space.freeBytesAvailable ? space.totalBytes - space.freeBytesAvailable : 0;
    if (free) *free = space.freeBytesAvailable;
    return true;
}

// Counts on the drive itself and leaves mSavedGames alone, so the number can differ from the
// list's size until RefreshList runs. Damaged entries are counted as well.
std::uint32_t KQXSavedGameMgr::CountSavedGames() const {
    std::uint32_t count = 0;
    if (!HasDrive()) return 0;
    plat::EnumerateSavedGames(
        mDrive.GetRootPath(),
        [](const plat::SavedGameData&, void* context) {
            ++*static_cast<std::uint32_t*>(context);
            return true;
        },
        &count);
    return count;
}

std::uint32_t KQXSavedGameMgr::GetSectorSize() const {
    return HasDrive() ? plat::GetDiskSectorSize(mDrive.GetRootPath()) : 0;
}

// Gives 0 without a drive; SizeNeeded has its own fallback for a size of 0.
std::uint32_t KQXSavedGameMgr::GetClusterSize() const {
    return HasDrive() ? plat::GetDiskClusterSize(mDrive.GetRootPath()) : 0;
}
