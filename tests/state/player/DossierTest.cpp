/*
 * Saves, loads and damages player profiles on a drive made for one test, then checks what a
 * Dossier makes of them. A test creates a profile through the store, may rewrite its data file on
 * the host, and loads it back by its index in the store's list. The file it relies on is a 4-byte
 * total, a 20-byte signature, then two length-prefixed records: 50 item bytes and the options.
 * Since the signature covers the profile's identity and contents, a rewritten file must be signed
 * again before the checks on its records can be reached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/savegame/KQXSavedGameMgr.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelSavedGames.h"
#include "data/character/CharacterModelSetFile.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "state/player/Dossier.h"
#include "state/player/VokPlayerOptions.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;

// Puts the lowest byte first by shifting 8 bits more on each pass, so 50 becomes 32 00 00 00 in
// hex, the same on any host.
std::string Le32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// Puts a record's length in front of its bytes, as the profile's contents hold it: 50 item bytes
// become 54.
std::string Chunk(const std::string& bytes) { return Le32(static_cast<std::uint32_t>(bytes.size())) + bytes; }

// Each test has a user-data drive of its own with one store on it.
class DossierTest : public ::testing::Test {
protected:
    // mDrive is a member and so already exists here; the store needs the drive in place when Init
    // runs.
    void SetUp() override {
        mStore = std::make_unique<KQXSavedGameMgr>();
        mStore->Init();
    }
    // The space limit belongs to the drive letter and not to the fixture, so it is lifted here
    // even when a failed assertion ended the test before its own reset.
    void TearDown() override {
        plat::SetDriveSpaceLimit('u', 0);
        mStore.reset();
    }

    // Indexes refer to the list as last refreshed, so it is rebuilt before the search. A name that
    // is not found gives a negative index, which callers must test before casting to unsigned.
    std::int32_t IndexOf(const char16_t* name) {
        mStore->RefreshList();
        return mStore->FindByName(name);
    }

    // Goes from name to index, to the path on the emulated drive, to the host's path. The order of
    // the conditions matters: a negative index must stop the chain before it is cast, and the path
    // must be filled before it is mapped.
    std::string HostDataFile(const char16_t* name) {
        const std::int32_t index = IndexOf(name);
        char path[KQXSavedGameMgr::kMaxFileName];
        char host[4096];
        if (index < 0 || !mStore->GetFileName(static_cast<std::uint32_t>(index), path, sizeof path) ||
            !plat::MapPath(path, plat::PathUse::Read, host, sizeof host))
            return "";
        return host;
    }

    // Replaces the profile's data file with the contents under a correct length and
    // signature, as a save of another build would have written them.
    void WriteSignedContents(const char16_t* name, const std::string& contents) {
        // A failed ASSERT in this helper ends the helper alone; the calling test goes on with the
        // file as it was.
        const std::int32_t index = IndexOf(name);
        ASSERT_GE(index, 0);
        const std::string directory = mStore->GetSavedGame(static_cast<std::uint32_t>(index)).GetDirectory();
        plat::SignatureContext* context = plat::SignatureBegin("U:\\", plat::SignatureUse::Check);
        ASSERT_NE(context, nullptr);
        // The identity goes into the signature ahead of the contents. The directory comes from the
        // store, so the profile must already have been created under this name.
        ASSERT_TRUE(KQXSavedGameMgr::SignIdentity(context, directory.c_str(), name));
        plat::SignatureUpdate(context, contents.data(), contents.size());
        std::uint8_t signature[plat::kSignatureSize];
        ASSERT_TRUE(plat::SignatureEnd(context, signature));
        // The total counts itself and the signature: 4 + 20 + contents. For the usual 68 bytes of
        // contents (54 + 14) that is 92.
        WriteRaw(name, Le32(static_cast<std::uint32_t>(24 + contents.size())) +
                           std::string(reinterpret_cast<char*>(signature), sizeof signature) + contents);
    }

    // Mode "wb" empties the file first, so shorter bytes leave no tail of the old profile behind.
    void WriteRaw(const char16_t* name, const std::string& bytes) {
        std::FILE* f = std::fopen(HostDataFile(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // 99 stands for a profile missing from the list; it differs from the results the tests expect,
    // 0 and 7, so a lost file can't pass for a refusal. The player is the loading controller,
    // which a dossier keeps when the stored byte is out of range.
    std::uint32_t LoadInto(Dossier& dossier, const char16_t* name, std::uint8_t player = 1) {
        const std::int32_t index = IndexOf(name);
        return index < 0 ? 99u : dossier.Load(static_cast<std::uint32_t>(index), *mStore, player);
    }

    // Declared before the store, so that it is built first and destroyed last.
    tavrin::test::TestUserDrive mDrive;
    std::unique_ptr<KQXSavedGameMgr> mStore;
};

// Follows one profile through create, change, save, load and rename, checking the stored bytes
// between save and load so that two matching errors in writing and reading can't hide each other.
TEST_F(DossierTest, CreateSaveAndReloadKeepEveryItemAndOption) {
    Dossier created;
    ASSERT_EQ(created.Create(*mStore, KQUnicodeString(u"Rook"), nullptr), kSavedGame_Success);
    EXPECT_TRUE(created.IsReady());
    EXPECT_EQ(tavrin::test::ReadHostFile(HostDataFile(u"Rook")).size(), 92u);
    EXPECT_EQ(mStore->GetSavedGame(static_cast<std::uint32_t>(IndexOf(u"Rook"))).GetType(), kSavedGameType_Profile);

    // The first item, the last one and one between them.
    created.Unlock(0);
    created.Unlock(43);
    created.Unlock(49);
    created.SetCharacterModelIdx(7);
    created.SetProfileSetting(3);
    created.SetProfileToggle(Dossier::kToggle_VoiceOverSpeakers, 0);
    created.SetProfileToggle(Dossier::kToggle_LookNotInverted, 1);
    ASSERT_EQ(created.Save(*mStore), kSavedGame_Success);

    // The stored contents: both records, the options' reserved tail zero.
    const std::string file = tavrin::test::ReadHostFile(HostDataFile(u"Rook"));
    // The items' length is at 24, the items at 28 to 77, the options' length at 78 and the options
    // at 82, which ends the file at 92.
    ASSERT_EQ(file.size(), 92u);
    EXPECT_EQ(file.substr(24, 4), Le32(50));
    EXPECT_EQ(file.substr(78, 4), Le32(10));
    // The length 10 must be given, since the text begins with a zero byte. Player 0, model 7 and
    // setting 3 come first, then four set toggles, the cleared speaker toggle and the two reserved
    // bytes.
    EXPECT_EQ(file.substr(82), std::string("\x00\x07\x03\x01\x01\x01\x01\x00\x00\x00", 10));

    Dossier loaded;
    // Loads for controller 2 while the file holds 0, so that the player check below can tell the
    // two apart.
    ASSERT_EQ(LoadInto(loaded, u"Rook", 2), kSavedGame_Success);
    EXPECT_TRUE(loaded.IsReady());
    EXPECT_TRUE(loaded.GetName() == u"Rook");
    EXPECT_EQ(loaded.GetNumUnlocked(), 3u);
    EXPECT_TRUE(loaded.IsUnlocked(43));
    EXPECT_FALSE(loaded.IsUnlocked(42));
    EXPECT_EQ(loaded.GetPlayerNdx(), 0) << "the stored byte replaces the loading controller";
    EXPECT_EQ(loaded.GetCharacterModelIdx(), 7);
    EXPECT_EQ(loaded.GetProfileSetting(), 3);
    EXPECT_EQ(loaded.GetProfileToggle(Dossier::kToggle_VoiceOverSpeakers), 0);

    // A rename writes the profile under the new name; the old one stays.
    const KQUnicodeString renamed(u"Castle");
    ASSERT_EQ(loaded.Save(*mStore, &renamed), kSavedGame_Success);
    EXPECT_GE(IndexOf(u"Castle"), 0);
    EXPECT_GE(IndexOf(u"Rook"), 0);
}

// Covers both ways to be unready: a dossier that was never created or loaded, and one whose load
// failed because index 0 does not exist in an empty store.
TEST_F(DossierTest, SavingADossierThatIsNotReadyWritesNothing) {
    Dossier dossier;
    const KQUnicodeString name(u"Ghost");
    EXPECT_EQ(dossier.Save(*mStore, &name), Dossier::kNotReady);
    mStore->RefreshList();
    EXPECT_EQ(mStore->GetNumSavedGames(), 0u);

    // A failed load leaves it unready too.
    EXPECT_EQ(dossier.Load(0, *mStore, 0), kSavedGame_Failed);
    EXPECT_EQ(dossier.Save(*mStore), Dossier::kNotReady);
}

// The name has 11 characters and the limit is 10, so the last one is dropped in the dossier and in
// the store alike.
TEST_F(DossierTest, ALongNameIsAssertedAndCut) {
    AssertRecorder asserts;
    Dossier dossier;
    ASSERT_EQ(dossier.Create(*mStore, KQUnicodeString(u"ElevenChars"), nullptr), kSavedGame_Success);
    EXPECT_TRUE(asserts.Fired("name.Length() <= kDossierNameLen"));
    EXPECT_TRUE(dossier.GetName() == u"ElevenChar");
    EXPECT_GE(IndexOf(u"ElevenChar"), 0);
}

// Damaged profiles: each is refused with the store's code, or its options default.
TEST_F(DossierTest, DamagedProfilesAreRefusedOrKeepTheDefaults) {
    const std::string items(50, '\x01');
    const std::string options("\x03\x05\x01\x00\x00\x00\x00\x00\x00\x00", 10);
    // The last two fields are compared after a successful load; in the refused cases their zeros
    // are fillers.
    struct Case {
        const char* what;
        std::string contents;
        bool sign;
        std::uint32_t result;
        std::uint8_t setting;  // expected after a successful load
        std::uint8_t firstToggle;
    };
    // The items must be exactly 50 bytes, while the options need at least 8 and may have more,
    // which are ignored. Damaged layouts and a wrong signature give the same code, 7. Values out
    // of range don't refuse the profile: setting 9 is held to 2, and a toggle of 5 counts as 1.
    const Case cases[] = {
        {"as written", Chunk(items) + Chunk(options), true, 0, 1, 0},
        {"dossier record of 49", Chunk(items.substr(1)) + Chunk(options), true, 7, 0, 0},
        {"dossier record of 51", Chunk(items + "x") + Chunk(options), true, 7, 0, 0},
        {"options record of 7", Chunk(items) + Chunk(options.substr(0, 7)), true, 7, 0, 0},
        {"options record of 2", Chunk(items) + Chunk(options.substr(0, 2)), true, 7, 0, 0},
        {"options record of 12", Chunk(items) + Chunk(options + "zz"), true, 0, 1, 0},
        {"no options record", Chunk(items), true, 7, 0, 0},
        {"layout and toggles out of range", Chunk(items) + Chunk(std::string("\x00\x00\x09\x05\x00\xff\x00\x00", 8)),
         true, 0, 2, 1},
        {"unsigned change", Chunk(items) + Chunk(options), false, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Creating the same name again gives every case a whole profile to damage, whatever the
        // case before left behind.
        Dossier original;
        ASSERT_EQ(original.Create(*mStore, KQUnicodeString(u"Worn"), nullptr), kSavedGame_Success);
        if (c.sign) {
            WriteSignedContents(u"Worn", c.contents);
        } else {
            // The same bytes as a good file with one byte changed after signing.
            WriteSignedContents(u"Worn", c.contents);
            std::string bytes = tavrin::test::ReadHostFile(HostDataFile(u"Worn"));
            // Items start at byte 28, so this turns the third one from 1 to 0. That is still a
            // well-formed record, which leaves the signature as the one thing that can refuse it.
            bytes[30] ^= 1;
            WriteRaw(u"Worn", bytes);
        }
        AssertRecorder asserts;
        Dossier dossier;
        EXPECT_EQ(LoadInto(dossier, u"Worn"), c.result);
        EXPECT_EQ(dossier.IsReady(), c.result == 0);
        if (c.result == 0) {
            EXPECT_EQ(dossier.GetNumUnlocked(), 50u);
            EXPECT_EQ(dossier.GetProfileSetting(), c.setting);
            EXPECT_EQ(dossier.GetProfileToggle(Dossier::kToggle_TargetingAid), c.firstToggle);
        }
        // Nothing stays open: the next profile can be written.
        Dossier next;
        EXPECT_EQ(next.Create(*mStore, KQUnicodeString(u"Next"), nullptr), kSavedGame_Success);
    }
}

// A data manager whose multiplayer character set has two bodies.
class TwoBodies : public IVokDataMgr {
public:
    // Set returns the manager it replaces, which the destructor puts back. The models are filled
    // before the object is installed, so a lookup finds both bodies.
    TwoBodies() {
        mModels.AddBodyModel(BodyModel());
        mModels.AddBodyModel(BodyModel());
        mTable.Add(&mModels);
        mPrevious = IVokDataMgr::Set(this);
    }
    // Without this the global pointer would outlive the object and reach into later tests.
    ~TwoBodies() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::MPCharacterModelSets ? &mTable : nullptr;
    }

private:
    CharacterModelSetFile mModels;
    // Holds a bare pointer to mModels, so it is declared after it and destroyed before it.
    tavrin::test::FakeDataTable<CharacterModelSetFile> mTable;
    IVokDataMgr* mPrevious = nullptr;
};

TEST_F(DossierTest, PlayerSlotsAndModelsOutOfRangeAreNotTaken) {
    const std::string items(50, '\x01');
    TwoBodies data;
    // Slots run from 0 to 3, so 4 is the first one refused and the loading controller's 1 stays.
    // With two bodies, model 2 is the first one refused and becomes 0.
    const struct {
        std::uint8_t player, model, expectedPlayer, expectedModel;
    } cases[] = {{3, 1, 3, 1}, {200, 250, 1, 0}, {4, 2, 1, 0}};
    for (const auto& c : cases) {
        Dossier original;
        ASSERT_EQ(original.Create(*mStore, KQUnicodeString(u"Range"), nullptr), kSavedGame_Success);
        std::string options(10, '\0');
        options[0] = static_cast<char>(c.player);
        options[1] = static_cast<char>(c.model);
        WriteSignedContents(u"Range", Chunk(items) + Chunk(options));
        Dossier dossier;
        ASSERT_EQ(LoadInto(dossier, u"Range"), 0u) << int(c.player);
        EXPECT_EQ(dossier.GetPlayerNdx(), c.expectedPlayer) << int(c.player);
        EXPECT_EQ(dossier.GetCharacterModelIdx(), c.expectedModel) << int(c.model);
    }
}

TEST_F(DossierTest, AFailedWriteClosesTheStoreAndKeepsTheOldProfile) {
    Dossier dossier;
    ASSERT_EQ(dossier.Create(*mStore, KQUnicodeString(u"Full"), nullptr), kSavedGame_Success);
    // Changes the dossier in memory; the stored profile still has no items.
    dossier.Unlock(5);
    std::uint64_t total = 0, used = 0, free = 0;
    plat::SetDriveSpaceLimit('u', 1 << 30);
    ASSERT_TRUE(mStore->GetDiskSpace(&total, &used, &free));
    // A limit equal to the space in use leaves nothing free, so the save must fail while writing.
    plat::SetDriveSpaceLimit('u', used);
    EXPECT_NE(dossier.Save(*mStore), kSavedGame_Success);
    plat::SetDriveSpaceLimit('u', 0);

    Dossier loaded;
    ASSERT_EQ(LoadInto(loaded, u"Full"), kSavedGame_Success);
    EXPECT_EQ(loaded.GetNumUnlocked(), 0u);
    // The same dossier saves again once there is room: the failure left neither the store open nor
    // the dossier unready.
    EXPECT_EQ(dossier.Save(*mStore), kSavedGame_Success);
    ASSERT_EQ(LoadInto(loaded, u"Full"), kSavedGame_Success);
    EXPECT_TRUE(loaded.IsUnlocked(5));
}

TEST_F(DossierTest, ItemsAndTheirNames) {
    AssertRecorder asserts;
    Dossier dossier;
    // An item outside 0 to 49 reads as unlocked, yet Unlock asserts on it and changes nothing.
    EXPECT_TRUE(dossier.IsUnlocked(-1));
    EXPECT_TRUE(dossier.IsUnlocked(50));
    EXPECT_FALSE(dossier.IsUnlocked(0));
    dossier.Unlock(50);
    EXPECT_TRUE(asserts.Fired("item >= 0 && item < kNumUnlockedItems"));
    EXPECT_EQ(dossier.GetNumUnlocked(), 0u);
    // Unlocks the even items 0 to 44, 23 different ones. The progress of 4 agrees with one step
    // for every 5 items, rounded down.
    for (std::int32_t i = 0; i < 23; ++i) dossier.Unlock(i * 2 % 50);
    EXPECT_EQ(dossier.GetNumUnlocked(), 23u);
    EXPECT_EQ(dossier.GetProgress(), 4u);

    // Item 16 is found under two spellings, with a hyphen and with an underscore. Case counts, and
    // a name that isn't known gives 50, one past the last item.
    const struct {
        const char* name;
        std::int32_t item;
    } names[] = {
        {"mp08_creekbed.mis", 43},
        {"mp_demo_primary_05.kit", 17},
        {"mp_demo_primary-04.kit", 16},
        {"mp_demo_primary_04.kit", 16},
        {"mp_raider_07.kit", 23},
        {"(team) domination.gtf", 24},
        {"m15_red_square_defend.mis", 41},
        {"kUL_HeliumMode", 49},
        {"MP08_CREEKBED.MIS", 50},
        {"nothing.kit", 50},
    };
    for (const auto& n : names) EXPECT_EQ(Dossier::GetItemIndex(n.name), n.item) << n.name;
    // The name an item reports must lead back to the same item, also where several spellings are
    // accepted.
    for (std::int32_t i = 0; i < 50; ++i) EXPECT_EQ(Dossier::GetItemIndex(Dossier::GetItemName(i)), i);
}

TEST_F(DossierTest, PlayerOptionsTakeTheProfile) {
    VokPlayerOptions options;
    options.mVoiceOverSpeakers = 1;
    // Without a dossier the options stay as they were, and the name reads as the default one.
    options.ApplyDossier(nullptr);
    EXPECT_EQ(options.mVoiceOverSpeakers, 1);
    EXPECT_EQ(options.GetPlayerName(), "defPlayr");

    Dossier dossier;
    ASSERT_EQ(dossier.Create(*mStore, KQUnicodeString(u"Vesk"), nullptr), kSavedGame_Success);
    dossier.SetProfileToggle(Dossier::kToggle_VoiceOverSpeakers, 0);
    dossier.SetProfileToggle(Dossier::kToggle_Vibration, 0);
    dossier.SetProfileToggle(Dossier::kToggle_Fourth, 0);
    dossier.SetProfileSetting(1);
    dossier.SetCharacterModelIdx(4);
    // Reads the dossier's values in memory: the setters above were not followed by a save. The
    // targeting aid and look options were not set here, so they show the values a new dossier
    // starts with.
    options.ApplyDossier(&dossier);
    EXPECT_EQ(options.mVoiceOverSpeakers, 0);
    EXPECT_EQ(options.mControllerConfig, 1);
    EXPECT_EQ(options.mCharacterModelIdx, 4);
    EXPECT_EQ(options.mTargetingAid, 1);
    EXPECT_EQ(options.mLookNotInverted, 0);
    EXPECT_EQ(options.mVibration, 0);
    EXPECT_EQ(options.mOptionFlagF, 0);
    EXPECT_EQ(options.GetPlayerName(), "Vesk");
}

}  // namespace
