// The characters loaded for a mission: one loader a name, kept only when the read succeeds,
// and gone with Clear.
#include <gtest/gtest.h>

#include <sstream>

#include "assets/character/CharacterFixture.h"
#include "assets/character/CharacterLoader.h"
#include "presentation/display/LoadCharacterManager.h"

namespace {

using tavrin::test::CharacterStream;
using tavrin::test::MakeBone;

TEST(LoadCharacterManager, KeepsOneLoaderANameOnlyForAReadThatSucceeds) {
    tavrin::test::MarkModelSource source;
    const BoneList bones = tavrin::test::MakeBoneList({"root"});
    LoadCharacterManager manager;
    auto first = CharacterStream(MakeBone("root", 0, 0, 0));
    ASSERT_TRUE(manager.LoadCharacter(first, KQString("soldier.chr"), &bones));
    const CharacterLoader* loaded = manager.FindCharacter(KQString("soldier.chr"));
    ASSERT_NE(loaded, nullptr);
    // The same name again is the loader already held: the stream is not even read.
    std::istringstream unread("not a character");
    EXPECT_TRUE(manager.LoadCharacter(unread, KQString("soldier.chr"), &bones));
    EXPECT_EQ(manager.GetCount(), 1u);
    EXPECT_EQ(manager.FindCharacter(KQString("soldier.chr")), loaded);
    EXPECT_EQ(manager.FindCharacter(KQString("Soldier.chr")), nullptr) << "names compare exactly";

    // A read that fails leaves the list as it was.
    std::istringstream broken("not a character");
    EXPECT_FALSE(manager.LoadCharacter(broken, KQString("broken.chr"), &bones));
    EXPECT_EQ(manager.GetCount(), 1u);
    EXPECT_EQ(manager.FindCharacter(KQString("broken.chr")), nullptr);

    // After Clear nothing is found and the next load reads again.
    manager.Clear();
    EXPECT_EQ(manager.FindCharacter(KQString("soldier.chr")), nullptr);
    std::istringstream again("not a character");
    EXPECT_FALSE(manager.LoadCharacter(again, KQString("soldier.chr"), &bones)) << "read anew, and this one fails";
    auto reread = CharacterStream(MakeBone("root", 0, 0, 0));
    EXPECT_TRUE(manager.LoadCharacter(reread, KQString("soldier.chr"), &bones));
    EXPECT_EQ(manager.GetCount(), 1u);
}

}  // namespace
