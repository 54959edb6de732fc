/*
 * Draws up to four menu soldiers, each through a viewport and camera position picked by the
 * current layout. Draw walks the human slots, asks ViewFor for each slot's view, lets UseView
 * apply it to the shared camera and the renderer, and then draws the actor. Rectangles stay in 640
 * x 480 units until UseView scales them to the real screen. The room's ambient colour is borrowed
 * for each soldier and put back. The human pointers are not owned here, so a human has to be taken
 * out of its slot before it is destroyed.
 */
#include "effects/ui/UICamera.h"

#include "effects/ui/UIHuman.h"
#include "render/KQRenderer.h"
#include "render/KQRoomLights.h"
#include "scene/portal/Actor.h"

namespace {

constexpr KQViewportRect kDefaultViewport{444, 121, 139, 219};
constexpr KQViewportRect kLargeViewport{45, 105, 246, 288};
// The default rectangle moved up by 30 pixels; ViewFor pairs it with the default camera position,
// so the soldier keeps its size.
constexpr KQViewportRect kRaisedViewport{444, 91, 139, 219};
constexpr KQViewportRect kFullScreenViewport{0, 0, 640, 480};
// Indexed by human slot, row by row: 0 and 1 on top, 2 and 3 below.
constexpr KQViewportRect kFourViewViewports[UICamera::kHumans] = {
    {55, 112, 89, 134}, {324, 112, 89, 134}, {55, 255, 89, 134}, {324, 255, 89, 134}};
constexpr KQViewportRect kCarouselCentreViewport{197, 95, 246, 288};
constexpr KQViewportRect kCarouselLeftViewport{80, 155, 153, 180};
constexpr KQViewportRect kCarouselRightViewport{430, 155, 153, 180};

const KQVector3 kDefaultPosition(-7.632f, 0.0f, 0.912f);
const KQVector3 kLargePosition(-5.724f, 0.0f, 0.9f);
const KQVector3 kFourViewPosition(-11.448f, 0.0f, 0.9f);
const KQVector3 kFullScreenPosition(-4.0f, 0.0f, 2.0f);
const KQVector3 kCarouselCentrePosition(-6.7341f, 0.0f, 0.9f);
// Further back than the centre position, so the side soldiers look smaller as well as darker.
const KQVector3 kCarouselSidePosition(-9.1584f, 0.0f, 0.9f);

const KQColor kAmbient(0.5f, 0.5f, 0.5f, 1.0f);

}  // namespace

UICamera::UICamera() { mCamera.SetFieldOfView(FieldOfViewFor(kDefaultViewport)); }

void UICamera::SetLayout(Layout layout) {
    // Every flag is assigned on each call, so at most one is true afterwards and the order of the
    // tests in GetLayout does not matter.
    mFullScreen = layout == kLayout_FullScreen;
    mCarousel = layout == kLayout_Carousel;
    mLarge = layout == kLayout_Large;
    mRaised = layout == kLayout_Raised;
    mFourView = layout == kLayout_FourView;
}

UICamera::Layout UICamera::GetLayout() const {
    if (mFullScreen) return kLayout_FullScreen;
    if (mFourView) return kLayout_FourView;
    if (mRaised) return kLayout_Raised;
    if (mCarousel) return kLayout_Carousel;
    if (mLarge) return kLayout_Large;
    return kLayout_Default;
}

UICamera::View UICamera::ViewFor(std::uint32_t human) const {
    // An index past the last slot is treated as slot 0, which keeps the viewport table lookup in
    // range.
    const std::uint32_t i = human < kHumans ? human : 0;
    switch (GetLayout()) {
        case kLayout_FullScreen: return View{kFullScreenViewport, kFullScreenPosition, 1.0f};
        case kLayout_FourView: return View{kFourViewViewports[i], kFourViewPosition, 1.0f};
        case kLayout_Raised: return View{kRaisedViewport, kDefaultPosition, 1.0f};
        case kLayout_Large: return View{kLargeViewport, kLargePosition, 1.0f};
        case kLayout_Carousel: {
            const std::int32_t centre = mCentreIndex;
            // The carousel is a ring of three: centre 0 has 2 on its left and 1 on its right,
            // centre 1 has 0 and 2, centre 2 has 1 and 0.
            const std::int32_t left = centre == 0 ? 2 : centre - 1;
            if (static_cast<std::int32_t>(i) == centre) return View{kCarouselCentreViewport, kCarouselCentrePosition, 1.0f};
            if (static_cast<std::int32_t>(i) == left) return View{kCarouselLeftViewport, kCarouselSidePosition, kSideAmbient};
            return View{kCarouselRightViewport, kCarouselSidePosition, kSideAmbient};
        }
        default: return View{kDefaultViewport, kDefaultPosition, 1.0f};
    }
}

// Sets the viewport, field of view and position only. UseView sets these again for each soldier,
// together with the aspect and the matrices.
void UICamera::SetupCamera() {
    // The carousel's centre and the four-view's first view stand for the layout.
    const std::uint32_t first = GetLayout() == kLayout_Carousel && mCentreIndex >= 0 && mCentreIndex < 4
                                    ? static_cast<std::uint32_t>(mCentreIndex)
                                    : 0;
    const View view = ViewFor(first);
    mCamera.SetViewport(view.viewport);
    mCamera.SetFieldOfView(FieldOfViewFor(view.viewport));
    mCamera.SetPosition(view.position);
}

// The camera is prepared even without a renderer; only the screen viewport and the clear are
// skipped then.
void UICamera::UseView(const View& view) {
    mCamera.SetViewport(view.viewport);
    mCamera.SetFieldOfView(FieldOfViewFor(view.viewport));
    // The view's own shape, so that a narrow view does not stretch its soldier.
    if (view.viewport.height > 0) mCamera.SetAspect(static_cast<float>(view.viewport.width) / static_cast<float>(view.viewport.height));
    mCamera.SetPosition(view.position);
    // Comes after the last camera setting, so that the matrices are built from this view and not
    // the previous soldier's.
    mCamera.UpdateMatrices();
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return;
    // The viewport's 640 x 480 pixels on the renderer's screen.
    const float sx = renderer->GetScreenWidth() ? renderer->GetScreenWidth() / 640.0f : 1.0f;
    // On a 1280 x 960 screen both factors are 2, so the default viewport 444, 121, 139, 219
    // becomes 888, 242, 278, 438. A screen size of 0 leaves the units unscaled, and the casts drop
    // fractions.
    const float sy = renderer->GetScreenHeight() ? renderer->GetScreenHeight() / 480.0f : 1.0f;
    renderer->SetViewport(static_cast<std::uint32_t>(view.viewport.x * sx), static_cast<std::uint32_t>(view.viewport.y * sy),
                          static_cast<std::uint32_t>(view.viewport.width * sx),
                          static_cast<std::uint32_t>(view.viewport.height * sy));
    // Whatever was drawn in depth there (a scene behind the menus) does not hide the soldier.
    renderer->Clear(true, false, 0);
}

std::uint32_t UICamera::Draw() {
    std::uint32_t drawn = 0;
    KQRoomLights* lights = KQRoomLights::Get();
    // Without room lights the pointer is null and the soldiers are drawn with the lighting left
    // alone.
    KQColor* ambient = lights ? lights->GetAmbientColor() : nullptr;
    for (std::uint32_t i = 0; i < kHumans; ++i) {
        UIHuman* human = mHumans[i];
        if (!human || !human->GetActor() || !human->IsVisible()) continue;
        const View view = ViewFor(i);
        UseView(view);
        const KQColor kept = ambient ? *ambient : KQColor();
        // A carousel side view gets 0.5 * 0.3 = 0.15 per colour channel; the alpha is not scaled.
        if (ambient)
            *ambient = KQColor(kAmbient.r * view.ambientScale, kAmbient.g * view.ambientScale, kAmbient.b * view.ambientScale,
                               kAmbient.a);
        mCamera.BeginAccumulating();
        human->GetActor()->Draw(&mCamera);
        // Must happen before the next soldier's turn, or that pass would save this view's dimmed
        // colour as the room's own.
        if (ambient) *ambient = kept;
        mCamera.EndAccumulating();
        ++drawn;
    }
    return drawn;
}
