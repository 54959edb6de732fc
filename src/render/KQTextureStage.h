// KQTextureStage: one texture binding of a material, mesh, effect or screen model: the
// surface, its addressing and filtering, the texture-coordinate scale and offset, and an
// optional animated-texture effect the stage owns. ApplyTextureStage makes it device state.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/math/KQVector.h"
#include "render/IKQAnimatedTexture.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"

// A stage's addressing, as the stage (and the files that keep it) number it.
enum KQAddressMode : std::uint32_t {
    kAddress_Wrap = 0,          // wrap U, V, W
    kAddress_WrapUClampV = 1,   // wrap U, clamp V
    kAddress_ClampUWrapV = 2,   // clamp U, wrap V
    kAddress_Clamp = 3,         // clamp U, V, W
    kAddress_Border = 4,        // border U, V, W
};
// A stage's filtering: magnify and minify, then the mip filter.
enum KQFilterMode : std::uint32_t {
    kFilter_Point = 0,           // point, no mips
    kFilter_Linear = 1,          // linear, no mips
    kFilter_PointMipPoint = 2,   // point, point between mips
    kFilter_PointMipLinear = 3,  // point, linear between mips
    kFilter_LinearMipPoint = 4,  // linear, point between mips
    kFilter_Trilinear = 5,       // linear throughout, or anisotropic and the mip bias as the console variables ask
};

class KQTextureStage {
public:
    KQTextureStage() = default;
    KQTextureStage(const KQComPtr<IKQSurface>& surface, std::uint32_t addressMode, float scaleU, float scaleV,
                   float offsetU, float offsetV, std::uint32_t filterMode, std::uint32_t animated = 0,
                   const KQAnimatedTextureParams& params = KQAnimatedTextureParams());
    KQTextureStage(const KQTextureStage& other) { *this = other; }
    KQTextureStage& operator=(const KQTextureStage& other);
    ~KQTextureStage();

    // Stores the fields; with animated 1 the stage's effect is made anew from params (the
    // effect it had is freed first), otherwise the effect it has stays.
    void Set(const KQComPtr<IKQSurface>& surface, std::uint32_t addressMode, float scaleU, float scaleV,
             float offsetU, float offsetV, std::uint32_t filterMode, std::uint32_t animated = 0,
             const KQAnimatedTextureParams& params = KQAnimatedTextureParams());

    // Same surface, address and filter mode, and scale and offset equal within 1e-6; the
    // effects are not compared.
    bool IsSameBinding(const KQTextureStage& other) const;

    // A count that every change to any stage's binding (surface, modes, scale, offset)
    // moves on: a copy made at one count matches its source while the count stays.
    static std::uint64_t GetBindingEpoch() { return sBindingEpoch.load(std::memory_order_relaxed); }

    void SetFilterMode(std::uint32_t mode) {
        mFilterMode = mode;
        BindingChanged();
    }
    std::uint32_t GetFilterMode() const { return mFilterMode; }
    void SetUVScale(float u, float v) {
        mUVScale = KQVector2(u, v);
        BindingChanged();
    }
    const KQVector2& GetUVScale() const { return mUVScale; }
    const KQVector2& GetUVOffset() const { return mUVOffset; }
    std::uint32_t GetAddressMode() const { return mAddressMode; }
    void SetAddressMode(std::uint32_t mode) {
        mAddressMode = mode;
        BindingChanged();
    }
    const KQComPtr<IKQSurface>& GetSurface() const { return mSurface; }
    void SetSurface(const KQComPtr<IKQSurface>& surface) {
        mSurface = surface;
        BindingChanged();
    }
    void SetUVOffset(float u, float v) {
        mUVOffset = KQVector2(u, v);
        BindingChanged();
    }
    IKQAnimatedTexture* GetAnimation() const { return mAnimation; }
    // The stage takes the effect over (attaching it) and frees the one it had; null frees it.
    void SetAnimation(IKQAnimatedTexture* animation);
    // Lets go of the effect without freeing it (the effect is leaving by itself).
    void DetachAnimation() { mAnimation = nullptr; }

private:
    void MakeAnimation(const KQAnimatedTextureParams& params);
    static void BindingChanged() { sBindingEpoch.fetch_add(1, std::memory_order_relaxed); }

    static inline std::atomic<std::uint64_t> sBindingEpoch{0};

    KQComPtr<IKQSurface> mSurface;
    std::uint32_t mAddressMode = 0;
    std::uint32_t mFilterMode = 0;
    KQVector2 mUVScale{1.0f, 1.0f};
    KQVector2 mUVOffset{0.0f, 0.0f};
    IKQAnimatedTexture* mAnimation = nullptr;
};

// Makes the stage's filtering and addressing device state on a device stage and, when it
// has a surface, binds the surface's texture. An empty surface leaves the binding alone.
void ApplyTextureStage(std::uint32_t stage, const KQTextureStage& textureStage);
// True when every sample the stage's bound texture gives is opaque (alpha 1), and white as
// well when asked: the texture the renderer made for its surface holds only such texels and
// the stage never samples the (black) border.
bool KQStageSamplesOpaque(const KQTextureStage& textureStage, bool white);

// The console variables that filter mode 5 reads.
extern bool gTextureMipBias;        // "textureMipBias"
extern float gTextureMipBiasLevel;  // "textureMipBiasLevel"
extern bool gTextureAniso;          // "textureAniso"
extern std::int32_t gTextureAnisoLevel;  // "textureAnisoLevel"
