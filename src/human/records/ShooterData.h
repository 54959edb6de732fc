// ShooterData: one player's combat record in a multiplayer match (twenty counters, a few
// descriptive values, and whom the player killed and was killed by, with counts).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/text/KQString.h"

class VokStreamReader;

inline constexpr std::int32_t kGame_MaxPlayers = 16;
inline constexpr std::uint32_t kShooterData_NumCounters = 20;

// Bits of ShooterData::mFlags.
inline constexpr std::uint32_t kShooterFlag_One = 1u << 1;
inline constexpr std::uint32_t kShooterFlag_TwoBitShift = 2;  // bits 2-3
inline constexpr std::uint32_t kShooterFlag_Extras = 1u << 4;  // the extra values follow in the stream
inline constexpr std::uint32_t kShooterFlag_Eight = 1u << 8;

// One row of a target or threat table.
struct ShooterEntry {
    static constexpr std::uint32_t kFreeID = 0xFFFFFFFFu;
    void Free() { *this = ShooterEntry(); }
    std::uint32_t mPlayerID = kFreeID;
    std::int32_t mCount = 0;
    std::uint8_t mUsed = 0;  // any value but 0 is used
};

class ShooterData {
public:
    // Counts one kill of player id by this player (AddTarget) or of this player by player
    // id (AddThreat); the new count. A 17th distinct id has no room: it is ignored with a
    // line and 0 is answered.
    std::int32_t AddTarget(const std::uint32_t& id) { return Add(mTargets, id, "target"); }
    std::int32_t AddThreat(const std::uint32_t& id) { return Add(mThreats, id, "threat"); }
    // The index of the first entry, used or not, holding id; -1 when none does.
    std::int32_t FindTarget(const std::uint32_t& id) const { return Find(mTargets, id); }
    std::int32_t FindThreat(const std::uint32_t& id) const { return Find(mThreats, id); }
    std::int32_t GetNumTargets() const { return Count(mTargets); }
    std::int32_t GetNumThreats() const { return Count(mThreats); }
    // The entry's id and count, its used flag as the result; an index outside the table
    // answers a free entry.
    std::uint8_t GetTarget(std::int32_t index, std::uint32_t& id, std::int32_t& count) const {
        return Get(mTargets, index, id, count);
    }
    std::uint8_t GetThreat(std::int32_t index, std::uint32_t& id, std::int32_t& count) const {
        return Get(mThreats, index, id, count);
    }

    std::uint32_t GetTwoBitValue() const { return (mFlags >> kShooterFlag_TwoBitShift) & 3u; }
    // Hits x 100 / shots (counters 1 and 0), 0 without shots.
    std::uint32_t GetAccuracy() const {
        return mCounters[0] == 0 ? 0 : std::uint32_t{mCounters[1]} * 100u / mCounters[0];
    }

    // Little-endian: 20 u16 counters, text, u16 value C, s32 target count and entries
    // (u8 used, s32 count, u32 id), the same for threats, u32 flags, and with flag bit 4
    // u16 extra A, u32 extra B and the extra text. A read that does not fit (stream
    // ends early, a count outside 0..16) fails the reader and leaves the record as it was.
    void Write(std::ostream& out) const;
    void Read(std::istream& in);
    bool Read(VokStreamReader& in);

    std::uint32_t mLeading = 0;
    std::uint16_t mCounters[kShooterData_NumCounters] = {};
    std::uint32_t mFlags = 2u << kShooterFlag_TwoBitShift;
    std::uint16_t mExtraA = 0;
    std::uint32_t mExtraB = 0;
    KQString mExtraText;
    KQString mText;
    std::uint16_t mValueC = 0;
    ShooterEntry mTargets[kGame_MaxPlayers];
    ShooterEntry mThreats[kGame_MaxPlayers];

private:
    static std::int32_t Add(ShooterEntry (&table)[kGame_MaxPlayers], std::uint32_t id, const char* what);
    static std::int32_t Find(const ShooterEntry (&table)[kGame_MaxPlayers], std::uint32_t id);
    static std::int32_t Count(const ShooterEntry (&table)[kGame_MaxPlayers]);
    static std::uint8_t Get(const ShooterEntry (&table)[kGame_MaxPlayers], std::int32_t index, std::uint32_t& id,
                            std::int32_t& count);
};
