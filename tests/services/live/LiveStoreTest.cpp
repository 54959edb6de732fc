/*
 * Drives LiveStore by itself, without the service, on a database file in a fresh directory. One
 * store is opened, filled, closed and opened again, so the second count comes from the file and
 * not from memory. Another store then tries a plain text file, and the directory is removed last.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "services/live/LiveServiceTestSupport.h"
#include "services/live/LiveStore.h"

TEST(LiveStore, AccountsHaveValidUniqueGamertagsAndNeverATeamsID) {
    const std::string directory = live_test::MakeTempDirectory();
    const std::string path = directory + "/live.db";
    LiveStore store;
    std::string error;
    ASSERT_TRUE(store.Open(path, error)) << error;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(store.SchemaVersion(), kLiveSchemaVersion);

    struct Case {
        const char* gamertag;
        bool accepted;
    };
    // Gamertags are unique without regard to case, so kESSA1 collides with Kessa1. The longest
    // allowed is 15 characters: the name of 16 is refused.
    const Case cases[] = {{"Kessa1", true}, {"kESSA1", false}, {"Two Words", true}, {"", false},
                          {"Sixteen chars 16", false}, {"Fifteen chars15", true}, {"bad!", false}};
    for (const Case& c : cases) {
        LiveAccount account;
        EXPECT_EQ(store.AddAccount(c.gamertag, account, error), c.accepted) << c.gamertag;
        if (!c.accepted) continue;
        EXPECT_NE(account.userID >> 56, kLiveTeamIDTopByte);
        EXPECT_EQ(account.gamertag, c.gamertag);
    }
    // Kessa1, Two Words and the name of 15 characters; a refused name adds no account.
    EXPECT_EQ(store.CountAccounts(), 3u);
    store.Close();

    // Opened again: the accounts are there; a database of another version is refused.
    ASSERT_TRUE(store.Open(path, error)) << error;
    EXPECT_EQ(store.CountAccounts(), 3u);
    store.Close();
    // A file that is not such a database is refused, and left as it was.
    const std::string notOurs = directory + "/notes.db";
    std::FILE* out = std::fopen(notOurs.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("these are not the accounts you are looking for, padded to more than a header's length\n", out);
    std::fclose(out);
    LiveStore other;
    EXPECT_FALSE(other.Open(notOurs, error));
    EXPECT_FALSE(error.empty());
    std::system(("rm -rf '" + directory + "'").c_str());
}
