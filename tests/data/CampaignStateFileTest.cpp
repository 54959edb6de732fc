// The campaign state: its defaults, the coop option block, moving on after a won mission,
// and the binary form of its rosters with persistent actors loaded through a fake data
// manager; damaged and hostile streams fail the read without stopping anything.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/campaign/CampaignStateFile.h"
#include "support/AssertRecorder.h"
#include "support/TestBytes.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::Bytes;
using tavrin::test::ChannelCapture;
using tavrin::test::FakeActorSource;

// The binary form as a string, so that tests can compare two states byte by byte and check the
// length against GetStreamSize.
std::string Streamed(const CampaignStateFile& state) {
    std::ostringstream out;
    state.Write(out);
    return out.str();
}

// Fills the current roster: an empty name leaves an inactive entry.
void FillRoster(CampaignStateFile& state, const std::vector<std::string>& names) {
    // A failed ASSERT in this helper leaves the helper alone; the calling test goes on with the
    // failure recorded.
    PersistentRoster& roster = state.GetCurrentRoster();
    ASSERT_TRUE(roster.SetSize(static_cast<std::uint32_t>(names.size())));
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty()) {
            ASSERT_TRUE(roster[i].LoadActor(KQString(names[i].c_str()), true)) << names[i];
        }
    }
}

// Inactive entries show as "-" and keep their place, so the result checks positions as well as
// names.
std::vector<std::string> ActiveNames(const PersistentRoster& roster) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < roster.Size(); ++i) out.push_back(roster[i].IsActive() ? roster[i].GetName().CStr() : "-");
    return out;
}

TEST(CampaignState, AFreshStateHasItsDefaults) {
    CampaignStateFile state;
    EXPECT_EQ(state.GetDifficulty(), kDifficultyNormal);
    EXPECT_EQ(state.GetCurrentMissionNumber(), 0);
    // Missions count from 0, so -1 stands for none completed; 0 would mean that the first one is
    // won.
    EXPECT_EQ(state.GetLastMissionCompleted(), -1);
    EXPECT_EQ(state.NumberOfMissions(), 0u);
    EXPECT_EQ(state.GetCurrentRoster().Size(), 0u);
    EXPECT_EQ(state.GetIFFType(), 2);
    EXPECT_EQ(state.GetVoiceSetting(), 1);
    EXPECT_EQ(state.GetAfterActionTimer(), 60);
    EXPECT_EQ(state.GetSetupTime(), 60);
    EXPECT_EQ(state.GetKitRestriction(), "kr_01_no_restrictions.wsf");
    EXPECT_EQ(state.GetMaxPlayers(), 4);
    EXPECT_EQ(state.GetFlags(), 0);
    EXPECT_TRUE(state.Load(KQString("anything")));
    EXPECT_TRUE(state.Save(KQString("anything")));
    // Null is given back when there are no rosters at all. Once there is one, a bad index gives
    // roster 0 instead.
    EXPECT_EQ(state.GetMissionRoster(0), nullptr);  // no rosters: nothing to give
}

TEST(CampaignState, OnlyACoopStateSavesItsOptions) {
    FakeActorSource data({});
    for (const char* name : {"mc_river", "sp_river", ""}) {
        CampaignStateFile state;
        state.SetFileName(KQString(name));
        state.SetDefaults();
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test: "mc_river" is coop, "sp_river" and the empty name are not.
        const bool coop = std::string(name).rfind("mc_", 0) == 0;
        EXPECT_EQ(state.IsCoop(), coop) << name;
        state.SetIFFType(0);
        state.SetKitRestriction(KQString("kr_02.wsf"));
        state.SetMaxPlayers(2);
        state.SetFriendlyFireLethal(true);
        state.SetWeaponSwappingAllowed(true);
        const std::string bytes = Streamed(state);
        EXPECT_EQ(bytes.size(), state.GetStreamSize()) << name;

        // This state gets no file name, so whether the option block follows has to be learned from
        // the bytes themselves.
        CampaignStateFile back;
        std::istringstream in(bytes);
        back.Read(in);
        ASSERT_TRUE(in) << name;
        // The flags are saved for both kinds of state. The two switches set above give 0x28, and a
        // coop state adds bit 0, which makes 0x29. The options below are different: without coop
        // the reader keeps its defaults.
        EXPECT_EQ(back.GetFlags(), coop ? 0x29 : 0x28) << name;
        EXPECT_EQ(back.GetIFFType(), coop ? 0 : 2) << name;
        EXPECT_EQ(back.GetKitRestriction(), coop ? "kr_02.wsf" : "kr_01_no_restrictions.wsf") << name;
        EXPECT_EQ(back.GetMaxPlayers(), coop ? 2 : 4) << name;
    }
}

TEST(CampaignState, AWonMissionMovesOnAndKeepsTheSquad) {
    FakeActorSource data({"rifleman", "medic"});
    CampaignStateFile state;
    state.EnsureFirstMission();
    FillRoster(state, {"rifleman.cgs", "medic.cgs"});
    state.GetCurrentRoster()[1].SetStatus(kPersistentActor_Wounded);
    ChannelCapture log;
    // The update logs the numbers as they were, -1 and 0, then moves both on by one and copies the
    // squad into the roster of the new mission, growing the list to reach it.
    state.SuccessfulMissionUpdate();
    EXPECT_EQ(log.Text(),
              "CampaignStateFile::SuccessfulMissionUpdate() IN\n"
              "mLastMissionCompleted: -1\n"
              "mCurrentMissionNumber: 0\n"
              "CampaignStateFile::SuccessfulMissionUpdate() OUT\n");
    EXPECT_EQ(state.GetLastMissionCompleted(), 0);
    EXPECT_EQ(state.GetCurrentMissionNumber(), 1);
    ASSERT_EQ(state.NumberOfMissions(), 2u);
    const PersistentRoster& kept = *state.GetMissionRoster(1);
    EXPECT_EQ(ActiveNames(kept), (std::vector<std::string>{"rifleman.cgs", "medic.cgs"}));
    EXPECT_EQ(kept[1].GetStatus(), kPersistentActor_Wounded);
    EXPECT_EQ(kept[0].GetActorData(), nullptr);  // a copy never shares the record
    // The squad is kept under the mission to be played next, so the roster of the mission just won
    // stays empty.
    EXPECT_EQ(state.GetMissionRoster(0)->Size(), 0u);
}

TEST(CampaignState, AMissionNumberPastTheRostersNeverOverwritesMissionZero) {
    FakeActorSource data({"rifleman"});
    CampaignStateFile state;
    FillRoster(state, {"rifleman.cgs"});
    // No rosters exist yet and the current mission is 2, so the next is 3 and the list has to grow
    // from none to four before index 3 can take the copy.
    state.SetCurrentMissionNumber(2);
    ChannelCapture log;
    state.SuccessfulMissionUpdate();
    ASSERT_EQ(state.NumberOfMissions(), 4u);
    EXPECT_EQ(state.GetMissionRoster(0)->Size(), 0u);
    EXPECT_EQ(ActiveNames(*state.GetMissionRoster(3)), (std::vector<std::string>{"rifleman.cgs"}));

    tavrin::test::AssertRecorder asserts;
    // Both ends of the range are tried: 4 is one past the last roster and -1 is below the first.
    // Each asserts and falls back to roster 0, so a caller that stored through such an index would
    // write over mission 0.
    EXPECT_EQ(state.GetMissionRoster(4), state.GetMissionRoster(0));
    EXPECT_EQ(state.GetMissionRoster(-1), state.GetMissionRoster(0));
    EXPECT_TRUE(asserts.Fired("(index >= 0) && (index < NumberOfMissions())"));
}

TEST(CampaignState, RostersRoundTripWithInactiveEntries) {
    FakeActorSource data({"rifleman", "sniper", "medic"});
    CampaignStateFile state;
    state.SetDifficulty(kDifficultyHard);
    state.SetSaveName(u"Greywater");
    state.EnsureFirstMission();
    FillRoster(state, {"rifleman.cgs", "", "sniper.cgs"});
    // The entry after the inactive one gets the unusual values, so a reader that takes too many or
    // too few bytes for the inactive entry garbles them.
    PersistentActor& sniper = state.GetCurrentRoster()[2];
    sniper.SetStatus(kPersistentActor_Killed);
    sniper.SetNoHeal(true);
    sniper.SetWoundCount(2);
    sniper.SetWounded(4, true);
    // An actor has 26 wound flags, so 25 is the last one and shows a loop that stops early.
    sniper.SetWounded(25, true);
    sniper.SetKeptValueA(11);
    sniper.SetKeptValueB(-5);
    sniper.SetKeptByte(0);
    state.CopyCurrentRosterTo(*state.GetMissionRoster(0));

    const std::string bytes = Streamed(state);
    ASSERT_EQ(bytes.size(), state.GetStreamSize());
    // The current roster: three entries, the middle one only a -1 marker.
    const std::string current = Bytes({3, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0}) + "rifleman.cgs";
    // The count 3, then the first entry: a marker of 0 for active, the name's length, 12, and the
    // name.
    EXPECT_NE(bytes.find(current), std::string::npos);
    // The inactive entry is its -1 marker and nothing more: the next four bytes are already the 0
    // marker of the sniper, followed by the length 10.
    EXPECT_NE(bytes.find(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 10, 0, 0, 0}) + "sniper.cgs"), std::string::npos);

    CampaignStateFile back;
    std::istringstream in(bytes);
    back.Read(in);
    ASSERT_TRUE(in);
    // Read has to use up the stream exactly; a byte left over would mean that Write and Read
    // disagree about a field.
    EXPECT_EQ(in.peek(), EOF);
    EXPECT_EQ(back.GetDifficulty(), kDifficultyHard);
    EXPECT_EQ(std::u16string(back.GetSaveName().CStr()), u"Greywater");
    ASSERT_EQ(back.NumberOfMissions(), 1u);
    const std::vector<std::string> names{"rifleman.cgs", "-", "sniper.cgs"};
    EXPECT_EQ(ActiveNames(back.GetCurrentRoster()), names);
    EXPECT_EQ(ActiveNames(*back.GetMissionRoster(0)), names);
    const PersistentActor& read = back.GetCurrentRoster()[2];
    EXPECT_EQ(read.GetStatus(), kPersistentActor_Killed);
    EXPECT_TRUE(read.IsNoHeal());
    EXPECT_EQ(read.GetWoundCount(), 2);
    EXPECT_TRUE(read.IsWounded(4) && read.IsWounded(25) && !read.IsWounded(5));
    EXPECT_EQ(read.GetKeptValueA(), 11);
    EXPECT_EQ(read.GetKeptValueB(), -5);
    EXPECT_EQ(read.GetKeptByte(), 0);
    // The record itself is not in the stream. Read loads it again by the saved file name, which is
    // why the fake data manager must know the actor.
    ASSERT_NE(read.GetActorData(), nullptr);
    EXPECT_EQ(read.GetActorData()->GetFileName(), "sniper.cgs");
    EXPECT_EQ(data.ModelSetOf(read.GetActorData()), 101);
    // Writing the result again also covers the fields that have no check of their own above.
    EXPECT_EQ(Streamed(back), bytes);
}

TEST(CampaignState, AnInactiveSavedEntryClearsTheActiveOneItReplaces) {
    FakeActorSource data({"rifleman"});
    CampaignStateFile saved;
    FillRoster(saved, {"rifleman.cgs", "rifleman.cgs", ""});
    const std::string bytes = Streamed(saved);

    CampaignStateFile state;
    // Same roster size as the saved state, but with the third entry active: if Read merely skipped
    // inactive entries, this soldier would stay in the squad.
    FillRoster(state, {"rifleman.cgs", "rifleman.cgs", "rifleman.cgs"});
    state.GetCurrentRoster()[2].SetStatus(kPersistentActor_Wounded);
    // Counted after both rosters are filled. Reading replaces the first two records one for one
    // and gives up the third, so the count falls by exactly one.
    const std::size_t liveBefore = data.LiveRecords();
    std::istringstream in(bytes);
    state.Read(in);
    ASSERT_TRUE(in);
    const PersistentActor& entry = state.GetCurrentRoster()[2];
    EXPECT_FALSE(entry.IsActive());
    EXPECT_EQ(entry.GetStatus(), kPersistentActor_Healthy);
    EXPECT_EQ(entry.GetActorData(), nullptr);
    EXPECT_EQ(data.LiveRecords(), liveBefore - 1);  // its record went back to the data manager
}

TEST(CampaignState, HealingAndFindingSoldiers) {
    FakeActorSource data({"rifleman", "medic"});
    CampaignStateFile state;
    FillRoster(state, {"rifleman.cgs", "medic.cgs"});
    PersistentActor& medic = state.GetCurrentRoster()[1];
    medic.SetStatus(kPersistentActor_Wounded);
    medic.SetWoundCount(3);
    medic.SetWounded(7, true);
    // Heal has to clear the status, the count and the single wound flags together; a flag left set
    // would contradict the healthy status.
    medic.Heal();
    EXPECT_EQ(medic.GetStatus(), kPersistentActor_Healthy);
    EXPECT_EQ(medic.GetWoundCount(), 0);
    EXPECT_FALSE(medic.IsWounded(7));
    // The pointer is to the roster's own entry and not to a copy, so a change made through it
    // changes the squad.
    EXPECT_EQ(state.FindPersistentActor(KQString("medic.cgs")), &medic);
    EXPECT_EQ(state.FindPersistentActor(KQString("sniper.cgs")), nullptr);
}

TEST(CampaignState, AFailedMissionRestoresTheSquadAsItWas) {
    FakeActorSource data({"rifleman", "medic"});
    CampaignStateFile state;
    state.EnsureFirstMission();
    FillRoster(state, {"rifleman.cgs", "medic.cgs"});
    // The copy must be taken before the soldier is killed, since it is the state that the restore
    // goes back to.
    state.CopyCurrentRosterTo(*state.GetMissionRoster(0));
    state.GetCurrentRoster()[0].SetStatus(kPersistentActor_Killed);

    // Resetting makes the entries inactive but keeps their number and their loaded records, so the
    // roster still has two places for the restore to fill.
    state.ResetCurrentRoster();
    EXPECT_EQ(ActiveNames(state.GetCurrentRoster()), (std::vector<std::string>{"-", "-"}));
    EXPECT_NE(state.GetCurrentRoster()[0].GetActorData(), nullptr);
    ASSERT_TRUE(state.RestoreCurrentRoster(*state.GetMissionRoster(0)));
    EXPECT_EQ(ActiveNames(state.GetCurrentRoster()), (std::vector<std::string>{"rifleman.cgs", "medic.cgs"}));
    EXPECT_EQ(state.GetCurrentRoster()[0].GetStatus(), kPersistentActor_Healthy);
    EXPECT_EQ(state.GetCurrentRoster()[1].GetActorData()->GetFileName(), "medic.cgs");
}

// A saved state with one soldier of the given name in its current roster.
std::string SavedWithActor(const std::string& name) {
    std::string bytes = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    bytes += Bytes({0, 0, 0, 0});                                   // no mission rosters
    bytes += Bytes({1, 0, 0, 0, 0, 0, 0, 0});                       // one entry, active
    // The length is put into one byte with three zero bytes after it, so a name must be shorter
    // than 256 characters.
    bytes += Bytes({static_cast<unsigned char>(name.size()), 0, 0, 0}) + name;
    // Its saved fields: status, no-heal, two kept values, the wound count, 26 wound flags
    // and the kept byte.
    bytes += std::string(4 + 1 + 4 + 4 + 4 + 26 + 1, '\0');
    bytes += Bytes({0});  // flags
    return bytes;
}

TEST(CampaignState, ASoldierWhoseFilesAreMissingFailsTheLoadOnly) {
    struct Case {
        const char* name;
        const char* line;
    };
    // Two kinds of failure: the first two names are well formed but a file behind them is missing,
    // and the others are refused by their form. Several of those point at the rifleman, whom the
    // data manager has, so a missing file cannot be what stops them. "x..cgs" has no separator and
    // is refused all the same.
    const Case cases[] = {
        {"ghost.cgs", "PersistentActor::LoadActor: Could not load gsf file ghost.cgs\n"},
        {"medic.cgs", "PersistentActor::LoadActor: Could not load cms file medic_woods.cms\n"},
        {"..\\rifleman.cgs", "CampaignStateFile::Read: refused actor name ..\\rifleman.cgs\n"},
        {"actor/rifleman.cgs", "CampaignStateFile::Read: refused actor name actor/rifleman.cgs\n"},
        {"d:rifleman.cgs", "CampaignStateFile::Read: refused actor name d:rifleman.cgs\n"},
        {"x..cgs", "CampaignStateFile::Read: refused actor name x..cgs\n"},
        {"", "CampaignStateFile::Read: refused actor name \n"},
    };
    FakeActorSource data({"rifleman", "medic"});
    // The medic's own file stays, so loading gets past the first step and fails at the model set.
    data.DropModelSet("medic_woods.cms");
    {
        CampaignStateFile state;
        std::istringstream in(SavedWithActor("rifleman.cgs"));
        state.Read(in);
        ASSERT_TRUE(in);  // the fixture itself reads
    }
    for (const Case& c : cases) {
        tavrin::test::FatalErrorRecorder fatal;
        tavrin::test::AssertRecorder asserts;
        ChannelCapture log;
        CampaignStateFile state;
        std::istringstream in(SavedWithActor(c.name));
        state.Read(in);
        EXPECT_FALSE(in) << c.name;
        EXPECT_TRUE(fatal.None()) << c.name;
        // The stream would also fail if the bytes were laid out wrongly, so the logged line is
        // what ties each failure to its cause.
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
    }
}

TEST(CampaignState, DamagedStreamsFailTheRead) {
    FakeActorSource data({"rifleman"});
    CampaignStateFile saved;
    // A coop name puts the option block into the stream, so the cuts below are made in the longest
    // form of the file.
    saved.SetFileName(KQString("mc_coop"));
    saved.SetDefaults();
    saved.EnsureFirstMission();
    FillRoster(saved, {"rifleman.cgs"});
    const std::string good = Streamed(saved);

    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first three damaged forms lie about a size: 0xFFFFFFFF rosters with nothing behind them,
    // 0x10000000 entries in the current roster, and a text of 64 bytes of which one is there. Each
    // has to fail the stream and must not raise a fatal error.
    std::vector<Case> cases = {
        {"empty", ""},
        {"roster count beyond the bytes", Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                              Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"entry count beyond the bytes", Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                             Bytes({0, 0, 0, 0, 0x00, 0x00, 0x00, 0x10})},
        {"extra text longer than the bytes", Bytes({0x40, 0, 0, 0, 'x'})},
    };
    // The cuts run from a single missing byte at the end down to nine bytes, which is less than
    // the twenty that come before the roster count.
    for (std::size_t cut : {good.size() - 1, good.size() - 6, good.size() / 2, std::size_t{9}}) {
        cases.push_back({"cut short", good.substr(0, cut)});
    }
    for (const Case& c : cases) {
        tavrin::test::FatalErrorRecorder fatal;
        tavrin::test::AssertRecorder asserts;
        ChannelCapture log;
        CampaignStateFile state;
        std::istringstream in(c.bytes);
        state.Read(in);
        // The size is printed because the four cut streams share one description.
        EXPECT_FALSE(in) << c.what << " (" << c.bytes.size() << " bytes)";
        EXPECT_TRUE(fatal.None()) << c.what;  // refused, never a file error
    }
}

}  // namespace
