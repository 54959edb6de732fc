// BulletholeEffect: the bullet holes that shots leave on walls, the ground and objects: four
// rings of 100 decals, one per image of the "bulletholes.kqb" atlas, each hole a 0.1-unit
// quad laid 0.02 off the hit surface and kept until a newer hole of its ring takes its place.
// Storage is made once at Initialize; adding a hole writes a record in place. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "render/KQColor.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"

class EffectManager;
class KQCamera;
class KQNode;

class BulletholeEffect {
public:
    static constexpr std::uint32_t kNumBulletholeRings = 4;
    static constexpr std::uint32_t kMaxBulletholes = 100;
    static constexpr const char* kTextureFile = "bulletholes.kqb";

    struct Vertex {
        KQVector3 position{0.0f, 0.0f, 0.0f};
        // Its colour of mColors, packed as the draw sends it.
        std::uint32_t color = 0xFFFFFFFFu;
        float u = 0.0f, v = 0.0f;
    };

    struct Bullethole {
        KQNode* mOwner = nullptr;
        // Relative to the owner when there is one, else in the world.
        KQTransform mTransform;
        std::int32_t mSurfaceProperty = 0;
        float mTextureOffset[2] = {0.0f, 0.0f};
        Vertex mVertices[4];
        KQColor mColors[4];
    };

    struct BulletholeRing {
        std::uint32_t mHead = 0;
        std::uint32_t mNext = 0;
        std::uint32_t mCount = 0;
        KQArray<Bullethole> mBulletholes;
        // The i-th live hole, 0 the oldest.
        const Bullethole& Live(std::uint32_t i) const { return mBulletholes[(i + mHead) % kMaxBulletholes]; }
    };

    BulletholeEffect();
    virtual ~BulletholeEffect();
    BulletholeEffect(const BulletholeEffect&) = delete;
    BulletholeEffect& operator=(const BulletholeEffect&) = delete;

    void Initialize();
    // A shot's hit at position with the surface's unit normal: nothing when the camera cannot
    // see a sphere of 1 about it; else a hole (for impact classes 3 to 7 with createHole set)
    // and the impact effect of the class. The surface word holds the property id in bits 8-14.
    void AddBullethole(KQCamera* camera, EffectManager& registry, const KQVector3& position, const KQVector3& normal,
                       std::uint16_t surface, KQNode* owner, std::uint8_t createHole);
    // One quad list of every live hole the camera may see, oldest first, ring by ring.
    void Draw(KQCamera* camera);
    void Reset();
    // A node going away: its holes go with it.
    void DetachNode(const KQNode* node);
    void Release();

    // The ring and atlas corner of an impact class; false for a class that leaves no hole.
    static bool RingOf(std::int32_t impactClass, std::uint32_t& ring, float& u, float& v);
    // The hole's transform in the world now.
    static KQTransform WorldTransform(const Bullethole& hole);

    const BulletholeRing& GetRing(std::uint32_t ring) const { return *mRingPointers[ring % kNumBulletholeRings]; }
    std::uint32_t GetNumLive() const;
    // Holes drawn by the last Draw, for the trace and the tests.
    std::uint32_t GetDrawnCount() const { return mDrawn; }
    std::uint32_t GetAddedCount() const { return mAdded; }
    const KQTextureStage& GetTextureStage() const { return mTextureStage; }
    const KQBlendState& GetBlendState() const { return mBlendState; }

private:
    void Commit(BulletholeRing& ring);
    void LoadSurface();

    BulletholeRing mRings[kNumBulletholeRings];
    BulletholeRing* mRingPointers[kNumBulletholeRings] = {};
    KQComPtr<IKQSurface> mSurface;
    bool mSurfaceAsked = false;
    KQBlendState mBlendState;
    KQAlphaTestState mAlphaTestState;
    KQDepthState mDepthState;
    KQTextureStage mTextureStage;
    std::uint32_t mDrawn = 0;
    std::uint32_t mAdded = 0;
};
