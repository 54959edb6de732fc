// The string tables: ids split into table and entry, the miss texts, formatting, keyed
// texts, the resource file written and read back (two files appending, damaged files
// refused whole), the key text file and the generated header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestDrives.h"
#include "ui/KQStrMgr.h"

namespace fs = std::filesystem;

namespace {

std::u16string U(const KQUnicodeString& text) { return text.CStr(); }

class StrMgr : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(tavrin::test::HostDir('t')) / ("strmgr-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        mgr = KQStrMgr::Create();
    }
    void TearDown() override { KQStrMgr::Destroy(); }

    // A fresh, empty manager.
    void Renew() {
        KQStrMgr::Destroy();
        mgr = KQStrMgr::Create();
    }
    // A table of that name holding texts; answers its index.
    std::int32_t Table(const char16_t* name, std::initializer_list<const char16_t*> texts) {
        auto* table = new KQStringTable(KQUnicodeString(name));
        for (const char16_t* text : texts) table->AddString(KQUnicodeString(text), 7);
        return mgr->AddTable(table);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    static void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir;
    KQStrMgr* mgr = nullptr;
};

TEST_F(StrMgr, AnIdNamesTheTableAndTheEntryAndAMissSaysWhich) {
    for (int i = 0; i < 14; ++i) Table(u"Other", {u"x"});
    auto* menu = new KQStringTable(KQUnicodeString(u"Menu"));
    for (int i = 0; i < 86; ++i) menu->AddString(KQUnicodeString::FromInt(i));
    ASSERT_EQ(mgr->AddTable(menu), 14);
    EXPECT_EQ(U(mgr->GetString(0xE00055u)), u"85");
    EXPECT_TRUE(mgr->HasString(0xE00055u));
    EXPECT_EQ(U(mgr->GetString(0xE00056u)), u"NULL table=Menu, idx=86");
    EXPECT_FALSE(mgr->HasString(0xE00056u));
    // A table index that no loaded table has: the index stands for the name.
    EXPECT_EQ(U(mgr->GetString(0x1F00003u)), u"NULL table=31, idx=3");
    EXPECT_EQ(U(mgr->GetString(0x1F00003u, u"a")), u"NULL table=31, idx=3");
    EXPECT_FALSE(mgr->HasString(0x1F00003u));
    EXPECT_EQ(mgr->GetTable(31), nullptr);
    // Through the slot of the layers below: a miss leaves the text alone.
    KQUnicodeString text(u"kept");
    EXPECT_FALSE(IKQStringTable::Get()->GetText(0x1F00003, text));
    EXPECT_EQ(U(text), u"kept");
    EXPECT_TRUE(IKQStringTable::Get()->GetText(0xE00055, text));
    EXPECT_EQ(U(text), u"85");
    // The plain lookup shares the stored text.
    EXPECT_EQ(mgr->GetString(0xE00055u).GetStringValue(), mgr->GetTable(14)->FindEntry(85)->mText.GetStringValue());
}

TEST_F(StrMgr, FormattingReplacesTheDigitArguments) {
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"100%% sure", u"100% sure"},  {u"%0 and %1", u"first and second"}, {u"[%7]", u"[]"},
        {u"%q stays", u"%q stays"},     {u"ends in %", u"ends in "},          {u"%", u""},
        {u"%1%0", u"secondfirst"},      {u"no marks", u"no marks"},
    };
    auto* table = new KQStringTable();
    for (const auto& c : cases) table->AddString(KQUnicodeString(c.text));
    mgr->AddTable(table);
    for (std::uint32_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(U(mgr->GetString(i, u"first", u"second")), cases[i].expected) << "case " << i;
    EXPECT_EQ(U(mgr->GetString(99u, u"x")), u"NULL table=String, idx=99") << "a miss is formatted as it is";
}

TEST_F(StrMgr, KeyedTextsAndTheirMiss) {
    mgr->AddKey(KQUnicodeString(u"HELLO"), KQUnicodeString(u"Hello there"));
    mgr->AddKey(KQUnicodeString(u"HELLO"), KQUnicodeString(u"second"));
    EXPECT_EQ(U(mgr->GetString("HELLO")), u"Hello there") << "a key held keeps its text";
    EXPECT_TRUE(mgr->HasKey("HELLO"));
    EXPECT_FALSE(mgr->HasKey("hello"));
    EXPECT_EQ(U(mgr->GetString("MISSING")), u"!find key [MISSING]");
}

TEST_F(StrMgr, TwoResourceFilesAppendTablesAndTheFirstKeyWins) {
    Table(u"First", {u"one", u"two"});
    mgr->AddKey(KQUnicodeString(u"SHARED"), KQUnicodeString(u"from the first"));
    mgr->AddKey(KQUnicodeString(u"A"), KQUnicodeString(u"a"));
    ASSERT_TRUE(mgr->WriteBinary(Path("first.res").c_str()));
    Renew();
    Table(u"Second", {u"three"});
    mgr->AddKey(KQUnicodeString(u"SHARED"), KQUnicodeString(u"from the second"));
    ASSERT_TRUE(mgr->WriteBinary(Path("second.res").c_str()));
    EXPECT_FALSE(fs::exists(dir / "tmp.kqf"));
    Renew();

    ASSERT_TRUE(mgr->ReadBinary(Path("first.res").c_str()));
    ASSERT_TRUE(mgr->ReadBinary(Path("second.res").c_str()));
    EXPECT_EQ(mgr->GetFileTag(), "vok");
    EXPECT_EQ(mgr->GetFileVersion(), 20020514u);
    ASSERT_EQ(mgr->GetTableCount(), 2);
    EXPECT_EQ(U(mgr->GetString(1u)), u"two");
    EXPECT_EQ(U(mgr->GetString(1u << 20)), u"three");
    EXPECT_EQ(mgr->GetTable(1)->FindEntry(0)->mValue, 7) << "the entries' values are kept";
    EXPECT_EQ(U(mgr->GetString("SHARED")), u"from the first");

    // The key text file replaces; the written file reads back byte for byte.
    Write(Path("keys.txt"), "SHARED \"from the text\"\n");
    ASSERT_TRUE(mgr->ReadText(Path("keys.txt").c_str()));
    EXPECT_EQ(U(mgr->GetString("SHARED")), u"from the text");
    Renew();
    ASSERT_TRUE(mgr->ReadBinary(Path("second.res").c_str()));
    ASSERT_TRUE(mgr->WriteBinary(Path("again.res").c_str()));
    EXPECT_EQ(Read(Path("again.res")), Read(Path("second.res")));
}

TEST_F(StrMgr, ADamagedResourceIsRefusedWholeAndAMissingOneChangesNothing) {
    Table(u"Kept", {u"kept"});
    Table(u"Cut", {u"a", u"b", u"c"});
    mgr->AddKey(KQUnicodeString(u"K"), KQUnicodeString(u"v"));
    ASSERT_TRUE(mgr->WriteBinary(Path("whole.res").c_str()));
    const std::string whole = Read(Path("whole.res"));
    Renew();
    Table(u"Loaded", {u"loaded"});
    tavrin::test::ChannelCapture channel;
    for (std::size_t cut : {whole.size() - 1, whole.size() / 2, std::size_t{3}}) {
        Write(Path("cut.res"), whole.substr(0, cut));
        EXPECT_FALSE(mgr->ReadBinary(Path("cut.res").c_str())) << cut;
        EXPECT_EQ(mgr->GetTableCount(), 1) << cut;
        EXPECT_FALSE(mgr->HasKey("K")) << cut;
    }
    EXPECT_NE(channel.Text().find("ERROR: the string resource " + Path("cut.res") + " is damaged"), std::string::npos)
        << channel.Text();
    // A length far past the end is refused before anything is made for it.
    std::string huge = whole;
    huge[11] = '\x7F';  // the first table name's length
    std::istringstream in(huge);
    EXPECT_FALSE(mgr->ReadBinary(in, "huge"));
    channel.Clear();
    EXPECT_FALSE(mgr->ReadBinary(Path("nothing.res").c_str()));
    EXPECT_EQ(channel.Text(), "ERROR: cannot open " + Path("nothing.res") + " for read.\n");
    EXPECT_EQ(U(mgr->GetString(std::uint32_t{0})), u"loaded");
}

TEST_F(StrMgr, TheKeyTextFile) {
    const std::string tooLong(2047, 'x');
    Write(Path("keys.txt"),
          "// a comment\n"
          "//x \"commented\"\n"
          "\n"
          "KEY \"two words\" ignored\n"
          "ALONE\n" +
              tooLong + " \"lost\"\n" +
              "AFTER after\r\n"
              "QUOTE \"say \"\"hi\"\"\"\n"
              "EMPTY \"\"\n");
    tavrin::test::ChannelCapture channel;
    ASSERT_TRUE(mgr->ReadText(Path("keys.txt").c_str()));
    EXPECT_EQ(U(mgr->GetString("KEY")), u"two words");
    EXPECT_EQ(U(mgr->GetString("AFTER")), u"after") << "the line after a too-long one is read";
    EXPECT_EQ(U(mgr->GetString("QUOTE")), u"say \"hi\"");
    EXPECT_TRUE(mgr->HasKey("EMPTY"));
    EXPECT_FALSE(mgr->HasKey("//x"));
    EXPECT_FALSE(mgr->HasKey("ALONE"));
    EXPECT_EQ(mgr->GetKeyCount(), 4u);
    const std::string& log = channel.Text();
    EXPECT_NE(log.find("[ERROR] parsing " + Path("keys.txt") + ": ALONE\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[ERROR] parsing " + Path("keys.txt") + ": line too long\n"), std::string::npos) << log;
}

TEST_F(StrMgr, TheHeaderIsRewrittenOnlyWhenItsTablesChange) {
    Table(u"Menu", {u"a"});
    Table(u"Hud", {u"b"});
    const std::string prefix = (dir / "").string();
    mgr->SetHeader(KQUnicodeString(std::u16string(prefix.begin(), prefix.end()).c_str()), KQUnicodeString(u"UIStrings"));
    ASSERT_TRUE(mgr->WriteBinary(Path("out.res").c_str()));
    const fs::path header = dir / "UIStrings.h";
    EXPECT_EQ(Read(header.string()),
              "// this file is generated...edit at your own risk\n\nnamespace UIStrings\n{\n\tenum enum_UIStrings\n\t{\n"
              "\t\tMenu\t\t\t= 0\n\t\t,Hud\t\t\t= 1\n\t};\n};\n");
    EXPECT_FALSE(fs::exists(dir / "tmp.kqf"));
    const auto stamp = fs::last_write_time(header);
    fs::last_write_time(header, stamp - std::chrono::hours(1));
    ASSERT_TRUE(mgr->WriteBinary(Path("out.res").c_str()));
    EXPECT_EQ(fs::last_write_time(header), stamp - std::chrono::hours(1)) << "an unchanged header is left alone";
    Table(u"More", {});
    ASSERT_TRUE(mgr->WriteBinary(Path("out.res").c_str()));
    EXPECT_NE(Read(header.string()).find("\t\t,More\t\t\t= 2\n"), std::string::npos);
}

}  // namespace
