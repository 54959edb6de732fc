// Dossier: a player profile kept as a signed saved game: its name, which of the 50
// unlockable items the player has earned, and a few profile options. Load and Create make
// it ready; only a ready dossier is saved. Results are the saved-game store's codes.
#pragma once

#include <cstdint>

#include "core/savegame/KQXSavedGameMgr.h"
#include "core/text/KQString.h"

class KQImage;

class Dossier {
public:
    static constexpr std::uint32_t kNumUnlockedItems = 50;
    static constexpr std::uint32_t kDossierNameLen = 10;
    static constexpr std::uint32_t kNumProfileToggles = 5;
    // The record of the options, and how many of its bytes are option bytes.
    static constexpr std::uint32_t kOptionsChunkSize = 10;
    static constexpr std::uint32_t kNumOptionBytes = 8;
    // The file's contents: both records with their lengths.
    static constexpr std::uint32_t kContentsSize = 4 + kNumUnlockedItems + 4 + kOptionsChunkSize;
    static constexpr std::uint32_t kNotReady = 8;  // Save of a dossier that is not ready
    static constexpr std::uint8_t kDefaultProfileSetting = 2;
    static constexpr std::uint8_t kNumProfileSettings = 4;  // button layouts 0-3

    // The items by index: 0-11 the specialists, 12-23 their special weapons, 24-26 game
    // types, 27-41 defence missions, 42-44 maps, 45-49 modes.
    enum : std::int32_t {
        kFirstSpecialist = 0,
        kFirstSpecialWeapon = 12,
        kNumSpecialists = 12,
        kFirstGameType = 24,
        kFirstDefenceMission = 27,
        kFirstMap = 42,
        kFirstMode = 45,
    };
    // The profile toggles, in the order of the options record.
    enum Toggle : std::uint32_t {
        kToggle_TargetingAid = 0,
        kToggle_LookNotInverted = 1,
        kToggle_Vibration = 2,
        kToggle_Fourth = 3,
        kToggle_VoiceOverSpeakers = 4,
    };

    // Empty: every item locked, the options at their defaults, not ready.
    Dossier();

    // Creates the saved game called `name` (at most kDossierNameLen characters; a longer
    // one is asserted and cut) with the picture (may be null) and writes the profile.
    std::uint32_t Create(KQXSavedGameMgr& container, const KQUnicodeString& name, const KQImage* picture);
    // Loads saved game `index` of the container's list for the controller.
    std::uint32_t Load(std::uint32_t index, KQXSavedGameMgr& container, std::uint8_t playerNdx);
    // Writes a ready profile back under its name, or first renames it to `newName`.
    std::uint32_t Save(KQXSavedGameMgr& container, const KQUnicodeString* newName = nullptr);
    // Drive bytes the profile takes.
    std::uint64_t GetRequiredSpace(const KQXSavedGameMgr& container) const;

    // An item outside 0-49 counts as unlocked.
    bool IsUnlocked(std::int32_t item) const;
    void Unlock(std::int32_t item);
    std::uint32_t GetNumUnlocked() const;
    std::uint32_t GetProgress() const { return GetNumUnlocked() / 5; }  // 0-10

    // The weapon item a kit file belongs to.
    static bool GetKitItem(const KQString& kit, std::int32_t& item);
    // The item a name (unlock name, file name or kit) stands for; kNumUnlockedItems when none.
    static std::int32_t GetItemIndex(const KQString& name);
    // The item's name in the name table; "" outside 0-49.
    static const char* GetItemName(std::int32_t item);

    // Applies an options record as read from the file. A record shorter than the eight
    // option bytes changes nothing and answers false (Load then refuses the profile). A
    // player slot of 4 or more keeps the current one, and a model past the bodies of the
    // loaded multiplayer character set reads as 0. A layout outside 0-3 takes the
    // default and a toggle other than 0 reads as 1, since a file's bytes reach the input
    // and display code from here.
    bool ReadOptions(const std::uint8_t* data, std::uint32_t len);
    // The options record as written: the eight option bytes, then zeros.
    void WriteOptions(std::uint8_t (&record)[kOptionsChunkSize]) const;

    void RestoreDefaultToggles();

    const KQUnicodeString& GetName() const { return mName; }
    // Gives the profile another name without writing it (longer than kDossierNameLen is
    // asserted and cut).
    void Rename(const KQUnicodeString& name) { SetName(name, "name.Length() <= kDossierNameLen"); }
    bool IsReady() const { return mReady; }
    std::uint8_t GetPlayerNdx() const { return mPlayerNdx; }
    std::uint8_t GetCharacterModelIdx() const { return mCharacterModelIdx; }
    void SetCharacterModelIdx(std::uint8_t index) { mCharacterModelIdx = index; }
    std::uint8_t GetProfileSetting() const { return mProfileSetting; }
    void SetProfileSetting(std::uint8_t setting) { mProfileSetting = setting; }
    // Toggles outside 0-4 answer 0 and are not set (asserted).
    std::uint8_t GetProfileToggle(std::uint32_t toggle) const;
    void SetProfileToggle(std::uint32_t toggle, std::uint8_t value);

private:
    // Both records; the first failure code, or 0.
    std::uint32_t WriteChunks(KQXSavedGameMgr& container) const;
    void SetName(const KQUnicodeString& name, const char* assertion);

    std::uint8_t mUnlockedItems[kNumUnlockedItems];
    KQUnicodeString mName;
    std::uint8_t mPlayerNdx;
    std::uint8_t mCharacterModelIdx;
    std::uint8_t mProfileSetting;
    std::uint8_t mProfileToggles[kNumProfileToggles];
    bool mReady;
};
