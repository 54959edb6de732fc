// The title's side of the Live pages: the font renderer the engine draws all its page text
// through, the audio plug-in it plays its sounds through by name, and the UI plug-in made
// with the font renderer that the engine is given. The title owns the renderer and the audio
// plug-in; the UI plug-in is the engine layer's. Results are 0 or a failure code.
#pragma once

#include <cstdint>

class ITitleFontRenderer {
public:
    virtual ~ITitleFontRenderer() = default;
    virtual std::int32_t Release() = 0;
    virtual std::int32_t SetTextHeight(std::uint32_t height) = 0;
    // 0xAARRGGBB.
    virtual std::int32_t SetTextColor(std::uint32_t color) = 0;
    // Draws the terminated text with its top left at (x, y) onto the title's surface; a width
    // that is not 0 clips it to (x, y) - (x + width, y + 200).
    virtual std::int32_t DrawText(const char16_t* text, std::int32_t x, std::int32_t y, std::uint32_t width) = 0;
    virtual std::int32_t MeasureText(const char16_t* text, std::uint32_t* width, std::uint32_t* height) = 0;
};

class ITitleAudioPlugin {
public:
    virtual ~ITitleAudioPlugin() = default;
    virtual std::int32_t Release() = 0;
    // Plays the sound the name stands for.
    virtual std::int32_t PlaySoundByName(const char* name) = 0;
    virtual std::int32_t StopSounds() = 0;
};

namespace plat {

// The UI plug-in: the engine's way to the title's font renderer.
class LiveUIPlugin {
public:
    explicit LiveUIPlugin(ITitleFontRenderer* fonts) : mFonts(fonts) {}
    ITitleFontRenderer* GetFontRenderer() const { return mFonts; }

private:
    ITitleFontRenderer* mFonts;
};

// Makes the UI plug-in over a font renderer; a failure code (out untouched) without one.
std::int32_t CreateLiveUIPlugin(ITitleFontRenderer* fonts, LiveUIPlugin** out);

}  // namespace plat
