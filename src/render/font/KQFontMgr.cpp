/*
 * Loads fonts, gives each texture its own page of quads, and turns strings into quads on those
 * pages. Loading reads the bytes, parses them, then builds pages, definitions and fonts in that
 * order, because a font is linked to a definition by name and takes over its page index. Overrides
 * replace a definition's contents in place, so they must follow the load. Strings only append to a
 * page; its active vertex count is the queue's length, which Draw leaves alone and Reset sets to
 * zero. Page 0 always carries the main texture once a file is loaded.
 */
#include "render/font/KQFontMgr.h"

#include <istream>

#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/memory/KQXMemTracker.h"
#include "render/KQRenderer.h"
#include "render/shader/KQShaderDevice.h"

KQFontMgr* KQFontMgr::sInstance = nullptr;

namespace {

// 16 x 1048576 = 16777216 bytes; a file of exactly this size is still accepted.
constexpr std::size_t kMaxFontFileBytes = 16u << 20;
constexpr std::int32_t kFontMemoryTag = 13;
constexpr std::uint32_t kInterfaceMemoryBlock = 7;

// A whole file of the mod file system; false when it is missing, unreadable or too large.
bool ReadGameFile(const char* path, std::vector<std::uint8_t>& bytes) {
    KQModSystem* mods = KQModSystem::Get();
    if (!mods || !path) return false;
    std::istream* in = mods->OpenForReadBinary(KQString(path));
    if (!in) return false;
    bool ok = in->good();
    char buffer[4096];
    // The last read usually comes up short and sets the end and fail bits, which ends the loop;
    // gcount then tells how many bytes of the buffer are real.
    while (ok && *in) {
        in->read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in->gcount());
        // Tested after every block, so bytes passes the limit by no more than one block before
        // reading stops.
        if (bytes.size() > kMaxFontFileBytes) ok = false;
    }
    // Only bad() counts as an error here, since the fail bit is also set by simply reaching the
    // end.
    if (in->bad()) ok = false;
    mods->CloseForRead(in);
    return ok;
}

// Falls back to 640 x 480 without a renderer or while a dimension is 0, so callers can divide by
// the results.
void ScreenSize(float& width, float& height) {
    const KQRenderer* renderer = KQRenderer::Get();
    width = renderer && renderer->GetScreenWidth() ? static_cast<float>(renderer->GetScreenWidth()) : 640.0f;
    height = renderer && renderer->GetScreenHeight() ? static_cast<float>(renderer->GetScreenHeight()) : 480.0f;
}

// The texture name with its extension replaced by "dds" (the registry finds the file by
// its stem whatever its own extension).
std::string MainTextureName(const std::u16string& wide) {
    std::string name;
    // Characters outside ASCII become '_', one for each 16-bit unit.
    for (char16_t c : wide) name += c < 0x80 ? static_cast<char>(c) : '_';
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.find_last_of("\\/");
    // Only a dot after the last slash starts an extension: "ui/font.tga" becomes "ui/font.dds",
    // while "a.b/font" keeps its dot and becomes "a.b/font.dds".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    return name + ".dds";
}

}  // namespace

KQFontMgr* KQFontMgr::Create() {
    if (!sInstance) sInstance = new KQFontMgr();
    return sInstance;
}

void KQFontMgr::Destroy() {
    delete sInstance;
    sInstance = nullptr;
}

KQFont* KQFontMgr::GetFont(std::uint32_t index) const { return index < mFonts.size() ? mFonts[index].get() : nullptr; }

// The comparison is exact, including case, and the first of several definitions with the same name
// is returned.
KQFontDefinition* KQFontMgr::FindDefinition(const char* name) const {
    if (!name) return nullptr;
    for (const auto& definition : mDefinitions) {
        if (definition->name == name) return definition.get();
    }
    return nullptr;
}

// Fonts point into mDefinitions and hold indices into mPages, so all of them go together. Pointers
// handed out earlier by GetFont, FindDefinition or GetPage are dead after this.
void KQFontMgr::Clear() {
    mFonts.clear();
    mDefinitions.clear();
    mPages.clear();
    mPageTextures.clear();
    mMainTexture.clear();
}

void KQFontMgr::CreatePage(const std::string& textureName) {
    auto page = std::make_unique<KQScreenSpaceModel>();
    page->SetMemoryBlock(static_cast<std::int32_t>(kInterfaceMemoryBlock));
    // Each character is one quad of 4 vertices and 2 faces, so the default of 512 characters makes
    // 2048 vertices and 1024 faces.
    page->SetVertexCount(mMaxCharacters * 4);
    page->SetFaceCount(mMaxCharacters * 2);
    page->BuildQuadFaces();
    page->SetBlendState(KQBlendState{0, 2, 3});
    page->SetDepthState(KQDepthState{0, 3, 1, 0, 0});
    page->SetActiveVertexCount(0);
    page->SetActiveFaceCount(0);
    mPages.push_back(std::move(page));
    // mPageTextures runs parallel to mPages: BindPageTexture looks up the name with the page's
    // index, so both must grow before it is called.
    mPageTextures.push_back(textureName);
    BindPageTexture(static_cast<std::uint32_t>(mPages.size() - 1));
}

void KQFontMgr::BindPageTexture(std::uint32_t index) {
    KQRenderer* renderer = KQRenderer::Get();
    KQScreenSpaceModel& page = *mPages[index];
    // Returns at once when the page already has a surface, which makes it cheap to call for every
    // drawn page. Without a renderer the page stays unbound until Draw tries again.
    if (!renderer || page.GetTextureStage().GetSurface() != nullptr) return;
    KQTextureStage stage;
    stage.SetSurface(renderer->GetSurface(mPageTextures[index].c_str(), kInterfaceMemoryBlock));
    stage.SetAddressMode(3);
    page.SetTextureStage(stage);
}

bool KQFontMgr::Load(const char* path) {
    MemoryTagScope tag(kFontMemoryTag);
    std::vector<std::uint8_t> bytes;
    if (!ReadGameFile(path, bytes)) {
        KQChannelLine(0, "KQFontMgr: could not read the font resource ", path ? path : "");
        return false;
    }
    return LoadFromBytes(bytes.data(), bytes.size(), path);
}

bool KQFontMgr::LoadFromBytes(const std::uint8_t* data, std::size_t size, const char* name) {
    MemoryTagScope tag(kFontMemoryTag);
    KQFontFile file;
    std::string error;
    if (!KQReadFontFile(data, size, file, &error)) {
        KQChannelLine(0, "KQFontMgr: the font resource ", name ? name : "", " is broken (", error.c_str(),
                      "); no fonts loaded");
        return false;
    }
    // Cleared only after the file was parsed in full, so a broken file leaves the fonts loaded
    // before it in place.
    Clear();
    mMainTexture = MainTextureName(file.mainTexture);
    CreatePage(mMainTexture);
    // A definition draws on its own page when it names a texture, otherwise on the main page.
    std::vector<std::uint16_t> definitionPages;
    for (KQFontDefinition& read : file.definitions) {
        if (read.textureName.empty()) {
            definitionPages.push_back(0);
        } else {
            // The index the next page will get, so it must be taken before CreatePage. With only
            // the main page present, the first definition that names a texture gets page 1.
            definitionPages.push_back(static_cast<std::uint16_t>(mPages.size()));
            CreatePage(read.textureName);
        }
        // The move empties read, so its texture name had to be used above. Each definition has its
        // own allocation, and the pointers given to fonts stay valid while this vector grows.
        mDefinitions.push_back(std::make_unique<KQFontDefinition>(std::move(read)));
    }
    for (KQFont& read : file.fonts) {
        auto font = std::make_unique<KQFont>(std::move(read));
        font->SetDefinition(nullptr);
        for (std::size_t i = 0; i < mDefinitions.size(); ++i) {
            // The first definition of the font's name wins. A font without a match keeps the page
            // index 0xFFFF and a null definition, and DrawString returns early for it.
            if (mDefinitions[i]->name == font->name) {
                font->SetDefinition(mDefinitions[i].get());
                // definitionPages has one entry per definition in the same order, so i serves both
                // lists.
                font->SetPageIndex(definitionPages[i]);
                break;
            }
        }
        if (!font->GetDefinition()) {
            KQChannelLine(0, "KQFontMgr: font ", font->name.c_str(), " has no definition of its name; it draws nothing");
        }
        mFonts.push_back(std::move(font));
    }
    return true;
}

bool KQFontMgr::ApplyOverride(std::uint32_t number, const std::uint8_t* data, std::size_t size) {
    const std::string name = "font" + std::to_string(number);
    KQFontDefinition* definition = FindDefinition(name.c_str());
    if (!definition) {
        KQChannelLine(0, "KQFontMgr: ", name.c_str(), ".res skipped: the fonts have no definition ", name.c_str());
        return false;
    }
    KQFontDefinition read;
    std::string error;
    if (!KQReadFontDefinitionFile(data, size, read, &error)) {
        KQChannelLine(0, "KQFontMgr: ", name.c_str(), ".res skipped: broken (", error.c_str(), ")");
        return false;
    }
    // Taken before the assignment overwrites the whole definition. Assigning through the pointer
    // keeps the object at its address, so fonts bound to it see the new glyphs without being
    // linked again.
    const std::uint16_t kept = definition->words[3];
    *definition = std::move(read);
    definition->words[3] = kept;
    definition->name = name;
    definition->textureName = name + ".kqb";
    return true;
}

void KQFontMgr::LoadFontOverrides() {
    KQModSystem* mods = KQModSystem::Get();
    if (!mods) return;
    for (std::uint32_t number = 1; number <= 4; ++number) {
        const std::string file = "font" + std::to_string(number) + ".res";
        KQString path;
        if (!mods->FindFile(KQString(file.c_str()), &path)) continue;
        std::vector<std::uint8_t> bytes;
        if (!ReadGameFile(path.CStr(), bytes)) continue;
        // The result is not needed: a refused file has logged its reason and left its definition
        // as it was, and the next number is still tried.
        ApplyOverride(number, bytes.data(), bytes.size());
    }
}

void KQFontMgr::SetScale(float scaleX, float scaleY, float pivotX, float pivotY) {
    mScaleX = scaleX;
    mScaleY = scaleY;
    mPivotX = pivotX;
    mPivotY = pivotY;
}

// Appends one quad per visible character to the font's page, working in normalised coordinates
// where the screen runs from 0 to 1. Nothing appears until Draw.
void KQFontMgr::DrawString(const char16_t* text, float x, float y, const KQColor& color, const KQFont& font,
                           const std::int32_t* pixelWidth, const std::int32_t* pixelHeight, std::int32_t clipWidth,
                           bool fixedAdvance) {
    if (!text || !font.GetDefinition() || font.GetPageIndex() >= mPages.size()) return;
    KQScreenSpaceModel& page = *mPages[font.GetPageIndex()];
    const std::uint32_t capacity = page.GetNumberOfVertices() / 4 < page.GetFaceCount() / 2
                                       ? page.GetNumberOfVertices() / 4
                                       : page.GetFaceCount() / 2;
    float screenWidth, screenHeight;
    ScreenSize(screenWidth, screenHeight);
    // The size of one texel as a fraction of the width: 1/640 on a screen 640 wide, so a glyph of
    // 16 texels covers 0.025. A null, zero or negative override falls back to the screen.
    const float sx = 1.0f / (pixelWidth && *pixelWidth > 0 ? static_cast<float>(*pixelWidth) : screenWidth);
    const float sy = 1.0f / (pixelHeight && *pixelHeight > 0 ? static_cast<float>(*pixelHeight) : screenHeight);

    const float w = static_cast<float>(font.GetStringWidth(text)) * sx;
    const float h = static_cast<float>(font.GetHeight()) * sy;
    // Drops a string that lies wholly off the screen before it takes any quads; one that is partly
    // visible goes on.
    if (x + w < 0.0f || x > 1.0f || y + h < 0.0f || y > 1.0f) return;

    // Moves the text left and up by 0.53125 of a screen pixel, whatever pixelWidth and pixelHeight
    // say.
    float left = x - 0.53125f / screenWidth;
    const float top = y - 0.53125f / screenHeight;
    const float bottom = top + h;
    // With clipWidth 100 on a width of 640 the text must end within 0.15625 of its left edge.
    // Without a clip width the limit is 1.1, a little past the right edge of the screen.
    const float limit = clipWidth > 0 ? left + static_cast<float>(clipWidth) * sx : 1.1f;
    const float advance = static_cast<float>(font.GetDefinitionAdvance()) * sx;
    const float spacing = font.IsFixedPitch() ? 0.0f : static_cast<float>(font.GetSpacing()) * sx;

    // Continues behind the quads already queued, so strings add up on a page until Reset.
    std::uint32_t slot = page.GetActiveVertexCount() / 4;
    for (const char16_t* c = text; *c; ++c) {
        const float adv = static_cast<float>(font.GetGlyphWidth(*c)) * sx;
        if (*c != u' ') {
            // Text that finds the page full is cut here, and the quads written so far are kept.
            // Spaces take no quad and so never count against the capacity.
            if (slot >= capacity) {
                slot = capacity;
                break;
            }
            const float right = left + adv;
            // Ends the whole string rather than skipping one glyph, so no narrower character
            // further on can appear after a gap.
            if (right >= limit) break;
            float uv[4];
            font.GetGlyphUV(*c, uv);
            const std::uint32_t first = slot * 4;
            page.SetQuadPositions(first, KQScreenRectF{left, top, right, bottom}, 1.0f);
            page.SetQuadTexCoords(first, KQScreenRectF{uv[0], uv[1], uv[2], uv[3]});
            page.SetQuadColor(first, color);
            ++slot;
        }
        // A fixed advance replaces both the glyph's own width and the spacing, but the quad above
        // is still as wide as its glyph.
        left += fixedAdvance ? advance : adv + spacing;
    }
    // Set once after the loop, also when it was left early; without this the new quads would not
    // be drawn and the next string would overwrite them.
    page.SetActiveVertexCount(slot * 4);
    page.SetActiveFaceCount(slot * 2);
}

void KQFontMgr::DrawText(const char16_t* text, std::int32_t x, std::int32_t y, const KQColor& color,
                         const KQFont& font, const std::int32_t* pixelWidth, const std::int32_t* pixelHeight,
                         std::int32_t clipWidth, bool fixedAdvance) {
    float width, height;
    ScreenSize(width, height);
    // The position is divided by the real screen size, so pixel 320 of 640 becomes 0.5; pixelWidth
    // and pixelHeight affect only the size of the text.
    DrawString(text, static_cast<float>(x) / width, static_cast<float>(y) / height, color, font, pixelWidth,
               pixelHeight, clipWidth, fixedAdvance);
}

void KQFontMgr::DrawText(const char16_t* text, std::int32_t x, std::int32_t y, const KQColor& color,
                         std::uint32_t fontIndex, const std::int32_t* pixelWidth, const std::int32_t* pixelHeight,
                         std::int32_t clipWidth, bool fixedAdvance) {
    if (const KQFont* font = GetFont(fontIndex)) {
        DrawText(text, x, y, color, *font, pixelWidth, pixelHeight, clipWidth, fixedAdvance);
    }
}

void KQFontMgr::Draw() {
    // While disabled, the queues are kept and the shader state is not touched.
    if (!mEnabled) return;
    // The pages are screen-space quads for the fixed path: a vertex or pixel program the
    // scene left set would take them for its own vertices and nothing would show.
    KQSetVertexShaderProgram(nullptr, nullptr, 0);
    KQSetPixelShaderDefinition(nullptr);
    for (std::uint32_t i = 0; i < mPages.size(); ++i) {
        KQScreenSpaceModel* page = mPages[i].get();
        if (page->GetActiveVertexCount() == 0) continue;
        // Gives a page its texture if it was made before the renderer existed.
        BindPageTexture(i);
        if (mScaleX != 1.0f) page->ScaleX(mScaleX, mPivotX);
        if (mScaleY != 1.0f) page->ScaleY(mScaleY, mPivotY);
        page->Draw();
    }
}

void KQFontMgr::Reset() {
    for (const auto& page : mPages) {
        page->SetActiveVertexCount(0);
        page->SetActiveFaceCount(0);
    }
}

std::uint32_t KQFontMgr::GetQueuedGlyphs(std::uint32_t page) const {
    return page < mPages.size() ? mPages[page]->GetActiveVertexCount() / 4 : 0;
}

void KQTruncateStringToWidth(KQUnicodeString& text, std::int32_t maxWidth, std::uint32_t fontIndex) {
    static const char16_t kEllipsis[] = u"...";
    // Works without a font: 11 or more characters always come out as 8 plus "...", which is 11,
    // and shorter texts stay as they are.
    if (maxWidth == 0) {
        if (text.Length() > 10) {
            text.Truncate(8);
            text.Append(kEllipsis);
        }
        return;
    }
    const KQFontMgr* fonts = KQFontMgr::Get();
    const KQFont* font = fonts ? fonts->GetFont(fontIndex) : nullptr;
    // Without a manager or a font there is nothing to measure with, and the text stays whole.
    if (!font || font->GetStringWidth(text.CStr()) <= maxWidth) return;
    const std::uint16_t length = text.Length();
    // A text of five characters or fewer cannot get shorter: "..." would only widen it.
    if (length <= 5) return;
    const KQUnicodeString whole = text;
    // Takes one character off at a time and measures the result with its "..." until it fits. A
    // text of 12 characters is tried with 11 kept, then 10, down to 5; each try starts from the
    // untouched copy in whole.
    for (std::uint16_t n = static_cast<std::uint16_t>(length - 1); n >= 5; --n) {
        text = whole.Left(n);
        text.Append(kEllipsis);
        if (font->GetStringWidth(text.CStr()) <= maxWidth) return;
    }
    // Five characters and "..." are the least that is left, even when that is still wider than
    // maxWidth.
    text = whole.Left(5);
    text.Append(kEllipsis);
}
