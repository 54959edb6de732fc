// VokSaveGameHeader: the fixed 172-byte block at the start of every saved-game body, which
// the front end reads without loading the game. Stored raw and little-endian; the text
// fields are always NUL-terminated inside their arrays.
#pragma once

#include <cstddef>
#include <cstdint>

struct VokSaveGameHeader {
    static constexpr std::uint32_t kDescriptionLength = 32;  // wide characters, terminator included
    static constexpr std::uint32_t kMissionNameLength = 64;
    static constexpr std::uint32_t kGameTypeNameLength = 32;
    static constexpr std::int32_t kNoSaveType = -1;

    char16_t mDescription[kDescriptionLength] = {};
    char mMissionFileName[kMissionNameLength] = {};
    char mGameTypeName[kGameTypeNameLength] = {};
    std::uint32_t mDifficulty = 0;
    std::int32_t mSaveType = kNoSaveType;
    std::uint8_t mSavedInMission = 0;
    std::uint8_t mPadding[3] = {};

    // Copies a name with its terminator into a field; false, leaving the field holding
    // the cut copy, when it does not fit.
    static bool CopyName(char* field, std::size_t fieldSize, const char* name);
    // The description, cut to 31 characters when longer; answers whether it fitted.
    bool SetDescription(const char16_t* text);
    // Forces every text field to end inside its array (after a raw read).
    void Terminate();
};

static_assert(sizeof(VokSaveGameHeader) == 172, "the saved-game header is 172 bytes");
static_assert(offsetof(VokSaveGameHeader, mMissionFileName) == 64);
static_assert(offsetof(VokSaveGameHeader, mGameTypeName) == 128);
static_assert(offsetof(VokSaveGameHeader, mDifficulty) == 160);
static_assert(offsetof(VokSaveGameHeader, mSaveType) == 164);
static_assert(offsetof(VokSaveGameHeader, mSavedInMission) == 168);
