// The interface tests' font: a fixed-width font read through KQFontMgr from bytes, every
// character 8 pixels wide (cells 8 x 12), a space 8 and a gap of 1 between characters (so a
// space costs 9 in wrapping), lines 10 high; and the glyphs it queued, as pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/font/FontTestFile.h"
#include "render/font/KQFontMgr.h"
#include "ui/component/KQComponent.h"

namespace tavrin::test {

struct QueuedGlyph {
    float x, y;  // pixels of the glyph's top-left corner
    std::uint32_t argb;
};

class UIFontTest : public testing::Test {
protected:
    void SetUp() override {
        KQFontFile file;
        file.versionText = "test";
        file.version = 3;
        file.mainTexture = u"page.kqb";
        file.definitions.push_back(MakeFontDefinition("fixed", ""));
        KQFont& fixed = file.fonts.emplace_back();
        fixed.name = "fixed";
        fixed.cellWidth = 8;
        fixed.cellHeight = 12;
        fixed.spaceWidth = 8;
        fixed.spacing = 1;
        fixed.fixedPitch = true;
        fonts = KQFontMgr::Create();
        const std::vector<std::uint8_t> bytes = KQWriteFontFile(file);
        ASSERT_TRUE(fonts->LoadFromBytes(bytes.data(), bytes.size(), "fixed.res"));
        KQComponent::SetUIViewport(640, 480);
    }
    void TearDown() override {
        KQComponent::SetUIViewport(640, 480);
        KQFontMgr::Destroy();
    }

    // Every glyph queued on the page since the last Reset, in queue order.
    std::vector<QueuedGlyph> Queued() const {
        std::vector<QueuedGlyph> glyphs;
        const KQScreenSpaceModel* page = fonts->GetPage(0);
        for (std::uint32_t g = 0; g < fonts->GetQueuedGlyphs(0); ++g) {
            const KQVector3 p = page->GetVertexPosition(g * 4);
            glyphs.push_back({(p.x + 0.53125f / 640.0f) * 640.0f, (p.y + 0.53125f / 480.0f) * 480.0f,
                              page->GetVertexPackedColor(g * 4)});
        }
        return glyphs;
    }

    KQFontMgr* fonts = nullptr;
};

}  // namespace tavrin::test
