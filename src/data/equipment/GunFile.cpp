#include "data/equipment/GunFile.h"

#include <string>

#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"
#include "data/equipment/EquipmentTokens.h"

namespace {

constexpr const char* kReader = "GunFile::Read";
// An option's fewest bytes: rate of fire, rounds per pull, full auto, two name lengths.
constexpr std::uint32_t kOptionMinBytes = 2 + 2 + 1 + kStringMinBytes + kStringMinBytes;
// Every byte Write produces besides the options and the strings' characters.
constexpr std::uint32_t kFixedBytes = 231;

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

std::string Numbered(const char* prefix, std::uint32_t number) { return prefix + std::to_string(number); }

void AddBool(KQXMLTag& root, const char* name, bool value) {
    KQDataValues::AddElement(root, name, value ? "TRUE" : "FALSE");
}

}  // namespace

GunFile::GunFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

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
    mKillCoefficients[0] = 1500.0f;
    mKillCoefficients[1] = 0.0f;
    mKillCoefficients[2] = 0.0f;
    mProjectileCount = 1;
    mProjectileSpread = 0.0f;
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
    mRangeMaxDistance[kShortRange] = 15.0f;
    mRangeMaxDistance[kMediumRange] = 30.0f;
    mRangeMaxDistance[kLongRange] = 85.0f;
    mAccuracyAtRange[kShortRange] = 0.8f;
    mAccuracyAtRange[kMediumRange] = 0.2f;
    mAccuracyAtRange[kLongRange] = 0.1f;
    mFumbleChance = 0.0f;
}

float GunFile::ComputeKillCoefficient(float distance) const {
    return mKillCoefficients[0] + mKillCoefficients[1] * distance + mKillCoefficients[2] * distance * distance;
}

const SelectiveOption& GunFile::GetSelectiveOption(std::uint32_t index) const {
    static const SelectiveOption kNone;
    if (index >= mOptions.Size()) {
        KQASSERT(index < mOptions.Size());
        return kNone;
    }
    return mOptions[index];
}

bool GunFile::SetNumSelectiveOptions(std::uint32_t count) {
    if (count > kMaxSelectiveOptions) return false;
    return mOptions.Resize(count);
}

void GunFile::SetSelectiveOption(std::uint32_t index, const SelectiveOption& option) {
    if (index < mOptions.Size()) mOptions[index] = option;
}

// ------------------------------------------------------------------------- XML form

bool GunFile::HasSelectorSettings() const {
    if (mOptions.Size() != 0) return true;
    LogLine("file has no selector settings");
    return false;
}

float* GunFile::FindFloat(const KQString& name) {
    struct Field {
        const char* mName;
        float* mValue;
    };
    const Field fields[] = {
        {"MaxRange", &mMaxRange},
        {"KillCoefficient0", &mKillCoefficients[0]},
        {"KillCoefficient1", &mKillCoefficients[1]},
        {"KillCoefficient2", &mKillCoefficients[2]},
        {"ProjectileSpread", &mProjectileSpread},
        {"FumbleChance", &mFumbleChance},
        {"ReticulePipBaseOffset", &mReticulePipBaseOffset},
        {"ReticulePipMaxOffset", &mReticulePipMaxOffset},
        {"Recoil", &mRecoil},
        {"StabilizationTime", &mStabilizationTime},
        {"MuzzleFlashScale", &mMuzzleFlashScale},
    };
    for (const Field& field : fields) {
        if (name == field.mName) return field.mValue;
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (name == kReticuleBaseNames[i]) return &mReticuleBase[i];
        if (name == kReticulePipNames[i]) return &mReticulePip[i];
    }
    for (std::uint32_t m = 0; m < kMovementCount; ++m) {
        for (std::uint32_t s = 0; s < kStanceCount; ++s) {
            if (name == kAccuracyNames[m][s]) return &mAccuracy[m][s];
        }
    }
    for (std::uint32_t band = 0; band < kTurnBands; ++band) {
        if (name == Numbered("TurnBandVelocity", band + 1).c_str()) return &mTurnBandVelocity[band];
        if (name == Numbered("TurnBandMultiplier", band + 1).c_str()) return &mTurnBandMultiplier[band];
    }
    for (std::uint32_t band = 0; band < kRangeBandCount; ++band) {
        if (name == kRangeNames[band]) return &mRangeMaxDistance[band];
        if (name == kRangeAccuracyNames[band]) return &mAccuracyAtRange[band];
    }
    return nullptr;
}

void GunFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        const KQString& text = tag->GetContent();
        if (name == "VersionNumber") {
            ReadVersion(*tag);
        } else if (name == "ModelFileName") {
            mModelFileName = text;
        } else if (name == "NameToken") {
            mNameToken = text;
            KQDeriveInfoToken(mNameToken, mInfoToken);
        } else if (name == "InfoToken") {
            mInfoToken = text;
        } else if (name == "MagazineCapacity") {
            mMagazineCapacity = static_cast<std::uint16_t>(KQDataValues::ReadInt(text));
        } else if (name == "ProjectileCount") {
            mProjectileCount = static_cast<std::uint16_t>(KQDataValues::ReadInt(text));
        } else if (name == "ReticuleTextureName") {
            mReticuleTextureName = text;
        } else if (name == "Selective") {
            ReadSelective(*tag);
        } else if (name == "ZoomSettings") {
            ReadZoomSettings(*tag);
        } else if (name == "WeaponMotionType") {
            mWeaponMotionType = KQDataValues::ReadInt(text);
        } else if (name == "ReloadMotionType") {
            mReloadMotionType = KQDataValues::ReadInt(text);
        } else if (name == "HasUnderbarrelWeapon") {
            mHasUnderbarrelWeapon = text == "TRUE";
        } else if (name == "UnderbarrelWeaponName") {
            mUnderbarrelWeaponName = text;
        } else if (name == "Silenced") {
            mSilenced = text == "TRUE";
        } else if (name == "HasGunCamera") {
            mHasGunCamera = text == "TRUE";
        } else if (name == "IsDialInRange") {
            mIsDialInRange = text == "TRUE";
        } else if (name == "IsAAGun") {
            mIsAAGun = text == "TRUE";
        } else if (name == "IconNdx") {
            mIconIndex = KQDataValues::ReadInt(text);
        } else if (name == "ProjectileFileName") {
            mProjectileFileName = text;
        } else if (name == "TracerFrequency") {
            mTracerFrequency = KQDataValues::ReadInt(text);
        } else if (float* value = FindFloat(name)) {
            *value = KQDataValues::ReadFloat(text);
        }
    }
}

void GunFile::ReadSelective(const KQXMLTag& tag) {
    std::uint32_t count = 0;
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        if (child->GetName() != "SelectiveOption") continue;
        if (count == kMaxSelectiveOptions) {
            LogLine("more than 255 selective options; the rest are ignored");
            break;
        }
        ++count;
        SetNumSelectiveOptions(count);
        SelectiveOption option;
        for (std::uint32_t i = 0; i < child->GetNumAttributes(); ++i) {
            const KQXMLAttribute& attribute = child->GetAttribute(i);
            const KQString& name = attribute.GetName();
            if (name == "RateOfFire") {
                option.mRateOfFire = static_cast<std::uint16_t>(KQDataValues::ReadInt(attribute.GetValue()));
            } else if (name == "RoundsPerPull") {
                option.mRoundsPerPull = static_cast<std::uint16_t>(KQDataValues::ReadInt(attribute.GetValue()));
            } else if (name == "IsFullAuto") {
                option.mIsFullAuto = true;
            } else if (name == "StartSound") {
                option.mStartSound = attribute.GetValue();
            } else if (name == "EndSound") {
                option.mEndSound = attribute.GetValue();
            }
        }
        // The names are held upper-cased; the sound manager resolves them after the read.
        option.mStartSound.ToUpper();
        option.mEndSound.ToUpper();
        SetSelectiveOption(count - 1, option);
    }
    if (count == 0) SetNumSelectiveOptions(0);
}

void GunFile::ReadZoomSettings(const KQXMLTag& tag) {
    std::uint32_t count = 0;
    for (const KQXMLTag* child = tag.GetFirstChild(); child && count < kMaxZoomLevels; child = child->GetNext()) {
        if (child->GetName() != "Zoom") continue;
        const float zoom = KQDataValues::ReadFloat(child->GetContent());
        if (zoom >= 1.0f) mZoomLevels[count++] = zoom;
    }
}

void GunFile::WriteTags(KQXMLTag& root) const {
    using KQDataValues::AddFloat;
    WriteVersion(root);
    KQDataValues::AddElement(root, "ModelFileName", mModelFileName.CStr());
    KQDataValues::AddElement(root, "NameToken", mNameToken.CStr());
    KQDataValues::AddElement(root, "InfoToken", mInfoToken.CStr());
    KQDataValues::AddULong(root, "MagazineCapacity", mMagazineCapacity);
    AddFloat(root, "MaxRange", mMaxRange, "%f");
    for (std::uint32_t i = 0; i < 3; ++i) AddFloat(root, Numbered("KillCoefficient", i).c_str(), mKillCoefficients[i]);
    KQDataValues::AddULong(root, "ProjectileCount", mProjectileCount);
    AddFloat(root, "ProjectileSpread", mProjectileSpread, "%g");
    AddFloat(root, "FumbleChance", mFumbleChance, "%f");
    KQDataValues::AddElement(root, "ReticuleTextureName", mReticuleTextureName.CStr());
    for (std::uint32_t i = 0; i < 4; ++i) AddFloat(root, kReticulePipNames[i], mReticulePip[i], "%g");
    for (std::uint32_t i = 0; i < 4; ++i) AddFloat(root, kReticuleBaseNames[i], mReticuleBase[i], "%g");
    AddFloat(root, "ReticulePipBaseOffset", mReticulePipBaseOffset, "%g");
    AddFloat(root, "ReticulePipMaxOffset", mReticulePipMaxOffset, "%g");

    if (KQXMLTag* selective = KQDataValues::AddElement(root, "Selective")) {
        for (const SelectiveOption& option : mOptions) {
            KQXMLTag* tag = KQDataValues::AddElement(*selective, "SelectiveOption");
            if (!tag) continue;
            KQDataValues::AddULongAttribute(*tag, "RateOfFire", option.mRateOfFire);
            if (option.mIsFullAuto) {
                tag->AddAttribute("IsFullAuto", "1");
                tag->AddAttribute("StartSound", option.mStartSound.CStr());
                tag->AddAttribute("EndSound", option.mEndSound.CStr());
            } else if (option.mRateOfFire > 0) {
                KQDataValues::AddULongAttribute(*tag, "RoundsPerPull", option.mRoundsPerPull);
                tag->AddAttribute("StartSound", option.mStartSound.CStr());
            }
        }
    }
    AddFloat(root, "Recoil", mRecoil, "%g");
    for (std::uint32_t m = 0; m < kMovementCount; ++m) {
        for (std::uint32_t s = 0; s < kStanceCount; ++s) AddFloat(root, kAccuracyNames[m][s], mAccuracy[m][s], "%g");
    }
    for (std::uint32_t band = 0; band < kTurnBands; ++band) {
        AddFloat(root, Numbered("TurnBandVelocity", band + 1).c_str(), mTurnBandVelocity[band], "%g");
        AddFloat(root, Numbered("TurnBandMultiplier", band + 1).c_str(), mTurnBandMultiplier[band], "%g");
    }
    AddFloat(root, "StabilizationTime", mStabilizationTime, "%g");
    KQDataValues::AddInt(root, "WeaponMotionType", mWeaponMotionType);
    KQDataValues::AddInt(root, "ReloadMotionType", mReloadMotionType);
    AddBool(root, "HasUnderbarrelWeapon", mHasUnderbarrelWeapon);
    if (mHasUnderbarrelWeapon && !mUnderbarrelWeaponName.IsEmpty()) {
        KQDataValues::AddElement(root, "UnderbarrelWeaponName", mUnderbarrelWeaponName.CStr());
    }
    AddBool(root, "Silenced", mSilenced);
    AddBool(root, "HasGunCamera", mHasGunCamera);
    AddBool(root, "IsDialInRange", mIsDialInRange);
    if (KQXMLTag* zooms = KQDataValues::AddElement(root, "ZoomSettings")) {
        for (std::uint32_t i = 0; i < GetNumZoomLevels(); ++i) AddFloat(*zooms, "Zoom", mZoomLevels[i], "%g");
    }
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

namespace {

// The sixteen accuracy floats: each row, then the first value of the next row (the first
// turn band velocity after the last row).
template <typename Visit>
void ForEachAccuracyFloat(float (&accuracy)[GunFile::kMovementCount][GunFile::kStanceCount], float& firstTurnBand,
                          Visit visit) {
    for (std::uint32_t row = 0; row < GunFile::kMovementCount; ++row) {
        for (float& value : accuracy[row]) visit(value);
        visit(row + 1 < GunFile::kMovementCount ? accuracy[row + 1][0] : firstTurnBand);
    }
}

}  // namespace

void GunFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    std::uint32_t count = 0;
    if (!KQReadCount(in, count, kOptionMinBytes, kReader)) return;
    if (count > kMaxSelectiveOptions) {
        KQFailStream(in, kReader, "more selective options than a gun holds: ", std::to_string(count).c_str());
        return;
    }
    mOptions.Clear();
    if (!SetNumSelectiveOptions(count)) return;
    for (SelectiveOption& option : mOptions) {
        option = SelectiveOption();
        if (!KQHasBytes(in, 5, kReader)) return;
        std::uint8_t fullAuto = 0;
        KQReadUInt16(in, &option.mRateOfFire);
        KQReadUInt16(in, &option.mRoundsPerPull);
        KQReadByte(in, &fullAuto);
        option.mIsFullAuto = fullAuto != 0;
        if (!KQReadString(in, option.mStartSound, kReader) || !KQReadString(in, option.mEndSound, kReader)) return;
    }
    if (!KQReadString(in, mModelFileName, kReader) || !KQReadString(in, mNameToken, kReader) ||
        !KQReadString(in, mInfoToken, kReader)) {
        return;
    }
    // Magazine to recoil (42 bytes), the accuracy floats (64), stabilization time and
    // the three integers (16).
    if (!KQHasBytes(in, 42 + 64 + 16, kReader)) return;
    KQReadUInt16(in, &mMagazineCapacity);
    KQReadUInt16(in, &mRateOfFire);
    KQReadFloat(in, &mMaxRange);
    for (float& value : mKillCoefficients) KQReadFloat(in, &value);
    KQReadUInt16(in, &mProjectileCount);
    KQReadFloat(in, &mProjectileSpread);
    for (float& zoom : mZoomLevels) KQReadFloat(in, &zoom);
    KQReadFloat(in, &mRecoil);
    ForEachAccuracyFloat(mAccuracy, mTurnBandVelocity[0], [&in](float& value) { KQReadFloat(in, &value); });
    KQReadFloat(in, &mStabilizationTime);
    KQReadInt32(in, &mWeaponMotionType);
    KQReadInt32(in, &mReloadMotionType);
    KQReadInt32(in, &mIconIndex);
    if (!KQReadString(in, mProjectileFileName, kReader) || !KQHasBytes(in, 5, kReader)) return;
    std::uint8_t flags[5] = {};
    for (std::uint8_t& flag : flags) KQReadByte(in, &flag);
    mSilenced = flags[0] != 0;
    mHasGunCamera = flags[1] != 0;
    mIsDialInRange = flags[2] != 0;
    mHasUnderbarrelWeapon = flags[3] != 0;
    mIsAAGun = flags[4] != 0;
    if (!KQReadString(in, mUnderbarrelWeaponName, kReader) || !KQHasBytes(in, 32, kReader)) return;
    KQReadFloat(in, &mMuzzleFlashScale);
    KQReadInt32(in, &mTracerFrequency);
    for (float& value : mRangeMaxDistance) KQReadFloat(in, &value);
    for (float& value : mAccuracyAtRange) KQReadFloat(in, &value);
    if (!KQReadString(in, mReticuleTextureName, kReader) || !KQHasBytes(in, 44, kReader)) return;
    for (float& value : mReticuleBase) KQReadFloat(in, &value);
    for (float& value : mReticulePip) KQReadFloat(in, &value);
    KQReadFloat(in, &mReticulePipMaxOffset);
    KQReadFloat(in, &mReticulePipBaseOffset);
    KQReadFloat(in, &mFumbleChance);
}

void GunFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    const std::uint32_t count = mOptions.Size();
    KQWriteUInt32(out, &count);
    for (const SelectiveOption& option : mOptions) {
        const std::uint8_t fullAuto = option.mIsFullAuto ? 1 : 0;
        KQWriteUInt16(out, &option.mRateOfFire);
        KQWriteUInt16(out, &option.mRoundsPerPull);
        KQWriteByte(out, &fullAuto);
        KQString::WriteBinary(out, option.mStartSound);
        KQString::WriteBinary(out, option.mEndSound);
    }
    KQString::WriteBinary(out, mModelFileName);
    KQString::WriteBinary(out, mNameToken);
    KQString::WriteBinary(out, mInfoToken);
    KQWriteUInt16(out, &mMagazineCapacity);
    KQWriteUInt16(out, &mRateOfFire);
    KQWriteFloat(out, &mMaxRange);
    for (const float& value : mKillCoefficients) KQWriteFloat(out, &value);
    KQWriteUInt16(out, &mProjectileCount);
    KQWriteFloat(out, &mProjectileSpread);
    for (const float& zoom : mZoomLevels) KQWriteFloat(out, &zoom);
    KQWriteFloat(out, &mRecoil);
    GunFile& self = const_cast<GunFile&>(*this);
    ForEachAccuracyFloat(self.mAccuracy, self.mTurnBandVelocity[0], [&out](float& value) { KQWriteFloat(out, &value); });
    KQWriteFloat(out, &mStabilizationTime);
    KQWriteInt32(out, &mWeaponMotionType);
    KQWriteInt32(out, &mReloadMotionType);
    KQWriteInt32(out, &mIconIndex);
    KQString::WriteBinary(out, mProjectileFileName);
    const std::uint8_t flags[5] = {mSilenced, mHasGunCamera, mIsDialInRange, mHasUnderbarrelWeapon, mIsAAGun};
    for (const std::uint8_t& flag : flags) KQWriteByte(out, &flag);
    KQString::WriteBinary(out, mUnderbarrelWeaponName);
    KQWriteFloat(out, &mMuzzleFlashScale);
    KQWriteInt32(out, &mTracerFrequency);
    for (const float& value : mRangeMaxDistance) KQWriteFloat(out, &value);
    for (const float& value : mAccuracyAtRange) KQWriteFloat(out, &value);
    KQString::WriteBinary(out, mReticuleTextureName);
    for (const float& value : mReticuleBase) KQWriteFloat(out, &value);
    for (const float& value : mReticulePip) KQWriteFloat(out, &value);
    KQWriteFloat(out, &mReticulePipMaxOffset);
    KQWriteFloat(out, &mReticulePipBaseOffset);
    KQWriteFloat(out, &mFumbleChance);
}

std::uint32_t GunFile::GetStreamSize() const {
    std::uint32_t size = KQDataFile::GetStreamSize() + kFixedBytes;
    for (const SelectiveOption& option : mOptions) size += 13 + option.mStartSound.Length() + option.mEndSound.Length();
    return size + mModelFileName.Length() + mNameToken.Length() + mInfoToken.Length() + mUnderbarrelWeaponName.Length() +
           mProjectileFileName.Length() + mReticuleTextureName.Length();
}
