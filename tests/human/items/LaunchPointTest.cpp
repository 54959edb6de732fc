// A rocket launcher fires from its tip when the way from the head to the tip is clear, and from
// the head when a wall stands between them (the test scene's wall at x = 10); an AI's other
// firearms fire from the head, a player's with his gun camera on from his eye, a rider's
// from his seat.
#include <gtest/gtest.h>

#include "human/soldier/SoldierFixture.h"
#include "render/model/FakeModelOf.h"
#include "scene/node/KQNode.h"
#include "simulation/CombatFixture.h"

namespace {

using human_test::SoldierTest;
using simulation_test::FakeItem;

// A weapon model whose "MuzzleFlashPoint" lies 1 m along x.
class LauncherNode : public KQNode {
public:
    LauncherNode() : mModel("launcher") {
        SetType(kObjectType_ModelNode);
        mModel.AddPoint("MuzzleFlashPoint", KQVector3(1.0f, 0.0f, 0.0f));
    }
    IKQModel* GetModel() const override { return &mModel; }
    IKQModel* GetModelInterface() const override { return &mModel; }

private:
    mutable tavrin::test::FakeRenderModel mModel;
};

class LaunchPointTest : public SoldierTest {
protected:
    // A soldier holding in slot 0 a firearm of that weapon motion type, his head and the
    // weapon model at the point.
    SimHuman& Holding(std::int32_t motionType, const KQVector3& at) {
        SimHuman& s = Make(static_cast<std::uint32_t>(600 + motionType));
        auto* item = new FakeItem(FakeItem::kFirearm, 0);
        item->mMotionType = motionType;
        s.GetInventory()->SetItem(0, item);
        item->Release();
        node_.GetLocalTransform().SetTranslation(at);
        node_.Update();
        s.SetItemNode(0, &node_);
        s.SelectItem(0);
        // An AI's shots leave from his head.
        s.SetControlFlags(SimHuman::kControl_AI);
        s.SetHeadLocation(at);
        return s;
    }
    void TearDown() override {
        for (auto& s : soldiers_) s->SetItemNode(0, nullptr);
        SoldierTest::TearDown();
    }

    LauncherNode node_;
};

TEST_F(LaunchPointTest, ALauncherFiresFromItsTipUnlessAWallStandsBetween) {
    const struct {
        const char* what;
        std::int32_t motionType;
        float x;
        float expectedX;
    } cases[] = {
        {"a launcher in the open", SimHuman::kRocketLauncherMotionType, 5.0f, 6.0f},
        {"a launcher through the wall", SimHuman::kRocketLauncherMotionType, 9.5f, 9.5f},
        {"a rifle", 1, 5.0f, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimHuman& s = Holding(c.motionType, KQVector3(c.x, 2.0f, 1.5f));
        const KQVector3 point = s.GetMuzzlePosition(0);
        EXPECT_NEAR(point.x, c.expectedX, 1e-4f);
        EXPECT_NEAR(point.y, 2.0f, 1e-4f);
        EXPECT_NEAR(point.z, 1.5f, 1e-4f);
    }
    // Nothing selected (255, as after the last grenade): no item, and the shot leaves his head.
    SimHuman& s = Holding(SimHuman::kRocketLauncherMotionType, KQVector3(5.0f, 2.0f, 1.5f));
    EXPECT_NEAR(s.GetMuzzlePosition(255).x, 5.0f, 1e-4f);
}

TEST_F(LaunchPointTest, APlayersShotLeavesHisEyeAndARidersHisSeat) {
    SimHuman& s = Holding(1, KQVector3(5.0f, 2.0f, 1.5f));
    s.SetControlFlags(SimHuman::kControl_Avatar | SimHuman::kControl_SquadMember);
    s.SetEyePoint(KQVector3(5.0f, 2.0f, 1.6f));
    EXPECT_TRUE(s.GetMuzzlePosition(0).IsEqual(KQVector3(5.0f, 2.0f, 1.5f))) << "no camera of his follows him";
    s.SetGunCameraOn(true);
    EXPECT_TRUE(s.GetMuzzlePosition(0).IsEqual(KQVector3(5.0f, 2.0f, 1.6f))) << "his gun camera's eye";
    s.SetGunCameraOn(false);
    s.SetControlFlags(SimHuman::kControl_AI);
    s.UpdateStateFromVehicle(KQVector3(3.0f, 1.0f, 1.2f), KQQuat(), true);
    s.AttachToVehicle(KQVector3(3.0f, 1.0f, 1.2f), KQQuat(), nullptr, 77, 0);
    EXPECT_TRUE(s.GetMuzzlePosition(0).IsEqual(KQVector3(3.0f, 1.0f, 1.2f))) << "riding: from the seat";
}

}  // namespace
