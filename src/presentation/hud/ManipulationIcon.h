// ManipulationIcon: the HUD's icon ("MANIP_ICON") of what the player's soldier may handle now
// (a ledge to clamber, a weapon to swap, a gun to man, a soldier to treat), shown while the
// chance lasts and faded out over a quarter second of the real clock after it ends.
#pragma once

#include <cstdint>

class KQComponent;

class ManipulationIcon {
public:
    static constexpr std::uint32_t kViews = 4;
    static constexpr std::uint32_t kFadeMs = 250;

    // The icon under the root (null: nothing is drawn); every pane's fade forgotten.
    void Bind(KQComponent* icon);
    void Reset();
    // A pane's state at the real clock's nowMs for the soldier's manipulation kind (0 none):
    // shown with its fade value (1 while the chance lasts) and the frame to show (the kind,
    // 0 while fading); false when hidden.
    bool Step(std::uint32_t pane, std::int32_t kind, std::uint32_t nowMs, float& fade, std::uint32_t& frame);
    // Where the icon stands in pixels of the 640 x 480 layout for a pane of viewCount on a
    // screen of that size.
    static void Position(std::uint32_t pane, std::uint32_t viewCount, std::int32_t screenWidth, std::int32_t screenHeight,
                         std::int16_t& x, std::int16_t& y);
    // Steps and draws the pane's icon, the interface's scale set to the pane's size.
    void Draw(std::uint32_t pane, std::uint32_t viewCount, std::int32_t kind, std::uint32_t nowMs,
              std::int32_t screenWidth, std::int32_t screenHeight);

    bool DrewIcon() const { return mDrew; }
    float GetFade() const { return mFade; }
    KQComponent* GetIcon() const { return mIcon; }

private:
    KQComponent* mIcon = nullptr;
    std::uint32_t mFadeEnd[kViews] = {};
    std::int32_t mLastKind[kViews] = {};
    bool mDrew = false;
    float mFade = 1.0f;
};
