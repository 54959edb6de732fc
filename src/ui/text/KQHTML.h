// KQHTML: a multi-line text that understands two codes in braces, "{br}" (a line break) and
// "{p}" (a paragraph: a break and an empty line), lays itself out into its own list of
// lines on SetText and draws and scrolls them like the text component.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "ui/text/KQTextComponent.h"

class KQHTML : public KQTextComponent {
public:
    static constexpr std::uint8_t kUIClassID = 8;

    KQHTML() = default;
    ~KQHTML() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // Stores the text and lays it out: the text between codes is wrapped to the width by the
    // text component's line breaker. A code other than br and p is dropped and the text
    // before it runs on into the text after it; a "}" with no "{" before it is plain text.
    void SetText(const KQUnicodeString& text) override;
    // The base quad, then the laid-out lines (from the first visible one when scrolling).
    void UpdateRenderNode() override;
    void ScrollDown(KQComponent* upArrow, KQComponent* downArrow) override;
    void UpdateScrollArrows(KQComponent* upArrow, KQComponent* downArrow) override;
    // Places the line being drawn (measured from that line, not from the whole text).
    void ComputeTextPosition(std::uint16_t start, std::uint16_t length) override;

    std::uint16_t GetLineCount() const { return mLines.Size(); }
    const KQUnicodeString& GetLine(std::uint16_t index) const { return mLines[index]; }

private:
    // Wraps part into lines appended to the list (none for an empty part).
    void AppendWrapped(const KQUnicodeString& part);

    KQArray16<KQUnicodeString> mLines;
    const KQUnicodeString* mDrawing = nullptr;  // the line being drawn
};
