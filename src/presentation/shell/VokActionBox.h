// VokActionBox: a HUD container that draws its own frame: the resizable framed text box (the
// root's timed message box in its message-box mode).
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "render/KQColor.h"
#include "ui/component/KQContainer.h"

class KQTextComponent;

class VokActionBox : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 20;
    static constexpr std::uint16_t kQuads = 21;
    static constexpr std::uint16_t kColorNum = 1;
    static constexpr std::uint16_t kVectorNum = 5;
    static constexpr std::int16_t kStartWidth = 40;
    static constexpr std::int16_t kStartHeight = 36;
    static constexpr float kPhaseSeconds[6] = {0.15f, 0.15f, 0.15f, 0.15f, 0.0f, 0.25f};
    static constexpr std::uint32_t kFlashColorID = 4;

    VokActionBox();
    ~VokActionBox() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void UpdateRenderNode() override;
    void UpdateGeometry() override;
    void Show(bool visible) override;
    // The container's record, then the rectangles in texture units; a record with fewer
    // than five rectangles or no colour draws nothing.
    bool Load(std::istream& in) override;

    void SetMessageBoxMode(bool on) { mMessageBoxMode = on; }
    bool IsMessageBoxMode() const { return mMessageBoxMode; }
    // Message-box mode: the hold time; otherwise the deadline from now on the game clock.
    void SetDisplayTime(float seconds);
    void SetText(const KQUnicodeString& text);
    KQUnicodeString GetText() const;
    std::int32_t GetPhase() const { return mPhase; }
    std::int16_t GetBoxWidth() const { return mBoxWidth; }
    std::int16_t GetBoxHeight() const { return mBoxHeight; }
    const KQColor& GetBoxColor() const { return mBoxColor; }
    // Enough rectangles and a colour for what the box draws.
    bool IsDrawable() const { return mDrawable && mTextureRects.Size() >= kVectorNum && mValues.Size() >= kColorNum; }
    // The quads the last geometry update placed.
    std::uint32_t GetQuadsUsed() const { return mQuadsUsed; }
    // The animation's step for this frame; false when the box closed itself.
    bool Animate(float now);

private:
    KQColor EntryColor() const;
    float mRect4Width = 0.0f, mRect4Height = 0.0f;
    KQColor mBoxColor;
    KQTextComponent* mText = nullptr;
    std::int32_t mPhase = -1;
    float mDisplayTime = 0.0f;
    float mPhaseEnd = 0.0f;
    std::int16_t mBoxWidth = 0, mBoxHeight = 0;
    bool mMessageBoxMode = false;
    bool mDrawable = true;
    std::uint32_t mQuadsUsed = 0;
};
