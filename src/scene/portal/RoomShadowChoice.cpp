#include <algorithm>
#include <vector>

#include "core/math/KQFrustumTests.h"
#include "frame/perf/IKQPerfLabels.h"
#include "scene/camera/KQCamera.h"
#include "scene/portal/KQLightShadowMapXbox.h"
#include "scene/portal/Room.h"
#include "scene/portal/SceneDrawSettings.h"

namespace {

// The lights of the current choice: one list for the whole run, emptied (its storage kept)
// at every choice.
std::vector<KQLightShadowMapXbox*>& Candidates() {
    static std::vector<KQLightShadowMapXbox*> candidates = [] {
        std::vector<KQLightShadowMapXbox*> list;
        list.reserve(16);
        return list;
    }();
    return candidates;
}

void FrustumPlanes(const KQCamera& camera, KQPlane planes[kFrustum_PlaneCount]) {
    for (int i = 0; i < kFrustum_PlaneCount; ++i) planes[i] = camera.GetFrustumPlane(i);
}

}  // namespace

// The shadow-mapped lights whose light frustum comes nearer to the camera than the fade
// end and overlaps the camera's view are candidates; the nearest "shadowMapNumLights" of
// them (a negative setting: all) render their maps, nearest first.
void Room::UpdateRoom(KQCamera* camera) {
    static KQPerfLabel label("DrawScene_UpdateRoom");
    KQPerfScope scope(label);
    if (!camera) return;
    const float fadeEnd = KQGetShadowMapFadeEnd();
    const float maxDistSqr = fadeEnd * fadeEnd;
    KQVector3 sceneCamVerts[kFrustumCornerCount];
    camera->GetFrustumCorners(sceneCamVerts);
    KQPlane scenePlanes[kFrustum_PlaneCount];
    FrustumPlanes(*camera, scenePlanes);
    const KQVector3& eye = camera->GetPosition();

    std::vector<KQLightShadowMapXbox*>& candidates = Candidates();
    candidates.clear();
    for (const KQArray<KQLight*>* list : {&mMapLights, &mShadowLights, &mDynamicLights}) {
        for (std::uint32_t i = 0; i < list->Size(); ++i) {
            KQLight* light = (*list)[i];
            if (!light || !light->IsShadowMapped()) continue;
            // Only the level loader's shadow-map lights carry a map; any other light marked
            // shadow-mapped has nothing to render.
            auto* shadowMapLight = dynamic_cast<KQLightShadowMapXbox*>(light);
            if (!shadowMapLight) continue;
            shadowMapLight->UpdateCamera();
            KQVector3 camVerts[kFrustumCornerCount];
            shadowMapLight->GetCamera().GetFrustumCorners(camVerts);
            float minDistSqr = 3.4028235e38f;
            for (const KQVector3& corner : camVerts) {
                const KQVector3 d = corner - eye;
                minDistSqr = std::min(minDistSqr, d.Dot(d));
            }
            if (!(minDistSqr < maxDistSqr)) continue;
            shadowMapLight->SetSortKey(minDistSqr);
            KQPlane lightPlanes[kFrustum_PlaneCount];
            FrustumPlanes(shadowMapLight->GetCamera(), lightPlanes);
            if (KQFrustumClassifyFrustum(sceneCamVerts, scenePlanes, camVerts, lightPlanes) != kClassify_Outside) {
                candidates.push_back(shadowMapLight);
            }
        }
    }

    // A negative setting compares as a huge unsigned number: no limit.
    const auto limit = static_cast<std::uint32_t>(gSceneDrawSettings.shadowMapNumLights);
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(limit, candidates.size()));
    if (n == 0) return;
    std::partial_sort(candidates.begin(), candidates.begin() + n, candidates.end(),
                      [](const KQLightShadowMapXbox* a, const KQLightShadowMapXbox* b) {
                          return a->GetSortKey() < b->GetSortKey();
                      });
    KQLightShadowMapXbox::RenderShadowMaps(candidates.data(), n, camera, this);
}
