// The framed panels of the interface, containers that draw pieces of one texture about their
// children: VokBox (nine pieces with selectable corners), VokBox2 (a frame with a tab under
// its bottom edge), VokPDAShellBG (the shell screens' panel) and VokCommandBox (a ring of eight).
#pragma once

#include <cstdint>

#include "ui/component/KQContainer.h"

// The panels' common base: the counts of a record held to the class's limits (a record past
// them, or a texture of no size, keeps its children but draws no frame), and the rectangles
// that are texture coordinates normalised by the texture's size.
class VokFramedPanel : public KQContainer {
public:
    // The texture table entry's size in texels (0 without one).
    float TextureWidth() const;
    float TextureHeight() const;

protected:
    // After the container record: false, with the frame refused, when the counts pass the
    // class's limits or the texture has no size.
    bool CheckPanel(std::uint16_t maxColors, std::uint16_t maxRects);
    // Rectangles first..last from texels to texture coordinates.
    void NormaliseRects(std::uint16_t first, std::uint16_t last);
    // The colour-table colour of values entry i (transparent black past the values).
    KQColor ValueColor(std::uint16_t i) const;
};

class VokBox : public VokFramedPanel {
public:
    static constexpr std::uint8_t kUIClassID = 14;
    static constexpr std::uint16_t kQuads = 9;

    VokBox() { SetQuadCount(kQuads); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void UpdateGeometry() override;
    void ProcessMessage(KQGameMessage* msg) override;
    bool Load(std::istream& in) override;
    void SetButtonMode(bool on) { mButtonMode = on; }
    bool IsButtonMode() const { return mButtonMode; }

private:
    bool mButtonMode = false;
};

class VokBox2 : public VokFramedPanel {
public:
    static constexpr std::uint8_t kUIClassID = 15;
    static constexpr std::uint16_t kQuads = 11;
    static constexpr std::uint16_t kColorNum = 3;
    static constexpr std::uint16_t kVectorNum = 4;
    static constexpr std::uint32_t kHidden = 0xFFFFFFFFu;

    VokBox2() { SetQuadCount(kQuads); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // Values entry 0 follows the focus: entry 1 focused, entry 2 otherwise.
    void OnFocusChanged(bool focused, std::uint32_t controller) override;
    void UpdateRenderNode() override;
    void UpdateGeometry() override;
    void ProcessMessage(KQGameMessage* msg) override;
    bool Load(std::istream& in) override;
    void SetButtonMode(bool on) { mButtonMode = on; }
    bool IsButtonMode() const { return mButtonMode; }

    // The corner size in texels, of the last box loaded.
    static float GetCornerWidth();
    static float GetCornerHeight();

private:
    bool mButtonMode = false;
};

class VokPDAShellBG : public VokFramedPanel {
public:
    static constexpr std::uint8_t kUIClassID = 16;
    static constexpr std::uint16_t kQuads = 31;
    static constexpr std::uint16_t kPlainQuads = 18;
    static constexpr std::uint16_t kColorNum = 4;
    static constexpr std::uint16_t kVectorNum = 9;

    VokPDAShellBG() { SetQuadCount(kQuads); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void UpdateGeometry() override;
    bool Load(std::istream& in) override;

    // The header band's height for the general value.
    static std::int32_t BandHeight(std::uint32_t value) { return value == 0 ? 38 : 68; }
    // Rectangle i's size in texels (0, 2, 4 or 5), of the last panel loaded.
    static float GetSizeWidth(std::uint16_t rect);
    static float GetSizeHeight(std::uint16_t rect);
};

class VokCommandBox : public VokFramedPanel {
public:
    static constexpr std::uint8_t kUIClassID = 21;
    static constexpr std::uint16_t kSegments = 8;
    static constexpr std::uint16_t kColorNum = 1;
    static constexpr std::uint16_t kVectorNum = 1;
    static constexpr std::uint32_t kMarkedColor = 12;
    static constexpr std::uint32_t kSelectedColor = 26;

    VokCommandBox() { SetQuadCount(kSegments); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The ring, built once until SetSelected asks for it again.
    void UpdateGeometry() override;
    bool Load(std::istream& in) override;

    void SetSelected(std::int32_t segment);
    void SetAllMarked(bool marked);
    void SetMarked(std::uint16_t segment, bool marked) {
        if (segment < kSegments) mMarked[segment] = marked;
    }
    void SetAlpha(float alpha) { mAlpha = alpha; }
    std::int32_t GetSelected() const { return mSelected; }

private:
    bool mMarked[kSegments] = {};
    std::int32_t mSelected = -1;
    float mAlpha = 1.0f;
};
