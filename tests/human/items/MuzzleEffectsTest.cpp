// A soldier's muzzle effects as his burst starts and ends: a gun's repeating flash on its
// weapon node at the muzzle point (half the time between shots, the burst's count or an
// automatic's endless run), ended with the burst; a rocket launcher's back and front blasts;
// nothing for a grenade launcher.
#include <gtest/gtest.h>

#include <vector>

#include "data/equipment/GunFile.h"
#include "human/soldier/SoldierFixture.h"
#include "render/model/FakeModelOf.h"
#include "scene/node/KQNode.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "simulation/CombatFixture.h"

namespace {

using human_test::SoldierTest;
using simulation_test::FakeItem;

// A weapon model with a muzzle point 1 m along x and a back-blast point 1 m behind.
class WeaponNode : public KQNode {
public:
    WeaponNode() : mModel("weapon") {
        // Both points are in the model's own frame. Holding puts the node at x = 5, so in the
        // world they lie at x = 6 and x = 4.
        SetType(kObjectType_ModelNode);
        mModel.AddPoint("MuzzleFlashPoint", KQVector3(1.0f, 0.0f, 0.0f));
        mModel.AddPoint("BackBlastPoint", KQVector3(-1.0f, 0.0f, 0.0f));
    }
    IKQModel* GetModel() const override { return &mModel; }
    IKQModel* GetModelInterface() const override { return &mModel; }

private:
    // Mutable because the const getters hand out a pointer through which the model can be changed.
    mutable tavrin::test::FakeRenderModel mModel;
};

// Stands in as the effects manager for as long as it lives: the constructor installs it and keeps
// the one it displaced, and the destructor puts that one back. Calls are only written down, so a
// test reads them in the order they came.
class RecordedMuzzleEffects : public IVokEffectsMgr {
public:
    RecordedMuzzleEffects() : mPrevious(IVokEffectsMgr::Set(this)) {}
    ~RecordedMuzzleEffects() override { IVokEffectsMgr::Set(mPrevious); }
    void AddMuzzleFlash(KQNode* node, IActor* actor, float size, float halfPeriod, std::uint32_t count,
                        const KQVector3& position, const KQQuat&) override {
        mFlashes.push_back({node, actor, size, halfPeriod, count, position});
    }
    void RemoveMuzzleFlashes(KQNode* node) override { mStops.push_back(node); }
    EffectsBase* CreateComboEffect(std::int32_t preset, const KQVector3& position, const KQVector3& point,
                                   KQInstanceObject*, Room*, Actor*, float, float, float, float, float) override {
        mBlasts.push_back({preset, position, point});
        // No effect is made, so the caller gets null; the rocket launcher's second blast is still
        // asked for after the first returned it.
        return nullptr;
    }
    struct Flash {
        const KQNode* node;
        const IActor* actor;
        float size, halfPeriod;
        std::uint32_t count;
        KQVector3 at;
    };
    struct Blast {
        std::int32_t preset;
        KQVector3 at, direction;
    };
    std::vector<Flash> mFlashes;
    std::vector<const KQNode*> mStops;
    std::vector<Blast> mBlasts;

private:
    IVokEffectsMgr* mPrevious;
};

class MuzzleEffectsTest : public SoldierTest {
protected:
    SimHuman& Holding(std::int32_t motionType, const SelectiveOption* option) {
        // The number follows the count of soldiers, not the motion type as in LaunchPointTest,
        // since two of the flash cases share type 1.
        SimHuman& s = Make(static_cast<std::uint32_t>(700 + soldiers_.size()));
        auto* item = new FakeItem(FakeItem::kFirearm, 0);
        item->mMotionType = motionType;
        item->mOption = option;
        item->mRounds = 30;
        s.GetInventory()->SetItem(0, item);
        // The inventory keeps its own hold on the item, so the reference from new is given up
        // here.
        item->Release();
        node_.GetLocalTransform().SetTranslation(KQVector3(5.0f, 2.0f, 1.5f));
        // Brings the world transform up to the new translation, which the blasts' world positions
        // depend on.
        node_.Update();
        // Set before the selection, because selecting a slot that has no node can leave the hand
        // without a weapon node.
        s.SetItemNode(0, &node_);
        s.SelectItem(0);
        return s;
    }
    void TearDown() override {
        // The node belongs to this fixture and is destroyed before the base's soldiers, so each
        // must let go of it first.
        for (auto& s : soldiers_) s->SetItemNode(0, nullptr);
        SoldierTest::TearDown();
    }

    WeaponNode node_;
    RecordedMuzzleEffects effects_;
};

TEST_F(MuzzleEffectsTest, AGunsFlashRepeatsAtHalfItsShotIntervalForItsBurst) {
    SelectiveOption automatic, burst, single;
    automatic.mRateOfFire = 600;
    automatic.mIsFullAuto = true;
    burst.mRateOfFire = 900;
    burst.mRoundsPerPull = 3;
    // Half the time between shots is 30 / rate: 600 a minute gives 0.05 s, 900 gives 1/30 s. A
    // halfPeriod of -1 marks a case without a rate. The automatic's count is not limited by the 30
    // rounds loaded.
    const struct {
        const char* what;
        std::int32_t type;
        const SelectiveOption* option;
        float halfPeriod;
        std::uint32_t count;
    } cases[] = {
        {"an automatic rifle", 1, &automatic, 0.05f, 1000000u},
        {"a three-round burst", 2, &burst, 1.0f / 30.0f, 3u},
        {"a pistol without a fire mode", 0, nullptr, -1.0f, 1u},
        {"a single shot without a rate", 1, &single, -1.0f, 1u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One recorder serves all the cases, so what the last one left must go before the counts
        // are checked.
        effects_.mFlashes.clear();
        effects_.mStops.clear();
        SimHuman& s = Holding(c.type, c.option);
        s.StartedShooting();
        ASSERT_EQ(effects_.mFlashes.size(), 1u);
        const RecordedMuzzleEffects::Flash& f = effects_.mFlashes[0];
        EXPECT_EQ(f.node, &node_);
        EXPECT_EQ(f.actor, s.GetActor());
        EXPECT_EQ(f.count, c.count);
        // BurstInterval gives FLT_MAX for a rate of 0, and half of that is still far above the
        // bound.
        if (c.halfPeriod > 0.0f) EXPECT_NEAR(f.halfPeriod, c.halfPeriod, 1e-6f);
        else EXPECT_GT(f.halfPeriod, 1.0e6f) << "no rate: one flash, never repeated";
        EXPECT_EQ(f.at, KQVector3(1.0f, 0.0f, 0.0f)) << "in the weapon node's frame";
        EXPECT_TRUE(effects_.mBlasts.empty());
        s.StoppedShooting();
        // Comparing the whole list also proves that the flash was stopped just once.
        EXPECT_EQ(effects_.mStops, std::vector<const KQNode*>{&node_});
    }
}

TEST_F(MuzzleEffectsTest, ARocketLauncherBlastsBothWaysAndAGrenadeLauncherNeither) {
    SimHuman& rocket = Holding(SimHuman::kRocketLauncherMotionType, nullptr);
    rocket.StartedShooting();
    ASSERT_EQ(effects_.mBlasts.size(), 2u);
    // The back blast is expected first. It starts at 5 - 1 = 4 and points along +x, the front one
    // at 5 + 1 = 6 and points along -x, so each is directed towards the other end of the weapon.
    EXPECT_EQ(effects_.mBlasts[0].preset, 6);
    EXPECT_NEAR(effects_.mBlasts[0].at.x, 4.0f, 1e-5f) << "behind, in the world";
    EXPECT_NEAR(effects_.mBlasts[0].direction.x, 1.0f, 1e-5f);
    EXPECT_EQ(effects_.mBlasts[1].preset, 7);
    EXPECT_NEAR(effects_.mBlasts[1].at.x, 6.0f, 1e-5f);
    EXPECT_NEAR(effects_.mBlasts[1].direction.x, -1.0f, 1e-5f);
    rocket.StoppedShooting();
    EXPECT_TRUE(effects_.mFlashes.empty());
    EXPECT_TRUE(effects_.mStops.empty()) << "a launcher has no flash to stop";

    // Only the blasts need clearing, as the other two lists were just found empty.
    effects_.mBlasts.clear();
    // The pistol above has no fire mode either and still flashes once, so it is the motion type 3
    // that keeps this one without effects.
    SimHuman& grenade = Holding(3, nullptr);
    grenade.StartedShooting();
    grenade.StoppedShooting();
    EXPECT_TRUE(effects_.mBlasts.empty());
    EXPECT_TRUE(effects_.mFlashes.empty());
    EXPECT_TRUE(effects_.mStops.empty());
}

}  // namespace
