/*
 * Ties a display name and a directory on a drive to the operations on that saved game. A record is
 * filled either from a listing entry or by Create; an empty name marks it as unused, and the other
 * methods test for that first. Size, write time and thumbnail are looked up on first use and kept
 * in mutable fields, so the const getters may touch the drive. Whatever changes the files must
 * therefore reset those fields, as WriteImage and Clear do.
 */
#include "core/savegame/KQXSavedGame.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/savegame/KQThumbnail.h"
#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelFiles.h"

namespace {

// The first underscore of a quick-mission name must lie within this many characters.
constexpr std::uint32_t kMissionIDSearch = 123;

std::uint32_t CreateResult(std::uint32_t error) {
    if (error == plat::kErrorDeviceNotConnected) return kSavedGame_DeviceRemoved;
    if (error == plat::kErrorDiskFull) return kSavedGame_DriveFull;
    return kSavedGame_Failed;
}

}  // namespace

// The drive is mounted before the record is made, so the root path can be used as soon as the
// caller has it.
KQXSavedGameDrive KQXSavedGameDrive::Utility() {
    plat::MountUtilityDrive();
    return KQXSavedGameDrive('Z');
}

// The block counts are zeroed because they belonged to the former letter. The copy constructor
// comes through here too, so a copy-constructed drive starts with counts of 0, while assignment
// keeps them.
void KQXSavedGameDrive::SetLetter(char letter) {
    mRootPath[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    mRootPath[1] = ':';
    mRootPath[2] = '\\';
    mRootPath[3] = '\0';
    mTotalBlocks = 0;
    mFreeBlocks = 0;
}

KQXSavedGame::KQXSavedGame()
    : mSize(-1), mImageUnread(1), mType(kSavedGameType_Profile), mLastWriteTime(0), mDamaged(false) {
    mName[0] = 0;
    mDirectory[0] = '\0';
}

KQXSavedGame::KQXSavedGame(const plat::SavedGameData& data) : KQXSavedGame() {
    CopyName(data.name);
    std::snprintf(mDirectory, sizeof mDirectory, "%s", data.directory);
    // Reads mName, so the name has to be copied first.
    mType = FigureOutType();
    mLastWriteTime = data.lastWriteTime;
    mDamaged = data.damaged;
}

// Leaves mType as it is. Create depends on this, since it stores the type before it calls Clear.
void KQXSavedGame::Clear() {
    mName[0] = 0;
    mDirectory[0] = '\0';
    mSize = -1;
    mImage.Clear();
    mImageUnread = 1;
    mLastWriteTime = 0;
    mDamaged = false;
}

// A null name gives an empty one, and a longer one is cut at kMaxName, which leaves room for the
// terminator.
void KQXSavedGame::CopyName(const char16_t* name) {
    std::uint32_t n = 0;
    for (; name && n < kMaxName && name[n]; ++n) mName[n] = name[n];
    mName[n] = 0;
}

std::uint32_t KQXSavedGame::Create(char driveLetter, const char16_t* saveGameName, std::uint32_t disposition,
                                   std::int32_t type) {
    mType = type;
    KQASSERT(saveGameName != NULL);
    // From here on a failure leaves the record empty. The name passed in must not be this record's
    // own, which has just been blanked.
    Clear();
    if (!saveGameName) return kSavedGame_Failed;
    char root[4] = {static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter))), ':', '\\', '\0'};
    char directory[kMaxDirectory];
    if (!plat::CreateSavedGame(root, saveGameName, disposition, directory, sizeof directory))
        return CreateResult(plat::GetLastError());
    std::memcpy(mDirectory, directory, sizeof mDirectory);
    CopyName(saveGameName);
    return kSavedGame_Success;
}

std::uint32_t KQXSavedGame::Delete() {
    KQASSERT(!IsEmpty());
    if (IsEmpty()) return kSavedGame_Failed;
    char root[4] = {GetDriveLetter(), ':', '\\', '\0'};
    bool ok = mDamaged ? plat::DeleteSavedGameDirectory(mDirectory) : plat::DeleteSavedGame(root, mName);
    // Fetched before Clear, so that nothing done there can change it. The record is cleared
    // whether or not the deletion worked.
    std::uint32_t error = plat::GetLastError();
    Clear();
    if (ok) return kSavedGame_Success;
    return error == plat::kErrorDeviceNotConnected ? kSavedGame_DeviceRemoved : kSavedGame_Failed;
}

bool KQXSavedGame::WriteImage(const KQImage& image) { return WriteImage(image, kImageFileName); }

bool KQXSavedGame::WriteImage(const KQImage& image, const char* fileName) {
    if (IsEmpty() || image.IsEmpty()) return false;
    char path[kMaxDirectory + 16];
    if (!GetFilePath(fileName, path, sizeof path) || !KQWriteThumbnail(image, path)) return false;
    // The kept picture and size may no longer match the drive, so both are looked up again when
    // next asked for.
    mImage.Clear();
    mImageUnread = 1;
    mSize = -1;
    return true;
}

bool KQXSavedGame::GetFilePath(const char* fileName, char* path, std::size_t size) const {
    if (!path || size == 0) return false;
    path[0] = '\0';
    if (IsEmpty() || !fileName) return false;
    int n = std::snprintf(path, size, "%s%s", mDirectory, fileName);
    // snprintf returns the length it wanted, so a result equal to the size already means that the
    // path was cut.
    if (n <= 0 || static_cast<std::size_t>(n) >= size) {
        path[0] = '\0';
        return false;
    }
    return true;
}

const KQImage& KQXSavedGame::GetImage() const {
    if (IsEmpty()) {
        static const KQImage kNone;
        return kNone;
    }
    if (mImageUnread) {
        // Reset before the read, so a missing or unreadable thumbnail is looked for once and not
        // at every call.
        mImageUnread = 0;
        char path[kMaxDirectory + 16];
        if (GetFilePath(kImageFileName, path, sizeof path)) mImage = KQReadThumbnail(path);
    }
    return mImage;
}

std::int32_t KQXSavedGame::FigureOutType(const char16_t* name) {
    // The empty name is ruled out before name[1] is read. "Q_3_Bob" goes on to the letter tests,
    // while "Quest" is a profile.
    if (!name || name[0] == 0 || name[1] != u'_') return kSavedGameType_Profile;
    if (name[0] == u'Q') return kSavedGameType_QuickMission;
    if (name[0] == u'C') return kSavedGameType_Campaign;
    return kSavedGameType_Profile;
}

std::int32_t KQXSavedGame::FigureOutType() const {
    KQASSERT(mName[0] != 0);
    return FigureOutType(mName);
}

void KQXSavedGame::GetMissionID(KQUnicodeString& missionID) const {
    missionID.Clear();
    KQASSERT(FigureOutType() == 1);
    std::uint32_t first = 0;
    while (mName[first] && mName[first] != u'_') ++first;
    if (mName[first] != u'_' || first >= kMissionIDSearch) return;
    std::uint32_t second = first + 1;
    while (mName[second] && mName[second] != u'_') ++second;
    if (mName[second] != u'_') return;
    // For "Q_12_Bob" first is 1 and second is 4, so four characters from index 1 are taken:
    // "_12_". "Q_12" has no second underscore and has already returned empty.
    missionID.Set(mName + first, static_cast<unsigned short>(second - first + 1));
}

std::int64_t KQXSavedGame::GetSize() const {
    if (IsEmpty()) return 0;
    if (mSize < 0) {
        std::uint32_t blocks = 0;
        // A failed lookup is not kept, so the next call asks the platform again.
        if (!plat::GetSavedGameBlocks(mDirectory, &blocks)) return 0;
        mSize = static_cast<std::int64_t>(blocks) * plat::kSavedGameBlockSize;
    }
    return mSize;
}

std::uint64_t KQXSavedGame::GetLastWriteTime() const {
    if (IsEmpty()) return 0;
    if (mLastWriteTime == 0) {
        // The directory itself, without its final backslash.
        char directory[kMaxDirectory];
        std::snprintf(directory, sizeof directory, "%s", mDirectory);
        std::size_t n = std::strlen(directory);
        if (n > 0 && directory[n - 1] == '\\') directory[n - 1] = '\0';
        plat::FindFile(directory, &mLastWriteTime);
    }
    return mLastWriteTime;
}
