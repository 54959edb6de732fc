/*
 * Issues one of two fixed sets of blend, depth and texture calls, without checking what is already
 * set. The factory returns with the context current and the constructor leaves its texture bound;
 * SetDrawStates relies on both still holding.
 */
#include "platform/gfx/GlDirectStates.h"

#include <epoxy/gl.h>

#include <memory>

#include "platform/gfx/GlContext.h"

namespace plat {

namespace {

class GlDirectStatesImpl final : public GlDirectStates {
public:
    explicit GlDirectStatesImpl(GlContext* context) : mContext(context) {
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
    }
    ~GlDirectStatesImpl() override {
        // Another context may be current by now, and the delete acts on the current one. mContext
        // itself is destroyed after this body.
        mContext->MakeCurrent();
        glDeleteTextures(1, &mTexture);
    }
    void SetDrawStates(std::uint32_t variant) override {
        // Only the low bit counts: variant 2 sets the same states as 0, and 3 the same as 1.
        const bool blend = (variant & 1) != 0;
        if (blend) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        glBlendFunc(blend ? GL_SRC_ALPHA : GL_ONE, blend ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(blend ? GL_LESS : GL_LEQUAL);
        // Blended draws are still depth-tested but leave the depth buffer unchanged.
        glDepthMask(blend ? GL_FALSE : GL_TRUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, blend ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, blend ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, blend ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    }

private:
    std::unique_ptr<GlContext> mContext;
    GLuint mTexture = 0;
};

}  // namespace

GlDirectStates* GlDirectStates::Create() {
    GlContext* context = CreateHeadlessGlContext();
    return context ? new GlDirectStatesImpl(context) : nullptr;
}

}  // namespace plat
