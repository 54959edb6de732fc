/*
 * Stands a small textured quad over each team mate in front of a view's camera and writes his name
 * above it when he is close. Initialize must run first, as it builds the model and gives the
 * picture to the slots Draw uses. Draw then refills the slots from the first, empties the rest and
 * draws the model at once, so several views can use one object in turn. The placed and named
 * counts describe the latest Draw only.
 */
#include "presentation/hud/FriendlyMarkers.h"

#include <cmath>

#include "presentation/hud/HUDLayout.h"
#include "render/KQColor.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontMgr.h"
#include "scene/camera/KQCamera.h"

namespace {

constexpr const char* kTexture = "hud 2.kqb";
constexpr KQScreenRectF kMarkerPicture{0.19140625f, 0.51171875f, 0.26953125f, 0.58984375f};
constexpr KQScreenRectF kEmpty{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

void FriendlyMarkers::Initialize() {
    HUDCreateQuadModel(mModel, kQuads, kTexture);
    // Draw moves and tints these quads but leaves their texture coordinates alone, so setting them
    // once is enough.
    for (std::uint32_t q = 0; q < kMaxMarkers; ++q) HUDSetQuadTexCoords(mModel, q * 4, kMarkerPicture, false, false, false, true);
    for (std::uint32_t q = 0; q < kQuads; ++q) HUDSetQuadRect(mModel, q * 4, kEmpty);
}

void FriendlyMarkers::Draw(const KQCamera& camera, const Mate* mates, std::uint32_t count, const std::int32_t colour[3],
                           float screenWidth, float screenHeight) {
    mPlaced = mNamed = 0;
    const KQViewportRect& viewport = camera.GetViewport();
    if (screenWidth <= 0.0f || screenHeight <= 0.0f || viewport.width <= 0 || viewport.height <= 0) return;
    auto byte = [](std::int32_t v) { return static_cast<float>(v < 0 ? 0 : (v > 255 ? 255 : v)) / 255.0f; };
    const KQColor tint(byte(colour[0]), byte(colour[1]), byte(colour[2]), 1.0f);
    const float sx = screenWidth / static_cast<float>(viewport.width);
    const float sy = screenHeight / static_cast<float>(viewport.height);
    KQFontMgr* fonts = KQFontMgr::Get();
    const KQFont* font = fonts ? fonts->GetFont(0) : nullptr;
    for (std::uint32_t i = 0; i < count && mPlaced < kMaxMarkers; ++i) {
        KQVector3 p = mates[i].marker;
        const KQVector3 d = p - camera.GetPosition();
        const KQVector3& forward = camera.GetForward();
        // Zero or less means beside or behind the camera; such a mate takes no slot.
        if (d.x * forward.x + d.y * forward.y + d.z * forward.z <= 0.0f) continue;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Lifted only after the distance is taken, so the name range is measured to the unraised
        // point.
        p.z += 0.3f;
        float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (!camera.Project(p, out)) continue;
        // In a viewport 320 wide that starts at 320, a projected x of 480 gives 160 / 320 = 0.5.
        const float x = (out[0] - static_cast<float>(viewport.x)) * sx / screenWidth;
        const float y = (out[1] - static_cast<float>(viewport.y)) * sy / screenHeight;
        const std::uint32_t v = mPlaced * 4;
        // 16 pixels wide and 9 high, the lower edge on the projected point.
        HUDSetQuadRect(mModel, v, KQScreenRectF{x - 8.0f / screenWidth, y - 9.0f / screenHeight, x + 8.0f / screenWidth, y});
        HUDSetQuadColor(mModel, v, tint);
        ++mPlaced;
        const KQUnicodeString* name = mates[i].name;
        if (distance >= kNameRange || !name || name->IsEmpty()) continue;
        // Counted before the font check, so the count includes names that could not be drawn.
        ++mNamed;
        if (!fonts || !font) continue;
        const float px = x * screenWidth - static_cast<float>(font->GetStringWidth(name->GetBuffer())) / 2.0f;
        const float py = y * screenHeight - static_cast<float>(font->GetHeight() + 10);
        fonts->DrawString(name->GetBuffer(), px / screenWidth, py / screenHeight, tint, *font);
    }
    // Slots filled by an earlier call with more mates would otherwise show again here.
    for (std::uint32_t q = mPlaced; q < kMaxMarkers; ++q) HUDSetQuadRect(mModel, q * 4, kEmpty);
    mModel.Draw();
}
