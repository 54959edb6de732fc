/*
 * Builds the guns' fire sound table from constants and works out a fire mode's sound ids and its
 * start and end offsets from it. The constructor adds the companion rows first and the weapon rows
 * after them, an order it must keep because AddWeapon links a weapon to its companion by searching
 * the rows already there. SetupSelectiveSounds only reads the table: it picks a weapon by the
 * prefix found in the start sound's name and follows the link to the companion. Both kinds of row
 * start from the same base offsets, scaled by a different factor for each.
 */
#include "sound/effects/AppAudioEffectsData.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "data/equipment/GunFile.h"

namespace {

constexpr std::uint32_t kNone = AppAudioEffectsData::kNoOffset;

// An offset of 0 is a real one, the very start of the wave, and must not be confused with kNone,
// which says the gun has no such point. A tail of -1 means no tail sound.
struct WeaponRow {
    std::int32_t id;
    const char* prefix;
    std::int32_t tail;
    std::uint32_t loop, single, burst;
};

// The guns' fire sounds in table order (offsets in bytes of the wave before scaling).
constexpr WeaponRow kWeapons[] = {
    {530, "20MM_", -1, 51008, kNone, kNone},        {531, "50CAL_", -1, 84480, kNone, kNone},
    {532, "A91_", 594, 35968, 32256, 24960},        {533, "AGS17_", -1, kNone, 0, kNone},
    {534, "AK47_", 594, 41472, 38144, 27776},       {535, "AK74_", 594, 44288, 39296, 30720},
    {536, "AKS74U_", 594, 41152, 36352, 28096},     {537, "AN94_", 594, 48704, 43520, 39040},
    {538, "BIZON9MM_", 594, 41152, 36928, 28672},   {539, "_BLACKHAWK", -1, 48384, kNone, kNone},
    {540, "BM98_", 602, kNone, 0, kNone},           {541, "DEGTYAREV_", 596, 48064, kNone, kNone},
    {542, "DRAGUNOV", 602, kNone, 0, kNone},        {543, "FAMASG2_", 594, kNone, 0, kNone},
    {544, "FNFAL_", 594, 46720, 42112, 34944},      {546, "GP25_", 596, kNone, 0, kNone},
    {547, "GROZA_", 594, 42560, 38272, 29440},      {548, "HK4_", 598, kNone, 0, kNone},
    {549, "L96A_", 602, kNone, 0, kNone},           {550, "M136_", -1, kNone, 0, kNone},
    {551, "M14DMR_", 594, kNone, 0, kNone},         {552, "M16_", 594, 41152, 39360, 31616},
    {553, "M16SPR_", 594, kNone, 0, kNone},         {554, "M1911_", 598, kNone, 0, kNone},
    {555, "M1911S_", 598, kNone, 0, kNone},         {556, "M203_", 596, kNone, 0, kNone},
    {557, "M24_", 602, kNone, 0, kNone},            {558, "M240_", 600, 41088, kNone, kNone},
    {559, "M249_", 600, 34176, kNone, kNone},       {560, "M4_", 594, 38784, 34496, 26752},
    {561, "M4SOCCUM_", 594, 39936, 37056, 29056},   {562, "M60_", 600, 14656, kNone, kNone},
    {564, "M82_", 602, kNone, 0, kNone},            {563, "M8_", 594, 36928, 32640, kNone},
    {565, "M8AR_", 594, 41088, kNone, kNone},       {566, "M8SMR_", 594, kNone, 0, kNone},
    {567, "M9_", 598, kNone, 0, kNone},             {568, "M9S_", 598, kNone, 0, kNone},
    {569, "MAAWS_", 596, kNone, 0, kNone},          {570, "MAKAROV_", 598, kNone, 0, kNone},
    {571, "MG3_", 600, 59648, kNone, kNone},        {572, "MG36_", 594, 42560, 38272, 29440},
    {573, "MM1GL_", -1, kNone, 0, kNone},           {574, "_MP5_", 594, 34176, 31744, 25408},
    {575, "OICW_", 594, 37696, 34816, 25216},       {576, "OICWGL_", 596, kNone, 0, kNone},
    {577, "RP46_", 600, 48064, kNone, kNone},       {578, "RPG7_", 596, kNone, 0, kNone},
    {579, "RPK74_", 600, 43584, 38400, kNone},      {580, "SA25_", 594, 44352, 41600, 31360},
    {581, "SA80_", 594, 37184, 33216, 25792},       {582, "SAMOPAL_", 594, 35712, 32320, 25088},
    {583, "SMP5_", 594, 39168, 36544, 28480},       {584, "SR25_", 594, kNone, 0, kNone},
    {585, "SR25S_", 594, kNone, 0, kNone},          {586, "TYPE54_", 598, kNone, 0, kNone},
    {587, "TYPE84M_", 594, 41472, 38144, 27776},    {588, "TYPE87A_", 594, 38528, 34688, kNone},
    {589, "TYPE87LMG_", 594, 34944, kNone, kNone},  {590, "TYPE88_", 594, kNone, 0, kNone},
    {591, "TYPE95_", 594, 44288, 39296, 30720},     {592, "TYPE95OICW_", 594, 44288, 39296, 30720},
    {593, "WZ9_", -1, 48384, kNone, kNone},
};

// A weapon's companion id, or -1 for the two without one.
std::int32_t CompanionID(std::int32_t weapon) {
    // 573 and 583 take no companion number, so the ids after each of them close up by one: 572
    // gives 646, 574 gives 647, 582 gives 655 and 584 gives 656.
    if (weapon == 573 || weapon == 583) return -1;
    if (weapon <= 572) return weapon + 74;
    if (weapon <= 582) return weapon + 73;
    return weapon + 72;
}

// kNone passes through unscaled, since 0xFFFFFFFF times 0.5625 would turn into an ordinary-looking
// offset. Every 32 bytes become 18 or 36 under the two factors used, so the cast cuts nothing off
// an offset on the 32-byte grid.
std::uint32_t Scaled(std::uint32_t offset, double scale) {
    return offset == kNone ? kNone : static_cast<std::uint32_t>(offset * scale);
}

}  // namespace

AppAudioEffectsData::AppAudioEffectsData() {
    // The companions first, so that each weapon finds its own; 638 (of 564) follows 640.
    const WeaponRow* held = nullptr;
    for (const WeaponRow& row : kWeapons) {
        const std::int32_t companion = CompanionID(row.id);
        if (companion < 0) continue;
        if (row.id == 564) {
            // Only the row's address is kept, which stays good because the table is static. The
            // row goes in when companion 640 (of 566) has been added, so without a row for 566 it
            // would never be added.
            held = &row;
            continue;
        }
        AddCompanion(companion, row.id, nullptr, row.loop, row.single, row.burst);
        if (held && companion == 640) {
            AddCompanion(CompanionID(held->id), held->id, nullptr, held->loop, held->single, held->burst);
            held = nullptr;
        }
    }
    for (const WeaponRow& row : kWeapons) AddWeapon(row.id, row.tail, row.prefix, row.loop, row.single, row.burst);
}

std::int32_t AppAudioEffectsData::AddWeapon(std::int32_t id, std::int32_t tail, const char* prefix, std::uint32_t loop,
                                            std::uint32_t single, std::uint32_t burst) {
    // A full table leaves the count alone, so the refused call answers 64, the same as the last
    // one that fitted.
    if (mWeaponCount >= kMaxWeapons) {
        KQASSERT(false);
        return mWeaponCount;
    }
    const std::uint32_t RC_Offset = loop;
    const std::uint32_t SS_Offset = single;
    const std::uint32_t TS_Offset = burst;
    // An offset off the 32-byte grid is reported and stored all the same.
    if (RC_Offset != kNone) KQASSERT((RC_Offset % 32) == 0);
    if (SS_Offset != kNone) KQASSERT((SS_Offset % 32) == 0);
    if (TS_Offset != kNone) KQASSERT((TS_Offset % 32) == 0);
    Entry& entry = mWeapons[mWeaponCount];
    entry = Entry{};
    entry.mSoundID = id;
    entry.mOther = tail;
    // Only the pointer is kept, so the text must live as long as the table; the constructor passes
    // string literals.
    entry.mPrefix = prefix;
    // AK47_ comes in with 41472, 38144 and 27776 and is stored with 23328, 21456 and 15624.
    entry.mLoopOffset = Scaled(loop, 0.5625);
    entry.mSingleOffset = Scaled(single, 0.5625);
    entry.mBurstOffset = Scaled(burst, 0.5625);
    // Without a match mCompanion stays -1, as for 573 and 583. The index remains right afterwards
    // because companion rows are only appended, never moved or removed.
    for (std::int32_t i = 0; i < mCompanionCount; ++i) {
        if (mCompanions[i].mOther == id) {
            entry.mCompanion = i;
            break;
        }
    }
    return ++mWeaponCount;
}

void AppAudioEffectsData::AddCompanion(std::int32_t id, std::int32_t weaponID, const char* name, std::uint32_t loop,
                                       std::uint32_t single, std::uint32_t burst) {
    if (mCompanionCount >= kMaxCompanions) {
        KQASSERT(false);
        return;
    }
    Entry& entry = mCompanions[mCompanionCount++];
    entry = Entry{};
    entry.mSoundID = id;
    entry.mOther = weaponID;
    (void)name;  // companions are found by their weapon, never by name
    // This is twice the weapon's factor: the companion of AK47_ has its loop offset at 46656 where
    // the weapon has it at 23328.
    entry.mLoopOffset = Scaled(loop, 1.125);
    entry.mSingleOffset = Scaled(single, 1.125);
    entry.mBurstOffset = Scaled(burst, 1.125);
}

void AppAudioEffectsData::SetupSelectiveSounds(SelectiveOption& option) const {
    // The table's prefixes are in upper case and strstr is case-sensitive, so the name is raised
    // before the search text is taken from it.
    option.mStartSound.ToUpper();
    option.mEndSound.ToUpper();
    option.mSoundID = -1;
    option.mCompanionSoundID = -1;
    option.mTailSoundID = -1;
    const char* start = option.mStartSound.CStr();
    // A row without a prefix matches nothing, and the strlen calls below rely on this test having
    // ruled out null first.
    const auto holds = [](const char* text, const char* part) { return part && std::strstr(text, part) != nullptr; };
    // The prefixes the start sound holds, less those inside another of them: the first left.
    const Entry* chosen = nullptr;
    for (std::int32_t i = 0; i < mWeaponCount && !chosen; ++i) {
        const Entry& candidate = mWeapons[i];
        if (!holds(start, candidate.mPrefix)) continue;
        bool inner = false;
        // A start sound with TYPE95OICW_ in it also holds OICW_, which stands earlier in the
        // table. OICW_ is dropped here because the longer prefix contains it, and 592 is chosen
        // instead of 575.
        for (std::int32_t j = 0; j < mWeaponCount && !inner; ++j) {
            const Entry& other = mWeapons[j];
            inner = j != i && holds(start, other.mPrefix) && std::strlen(other.mPrefix) > std::strlen(candidate.mPrefix) &&
                    holds(other.mPrefix, candidate.mPrefix);
        }
        if (!inner) chosen = &candidate;
    }
    if (!chosen) {
        KQASSERT(false);
        return;
    }
    const Entry* companion = chosen->mCompanion >= 0 ? &mCompanions[chosen->mCompanion] : nullptr;
    // A weapon without a companion takes both places, so for MM1GL_ the option gets 573 as both
    // ids and the weapon's own offsets twice.
    const Entry& second = companion ? *companion : *chosen;
    option.mSoundID = chosen->mSoundID;
    option.mCompanionSoundID = second.mSoundID;
    option.mTailSoundID = chosen->mOther;
    if (option.mRoundsPerPull == 0) {
        option.mStartOffset = 0;
        option.mCompanionStartOffset = 0;
    } else if (option.mRoundsPerPull == 1) {
        // The offset may be kNoOffset when the gun has no single shot point: M240_ at one round
        // per pull gets it, though its id is still filled in.
        option.mStartOffset = chosen->mSingleOffset;
        option.mCompanionStartOffset = second.mSingleOffset;
    } else {
        option.mStartOffset = chosen->mBurstOffset;
        option.mCompanionStartOffset = second.mBurstOffset;
    }
    // Only an option with an end sound gets an end point, and that is the loop offset; for AK47_
    // it is 23328, with 46656 for the companion.
    if (option.mEndSound.IsEmpty()) {
        option.mEndOffset = kNoOffset;
        option.mCompanionEndOffset = kNoOffset;
    } else {
        option.mEndOffset = chosen->mLoopOffset;
        option.mCompanionEndOffset = second.mLoopOffset;
    }
}
