/*
 * SetText cuts the text at its brace codes and sends each stretch through the base class's Wrap,
 * collecting the results as separate strings. UpdateRenderNode then draws those strings one by one
 * with the base's DrawLine, which calls back into ComputeTextPosition here. The base's text and
 * line starts serve as working storage during layout and are put back afterwards, so scrolling and
 * drawing must count the collected lines instead.
 */
#include "ui/text/KQHTML.h"

#include "render/font/KQFont.h"
#include "ui/component/KQUIArrays.h"

namespace {

constexpr std::uint16_t kNone = KQUnicodeString::kNotFound;

}  // namespace

// This overwrites the stored text and line starts; the caller has to restore them.
void KQHTML::AppendWrapped(const KQUnicodeString& part) {
    if (part.IsEmpty()) return;
    // The text component's breaker works on its own text: the part stands in for it while
    // it is wrapped.
    mText = part;
    Wrap();
    const std::uint16_t starts = mLineStarts.Size();
    for (std::uint16_t i = 0; i + 1 < starts; ++i) {
        const std::uint16_t from = mLineStarts[i];
        const std::uint16_t to = mLineStarts[static_cast<std::uint16_t>(i + 1)];
        if (KQAppend(mLines, part.SubString(from, to)) < 0) return;
    }
}

void KQHTML::SetText(const KQUnicodeString& text) {
    mLines.SetSize(0);
    mFirstVisibleLine = 0;
    if (text.IsEmpty()) {
        KQTextComponent::SetText(text);
        return;
    }
    KQUnicodeString rest = text;
    KQUnicodeString carried;  // text before an unknown code, which runs on
    for (;;) {
        const std::uint16_t open = rest.Find(u'{');
        const std::uint16_t close = open == kNone ? kNone : rest.Find(u'}', open);
        // An unclosed "{" ends the loop too, and stays in the rest as plain text.
        if (close == kNone) break;
        KQUnicodeString before = carried;
        for (std::uint16_t i = 0; i < open; ++i) before.Append(rest[i]);
        const KQUnicodeString code = rest.SubString(static_cast<std::uint16_t>(open + 1), close);
        if (code == u"br") {
            // An empty stretch adds no line, so "a{br}{br}b" gives two lines, while "a{p}b" gives
            // "a", an empty line and "b".
            AppendWrapped(before);
            carried.Clear();
        } else if (code == u"p") {
            AppendWrapped(before);
            KQAppend(mLines, KQUnicodeString());
            carried.Clear();
        } else {
            // For "Hello {b}big{br}world", "Hello " is carried over and joined to "big" before the
            // break.
            carried = before;
        }
        rest = rest.SubString(static_cast<std::uint16_t>(close + 1), rest.Length());
    }
    for (std::uint16_t i = 0; i < rest.Length(); ++i) carried.Append(rest[i]);
    AppendWrapped(carried);
    mText = text;
    mLineStarts.SetSize(0);
    KQAppend(mLineStarts, std::uint16_t{0});
}

void KQHTML::ComputeTextPosition(std::uint16_t start, std::uint16_t length) {
    if (!mDrawing) {
        KQTextComponent::ComputeTextPosition(start, length);
        return;
    }
    // The base measures its own text; the line drawn is measured here and placed the same way.
    const KQUnicodeString saved = mText;
    mText = *mDrawing;
    KQTextComponent::ComputeTextPosition(start, length);
    mText = saved;
}

void KQHTML::UpdateRenderNode() {
    // The text component's own version is passed over, since it would draw the stored text with
    // its codes.
    KQComponent::UpdateRenderNode();
    const std::int32_t count = mLines.Size();
    std::int32_t start = 0;
    std::int32_t end = count;
    if (mFlags & kFlags_ScrollingText) {
        start = mFirstVisibleLine < 0 ? 0 : mFirstVisibleLine;
        const std::int32_t last = start + VisibleLines();
        if (last < end) end = last;
    }
    mOffsetX = 0;
    mOffsetY = 0;
    for (std::int32_t i = start; i < end; ++i) {
        const KQUnicodeString& line = mLines[static_cast<std::uint16_t>(i)];
        mDrawing = &line;
        DrawLine(line, 0, line.Length());
        // An empty line draws nothing but still moves the offset, which makes the paragraph gap.
        mOffsetY = static_cast<std::int16_t>(mOffsetY + mLineHeight);
    }
    // The pointer refers to an element of the line list and must not outlive the draw; null also
    // returns ComputeTextPosition to the whole text.
    mDrawing = nullptr;
}

void KQHTML::ScrollDown(KQComponent* upArrow, KQComponent* downArrow) {
    const std::int32_t lines = mLines.Size();
    std::int32_t first = mFirstVisibleLine + 1;
    // With 10 lines and 4 visible, the first line stops at 6. When all lines fit, the difference
    // may be negative and becomes 0 below.
    if (first + VisibleLines() > lines) first = lines - VisibleLines();
    if (first < 0) first = 0;
    mFirstVisibleLine = static_cast<std::int16_t>(first);
    UpdateScrollArrows(upArrow, downArrow);
}

void KQHTML::UpdateScrollArrows(KQComponent* upArrow, KQComponent* downArrow) {
    const std::int32_t lines = mLines.Size();
    const std::int32_t visible = VisibleLines();
    if (upArrow) upArrow->Show(mFirstVisibleLine > 0);
    if (downArrow) downArrow->Show(visible + mFirstVisibleLine < lines && lines >= visible);
}
