// MuzzleFlashEffect: the flashes at the muzzles of the guns that fire: one shared flash model
// placed and drawn for every running flash, pulsing once a shot for the shots of the burst,
// with the registry's muzzle-flash combination started at the muzzle for each shot. The
// effects manager owns the one instance; records come from a pool. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/containers/KQMemoryPool.h"
#include "core/math/KQQuat.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"

class EffectManager;
class EffectsBase;
class IActor;
class KQCamera;
class KQModelNode;
class KQNode;

class MuzzleFlashEffect {
public:
    static constexpr const char* kModelFile = "muzzle_flash.qob";
    // A single shot's flash lasts no longer than this (seconds).
    static constexpr float kLongestSingleShot = 0.17f;
    static constexpr std::int32_t kCompanionPreset = 1;

    // One running flash, attached to a node and following it.
    struct MuzzleFlash {
        KQNode* mNode = nullptr;
        IActor* mActor = nullptr;
        EffectsBase* mEffect = nullptr;
        KQTransform mLocalTransform;
        KQTransform mWorldTransform;
        float mSize = 0.0f;
        float mPeriod = 0.0f;
        std::uint32_t mFlashCount = 0;
        float mElapsed = 0.0f;
        std::uint32_t mFlashesDone = 0;
    };

    MuzzleFlashEffect() = default;
    ~MuzzleFlashEffect();
    MuzzleFlashEffect(const MuzzleFlashEffect&) = delete;
    MuzzleFlashEffect& operator=(const MuzzleFlashEffect&) = delete;

    // The pool and the shared model node; a second call keeps the first ones.
    void Initialize();
    void Shutdown();
    bool IsInitialized() const { return mPool != nullptr; }

    // A flash of that size every two half periods, count times, at the position and rotation
    // in the node's frame; it ends the node's earlier flash. A half period of 0 or below
    // ends the flash at its first update.
    void AddMuzzleFlash(EffectManager& registry, KQNode* node, IActor* actor, float size, float halfPeriod,
                        std::uint32_t count, const KQVector3& position, const KQQuat& rotation);
    // Advances every flash by the frame time (seconds): the shots done, the pulse, the
    // companion effect at each new shot; a finished flash ends.
    void Update(EffectManager& registry, float frameTime);
    // Every flash whose actor is not hidden.
    void Draw(KQCamera* camera);
    // Ends the node's flash at once; none there: nothing happens.
    void RemoveMuzzleFlash(const KQNode* node);
    // Every flash ends.
    void Reset();
    // The shared model goes back to the renderer with the mission that loaded it; the next
    // flash takes it again.
    void ReleaseModel();

    std::uint32_t GetNumActive() const { return mActive.Size(); }
    const MuzzleFlash* Find(const KQNode& node) const;
    // The flashes added and drawn since the program started (the trace's and the tests').
    std::uint32_t GetAddedCount() const { return mAddedCount; }
    std::uint32_t GetDrawnCount() const { return mDrawnCount; }

private:
    void StartCompanion(EffectManager& registry, MuzzleFlash& flash);
    static void PlaceInWorld(MuzzleFlash& flash);
    void End(std::uint32_t index);
    // The shared model from the renderer, once there is one.
    void LoadModel();

    KQMemoryPool<MuzzleFlash>* mPool = nullptr;
    KQModelNode* mModelNode = nullptr;
    KQArray<MuzzleFlash*> mActive{16};
    bool mModelLoaded = false;
    std::uint32_t mAddedCount = 0;
    std::uint32_t mDrawnCount = 0;
};
