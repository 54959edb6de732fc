#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/files/KQPath.h"
#include "core/text/KQString.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

std::string S(const KQString& s) { return s.CStr(); }

TEST(Path, TakesPathsApart) {
    struct Case {
        const char* path;
        const char* drive;
        const char* directory;
        const char* fileName;
        const char* baseName;
        const char* extension;
    } cases[] = {
        {"d:\\data\\maps\\town.xmap", "d:", "\\data\\maps\\", "town.xmap", "town", "xmap"},
        {"", "", "", "", "", ""},
        {"town.xmap", "", "", "town.xmap", "town", "xmap"},
        {"d:\\a\\..\\b", "d:", "\\a\\..\\", "b", "b", ""},           // the dots of ".." never count
        {"d:\\a.b\\c", "d:", "\\a.b\\", "c", "c", "b\\c"},           // the extension dot may lie in a directory
        {"d:\\a\\.profile", "d:", "\\a\\", ".profile", "", "profile"},
        {"t:", "t:", "", "t:", "t:", ""},
        {"d:file.txt", "d:", "", "d:file.txt", "d:file", "txt"},
        {"a..b", "", "", "a..b", "a.", ""},
        {"u:\\saves\\", "u:", "\\saves\\", "", "", ""},
    };
    for (const Case& c : cases) {
        const KQString path(c.path);
        EXPECT_EQ(S(KQStripPathToDrive(path)), c.drive) << c.path;
        EXPECT_EQ(S(KQGetDirectory(path)), c.directory) << c.path;
        EXPECT_EQ(S(KQGetFileName(path)), c.fileName) << c.path;
        EXPECT_EQ(S(KQGetFileBaseName(path)), c.baseName) << c.path;
        EXPECT_EQ(S(KQGetFileExtension(path)), c.extension) << c.path;
    }
}

enum class Edit { ChangeExtension, SetFileName, SetBaseName, StripToBaseName, SetDirectory, ChangeRoot };

TEST(Path, PutsPathsTogether) {
    struct Case {
        Edit edit;
        const char* path;
        const char* argument;
        const char* expected;
    } cases[] = {
        {Edit::ChangeExtension, "d:\\a\\b.txt", "bin", "d:\\a\\b.bin"},
        {Edit::ChangeExtension, "", "bin", ".bin"},
        {Edit::ChangeExtension, "d:\\a\\b.txt", "", "d:\\a\\b.txt"},
        {Edit::ChangeExtension, "d:\\a\\b", "bin", "d:\\a\\b.bin"},
        {Edit::ChangeExtension, "d:\\a\\..\\b", "bin", "d:\\a\\..\\b.bin"},
        {Edit::ChangeExtension, "d:\\a.b\\c", "bin", "d:\\a.b\\c.bin"},  // the file name is kept
        {Edit::SetFileName, "d:\\a\\b.txt", "c.bin", "d:\\a\\c.bin"},
        {Edit::SetFileName, "b.txt", "c", "c"},
        {Edit::SetFileName, "", "c", "c"},
        {Edit::SetFileName, "d:\\a\\b.txt", "", "d:\\a\\"},
        {Edit::SetBaseName, "d:\\a\\b.txt", "c", "d:\\a\\c.txt"},
        {Edit::SetBaseName, "b.txt", "c", "c.txt"},
        {Edit::SetBaseName, "d:\\a\\b.txt", "", "d:\\a\\b.txt"},
        {Edit::SetBaseName, "", "c", "c"},
        {Edit::SetBaseName, "d:\\a.b\\c", "x", "d:\\a.b\\x"},
        {Edit::StripToBaseName, "d:\\data\\maps\\town.xmap", nullptr, "town"},
        {Edit::StripToBaseName, "town", nullptr, "town"},
        {Edit::StripToBaseName, "d:\\a\\..\\b", nullptr, "b"},
        {Edit::StripToBaseName, "d:\\a.b\\c", nullptr, "c"},  // the file name is kept
        {Edit::SetDirectory, "d:\\a\\f", "t:\\mods", "t:\\mods\\f"},
        {Edit::SetDirectory, "d:\\a\\f", "\\mods\\", "d:\\mods\\f"},
        {Edit::SetDirectory, "", "t:\\mods", "t:\\mods\\"},
        {Edit::SetDirectory, "", "t:\\mods\\", "t:\\mods\\"},
        {Edit::SetDirectory, "d:\\a\\f", "", "d:\\a\\f"},
        {Edit::SetDirectory, "f", "\\mods", "\\mods\\f"},
        {Edit::SetDirectory, "d:f", "mods", "d:mods\\f"},
        {Edit::ChangeRoot, "d:\\data\\x", "t:", "t:\\data\\x"},
        {Edit::ChangeRoot, "d:\\data\\x", "t:\\mods\\", "t:\\mods\\data\\x"},
        {Edit::ChangeRoot, "d:\\data\\x", "t:\\mods", "t:\\mods\\data\\x"},  // one separator, never none
        {Edit::ChangeRoot, "data\\x", "t:", "t:\\data\\x"},
        {Edit::ChangeRoot, "d:data", "t:\\mods", "t:\\mods\\data"},
        {Edit::ChangeRoot, "", "t:", "t:"},
        {Edit::ChangeRoot, "d:\\x", "", "d:\\x"},
    };
    for (const Case& c : cases) {
        KQString path(c.path);
        const KQString shared = path;  // edits must not reach a string sharing the text
        const KQString argument(c.argument);
        switch (c.edit) {
            case Edit::ChangeExtension: KQChangeFileExtension(path, argument); break;
            case Edit::SetFileName: KQSetFileName(path, argument); break;
            case Edit::SetBaseName: KQSetFileBaseName(path, argument); break;
            case Edit::StripToBaseName: KQStripToFileBaseName(path); break;
            case Edit::SetDirectory: KQSetPathDirectory(path, argument); break;
            case Edit::ChangeRoot: KQChangeRoot(path, argument); break;
        }
        EXPECT_EQ(S(path), c.expected) << static_cast<int>(c.edit) << " " << c.path << " with " << (c.argument ? c.argument : "");
        EXPECT_EQ(S(shared), c.path);
    }
    EXPECT_EQ(S(KQToPlatformPath("d:\\a\\b")), "d:\\a\\b");
}

TEST(Path, EditsThatWouldNotFitLeaveThePath) {
    tavrin::test::AssertRecorder asserts;
    KQString path(std::string(65000, 'a').c_str());
    const KQString longRoot((std::string("t:\\") + std::string(600, 'r')).c_str());
    KQChangeRoot(path, longRoot);
    EXPECT_EQ(path.Length(), 65000u);
    KQChangeFileExtension(path, "ext");
    EXPECT_EQ(path.Length(), 65004u);
}

TEST(Path, BufferFormsKeepToTheBufferSize) {
    struct Case {
        bool (*function)(char*, std::size_t, const char*);
        const char* path;
        const char* expected;
    } cases[] = {
        {KQGetFileNameFromPath, "d:\\a\\b.txt", "b.txt"},
        {KQGetFileNameFromPath, "\\file", "\\file"},
        {KQGetFileNameFromPath, "file", "file"},
        {KQGetFileNameFromPath, "d:\\a\\", ""},
        {KQGetFileNameFromPath, "", ""},
        {KQGetDirectoryFromPath, "file.txt", "."},
        {KQGetDirectoryFromPath, "c:\\file.txt", "c:"},
        {KQGetDirectoryFromPath, "", "."},
        {KQGetDirectoryFromPath, "\\file", "."},
        {KQGetDirectoryFromPath, "d:\\a\\b\\c", "d:\\a\\b"},
        {KQStripExtension, "d:\\a\\b.txt", "d:\\a\\b"},
        {KQStripExtension, ".profile", ".profile"},
        {KQStripExtension, "d:\\a.b\\c", "d:\\a"},
        {KQStripExtension, "noext", "noext"},
    };
    for (const Case& c : cases) {
        char out[32];
        std::memset(out, '#', sizeof out);
        EXPECT_TRUE(c.function(out, sizeof out, c.path)) << c.path;
        EXPECT_STREQ(out, c.expected) << c.path;

        // Exactly the result and its terminator fit; one character less is refused
        // without a write past the buffer.
        const std::size_t need = std::strlen(c.expected) + 1;
        char exact[32];
        EXPECT_TRUE(c.function(exact, need, c.path)) << c.path;
        EXPECT_STREQ(exact, c.expected);
        if (need > 1) {
            char guarded[33];
            std::memset(guarded, '#', sizeof guarded);
            EXPECT_FALSE(c.function(guarded, need - 1, c.path)) << c.path;
            EXPECT_EQ(guarded[0], '\0');
            EXPECT_EQ(guarded[need - 1], '#') << "wrote past the buffer for " << c.path;
        }
    }

    char in[32] = "d:\\a\\b.txt";
    EXPECT_TRUE(KQStripExtension(in, "d:\\x.y"));  // the array form passes its size
    EXPECT_STREQ(in, "d:\\x");
    std::strcpy(in, "d:\\dir\\file.txt");
    EXPECT_TRUE(KQGetFileNameFromPath(in, sizeof in, in));  // in place
    EXPECT_STREQ(in, "file.txt");

    char sentinel = '#';
    EXPECT_FALSE(KQGetFileNameFromPath(&sentinel, 0, "x"));
    EXPECT_EQ(sentinel, '#');
    EXPECT_FALSE(KQGetDirectoryFromPath(nullptr, 8, "x"));
    char out[8] = "zzz";
    EXPECT_FALSE(KQStripExtension(out, sizeof out, nullptr));
    EXPECT_STREQ(out, "");
}

TEST(Path, FileSearch) {
    using tavrin::test::HostDir;
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "maps/town.xmap", "source"));
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "maps/town.cmap", "converted"));
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(HostDir('d') + "/maps/town.xmap", now - std::chrono::minutes(5));
    std::filesystem::last_write_time(HostDir('d') + "/maps/town.cmap", now);

    EXPECT_TRUE(KQFileExists("d:\\maps\\town.xmap"));
    EXPECT_FALSE(KQFileExists("d:\\maps\\village.xmap"));
    EXPECT_TRUE(KQIsFileOlder("d:\\maps\\town.xmap", "d:\\maps\\town.cmap"));
    EXPECT_FALSE(KQIsFileOlder("d:\\maps\\town.cmap", "d:\\maps\\town.xmap"));
    EXPECT_FALSE(KQIsFileOlder("d:\\maps\\town.xmap", "d:\\maps\\town.xmap"));
    EXPECT_FALSE(KQIsFileOlder("d:\\maps\\village.xmap", "d:\\maps\\town.cmap"));
    EXPECT_FALSE(KQIsFileOlder("d:\\maps\\town.xmap", "d:\\maps\\village.cmap"));
}

}  // namespace
