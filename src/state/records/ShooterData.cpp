/*
 * Keeps the two opponent tables of a combat record and moves the whole record to and from a binary
 * stream. Used rows sit packed at the front of a table: Add fills the first unused row, Count
 * stops there, and Write sends just that front part. Read builds a staged copy and commits it once
 * the reader reports no failure.
 */
#include "state/records/ShooterData.h"

#include "core/debug/KQDebugger.h"
#include "frame/messages/VokStreamReader.h"

namespace {

// used, count, id
constexpr std::uint32_t kEntryBytes = 1 + 4 + 4;

void WriteTable(std::ostream& out, const ShooterEntry (&table)[kShooterTableEntries], std::int32_t used) {
    VokPut<std::int32_t>(out, used);
    for (std::int32_t i = 0; i < used; ++i) {
        VokPut<std::uint8_t>(out, table[i].mUsed);
        VokPut<std::int32_t>(out, table[i].mCount);
        VokPut<std::uint32_t>(out, table[i].mPlayerID);
    }
}

void ReadTable(VokStreamReader& in, ShooterEntry (&table)[kShooterTableEntries], const char* what) {
    const std::int32_t n = in.Get<std::int32_t>();
    if (n < 0 || n > kShooterTableEntries) {
        // The count is reported unsigned, so -1 shows as 4294967295.
        in.Fail(what, static_cast<std::uint32_t>(n));
        return;
    }
    // Checked before any row is read: 16 rows need 16 x 9 = 144 bytes.
    if (std::uint64_t{static_cast<std::uint32_t>(n)} * kEntryBytes > in.Left()) {
        in.Fail(what, static_cast<std::uint32_t>(n));
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        table[i].mUsed = in.Get<std::uint8_t>();
        table[i].mCount = in.Get<std::int32_t>();
        table[i].mPlayerID = in.Get<std::uint32_t>();
    }
}

}  // namespace

// With ids 7 and 9 stored, adding 12 finds no row, takes row 2 and answers 1; adding 7 again
// raises row 0.
std::int32_t ShooterData::Add(ShooterEntry (&table)[kShooterTableEntries], std::uint32_t id, const char* what) {
    std::int32_t i = Find(table, id);
    if (i < 0) {
        i = Count(table);
        if (i >= kShooterTableEntries) {
            KQChannelLine(0, "ShooterData - ", what, " table full, player ", id, " not counted");
            return 0;
        }
        // Clearing the row first makes its count start at 0, so the increment below gives 1.
        table[i].Free();
        table[i].mPlayerID = id;
        table[i].mUsed = 1;
    }
    // The count stays at its maximum instead of overflowing, which would be undefined for a signed
    // integer.
    if (table[i].mCount != INT32_MAX) ++table[i].mCount;
    return table[i].mCount;
}

std::int32_t ShooterData::Find(const ShooterEntry (&table)[kShooterTableEntries], std::uint32_t id) {
    for (std::int32_t i = 0; i < kShooterTableEntries; ++i)
        if (table[i].mPlayerID == id) return i;
    return -1;
}

std::int32_t ShooterData::Count(const ShooterEntry (&table)[kShooterTableEntries]) {
    std::int32_t n = 0;
    while (n < kShooterTableEntries && table[n].mUsed != 0) ++n;
    return n;
}

std::uint8_t ShooterData::Get(const ShooterEntry (&table)[kShooterTableEntries], std::int32_t index, std::uint32_t& id,
                              std::int32_t& count) {
    // A default entry stands in for an index out of range, so id and count are set on either path.
    const ShooterEntry entry = index >= 0 && index < kShooterTableEntries ? table[index] : ShooterEntry();
    id = entry.mPlayerID;
    count = entry.mCount;
    return entry.mUsed;
}

void ShooterData::Write(std::ostream& out) const {
    for (std::uint16_t counter : mCounters) VokPut<std::uint16_t>(out, counter);
    KQString::WriteBinary(out, mText);
    VokPut<std::uint16_t>(out, mValueC);
    WriteTable(out, mTargets, GetNumTargets());
    WriteTable(out, mThreats, GetNumThreats());
    VokPut<std::uint32_t>(out, mFlags);
    if ((mFlags & kShooterFlag_Changed) != 0) {
        VokPut<std::uint16_t>(out, mExtraA);
        VokPut<std::uint32_t>(out, mExtraB);
        KQString::WriteBinary(out, mExtraText);
    }
}

void ShooterData::Read(std::istream& in) {
    VokStreamReader reader(in, "ShooterData::Read");
    if (!Read(reader)) in.setstate(std::ios::failbit);
}

bool ShooterData::Read(VokStreamReader& in) {
    if (!in.Ok()) return false;
    // Staged, so that a record that does not fit changes nothing.
    ShooterData staged = *this;
    // The stream carries used rows alone. Without this, reading 3 rows over 5 would leave old rows
    // 3 and 4 counted as used.
    for (ShooterEntry& entry : staged.mTargets) entry.Free();
    for (ShooterEntry& entry : staged.mThreats) entry.Free();
    for (std::uint16_t& counter : staged.mCounters) counter = in.Get<std::uint16_t>();
    staged.mText = in.Text(kShooterNameLength);
    staged.mValueC = in.Get<std::uint16_t>();
    ReadTable(in, staged.mTargets, "target count");
    ReadTable(in, staged.mThreats, "threat count");
    staged.mFlags = in.Get<std::uint32_t>();
    // The test uses the flags just read; without the bit, the staged copy keeps the extras of the
    // current record.
    if ((staged.mFlags & kShooterFlag_Changed) != 0) {
        staged.mExtraA = in.Get<std::uint16_t>();
        staged.mExtraB = in.Get<std::uint32_t>();
        staged.mExtraText = in.Text();
    }
    if (!in.Ok()) return false;
    *this = staged;
    return true;
}
