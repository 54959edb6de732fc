/*
 * Counts kills between soldiers and carries the score table through a stream. The table is its 64
 * records back to back with no count in front, so a record's Write and Read must keep the same
 * field order and widths. Incoming records are staged first and replace the table's own together.
 */
#include "state/records/VokShooterData.h"

#include "frame/messages/VokStreamReader.h"

// Cells run row by row: row 2, column 5 is 2 * 16 + 5 = 37. A count stays at 255 instead of
// wrapping to 0.
void VokShooterData::NoteKiller(std::uint32_t row, std::uint32_t column) {
    if (row >= kShooterRows || column >= kShooterColumns) return;
    std::uint8_t& count = mKilledBy[row * kShooterColumns + column];
    if (count != 0xFF) ++count;
}

void VokShooterData::NoteVictim(std::uint32_t row, std::uint32_t column) {
    if (row >= kShooterRows || column >= kShooterColumns) return;
    std::uint8_t& count = mKills[row * kShooterColumns + column];
    if (count != 0xFF) ++count;
}

std::uint32_t VokShooterData::GetAccuracy() const {
    if (mCounters[0] == 0) return 0;
    // Adding 0.5 before the cast rounds to nearest: 2 hits in 3 shots give 67.
    const auto percent = static_cast<std::uint32_t>(mCounters[1] * 100.0f / mCounters[0] + 0.5f);
    return percent > 100 ? 100 : percent;
}

void VokShooterData::Write(std::ostream& out) const {
    for (std::uint16_t counter : mCounters) VokPut<std::uint16_t>(out, counter);
    VokPut<std::uint8_t>(out, mBits);
    VokPut<std::uint16_t>(out, mLives);
    VokPut<std::int32_t>(out, mCompanyScore);
    KQString::WriteBinary(out, mName);
    VokPut<std::uint16_t>(out, mPlace);
    out.write(reinterpret_cast<const char*>(mKills), sizeof mKills);
    out.write(reinterpret_cast<const char*>(mKilledBy), sizeof mKilledBy);
}

void VokShooterData::Read(VokStreamReader& in) {
    for (std::uint16_t& counter : mCounters) counter = in.Get<std::uint16_t>();
    mBits = in.Get<std::uint8_t>();
    mLives = in.Get<std::uint16_t>();
    mCompanyScore = in.Get<std::int32_t>();
    mName = in.Text(kShooterNameLength);
    mPlace = in.Get<std::uint16_t>();
    in.Bytes(mKills, sizeof mKills);
    in.Bytes(mKilledBy, sizeof mKilledBy);
}

void VokShooterTable::Write(std::ostream& out) const {
    for (const VokShooterData& record : mRecords) record.Write(out);
}

void VokShooterTable::Read(std::istream& in) {
    if (!ReadChecked(in)) in.setstate(std::ios::failbit);
}

bool VokShooterTable::ReadChecked(std::istream& in) {
    VokStreamReader r(in, "VokShooterTable::Read");
    if (!r.Ok()) return false;
    // The shortest record is 179 bytes, so fewer than 11456 cannot hold 64. Names lengthen
    // records, hence the further check after each one.
    if (r.Left() < std::uint64_t{kShooterDataMinBytes} * kShooterRecords) {
        r.Fail("score table bytes", r.Left());
        return false;
    }
    VokShooterData staged[kShooterRecords];
    for (VokShooterData& record : staged) {
        record.Read(r);
        if (!r.Ok()) return false;
    }
    for (std::uint32_t i = 0; i < kShooterRecords; ++i) mRecords[i] = staged[i];
    return true;
}
