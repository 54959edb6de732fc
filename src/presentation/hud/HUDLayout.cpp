/*
 * Turns positions authored on a 640 x 480 screen into fractions of a player's HUD area, builds and
 * edits the quads drawn there, and works out the ammunition figures of an inventory item. The
 * converters read the area size that HUDSetScreenSize keeps in shared variables, so it must be set
 * for the right view before they are called. Each measures a pixel distance from its anchor edge
 * or centre, and the rectangle forms pair one converter for x with one for y.
 */
#include "presentation/hud/HUDLayout.h"

#include <cmath>
#include <utility>

#include "render/KQColor.h"
#include "render/KQRenderer.h"
#include "sim/objects/IInventory.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokStateMgr.h"
#include "state/VokConstants.h"
#include "state/records/VokGameInfo.h"

namespace {

constexpr float kReferenceWidth = 640.0f;
constexpr float kReferenceHeight = 480.0f;
constexpr float kScale = 1.0f;
constexpr float kPixelOffset = 0.53125f;
// The renderer's surfaces of the HUD's pictures.
constexpr std::uint32_t kHUDSurfaceBlock = 7;
// The share of a magazine at or under which the rounds show as low.
constexpr float kLowAmmoShare = 0.3f;

// Shared by every caller of the converters; the initial values match the reference screen until a
// size is set.
std::int32_t gHUDWidth = 640;
std::int32_t gHUDHeight = 480;

// The pixel of a reference length: .5 rounds down, then the axis scale, floored.
float Snap(float v) { return std::floor(std::ceil(v - 0.5f) * kScale); }

float FromLeading(float f, float reference, float extent) { return (Snap(f * reference) + kPixelOffset) / extent; }
// Measures from the far edge: f = 0.75 is 160 pixels from the right of 640, so an area 320 wide
// gives (320 - 160.53125) / 320 = 0.4983. The offset moves the result toward the smaller
// coordinate, opposite to FromLeading.
float FromTrailing(float f, float reference, float extent) {
    return (extent - (Snap((1.0f - f) * reference) + kPixelOffset)) / extent;
}
// The distance is signed, so points past the centre work too: on 640, f = 0.375 is 80 pixels
// before it and f = 0.625 is -80, which lands 79.46875 pixels after it. On both sides the offset
// moves the point toward the smaller coordinate.
float FromCentre(float f, float reference, float extent) {
    return (extent * 0.5f - (Snap((0.5f - f) * reference) + kPixelOffset)) / extent;
}

float HUDWidth() { return static_cast<float>(gHUDWidth); }
float HUDHeight() { return static_cast<float>(gHUDHeight); }
// Without a renderer the reference size stands in, so the HUDScreen converters still have an
// extent to divide by.
float RendererWidth() {
    const KQRenderer* renderer = KQRenderer::Get();
    return renderer ? static_cast<float>(renderer->GetScreenWidth()) : kReferenceWidth;
}
float RendererHeight() {
    const KQRenderer* renderer = KQRenderer::Get();
    return renderer ? static_cast<float>(renderer->GetScreenHeight()) : kReferenceHeight;
}

// Each edge is snapped on its own, so a rectangle's size can differ by a pixel from the authored
// one when its edges fall between pixels.
template <float (*X)(float), float (*Y)(float)>
KQScreenRectF Convert(const KQScreenRectF& rect) {
    return KQScreenRectF{X(rect.left), Y(rect.top), X(rect.right), Y(rect.bottom)};
}

// Compares the game's flag with the default option flag instead of testing it alone: with a
// default of 0, a clear flag counts as arcade play. A missing game reads as a clear flag and
// missing constants as a default of 1, so with neither the answer is false.
bool IsArcadePlay() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* game = state ? state->GetGameDescription() : nullptr;
    const std::uint8_t arcade = game && game->IsFlagSet(kGameInfoFlag_Arcade) ? 1 : 0;
    const VokConstants* constants = VokConstants::Get();
    return arcade == (constants ? constants->GetDefaultOptionFlag() : 1);
}

}  // namespace

// Fractions computed earlier are not updated; a panel must convert its layout again after a change
// of size.
void HUDSetScreenSize(std::int32_t width, std::int32_t height) {
    // An area of no pixels has no fractions: it is held at one pixel.
    gHUDWidth = width > 0 ? width : 1;
    gHUDHeight = height > 0 ? height : 1;
}
std::int32_t HUDGetScreenWidth() { return gHUDWidth; }
std::int32_t HUDGetScreenHeight() { return gHUDHeight; }
float HUDGetScaleX() { return kScale; }
float HUDGetScaleY() { return kScale; }

float HUDLeftX(float f) { return FromLeading(f, kReferenceWidth, HUDWidth()); }
float HUDTopY(float f) { return FromLeading(f, kReferenceHeight, HUDHeight()); }
float HUDRightX(float f) { return FromTrailing(f, kReferenceWidth, HUDWidth()); }
float HUDBottomY(float f) { return FromTrailing(f, kReferenceHeight, HUDHeight()); }
float HUDCentreX(float f) { return FromCentre(f, kReferenceWidth, HUDWidth()); }
float HUDCentreY(float f) { return FromCentre(f, kReferenceHeight, HUDHeight()); }
// The HUDScreen forms take their extent from the renderer, so HUDSetScreenSize has no effect on
// them.
float HUDScreenRightX(float f) { return FromTrailing(f, kReferenceWidth, RendererWidth()); }
float HUDScreenCentreX(float f) { return FromCentre(f, kReferenceWidth, RendererWidth()); }
float HUDScreenCentreY(float f) { return FromCentre(f, kReferenceHeight, RendererHeight()); }

KQScreenRectF HUDRectLeftTop(const KQScreenRectF& rect) { return Convert<HUDLeftX, HUDTopY>(rect); }
KQScreenRectF HUDRectLeftBottom(const KQScreenRectF& rect) { return Convert<HUDLeftX, HUDBottomY>(rect); }
KQScreenRectF HUDRectRightBottom(const KQScreenRectF& rect) { return Convert<HUDRightX, HUDBottomY>(rect); }
KQScreenRectF HUDRectRightCentre(const KQScreenRectF& rect) { return Convert<HUDRightX, HUDCentreY>(rect); }
KQScreenRectF HUDScreenRectRightCentre(const KQScreenRectF& rect) {
    return Convert<HUDScreenRightX, HUDScreenCentreY>(rect);
}
KQScreenRectF HUDRectCentreBottom(const KQScreenRectF& rect) { return Convert<HUDCentreX, HUDBottomY>(rect); }
KQVector4 HUDRectCentre(const KQScreenRectF& rect) {
    return KQVector4(HUDCentreX(rect.left), HUDCentreY(rect.top), HUDCentreX(rect.right), HUDCentreY(rect.bottom));
}

void HUDCreateQuadModel(KQScreenSpaceModel& model, std::uint32_t quadCount, const char* textureName) {
    model.SetFaceCount(2 * quadCount);
    model.SetVertexCount(4 * quadCount);
    model.BuildQuadFaces();
    // With all corners on one point a quad covers nothing until HUDSetQuadRect gives it an area.
    for (std::uint32_t i = 0; i < 4 * quadCount; ++i) model.SetVertexPosition(i, KQVector3(0.0f, 0.0f, 0.0f));
    model.SetBlendState(KQBlendState{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha});
    model.SetDepthState(KQDepthState{kDepth_Off, kCompare_LessEqual, kDepthWrite_On, 0, 0});
    KQRenderer* renderer = KQRenderer::Get();
    // The model is complete except for its texture stage, which stays as it was.
    if (!textureName || !*textureName || !renderer) return;
    // The stage is a local copy, so the changes reach the model only through SetTextureStage
    // below.
    KQTextureStage stage = model.GetTextureStage();
    stage.SetSurface(renderer->GetSurface(textureName, kHUDSurfaceBlock));
    stage.SetAddressMode(kAddress_Clamp);
    model.SetTextureStage(stage);
}

void HUDSetQuadRect(KQScreenSpaceModel& model, std::uint32_t firstVertex, const KQScreenRectF& rect) {
    model.SetQuadPositions(firstVertex, rect, 0.001f);
}

void HUDSetQuadColor(KQScreenSpaceModel& model, std::uint32_t firstVertex, const KQColor& color) {
    model.SetQuadColor(firstVertex, color);
}

void HUDSetQuadAlpha(KQScreenSpaceModel& model, std::uint32_t firstVertex, float alpha) {
    model.SetQuadAlpha(firstVertex, alpha);
}

// Before the swaps vertices 0 to 3 hold left top, right top, left bottom and right bottom. One
// swap alone transposes the picture about a diagonal; both together give the same coordinates as
// mirroring in x and y.
void HUDSetQuadTexCoords(KQScreenSpaceModel& model, std::uint32_t firstVertex, const KQScreenRectF& uvRect,
                         bool mirrorX, bool mirrorY, bool swapMiddle, bool swapEnds) {
    const float left = mirrorX ? uvRect.right : uvRect.left;
    const float right = mirrorX ? uvRect.left : uvRect.right;
    const float top = mirrorY ? uvRect.bottom : uvRect.top;
    const float bottom = mirrorY ? uvRect.top : uvRect.bottom;
    KQVector2 uv[4] = {KQVector2(left, top), KQVector2(right, top), KQVector2(left, bottom), KQVector2(right, bottom)};
    if (swapMiddle) std::swap(uv[1], uv[2]);
    if (swapEnds) std::swap(uv[0], uv[3]);
    for (std::uint32_t i = 0; i < 4; ++i) model.SetVertexTexCoord(firstVertex + i, uv[i], 0);
}

bool HUDGetAmmoStatus(const ISimHuman* holder, const IInventoryItem* item, std::int32_t& rounds, std::int32_t& spare,
                      std::int32_t& level, std::int32_t& mode) {
    (void)holder;
    // All four outputs are written here as well, so a caller may read them after a false result.
    if (!item) {
        rounds = -1;
        spare = 0;
        level = 2;
        mode = 2;
        return false;
    }
    // Anything without a firearm interface falls back to its item count, with no spare rounds.
    const IFirearm* firearm = item->IsFirearm() ? item->GetFirearmConst() : nullptr;
    rounds = firearm ? firearm->RoundsInWeapon() : static_cast<std::int32_t>(item->GetCount());
    spare = firearm ? static_cast<std::int32_t>(firearm->TotalRounds()) : 0;
    if (item->IsThrownItem() || item->IsHandHeldItem()) {
        mode = 2;
    } else {
        mode = firearm && IsArcadePlay() ? 1 : 0;
    }
    std::int32_t capacity = 0;
    if (firearm) {
        capacity = firearm->GetMagazineCapacity();
    } else if (item->IsThrownItem()) {
        // The count serves as its own capacity, so any thrown item still in hand is above the low
        // share.
        capacity = static_cast<std::int32_t>(item->GetCount());
    }
    // Tested before the empty case, so a hand-held item with a count of 0 still reports level 2.
    if (item->IsHandHeldItem()) {
        level = 2;
    } else if (rounds == 0) {
        level = 0;
    } else {
        // With a magazine of 30 the limit is 9: 9 rounds give level 1 and 10 give level 2. A
        // capacity left at 0 gives level 2 for any positive count.
        level = static_cast<float>(rounds) > kLowAmmoShare * static_cast<float>(capacity) ? 2 : 1;
    }
    return true;
}

bool HUDGetSlotAmmoStatus(ISimHuman* holder, std::int32_t slot, std::int32_t& rounds, std::int32_t& spare,
                          std::int32_t& level, std::int32_t& mode) {
    IInventory* inventory = holder ? holder->GetInventory() : nullptr;
    // A missing holder, inventory or item, or one of another type, ends as null and takes the
    // no-item result.
    const auto* item = inventory ? dynamic_cast<const IInventoryItem*>(inventory->GetItem(slot)) : nullptr;
    return HUDGetAmmoStatus(holder, item, rounds, spare, level, mode);
}
