// UICamera: the camera the menus draw their soldiers through, in one of five layouts: one
// soldier at the side (default, raised or large), the full screen, four views of four
// soldiers, or a carousel of a centre soldier between darker ones. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "scene/camera/KQCamera.h"

class UIHuman;

class UICamera {
public:
    static constexpr std::uint32_t kHumans = 4;
    static constexpr float kQuarterPi = 0.78539816f;
    static constexpr float kSideAmbient = 0.3f;
    enum Layout : std::uint8_t { kLayout_Default, kLayout_FullScreen, kLayout_Carousel, kLayout_Large, kLayout_Raised, kLayout_FourView };

    // Where and how one human is drawn: the viewport in 640 x 480 pixels, the camera's
    // position in the character's space and the ambient light's scale.
    struct View {
        KQViewportRect viewport;
        KQVector3 position;
        float ambientScale = 1.0f;
    };

    UICamera();
    virtual ~UICamera() = default;
    UICamera(const UICamera&) = delete;
    UICamera& operator=(const UICamera&) = delete;

    // One layout flag set (the others cleared); kLayout_Default clears them all.
    void SetLayout(Layout layout);
    Layout GetLayout() const;
    void SetCentreIndex(std::int32_t index) { mCentreIndex = index; }
    std::int32_t GetCentreIndex() const { return mCentreIndex; }
    // The layout's viewport, field of view and position (the carousel's centre).
    void SetupCamera();
    // Each human that exists, has an actor and is visible, drawn in its view; the count drawn.
    std::uint32_t Draw();
    void SetHuman(std::uint32_t playerIndex, UIHuman* human) {
        if (playerIndex < kHumans) mHumans[playerIndex] = human;
    }
    UIHuman* GetHuman(std::uint32_t playerIndex) const { return playerIndex < kHumans ? mHumans[playerIndex] : nullptr; }

    // The view of human i in the set layout.
    View ViewFor(std::uint32_t human) const;
    // The field of view of a viewport: π/4 across the full screen width.
    static float FieldOfViewFor(const KQViewportRect& viewport) { return static_cast<float>(viewport.width) * kQuarterPi / 640.0f; }
    KQCamera& GetCamera() { return mCamera; }

private:
    void UseView(const View& view);

    KQCamera mCamera;
    UIHuman* mHumans[kHumans] = {};
    std::int32_t mCentreIndex = 0;
    bool mFullScreen = false;
    bool mCarousel = false;
    bool mLarge = false;
    bool mRaised = false;
    bool mFourView = false;
};
