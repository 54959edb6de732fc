/*
 * Holds a gun's settings and moves them between memory, XML and a binary stream. ListFields is the
 * shared field list for reading XML and for reading, writing and sizing the binary form, while
 * WriteTags lays out the written XML by hand. Data of varying length is handled beside the list:
 * ReadSelective and ReadZoomSettings take nested XML elements, and the binary methods put the fire
 * modes ahead of the listed fields. A new field therefore needs a default in SetDefaults, a place
 * in ListFields and a line in WriteTags.
 */
#include "data/equipment/GunFile.h"

#include <string>

#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQAttributeFields.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"
#include "data/equipment/EquipmentTokens.h"

namespace {

// Keeps the low 16 bits of the number, so 70000 becomes 4464 and -1 becomes 65535.
std::uint16_t ReadCount16(const KQString& text) { return static_cast<std::uint16_t>(KQDataValues::ReadInt(text)); }
KQString CountText(std::uint16_t count) { return KQString(std::to_string(count).c_str()); }

// A selective option's attributes: the rate, then what a full-auto option (its sounds) or
// a single-shot option with a rate (the rounds per pull and the start sound) adds. Any
// "IsFullAuto" makes the option full-auto.
struct SelectiveOptionAttributes {
    template <typename Self, typename Fields>
    static void List(Self& option, Fields& fields) {
        // Worked out before the fields are listed, from the option as it stands on entry. An
        // option with a rate of 600 that is not full-auto counts as pulled, so it carries the
        // rounds per pull and the start sound but no end sound; with a rate of 0 it carries the
        // rate alone.
        const bool fullAuto = option.mIsFullAuto;
        const bool pulled = !fullAuto && option.mRateOfFire > 0;
        const auto readCount = [](const KQString& text, std::uint16_t& count) { count = ReadCount16(text); };
        fields.Via("RateOfFire", option.mRateOfFire, readCount, CountText);
        // The reader ignores the attribute's text, so even "0" turns full-auto on. That is why the
        // attribute must be left out, not written as false, for any other option.
        fields.Via(
            "IsFullAuto", option.mIsFullAuto, [](const KQString&, bool& set) { set = true; },
            [](bool) { return KQString("1"); }, fullAuto);
        fields.Via("RoundsPerPull", option.mRoundsPerPull, readCount, CountText, pulled);
        fields.Text("StartSound", option.mStartSound, fullAuto || pulled);
        fields.Text("EndSound", option.mEndSound, fullAuto);
    }
};

constexpr const char* kReader = "GunFile::Read";
// An option's fewest bytes: rate of fire, rounds per pull, full auto, two name lengths.
constexpr std::uint32_t kOptionMinBytes = 2 + 2 + 1 + kStringMinBytes + kStringMinBytes;

// Rows and columns follow the indices of mAccuracy, movement first and stance second: [1][2] is
// "WalkProneAccuracy". Reordering the names would move values to another movement or stance when
// XML is read or written.
constexpr const char* kAccuracyNames[GunFile::kMovementCount][GunFile::kStanceCount] = {
    {"RunStandAccuracy", "RunCrouchAccuracy", "RunProneAccuracy"},
    {"WalkStandAccuracy", "WalkCrouchAccuracy", "WalkProneAccuracy"},
    {"ShuffleStandAccuracy", "ShuffleCrouchAccuracy", "ShuffleProneAccuracy"},
    {"StationaryStandAccuracy", "StationaryCrouchAccuracy", "StationaryProneAccuracy"}};
constexpr const char* kReticuleBaseNames[4] = {"ReticuleBaseLeft", "ReticuleBaseTop", "ReticuleBaseRight",
                                               "ReticuleBaseBottom"};
constexpr const char* kReticulePipNames[4] = {"ReticulePipLeft", "ReticulePipTop", "ReticulePipRight",
                                              "ReticulePipBottom"};
constexpr const char* kRangeNames[GunFile::kRangeBandCount] = {"ShortRangeMaxDistance", "MediumRangeMaxDistance",
                                                               "LongRangeMaxDistance"};
constexpr const char* kRangeAccuracyNames[GunFile::kRangeBandCount] = {"AccuracyAtShortRange", "AccuracyAtMediumRange",
                                                                       "AccuracyAtLongRange"};

constexpr const char* kKillCoefficientNames[3] = {"KillCoefficient0", "KillCoefficient1", "KillCoefficient2"};
constexpr const char* kTurnBandVelocityNames[GunFile::kTurnBands] = {
    "TurnBandVelocity1", "TurnBandVelocity2", "TurnBandVelocity3", "TurnBandVelocity4", "TurnBandVelocity5"};
constexpr const char* kTurnBandMultiplierNames[GunFile::kTurnBands] = {
    "TurnBandMultiplier1", "TurnBandMultiplier2", "TurnBandMultiplier3", "TurnBandMultiplier4", "TurnBandMultiplier5"};

// A fire mode's binary fields.
template <typename Option, typename Fields>
void ListOptionFields(Option& option, Fields& fields) {
    // The order is the stored layout of one fire mode, shared by Read, Write and GetStreamSize. A
    // field added here also needs its smallest size added to kOptionMinBytes, which Read uses to
    // judge the option count.
    fields.U16(nullptr, nullptr, option.mRateOfFire);
    fields.U16(nullptr, nullptr, option.mRoundsPerPull);
    fields.Flag(nullptr, nullptr, option.mIsFullAuto, KQFlagStyle::Number);
    fields.AttributeText(nullptr, nullptr, option.mStartSound);
    fields.AttributeText(nullptr, nullptr, option.mEndSound);
}

void AddBool(KQXMLTag& root, const char* name, bool value) {
    KQDataValues::AddElement(root, name, value ? "TRUE" : "FALSE");
}

}  // namespace

GunFile::GunFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

// Also run by the constructor, so a new gun starts from these values, and elements absent from an
// XML file leave them standing.
void GunFile::SetDefaults() {
    ResetVersion();
    mOptions.Clear();
    mModelFileName.Clear();
    mNameToken.Clear();
    mInfoToken.Clear();
    mMagazineCapacity = 0;
    mRateOfFire = 0;
    mMaxRange = 0.0f;
    for (float& value : mReticuleBase) value = 0.0f;
    for (float& value : mReticulePip) value = 0.0f;
    mReticulePipMaxOffset = 0.0f;
    mReticulePipBaseOffset = 0.0f;
    // With the other two at zero, ComputeKillCoefficient gives 1500 at every distance.
    mKillCoefficients[0] = 1500.0f;
    mKillCoefficients[1] = 0.0f;
    mKillCoefficients[2] = 0.0f;
    mProjectileCount = 1;
    mProjectileSpread = 0.0f;
    // A level of 1 is also the smallest that ReadZoomSettings accepts.
    for (float& zoom : mZoomLevels) zoom = 1.0f;
    mRecoil = 1.0f;
    mStabilizationTime = 1.0f;
    for (auto& row : mAccuracy) {
        for (float& value : row) value = 1.0f;
    }
    mReloadMotionType = kReloadMotionType_Magazine;
    mWeaponMotionType = kPistolWeaponMotionType;
    mSilenced = mHasGunCamera = mIsDialInRange = mHasUnderbarrelWeapon = mIsAAGun = false;
    mUnderbarrelWeaponName.Clear();
    mIconIndex = -1;
    mProjectileFileName.Clear();
    mMuzzleFlashScale = 1.0f;
    mTracerFrequency = 0;
    // The three distances are upper limits that rise from band to band, and the accuracies below
    // pair with them by index: 0.8 belongs to the band ending at 15, 0.1 to the one ending at 85.
    mRangeMaxDistance[kShortRange] = 15.0f;
    mRangeMaxDistance[kMediumRange] = 30.0f;
    mRangeMaxDistance[kLongRange] = 85.0f;
    mAccuracyAtRange[kShortRange] = 0.8f;
    mAccuracyAtRange[kMediumRange] = 0.2f;
    mAccuracyAtRange[kLongRange] = 0.1f;
    mFumbleChance = 0.0f;
}

// A quadratic in the distance. Coefficients 1500, -10 and 0.05 at distance 20 give 1500 - 200 + 20
// = 1320. The result is not clamped, so a falling curve can go below zero.
float GunFile::ComputeKillCoefficient(float distance) const {
    return mKillCoefficients[0] + mKillCoefficients[1] * distance + mKillCoefficients[2] * distance * distance;
}

const SelectiveOption& GunFile::GetSelectiveOption(std::uint32_t index) const {
    // Static because the function returns a reference, which has to stay valid after the call.
    // Every index out of range shares this one default option.
    static const SelectiveOption kNone;
    if (index >= mOptions.Size()) {
        KQASSERT(index < mOptions.Size());
        return kNone;
    }
    return mOptions[index];
}

bool GunFile::SetNumSelectiveOptions(std::uint32_t count) {
    // A count above the limit is refused before the list is touched, so the present options stay.
    // Otherwise the result is that of the resize.
    if (count > kMaxSelectiveOptions) return false;
    return mOptions.Resize(count);
}

void GunFile::SetSelectiveOption(std::uint32_t index, const SelectiveOption& option) {
    // An index past the end is ignored without a log line and does not grow the list, so
    // SetNumSelectiveOptions has to come first.
    if (index < mOptions.Size()) mOptions[index] = option;
}

// ------------------------------------------------------------------------- XML form

bool GunFile::HasSelectorSettings() const {
    if (mOptions.Size() != 0) return true;
    LogLine("file has no selector settings");
    return false;
}

template <typename Self, typename Fields>
void GunFile::ListFields(Self& self, Fields& fields) {
    // The binary forms and the XML read differ in two places below, and this constant picks the
    // branch at compile time. For the binary forms the order of the calls is the stored layout;
    // for XML the order does not matter, since elements are found by name.
    constexpr bool kXMLRead = Fields::kForm == KQFieldForm::XMLRead;
    // The fire modes come first in the binary form; their XML form is "Selective".
    fields.Version(self.mVersion, "%f");
    fields.Text("ModelFileName", nullptr, self.mModelFileName);
    fields.Text("NameToken", nullptr, self.mNameToken);
    fields.Text("InfoToken", nullptr, self.mInfoToken);
    fields.U16("MagazineCapacity", nullptr, self.mMagazineCapacity);
    // No XML name is given, so this rate travels in the binary form alone. In XML, rates belong to
    // the selective options.
    fields.U16(nullptr, nullptr, self.mRateOfFire);
    fields.Float("MaxRange", nullptr, self.mMaxRange);
    for (std::uint32_t i = 0; i < 3; ++i) fields.Float(kKillCoefficientNames[i], nullptr, self.mKillCoefficients[i]);
    fields.U16("ProjectileCount", nullptr, self.mProjectileCount);
    fields.Float("ProjectileSpread", nullptr, self.mProjectileSpread);
    if constexpr (!kXMLRead) {
        // The XML form holds the zoom levels under "ZoomSettings".
        for (auto& zoom : self.mZoomLevels) fields.Float(nullptr, nullptr, zoom);
    }
    fields.Float("Recoil", nullptr, self.mRecoil);
    // The binary form stores each accuracy row and then the first value of the next row
    // (the first turn band velocity after the last row).
    for (std::uint32_t row = 0; row < kMovementCount; ++row) {
        // With four rows of three this makes 16 floats. The first value of rows 1 to 3 is stored
        // twice, once after the row before and once in its own row; on a read the later copy
        // stays. Dropping the extra value would shift everything behind it in the stream.
        for (std::uint32_t stance = 0; stance < kStanceCount; ++stance) {
            fields.Float(kAccuracyNames[row][stance], nullptr, self.mAccuracy[row][stance]);
        }
        if (row + 1 < kMovementCount) {
            fields.Float(kAccuracyNames[row + 1][0], nullptr, self.mAccuracy[row + 1][0]);
        } else {
            // There is no row after the last one, so the sixteenth float is the velocity of turn
            // band 0. It is the one turn band value the binary form carries.
            fields.Float(kTurnBandVelocityNames[0], nullptr, self.mTurnBandVelocity[0]);
        }
    }
    if constexpr (kXMLRead) {
        // Only the XML form holds the other turn bands.
        for (std::uint32_t band = 0; band < kTurnBands; ++band) {
            // Runs over all bands, including band 0, whose multiplier is listed nowhere else.
            fields.Float(kTurnBandVelocityNames[band], nullptr, self.mTurnBandVelocity[band]);
            fields.Float(kTurnBandMultiplierNames[band], nullptr, self.mTurnBandMultiplier[band]);
        }
    }
    fields.Float("StabilizationTime", nullptr, self.mStabilizationTime);
    fields.Int("WeaponMotionType", nullptr, self.mWeaponMotionType);
    fields.Int("ReloadMotionType", nullptr, self.mReloadMotionType);
    fields.Int("IconNdx", nullptr, self.mIconIndex);
    fields.Text("ProjectileFileName", nullptr, self.mProjectileFileName);
    fields.Flag("Silenced", nullptr, self.mSilenced, KQFlagStyle::TrueFalse);
    fields.Flag("HasGunCamera", nullptr, self.mHasGunCamera, KQFlagStyle::TrueFalse);
    fields.Flag("IsDialInRange", nullptr, self.mIsDialInRange, KQFlagStyle::TrueFalse);
    fields.Flag("HasUnderbarrelWeapon", nullptr, self.mHasUnderbarrelWeapon, KQFlagStyle::TrueFalse);
    fields.Flag("IsAAGun", nullptr, self.mIsAAGun, KQFlagStyle::TrueFalse);
    fields.Text("UnderbarrelWeaponName", nullptr, self.mUnderbarrelWeaponName);
    fields.Float("MuzzleFlashScale", nullptr, self.mMuzzleFlashScale);
    fields.Int("TracerFrequency", nullptr, self.mTracerFrequency);
    // All distances come first and then all accuracies, in two loops. Joining them into one would
    // interleave the pairs and change the binary layout.
    for (std::uint32_t band = 0; band < kRangeBandCount; ++band) {
        fields.Float(kRangeNames[band], nullptr, self.mRangeMaxDistance[band]);
    }
    for (std::uint32_t band = 0; band < kRangeBandCount; ++band) {
        fields.Float(kRangeAccuracyNames[band], nullptr, self.mAccuracyAtRange[band]);
    }
    fields.Text("ReticuleTextureName", nullptr, self.mReticuleTextureName);
    for (std::uint32_t i = 0; i < 4; ++i) fields.Float(kReticuleBaseNames[i], nullptr, self.mReticuleBase[i]);
    for (std::uint32_t i = 0; i < 4; ++i) fields.Float(kReticulePipNames[i], nullptr, self.mReticulePip[i]);
    fields.Float("ReticulePipMaxOffset", nullptr, self.mReticulePipMaxOffset);
    fields.Float("ReticulePipBaseOffset", nullptr, self.mReticulePipBaseOffset);
    fields.Float("FumbleChance", nullptr, self.mFumbleChance);
}

// Builds a reader for each child element and runs the whole field list against it, so elements may
// come in any order and unknown ones are passed over. If an element appears twice, it is read
// twice.
void GunFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListFields(*this, fields);
        // Done as soon as the name token is read: "GUN_ALPHA" gives "IN_ALPHA". An info token that
        // is already set is kept, and an "InfoToken" element further down is still read over the
        // derived one.
        if (fields.Took("NameToken")) KQDeriveInfoToken(mNameToken, mInfoToken);
        if (fields.Matched()) continue;
        // These two elements hold lists of children instead of one value, so they have their own
        // readers.
        if (tag->GetName() == "Selective") {
            ReadSelective(*tag);
        } else if (tag->GetName() == "ZoomSettings") {
            ReadZoomSettings(*tag);
        }
    }
}

void GunFile::ReadSelective(const KQXMLTag& tag) {
    std::uint32_t count = 0;
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        if (child->GetName() != "SelectiveOption") continue;
        // Tested before the count goes up, so the count stops at 255 and never asks for a size
        // that SetNumSelectiveOptions refuses. With 300 options in the file, the first 255 are
        // kept.
        if (count == kMaxSelectiveOptions) {
            LogLine("more than 255 selective options; the rest are ignored");
            break;
        }
        ++count;
        // The list grows by one for each option found. The first one sets the size to 1, which
        // also drops any options left from before beyond that slot.
        SetNumSelectiveOptions(count);
        // A fresh option each time, so an attribute missing from one element does not take its
        // value from the element before.
        SelectiveOption option;
        KQReadAttributes<SelectiveOptionAttributes>(*child, option);
        // The names are held upper-cased; the sound manager resolves them after the read.
        option.mStartSound.ToUpper();
        option.mEndSound.ToUpper();
        SetSelectiveOption(count - 1, option);
    }
    // The loop resizes only when it meets an option, so an empty "Selective" element needs this
    // call to clear an earlier list.
    if (count == 0) SetNumSelectiveOptions(0);
}

// Fills the levels from the front. Slots beyond the last accepted value keep what they held, and
// with no acceptable value nothing changes.
void GunFile::ReadZoomSettings(const KQXMLTag& tag) {
    std::uint32_t count = 0;
    // Ends once the slots are full, which keeps the index within the array; further "Zoom"
    // elements are ignored.
    for (const KQXMLTag* child = tag.GetFirstChild(); child && count < kMaxZoomLevels; child = child->GetNext()) {
        if (child->GetName() != "Zoom") continue;
        float zoom = 0.0f;
        if (!KQFieldXMLReader::ReadFinite(child->GetContent(), zoom, GetDataClassName(), GetReadName(), "Zoom")) continue;
        // The count moves on for accepted values alone, so no gaps arise: 0.5, 2 and 4 put 2 in
        // slot 0 and 4 in slot 1.
        if (zoom >= 1.0f) mZoomLevels[count++] = zoom;
    }
}

// Writes in its own order, which differs from ListFields. That works because ReadTags looks
// elements up by name, so the names here must match the ones there exactly.
void GunFile::WriteTags(KQXMLTag& root) const {
    using KQDataValues::AddFloat;
    WriteVersion(root);
    KQDataValues::AddElement(root, "ModelFileName", mModelFileName.CStr());
    KQDataValues::AddElement(root, "NameToken", mNameToken.CStr());
    KQDataValues::AddElement(root, "InfoToken", mInfoToken.CStr());
    KQDataValues::AddULong(root, "MagazineCapacity", mMagazineCapacity);
    AddFloat(root, "MaxRange", mMaxRange, "%f");
    for (std::uint32_t i = 0; i < 3; ++i) AddFloat(root, kKillCoefficientNames[i], mKillCoefficients[i]);
    KQDataValues::AddULong(root, "ProjectileCount", mProjectileCount);
    AddFloat(root, "ProjectileSpread", mProjectileSpread, "%g");
    AddFloat(root, "FumbleChance", mFumbleChance, "%f");
    KQDataValues::AddElement(root, "ReticuleTextureName", mReticuleTextureName.CStr());
    for (std::uint32_t i = 0; i < 4; ++i) AddFloat(root, kReticulePipNames[i], mReticulePip[i], "%g");
    for (std::uint32_t i = 0; i < 4; ++i) AddFloat(root, kReticuleBaseNames[i], mReticuleBase[i], "%g");
    AddFloat(root, "ReticulePipBaseOffset", mReticulePipBaseOffset, "%g");
    AddFloat(root, "ReticulePipMaxOffset", mReticulePipMaxOffset, "%g");

    if (KQXMLTag* selective = KQDataValues::AddElement(root, "Selective")) {
        // An option has no number of its own in XML; its place among its siblings is its index
        // when read back, so the order must be kept.
        for (const SelectiveOption& option : mOptions) {
            KQXMLTag* tag = KQDataValues::AddElement(*selective, "SelectiveOption");
            if (tag) KQWriteAttributes<SelectiveOptionAttributes>(*tag, option);
        }
    }
    AddFloat(root, "Recoil", mRecoil, "%g");
    for (std::uint32_t m = 0; m < kMovementCount; ++m) {
        for (std::uint32_t s = 0; s < kStanceCount; ++s) AddFloat(root, kAccuracyNames[m][s], mAccuracy[m][s], "%g");
    }
    for (std::uint32_t band = 0; band < kTurnBands; ++band) {
        AddFloat(root, kTurnBandVelocityNames[band], mTurnBandVelocity[band], "%g");
        AddFloat(root, kTurnBandMultiplierNames[band], mTurnBandMultiplier[band], "%g");
    }
    AddFloat(root, "StabilizationTime", mStabilizationTime, "%g");
    KQDataValues::AddInt(root, "WeaponMotionType", mWeaponMotionType);
    KQDataValues::AddInt(root, "ReloadMotionType", mReloadMotionType);
    AddBool(root, "HasUnderbarrelWeapon", mHasUnderbarrelWeapon);
    // The name is written only along with the flag. A gun whose flag is off loses a leftover name
    // in XML, while the binary form stores it regardless.
    if (mHasUnderbarrelWeapon && !mUnderbarrelWeaponName.IsEmpty()) {
        KQDataValues::AddElement(root, "UnderbarrelWeaponName", mUnderbarrelWeaponName.CStr());
    }
    AddBool(root, "Silenced", mSilenced);
    AddBool(root, "HasGunCamera", mHasGunCamera);
    AddBool(root, "IsDialInRange", mIsDialInRange);
    if (KQXMLTag* zooms = KQDataValues::AddElement(root, "ZoomSettings")) {
        // Writes as many levels as GetNumZoomLevels reports, in slot order, so ReadZoomSettings
        // fills the same slots from the front.
        for (std::uint32_t i = 0; i < GetNumZoomLevels(); ++i) AddFloat(*zooms, "Zoom", mZoomLevels[i], "%g");
    }
    // The projectile name goes into XML for these two motion types alone. Any other gun that has
    // one keeps it in the binary form but not through an XML round trip.
    if (!mProjectileFileName.IsEmpty() &&
        (mWeaponMotionType == kGrenadeLauncherWeaponMotionType || mWeaponMotionType == kAT4WeaponMotionType)) {
        KQDataValues::AddElement(root, "ProjectileFileName", mProjectileFileName.CStr());
    }
    AddFloat(root, "MuzzleFlashScale", mMuzzleFlashScale, "%g");
    KQDataValues::AddInt(root, "TracerFrequency", mTracerFrequency);
    for (std::uint32_t band = 0; band < kRangeBandCount; ++band) {
        AddFloat(root, kRangeNames[band], mRangeMaxDistance[band], "%g");
    }
    for (std::uint32_t band = 0; band < kRangeBandCount; ++band) {
        AddFloat(root, kRangeAccuracyNames[band], mAccuracyAtRange[band], "%g");
    }
    AddBool(root, "IsAAGun", mIsAAGun);
}

// ------------------------------------------------------------------------- binary form

void GunFile::Read(std::istream& in) {
    // The base part comes first in the stream, then the option count, the options and the listed
    // fields. Write follows the same sequence, and the two must change together.
    KQDataFile::Read(in);
    std::uint32_t count = 0;
    // The count is weighed against the fewest bytes an option can take, so a damaged count is
    // caught before the list is resized for it.
    if (!KQReadCount(in, count, kOptionMinBytes, kReader)) return;
    // A second limit, for a count the stream could hold but the gun cannot. Here the stream fails,
    // whereas the XML read keeps the first 255 options and logs the rest.
    if (count > kMaxSelectiveOptions) {
        KQFailStream(in, kReader, "more selective options than a gun holds: ", std::to_string(count).c_str());
        return;
    }
    mOptions.Clear();
    if (!SetNumSelectiveOptions(count)) return;
    KQFieldBinaryReader fields(in, kReader);
    for (SelectiveOption& option : mOptions) {
        // Puts the slot back to defaults before its fields are read into it.
        option = SelectiveOption();
        ListOptionFields(option, fields);
    }
    ListFields(*this, fields);
}

void GunFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQFieldBinaryWriter fields(out);
    // Written ahead of the options because Read has to size the list before it can fill it.
    fields.UInt(nullptr, nullptr, mOptions.Size());
    for (const SelectiveOption& option : mOptions) ListOptionFields(option, fields);
    ListFields(*this, fields);
}

// Runs the same calls as Write through a sizer that adds up bytes. The result varies with the
// number of options and the lengths of the texts, so it has to be asked for again after a change.
std::uint32_t GunFile::GetStreamSize() const {
    KQFieldSizer fields;
    fields.UInt(nullptr, nullptr, mOptions.Size());
    for (const SelectiveOption& option : mOptions) ListOptionFields(option, fields);
    ListFields(*this, fields);
    return KQDataFile::GetStreamSize() + fields.Bytes();
}
