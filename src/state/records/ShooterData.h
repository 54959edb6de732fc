// ShooterData: one soldier's combat record in a multiplayer match (twenty counters, a few
// descriptive values, and whom the soldier killed and was killed by, with counts).
#pragma once

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

#include "core/text/KQString.h"

class VokStreamReader;

// Entries of each opponent table (one a player of the largest game).
inline constexpr std::int32_t kShooterTableEntries = 16;
inline constexpr std::uint32_t kShooterData_NumCounters = 20;

// Bits of ShooterData::mFlags, as the rules manager and the after-action screens use them.
inline constexpr std::uint32_t kShooterFlag_Dead = 1u << 1;      // dead at the last refresh
inline constexpr std::uint32_t kShooterFlag_SquadShift = 2;      // bits 2-3: the squad (2, none, at first)
// Refreshed since the last partial broadcast; the extra values follow in the stream.
inline constexpr std::uint32_t kShooterFlag_Changed = 1u << 4;
inline constexpr std::uint32_t kShooterFlag_Present = 1u << 6;   // the slot belongs to a soldier of this mission
inline constexpr std::uint32_t kShooterFlag_Won = 1u << 7;       // co-operative games
inline constexpr std::uint32_t kShooterFlag_Host = 1u << 8;

// The longest name a record keeps; a stream with a longer one is refused.
inline constexpr std::uint32_t kShooterNameLength = 64;
// Bytes of the shortest record in the stream: counters, an empty text, value C, two empty
// tables, flags.
inline constexpr std::uint32_t kShooterDataMinBytes = 2 * kShooterData_NumCounters + 4 + 2 + 4 + 4 + 4;

// One row of a target or threat table.
struct ShooterEntry {
    static constexpr std::uint32_t kFreeID = 0xFFFFFFFFu;
    void Free() { *this = ShooterEntry(); }
    std::uint32_t mPlayerID = kFreeID;
    std::int32_t mCount = 0;
    std::uint8_t mUsed = 0;  // any value but 0 is used
    bool operator==(const ShooterEntry&) const = default;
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

    void Reset() { *this = ShooterData(); }

    // The counters, numbered from 0 as the rules manager's events raise them; out of range
    // reads 0 and raises nothing. A raise adds one, saturating at 65535.
    std::uint16_t GetCounter(std::uint32_t n) const { return n < kShooterData_NumCounters ? mCounters[n] : 0; }
    void Raise(std::uint32_t n) {
        if (n < kShooterData_NumCounters && mCounters[n] != 0xFFFF) ++mCounters[n];
    }

    bool IsFlagSet(std::uint32_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(std::uint32_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    std::int32_t GetSquad() const { return static_cast<std::int32_t>((mFlags >> kShooterFlag_SquadShift) & 3u); }
    void SetSquad(std::int32_t squad) {
        mFlags = (mFlags & ~(3u << kShooterFlag_SquadShift)) |
                 ((static_cast<std::uint32_t>(squad) & 3u) << kShooterFlag_SquadShift);
    }

    // The rules manager's values: the name is the text, the place value C; lives used and the
    // company score are the extras, which travel with the changed bit that every refresh sets
    // (a record read without it keeps the last ones it had).
    const KQString& GetName() const { return mText; }
    // Names past kShooterNameLength are cut there: a receiver refuses longer ones.
    void SetName(const KQString& name) {
        mText = name.Length() > kShooterNameLength ? KQString(name.CStr(), kShooterNameLength) : name;
    }
    std::uint16_t GetPlace() const { return mValueC; }
    void SetPlace(std::uint16_t place) { mValueC = place; }
    std::uint16_t GetLives() const { return mExtraA; }
    void SetLives(std::uint16_t lives) { mExtraA = lives; }
    std::int32_t GetCompanyScore() const { return static_cast<std::int32_t>(mExtraB); }
    void SetCompanyScore(std::int32_t score) { mExtraB = static_cast<std::uint32_t>(score); }

    // What the after-action screens show: hits x 100 / shots (counters 1 and 0, 0 without
    // shots); the accuracy, that rounded and at most 100; the score (counters 2 and 12);
    // the deaths (counters 9 and 18).
    std::uint32_t GetHitPercent() const {
        return mCounters[0] == 0 ? 0 : std::uint32_t{mCounters[1]} * 100u / mCounters[0];
    }
    std::uint32_t GetAccuracy() const {
        if (mCounters[0] == 0) return 0;
        return std::min<std::uint32_t>(100, (std::uint32_t{mCounters[1]} * 200u + mCounters[0]) / (2u * mCounters[0]));
    }
    std::uint32_t GetScore() const { return std::uint32_t{mCounters[2]} + mCounters[12]; }
    std::uint32_t GetDeaths() const { return std::uint32_t{mCounters[9]} + mCounters[18]; }

    // Little-endian: 20 u16 counters, text, u16 value C, s32 target count and entries
    // (u8 used, s32 count, u32 id), the same for threats, u32 flags, and with flag bit 4
    // u16 extra A, u32 extra B and the extra text. A read that does not fit (stream
    // ends early, a count outside 0..16, a text past kShooterNameLength) fails the reader
    // and leaves the record as it was.
    void Write(std::ostream& out) const;
    void Read(std::istream& in);
    bool Read(VokStreamReader& in);

    std::uint32_t mLeading = 0;
    std::uint16_t mCounters[kShooterData_NumCounters] = {};
    std::uint32_t mFlags = 2u << kShooterFlag_SquadShift;
    std::uint16_t mExtraA = 0;
    std::uint32_t mExtraB = 0;
    KQString mExtraText;
    KQString mText;
    std::uint16_t mValueC = 0;
    ShooterEntry mTargets[kShooterTableEntries];
    ShooterEntry mThreats[kShooterTableEntries];

    bool operator==(const ShooterData&) const = default;

private:
    static std::int32_t Add(ShooterEntry (&table)[kShooterTableEntries], std::uint32_t id, const char* what);
    static std::int32_t Find(const ShooterEntry (&table)[kShooterTableEntries], std::uint32_t id);
    static std::int32_t Count(const ShooterEntry (&table)[kShooterTableEntries]);
    static std::uint8_t Get(const ShooterEntry (&table)[kShooterTableEntries], std::int32_t index, std::uint32_t& id,
                            std::int32_t& count);
};
