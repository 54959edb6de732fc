// VokUpDownBtn, VokButton3 and VokButtonFull: the game's buttons, which keep KQButton's
// behaviour and only lay out its textured quads otherwise: two arrows side by side, a
// three-slice button that stretches to any width, and one quad over the whole rectangle
// (optionally with the label one word a line). A texture without size, or fewer texture
// rectangles than the layout reads, draws no quads.
#pragma once

#include <cstdint>

#include "ui/widgets/KQButton.h"

// Two arrow quads of one size, shared by every up-down button (the last one loaded sets it).
class VokUpDownBtn : public KQButton {
public:
    static constexpr std::uint8_t kUIClassID = 13;

    VokUpDownBtn() { SetQuadCount(2); }
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    bool Load(std::istream& in) override;
    void UpdateGeometry() override;
    void UpdateRenderNode() override;
    // Measures the arrows and turns the rectangles into texture coordinates.
    void PrepareRects();

    static float GetArrowWidth() { return sArrowWidth; }
    static float GetArrowHeight() { return sArrowHeight; }

private:
    static float sArrowWidth;
    static float sArrowHeight;
    bool mDrawable = false;
};

// A left cap, a right cap and a stretched middle, by visual state: rectangles 0-4 the left
// caps, 5-9 the right caps, and an optional 10th of insets in pixels.
class VokButton3 : public KQButton {
public:
    static constexpr std::uint8_t kUIClassID = 12;

    VokButton3() { SetQuadCount(3); }
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    bool Load(std::istream& in) override;
    void UpdateGeometry() override;
    void UpdateRenderNode() override;
    void DrawLabel() override { KQButton::DrawLabel(); }
    void PrepareRects();

private:
    float mCapWidth = 0.0f;
    float mCapHeight = 0.0f;
    bool mDrawable = false;
};

// One quad over the rectangle with the texture rectangle of the visual state (s, or s + 5
// with the alternate set).
class VokButtonFull : public KQButton {
public:
    static constexpr std::uint8_t kUIClassID = 11;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    bool Load(std::istream& in) override;
    void UpdateGeometry() override;
    void UpdateRenderNode() override;
    // With state bit 0x200000 and a space in the label: one word a line about the label's
    // place, else KQButton's label.
    void DrawLabel() override;
    void PrepareRects();
    void SetAlternateSet(bool on) { mAlternateSet = on ? 1 : 0; }

private:
    std::uint8_t mAlternateSet = 0;
    bool mDrawable = false;
};
