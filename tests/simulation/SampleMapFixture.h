// The sample missions' map on the host, as a mission load brings it: the headless renderer
// of the image tests, the portal renderer and the map of data/ loaded through the
// environment message. Skips without the source tree; answers false without headless GL.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "scene/portal/PortalRenderer.h"
#include "simulation/SetupFixture.h"
#include "support/HeadlessImageTest.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace simulation_test {

// The headless renderer (and its disc mod) of the image tests, made inside a test.
struct HeadlessRenderer : tavrin::test::HeadlessRendererTest {
    void TestBody() override {}
    using HeadlessRendererTest::renderer;
    using HeadlessRendererTest::SetUp;
    using HeadlessRendererTest::TearDown;
};

class SampleMapTest : public SetupTest {
protected:
    // The sample data on d: and the renderer; false (the test then returns) without GL.
    bool StartRenderer() {
        const std::string source = tavrin::test::SourceDir();
        if (source.empty()) return false;
        for (const char* sub : {"textures", "models", "maps"})
            if (!tavrin::test::CopyHostDirectory('d', source + "/data/" + sub, std::string("sample/") + sub))
                return false;
        gl_.SetUp();
        if (!gl_.renderer) return false;
        portal_ = PortalRenderer::Create();
        return true;
    }
    // The mission's environment and map as the host's load step sends them.
    void LoadSampleMap() {
        sim_->SetMapLoaded(false);
        data_.mLoadFiles = true;
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_LoadEnvironment);
        msg->AddPayload("kessa_valley.env");
        Deliver(msg);
    }
    void TearDown() override {
        if (portal_) {
            sim_->Shutdown();
            portal_->UnloadMap();
            PortalRenderer::Destroy();
            gl_.TearDown();
        }
        SetupTest::TearDown();
    }

    HeadlessRenderer gl_;
    PortalRenderer* portal_ = nullptr;
};

}  // namespace simulation_test
