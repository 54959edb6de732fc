// The character loader: the bind pose of a bone chain, the inverse bind matrices, helper and
// rain points, a model already registered, and the files it refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/anim/Bone.h"
#include "assets/character/CharacterLoader.h"
#include "assets/character/CharacterFixture.h"
#include "core/math/KQMatrix.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::CharacterStream;
using tavrin::test::MakeBone;

// Checks the character loader against small bone trees whose poses can be worked out by hand. A
// test names the bones in a BoneList, whose order fixes the bone indices, streams a BoneLayout
// tree through Read, and then looks at the loader or at the captured log. Where a MarkModelSource
// is used it is declared before the loader, so it is still installed when the loader's destructor
// gives the model back.
constexpr float kHalfSqrt2 = 0.70710678f;

// Root at (0, 0, 1) turned 90 degrees about z, one child at (1, 0, 0) with a helper point.
charmake::BoneLayout TwoBoneChain() {
    charmake::BoneLayout root = MakeBone("Root", 0, 0, 1);
    // Half of 90 degrees is 45, so z and w are both 0.7071. The turn carries the child's offset
    // (1, 0, 0) to (0, 1, 0), and the root's own offset then puts the arm at (0, 1, 1) in model
    // space.
    root.rotation[2] = kHalfSqrt2;
    root.rotation[3] = kHalfSqrt2;
    charmake::BoneLayout child = MakeBone("Arm", 1, 0, 0);
    // Nine numbers of an identity rotation, then the position (0, 2, 1), given in model space and
    // not relative to the arm.
    charmake::HelperPointLayout hand{"hand", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 1}};
    child.helpers.push_back(hand);
    // push_back copies the child, so its helper has to be added before this.
    root.children.push_back(child);
    return root;
}

void ExpectNear(const KQVector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(CharacterLoader, ATwoBoneChainGetsItsModelSpaceBindPose) {
    tavrin::test::MarkModelSource source;
    // Lower case, while the tree says "Root" and "Arm": the lookup succeeds only because the
    // loader lower-cases the names it reads.
    const BoneList bones = tavrin::test::MakeBoneList({"root", "arm"});
    auto in = CharacterStream(TwoBoneChain());
    CharacterLoader loader;
    ASSERT_TRUE(loader.Read(in, "soldier.chr", &bones));
    EXPECT_EQ(loader.GetNumBones(), 2u);
    EXPECT_EQ(loader.GetModel(), &source.model);
    EXPECT_EQ(source.lastBlock, CharacterLoader::kCharacterBlock);
    ASSERT_NE(loader.GetRoot(), nullptr);
    EXPECT_EQ(loader.GetRoot()->GetName(), KQString("root")) << "names are lower-cased";
    Bone* arm = loader.GetRoot()->GetLeftChild();
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->GetBoneIndex(), 1u);
    EXPECT_EQ(arm->GetParent(), loader.GetRoot());
    ExpectNear(loader.GetBoneLoaders()[1].translation, 0, 1, 1);

    // Inverse bind x bind = identity, in the column form the skins use.
    const CharacterLoader::BoneLoader& entry = loader.GetBoneLoaders()[1];
    const KQVector4 bound = arm->GetOffsetMatrix() * KQVector4(entry.translation.x, entry.translation.y,
                                                               entry.translation.z, 1.0f);
    EXPECT_NEAR(bound.x, 0.0f, 1e-5f);
    EXPECT_NEAR(bound.y, 0.0f, 1e-5f);
    EXPECT_NEAR(bound.z, 0.0f, 1e-5f);
    EXPECT_NEAR(bound.w, 1.0f, 1e-5f);

    // The hand at (0, 2, 1) in model space is (0, 1, 0) from its bone's bind translation.
    ASSERT_EQ(loader.GetHelperPoints().Size(), 1u);
    const HelperPoint& hand = loader.GetHelperPoints()[0];
    EXPECT_EQ(hand.name, KQString("hand"));
    EXPECT_EQ(hand.mBoneIndex, 1u);
    // (0, 2, 1) - (0, 1, 1) = (0, 1, 0). The difference stays in model axes; in the arm's own
    // frame it would be (1, 0, 0). The turn is kept apart, in inverseBindRotation.
    ExpectNear(hand.position, 0, 1, 0);
    EXPECT_NEAR(hand.inverseBindRotation.z, -kHalfSqrt2, 1e-6f);
}

TEST(CharacterLoader, RainInTheNameMakesARainPointCaseSensitively) {
    tavrin::test::MarkModelSource source;
    const BoneList bones = tavrin::test::MakeBoneList({"root"});
    charmake::BoneLayout root = MakeBone("root", 0, 0, 0);
    // "rain" may stand anywhere in the name, so "leftrain" matches, while "Rain" with its capital
    // stays an ordinary helper.
    root.helpers.push_back({"leftrain", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}});
    root.helpers.push_back({"Rain", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}});
    auto in = CharacterStream(root);
    CharacterLoader loader;
    ASSERT_TRUE(loader.Read(in, "soldier.chr", &bones));
    ASSERT_EQ(loader.GetRainPoints().Size(), 1u);
    EXPECT_TRUE(loader.GetRainPoints()[0].name.IsEmpty()) << "rain points keep no name";
    ASSERT_EQ(loader.GetHelperPoints().Size(), 1u);
    EXPECT_EQ(loader.GetHelperPoints()[0].name, KQString("Rain"));
}

TEST(CharacterLoader, ARegisteredModelIsKeptAndItsPortionSkipped) {
    tavrin::test::MarkModelSource source;
    // Set by hand so that GetModel finds the model at once. The four mark bytes are still in the
    // stream and have to be consumed, or the bone tree would be read from the wrong place.
    source.registered = true;
    const BoneList bones = tavrin::test::MakeBoneList({"root", "arm"});
    auto in = CharacterStream(TwoBoneChain());
    CharacterLoader loader;
    ASSERT_TRUE(loader.Read(in, "soldier.chr", &bones));
    EXPECT_EQ(source.skips, 1);
    EXPECT_EQ(loader.GetModel(), &source.model);
    ASSERT_NE(loader.GetRoot(), nullptr);
    EXPECT_NE(loader.GetRoot()->GetLeftChild(), nullptr) << "the bone tree is read after the skipped portion";
}

TEST(CharacterLoader, TheModelReferenceIsGivenBackWithTheLoader) {
    tavrin::test::MarkModelSource source;
    const BoneList bones = tavrin::test::MakeBoneList({"root", "arm"});
    const std::int32_t before = source.model.refs;
    {
        // The inner scope ends the loader's life while the source is still installed, so the count
        // can be compared afterwards.
        auto in = CharacterStream(TwoBoneChain());
        CharacterLoader loader;
        ASSERT_TRUE(loader.Read(in, "soldier.chr", &bones));
        EXPECT_EQ(source.model.refs, before + 1);
    }
    EXPECT_EQ(source.model.refs, before);
}

// Files the loader refuses, each with a line and no skeleton left behind.
TEST(CharacterLoader, MalformedSkeletonsAreRefusedWithALine) {
    struct Case {
        const char* what;
        charmake::BoneLayout root;
        const char* line;
    };
    charmake::BoneLayout wrongType = MakeBone("root", 0, 0, 0);
    wrongType.type = 12;
    charmake::BoneLayout unknown = MakeBone("root", 0, 0, 0);
    unknown.children.push_back(MakeBone("tail", 0, 0, 0));
    charmake::BoneLayout twice = MakeBone("root", 0, 0, 0);
    twice.children.push_back(MakeBone("arm", 0, 0, 0));
    // Lower-cased, "ARM" is the same bone as "arm", so both claim index 1.
    twice.children.push_back(MakeBone("ARM", 0, 0, 0));
    // Both names are in the list, but "arm" is entry 1 and the root must be entry 0.
    charmake::BoneLayout notFirst = MakeBone("arm", 0, 0, 0);
    notFirst.children.push_back(MakeBone("root", 0, 0, 0));
    charmake::BoneLayout gap = MakeBone("root", 0, 0, 0);
    // Root is bone 0 and leg is bone 2: both known, neither repeated, yet two bones must fill
    // indices 0 and 1.
    gap.children.push_back(MakeBone("leg", 0, 0, 0));
    const Case cases[] = {
        {"a record of another type", wrongType, "has a record of type 12"},
        {"a bone the list lacks", unknown, "names bone \"tail\", which the bone list lacks"},
        {"a bone named twice", twice, "names bone \"arm\" twice"},
        {"a root that is not bone 0", notFirst, "the root bone is not bone 0"},
        {"a skipped bone", gap, "the bones are not the first 2 of the bone list"},
    };
    const BoneList bones = tavrin::test::MakeBoneList({"root", "arm", "leg"});
    for (const Case& c : cases) {
        // A new source for each case, since a successful model load leaves registered set and the
        // next case would then take the skip path.
        tavrin::test::MarkModelSource source;
        tavrin::test::ChannelCapture log(0);
        auto in = CharacterStream(c.root);
        CharacterLoader loader;
        EXPECT_FALSE(loader.Read(in, "soldier.chr", &bones)) << c.what;
        EXPECT_EQ(loader.GetRoot(), nullptr) << c.what;
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << c.what << ": " << log.Text();
    }
}

TEST(CharacterLoader, SkeletonsOfMoreThan32BonesAreRefused) {
    std::vector<std::string> names;
    // Forty names, so all 33 bones of the tree are known and the refusal has to come from their
    // number, not from a failed lookup.
    for (int i = 0; i < 40; ++i) names.push_back("b" + std::to_string(i));
    const BoneList bones = tavrin::test::MakeBoneList(names);
    // A chain of 33 bones: deeper and larger than the 5-bit index allows.
    charmake::BoneLayout root = MakeBone("b0", 0, 0, 0);
    charmake::BoneLayout* tip = &root;
    for (int i = 1; i < 33; ++i) {
        tip->children.push_back(MakeBone("b" + std::to_string(i), 0, 0, 0));
        // The pointer stays good because each bone gets a single child; a second push_back on the
        // same vector could move the element it points to.
        tip = &tip->children.back();
    }
    tavrin::test::MarkModelSource source;
    tavrin::test::ChannelCapture log(0);
    auto in = CharacterStream(root);
    CharacterLoader loader;
    EXPECT_FALSE(loader.Read(in, "soldier.chr", &bones));
    EXPECT_NE(log.Text().find("more than 32 bones"), std::string::npos);
}

TEST(CharacterLoader, ShortFilesAndMissingPiecesFailWithoutTheFatalHandler) {
    const BoneList bones = tavrin::test::MakeBoneList({"root", "arm"});
    const std::vector<std::uint8_t> whole = charmake::WriteCharacter(tavrin::test::kModelMark, TwoBoneChain());
    // Tries every proper prefix, from an empty file to one byte short of the whole, so a cut
    // inside the mark or inside any bone field has to make Read return false.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        tavrin::test::MarkModelSource source;
        tavrin::test::ChannelCapture log(0);
        std::istringstream in(std::string(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        CharacterLoader loader;
        EXPECT_FALSE(loader.Read(in, "soldier.chr", &bones)) << length;
    }
    {
        tavrin::test::ChannelCapture log(0);
        std::istringstream in(std::string(whole.begin(), whole.end()));
        CharacterLoader loader;
        EXPECT_FALSE(loader.Read(in, "soldier.chr", nullptr));
        // Compared as a whole, so any further line logged after the refusal would fail the test.
        EXPECT_EQ(log.Text(), "CHARACTERLOADER: NULL boneList.\n");
    }
    {
        tavrin::test::MarkModelSource source;
        tavrin::test::ChannelCapture log(0);
        std::vector<std::uint8_t> bad = whole;
        // The length is unchanged, so it is the comparison in ReadMark that fails and not a short
        // read.
        bad[4] = 'X';  // the model portion no longer reads
        std::istringstream in(std::string(bad.begin(), bad.end()));
        CharacterLoader loader;
        EXPECT_FALSE(loader.Read(in, "soldier.chr", &bones));
        EXPECT_EQ(log.Text(), "CHARACTERLOADER: Error in load QOB portion of loading file soldier.chr\n");
    }
}

}  // namespace
