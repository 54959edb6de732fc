/*
 * Checks KQLight against hand-worked numbers: its falloff factors and reach, the light it gives at
 * a point for different types, its values in an object's local space, and its stream format. A
 * light is set up through its constructor or setters, and the tests read back what it derives from
 * them. ToObjectSpace or UpdateForObject fills the object-space values, so it runs before their
 * getters, and a later call replaces the result. The stream tests start from SampleLight and patch
 * its written bytes at fixed offsets, so they depend on the layout and on the length of its name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "core/math/KQMatrix43.h"
#include "core/math/KQQuat.h"
#include "scene/light/KQLight.h"
#include "support/AssertRecorder.h"

namespace {

// A quarter turn in radians, as KQQuat takes its angle; the lights' cone angles are in degrees.
constexpr float kHalfPi = 1.5707963f;

struct FalloffCase {
    float start;
    float end;
    float linear;
    float constant;
    // A negative value means that the row leaves the reach unchecked.
    float reach;
};

TEST(Light, AttenuationFollowsStartAndEnd) {
    const FalloffCase cases[] = {
        {0.0f, 1.0f, 9.0f, 1.0f, 11.0f},
        {1.0f, 10.0f, 1.0f, 0.0f, 100.0f},
        // A start past the end counts as just below it; the stored start stays.
        {6.0f, 5.0f, 9.0f / (5.0f - 4.99995f), 1.0f - 9.0f / (5.0f - 4.99995f) * 4.99995f, -1.0f},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const FalloffCase& c : cases) {
        KQLight light;
        // The start goes in while the end still has its default of 1, so the factors must come out
        // right for the final pair, not for the pair at the first call.
        light.SetAttenuationStart(c.start);
        light.SetAttenuationEnd(c.end);
        EXPECT_EQ(light.GetAttenuationStart(), c.start);
        // The tolerance is relative because the factor is about 180000 when the start lies just
        // below the end. For the all-zero row it is 0, so that factor must match exactly.
        EXPECT_NEAR(light.GetLinearFactor(), c.linear, std::fabs(c.linear) * 1e-3f) << c.start << "-" << c.end;
        // The added 1e-6 leaves room for rounding where the expected constant is 0 and a relative
        // tolerance would vanish.
        EXPECT_NEAR(light.GetConstantFactor(), c.constant, std::fabs(c.constant) * 1e-3f + 1e-6f)
            << c.start << "-" << c.end;
        if (c.reach >= 0.0f) {
            EXPECT_NEAR(light.GetReach(), c.reach, 1e-4f) << c.start << "-" << c.end;
        }
    }

    KQLight light;  // start 0, end 1
    // Reach is the distance at which attenuation has dropped to 0.01: 1 + 9 * 11 = 100, and 1 /
    // 100 = 0.01.
    EXPECT_FLOAT_EQ(light.GetReach(), 11.0f);
    EXPECT_FLOAT_EQ(light.GetAttenuation(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(light.GetAttenuation(1.0f), 0.1f);
    EXPECT_FLOAT_EQ(light.GetAttenuation(11.0f), 0.01f);
}

TEST(Light, DegenerateFalloffsAndConesStayFinite) {
    KQLight point(kLightPoint, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), KQColor(1.0f, 1.0f, 1.0f, 1.0f),
                  5.0f, 5.0f, 45.0f);
    // The distances cover the light's own position, where the direction to the light has no
    // length, then a point before, at and past the shared start and end of 5.
    for (float d : {0.0f, 4.0f, 5.0f, 6.0f}) {
        EXPECT_TRUE(std::isfinite(point.GetIntensityAt(KQVector3(d, 0.0f, 0.0f)))) << d;
        EXPECT_TRUE(std::isfinite(point.GetLightingFactor(KQVector3(d, 0.0f, 0.0f), KQVector3(-1.0f, 0.0f, 0.0f))))
            << d;
    }
    EXPECT_TRUE(std::isfinite(point.GetReach()));
    EXPECT_TRUE(point.Affects(KQVector3(4.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(point.Affects(KQVector3(6.0f, 0.0f, 0.0f)));

    // An end of 0 lights nothing at any positive distance.
    point.SetAttenuationStart(0.0f);
    point.SetAttenuationEnd(0.0f);
    EXPECT_EQ(point.GetIntensityAt(KQVector3(1.0f, 0.0f, 0.0f)), 0.0f);
    EXPECT_FALSE(point.Affects(KQVector3(0.5f, 0.0f, 0.0f)));

    // A cone of 0 degrees has no width between axis and edge, so a plain ratio over that width
    // would be 0 / 0 on the axis. The axis must still be lit, and a point beside it must not.
    KQLight spot(kLightSpot, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), KQColor(1.0f, 1.0f, 1.0f, 1.0f),
                 0.0f, 10.0f, 0.0f);
    const float onAxis = spot.GetLightingFactor(KQVector3(2.0f, 0.0f, 0.0f), KQVector3(-1.0f, 0.0f, 0.0f));
    const float offAxis = spot.GetLightingFactor(KQVector3(2.0f, 1.0f, 0.0f), KQVector3(-1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(onAxis));
    EXPECT_GT(onAxis, 0.0f);
    EXPECT_EQ(offAxis, 0.0f);
}

TEST(Light, LightingByType) {
    const KQVector3 up(0.0f, 0.0f, 1.0f);
    // A default light is ambient: neither distance nor normal changes its factor.
    KQLight ambient;
    EXPECT_EQ(ambient.GetLightingFactor(KQVector3(5.0f, 5.0f, 5.0f), up), 1.0f);

    KQLight sun(kLightDirectional, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, -1.0f),
                KQColor(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, 1.0f, 45.0f);
    EXPECT_FLOAT_EQ(sun.GetLightingFactor(KQVector3(0.0f, 0.0f, 0.0f), up), 1.0f);
    // The direction is the way the light travels, so a surface facing along it gets nothing.
    EXPECT_EQ(sun.GetLightingFactor(KQVector3(0.0f, 0.0f, 0.0f), -up), 0.0f);
    // The sphere rule: 1 at the lit pole, 1 - darkening at the opposite one.
    const KQBoundingSphere ball(KQVector3(0.0f, 0.0f, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(sun.GetLightingFactorForSphere(KQVector3(0.0f, 0.0f, 2.0f), up, ball, 0.4f), 1.0f);
    EXPECT_FLOAT_EQ(sun.GetLightingFactorForSphere(KQVector3(0.0f, 0.0f, -2.0f), -up, ball, 0.4f), 0.6f);

    KQLight spot(kLightSpot, KQVector3(0.0f, 0.0f, 10.0f), KQVector3(0.0f, 0.0f, -1.0f),
                 KQColor(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, 100.0f, 30.0f);
    // On the axis the cone factor is 1; on the cone's edge it is 0.
    EXPECT_FLOAT_EQ(spot.GetLightingFactor(KQVector3(0.0f, 0.0f, 0.0f), up), spot.GetAttenuation(10.0f));
    // The 30 degrees are measured from the axis to the edge, not across the whole cone. From a
    // height of 10 the edge lies 10 * tan(30) = 5.77 out, so the checks at 0.9 and 1.1 times that
    // fall at 5.20 and 6.35, on either side.
    const float edge = 10.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(spot.GetLightingFactor(KQVector3(edge, 0.0f, 0.0f), up), 0.0f, 1e-4f);
    EXPECT_TRUE(spot.Affects(KQVector3(edge * 0.9f, 0.0f, 0.0f)));
    EXPECT_FALSE(spot.Affects(KQVector3(edge * 1.1f, 0.0f, 0.0f)));
    EXPECT_FALSE(spot.Affects(KQVector3(0.0f, 0.0f, 20.0f)));  // behind the spot

    tavrin::test::AssertRecorder asserts;
    KQLight odd;
    odd.SetType(7);
    EXPECT_EQ(odd.GetIntensityAt(KQVector3(0.0f, 0.0f, 0.0f)), 0.0f);
    // Asserts are looked up by the text of their condition, here a bare 0. An unknown type both
    // asserts and yields no light.
    EXPECT_TRUE(asserts.Fired("0"));
    EXPECT_EQ(odd.GetLightingFactor(KQVector3(0.0f, 0.0f, 0.0f), up), 0.0f);
    EXPECT_FALSE(odd.Affects(KQVector3(0.0f, 0.0f, 0.0f)));
}

TEST(Light, ObjectSpaceTable) {
    KQTransform object;  // turned a quarter about z, moved to (10, 0, 0), scaled by 2
    object.SetRotation(KQMatrix33(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), kHalfPi)));
    object.SetTranslation(KQVector3(10.0f, 0.0f, 0.0f));
    object.SetScale(2.0f);

    KQLight spot(kLightSpot, KQVector3(10.0f, 4.0f, 0.0f), KQVector3(0.0f, 1.0f, 0.0f), KQColor(1.0f, 1.0f, 1.0f, 1.0f),
                 2.0f, 6.0f, 40.0f);
    // Worked through: (10, 4, 0) less the translation is (0, 4, 0), turned back and halved it is
    // (2, 0, 0). Distances halve too, so 2 to 6 becomes 1 to 3, and linear doubles from 9 / 4 =
    // 2.25 to 9 / 2 = 4.5. The constant stays -3.5, so the reach goes from 103.5 / 2.25 = 46 to
    // 23.
    spot.ToObjectSpace(object);
    // The local point that the object puts at the light's position.
    const KQVector3 back = object.TransformPoint(spot.GetObjectSpacePosition());
    EXPECT_NEAR(back.x, 10.0f, 1e-5f);
    EXPECT_NEAR(back.y, 4.0f, 1e-5f);
    EXPECT_NEAR(spot.GetObjectSpacePosition().Length(), 2.0f, 1e-5f);
    const KQVector3 direction = object.Rotate(spot.GetObjectSpaceDirection());
    EXPECT_NEAR(direction.y, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(spot.GetObjectSpaceStart(), 1.0f);
    EXPECT_FLOAT_EQ(spot.GetObjectSpaceEnd(), 3.0f);
    EXPECT_NEAR(spot.GetObjectSpaceReach(), spot.GetReach() / 2.0f, 1e-4f);
    EXPECT_NEAR(spot.GetObjectSpaceLinearFactor(), spot.GetLinearFactor() * 2.0f, 1e-4f);

    // With this global set, ToObjectSpace leaves the distances in world units. It is cleared
    // straight after the call so that later conversions scale again.
    gLightingBug = true;
    spot.ToObjectSpace(object);
    gLightingBug = false;
    EXPECT_EQ(spot.GetObjectSpaceStart(), 2.0f);
    EXPECT_EQ(spot.GetObjectSpaceReach(), spot.GetReach());

    // A directional light carries only its direction; an ambient light nothing.
    KQLight sun(kLightDirectional, KQVector3(99.0f, 99.0f, 99.0f), KQVector3(1.0f, 0.0f, 0.0f),
                KQColor(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, 1.0f, 45.0f);
    sun.ToObjectSpace(object);
    EXPECT_NEAR(sun.GetObjectSpaceDirection().y, -1.0f, 1e-5f);
    // Had the position been converted as well, x would be 99 / 2 = 49.5.
    EXPECT_EQ(sun.GetObjectSpacePosition().x, 0.0f);

    // The renderer's light set passes the object's world matrix instead: the same answers.
    KQLight fromMatrix(kLightSpot, KQVector3(10.0f, 4.0f, 0.0f), KQVector3(0.0f, 1.0f, 0.0f),
                       KQColor(1.0f, 1.0f, 1.0f, 1.0f), 2.0f, 6.0f, 40.0f);
    IKQLight& asRendered = fromMatrix;
    // The matrix holds rotation, translation and scale together, so the factor 2 has to be
    // recovered from it; the end of 3 checked below shows that it was.
    asRendered.UpdateForObject(KQMatrix43(object.GetMatrix()));
    // The spot still holds the unscaled result from the call with gLightingBug set, so it is
    // converted again before the comparison.
    spot.ToObjectSpace(object);
    const KQVector3 a = fromMatrix.GetObjectSpacePosition(), b = spot.GetObjectSpacePosition();
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
    const KQVector3 c = fromMatrix.GetObjectSpaceDirection(), d = spot.GetObjectSpaceDirection();
    EXPECT_NEAR(c.x, d.x, 1e-5f);
    EXPECT_NEAR(c.y, d.y, 1e-5f);
    EXPECT_NEAR(c.z, d.z, 1e-5f);
    EXPECT_NEAR(fromMatrix.GetObjectSpaceEnd(), 3.0f, 1e-5f);
    asRendered.SetName("SunLight");
    EXPECT_EQ(fromMatrix.GetName(), KQString("SunLight"));
}

// The stream tests count on this name being six characters long: another length shifts the type
// and position offsets they patch.
KQLight SampleLight() {
    KQLight light(kLightSpot, KQVector3(1.0f, 2.0f, 3.0f), KQVector3(0.0f, 0.0f, -1.0f),
                  KQColor(0.25f, 0.5f, 0.75f, 1.0f), 1.5f, 12.0f, 33.0f);
    light.SetName("Lamp01");
    light.SetIntensity(2.5f);
    light.SetEnabled(false);
    light.SetShadowMapped(true);
    return light;
}

TEST(Light, StreamRoundTripAndTheShadowFlagAfterTheType) {
    const KQLight light = SampleLight();
    std::ostringstream out;
    ASSERT_TRUE(light.Write(out));
    // The total is 89 bytes, so an added, dropped or padded field shows up here. The type starts
    // at byte 14 and the position at byte 19.
    EXPECT_EQ(out.str().size(), 4u + 4 + 6 + 4 + 1 + 12 + 12 + 1 + 4 + 16 + 1 + 4 + 4 + 4 + 4 + 4 + 4);

    KQLight back;
    std::istringstream in(out.str());
    ASSERT_TRUE(back.Read(in));
    EXPECT_TRUE(back.GetName() == "Lamp01");
    EXPECT_EQ(back.GetType(), kLightSpot);
    EXPECT_FALSE(back.IsEnabled());
    EXPECT_TRUE(back.IsShadowMapped());
    EXPECT_EQ(back.GetIntensity(), 2.5f);
    EXPECT_EQ(back.GetColor(), light.GetColor());
    EXPECT_EQ(back.GetPosition(), light.GetPosition());
    EXPECT_EQ(back.GetDirection(), light.GetDirection());
    EXPECT_EQ(back.GetAttenuationStart(), 1.5f);
    EXPECT_EQ(back.GetAttenuationEnd(), 12.0f);
    // Reach and cone cosine follow from other settings, so Read must leave them in step with the
    // loaded values rather than with the default light's.
    EXPECT_EQ(back.GetReach(), light.GetReach());
    EXPECT_EQ(back.GetConeCosine(), light.GetConeCosine());

    // SetType clears the flag for a point light, but a stored flag read after the type stays.
    KQLight changed = SampleLight();
    changed.SetType(kLightPoint);
    EXPECT_FALSE(changed.IsShadowMapped());
    std::string bytes = out.str();
    const std::int32_t point = kLightPoint;
    // Replaces just the four type bytes, leaving the stored shadow flag set: a combination that
    // SetType itself does not leave behind.
    std::memcpy(&bytes[4 + 4 + 6], &point, 4);
    std::istringstream pointIn(bytes);
    KQLight pointLight;
    ASSERT_TRUE(pointLight.Read(pointIn));
    EXPECT_EQ(pointLight.GetType(), kLightPoint);
    EXPECT_TRUE(pointLight.IsShadowMapped());
}

TEST(Light, BrokenStreamsAreRefused) {
    std::ostringstream out;
    SampleLight().Write(out);
    const std::string good = out.str();

    tavrin::test::AssertRecorder asserts;
    tavrin::test::FatalErrorRecorder fatal;
    {
        std::string wrongVersion = good;
        wrongVersion[0] = 7;
        std::istringstream in(wrongVersion);
        KQLight light;
        EXPECT_TRUE(light.Read(in));  // read in the same layout regardless
        EXPECT_TRUE(asserts.Fired("version == kVersion"));
        EXPECT_TRUE(light.GetName() == "Lamp01");
    }
    {
        // Five bytes short of 89, the last four-byte field is gone and the one before it lacks a
        // byte. The name was complete by then, so its staying empty shows that Read changes the
        // light only once the whole stream has been read.
        std::istringstream in(good.substr(0, good.size() - 5));
        KQLight light;
        EXPECT_FALSE(light.Read(in));
        EXPECT_TRUE(light.GetName().IsEmpty());  // unchanged
    }
    {
        std::string notFinite = good;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::memcpy(&notFinite[4 + 4 + 6 + 4 + 1], &nan, 4);  // position x
        std::istringstream in(notFinite);
        KQLight light;
        EXPECT_FALSE(light.Read(in));
        // NaN compares unequal to everything, so this would also fail if the bad value had been
        // stored before Read refused it.
        EXPECT_EQ(light.GetPosition().x, 0.0f);
    }
}

}  // namespace
