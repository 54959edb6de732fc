/*
 * Checks the directory strings VokPaths derives from a root, and the directories it creates on
 * disk. The first test takes one object through a series of roots, so each expectation depends on
 * the last setter called. The second uses temporary drives, where a d: path shows up below the
 * host directory of r.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "state/VokPaths.h"
#include "support/TestDrives.h"

namespace {

TEST(VokPaths, BuildsTheDirectoriesFromTheRoot) {
    VokPaths paths;
    EXPECT_EQ(paths.GetRootDirectory(), "d:");
    EXPECT_EQ(paths.GetEquipDirectory(), "d:\\equip");
    EXPECT_EQ(paths.GetZCopy(), "z:");
    EXPECT_TRUE(paths.GetMissionDirectory().IsEmpty()) << "built only by SetRootDirectory";

    paths.SetRootDirectory("d:");
    EXPECT_EQ(paths.GetMissionDirectory(), "d:\\mission");
    EXPECT_EQ(paths.GetGameSaveCopy(), "d:\\save\\game");
    EXPECT_EQ(paths.GetMusicDirectory(), "d:\\sound\\music");

    // The root is stored in lower case without its trailing backslash, so "\\equip" can be
    // appended without doubling the separator.
    paths.SetRootDirectory("E:\\Games\\");
    EXPECT_EQ(paths.GetRootDirectory(), "e:\\games");
    EXPECT_EQ(paths.GetEquipDirectory(), "e:\\games\\equip");
    EXPECT_EQ(paths.GetReplayCopy(), "e:\\games\\save\\replay");
    EXPECT_EQ(paths.GetGlobsDirectory(), "e:\\games\\globs");

    paths.SetTDirectory("T:\\Cache\\");
    EXPECT_EQ(paths.GetTDirectory(), "t:\\cache");
    EXPECT_EQ(paths.GetTCopy(), "t:\\cache");

    // Given a path to a file, the root is its directory; null falls back to d:.
    paths.ChooseRootDirectory("D:\\Titles\\Squad\\default.xbe");
    EXPECT_EQ(paths.GetRootDirectory(), "d:\\titles\\squad");
    paths.ChooseRootDirectory(nullptr);
    EXPECT_EQ(paths.GetRootDirectory(), "d:");
}

TEST(VokPaths, CreatesEveryDirectoryOfAFilePath) {
    tavrin::test::UseTemporaryDrives();
    const std::string run = tavrin::test::HostDir('r');
    // Clears leftovers, so the directories found below were made by this call.
    std::filesystem::remove_all(run + "/save");
    EXPECT_TRUE(VokPaths::CreateDirectories("d:\\save\\replay\\file.rpf"));
    EXPECT_TRUE(std::filesystem::is_directory(run + "/save/replay"));
    EXPECT_FALSE(std::filesystem::exists(run + "/save/replay/file.rpf"));
    EXPECT_TRUE(VokPaths::CreateDirectories("d:\\save\\replay\\file.rpf")) << "they exist already";

    // Refused are an empty path, one without a drive, and one with no backslash after the drive.
    for (const char* refused : {"", "save\\x", "d:file"}) EXPECT_FALSE(VokPaths::CreateDirectories(refused)) << refused;
}

}  // namespace
