/*
 * Checks directory listing, attributes and the calls that copy, move, create and remove files, all
 * through game paths. Files are set up, and results read back, directly on the host side, so a
 * mistake in path mapping cannot cancel itself out. Most failures are checked together with the
 * error number or with the file contents they must leave untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/KernelFileSystem.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::HostDir;
using tavrin::test::ReadHostFile;
using tavrin::test::WriteHostFile;

// Returns the names in the order the search gives them, with "/" added to directories. A search
// that cannot be opened gives "<failed>", which keeps it apart from an empty directory.
std::vector<std::string> List(const char* gameDirectory) {
    std::vector<std::string> names;
    plat::DirectorySearch search;
    if (!search.Open(gameDirectory)) return {"<failed>"};
    plat::FindData data;
    while (search.Next(&data)) {
        names.push_back(std::string(data.name) + ((data.attributes.attributes & plat::kFileAttribute_Directory) ? "/" : ""));
    }
    // Next returns false for the end and for an error alike; this makes sure that it was the end.
    EXPECT_EQ(plat::GetLastError(), plat::kErrorNoMoreFiles);
    return names;
}

TEST(FileSystem, ListsADirectoryInNameOrder) {
    for (const char* name : {"fs1/zeta.txt", "fs1/Alpha.txt", "fs1/beta/inner.txt", "fs1/alpha.txt"}) {
        ASSERT_TRUE(WriteHostFile('d', name, "x"));
    }
    // Two names that differ only in case are both listed, the upper-case one first. Only the
    // direct children appear: beta/ is there, its inner.txt is not.
    EXPECT_EQ(List("d:\\fs1"), (std::vector<std::string>{"Alpha.txt", "alpha.txt", "beta/", "zeta.txt"}));
    // A trailing separator makes no difference.
    EXPECT_EQ(List("d:\\fs1\\"), List("d:\\fs1"));
    EXPECT_EQ(List("d:\\no-such-directory"), std::vector<std::string>{"<failed>"});
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileNotFound);
    EXPECT_EQ(List("d:\\..\\escape"), std::vector<std::string>{"<failed>"});
}

TEST(FileSystem, ReportsAttributesAndTimes) {
    ASSERT_TRUE(WriteHostFile('z', "attr/file.bin", std::string(1234, 'a')));
    plat::FileAttributes file, directory;
    ASSERT_TRUE(plat::GetFileAttributes("z:\\attr\\file.bin", &file));
    ASSERT_TRUE(plat::GetFileAttributes("z:\\attr", &directory));
    EXPECT_EQ(file.size, 1234u);
    EXPECT_TRUE(file.attributes & plat::kFileAttribute_Normal);
    EXPECT_TRUE(directory.attributes & plat::kFileAttribute_Directory);
    // Some time after 2020-01-01 in 100 ns units since 1601.
    EXPECT_GT(file.writeTime, 132223104000000000ull);
    EXPECT_FALSE(plat::GetFileAttributes("z:\\attr\\missing", &file));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileNotFound);
}

TEST(FileSystem, CopiesMovesCreatesAndRemoves) {
    ASSERT_TRUE(WriteHostFile('d', "copy/source.txt", "payload"));
    // Needs z:\copy to be absent; the test removes it again at its end.
    ASSERT_TRUE(plat::CreateDirectory("z:\\copy"));
    EXPECT_FALSE(plat::CreateDirectory("z:\\copy"));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);

    // The last argument of CopyFile means "fail if the target exists". The first copy passes
    // because there is no target yet, the second is refused and leaves "old" in place, and the
    // third, with false, overwrites it.
    ASSERT_TRUE(plat::CopyFile("d:\\copy\\source.txt", "z:\\copy\\target.txt", true));
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/copy/target.txt"), "payload");
    ASSERT_TRUE(WriteHostFile('z', "copy/target.txt", "old"));
    EXPECT_FALSE(plat::CopyFile("d:\\copy\\source.txt", "z:\\copy\\target.txt", true));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileExists);
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/copy/target.txt"), "old");
    ASSERT_TRUE(plat::CopyFile("d:\\copy\\source.txt", "z:\\copy\\target.txt", false));
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/copy/target.txt"), "payload");
    EXPECT_FALSE(plat::CopyFile("d:\\copy\\missing.txt", "z:\\copy\\other.txt", false));

    ASSERT_TRUE(WriteHostFile('z', "copy/moved.txt", "replaced"));
    // MoveFile's flag has the opposite sense: true allows an existing target to be replaced, false
    // refuses.
    EXPECT_FALSE(plat::MoveFile("z:\\copy\\target.txt", "z:\\copy\\moved.txt", false));
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/copy/moved.txt"), "replaced");
    ASSERT_TRUE(plat::MoveFile("z:\\copy\\target.txt", "z:\\copy\\moved.txt", true));
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/copy/moved.txt"), "payload");
    // A null result pointer turns GetFileAttributes into a plain check for existence.
    EXPECT_FALSE(plat::GetFileAttributes("z:\\copy\\target.txt", nullptr));

    ASSERT_TRUE(WriteHostFile('z', "copy/deep/er/file.txt", "x"));
    // A drive root is refused with "access denied", whereas z:\copy goes together with everything
    // nested in it.
    EXPECT_FALSE(plat::RemoveDirectoryTree("z:\\"));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorAccessDenied);
    ASSERT_TRUE(plat::DeleteFile("z:\\copy\\moved.txt"));
    ASSERT_TRUE(plat::RemoveDirectoryTree("z:\\copy"));
    EXPECT_FALSE(plat::GetFileAttributes("z:\\copy", nullptr));
    EXPECT_TRUE(plat::GetFileAttributes("z:\\", nullptr));
}

}  // namespace
