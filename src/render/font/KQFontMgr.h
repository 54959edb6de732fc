// KQFontMgr: the game's fonts and their text queues. It loads the font resource file and
// the override files through the mod file system, keeps one screen-space model per texture
// page, and queues every string as glyph quads on its font's page; Draw shows all queued
// text (one draw per page), Reset empties the queues, Flush does both. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"
#include "render/KQColor.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontFile.h"
#include "render/model/KQScreenSpaceModel.h"

class KQFontMgr : public KQServiceSlot<KQFontMgr> {
public:
    // The manager, made on the first call.
    static KQFontMgr* Create();
    // Deletes the manager (its pages release their textures).
    static void Destroy();

    KQFontMgr(const KQFontMgr&) = delete;
    KQFontMgr& operator=(const KQFontMgr&) = delete;

    // Null for an index past the fonts.
    KQFont* GetFont(std::uint32_t index) const;
    std::uint32_t GetFontCount() const { return static_cast<std::uint32_t>(mFonts.size()); }
    // Glyph capacity of pages made afterwards.
    void SetMaxCharacters(std::uint32_t count) { mMaxCharacters = count; }
    std::uint32_t GetMaxCharacters() const { return mMaxCharacters; }

    // Reads a resource file by game path; a missing or broken file loads nothing and says
    // why on channel 0. False when nothing was loaded.
    bool Load(const char* path);
    // Takes a resource file's bytes (the fonts of a file read elsewhere, and the tests).
    bool LoadFromBytes(const std::uint8_t* data, std::size_t size, const char* name);
    // Applies "font1.res" .. "font4.res" where the mod file system has them.
    void LoadFontOverrides();
    // Applies one override file's bytes to definition number (1..4); false when refused.
    bool ApplyOverride(std::uint32_t number, const std::uint8_t* data, std::size_t size);
    KQFontDefinition* FindDefinition(const char* name) const;

    void SetScale(float scaleX, float scaleY, float pivotX, float pivotY);
    void SetEnabled(bool enabled) { mEnabled = enabled; }

    // Queues text at (x, y) in normalised screen coordinates. pixelWidth and pixelHeight,
    // when given, replace the screen size as the divisor of the text's texel sizes;
    // clipWidth (pixels, > 0) ends the text where it would pass that width; fixedAdvance
    // moves every character by the definition's advance.
    void DrawString(const char16_t* text, float x, float y, const KQColor& color, const KQFont& font,
                    const std::int32_t* pixelWidth = nullptr, const std::int32_t* pixelHeight = nullptr,
                    std::int32_t clipWidth = 0, bool fixedAdvance = false);
    // The same at pixel (x, y) of the screen.
    void DrawText(const char16_t* text, std::int32_t x, std::int32_t y, const KQColor& color, const KQFont& font,
                  const std::int32_t* pixelWidth = nullptr, const std::int32_t* pixelHeight = nullptr,
                  std::int32_t clipWidth = 0, bool fixedAdvance = false);
    // With a font index; an index past the fonts queues nothing.
    void DrawText(const char16_t* text, std::int32_t x, std::int32_t y, const KQColor& color, std::uint32_t fontIndex,
                  const std::int32_t* pixelWidth = nullptr, const std::int32_t* pixelHeight = nullptr,
                  std::int32_t clipWidth = 0, bool fixedAdvance = false);

    // Draws every page that has queued glyphs (while enabled).
    void Draw();
    // Empties every queue.
    void Reset();
    void Flush() {
        Draw();
        Reset();
    }

    std::uint32_t GetPageCount() const { return static_cast<std::uint32_t>(mPages.size()); }
    KQScreenSpaceModel* GetPage(std::uint32_t index) const {
        return index < mPages.size() ? mPages[index].get() : nullptr;
    }
    const std::string& GetMainTexture() const { return mMainTexture; }
    // Glyphs queued on a page.
    std::uint32_t GetQueuedGlyphs(std::uint32_t page) const;

private:
    KQFontMgr() = default;
    ~KQFontMgr() = default;
    void Clear();
    void CreatePage(const std::string& textureName);
    // Fonts may load before the renderer starts: a page gets its texture once a renderer exists.
    void BindPageTexture(std::uint32_t index);

    std::vector<std::unique_ptr<KQFont>> mFonts;
    std::vector<std::unique_ptr<KQFontDefinition>> mDefinitions;
    std::vector<std::unique_ptr<KQScreenSpaceModel>> mPages;
    std::vector<std::string> mPageTextures;
    std::string mMainTexture;
    std::uint32_t mMaxCharacters = 512;
    bool mEnabled = true;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mPivotX = 0.5f;
    float mPivotY = 0.5f;
};

// Shortens text in place to fit maxWidth texels of the font (an index of the manager's
// fonts) with "..." at its end; maxWidth 0 shortens any text above 10 characters to 8 and
// "...".
void KQTruncateStringToWidth(KQUnicodeString& text, std::int32_t maxWidth, std::uint32_t fontIndex);
