/*
 * Holds a carried gun's changing state (rounds per magazine, current magazine, fire mode, extras)
 * and looks up its fixed properties through the data manager by the stored data index. GetGun may
 * give null, so the getters built on it have fallback values. The gun is chosen first: SetDataFile
 * leads to SetDataIndex, and only then can SetMagazineCount fill magazines to the gun's capacity.
 * Until SetMagazineCount or Read has succeeded there is no rounds array, although the magazine
 * count already stands at its default. Read and ReadXml check their input before they change the
 * item.
 */
#include "objects/items/Firearm.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "core/text/KQXMLTag.h"
#include "data/equipment/GunFile.h"
#include "frame/messages/VokStreamReader.h"
#include "state/IVokDataMgr.h"

namespace {

// The upper bound also keeps the later narrowing to 16 bits lossless: 65534 fits, while 65536
// would become 0.
bool ValidCount(std::uint32_t count) { return count > 0 && count <= Firearm::kMaxMagazineCount; }

// A decimal integer of the whole text; false for anything else.
bool ParseInteger(const KQString& text, long& value) {
    const char* begin = text.CStr();
    char* end = nullptr;
    errno = 0;
    value = std::strtol(begin, &end, 10);
    // Without digits strtol leaves end at begin; a number too large for long sets ERANGE, which is
    // why errno is cleared before the call.
    if (end == begin || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Trailing blanks are skipped by now, so "30 " passes and "30x" does not. The value is written
    // even when the result is false, so callers must test the result.
    return *end == '\0';
}

void AddChild(KQXMLTag& element, const char* name, const char* text) {
    KQXMLTag* child = KQXMLTag::Create(name);
    child->SetContent(text);
    element.AddChild(child);
}

}  // namespace

// --- The gun file

const GunFile* Firearm::GetGun() const {
    // Looked up anew on each call; the item keeps only the index, not the record's pointer.
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetGun(mDataIndex) : nullptr;
}

float Firearm::GetMuzzleFlashScale() const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetMuzzleFlashScale() : 1.0f;
}

void Firearm::SetDataIndex(std::uint16_t index) {
    // Stored before the lookup, because GetGun goes by mDataIndex.
    mDataIndex = index;
    const GunFile* gun = GetGun();
    // Cleared before the early return, so that neither an unknown gun nor one that is no launcher
    // keeps the former gun's projectile.
    mProjectileIndex = -1;
    if (!gun) return;
    // A gun given by its index is saved by its file's name as well.
    if (mFileName.IsEmpty()) mFileName = gun->GetFileName();
    const std::int32_t motion = gun->GetWeaponMotionType();
    if (motion == kGrenadeLauncherWeaponMotionType || motion == kAT4WeaponMotionType) {
        // The manager exists here, since GetGun could not have found a gun without it.
        IVokDataMgr* data = IVokDataMgr::Get();
        const std::uint16_t projectile = data->GetProjectileIndex(gun->GetProjectileFileName());
        mProjectileIndex = projectile == kNullDataIndex ? -1 : static_cast<std::int16_t>(projectile);
    }
    // Placed-object models (".pob") are not the item's to load.
    if (!gun->GetModelFileName().EndsWith(KQString(".pob"))) LoadModel(gun->GetModelFileName());
}

void Firearm::SetDataFile(const KQString& fileName) {
    // Kept even when the manager is absent or does not know the name, so Write and WriteXml still
    // save it.
    mFileName = fileName;
    IVokDataMgr* data = IVokDataMgr::Get();
    SetDataIndex(data ? data->GetGunIndex(fileName) : kNullDataIndex);
}

std::uint32_t Firearm::GetSelectiveCount() const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetNumSelectiveOptions() : 0;
}

const SelectiveOption* Firearm::GetSelectiveOptionAt(std::uint32_t index) const {
    const GunFile* gun = GetGun();
    return gun && index < gun->GetNumSelectiveOptions() ? &gun->GetSelectiveOption(index) : nullptr;
}

std::int32_t Firearm::GetWeaponMotionType() const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetWeaponMotionType() : kInvalidWeaponMotionType;
}

std::int32_t Firearm::GetReloadMotionType() const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetReloadMotionType() : kReloadMotionType_Magazine;
}

std::uint16_t Firearm::GetMagazineCapacity() const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetMagazineCapacity() : 0;
}

bool Firearm::IsSilenced() const {
    const GunFile* gun = GetGun();
    return gun && gun->IsSilenced();
}

bool Firearm::HasGunCamera() const {
    const GunFile* gun = GetGun();
    return gun && gun->HasGunCamera();
}

bool Firearm::IsDialInRange() const {
    const GunFile* gun = GetGun();
    return gun && gun->IsDialInRange();
}

bool Firearm::HasUnderbarrelWeapon() const {
    const GunFile* gun = GetGun();
    return gun && gun->HasUnderbarrelWeapon();
}

KQString Firearm::GetUnderbarrelWeaponName() const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetUnderbarrelWeaponName() : KQString();
}

// The match is made on data indices, so the other's weapon name goes through the gun table first.
// An item without a gun of its own matches nothing.
bool Firearm::IsUnderbarrelWeaponOf(const IFirearm& other) const {
    if (!other.HasUnderbarrelWeapon() || !GetGun()) return false;
    const KQString name = other.GetUnderbarrelWeaponName();
    IVokDataMgr* data = IVokDataMgr::Get();
    if (name.IsEmpty() || !data) return false;
    // A name the data manager does not hold names no gun of ours (no assertion: outside data).
    const std::uint16_t index = data->Table(kGunTable).Find(name);
    return index != kNullDataIndex && index == mDataIndex;
}

float Firearm::GetFumbleChance() const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetFumbleChance() : 0.0f;
}

// Makes one distance or accuracy getter for one range band, answering 0 without a gun.
#define TAVRIN_FIREARM_RANGE(Name, Getter, Band)      \
    float Firearm::Name() const {                     \
        const GunFile* gun = GetGun();                \
        return gun ? gun->Getter(GunFile::Band) : 0.0f; \
    }
TAVRIN_FIREARM_RANGE(GetShortRangeMaxDistance, GetRangeMaxDistance, kShortRange)
TAVRIN_FIREARM_RANGE(GetMediumRangeMaxDistance, GetRangeMaxDistance, kMediumRange)
TAVRIN_FIREARM_RANGE(GetLongRangeMaxDistance, GetRangeMaxDistance, kLongRange)
TAVRIN_FIREARM_RANGE(GetAccuracyAtShortRange, GetAccuracyAtRange, kShortRange)
TAVRIN_FIREARM_RANGE(GetAccuracyAtMediumRange, GetAccuracyAtRange, kMediumRange)
TAVRIN_FIREARM_RANGE(GetAccuracyAtLongRange, GetAccuracyAtRange, kLongRange)
#undef TAVRIN_FIREARM_RANGE

KQString Firearm::GetNameToken() const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetNameToken() : KQString();
}

KQString Firearm::GetModelFileName() const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetModelFileName() : KQString();
}

std::uint32_t Firearm::GetZoomLevelCount() const {
    return GetWeaponMotionType() == kSniperRifleWeaponMotionType ? 3 : 2;
}

float Firearm::GetZoomFactor(std::uint32_t zoomIndex) const {
    const GunFile* gun = GetGun();
    return gun ? gun->GetZoomLevel(zoomIndex) : 1.0f;
}

// Zoom indices start at 0, so the last one is 2 for a sniper rifle and 1 for other guns.
float Firearm::GetMaxZoomFactor() const { return GetZoomFactor(GetZoomLevelCount() - 1); }

// --- Magazines

bool Firearm::SetMagazineCount(std::uint32_t count) {
    const bool valid = ValidCount(count);
    KQASSERT_TEXT(valid, "count > 0 && count < (MagazineCountType)0xffff");
    if (!valid) return false;
    // A refused count has already returned, so the old rounds are dropped only for a valid new
    // set.
    mMagazineRounds = std::make_unique<std::uint16_t[]>(count);
    mMagazineCount = static_cast<std::uint16_t>(count);
    // The former index could lie beyond the end of a smaller array.
    mCurrentMagazine = 0;
    // Capacity is 0 without a gun, so magazines made before the gun is chosen start empty.
    // SetDataIndex does not fill them afterwards; Replenish does.
    const std::uint16_t capacity = GetMagazineCapacity();
    for (std::uint32_t i = 0; i < count; ++i) mMagazineRounds[i] = capacity;
    return true;
}

std::uint16_t Firearm::GetMagazineRounds(std::uint32_t magazine) const {
    // Both tests are needed: a new firearm has a magazine count of 3 but no array.
    return mMagazineRounds && magazine < mMagazineCount ? mMagazineRounds[magazine] : 0;
}

void Firearm::Replenish() {
    KQASSERT(mMagazineRounds);
    if (!mMagazineRounds) return;
    const std::uint16_t capacity = GetMagazineCapacity();
    for (std::uint32_t i = 0; i < mMagazineCount; ++i) mMagazineRounds[i] = capacity;
}

// Searches once round the magazines, starting at the current one, and takes the first that is
// exactly full, or else the fullest. With capacity 30, magazine 1 current and rounds 10, 5, 20, it
// looks at 5, 20, 10 and picks magazine 2. A current magazine that is full stays in place. No
// rounds move between magazines.
std::uint16_t Firearm::ChangeMagazine() {
    KQASSERT(mMagazineRounds);
    if (!mMagazineRounds) return mCurrentMagazine;
    const std::uint16_t capacity = GetMagazineCapacity();
    std::uint32_t fullest = mCurrentMagazine;
    std::uint32_t c = mCurrentMagazine;
    do {
        if (mMagazineRounds[c] == capacity) {
            mCurrentMagazine = static_cast<std::uint16_t>(c);
            return mCurrentMagazine;
        }
        // Strictly greater, so on a tie the magazine met first wins, the current one before the
        // others.
        if (mMagazineRounds[c] > mMagazineRounds[fullest]) fullest = c;
        // The array exists only with a count of at least 1, so the remainder is defined.
        // mCurrentMagazine must stay unchanged during the loop, as it marks where the round ends.
        c = (c + 1) % mMagazineCount;
    } while (c != mCurrentMagazine);
    mCurrentMagazine = static_cast<std::uint16_t>(fullest);
    return mCurrentMagazine;
}

bool Firearm::SetCurrentMagazine(std::uint32_t magazine, bool replenish) {
    const bool valid = magazine < mMagazineCount && mMagazineRounds;
    KQASSERT_TEXT(valid, "newMagazine < mMagazineCount");
    if (!valid) return false;
    mCurrentMagazine = static_cast<std::uint16_t>(magazine);
    // Refills all the magazines, not just the one selected.
    if (replenish) Replenish();
    return true;
}

bool Firearm::FireRound() {
    KQASSERT(mMagazineRounds);
    if (!mMagazineRounds) return false;
    std::uint16_t& rounds = mMagazineRounds[mCurrentMagazine];
    KQASSERT_TEXT(rounds > 0, "mMagazineRounds[ mCurrentMagazine ] > 0");
    // Without this return the unsigned count would wrap from 0 to 65535. The fired flag is set
    // only when a round really leaves.
    if (rounds == 0) return false;
    --rounds;
    mHasFired = true;
    return true;
}

std::uint16_t Firearm::RoundsInWeapon() const {
    KQASSERT(mMagazineRounds);
    return GetMagazineRounds(mCurrentMagazine);
}

// Extra ammunition is not included. The sum fits 32 bits even at the limits: 65534 magazines of
// 65535 rounds make 4294770690.
std::uint32_t Firearm::TotalRounds() const {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; mMagazineRounds && i < mMagazineCount; ++i) total += mMagazineRounds[i];
    return total;
}

std::uint16_t Firearm::CountNonEmptyMagazines() const {
    std::uint16_t count = 0;
    for (std::uint32_t i = 0; mMagazineRounds && i < mMagazineCount; ++i)
        if (mMagazineRounds[i] > 0) ++count;
    return count;
}

bool Firearm::IsTracerRound() const {
    const GunFile* gun = GetGun();
    // A frequency of 0 or less means no tracers, and also keeps the remainder below from dividing
    // by 0.
    if (!gun || gun->GetTracerFrequency() <= 0) return false;
    // Counts the rounds gone from a full magazine. With capacity 30 and frequency 5, the answer is
    // true at 30, 25 and 20 rounds left and false at 29, so it changes if asked after FireRound
    // instead of before.
    const std::int32_t spent = static_cast<std::int32_t>(gun->GetMagazineCapacity()) - RoundsInWeapon();
    return spent % gun->GetTracerFrequency() == 0;
}

KQString Firearm::GetCountText() const {
    char text[32];
    // GetMagazineRounds is used instead of RoundsInWeapon, which asserts when there are no
    // magazines; here that case reads "0/0". Rounds of 12, 30 and 30 with the first current give
    // "12/72".
    std::snprintf(text, sizeof text, "%u/%u", static_cast<unsigned>(GetMagazineRounds(mCurrentMagazine)),
                  static_cast<unsigned>(TotalRounds()));
    return KQString(text);
}

std::uint32_t Firearm::GetRandomPortion(KQRandom& random, float low, float high) const {
    const float r = random.FloatRange(low, high);
    const std::uint16_t capacity = GetMagazineCapacity();
    // Turns a share of the rounds into whole magazines: 75 rounds, capacity 30 and a draw of 0.9
    // give 67.5 / 30 = 2.25, so 2. The result is 1 even when nothing is left.
    const float portion = capacity ? std::floor(r * static_cast<float>(TotalRounds()) / capacity) : 0.0f;
    const std::uint32_t whole = portion > 0.0f ? static_cast<std::uint32_t>(portion) : 0u;
    return whole == 0 ? 1u : whole;
}

// --- Fire modes

bool Firearm::SetSelectivePosition(std::uint32_t position) {
    // Without a gun the count is 0, so every position is refused.
    const bool valid = position < GetSelectiveCount();
    KQASSERT_TEXT(valid, "position < gun.GetSelectiveCount()");
    if (!valid) return false;
    mSelectivePosition = static_cast<std::uint8_t>(position);
    return true;
}

void Firearm::CycleSelective() {
    const std::uint32_t count = GetSelectiveCount();
    KQASSERT_TEXT(count > 0, "gun.GetSelectiveCount() > 0");
    if (count == 0) return;
    // Wraps to the first mode after the last: with 3 options, position 2 goes to 0. The return
    // above keeps the divisor from being 0.
    mSelectivePosition = static_cast<std::uint8_t>((mSelectivePosition + 1u) % count);
}

// --- Stream form

void Firearm::Write(std::ostream& out) const {
    // Read takes the fields in exactly this order and these widths, so both must change together.
    // The projectile index and model are not written; Read gets them again through SetDataFile.
    KQString::WriteBinary(out, mFileName);
    VokPut<std::uint16_t>(out, mMagazineCount);
    VokPut<std::uint16_t>(out, mCurrentMagazine);
    // Going through GetMagazineRounds writes zeros when there is no array, so the number of
    // entries still matches the count.
    for (std::uint32_t i = 0; i < mMagazineCount; ++i) VokPut<std::uint16_t>(out, GetMagazineRounds(i));
    VokPut<std::uint8_t>(out, mSelectivePosition);
    VokPut<std::uint16_t>(out, mExtraAmmo);
    VokPut<std::uint8_t>(out, mHasGrenadeLauncher ? 1 : 0);
    VokPut<std::uint8_t>(out, mHasFired ? 1 : 0);
}

void Firearm::Read(std::istream& in) {
    static constexpr const char* kWho = "Firearm::Read";
    VokStreamReader r(in, kWho);
    const KQString name = r.Text();
    const std::uint32_t count = r.Count<std::uint16_t>(sizeof(std::uint16_t), kMaxMagazineCount, "magazine count");
    // ChangeMagazine divides by the count, and no current magazine could be valid with 0.
    if (r.Ok() && count == 0) r.Fail("magazine count", 0);
    const std::uint16_t current = r.Get<std::uint16_t>();
    // FireRound indexes the array with this value unchecked.
    if (r.Ok() && current >= count) r.Fail("current magazine", current);
    // Allocated only while the reader is good, so a refused count reserves nothing; the loop's own
    // Ok test keeps it off the null pointer.
    std::unique_ptr<std::uint16_t[]> rounds = r.Ok() ? std::make_unique<std::uint16_t[]>(count) : nullptr;
    for (std::uint32_t i = 0; r.Ok() && i < count; ++i) rounds[i] = r.Get<std::uint16_t>();
    const std::uint8_t selective = r.Get<std::uint8_t>();
    const std::uint16_t extra = r.Get<std::uint16_t>();
    const std::uint8_t launcher = r.Get<std::uint8_t>();
    const std::uint8_t fired = r.Get<std::uint8_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    // The fire mode is checked against the gun the name gives, before anything changes.
    IVokDataMgr* data = IVokDataMgr::Get();
    const std::uint16_t index = data ? data->GetGunIndex(name) : kNullDataIndex;
    const GunFile* gun = data ? data->GetGun(index) : nullptr;
    const std::uint32_t options = gun ? gun->GetNumSelectiveOptions() : 0;
    // Position 0 passes even without a gun, so an item whose gun file is unknown can still be
    // read. With 3 options, 0 to 2 pass.
    if (selective >= options && selective != 0) {
        r.Fail("fire mode", selective);
        in.setstate(std::ios::failbit);
        return;
    }
    // Everything has been checked by now. Count, current magazine and array change together, since
    // the other methods rely on the index lying within the array.
    mMagazineCount = static_cast<std::uint16_t>(count);
    mCurrentMagazine = current;
    mMagazineRounds = std::move(rounds);
    mSelectivePosition = selective;
    mExtraAmmo = extra;
    mHasGrenadeLauncher = launcher != 0;
    mHasFired = fired != 0;
    SetDataFile(name);
}

// --- XML form

bool Firearm::ReadXml(const KQXMLTag& element) {
    long count = 0;
    bool haveCount = false;
    KQString fileName;
    bool haveFile = false;
    // Starting from the present values means a missing element leaves them as they are.
    std::uint16_t extra = mExtraAmmo;
    bool launcher = mHasGrenadeLauncher;
    for (const KQXMLTag* child = element.GetFirstChild(); child; child = child->GetNext()) {
        const KQString& name = child->GetName();
        long value = 0;
        if (name == "VersionNumber") {
            // Read and not used further.
        } else if (name == "ItemFileName") {
            fileName = child->GetContent();
            haveFile = true;
        } else if (name == "MagazineCount") {
            // If the element is repeated the last one decides, so a malformed later one refuses
            // the whole item.
            haveCount = ParseInteger(child->GetContent(), value);
            count = value;
        } else if (name == "ExtraAmmo") {
            if (ParseInteger(child->GetContent(), value) && value >= 0 && value <= 0xFFFF)
                extra = static_cast<std::uint16_t>(value);
            else
                KQChannelLine(0, "Firearm::ReadXml - ExtraAmmo \"", child->GetContent().CStr(), "\" ignored");
        } else if (name == "GrenadeLauncher") {
            // Presence alone sets the flag; the content is not looked at.
            launcher = true;
        }
    }
    if (!haveCount || count <= 0 || count > static_cast<long>(kMaxMagazineCount)) {
        KQChannelLine(0, "Firearm::ReadXml - magazine count ", count, " out of range, firearm not read");
        return false;
    }
    // The gun must come before SetMagazineCount, which fills each magazine to that gun's capacity.
    if (haveFile) SetDataFile(fileName);
    mExtraAmmo = extra;
    mHasGrenadeLauncher = launcher;
    SetMagazineCount(static_cast<std::uint32_t>(count));
    return true;
}

void Firearm::WriteXml(KQXMLTag& element) const {
    char text[32];
    std::snprintf(text, sizeof text, "%f", 1.0);
    AddChild(element, "VersionNumber", text);
    AddChild(element, "ItemFileName", mFileName.CStr());
    // Only the number of magazines is saved, not their rounds, so an item read back starts with
    // full magazines and the first one current.
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(mMagazineCount));
    AddChild(element, "MagazineCount", text);
    if (mExtraAmmo != 0) {
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(mExtraAmmo));
        AddChild(element, "ExtraAmmo", text);
    }
    if (mHasGrenadeLauncher) AddChild(element, "GrenadeLauncher", "1");
}
