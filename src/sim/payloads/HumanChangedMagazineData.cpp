/*
 * Guards the magazine index and streams the record; Read fills locals first, so a short stream
 * leaves the old values whole.
 */
#include "sim/payloads/HumanChangedMagazineData.h"

#include "core/debug/KQAssert.h"
#include "frame/messages/VokStreamReader.h"

void HumanChangedMagazineData::SetNewMagazine(std::uint16_t value) {
    KQASSERT(value < 256);
    if (value < kMaxMagazines) mNewMagazine = value;
}

void HumanChangedMagazineData::Write(std::ostream& out) const {
    VokPutCompactInt(out, static_cast<std::uint32_t>(mHumanID));
    // The setter and Read both keep the index below 256, so the mask loses nothing.
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mNewMagazine & 0xFF));
    VokPut<std::uint8_t>(out, mRefillMagazines ? 1 : 0);
}

void HumanChangedMagazineData::Read(std::istream& in) {
    VokStreamReader r(in, "HumanChangedMagazineData::Read");
    const auto id = static_cast<std::int32_t>(r.CompactInt());
    const auto magazine = r.Get<std::uint8_t>();
    const auto refill = r.Get<std::uint8_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    mHumanID = id;
    mNewMagazine = magazine;
    // Any nonzero byte counts as true, though Write sends only 0 or 1.
    mRefillMagazines = refill != 0;
}
