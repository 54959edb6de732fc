// A soldier with a body: the sample character's place on the data drive holds a skeleton of
// the soldier's 26 bones (a model portion of the tests' own), so that the models find their
// four bones and the hit-location word names a world point on the body.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/character/CharacterFixture.h"
#include "assets/character/IMotionManager.h"
#include "core/files/KQModSystem.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SoldierFixture.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "render/shadow/KQProjectedShadowManager.h"
#include "scene/node/KQCharacterNode.h"
#include "scene/node/KQNode.h"
#include "support/TestDrives.h"

namespace {

class SoldierBodyTest : public human_test::SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        // Every bone a child of the root at 0.95 m; the head 0.75 m above it. A body model of
        // a character set, body_woods_a, has its head 1.25 m above.
        WriteCharacter("character/soldier.chr", 0.75f);
        WriteCharacter("character/body_woods_a.chr", 1.25f);
        // The body stands in its rest pose: no motion bank on the drive (a test of the sample
        // motions before may have left one there; the shared bank is read afresh, SoldierTest).
        std::error_code ignored;
        std::filesystem::remove(tavrin::test::HostDir('d') + "/motion/motion.dat", ignored);
        mods_.AddDiscMod();
    }
    static void WriteCharacter(const char* path, float head) {
        charmake::BoneLayout root = tavrin::test::MakeBone(HumanMotion::GetBoneTypeName(0), 0.0f, 0.0f, 0.95f);
        for (std::uint32_t bone = 1; bone < HumanMotion::kNumBoneTypes; ++bone) {
            const float up = bone == SimHuman::kHeadBoneType ? head : 0.1f;
            root.children.push_back(tavrin::test::MakeBone(HumanMotion::GetBoneTypeName(bone), 0.0f, 0.0f, up));
        }
        const std::vector<std::uint8_t> bytes = charmake::WriteCharacter(tavrin::test::kModelMark, root);
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', path, std::string(bytes.begin(), bytes.end())));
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
    // A word naming no bone of the 26 (a peer's or a corrupt record's) points nowhere.
    for (std::uint32_t bone : {26u, 255u}) {
        SCOPED_TRACE(bone);
        std::uint32_t outside = 0;
        SimHuman::SetBoneIndex(bone, outside);
        EXPECT_EQ(s.GetBonePosition(outside), KQVector3(0.0f, 0.0f, 0.0f));
    }
}

// The soldier's camera sits where the motion controller's head camera puts it (the stance's
// eyes, not the head bone), and that point moves through the 0.25 s filter: half a frame
// after crouching the camera is between the two heights.
TEST_F(SoldierBodyTest, TheCameraFollowsTheFilteredHeadCamera) {
    SimHuman& s = Make();
    SimHumanInitData init = Record(KQVector3(3.0f, 4.0f, 0.0f), 0.0f);
    s.Initialize(&init);
    ASSERT_TRUE(s.GetHumanMotion()->HasCharacter());
    s.SetControlFlags(SimHuman::kControl_Avatar);
    s.GetHumanMotion()->UpdateAfterMovement();
    s.UpdateCameraLocation();
    const float ground = s.GetCurrentState().GetLocation().z;
    EXPECT_NEAR(s.GetCameraPoint().x, 3.237f, 1e-3f);
    EXPECT_NEAR(s.GetCameraPoint().y, 3.863f, 1e-3f);
    EXPECT_NEAR(s.GetCameraPoint().z - ground, 1.44f, 1e-3f) << "the upright eyes, below the head bone at 1.7";
    s.SetStance(SimHuman::kCrouchStanceType);
    Run(100);
    s.GetHumanMotion()->UpdateAfterMovement();
    s.UpdateCameraLocation();
    EXPECT_NEAR(s.GetCameraPoint().z - ground, 0.5f * (1.44f + 1.04f), 1e-3f) << "both samples in the window";
}

// After the motion's frame the body's node holds the posed skeleton's sphere around the
// soldier; without it the portal scene culls the soldier from every view.
TEST_F(SoldierBodyTest, TheBodysNodeTakesTheSkeletonsSphereEachFrame) {
    SimHuman& s = Make();
    SimHumanInitData init = Record(KQVector3(3.0f, 4.0f, 0.0f), 0.0f);
    s.Initialize(&init);
    ASSERT_TRUE(s.GetHumanMotion()->HasCharacter());
    s.GetHumanMotion()->UpdateAfterMovement();
    KQNode* body = s.GetNode();
    ASSERT_NE(body, nullptr);
    body->Update();
    const KQBoundingSphere& sphere = body->GetWorldSphere();
    EXPECT_GT(sphere.GetRadius(), 0.5f);
    EXPECT_NEAR(sphere.GetCenter().x, 3.0f, 1e-3f);
    EXPECT_NEAR(sphere.GetCenter().y, 4.0f, 1e-3f);
    EXPECT_GT(sphere.GetCenter().z, 0.5f);
}

// The animated character casts the soldier's shadow: its node is a caster of the renderer's
// projected shadows, as dark as he stands in the light, and leaves the table with him (a
// caster left behind would be drawn after its node was freed).
TEST_F(SoldierBodyTest, TheCharacterCastsTheShadowWhileTheSoldierLives) {
    plat::RecordingGfxSystem gfx;
    plat::SetGfxSystemOverride(&gfx);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->Initialize(0, 8, "white.kqb"));
    const KQProjectedShadowManager* shadows = renderer->GetProjectedShadowManager();
    ASSERT_NE(shadows, nullptr);
    {
        SimHuman& s = Make(8);
        SimHumanInitData init = Record(KQVector3(3.0f, 4.0f, 0.0f), 0.0f);
        s.Initialize(&init);
        KQNode character;
        KQNode another;
        s.CastShadowFrom(&character);
        s.CastShadowFrom(&character);
        ASSERT_EQ(shadows->GetCasters().size(), 1u) << "one entry, however many frames";
        EXPECT_EQ(shadows->GetCasters().begin()->first, &character);
        EXPECT_FLOAT_EQ(shadows->GetCasters().begin()->second, s.GetShadowLevel());
        s.CastShadowFrom(&another);
        ASSERT_EQ(shadows->GetCasters().size(), 1u) << "a new character replaces the old";
        EXPECT_EQ(shadows->GetCasters().begin()->first, &another);
        s.CastShadowFrom(nullptr);
        EXPECT_TRUE(shadows->GetCasters().empty()) << "no character, no shadow";
        s.CastShadowFrom(&character);
        soldiers_.clear();
    }
    EXPECT_TRUE(shadows->GetCasters().empty());
    delete renderer;
    plat::SetGfxSystemOverride(nullptr);
}

// The soldier's own frame shades him: after it his animated character is the renderer's
// shadow caster, at his shadow level.
TEST_F(SoldierBodyTest, TheSoldiersFrameMakesHisCharacterTheShadowCaster) {
    SimHuman& s = Make();
    SimHumanInitData init = Record(KQVector3(3.0f, 4.0f, 0.0f), 0.0f);
    s.Initialize(&init);
    ASSERT_TRUE(s.GetHumanMotion()->HasCharacter());
    plat::RecordingGfxSystem gfx;
    plat::SetGfxSystemOverride(&gfx);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->Initialize(0, 8, "white.kqb"));
    const KQProjectedShadowManager* shadows = renderer->GetProjectedShadowManager();
    ASSERT_NE(shadows, nullptr);
    EXPECT_TRUE(shadows->GetCasters().empty());
    s.Update();
    const IKQNode* character = s.GetHumanMotion()->GetMotion()->GetCharacterNode();
    EXPECT_EQ(KQRenderer::Get(), renderer);
    EXPECT_NE(character, nullptr);
    EXPECT_EQ(shadows->GetCasters().size(), 1u);
    if (!shadows->GetCasters().empty()) {
        EXPECT_EQ(shadows->GetCasters().begin()->first, character);
        EXPECT_FLOAT_EQ(shadows->GetCasters().begin()->second, s.GetShadowLevel());
    }
    soldiers_.clear();
    EXPECT_TRUE(shadows->GetCasters().empty());
    delete renderer;
    plat::SetGfxSystemOverride(nullptr);
}

// The body model a character set names is the character "character/<base name>.chr"; one
// the data lacks is refused with a line and the soldier wears the sample character, where
// asking the loader for the missing file would end the program as a broken installation.
TEST_F(SoldierBodyTest, TheBodyModelsCharacterIsWornAndOneTheDataLacksFallsBackToTheSample) {
    struct Case {
        const char* model;
        bool present;
    };
    // The model's name is matched in lower case, as the game data's files are named.
    for (const Case c : {Case{"Body_Woods_A.mdl", true}, Case{"body_absent.mdl", false}}) {
        SCOPED_TRACE(c.model);
        log_.Clear();
        SimHuman& s = Make(c.present ? 8 : 9);
        SimHumanInitData init = Record(KQVector3(0.0f, 0.0f, 0.0f), 0.0f);
        ActorData actor;
        ASSERT_TRUE(init.GetActorData(actor));
        actor.SetModelName(KQString(c.model));
        init.SetActorData(actor);
        s.Initialize(&init);
        ASSERT_TRUE(s.GetHumanMotion()->HasCharacter());
        EXPECT_NEAR(s.GetHeadPosition(1).z, 0.02f + (c.present ? 2.2f : 1.7f), 1e-4f);
        EXPECT_EQ(log_.Text().find("HumanMotion: no character file") != std::string::npos, !c.present) << log_.Text();
        EXPECT_TRUE(fatal_.None());
        EXPECT_TRUE(asserts_.None());
    }
}

}  // namespace
