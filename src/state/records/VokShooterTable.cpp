#include "state/records/VokShooterTable.h"

#include "frame/messages/VokStreamReader.h"

void VokShooterTable::Write(std::ostream& out) const {
    for (const ShooterData& record : mRecords) record.Write(out);
}

void VokShooterTable::Read(std::istream& in) {
    if (!ReadChecked(in)) in.setstate(std::ios::failbit);
}

bool VokShooterTable::ReadChecked(std::istream& in) {
    VokStreamReader r(in, "VokShooterTable::Read");
    if (!r.Ok()) return false;
    if (r.Left() < std::uint64_t{kShooterDataMinBytes} * kShooterRecords) {
        r.Fail("score table bytes", r.Left());
        return false;
    }
    // Each record is read over its own present value (a record without the changed bit keeps
    // its extras), into a copy that replaces the table only when all 64 have been read.
    ShooterData staged[kShooterRecords];
    for (std::uint32_t i = 0; i < kShooterRecords; ++i) {
        staged[i] = mRecords[i];
        if (!staged[i].Read(r)) return false;
    }
    for (std::uint32_t i = 0; i < kShooterRecords; ++i) mRecords[i] = staged[i];
    return true;
}
