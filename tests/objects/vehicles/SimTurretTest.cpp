// The turret on a small node tree of its own (a base turning about z with a gun on it tilting
// about -y, the gun's model holding "WeaponFX1" 2 m along its barrel): aiming straight
// ahead, a traverse at its speed, the short way across ±π, limits, a fixed angle, the stream
// form restoring the poses exactly, and the artists' lines of a missing muzzle point and a
// third component.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "core/containers/KQArray.h"
#include "objects/guns/GunFixture.h"
#include "objects/vehicles/SimTurret.h"
#include "render/model/FakeModelOf.h"
#include "scene/node/KQNode.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace objects_test {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFrame = 1.0f / 60.0f;

// The base 1 m up on a root at (5, 0, 0); the gun 0.5 m ahead on the base.
struct TurretTree {
    explicit TurretTree(bool muzzlePoint = true) {
        root = std::make_unique<KQNode>();
        root->GetLocalTransform().SetTranslation(KQVector3(5.0f, 0.0f, 0.0f));
        base = new GunModelNode(new tavrin::test::FakeRenderModel("base"), "base.pob");
        base->GetLocalTransform().SetTranslation(KQVector3(0.0f, 0.0f, 1.0f));
        auto* barrel = new tavrin::test::FakeRenderModel("gun");
        if (muzzlePoint) barrel->AddPoint("WeaponFX1", KQVector3(2.0f, 0.0f, 0.0f));
        gun = new GunModelNode(barrel, "gun.pob");
        gun->GetLocalTransform().SetTranslation(KQVector3(0.5f, 0.0f, 0.0f));
        base->AddChild(gun);
        root->AddChild(base);
        root->Update();
        turret.AddComponent(base, KQVector3(0.0f, 0.0f, 1.0f));
        turret.SetComponentSpeed(0, 1.0f);
        turret.SetComponentLimits(0, -kPi, kPi);
        turret.AddComponent(gun, KQVector3(0.0f, -1.0f, 0.0f));
        turret.SetComponentSpeed(1, 1.0f);
        turret.SetComponentLimits(1, -0.2f, 0.8f);
        turret.InitializeComponents();
    }
    // Frames of aiming; the number it took to come on target (-1: never).
    int Aim(int frames) {
        int onTargetAt = -1;
        for (int i = 0; i < frames; ++i) {
            turret.AimAt(true, kFrame);
            if (turret.IsOnTarget() && onTargetAt < 0) onTargetAt = i;
        }
        return onTargetAt;
    }
    // A level point in the base's plane at that angle from the turret's forward.
    KQVector3 Around(float angle) const {
        return KQVector3(5.0f + 20.0f * std::cos(angle), 20.0f * std::sin(angle), 1.0f);
    }
    float Angle(std::uint32_t i) const { return turret.GetComponent(i).mAngle; }

    std::unique_ptr<KQNode> root;
    KQNode* base = nullptr;
    KQNode* gun = nullptr;
    SimTurret turret;
};

TEST(SimTurretTest, ATargetStraightAheadLeavesTheAnglesAndIsOnTarget) {
    TurretTree tree;
    tree.turret.SetTarget(tree.Around(0.0f));
    tree.Aim(1);
    EXPECT_FLOAT_EQ(tree.Angle(0), 0.0f);
    EXPECT_TRUE(tree.turret.IsOnTarget());
    EXPECT_TRUE(tree.turret.IsWithinLimits());
    EXPECT_FALSE(tree.turret.HasMoved(0));
    // The muzzle is "WeaponFX1" 2 m along the gun, which points along x.
    const KQVector3 muzzle = tree.turret.GetMuzzlePosition();
    EXPECT_NEAR(muzzle.x, 7.5f, 1e-4f);
    EXPECT_NEAR(muzzle.z, 1.0f, 1e-4f);
    EXPECT_NEAR(tree.turret.GetMuzzleDirection().x, 1.0f, 1e-5f);
    EXPECT_NEAR(tree.turret.GetBasePosition().x, 5.0f, 1e-5f);
}

TEST(SimTurretTest, ATraverseOfNinetyDegreesAtOneRadianASecondTakesAQuarterTurnOfTime) {
    TurretTree tree;
    tree.turret.SetTarget(tree.Around(kPi / 2.0f));
    const int onTarget = tree.Aim(120);
    EXPECT_NEAR(tree.Angle(0), kPi / 2.0f, 1e-4f);
    // On target once at most 2 degrees are left, a little before the turn ends at 1.571 s.
    EXPECT_NEAR(onTarget * kFrame, kPi / 2.0f - SimTurret::kOnTargetAngle, 2.0f * kFrame);
    TurretTree timed;
    timed.turret.SetTarget(timed.Around(kPi / 2.0f));
    int frames = 0;
    while (timed.Angle(0) < kPi / 2.0f - 1e-4f && frames < 200) {
        timed.turret.AimAt(true, kFrame);
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 1.571f, kFrame);
    EXPECT_TRUE(timed.turret.HasMoved(0));
}

TEST(SimTurretTest, ATargetAcrossThePiLineIsReachedTheShortWayAndBeyondTheLimitIsHeldThere) {
    TurretTree tree;
    tree.turret.SetComponentSpeed(0, 100.0f);
    tree.turret.SetTarget(tree.Around(3.0f));
    tree.Aim(3);
    ASSERT_NEAR(tree.Angle(0), 3.0f, 1e-3f);
    tree.turret.SetComponentSpeed(0, 1.0f);
    tree.turret.SetTarget(tree.Around(-3.0f));
    tree.Aim(1);
    EXPECT_GT(tree.Angle(0), 3.0f) << "it turns on through +π";
    tree.Aim(30);
    EXPECT_NEAR(tree.Angle(0), -3.0f, 1e-3f) << "wrapped, never sweeping back through 0";

    // The gun tilts at most 0.8 up: a point far above leaves it there.
    TurretTree high;
    high.turret.SetComponentSpeed(1, 10.0f);
    high.turret.SetTarget(KQVector3(6.0f, 0.0f, 50.0f));
    high.Aim(60);
    EXPECT_FLOAT_EQ(high.Angle(1), 0.8f);
    EXPECT_FALSE(high.turret.IsWithinLimits());
}

TEST(SimTurretTest, AFixedAngleHoldsTheGunWhateverTheTarget) {
    TurretTree tree;
    tree.turret.SetTarget(tree.Around(0.0f));
    tree.turret.SetFixedAngle(1, 0.5f);
    tree.Aim(60);
    EXPECT_NEAR(tree.Angle(1), 0.5f, 1e-5f);
    EXPECT_GT(tree.turret.GetMuzzleDirection().z, 0.4f) << "elevated";
    tree.turret.ClearFixedAngle(1);
    tree.Aim(60);
    EXPECT_NEAR(tree.Angle(1), 0.0f, 1e-5f);
    // Back to rest from anywhere.
    tree.turret.SetTarget(tree.Around(1.0f));
    tree.Aim(20);
    ASSERT_GT(tree.Angle(0), 0.2f);
    for (int i = 0; i < 120; ++i) tree.turret.ReturnToRest(true, kFrame);
    EXPECT_FLOAT_EQ(tree.Angle(0), 0.0f);
}

TEST(SimTurretTest, TheStreamFormRestoresEveryNodeExactlyAndAShortOneChangesNothing) {
    TurretTree tree;
    tree.turret.SetTarget(KQVector3(8.0f, 9.0f, 4.0f));
    tree.turret.SetTolerance(0.25f);
    tree.Aim(17);
    tree.turret.SetDisabled(true);
    std::ostringstream out;
    tree.turret.Write(out);
    EXPECT_EQ(out.str().size(), 12u + 3u + 4u + 3u + 2u * 4u);

    TurretTree copy;
    std::istringstream in(out.str());
    copy.turret.Read(in);
    ASSERT_TRUE(in);
    EXPECT_TRUE(copy.turret.IsDisabled());
    EXPECT_FLOAT_EQ(copy.turret.GetTolerance(), 0.25f);
    for (std::uint32_t i = 0; i < 2; ++i) EXPECT_EQ(copy.Angle(i), tree.Angle(i)) << i;
    const KQMatrix33& a = tree.gun->GetLocalTransformConst().GetRotation();
    const KQMatrix33& b = copy.gun->GetLocalTransformConst().GetRotation();
    const KQMatrix33& c = tree.base->GetLocalTransformConst().GetRotation();
    const KQMatrix33& d = copy.base->GetLocalTransformConst().GetRotation();
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(a.m[k], b.m[k]) << k;
        EXPECT_EQ(c.m[k], d.m[k]) << k;
    }
    // A disabled turret does not aim.
    const float before = copy.Angle(0);
    copy.turret.SetTarget(copy.Around(-2.0f));
    copy.Aim(10);
    EXPECT_EQ(copy.Angle(0), before);

    for (std::size_t cut = 0; cut < out.str().size(); ++cut) {
        TurretTree part;
        std::istringstream shortIn(out.str().substr(0, cut));
        part.turret.Read(shortIn);
        EXPECT_FALSE(shortIn) << cut;
        EXPECT_FALSE(part.turret.IsDisabled()) << cut;
    }
}

TEST(SimTurretTest, AMissingMuzzlePointAndAThirdComponentAreTheArtistsToHear) {
    tavrin::test::ChannelCapture artists(2);
    tavrin::test::AssertRecorder asserts;
    TurretTree tree(false);
    EXPECT_NE(artists.Text().find("ARTIST_OUT: FATAL ERROR: SimTurret has no WeaponFX1 helper point for muzzle flashes!"),
              std::string::npos)
        << artists.Text();
    EXPECT_TRUE(asserts.Fired("hasMuzzleFlashHelperPoint"));
    const KQVector3 muzzle = tree.turret.GetMuzzlePosition();
    EXPECT_NEAR(muzzle.x, 5.5f, 1e-5f) << "the gun node's own origin";

    artists.Clear();
    KQNode extra;
    EXPECT_EQ(tree.turret.AddComponent(&extra, KQVector3(1.0f, 0.0f, 0.0f)), SimTurret::kNoComponent);
    EXPECT_EQ(tree.turret.AddComponent(&extra, KQVector3(1.0f, 0.0f, 0.0f)), SimTurret::kNoComponent);
    EXPECT_EQ(tree.turret.GetNumComponents(), 2u);
    std::string text = artists.Text();
    EXPECT_NE(text.find("ARTIST_OUT: "), std::string::npos);
    EXPECT_EQ(text.find("ARTIST_OUT: "), text.rfind("ARTIST_OUT: ")) << "one line";

    SimTurret empty;
    EXPECT_FLOAT_EQ(empty.GetMuzzleDirection().x, 1.0f);
    EXPECT_FLOAT_EQ(empty.GetMuzzlePosition().LengthSquared(), 0.0f);
    EXPECT_FLOAT_EQ(empty.GetBasePosition().LengthSquared(), 0.0f);
}

}  // namespace
}  // namespace objects_test
