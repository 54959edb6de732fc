// Culling a scene of groups of objects with the camera, beside the plain way: every
// object's sphere against the six planes. The camera tests each group's sphere first and
// switches off, for the group's members, the planes the group lies wholly inside, as a
// node tree's draw does; items are objects considered.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/math/KQFastMath.h"
#include "core/math/KQFrustumTests.h"
#include "scene/camera/KQCamera.h"

namespace {

struct Group {
    KQBoundingSphere sphere;
    std::vector<KQBoundingSphere> members;
    std::uint8_t record[16] = {};
};

struct World {
    KQCamera camera;
    std::vector<Group> groups;
    std::size_t objects = 0;

    World() {
        KQFastMath::BuildTables();
        camera.SetPerspectiveFov(1.5707964f, 1.3333334f, 0.1f, 300.0f);
        camera.UpdateMatrices();
        std::uint32_t seed = 4321u;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        // 256 groups of 16 objects in a square around the eye: a quarter lie ahead.
        for (int g = 0; g < 256; ++g) {
            Group group;
            const KQVector3 center(next(-200, 200), next(-200, 200), next(-5, 5));
            for (int i = 0; i < 16; ++i) {
                group.members.emplace_back(center + KQVector3(next(-8, 8), next(-8, 8), next(-2, 2)), next(0.5f, 2));
                group.sphere.Merge(group.members.back());
            }
            objects += group.members.size();
            groups.push_back(group);
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_CameraHierarchical(benchmark::State& state) {
    World& world = TheWorld();
    int visible = 0;
    for (auto _ : state) {
        for (Group& group : world.groups) {
            if (world.camera.TestSphere(group.sphere, group.record) != kCull_Outside) {
                for (const KQBoundingSphere& member : group.members) {
                    std::uint8_t record[16] = {};
                    visible += world.camera.TestSphere(member, record) != kCull_Outside;
                    world.camera.RestorePlanes(record);
                }
            }
            world.camera.RestorePlanes(group.record);
        }
    }
    benchmark::DoNotOptimize(visible);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * world.objects));
}
BENCHMARK(BM_CameraHierarchical);

void BM_PlainSixPlanesPerObject(benchmark::State& state) {
    World& world = TheWorld();
    KQPlane planes[6];
    for (int i = 0; i < 6; ++i) planes[i] = world.camera.GetFrustumPlane(i);
    int visible = 0;
    for (auto _ : state) {
        for (const Group& group : world.groups) {
            for (const KQBoundingSphere& member : group.members) {
                visible += KQFrustumClassifySphere(planes, member.GetCenter(), member.GetRadius()) != kClassify_Outside;
            }
        }
    }
    benchmark::DoNotOptimize(visible);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * world.objects));
}
BENCHMARK(BM_PlainSixPlanesPerObject);

}  // namespace
