// VokWeatherEffect: falling snow and rain round each player's camera. The particles are not
// simulated: every draw makes the same set again from the draws of a generator seeded with 0
// (drawn once and kept) and moves them with the game clock, tiled over the nine cells round
// the camera, so the weather looks the same in every view and needs no update. The quads go
// to the device's dynamic vertex buffer in batches of exactly 120. Rain also starts splashes
// on the ground ahead. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQRandom.h"
#include "core/math/KQVector.h"
#include "platform/gfx/GfxDevice.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"

class KQCamera;

class VokWeatherEffect {
public:
    static constexpr std::uint32_t kQuadsPerBatch = 120;
    static constexpr std::uint32_t kDwordsPerVertex = 4;
    static constexpr std::uint32_t kVertexBytes = kDwordsPerVertex * 4;
    static constexpr std::uint32_t kDwordsPerPush = kQuadsPerBatch * 4 * kDwordsPerVertex;  // 1920
    // The texture word of each corner, t in the high half and s in the low: (0, 1), (1, 1),
    // (1, 0), (0, 0).
    static constexpr std::uint32_t kCornerWords[4] = {0x00010000u, 0x00010001u, 0x00000001u, 0x00000000u};
    // The fall: from 10 above the camera to 15 below, and the wind's drift, each cycle.
    static constexpr float kFallTop = 10.0f;
    static constexpr float kFallBottom = -15.0f;

    virtual ~VokWeatherEffect() = default;
    // The level's tuning (0 to 2); another level is kept and changes nothing.
    virtual void SetIntensity(std::int32_t level) = 0;
    // The weather for the camera; the view position and the player are not used.
    virtual void Draw(const KQVector3& viewPosition, KQCamera* camera, std::int32_t player) = 0;

    std::int32_t GetIntensity() const { return mIntensity; }
    // Position (three floats) and texture coordinate (two 16-bit integers).
    static const plat::GfxVertexAttributeFormat& GetVertexFormat();
    // What the draws sent: whole batches, and the quads written into them.
    std::uint32_t GetBatchCount() const { return mBatches; }
    std::uint32_t GetQuadCount() const { return mQuads; }
    float GetAnimationTime() const { return mAnimationTime; }

    // The tuning of one draw: a quad's half width and length, the cell's size, fall cycles a
    // second and particles a cell; rain jitters each drop's wind.
    struct Tuning {
        float width;
        float length;
        float range;
        float speed;
        std::int32_t count;
        bool rain;
    };

    // Whether the collision scene has static ground straight above the point within the
    // weather's reach (a roof): weather falls only where the sky is seen.
    static bool IsUnderRoof(const KQVector3& point);

protected:
    explicit VokWeatherEffect(const char* textureFile);
    // Steps 1 to 9 of either kind's draw, at the game clock's time.
    void DrawParticles(KQCamera& camera, const Tuning& tuning, float now);

    std::int32_t mIntensity = 2;

private:
    void OpenBatch();
    void CloseBatch();
    void SetUpDraw(KQCamera& camera);
    // The first `count` unit draws of the generator seeded with 0; null when they cannot be kept.
    const float* Draws(std::uint32_t count);

    KQComPtr<IKQSurface> mTexture;
    std::uint32_t mQuadsInBatch = 0;
    std::uint32_t* mPush = nullptr;
    bool mOpen = false;
    std::uint32_t mPushOffset = 0;
    float mAnimationTime = 0.0f;
    plat::GfxDevice* mDevice = nullptr;
    plat::GfxDynamicVertexBuffer* mBuffer = nullptr;
    // The particles' own generator, seeded with 0; the engine's are untouched. Its draws are
    // kept in mDraws (grown when a tuning asks for more drops, never per frame).
    KQRandom mRandom;
    KQArray<float> mDraws;
    std::uint32_t mBatches = 0;
    std::uint32_t mQuads = 0;
};

class VokSnowEffect final : public VokWeatherEffect {
public:
    VokSnowEffect();
    void SetIntensity(std::int32_t level) override;
    void Draw(const KQVector3& viewPosition, KQCamera* camera, std::int32_t player) override;
    static Tuning CurrentTuning();
};

class VokRainEffect final : public VokWeatherEffect {
public:
    VokRainEffect();
    void SetIntensity(std::int32_t level) override;
    void Draw(const KQVector3& viewPosition, KQCamera* camera, std::int32_t player) override;
    static Tuning CurrentTuning();
    // Splashes started so far (preset 22 on the ground ahead of the camera).
    std::uint32_t GetSplashCount() const { return mSplashes; }

private:
    void AddSplashes(KQCamera& camera);

    // The splash points' own stream, seeded once from the run's seed: drawing them changes
    // neither the game's generator nor the effects'.
    KQRandom mSplashRandom;
    std::uint32_t mSplashes = 0;
};
