#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/KQTransform.h"
#include "scene/decal/KQProjectedLight.h"
#include "scene/decal/KQProjector.h"
#include "scene/material/KQMaterial.h"

namespace {

// A projector at `position` looking along +x (height y, width z).
void Place(KQProjectedLight& light, std::int32_t mode, const KQVector3& position = KQVector3(0.0f, 0.0f, 0.0f)) {
    light.SetProjectionMode(mode);
    light.GetLocalTransform().SetTranslation(position);
    light.UpdateTransform();
}

// One triangle in the plane x = depth around (y, z); facing the projector (normal -x)
// unless flipped.
struct Triangle {
    std::array<KQVector3, 3> points;
    std::array<std::uint16_t, 3> indices{0, 1, 2};

    Triangle(float depth, float y, float z, float size, bool flipped = false) {
        points = {KQVector3(depth, y - size, z - size), KQVector3(depth, y - size, z + size),
                  KQVector3(depth, y + size, z)};
        if (flipped) std::swap(points[1], points[2]);
    }
    KQProjectorMesh Mesh(const KQMaterial* material = nullptr) const {
        const KQVector3 centre = (points[0] + points[1] + points[2]) * (1.0f / 3.0f);
        float radius = 0.0f;
        for (const KQVector3& p : points) radius = std::max(radius, std::sqrt(p.DistanceSquared(centre)));
        return KQProjectorMesh(material, KQBoundingSphere(centre, radius), points.data(), sizeof(KQVector3), 3,
                               indices.data(), 1);
    }
};

std::uint32_t ProjectOne(KQProjectedLight& light, const Triangle& triangle,
                         const KQTransform& transform = KQTransform(), KQDecalVertex* out = nullptr) {
    KQProjector projector;
    projector.SetLight(&light);
    KQDecalVertex buffer[6];
    std::uint32_t count = 0;
    projector.Project(triangle.Mesh(), transform, false, out ? out : buffer, count, 6);
    return count;
}

TEST(ProjectedLight, TextureCoordinatesOfBothProjections) {
    struct Case {
        std::int32_t mode;
        float objectScale;
        KQVector3 point;  // object space
        float u, v;
    };
    const Case cases[] = {
        {KQProjectedLight::kProjectionParallel, 1.0f, {0.0f, 0.0f, 0.0f}, 0.5f, 0.5f},
        {KQProjectedLight::kProjectionParallel, 1.0f, {3.0f, 0.0f, 0.5f}, 1.0f, 0.5f},
        {KQProjectedLight::kProjectionParallel, 1.0f, {3.0f, 0.5f, 0.0f}, 0.5f, 0.0f},
        // An object scaled by 2: a quarter in its space is half a unit in the world.
        {KQProjectedLight::kProjectionParallel, 2.0f, {1.0f, 0.0f, 0.25f}, 1.0f, 0.5f},
        {KQProjectedLight::kProjectionPerspective, 1.0f, {2.0f, 0.0f, 1.0f}, 1.0f, 0.5f},
        {KQProjectedLight::kProjectionPerspective, 1.0f, {2.0f, 0.0f, -1.0f}, 0.0f, 0.5f},
        {KQProjectedLight::kProjectionPerspective, 1.0f, {4.0f, 1.0f, 0.0f}, 0.5f, 0.25f},
        {KQProjectedLight::kProjectionPerspective, 1.0f, {1.0f, 0.0f, 0.0f}, 0.5f, 0.5f},
        // Scaled by 2: the object-space point (1, 0, 0.5) is the world point (2, 0, 1).
        {KQProjectedLight::kProjectionPerspective, 2.0f, {1.0f, 0.0f, 0.5f}, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        KQProjectedLight light;
        Place(light, c.mode);
        KQTransform object;
        object.SetScale(c.objectScale);
        light.SetObjectTransform(object);
        const KQVector3 uvw = light.GetTexCoord(c.point);
        EXPECT_NEAR(uvw.x, c.u, 1e-4f) << "mode " << c.mode << " point " << c.point;
        EXPECT_NEAR(uvw.y, c.v, 1e-4f) << "mode " << c.mode << " point " << c.point;
    }
}

TEST(ProjectedLight, PerspectiveTexCoordsFollowAMovedProjector) {
    // The projector at (10, 0, 0) looking along +x; the object sits at (10, 0, 0) too, so
    // the object-space point (2, 0, 1) is 2 ahead and 1 to the side.
    KQProjectedLight light;
    Place(light, KQProjectedLight::kProjectionPerspective, KQVector3(10.0f, 0.0f, 0.0f));
    KQTransform object;
    object.SetTranslation(KQVector3(10.0f, 0.0f, 0.0f));
    light.SetObjectTransform(object);
    EXPECT_NEAR(light.GetTexCoord(KQVector3(2.0f, 0.0f, 1.0f)).x, 1.0f, 1e-4f);
}

TEST(ProjectedLight, SphereIsOutsideFromTwoRadiiBehindAPlane) {
    KQProjectedLight light;
    Place(light, KQProjectedLight::kProjectionParallel);
    // Plane 0 bounds z >= -0.5 at the unit point; the centre lies behind it by 1.5 and 2 radii.
    EXPECT_FALSE(light.IsSphereOutside(KQVector3(5.0f, 0.0f, -0.5f - 1.5f), 1.0f));
    EXPECT_TRUE(light.IsSphereOutside(KQVector3(5.0f, 0.0f, -0.5f - 2.0f), 1.0f));
    EXPECT_FALSE(light.IsSphereOutside(KQVector3(5.0f, 0.0f, 0.0f), 0.1f));
    // Beyond the far plane.
    EXPECT_TRUE(light.IsSphereOutside(KQVector3(103.0f, 0.0f, 0.0f), 1.0f));
}

TEST(Projector, KeepsOrDropsWholeTrianglesAgainstTheVolume) {
    struct Case {
        const char* what;
        std::int32_t mode;
        std::int32_t facingTest;
        std::int32_t clipTest;
        Triangle triangle;
        std::uint32_t vertices;
    };
    using P = KQProjectedLight;
    const Case cases[] = {
        {"inside", P::kProjectionPerspective, 0, 1, Triangle(2.0f, 0.0f, 0.0f, 0.1f), 3},
        {"beyond the width side", P::kProjectionPerspective, 0, 1, Triangle(2.0f, 0.0f, 3.0f, 0.1f), 0},
        {"beyond the other width side", P::kProjectionPerspective, 0, 1, Triangle(2.0f, 0.0f, -3.0f, 0.1f), 0},
        {"below the height side", P::kProjectionPerspective, 0, 1, Triangle(2.0f, -3.0f, 0.0f, 0.1f), 0},
        {"above the height side", P::kProjectionPerspective, 0, 1, Triangle(2.0f, 3.0f, 0.0f, 0.1f), 0},
        {"crossing a side is kept whole", P::kProjectionPerspective, 0, 1, Triangle(2.0f, 0.0f, 1.0f, 0.2f), 3},
        {"larger than the volume is kept whole", P::kProjectionPerspective, 0, 1, Triangle(2.0f, 0.0f, 0.0f, 20.0f), 3},
        {"large, behind the projector", P::kProjectionPerspective, 0, 1, Triangle(-8.0f, 0.0f, 0.0f, 20.0f), 0},
        {"large, between it and the near plane", P::kProjectionPerspective, 0, 1, Triangle(0.005f, 0.0f, 0.0f, 20.0f), 0},
        // Within two radii of the side, so the mesh's sphere is not outside.
        {"just beyond the width side", P::kProjectionPerspective, 0, 1, Triangle(2.0f, 0.0f, 1.15f, 0.1f), 0},
        {"just beyond it, no clip test", P::kProjectionPerspective, 0, 0, Triangle(2.0f, 0.0f, 1.15f, 0.1f), 3},
        {"far beyond it, no clip test: the mesh's sphere", P::kProjectionPerspective, 0, 0,
         Triangle(2.0f, 0.0f, 3.0f, 0.1f), 0},
        {"facing away, no facing test", P::kProjectionPerspective, 0, 1, Triangle(2.0f, 0.0f, 0.0f, 0.1f, true), 3},
        {"facing away, facing test", P::kProjectionPerspective, 1, 1, Triangle(2.0f, 0.0f, 0.0f, 0.1f, true), 0},
        {"facing the light, facing test", P::kProjectionPerspective, 1, 1, Triangle(2.0f, 0.0f, 0.0f, 0.1f), 3},
        {"facing away, facing test only", P::kProjectionPerspective, 1, 0, Triangle(2.0f, 0.0f, 0.0f, 0.1f, true), 0},
        // The parallel volume stays one unit wide at any depth.
        {"parallel, inside", P::kProjectionParallel, 0, 1, Triangle(5.0f, 0.0f, 0.3f, 0.1f), 3},
        {"parallel, beyond the width", P::kProjectionParallel, 0, 1, Triangle(5.0f, 0.0f, 0.8f, 0.1f), 0},
    };
    for (const Case& c : cases) {
        KQProjectedLight light;
        light.SetFacingTest(c.facingTest);
        light.SetClipTest(c.clipTest);
        Place(light, c.mode);
        EXPECT_EQ(ProjectOne(light, c.triangle), c.vertices) << c.what;
    }
}

TEST(Projector, ClipsInTheObjectsSpaceAndWritesWorldPositions) {
    // The mesh's triangle lies at the object's origin; the object is placed 2 ahead of the
    // projector, or 2 ahead and 3 to the side (outside).
    KQProjectedLight light;
    Place(light, KQProjectedLight::kProjectionPerspective);
    const Triangle triangle(0.0f, 0.0f, 0.0f, 0.1f);

    KQTransform ahead;
    ahead.SetTranslation(KQVector3(2.0f, 0.0f, 0.0f));
    KQDecalVertex out[6];
    ASSERT_EQ(ProjectOne(light, triangle, ahead, out), 3u);
    // Written 0, 2, 1 with the world positions, white, and texture coordinates in the square.
    EXPECT_FLOAT_EQ(out[0].x, 2.0f);
    EXPECT_FLOAT_EQ(out[0].z, -0.1f);
    EXPECT_FLOAT_EQ(out[1].y, 0.1f);
    EXPECT_FLOAT_EQ(out[2].z, 0.1f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out[k].color, 0xFFFFFFFFu);
        EXPECT_GT(out[k].u, 0.4f);
        EXPECT_LT(out[k].u, 0.6f);
    }

    KQTransform aside;
    aside.SetTranslation(KQVector3(2.0f, 0.0f, 3.0f));
    EXPECT_EQ(ProjectOne(light, triangle, aside), 0u);
}

TEST(Projector, StopsAtCapacityWithWholeTriangles) {
    KQProjectedLight light;
    Place(light, KQProjectedLight::kProjectionPerspective);
    std::vector<KQVector3> points;
    std::vector<std::uint16_t> indices;
    for (int t = 0; t < 4; ++t) {
        const Triangle triangle(2.0f, 0.0f, -0.5f + 0.3f * static_cast<float>(t), 0.1f);
        for (const KQVector3& p : triangle.points) {
            indices.push_back(static_cast<std::uint16_t>(points.size()));
            points.push_back(p);
        }
    }
    // One index past the vertices: that triangle is skipped, not read.
    indices[5] = 200;
    const KQProjectorMesh mesh(nullptr, KQBoundingSphere(KQVector3(2.0f, 0.0f, 0.0f), 1.0f), points.data(),
                               sizeof(KQVector3), static_cast<std::uint32_t>(points.size()), indices.data(), 4);
    KQProjector projector;
    projector.SetLight(&light);
    KQDecalVertex buffer[12];
    std::uint32_t count = 0;
    projector.Project(mesh, KQTransform(), false, buffer, count, 8);
    EXPECT_EQ(count, 6u);
    // A second mesh appends to a full buffer: nothing changes.
    projector.Project(mesh, KQTransform(), false, buffer, count, 8);
    EXPECT_EQ(count, 6u);
    count = 0;
    projector.Project(mesh, KQTransform(), false, buffer, count, 12);
    EXPECT_EQ(count, 9u);
}

TEST(Projector, TakesBlendedOrOpaqueMeshesByTheFlag) {
    KQProjectedLight light;
    Place(light, KQProjectedLight::kProjectionPerspective);
    const Triangle triangle(2.0f, 0.0f, 0.0f, 0.1f);
    KQMaterial opaque(0), blended(0), alphaTested(0);
    blended.SetBlendState(KQBlendState{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha});
    alphaTested.SetAlphaTestState(KQAlphaTestState{kAlphaTest_On, kCompare_Greater, 128});
    struct Case {
        const KQMaterial* material;
        bool blendedOnly;
        std::uint32_t vertices;
    };
    const Case cases[] = {{&opaque, false, 3},     {&opaque, true, 0},       {&blended, true, 3},
                          {&blended, false, 0},    {&alphaTested, false, 0}, {nullptr, false, 3}};
    for (const Case& c : cases) {
        KQProjector projector;
        projector.SetLight(&light);
        KQDecalVertex buffer[3];
        std::uint32_t count = 0;
        projector.Project(triangle.Mesh(c.material), KQTransform(), c.blendedOnly, buffer, count, 3);
        EXPECT_EQ(count, c.vertices);
    }
}

TEST(ProjectedLight, SurfaceModeCentresOnTheFootPoint) {
    KQProjectedLight light;
    light.SetWidth(10.0f);
    light.SetHeight(10.0f);
    Place(light, KQProjectedLight::kProjectionSurface);
    light.SetObjectTransform(KQTransform());
    // The plane z = -1 below the light; the foot point (0, 0, -1) lies inside the triangle.
    const KQVector3 up(0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(light.SetupSurface(KQVector3(-1.0f, -1.0f, -1.0f), KQVector3(2.0f, -1.0f, -1.0f),
                                    KQVector3(-1.0f, 2.0f, -1.0f), up));
    EXPECT_NEAR(light.GetSurfaceCentre().x, 0.0f, 1e-5f);
    EXPECT_NEAR(light.GetSurfaceCentre().y, 0.0f, 1e-5f);
    EXPECT_NEAR(light.GetSurfaceCentre().z, -1.0f, 1e-5f);
    // The centre maps to the middle of the texture.
    const KQVector3 uv = light.GetTexCoord(light.GetSurfaceCentre());
    EXPECT_NEAR(uv.x, 0.5f, 1e-5f);
    EXPECT_NEAR(uv.y, 0.5f, 1e-5f);

    // A degenerate triangle (all three points on one line) keeps p0 as its centre.
    const KQVector3 p0(3.0f, 0.0f, -1.0f);
    EXPECT_FALSE(light.SetupSurface(p0, KQVector3(4.0f, 0.0f, -1.0f), KQVector3(5.0f, 0.0f, -1.0f), up));
    EXPECT_NEAR(light.GetSurfaceCentre().x, 3.0f, 1e-5f);

    // Farther than half the width with the clip test; facing away with the facing test.
    light.SetWidth(2.0f);
    light.SetObjectTransform(KQTransform());
    EXPECT_TRUE(light.SetupSurface(KQVector3(2.0f, -1.0f, -5.0f), KQVector3(3.0f, -1.0f, -5.0f),
                                   KQVector3(2.0f, 1.0f, -5.0f), up));
    light.SetFacingTest(1);
    EXPECT_TRUE(light.SetupSurface(KQVector3(-1.0f, -1.0f, -0.5f), KQVector3(2.0f, -1.0f, -0.5f),
                                   KQVector3(-1.0f, 2.0f, -0.5f), -up));
}

}  // namespace
