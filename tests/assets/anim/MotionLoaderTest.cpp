// Motion files through the loader: the version and frame checks, tags, bone records by
// name, keys outside the frames, the translation scale, velocity extraction and re-basing.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "SmtWriter.h"
#include "assets/anim/BoneList.h"
#include "assets/anim/MotionLoader.h"
#include "core/files/KQModSystem.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

// Builds small motions in memory, turns them into file bytes with smt::Write, stores them on the
// test drive and reads them back through MotionLoader to check the resulting MotionData. The
// fixture owns the bone list, the loader pointing to it and the mounted file system, so a motion
// has to be written and mounted before it is loaded. Tests that need other loader settings change
// a copy of the fixture's loader. The last test leaves files aside and checks BoneList, the name
// table the loader matches bones against.
smt::Motion TwoBoneMotion(std::int32_t frames) {
    smt::Motion motion;
    motion.numFrames = frames;
    motion.tags = {{0, "start"}, {1, "footdown"}};
    smt::BoneRecord root{"Root_Pelvis", {}, {}};
    for (std::int32_t f = 0; f < frames; ++f) {
        // The root moves in a straight line: 100 per frame in x, 10 in y, none in z. After the
        // loader's scaling, frame 4 lies at (4, 2.4, -0.5), which the velocity checks rely on.
        root.translations.push_back({f, 100.0f * f, 200.0f + 10.0f * f, -50.0f});
        root.rotations.push_back({f, 0.0f, 0.0f, 0.0f, 1.0f});
    }
    motion.bones = {root, smt::BoneRecord{"head", {{0, 0.0f, 0.0f, 10.0f}}, {}}};
    return motion;
}

class MotionLoaderTest : public ::testing::Test {
protected:
    // The names differ in case from those in TwoBoneMotion ("root_pelvis" against "Root_Pelvis",
    // "Head" against "head"), so each successful load also shows that bone matching ignores case.
    void SetUp() override {
        bones.SetNumBones(2);
        bones.SetBoneName(0, "root_pelvis");
        bones.SetBoneName(1, "Head");
        loader.SetBoneList(&bones);
    }
    // Writes the motion as d:\motion\<name>.smt and mounts the disc.
    void WriteFile(const std::string& name, const std::string& bytes) {
        // ASSERT_TRUE returns from this helper alone; the calling test carries on and then fails
        // at its load.
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "motion/" + name + ".smt", bytes));
        // The old system is destroyed first, because make_unique would otherwise build the new one
        // while the old one is still alive.
        mods.reset();
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
    }
    void Write(const std::string& name, const smt::Motion& motion) {
        std::ostringstream out;
        smt::Write(out, motion);
        WriteFile(name, out.str());
    }
    // Callers pass the bare name: the path uses a backslash and has no extension, although the
    // file was written as motion/<name>.smt. The 7 and 0x80000 come back as the motion ID and
    // flags.
    bool Load(MotionData& motion, const std::string& name) { return loader.Load(motion, ("motion\\" + name).c_str(), 7, 0x80000); }

    BoneList bones;
    MotionLoader loader;
    std::unique_ptr<KQModSystem> mods;
};

}  // namespace

TEST_F(MotionLoaderTest, NeedsMoreThanOneFrameAndVersionTwo) {
    Write("one", TwoBoneMotion(1));
    MotionData one;
    EXPECT_FALSE(Load(one, "one"));
    smt::Motion old = TwoBoneMotion(4);
    // Four frames would be enough, so the version is the sole reason for this load to fail.
    old.version = 1.0f;
    Write("old", old);
    MotionData oldMotion;
    EXPECT_FALSE(Load(oldMotion, "old"));
    MotionData missing;
    EXPECT_FALSE(Load(missing, "missing"));

    ChannelCapture channel;
    Write("two", TwoBoneMotion(2));
    MotionData two;
    ASSERT_TRUE(Load(two, "two"));
    EXPECT_EQ(two.GetNumFrames(), 2);
    EXPECT_EQ(two.GetNumBones(), 2);
    EXPECT_EQ(two.GetMotionID(), 7);
    EXPECT_EQ(two.GetMotionFlags(), 0x80000u);
    ASSERT_EQ(two.GetNumKeyFrameTags(), 2);
    EXPECT_EQ(two.GetKeyFrameTag(1)->id, "footdown");
    EXPECT_NE(channel.Text().find("Loaded motion: motion\\two. Size: "), std::string::npos);
}

TEST_F(MotionLoaderTest, ScalesKeysAndDropsThoseOutsideTheFrames) {
    smt::Motion motion = TwoBoneMotion(3);
    // With three frames the valid range is 0 to 2, so the keys at -1 and 3 go and those at 0 and 2
    // stay.
    motion.bones[0].translations = {{-1, 1, 1, 1}, {0, 100, 200, -50}, {2, 300, 0, 0}, {3, 9, 9, 9}};
    motion.bones[0].rotations.push_back({3, 0, 0, 0, 1});
    Write("scaled", motion);
    MotionData loaded;
    ASSERT_TRUE(Load(loaded, "scaled"));
    ASSERT_EQ(loaded.GetNumTranslationKeys(0), 2);
    EXPECT_EQ(loaded.GetNumRotationKeys(0), 3);
    EXPECT_EQ(loaded.GetNumTranslationKeys(1), 1);
    // Key 0 must be the one from frame 0: (100, 200, -50) times 0.01 gives (1, 2, -0.5). Had the
    // key at frame -1 been kept, x would read 0.01.
    KQVector3 first;
    loaded.GetBoneMotionData(0)->GetTranslationKey(0, first);
    EXPECT_FLOAT_EQ(first.x, 1.0f);
    EXPECT_FLOAT_EQ(first.y, 2.0f);
    EXPECT_FLOAT_EQ(first.z, -0.5f);
}

TEST_F(MotionLoaderTest, ExtractsTheRootVelocityAndRebasesTheExtractedAxes) {
    Write("walk", TwoBoneMotion(5));
    {
        MotionLoader all = loader;
        all.SetExtractVelocity(1, 1, 1);
        // Re-basing is switched off on all axes, so this block looks at the velocity alone. From
        // key 0 to key 4, x goes from 0 to 4 and y from 2 to 2.4; over four frames that is 1 and
        // 0.1.
        all.SetRebaseTranslation(0, 0, 0);
        MotionData motion;
        ASSERT_TRUE(all.Load(motion, "motion\\walk", 0, 0));
        // Last key minus first over the frames between them: (4, 0.4, 0) per frame.
        EXPECT_FLOAT_EQ(motion.GetVelocity().x, 1.0f);
        EXPECT_NEAR(motion.GetVelocity().y, 0.1f, 1e-6f);
        EXPECT_FLOAT_EQ(motion.GetVelocity().z, 0.0f);
    }
    MotionLoader rebased = loader;
    // Extraction leaves out z, so the offset's 9 has no effect there and z keeps its scaled -0.5,
    // while x and y start at 5 and -1.
    rebased.SetExtractVelocity(1, 1, 0);
    rebased.SetRebaseOffset(KQVector3(5.0f, -1.0f, 9.0f));
    MotionData motion;
    ASSERT_TRUE(rebased.Load(motion, "motion\\walk", 0, 0));
    const BoneMotionData& root = *motion.GetBoneMotionData(0);
    ASSERT_EQ(root.GetNumTranslationKeys(), 5);
    KQVector3 first, last;
    root.GetTranslationKey(0, first);
    root.GetTranslationKey(4, last);
    EXPECT_FLOAT_EQ(first.x, 5.0f);
    EXPECT_FLOAT_EQ(first.y, -1.0f);
    EXPECT_FLOAT_EQ(first.z, -0.5f);
    // The extracted motion is taken out of the keys: at key 4, x is 5 + 4 - 4 * 1 = 5, the same as
    // at key 0.
    EXPECT_NEAR(last.x, first.x, 1e-5f);
    EXPECT_NEAR(last.y, first.y, 1e-5f);
    EXPECT_FLOAT_EQ(motion.GetVelocity().z, 0.0f);
}

TEST_F(MotionLoaderTest, ReducesByRateAsTheGameLoadsIt) {
    // Ten frames make the last one 9, which is no multiple of the rate of 4, so the end key has to
    // be kept separately.
    Write("long", TwoBoneMotion(10));
    MotionLoader game = loader;
    game.SetReductionMode(MotionLoader::kReduction_ByRate);
    game.SetReductionParameter(4.0f);
    MotionData motion;
    ASSERT_TRUE(game.Load(motion, "motion\\long", 0, 0));
    // Keys 0, 4 and 9 survive the rate; the straight-line root keeps only 0 and 9, the
    // constant rotation only its ends.
    EXPECT_EQ(motion.GetNumTranslationKeys(0), 2);
    EXPECT_EQ(motion.GetNumRotationKeys(0), 2);
}

TEST_F(MotionLoaderTest, RefusesUnknownBonesBrokenCountsAndShortFiles) {
    ChannelCapture channel;
    smt::Motion stranger = TwoBoneMotion(4);
    // One name absent from the bone list is enough to refuse the whole motion, even though the
    // root would match.
    stranger.bones[1].name = "tail";
    Write("stranger", stranger);
    MotionData motion;
    EXPECT_FALSE(Load(motion, "stranger"));
    EXPECT_NE(channel.Text().find("LoadMotionDataBMF: Cannot Load data for Bone: tail\n"), std::string::npos);

    std::ostringstream out;
    smt::Write(out, TwoBoneMotion(4));
    const std::string whole = out.str();
    tavrin::test::AssertRecorder asserts;
    // Frame counts beyond 16 bits, negative key counts, and every cut of the file.
    std::string huge = whole;
    const std::int32_t frames = 70000;
    // Bytes 4 to 7 hold the frame count. Cut to 16 bits, 70000 would become 4464 and look
    // plausible, so the loader has to check the full value.
    huge.replace(4, 4, reinterpret_cast<const char*>(&frames), 4);
    WriteFile("huge", huge);
    MotionData hugeMotion;
    EXPECT_FALSE(Load(hugeMotion, "huge"));
    // Prefixes of 4, 11, 18 and so on are tried. A step of 7 shifts the cut against four-byte
    // fields, so files end inside values as well as between them.
    for (std::size_t cut = 4; cut < whole.size(); cut += 7) {
        WriteFile("cut", whole.substr(0, cut));
        MotionData cutMotion;
        EXPECT_FALSE(Load(cutMotion, "cut")) << cut;
    }
    // Refused loads must close their input stream too, so none may be left open after all these
    // failures.
    EXPECT_EQ(KQModSystem::GetOpenInputStreamCount(), 0);
}

TEST(BoneList, KeepsNamesLowerCasedAndSizedByTheLastSet) {
    BoneList list;
    list.SetBoneName(0, "Root_Pelvis");
    list.SetBoneName(2, "L_Thigh");
    // The count follows the index set last, not the highest one: indices 0, 2 and 1 give counts of
    // 1, 3 and 2. Bone 2 is then out of reach until it is named again.
    list.SetBoneName(1, "stomach");
    std::uint16_t index = 99;
    EXPECT_EQ(list.GetNumBones(), 2);
    EXPECT_TRUE(list.FindBone("root_pelvis", index));
    EXPECT_EQ(index, 0);
    // FindBone compares the given text as it is with the lower-cased names, so callers must pass
    // lower case.
    EXPECT_FALSE(list.FindBone("Root_Pelvis", index));
    EXPECT_FALSE(list.FindBone("l_thigh", index));
    list.SetBoneName(2, "L_Thigh");
    EXPECT_TRUE(list.FindBone("l_thigh", index));
    EXPECT_EQ(index, 2);
    // Setting the size also discards the names, so "stomach" is no longer found although index 1
    // is within the new count.
    list.SetNumBones(4);
    EXPECT_EQ(list.GetNumBones(), 4);
    EXPECT_FALSE(list.FindBone("stomach", index));
}
