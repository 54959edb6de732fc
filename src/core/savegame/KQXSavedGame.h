// KQXSavedGame: one saved game on a drive (display name, directory, type, thumbnail) and
// KQXSavedGameDrive, the drive record. Copied by value; the thumbnail is shared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/savegame/KQImage.h"
#include "core/text/KQString.h"
#include "platform/kernel/KernelSavedGames.h"

// Saved-game types, from the name: "Q_..." quick mission, "C_..." campaign, else a profile.
enum KQXSavedGameType : std::int32_t {
    kSavedGameType_Profile = 0,
    kSavedGameType_QuickMission = 1,
    kSavedGameType_Campaign = 2,
};

// The result codes of the saved-game operations.
enum KQXSavedGameResult : std::uint32_t {
    kSavedGame_Success = 0,
    kSavedGame_NotEnoughSpace = 1,   // HasRoomFor refused the announced size
    kSavedGame_DriveFull = 2,        // platform error 112
    kSavedGame_Failed = 3,           // any other platform failure
    kSavedGame_AlreadyOpen = 4,
    kSavedGame_SignatureFailed = 5,  // the signature could not be started
    kSavedGame_NotOpen = 6,
    kSavedGame_Damaged = 7,          // wrong size or signature, or a bad record
    kSavedGame_OutOfMemory = 9,
    kSavedGame_DeviceRemoved = 11,   // platform error 1167
};

// A drive that may hold saved games: its letter (0 for none), root path and space in
// 16 KiB blocks.
struct KQXSavedGameDrive {
    char mRootPath[4] = {0, ':', '\\', 0};
    std::uint32_t mTotalBlocks = 0;
    std::uint32_t mFreeBlocks = 0;

    KQXSavedGameDrive() = default;
    explicit KQXSavedGameDrive(char letter) { SetLetter(letter); }
    KQXSavedGameDrive(const KQXSavedGameDrive& other) { SetLetter(other.GetLetter()); }
    KQXSavedGameDrive& operator=(const KQXSavedGameDrive& other) = default;
    static KQXSavedGameDrive UserData() { return KQXSavedGameDrive('U'); }
    static KQXSavedGameDrive TitleData() { return KQXSavedGameDrive('T'); }
    static KQXSavedGameDrive Utility();  // mounts the utility drive first

    void SetLetter(char letter);
    char GetLetter() const { return mRootPath[0]; }
    const char* GetRootPath() const { return mRootPath; }

    static bool HoldsSavedGames(char letter) { return letter == 'U' || IsMemoryUnit(letter); }
    static bool IsMemoryUnit(char letter) { return letter >= 'F' && letter <= 'M'; }
    static bool IsTitleDrive(char letter) { return letter == 'T'; }
    static bool IsUtilityDrive(char letter) { return letter == 'Z'; }
};

class KQXSavedGame {
public:
    static constexpr std::uint32_t kMaxName = plat::kMaxSavedGameName;      // wide characters
    static constexpr std::uint32_t kMaxDirectory = plat::kMaxSavedGamePath;  // with the terminator
    static constexpr const char* kImageFileName = "SaveImage.xbx";
    // Where a save being written keeps its new thumbnail until the save is complete.
    static constexpr const char* kPendingImageFileName = "SaveImage.tmp";

    KQXSavedGame();
    // A listed saved game.
    explicit KQXSavedGame(const plat::SavedGameData& data);

    // Opens the saved game `saveGameName` on the drive, or creates it, as the platform's
    // creation disposition says (the manager uses plat::kSavedGameOpenAlways).
    std::uint32_t Create(char driveLetter, const char16_t* saveGameName, std::uint32_t disposition, std::int32_t type);
    // Deletes it with all its files and clears this record.
    std::uint32_t Delete();
    // Writes the thumbnail "SaveImage.xbx" from the picture; false on any failure.
    bool WriteImage(const KQImage& image);
    // The same under another file name in the saved game's directory.
    bool WriteImage(const KQImage& image, const char* fileName);
    // The game path of a file in the saved game's directory; false when it does not fit.
    bool GetFilePath(const char* fileName, char* path, std::size_t size) const;
    // The thumbnail, read from "SaveImage.xbx" on first use; empty when there is none.
    const KQImage& GetImage() const;

    void Clear();
    bool IsEmpty() const { return mName[0] == 0; }
    // Listed without its name file (missing, empty or damaged): the name is its
    // directory's, and it can only be deleted.
    bool IsDamaged() const { return mDamaged; }
    const char16_t* GetName() const { return mName; }
    KQUnicodeString GetNameCopy() const { return KQUnicodeString(mName); }
    const char* GetDirectory() const { return mDirectory; }
    char GetDriveLetter() const { return mDirectory[0]; }
    std::int32_t GetType() const { return mType; }
    std::int32_t FigureOutType() const;
    static std::int32_t FigureOutType(const char16_t* name);
    // For a quick-mission name "Q_<mission>_...": "_<mission>_", both underscores
    // included; empty when the name has no such part.
    void GetMissionID(KQUnicodeString& missionID) const;
    // Bytes the saved game takes on its drive (whole 16 KiB blocks); 0 when empty.
    std::int64_t GetSize() const;
    // Last write of the saved game's directory (100 ns units since 1601); 0 when empty.
    std::uint64_t GetLastWriteTime() const;

private:
    void CopyName(const char16_t* name);

    char16_t mName[kMaxName + 1];
    char mDirectory[kMaxDirectory];
    mutable std::int64_t mSize;               // -1 until first asked
    mutable KQImage mImage;
    mutable std::uint8_t mImageUnread;        // 1 until GetImage has looked for the file
    std::int32_t mType;
    mutable std::uint64_t mLastWriteTime;     // 0 until first asked
    bool mDamaged;
};
