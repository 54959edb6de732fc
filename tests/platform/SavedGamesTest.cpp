/*
 * Checks saved games on the user drive, the signatures made with that drive's key, and DXT1
 * packing. A saved game is made under a UTF-16 name but lives in a directory named with 12
 * hexadecimal digits; the tests skip the three characters of "U:\" to reach the same directory on
 * the host. Failing calls leave their reason in GetLastError, which is read straight after them.
 * Signing runs Begin, Update and End, and depends on the 32-byte SaveKey.bin at the drive's root,
 * which some tests write themselves beforehand.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelSavedGames.h"
#include "platform/kernel/KernelTexture.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::HostDir;

// Each test gets a user-data directory of its own, so that keys and saves never mix.
class SavedGameDrive : public ::testing::Test {
protected:
    // The names in the order the drive lists them, or sorted by name.
    std::vector<std::u16string> List(bool byName = true) {
        std::vector<std::u16string> names;
        // The lambda captures nothing, so it can serve as a plain callback; the list travels
        // through the context pointer. Returning true keeps the listing going.
        EXPECT_TRUE(plat::EnumerateSavedGames("U:\\", [](const plat::SavedGameData& data, void* context) {
            static_cast<std::vector<std::u16string>*>(context)->push_back(data.name);
            return true;
        }, &names));
        // The drive lists by time, and games made moments apart have no dependable order, so most
        // tests compare by name.
        if (byName) std::sort(names.begin(), names.end());
        return names;
    }

    // The test framework builds a new fixture for each test, and with it a new drive. Root() is
    // the host directory behind U:.
    tavrin::test::TestUserDrive mDrive;
};

TEST_F(SavedGameDrive, OpenAlwaysCreatesOnceAndFindsItAgain) {
    char first[plat::kMaxSavedGamePath];
    char again[plat::kMaxSavedGamePath];
    ASSERT_TRUE(plat::CreateSavedGame("U:\\", u"C_First", plat::kSavedGameOpenAlways, first, sizeof first));
    EXPECT_EQ(std::strlen(first), 16u);  // "U:\" + 12 digits + "\"
    EXPECT_EQ(std::string(first, 3), "U:\\");
    EXPECT_EQ(first[15], '\\');
    // The drive letter may be in either case, and the path comes back the same, with a capital U.
    ASSERT_TRUE(plat::CreateSavedGame("u:\\", u"C_First", plat::kSavedGameOpenAlways, again, sizeof again));
    EXPECT_STREQ(first, again);
    ASSERT_TRUE(plat::CreateSavedGame("U:\\", u"C_First", plat::kSavedGameOpenExisting, again, sizeof again));
    EXPECT_STREQ(first, again);
    EXPECT_TRUE(std::filesystem::is_directory(mDrive.Root() + "/" + std::string(first + 3, 12)));

    EXPECT_FALSE(plat::CreateSavedGame("U:\\", u"C_First", plat::kSavedGameCreateNew, again, sizeof again));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
    EXPECT_FALSE(plat::CreateSavedGame("U:\\", u"Nobody", plat::kSavedGameOpenExisting, again, sizeof again));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileNotFound);
    // Even open-always, which makes what it does not find, refuses an empty name.
    EXPECT_FALSE(plat::CreateSavedGame("U:\\", u"", plat::kSavedGameOpenAlways, again, sizeof again));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidParameter);
    // The path needs 16 characters and a terminator, 17 bytes. With only 8 the call fails and
    // leaves an empty string, not a path cut short.
    char tiny[8];
    EXPECT_FALSE(plat::CreateSavedGame("U:\\", u"C_First", plat::kSavedGameOpenAlways, tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

TEST_F(SavedGameDrive, ListsOnlySavedGamesAndDeletes) {
    char dir[plat::kMaxSavedGamePath];
    for (const char16_t* name : {u"Q_m1_a", u"Profile", u"C_Two"})
        ASSERT_TRUE(plat::CreateSavedGame("U:\\", name, plat::kSavedGameOpenAlways, dir, sizeof dir));
    // Other things on the drive are not saved games; a saved game's directory without
    // its name file is one, listed as damaged under the directory's name.
    std::filesystem::create_directories(mDrive.Root() + "/0123456789AB");
    std::filesystem::create_directories(mDrive.Root() + "/notasave");
    // The length is right, but the digits are lower case, so it does not count as a saved game.
    std::filesystem::create_directories(mDrive.Root() + "/0123456789ab");
    ASSERT_TRUE(tavrin::test::WriteHostFile('u', "loose.bin", "x"));
    // The name has the right form, but it belongs to a file and not a directory.
    ASSERT_TRUE(tavrin::test::WriteHostFile('u', "ABCDEF012345", "a file"));
    EXPECT_EQ(List(), (std::vector<std::u16string>{u"0123456789AB", u"C_Two", u"Profile", u"Q_m1_a"}));

    EXPECT_TRUE(plat::DeleteSavedGame("U:\\", u"Profile"));
    // The listing shows the directory's name only because there is no other, so deleting by that
    // name finds nothing. DeleteSavedGameDirectory is the way to remove it.
    EXPECT_FALSE(plat::DeleteSavedGame("U:\\", u"0123456789AB")) << "a damaged one has no name";
    EXPECT_FALSE(plat::DeleteSavedGameDirectory("U:\\notasave\\"));
    // A path of the wrong form is an invalid parameter; one of the right form with no directory
    // behind it, as next, is reported as not found.
    EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidParameter);
    EXPECT_FALSE(plat::DeleteSavedGameDirectory("U:\\ABCDEF012345\\"));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileNotFound);
    EXPECT_TRUE(plat::DeleteSavedGameDirectory("U:\\0123456789AB\\"));
    EXPECT_EQ(List(), (std::vector<std::u16string>{u"C_Two", u"Q_m1_a"}));
    EXPECT_FALSE(plat::DeleteSavedGame("U:\\", u"Profile"));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileNotFound);
}

TEST_F(SavedGameDrive, ListsNewestFirst) {
    auto now = std::filesystem::file_time_type::clock::now();
    const char16_t* names[] = {u"Middle", u"Newest", u"Oldest"};
    // The ages are chosen so that the expected order is neither the order of creation nor that of
    // the names.
    const int hoursAgo[] = {2, 1, 3};
    for (int i = 0; i < 3; ++i) {
        char dir[plat::kMaxSavedGamePath];
        ASSERT_TRUE(plat::CreateSavedGame("U:\\", names[i], plat::kSavedGameOpenAlways, dir, sizeof dir));
        // The directory's own write time decides the order. It is set after the game is created,
        // as adding the name file would renew it.
        std::filesystem::last_write_time(mDrive.Root() + "/" + std::string(dir + 3, 12),
                                         now - std::chrono::hours(hoursAgo[i]));
    }
    EXPECT_EQ(List(false), (std::vector<std::u16string>{u"Newest", u"Middle", u"Oldest"}));
}

TEST_F(SavedGameDrive, LongNamesAreCutTo128Characters) {
    std::u16string longName(200, u'n');
    char dir[plat::kMaxSavedGamePath];
    ASSERT_TRUE(plat::CreateSavedGame("U:\\", longName.c_str(), plat::kSavedGameOpenAlways, dir, sizeof dir));
    EXPECT_EQ(List(), (std::vector<std::u16string>{longName.substr(0, 128)}));
    char again[plat::kMaxSavedGamePath];
    // The name asked for must be cut in the same way as the stored one, or 200 characters would
    // never match the 128 kept.
    ASSERT_TRUE(plat::CreateSavedGame("U:\\", longName.c_str(), plat::kSavedGameOpenExisting, again, sizeof again));
    EXPECT_STREQ(dir, again);
}

TEST_F(SavedGameDrive, MissingDrivesReportDeviceNotConnected) {
    char dir[plat::kMaxSavedGamePath];
    // F: is not set up here at all, while U: exists and is then marked as removed; both give the
    // same error.
    EXPECT_FALSE(plat::CreateSavedGame("F:\\", u"Unit", plat::kSavedGameOpenAlways, dir, sizeof dir));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorDeviceNotConnected);
    plat::SetDriveRemoved('u', true);
    EXPECT_FALSE(plat::CreateSavedGame("U:\\", u"Gone", plat::kSavedGameOpenAlways, dir, sizeof dir));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorDeviceNotConnected);
    EXPECT_EQ(plat::SignatureBegin("U:\\", plat::SignatureUse::Sign), nullptr);
    EXPECT_EQ(plat::GetLastError(), plat::kErrorDeviceNotConnected);
}

TEST_F(SavedGameDrive, BlocksCountTheDirectoryAndWholeBlocksPerFile) {
    char dir[plat::kMaxSavedGamePath];
    ASSERT_TRUE(plat::CreateSavedGame("U:\\", u"Blocks", plat::kSavedGameOpenAlways, dir, sizeof dir));
    std::string hostDir = mDrive.Root() + "/" + std::string(dir + 3, 12);
    std::uint32_t blocks = 0;
    ASSERT_TRUE(plat::GetSavedGameBlocks(dir, &blocks));
    EXPECT_EQ(blocks, 2u);  // the directory and its name
    // 16385 bytes are one more than 16384, so the file takes two blocks: 2 + 2 = 4.
    ASSERT_TRUE(tavrin::test::WriteHostFile('u', std::string(dir + 3, 12) + "/S0.xsv", std::string(16385, 'd')));
    ASSERT_TRUE(plat::GetSavedGameBlocks(dir, &blocks));
    EXPECT_EQ(blocks, 4u);
}

TEST_F(SavedGameDrive, SignatureIsHmacSha1UnderTheDrivesOwnKey) {
    // A known key gives the known HMAC-SHA1 of "Hi There".
    std::string key;
    for (int i = 0; i < 32; ++i) key.push_back(static_cast<char>(i));
    // The key has to be in place before SignatureBegin, since a check does not make one.
    ASSERT_TRUE(tavrin::test::WriteHostFile('u', "SaveKey.bin", key));
    plat::SignatureContext* context = plat::SignatureBegin("U:\\", plat::SignatureUse::Check);
    ASSERT_NE(context, nullptr);
    // Feeding the text in two pieces must give the same result as one run of it.
    EXPECT_TRUE(plat::SignatureUpdate(context, "Hi ", 3));
    EXPECT_TRUE(plat::SignatureUpdate(context, "There", 5));
    std::uint8_t signature[plat::kSignatureSize];
    ASSERT_TRUE(plat::SignatureEnd(context, signature));
    const std::uint8_t expected[plat::kSignatureSize] = {0x61, 0x90, 0x27, 0x24, 0x70, 0x6c, 0xea, 0xcf, 0xa2, 0xea,
                                                         0xa4, 0xae, 0x1a, 0x19, 0xea, 0x1a, 0x0d, 0xc0, 0x9f, 0xa9};
    EXPECT_EQ(std::memcmp(signature, expected, sizeof expected), 0);
}

TEST_F(SavedGameDrive, EachUserDataDirectoryMakesAndKeepsItsOwnKey) {
    // Signs the same four bytes every time, so a different result can only come from a different
    // key.
    auto sign = []() {
        std::vector<std::uint8_t> out(plat::kSignatureSize);
        plat::SignatureContext* context = plat::SignatureBegin("U:\\", plat::SignatureUse::Sign);
        EXPECT_NE(context, nullptr);
        plat::SignatureUpdate(context, "save", 4);
        plat::SignatureEnd(context, out.data());
        return out;
    };
    std::vector<std::uint8_t> first = sign();
    std::string keyPath = mDrive.Root() + "/SaveKey.bin";
    ASSERT_TRUE(std::filesystem::exists(keyPath));
    EXPECT_EQ(std::filesystem::file_size(keyPath), 32u);
    struct stat st;
    ASSERT_EQ(::stat(keyPath.c_str(), &st), 0);
    // The mask drops the file type bits; what is left lets only the owner read and write the key.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(sign(), first);

    std::string other = mDrive.Root() + "-other";
    std::filesystem::create_directories(other);
    // Pointing U: at another directory makes the next signing use that directory's key, made on
    // the spot as there is none yet.
    plat::SetDriveRoot('u', other.c_str());
    EXPECT_NE(sign(), first);
    plat::SetDriveRoot('u', mDrive.Root().c_str());
    EXPECT_EQ(sign(), first);  // the key was kept, not made again
}

TEST_F(SavedGameDrive, OnlyASaveMakesAKeyAndAKeyOfTheWrongSizeIsLeftAsItIs) {
    std::string keyPath = mDrive.Root() + "/SaveKey.bin";
    // A check on a drive without a key makes none.
    EXPECT_EQ(plat::SignatureBegin("U:\\", plat::SignatureUse::Check), nullptr);
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(keyPath));

    const std::string key(32, 'k');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a trailing byte", key + "x"}, {"5 bytes", "short"}, {"empty", ""}, {"one byte short", key.substr(1)}};
    for (const Case& c : cases) {
        for (plat::SignatureUse use : {plat::SignatureUse::Check, plat::SignatureUse::Sign}) {
            // Written again before each call, so both uses start from the same bytes. The sizes
            // are 33, 5, 0 and 31, all refused.
            ASSERT_TRUE(tavrin::test::WriteHostFile('u', "SaveKey.bin", c.bytes));
            EXPECT_EQ(plat::SignatureBegin("U:\\", use), nullptr) << c.what;
            EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidData) << c.what;
            // The file must stay byte for byte: replacing it would lose whatever key earlier saves
            // were signed with.
            EXPECT_EQ(tavrin::test::ReadHostFile(keyPath), c.bytes) << c.what;
        }
    }
    ASSERT_TRUE(tavrin::test::WriteHostFile('u', "SaveKey.bin", key));
    plat::SignatureContext* context = plat::SignatureBegin("U:\\", plat::SignatureUse::Check);
    EXPECT_NE(context, nullptr);
    plat::SignatureEnd(context, nullptr);
}

TEST(Texture, Dxt1KeepsColoursItCanHoldExactly) {
    EXPECT_EQ(plat::Dxt1Size(64, 64), 2048u);
    // Sizes round up to blocks of 4 by 4 pixels, 8 bytes each: 5 by 3 needs 2 by 1 blocks, so 16
    // bytes.
    EXPECT_EQ(plat::Dxt1Size(5, 3), 16u);
    EXPECT_EQ(plat::Dxt1Size(0, 4), 0u);
    // Two colours a 5:6:5 pixel holds exactly: left half red, right half blue.
    std::vector<std::uint8_t> rgba(8 * 8 * 4), back(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = &rgba[(y * 8 + x) * 4];
            // The colours meet at x = 4, a block edge, so each block holds a single colour.
            p[0] = x < 4 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 4 ? 0 : 255;
            p[3] = 255;
        }
    std::vector<std::uint8_t> blocks(plat::Dxt1Size(8, 8));
    ASSERT_TRUE(plat::CompressDxt1(rgba.data(), 8, 8, blocks.data()));
    ASSERT_TRUE(plat::DecompressDxt1(blocks.data(), 8, 8, back.data()));
    // An exact match is fair here because 0 and 255 survive the cut to 5 or 6 bits; most other
    // values would not.
    EXPECT_EQ(back, rgba);
    EXPECT_FALSE(plat::CompressDxt1(nullptr, 8, 8, blocks.data()));
}

}  // namespace
