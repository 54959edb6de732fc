// VokImage3: one component drawn as three to five pieces of one texture, each at a place of
// its own, so that a bar or frame of any length is laid out from a small texture.
#pragma once

#include <cstdint>

#include "ui/component/KQComponent.h"

class VokImage3 : public KQComponent {
public:
    static constexpr std::uint8_t kUIClassID = 19;
    static constexpr std::uint16_t kMaxPieces = 5;
    static constexpr std::uint16_t kMinRects = 6;

    VokImage3() { SetQuadCount(kMaxPieces); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    // Scaled with more than six rectangles; nothing drawn with fewer than six.
    void UpdateRenderNode() override;
    // Pieces 0, 2, 1, then 3 and 4 where they exist.
    void UpdateGeometry() override;
    // The source rectangles (the first half) mirrored on option 0x200000 and normalised.
    bool Load(std::istream& in) override;

    // The pieces the rectangles give: 3 to 5, 0 with fewer than six.
    std::uint16_t GetPieceCount() const;
};
