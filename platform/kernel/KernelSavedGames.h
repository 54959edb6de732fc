// The console's saved-game services over a drive's directory ("U:\" for user data): one
// directory per saved game with its display name, listing, open-or-create, deletion, the
// 16 KiB block count, and the content signature (HMAC-SHA1 under the drive's own key).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr std::uint32_t kMaxSavedGameName = 128;   // wide characters, terminator not counted
inline constexpr std::uint32_t kMaxSavedGamePath = 260;   // characters of a directory path, terminator included
inline constexpr std::uint32_t kSavedGameBlockSize = 16384;
inline constexpr std::uint32_t kSignatureSize = 20;

// What the listing gives for one saved game. A saved game whose name file is missing,
// empty or damaged is listed too, as damaged, under its directory's name, so that the
// player can delete it.
struct SavedGameData {
    char16_t name[kMaxSavedGameName + 1];  // display name, terminated
    char directory[kMaxSavedGamePath];     // game path of its directory, e.g. "U:\1A2B3C4D5E6F\"
    std::uint64_t lastWriteTime;           // 100 ns units since 1601-01-01
    bool damaged;                          // the name is the directory's, not the player's
};

// Creation dispositions, as the console numbers them.
enum : std::uint32_t {
    kSavedGameCreateNew = 1,    // fails with kErrorAlreadyExists when the name is taken
    kSavedGameOpenExisting = 3, // fails with kErrorFileNotFound when it is not
    kSavedGameOpenAlways = 4,   // opens the saved game of that name or creates it
};

// Drive roots are "U:\" style paths: a drive letter, a colon and a backslash. Drives that
// hold saved games here: 'U' (and 'T', 'Z'); the memory units 'F' to 'M' are never
// connected on this host and fail with kErrorDeviceNotConnected.

// Opens or creates the saved game called `name` (longer names are cut to 128 characters)
// and writes its directory path, ending with a backslash, into `directory`.
bool CreateSavedGame(const char* rootPath, const char16_t* name, std::uint32_t disposition, char* directory,
                     std::size_t directorySize);
// Deletes the saved game called `name` with everything in its directory.
bool DeleteSavedGame(const char* rootPath, const char16_t* name);
// Deletes the saved game whose directory path the listing gave (also a damaged one).
bool DeleteSavedGameDirectory(const char* directory);

// Calls visit once per saved game on the drive, newest first, until it answers false.
// False with the last error set when the drive cannot be listed; a drive without saved
// games lists nothing and answers true.
using SavedGameVisitor = bool (*)(const SavedGameData& data, void* context);
bool EnumerateSavedGames(const char* rootPath, SavedGameVisitor visit, void* context);

// The 16 KiB blocks a saved game's directory takes: one for the directory itself, and
// each file rounded up to whole blocks.
bool GetSavedGameBlocks(const char* directory, std::uint32_t* blocks);

// Makes the utility drive "Z:\" ready for use.
bool MountUtilityDrive();

// A running content signature: a keyed hash (HMAC-SHA1, 20 bytes) under a random key
// kept in the drive's own directory ("SaveKey.bin", 32 bytes), so that a saved game
// copied from another user-data directory fails its check.
struct SignatureContext;
inline constexpr const char* kSaveKeyFileName = "SaveKey.bin";
enum class SignatureUse {
    Check,  // a load: the key must be there already
    Sign,   // a save: the first one makes the key when the drive has none
};
// Null, with the last error set, when the key cannot be read or made: kErrorFileNotFound
// when a check finds no key, kErrorInvalidData when the key file holds no key (it is
// left as it is, and nothing is signed or checked with it).
SignatureContext* SignatureBegin(const char* rootPath, SignatureUse use);
bool SignatureUpdate(SignatureContext* context, const void* data, std::size_t bytes);
// Writes the signature and frees the context; a null `signature` only frees it.
bool SignatureEnd(SignatureContext* context, std::uint8_t* signature);

}  // namespace plat
