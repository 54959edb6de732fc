// The windowed GL context: an SDL2 window with a GL 3.3 core context. The device draws
// into its framebuffer object as headless; showing a frame copies it to the window.
#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/gfx/GlContext.h"
#include "platform/kernel/KernelSignals.h"

namespace plat {

namespace {

// Owns an SDL window, its GL context and one hold on SDL's video subsystem. The factory below
// acquires the three in the order video, window, context, and the destructor gives them back in
// reverse. For each frame Show scales the given framebuffer onto the window, swaps, and then polls
// for a quit request.
class WindowGlContext final : public GlContext {
public:
    WindowGlContext(SDL_Window* window, SDL_GLContext context) : mWindow(window), mContext(context) {}
    ~WindowGlContext() override {
        SDL_GL_DeleteContext(mContext);
        SDL_DestroyWindow(mWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(mWindow, mContext) == 0; }
    void Show(std::uint32_t fbo, std::uint32_t width, std::uint32_t height) override {
        int windowWidth = 0;
        int windowHeight = 0;
        // Asked anew for each frame, so a size set by Resize needs no other bookkeeping: a 640x480
        // frame in a 1280x960 drawable is stretched to twice its size.
        SDL_GL_GetDrawableSize(mWindow, &windowWidth, &windowHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0, windowWidth,
                          windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        SDL_GL_SwapWindow(mWindow);
        // GL_FRAMEBUFFER sets both the read and the draw binding, so later draws go to fbo again
        // and not to the window.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // Closing the window asks the program to quit, as the quit signals do.
        SDL_PumpEvents();
        SDL_Event event;
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) RequestQuit();
    }
    void Resize(std::uint32_t width, std::uint32_t height) override {
        SDL_SetWindowSize(mWindow, static_cast<int>(width), static_cast<int>(height));
    }

private:
    SDL_Window* mWindow;
    SDL_GLContext mContext;
};

}  // namespace

// Returns null if any step fails, after undoing the steps before it; otherwise the caller owns the
// result.
GlContext* CreateWindowGlContext(std::uint32_t width, std::uint32_t height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    // The attributes must precede SDL_CreateWindow, which already uses them to choose the window's
    // pixel format.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Tavrin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(width), static_cast<int>(height), SDL_WINDOW_OPENGL);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return new WindowGlContext(window, context);
}

}  // namespace plat
