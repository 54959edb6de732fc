/*
 * Checks that a box has enough colours and rectangles to draw, then divides its pixel rectangles
 * by the texture's size in place. A second run over the same rectangles would divide them again.
 */
#include "presentation/hud/HUDBoxRects.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "ui/component/KQComponent.h"
#include "ui/component/KQUITextureTable.h"

// The record's counts against the class's limits; the rectangles then in texture units.
bool CheckAndNormaliseBoxRects(KQComponent& box, std::uint16_t colors, std::uint16_t minRects, std::uint16_t maxRects) {
    const std::uint16_t valueCount = box.GetValueCount();
    KQArray16<KQTextureRect>& rects = box.GetTextureRects();
    KQASSERT_TEXT(valueCount <= colors, "mColorIDs.Size() <= kColorNum");
    KQASSERT_TEXT(rects.Size() <= maxRects, "mVector4.Size() <= kVectorNum");
    // Too few of either stops the box before its rectangles are touched; too many is only
    // asserted.
    if (valueCount < 1 || rects.Size() < minRects) {
        KQChannelLine(0, box.GetName().CStr(), ": fewer rectangles or colours than the box draws; it draws nothing");
        return false;
    }
    const KQUITexture* texture = KQUITextureTable::Get().GetEntry(box.GetTextureIndex());
    KQASSERT_TEXT(!box.HasStateBits(kState_HasRenderNode) || box.GetTextureIndex() < 0 || (texture && texture->mWidth != 0),
                  "GetTextureSizeX() != 0");
    // With no texture size to divide by, the rectangles keep their units and the box still passes.
    if (!texture || texture->mWidth == 0 || texture->mHeight == 0) return true;
    const float w = texture->mWidth, h = texture->mHeight;
    for (KQTextureRect& r : rects) {
        // A left of 64 on a texture 256 wide becomes 0.25.
        r.left /= w, r.right /= w;
        r.top /= h, r.bottom /= h;
    }
    return true;
}
