// AppAudioEffectsData: the weapon sound table: for every gun sound name prefix the gun's fire
// sound, its tail and its companion, with the byte offsets at which a burst loops, a single
// shot and a short burst start; it fills a gun fire mode's sound fields from its names.
#pragma once

#include <cstdint>

struct SelectiveOption;

class AppAudioEffectsData {
public:
    static constexpr std::int32_t kMaxWeapons = 64;
    static constexpr std::int32_t kMaxCompanions = 136;
    static constexpr std::uint32_t kNoOffset = 0xFFFFFFFFu;

    // One row: a weapon's (mOther its tail) or a companion's (mOther its weapon).
    struct Entry {
        std::int32_t mSoundID = -1;
        std::int32_t mOther = -1;
        const char* mPrefix = nullptr;
        std::uint32_t mLoopOffset = kNoOffset;
        std::uint32_t mSingleOffset = kNoOffset;
        std::uint32_t mBurstOffset = kNoOffset;
        std::int32_t mCompanion = -1;  // a weapon's companion entry
    };

    // The game's table: its companions, then its weapons.
    AppAudioEffectsData();

    // A weapon row; each offset (but kNoOffset) a multiple of 32, stored x 0.5625. Answers
    // the weapon count; a 65th is refused.
    std::int32_t AddWeapon(std::int32_t id, std::int32_t tail, const char* prefix, std::uint32_t loop,
                           std::uint32_t single, std::uint32_t burst);
    // A companion row, offsets stored x 1.125; a 137th is refused.
    void AddCompanion(std::int32_t id, std::int32_t weaponID, const char* name, std::uint32_t loop,
                      std::uint32_t single, std::uint32_t burst);
    // The fire mode's sound ids and offsets from the most specific weapon prefix its start
    // sound holds; the names are left upper-cased. No prefix: the ids -1, the offsets as
    // they were.
    void SetupSelectiveSounds(SelectiveOption& option) const;

    std::int32_t GetWeaponCount() const { return mWeaponCount; }
    std::int32_t GetCompanionCount() const { return mCompanionCount; }
    const Entry& GetWeapon(std::int32_t index) const { return mWeapons[index]; }
    const Entry& GetCompanion(std::int32_t index) const { return mCompanions[index]; }

private:
    std::int32_t mWeaponCount = 0;
    std::int32_t mCompanionCount = 0;
    std::int32_t mSpare = 0;
    Entry mWeapons[kMaxWeapons];
    Entry mCompanions[kMaxCompanions];
};
