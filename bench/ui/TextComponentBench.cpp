// The text component's wrap of a 400-character text beside the plainest split of the same
// text: cutting it at spaces with std::u16string_view and summing the glyph widths from the
// same font (target: the wrap within 3 times the split); and the root's update of 200
// components beside filling the same quads into one model in a plain loop (target: within
// 2 times; the "heap blocks" counter is the blocks a frame leaves live, 0 expected).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BenchHeap.h"
#include "render/font/KQFontFile.h"
#include "render/font/KQFontMgr.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQRootContainer.h"
#include "ui/text/KQTextComponent.h"

namespace {

// A font of 96 glyphs 4 to 9 texels wide, space 4, gap 1.
KQFontMgr* Fonts() {
    // The manager is shared across the benchmarks, so the first caller builds the font and later
    // callers get the loaded one back.
    KQFontMgr* fonts = KQFontMgr::Get();
    if (fonts && fonts->GetFontCount() > 0) return fonts;
    KQFontFile file;
    file.versionText = "bench";
    file.mainTexture = u"page.kqb";
    KQFontDefinition& d = file.definitions.emplace_back();
    d.name = "bench";
    d.lineHeight = 12;
    d.columns = 16;
    d.rows = 6;
    d.textureWidth = 128.0f;
    d.textureHeight = 128.0f;
    d.words[2] = 32;
    for (std::uint16_t i = 0; i < 96; ++i) {
        KQFontGlyph g;
        // Advances repeat every six glyphs. Glyph 17 sits in column 1, row 1: advance 4 + 5 = 9, x
        // from 8 to 17, y from 12 to 24.
        g.advance = static_cast<std::uint8_t>(4 + i % 6);
        g.x0 = static_cast<std::uint16_t>((i % 16) * 8);
        g.y0 = static_cast<std::uint16_t>((i / 16) * 12);
        g.x1 = static_cast<std::uint16_t>(g.x0 + g.advance);
        g.y1 = static_cast<std::uint16_t>(g.y0 + 12);
        d.glyphs.push_back(g);
    }
    KQFont& font = file.fonts.emplace_back();
    font.name = "bench";
    font.spaceWidth = 4;
    font.spacing = 1;
    fonts = KQFontMgr::Create();
    // The definition is written out to bytes and read back through the manager's own loader, so no
    // font file is needed on disk.
    const std::vector<std::uint8_t> bytes = KQWriteFontFile(file);
    fonts->LoadFromBytes(bytes.data(), bytes.size(), "bench.res");
    return fonts;
}

// 400 characters of words of 2 to 9 letters.
const std::u16string& Text() {
    static const std::u16string text = [] {
        std::u16string t;
        // Since 7 and 8 share no factor, any eight words in a row take each length once: 2, 9, 8,
        // 7, 6, 5, 4, 3.
        for (std::uint32_t i = 0; t.size() < 400; ++i) {
            if (!t.empty()) t += u' ';
            for (std::uint32_t k = 0; k < 2 + (i * 7) % 8; ++k) t += static_cast<char16_t>(u'a' + (i + k) % 26);
        }
        // A last word could overshoot. With these lengths the 61st word ends exactly at 400, so
        // the cut matters only if the pattern changes.
        t.resize(400);
        return t;
    }();
    return text;
}

void BM_TextComponentWrap(benchmark::State& state) {
    // Font 0 has to be loaded before the component selects it below.
    Fonts();
    KQTextComponent text;
    text.SetSize(200, 200);
    text.SetFont(0);
    // Converted once, outside the loop, so that only setting the text and reading its lines is
    // timed.
    const KQUnicodeString source(Text().c_str());
    for (auto _ : state) {
        text.SetText(source);
        benchmark::DoNotOptimize(text.GetLineStarts().Size());
    }
}
BENCHMARK(BM_TextComponentWrap);

void BM_StringViewSplitAndMeasure(benchmark::State& state) {
    const KQFont& font = *Fonts()->GetFont(0);
    const std::u16string_view text = Text();
    for (auto _ : state) {
        std::int32_t width = 0;
        std::size_t words = 0;
        for (std::size_t at = 0; at < text.size();) {
            // The last word has no space after it and find returns npos. Without the clamp to the
            // size, end + 1 would wrap to 0 and the loop would never finish.
            const std::size_t end = std::min(text.find(u' ', at), text.size());
            const std::u16string_view word = text.substr(at, end - at);
            for (char16_t c : word) width += font.GetGlyphWidth(c) + font.GetSpacing();
            ++words;
            at = end + 1;
        }
        benchmark::DoNotOptimize(width);
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_StringViewSplitAndMeasure);

// A root with one open screen of 199 quads: 200 components in all.
KQRootContainer& Root() {
    // Built on the first call and kept for the rest of the process, as nothing here deletes it.
    static KQRootContainer* root = [] {
        auto* colors = KQColorTableMgr::Create();
        auto* table = new KQColorTable();
        table->AddColor(0.2f, 0.4f, 0.6f, 1.0f);
        colors->AddTable(table);
        auto* r = new KQRootContainer();
        auto* screen = new KQContainer();
        screen->SetName("SCREEN");
        screen->SetSize(640, 480);
        screen->SetStateBits(kState_HasRenderNode, true);
        screen->SetColorID(0);
        for (int i = 0; i < 199; ++i) {
            auto* c = new KQComponent();
            // Twenty columns 32 apart fill the 640 width. The last child, 198, lands at 576, 360
            // and ends at 606, 398, inside the screen.
            c->SetRelativePosition(static_cast<std::int16_t>(i % 20 * 32), static_cast<std::int16_t>(i / 20 * 40));
            c->SetSize(30, 38);
            c->SetStateBits(kState_HasRenderNode, true);
            c->SetColorID(0);
            screen->AddChild(c);
        }
        r->AddChild(screen);
        r->Initialize();
        r->UpdatePosition();
        r->Finish();
        screen->OnOpen();
        return r;
    }();
    return *root;
}

void BM_RootUpdate200(benchmark::State& state) {
    KQRootContainer& root = Root();
    // One update before the count keeps blocks that only a first frame allocates out of the
    // result.
    root.Update();
    const std::uint32_t before = LiveHeapBlocks();
    for (int k = 0; k < 10; ++k) root.Update();
    const std::uint32_t after = LiveHeapBlocks();
    for (auto _ : state) root.Update();
    // The counts are unsigned, so a drop is reported as 0 instead of wrapping to a huge number.
    // Five blocks left over the ten frames would read 0.5.
    state.counters["heap blocks"] = static_cast<double>(after > before ? after - before : 0) / 10.0;
}
BENCHMARK(BM_RootUpdate200);

void BM_PlainQuadLoop200(benchmark::State& state) {
    KQScreenSpaceModel model;
    // Four vertices a quad, sized before the loop so that the timed part only fills them.
    model.SetVertexCount(200 * 4);
    const KQColor color(0.2f, 0.4f, 0.6f, 1.0f);
    // Scales from 640 x 480 pixels to fractions of the screen, with a shift of 0.53125 pixel
    // towards the top left.
    const float fx = 1.0f / 640.0f, fy = 1.0f / 480.0f, ox = 0.53125f * fx, oy = 0.53125f * fy;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < 200; ++i) {
            const float x = static_cast<float>(i % 20 * 32), y = static_cast<float>(i / 20 * 40);
            // Quad i owns vertices i * 4 to i * 4 + 3. Quad 21 starts at pixel 32, 40, so its left
            // edge is (32 - 0.53125) / 640, about 0.0492.
            model.SetQuadPositions(i * 4, KQScreenRectF{x * fx - ox, y * fy - oy, (x + 30) * fx - ox, (y + 38) * fy - oy}, 0.01f);
            model.SetQuadColor(i * 4, color);
        }
        benchmark::DoNotOptimize(model.GetVertexPosition(0));
    }
}
BENCHMARK(BM_PlainQuadLoop200);

}  // namespace
