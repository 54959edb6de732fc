// Reads arbitrary bytes as a font resource file and as an override file; whatever loads is
// measured, truncated against and queued as text: no read, measure or queue may leave its
// buffers, and a file that reads writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "render/font/KQFontMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFontFile file;
    if (KQReadFontFile(data, size, file)) {
        const std::vector<std::uint8_t> copy = KQWriteFontFile(file);
        KQFontFile again;
        if (!KQReadFontFile(copy.data(), copy.size(), again) || KQWriteFontFile(again) != copy) std::abort();
    }
    KQFontMgr* fonts = KQFontMgr::Create();
    fonts->SetMaxCharacters(16);
    if (fonts->LoadFromBytes(data, size, "fuzz.res")) {
        fonts->ApplyOverride(1, data, size);
        static const char16_t kText[] = {u'A', u' ', u'~', 0x00FF, u'\n', 0xFFFF, u'z', 0};
        for (std::uint32_t i = 0; i < fonts->GetFontCount() && i < 8; ++i) {
            const KQFont& font = *fonts->GetFont(i);
            font.GetStringWidth(kText);
            float uv[4];
            font.GetGlyphUV(u'A', uv);
            fonts->DrawString(kText, 0.0f, 0.5f, KQColor(1.0f, 1.0f, 1.0f, 1.0f), font);
            fonts->DrawText(kText, 10, 10, KQColor(1.0f, 1.0f, 1.0f, 1.0f), font, nullptr, nullptr, 40, true);
            KQUnicodeString text(kText);
            KQTruncateStringToWidth(text, 20, i);
        }
        fonts->Flush();
    }
    KQFontMgr::Destroy();
    return 0;
}
