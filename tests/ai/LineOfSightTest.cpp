// The AI manager's line of fire on a real collision world: walls of the static mesh and a
// target's box body, cast through by the ray (radius 0) and by the swept sphere: a wall
// between blocks, the target behind answers for itself, a hit just past the point blocks
// only within 0.25 of it, a sphere catches a corner the ray slips by, and the collision
// mode passes over a see-through wall for both.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "ai/VokAIMgr.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "render/resources/KQCollisionChunk.h"
#include "simulation/CombatFixture.h"
#include "world/physics/SimScenePhysics.h"

namespace {

using simulation_test::CombatController;

// The see-through walls' shape group (map flag 0x08), which collision mode 1 passes over.
constexpr std::uint32_t kSeeThroughGroup = 1;

// An upright wall of the static mesh across the x axis at x, from y0 to y1, 0 to 3 high.
void AddWall(KQCollisionChunk& chunk, float x, float y0, float y1, std::uint32_t shapeGroup = 0) {
    auto& vertices = chunk.GetVertexArray();
    const auto first = static_cast<std::uint16_t>(vertices.size());
    vertices.insert(vertices.end(), {KQVector3(x, y0, 0.0f), KQVector3(x, y1, 0.0f), KQVector3(x, y1, 3.0f),
                                     KQVector3(x, y0, 3.0f)});
    KQCollisionGroup wall;
    wall.wallProperties = shapeGroup;
    // Two triangles, then the packed surface word a map's group carries after them.
    wall.SetIndexCount(7, true);
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    for (std::uint32_t i = 0; i < 6; ++i) wall.SetIndex(i, first + indices[i]);
    wall.SetIndex(6, 0);
    chunk.GetGroupArray().push_back(wall);
}

class LineOfSightTest : public simulation_test::CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        scene_->mPhysicsRays = true;
        ai_ = VokAIMgr::Create();
        ASSERT_EQ(ai_->Initialize(), 0);
    }
    void TearDown() override {
        if (targetBody_) scene_->GetPhysics()->RemoveRigidBody(targetBody_.get());
        delete ai_;
        CombatTest::TearDown();
    }
    // The world of the walls; the scene owns it.
    void Build(const KQCollisionChunk& chunk) {
        auto* physics = new SimScenePhysics();
        // Without a collision cache it answers false (the trees were built here, not read).
        physics->InitializeHavokWorld(&chunk, 1,
                                      KQBoundbox(KQVector3(-20.0f, -20.0f, -1.0f), KQVector3(40.0f, 20.0f, 5.0f)),
                                      nullptr);
        ASSERT_NE(physics->GetHavokWorld(), nullptr);
        scene_->SetPhysics(physics);
    }
    // A crate's box body of half size 0.5 standing at the point, owned by object 5.
    CombatController* Target(const KQVector3& at) {
        CombatController* crate = Make(5, 182, at);
        auto* box = new plat::phys::BoxShape(0.5f, 0.5f, 0.5f);
        plat::phys::BodyDesc desc;
        desc.shape = box;
        for (int i = 0; i < 3; ++i) desc.position[i] = at[i];
        targetBody_ = std::make_unique<plat::phys::RigidBody>(desc);
        box->RemoveReference();
        targetBody_->SetOwner(static_cast<ISimBodyOwner*>(crate));
        EXPECT_TRUE(scene_->GetPhysics()->AddRigidBody(targetBody_.get()));
        return crate;
    }
    bool Sees(const KQVector3& from, const KQVector3& to, float radius, std::uint32_t mode = 3,
              const VokSimController* target = nullptr) {
        KQVector3 hit(0.0f, 0.0f, 0.0f);
        return ai_->HasLineOfFire(from, to, radius, mode, target, nullptr, hit);
    }

    VokAIMgr* ai_ = nullptr;
    std::unique_ptr<plat::phys::RigidBody> targetBody_;
};

TEST_F(LineOfSightTest, AWallBetweenBlocksAndTheTargetBehindItAnswersOnlyWhenNothingIsBefore) {
    KQCollisionChunk chunk;
    AddWall(chunk, 5.0f, -2.0f, 2.0f);
    Build(chunk);
    const KQVector3 from(0.0f, 0.0f, 1.0f);
    const VokSimController* target = Target(KQVector3(10.0f, 0.0f, 1.0f));
    ASSERT_NE(target, nullptr);
    for (const float radius : {0.0f, 0.2f}) {
        SCOPED_TRACE(radius);
        EXPECT_FALSE(Sees(from, KQVector3(10.0f, 0.0f, 1.0f), radius)) << "the wall at 5 before the point";
        EXPECT_FALSE(Sees(from, KQVector3(10.0f, 0.0f, 1.0f), radius, 3, target)) << "the wall is hit, not the target";
        // From beside the wall (1 m past its end where the line crosses it): the target is the
        // first thing met.
        const KQVector3 aside(0.0f, 6.0f, 1.0f);
        EXPECT_TRUE(Sees(aside, KQVector3(10.0f, 0.0f, 1.0f), radius, 3, target));
        // Without a target the crate itself blocks a point behind it.
        EXPECT_FALSE(Sees(aside, KQVector3(12.0f, -0.8f, 1.0f), radius));
    }
    KQVector3 hit(0.0f, 0.0f, 0.0f);
    ASSERT_FALSE(ai_->HasLineOfFire(from, KQVector3(10.0f, 0.0f, 1.0f), 0.0f, 3, nullptr, nullptr, hit));
    EXPECT_NEAR(hit.x, 5.0f, 0.1f) << "the ray's hit point comes back";
}

TEST_F(LineOfSightTest, AHitPastThePointBlocksOnlyWithinAQuarterMetreOfIt) {
    // Walls behind points at x = 5 (y = 0) and x = 15 (y = 10), each as far past as the case
    // says; the sphere's hit is its centre, so its wall stands the radius farther.
    struct Case {
        const char* what;
        float radius, past;
        bool clear;
    } const cases[] = {
        {"ray, 0.2 past", 0.0f, 0.2f, false},
        {"ray, 0.3 past", 0.0f, 0.3f, true},
        {"sphere, 0.2 past", 0.2f, 0.2f, false},
        {"sphere, 0.3 past", 0.2f, 0.3f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KQCollisionChunk chunk;
        AddWall(chunk, 5.0f + c.past + c.radius, -1.0f, 1.0f);
        Build(chunk);
        EXPECT_EQ(Sees(KQVector3(0.0f, 0.0f, 1.0f), KQVector3(5.0f, 0.0f, 1.0f), c.radius), c.clear);
    }
}

TEST_F(LineOfSightTest, TheSphereCatchesACornerTheRayMissesAndTheModePassesSeeThroughWalls) {
    KQCollisionChunk chunk;
    AddWall(chunk, 5.0f, -3.0f, 0.1f);  // its end 0.15 from the line at y = 0.25
    AddWall(chunk, 5.0f, 6.0f, 14.0f, kSeeThroughGroup);
    Build(chunk);
    const KQVector3 from(0.0f, 0.25f, 1.0f), to(10.0f, 0.25f, 1.0f);
    EXPECT_TRUE(Sees(from, to, 0.0f)) << "the ray passes the corner";
    EXPECT_TRUE(Sees(from, to, 0.1f)) << "a thin sphere too";
    EXPECT_FALSE(Sees(from, to, 0.2f)) << "a sphere of 0.2 grazes it";

    const KQVector3 behind(0.0f, 10.0f, 1.0f), past(10.0f, 10.0f, 1.0f);
    for (const float radius : {0.0f, 0.2f}) {
        SCOPED_TRACE(radius);
        EXPECT_FALSE(Sees(behind, past, radius, 0)) << "mode 0 stops at every wall";
        EXPECT_TRUE(Sees(behind, past, radius, 1)) << "mode 1 passes the see-through one";
    }
}

}  // namespace
