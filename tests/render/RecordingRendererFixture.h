// A renderer over the recording backend: the test's graphics system stands in for the
// backend, so the renderer's device is a RecordingGfxDevice whose calls the test reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderer.h"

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

    plat::RecordingGfxSystem system;
    KQDirect3DRenderer* renderer = nullptr;
    plat::RecordingGfxDevice* device = nullptr;
};

}  // namespace tavrin::test
