/*
 * Drives KQXSavedGameMgr through whole saves and loads on a test directory that stands in for
 * drive U:, then inspects or alters the files on the host to see what a load accepts. A data file
 * is a 4-byte size, a 20-byte signature and then records, each with a 4-byte length before its
 * data. The signature also covers the saved game's directory and name, so a test that wants to get
 * past it must sign again with WriteSigned. The manager holds one open file at a time and an open
 * that succeeded must be closed, while list indexes hold for the last RefreshList or deletion. The
 * last two tests need no drive and check the name rules and the image and record types directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/savegame/KQThumbnail.h"
#include "core/savegame/KQXSavedGameMgr.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelSavedGames.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using Records = std::vector<std::string>;

// Turns a game path such as "U:\..." into the path of the real file, or gives an empty string when
// it cannot be mapped.
std::string HostPath(const char* gamePath) {
    char out[4096];
    return plat::MapPath(gamePath, plat::PathUse::Read, out, sizeof out) ? std::string(out) : std::string();
}

std::string ReadFile(const std::string& path) { return tavrin::test::ReadHostFile(path); }

// Replaces the whole file. A failed ASSERT_NE in here leaves just this helper; the calling test
// runs on.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The low byte first, whatever the host's own order: 250001 is 0x0003D091 and becomes 91 D0 03 00.
std::string Le32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// Each test works on a user-data directory of its own.
class SavedGames : public ::testing::Test {
protected:
    // mDrive is already set up as a member when this runs, so Init finds the drive.
    void SetUp() override {
        mMgr = std::make_unique<KQXSavedGameMgr>();
        mMgr->Init();
    }
    // Runs after a failed assertion too, so a test that stopped with the drive removed or limited
    // does not pass that on to the next one.
    void TearDown() override {
        // The manager goes with the drive present and unlimited again.
        plat::SetDriveSpaceLimit('u', 0);
        plat::SetDriveRemoved('u', false);
        mMgr.reset();
    }

    // Saves the records; answers the first failing code, or Close's.
    std::uint32_t Save(const char16_t* name, std::int32_t type, const Records& records,
                       const KQImage* image = nullptr) {
        // The -1 announces no size, so a lack of space shows up when records are written and not
        // at this call.
        std::uint32_t result = mMgr->OpenForWrite(type, name, image, -1);
        if (result != kSavedGame_Success) return result;
        std::uint32_t first = kSavedGame_Success;
        for (const std::string& record : records) {
            // Writing goes on after a failure, and just the first failing code is kept, so a later
            // result cannot hide it.
            std::uint32_t r = mMgr->WriteRecord(record.data(), static_cast<std::uint32_t>(record.size()));
            if (first == kSavedGame_Success) first = r;
        }
        // Called after failed writes as well; without it the manager would still count a file as
        // open and refuse the next one.
        std::uint32_t closed = mMgr->Close();
        return first != kSavedGame_Success ? first : closed;
    }

    // Loads the named saved game and reads `count` records.
    std::uint32_t Load(const char16_t* name, std::size_t count, Records& records) {
        records.clear();
        // The save may have added or changed entries, and FindByName looks through the list and
        // not the disk.
        mMgr->RefreshList();
        std::int32_t index = mMgr->FindByName(name);
        // 99 is this helper's own answer for a name that is not listed, to tell it apart from the
        // manager's codes.
        if (index < 0) return 99;
        std::uint32_t result = mMgr->OpenForRead(static_cast<std::uint32_t>(index));
        if (result != kSavedGame_Success) return result;
        for (std::size_t i = 0; i < count && result == kSavedGame_Success; ++i) {
            // Reset for each record, so that the delete[] below is harmless when a failed read
            // leaves it null.
            std::uint8_t* data = nullptr;
            std::uint32_t len = 0;
            result = mMgr->ReadRecord(&data, &len);
            if (result == kSavedGame_Success) records.emplace_back(reinterpret_cast<char*>(data), len);
            // ReadRecord hands over an array that the caller has to free; the record was copied
            // into the string before.
            delete[] data;
        }
        // Closes after a failed read too. The read's code is the one answered, as it says more
        // than that of Close.
        std::uint32_t closed = mMgr->Close();
        return result != kSavedGame_Success ? result : closed;
    }

    // Finds the file through a fresh list, so indexes taken before this call may no longer fit. An
    // unlisted name gives an empty string.
    std::string DataFile(const char16_t* name) {
        mMgr->RefreshList();
        std::int32_t index = mMgr->FindByName(name);
        char path[KQXSavedGameMgr::kMaxFileName];
        if (index < 0 || !mMgr->GetFileName(static_cast<std::uint32_t>(index), path, sizeof path)) return "";
        return HostPath(path);
    }

    // The game path of the directory with its closing backslash, so a file name can be appended
    // directly.
    std::string Directory(const char16_t* name) {
        mMgr->RefreshList();
        std::int32_t index = mMgr->FindByName(name);
        return index < 0 ? std::string() : mMgr->GetSavedGame(static_cast<std::uint32_t>(index)).GetDirectory();
    }

    // Writes the named saved game's data file with a correct size and signature around
    // the given contents.
    void WriteSigned(const char16_t* name, const std::string& contents) {
        std::string hostPath = DataFile(name);
        plat::SignatureContext* context = plat::SignatureBegin("U:\\", plat::SignatureUse::Check);
        ASSERT_NE(context, nullptr);
        // Directory and name go into the signature before the contents. The result depends on that
        // order, so it has to match the manager's.
        ASSERT_TRUE(KQXSavedGameMgr::SignIdentity(context, Directory(name).c_str(), name));
        plat::SignatureUpdate(context, contents.data(), contents.size());
        std::uint8_t signature[plat::kSignatureSize];
        ASSERT_TRUE(plat::SignatureEnd(context, signature));
        // The size field counts the entire file, itself included: 4 bytes of size and 20 of
        // signature, plus the contents. 14 bytes of contents give 38.
        WriteFile(hostPath, Le32(static_cast<std::uint32_t>(24 + contents.size())) +
                                std::string(reinterpret_cast<char*>(signature), sizeof signature) + contents);
    }

    std::vector<std::string> FilesIn(const std::string& hostDirectory) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(hostDirectory))
            names.push_back(entry.path().filename().string());
        // The order of a directory iteration is unspecified, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before the manager so that it is destroyed after it.
    tavrin::test::TestUserDrive mDrive;
    std::unique_ptr<KQXSavedGameMgr> mMgr;
};

// From one byte up to 250000, the longest record accepted.
const Records kThreeRecords = {std::string(1, 'a'), std::string(1000, 'b'), std::string(250000, 'c')};

TEST_F(SavedGames, RoundTripsRecordsUnderTheSizeAndSignatureHeader) {
    KQImage image;
    ASSERT_TRUE(image.Create(128, 96));
    // Bytes 0 and 3 of each 4-byte pixel are set and the others left alone, so that swapped
    // channels would show in the thumbnail below.
    for (std::uint32_t i = 0; i < 128 * 96; ++i) {
        image.GetPixels()[i * 4 + 0] = 255;
        image.GetPixels()[i * 4 + 3] = 255;
    }
    ASSERT_EQ(Save(u"C_Campaign", kSavedGameType_Campaign, kThreeRecords, &image), kSavedGame_Success);

    mMgr->RefreshList();
    ASSERT_EQ(mMgr->GetNumSavedGames(), 1u);
    // A copy and not a reference, because DataFile below refreshes the list while this entry is
    // still needed.
    KQXSavedGame saved = mMgr->GetSavedGame(0);
    EXPECT_EQ(std::u16string(saved.GetName()), u"C_Campaign");
    EXPECT_EQ(saved.GetType(), kSavedGameType_Campaign);
    EXPECT_EQ(saved.GetDriveLetter(), 'U');
    EXPECT_GT(saved.GetLastWriteTime(), 0u);
    EXPECT_EQ(mMgr->CountSavedGames(), 1u);
    // Opening the same saved game by name finds its directory; its time is looked up.
    KQXSavedGame opened;
    // The lower-case letter names the same drive that the entry reports as 'U'.
    ASSERT_EQ(opened.Create('u', u"C_Campaign", plat::kSavedGameOpenExisting, 2), kSavedGame_Success);
    EXPECT_STREQ(opened.GetDirectory(), saved.GetDirectory());
    EXPECT_EQ(opened.GetLastWriteTime(), saved.GetLastWriteTime());

    std::string path = DataFile(u"C_Campaign");
    EXPECT_EQ(std::filesystem::path(path).filename(), "S2.xsv");
    std::string bytes = ReadFile(path);
    // 24 bytes of header, three length fields of 4 and the records: 251037 bytes in all.
    ASSERT_EQ(bytes.size(), 24u + 3 * 4 + 1 + 1000 + 250000);
    EXPECT_EQ(bytes.substr(0, 4), Le32(static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(bytes.substr(24, 5), Le32(1) + "a");
    // Only the finished files remain: no temporary file of the save.
    std::string dir = std::filesystem::path(path).parent_path().string();
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"S2.xsv", "SaveImage.xbx", "SaveName.dat"}));
    // 251037 bytes at 16384 a block take 15.3, so 16 blocks; directory, name and image take one
    // each.
    EXPECT_EQ(saved.GetSize(), 3 * 16384 + 16 * 16384);  // directory, name, image and 16 blocks of data

    const KQImage& thumbnail = saved.GetImage();
    ASSERT_FALSE(thumbnail.IsEmpty());
    // The 128 pixel wide image has been scaled to 64 for the thumbnail, with its channels in the
    // same order.
    EXPECT_EQ(thumbnail.GetWidth(), 64u);
    EXPECT_EQ(thumbnail.GetPixels()[0], 255);
    EXPECT_EQ(thumbnail.GetPixels()[2], 0);

    Records records;
    EXPECT_EQ(Load(u"C_Campaign", 3, records), kSavedGame_Success);
    EXPECT_EQ(records, kThreeRecords);
    // Past the last record there is nothing to read.
    EXPECT_EQ(Load(u"C_Campaign", 4, records), kSavedGame_Damaged);
}

// Overwrites one good file with variants that each break a different part. Index 0 is enough,
// since just one saved game exists.
TEST_F(SavedGames, DamagedFilesAreRefusedAndLeaveNothingOpen) {
    ASSERT_EQ(Save(u"Profile", 0, {"first record", "second"}), kSavedGame_Success);
    std::string path = DataFile(u"Profile");
    const std::string good = ReadFile(path);
    AssertRecorder asserts;  // Close with nothing open asserts
    // Offset 30 lies in the first record's text, which begins at 28 after the header and a length
    // field. Offset 10 lies in the signature, which fills bytes 4 to 23. The remaining cases make
    // the size field and the real length disagree or leave no full header.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a changed record byte", good.substr(0, 30) + static_cast<char>(good[30] ^ 1) + good.substr(31)},
        {"a changed signature byte", good.substr(0, 10) + static_cast<char>(good[10] ^ 0x80) + good.substr(11)},
        {"a wrong size field", Le32(static_cast<std::uint32_t>(good.size() + 1)) + good.substr(4)},
        {"one byte cut off", good.substr(0, good.size() - 1)},
        {"cut inside the header", good.substr(0, 10)},
        {"empty", ""},
        {"a byte added", good + "x"},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.bytes);
        Records records;
        mMgr->RefreshList();
        EXPECT_EQ(mMgr->OpenForRead(0), kSavedGame_Damaged) << c.what;
        // NotOpen shows that the refused open kept no file, so the next turn can open again.
        EXPECT_EQ(mMgr->Close(), kSavedGame_NotOpen) << c.what;
    }
    // The original bytes load again, so the refusals came from the changes and left no lasting
    // state in the manager.
    WriteFile(path, good);
    Records records;
    EXPECT_EQ(Load(u"Profile", 2, records), kSavedGame_Success);
    EXPECT_EQ(records, (Records{"first record", "second"}));
}

TEST_F(SavedGames, RecordLengthsAreCheckedAgainstWhatRemains) {
    ASSERT_EQ(Save(u"Crafted", 0, {"x"}), kSavedGame_Success);
    AssertRecorder asserts;
    // Size and signature are made correct for these, which leaves the length field as the one
    // thing wrong. With 10 bytes of data, 11 is one too many; 14 would fit just if the 4 bytes of
    // the field were wrongly counted as data.
    struct Case {
        const char* what;
        std::string contents;
    } cases[] = {
        {"a length past the end", Le32(100) + std::string(10, 'r')},
        // Within the 4 bytes of the length field itself: still past the record's end.
        {"a length one byte past the end", Le32(11) + std::string(10, 'r')},
        {"a length four bytes past the end", Le32(14) + std::string(10, 'r')},
        {"a length of zero", Le32(0) + std::string(10, 'r')},
        {"a length above 250000", Le32(250001) + std::string(250001, 'r')},
        {"a cut length field", std::string("\x05\x00", 2)},
    };
    for (const Case& c : cases) {
        // Signs the crafted contents, as the file would otherwise be refused on opening and the
        // record check never reached.
        WriteSigned(u"Crafted", c.contents);
        Records records;
        EXPECT_EQ(Load(u"Crafted", 1, records), kSavedGame_Damaged) << c.what;
        EXPECT_TRUE(records.empty()) << c.what;
    }
    // The zero and the oversized length break this condition; the lengths that merely pass the end
    // of the file do not.
    EXPECT_TRUE(asserts.Fired("*len <= 250000 && *len > 0"));
    // A well-formed record followed by a short one: the first still reads.
    WriteSigned(u"Crafted", Le32(3) + "abc" + Le32(9) + "ab");
    Records records;
    // The second record promises 9 bytes and has 2. Its failure does not take back the first,
    // which was already handed out.
    EXPECT_EQ(Load(u"Crafted", 2, records), kSavedGame_Damaged);
    EXPECT_EQ(records, (Records{"abc"}));
    // A record that ends exactly at the end of the file reads whole.
    WriteSigned(u"Crafted", Le32(3) + "abc" + Le32(10) + std::string(10, 'r'));
    records.clear();
    EXPECT_EQ(Load(u"Crafted", 2, records), kSavedGame_Success);
    EXPECT_EQ(records, (Records{"abc", std::string(10, 'r')}));
}

TEST_F(SavedGames, SavesFromAnotherUserDataDirectoryFailTheirCheck) {
    ASSERT_EQ(Save(u"Moved", 0, {"data"}), kSavedGame_Success);
    std::string other = mDrive.Root() + "-other";
    std::filesystem::create_directories(other);
    // Copies the saved games' directories but not SaveKey.bin, which is a plain file in the root,
    // so the files are the same and the key they were signed with is absent.
    for (const auto& entry : std::filesystem::directory_iterator(mDrive.Root()))
        if (entry.is_directory())
            std::filesystem::copy(entry.path(), other + "/" + entry.path().filename().string(),
                                  std::filesystem::copy_options::recursive);
    plat::SetDriveRoot('u', other.c_str());
    Records records;
    EXPECT_EQ(Load(u"Moved", 1, records), kSavedGame_Damaged);
    // Back at the old root the same saved game loads, so it was the other directory that made the
    // check fail.
    plat::SetDriveRoot('u', mDrive.Root().c_str());
    EXPECT_EQ(Load(u"Moved", 1, records), kSavedGame_Success);
}

TEST_F(SavedGames, ADataFileCopiedIntoAnotherSavedGameIsDamaged) {
    ASSERT_EQ(Save(u"C_Alpha", 2, {"alpha's data"}), kSavedGame_Success);
    ASSERT_EQ(Save(u"C_Charlie", 2, {"charlie's data"}), kSavedGame_Success);
    // The copied file is whole and its signature was correct where it came from. It fails because
    // the signature includes the directory and name of Alpha.
    WriteFile(DataFile(u"C_Charlie"), ReadFile(DataFile(u"C_Alpha")));
    Records records;
    EXPECT_EQ(Load(u"C_Charlie", 1, records), kSavedGame_Damaged);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(Load(u"C_Alpha", 1, records), kSavedGame_Success);
    EXPECT_EQ(records, (Records{"alpha's data"}));
}

TEST_F(SavedGames, NameFilesSwappedBetweenTwoSavedGamesFailTheirCheck) {
    ASSERT_EQ(Save(u"C_Alpha", 2, {"alpha's data"}), kSavedGame_Success);
    ASSERT_EQ(Save(u"C_Bravo", 2, {"bravo's data"}), kSavedGame_Success);
    // Both paths are looked up before the swap; afterwards a search by name would lead to the
    // other directory.
    const std::string alphaName = HostPath((Directory(u"C_Alpha") + "SaveName.dat").c_str());
    const std::string bravoName = HostPath((Directory(u"C_Bravo") + "SaveName.dat").c_str());
    const std::string alpha = ReadFile(alphaName), bravo = ReadFile(bravoName);
    ASSERT_FALSE(alpha.empty());
    WriteFile(alphaName, bravo);
    WriteFile(bravoName, alpha);
    // "C_Alpha" is now the directory that holds Bravo's records: refused, not loaded.
    Records records;
    EXPECT_EQ(Load(u"C_Alpha", 1, records), kSavedGame_Damaged);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(Load(u"C_Bravo", 1, records), kSavedGame_Damaged);
    // Putting the names back is enough to load again, so the refused loads did not alter the data
    // files.
    WriteFile(alphaName, alpha);
    WriteFile(bravoName, bravo);
    EXPECT_EQ(Load(u"C_Alpha", 1, records), kSavedGame_Success);
    EXPECT_EQ(records, (Records{"alpha's data"}));
}

TEST_F(SavedGames, ALoadNeverTouchesTheKey) {
    // This first save also creates the key file that the rest of the test changes.
    ASSERT_EQ(Save(u"Kept", 0, {"kept"}), kSavedGame_Success);
    const std::string keyPath = mDrive.Root() + "/SaveKey.bin";
    const std::string key = ReadFile(keyPath);
    ASSERT_EQ(key.size(), 32u);
    tavrin::test::ChannelCapture log;
    Records records;
    // A key of the wrong size is refused with a line naming it, for loads and saves.
    for (const std::string& bad : {key + "x", std::string("short"), std::string()}) {
        WriteFile(keyPath, bad);
        log.Clear();
        // A key of the wrong size has a code of its own, apart from the Damaged given for a
        // missing key.
        EXPECT_EQ(Load(u"Kept", 1, records), kSavedGame_SignatureFailed) << bad.size();
        EXPECT_NE(log.Text().find("U:\\SaveKey.bin"), std::string::npos) << log.Text();
        // Tried over an existing saved game and for a new name, since the two take different ways
        // to a directory; neither may go ahead without a usable key.
        EXPECT_EQ(Save(u"Kept", 0, {"lost"}), kSavedGame_SignatureFailed) << bad.size();
        EXPECT_EQ(Save(u"New", 0, {"lost"}), kSavedGame_SignatureFailed) << bad.size();
        // The file still holds the bad bytes, so neither the loads nor the saves replaced it with
        // a new key.
        EXPECT_EQ(ReadFile(keyPath), bad) << bad.size();
    }
    mMgr->RefreshList();
    EXPECT_EQ(mMgr->GetNumSavedGames(), 1u) << "nothing was created without a key";
    WriteFile(keyPath, key);
    EXPECT_EQ(Load(u"Kept", 1, records), kSavedGame_Success);
    EXPECT_EQ(records, (Records{"kept"}));

    // Without a key every load is refused as damaged, and none is made.
    std::filesystem::remove(keyPath);
    // Nothing can be checked without the key, and the absence of the file afterwards shows that
    // loading did not create one.
    EXPECT_EQ(Load(u"Kept", 1, records), kSavedGame_Damaged);
    EXPECT_FALSE(std::filesystem::exists(keyPath));
    // The next save makes one.
    ASSERT_EQ(Save(u"First", 0, {"first"}), kSavedGame_Success);
    EXPECT_EQ(ReadFile(keyPath).size(), 32u);
    // Loads the saved game signed with the new key; "Kept" was signed with the removed one.
    EXPECT_EQ(Load(u"First", 1, records), kSavedGame_Success);
}

// Breaks the name file in a different way on each turn while a good saved game stands beside it,
// to see that the damaged one is still listed and can be deleted without disturbing the other.
TEST_F(SavedGames, SavedGamesWhoseNameCannotBeReadAreListedAsDamaged) {
    ASSERT_EQ(Save(u"Good", 0, {"good"}), kSavedGame_Success);
    AssertRecorder asserts;
    // The size is given separately because the bytes contain zeros, at which a plain C string
    // would end.
    struct Case {
        const char* what;
        const char* bytes;  // null: no name file
        std::size_t size;
    } cases[] = {
        {"missing", nullptr, 0},
        {"empty", "", 0},
        {"another magic", "SVNX\x01\x00\x00\x00A\x00", 10},
        {"a count of zero", "SVNM\x00\x00\x00\x00", 8},
        {"cut short", "SVNM\x05\x00\x00\x00A\x00", 10},
    };
    for (const Case& c : cases) {
        // Saved anew on each turn, because the turn before ends by deleting it.
        ASSERT_EQ(Save(u"Broken", 0, {"broken"}), kSavedGame_Success) << c.what;
        // Must be looked up while the name can still be read; from the next step on a search by
        // name fails.
        std::string directory = Directory(u"Broken");
        std::string hostDirectory = HostPath(directory.c_str());
        std::string nameFile = hostDirectory + "/SaveName.dat";
        if (c.bytes) WriteFile(nameFile, std::string(c.bytes, c.size));
        else std::filesystem::remove(nameFile);

        mMgr->RefreshList();
        ASSERT_EQ(mMgr->GetNumSavedGames(), 2u) << c.what;
        EXPECT_EQ(mMgr->CountSavedGames(), 2u) << c.what;
        EXPECT_EQ(mMgr->FindByName(u"Broken"), -1) << c.what;
        // The position of the damaged entry among the two is not assumed but found.
        std::uint32_t damaged = mMgr->GetSavedGame(0).IsDamaged() ? 0 : 1;
        const KQXSavedGame& entry = mMgr->GetSavedGame(damaged);
        ASSERT_TRUE(entry.IsDamaged()) << c.what;
        EXPECT_FALSE(mMgr->GetSavedGame(1 - damaged).IsDamaged()) << c.what;
        // Listed under its directory's name, so that the player can tell it and delete it.
        std::u16string name(entry.GetName());
        // Skips the 3 characters of "U:\" and takes the 12 of the directory's name, so
        // "U:\000000000001\" gives "000000000001".
        EXPECT_EQ(std::string(name.begin(), name.end()), directory.substr(3, 12)) << c.what;
        EXPECT_STREQ(entry.GetDirectory(), directory.c_str()) << c.what;
        EXPECT_EQ(mMgr->OpenForRead(damaged), kSavedGame_Damaged) << c.what;
        // Deleting works where opening is refused, since it needs the directory and not a readable
        // name.
        EXPECT_EQ(mMgr->DeleteSavedGame(damaged), kSavedGame_Success) << c.what;
        EXPECT_FALSE(std::filesystem::exists(hostDirectory)) << c.what;
        // The entry has left the list without a RefreshList.
        EXPECT_EQ(mMgr->GetNumSavedGames(), 1u) << c.what;
    }
    Records records;
    EXPECT_EQ(Load(u"Good", 1, records), kSavedGame_Success);
}

TEST_F(SavedGames, DataFilesAboveTheMaximumSizeAreDamagedBeforeAnythingIsRead) {
    ASSERT_EQ(Save(u"Huge", 0, {"x"}), kSavedGame_Success);
    std::string path = DataFile(u"Huge");
    // Just above the maximum and correctly signed, with well-formed records.
    std::string contents;
    // The longest record allowed, so that the large file is built from few records that are valid
    // in themselves.
    const std::string record(KQXSavedGameMgr::kMaxRecordLength, 'r');
    while (24 + contents.size() <= KQXSavedGameMgr::kMaxFileSize) contents += Le32(KQXSavedGameMgr::kMaxRecordLength) + record;
    // Correctly signed, so the size limit is the one rule this file breaks.
    WriteSigned(u"Huge", contents);
    mMgr->RefreshList();
    EXPECT_EQ(mMgr->OpenForRead(0), kSavedGame_Damaged);

    // 3 GB, sparse, its size field matching: refused without allocating it.
    const std::uint64_t size = 3ull << 30;
    WriteFile(path, Le32(static_cast<std::uint32_t>(size)) + std::string(20, 's'));
    // The 24 header bytes are written first; extending the file afterwards adds the rest without
    // writing it out.
    std::filesystem::resize_file(path, size);
    mMgr->RefreshList();
    EXPECT_EQ(mMgr->OpenForRead(0), kSavedGame_Damaged);
    std::filesystem::remove(path);
}

TEST_F(SavedGames, SmallerSaveOverALargerOneLoads) {
    ASSERT_EQ(Save(u"Q_m01_slot", 1, kThreeRecords), kSavedGame_Success);
    ASSERT_EQ(Save(u"Q_m01_slot", 1, {"tiny"}), kSavedGame_Success);
    Records records;
    EXPECT_EQ(Load(u"Q_m01_slot", 1, records), kSavedGame_Success);
    EXPECT_EQ(records, (Records{"tiny"}));
    // Header, length field and 4 bytes of text make 32: nothing of the larger file is left behind
    // the new data.
    EXPECT_EQ(ReadFile(DataFile(u"Q_m01_slot")).size(), 24u + 4 + 4);
    mMgr->RefreshList();
    // Saving under the same name reused the entry instead of adding a second one.
    EXPECT_EQ(mMgr->GetNumSavedGames(), 1u);
}

// A save that fails halfway must leave the old data and image as they were, so both are compared
// afterwards and the directory is searched for leftovers.
TEST_F(SavedGames, DiskFullMidwayKeepsThePreviousSave) {
    KQImage red;
    ASSERT_TRUE(red.Create(64, 64));
    ASSERT_EQ(Save(u"C_Slot", 2, {"old one", "old two"}, &red), kSavedGame_Success);
    std::string path = DataFile(u"C_Slot");
    std::string dir = std::filesystem::path(path).parent_path().string();
    std::string oldImage = ReadFile(dir + "/SaveImage.xbx");

    // Room for about four more blocks: the new save runs out after its first record.
    std::uint64_t total = 0, used = 0, free = 0;
    // A generous limit first, just to learn how much is in use; the real limit is then set from
    // that figure.
    plat::SetDriveSpaceLimit('u', 1 << 30);
    ASSERT_TRUE(mMgr->GetDiskSpace(&total, &used, &free));
    // Leaves 65536 bytes, while the two new records need more than 230000.
    plat::SetDriveSpaceLimit('u', used + 4 * 16384);
    mMgr->UpdateFreeSpace();
    EXPECT_EQ(mMgr->GetFreeBlocks(), 4u);

    KQImage blue;
    ASSERT_TRUE(blue.Create(64, 64));
    // Gives the new image different pixels, so that a replaced SaveImage.xbx would differ from the
    // old one.
    for (std::uint32_t i = 0; i < 64 * 64; ++i) blue.GetPixels()[i * 4 + 2] = 255;
    ASSERT_EQ(mMgr->OpenForWrite(2, u"C_Slot", &blue, -1), kSavedGame_Success);
    std::string first(30000, 'n');
    EXPECT_EQ(mMgr->WriteRecord(first.data(), static_cast<std::uint32_t>(first.size())), kSavedGame_Success);
    std::string second(200000, 'n');
    EXPECT_EQ(mMgr->WriteRecord(second.data(), static_cast<std::uint32_t>(second.size())), kSavedGame_Failed);
    EXPECT_EQ(mMgr->GetLastError(), plat::kErrorDiskFull);
    // Close reports the failure of the earlier write, so a caller that checks nothing else still
    // learns of it.
    EXPECT_EQ(mMgr->Close(), kSavedGame_Failed);

    // The limit goes before the old save is read back, so that the load itself does not depend on
    // the space left.
    plat::SetDriveSpaceLimit('u', 0);
    Records records;
    EXPECT_EQ(Load(u"C_Slot", 2, records), kSavedGame_Success);
    EXPECT_EQ(records, (Records{"old one", "old two"}));
    EXPECT_EQ(ReadFile(dir + "/SaveImage.xbx"), oldImage);
    // The three finished files are all that remain; what the failed save had begun is gone.
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"S2.xsv", "SaveImage.xbx", "SaveName.dat"}));
}

TEST_F(SavedGames, AnnouncedSizeIsCheckedFirst) {
    // 8 blocks are 131072 bytes, fewer than the 200000 announced, so the open fails and no entry
    // appears in the list.
    plat::SetDriveSpaceLimit('u', 8 * 16384);
    EXPECT_EQ(mMgr->OpenForWrite(0, u"TooBig", nullptr, 200000), kSavedGame_NotEnoughSpace);
    mMgr->RefreshList();
    EXPECT_EQ(mMgr->GetNumSavedGames(), 0u);
    EXPECT_EQ(mMgr->OpenForWrite(0, u"Fits", nullptr, 1000), kSavedGame_Success);
    // A saved game without any record can be closed successfully.
    EXPECT_EQ(mMgr->Close(), kSavedGame_Success);
}

TEST_F(SavedGames, DeviceRemovedDuringAWriteGives11) {
    ASSERT_EQ(Save(u"Pulled", 0, {"kept"}), kSavedGame_Success);
    ASSERT_EQ(mMgr->OpenForWrite(0, u"Pulled", nullptr, -1), kSavedGame_Success);
    // Removed between the open and the write, so the write is the first call to meet it.
    plat::SetDriveRemoved('u', true);
    EXPECT_EQ(mMgr->WriteRecord("lost", 4), kSavedGame_DeviceRemoved);
    EXPECT_EQ(mMgr->Close(), kSavedGame_DeviceRemoved);
    // DeviceRemoved and not AlreadyOpen: the failed Close did let go of the file.
    EXPECT_EQ(mMgr->OpenForWrite(0, u"Other", nullptr, -1), kSavedGame_DeviceRemoved);
    plat::SetDriveRemoved('u', false);
    Records records;
    // With the device back, the save from before the interrupted one is still whole.
    EXPECT_EQ(Load(u"Pulled", 1, records), kSavedGame_Success);
    EXPECT_EQ(records, (Records{"kept"}));
}

TEST_F(SavedGames, BadRecordLengthsAreRefusedWhenWritten) {
    ASSERT_EQ(Save(u"Kept", 0, {"good"}), kSavedGame_Success);
    AssertRecorder asserts;
    // One byte over the limit, and large enough that the length passed below matches real memory.
    std::string big(250001, 'b');
    for (std::uint32_t len : {0u, 250001u}) {
        ASSERT_EQ(mMgr->OpenForWrite(0, u"Kept", nullptr, -1), kSavedGame_Success);
        // A good record first, so that there is something which the failed save must discard.
        EXPECT_EQ(mMgr->WriteRecord("new", 3), kSavedGame_Success);
        EXPECT_EQ(mMgr->WriteRecord(big.data(), len), kSavedGame_Damaged) << len;
        // One refused record spoils the entire save: Close repeats the code, and the older saved
        // game stays in place.
        EXPECT_EQ(mMgr->Close(), kSavedGame_Damaged) << len;
    }
    Records records;
    EXPECT_EQ(Load(u"Kept", 1, records), kSavedGame_Success);
    EXPECT_EQ(records, (Records{"good"}));
}

// Goes through the calls with nothing open, then with a file open for writing and for reading. A
// refused second open must not disturb the first.
TEST_F(SavedGames, OneFileAtATime) {
    AssertRecorder asserts;
    EXPECT_EQ(mMgr->Close(), kSavedGame_NotOpen);
    EXPECT_TRUE(asserts.Fired("mFileHandle != INVALID_HANDLE_VALUE"));
    std::uint8_t* data = nullptr;
    std::uint32_t len = 0;
    EXPECT_EQ(mMgr->ReadRecord(&data, &len), kSavedGame_NotOpen);
    EXPECT_EQ(mMgr->WriteRecord("x", 1), kSavedGame_NotOpen);
    EXPECT_EQ(mMgr->OpenForRead(0), kSavedGame_Failed);  // nothing listed

    ASSERT_EQ(mMgr->OpenForWrite(0, u"One", nullptr, -1), kSavedGame_Success);
    EXPECT_EQ(mMgr->OpenForWrite(0, u"Two", nullptr, -1), kSavedGame_AlreadyOpen);
    // The file opened first still takes records after the refusal.
    EXPECT_EQ(mMgr->WriteRecord("x", 1), kSavedGame_Success);
    EXPECT_EQ(mMgr->Close(), kSavedGame_Success);

    mMgr->RefreshList();
    ASSERT_EQ(mMgr->OpenForRead(0), kSavedGame_Success);
    EXPECT_EQ(mMgr->OpenForRead(0), kSavedGame_AlreadyOpen);
    EXPECT_EQ(mMgr->OpenForWrite(0, u"Two", nullptr, -1), kSavedGame_AlreadyOpen);
    EXPECT_EQ(mMgr->Close(), kSavedGame_Success);
    // Opening again works with the same index, because Close released the file and the list has
    // not changed.
    EXPECT_EQ(mMgr->OpenForRead(0), kSavedGame_Success);
    EXPECT_EQ(mMgr->Close(), kSavedGame_Success);
}

TEST_F(SavedGames, ListsNewestFirstFindsAndDeletes) {
    const char16_t* names[] = {u"C_Old", u"Q_m2_Middle", u"C_New"};
    // The type comes from the name itself: "C_" gives 2 and "Q_" gives 1.
    for (const char16_t* name : names) ASSERT_EQ(Save(name, KQXSavedGame::FigureOutType(name), {"r"}), kSavedGame_Success);
    // Give the directories distinct times, oldest first.
    mMgr->RefreshList();
    auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 3; ++i) {
        std::int32_t index = mMgr->FindByName(names[i]);
        ASSERT_GE(index, 0);
        std::string dir = HostPath(mMgr->GetSavedGame(static_cast<std::uint32_t>(index)).GetDirectory());
        // Three, two and one hours ago. Saves made in quick succession could otherwise share a
        // time and leave the order undecided.
        std::filesystem::last_write_time(dir, now - std::chrono::hours(3 - i));
    }
    // The list still holds the times read earlier, so it has to be read again before the order is
    // checked.
    mMgr->RefreshList();
    ASSERT_EQ(mMgr->GetNumSavedGames(), 3u);
    EXPECT_EQ(std::u16string(mMgr->GetSavedGame(0).GetName()), u"C_New");
    EXPECT_EQ(std::u16string(mMgr->GetSavedGame(1).GetName()), u"Q_m2_Middle");
    EXPECT_EQ(std::u16string(mMgr->GetSavedGame(2).GetName()), u"C_Old");

    EXPECT_EQ(mMgr->FindByName(u"C_Old"), 2);
    // The start of a name is no match; the whole name has to agree.
    EXPECT_EQ(mMgr->FindByName(u"C_Ol"), -1);
    EXPECT_EQ(mMgr->FindByNameAndType(u"Q_m2_Middle", 1), 1);
    // The name is right but its type is 1, and both have to agree.
    EXPECT_EQ(mMgr->FindByNameAndType(u"Q_m2_Middle", 2), -1);

    // Taken before the deletion, after which index 1 means another saved game.
    std::string middleDir = HostPath(mMgr->GetSavedGame(1).GetDirectory());
    EXPECT_EQ(mMgr->DeleteSavedGame(1), kSavedGame_Success);
    EXPECT_FALSE(std::filesystem::exists(middleDir));
    ASSERT_EQ(mMgr->GetNumSavedGames(), 2u);
    // C_Old has moved up from index 2 to 1 without a RefreshList.
    EXPECT_EQ(std::u16string(mMgr->GetSavedGame(1).GetName()), u"C_Old");
    EXPECT_EQ(mMgr->CountSavedGames(), 2u);

    mMgr->DeleteAllSavedGames();
    EXPECT_EQ(mMgr->GetNumSavedGames(), 0u);
    EXPECT_EQ(mMgr->CountSavedGames(), 0u);
}

TEST_F(SavedGames, SpaceNeededAndRoomFor) {
    plat::SetDriveSpaceLimit('u', 1 << 20);  // 64 blocks, 16 KiB clusters
    EXPECT_EQ(mMgr->GetClusterSize(), 16384u);
    EXPECT_EQ(mMgr->GetSectorSize(), 512u);
    EXPECT_EQ(mMgr->GetBlockSize(), 16384u);
    // up(1000 + 24) + up(4096) + 2 clusters
    EXPECT_EQ(mMgr->SizeNeeded(1000), 4u * 16384);
    // With the 24 header bytes this fills one cluster exactly; in the next line a single byte more
    // costs another cluster.
    EXPECT_EQ(mMgr->SizeNeeded(16384 - 24), 4u * 16384);
    EXPECT_EQ(mMgr->SizeNeeded(16384 - 23), 5u * 16384);

    // Starts at 7 so that the 0 below must have been written by the call.
    std::uint64_t shortfall = 7;
    EXPECT_TRUE(mMgr->HasRoomFor(1000, &shortfall));
    EXPECT_EQ(shortfall, 0u);
    std::uint64_t free = 0;
    ASSERT_TRUE(mMgr->GetDiskSpace(nullptr, nullptr, &free));
    // 2 MiB cannot fit on a drive limited to 1 MiB.
    EXPECT_FALSE(mMgr->HasRoomFor(2 << 20, &shortfall));
    EXPECT_EQ(shortfall, mMgr->SizeNeeded(2 << 20) - free);
    // The shortfall is optional; null just asks for the yes or no.
    EXPECT_FALSE(mMgr->HasRoomFor(2 << 20, nullptr));

    plat::SetDriveSpaceLimit('u', 8ull << 30);  // 4 GiB or more free: always room
    EXPECT_TRUE(mMgr->HasRoomFor(16ull << 30, &shortfall));

    mMgr->UpdateFreeSpace();
    EXPECT_EQ(mMgr->GetTotalBlocks(), (8ull << 30) / 16384);

    // Init was not called on this one, so it has no drive, needs no space and lists nothing.
    KQXSavedGameMgr noDrive;
    EXPECT_FALSE(noDrive.HasDrive());
    EXPECT_EQ(noDrive.SizeNeeded(1000), 0u);
    noDrive.RefreshList();
    EXPECT_EQ(noDrive.GetNumSavedGames(), 0u);
}

TEST(SavedGameNames, TypeAndMissionIDComeFromTheName) {
    // A mission id runs from the first underscore to the second, both included, so
    // "Q_m05_airfield_Saturday" gives "_m05_" and "Q_onlyone" gives an empty one. Capitals count:
    // "q_lower" has type 0. A null id marks names for which none is asked.
    struct Case {
        const char16_t* name;
        std::int32_t type;
        const char16_t* missionID;
    } cases[] = {
        {u"Q_m05_airfield_Saturday", 1, u"_m05_"},
        {u"Q_onlyone", 1, u""},
        {u"Q__", 1, u"__"},
        {u"C_Chapter two", 2, nullptr},
        {u"Cx_Chapter", 0, nullptr},
        {u"q_lower", 0, nullptr},
        {u"Sergeant", 0, nullptr},
    };
    for (const Case& c : cases) {
        // The zeroed structure supplies the terminator, which copy does not write.
        plat::SavedGameData data{};
        std::u16string name(c.name);
        name.copy(data.name, name.size());
        std::snprintf(data.directory, sizeof data.directory, "U:\\000000000001\\");
        KQXSavedGame saved(data);
        EXPECT_EQ(saved.GetType(), c.type) << std::string(name.begin(), name.end());
        EXPECT_EQ(saved.FigureOutType(), c.type);
        if (c.missionID) {
            KQUnicodeString id;
            saved.GetMissionID(id);
            EXPECT_EQ(std::u16string(id.CStr()), std::u16string(c.missionID)) << std::string(name.begin(), name.end());
        }
    }
    // Only quick-mission names carry a mission id; asking another name asserts and
    // gives an empty id.
    AssertRecorder asserts;
    plat::SavedGameData data{};
    // Two underscores stand at the end, so a plain search could find "_id_" here, but the name
    // does not begin with "Q_" and so is not type 1.
    std::u16string late = u"Q" + std::u16string(123, u'x') + u"_id_";
    late.copy(data.name, late.size());
    KQXSavedGame saved(data);
    // Filled beforehand to show that the refused call empties it.
    KQUnicodeString id(u"stale");
    saved.GetMissionID(id);
    EXPECT_TRUE(id.IsEmpty());
    EXPECT_TRUE(asserts.Fired("FigureOutType() == 1"));
}

TEST(SavedGameRecord, ImagesCopyTheirPixelsAndRefuseBadSides) {
    KQImage image;
    ASSERT_TRUE(image.Create(4, 4));
    image.GetPixels()[0] = 7;
    KQImage copy = image;
    ASSERT_FALSE(copy.IsEmpty());
    // Separate memory with equal contents: the copy does not share the pixels of the original.
    EXPECT_NE(copy.GetPixels(), image.GetPixels());
    EXPECT_EQ(copy.GetPixels()[0], 7);
    KQImage moved = std::move(copy);
    EXPECT_TRUE(copy.IsEmpty());  // a moved-from image is empty
    EXPECT_EQ(moved.GetWidth(), 4u);
    KQImage bad;
    EXPECT_FALSE(bad.Create(0, 4));
    // One more than the largest side allowed; together with the zero above this tests both ends of
    // the range, and the image stays empty.
    EXPECT_FALSE(bad.Create(4, KQImage::kMaxSide + 1));
    EXPECT_TRUE(bad.IsEmpty());
    // A record that stands for no saved game answers zeros and refuses to write an image, as it
    // has no directory to put it in.
    KQXSavedGame empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.GetLastWriteTime(), 0u);
    EXPECT_FALSE(empty.WriteImage(image));
    EXPECT_TRUE(empty.GetImage().IsEmpty());
}

}  // namespace
