// IVokEffectsMgr: the visual-effects manager as the simulated objects, the simulation and
// the game reach it: effects created from presets and named combinations, bullet holes and
// muzzle flashes, the effects attached to a model's node tree, the wind, the lighting of a
// node. The effects manager (above the simulation) fills the slot; an empty slot creates
// nothing, and so does every operation a filler leaves as it stands. Created effects belong
// to their kinds: callers may keep none past the frame.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class Actor;
class EffectsBase;
class IActor;
class KQCamera;
class KQInstanceObject;
class KQManager;
class KQNode;
class Room;

class IVokEffectsMgr : public KQServiceSlot<IVokEffectsMgr> {
public:
    // Combination presets the game starts by number.
    static constexpr std::int32_t kPreset_Tracer = 0;
    static constexpr std::int32_t kPreset_MuzzleFlash = 1;
    static constexpr std::int32_t kPreset_TankFlash = 2;
    static constexpr std::int32_t kPreset_Smoke = 10;
    static constexpr std::int32_t kPreset_RainSplash = 22;

    virtual ~IVokEffectsMgr() = default;

    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() { return nullptr; }
    // The runnable's frame step: no effect work (the display drives every view's).
    virtual void Update() {}
    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() { return 0; }
    // Every effect released; full also clears the weather.
    virtual void ResetEffects(bool full) {}
    // The loaded map's presets, placed effects and environment settings.
    virtual void LoadEnvironmentEffects() {}
    virtual void PrepareCamera(KQCamera* camera) {}

    // A model's node tree (the node and its children; children excluded from effects are
    // skipped with their subtrees by the first three).
    virtual void AssignEffectNodeIds(KQNode* node) {}
    virtual void TagEffectNodes(KQNode* node) {}
    virtual void UntagEffectNodes(KQNode* node) {}
    // Every attached effect let go of the tree (each keeps running where it was) or released.
    virtual void DetachNodeEffects(KQNode* node) {}
    virtual void ReleaseNodeEffects(KQNode* node) {}
    // A saved game's record of the effects of a model's node: nothing is written or read.
    virtual void WriteNodeEffects(std::ostream& out, KQNode* node) const {}
    virtual void ReadNodeEffects(std::istream& in, KQNode* node) {}
    virtual void OnObjectEvent1(std::uint32_t, std::uint32_t) {}
    virtual void OnObjectEvent2(std::uint32_t, std::uint32_t) {}
    virtual void OnObjectEvent3(std::uint32_t, std::uint32_t) {}
    virtual void OnObjectEvent4(std::uint32_t, std::uint32_t) {}

    virtual void SetWindOverride(bool on) {}
    virtual bool GetWindOverride() const { return false; }
    virtual void SetWindStrength(float strength) {}
    virtual float GetWindStrength() const { return 0.0f; }
    virtual void SetWindDirection(const KQVector3& direction) {}
    virtual void GetWindDirection(KQVector3& direction) const {}
    // The near-field foliage of room 0 sways away from the point (a helicopter's rotor).
    virtual void SetFoliageDisplacement(const KQVector3& position, float ignored) {}

    // A bullet's impact at the point with the surface's normal: its impact effect by the
    // surface word, and a hole when asked.
    virtual void AddBullethole(KQVector3 position, KQVector3 normal, std::uint16_t surface, KQNode* owner,
                               std::uint8_t createHole) {}
    // The create operations: null for an empty preset, an unknown name or an index out of
    // range (type above 13, medium above 2, preset above 22).
    virtual EffectsBase* CreateExplosionEffect(std::int32_t type, std::int32_t medium, const KQVector3& position,
                                               const KQVector3& point, KQInstanceObject* object, Room* room,
                                               Actor* owner, float scale, float delay) { return nullptr; }
    virtual EffectsBase* CreateComboEffect(std::int32_t preset, const KQVector3& position, const KQVector3& point,
                                           KQInstanceObject* object, Room* room, Actor* owner, float scale,
                                           float delay, float duration, float fadeIn, float fadeOut) { return nullptr; }
    // From the position (or object) to the point (or second object): lights and tracers.
    virtual EffectsBase* CreateLinkedComboEffect(std::int32_t preset, const KQVector3& position,
                                                 const KQVector3& point, KQInstanceObject* object,
                                                 KQInstanceObject* object2, Room* room, Actor* owner, float scale,
                                                 float delay, float duration, float fadeIn, float fadeOut) { return nullptr; }
    virtual EffectsBase* CreateNamedComboEffect(const char* name, const KQVector3& position, const KQVector3& point,
                                                KQInstanceObject* object, Room* room, Actor* owner, float scale,
                                                float delay, float duration, float fadeIn, float fadeOut) { return nullptr; }
    virtual EffectsBase* CreateSpareEffect(std::int32_t, const KQVector3&, const KQVector3&, KQInstanceObject*,
                                           KQInstanceObject*, Room*, Actor*, float, float, float, float,
                                           float) { return nullptr; }
    // Lights the node from the four strongest lights of room 0 that reach it; the
    // brightness it then has (0 to 1), the sun's part shaded by the shadow factor.
    virtual float LightNode(KQNode* node, float shadowFactor) { return 0.0f; }
    // Flashes of that size at the node every two half periods, count of them, at the
    // position and rotation in the node's frame; they replace the node's earlier ones.
    virtual void AddMuzzleFlash(KQNode* node, IActor* actor, float size, float halfPeriod, std::uint32_t count,
                                const KQVector3& position, const KQQuat& rotation) {}
    virtual void RemoveMuzzleFlashes(KQNode* node) {}
};
