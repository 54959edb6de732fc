#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ModFixtures.h"
#include "core/console/ConsoleTestSupport.h"
#include "core/files/KQMod.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::HostDir;
using tavrin::test::MakePackage;
using tavrin::test::WriteHostFile;

class ModTest : public testing::Test {
protected:
    std::string Find(const KQMod& mod, const char* name) {
        KQString full;
        return mod.FindFile(KQString(name), &full) ? full.CStr() : "<none>";
    }
    static std::vector<std::string> Strings(const KQArray<KQString>& array) {
        std::vector<std::string> out;
        for (const KQString& s : array) out.push_back(s.CStr());
        return out;
    }

    tavrin::test::FreshDrives drives_;
    tavrin::test::ChannelCapture log_;
};

TEST_F(ModTest, ScanFindsTheFileScannedFirst) {
    for (const char* path : {"base/a/same.txt", "base/b/same.txt", "base/b/Other.TXT", "base/top.txt"}) {
        ASSERT_TRUE(WriteHostFile('d', path, "x"));
    }
    KQMod mod;
    EXPECT_FALSE(mod.Init(KQString("")));
    ASSERT_TRUE(mod.Init(KQString("d:\\base")));
    EXPECT_EQ(mod.GetNumFiles(), 4u);
    EXPECT_EQ(Find(mod, "same.txt"), "d:\\base\\a\\same.txt");
    EXPECT_EQ(Find(mod, "any\\where\\same.txt"), "d:\\base\\a\\same.txt");
    EXPECT_EQ(Find(mod, "other.txt"), "d:\\base\\b\\other.txt");
    EXPECT_EQ(Find(mod, "top.txt"), "d:\\base\\top.txt");
    EXPECT_EQ(Find(mod, "missing.txt"), "<none>");
    EXPECT_TRUE(mod.HasDirectory(KQString("d:\\base\\b\\")));
    EXPECT_EQ(log_.Text(), "");

    KQConsole& console = tavrin::test::ReadyConsole();
    EXPECT_TRUE(console.Execute(false, "checkfordupefiles true"));
    EXPECT_TRUE(KQMod::CheckForDupeFiles());
    KQMod again;
    again.Init(KQString("d:\\base"));
    console.Execute(false, "checkfordupefiles false");
    EXPECT_FALSE(KQMod::CheckForDupeFiles());
    EXPECT_TRUE(KQConsole::GetFunctionMap()->Find(KQString("nocache")) != KQConsole::GetFunctionMap()->End());
    EXPECT_EQ(log_.Text(), "KQMod::AddPathAndFiles found dupe file: d:\\base\\a\\same.txt\n");
}

TEST_F(ModTest, ReadsTheDirectoryFile) {
    const std::string listing = "Maps\\Town.XMAP\r\n\nreadme.txt\n" + std::string(600, 'x') +
                                "\n..\\..\\escape.txt\nc:\\boot.ini\nmaps/../up.txt\nmaps\\sub\\deep.bin\nlast.txt";
    ASSERT_TRUE(WriteHostFile('t', "pk/directory.txt", listing));
    KQMod mod;
    ASSERT_TRUE(mod.InitFromDirectoryFile(KQString("t:\\PK")));
    EXPECT_EQ(mod.GetPath(), "t:\\pk");
    EXPECT_EQ(mod.GetNumFiles(), 4u);
    EXPECT_EQ(Find(mod, "town.xmap"), "t:\\pk\\maps\\town.xmap");
    EXPECT_EQ(Find(mod, "readme.txt"), "t:\\pk\\readme.txt");
    EXPECT_EQ(Find(mod, "deep.bin"), "t:\\pk\\maps\\sub\\deep.bin");
    EXPECT_EQ(Find(mod, "last.txt"), "t:\\pk\\last.txt");
    for (const char* refused : {"escape.txt", "boot.ini", "up.txt"}) EXPECT_EQ(Find(mod, refused), "<none>");
    EXPECT_TRUE(mod.HasDirectory(KQString("t:\\pk\\maps\\")));
    EXPECT_TRUE(mod.HasDirectory(KQString("t:\\pk\\")));
    const std::string& text = log_.Text();
    EXPECT_NE(text.find("refused a line longer than 511 characters in t:\\pk"), std::string::npos);
    EXPECT_NE(text.find("refused a path outside the package: ..\\..\\escape.txt"), std::string::npos);
    EXPECT_NE(text.find("refused a path outside the package: c:\\boot.ini"), std::string::npos);
    EXPECT_NE(text.find("refused a path outside the package: maps/../up.txt"), std::string::npos);

    KQMod empty;
    EXPECT_TRUE(empty.InitFromDirectoryFile(KQString("t:\\no_such_package")));
    EXPECT_EQ(empty.GetNumFiles(), 0u);
    EXPECT_FALSE(empty.InitFromDirectoryFile(KQString("")));
}

TEST_F(ModTest, ValidationChecksEveryListedFile) {
    namespace fs = std::filesystem;
    const std::string t = HostDir('t');
    struct Case {
        const char* name;
        tavrin::test::FileList files;
        void (*alter)(const std::string& dir);
        bool valid;
        const char* logged;
    } cases[] = {
        {"sound", {{"a.txt", "A"}, {"maps/b.xmap", "B"}}, nullptr, true, ""},
        {"listingaltered", {{"a.txt", "A"}}, [](const std::string& d) { WriteHostFile('t', d + "/directory.txt", "a.txt\nb.txt\n"); },
         false, "KQMod::InitWithValidation detected a changed file: t:\\listingaltered\\directory.txt"},
        {"filealtered", {{"a.txt", "A"}, {"maps/b.xmap", "B"}}, [](const std::string& d) { WriteHostFile('t', d + "/maps/b.xmap", "C"); },
         false, "KQMod::InitWithValidation detected a changed file: t:\\filealtered\\maps\\b.xmap"},
        {"filemissing", {{"a.txt", "A"}}, [](const std::string& d) { fs::remove(HostDir('t') + "/" + d + "/a.txt"); },
         false, "KQMod::IsFileChanged was unable to open file: t:\\filemissing\\a.txt"},
        {"fileempty", {{"a.txt", ""}}, nullptr, false, "KQMod::IsFileChanged zero sized file found and skipped: t:\\fileempty\\a.txt"},
        {"unsigned", {{"directory.txt", "a.txt\nlate.txt\n"}, {"a.txt", "A"}},
         [](const std::string& d) { WriteHostFile('t', d + "/late.txt", "L"); }, false,
         "KQMod::IsFileChanged was unable to locate file by name in sig file: t:\\unsigned\\late.txt. Error: 2"},
        {"metalisted", {{"directory.txt", "a.txt\ncontentmeta.xbx\n"}, {"a.txt", "A"}}, nullptr, true, ""},
        {"escaping", {{"directory.txt", "a.txt\n..\\other\\a.txt\n"}, {"a.txt", "A"}}, nullptr, false,
         "KQMod::InitWithValidation detected a bad directory file: t:\\escaping\\directory.txt"},
        {"nosignatures", {{"a.txt", "A"}}, [](const std::string& d) { fs::remove(HostDir('t') + "/" + d + "/contentmeta.xbx"); },
         false, "KQMod::InitWithValidation was unable to open content signatures! Err: 2"},
        {"crlfmanifest", {{"a.txt", "A"}, {"maps/b.xmap", "B"}},
         [](const std::string& d) {
             const std::string manifest = d + "/contentmeta.xbx";
             std::string crlf;
             for (char c : tavrin::test::ReadHostFile(HostDir('t') + "/" + manifest)) crlf += c == '\n' ? "\r\n" : std::string(1, c);
             WriteHostFile('t', manifest, crlf);
         },
         true, ""},
    };
    for (const Case& c : cases) {
        MakePackage(c.name, 0x4D53000400000001ull, c.files);
        if (c.alter) c.alter(c.name);
        log_.Clear();
        KQMod mod;
        EXPECT_EQ(mod.InitWithValidation(KQString((std::string("t:\\") + c.name).c_str())), c.valid) << c.name;
        EXPECT_NE(log_.Text().find(c.logged), std::string::npos) << c.name << ": " << log_.Text();
        if (c.valid) {
            EXPECT_EQ(Find(mod, "a.txt"), std::string("t:\\") + c.name + "\\a.txt");
        }
    }
}

TEST_F(ModTest, FindsByBaseNameAndByDirectory) {
    ASSERT_TRUE(WriteHostFile('t', "p/directory.txt",
                              "maps\\town.xmap\nmaps\\townhall.xml\nmapsextra\\far.xmap\nold\\maps\\old.xmap\nsound\\town.wav\n"));
    KQMod mod;
    ASSERT_TRUE(mod.InitFromDirectoryFile(KQString("t:\\p")));

    struct Case {
        const char* request;
        const char* found;  // null when not found
    } cases[] = {
        {"town.xml", "t:\\p\\maps\\town.xmap"},
        {"d:\\x\\townhall.xmap", "t:\\p\\maps\\townhall.xml"},
        {"far", "t:\\p\\mapsextra\\far.xmap"},
        {"tow.xmap", nullptr},
    };
    for (const Case& c : cases) {
        KQString name(c.request);
        EXPECT_EQ(mod.FindFileAnyExtension(name), c.found != nullptr) << c.request;
        EXPECT_EQ(std::string(name.CStr()), c.found ? c.found : c.request);
    }

    KQArray<KQString> out;
    mod.FindFiles(out, KQString("maps"), KQString(".xmap"));
    EXPECT_EQ(Strings(out), (std::vector<std::string>{"t:\\p\\maps\\town.xmap", "t:\\p\\old\\maps\\old.xmap"}));
    out.Clear();
    mod.FindFilesWithPrefix(out, KQString("maps\\"), KQString(""), KQString("town"));
    EXPECT_EQ(Strings(out), (std::vector<std::string>{"t:\\p\\maps\\town.xmap", "t:\\p\\maps\\townhall.xml"}));
    out.Clear();
    mod.FindFilesWithExtension(out, KQString(".wav"));
    EXPECT_EQ(Strings(out), std::vector<std::string>{"t:\\p\\sound\\town.wav"});

    mod.Dump();
    EXPECT_NE(log_.Text().find("---- Directories ---- \n0: t:\\p\\maps\\\n"), std::string::npos);
    EXPECT_NE(log_.Text().find("---- Files ---- \n0: town.xmap\n1: townhall.xml\n"), std::string::npos);
}

TEST_F(ModTest, StopsAtTheTableLimits) {
    std::string manyFiles, manyDirectories;
    for (int i = 0; i < 6001; ++i) manyFiles += "f" + std::to_string(i) + ".txt\n";
    for (int i = 0; i < 300; ++i) manyDirectories += "d" + std::to_string(i) + "\\f" + std::to_string(i) + ".txt\n";
    ASSERT_TRUE(WriteHostFile('t', "files/directory.txt", manyFiles));
    ASSERT_TRUE(WriteHostFile('t', "dirs/directory.txt", manyDirectories));

    KQMod files;
    ASSERT_TRUE(files.InitFromDirectoryFile(KQString("t:\\files")));
    EXPECT_EQ(files.GetNumFiles(), 6000u);
    EXPECT_EQ(Find(files, "f5999.txt"), "t:\\files\\f5999.txt");
    EXPECT_EQ(Find(files, "f6000.txt"), "<none>");
    EXPECT_NE(log_.Text().find("KQMod: more than 6000 files; the rest of the mod is left out: t:\\files"), std::string::npos);

    KQMod directories;
    ASSERT_TRUE(directories.InitFromDirectoryFile(KQString("t:\\dirs")));
    EXPECT_EQ(directories.GetNumFiles(), 256u);
    EXPECT_EQ(Find(directories, "f255.txt"), "t:\\dirs\\d255\\f255.txt");
    EXPECT_EQ(Find(directories, "f256.txt"), "<none>");
    EXPECT_NE(log_.Text().find("KQMod: more than 256 directories"), std::string::npos);

    for (int i = 0; i < 260; ++i) ASSERT_TRUE(WriteHostFile('d', "wide/d" + std::to_string(1000 + i) + "/f.txt", "x"));
    KQMod scanned;
    ASSERT_TRUE(scanned.Init(KQString("d:\\wide")));
    EXPECT_EQ(scanned.GetNumFiles(), 255u);  // the root takes one of the 256 directories
}

}  // namespace
