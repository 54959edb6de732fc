/*
 * Setting a text stores it and wraps it into a list of line starts, offsets into that same text,
 * so the two must change together. Wrapping measures with the font, which therefore has to be set
 * first. On each update the margins are loaded into the running offsets, DrawText walks the
 * visible lines, and DrawLine has each one placed by ComputeTextPosition before it goes to the
 * font manager. SetText, DrawText and ComputeTextPosition are overridden by derived components, so
 * calls between these methods may land there.
 */
#include "ui/text/KQTextComponent.h"

#include <string>

#include "core/debug/KQAssertText.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUIArrays.h"
#include "ui/component/KQUIRecord.h"
#include "ui/strings/KQStringTokenizer.h"

namespace {

constexpr std::int32_t kLogicalWidth = 640;
constexpr std::int32_t kLogicalHeight = 480;
const KQColor kShadowColor{0.0f, 0.0f, 0.0f, 1.0f};

// The words of a wrap are the shared tokenizer's (its default delimiters, empty tokens
// skipped, no quotes), found in place: a word copied out per token cost more than the rest
// of the wrap.
bool IsDelimiter(char16_t c) {
    for (const char16_t* d = KQStringTokenizer::kDefaultDelimiters; *d; ++d)
        if (c == *d) return true;
    return false;
}

// The characters of one draw, ended by a zero for the font manager; kept between frames so
// that drawing allocates nothing once it has grown.
std::u16string& DrawScratch() {
    // The single buffer is shared by all text components, so a pointer from Slice holds only until
    // the next Slice.
    static std::u16string scratch;
    return scratch;
}

// The caller must keep start + length within the text; nothing is checked here.
const char16_t* Slice(const KQUnicodeString& text, std::uint16_t start, std::uint16_t length) {
    std::u16string& scratch = DrawScratch();
    scratch.assign(text.CStr() + start, length);
    return scratch.c_str();
}

// An integer factor of the logical screen over the viewport; at least 1, so that a viewport
// wider than the logical screen never puts every line at the origin.
std::int32_t Factor(std::int32_t logical, std::int32_t viewport) {
    // Integer division: 640 over 320 gives 2, 640 over 400 gives 1, and 640 over 1280 gives 0,
    // which is raised to 1.
    const std::int32_t factor = viewport > 0 ? logical / viewport : 1;
    return factor > 0 ? factor : 1;
}

}  // namespace

KQTextComponent::KQTextComponent() { SetStateBits(kState_Text, true); }

// A negative id or a missing font manager leaves no font, and the line height keeps its former
// value. The text is not wrapped again here; the old line starts stay until the next SetText.
void KQTextComponent::SetFont(std::int32_t fontId) {
    mFontID = fontId;
    KQFontMgr* fonts = KQFontMgr::Get();
    mFont = fonts && fontId >= 0 ? fonts->GetFont(static_cast<std::uint32_t>(fontId)) : nullptr;
    KQASSERT_TEXT(mFont != nullptr, "mFont != NULL");
    if (mFont) mLineHeight = static_cast<std::int16_t>(mFont->GetLineHeight());
}

void KQTextComponent::SetText(const KQUnicodeString& text) {
    mText = text;
    Wrap();
}

void KQTextComponent::SetStringID(std::int32_t id) {
    mStringID = id;
    // -1 means no string id, and the current text is kept. For any other id a missing string
    // manager gives an empty text.
    if (id == -1) return;
    const KQStrMgr* strings = KQStrMgr::Instance();
    SetText(strings ? strings->GetString(static_cast<std::uint32_t>(id)) : KQUnicodeString());
}

void KQTextComponent::SetColorID(std::int32_t id) {
    if (const KQColorTableMgr* colors = KQColorTableMgr::Get()) mTextColor = colors->GetColor(static_cast<std::uint32_t>(id));
}

// The whole text is measured as a single line, whatever the wrap found.
std::int32_t KQTextComponent::GetTextWidth() const { return mFont ? mFont->GetStringWidth(mText.CStr(), mText.Length()) : 0; }

std::int32_t KQTextComponent::GetTextHeight() const {
    if (!mFont) return mLineHeight;
    // The list has one entry more than there are lines, so more than 2 entries means at least two
    // lines. Starts 0, 10, 18 with line height 12 in a height of 40 give 24; if two lines do not
    // fit below the full height, the font's height is used.
    if (mLineStarts.Size() > 2 && 2 * mLineHeight < mHeight) return (mLineStarts.Size() - 1) * mLineHeight;
    return mFont->GetHeight();
}

// Fills lines greedily, word by word. The list begins with 0, then holds the offset of each
// further line, and ends with the text's length; an empty text leaves just the 0. Line breaks in
// the text count as ordinary delimiters and do not force a new line.
void KQTextComponent::Wrap() {
    // The storage stays for the next text.
    mLineStarts.SetSize(0);
    KQAppend(mLineStarts, std::uint16_t{0});
    const std::uint16_t length = mText.Length();
    KQASSERT_TEXT(mFont != nullptr, "mFont != 0");
    // A single character, or a text without a font, skips the measuring and becomes one line.
    if (mFont && length > 1) {
        const std::int32_t lineWidth = mWidth - mMarginX;
        const std::int32_t gap = mFont->GetSpacing();
        const std::int32_t space = mFont->spaceWidth + gap;
        const char16_t* chars = mText.CStr();
        std::int32_t remaining = lineWidth;
        bool firstOnLine = true;
        for (std::uint16_t at = 0;;) {
            while (at < length && IsDelimiter(chars[at])) ++at;
            if (at >= length) break;
            const std::uint16_t wordStart = at;
            while (at < length && !IsDelimiter(chars[at])) ++at;
            const std::uint16_t wordEnd = at;
            // Only a word wider than a whole line is cut into pieces; other words move to the next
            // line intact.
            const bool split = mFont->GetStringWidth(chars + wordStart, wordEnd - wordStart) > lineWidth;
            for (std::uint16_t pieceStart = wordStart; pieceStart < wordEnd;) {
                std::uint16_t pieceEnd = wordEnd;
                if (split) {
                    // Characters while their running width stays below the line; at least one
                    // a piece, so that a character wider than the line (or a line of no
                    // width) still moves on.
                    std::int32_t sum = 0;
                    pieceEnd = pieceStart;
                    while (pieceEnd < wordEnd) {
                        sum += mFont->GetGlyphWidth(chars[pieceEnd]) + gap;
                        // With a 30-pixel line and characters costing 10 each, the third brings
                        // the sum to 30 and stops, so each full piece has two characters.
                        if (sum >= lineWidth && pieceEnd > pieceStart) break;
                        ++pieceEnd;
                    }
                }
                const std::int32_t piece = mFont->GetStringWidth(chars + pieceStart, pieceEnd - pieceStart);
                // Take a line of 50, words 20 wide, a gap of 1 and a space of 5. The first word
                // leaves 29, the second 3, and the third would leave -23, so it starts a new line.
                // "aa bb cc" then gets the starts 0, 6 and 8.
                remaining -= piece + (firstOnLine ? 0 : space) + gap;
                if (remaining < 0) {
                    // 0 is already in the list. A first word exactly as wide as the line goes
                    // below zero because of the gap, and without this test 0 would be entered
                    // twice, giving an empty line.
                    if (pieceStart != 0 && mLineStarts[static_cast<std::uint16_t>(mLineStarts.Size() - 1)] != pieceStart)
                        KQAppend(mLineStarts, pieceStart);
                    remaining = lineWidth - gap - piece;
                    firstOnLine = true;
                } else {
                    firstOnLine = false;
                }
                pieceStart = pieceEnd;
            }
            // The delimiter after the word is charged to the next word; further spaces cost
            // a space each.
            for (std::uint32_t p = wordEnd + 1u; p < length && chars[p] == u' '; ++p) remaining -= space;
        }
    }
    // The closing entry gives the last line its end, since readers take each line as the span
    // between two neighbouring entries.
    if (mLineStarts[static_cast<std::uint16_t>(mLineStarts.Size() - 1)] < length) KQAppend(mLineStarts, length);
}

std::int32_t KQTextComponent::VisibleLines() const {
    if (mLineHeight <= 0) return 1;
    // A partly visible line does not count: a height of 50 with lines of 12 gives 4. A component
    // lower than one line gives 0.
    return mHeight / mLineHeight;
}

// Leaves the result in mDrawX and mDrawY for the caller. The start and length refer to mText,
// which is why derived classes swap in another string around this call.
void KQTextComponent::ComputeTextPosition(std::uint16_t start, std::uint16_t length) {
    std::int32_t x = mAbsoluteX + mChildOffsetX;
    std::int32_t y = mAbsoluteY + mChildOffsetY;
    std::int32_t width = 0;
    if (HasStateBits(kState_FixedPitch)) width = length * (mFont ? mFont->GetCellWidth() : 0);
    else if (mFont) width = mFont->GetStringWidth(mText.CStr() + start, length);
    // 3 shares a bit with 2, and 12 with 8, so the combined values are tested first. At x 100 in a
    // width of 200, a text 80 wide starts at 160 when centred and at 220 when moved to the far
    // side.
    if (HasAlignment(3)) x += (mWidth - width) / 2;
    else if (HasAlignment(2)) x += mWidth - width;
    const std::int32_t height = GetTextHeight();
    if (HasAlignment(12)) y += (mHeight - height) / 2;
    else if (HasAlignment(8)) y += mHeight - height;
    mDrawX = static_cast<std::int16_t>(x + mOffsetX);
    mDrawY = static_cast<std::int16_t>(y + mOffsetY);
}

void KQTextComponent::UpdateRenderNode() {
    KQComponent::UpdateRenderNode();
    // DrawText advances mOffsetY line by line, so both offsets are set afresh before each draw.
    // The margin turns negative for the far alignment, to pull the text back inside the edge.
    mOffsetX = static_cast<std::int16_t>(HasAlignment(2) ? -mMarginX : mMarginX);
    mOffsetY = static_cast<std::int16_t>(HasAlignment(8) ? -mMarginY : mMarginY);
    // The member itself must be passed, as DrawText recognises it by address.
    DrawText(mText);
}

std::int32_t KQTextComponent::DrawText(const KQUnicodeString& text) {
    KQASSERT_TEXT(mFont != nullptr, "mFont != 0");
    if (!mFont) return mOffsetY;
    const std::uint16_t lines = mLineStarts.Size();
    // The line starts describe only mText, so any other string, even one with equal contents, is
    // drawn as a single line.
    if (lines > 2 && mLineHeight > 0 && &text == &mText) {
        const std::int32_t first = (mFlags & kFlags_ScrollingText) ? mFirstVisibleLine : 0;
        std::int32_t last = first + VisibleLines();
        // The last entry is an end and not a start, so the loop stops one short of the list's
        // size.
        if (last > lines - 1) last = lines - 1;
        for (std::int32_t i = first < 0 ? 0 : first; i < last; ++i) {
            const std::uint16_t start = mLineStarts[static_cast<std::uint16_t>(i)];
            const std::uint16_t end = mLineStarts[static_cast<std::uint16_t>(i + 1)];
            DrawLine(text, start, static_cast<std::uint16_t>(end - start));
            mOffsetY = static_cast<std::int16_t>(mOffsetY + mLineHeight);
        }
    } else {
        DrawLine(text, 0, text.Length());
        mOffsetY = static_cast<std::int16_t>(mOffsetY + mLineHeight);
    }
    // The offset returned lies below the last line handled, so further text could continue from
    // there.
    return mOffsetY;
}

void KQTextComponent::DrawLine(const KQUnicodeString& text, std::uint16_t start, std::uint16_t length) {
    KQFontMgr* fonts = KQFontMgr::Get();
    // Returning before the placement leaves mDrawX and mDrawY at their earlier values for an empty
    // line.
    if (length == 0 || !mFont || !fonts) return;
    const std::int32_t viewportWidth = GetUIViewportWidth();
    const std::int32_t viewportHeight = GetUIViewportHeight();
    // Must come before the coordinates are read below, as it sets them for this line.
    ComputeTextPosition(start, length);
    const std::int32_t factorX = Factor(kLogicalWidth, viewportWidth);
    std::int32_t x = mDrawX * factorX;
    const std::int32_t y = mDrawY * Factor(kLogicalHeight, viewportHeight);
    const bool fixed = HasStateBits(kState_FixedPitch);
    // The prefix counts from the start of the line being drawn, not of the whole text. A prefix of
    // 5 on a line of 3 becomes 3, and the remainder is then empty.
    const std::uint16_t prefix = mPrefixLength < length ? mPrefixLength : length;
    const bool prefixShown = HasStateBits(kState_PrefixHighlight) && prefix > 0;
    const auto queue = [&](std::uint16_t from, std::uint16_t count, std::int32_t atX, std::int32_t atY,
                           const KQColor& color) {
        // An empty remainder ends here, before the shared buffer is touched.
        if (count == 0) return;
        fonts->DrawText(Slice(text, static_cast<std::uint16_t>(start + from), count), atX, atY, color, *mFont,
                        &viewportWidth, &viewportHeight, 0, fixed);
    };
    // The shadow is the drawn text again, black, n pixels down and right.
    if (const std::int32_t shadow = (mFlags >> 4) & 0xF; shadow > 0) {
        // The distance is taken from bits 4 to 7 of the flags, so it runs from 0 to 15: 0x30 gives
        // 3. It is queued before the text so that the text is drawn after its shadow.
        if (prefixShown) {
            queue(0, prefix, x + shadow, y + shadow, kShadowColor);
            // The rest begins after the prefix and one spacing, scaled like x: a prefix of 30 with
            // spacing 1 and factor 2 moves it by 62.
            const std::int32_t advance = (mFont->GetStringWidth(text.CStr() + start, prefix) + mFont->GetSpacing()) * factorX;
            queue(prefix, static_cast<std::uint16_t>(length - prefix), x + advance + shadow, y + shadow, kShadowColor);
        } else {
            queue(prefix, static_cast<std::uint16_t>(length - prefix), x + shadow, y + shadow, kShadowColor);
        }
    }
    if (prefixShown) {
        queue(0, prefix, x, y, mHighlightColor);
        x += (mFont->GetStringWidth(text.CStr() + start, prefix) + mFont->GetSpacing()) * factorX;
    } else if (HasStateBits(kState_Highlighted)) {
        mTextColor = mHighlightColor;
    }
    // The first characters are the prefix also when it is not shown: they are never drawn.
    queue(prefix, static_cast<std::uint16_t>(length - prefix), x, y, mTextColor);
}

void KQTextComponent::ScrollDown(KQComponent* upArrow, KQComponent* downArrow) {
    const std::int32_t lines = mLineStarts.Size();
    const std::int32_t visible = VisibleLines();
    std::int32_t first = mFirstVisibleLine + 1;
    if (first + visible - 1 >= lines) first = lines - visible;
    // A text with fewer lines than the component can show gives a negative first line, which goes
    // back to the top.
    if (first < 0) first = 0;
    mFirstVisibleLine = static_cast<std::int16_t>(first);
    UpdateScrollArrows(upArrow, downArrow);
}

void KQTextComponent::ScrollUp(KQComponent* upArrow, KQComponent* downArrow) {
    if (mFirstVisibleLine > 0) --mFirstVisibleLine;
    // The arrows are refreshed even when the text was already at the top.
    UpdateScrollArrows(upArrow, downArrow);
}

void KQTextComponent::UpdateScrollArrows(KQComponent* upArrow, KQComponent* downArrow) {
    const std::int32_t lines = mLineStarts.Size();
    const std::int32_t visible = VisibleLines();
    if (upArrow) upArrow->Show(mFirstVisibleLine > 0);
    if (downArrow) downArrow->Show(mFirstVisibleLine + visible - 1 < lines - 1 && lines - 1 >= visible - 1);
}

bool KQTextComponent::Load(std::istream& in) {
    if (!KQComponent::Load(in)) return false;
    KQUIRecordReader fields(in);
    ListTextFields(fields);
    // A failed read returns before the font and text are applied, so nothing is laid out from
    // incomplete fields.
    if (!fields.Ok()) return false;
    FinishTextLoad();
    return true;
}

void KQTextComponent::FinishTextLoad() {
    // The font comes first because the wrap that SetText starts needs its widths.
    SetFont(mFontID);
    // A string id takes precedence over the text in the record, which is used only when the id is
    // -1.
    if (mStringID == -1) SetText(mText);
    else SetStringID(mStringID);
}

void KQTextComponent::Save(std::ostream& out) const {
    // The base record is written first, in the order in which Load reads it back.
    KQComponent::Save(out);
    KQUIRecordWriter fields(out);
    const_cast<KQTextComponent*>(this)->ListTextFields(fields);
}
