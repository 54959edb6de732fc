// The data manager's dossiers over the saved-game store: create, select, edit, rename
// (also when the save of the new name fails), delete, the split-screen players' dossiers,
// the default profile of the platform options, and the store's block counts.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/KernelFileIO.h"
#include "state/StateFixture.h"
#include "state/datamgr/VokDataMgr.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;

std::string Narrow(const KQUnicodeString& text) {
    KQString narrow;
    narrow.Set(text.CStr());
    return narrow.CStr();
}

class DossierStore : public state_test::StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        data_.GetDossierStore().Init();
        data_.RefreshSavedGames();
    }

    std::int32_t Entry(const char16_t* name) {
        data_.RefreshSavedGames();
        return data_.FindSavedGame(name, kSavedGameType_Profile);
    }
    // A profile written to the store, with nothing held for it.
    void MakeProfile(const char16_t* name) {
        Dossier dossier;
        ASSERT_EQ(dossier.Create(data_.GetDossierStore(), KQUnicodeString(name), nullptr), kSavedGame_Success);
    }
    std::string DefaultName() { return state_->GetPlatformOptions().GetDefaultDossierName().CStr(); }

    tavrin::test::TestUserDrive drive_;
    VokDataMgr data_;
};

TEST_F(DossierStore, CreateSelectEditAndRename) {
    ASSERT_EQ(data_.CreateNewDossier(u"Ada"), 0);
    ASSERT_NE(data_.GetActiveEditDossier(), nullptr);
    EXPECT_GE(Entry(u"Ada"), 0);
    data_.GetActiveEditDossier()->SetCharacterModelIdx(1);
    ASSERT_EQ(data_.SaveEditDossier(nullptr), 0);

    data_.SelectEditDossier();
    Dossier* single = data_.GetSinglePlayerDossier();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(data_.GetActiveEditDossier(), nullptr);
    EXPECT_EQ(DefaultName(), "Ada");

    // Editing the single-player profile edits that very object.
    ASSERT_EQ(data_.LoadEditDossier(static_cast<std::uint32_t>(Entry(u"Ada"))), 0);
    EXPECT_EQ(data_.GetActiveEditDossier(), single);

    ASSERT_EQ(data_.RenameEditDossier(u"Bea", static_cast<std::uint32_t>(Entry(u"Ada"))), 0);
    EXPECT_EQ(Entry(u"Ada"), -1);
    ASSERT_GE(Entry(u"Bea"), 0);
    EXPECT_EQ(data_.GetSinglePlayerDossier(), single);
    EXPECT_EQ(Narrow(single->GetName()), "Bea");
    EXPECT_EQ(DefaultName(), "Bea");
    KQUnicodeString name;
    data_.GetSinglePlayerDossierName(name);
    EXPECT_EQ(Narrow(name), "Bea");

    // The renamed entry holds the profile.
    Dossier loaded;
    ASSERT_EQ(loaded.Load(static_cast<std::uint32_t>(Entry(u"Bea")), data_.GetDossierStore(), 255), 0);
    EXPECT_EQ(loaded.GetCharacterModelIdx(), 1u);

    // A new profile replaces the edit dossier, which was the single-player one.
    ASSERT_EQ(data_.CreateNewDossier(u"Cal"), 0);
    EXPECT_EQ(data_.GetSinglePlayerDossier(), nullptr);
    EXPECT_EQ(Narrow(data_.GetActiveEditDossier()->GetName()), "Cal");
}

TEST_F(DossierStore, ARenameWhoseSaveFailsKeepsTheOldProfile) {
    ASSERT_EQ(data_.CreateNewDossier(u"Old"), 0);
    data_.GetActiveEditDossier()->Unlock(3);
    ASSERT_EQ(data_.SaveEditDossier(nullptr), 0);

    std::uint64_t total = 0, used = 0, free = 0;
    plat::SetDriveSpaceLimit('u', 1 << 30);
    ASSERT_TRUE(data_.GetDossierStore().GetDiskSpace(&total, &used, &free));
    plat::SetDriveSpaceLimit('u', used);
    EXPECT_NE(data_.RenameEditDossier(u"New", static_cast<std::uint32_t>(Entry(u"Old"))), 0);
    plat::SetDriveSpaceLimit('u', 0);

    ASSERT_GE(Entry(u"Old"), 0);
    EXPECT_EQ(Entry(u"New"), -1);
    EXPECT_EQ(Narrow(data_.GetActiveEditDossier()->GetName()), "Old");
    Dossier loaded;
    ASSERT_EQ(loaded.Load(static_cast<std::uint32_t>(Entry(u"Old")), data_.GetDossierStore(), 255), 0);
    EXPECT_TRUE(loaded.IsUnlocked(3));

    // Without an edit dossier, or with an entry that is not there: an error, nothing changes.
    EXPECT_EQ(data_.RenameEditDossier(u"New", 99), static_cast<std::int32_t>(kSavedGame_Failed));
    data_.SelectEditDossier();
    AssertRecorder asserts;
    EXPECT_EQ(data_.RenameEditDossier(u"New", 0), static_cast<std::int32_t>(kSavedGame_Failed));
    EXPECT_EQ(data_.SaveEditDossier(u"New"), static_cast<std::int32_t>(kSavedGame_Failed));
    EXPECT_TRUE(asserts.Fired("mActiveEditDossier"));
    ASSERT_GE(Entry(u"Old"), 0);
}

TEST_F(DossierStore, DeletingADossierTakesOnlyWhatItHolds) {
    MakeProfile(u"Other");
    ASSERT_EQ(data_.CreateNewDossier(u"Mine"), 0);
    data_.SelectEditDossier();
    ASSERT_EQ(data_.LoadEditDossier(static_cast<std::uint32_t>(Entry(u"Mine"))), 0);
    Dossier* mine = data_.GetSinglePlayerDossier();
    ASSERT_EQ(data_.GetActiveEditDossier(), mine);

    // Another profile's entry: the profile in use stays.
    EXPECT_TRUE(data_.DeleteDossier(static_cast<std::uint32_t>(Entry(u"Other"))));
    EXPECT_EQ(Entry(u"Other"), -1);
    EXPECT_EQ(data_.GetSinglePlayerDossier(), mine);
    EXPECT_EQ(data_.GetActiveEditDossier(), mine);

    // Its own entry: both go.
    EXPECT_TRUE(data_.DeleteDossier(static_cast<std::uint32_t>(Entry(u"Mine"))));
    EXPECT_EQ(data_.GetSinglePlayerDossier(), nullptr);
    EXPECT_EQ(data_.GetActiveEditDossier(), nullptr);
    EXPECT_EQ(Entry(u"Mine"), -1);

    // An entry that is not there.
    EXPECT_FALSE(data_.DeleteDossier(7));
    EXPECT_FALSE(data_.DeleteSavedGameEntry(7));
    EXPECT_EQ(data_.DeleteSavedGame(u"Mine", kSavedGameType_Profile), VokDataMgr::kDossier_NoSuchEntry);
    MakeProfile(u"Q");
    EXPECT_EQ(data_.DeleteSavedGame(u"Q", kSavedGameType_QuickMission), VokDataMgr::kDossier_NoSuchEntry);
    EXPECT_GE(Entry(u"Q"), 0);
    EXPECT_EQ(data_.DeleteSavedGame(u"Q", kSavedGameType_Profile), 0u);
    EXPECT_EQ(Entry(u"Q"), -1);
}

TEST_F(DossierStore, SplitScreenPlayersDossiers) {
    MakeProfile(u"Duo");
    EXPECT_EQ(data_.GetDossierSize(), VokDataMgr::kDefaultDossierSize);
    ASSERT_EQ(data_.LoadDossier(1, static_cast<std::uint32_t>(Entry(u"Duo"))), 0);
    KQUnicodeString name;
    data_.GetDossierName(name, 1);
    EXPECT_EQ(Narrow(name), "Duo");
    EXPECT_EQ(state_->GetLocalPlayerInfo(1u).GetName(), "Duo");
    data_.SetDossierSetting(1, 1);
    EXPECT_EQ(data_.GetDossierSetting(1), 1u);
    EXPECT_EQ(data_.SaveDossier(1), 0);

    // Slot 255 is no player: the name for a player without a dossier, setting 0.
    data_.GetDossierName(name, 255);
    EXPECT_EQ(Narrow(name), "No Profile");
    EXPECT_EQ(data_.GetDossierSetting(255), 0u);
    data_.GetDefaultDossierName(name);
    EXPECT_EQ(Narrow(name), "Recruit");

    AssertRecorder asserts;
    EXPECT_EQ(data_.SaveDossier(2), static_cast<std::int32_t>(kSavedGame_Failed));
    EXPECT_EQ(data_.LoadDossier(4, 0), static_cast<std::int32_t>(kSavedGame_Failed));
    EXPECT_TRUE(asserts.Fired("playerNdx < kMaxSplitScreenViews"));
    // A failed load keeps the object, and the player is named after it (no name).
    EXPECT_NE(data_.LoadDossier(0, 99), 0);
    EXPECT_EQ(state_->GetLocalPlayerInfo(0u).GetName(), "");
    EXPECT_NE(data_.GetDossierSize(), VokDataMgr::kDefaultDossierSize);
}

TEST_F(DossierStore, TheDefaultProfileOfThePlatformOptions) {
    // No name: nothing is loaded and nothing fails.
    data_.CheckForDefaultPlayerFile();
    EXPECT_TRUE(data_.IsDefaultPlayerFileChecked());
    EXPECT_FALSE(data_.DidDossierLoadFail());
    EXPECT_EQ(data_.GetSinglePlayerDossier(), nullptr);

    // A name without an entry: reported and forgotten.
    VokDataMgr second;
    second.GetDossierStore().Init();
    state_->GetPlatformOptions().SetDefaultDossierName(KQString("Gone"));
    second.CheckForDefaultPlayerFile();
    EXPECT_TRUE(second.DidDossierLoadFail());
    EXPECT_EQ(DefaultName(), "");
    EXPECT_NE(log_.Text().find("VokDataMgr::CheckForDefaultPlayerFile. Unable to load dossier.\n"), std::string::npos);
    second.ClearDossierLoadFailed();
    EXPECT_FALSE(second.DidDossierLoadFail());

    // A name with an entry: the single-player profile, loaded by the manager's frame.
    MakeProfile(u"Here");
    state_->GetPlatformOptions().SetDefaultDossierName(KQString("Here"));
    VokDataMgr third;
    third.GetDossierStore().Init();
    third.Update();
    ASSERT_NE(third.GetSinglePlayerDossier(), nullptr);
    EXPECT_EQ(Narrow(third.GetSinglePlayerDossier()->GetName()), "Here");
    EXPECT_FALSE(third.DidDossierLoadFail());
    EXPECT_TRUE(third.IsDefaultPlayerFileChecked());
}

TEST_F(DossierStore, BlocksOfTheStore) {
    EXPECT_TRUE(data_.IsStorageAvailable());
    EXPECT_EQ(data_.GetBlockSize(), 16384u);
    EXPECT_EQ(data_.GetMissingBlocks(100), 0u);
    EXPECT_GT(data_.GetMaxSaveSizeOnDisk(), 250000u);
    EXPECT_TRUE(data_.HasSpaceForMaxSave());
    EXPECT_EQ(data_.GetDossierBlocks(true), VokDataMgr::kDefaultDossierSize / 16384 + 1);
    EXPECT_EQ(data_.GetMissingDossierBlocks(false), 0u);
    // A drive with ten blocks left: a size needs its whole blocks and one more.
    std::uint64_t total = 0, used = 0, left = 0;
    plat::SetDriveSpaceLimit('u', 1 << 30);
    ASSERT_TRUE(data_.GetDossierStore().GetDiskSpace(&total, &used, &left));
    plat::SetDriveSpaceLimit('u', used + 10 * 16384);
    data_.GetDossierStore().UpdateFreeSpace();
    ASSERT_EQ(data_.GetFreeBlocks(), 10u);
    EXPECT_EQ(data_.GetMissingBlocks(9 * 16384), 0u);
    EXPECT_EQ(data_.GetMissingBlocks(10 * 16384), 1u);
    EXPECT_EQ(data_.GetMissingBlocks(12 * 16384 + 5), 3u);
    EXPECT_FALSE(data_.HasSpaceForMaxSave());
    plat::SetDriveSpaceLimit('u', 0);
    data_.GetDossierStore().UpdateFreeSpace();
    EXPECT_EQ(data_.GetSavedGame(0), nullptr);
    MakeProfile(u"One");
    data_.RefreshSavedGames();
    ASSERT_EQ(data_.GetNumSavedGames(), 1u);
    ASSERT_NE(data_.GetSavedGame(0), nullptr);
    EXPECT_EQ(Narrow(data_.GetSavedGame(0)->GetNameCopy()), "One");
}

}  // namespace
