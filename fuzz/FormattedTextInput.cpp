// Arbitrary text into the formatted text's layout and arbitrary key codes into an edit
// field (both on a small fixed-width font): the layout's lines come from the text alone,
// and no key may leave the field's cursor, scroll or length outside their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "render/font/KQFontFile.h"
#include "render/font/KQFontMgr.h"
#include "ui/text/KQEditTextComponent.h"
#include "ui/text/KQHTML.h"

namespace {

// Builds a one-font file in memory, turns it into bytes and loads those through the manager's own
// reader, so no font file on disk is needed. The static flag makes later runs return at once, and
// a refused load aborts because the target relies on font 0.
void LoadFont() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    KQFontFile file;
    file.versionText = "fuzz";
    file.version = 3;
    file.mainTexture = u"page.kqb";
    KQFontDefinition& d = file.definitions.emplace_back();
    d.name = "fixed";
    d.advance = 7;
    d.lineHeight = 10;
    d.columns = 16;
    d.rows = 7;
    d.textureWidth = 128.0f;
    d.textureHeight = 64.0f;
    d.words[2] = 32;
    // 16 columns by 7 rows make 112 glyphs in 8-pixel cells. Glyph 17 gets x 8 to 14 and y 8 to
    // 16; the last, 111, ends at 126 by 56, inside the 128 by 64 texture.
    for (std::uint16_t i = 0; i < d.columns * d.rows; ++i) {
        KQFontGlyph g;
        g.advance = 6;
        g.x0 = static_cast<std::uint16_t>((i % 16) * 8);
        g.y0 = static_cast<std::uint16_t>((i / 16) * 8);
        g.x1 = static_cast<std::uint16_t>(g.x0 + 6);
        g.y1 = static_cast<std::uint16_t>(g.y0 + 8);
        d.glyphs.push_back(g);
    }
    KQFont& font = file.fonts.emplace_back();
    font.name = "fixed";
    font.cellWidth = 8;
    font.cellHeight = 12;
    font.spaceWidth = 8;
    font.spacing = 1;
    KQFontMgr* fonts = KQFontMgr::Create();
    const std::vector<std::uint8_t> bytes = KQWriteFontFile(file);
    if (!fonts->LoadFromBytes(bytes.data(), bytes.size(), "fixed.res")) std::abort();
}

}  // namespace

// The first byte sets the width of both components and the second the field's switches. The bytes
// after them are used twice, as text and then as keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    LoadFont();
    if (size < 2 || size > 4096) return 0;
    const std::uint8_t width = data[0];
    const std::uint8_t form = data[1];
    data += 2, size -= 2;

    // The bytes as wide text, two a character.
    std::vector<char16_t> text;
    // Low byte first, so 0x41 0x00 gives 'A'; an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        // A zero would end the string early, as it is passed on by pointer alone.
        text.push_back(c ? c : u'{');
    }
    text.push_back(0);
    KQHTML html;
    html.SetSize(width, 100);
    html.SetFont(0);
    html.SetText(KQUnicodeString(text.data()));
    for (std::uint16_t i = 0; i < html.GetLineCount(); ++i)
        if (html.GetLine(i).Length() > html.GetText().Length()) std::abort();
    html.UpdateRenderNode();

    // The bytes as keys, one a character.
    KQEditTextComponent edit;
    edit.SetSize(width, 12);
    edit.SetFont(0);
    edit.SetScrollWhenFull(form & 1);
    edit.SetPassword(form & 2);
    edit.SetFileNameOnly(form & 4);
    // With bit 3 set, the high four bits are the limit: 0x58 gives 5 and 0x08 gives 0. Otherwise
    // -1 means no limit.
    edit.SetMaxLength(form & 8 ? form >> 4 : -1);
    edit.SetEditing(true);
    for (std::size_t i = 0; i < size; ++i) {
        edit.HandleKey(data[i]);
        if (i % 16 == 0) edit.UpdateRenderNode();
        const std::int32_t length = edit.GetText().Length();
        // The cursor index is that of the last character: 2 for three characters, -1 for an empty
        // field.
        if (edit.GetCursorIndex() != length - 1) std::abort();
        if (edit.GetMaxLength() != -1 && length > edit.GetMaxLength() && length > 0) std::abort();
        if (edit.GetScrollOffset() < 0 || edit.GetScrollOffset() > KQEditTextComponent::kMaxScrollOffset) std::abort();
        if (edit.GetDisplayText().Length() > length) std::abort();
    }
    KQFontMgr::Get()->Reset();
    return 0;
}
