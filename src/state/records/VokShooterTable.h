// VokShooterTable: the host's score table as it travels to the clients: the four rows of 16
// soldier records (Blue, Gold, None by squad, then the solo players), each a ShooterData.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"
#include "state/records/ShooterData.h"

// Rows of the table: Blue, Gold, None (by squad), then the solo players.
inline constexpr std::uint32_t kShooterRows = 4;
inline constexpr std::uint32_t kShooterSquadRows = 3;
inline constexpr std::uint32_t kShooterColumns = 16;
inline constexpr std::uint32_t kShooterRecords = kShooterRows * kShooterColumns;
// The counters the rules manager raises (0 to 18 of the record's 20).
inline constexpr std::uint32_t kShooterCounterCount = 19;

inline constexpr std::uint16_t kClassID_VokShooterTable = 192;

// The payload of kMsgID_DownloadScoreBoardStats: the 64 records, rows 0-3 by column, each in
// the record's stream form. A received table is a staging copy: the receiver applies it
// only once the sender is checked. A read that does not fit changes nothing and fails the
// stream.
class VokShooterTable : public KQObject {
public:
    static VokShooterTable* Create() { return new VokShooterTable; }
    std::uint16_t GetClassID() const override { return kClassID_VokShooterTable; }

    ShooterData& At(std::uint32_t row, std::uint32_t column) { return mRecords[Index(row, column)]; }
    const ShooterData& At(std::uint32_t row, std::uint32_t column) const { return mRecords[Index(row, column)]; }

    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
    bool ReadChecked(std::istream& in);

private:
    static std::uint32_t Index(std::uint32_t row, std::uint32_t column) {
        return row < kShooterRows && column < kShooterColumns ? row * kShooterColumns + column : 0;
    }
    ShooterData mRecords[kShooterRecords];
};
