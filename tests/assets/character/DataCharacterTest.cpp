// The characters of data/ (written by charmake: the soldier and the two woodland bodies of
// the player's model set) read as the game reads them, on the recording renderer: the
// skinned model, the 26-bone skeleton and the helper points the soldier's code asks for,
// and a motion manager playing the walk of data/motion on the soldier.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "SmtWriter.h"
#include "assets/anim/Bone.h"
#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionNames.h"
#include "assets/character/CharacterLoader.h"
#include "assets/character/MotionManager.h"
#include "assets/model/ModelTestSupport.h"
#include "core/math/KQFastMath.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "support/TestEnvironment.h"

namespace {

class DataCharacterTest : public tavrin::test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        source = tavrin::test::SourceDir();
        if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        KQFastMath::BuildTables();
        const std::vector<smt::SkeletonBone>& skeleton = smt::SoldierSkeleton();
        bones.SetNumBones(static_cast<std::uint16_t>(skeleton.size()));
        for (std::size_t i = 0; i < skeleton.size(); ++i) bones.SetBoneName(static_cast<std::uint16_t>(i), skeleton[i].name);
    }
    bool ReadSoldier(CharacterLoader& loader, const std::string& name = "soldier.chr") {
        std::ifstream in(source + "/data/character/" + name, std::ios::binary);
        return in.is_open() && loader.Read(in, KQString(name.c_str()), &bones);
    }

    std::string source;
    BoneList bones;
};

TEST_F(DataCharacterTest, EachCharacterIsASkinnedModelOnTheTwentySixBones) {
    for (const char* name : {"soldier.chr", "body_woods_a.chr", "body_woods_b.chr"}) {
        SCOPED_TRACE(name);
        CharacterLoader loader;
        ASSERT_TRUE(ReadSoldier(loader, name));
        EXPECT_EQ(loader.GetNumBones(), 26);
        ASSERT_NE(loader.GetRoot(), nullptr);
        EXPECT_EQ(loader.GetRoot()->GetBoneIndex(), 0);
        // Every bone of the list has its bone, and the bind pose is the skeleton's rest pose.
        for (std::uint32_t i = 0; i < 26; ++i) EXPECT_NE(loader.GetBoneLoaders()[i].bone, nullptr) << i;
        const KQVector3 hand = loader.GetBoneLoaders()[15].translation;
        EXPECT_NEAR(hand.x, 0.0f, 1e-5f);
        EXPECT_NEAR(hand.y, 0.18f, 1e-5f) << "the left hand, on the left (+y)";
        EXPECT_NEAR(hand.z, 0.86f, 1e-5f);

        auto* model = dynamic_cast<KQModelEdit*>(loader.GetModel());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(std::string(model->GetName()), name);
        ASSERT_EQ(model->GetNumberOfMeshes(), 3u) << "one mesh per material: cloth, skin, leather";
        for (std::uint16_t m = 0; m < 3; ++m) {
            const KQTriListMesh* mesh = model->GetMesh(m);
            EXPECT_EQ(mesh->GetShaderType(), 3u);
            const KQMeshGeometry* geometry = mesh->GetGeometry();
            ASSERT_NE(geometry, nullptr);
            EXPECT_EQ(geometry->GetVertexFormat(), 10u);
            for (std::uint32_t v = 0; v < geometry->GetNumberOfVertices(); ++v) {
                ASSERT_LT(geometry->GetBoneIndex(v, 0), 26u);
                ASSERT_FLOAT_EQ(geometry->GetBoneWeight(v, 0), 1.0f);
            }
        }

        // The named points, each on its bone; the rain points apart and unnamed.
        struct Point {
            const char* name;
            std::uint16_t bone;
        };
        const Point points[] = {{"shoulder", 18}, {"grip", 15}, {"trigger", 22}, {"seat", 0},
                                {"pistolholster", 0}, {"rifleholster", 10}, {"rocketholster", 10}};
        ASSERT_EQ(loader.GetHelperPoints().Size(), std::size(points));
        for (const Point& p : points) {
            bool found = false;
            for (std::uint16_t i = 0; i < loader.GetHelperPoints().Size(); ++i) {
                const HelperPoint& point = loader.GetHelperPoints()[i];
                if (point.name == p.name) {
                    found = true;
                    EXPECT_EQ(point.mBoneIndex, p.bone) << p.name;
                }
            }
            EXPECT_TRUE(found) << p.name;
        }
        EXPECT_EQ(loader.GetRainPoints().Size(), 3);
    }
}

TEST_F(DataCharacterTest, ASecondSoldierSharesTheRegisteredModelAndReadsHisOwnSkeleton) {
    CharacterLoader first;
    ASSERT_TRUE(ReadSoldier(first));
    const std::size_t models = Models().GetCount();
    {
        CharacterLoader second;
        ASSERT_TRUE(ReadSoldier(second)) << "the model portion is parsed past";
        EXPECT_EQ(second.GetModel(), first.GetModel());
        EXPECT_EQ(Models().GetCount(), models) << "no second model";
        EXPECT_EQ(second.GetNumBones(), 26);
        EXPECT_NE(second.GetRoot(), first.GetRoot());
        EXPECT_EQ(second.GetHelperPoints().Size(), first.GetHelperPoints().Size());
    }
    // The second's reference went back with it; the first still draws.
    ASSERT_NE(dynamic_cast<KQModelEdit*>(first.GetModel()), nullptr);
    EXPECT_EQ(dynamic_cast<KQModelEdit*>(first.GetModel())->GetNumberOfMeshes(), 3u);
}

TEST_F(DataCharacterTest, TheWalkOfTheDataBankMovesTheSoldiersHelperPointsWithTheirBones) {
    MotionBank bank;
    {
        std::ifstream in(source + "/data/motion/motion.dat", std::ios::binary);
        ASSERT_TRUE(bank.Read(in));
    }
    CharacterLoader loader;
    ASSERT_TRUE(ReadSoldier(loader));
    MotionManager manager;
    manager.SetMotionBank(&bank);
    ASSERT_TRUE(manager.CreateFromLoader(&loader));
    const auto walk = static_cast<std::uint16_t>(GetMotionNameID("5114_eum_cas_wlk2"));
    manager.SetNextMotion(walk, true, 0.0f, 0, 0.0f, 0.0f);
    for (int frame = 0; frame < 8; ++frame) {
        manager.UpdateMotion(1.0f / 60.0f);
        manager.ApplyMotionsToBones();
        manager.UpdateBoneModelTransforms();
    }
    EXPECT_TRUE(manager.IsPlayingMotion(walk, 0));
    KQVector3 grip;
    ASSERT_TRUE(manager.GetHelperPoint("grip", nullptr, &grip));
    // The grip keeps its bind-pose offset from the left hand, in the hand's frame.
    const Bone* hand = manager.GetBone(15);
    const KQVector3 expected = hand->GetModelRotation().Rotate(KQVector3(0.05f, 0.01f, -0.04f)) + hand->GetModelPosition();
    EXPECT_NEAR(grip.x, expected.x, 1e-4f);
    EXPECT_NEAR(grip.y, expected.y, 1e-4f);
    EXPECT_NEAR(grip.z, expected.z, 1e-4f);
    EXPECT_GT((hand->GetModelPosition() - KQVector3(0.0f, 0.18f, 0.86f)).Length(), 0.01f) << "the arm swings";
    // Rain runs off the head and shoulders: each rain point's X axis faces the sky.
    ASSERT_EQ(manager.GetNumRainPoints(), 3);
    for (std::uint16_t i = 0; i < manager.GetNumRainPoints(); ++i) {
        KQQuat rotation;
        KQVector3 point;
        ASSERT_TRUE(manager.GetRainPoint(i, &rotation, &point));
        EXPECT_GT(rotation.Rotate(KQVector3(1.0f, 0.0f, 0.0f)).z, 0.9f) << "rain point " << i;
        EXPECT_GT(point.z, 1.3f) << "rain point " << i << " on the upper body";
    }
    // The walk's travel is in its velocity, not in the pelvis's place.
    KQVector3 velocity;
    manager.GetVelocity(velocity, 0);
    EXPECT_NEAR(velocity.x, 1.4f, 0.01f) << "metres a second, forward";
    EXPECT_NEAR(velocity.y, 0.0f, 0.01f);
}

}  // namespace
