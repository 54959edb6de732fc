// A renderer over the recording backend: the test's graphics system stands in for the
// backend, so the renderer's device is a RecordingGfxDevice whose calls the test reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderer.h"
#include "render/bitmap/KQB.h"
#include "render/texture/KQSurfaceManager.h"

namespace tavrin::test {

class RecordingRendererTest : public testing::Test {
protected:
    void SetUp() override {
        plat::SetGfxSystemOverride(&system);
        renderer = KQDirect3DRenderer::Create();
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        delete renderer;
        plat::SetGfxSystemOverride(nullptr);
        plat::SetVideoFlags(0);
    }

    // Initialises the renderer; device is its recording device afterwards.
    bool Start(std::uint32_t flags = 8) {
        const bool ok = renderer->Initialize(0, flags, "white.kqb");
        device = ok ? system.GetLastDevice() : nullptr;
        if (device) device->Forget();
        return ok;
    }

    // The bytes of a 4 x 4 texture file without mipmaps, as a glob holds one.
    static std::string TinyKqb() {
        KQB image;
        image.Create(4, 4, 8, 8, 8, 8);
        image.GetAttributes().SetMipMapsEnabled(false);
        std::ostringstream out;
        image.Write(out);
        return out.str();
    }
    // The renderer's surface of that name; null when it holds none.
    KQTextureSurface* FindSurface(const char* name) { return renderer->GetSurfaceManager().Find(name); }

    plat::RecordingGfxSystem system;
    KQDirect3DRenderer* renderer = nullptr;
    plat::RecordingGfxDevice* device = nullptr;
};

}  // namespace tavrin::test
