// SpecialEffectsFile: the effect definition files (".eft", ".cbo", ".pob") the game uses
// for its standard events: 24 named effects, one bullet impact per surface index, one
// explosion per visual explosion type in air, on ground and in water, and combo effects.
// It only carries the names; the effects subsystem builds its presets from them.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class SpecialEffectsFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    static constexpr std::uint32_t kNumNamedEffects = 24;
    static constexpr std::uint32_t kNumBulletImpacts = 11;     // surface indices 0 to 10
    static constexpr std::uint32_t kNumExplosionTypes = 14;    // visual explosion types 0 to 13

    // The named effects, in the order of their elements.
    enum NamedEffect : std::uint32_t {
        kMuzzleFlash,
        kTracerEffect,
        kBreathEffect,
        kMuzzleFlashModel,
        kTankFlashEffect,
        kMuzzleSmokeEffect,
        kRocketTrailEffect,
        kFlareTrailEffect,
        kAT4BackblastEffect,
        kAT4LingeringSmokeEffect,
        kFireEffect,
        kSmokeEffect,
        kVehicleFireEffect,
        kVehicleSmokeEffect,
        kHumanShotEffect,
        kHumanBulletDamageEffect,
        kHumanShrapnelDamageEffect,
        kDustEffect,
        kHumanBloodPoolEffect,
        kHumanWaterWakeEffect,
        kHumanWaterRippleEffect,
        kHumanTorchEffect,
        kSparkEffect,
        kHumanRainSplash,
    };
    enum Medium : std::uint32_t { kAir, kGround, kWater, kNumMedia };

    SpecialEffectsFile();

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    // The 24 named effects, 11 bullet impacts and 3 x 14 explosions back to their
    // defaults; no combo effects.
    void SetDefaults() override;

    // The element name of a named effect; empty past the end.
    static const char* GetNamedEffectElement(std::uint32_t which);
    // Each accessor answers the empty string for an index out of range.
    const KQString& GetNamedEffect(std::uint32_t which) const;
    const KQString& GetBulletImpact(std::uint32_t surface) const;
    const KQString& GetExplosion(Medium medium, std::uint32_t visualType) const;
    std::uint32_t GetNumComboEffects() const { return mComboEffects.Size(); }
    const KQString& GetComboEffect(std::uint32_t index) const;

    void SetNamedEffect(std::uint32_t which, const KQString& name);
    void AddComboEffect(const KQString& name) { mComboEffects.Add(name); }

protected:
    const char* GetDataClassName() const override { return "SpecialEffectsFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    // Two words the game keeps with the file; the file does not carry them.
    std::int32_t mReserved[2] = {0, 0};
    KQString mNamed[kNumNamedEffects];
    KQArray<KQString> mBulletImpacts;
    KQArray<KQString> mExplosions[kNumMedia];
    KQArray<KQString> mComboEffects;
};
