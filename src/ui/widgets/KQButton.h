// KQButton: the push button of the interface: a label drawn in a font, a help text, five
// visual states (normal, highlighted, selected, disabled, pressed) each with a text colour,
// an optional radio group, a press sound and a fade of the highlight when focus leaves.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "render/KQColor.h"
#include "ui/component/KQComponent.h"

class KQFont;

// The visual states, kept in the component's state index.
enum KQButtonVisual : std::uint32_t {
    kButton_Normal = 0,
    kButton_Highlighted = 1,
    kButton_Selected = 2,
    kButton_Disabled = 3,
    kButton_Pressed = 4,
};

enum KQButtonOptions : std::uint32_t {
    // The flags word.
    kButtonFlag_Toggle = 0x1000,
    kButtonFlag_KeepSelected = 0x4000,
    kButtonFlag_LabelBeside = 0x8000,
    kButtonFlag_MirrorX = 0x100000,
    kButtonFlag_MirrorY = 0x200000,
    kButtonFlag_TurnClockwise = 0x400000,
    kButtonFlag_TurnCounterClockwise = 0x800000,
    // The state word.
    kButtonState_ToggleLook = 0x8000,
    kButtonState_ToggledOn = 0x10000,
    kButtonState_NoLabel = 0x40000,
    kButtonState_WordPerLine = 0x200000,
};

class KQButton : public KQComponent {
public:
    static constexpr std::uint8_t kUIClassID = 3;
    static constexpr std::uint32_t kVisualStates = 5;
    static constexpr float kFadeSeconds = 0.4f;
    static constexpr float kPressVolume = 0.25f;

    KQButton();

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The text colour of the visual state (white without a colour id), the alpha override
    // applied; while a fade runs, from the highlighted colour back to the normal one.
    virtual void UpdateTextColor();
    virtual void DrawLabel();
    // The label's position; false without a font or label.
    virtual bool ComputeTextPosition();
    virtual KQColor GetStateColor() const;
    // (x, y) relative to the button; a label beside it widens the area by the label.
    virtual bool HitTest(std::int32_t x, std::int32_t y) const;

    void OnFocusChanged(bool focused, std::uint32_t controller) override;
    void ReleaseRenderNode() override;
    void PreUpdate() override;
    void PostUpdate() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void SetStateBits(std::uint32_t mask, bool on) override;
    bool ContainsPoint(std::int32_t x, std::int32_t y) const override { return HitTest(x, y); }
    KQRadioButtonGroup* GetRadioGroup() const override { return mRadioGroup; }
    bool Load(std::istream& in) override;
    void Save(std::ostream& out) const override;
    template <typename Fields>
    void ListButtonFields(Fields& fields) {
        fields.U8("font", mFontID);
        fields.U8("spareByte", mButtonSpare);
        fields.I32("label", mLabelStringID);
        if (mLabelStringID == -1) fields.WideText("labelText", mLabel);
        fields.I32("help", mHelpStringID);
        if (mHelpStringID == -1) fields.WideText("helpText", mHelpText);
        fields.I32("normalColor", mStateColorIDs[0]);
        fields.I32("highlightColor", mStateColorIDs[1]);
        fields.I32("selectedColor", mStateColorIDs[2]);
        fields.I32("disabledColor", mStateColorIDs[3]);
        fields.I32("pressedColor", mStateColorIDs[4]);
        fields.U8("insetX", mTextInsetX);
        fields.U8("insetY", mTextInsetY);
        fields.U8("fade", mFadeOnUnhighlight);
        fields.I32("radioGroup", mRadioGroupIndex);
        fields.Bool("selectInGroup", mSelectInGroup);
        fields.I32("sound", mSoundStringID);
        if (mSoundStringID == -1) fields.Text("soundName", mSoundName);
    }
    // After the fields are read: the font, the texts of string ids, the radio group (an
    // index the root does not have is no group) and the selection in it.
    void FinishButtonLoad();

    void SetLabelStringID(std::int32_t id);
    void SetHelpStringID(std::int32_t id);
    void SetSoundStringID(std::int32_t id);
    void SetFont(std::uint8_t fontId);
    std::int32_t GetLabelWidth() const;
    void SetShadowOffset(std::uint32_t pixels) { mFlags = (mFlags & ~0xF0u) | ((pixels & 0xFu) << 4); }
    std::uint32_t GetVisualState() const { return mStateIndex; }
    void SetVisualState(std::uint32_t state) { mStateIndex = state; }
    void SetStateColorID(std::uint32_t visualState, std::int32_t colorId) {
        if (visualState < kVisualStates) mStateColorIDs[visualState] = colorId;
    }
    void SetLabel(const KQUnicodeString& label) { mLabel = label; }
    const KQUnicodeString& GetLabel() const { return mLabel; }
    const KQUnicodeString& GetHelpText() const { return mHelpText; }
    const KQString& GetSoundName() const { return mSoundName; }
    void SetSoundName(const KQString& name) { mSoundName = name; }
    void SetRadioGroup(KQRadioButtonGroup* group) { mRadioGroup = group; }
    void SetFadeOnUnhighlight(bool on) { mFadeOnUnhighlight = on ? 1 : 0; }
    bool IsFading() const { return mFading; }
    void SetAlphaOverride(float alpha) { mAlphaOverride = alpha; }
    const KQColor& GetCurrentTextColor() const { return mCurrentTextColor; }
    std::int16_t GetTextX() const { return mTextX; }
    std::int16_t GetTextY() const { return mTextY; }
    void SetTextInsets(std::uint8_t x, std::uint8_t y) { mTextInsetX = x, mTextInsetY = y; }
    const KQFont* GetFont() const { return mFont; }
    // The label font's scale on both axes (the font is shared by every label drawn in it).
    void SetFontScale(float scaleX, float scaleY);
    // Advances a running fade by seconds (PreUpdate's step on the real clock).
    void AdvanceFade(float seconds);

protected:
    // One queued draw of the label (or a part) at (x, y), ended at the clip edge.
    void QueueLabel(const char16_t* text, std::int32_t x, std::int32_t y, const KQColor& color);
    KQColor ColorOf(std::int32_t colorId) const;

    KQUnicodeString mLabel;
    KQUnicodeString mHelpText;
    KQFont* mFont = nullptr;
    KQRadioButtonGroup* mRadioGroup = nullptr;
    float mAlphaOverride = -1.0f;
    std::uint8_t mTextInsetX = 1;
    std::uint8_t mTextInsetY = 1;
    std::uint8_t mFontID = 0;
    std::uint8_t mButtonSpare = 0;
    std::int16_t mTextX = 0;
    std::int16_t mTextY = 0;
    std::int32_t mLabelStringID = -1;
    std::int32_t mHelpStringID = -1;
    std::int32_t mStateColorIDs[kVisualStates] = {-1, -1, -1, -1, -1};
    bool mFading = false;
    std::uint8_t mFadeOnUnhighlight = 0;
    float mFadeDuration = 0.0f;
    float mFadeElapsed = 0.0f;
    KQColor mCurrentTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    KQString mSoundName;
    std::int32_t mSoundStringID = -1;
    // Read from the record: the group's index and whether the button starts selected in it.
    std::int32_t mRadioGroupIndex = -1;
    bool mSelectInGroup = false;
    std::int32_t mClipRight = 640;
};
