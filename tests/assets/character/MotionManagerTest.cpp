// The motion manager: bones by index, motion requests and their log lines, frame speeds,
// the upper-arm adjustment, skin matrices, helper points, and managers built from a loader.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "assets/anim/Bone.h"
#include "assets/anim/MotionBank.h"
#include "assets/character/CharacterFixture.h"
#include "assets/character/CharacterLoader.h"
#include "assets/character/MotionManager.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::MakeBone;

// Bones b0 to b19 as children of b0 (each 0.30 above the root, so the upper arms 12 and 19
// sit 0.30 from their parent), with a helper point "grip" on b3; a bank of three motions:
// 0 and 1 with 31 frames, 2 without frames.
struct Character {
    // Sets up a skeleton at rest and a bank to go with it. The list and the tree are in the same
    // order, so the number in a bone's name is also its index.
    Character() {
        std::vector<std::string> names;
        for (int i = 0; i < 20; ++i) names.push_back("b" + std::to_string(i));
        bones = tavrin::test::MakeBoneList(names);
        charmake::BoneLayout root = MakeBone("b0", 0, 0, 0);
        // All nineteen are siblings under b0, with no deeper levels. The freezing test relies on
        // this, since freezing one bone also reaches the siblings after it.
        for (int i = 1; i < 20; ++i) root.children.push_back(MakeBone("b" + std::to_string(i), 0, 0.3f, 0));
        // The children start at b1, so children[2] is b3. The point is written in model space at
        // (1, 0.3, 0), which is 1 along x from b3 at (0, 0.3, 0).
        root.children[2].helpers.push_back({"grip", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0.3f, 0}});
        auto in = tavrin::test::CharacterStream(root);
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow. After a failed read the set-up simply goes on.
        EXPECT_TRUE(loader.Read(in, "soldier.chr", &bones));
        bank.SetNumMotions(3);
        bank.GetMotionData(0)->Allocate(31, 20);
        bank.GetMotionData(1)->Allocate(31, 20);
    }
    // The caller owns the result and must give it up through Release, which ManagerPtr does. It
    // may be called more than once on one Character, as the state test does, because
    // CreateFromLoader leaves the loader usable. The transforms are updated once here so that bone
    // positions can be read before any motion has played.
    MotionManager* Make() {
        auto* manager = new MotionManager;
        manager->SetMotionBank(&bank);
        EXPECT_TRUE(manager->CreateFromLoader(&loader));
        manager->UpdateBoneModelTransforms();
        return manager;
    }
    // Declared first, so it is installed before the constructor body reads the file and destroyed
    // after the loader that holds its model.
    tavrin::test::MarkModelSource source;
    BoneList bones;
    CharacterLoader loader;
    MotionBank bank;
};

struct Released {
    // unique_ptr would delete by default; a manager is given up through Release instead.
    void operator()(MotionManager* m) const { m->Release(); }
};
using ManagerPtr = std::unique_ptr<MotionManager, Released>;

TEST(MotionManager, BonesAreFoundByIndexBelowTheCount) {
    Character character;
    ManagerPtr manager(character.Make());
    EXPECT_EQ(manager->GetNumBones(), 20u);
    for (std::uint16_t i = 0; i < 20; ++i) EXPECT_EQ(manager->GetBone(i)->GetBoneIndex(), i);
    EXPECT_EQ(manager->GetBone(20), nullptr);
    EXPECT_EQ(manager->GetCharacterNode()->GetModel(), &character.source.model);
    EXPECT_EQ(manager->GetCharacterNode()->GetBoneMatrices().Size(), 20u);
    KQVector3 v;
    // Capturing starts after Make, so the text compared below holds only what GetVelocity logs.
    tavrin::test::ChannelCapture log(0);
    manager->GetVelocity(v, 20);
    EXPECT_EQ(log.Text(), "MOTIONMANAGER: GetVelocity: could not find bone.\n");
    // A missing bone gives the zero vector.
    EXPECT_EQ(manager->GetBonePosition(20).Length(), 0.0f);
}

TEST(MotionManager, FrameSpeedsAreClampedUnlessZero) {
    Character character;
    ManagerPtr manager(character.Make());
    // Speeds are held between 0.01 and 100: 0.001 is raised, 500 is lowered and 0.05 passes
    // unchanged. Zero is the exception and stays zero instead of becoming 0.01.
    const struct {
        float set, get;
    } cases[] = {{0.001f, 0.01f}, {500.0f, 100.0f}, {0.05f, 0.05f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        manager->SetFrameSpeed(c.set, 0);
        EXPECT_NEAR(manager->GetFrameSpeed(0), c.get, 1e-6f) << c.set;
        EXPECT_NEAR(manager->GetFrameSpeed(7), c.get, 1e-6f) << "children follow the root";
    }
    EXPECT_FLOAT_EQ(manager->GetDefaultFrameSpeed(), 0.01666666f);
    // The last case left the speed at 0. Without a non-zero speed here, the zero expected of the
    // frozen bone below would prove nothing.
    manager->SetFrameSpeed(0.1f, 0);
    manager->SetBoneFrozen(true, 3);
    EXPECT_TRUE(manager->IsBoneFrozen(3));
    EXPECT_TRUE(manager->IsBoneFrozen(19)) << "the right siblings after the bone freeze with it";
    EXPECT_FALSE(manager->IsBoneFrozen(2));
    EXPECT_EQ(manager->GetFrameSpeed(3), 0.0f) << "a frozen bone has no frame speed";
}

TEST(MotionManager, RequestsLogMissingBonesAndMotionsUnderTheirOwnNames) {
    Character character;
    ManagerPtr manager(character.Make());
    // The arguments are picked so that one check trips in each case: bone 40 is past the twenty
    // bones, motions 7, 8 and 9 are past the bank's three, and motion 2 has no frames. With 7 and
    // 8 both missing, the blended request names only 7, so it stops at the first. The no-frames
    // line is logged once per motion ID in a process, so another test asking for motion 2 earlier
    // would take it away from this one.
    const struct {
        const char* what;
        void (*request)(MotionManager&);
        const char* line;
    } cases[] = {
        {"no bone", [](MotionManager& m) { m.SetNextMotion(0, true, 5, 40, 0, 5); },
         "MOTIONMANAGER: SetNextMotion: could not find bone.\n"},
        {"queue, no bone", [](MotionManager& m) { m.QueueNextMotion(0, true, 5, 40, 0, 5); },
         "MOTIONMANAGER: QueueNextMotion: could not find bone.\n"},
        {"missing motion", [](MotionManager& m) { m.SetNextMotion(9, true, 5, 0, 0, 5); },
         "MOTIONMANAGER: SetNextMotion: could not find motionID 9 .\n"},
        {"no frames", [](MotionManager& m) { m.QueueNextMotion(2, true, 5, 0, 0, 5); },
         "MOTIONMANAGER: QueueNextMotion: motion has no frames. motionID 2 .\n"},
        {"blended, first missing", [](MotionManager& m) { m.SetNextBlendedMotion(7, 8, 0.5f, true, 5, 0, 0, 5); },
         "MOTIONMANAGER: SetNextBlendedMotion: could not find motionID 7 .\n"},
        {"blended, second missing", [](MotionManager& m) { m.SetNextBlendedMotion(0, 8, 0.5f, true, 5, 0, 0, 5); },
         "MOTIONMANAGER: SetNextBlendedMotion: could not find motionID 8 .\n"},
        {"interrupt, no bone",
         [](MotionManager& m) { m.SetNextMotionInterrupt(0, true, false, 5, 40, 0, false, 5, false); },
         "MOTIONMANAGER: SetNextMotionInterrupt: could not find bone.\n"},
        {"frames of a missing motion", [](MotionManager& m) { m.GetNumFramesForMotion(9); },
         "MotionManager::GetNumFramesForMotion unable to find motion 9\n"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the lines apart, so each text can be compared whole.
        tavrin::test::ChannelCapture log(0);
        c.request(*manager);
        EXPECT_EQ(log.Text(), c.line) << c.what;
    }
    EXPECT_EQ(manager->GetMotionPlayInfoList(0)->First(), nullptr) << "no request started a motion";
}

TEST(MotionManager, AMotionWithoutFramesIsToldOncePerMotionID) {
    Character character;
    // Slot 7 is empty, and no other test asks for it: it is told of once for the process.
    character.bank.SetNumMotions(8);
    // Motions 0 and 1 are allocated again after the resize, so the test does not depend on whether
    // SetNumMotions keeps earlier frames.
    character.bank.GetMotionData(0)->Allocate(31, 20);
    character.bank.GetMotionData(1)->Allocate(31, 20);
    ManagerPtr manager(character.Make());
    tavrin::test::ChannelCapture log(0);
    // Asked for every frame, as a locomotion state asks: one line for the run, whichever request.
    for (int frame = 0; frame < 100; ++frame) {
        // Three hundred requests name motion 7 and one line comes out. SetNextMotion runs first,
        // so its name is the one logged; the other two requests share the same memory of what was
        // told.
        manager->SetNextMotion(7, true, 5, 0, 0, 5);
        manager->SetNextMotionInterrupt(7, true, false, 5, 0, 0, false, 5, false);
        manager->SetNextBlendedMotion(7, 0, 0.5f, true, 5, 0, 0, 5);
    }
    EXPECT_EQ(log.Text(), "MOTIONMANAGER: SetNextMotion: motion has no frames. motionID 7 .\n");
    EXPECT_EQ(manager->GetMotionPlayInfoList(0)->First(), nullptr) << "the empty motion never starts";
}

TEST(MotionManager, WithoutBlendingMotionsStartWithNoBlendFrames) {
    Character character;
    ManagerPtr manager(character.Make());
    // Blending is still on for this request, so the 10 frames asked for are kept. That gives the
    // zeros further down something to differ from.
    manager->SetNextMotion(0, true, 10, 0, 0, 10);
    MotionPlayInfo* blended = manager->GetMotionPlayInfoList(0)->First();
    ASSERT_NE(blended, nullptr);
    EXPECT_EQ(blended->GetNumBlendFrames(), 10.0f);
    manager->SetNoBlending(true);
    manager->SetNextMotion(1, true, 10, 5, 0, 10);
    // Bone 5 can also carry an entry for motion 0, which was started at the root, so the entry is
    // found by its motion data and not taken from the front of the list.
    MotionPlayInfo* info = manager->GetMotionPlayInfoList(5)->First();
    while (info && info->GetMotionData(0) != character.bank.GetMotionData(1)) info = info->GetNext();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetNumBlendFrames(), 0.0f);
    EXPECT_EQ(info->GetNumBlendOutFrames(), 0.0f);
    EXPECT_EQ(manager->GetNumFramesForMotion(1), 31.0f);
}

TEST(MotionManager, TheUpperArmsMoveTowardsTheirParents) {
    Character character;
    ManagerPtr manager(character.Make());
    EXPECT_NEAR(manager->GetBonePosition(12).y, 0.30f, 1e-6f);
    manager->SetAdjustUpperArms(true);
    // The setting shows only after the transforms are worked out again, so the update has to come
    // between the switch and the checks.
    manager->UpdateBoneModelTransforms();
    // From 0.30 to 0.27 is a move of 0.03, which is also a tenth of the distance. With both arms
    // at 0.30, the test does not tell a fixed step from a proportion.
    EXPECT_NEAR(manager->GetBonePosition(12).y, 0.27f, 1e-6f);
    EXPECT_NEAR(manager->GetBonePosition(19).y, 0.27f, 1e-6f);
    EXPECT_NEAR(manager->GetBonePosition(11).y, 0.30f, 1e-6f) << "other bones stay";
}

TEST(MotionManager, SkinMatricesUndoTheBindPoseAndFollowTheBones) {
    Character character;
    ManagerPtr manager(character.Make());
    manager->UpdateSkinMatrices();
    // b12 rests at y 0.30, yet its skin matrix is the identity, because the inverse bind matrix
    // cancels the bone's own transform.
    const KQMatrix& bound = manager->GetCharacterNode()->GetBoneMatrices()[12];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(bound(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << "," << c;
    }
    // Moved 1 along x: the palette (row-vector form) carries it in its translation row.
    manager->SetBoneTransform(12, KQVector3(1.0f, 0.3f, 0.0f), KQQuat());
    manager->UpdateSkinMatrices();
    const KQMatrix& moved = manager->GetCharacterNode()->GetBoneMatrices()[12];
    // The bone now stands at (1, 0.3, 0) and its bind position is (0, 0.3, 0). Only the difference
    // (1, 0, 0) reaches the matrix, hence the 0 for y.
    EXPECT_NEAR(moved(3, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(moved(3, 1), 0.0f, 1e-6f);

    // The scale modes the simulation owns: paper flattens x, the big head doubles bone 6.
    SkinScaleModes modes;
    // The manager keeps the address, so flags changed afterwards take effect at the next
    // UpdateSkinMatrices without another call here.
    manager->SetScaleModes(&modes);
    modes.paperMode = true;
    manager->UpdateSkinMatrices();
    EXPECT_NEAR(manager->GetCharacterNode()->GetBoneMatrices()[3](0, 0), 0.01f, 1e-6f);
    // Cleared before the next mode is set, so the two scales are not mixed in one matrix.
    modes.paperMode = false;
    modes.megaNogginMode = true;
    manager->UpdateSkinMatrices();
    EXPECT_NEAR(manager->GetCharacterNode()->GetBoneMatrices()[6](1, 1), 2.0f, 1e-6f);
    // Bone 5 is the control: the doubling must not spread to a neighbour.
    EXPECT_NEAR(manager->GetCharacterNode()->GetBoneMatrices()[5](1, 1), 1.0f, 1e-6f);
}

TEST(MotionManager, HelperPointsAreInModelSpaceWhicheverWayTheManagerWasBuilt) {
    Character character;
    ManagerPtr built(character.Make());
    // Both outputs may be null, which turns the call into a plain test for the name. Names are
    // compared with their case, so "Grip" is not found.
    EXPECT_TRUE(built->GetHelperPoint("grip", nullptr, nullptr));
    EXPECT_FALSE(built->GetHelperPoint("Grip", nullptr, nullptr));
    KQVector3 position;
    KQQuat rotation;
    ASSERT_TRUE(built->GetHelperPoint("grip", &rotation, &position));
    EXPECT_NEAR(position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(position.y, 0.3f, 1e-6f);

    // The same file loaded by a manager itself: the same point.
    auto in = tavrin::test::CharacterStream([] {
        // The same tree as in Character, built again because Character does not keep its layout.
        charmake::BoneLayout root = MakeBone("b0", 0, 0, 0);
        for (int i = 1; i < 20; ++i) root.children.push_back(MakeBone("b" + std::to_string(i), 0, 0.3f, 0));
        root.children[2].helpers.push_back({"grip", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0.3f, 0}});
        return root;
    }());
    CharacterLoader own;
    ASSERT_TRUE(own.Read(in, "soldier.chr", &character.bones));
    ManagerPtr loaded(new MotionManager);
    // LoadFrom takes the bone tree out of the loader, while CreateFromLoader leaves it there, so a
    // loader can serve only one manager this way.
    ASSERT_TRUE(loaded->LoadFrom(own, &character.bones));
    EXPECT_EQ(own.GetRoot(), nullptr) << "the manager took the tree";
    loaded->UpdateBoneModelTransforms();
    KQVector3 same;
    ASSERT_TRUE(loaded->GetHelperPoint("grip", nullptr, &same));
    EXPECT_NEAR(same.x, position.x, 1e-6f);
    EXPECT_NEAR(same.y, position.y, 1e-6f);
    // Turned: the point turns with its bone.
    built->SetBoneTransform(3, KQVector3(0.0f, 0.3f, 0.0f), KQQuat(KQVector3(0.0f, 0.0f, 1.0f), 1.5707964f));
    // A quarter turn about z carries the offset (1, 0, 0) to (0, 1, 0), and adding the bone's
    // place (0, 0.3, 0) gives (0, 1.3, 0). SetBoneTransform works in model space, so no update is
    // needed before asking.
    ASSERT_TRUE(built->GetHelperPoint("grip", nullptr, &position));
    EXPECT_NEAR(position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(position.y, 1.3f, 1e-5f);
}

TEST(MotionManager, ABoneListShorterThanTheSkeletonIsNeverWrittenPast) {
    Character character;
    auto in = tavrin::test::CharacterStream([] {
        charmake::BoneLayout root = MakeBone("b0", 0, 0, 0);
        root.children.push_back(MakeBone("b1", 0, 1, 0));
        return root;
    }());
    CharacterLoader loader;
    // Read with the full list of twenty names, so both bones get their indices here; the short
    // list comes in only at LoadFrom.
    ASSERT_TRUE(loader.Read(in, "soldier.chr", &character.bones));
    const BoneList shortList = tavrin::test::MakeBoneList({"b0"});
    ManagerPtr manager(new MotionManager);
    ASSERT_TRUE(manager->LoadFrom(loader, &shortList));
    // The count follows the skeleton's two bones and not the one name in the list.
    EXPECT_EQ(manager->GetNumBones(), 2u);
    ASSERT_NE(manager->GetBone(1), nullptr);
    EXPECT_EQ(manager->GetBone(1)->GetBoneIndex(), 1u);
}

TEST(MotionManager, StateReadsBackIntoAFreshManager) {
    Character character;
    ManagerPtr manager(character.Make());
    manager->SetNextMotion(0, true, 4, 0, 2, 4);
    // Moves the motion on before saving, so the frame number compared below is one reached by
    // playing.
    manager->UpdateMotion(0.1f);
    std::stringstream state;
    manager->WriteState(state);
    // Made from the same character, so the skeleton and the bank are in place before the state is
    // read.
    ManagerPtr copy(character.Make());
    ASSERT_TRUE(copy->ReadState(state));
    EXPECT_TRUE(copy->IsPlayingMotion(0, 0));
    EXPECT_FLOAT_EQ(copy->GetLastCurrentlyPlayingMotionFrameNumber(0),
                    manager->GetLastCurrentlyPlayingMotionFrameNumber(0));
    std::istringstream empty;
    ManagerPtr blank(new MotionManager);
    // A manager without a skeleton writes nothing, so it reads nothing back as success.
    std::stringstream none;
    blank->WriteState(none);
    EXPECT_TRUE(none.str().empty());
    // The stream is empty, so success means that nothing was needed from it.
    EXPECT_TRUE(blank->ReadState(empty)) << "no skeleton, no state";
    tavrin::test::ChannelCapture log(0);
    // Without a root the update logs its line and returns instead of walking the bones.
    blank->UpdateMotion(0.1f);
    EXPECT_EQ(log.Text(), "MOTIONMANAGER: UpdateMotion: Has a NULL root.\n");
}

}  // namespace
