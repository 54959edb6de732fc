// HumanChangedMagazineData: a soldier switched to another magazine of its firearm, and
// whether the receiver refills every magazine as it switches.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"

inline constexpr std::uint16_t kClassID_HumanChangedMagazineData = 189;

class HumanChangedMagazineData : public KQObject {
public:
    // Magazine indices fit in the one byte they travel in.
    static constexpr std::uint16_t kMaxMagazines = 256;

    HumanChangedMagazineData() = default;
    static HumanChangedMagazineData* Create() { return new HumanChangedMagazineData; }

    std::uint16_t GetClassID() const override { return kClassID_HumanChangedMagazineData; }

    // Soldier id as a compact integer, the magazine's low byte, the refill byte. A read
    // that does not fit changes nothing and fails the stream.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    void SetHumanID(std::int32_t id) { mHumanID = id; }
    // An index of 256 or more asserts "value < 256" and is refused: the record keeps its
    // magazine rather than send another one's low byte.
    void SetNewMagazine(std::uint16_t value);
    void SetRefillMagazines(bool refill) { mRefillMagazines = refill; }

    std::int32_t GetHumanID() const { return mHumanID; }
    std::uint16_t GetNewMagazine() const { return mNewMagazine; }
    bool GetRefillMagazines() const { return mRefillMagazines; }

private:
    std::int32_t mHumanID = -1;
    std::uint16_t mNewMagazine = 0;
    bool mRefillMagazines = false;
};
