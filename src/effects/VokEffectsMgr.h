// VokEffectsMgr: the effects manager: world, weather and full-screen effects. Created by the game manager, which neither initialises, adds nor deletes it.
// One instance; Create makes it and installs it behind IVokEffectsMgr::Get (and as the taker
// of the maps' effect files); making it installs the particles' collision with the world.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "effects/IVokEffectsMgr.h"
#include "frame/manager/KQManager.h"
#include "scene/particles/KQGravityForce.h"
#include "scene/particles/KQWindForce.h"
#include "sim/effects/ISimMuzzleFlashes.h"
#include "simulation/mapload/ISimMapEffects.h"

inline constexpr std::uint16_t kClassID_VokEffectsMgr = 147;

class VokEffectsMgr : public IVokEffectsMgr, public ISimMapEffects, public ISimMuzzleFlashes, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokEffectsMgr::Get.
    static VokEffectsMgr* Create();
    static VokEffectsMgr* Get() { return IVokEffectsMgr::InstalledAs<VokEffectsMgr>(); }
    ~VokEffectsMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokEffectsMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "Effects"; }
    std::uint16_t GetClassID() const override { return kClassID_VokEffectsMgr; }

    // The weather's forces on the effects' particles: their strengths and directions follow
    // the weather.
    KQWindForce& GetWindForce() { return mWind; }
    KQGravityForce& GetGravityForce() { return mGravity; }
    KQAntiGravityForce& GetAntiGravityForce() { return mAntiGravity; }

    // --- ISimMapEffects: the loaded map's effect definitions (the data manager's, kept by
    // it until the next map); null before the first map.
    void TakeMapEffects(const SpecialEffectsFile& effects) override { mMapEffects = &effects; }
    const SpecialEffectsFile* GetMapEffects() const { return mMapEffects; }

    // --- ISimMuzzleFlashes (VokEffectsMgrMuzzleFlashes.cpp): the running flashes, one entry
    // a node, which the muzzle effect draws from.
    struct MuzzleFlashes {
        KQNode* mNode = nullptr;
        IActor* mActor = nullptr;
        float mScale = 1.0f;
        float mInterval = 0.0f;
        std::uint32_t mCount = 0;
        KQVector3 mOffset{0.0f, 0.0f, 0.0f};
        KQQuat mRotation;
    };
    void StartMuzzleFlashes(KQNode& node, IActor* actor, float scale, float interval, std::uint32_t count,
                            const KQVector3& offset, const KQQuat& rotation) override;
    void StopMuzzleFlashes(const KQNode& node) override;
    // The node's running flashes; null when it has none.
    const MuzzleFlashes* FindMuzzleFlashes(const KQNode& node) const;
    std::uint32_t GetNumMuzzleFlashes() const { return mMuzzleFlashes.Size(); }

private:
    VokEffectsMgr();

    KQWindForce mWind;
    KQGravityForce mGravity;
    KQAntiGravityForce mAntiGravity;
    const SpecialEffectsFile* mMapEffects = nullptr;
    KQArray<MuzzleFlashes> mMuzzleFlashes{8};
};
