// The menus' four soldiers in the four-view layout drawn through the UI camera, beside the
// same four characters drawn by the scene's own actor draw with one camera per viewport (the
// views the UI camera's layout gives), in the same run on m01's data with the device that
// draws nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "RunningMission.h"
#include "effects/ui/UICamera.h"
#include "effects/ui/UIHuman.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "scene/portal/Actor.h"

namespace {

// Four soldiers of the sample character, one a view.
struct FourSoldiers {
    UICharacter character{KQString("character\\soldier.chr"), KQString("Sample soldier")};
    std::unique_ptr<UIHuman> humans[UICamera::kHumans];
    UICamera camera;
    bool built = true;

    FourSoldiers() {
        fuzz_mission::Frames(2);
        camera.SetLayout(UICamera::kLayout_FourView);
        camera.SetupCamera();
        for (std::uint32_t i = 0; i < UICamera::kHumans; ++i) {
            humans[i] = std::make_unique<UIHuman>();
            built = humans[i]->SetCharacter(&character) && built;
            humans[i]->Advance(0.25f * static_cast<float>(i));
            camera.SetHuman(i, humans[i].get());
        }
    }
};

void BM_MenuSoldiersThroughUICamera(benchmark::State& state) {
    FourSoldiers soldiers;
    if (!soldiers.built) return state.SkipWithError("the sample character did not load");
    std::uint32_t drawn = 0;
    for (auto _ : state) drawn = soldiers.camera.Draw();
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_MenuSoldiersThroughUICamera)->Unit(benchmark::kMicrosecond);

void BM_MenuSoldiersThroughSceneCameras(benchmark::State& state) {
    FourSoldiers soldiers;
    if (!soldiers.built) return state.SkipWithError("the sample character did not load");
    KQCamera cameras[UICamera::kHumans];
    for (std::uint32_t i = 0; i < UICamera::kHumans; ++i) {
        const UICamera::View view = soldiers.camera.ViewFor(i);
        cameras[i].SetViewport(view.viewport);
        cameras[i].SetFieldOfView(UICamera::FieldOfViewFor(view.viewport));
        cameras[i].SetPosition(view.position);
        cameras[i].UpdateMatrices();
    }
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < UICamera::kHumans; ++i) {
            const KQViewportRect& v = cameras[i].GetViewport();
            if (KQRenderer* renderer = KQRenderer::Get())
                renderer->SetViewport(static_cast<std::uint32_t>(v.x), static_cast<std::uint32_t>(v.y),
                                      static_cast<std::uint32_t>(v.width), static_cast<std::uint32_t>(v.height));
            cameras[i].BeginAccumulating();
            soldiers.humans[i]->GetActor()->Draw(&cameras[i]);
            cameras[i].EndAccumulating();
        }
    }
}
BENCHMARK(BM_MenuSoldiersThroughSceneCameras)->Unit(benchmark::kMicrosecond);

}  // namespace
