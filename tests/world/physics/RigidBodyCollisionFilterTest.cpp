/*
 * Checks which pairs of physics bodies may collide, judged from a 32-bit word with flags in the
 * low 20 bits and a sub-group in the top 12. The static rules run as a table in both orders, then
 * come the packing of the word and the pool that hands out sub-groups until it is empty. The last
 * test builds bodies with owners and passes them through the filter's pair query, which also tells
 * a projectile's owner what it struck. The pool is static state, so the test that drains it resets
 * it at both ends.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysShapes.h"
#include "support/AssertRecorder.h"
#include "world/physics/ISimBodyOwner.h"
#include "world/physics/RigidBodyCollisionFilter.h"

using Filter = RigidBodyCollisionFilter;

namespace {

constexpr std::uint32_t Word(std::uint32_t flags, std::uint32_t group) { return flags | (group << 20); }

// A body's owner: a soldier, or a projectile that records what struck it.
class Owner : public ISimBodyOwner {
public:
    explicit Owner(Kind kind) : mKind(kind) {}
    Kind GetBodyOwnerKind() const override { return mKind; }
    // The pointer only serves as an identity to compare with what OnHit recorded; the tests never
    // call through it.
    VokSimController* GetVokSimController() override { return reinterpret_cast<VokSimController*>(this); }
    KQSimRoom* GetCurrentRoom() const override { return nullptr; }
    void PackModelIndex(std::uint32_t, std::uint32_t&) const override {}
    void PackPropIndex(std::uint32_t, std::uint32_t&) const override {}

private:
    Kind mKind;
};

class Projectile : public Owner, public IProjectileHitReceiver {
public:
    Projectile() : Owner(kKind_Other) {}
    void OnHit(VokSimController* other) override { hits.push_back(other); }
    // One entry per call, repeats included, so the size tells how often the filter reported.
    std::vector<VokSimController*> hits;
};

}  // namespace

TEST(RigidBodyCollisionFilter, TheRulesAreSymmetric) {
    struct Case {
        const char* name;
        std::uint32_t a, b;
        bool allowed;
    };
    // A shared sub-group refuses a pair only when it is not 0: two words of 0x1 in group 0
    // collide. Where the groups differ or are 0 the flags decide, so a projectile (0x80) meets a
    // bone (0x800) of group 6 but not the word 0x4007 of that same group.
    const Case cases[] = {
        {"own projectile and own soldier", Word(0x80, 5), Word(0x4007, 5), false},
        {"projectile and another soldier's ragdoll", Word(0x80, 5), Word(0x800, 6), true},
        {"projectile and a soldier body (0x2)", Word(0x80, 0), Word(0x4007, 6), false},
        {"sub-group 0 is none", Word(0x1, 0), Word(0x1, 0), true},
        {"two shell casings", 0x10000, 0x10000, false},
        {"a casing and a soldier", 0x10000, Word(0x4007, 3), false},
        {"a casing and plain ground", 0x10000, 0x1, true},
        {"a mounted gun and the ground", 0x403, 0x1, false},
        {"a mounted gun and a casing", 0x403, 0x10000, false},
        {"a door and a vehicle body", 0x1000, 0x200, false},
        {"two ragdoll bones of two soldiers", Word(0x800, 1), Word(0x800, 2), false},
        {"a ragdoll bone and a soldier", Word(0x800, 1), Word(0x4007, 2), false},
        {"two rotor blades", 0x2000, 0x2000, false},
        {"ground group 8 and a vehicle", 0x8, 0x200, false},
        {"ground group 16 and a bone", 0x10, 0x800, false},
        {"ground group 16 and a casing", 0x10, 0x10000, false},
        {"a tread and a vehicle body", 0x20000, 0x200, false},
        {"a tread and a door", 0x20000, 0x1000, false},
        {"a tread and the ground", 0x20000, 0x1, true},
        {"a vehicle and a train car", 0x200, 0x8000, true},
        {"a debris piece and a bone", 0x100, Word(0x800, 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Filter::CollisionsAllowed(c.a, c.b), c.allowed);
        EXPECT_EQ(Filter::CollisionsAllowed(c.b, c.a), c.allowed);
    }
}

TEST(RigidBodyCollisionFilter, FilterWordsPackFlagsAndSubGroup) {
    EXPECT_EQ(Filter::CalcFilterInfo(0x80, 5), 0x00500080u);
    EXPECT_EQ(Filter::GetFlags(0x00500080u), 0x80u);
    EXPECT_EQ(Filter::GetSubgroup(0x00500080u), 5u);
    tavrin::test::AssertRecorder asserts;
    // 4096 is 1 << 12, the first value that 12 bits cannot hold.
    Filter::CalcFilterInfo(0x80, 4096);
    EXPECT_TRUE(asserts.Fired("subGroup < (1<<12)"));
}

TEST(RigidBodyCollisionFilter, SubGroupsAreHandedOutOnceAndReused) {
    Filter::ResetSystemGroups();
    EXPECT_EQ(Filter::GetNewSystemGroup(), 1u);
    std::set<std::uint32_t> seen{1};
    // With the first call that makes 4094 groups, 1 to 4094; the set would come out smaller if one
    // were handed out twice.
    for (int i = 2; i <= 4094; ++i) seen.insert(Filter::GetNewSystemGroup());
    EXPECT_EQ(seen.size(), 4094u);
    EXPECT_EQ(*seen.rbegin(), 4094u);
    {
        tavrin::test::AssertRecorder asserts;
        // The pool is empty: the answer is 0, which the rules read as no group at all, and the
        // assertion fires.
        EXPECT_EQ(Filter::GetNewSystemGroup(), 0u);
        EXPECT_TRUE(asserts.Fired("m_currentFreeSystemGroup < ((1 << 12) - 1)"));
    }
    // A soldier that goes gives its group back; the next soldier takes it, and a group
    // given back twice is handed out once.
    Filter::ReleaseSystemGroup(77);
    Filter::ReleaseSystemGroup(77);
    Filter::ReleaseSystemGroup(0);
    // Of 4094 only one is back: the second release of 77 and the release of 0 changed nothing,
    // hence 4093.
    EXPECT_EQ(Filter::GetNumSystemGroupsInUse(), 4093u);
    EXPECT_EQ(Filter::GetNewSystemGroup(), 77u);
    tavrin::test::AssertRecorder asserts;
    // Were 77 queued twice, this call would return it again.
    EXPECT_EQ(Filter::GetNewSystemGroup(), 0u);
    Filter::ResetSystemGroups();
}

TEST(RigidBodyCollisionFilter, AProjectileMeetingASoldierIsToldAndPhantomsStayOffVehicles) {
    Filter filter;
    Owner soldier(ISimBodyOwner::kKind_Human);
    Projectile projectile;
    auto* sphere = new plat::phys::SphereShape(0.1f);
    plat::phys::BodyDesc desc;
    desc.shape = sphere;
    desc.filterWord = Word(0x80, 5);
    plat::phys::RigidBody shot(desc);
    shot.SetOwner(static_cast<ISimBodyOwner*>(&projectile));
    desc.filterWord = Word(0x800, 6);
    plat::phys::RigidBody bone(desc);
    bone.SetOwner(static_cast<ISimBodyOwner*>(&soldier));
    // Same flags as bone, but group 5 like the shot: the sub-group alone turns the answer from
    // true to false.
    desc.filterWord = Word(0x800, 5);
    plat::phys::RigidBody ownBone(desc);
    ownBone.SetOwner(static_cast<ISimBodyOwner*>(&soldier));
    desc.filterWord = Word(0x4007, 6);
    plat::phys::RigidBody ownerless(desc);
    // Drops the creator's reference once the bodies are built, as desc.shape serves all four
    // constructors.
    sphere->RemoveReference();

    const auto side = [](plat::phys::RigidBody& body) {
        plat::phys::Collidable c;
        c.filterWord = body.GetFilterWord();
        c.body = &body;
        return c;
    };
    // Another soldier's bone: told, and the two collide (in either order).
    EXPECT_TRUE(filter.IsPairEnabled(side(shot), side(bone)));
    EXPECT_TRUE(filter.IsPairEnabled(side(bone), side(shot)));
    // One report per query, so asking in both orders gives two.
    ASSERT_EQ(projectile.hits.size(), 2u);
    EXPECT_EQ(projectile.hits[0], soldier.GetVokSimController());
    // The shooter's own bone, and a soldier body without an owner: neither told nor met.
    EXPECT_FALSE(filter.IsPairEnabled(side(shot), side(ownBone)));
    EXPECT_FALSE(filter.IsPairEnabled(side(shot), side(ownerless)));
    EXPECT_EQ(projectile.hits.size(), 2u);

    // phantom and ground carry the same word 0x1, so the kind alone makes the vehicle ignore one
    // and meet the other.
    plat::phys::Collidable vehicle, phantom, ground;
    vehicle.filterWord = 0x200;
    phantom.filterWord = 0x1;
    phantom.kind = plat::phys::kBroadPhase_Phantom;
    ground.filterWord = 0x1;
    EXPECT_FALSE(filter.IsPairEnabled(vehicle, phantom));
    EXPECT_FALSE(filter.IsPairEnabled(phantom, vehicle));
    EXPECT_TRUE(filter.IsPairEnabled(vehicle, ground));
    EXPECT_FALSE(filter.IsRayEnabled(Word(0x80, 5), Word(0x4007, 5)));
    EXPECT_FALSE(filter.IsShapeEnabled(0x1, 0x400));
}
