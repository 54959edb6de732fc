/*
 * Decides for each pane whether the icon shows, how opaque it is and where it stands, then draws
 * it through one shared component. Draw calls Step for the fade and Position for the place, and
 * writes both to the component before updating it. The fade end and last kind are kept per pane,
 * so one player's fade does not disturb another's.
 */
#include "presentation/hud/ManipulationIcon.h"

#include "ui/component/KQComponent.h"
#include "ui/widgets/KQImageComponent.h"

namespace {

constexpr std::int16_t kX = 296, kY = 157;

}  // namespace

void ManipulationIcon::Bind(KQComponent* icon) {
    mIcon = icon;
    Reset();
}

void ManipulationIcon::Reset() {
    for (std::uint32_t p = 0; p < kViews; ++p) {
        // Zero marks a pane with no fade begun, and a last kind of 0 keeps Step from starting one.
        mFadeEnd[p] = 0;
        mLastKind[p] = 0;
    }
    mDrew = false;
    // The next icon shows whole from its first frame.
    mFade = 1.0f;
    if (auto* image = dynamic_cast<KQImageComponent*>(mIcon)) image->SetAlphaOverride(1.0f);
}

bool ManipulationIcon::Step(std::uint32_t pane, std::int32_t kind, std::uint32_t nowMs, float& fade,
                            std::uint32_t& frame) {
    // Returns with fade and frame untouched, as do the other hidden cases.
    if (pane >= kViews) return false;
    if (kind != 0) {
        mFadeEnd[pane] = 0;
        mLastKind[pane] = kind;
        fade = 1.0f;
        frame = kind > 0 ? static_cast<std::uint32_t>(kind) : 0u;
        return true;
    }
    // The fade starts once when the chance ends; a finished one does not start again until
    // a new chance comes.
    if (mFadeEnd[pane] == 0 && mLastKind[pane] != 0) mFadeEnd[pane] = nowMs + kFadeMs;
    // Also guards the unsigned subtraction below. A chance that ends at 1000 fades until 1250, and
    // at 1125 the fade is 125 / 250 = 0.5.
    if (mFadeEnd[pane] <= nowMs) return false;
    fade = static_cast<float>(mFadeEnd[pane] - nowMs) / static_cast<float>(kFadeMs);
    frame = 0;
    return true;
}

void ManipulationIcon::Position(std::uint32_t pane, std::uint32_t viewCount, std::int32_t screenWidth,
                                std::int32_t screenHeight, std::int16_t& x, std::int16_t& y) {
    x = kX;
    y = kY;
    if (viewCount <= 1) return;
    // On a 640 x 480 screen a split moves y from 157 to 37.
    y = static_cast<std::int16_t>(kY - screenHeight / 4);
    // Applies to half-width panes: all of four, or the first two of three. At 640 wide, x goes
    // from 296 to 136.
    if (viewCount == 4 || (viewCount == 3 && pane < 2)) x = static_cast<std::int16_t>(kX - screenWidth / 4);
}

void ManipulationIcon::Draw(std::uint32_t pane, std::uint32_t viewCount, std::int32_t kind, std::uint32_t nowMs,
                            std::int32_t screenWidth, std::int32_t screenHeight) {
    mDrew = false;
    float fade = 0.0f;
    std::uint32_t frame = 0;
    // Step runs before the icon is tested, so fades keep their timing even with none bound.
    if (!Step(pane, kind, nowMs, fade, frame) || !mIcon) return;
    mFade = fade;
    mIcon->SetValue(frame);
    if (auto* image = dynamic_cast<KQImageComponent*>(mIcon)) image->SetAlphaOverride(fade);
    std::int16_t x = 0, y = 0;
    Position(pane, viewCount, screenWidth, screenHeight, x, y);
    mIcon->SetRelativePosition(x, y);
    mIcon->UpdatePosition();
    const bool halfWidth = viewCount == 4 || (viewCount == 3 && pane < 2);
    const float width = static_cast<float>(screenWidth) / (halfWidth ? 2.0f : 1.0f);
    const float height = static_cast<float>(screenHeight) / (viewCount > 1 ? 2.0f : 1.0f);
    // Set through a static call, not on the icon, so it must be in place before Update and is
    // refreshed straight after.
    KQComponent::SetUICoordinateScale(width, height);
    mIcon->Update();
    KQComponent::UpdateUICoordinateScale();
    mDrew = true;
}
