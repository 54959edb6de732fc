/*
 * Checks the content package calls: SHA-1 signatures, enumeration, signature lookup, manifest
 * reading and removal. MakePackage writes files into the host directory behind drive t and then
 * has WriteContentMeta describe them, so the tests mostly read back a contentmeta.xbx that the
 * library itself produced. Tests that need a foreign or malformed manifest write one by hand. Find
 * handles and signature tables that were opened are closed again in the same test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/KernelContent.h"
#include "platform/kernel/KernelFileSystem.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::WriteHostFile;

// Writes two lower-case digits per byte, so a SHA-1 signature becomes 40 characters; `digits` has
// room for one pair and its terminating zero.
std::string Hex(const std::uint8_t* bytes) {
    std::string out;
    char digits[3];
    for (std::size_t i = 0; i < plat::kContentSignatureSize; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        out += digits;
    }
    return out;
}

// Packages live under t:\<root>\ so that each test has its own set.
void MakePackage(const std::string& root, const std::string& name, std::uint64_t offering,
                 const std::vector<std::pair<std::string, std::string>>& files) {
    // A failed ASSERT returns from this helper only, not from the test that called it. The files
    // have to exist before the manifest is written, because their sizes and signatures go into it.
    for (const auto& [path, bytes] : files) ASSERT_TRUE(WriteHostFile('t', root + "/" + name + "/" + path, bytes));
    const std::string game = "t:\\" + root + "\\" + name;
    ASSERT_TRUE(plat::WriteContentMeta(game.c_str(), offering, 0x11, u"Pack \u00e9"));
}

// The digest of "abc" is a published SHA-1 test value. Feeding the builder "a" and then "bc" must
// give the same result, which shows that it carries its state across updates of uneven length.
TEST(Content, SignaturesAreSha1) {
    std::uint8_t signature[plat::kContentSignatureSize];
    ASSERT_TRUE(plat::CalculateContentSignature("abc", 3, signature));
    EXPECT_EQ(Hex(signature), "a9993e364706816aba3e25717850c26c9cd0d89d");
    plat::ContentSignatureBuilder builder;
    builder.Update("a", 1);
    builder.Update("bc", 2);
    ASSERT_TRUE(builder.Finish(signature));
    EXPECT_EQ(Hex(signature), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Content, EnumeratesPackagesInDirectoryOrder) {
    // pack_b is created before pack_a, so the expected order, pack_a first, cannot come from the
    // order of creation.
    MakePackage("enum", "pack_b", 0x4D530004000000C2ull, {{"directory.txt", "a.txt\n"}, {"a.txt", "A"}});
    MakePackage("enum", "pack_a", 0x4D53000400000005ull, {{"directory.txt", "maps\\b.xmap\n"}, {"maps/b.xmap", "B"}});
    // Neither a directory without a manifest nor one whose manifest starts with the wrong text may
    // turn up in the list below.
    ASSERT_TRUE(WriteHostFile('t', "enum/not_a_package/readme.txt", "no description"));
    ASSERT_TRUE(WriteHostFile('t', "enum/garbled/contentmeta.xbx", "something else\n"));

    std::vector<std::string> found;
    plat::ContentData data;
    // An offering of 0 matches every package; the second search below passes a real offering and
    // gets just that one.
    plat::ContentFindHandle handle = plat::FindFirstContent("t:\\enum", 0, &data);
    ASSERT_NE(handle, plat::kInvalidContentFind);
    // FindFirstContent has already filled `data` with the first package, so the body runs before
    // the first FindNextContent.
    do {
        char line[400];
        std::snprintf(line, sizeof line, "%s %llx %x", data.directory, static_cast<unsigned long long>(data.offeringId),
                      data.flags);
        found.push_back(line);
        EXPECT_EQ(std::u16string(data.displayName), u"Pack \u00e9");
    } while (plat::FindNextContent(handle, &data));
    // The loop also ends on a failure, so the error number is what tells a complete listing from a
    // broken one. It is read before the close, while it still belongs to the search.
    EXPECT_EQ(plat::GetLastError(), plat::kErrorNoMoreFiles);
    plat::FindContentClose(handle);
    EXPECT_EQ(found, (std::vector<std::string>{"t:\\enum\\pack_a 4d53000400000005 11", "t:\\enum\\pack_b 4d530004000000c2 11"}));

    handle = plat::FindFirstContent("t:\\enum", 0x4D530004000000C2ull, &data);
    ASSERT_NE(handle, plat::kInvalidContentFind);
    EXPECT_STREQ(data.directory, "t:\\enum\\pack_b");
    EXPECT_FALSE(plat::FindNextContent(handle, &data));
    plat::FindContentClose(handle);

    EXPECT_EQ(plat::FindFirstContent("t:\\empty_root_that_is_missing", 0, &data), plat::kInvalidContentFind);
}

TEST(Content, LooksSignaturesUpByRelativePath) {
    MakePackage("sig", "pack", 0x4D53000400000009ull, {{"directory.txt", "maps\\Town.xmap\n"}, {"maps/Town.xmap", "abc"}});
    plat::ContentSignatures* table = plat::OpenContentSignatures("t:\\sig\\pack");
    ASSERT_NE(table, nullptr);
    std::uint8_t signature[plat::kContentSignatureSize];
    // Lookup ignores case and takes either slash, although the file was stored as maps/Town.xmap.
    // The size is part of the match: 3 is the length of "abc", and asking with 4 finds nothing.
    ASSERT_TRUE(plat::FindContentSignature(table, "maps\\town.xmap", 3, signature));
    EXPECT_EQ(Hex(signature), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_TRUE(plat::FindContentSignature(table, "MAPS/TOWN.XMAP", 3, signature));
    EXPECT_FALSE(plat::FindContentSignature(table, "maps\\town.xmap", 4, signature)) << "another size";
    // The manifest has no entry for itself.
    EXPECT_FALSE(plat::FindContentSignature(table, "contentmeta.xbx", 0, signature));
    EXPECT_FALSE(plat::FindContentSignature(table, "maps\\other.xmap", 3, signature));
    // 15 is the 14 characters of maps\Town.xmap plus the line end.
    EXPECT_TRUE(plat::FindContentSignature(table, "directory.txt", 15, signature));
    plat::CloseContentSignatures(table);

    EXPECT_EQ(plat::OpenContentSignatures("t:\\sig\\missing"), nullptr);
    // The header line is right but "12zz" is no valid signature. One bad entry makes the whole
    // open fail instead of giving a table without it.
    ASSERT_TRUE(WriteHostFile('t', "sig/broken/contentmeta.xbx", "TavrinContent 1\nfile 12zz 3 a.txt\n"));
    EXPECT_EQ(plat::OpenContentSignatures("t:\\sig\\broken"), nullptr);
}

TEST(Content, ManifestsWithEitherLineEndAreRead) {
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const std::string root = lineEnd[0] == '\r' ? "crlf" : "lf";
        MakePackage(root, "pack", 0x4D5300040000000Aull, {{"maps/Town.xmap", "abc"}});
        const std::string path = tavrin::test::HostDir('t') + "/" + root + "/pack/contentmeta.xbx";
        std::string text, converted;
        text = tavrin::test::ReadHostFile(path);
        for (char c : text) {
            // Rewrites the manifest with the line end under test. For "\n" the text stays the
            // same; for "\r\n" each line grows by one character, which must not end up in the
            // display name or in a file's path.
            if (c == '\n') converted += lineEnd;
            else converted += c;
        }
        ASSERT_TRUE(WriteHostFile('t', root + "/pack/contentmeta.xbx", converted));

        plat::ContentData data;
        plat::ContentFindHandle handle = plat::FindFirstContent(("t:\\" + root).c_str(), 0, &data);
        ASSERT_NE(handle, plat::kInvalidContentFind) << root;
        EXPECT_EQ(data.offeringId, 0x4D5300040000000Aull) << root;
        EXPECT_EQ(data.flags, 0x11u) << root;
        EXPECT_EQ(std::u16string(data.displayName), u"Pack \u00e9") << root;
        plat::FindContentClose(handle);

        plat::ContentSignatures* table = plat::OpenContentSignatures(("t:\\" + root + "\\pack").c_str());
        ASSERT_NE(table, nullptr) << root;
        std::uint8_t signature[plat::kContentSignatureSize];
        EXPECT_TRUE(plat::FindContentSignature(table, "maps\\town.xmap", 3, signature)) << root;
        plat::CloseContentSignatures(table);
    }
}

TEST(Content, RemovesOnlyPackageDirectories) {
    MakePackage("rm", "pack", 0x4D53000400000003ull, {{"directory.txt", "a\n"}, {"a", "1"}});
    ASSERT_TRUE(WriteHostFile('z', "keep/file.txt", "x"));
    EXPECT_FALSE(plat::RemoveContent("z:\\keep"));
    EXPECT_FALSE(plat::RemoveContent("t:\\"));
    EXPECT_TRUE(plat::GetFileAttributes("z:\\keep\\file.txt", nullptr));
    ASSERT_TRUE(plat::RemoveContent("t:\\rm\\pack"));
    EXPECT_FALSE(plat::GetFileAttributes("t:\\rm\\pack", nullptr));
}

}  // namespace
