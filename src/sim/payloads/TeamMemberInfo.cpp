/*
 * Writes and reads one record of five 32-bit numbers and two bytes; both methods must keep the
 * same field order.
 */
#include "sim/payloads/TeamMemberInfo.h"

#include "frame/messages/VokStreamReader.h"

void TeamMemberInfo::Write(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mGameObjectID);
    VokPut<std::uint32_t>(out, mCompany);
    VokPut<std::uint32_t>(out, mPlatoon);
    VokPut<std::uint32_t>(out, mFireTeam);
    VokPut<std::uint32_t>(out, mMemberIndex);
    VokPut<std::uint8_t>(out, mPlayer);
    VokPut<std::uint8_t>(out, mFlags);
}

void TeamMemberInfo::Read(std::istream& in) {
    VokStreamReader r(in, "TeamMemberInfo::Read");
    // Everything is read into locals first, so a short read leaves the members as they were.
    std::uint32_t numbers[5];
    for (std::uint32_t& number : numbers) number = r.Get<std::uint32_t>();
    const auto player = r.Get<std::uint8_t>();
    const auto flags = r.Get<std::uint8_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    mGameObjectID = numbers[0];
    mCompany = numbers[1];
    mPlatoon = numbers[2];
    mFireTeam = numbers[3];
    mMemberIndex = numbers[4];
    mPlayer = player;
    // Masking keeps the three known bits: 0xFF is stored as 7.
    mFlags = static_cast<std::uint8_t>(flags & kFlags);
}
