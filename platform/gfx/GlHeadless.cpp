// The headless GL context: EGL on Mesa's surfaceless platform (llvmpipe without a GPU), no
// display server needed. The device draws into its own framebuffer object.
#include <epoxy/egl.h>

#include "platform/gfx/GlContext.h"

namespace plat {

namespace {

class HeadlessGlContext final : public GlContext {
public:
    HeadlessGlContext(EGLDisplay display, EGLContext context) : mDisplay(display), mContext(context) {}
    ~HeadlessGlContext() override {
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(mDisplay, mContext);
        // The display stays initialised for the next device: terminating it unloads the
        // driver, which costs its start-up again and loses track of its own allocations.
    }
    bool MakeCurrent() override {
        return eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext) == EGL_TRUE;
    }
    void Show(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void Resize(std::uint32_t, std::uint32_t) override {}

private:
    EGLDisplay mDisplay;
    EGLContext mContext;
};

}  // namespace

// The software rasterizer keeps its own thread count (a worker per core unless the user
// sets LP_NUM_THREADS); the test suite, which runs many programs at once, asks for none.
GlContext* CreateHeadlessGlContext() {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return nullptr;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return nullptr;
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) return nullptr;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) config = nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        return nullptr;
    }
    auto* result = new HeadlessGlContext(display, context);
    if (!result->MakeCurrent()) {
        delete result;
        return nullptr;
    }
    return result;
}

}  // namespace plat
