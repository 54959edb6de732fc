// VokShooterData: one soldier slot's statistics in the host's score table (shots, hits,
// kills, deaths by cause), its lives, place and company score, and whom it killed and
// was killed by. VokShooterTable is the four rows of 16 that travel to the clients.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"
#include "core/text/KQString.h"

class VokStreamReader;

// Counters of a record, numbered as the events raise them.
inline constexpr std::uint32_t kShooterCounterCount = 19;
// Rows of the table: Blue, Gold, None (by squad), then the solo players.
inline constexpr std::uint32_t kShooterRows = 4;
inline constexpr std::uint32_t kShooterSquadRows = 3;
inline constexpr std::uint32_t kShooterColumns = 16;
inline constexpr std::uint32_t kShooterRecords = kShooterRows * kShooterColumns;
// The longest name a record keeps.
inline constexpr std::uint32_t kShooterNameLength = 64;

// Bits of a record's bit word.
inline constexpr std::uint8_t kShooterBit_Dead = 1u << 1;
inline constexpr std::uint8_t kShooterBits_SquadShift = 2;  // bits 2-3
inline constexpr std::uint8_t kShooterBit_Changed = 1u << 4;
inline constexpr std::uint8_t kShooterBit_Present = 1u << 6;
inline constexpr std::uint8_t kShooterBit_Won = 1u << 7;

class VokShooterData {
public:
    void Reset() { *this = VokShooterData(); }

    std::uint16_t GetCounter(std::uint32_t n) const { return n < kShooterCounterCount ? mCounters[n] : 0; }
    // Adds one (saturating at 65535).
    void Raise(std::uint32_t n) {
        if (n < kShooterCounterCount && mCounters[n] != 0xFFFF) ++mCounters[n];
    }

    std::uint8_t GetBits() const { return mBits; }
    bool IsBitSet(std::uint8_t bit) const { return (mBits & bit) != 0; }
    void SetBit(std::uint8_t bit, bool on) { mBits = static_cast<std::uint8_t>(on ? (mBits | bit) : (mBits & ~bit)); }
    std::int32_t GetSquad() const { return (mBits >> kShooterBits_SquadShift) & 0x3; }
    void SetSquad(std::int32_t squad) {
        mBits = static_cast<std::uint8_t>((mBits & ~(0x3u << kShooterBits_SquadShift)) |
                                          ((static_cast<std::uint32_t>(squad) & 0x3u) << kShooterBits_SquadShift));
    }

    std::uint16_t GetLives() const { return mLives; }
    void SetLives(std::uint16_t lives) { mLives = lives; }
    std::int32_t GetCompanyScore() const { return mCompanyScore; }
    void SetCompanyScore(std::int32_t score) { mCompanyScore = score; }
    const KQString& GetName() const { return mName; }
    // Names past kShooterNameLength are cut there: a receiver refuses longer ones.
    void SetName(const KQString& name) {
        mName = name.Length() > kShooterNameLength ? KQString(name.CStr(), kShooterNameLength) : name;
    }
    std::uint16_t GetPlace() const { return mPlace; }
    void SetPlace(std::uint16_t place) { mPlace = place; }

    // The opponent tables: how often this soldier killed, and was killed by, the soldier
    // at (row, column). Out of range is ignored.
    void NoteKiller(std::uint32_t row, std::uint32_t column);
    void NoteVictim(std::uint32_t row, std::uint32_t column);
    std::uint8_t GetKilledBy(std::uint32_t row, std::uint32_t column) const {
        return row < kShooterRows && column < kShooterColumns ? mKilledBy[row * kShooterColumns + column] : 0;
    }
    std::uint8_t GetKills(std::uint32_t row, std::uint32_t column) const {
        return row < kShooterRows && column < kShooterColumns ? mKills[row * kShooterColumns + column] : 0;
    }

    // What the after-action screens show: score (counters 2 and 12), accuracy in percent
    // (hits over shots, rounded, at most 100), deaths (counters 9 and 18).
    std::uint32_t GetScore() const { return std::uint32_t{mCounters[2]} + mCounters[12]; }
    std::uint32_t GetAccuracy() const;
    std::uint32_t GetDeaths() const { return std::uint32_t{mCounters[9]} + mCounters[18]; }

    // Stream: 19 u16 counters, u8 bits, u16 lives, i32 company score, name, u16 place,
    // 64 u8 kills, 64 u8 killed-by.
    void Write(std::ostream& out) const;
    void Read(VokStreamReader& in);
    bool operator==(const VokShooterData&) const = default;

private:
    std::uint16_t mCounters[kShooterCounterCount] = {};
    std::uint8_t mBits = 0;
    std::uint16_t mLives = 0;
    std::int32_t mCompanyScore = 0;
    KQString mName;
    std::uint16_t mPlace = 0;
    std::uint8_t mKills[kShooterRecords] = {};
    std::uint8_t mKilledBy[kShooterRecords] = {};
};

inline constexpr std::uint16_t kClassID_VokShooterTable = 192;
// Bytes of the shortest record in the stream (an empty name).
inline constexpr std::uint32_t kShooterDataMinBytes = 2 * kShooterCounterCount + 1 + 2 + 4 + 4 + 2 + 2 * kShooterRecords;

// The payload of kMsgID_DownloadScoreBoardStats: the 64 records, rows 0-3 by column. A
// received table is a staging copy: the receiver applies it only once the sender is
// checked. A read that does not fit changes nothing and fails the stream.
class VokShooterTable : public KQObject {
public:
    static VokShooterTable* Create() { return new VokShooterTable; }
    std::uint16_t GetClassID() const override { return kClassID_VokShooterTable; }

    VokShooterData& At(std::uint32_t row, std::uint32_t column) { return mRecords[Index(row, column)]; }
    const VokShooterData& At(std::uint32_t row, std::uint32_t column) const { return mRecords[Index(row, column)]; }

    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
    bool ReadChecked(std::istream& in);

private:
    static std::uint32_t Index(std::uint32_t row, std::uint32_t column) {
        return row < kShooterRows && column < kShooterColumns ? row * kShooterColumns + column : 0;
    }
    VokShooterData mRecords[kShooterRecords];
};
