// The cloud dome's mesh and the sun fan built where a line of sight meets it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/KQQuat.h"
#include "scene/sky/KQCloudDome.h"
#include "support/AssertRecorder.h"

namespace {

TEST(CloudDome, RingsFollowTheDomeAndEveryTriangleFacesUp) {
    const KQCloudDomeVertex* v = KQCloudDome::GetVertices();
    const std::uint16_t* index = KQCloudDome::GetIndices();
    // The dome's axis stands at x = y = shift rather than at zero, so the horizontal checks below
    // subtract it first.
    const float shift = 0.0032786f;
    EXPECT_NEAR(v[1].position.z, 2.16815f, 1e-5f);
    EXPECT_NEAR(v[1].position.x, shift, 1e-7f);
    EXPECT_NEAR(v[1].texCoord0.x, 0.5f, 1e-6f);
    // Ring 1 segment 0 points to +y; ring 4 segment 8 (90 degrees) to -x; ring 7 is the rim.
    EXPECT_NEAR(v[0].position.y - shift, 1.95090f, 1e-4f);
    EXPECT_NEAR(v[0].position.z, 2.11472f, 1e-4f);
    // The apex is vertex 1 and shares the first 33 vertices with ring 1. Ring n from 2 on starts
    // at 33 + 32 * (n - 2), so ring 4 segment 8 is vertex 33 + 64 + 8 = 105.
    const KQCloudDomeVertex& ring4 = v[33 + 32 * 2 + 8];
    EXPECT_NEAR(ring4.position.x - shift, -7.07107f, 1e-4f);
    EXPECT_NEAR(ring4.position.z, 1.35372f, 1e-4f);
    const KQCloudDomeVertex& rim = v[33 + 32 * 5];
    EXPECT_NEAR(rim.position.z, -0.04861f, 1e-4f);
    EXPECT_NEAR(0.5f - rim.texCoord0.y, 0.4995f, 1e-4f) << "the rim reaches a texture radius of 0.4995";
    EXPECT_EQ(rim.texCoord1.x, rim.texCoord0.x);

    for (std::uint32_t t = 0; t < KQCloudDome::kTriangleCount; ++t) {
        const KQVector3& a = v[index[3 * t]].position;
        const KQVector3& b = v[index[3 * t + 1]].position;
        const KQVector3& c = v[index[3 * t + 2]].position;
        // This is the z part of the cross product of the edges ab and ac: positive for
        // counter-clockwise seen from +z. A triangle without area gives 0 and fails too.
        const float up = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        ASSERT_GT(up, 0.0f) << "triangle " << t << " runs counter-clockwise seen from above";
    }
    for (std::uint32_t i = 0; i < KQCloudDome::kIndexCount; ++i) ASSERT_LT(index[i], KQCloudDome::kVertexCount);
}

TEST(CloudDome, TheSunFanSitsWhereTheSightLineMeetsTheDome) {
    // The ray starts one unit below the dome's origin and passes the apex at a distance of only
    // the axis shift, so position and texture coordinates come out close to the apex values.
    ASSERT_TRUE(KQCloudDome::BuildSunFan(KQVector3(0.0f, 0.0f, -1.0f), KQVector3(0.0f, 0.0f, 1.0f), 0.1f));
    const KQCloudDomeVertex* fan = KQCloudDome::GetSunFan();
    EXPECT_NEAR(fan[0].position.z, 2.16f, 0.01f);
    EXPECT_NEAR(fan[0].position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(fan[0].texCoord0.x, 0.5f, 0.001f);
    EXPECT_NEAR(fan[0].texCoord0.y, 0.5f, 0.001f);
    EXPECT_EQ(fan[0].color, 0xFF000000u);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR((fan[i].position - fan[0].position).Length(), 0.1f, 1e-4f) << i;
        EXPECT_NEAR(fan[i].position.z, fan[0].position.z, 1e-4f) << "the rim faces the ray";
        EXPECT_NEAR(fan[i].texCoord0.x, 0.5f, 0.02f) << i;
    }
    EXPECT_EQ(fan[7].position, fan[1].position) << "vertex 7 closes the fan";
    EXPECT_EQ(fan[7].texCoord0.x, fan[1].texCoord0.x);
    // Six turns of 60 degrees come back to the start.
    const KQVector3 start = fan[1].position - fan[0].position;
    // Two opposite rim offsets of length 0.1 have the dot product 0.1 * 0.1 * cos 180 = -0.01.
    EXPECT_NEAR((fan[4].position - fan[0].position).Dot(start), -0.01f, 1e-4f) << "vertex 4 is opposite vertex 1";
    EXPECT_EQ(KQCloudDome::GetSunFanSphere().GetCenter(), fan[0].position);
    EXPECT_FLOAT_EQ(KQCloudDome::GetSunFanSphere().GetRadius(), 0.1f);
    // Building the fan fills the projected fan with the same vertices, so it holds usable
    // positions before a projection moves them.
    EXPECT_EQ(KQCloudDome::GetProjectedFan()[3].position, fan[3].position);

    // A slanted sun: the hit lies on the dome along the ray.
    KQVector3 direction(0.5f, -0.3f, 0.4f);
    ASSERT_TRUE(KQCloudDome::BuildSunFan(KQVector3(0.0f, 0.0f, -1.0f), direction, 0.2f));
    const KQVector3 hit = KQCloudDome::GetSunFan()[0].position;
    const KQVector3 along = hit - KQVector3(0.0f, 0.0f, -1.0f);
    // BuildSunFan was given the direction with its length of about 0.707. It is normalized only
    // now, because the dot product below equals 1 only for unit vectors.
    direction.Normalize();
    EXPECT_NEAR(along.Normalized().Dot(direction), 1.0f, 1e-4f);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR((KQCloudDome::GetSunFan()[i].position - hit).Dot(direction), 0.0f, 1e-4f) << i;
    }
}

TEST(CloudDome, ARayThatMissesTheDomeLeavesTheFanAsItWas) {
    // The fan is static and outlives each call, so a known one is built first to compare with
    // after the failures.
    ASSERT_TRUE(KQCloudDome::BuildSunFan(KQVector3(0.0f, 0.0f, -1.0f), KQVector3(0.0f, 0.0f, 1.0f), 0.1f));
    const KQVector3 before = KQCloudDome::GetSunFan()[2].position;
    // The rays start at z = -1 and none of them rises, while the dome's rim lies at about z =
    // -0.049, so they stay below it.
    const KQVector3 misses[] = {KQVector3(0.0f, 0.0f, -1.0f), KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.3f, 0.2f, -0.5f)};
    for (const KQVector3& direction : misses) {
        tavrin::test::AssertRecorder asserts;
        // The radius 0.5 differs from the 0.1 of the fan in place, so a sphere written before the
        // hit was known would show.
        EXPECT_FALSE(KQCloudDome::BuildSunFan(KQVector3(0.0f, 0.0f, -1.0f), direction, 0.5f));
        EXPECT_TRUE(asserts.Fired("foundHit"));
        EXPECT_EQ(KQCloudDome::GetSunFan()[2].position, before);
        EXPECT_FLOAT_EQ(KQCloudDome::GetSunFanSphere().GetRadius(), 0.1f);
    }
}

}  // namespace
