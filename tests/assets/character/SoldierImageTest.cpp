// The soldier of data/character/ walking: loaded by a motion manager through the mod file
// system as the display manager loads characters, played with the walk of data/motion/
// and drawn by his character node, skinned on the headless GL backend through the GLSL
// programs of data/shaders/, seen from his left side at two frames of the walk: the stride
// and the passing pose. Compared with the reference pictures; TAVRIN_UPDATE_REFERENCES=1
// writes them anew (look at them).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SmtWriter.h"
#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionNames.h"
#include "assets/character/MotionManager.h"
#include "core/math/KQFastMath.h"
#include "render/KQLightSet.h"
#include "render/shader/KQCoreShader.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/node/KQCharacterNode.h"
#include "support/HeadlessImageTest.h"

namespace {

constexpr std::uint32_t kSide = 96;  // the picture: 2 m square around the soldier
constexpr float kMetresAcross = 2.0f;

class SoldierImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    // The character and the textures he wears go on the drive before the fixture's disc mod
    // lists it.
    void SetUp() override {
        const std::string dir = tavrin::test::SourceDir();
        if (!dir.empty()) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', dir + "/data/character/soldier.chr", "charimage/character/soldier.chr"));
            for (const char* texture : {"soldier_cloth.kqb", "soldier_skin.kqb", "soldier_leather.kqb"}) {
                ASSERT_TRUE(tavrin::test::CopyHostFile('d', dir + "/data/textures/" + texture,
                                                       std::string("charimage/textures/") + texture));
            }
        }
        HeadlessRendererTest::SetUp();
    }
    void TearDown() override {
        if (renderer) renderer->GetLightSet().SetSunLight(nullptr);
        HeadlessRendererTest::TearDown();
    }

    // The soldier's node drawn alone; the kSide square at the middle of the frame.
    std::vector<std::uint8_t> Draw(MotionManager& manager, KQCamera& camera) {
        manager.ApplyMotionsToBones();
        manager.UpdateBoneModelTransforms();
        manager.UpdateModels();
        renderer->SetViewport(0, 0, width, height);
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF605850u, 1.0f, 0);
        KQCharacterNode* node = manager.GetCharacterNode();
        EXPECT_NE(node, nullptr);
        if (node) node->Draw(&camera);
        return Crop(Frame(), (width - kSide) / 2, (height - kSide) / 2, kSide);
    }
};

TEST_F(SoldierImageTest, TheSoldierWalksAsTheReferencesShow) {
    KQFastMath::BuildTables();
    gCoreShaderSettings = KQCoreShaderSettings();
    BoneList bones;
    const std::vector<smt::SkeletonBone>& skeleton = smt::SoldierSkeleton();
    bones.SetNumBones(static_cast<std::uint16_t>(skeleton.size()));
    for (std::size_t i = 0; i < skeleton.size(); ++i) bones.SetBoneName(static_cast<std::uint16_t>(i), skeleton[i].name);
    MotionBank bank;
    {
        std::ifstream in(source + "/data/motion/motion.dat", std::ios::binary);
        ASSERT_TRUE(bank.Read(in));
    }
    KQString path;
    ASSERT_TRUE(mods.FindFile("soldier.chr", &path));
    MotionManager manager;
    manager.SetMotionBank(&bank);
    ASSERT_TRUE(manager.Load(path, &bones));
    const auto walk = static_cast<std::uint16_t>(GetMotionNameID("5114_eum_cas_wlk2"));
    ASSERT_GT(bank.GetMotionData(walk)->GetNumFrames(), 24);
    manager.SetNextMotion(walk, true, 0.0f, 0, 0.0f, 0.0f);

    tavrin::test::AmbientRoom room(0.35f);
    KQLight sun(kLightDirectional, KQVector3(0, 0, 0), KQVector3(0.35f, -0.6f, -0.7f).Normalized(),
                KQColor(0.8f, 0.75f, 0.65f, 1.0f), 0.0f, 1.0f, 45.0f);
    renderer->GetLightSet().SetSunLight(&sun);
    // From his left (+y), level with his waist; he faces +x, to the left of the picture.
    KQCamera camera;
    camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
    const float perPixel = kMetresAcross / static_cast<float>(kSide);
    camera.SetOrthographic(perPixel * static_cast<float>(width), perPixel * static_cast<float>(height), 0.1f, 20.0f);
    camera.SetView(KQVector3(0.0f, 5.0f, 0.9f), KQVector3(0.0f, -1.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.UpdateMatrices();

    // A quarter of the cycle in, the legs are at their widest; half the cycle in, together.
    manager.UpdateMotion(8.0f / 60.0f);
    const std::vector<std::uint8_t> stride = Draw(manager, camera);
    manager.UpdateMotion(8.0f / 60.0f);
    const std::vector<std::uint8_t> passing = Draw(manager, camera);

    // Whatever the references: he is there, and his legs and arms have moved between the two.
    int figure = 0, moved = 0;
    for (std::size_t i = 0; i < stride.size(); i += 4) {
        figure += stride[i] != 0x60 || stride[i + 1] != 0x58 || stride[i + 2] != 0x50;
        moved += std::abs(stride[i] - passing[i]) + std::abs(stride[i + 1] - passing[i + 1]) > 40;
    }
    EXPECT_GT(figure, static_cast<int>(kSide * kSide / 10)) << "the soldier covers a tenth of the picture";
    EXPECT_GT(moved, 100) << "the two frames of the walk differ";
    ExpectReference(stride, kSide, "soldier_walk_a.png", "assets");
    ExpectReference(passing, kSide, "soldier_walk_b.png", "assets");
}

}  // namespace
