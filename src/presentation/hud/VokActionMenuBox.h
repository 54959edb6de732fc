// VokActionMenuBox: the cross of four item wedges behind a player's action menu (right, top,
// left, bottom), each drawn in the box's colour, the highlight's or the disabled one's.
#pragma once

#include <cstdint>
#include <istream>

#include "render/KQColor.h"
#include "ui/component/KQContainer.h"

class VokActionMenuBox : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 25;
    static constexpr std::uint16_t kQuads = 8;
    static constexpr std::uint16_t kColorNum = 1;
    static constexpr std::uint16_t kVectorNum = 2;
    static constexpr std::uint32_t kDisabledColorID = 12;
    static constexpr std::uint32_t kHighlightColorID = 26;

    VokActionMenuBox();
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The box and its children keep their quads when the screen closes.
    void ReleaseRenderNode() override {}
    void UpdateGeometry() override;
    bool Load(std::istream& in) override;

    void SetHighlight(std::int32_t item);
    std::int32_t GetHighlight() const { return mHighlighted; }
    void SetAllItemsDisabled(bool on);
    bool IsItemDisabled(std::uint32_t item) const { return item < 4 && mDisabled[item]; }
    void SetItemDisabled(std::uint32_t item, bool on) {
        if (item < 4) mDisabled[item] = on;
    }
    // The colour item k draws in.
    KQColor ItemColor(std::uint32_t item) const;
    bool IsDrawable() const { return mDrawable && mTextureRects.Size() >= kVectorNum && mValues.Size() >= kColorNum; }

private:
    bool mDisabled[4] = {};
    std::int32_t mHighlighted = -1;
    bool mDrawable = true;
};
