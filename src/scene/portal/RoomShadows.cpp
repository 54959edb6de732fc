#include "scene/portal/RoomShadows.h"

#include <algorithm>

#include "render/KQRenderer.h"
#include "render/shadow/KQProjectedShadowManager.h"
#include "scene/camera/KQAccumulator.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Room.h"

namespace {

// The camera of the light's view and the shadow passes' own accumulator: made once for
// the run (a camera allocates its occluder slots) and only used on the render thread.
KQCamera& LightCamera() {
    static KQCamera camera;
    return camera;
}

KQAccumulator& PassAccumulator() {
    static KQAccumulator accumulator;
    return accumulator;
}

std::uint32_t NonNegative(std::int32_t value) { return static_cast<std::uint32_t>(std::max(value, 0)); }

KQShadowView ViewOf(KQCamera& camera) {
    KQShadowView view;
    view.position = camera.GetPosition();
    view.view = camera.GetViewMatrix();
    view.projection = camera.GetProjectionMatrix();
    view.viewProjection = camera.GetViewProjectionMatrix();
    camera.GetFrustumCorners(view.corners);
    const KQViewportRect& rect = camera.GetViewport();
    view.viewport = KQPostViewport{NonNegative(rect.x), NonNegative(rect.y), NonNegative(rect.width),
                                   NonNegative(rect.height)};
    view.sceneCamera = &camera;
    return view;
}

// Sets the camera to the light's orthographic view: the eye, the axes (the view matrix's
// columns), and the width, near and far read back from the projection, so the camera's
// matrices and frustum planes come out as the light's.
void MatchLightView(KQCamera& camera, const KQShadowView& light) {
    const KQMatrix& v = light.view;
    const KQMatrix& p = light.projection;
    camera.SetPosition(light.position);
    camera.SetAxes(KQVector3(v(0, 2), v(1, 2), v(2, 2)), KQVector3(v(0, 0), v(1, 0), v(2, 0)),
                   KQVector3(v(0, 1), v(1, 1), v(2, 1)));
    const float width = 2.0f / p(0, 0);
    const float height = 2.0f / p(1, 1);
    const float nearPlane = -p(3, 2) / p(2, 2);
    const float farPlane = nearPlane + 1.0f / p(2, 2);
    camera.SetOrthographic(width, height, nearPlane, farPlane);
    camera.SetViewport(KQViewportRect{static_cast<std::int32_t>(light.viewport.x),
                                      static_cast<std::int32_t>(light.viewport.y),
                                      static_cast<std::int32_t>(light.viewport.width),
                                      static_cast<std::int32_t>(light.viewport.height)});
    camera.UpdateMatrices();
}

// The room as the shadow manager sees it while one room is drawn.
class RoomShadowScene final : public IKQShadowScene {
public:
    explicit RoomShadowScene(Room& room) : mRoom(room) {}

    bool GetSunDirection(KQVector3& direction) const override {
        const KQLight* sun = mRoom.GetSunLight();
        if (!sun) return false;
        direction = sun->GetDirection();
        return true;
    }

    void DrawCaster(IKQNode* caster, const KQShadowView& light) override {
        KQNode* node = caster ? caster->GetNode() : nullptr;
        if (!node) return;
        KQCamera& camera = LightCamera();
        MatchLightView(camera, light);
        // What the caster defers is depth the map does not want later: it is dropped.
        camera.SetAccumulator(&PassAccumulator());
        node->Draw(&camera);
        PassAccumulator().Clear();
    }

    void DrawReceivers(const KQShadowView& view, const KQShadowView& light) override {
        auto* drawCamera = static_cast<KQCamera*>(view.sceneCamera);
        if (!drawCamera) return;
        KQCamera& cullCamera = LightCamera();
        MatchLightView(cullCamera, light);
        cullCamera.SetAccumulator(&PassAccumulator());
        // The pass accumulates (and discards) into its own list, and its occluder clean-up
        // must not take the outer pass's occluders from the view camera.
        KQAccumulator* const accumulator = drawCamera->GetAccumulator();
        KQOccluder* occluders[KQCamera::kMaxOccluders];
        const std::uint32_t kept = std::min(drawCamera->GetNumberOccluders(), KQCamera::kMaxOccluders);
        for (std::uint32_t i = 0; i < kept; ++i) occluders[i] = drawCamera->GetOccluder(i);
        drawCamera->SetAccumulator(&PassAccumulator());
        mRoom.Render(&cullCamera, drawCamera, kRoomRender_StaticGeometry);
        PassAccumulator().Clear();
        drawCamera->SetAccumulator(accumulator);
        drawCamera->ClearOccluders();
        for (std::uint32_t i = 0; i < kept; ++i) drawCamera->AddOccluder(occluders[i]);
    }

private:
    Room& mRoom;
};

}  // namespace

void KQRenderRoomShadows(Room& room, KQCamera* camera) {
    if (!camera || !KQRenderer::Get()) return;
    KQProjectedShadowManager* manager = KQRenderer::Get()->GetProjectedShadowManager();
    if (!manager) return;
    RoomShadowScene scene(room);
    manager->DrawShadows(ViewOf(*camera), scene);
}
