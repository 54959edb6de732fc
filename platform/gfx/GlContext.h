// Inside the GL backends: the context a GL device draws with (EGL without a display, or
// an SDL window) and the GL graphics system over it. Only platform/gfx includes this.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxDevice.h"

namespace plat {

class GlContext {
public:
    virtual ~GlContext() = default;
    // Makes the context current on this thread.
    virtual bool MakeCurrent() = 0;
    // Shows the frame drawn into framebuffer fbo (width x height); nothing without a window.
    virtual void Show(std::uint32_t fbo, std::uint32_t width, std::uint32_t height) = 0;
    // Fits the window (if any) to the back buffer.
    virtual void Resize(std::uint32_t width, std::uint32_t height) = 0;
};

// An EGL context on Mesa's surfaceless platform; null when EGL or GL 3.3 is missing.
GlContext* CreateHeadlessGlContext();
// A GL context in an SDL window of that size; null without a display.
GlContext* CreateWindowGlContext(std::uint32_t width, std::uint32_t height);

// The GL device over a context it takes over; null when the GL objects cannot be made.
GfxDevice* CreateGlDevice(GlContext* context, const GfxPresentParams& params, const GfxCaps& caps);
// The GL graphics system: GlMode's list, every format of it confirmed.
GfxSystem* CreateGlSystem(bool window);

}  // namespace plat
