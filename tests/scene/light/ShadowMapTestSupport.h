// Shadow-map light tests: a model that notes the camera, the shader mode and the device
// state of every draw (and can draw a square through a test shader), and a recording
// renderer with the shader programs and a room holding one static node of that model.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "render/shader/KQCoreShader.h"
#include "render/shader/ShaderTestSupport.h"
#include "scene/model/FakeModel.h"
#include "scene/node/KQStaticNode.h"
#include "scene/portal/KQLightShadowMapXbox.h"
#include "scene/portal/Room.h"
#include "scene/portal/SceneDrawSettings.h"

namespace tavrin::test {

class NotingModel final : public FakeModel {
public:
    struct DrawNote {
        KQCamera* camera = nullptr;
        std::int32_t mode = 0;
        plat::GfxTexture* target = nullptr;
        std::uint32_t colorWrite = 0, solidOffset = 0, zOffset = 0, slopeScale = 0, cull = 0;
        KQViewportRect viewport;
    };

    NotingModel() : FakeModel("noting") {}

    // A fixed count: the test owns the model, whatever the room's node takes or gives back.
    std::int32_t GetRefCount() const override { return 1; }
    void IncRefCount() override {}
    void DecRefCount() override {}
    void Draw(KQCamera*, KQCamera* drawCamera, const KQTransform&, const KQMatrix&, std::uint32_t,
              const KQMatrix*) override {
        DrawNote note;
        note.camera = drawCamera;
        note.mode = KQCoreShader::GetShaderRenderMode();
        if (device) {
            note.target = device->GetRenderTarget();
            note.colorWrite = device->GetRenderState(plat::kRS_ColorWriteEnable);
            note.solidOffset = device->GetRenderState(plat::kRS_SolidOffsetEnable);
            note.zOffset = device->GetRenderState(plat::kRS_PolygonOffsetZOffset);
            note.slopeScale = device->GetRenderState(plat::kRS_PolygonOffsetZSlopeScale);
            note.cull = device->GetRenderState(plat::kRS_CullMode);
        }
        if (drawCamera) note.viewport = drawCamera->GetViewport();
        draws.push_back(note);
        if (onDraw) onDraw(drawCamera);
    }

    plat::GfxDevice* device = nullptr;
    std::vector<DrawNote> draws;
    std::function<void(KQCamera*)> onDraw;
};

// A shadow-mapped spot light of the level loader's kind.
inline std::unique_ptr<KQLightShadowMapXbox> MakeShadowMapLight(const KQVector3& position, const KQVector3& direction,
                                                                 std::int32_t width = 256, std::int32_t height = 256,
                                                                 float coneAngle = 30.0f, float reach = 10.0f,
                                                                 float nearDistance = 0.5f) {
    KQLight light(kLightSpot, position, direction.Normalized(), KQColor(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, reach,
                  coneAngle);
    light.SetShadowMapped(true);
    return std::make_unique<KQLightShadowMapXbox>(light, nearDistance, width, height, KQComPtr<IKQSurface>());
}

class ShadowMapLightTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        ResetSettings();
        model.device = device;
        auto* node = new KQStaticNode();
        node->SetModel(&model);
        room.AddStaticNode(node);
        renderer->BeginFrame(false, false, 0);
        device->Forget();
    }
    void TearDown() override {
        ResetSettings();
        ShaderTest::TearDown();
    }
    static void ResetSettings() {
        gShadowMapSettings = KQShadowMapSettings();
        gCoreShaderSettings.shadowMapFadeStart = 15.0f;
        gCoreShaderSettings.shadowMapFadeEnd = 20.0f;
        gSceneDrawSettings = KQSceneDrawSettings();
    }
    void NextFrame() { renderer->BeginFrame(false, false, 0); }
    // The size of the off-screen block every lock lends.
    static std::size_t LockSize() {
        KQOffscreenMemoryLock lock;
        return lock.GetSize();
    }

    NotingModel model;
    Room room;
};

}  // namespace tavrin::test
