// KQImageComponent: a picture on the interface, from an image file or a cell of the UI
// texture table, optionally tiled across the component, framed by its value, mirrored or turned.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "ui/component/KQComponent.h"

class KQImageComponent : public KQComponent {
public:
    static constexpr std::uint8_t kUIClassID = 5;
    // Options of the flags word, each about the model's centre.
    static constexpr std::uint32_t kFlag_MirrorHorizontal = 0x100000;
    static constexpr std::uint32_t kFlag_MirrorVertical = 0x200000;
    static constexpr std::uint32_t kFlag_TurnClockwise = 0x400000;
    static constexpr std::uint32_t kFlag_TurnCounterClockwise = 0x800000;

    KQImageComponent() { SetQuadCount(1); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // Stores the (lower-cased) file name and its table index; with reload the image is
    // fetched again and the texture stage set.
    void SetTexture(const char* name, bool reload) override;
    void SetupRenderNode() override;
    void UpdateGeometry() override;
    bool Load(std::istream& in) override;
    void Save(std::ostream& out) const override;
    template <typename Fields>
    void ListImageFields(Fields& fields) {
        fields.Bool("tileHorizontal", mTileHorizontal);
        fields.Bool("tileVertical", mTileVertical);
        fields.Bool("frameFromValue", mFrameFromValue);
    }

    // The texture stage's addressing code of the tiling: 0 both ways, 1 only across, 2 only
    // down, 3 neither.
    std::uint32_t GetAddressMode() const;
    const KQString& GetFileName() const { return mFileName; }
    void SetAlphaOverride(float alpha) { mAlphaOverride = alpha; }
    void SetTiling(bool horizontal, bool vertical) { mTileHorizontal = horizontal, mTileVertical = vertical; }
    void SetFrameFromValue(bool on) { mFrameFromValue = on; }
    std::uint16_t GetImageWidth() const { return mImageWidth; }
    std::uint16_t GetImageHeight() const { return mImageHeight; }

private:
    void FetchImage();

    KQString mFileName;
    float mAlphaOverride = -1.0f;
    bool mTileHorizontal = false;
    bool mTileVertical = false;
    bool mFrameFromValue = false;
};
