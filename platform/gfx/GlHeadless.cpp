// The headless GL context: EGL on Mesa's surfaceless platform (llvmpipe without a GPU), no
// display server needed. The device draws into its own framebuffer object.
#include <epoxy/egl.h>

#include <cstdlib>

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

GlContext* CreateHeadlessGlContext() {
    // The software rasterizer draws on the thread that submits unless told otherwise: our
    // frames are small, and with a worker per core the hand-offs and wake-ups cost more
    // processor time than the workers save (and every GL test in a parallel run would start
    // a worker per core). A value the user set is kept.
    setenv("LP_NUM_THREADS", "0", 0);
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
