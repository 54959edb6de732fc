// Ray-triangle and sphere-frustum tests per second, each beside a plain reference
// written here: the textbook edge-and-determinant ray test on plain floats,
// and a sphere against six planes by signed distances with an early out. Items are
// single tests; the same fixed scene feeds both sides.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/math/KQFastMath.h"
#include "core/math/KQFrustumTests.h"

namespace {

struct Triangle {
    KQVector3 a, b, c;
};

struct Ray {
    // The direction is not normalised: it runs from the origin to the aim point, so t = 1 lies at
    // that point.
    KQVector3 origin, direction;
};

struct Sphere {
    KQVector3 center;
    float radius;
};

// A fixed pseudo-random scene: triangles near the origin, rays aimed roughly at them, spheres scattered around a 90-degree frustum.
struct Scene {
    // Triangles and rays are paired by index: ray i is aimed at triangle i, so the two vectors
    // must keep equal length.
    std::vector<Triangle> triangles;
    std::vector<Ray> rays;
    std::vector<Sphere> spheres;
    KQPlane planes[6];

    // All values come from one seeded sequence, so adding, removing or reordering a call to next
    // changes everything generated after it.
    Scene() {
        KQFastMath::BuildTables();
        std::uint32_t seed = 12345u;
        auto next = [&seed](float lo, float hi) {
            // The seed steps modulo 2^32. Its top 24 bits, which a float holds exactly, become a
            // fraction from 0 up to but not including 1: 8388608 gives 0.5, so next(-1, 1) returns
            // 0.
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (int i = 0; i < 1024; ++i) {
            const KQVector3 a(next(-1, 1), next(-1, 1), next(-1, 1));
            // The first edge runs mainly along +x and the second along +y, so the triangle faces
            // +z, where the rays start. Turning the winding round would make the one-sided
            // reference reject the hits.
            triangles.push_back({a, a + KQVector3(next(0.2f, 1), next(-0.2f, 0.2f), 0),
                                 a + KQVector3(next(-0.2f, 0.2f), next(0.2f, 1), next(-0.2f, 0.2f))});
            // Aimed at the triangle's middle, give or take: about half of them hit.
            const KQVector3 origin(next(-1, 1), next(-1, 1), 5);
            const Triangle& t = triangles.back();
            const KQVector3 aim = (t.a + t.b + t.c) / 3.0f + KQVector3(next(-0.3f, 0.3f), next(-0.3f, 0.3f), 0);
            rays.push_back({origin, aim - origin});
            spheres.push_back({KQVector3(next(-15, 15), next(-15, 15), next(-5, 15)), next(0.1f, 2)});
        }
        const float zn = 1.0f, zf = 10.0f, q = zf / (zf - zn);
        // Read row by row, w = z and depth = q * (z - zn) / z. With q = 10 / 9 depth is 0 at z = 1
        // and 1 at z = 10; the unit x and y scales give the 90-degree field.
        KQExtractFrustumPlanes(KQMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, -zn * q, 0, 0, 1, 0), planes);
    }
};

// Built on the first call and then shared read-only. Each benchmark calls it ahead of its timed
// loop, so construction is not measured.
const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

// The reference ray test: one-sided, hit at t >= 0.
bool ReferenceRayTriangle(const KQVector3& o, const KQVector3& d, const KQVector3& a, const KQVector3& b,
                          const KQVector3& c, float& t) {
    const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const float e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    const float px = d.y * e2z - d.z * e2y, py = d.z * e2x - d.x * e2z, pz = d.x * e2y - d.y * e2x;
    // Edge one dotted with direction x edge two. For edges (0.5, 0, 0) and (0, 0.5, 0) and
    // direction (0, 0, -5), p is (2.5, 0, 0) and det is 1.25.
    const float det = e1x * px + e1y * py + e1z * pz;
    // Rejects back faces, whose det is negative, and rays nearly parallel to the plane. It also
    // keeps the division below away from zero. det grows with the ray's length and the triangle's
    // size, so the limit is not a pure angle.
    if (det < 1e-6f) return false;
    const float tx = o.x - a.x, ty = o.y - a.y, tz = o.z - a.z;
    const float u = tx * px + ty * py + tz * pz;
    // u and v are still scaled by det, so they are compared with det instead of 1, and only rays
    // that pass both tests pay for the division. In the example, a at (0, 0, 0) and origin (0.1,
    // 0.1, 5) give u = 0.25, a true 0.2.
    if (u < 0.0f || u > det) return false;
    const float qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
    const float v = d.x * qx + d.y * qy + d.z * qz;
    if (v < 0.0f || u + v > det) return false;
    // Measured in lengths of d: the same example gives 1.25 / 1.25 = 1. t is written even when it
    // is negative and the result false, but left untouched by the earlier returns.
    t = (e2x * qx + e2y * qy + e2z * qz) / det;
    return t >= 0.0f;
}

// The reference sphere test: outside at the first plane it lies beyond, else crossing
// when any plane cuts it.
int ReferenceSphereFrustum(const KQPlane planes[6], const KQVector3& c, float r) {
    // Returns 0 for outside, 1 for crossing and 2 for inside.
    bool crossing = false;
    for (int i = 0; i < 6; ++i) {
        const KQVector3& n = planes[i].GetNormal();
        const float distance = n.x * c.x + n.y * c.y + n.z * c.z + planes[i].GetD();
        // Normals point out of the frustum, so positive distances are outside. With r = 2, a
        // distance of 2 is outside, 1 crosses and -2 counts as inside this plane.
        if (distance >= r) return 0;
        // No early return here, because a later plane may still put the sphere wholly outside.
        if (distance > -r) crossing = true;
    }
    return crossing ? 1 : 2;
}

void RayTriangle(benchmark::State& state) {
    const Scene& scene = TheScene();
    const std::size_t n = scene.triangles.size();
    int hits = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            const Triangle& tri = scene.triangles[i];
            const Ray& ray = scene.rays[i];
            float u, v, t;
            hits += KQRayIntersectsTriangle(ray.origin, ray.direction, tri.a, tri.b, tri.c, u, v, t, false);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    // hits adds up over all iterations, so it is divided by all tests made: 5,120 hits in 10
    // passes of 1,024 give 0.5.
    state.counters["hit_fraction"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * n);
}

void RayTriangleReference(benchmark::State& state) {
    const Scene& scene = TheScene();
    const std::size_t n = scene.triangles.size();
    int hits = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            const Triangle& tri = scene.triangles[i];
            const Ray& ray = scene.rays[i];
            float t;
            hits += ReferenceRayTriangle(ray.origin, ray.direction, tri.a, tri.b, tri.c, t);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    // Same formula as the engine's counter, so a gap between the two fractions shows the tests
    // disagreeing on this scene.
    state.counters["hit_fraction"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * n);
}

void SphereFrustum(benchmark::State& state) {
    const Scene& scene = TheScene();
    int sum = 0;
    for (auto _ : state) {
        // The sum of result codes only keeps the calls from being optimised away; it is not
        // reported.
        for (const Sphere& s : scene.spheres) sum += KQFrustumClassifySphere(scene.planes, s.center, s.radius);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scene.spheres.size()));
}

void SphereFrustumReference(benchmark::State& state) {
    const Scene& scene = TheScene();
    int sum = 0;
    for (auto _ : state) {
        // Spheres rejected by an early plane cost less, so the time depends on plane order and on
        // how the spheres are spread.
        for (const Sphere& s : scene.spheres) sum += ReferenceSphereFrustum(scene.planes, s.center, s.radius);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scene.spheres.size()));
}

}  // namespace

// Each engine test is registered just ahead of its reference, which puts the pairs side by side in
// the results.
BENCHMARK(RayTriangle);
BENCHMARK(RayTriangleReference);
BENCHMARK(SphereFrustum);
BENCHMARK(SphereFrustumReference);
