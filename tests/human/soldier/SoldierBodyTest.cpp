// A soldier with a body: the sample character's place on the data drive holds a skeleton of
// the soldier's 26 bones (a model portion of the tests' own), so that the models find their
// four bones and the hit-location word names a world point on the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/character/CharacterFixture.h"
#include "core/files/KQModSystem.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SoldierFixture.h"
#include "support/TestDrives.h"

namespace {

class SoldierBodyTest : public human_test::SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        // Every bone a child of the root at 0.95 m; the head 0.75 m above it.
        charmake::BoneLayout root = tavrin::test::MakeBone(HumanMotion::GetBoneTypeName(0), 0.0f, 0.0f, 0.95f);
        for (std::uint32_t bone = 1; bone < HumanMotion::kNumBoneTypes; ++bone) {
            const float up = bone == SimHuman::kHeadBoneType ? 0.75f : 0.1f;
            root.children.push_back(tavrin::test::MakeBone(HumanMotion::GetBoneTypeName(bone), 0.0f, 0.0f, up));
        }
        const std::vector<std::uint8_t> bytes = charmake::WriteCharacter(tavrin::test::kModelMark, root);
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "character/soldier.chr", std::string(bytes.begin(), bytes.end())));
        mods_.AddDiscMod();
    }

    tavrin::test::MarkModelSource models_;
    KQModSystem mods_;
};

TEST_F(SoldierBodyTest, TheModelsFindTheBonesAndTheWordNamesAPointOnTheBody) {
    SimHuman& s = Make();
    SimHumanInitData init = Record(KQVector3(3.0f, 4.0f, 0.0f), 0.0f);
    s.Initialize(&init);
    ASSERT_TRUE(s.GetHumanMotion()->HasCharacter());
    EXPECT_NE(s.GetHeadBone(), nullptr);
    EXPECT_NE(s.GetRootBone(), nullptr);
    EXPECT_TRUE(asserts_.None());

    std::uint32_t word = 0;
    SimHuman::SetBoneIndex(SimHuman::kHeadBoneType, word);
    SimHuman::PackBoneOffset(KQVector3(0.0f, 0.0f, 0.1f), word);
    const KQVector3 point = s.GetBonePosition(word);
    EXPECT_NEAR(point.x, 3.0f, 1e-4f);
    EXPECT_NEAR(point.y, 4.0f, 1e-4f);
    EXPECT_NEAR(point.z, 0.02f + 0.95f + 0.75f + 0.1f, 1e-4f);
    EXPECT_NEAR(s.GetHeadPosition(1).z, 0.02f + 1.7f, 1e-4f);
    EXPECT_EQ(s.GetHitLocationName(word), KQString("head"));
}

}  // namespace
