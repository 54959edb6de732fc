/*
 * Checks the glob reader against two sources of bytes: globs packed by the globpack writer, which
 * must come back unchanged, and hand-built ones with headers or entries the reader has to refuse.
 * Each test opens the bytes through the fixture, drains the entries with ReadAll and compares
 * names, contents and log text. Damage falls into three grades: a bad header fails the open, an
 * entry that cannot be decoded is skipped, and an entry whose sizes cannot be right ends the
 * reading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "GlobWriter.h"
#include "core/files/KQGlob.h"
#include "core/memory/KQXMemTracker.h"
#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

// Raw glob bytes, for the layouts the packing tool never writes.
struct RawGlob {
    // The bytes grow in file order: a header of four 32-bit integers, then for each entry the name
    // length, the name, three more integers and the data. Nothing checks that the counts and sizes
    // agree, which lets a test declare one thing and store another.
    std::string bytes;
    RawGlob(std::int32_t version, std::int32_t count, std::int32_t maxUncompressed, std::int32_t maxCompressed) {
        Int(version).Int(count).Int(maxUncompressed).Int(maxCompressed);
    }
    RawGlob& Int(std::int32_t value) {
        bytes.append(reinterpret_cast<const char*>(&value), 4);
        return *this;
    }
    // Writes an entry without its data, so that the stored size can promise more bytes than
    // follow. Entry uses it with the true size.
    RawGlob& EntryHeader(const std::string& name, std::int32_t stored, std::int32_t type, std::int32_t uncompressed) {
        Int(static_cast<std::int32_t>(name.size()));
        bytes += name;
        return Int(stored).Int(type).Int(uncompressed);
    }
    RawGlob& Entry(const std::string& name, std::int32_t type, std::int32_t uncompressed, const std::string& data) {
        EntryHeader(name, static_cast<std::int32_t>(data.size()), type, uncompressed);
        bytes += data;
        return *this;
    }
};

// A failed write is reported with EXPECT because the ASSERT macros need a function that returns
// void. The test then goes on with whatever bytes were written.
std::string Packed(const std::vector<globpack::InputFile>& files, globpack::Packing packing) {
    std::ostringstream out;
    EXPECT_TRUE(globpack::WriteGlob(out, files, packing));
    return out.str();
}

class GlobTest : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(fatal_.None()) << "a bad glob is an error for that file, never a fatal error";
    }

    KQGlobInfo::OpenResult Open(KQGlobInfo& glob, const std::string& bytes) {
        // The stream is handed over to the glob: no test deletes it, whether the open succeeds or
        // is refused.
        return glob.Open(new std::istringstream(bytes), "d:\\test.glb");
    }

    // Every remaining entry as "name=contents".
    std::vector<std::string> ReadAll(KQGlobInfo& glob) {
        std::vector<std::string> out;
        const char* name = nullptr;
        std::uint32_t nameLength = 0;
        // Name and contents are copied before the next call to Next. The name is built from
        // pointer and length, so it does not depend on a terminating zero.
        while (std::iostream* entry = glob.Next(&name, &nameLength)) {
            std::ostringstream contents;
            contents << entry->rdbuf();
            out.push_back(std::string(name, nameLength) + "=" + contents.str());
        }
        return out;
    }

    tavrin::test::ChannelCapture log_;
    tavrin::test::FatalErrorRecorder fatal_;
};

TEST_F(GlobTest, ReadsEveryPackingInBothBufferModes) {
    std::string text;
    while (text.size() < 20000) text += "<GunFile name=\"rifle\" rounds=\"30\"/>\n";
    std::string binary(5000, '\0');
    // 251 is prime and does not divide 7919, so the values pass through all of 0 to 250 in
    // scrambled order before they repeat: 0, 138, 25, 163 and so on. Unlike the text, this gives
    // the packer few repeated pairs, and it includes zero bytes and bytes above 127.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7919 % 251);
    const std::vector<globpack::InputFile> files = {
        {"Weapons\\KR_Rifle.XML", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"empty.txt", {}},
        {"bin.dat", std::vector<std::uint8_t>(binary.begin(), binary.end())},
    };
    const std::vector<std::string> expected = {"Weapons\\KR_Rifle.XML=" + text, "empty.txt=", "bin.dat=" + binary};
    for (auto packing : {globpack::Packing::Stored, globpack::Packing::BytePair, globpack::Packing::Smaller}) {
        for (bool growable : {false, true}) {
            KQGlobInfo glob;
            ASSERT_EQ(Open(glob, Packed(files, packing)), KQGlobInfo::OpenResult::Opened);
            EXPECT_EQ(glob.GetNumEntries(), 3);
            if (growable) glob.SetGrowable();
            EXPECT_EQ(ReadAll(glob), expected) << static_cast<int>(packing) << growable;
            // At the end Next keeps returning null, and it accepts null for both outputs.
            EXPECT_EQ(glob.Next(nullptr, nullptr), nullptr);
        }
    }
    EXPECT_EQ(log_.Text(), "");
}

TEST_F(GlobTest, PacksADirectoryTree) {
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "tree/weapons/KR_Rifle.xml", "<GunFile/>"));
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "tree/a.txt", std::string(3000, 'a')));
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "tree/empty.bin", ""));
    std::vector<globpack::InputFile> files;
    std::string error;
    ASSERT_TRUE(globpack::ReadDirectory(tavrin::test::HostDir('z') + "/tree", files, &error)) << error;
    KQGlobInfo glob;
    ASSERT_EQ(Open(glob, Packed(files, globpack::Packing::Smaller)), KQGlobInfo::OpenResult::Opened);
    // The entries come back sorted by name and with backslashes, although the files were written
    // in another order and with forward slashes.
    EXPECT_EQ(ReadAll(glob), (std::vector<std::string>{"a.txt=" + std::string(3000, 'a'), "empty.bin=",
                                                      "weapons\\KR_Rifle.xml=<GunFile/>"}));
    EXPECT_FALSE(globpack::ReadDirectory(tavrin::test::HostDir('z') + "/no_such_tree", files, &error));
    EXPECT_NE(error.find("no_such_tree"), std::string::npos);
}

TEST_F(GlobTest, RefusesBadHeaders) {
    struct Case {
        const char* what;
        std::string bytes;
        KQGlobInfo::OpenResult result;
    } cases[] = {
        {"version 1", RawGlob(1, 0, 0, 0).bytes, KQGlobInfo::OpenResult::BadVersion},
        {"version 3", RawGlob(3, 0, 0, 0).bytes, KQGlobInfo::OpenResult::BadVersion},
        {"empty file", "", KQGlobInfo::OpenResult::BadHeader},
        {"header cut short", RawGlob(2, 0, 0, 0).bytes.substr(0, 10), KQGlobInfo::OpenResult::BadHeader},
        {"negative count", RawGlob(2, -1, 0, 0).bytes, KQGlobInfo::OpenResult::BadHeader},
        {"negative maximum", RawGlob(2, 0, -5, 0).bytes, KQGlobInfo::OpenResult::BadHeader},
        {"maximum above the limit", RawGlob(2, 0, 0x7FFFFFFF, 0).bytes, KQGlobInfo::OpenResult::BadHeader},
        {"more entries than the file holds", RawGlob(2, 1000, 10, 0).bytes, KQGlobInfo::OpenResult::BadHeader},
        {"no entries", RawGlob(2, 0, 0, 0).bytes, KQGlobInfo::OpenResult::Opened},
    };
    for (const Case& c : cases) {
        KQGlobInfo glob;
        EXPECT_EQ(Open(glob, c.bytes), c.result) << c.what;
        // A glob that was refused, or that has no entries, must still answer Next with null.
        EXPECT_EQ(glob.Next(nullptr, nullptr), nullptr) << c.what;
    }
}

// A header's maxima are claims: a short file that declares huge buffers costs buffers of
// its own size, and one above the largest block the memory tracker grants is refused
// (asking for it would end the program).
TEST_F(GlobTest, AShortFileWithHugeMaximaCostsOnlyItsOwnSize) {
    for (bool growable : {false, true}) {
        KQGlobInfo glob;
        // The file is 59 bytes long: 16 of header, 24 for a.txt, 17 for the header of b and the 2
        // bytes "xy". Entry b claims 50 bytes of data, so reading must give a.txt and then fail.
        ASSERT_EQ(Open(glob, RawGlob(2, 2, 60000000, 60000000).Entry("a.txt", 0, 3, "abc").EntryHeader("b", 50, 0, 50).bytes + "xy"),
                  KQGlobInfo::OpenResult::Opened);
        if (growable) glob.SetGrowable();
        EXPECT_EQ(ReadAll(glob), (std::vector<std::string>{"a.txt=abc"}));
        EXPECT_TRUE(glob.Failed()) << "the second entry is cut short";
    }
    KQGlobInfo fixed;
    ASSERT_EQ(Open(fixed, RawGlob(2, 1, 60000000, 60000000).Entry("a.txt", 0, 3, "abc").bytes),
              KQGlobInfo::OpenResult::Opened);
    // Adds up the tracker's figures for types 0 to 26, so the buffers are counted whichever type
    // they are booked under.
    const auto heldBytes = [] {
        std::uint64_t total = 0;
        for (std::int32_t type = 0; type < 27; ++type) total += KQXMemTracker::Instance()->GetExclusiveMemory(type);
        return total;
    };
    const std::uint64_t before = heldBytes();
    fixed.ResetBuffers();
    // The subtraction is unsigned: a total that fell would wrap to a huge number and fail the
    // check as well.
    EXPECT_LT(heldBytes() - before, 4096u) << "the buffers are bounded by the file";
    EXPECT_EQ(ReadAll(fixed), (std::vector<std::string>{"a.txt=abc"}));
    EXPECT_FALSE(fixed.Failed());
    KQGlobInfo huge;
    EXPECT_EQ(Open(huge, RawGlob(2, 1, 64 << 20, 64 << 20).Entry("a.txt", 0, 3, "abc").bytes),
              KQGlobInfo::OpenResult::BadHeader);
}

TEST_F(GlobTest, SkipsEntriesItCannotDecode) {
    const std::string good = "good";
    // A byte-pair block that decodes to "ab" although the entry claims 5 bytes.
    const std::string shortBlock = {'\xff', '\x80', '\xfe', 0, 2, 'a', 'b'};
    const std::string badTable = {'\x7f', 1, 2};
    KQGlobInfo glob;
    // Three bad entries stand in front of two good ones. Their sizes keep within the header's
    // maxima and the file, so the reader knows where the next entry starts and can pass over them.
    // The log must name each one it skipped.
    ASSERT_EQ(Open(glob, RawGlob(2, 5, 16, 16)
                             .Entry("future.bin", 7, 3, "xyz")
                             .Entry("short.bp", 1, 5, shortBlock)
                             .Entry("table.bp", 1, 16, badTable)
                             .Entry("Good.TXT", 0, 4, good)
                             .Entry("last.txt", 0, 1, "!")
                             .bytes),
              KQGlobInfo::OpenResult::Opened);
    EXPECT_EQ(ReadAll(glob), (std::vector<std::string>{"Good.TXT=good", "last.txt=!"}));
    EXPECT_NE(log_.Text().find("unknown compression type: future.bin"), std::string::npos) << log_.Text();
    EXPECT_NE(log_.Text().find("bad byte-pair data: short.bp"), std::string::npos);
    EXPECT_NE(log_.Text().find("bad byte-pair data: table.bp"), std::string::npos);
}

TEST_F(GlobTest, StopsAtEntriesThatBreakTheFile) {
    struct Case {
        const char* what;
        RawGlob glob;
    } cases[] = {
        {"stored entry above the uncompressed maximum", RawGlob(2, 2, 3, 0).Entry("big", 0, 4, "1234")},
        {"coded entry above the compressed maximum", RawGlob(2, 2, 64, 2).Entry("big", 1, 4, "1234")},
        {"uncompressed size above its maximum", RawGlob(2, 2, 4, 8).Entry("big", 1, 5, "1234")},
        {"data past the end of the file", RawGlob(2, 2, 64, 0).EntryHeader("abc", 50, 0, 50)},
        {"name past the end of the file", RawGlob(2, 2, 64, 0).Int(60000).Int(0).Int(0).Int(0).Int(0)},
        {"negative size", RawGlob(2, 2, 64, 0).EntryHeader("neg", -4, 0, 0)},
    };
    for (Case& c : cases) {
        // A sound entry follows the bad one, so an empty result proves that reading stopped there
        // instead of skipping ahead. Even with these 22 bytes added, "abc" still lacks most of the
        // 50 it claims.
        c.glob.Entry("after", 0, 1, "z");
        KQGlobInfo glob;
        ASSERT_EQ(Open(glob, c.glob.bytes), KQGlobInfo::OpenResult::Opened) << c.what;
        EXPECT_TRUE(ReadAll(glob).empty()) << c.what;
        EXPECT_EQ(glob.Next(nullptr, nullptr), nullptr) << c.what;
        EXPECT_NE(log_.Text().find("Stopped reading glob d:\\test.glb"), std::string::npos) << c.what;
        // Without this the message of one case would satisfy the search in the next.
        log_.Clear();
    }
}

}  // namespace
