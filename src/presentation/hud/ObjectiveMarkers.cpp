/*
 * Keeps one quad model with room for eight markers, each owning four quads (16 vertices), one per
 * corner bracket. Initialize fixes the texture part of each quad and must run before Draw, which
 * moves and colours them. Draw reuses the same slots for each view, so nothing is kept per view.
 */
#include "presentation/hud/ObjectiveMarkers.h"

#include <cmath>

#include "presentation/hud/HUDLayout.h"
#include "presentation/hud/RadarPanel.h"
#include "render/KQColor.h"
#include "scene/camera/KQCamera.h"
#include "ui/component/KQColorTable.h"

namespace {

constexpr const char* kTexture = "hud 2.kqb";
// On the 256-texel picture this is 0.09375 x 256 = 24 texels, the pixel size Draw gives a bracket.
constexpr KQScreenRectF kBracket{0.90625f, 0.0f, 1.0f, 0.09375f};
constexpr KQScreenRectF kEmpty{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

void ObjectiveMarkers::Initialize() {
    HUDCreateQuadModel(mModel, kQuads, kTexture);
    for (std::uint32_t m = 0; m < kMaxMarkers; ++m) {
        const std::uint32_t v = m * 16;
        HUDSetQuadTexCoords(mModel, v, kBracket, false, false, false, false);
        HUDSetQuadTexCoords(mModel, v + 4, kBracket, true, false, false, false);
        HUDSetQuadTexCoords(mModel, v + 8, kBracket, false, true, false, false);
        HUDSetQuadTexCoords(mModel, v + 12, kBracket, false, false, false, true);
    }
    // Draw rewrites just the first 32 quads; the other 96 stay empty because of this loop.
    for (std::uint32_t q = 0; q < kQuads; ++q) HUDSetQuadRect(mModel, q * 4, kEmpty);
}

void ObjectiveMarkers::Draw(const KQCamera& camera, const KQVector3& player, const KQVector3& viewDirection,
                            const Objective* objectives, std::uint32_t count, float screenWidth, float screenHeight) {
    mPlaced = 0;
    const KQViewportRect& viewport = camera.GetViewport();
    if (screenWidth <= 0.0f || screenHeight <= 0.0f || viewport.width <= 0 || viewport.height <= 0) return;
    const float bw = 24.0f / screenWidth, bh = 24.0f / screenHeight;
    const float sx = screenWidth / static_cast<float>(viewport.width);
    const float sy = screenHeight / static_cast<float>(viewport.height);
    const float sine = std::sin(camera.GetFieldOfView());
    const KQColorTableMgr* colors = KQColorTableMgr::Get();
    for (std::uint32_t i = 0; i < count && mPlaced < kMaxMarkers; ++i) {
        const KQVector3 diff = objectives[i].position - player;
        const float distance = std::sqrt(diff.x * diff.x + diff.y * diff.y + diff.z * diff.z);
        const float along = diff.x * viewDirection.x + diff.y * viewDirection.y + diff.z * viewDirection.z;
        // The distance test also keeps the division for k away from zero.
        if (along <= 0.0f || distance <= kNearest) continue;
        float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (!camera.Project(objectives[i].position, out)) continue;
        // The screen size cancels out: a projected x of 480 in a viewport 320 wide starting at 320
        // gives 160 / 320 = 0.5.
        const float P = (out[0] - static_cast<float>(viewport.x)) * sx / screenWidth;
        const float Q = (out[1] - static_cast<float>(viewport.y)) * sy / screenHeight;
        // With a sine of 1, 15 m gives 0.1, while 60 m gives 0.025 and is raised to 24 / 480 =
        // 0.05 on a 640 x 480 screen. Without that floor a far marker's brackets would cross.
        float k = sine > 0.0f ? 1.5f / (sine * distance) : bw;
        k = std::fmax(k, std::fmax(bw, bh));
        const float hx = k * sx, hy = k * sy;
        const std::uint32_t v = mPlaced * 16;
        HUDSetQuadRect(mModel, v, KQScreenRectF{P - hx, Q - hy, P - hx + bw, Q - hy + bh});
        HUDSetQuadRect(mModel, v + 4, KQScreenRectF{P + hx - bw, Q - hy, P + hx, Q - hy + bh});
        HUDSetQuadRect(mModel, v + 8, KQScreenRectF{P - hx, Q + hy - bh, P - hx + bw, Q + hy});
        HUDSetQuadRect(mModel, v + 12, KQScreenRectF{P + hx - bw, Q + hy - bh, P + hx, Q + hy});
        const std::int32_t kind = objectives[i].kind >= 0 && objectives[i].kind < 3 ? objectives[i].kind : 2;
        const KQColor colour = colors ? colors->GetColor(static_cast<std::uint32_t>(RadarPanel::kObjectiveColors[kind]))
                                      : KQColor(1.0f, 1.0f, 1.0f, 1.0f);
        for (std::uint32_t q = 0; q < 4; ++q) HUDSetQuadColor(mModel, v + q * 4, colour);
        mHalfWidth = hx;
        ++mPlaced;
    }
    // With 3 markers placed, quads 12 to 31 are emptied, or brackets of an earlier draw would show
    // again.
    for (std::uint32_t q = mPlaced * 4; q < kMaxMarkers * 4; ++q) HUDSetQuadRect(mModel, q * 4, kEmpty);
    mModel.Draw();
}
