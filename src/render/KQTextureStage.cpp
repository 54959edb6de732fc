/*
 * Holds the binding data of a texture stage and turns it into device state. Changes to surface,
 * modes, scale or offset end in BindingChanged, which moves the shared epoch on so that holders of
 * copies can tell they may be stale. The animated effect is owned by exactly one stage: copying a
 * stage clones it, and replacing it goes through SetAnimation. ApplyTextureStage reads a finished
 * stage and writes filters, then addressing, then the texture, whose fetch goes through the
 * renderer.
 */
#include "render/KQTextureStage.h"

#include <cmath>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "frame/perf/TavPerfCounters.h"
#include "platform/gfx/GfxTypes.h"
#include "render/KQDeviceShadow.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"

bool gTextureMipBias = true;
float gTextureMipBiasLevel = -0.25f;
bool gTextureAniso = true;
std::int32_t gTextureAnisoLevel = 3;

namespace {

// The counter that texture fetches are booked to.
constexpr std::int32_t kTextureAllocationCategory = 28;

// Compares each component with an absolute tolerance: 1.0 and 1.0000005 count as equal, 1.0 and
// 1.00001 do not.
bool NearlyEqual(const KQVector2& a, const KQVector2& b) {
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f;
}

}  // namespace

KQTextureStage::KQTextureStage(const KQComPtr<IKQSurface>& surface, std::uint32_t addressMode, float scaleU,
                               float scaleV, float offsetU, float offsetV, std::uint32_t filterMode,
                               std::uint32_t animated, const KQAnimatedTextureParams& params) {
    Set(surface, addressMode, scaleU, scaleV, offsetU, offsetV, filterMode, animated, params);
}

KQTextureStage::~KQTextureStage() {
    IKQAnimatedTexture* animation = mAnimation;
    // The member is cleared before the delete, so the stage no longer points at the effect while
    // its destructor runs.
    mAnimation = nullptr;
    delete animation;
}

// The copy constructor also comes through here, relying on the member initialisers having set
// mAnimation to null, so that SetAnimation has no old effect to free.
KQTextureStage& KQTextureStage::operator=(const KQTextureStage& other) {
    if (this == &other) return *this;
    mSurface = other.mSurface;
    mAddressMode = other.mAddressMode;
    mFilterMode = other.mFilterMode;
    mUVScale = other.mUVScale;
    mUVOffset = other.mUVOffset;
    BindingChanged();
    // Each stage frees its own effect, so sharing the pointer would free it twice. The clone is
    // attached to this stage by SetAnimation; a source without an effect frees the one held here.
    SetAnimation(other.mAnimation ? other.mAnimation->Clone() : nullptr);
    return *this;
}

void KQTextureStage::SetAnimation(IKQAnimatedTexture* animation) {
    // Setting the effect already held must do nothing: going on would delete the very object just
    // stored.
    if (animation == mAnimation) return;
    IKQAnimatedTexture* old = mAnimation;
    mAnimation = animation;
    delete old;
    // Attached only once the stage holds the effect and the old one is gone.
    if (mAnimation) mAnimation->AttachToStage(this);
}

void KQTextureStage::Set(const KQComPtr<IKQSurface>& surface, std::uint32_t addressMode, float scaleU, float scaleV,
                         float offsetU, float offsetV, std::uint32_t filterMode, std::uint32_t animated,
                         const KQAnimatedTextureParams& params) {
    mSurface = surface;
    mAddressMode = addressMode;
    mUVScale = KQVector2(scaleU, scaleV);
    mUVOffset = KQVector2(offsetU, offsetV);
    mFilterMode = filterMode;
    BindingChanged();
    // Any value other than 1 leaves the present effect in place; it does not remove it.
    if (animated == 1) MakeAnimation(params);
}

// The new effect replaces the old one, which is freed rather than left to leak.
void KQTextureStage::MakeAnimation(const KQAnimatedTextureParams& params) {
    IKQAnimatedTexture::Maker maker = IKQAnimatedTexture::GetMaker();
    // With no maker installed the result is null, so the old effect is still freed and the stage
    // ends up without one.
    SetAnimation(maker ? maker(params) : nullptr);
}

bool KQTextureStage::IsSameBinding(const KQTextureStage& other) const {
    // Surfaces are compared by address, so two surfaces with the same pixels count as different
    // bindings.
    return mSurface.Get() == other.mSurface.Get() && mAddressMode == other.mAddressMode &&
           mFilterMode == other.mFilterMode && NearlyEqual(mUVScale, other.mUVScale) &&
           NearlyEqual(mUVOffset, other.mUVOffset);
}

void ApplyTextureStage(std::uint32_t stage, const KQTextureStage& textureStage) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    // The stage takes a texture the shadow does not follow.
    KQForgetShadowStage(stage);
    auto set = [&](std::uint32_t state, std::uint32_t value) { device->SetTextureStageState(stage, state, value); };
    using namespace plat;

    struct Filters {
        std::uint32_t mag, min, mip;
    };
    // Indexed directly by filter modes 0 to 4, so the rows must keep the order of KQFilterMode.
    // Mode 4, for example, gives linear, linear and point between mips.
    static const Filters kFilters[] = {
        {kTexFilterPoint, kTexFilterPoint, kTexFilterNone},   {kTexFilterLinear, kTexFilterLinear, kTexFilterNone},
        {kTexFilterPoint, kTexFilterPoint, kTexFilterPoint},  {kTexFilterPoint, kTexFilterPoint, kTexFilterLinear},
        {kTexFilterLinear, kTexFilterLinear, kTexFilterPoint},
    };
    const std::uint32_t filter = textureStage.GetFilterMode();
    if (filter < kFilter_Trilinear) {
        set(kTSS_MagFilter, kFilters[filter].mag);
        set(kTSS_MinFilter, kFilters[filter].min);
        set(kTSS_MipFilter, kFilters[filter].mip);
    } else if (filter == kFilter_Trilinear) {
        if (gTextureMipBias) {
            std::uint32_t bits;
            // The device takes every state as a 32-bit integer, so the float's bit pattern is
            // copied, not its value converted: -0.25 goes out as 0xBE800000, where a cast would
            // lose the fraction.
            std::memcpy(&bits, &gTextureMipBiasLevel, sizeof bits);
            set(kTSS_MipMapLodBias, bits);
        }
        if (gTextureAniso) {
            // Minifying is where anisotropy pays; it is set too rather than left to
            // whatever the stage had last.
            set(kTSS_MagFilter, kTexFilterAnisotropic);
            set(kTSS_MinFilter, kTexFilterAnisotropic);
            set(kTSS_MaxAnisotropy, static_cast<std::uint32_t>(gTextureAnisoLevel));
            set(kTSS_MipFilter, kTexFilterLinear);
        } else {
            set(kTSS_MagFilter, kTexFilterLinear);
            set(kTSS_MinFilter, kTexFilterLinear);
            set(kTSS_MipFilter, kTexFilterLinear);
        }
    } else {
        KQASSERT(0);
    }

    switch (textureStage.GetAddressMode()) {
        case kAddress_Wrap:
            set(kTSS_AddressU, kTexAddressWrap);
            set(kTSS_AddressV, kTexAddressWrap);
            set(kTSS_AddressW, kTexAddressWrap);
            break;
        // The two mixed modes set U and V only; the W addressing of the device stage stays as it
        // was.
        case kAddress_WrapUClampV:
            set(kTSS_AddressU, kTexAddressWrap);
            set(kTSS_AddressV, kTexAddressClamp);
            break;
        case kAddress_ClampUWrapV:
            set(kTSS_AddressU, kTexAddressClamp);
            set(kTSS_AddressV, kTexAddressWrap);
            break;
        case kAddress_Clamp:
            set(kTSS_AddressU, kTexAddressClamp);
            set(kTSS_AddressV, kTexAddressClamp);
            set(kTSS_AddressW, kTexAddressClamp);
            break;
        case kAddress_Border:
            set(kTSS_AddressU, kTexAddressBorder);
            set(kTSS_AddressV, kTexAddressBorder);
            set(kTSS_AddressW, kTexAddressBorder);
            break;
        default: KQASSERT(0); break;
    }

    IKQSurface* surface = textureStage.GetSurface().Get();
    // Filters and addressing are already set at this point; without a surface or a renderer only
    // the texture binding is skipped.
    if (!surface || !KQRenderer::Get()) return;
    TavPerfCounters* counters = TavPerfCounters::Get();
    // The category is shared by whoever allocates next, so the old one is kept and put back right
    // after the fetch. Only what GetSurfaceTexture allocates is booked to category 28.
    const std::int32_t previous = counters->GetAllocationCategory();
    counters->SetAllocationCategory(kTextureAllocationCategory);
    plat::GfxTexture* texture = KQRenderer::Get()->GetSurfaceTexture(surface);
    counters->SetAllocationCategory(previous);
    device->SetTexture(stage, texture);
}

bool KQStageSamplesOpaque(const KQTextureStage& textureStage, bool white) {
    const KQRenderer* renderer = KQRenderer::Get();
    const IKQSurface* surface = textureStage.GetSurface().Get();
    // Border addressing is ruled out before the renderer is asked, because samples outside the
    // texture would then come from the border and not from its texels. A missing surface or
    // renderer also gives false.
    return surface && renderer && textureStage.GetAddressMode() != kAddress_Border &&
           renderer->IsSurfaceTextureOpaque(surface, white);
}
