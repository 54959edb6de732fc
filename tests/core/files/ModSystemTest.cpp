/*
 * Drives the mod system through whole scenarios on fresh drives: finding files, opening streams,
 * loading and removing packages, copying from disc, reading globs and asking a data server. A
 * typical test writes host files and packages first, then builds a KQModSystem, adds the disc mod
 * and activates packages, since lookups follow the order of the mods. The results are checked as
 * full drive paths, and the captured log and recorded assertions tell which failures are merely
 * reported and which count as misuse by the caller.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FakeDataServer.h"
#include "GlobWriter.h"
#include "ModFixtures.h"
#include "core/files/KQDataServer.h"
#include "core/files/KQMod.h"
#include "core/files/KQModSystem.h"
#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::FakeDataServer;
using tavrin::test::HostDir;
using tavrin::test::MakePackage;
using tavrin::test::ReadHostFile;
using tavrin::test::WriteHostFile;

// Copies into standard strings, so that a failed comparison prints both lists.
std::vector<std::string> Strings(const KQArray<KQString>& array) {
    std::vector<std::string> out;
    for (const KQString& s : array) out.push_back(s.CStr());
    return out;
}

// The id sits in the low bits under a fixed upper half: Offering(3) is 0x4D53000400000003.
constexpr std::uint64_t Offering(std::uint32_t id) { return 0x4D53000400000000ull | id; }

class ModSystemTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(fatal_.None()); }

    std::string Find(KQModSystem& mods, const char* name) {
        KQString full;
        return mods.FindFile(KQString(name), &full) ? full.CStr() : "<none>";
    }
    // Paths in search order; the disc mod comes first at index 0.
    std::vector<std::string> PackageOrder(KQModSystem& mods) {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < mods.GetNumMods(); ++i) out.push_back(mods.GetMod(i)->GetPath().CStr());
        return out;
    }
    static std::string Contents(std::istream* in) {
        std::ostringstream text;
        text << in->rdbuf();
        return text.str();
    }

    // Declared first and so destroyed last: the drives stay redirected until the log capture and
    // the recorder are gone.
    tavrin::test::FreshDrives drives_;
    tavrin::test::ChannelCapture log_;
    tavrin::test::FatalErrorRecorder fatal_;
};

TEST_F(ModSystemTest, BaseDataHidesPackageFilesOfTheSameName) {
    ASSERT_TRUE(WriteHostFile('d', "data/shared.xml", "base"));
    ASSERT_TRUE(WriteHostFile('d', "data/maps/base_only.xmap", "b"));
    MakePackage("pack", Offering(3), {{"data/shared.xml", "package"}, {"maps/new.xmap", "n"}});
    KQModSystem mods;
    EXPECT_EQ(KQModSystem::Get(), &mods);
    mods.AddDiscMod();
    mods.ActivateAllXBoxMods();
    ASSERT_EQ(mods.GetNumMods(), 2u);

    // The disc mod has index 0 and is searched before the package, so its copy wins.
    EXPECT_EQ(Find(mods, "shared.xml"), "d:\\data\\shared.xml");
    EXPECT_EQ(Find(mods, "new.xmap"), "t:\\pack\\maps\\new.xmap");
    // A directory in the request does not prevent a match: the file is found by its last part,
    // new.xmap, although the package keeps it under maps.
    EXPECT_EQ(Find(mods, "somewhere\\else\\new.xmap"), "t:\\pack\\maps\\new.xmap");
    EXPECT_EQ(Find(mods, "missing.xmap"), "<none>");
    EXPECT_EQ(Find(mods, ""), "<none>");
    EXPECT_EQ(mods.FindModForFile(KQString("new.xmap")), 1);
    EXPECT_EQ(mods.FindModForFile(KQString("missing.xmap")), -1);
    EXPECT_EQ(mods.FindModByName(KQUnicodeString(u"Package")), 1);
    KQString any("base_only.xml");
    // The argument is both input and output: base_only.xml goes in and the full path of the .xmap
    // file comes out.
    EXPECT_TRUE(mods.FindFileAnyExtension(any));
    EXPECT_EQ(any, "d:\\data\\maps\\base_only.xmap");

    KQArray<KQString> found;
    // The directory "maps" matches below the root of a mod and below its data directory, hence one
    // file from each mod.
    mods.FindFiles(found, KQString("maps"), KQString(".xmap"));
    EXPECT_EQ(Strings(found), (std::vector<std::string>{"d:\\data\\maps\\base_only.xmap", "t:\\pack\\maps\\new.xmap"}));
    // Hiding applies to single lookups; a listing returns both copies of shared.xml. The array is
    // refilled, not added to, so the .xmap paths from before are gone.
    mods.FindAllFiles(found, KQString(".xml"));
    EXPECT_EQ(Strings(found), (std::vector<std::string>{"d:\\data\\shared.xml", "t:\\pack\\data\\shared.xml"}));
    // With an empty directory the files in maps are not reached and the array is emptied, yet the
    // call returns 2. The return value is therefore not the number of files found.
    EXPECT_EQ(mods.FindFilesWithPrefix(found, KQString(""), KQString(".xmap"), KQString("new")), 2u);
    EXPECT_TRUE(found.Size() == 0);
    mods.FindFilesWithPrefix(found, KQString("maps"), KQString(".xmap"), KQString("new"));
    EXPECT_EQ(Strings(found), std::vector<std::string>{"t:\\pack\\maps\\new.xmap"});
}

TEST_F(ModSystemTest, OpensStreamsForReadingAndCountsThem) {
    ASSERT_TRUE(WriteHostFile('d', "a.txt", "alpha"));
    KQModSystem mods;
    mods.AddDiscMod();
    log_.Clear();
    // The count is static and shared by all instances, so the test compares against its starting
    // value.
    const std::int32_t before = KQModSystem::GetOpenInputStreamCount();
    std::vector<std::istream*> open;
    for (int i = 0; i < 5; ++i) open.push_back(mods.OpenForReadText(KQString("a.txt")));
    EXPECT_EQ(log_.Text(), "");
    // Five open streams pass without a word. The sixth is logged but still opened, so the limit is
    // a warning and not a refusal.
    open.push_back(mods.OpenForReadBinary(KQString("d:\\a.txt")));
    EXPECT_EQ(log_.Text(), "KQModSystem::OpenForRead More than 5 Input Streams are Open!\n");
    ASSERT_NE(open.back(), nullptr);
    EXPECT_EQ(Contents(open.back()), "alpha");
    EXPECT_EQ(KQModSystem::GetOpenInputStreamCount(), before + 6);
    mods.CloseForRead(open.back());
    open.pop_back();
    EXPECT_EQ(KQModSystem::GetOpenInputStreamCount(), before + 5);
    for (std::istream* in : open) {
        // The closer's destructor closes the stream at the end of each pass, which brings the
        // count down by one.
        KQModStreamCloser closer(in);
    }
    EXPECT_EQ(KQModSystem::GetOpenInputStreamCount(), before);

    log_.Clear();
    // The two failures read differently: a bare name fails in the lookup, a full path skips the
    // lookup and fails in the open.
    EXPECT_EQ(mods.OpenForReadText(KQString("missing.txt")), nullptr);
    EXPECT_EQ(mods.OpenForReadText(KQString("d:\\missing.txt")), nullptr);
    EXPECT_EQ(log_.Text(),
              "KQModSystem::OpenForRead: Unable to open missing.txt\n"
              "KQModSystem::OpenForRead: Stream open failure on d:\\missing.txt\n");
    EXPECT_EQ(KQModSystem::GetOpenInputStreamCount(), before);
}

TEST_F(ModSystemTest, OpensStreamsForWritingWithoutFatalErrors) {
    MakePackage("pack", Offering(4), {{"settings.xml", "old"}});
    KQModSystem mods;
    mods.AddDiscMod();
    mods.ActivateAllXBoxMods();
    log_.Clear();

    // A bare name can be written only if the lookup finds an existing file, because nothing else
    // tells which directory to use. A full path can create the file, but not its directory.
    EXPECT_EQ(mods.OpenForWriteText(KQString("brand_new.xml")), nullptr);
    EXPECT_EQ(mods.OpenForWriteText(KQString("z:\\no_such_directory\\file.xml")), nullptr);
    EXPECT_EQ(log_.Text(),
              "KQModSystem::OpenForWrite: Unable to open brand_new.xml\n"
              "KQModSystem::OpenForWrite: Stream open failure on z:\\no_such_directory\\file.xml\n");

    std::ostream* created = mods.OpenForWriteBinary(KQString("z:\\created.bin"));
    ASSERT_NE(created, nullptr);
    *created << "new";
    // The stream has to be closed before the file is read back, or buffered bytes could be
    // missing.
    mods.CloseForWrite(created);
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/created.bin"), "new");

    // The bare name resolves to the package's own file, and opening it for writing replaces the
    // old contents.
    std::ostream* existing = mods.OpenForWriteText(KQString("settings.xml"));
    ASSERT_NE(existing, nullptr);
    *existing << "rewritten";
    mods.CloseForWrite(existing);
    EXPECT_EQ(ReadHostFile(HostDir('t') + "/pack/settings.xml"), "rewritten");
}

TEST_F(ModSystemTest, AddsAndDeletesMods) {
    MakePackage("pack", Offering(6), {{"a.txt", "A"}});
    tavrin::test::AssertRecorder asserts;
    KQModSystem mods;
    mods.AddDiscMod();
    // Adding a path a second time returns the index it already has, with a warning, and adds no
    // second entry.
    EXPECT_EQ(mods.AddMod(KQString("d:\\")), 0);
    EXPECT_NE(log_.Text().find("KQModSystem::AddMod. Warning! Trying to add mod that is already in the system: d:\\"),
              std::string::npos);
    EXPECT_EQ(mods.AddMod(KQString("t:\\pack"), true), 1);
    EXPECT_EQ(mods.FindMod(KQString("t:\\pack")), 1);
    EXPECT_EQ(mods.FindMod(KQString("t:\\other")), -1);

    log_.Clear();
    // Mod 0 is refused with a message, as later code relies on the disc mod being there. Index 7
    // is beyond the two mods and fires an assertion as well. Neither call changes the list.
    mods.DeleteMod(0);
    mods.DeleteMod(7);
    EXPECT_EQ(log_.Text(),
              "KQModSystem::DeleteMod cannot delete mod 0! \nKQModSystem::DeleteMod has an invalid mod index!\n");
    EXPECT_TRUE(asserts.Fired("modNdx < mp->mMods.size()"));
    EXPECT_EQ(mods.GetNumMods(), 2u);
    EXPECT_EQ(mods.GetMod(7), nullptr);
    EXPECT_TRUE(asserts.Fired("i < mp->mMods.size()"));

    // Deleting a package mod removes its directory from the drive too, not just the entry in the
    // list.
    mods.DeleteMod(1);
    EXPECT_EQ(mods.GetNumMods(), 1u);
    EXPECT_FALSE(std::filesystem::exists(HostDir('t') + "/pack"));
}

TEST_F(ModSystemTest, ValidatesOnePackagePerCall) {
    KQModSystem mods;
    mods.AddDiscMod();
    std::uint32_t failed = 0;
    KQString path;
    EXPECT_FALSE(mods.ValidateAndLoadMod(&failed, &path));
    // The call returns false both for a bad package and when none are left. The id tells them
    // apart: kNoPackageId means the end, so a caller's loop must test it and not the return value
    // alone.
    EXPECT_EQ(failed, kNoPackageId);
    EXPECT_NE(log_.Text().find("KQModSystem::ValidateAndLoadMod found no mods.  Error="), std::string::npos);
    EXPECT_FALSE(mods.HasContentPackages());

    MakePackage("p1", Offering(9), {{"one.txt", "1"}});
    MakePackage("p2", Offering(2), {{"two.txt", "2"}});
    MakePackage("p3", Offering(5), {{"three.txt", "3"}});
    // Changing a file after MakePackage signed it makes p2 the one that fails.
    ASSERT_TRUE(WriteHostFile('t', "p2/two.txt", "altered"));
    EXPECT_TRUE(mods.HasContentPackages());

    failed = 0;
    EXPECT_TRUE(mods.ValidateAndLoadMod(&failed, &path));
    EXPECT_EQ(path, "t:\\p1");
    // A failure does not block the packages behind it: p2 is reported with its path and id, and
    // the next call moves on to p3.
    EXPECT_FALSE(mods.ValidateAndLoadMod(&failed, &path));
    EXPECT_EQ(path, "t:\\p2");
    EXPECT_EQ(failed, static_cast<std::uint32_t>(Offering(2)));
    EXPECT_TRUE(mods.ValidateAndLoadMod(&failed, &path));
    EXPECT_EQ(path, "t:\\p3");
    // The end is reported again on a repeated call; validation does not start over.
    for (int call = 0; call < 2; ++call) {
        EXPECT_FALSE(mods.ValidateAndLoadMod(&failed, &path));
        EXPECT_EQ(failed, kNoPackageId);
    }
    // Loading followed the directory order, p1 with id 9 and then p3 with id 5. Sorting by id
    // swaps them and leaves the disc mod in front.
    mods.SortMods();
    EXPECT_EQ(PackageOrder(mods), (std::vector<std::string>{"d:\\", "t:\\p3", "t:\\p1"}));
    std::uint8_t loaded[8], active[8];
    mods.GetLoadedPackageBits(loaded);
    // The set has one bit for each id, at byte id / 8 and bit id % 8: id 5 is bit 5 of byte 0, id
    // 9 is bit 1 of byte 1. The returned 3 matches the number of mods, disc included, not the two
    // bits set.
    EXPECT_EQ(mods.GetActivePackageBits(active), 3u);
    EXPECT_EQ(std::memcmp(loaded, active, 8), 0);
    EXPECT_EQ(active[0], (1 << 5));
    EXPECT_EQ(active[1], (1 << 1));

    // Only a package directory of t:\ is removed; a path that leaves it is refused.
    for (const char* outside : {"t:\\p3\\..\\p1", "t:\\..", "t:\\", "u:\\p3", "t:\\p3/x"})
        mods.RemoveContentPackage(KQString(outside));
    // p1 is where the path through p3 and ".." leads, so its survival shows that the path was
    // refused and not resolved.
    EXPECT_TRUE(std::filesystem::exists(HostDir('t') + "/p1"));
    EXPECT_TRUE(std::filesystem::exists(HostDir('t') + "/p3"));
    EXPECT_NE(log_.Text().find("RemoveContentPackage - refused"), std::string::npos);
    // A package that failed validation and was never loaded can still be removed by its path.
    mods.RemoveContentPackage(KQString("t:\\p2"));
    EXPECT_FALSE(std::filesystem::exists(HostDir('t') + "/p2"));
}

TEST_F(ModSystemTest, SortsPackagesById) {
    MakePackage("a", Offering(5), {{"a.txt", "A"}});
    MakePackage("b", Offering(2), {{"b.txt", "B"}});
    MakePackage("c", Offering(9), {{"c.txt", "C"}});
    KQModSystem mods;
    mods.AddDiscMod();
    mods.ActivateAllXBoxMods();
    // Activation sorts by itself: directory order gives ids 5, 2, 9, and the mods end up as 2, 5,
    // 9 without a call to SortMods.
    EXPECT_EQ(PackageOrder(mods), (std::vector<std::string>{"d:\\", "t:\\b", "t:\\a", "t:\\c"}));
    EXPECT_NE(log_.Text().find("KQModSystem::SortMods - Mod 1 = Package " + std::to_string(Offering(2)) + "\n"),
              std::string::npos);
}

TEST_F(ModSystemTest, RefusesPackageIdsOutsideTheSet) {
    // Only the low 16 bits count as the package id: this value has bit 16 set and still reads as
    // 0, and all ones reads as 65535. An id must be between 1 and 63 to have a bit in the
    // eight-byte package set.
    MakePackage("a_zero", 0x4D53000400010000ull, {{"z.txt", "Z"}});
    MakePackage("b_large", Offering(64), {{"l.txt", "L"}});
    MakePackage("c_all_ones", 0xFFFFFFFFFFFFFFFFull, {{"o.txt", "O"}});
    MakePackage("d_good", Offering(7), {{"g.txt", "G"}});
    // Two packages with one id would share a bit, so the one met first stays and the twin is
    // refused.
    MakePackage("e_twin", Offering(7), {{"t.txt", "T"}});
    tavrin::test::AssertRecorder asserts;
    KQModSystem mods;
    mods.AddDiscMod();
    mods.ActivateAllXBoxMods();
    EXPECT_EQ(PackageOrder(mods), (std::vector<std::string>{"d:\\", "t:\\d_good"}));
    const std::string& text = log_.Text();
    EXPECT_NE(text.find("refused content package t:\\a_zero because its package id 0 is not between 1 and 63"),
              std::string::npos);
    EXPECT_NE(text.find("refused content package t:\\b_large because its package id 64"), std::string::npos);
    EXPECT_NE(text.find("refused content package t:\\c_all_ones because its package id 65535"), std::string::npos);
    EXPECT_NE(text.find("refused content package t:\\e_twin because package id 7 is already loaded from t:\\d_good"),
              std::string::npos);
    // Bad packages are data errors: they are logged and do not fire an assertion.
    EXPECT_TRUE(asserts.None());

    // Validation passes over them too, so the failed id never reads as the end.
    KQModSystem::Get()->ActivatePackages(std::array<std::uint8_t, 8>{}.data());
    // Activating the empty set has dropped d_good, so validation can load it again. The four
    // refused packages take up no call: one success is followed directly by the end.
    std::uint32_t failed = 0;
    KQString path;
    EXPECT_TRUE(mods.ValidateAndLoadMod(&failed, &path));
    EXPECT_EQ(path, "t:\\d_good");
    EXPECT_FALSE(mods.ValidateAndLoadMod(&failed, &path));
    EXPECT_EQ(failed, kNoPackageId);
}

TEST_F(ModSystemTest, ActivatesExactlyTheRequestedPackages) {
    MakePackage("a", Offering(1), {{"a.txt", "A"}});
    MakePackage("b", Offering(12), {{"b.txt", "B"}});
    MakePackage("c", Offering(40), {{"c.txt", "C"}});
    tavrin::test::AssertRecorder asserts;
    KQModSystem mods;
    mods.AddDiscMod();
    std::uint8_t wanted[8] = {};
    // Id 12 is 1 * 8 + 4, so byte 1, bit 4; id 40 is 5 * 8 + 0. Package a with id 1 is on the
    // drive but not asked for, and must stay out.
    wanted[1] = 1 << 4;  // 12
    wanted[5] = 1 << 0;  // 40
    mods.ActivatePackages(wanted);
    EXPECT_EQ(PackageOrder(mods), (std::vector<std::string>{"d:\\", "t:\\b", "t:\\c"}));
    EXPECT_TRUE(asserts.None());
    std::uint8_t active[8];
    mods.GetActivePackageBits(active);
    EXPECT_EQ(std::memcmp(active, wanted, 8), 0);

    wanted[7] = 1 << 7;  // 63: not on the disk
    // A second activation replaces the first, so there are still three mods and not five. Asking
    // for an absent package fires the assertion, but those that exist are loaded all the same.
    mods.ActivatePackages(wanted);
    EXPECT_TRUE(asserts.Fired("memcmp(packages, activated, 8) == 0"));
    EXPECT_EQ(mods.GetNumMods(), 3u);
}

TEST_F(ModSystemTest, ComparesPackageSets) {
    std::uint8_t held[8] = {}, needed[8] = {};
    needed[0] = 0b10110110;  // 1, 2, 4, 5, 7
    needed[2] = 0b00000101;  // 16, 18
    held[0] = 0b00000100;    // 2
    // Packages held but not needed, here 24 to 31, have no effect on the result.
    held[3] = 0xFF;
    std::uint32_t count = 0;
    KQUnicodeString text;
    EXPECT_FALSE(KQModSystem::ListMissingPackages(held, needed, &count, &text));
    // Missing are 1, 4, 5, 7, 16 and 18. The count covers all six, while the text stops after
    // five.
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(text, u"1, 4, 5, 7, 16");
    EXPECT_FALSE(KQModSystem::HasPackages(held, needed));
    needed[1] = 0x01;  // 8: seven missing, still only five listed
    KQModSystem::ListMissingPackages(held, needed, &count, &text);
    EXPECT_EQ(count, 7u);
    // The list runs in ascending order, so the new 8 pushes 16 out of the five places.
    EXPECT_EQ(text, u"1, 4, 5, 7, 8");
    EXPECT_TRUE(KQModSystem::HasPackages(needed, needed));
    EXPECT_TRUE(KQModSystem::ListMissingPackages(needed, held, &count, &text) == false);
    const std::uint8_t none[8] = {};
    // Nothing needed means nothing missing; count and text are overwritten, so no values from the
    // previous call remain.
    EXPECT_TRUE(KQModSystem::ListMissingPackages(held, none, &count, &text));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(text, u"");
}

TEST_F(ModSystemTest, CopiesDiscFilesToTheHardDisk) {
    ASSERT_TRUE(WriteHostFile('d', "cache/sub/file.bin", "disc bytes"));
    // Besides being the file that must survive the copying, this creates the directory on z: that
    // the copy goes into.
    ASSERT_TRUE(WriteHostFile('z', "cache/sub/old.bin", "x"));
    KQModSystem mods;
    // The argument is the target on z:, and the source is the same path on d:.
    EXPECT_TRUE(mods.CopyToHardDisk(KQString("z:\\cache\\sub\\file.bin")));
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/cache/sub/file.bin"), "disc bytes");
    // No file under the prefixed name may be left beside the finished copy.
    EXPECT_FALSE(std::filesystem::exists(HostDir('z') + "/cache/sub/ZZZfile.bin"));
    ASSERT_TRUE(WriteHostFile('d', "cache/sub/file.bin", "newer disc bytes"));
    // An existing target is replaced, so the second copy must bring the newer bytes.
    EXPECT_TRUE(mods.CopyToHardDisk(KQString("z:\\cache\\sub\\file.bin")));
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/cache/sub/file.bin"), "newer disc bytes");
    EXPECT_FALSE(mods.CopyToHardDisk(KQString("z:\\cache\\sub\\not_on_disc.bin")));
    EXPECT_TRUE(mods.FileExists(KQString("z:\\cache\\sub\\old.bin")));
}

TEST_F(ModSystemTest, ReadsGlobsByStableHandles) {
    std::vector<globpack::InputFile> files = {{"Data\\KR_Rifle.XML", {'r', 'i', 'f', 'l', 'e'}}, {"empty.txt", {}}};
    for (auto [name, packing] : {std::pair{"first.glb", globpack::Packing::BytePair},
                                 std::pair{"second.glb", globpack::Packing::Stored}}) {
        std::ostringstream bytes;
        ASSERT_TRUE(globpack::WriteGlob(bytes, files, packing));
        ASSERT_TRUE(WriteHostFile('d', name, bytes.str()));
    }
    // The length is explicit because the literal is mostly zeros: a full 16-byte header whose
    // first integer, the version, is 1.
    ASSERT_TRUE(WriteHostFile('d', "old.glb", std::string("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)));
    tavrin::test::AssertRecorder asserts;
    KQModSystem mods;
    mods.AddDiscMod();
    log_.Clear();

    // Starts at 7 to prove that a failed open writes -1 to the handle.
    std::int32_t bad = 7;
    EXPECT_FALSE(mods.OpenGlob(KQString("d:\\old.glb"), &bad));
    EXPECT_EQ(bad, -1);
    EXPECT_EQ(log_.Text(), "KQModSystem::OpenGlob. Unable to open glob d:\\old.glb because the version was bad \n");
    EXPECT_FALSE(mods.OpenGlob(KQString("d:\\missing.glb"), &bad));

    std::int32_t first = -1, second = -1, third = -1;
    ASSERT_TRUE(mods.OpenGlob(KQString("d:\\first.glb"), &first));
    ASSERT_TRUE(mods.OpenGlob(KQString("d:\\second.glb"), &second));
    EXPECT_EQ(mods.GetGlobFileCount(second), 2);
    // Closing the first glob must not renumber the second, whose handle is still in use; the freed
    // handle goes to the next glob opened.
    mods.CloseGlob(first);
    // The second glob keeps its handle, and a new glob takes the free one.
    KQString name;
    std::iostream* entry = mods.GetNextGlobFile(second, &name);
    ASSERT_NE(entry, nullptr);
    // The mod system hands out names in lower case, although the glob stores Data\KR_Rifle.XML.
    EXPECT_EQ(name, "data\\kr_rifle.xml");
    EXPECT_EQ(Contents(entry), "rifle");
    ASSERT_TRUE(mods.OpenGlob(KQString("d:\\first.glb"), &third));
    EXPECT_EQ(third, first);
    mods.SetGlobGrowable(third);
    entry = mods.GetNextGlobFile(third, &name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Contents(entry), "rifle");
    // Resetting the buffers between two entries keeps the place in the glob: the next entry is the
    // second one, empty.txt.
    mods.ResetGlobBuffers(third);
    entry = mods.GetNextGlobFile(third, nullptr);
    ASSERT_NE(entry, nullptr);
    // An empty file gives a stream without bytes, while the end of the glob gives null.
    EXPECT_EQ(Contents(entry), "");
    EXPECT_EQ(mods.GetNextGlobFile(third, &name), nullptr);
    EXPECT_TRUE(asserts.None());

    mods.CloseGlob(second);
    // Using a closed handle returns null and fires an assertion, unlike reaching the end of an
    // open glob.
    EXPECT_EQ(mods.GetNextGlobFile(second, &name), nullptr);
    EXPECT_FALSE(asserts.None());
    mods.CloseGlob(third);
}

class ModSystemServerTest : public ModSystemTest {
protected:
    void TearDown() override {
        // The link and its timeout are set through free functions and outlive the test, so they
        // are reset here before the next test runs.
        KQDataServerDisable();
        KQDataServerSetReplyTimeout(30000);
        ModSystemTest::TearDown();
    }
};

TEST_F(ModSystemServerTest, AsksTheDataServerLast) {
    ASSERT_TRUE(WriteHostFile('d', "local.xml", "local"));
    // The script runs on the server's thread. It answers by request text, and what it does not
    // know, such as a reply from the console, gets no lines back.
    FakeDataServer server([](std::uint32_t n, const std::string& text) -> std::vector<std::string> {
        auto answer = [n](const char* reply) { return FakeDataServer::Answer(n, reply); };
        if (text == "__CONNECT__") return {answer("hello")};
        if (text == "remote.xml") return {answer("art\\remote.xml")};
        if (text == "absent.xml") return {answer("Not Found")};
        if (text == "escape.xml") return {answer("..\\..\\etc\\passwd")};
        // A listing request carries directory and extension between @ signs. Of the three lines
        // between the list marks only maps\remote.xmap is usable: "not found" is no path, and
        // c:\x.xmap lies outside the root.
        if (text == "__FILL__@maps@.xmap") {
            return {answer("__list__"), answer("maps\\remote.xmap"), answer("not found"), answer("c:\\x.xmap"),
                    answer("__LISTEND__")};
        }
        if (text == "__FILL__@@.wav") return {answer("NOT FOUND")};
        return {};
    });
    // The second argument is the root put in front of the server's relative answers:
    // art\remote.xml becomes z:\server\art\remote.xml.
    KQDataServerEnable(server.Port(), "z:\\server");
    KQModSystem mods;
    ASSERT_TRUE(KQDataServerIsConnected());
    mods.AddDiscMod();

    EXPECT_EQ(Find(mods, "local.xml"), "d:\\local.xml");
    EXPECT_EQ(Find(mods, "remote.xml"), "z:\\server\\art\\remote.xml");
    EXPECT_EQ(Find(mods, "absent.xml"), "<none>");
    // The answer climbs out of the root with "..", so the lookup ends as if there were no such
    // file, and the path is logged.
    EXPECT_EQ(Find(mods, "escape.xml"), "<none>");
    EXPECT_EQ(Find(mods, ""), "<none>");
    KQArray<KQString> found;
    mods.FindFiles(found, KQString("maps"), KQString(".xmap"));
    EXPECT_EQ(Strings(found), std::vector<std::string>{"z:\\server\\maps\\remote.xmap"});
    mods.FindAllFiles(found, KQString(".wav"));
    EXPECT_TRUE(found.Size() == 0);
    // Requests that carry the local name never reach the server.
    const std::vector<std::string> requests = server.Requests();
    // A file found on the local drives ends the search, so the server must not have been asked for
    // it.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "local.xml"), 0);
    EXPECT_NE(log_.Text().find("refused a path outside its root: ..\\..\\etc\\passwd"), std::string::npos);
    EXPECT_NE(log_.Text().find("refused a path outside its root: c:\\x.xmap"), std::string::npos);
}

}  // namespace
