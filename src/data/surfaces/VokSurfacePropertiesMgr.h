// VokSurfacePropertiesMgr: the table of the 108 surface properties, built in code, and the
// mixed-rubble rule that gives rubble the impact class of one of its materials each frame.
#pragma once

#include <cstdint>

#include "data/surfaces/IVokSurfacePropertiesMgr.h"
#include "data/surfaces/SurfaceProperty.h"

class KQRandom;

class VokSurfacePropertiesMgr : public IVokSurfacePropertiesMgr {
public:
    static constexpr std::int32_t kNumProperties = 108;
    static constexpr std::int32_t kMixedRubble = 105;

    // The table, made on first use (the display manager makes it) and installed as the
    // interface's service; Destroy removes it.
    static VokSurfacePropertiesMgr* Create();
    static VokSurfacePropertiesMgr* Get() { return InstalledAs<VokSurfacePropertiesMgr>(); }
    static void Destroy();

    VokSurfacePropertiesMgr(const VokSurfacePropertiesMgr&) = delete;
    VokSurfacePropertiesMgr& operator=(const VokSurfacePropertiesMgr&) = delete;
    ~VokSurfacePropertiesMgr() override;

    // An id outside the table (other than -1) is an artist's fault: it is logged on the
    // artist channel and answers null.
    const SurfaceProperty* GetProperty(std::int32_t id) const override;
    // The classes and the name of an id; for an invalid id (-1 among them) 0, 0, 1 and
    // "Invalid Property".
    std::int32_t GetPropertyValue(std::int32_t id) const;
    std::int32_t GetFootstepClass(std::int32_t id) const;
    std::int32_t GetSoldierSoundClass(std::int32_t id) const;
    static const char* GetPropertyName(std::int32_t id);

    // Mixed rubble takes the impact class of one of thirteen materials drawn from random
    // (the sound manager calls it once an update; the effects' stream by default, as what
    // it changes only shows and sounds).
    void UpdateMixedRubble(KQRandom& random);
    void UpdateMixedRubble();
    // The id of the material mixed rubble looks like (17, "Scrap_Metal", at first).
    std::int32_t GetMixedRubblePick() const { return mMixedRubblePick; }

private:
    VokSurfacePropertiesMgr();

    SurfaceProperty* mProperties[kNumProperties] = {};
    std::int32_t mMixedRubblePick = 17;
};
