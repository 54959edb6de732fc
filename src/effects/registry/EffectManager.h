// EffectManager: the registry behind the effects manager. It turns the game's effect
// requests into live combination effects through a table of 76 presets read from the map's
// special-effects file (23 combination presets, 11 bullet impacts, 14 explosion types in
// three media) and the named combinations, owns the wind and its 100 shader gusts and the
// effect forces, keeps the scene nodes tagged for effects and each local player's remap
// state, and runs every effect kind's update and world draw in a fixed order. Effect times
// are milliseconds. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "effects/registry/EffectRemapState.h"

class Actor;
class BillboardEffect;
class ComboEffect;
class DecalEffect;
class KQCamera;
class KQGravityForce;
class KQInstanceObject;
class KQNode;
class LightEffect;
class ParticleEffect;
class ProjectileEffect;
class Room;
class SpecialEffectsFile;

// Who may see a colour-remap trigger: the objects the local players control, and the
// current view's line of sight.
class IEffectViewers {
public:
    virtual ~IEffectViewers() = default;
    // The world position of the object local player k (0 to 3) controls; false for none.
    virtual bool GetViewerPosition(std::int32_t player, KQVector3& position) const = 0;
    // Whether nothing blocks the current view towards the point.
    virtual bool CanSee(const KQVector3& point) const = 0;
};

class EffectManager {
public:
    static constexpr std::int32_t kNumPresets = 23;
    static constexpr std::int32_t kNumImpactClasses = 11;
    static constexpr std::int32_t kNumExplosionTypes = 14;
    static constexpr std::int32_t kNumMedia = 3;
    static constexpr std::int32_t kFirstImpactSlot = kNumPresets;
    static constexpr std::int32_t kFirstExplosionSlot = kFirstImpactSlot + kNumImpactClasses;
    static constexpr std::int32_t kNumSlots = kFirstExplosionSlot + kNumExplosionTypes * kNumMedia;
    static constexpr std::int32_t kNumGusts = 100;
    static constexpr std::int32_t kNumPlayers = 4;
    // Preset indices the game names.
    static constexpr std::int32_t kPreset_Tracer = 0;
    static constexpr std::int32_t kPreset_MuzzleFlash = 1;

    // The gust table the tree shaders read: a strength and a direction per gust.
    struct ShaderGusts {
        float strength[kNumGusts];
        KQVector3 direction[kNumGusts];
    };

    EffectManager();
    virtual ~EffectManager() = default;
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // The pools of the drawn kinds, the forces from the game constants, the remap states.
    virtual bool Initialize();
    virtual bool Shutdown();
    // Every live effect and template of every kind released, the presets and the wind
    // cleared.
    virtual bool Reset();

    // The create operations: null for an empty slot, an index out of its range (impact
    // class above 10, type above 13, medium above 2, preset above 22) or when the
    // combination's kind refuses.
    virtual ComboEffect* CreateBulletImpact(std::int32_t impactClass, const KQVector3& position, const KQVector3& point,
                                            KQInstanceObject* object, Room* room, Actor* owner, float scale,
                                            float delay);
    virtual ComboEffect* CreateExplosion(std::int32_t type, std::int32_t medium, const KQVector3& position,
                                         const KQVector3& point, KQInstanceObject* object, Room* room, Actor* owner,
                                         float scale, float delay);
    virtual ComboEffect* CreatePresetCombo(std::int32_t preset, const KQVector3& position, const KQVector3& point,
                                           KQInstanceObject* object, Room* room, Actor* owner, float scale,
                                           float delay, float duration, float fadeIn, float fadeOut);
    virtual ComboEffect* CreateLinkedPresetCombo(std::int32_t preset, const KQVector3& position,
                                                 const KQVector3& point, KQInstanceObject* object,
                                                 KQInstanceObject* object2, Room* room, Actor* owner, float scale,
                                                 float delay, float duration, float fadeIn, float fadeOut);
    // Lower-cases the name in place; the first named combination of that name.
    virtual ComboEffect* CreateNamedCombo(KQString& name, const KQVector3& position, const KQVector3& point,
                                          KQInstanceObject* object, Room* room, Actor* owner, float scale,
                                          float delay, float duration, float fadeIn, float fadeOut);

    // The level's placed effects: the kind's template from the file, a live effect by the
    // file's base name, looping and protected; null when the kind refuses.
    BillboardEffect* CreateBillboardFromFile(const char* path, const KQVector3& position, KQInstanceObject* object,
                                             float scale, float delay, float duration, float fadeIn, float fadeOut);
    DecalEffect* CreateDecalFromFile(const char* path, const KQVector3& position, const KQVector3& direction,
                                     Room* room, Actor* owner, float scale, float delay, float duration, float fadeIn,
                                     float fadeOut);
    LightEffect* CreateLightFromFile(const char* path, const KQVector3& start, const KQVector3& end,
                                     KQInstanceObject* object, KQInstanceObject* object2, Room* room, Actor* owner,
                                     float scale, float delay, float duration, float fadeIn, float fadeOut);
    ParticleEffect* CreateParticleFromFile(const char* path, const KQVector3& position, const KQVector3& direction,
                                           KQInstanceObject* object, float scale, float delay, float lifetime,
                                           float fadeIn, float fadeOut);
    ProjectileEffect* CreateProjectileFromFile(const char* path, const KQVector3& source, const KQVector3& target,
                                               KQInstanceObject* object, KQInstanceObject* object2, float scale,
                                               float delay);

    // The presets, impacts, explosions and named combinations of the map's special-effects
    // file (a missing or unreadable file leaves its slot empty); then every trigger
    // template's remap preset.
    bool LoadPresets(const SpecialEffectsFile& file);
    ComboEffect* GetSlot(std::int32_t slot) const { return slot >= 0 && slot < kNumSlots ? mPresets[slot] : nullptr; }
    std::uint32_t GetNumNamedCombos() const { return mNamedCombos.Size(); }

    // The wind, the gusts, every kind's update in order, the triggers' pass over the
    // viewers (none: no trigger is seen, each is still applied), and the current player's
    // remap state.
    void Update(float now, KQCamera* camera, std::int32_t player, const IEffectViewers* viewers);
    // Particles, billboards, tracers and decals.
    void Draw(KQCamera* camera);
    void DrawLast(KQCamera*) {}

    // Tagged nodes: tagging a node twice is refused with the assertion; order is not kept.
    void TagNode(KQNode* node);
    void UntagNode(KQNode* node);
    KQNode* FindTaggedNode(std::int32_t effectNodeID) const;
    std::uint32_t GetNumTaggedNodes() const { return mTaggedNodes.Size(); }

    // The wind: without the override a jitter round the wind force's own.
    void SetWindOverride(bool on) { mWindOverride = on ? 1 : 0; }
    bool GetWindOverride() const { return mWindOverride != 0; }
    void SetWindStrength(float strength) { mWindStrength = strength; }
    float GetWindStrength() const { return mWindStrength; }
    void SetWindDirection(const KQVector3& direction) { mWindDirection = direction; }
    const KQVector3& GetWindDirection() const { return mWindDirection; }
    static const ShaderGusts& GetShaderGusts();
    float GetGustPeak(std::int32_t gust) const { return mGustPeak[gust]; }
    static KQGravityForce& GetGravityForce();
    static KQGravityForce& GetAntiGravityForce();

    // The remap states' requests.
    void SetBaseRemap(std::int32_t preset, std::int32_t player);
    void TriggerRemap(std::int32_t preset, std::int32_t player, float value);
    // The player's parameter record for the colour-remap pass (player 0's for another index).
    EffectRemapParameters GetRemapParameters(std::int32_t player) const;
    const EffectRemapState& GetRemapState(std::int32_t player) const;
    // A base preset row (0 default, 1 night vision, 2 wounded) from the file.
    void LoadBaseRemap(std::int32_t slot, const KQString& fileName);
    // Every remap preset row again from its file.
    void ReloadRemapPresets();
    void SetRemapBitmap(const KQString& fileName);
    const KQString& GetBaseRemap(std::int32_t slot) const { return mBaseRemaps[slot < 0 || slot > 2 ? 0 : slot]; }
    const KQString& GetRemapBitmap() const { return mRemapBitmap; }

private:
    void UpdateWind();
    void UpdateGusts(float now);
    void ApplyTriggers(const IEffectViewers* viewers, float now);
    static ComboEffect* LoadSlot(const KQString& name);

    std::uint8_t mWindOverride = 0;
    float mWindStrength = 1.0f;
    KQVector3 mWindDirection{1.0f, 0.0f, 0.0f};
    float mGustStart[kNumGusts] = {};
    float mGustRise[kNumGusts] = {};
    float mGustFall[kNumGusts] = {};
    float mGustHold[kNumGusts] = {};
    float mGustPause[kNumGusts] = {};
    float mGustPeak[kNumGusts] = {};
    float mGustPreviousPeak[kNumGusts] = {};
    KQVector3 mGustDirection[kNumGusts] = {};
    KQVector3 mGustPreviousDirection[kNumGusts] = {};
    KQVector3 mGustSide[kNumGusts] = {};
    ComboEffect* mPresets[kNumSlots] = {};
    KQArray<ComboEffect*> mNamedCombos{4};
    EffectRemapState mRemapStates[kNumPlayers];
    bool mRemapStatesMade = false;
    KQArray<KQNode*> mTaggedNodes{100};
    KQString mBaseRemaps[3];
    KQString mRemapBitmap;
};
