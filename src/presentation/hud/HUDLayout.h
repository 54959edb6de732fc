// HUDLayout: the free functions the HUD panels lay themselves out with: the size of one
// player's HUD area, reference-screen fractions turned into fractions of that area from an
// anchor edge, the HUD's textured quad models and an inventory item's ammunition status.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "render/model/KQScreenSpaceModel.h"

class ISimHuman;
class IInventoryItem;
class KQColor;

// HUD layouts are authored for a 640 x 480 screen. In split screen each player's area is
// smaller, but elements keep their size in pixels and their distance in pixels from the edge
// (or the centre) they are anchored to.
void HUDSetScreenSize(std::int32_t width, std::int32_t height);
std::int32_t HUDGetScreenWidth();
std::int32_t HUDGetScreenHeight();
float HUDGetScaleX();
float HUDGetScaleY();

// A fraction of the reference screen (x of 640, y of 480) as a fraction of the HUD area (the
// HUDScreen forms: of the renderer's screen), its pixel snapped (.5 rounds down) and offset
// by 0.53125 of a pixel from the anchor.
float HUDLeftX(float f);
float HUDTopY(float f);
float HUDRightX(float f);
float HUDBottomY(float f);
float HUDCentreX(float f);
float HUDCentreY(float f);
float HUDScreenRightX(float f);
float HUDScreenCentreX(float f);
float HUDScreenCentreY(float f);

// A rectangle of reference fractions: left and right through the first anchor's converter,
// top and bottom through the second's.
KQScreenRectF HUDRectLeftTop(const KQScreenRectF& rect);
KQScreenRectF HUDRectLeftBottom(const KQScreenRectF& rect);
KQScreenRectF HUDRectRightBottom(const KQScreenRectF& rect);
KQScreenRectF HUDRectRightCentre(const KQScreenRectF& rect);
KQScreenRectF HUDScreenRectRightCentre(const KQScreenRectF& rect);
KQScreenRectF HUDRectCentreBottom(const KQScreenRectF& rect);
// Left, top, right, bottom as x, y, z, w.
KQVector4 HUDRectCentre(const KQScreenRectF& rect);

// A model of quadCount quads, alpha blended without depth test, textured from the renderer's
// surface of that name when one is given.
void HUDCreateQuadModel(KQScreenSpaceModel& model, std::uint32_t quadCount, const char* textureName);
// The quad of vertices firstVertex to firstVertex + 3.
void HUDSetQuadRect(KQScreenSpaceModel& model, std::uint32_t firstVertex, const KQScreenRectF& rect);
void HUDSetQuadColor(KQScreenSpaceModel& model, std::uint32_t firstVertex, const KQColor& color);
void HUDSetQuadAlpha(KQScreenSpaceModel& model, std::uint32_t firstVertex, float alpha);
// The quad's texture coordinates from uvRect: mirrorX and mirrorY exchange its sides, then
// swapMiddle exchanges the coordinates of vertices 1 and 2 and swapEnds those of 0 and 3.
void HUDSetQuadTexCoords(KQScreenSpaceModel& model, std::uint32_t firstVertex, const KQScreenRectF& uvRect,
                         bool mirrorX, bool mirrorY, bool swapMiddle, bool swapEnds);

// An item's ammunition as the weapon displays show it: the rounds in hand (a firearm's
// magazine, another item's count), the spare (a firearm's rounds of all magazines), the level
// (0 empty, 1 low, at or under 30 % of the capacity, 2 otherwise and for a hand-held item) and
// the mode (0 firearm, 1 firearm in arcade play, 2 thrown or hand-held). False for no item,
// with -1, 0, 2, 2.
bool HUDGetAmmoStatus(const ISimHuman* holder, const IInventoryItem* item, std::int32_t& rounds, std::int32_t& spare,
                      std::int32_t& level, std::int32_t& mode);
// The same for the holder's item of that inventory slot.
bool HUDGetSlotAmmoStatus(ISimHuman* holder, std::int32_t slot, std::int32_t& rounds, std::int32_t& spare,
                          std::int32_t& level, std::int32_t& mode);
