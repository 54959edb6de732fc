// KQTextComponent: a component that shows a wide text in one font inside its rectangle: the
// text from its record or from the string tables, wrapped into lines to its width, placed by
// the alignment bits and margins, drawn through the font manager's queues with an optional
// drop shadow and prefix colour, and scrolled when it holds more lines than fit.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "render/KQColor.h"
#include "ui/component/KQComponent.h"

class KQFont;

enum KQTextState : std::uint32_t {
    kState_PrefixHighlight = 1u << 20,  // the prefix in the highlight colour
};

enum KQTextFlags : std::uint32_t {
    kFlags_ScrollingText = 0x20000,  // drawing starts at the first visible line
};

class KQTextComponent : public KQComponent {
public:
    static constexpr std::uint8_t kUIClassID = 6;
    static constexpr std::int16_t kDefaultLineHeight = 12;

    KQTextComponent();
    ~KQTextComponent() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The base quad, then the margins as offsets (negated for right and bottom alignment)
    // and the text.
    void UpdateRenderNode() override;
    // The component record, then font id, string id, the text when the id is -1, margins and
    // the highlight and text colours; the text is set (and wrapped) from either source.
    bool Load(std::istream& in) override;
    void Save(std::ostream& out) const override;
    template <typename Fields>
    void ListTextFields(Fields& fields) {
        fields.I32("font", mFontID);
        fields.I32("string", mStringID);
        if (mStringID == -1) fields.WideText("text", mText);
        fields.U8("marginX", mMarginX);
        fields.U8("marginY", mMarginY);
        fields.Color("highlightColor", mHighlightColor);
        fields.Color("textColor", mTextColor);
    }
    // After the fields are read (from the file or the layout): the font and the text.
    void FinishTextLoad();

    // Stores the text and wraps it to the width.
    virtual void SetText(const KQUnicodeString& text);
    virtual void ScrollDown(KQComponent* upArrow, KQComponent* downArrow);
    virtual void ScrollUp(KQComponent* upArrow, KQComponent* downArrow);
    virtual void UpdateScrollArrows(KQComponent* upArrow, KQComponent* downArrow);
    virtual void ResetScroll() { mFirstVisibleLine = 0; }
    // Draws the visible lines; answers the final offset y.
    virtual std::int32_t DrawText(const KQUnicodeString& text);
    // Sets the draw position of the line of `length` characters from `start`.
    virtual void ComputeTextPosition(std::uint16_t start, std::uint16_t length);

    // The string table's text of the id (none for -1).
    void SetStringID(std::int32_t id);
    std::int32_t GetStringID() const { return mStringID; }
    void SetPrefixLength(std::uint16_t length) { mPrefixLength = length; }
    std::uint16_t GetPrefixLength() const { return mPrefixLength; }
    // The text colour becomes the colour table's colour of the id.
    void SetColorID(std::int32_t id);
    void SetFont(std::int32_t fontId);
    const KQFont* GetFont() const { return mFont; }
    std::int32_t GetTextWidth() const;
    std::int32_t GetTextHeight() const;

    const KQUnicodeString& GetText() const { return mText; }
    const KQArray16<std::uint16_t>& GetLineStarts() const { return mLineStarts; }
    std::int16_t GetDrawX() const { return mDrawX; }
    std::int16_t GetDrawY() const { return mDrawY; }
    std::int16_t GetLineHeight() const { return mLineHeight; }
    std::int16_t GetFirstVisibleLine() const { return mFirstVisibleLine; }
    void SetMargins(std::uint8_t x, std::uint8_t y) { mMarginX = x, mMarginY = y; }
    void SetOffsets(std::int16_t x, std::int16_t y) { mOffsetX = x, mOffsetY = y; }
    const KQColor& GetTextColor() const { return mTextColor; }
    void SetTextColor(const KQColor& color) { mTextColor = color; }
    const KQColor& GetHighlightColor() const { return mHighlightColor; }
    void SetHighlightColor(const KQColor& color) { mHighlightColor = color; }

protected:
    // One line of the text: the shadow, the prefix and the rest.
    void DrawLine(const KQUnicodeString& text, std::uint16_t start, std::uint16_t length);
    // Lines that fit the height (at least one; a font without line height shows one).
    std::int32_t VisibleLines() const;
    void Wrap();

    KQFont* mFont = nullptr;
    std::int32_t mFontID = 0;
    KQUnicodeString mText;
    std::int32_t mStringID = -1;
    KQArray16<std::uint16_t> mLineStarts;
    std::uint8_t mMarginX = 0;
    std::uint8_t mMarginY = 0;
    std::uint16_t mPrefixLength = 0;
    KQColor mHighlightColor{1.0f, 1.0f, 1.0f, 1.0f};
    KQColor mTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::int16_t mDrawX = 0;
    std::int16_t mDrawY = 0;
    std::int16_t mOffsetX = 0;
    std::int16_t mOffsetY = 0;
    std::int16_t mLineHeight = kDefaultLineHeight;
    std::int16_t mFirstVisibleLine = 0;
};
