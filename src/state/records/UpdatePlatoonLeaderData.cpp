/*
 * Streams the record that names a platoon's new leader. Write and ReadChecked must handle the four
 * fields in the same order and widths, and the indices are not compared with real companies here.
 */
#include "state/records/UpdatePlatoonLeaderData.h"

#include "frame/messages/VokStreamReader.h"

void UpdatePlatoonLeaderData::Reset() { *this = UpdatePlatoonLeaderData(); }

void UpdatePlatoonLeaderData::Write(std::ostream& out) const {
    // The cast carries -1 as 4294967295; the reader's cast turns it back.
    VokPutCompactInt(out, static_cast<std::uint32_t>(mCompanyIndex));
    VokPutCompactInt(out, static_cast<std::uint32_t>(mPlatoonIndex));
    VokPut<std::uint8_t>(out, mLeaderPlayer);
    VokPutCompactInt(out, static_cast<std::uint32_t>(mLeaderMember));
}

bool UpdatePlatoonLeaderData::ReadChecked(std::istream& in) {
    VokStreamReader r(in, "UpdatePlatoonLeaderData::Read");
    const auto company = static_cast<std::int32_t>(r.CompactInt());
    const auto platoon = static_cast<std::int32_t>(r.CompactInt());
    const auto leader = r.Get<std::uint8_t>();
    const auto member = static_cast<std::int32_t>(r.CompactInt());
    // Members are assigned after this check, so a failed read changes none.
    if (!r.Ok()) return false;
    mCompanyIndex = company;
    mPlatoonIndex = platoon;
    mLeaderPlayer = leader;
    mLeaderMember = member;
    return true;
}
