// GunFile: a ".gun" firearm: model and tokens, magazine, range and lethality, the fire
// modes of its selector with their sounds, zoom, recoil, accuracy by movement, stance and
// turning, the hit chances by range band and the HUD reticule. Read-only once loaded.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"

inline constexpr std::uint16_t kClassID_GunFile = 110;

enum ReloadMotionType : std::int32_t {
    kReloadMotionType_Magazine = 0,
    kReloadMotionType_BullPup = 1,
    kReloadMotionType_Belt = 2,
    kReloadMotionType_Drum = 3,
};

enum WeaponMotionType : std::int32_t {
    kInvalidWeaponMotionType = -1,
    kPistolWeaponMotionType = 0,
    kRifleWeaponMotionType = 1,
    kSniperRifleWeaponMotionType = 2,
    kGrenadeLauncherWeaponMotionType = 3,
    kAT4WeaponMotionType = 4,
};

// One fire mode of the selector. The sound fields are filled by the sound manager from
// the two names and appear in no file form.
struct SelectiveOption {
    std::uint16_t mRateOfFire = 0;
    std::uint16_t mRoundsPerPull = 0;
    bool mIsFullAuto = false;
    KQString mStartSound;
    KQString mEndSound;
    // Filled by the sound manager from the names: the fire, companion and tail sounds and
    // the byte offsets at which the start and the end of a burst play (-1: none).
    std::int32_t mSoundID = -1;
    std::int32_t mCompanionSoundID = -1;
    std::int32_t mTailSoundID = -1;
    std::uint32_t mStartOffset = 0xFFFFFFFFu;
    std::uint32_t mCompanionStartOffset = 0xFFFFFFFFu;
    std::uint32_t mEndOffset = 0xFFFFFFFFu;
    std::uint32_t mCompanionEndOffset = 0xFFFFFFFFu;
};

class GunFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.6f;
    static constexpr std::uint32_t kMaxSelectiveOptions = 255;
    static constexpr std::uint32_t kMaxZoomLevels = 3;
    enum Movement : std::uint32_t { kRun, kWalk, kShuffle, kStationary, kMovementCount };
    enum Stance : std::uint32_t { kStand, kCrouch, kProne, kStanceCount };
    static constexpr std::uint32_t kTurnBands = 5;
    enum RangeBand : std::uint32_t { kShortRange, kMediumRange, kLongRange, kRangeBandCount };

    GunFile();
    static GunFile* Create() { return new GunFile; }

    bool Save(const KQString& path) override { return SaveXML(path); }
    // The defaults; the reticule texture name and the turn bands stay as they are.
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_GunFile; }
    // An option count above 255 or beyond the bytes left fails the read.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    // KillCoefficient0 + KillCoefficient1 d + KillCoefficient2 d^2.
    float ComputeKillCoefficient(float distance) const;
    // 3 for a sniper rifle, else 2.
    std::uint32_t GetNumZoomLevels() const { return mWeaponMotionType == kSniperRifleWeaponMotionType ? 3 : 2; }
    float GetMaxZoomLevel() const { return mZoomLevels[GetNumZoomLevels() - 1]; }
    float GetZoomLevel(std::uint32_t index) const { return index < kMaxZoomLevels ? mZoomLevels[index] : 1.0f; }
    void SetZoomLevel(std::uint32_t index, float value) {
        if (index < kMaxZoomLevels) mZoomLevels[index] = value;
    }

    std::uint32_t GetNumSelectiveOptions() const { return mOptions.Size(); }
    // A default option (with an assertion) past the end.
    const SelectiveOption& GetSelectiveOption(std::uint32_t index) const;
    // At most 255; false (unchanged) above.
    bool SetNumSelectiveOptions(std::uint32_t count);
    void SetSelectiveOption(std::uint32_t index, const SelectiveOption& option);

    const KQString& GetModelFileName() const { return mModelFileName; }
    void SetModelFileName(const KQString& name) { mModelFileName = name; }
    const KQString& GetNameToken() const { return mNameToken; }
    void SetNameToken(const KQString& token) { mNameToken = token; }
    const KQString& GetInfoToken() const { return mInfoToken; }
    void SetInfoToken(const KQString& token) { mInfoToken = token; }
    std::uint16_t GetMagazineCapacity() const { return mMagazineCapacity; }
    void SetMagazineCapacity(std::uint16_t rounds) { mMagazineCapacity = rounds; }
    std::uint16_t GetRateOfFire() const { return mRateOfFire; }
    void SetRateOfFire(std::uint16_t rate) { mRateOfFire = rate; }
    float GetMaxRange() const { return mMaxRange; }
    void SetMaxRange(float range) { mMaxRange = range; }
    float GetKillCoefficient(std::uint32_t power) const { return power < 3 ? mKillCoefficients[power] : 0.0f; }
    void SetKillCoefficient(std::uint32_t power, float value) {
        if (power < 3) mKillCoefficients[power] = value;
    }
    std::uint16_t GetProjectileCount() const { return mProjectileCount; }
    float GetProjectileSpread() const { return mProjectileSpread; }
    float GetRecoil() const { return mRecoil; }
    void SetRecoil(float recoil) { mRecoil = recoil; }
    float GetStabilizationTime() const { return mStabilizationTime; }
    float GetAccuracy(Movement movement, Stance stance) const {
        return movement < kMovementCount && stance < kStanceCount ? mAccuracy[movement][stance] : 1.0f;
    }
    void SetAccuracy(Movement movement, Stance stance, float value) {
        if (movement < kMovementCount && stance < kStanceCount) mAccuracy[movement][stance] = value;
    }
    float GetTurnBandVelocity(std::uint32_t band) const { return band < kTurnBands ? mTurnBandVelocity[band] : 0.0f; }
    float GetTurnBandMultiplier(std::uint32_t band) const {
        return band < kTurnBands ? mTurnBandMultiplier[band] : 0.0f;
    }
    void SetTurnBandVelocity(std::uint32_t band, float value) {
        if (band < kTurnBands) mTurnBandVelocity[band] = value;
    }
    std::int32_t GetReloadMotionType() const { return mReloadMotionType; }
    std::int32_t GetWeaponMotionType() const { return mWeaponMotionType; }
    void SetWeaponMotionType(std::int32_t type) { mWeaponMotionType = type; }
    bool IsSilenced() const { return mSilenced; }
    void SetSilenced(bool silenced) { mSilenced = silenced; }
    bool HasGunCamera() const { return mHasGunCamera; }
    bool IsDialInRange() const { return mIsDialInRange; }
    bool HasUnderbarrelWeapon() const { return mHasUnderbarrelWeapon; }
    void SetUnderbarrelWeapon(bool has, const KQString& name) {
        mHasUnderbarrelWeapon = has;
        mUnderbarrelWeaponName = name;
    }
    const KQString& GetUnderbarrelWeaponName() const { return mUnderbarrelWeaponName; }
    bool IsAAGun() const { return mIsAAGun; }
    std::int32_t GetIconIndex() const { return mIconIndex; }
    void SetIconIndex(std::int32_t index) { mIconIndex = index; }
    const KQString& GetProjectileFileName() const { return mProjectileFileName; }
    void SetProjectileFileName(const KQString& name) { mProjectileFileName = name; }
    float GetMuzzleFlashScale() const { return mMuzzleFlashScale; }
    std::int32_t GetTracerFrequency() const { return mTracerFrequency; }
    float GetRangeMaxDistance(RangeBand band) const { return band < kRangeBandCount ? mRangeMaxDistance[band] : 0.0f; }
    float GetAccuracyAtRange(RangeBand band) const { return band < kRangeBandCount ? mAccuracyAtRange[band] : 0.0f; }
    float GetFumbleChance() const { return mFumbleChance; }
    const KQString& GetReticuleTextureName() const { return mReticuleTextureName; }
    void SetReticuleTextureName(const KQString& name) { mReticuleTextureName = name; }
    // Left, top, right, bottom.
    const float* GetReticuleBase() const { return mReticuleBase; }
    const float* GetReticulePip() const { return mReticulePip; }
    float GetReticulePipMaxOffset() const { return mReticulePipMaxOffset; }
    float GetReticulePipBaseOffset() const { return mReticulePipBaseOffset; }

protected:
    const char* GetDataClassName() const override { return "GunFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

public:
    // Both fail (after reading what they could) when the file gives no fire mode.
    bool Load(const KQString& path) override { return LoadXML(path) && HasSelectorSettings(); }
    bool LoadFromStream(std::istream& in) override { return ParseXML(in) && HasSelectorSettings(); }

private:
    bool HasSelectorSettings() const;
    void ReadSelective(const KQXMLTag& tag);
    void ReadZoomSettings(const KQXMLTag& tag);

public:
    // The stored fields after the fire modes, in binary order (KQDataFields.h); the XML
    // form is written by hand (its own order, some fields only when they apply).
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);

private:

    KQArray<SelectiveOption> mOptions{4};
    KQString mModelFileName;
    KQString mNameToken;
    KQString mInfoToken;
    std::uint16_t mMagazineCapacity = 0;
    std::uint16_t mRateOfFire = 0;
    float mMaxRange = 0.0f;
    KQString mReticuleTextureName;
    float mReticuleBase[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mReticulePip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mReticulePipMaxOffset = 0.0f;
    float mReticulePipBaseOffset = 0.0f;
    float mKillCoefficients[3] = {1500.0f, 0.0f, 0.0f};
    std::uint16_t mProjectileCount = 1;
    float mProjectileSpread = 0.0f;
    float mZoomLevels[kMaxZoomLevels] = {1.0f, 1.0f, 1.0f};
    float mRecoil = 1.0f;
    float mStabilizationTime = 1.0f;
    float mAccuracy[kMovementCount][kStanceCount];
    float mTurnBandVelocity[kTurnBands] = {1.0f, 2.0f, 3.0f, 4.0f, 100000.0f};
    float mTurnBandMultiplier[kTurnBands] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    std::int32_t mReloadMotionType = kReloadMotionType_Magazine;
    std::int32_t mWeaponMotionType = kPistolWeaponMotionType;
    bool mSilenced = false;
    bool mHasGunCamera = false;
    bool mIsDialInRange = false;
    bool mHasUnderbarrelWeapon = false;
    bool mIsAAGun = false;
    KQString mUnderbarrelWeaponName;
    std::int32_t mIconIndex = -1;
    KQString mProjectileFileName;
    float mMuzzleFlashScale = 1.0f;
    std::int32_t mTracerFrequency = 0;
    float mRangeMaxDistance[kRangeBandCount] = {15.0f, 30.0f, 85.0f};
    float mAccuracyAtRange[kRangeBandCount] = {0.8f, 0.2f, 0.1f};
    float mFumbleChance = 0.0f;
};
