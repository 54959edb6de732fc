// RecordedVehicleEffects: an effects manager that notes the bullet holes and the combination
// effects (by preset or by name) a vehicle asks for, installed while it lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/KQVector.h"
#include "sim/effects/IVokEffectsMgr.h"

namespace objects_test {

class RecordedVehicleEffects : public IVokEffectsMgr {
public:
    struct Hole {
        const KQNode* mNode;
        bool mDecal;
        std::uint16_t mSurface;
    };
    struct Effect {
        std::int32_t mPreset;
        KQVector3 mAt, mDirection;
        const KQInstanceObject* mObject;
        float mScale, mDuration, mFadeOut;
    };

    RecordedVehicleEffects() : mPrevious(IVokEffectsMgr::Set(this)) {}
    ~RecordedVehicleEffects() override { IVokEffectsMgr::Set(mPrevious); }

    void AddBullethole(KQVector3, KQVector3, std::uint16_t surface, KQNode* owner, std::uint8_t createHole) override {
        mHoles.push_back({owner, createHole != 0, surface});
    }
    EffectsBase* CreateComboEffect(std::int32_t preset, const KQVector3& position, const KQVector3& point,
                                   KQInstanceObject* object, Room*, Actor*, float scale, float, float duration, float,
                                   float fadeOut) override {
        mEffects.push_back({preset, position, point, object, scale, duration, fadeOut});
        return nullptr;
    }

    EffectsBase* CreateNamedComboEffect(const char* name, const KQVector3& position, const KQVector3& point,
                                        KQInstanceObject* object, Room*, Actor*, float scale, float, float duration,
                                        float, float fadeOut) override {
        mNamed.push_back(name ? name : "");
        mEffects.push_back({-1, position, point, object, scale, duration, fadeOut});
        return nullptr;
    }

    std::vector<Hole> mHoles;
    std::vector<Effect> mEffects;
    // The names of the named effects, in order (their entries in mEffects have preset -1).
    std::vector<std::string> mNamed;

private:
    IVokEffectsMgr* mPrevious;
};

}  // namespace objects_test
