// The forces on particles: the change each kind makes to a point's velocity (and, for a
// collision, its position), their transforms and their stream forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "core/math/KQMatrix33.h"
#include "core/math/KQRandom.h"
#include "scene/particles/KQGravityForce.h"
#include "scene/particles/KQParticleSystem.h"
#include "scene/particles/KQSimCollisionForce.h"
#include "scene/particles/KQWindForce.h"
#include "support/AssertRecorder.h"

namespace {

void ExpectNear(const KQVector3& got, const KQVector3& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

std::unique_ptr<KQGravityForce> Gravity(bool anti, std::int32_t mode, float strength, float falloff,
                                        const KQVector3& direction, const KQVector3& center = KQVector3(0, 0, 0)) {
    std::unique_ptr<KQGravityForce> force(anti ? new KQAntiGravityForce() : new KQGravityForce());
    force->SetMode(mode);
    force->SetStrength(strength);
    force->SetFalloff(falloff);
    force->SetDirection(direction);
    force->SetCenter(center);
    return force;
}

// One step of a force on a point at rest at the position; the velocity change it makes.
KQVector3 VelocityChange(KQForce& force, const KQVector3& position, float step, float factor, float scale) {
    KQVector3 at = position;
    KQVector3 velocity(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(force.Apply(position, at, velocity, factor, step, 0.0f, scale));
    ExpectNear(at, position, 0.0f);
    return velocity;
}

TEST(Force, FieldsChangeTheVelocityByTheirTable) {
    const KQVector3 down(0.0f, 0.0f, -1.0f);
    const float e = std::exp(-1.0f);
    struct Case {
        const char* what;
        std::function<std::unique_ptr<KQForce>()> make;
        KQVector3 position;
        float step, factor, scale;
        KQVector3 change;
    };
    const Case cases[] = {
        {"gravity without falloff, anywhere", [&] { return Gravity(false, 0, 9.8f, 0.0f, down); },
         KQVector3(5.0f, -3.0f, 40.0f), 0.1f, 1.0f, 1.0f, KQVector3(0.0f, 0.0f, -0.98f)},
        {"gravity scaled by the caller", [&] { return Gravity(false, 0, 9.8f, 0.0f, down); },
         KQVector3(0.0f, 0.0f, 0.0f), 0.1f, 1.0f, 2.0f, KQVector3(0.0f, 0.0f, -1.96f)},
        {"gravity with falloff 0.5 where Dot(direction, position) is 2",
         [&] { return Gravity(false, 0, 9.8f, 0.5f, down); }, KQVector3(1.0f, 1.0f, -2.0f), 0.1f, 1.0f, 1.0f,
         KQVector3(0.0f, 0.0f, -0.98f * e)},
        {"anti-gravity at scale 1", [&] { return Gravity(true, 0, 9.8f, 0.0f, down); }, KQVector3(0.0f, 0.0f, 3.0f),
         0.1f, 1.0f, 1.0f, KQVector3(0.0f, 0.0f, -0.98f)},
        {"anti-gravity ignores the caller's scale", [&] { return Gravity(true, 0, 9.8f, 0.0f, down); },
         KQVector3(0.0f, 0.0f, 3.0f), 0.1f, 1.0f, 5.0f, KQVector3(0.0f, 0.0f, -0.98f)},
        {"centre mode pushes away from the centre over the distance",
         [&] { return Gravity(false, 1, 2.0f, 0.5f, down, KQVector3(1.0f, 0.0f, 0.0f)); },
         KQVector3(3.0f, 0.0f, 0.0f), 0.5f, 1.0f, 1.0f, KQVector3(e, 0.0f, 0.0f)},
        {"centre mode at the centre leaves the velocity",
         [&] { return Gravity(false, 1, 2.0f, 0.5f, down, KQVector3(1.0f, 2.0f, 3.0f)); },
         KQVector3(1.0f, 2.0f, 3.0f), 0.5f, 1.0f, 1.0f, KQVector3(0.0f, 0.0f, 0.0f)},
        {"anti-gravity at its centre leaves the velocity",
         [&] { return Gravity(true, 1, 2.0f, 0.0f, down, KQVector3(0.0f, 0.0f, 0.0f)); },
         KQVector3(0.0f, 0.0f, 0.0f), 0.5f, 1.0f, 3.0f, KQVector3(0.0f, 0.0f, 0.0f)},
        {"wind is subtracted",
         [] {
             auto wind = std::make_unique<KQWindForce>();
             wind->SetStrength(2.0f);
             wind->SetDirection(KQVector3(1.0f, 0.0f, 0.0f));
             return std::unique_ptr<KQForce>(std::move(wind));
         },
         KQVector3(7.0f, 7.0f, 7.0f), 0.5f, 1.0f, 1.0f, KQVector3(-1.0f, 0.0f, 0.0f)},
        {"wind takes the point's factor and the caller's scale",
         [] {
             auto wind = std::make_unique<KQWindForce>();
             wind->SetStrength(2.0f);
             wind->SetDirection(KQVector3(0.0f, 1.0f, 0.0f));
             return std::unique_ptr<KQForce>(std::move(wind));
         },
         KQVector3(0.0f, 0.0f, 0.0f), 0.5f, 3.0f, 0.5f, KQVector3(0.0f, -1.5f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<KQForce> force = c.make();
        ExpectNear(VelocityChange(*force, c.position, c.step, c.factor, c.scale), c.change);
    }
}

TEST(Force, AnUnknownGravityModeChangesNothingAndIsReported) {
    tavrin::test::AssertRecorder asserts;
    auto force = Gravity(false, 7, 9.8f, 0.0f, KQVector3(0.0f, 0.0f, -1.0f));
    ExpectNear(VelocityChange(*force, KQVector3(0.0f, 0.0f, 0.0f), 0.1f, 1.0f, 1.0f), KQVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(asserts.Count(), 1u);
}

// The collision callback the tests install: a floor at z = 0 with its normal up, or none.
struct Floor {
    static inline int sAsked = 0;
    static inline bool sPresent = true;
    static bool Hit(const KQVector3& from, const KQVector3& to, KQVector3& impact, KQVector3& normal, float& distance) {
        ++sAsked;
        if (!sPresent || !(from.z > 0.0f && to.z <= 0.0f)) return false;
        const float t = from.z / (from.z - to.z);
        impact = from + (to - from) * t;
        normal = KQVector3(0.0f, 0.0f, 1.0f);
        distance = (impact - from).Length();
        return true;
    }
};

class CollisionForce : public ::testing::Test {
protected:
    void SetUp() override {
        Floor::sAsked = 0;
        Floor::sPresent = true;
        KQSimCollisionForce::SetCollisionCallback(&Floor::Hit);
    }
    void TearDown() override { KQSimCollisionForce::SetCollisionCallback(nullptr); }
};

TEST_F(CollisionForce, BouncesOffTheFloorDampedAndLifted) {
    KQSimCollisionForce force;
    EXPECT_EQ(force.GetForceType(), KQForce::kForceType_SimCollision);
    EXPECT_EQ(force.GetOwnerFlagB(), 1);
    KQVector3 position(1.0f, 0.0f, -1.0f);
    KQVector3 velocity(3.0f, 0.0f, -4.0f);
    float step = 0.25f;
    EXPECT_TRUE(force.Apply(KQVector3(0.0f, 0.0f, 1.0f), position, velocity, 1.0f, step, 0.0f, 1.0f));
    ExpectNear(velocity, KQVector3(1.5f, 0.0f, 2.0f));
    ExpectNear(position, KQVector3(0.5f, 0.0f, 0.01f));
}

TEST_F(CollisionForce, NoHitAnswersTrueAndChangesNothing) {
    KQSimCollisionForce force;
    KQVector3 position(0.0f, 0.0f, 2.0f);
    KQVector3 velocity(1.0f, 2.0f, 3.0f);
    float step = 0.1f;
    EXPECT_TRUE(force.Apply(KQVector3(0.0f, 0.0f, 3.0f), position, velocity, 1.0f, step, 0.0f, 1.0f));
    EXPECT_EQ(Floor::sAsked, 1);
    ExpectNear(position, KQVector3(0.0f, 0.0f, 2.0f), 0.0f);
    ExpectNear(velocity, KQVector3(1.0f, 2.0f, 3.0f), 0.0f);
}

TEST_F(CollisionForce, WithoutACallbackNothingIsHandled) {
    KQSimCollisionForce::SetCollisionCallback(nullptr);
    tavrin::test::AssertRecorder asserts;
    KQSimCollisionForce force;
    KQVector3 position(0.0f, 0.0f, -1.0f);
    KQVector3 velocity(0.0f, 0.0f, -1.0f);
    float step = 0.1f;
    EXPECT_FALSE(force.Apply(KQVector3(0.0f, 0.0f, 1.0f), position, velocity, 1.0f, step, 0.0f, 1.0f));
    ExpectNear(velocity, KQVector3(0.0f, 0.0f, -1.0f), 0.0f);
    EXPECT_EQ(asserts.Count(), 1u);
}

// A spread bounce keeps the damped speed and leaves within the cone around the mirror
// direction that the spread opens (tan of the angle at most the spread); draws differ.
TEST_F(CollisionForce, SpreadTurnsTheBounceWithinItsConeAtTheSameSpeed) {
    gEffectsRandom.Seed(11);
    KQSimCollisionForce force;
    force.SetSpread(0.3f);
    force.SetDamping(0.5f);
    const KQVector3 mirror = KQVector3(3.0f, 0.0f, 4.0f).Normalized();
    float largestAngle = 0.0f;
    KQVector3 first(0.0f, 0.0f, 0.0f);
    bool varied = false;
    for (int i = 0; i < 64; ++i) {
        KQVector3 position(0.0f, 0.0f, -1.0f);
        KQVector3 velocity(3.0f, 0.0f, -4.0f);
        float step = 0.1f;
        ASSERT_TRUE(force.Apply(KQVector3(0.0f, 0.0f, 1.0f), position, velocity, 1.0f, step, 0.0f, 1.0f));
        EXPECT_NEAR(velocity.Length(), 2.5f, 1e-3f);
        const float angle = std::acos(std::fmin(1.0f, velocity.Normalized().Dot(mirror)));
        largestAngle = std::fmax(largestAngle, angle);
        if (i == 0) first = velocity;
        varied = varied || (velocity - first).Length() > 1e-3f;
    }
    EXPECT_TRUE(varied);
    EXPECT_LE(largestAngle, std::atan(0.3f) + 1e-3f);
    EXPECT_GT(largestAngle, 0.05f);
}

// The stream forms: each kind's parameters after an empty base part, read back into a
// fresh force of the kind; the collision force's handle goes through the installed pair.
struct RoomHandle {
    static inline std::string sWritten;
    static bool Read(std::istream& in, void*& appData) {
        char tag = 0;
        in.read(&tag, 1);
        appData = tag == 'R' ? &sWritten : nullptr;
        return static_cast<bool>(in);
    }
    static bool Write(std::ostream& out, const void* appData) {
        out.put(appData == &sWritten ? 'R' : '-');
        return static_cast<bool>(out);
    }
};

TEST(Force, StreamFormsRoundTrip) {
    std::stringstream wind;
    KQWindForce w;
    w.SetStrength(2.5f);
    w.SetDirection(KQVector3(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(w.Write(wind));
    EXPECT_EQ(wind.str().size(), 16u);
    KQWindForce w2;
    ASSERT_TRUE(w2.Read(wind));
    EXPECT_EQ(w2.GetStrength(), 2.5f);
    ExpectNear(w2.GetDirection(), KQVector3(1.0f, 2.0f, 3.0f), 0.0f);

    std::stringstream gravity;
    auto g = Gravity(true, 1, 9.8f, 0.25f, KQVector3(0.0f, 0.0f, -1.0f), KQVector3(4.0f, 5.0f, 6.0f));
    ASSERT_TRUE(g->Write(gravity));
    ASSERT_EQ(gravity.str().size(), 36u);
    std::int32_t mode = 0;
    std::memcpy(&mode, gravity.str().data(), 4);
    EXPECT_EQ(mode, 1);
    KQAntiGravityForce g2;
    ASSERT_TRUE(g2.Read(gravity));
    EXPECT_EQ(g2.GetMode(), 1);
    EXPECT_EQ(g2.GetStrength(), 9.8f);
    EXPECT_EQ(g2.GetFalloff(), 0.25f);
    ExpectNear(g2.GetCenter(), KQVector3(4.0f, 5.0f, 6.0f), 0.0f);
    ExpectNear(g2.GetDirection(), KQVector3(0.0f, 0.0f, -1.0f), 0.0f);
    EXPECT_EQ(g2.GetForceType(), KQForce::kForceType_Gravity);

    std::stringstream collision;
    KQSimCollisionForce c;
    c.SetSpread(0.2f);
    c.SetDamping(0.75f);
    ASSERT_TRUE(c.Write(collision));
    EXPECT_EQ(collision.str().size(), 8u);  // no write callback: nothing for the handle
    KQSimCollisionForce::SetReadCallback(&RoomHandle::Read);
    KQSimCollisionForce::SetWriteCallback(&RoomHandle::Write);
    c.SetAppData(&RoomHandle::sWritten);
    std::stringstream withRoom;
    ASSERT_TRUE(c.Write(withRoom));
    EXPECT_EQ(withRoom.str().size(), 9u);
    KQSimCollisionForce c2;
    ASSERT_TRUE(c2.Read(withRoom));
    EXPECT_EQ(c2.GetSpread(), 0.2f);
    EXPECT_EQ(c2.GetDamping(), 0.75f);
    EXPECT_EQ(c2.GetAppData(), &RoomHandle::sWritten);
    KQSimCollisionForce::SetReadCallback(nullptr);
    KQSimCollisionForce::SetWriteCallback(nullptr);
}

TEST(Force, TransformsMoveTheCentreAndTurnTheDirections) {
    KQTransform transform;
    KQMatrix33 quarterTurn;
    quarterTurn.SetRotation(KQVector3(0.0f, 0.0f, 1.0f), 1.5707964f);
    transform.SetRotation(quarterTurn);
    transform.SetScale(2.0f);
    transform.SetTranslation(KQVector3(10.0f, 0.0f, 0.0f));

    auto g = Gravity(false, 1, 1.0f, 0.0f, KQVector3(1.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    g->Transform(transform);
    const KQVector3 turned = transform.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    ExpectNear(g->GetDirection(), turned);
    ExpectNear(g->GetCenter(), turned * 2.0f + KQVector3(10.0f, 0.0f, 0.0f));

    KQWindForce w;
    w.SetDirection(KQVector3(1.0f, 0.0f, 0.0f));
    w.Transform(transform);
    ExpectNear(w.GetDirection(), turned);
}

TEST(Force, CopiesTakeTheOwnerFlagsAndParameters) {
    KQWindForce w;
    w.SetOwnerFlagA(1);
    w.SetStrength(3.0f);
    const KQWindForce copy = w;
    EXPECT_EQ(copy.GetOwnerFlagA(), 1);
    EXPECT_EQ(copy.GetOwnerFlagB(), 0);
    EXPECT_EQ(copy.GetStrength(), 3.0f);
    EXPECT_EQ(copy.GetForceType(), KQForce::kForceType_Wind);
}

// A system whose definition asks for gravity takes the shared force's pull; one without
// the flag does not.
TEST(Force, ParticleSystemsApplyTheSharedGravityWhenAsked) {
    KQGravityForce& gravity = KQParticleSystem::GetGravityForce();
    EXPECT_EQ(&gravity, &KQParticleSystem::GetGravityForce());
    gravity.SetStrength(10.0f);
    gravity.SetDirection(KQVector3(0.0f, 0.0f, -1.0f));
    float rise[2] = {0.0f, 0.0f};
    for (int withGravity = 0; withGravity < 2; ++withGravity) {
        gEffectsRandom.Seed(3);
        KQParticleSystem system;
        KQParticleDefinition& d = system.Definition();
        d.life = 5.0f;
        d.speed = 1.0f;
        d.emitterStop = 1.0f;
        d.keyEndTime = 10.0f;
        d.animStop = 10.0f;
        d.gravity = withGravity != 0;
        system.SetDirection(KQVector3(0.0f, 0.0f, 1.0f));
        system.SetNumberOfParticles(4);
        const KQTransform at;
        system.Update(0.5f, at);
        system.Update(1.2f, at);
        system.Update(2.0f, at);
        ASSERT_GT(system.GetNumberOfUsedParticles(), 0u);
        rise[withGravity] = system.GetVelocity(0).z;
    }
    gravity.SetStrength(0.0f);
    EXPECT_NEAR(rise[0], 1.0f, 1e-4f);
    EXPECT_LT(rise[1], rise[0] - 1.0f);
}

}  // namespace
