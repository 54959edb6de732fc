// Saved games and replay journals: the body written in the shell and in a mission and
// read back, its record in the saved-game store, damaged saves refused with their codes,
// and a journal recorded and played.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/savegame/KQXSavedGameMgr.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "platform/kernel/KernelDrives.h"
#include "state/IVokDataMgr.h"
#include "state/StateFixture.h"
#include "frame/messages/VokStreamReader.h"

namespace state_test {
namespace {

// The data manager's side of a save: a store on the test's own user drive, the current
// mission and game type, and a campaign state.
class SaveDataMgr : public IVokDataMgr {
public:
    // Set hands back the data manager that was installed before, and the destructor puts it back,
    // so a fixture that dies leaves no pointer to this object behind. The fixed file names are the
    // ones tests later expect in save headers and messages.
    SaveDataMgr() : mPrevious(IVokDataMgr::Set(this)) {
        mStore.Init();
        mMission.SetFileName(KQString("m01_kessa_pumphouse.mis"));
        mGameType.SetFileName(KQString("quick.gtf"));
        mCampaign.SetSaveName(u"Kessa run");
    }
    ~SaveDataMgr() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    KQXSavedGameMgr* GetSavedGameStore() override { return &mStore; }
    MissionFile* GetMission() override { return &mMission; }
    // Null stands for "no game type chosen"; clearing mHasGameType lets a test save without one.
    GameTypeFile* GetCurrentGameType() override { return mHasGameType ? &mGameType : nullptr; }
    bool InCampaignMode() const override { return mCampaignMode; }
    CampaignStateFile* GetCurrentCampaignState() override { return &mCampaign; }

    // The store's index of a name, -1 when it has none.
    std::int32_t Find(const char16_t* name) {
        // Tests write and replace entries between lookups, so the list is refreshed first. Take an
        // index from here right before using it.
        mStore.RefreshList();
        return mStore.FindByName(name);
    }
    // The host file of an entry's data file.
    std::string HostFile(const char16_t* name) {
        char game[512];
        char host[4096];
        const std::int32_t index = Find(name);
        // An unknown name and a path that cannot be mapped both give an empty string, so callers
        // comparing file contents should check that they read something.
        if (index < 0 || !mStore.GetFileName(static_cast<std::uint32_t>(index), game, sizeof game)) return {};
        return plat::MapPath(game, plat::PathUse::Read, host, sizeof host) ? std::string(host) : std::string();
    }
    // Stores raw bytes as an entry's one record.
    void StoreRecord(const char16_t* name, const std::string& bytes) {
        // An ASSERT in a helper leaves only the helper, not the calling test. The bytes go
        // straight to the store without the state manager, so the entry is sound as a store record
        // even when its contents are no valid body.
        ASSERT_EQ(mStore.OpenForWrite(kSavedGameType_QuickMission, name, nullptr, -1), 0u);
        ASSERT_EQ(mStore.WriteRecord(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0u);
        ASSERT_EQ(mStore.Close(), 0u);
    }

    // Declared before the store so that the drive exists first and is destroyed last;
    // mStore.Init() in the constructor runs when both are built.
    tavrin::test::TestUserDrive mDrive;
    KQXSavedGameMgr mStore;
    MissionFile mMission;
    GameTypeFile mGameType;
    CampaignStateFile mCampaign;
    bool mCampaignMode = false;
    bool mHasGameType = true;

private:
    IVokDataMgr* mPrevious;
};

// The game manager as a saved game sees it: one word of state, and its group steps.
class FakeGameMgr : public KQManager {
public:
    KQManager* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    std::uint16_t GetClassID() const override { return 0; }
    void Update() override {}
    void Reset() override { Log().push_back("game:reset"); }
    void Start() override { Log().push_back("game:start"); }
    void Unsuspend() override { Log().push_back("game:unsuspend"); }
    // Writes four bytes for the word, then mPadding filler characters that ReadSaved does not
    // consume. The padding is there only to push a body over the size limit.
    void Write(std::ostream& out) const override {
        VokPut<std::uint32_t>(out, mWord);
        if (mPadding) out.write(std::string(mPadding, 'p').data(), mPadding);
    }
    void Read(std::istream& in) override {
        if (ReadSaved(in)) ApplySaved();
    }
    // First half of a two-step load: the word goes to mStaged and mWord stays as it is. A short
    // read also sets failbit, so whoever holds the stream sees the failure and not just the
    // returned false.
    bool ReadSaved(std::istream& in) override {
        VokStreamReader reader(in, "FakeGameMgr");
        const auto word = reader.Get<std::uint32_t>();
        if (reader.Ok()) mStaged = word;
        else in.setstate(std::ios::failbit);
        return reader.Ok();
    }
    // Second half of the load. The log entry lets a test tell a part that was merely read from one
    // that was taken over.
    void ApplySaved() override {
        Log().push_back("game:apply");
        mWord = mStaged;
    }
    void DropSaved() override { mStaged = 0; }
    std::uint32_t mWord = 0;
    std::uint32_t mStaged = 0;
    std::uint32_t mPadding = 0;
};

// Keeps the error codes and the lines of the messages a load sends.
class Codes {
public:
    Codes() {
        // Handlers are registered with a pointer to this object, so the destructor must remove
        // each of them. Tests keep Codes as a local, which ends before TearDown runs.
        for (std::uint16_t id : kIDs) KQGameMessageHandler<Codes>::Register(this, id, &Codes::Handle);
    }
    ~Codes() {
        for (std::uint16_t id : kIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    // Turns a message into one text line: its id, then each payload in order. Unsigned values get
    // a "u", floats an "f" and lose their fraction, strings are quoted. An id of 212 with the int
    // 7 becomes "212 7". A payload of another type adds nothing to the line.
    void Handle(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID());
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            if (msg->GetPayloadChecked(i, kClassID_KQInt)) line += " " + std::to_string(msg->GetPayloadInt(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQUInt)) line += " u" + std::to_string(msg->GetPayloadUInt(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQStr)) line += std::string(" '") + msg->GetPayloadString(i) + "'";
            else if (msg->GetPayloadChecked(i, kClassID_KQBool)) line += msg->GetPayloadBool(i) ? " true" : " false";
            else if (msg->GetPayloadChecked(i, kClassID_KQULong)) line += " " + std::to_string(msg->GetPayloadULong(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQFloat)) line += " f" + std::to_string(int(msg->GetPayloadFloat(i)));
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;

private:
    // Only these messages are kept. Tests compare the whole list in order, so adding an id here
    // can change the expected lines of several tests.
    static constexpr std::uint16_t kIDs[] = {kMsgID_SaveError, kMsgID_LoadError, kMsgID_LoadCharacterGlob,
                                            kMsgID_MissionLocked, kMsgID_LoadEnvironment, kMsgID_LocalControlAvatar,
                                            kMsgID_FollowHuman, kMsgID_UpdateProgressSync,
                                            kMsgID_DecrementCharacterGlobCounts, kMsgID_MasterSynchStart,
                                            kMsgID_JournalRecordStart, kMsgID_JournalRecordStop,
                                            kMsgID_JournalPlayStart};
};

// Runs the state manager against the two fakes above. data_ is installed as data manager when the
// fixture is built, before SetUp; game_ is attached in SetUp.
class SaveTest : public StateTest {
protected:
    // The master synchronisation a restore starts, as Codes shows it.
    static std::string SyncLine() {
        // The state is computed with MakeGameState, so the line follows the constants; "f600" is a
        // float payload cut to an integer by Codes.
        return "94 1 1 " +
               std::to_string(IVokStateMgr::MakeGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer,
                                                          kGameStateScreen_ActionMenu, kGameStateStatus_Loading)) +
               " f600 true";
    }
    void SetUp() override {
        StateTest::SetUp();
        state_->SetGameManager(&game_);
        state_->ActivatePlayer(0);
    }
    void TearDown() override {
        // Detached before the base class tears down: game_ belongs to this class and is destroyed
        // before the base's members, so the state manager must not keep its address.
        state_->SetGameManager(nullptr);
        StateTest::TearDown();
    }

    void InPhase(std::uint8_t phase) { MakeCurrent(IVokStateMgr::MakeGameState(phase, kGameStateMode_SinglePlayer, 30, 0)); }
    // A body written in a mission with the game manager's word and avatar ids set.
    std::string MissionBody() {
        // The save to the store comes first because a body written to a stream reuses the header
        // of the last save, and that header says whether the game was in a mission. Callers also
        // inherit the action phase, the word 0xC0FFEE and an entry named Q_Body.
        InPhase(kGameStatePhase_Action);
        game_.mWord = 0xC0FFEE;
        EXPECT_TRUE(state_->SaveGame(u"Q_Body", false, kSavedGameType_QuickMission));
        std::ostringstream out;
        EXPECT_TRUE(state_->SaveGame(out, false));
        return out.str();
    }
    // Feeds the bytes to the restore directly. The store and its damage check are bypassed, so a
    // refusal here comes from reading the body itself.
    bool LoadBytes(const std::string& bytes) {
        std::istringstream in(bytes);
        return state_->LoadGameFromStream(in, false);
    }

    SaveDataMgr data_;
    FakeGameMgr game_;
};

TEST(SavedGameHeader, PlayTimeAndNameFields) {
    struct Case {
        std::uint32_t seconds;
        const char16_t* text;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The hours have two digits and wrap at 100:
    // 360061 seconds are 100:01:01 and show as 00:01:01, while 99:59:59 is the largest time shown
    // in full.
    for (const Case c : {Case{0, u"00:00:00"}, Case{3725, u"01:02:05"}, Case{360000 + 61, u"00:01:01"},
                         Case{99 * 3600 + 59 * 60 + 59, u"99:59:59"}}) {
        // Eight characters and the terminator.
        char16_t out[9];
        VokStateMgr::FormatPlayTime(c.seconds, out);
        EXPECT_EQ(std::u16string(out), std::u16string(c.text)) << c.seconds;
    }
    VokSaveGameHeader header;
    // A field of 64 holds 63 characters and the terminator, so 63 is the longest name accepted and
    // 64 the shortest refused.
    EXPECT_TRUE(VokSaveGameHeader::CopyName(header.mMissionFileName, 64, std::string(63, 'm').c_str()));
    EXPECT_FALSE(VokSaveGameHeader::CopyName(header.mMissionFileName, 64, std::string(64, 'm').c_str()));
    EXPECT_EQ(std::strlen(header.mMissionFileName), 63u) << "a name that does not fit is cut, terminated";
    // The text has 40 characters: a name of 29, then " - " and eight for the time. The cut after
    // 31 falls right behind the dash, which leaves index 31 for the terminator.
    EXPECT_FALSE(header.SetDescription(u"Orlan Quarry Relay Mast North - 01:02:03"));
    EXPECT_EQ(std::u16string(header.mDescription), u"Orlan Quarry Relay Mast North -") << "31 characters kept";
    EXPECT_EQ(header.mDescription[31], u'\0');
}

TEST_F(SaveTest, AShellSaveLoadsBackItsCampaignAndDescriptionWithoutTheMissionPart) {
    Codes codes;
    data_.mCampaignMode = true;
    data_.mCampaign.SetCurrentMissionNumber(3);
    InPhase(kGameStatePhase_Shell);
    state_->GetLocalGameInfo().SetKillLimit(17);
    ASSERT_TRUE(state_->SaveGame(u"C_Campaign A", false, kSavedGameType_Campaign));
    EXPECT_TRUE(codes.lines.empty());
    const std::int32_t slot = data_.Find(u"C_Campaign A");
    ASSERT_GE(slot, 0);

    // Every value checked later is changed first, so finding 3, "Kessa run" and 17 again proves
    // that they came from the save.
    data_.mCampaign.SetCurrentMissionNumber(0);
    data_.mCampaign.SetSaveName(u"other");
    state_->GetLocalGameInfo().SetKillLimit(2);
    // LoadGame only brings the save into memory. The header and the campaign can be taken from
    // there at once; the rest is restored when the kMsgID_LoadGame message is delivered below.
    ASSERT_EQ(state_->LoadGame(static_cast<std::uint32_t>(slot)), 0u) << log_.Text();
    VokSaveGameHeader header;
    ASSERT_TRUE(state_->GetPreloadedSaveGameHeader(header));
    EXPECT_EQ(std::u16string(header.mDescription), u"Custom Map - 00:00:00");
    EXPECT_STREQ(header.mMissionFileName, "m01_kessa_pumphouse.mis");
    EXPECT_STREQ(header.mGameTypeName, "quick.gtf");
    EXPECT_EQ(header.mSaveType, kSavedGameType_Campaign);
    EXPECT_EQ(header.mSavedInMission, 0);
    ASSERT_TRUE(state_->PreloadCampaignState());
    EXPECT_EQ(data_.mCampaign.GetCurrentMissionNumber(), 3);
    EXPECT_EQ(std::u16string(data_.mCampaign.GetSaveName().CStr()), u"Kessa run");
    EXPECT_EQ(state_->GetSavedMissionFileName(), "m01_kessa_pumphouse.mis");

    // Drops what saving and preloading logged, so the list compared below holds the restore's
    // steps alone.
    Log().clear();
    MessageRef load(kMsgID_LoadGame);
    Deliver(load.get());
    EXPECT_EQ(state_->GetLocalGameInfo().GetKillLimit(), 17);
    EXPECT_EQ(state_->GetPreloadedSaveGameDataSize(), 0u) << "freed after the restore";
    EXPECT_EQ(Take(), (Strings{"game:start", "game:unsuspend"})) << "no reset and no managers' part";
    EXPECT_EQ(codes.lines, (Strings{"885", SyncLine()})) << "no avatar messages";
    EXPECT_FALSE(state_->IsLoadingGame());
}

TEST_F(SaveTest, AMissionSaveRestoresTheManagersAndThePlayersAvatar) {
    Codes codes;
    InPhase(kGameStatePhase_Action);
    KQPlayerIDSet player0;
    player0.AddPlayer(KQPlayerID::Make(0, 0));
    MessageRef avatar(kMsgID_LocalControlAvatar);
    avatar->AddPayloadULong(77);
    avatar->SetDestinationSet(player0);
    Deliver(avatar.get());
    const std::string body = MissionBody();
    codes.lines.clear();
    ASSERT_TRUE(state_->SaveGame(u"Q_Quick B", false, kSavedGameType_QuickMission));
    const std::int32_t slot = data_.Find(u"Q_Quick B");
    ASSERT_GE(slot, 0);

    // The word and the avatar id are overwritten after saving, so 0xC0FFEE and 77 can only return
    // through the load.
    game_.mWord = 0;
    MessageRef other(kMsgID_LocalControlAvatar);
    other->AddPayloadULong(5);
    other->SetDestinationSet(player0);
    Deliver(other.get());
    ASSERT_EQ(state_->LoadGame(static_cast<std::uint32_t>(slot)), 0u);
    // Cleared between loading into memory and restoring: the exact comparisons below cover just
    // what the message sets off.
    Log().clear();
    log_.Clear();
    codes.lines.clear();
    MessageRef load(kMsgID_LoadGame);
    Deliver(load.get());
    EXPECT_EQ(game_.mWord, 0xC0FFEEu);
    EXPECT_EQ(state_->GetAvatarID(0), 77u);
    EXPECT_FLOAT_EQ(state_->GetLoadedSaveGameVersion(), 0.7f);
    EXPECT_NE(log_.Text().find("VokStateMgr: Loading save game version # 0.7\n"), std::string::npos);
    // The order matters: the manager is reset before its staged data is applied, since a reset
    // afterwards would wipe it, and the game starts only with the restored state in place.
    EXPECT_EQ(Take(), (Strings{"game:reset", "game:apply", "game:start", "game:unsuspend"}));
    // The list is compared in order. "23 77" carries the avatar id from the save rather than the 5
    // set after it, and the synchronisation comes last, after the other messages.
    EXPECT_EQ(codes.lines, (Strings{"882 'm01_kessa_pumphouse.mis' true 'quick.gtf'",
                                    "635 'm01_kessa_pumphouse.mis' true 'quick.gtf'", "121 ''", "23 77", "24 4294967295",
                                    "885", "883 'm01_kessa_pumphouse.mis'", SyncLine()}));
    EXPECT_TRUE(fatal_.None());
}

TEST_F(SaveTest, SaveFailuresSendTheirCodesAndLeaveTheEarlierSave) {
    Codes codes;
    InPhase(kGameStatePhase_Action);
    game_.mWord = 1;
    ASSERT_TRUE(state_->SaveGame(u"Q_Keep", false, kSavedGameType_QuickMission));
    const std::string before = tavrin::test::ReadHostFile(data_.HostFile(u"Q_Keep"));
    // Without this check a file that could not be read would give an empty string each time, and
    // the comparisons in the loop would pass without proving anything.
    ASSERT_FALSE(before.empty());

    struct Case {
        const char* what;
        std::string mission;
        std::string gameType;
        std::uint32_t padding;
        std::string code;
    };
    // The names are one character too long for their fields: 60 + 4 = 64 and 28 + 4 = 32 leave no
    // room for a terminator. In the last case the padding alone equals the limit, so the header
    // and the word take the body over it.
    const Case cases[] = {
        {"mission name of 64", std::string(60, 'm') + ".mis", "quick.gtf", 0, "212 7"},
        {"game type name of 32", "m.mis", std::string(28, 'g') + ".gtf", 0, "212 7"},
        {"a body over 250000 bytes", "m.mis", "quick.gtf", VokStateMgr::kMaxSaveGameSize, "212 10"},
    };
    for (const Case& c : cases) {
        codes.lines.clear();
        data_.mMission.SetFileName(KQString(c.mission.c_str()));
        data_.mGameType.SetFileName(KQString(c.gameType.c_str()));
        game_.mPadding = c.padding;
        // The saved file holds the word 1. With 2 here, a body that reached the file in spite of
        // the failure would make it differ.
        game_.mWord = 2;
        EXPECT_FALSE(state_->SaveGame(u"Q_Keep", true, kSavedGameType_QuickMission)) << c.what;
        EXPECT_EQ(codes.lines, Strings{c.code}) << c.what;
        // Overwriting was requested, yet the file must be the same byte for byte: a save that
        // fails may not delete or shorten the one it was to replace.
        EXPECT_EQ(tavrin::test::ReadHostFile(data_.HostFile(u"Q_Keep")), before) << c.what;
    }
    // A 63-character mission name fits.
    data_.mMission.SetFileName(KQString((std::string(59, 'm') + ".mis").c_str()));
    // Name and padding are back in range, so the same call now succeeds. This shows that the
    // earlier failures left nothing behind that blocks a later save.
    data_.mGameType.SetFileName(KQString("quick.gtf"));
    game_.mPadding = 0;
    codes.lines.clear();
    EXPECT_TRUE(state_->SaveGame(u"Q_Keep", true, kSavedGameType_QuickMission));
    EXPECT_TRUE(codes.lines.empty());
    EXPECT_NE(tavrin::test::ReadHostFile(data_.HostFile(u"Q_Keep")), before);
}

TEST_F(SaveTest, OverwritingAMissingSaveLogsErrorEightAndSaves) {
    InPhase(kGameStatePhase_Shell);
    log_.Clear();
    // The true asks to replace an entry that does not exist. Deleting it fails and is logged, but
    // that failure does not stop the save.
    EXPECT_TRUE(state_->SaveGame(u"Q_Fresh", true, kSavedGameType_QuickMission));
    EXPECT_NE(log_.Text().find("Unable to delete game. Might not be a problem. Error: 8\n"), std::string::npos);
    EXPECT_GE(data_.Find(u"Q_Fresh"), 0);
}

TEST_F(SaveTest, TheDescriptionIsCutToItsField) {
    // The map name has 35 characters and " - 00:00:00" adds 11, so the description needs 46 where
    // 31 fit. The cut keeps the name up to the "R" of "Ridge" and drops the time; the save still
    // succeeds.
    std::istringstream xml("<MissionFile><Shell><MapName>Orlan Quarry Relay Mast North Ridge</MapName>"
                           "</Shell></MissionFile>");
    ASSERT_TRUE(data_.mMission.LoadFromStream(xml));
    data_.mMission.SetFileName(KQString("qm_ridge_relay.mis"));
    InPhase(kGameStatePhase_Shell);
    log_.Clear();
    ASSERT_TRUE(state_->SaveGame(u"Q_Long", false, kSavedGameType_QuickMission));
    EXPECT_NE(log_.Text().find("Saved game: description 'Orlan Quarry Relay Mast North Ridge - 00:00:00' is too "
                               "big! Max length is 32 characters\n"),
              std::string::npos);
    EXPECT_EQ(std::u16string(state_->GetSaveGameHeader().mDescription), u"Orlan Quarry Relay Mast North R");
    // Without a game type the description starts with the mission's first three letters.
    data_.mHasGameType = false;
    ASSERT_TRUE(state_->SaveGame(u"Q_Short", false, kSavedGameType_QuickMission));
    EXPECT_EQ(std::u16string(state_->GetSaveGameHeader().mDescription), u"Cus - 00:00:00");
}

TEST_F(SaveTest, DamagedBodiesAreRefusedBeforeAnythingChanges) {
    const std::string body = MissionBody();
    ASSERT_TRUE(LoadBytes(body)) << "the undamaged body loads";
    // The version float follows the header, the two names and the campaign flag.
    const std::size_t versionAt = 172 + 4 + std::strlen("m01_kessa_pumphouse.mis") + 4 + std::strlen("quick.gtf") + 1;
    auto withVersion = [&](float version) {
        std::string bytes = body;
        // Copied as bytes because the offset is odd and a float pointer to it would be misaligned.
        std::memcpy(bytes.data() + versionAt, &version, 4);
        return bytes;
    };
    auto withByte = [&](std::size_t at, char value) {
        std::string bytes = body;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool untouched;  // refused before the managers were reset (every case now)
    };
    // The offsets aim at single fields. 180 cuts four characters into the mission name; 172 + 4 +
    // 3 turns its first underscore into a backslash; 172 + 3 is the high byte of a little-endian
    // length, so 23 becomes 0x7F000017. The NaN case matters because every ordered comparison with
    // NaN is false, so testing only for "too old" or "too new" would let it through.
    const Case cases[] = {
        {"empty", std::string(), true},
        {"inside the header", body.substr(0, 100), true},
        {"inside the names", body.substr(0, 180), true},
        {"inside the mission block", body.substr(0, versionAt + 6), true},
        {"inside the game description", body.substr(0, body.size() - 3), true},
        {"too new a version", withVersion(0.8f), true},
        {"the version before the loose props' places", withVersion(0.6f), true},
        {"the version before the vehicles' awareness numbers", withVersion(0.5f), true},
        {"the version before the awareness pass times", withVersion(0.4f), true},
        {"the version before the idle times", withVersion(0.3f), true},
        {"the version before the command map", withVersion(0.2f), true},
        {"too old a version", withVersion(0.05f), true},
        {"a version that is no number", withVersion(std::numeric_limits<float>::quiet_NaN()), true},
        {"a campaign flag of 7", withByte(versionAt - 1, 7), true},
        {"a mission name with a directory", withByte(172 + 4 + 3, '\\'), true},
        {"a name length past the end", withByte(172 + 3, 0x7F), true},
    };
    for (const Case& c : cases) {
        Log().clear();
        game_.mWord = 5;
        EXPECT_FALSE(LoadBytes(c.bytes)) << c.what;
        const Strings log = Take();
        // A reset would mean that the running game was already given up when the damage was found;
        // a refused body must not get that far.
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string("game:reset")), c.untouched ? 0 : 1) << c.what;
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string("game:start")), 0) << c.what;
        // The loading state has to end after a refusal too, or the next case would start in the
        // middle of a load.
        EXPECT_FALSE(state_->IsLoadingGame());
    }
    EXPECT_TRUE(fatal_.None());
}

// The managers' part is read into their scratch copies and applied only when the whole body
// has been read: a mission body cut at any length resets nothing, sends nothing and leaves
// the managers' state as it was.
TEST_F(SaveTest, AMissionBodyCutAtAnyLengthLeavesTheManagersAsTheyWere) {
    Codes codes;
    const std::string body = MissionBody();
    // Every length is tried, from nothing up to one byte short of the whole, so each field
    // boundary is covered without naming it. The whole body is loaded after the loop to show that
    // it was good.
    for (std::size_t length = 0; length < body.size(); ++length) {
        Log().clear();
        codes.lines.clear();
        game_.mWord = 5;
        EXPECT_FALSE(LoadBytes(body.substr(0, length))) << "cut at " << length;
        EXPECT_EQ(game_.mWord, 5u) << "cut at " << length;
        // A refused load still unsuspends the game, so play can go on; no reset, apply or start
        // may appear beside it.
        EXPECT_EQ(Take(), Strings{"game:unsuspend"}) << "cut at " << length;
        // front() is safe on the empty list of a good run, because the message is evaluated only
        // when the expectation fails.
        EXPECT_TRUE(codes.lines.empty()) << "cut at " << length << ": " << codes.lines.front();
    }
    ASSERT_TRUE(LoadBytes(body));
    EXPECT_EQ(game_.mWord, 0xC0FFEEu);
    EXPECT_TRUE(fatal_.None());
}

// The campaign is read into scratch and taken only when the body is whole: a campaign
// body cut at any length leaves the live campaign as it was.
TEST_F(SaveTest, ACampaignBodyCutAtAnyLengthLeavesTheCampaignAsItWas) {
    data_.mCampaignMode = true;
    data_.mCampaign.SetCurrentMissionNumber(3);
    // The second round depends on the first: loading the whole body puts the mission number back
    // to 3, and that is what the next body saves.
    for (std::uint8_t phase : {kGameStatePhase_Shell, kGameStatePhase_Action}) {
        InPhase(phase);
        std::ostringstream out;
        ASSERT_TRUE(state_->SaveGame(out, false));
        const std::string body = out.str();
        data_.mCampaign.SetCurrentMissionNumber(1);
        // The step grows with the length: 1 up to length 15, 2 from 16, 11 at 160. Short cuts are
        // all tried and longer ones sampled, which keeps the number of loads small.
        for (std::size_t length = 0; length < body.size(); length += 1 + length / 16) {
            EXPECT_FALSE(LoadBytes(body.substr(0, length))) << int(phase) << " cut at " << length;
            EXPECT_EQ(data_.mCampaign.GetCurrentMissionNumber(), 1) << int(phase) << " cut at " << length;
        }
        ASSERT_TRUE(LoadBytes(body)) << int(phase);
        EXPECT_EQ(data_.mCampaign.GetCurrentMissionNumber(), 3) << int(phase);
    }
    EXPECT_TRUE(fatal_.None());
}

TEST_F(SaveTest, DamagedSavesInTheStoreAreRefusedWithTheirCodes) {
    Codes codes;
    InPhase(kGameStatePhase_Action);
    ASSERT_TRUE(state_->SaveGame(u"Q_Good", false, kSavedGameType_QuickMission));
    ASSERT_TRUE(state_->SaveGame(u"Q_Flipped", false, kSavedGameType_QuickMission));
    ASSERT_TRUE(state_->SaveGame(u"Q_Cut", false, kSavedGameType_QuickMission));
    std::string bytes = tavrin::test::ReadHostFile(data_.HostFile(u"Q_Flipped"));
    // One flipped bit leaves the size as it was, so only a check of the contents can notice it;
    // the cut file below covers a wrong size.
    bytes[bytes.size() / 2] ^= 0x20;
    // The temporary stream replaces the file and is closed at the end of the statement, so the
    // bytes are on the drive before LoadGame reads them.
    std::ofstream(data_.HostFile(u"Q_Flipped"), std::ios::binary) << bytes;
    bytes = tavrin::test::ReadHostFile(data_.HostFile(u"Q_Cut"));
    std::ofstream(data_.HostFile(u"Q_Cut"), std::ios::binary) << bytes.substr(0, bytes.size() - 40);
    std::ostringstream body;
    ASSERT_TRUE(state_->SaveGame(body, false));
    // These two entries are written through the store and pass its check. Their damage shows only
    // when the contents are interpreted, unlike the two files altered on the host.
    data_.StoreRecord(u"Q_Short body", body.str().substr(0, body.str().size() / 2));
    data_.StoreRecord(u"Q_Tiny", std::string(100, 'x'));

    // LoadGame itself refuses the record and keeps no data, so there is nothing for a later load
    // message to restore.
    EXPECT_EQ(state_->LoadGame(static_cast<std::uint32_t>(data_.Find(u"Q_Flipped"))), kSavedGame_Damaged);
    EXPECT_EQ(state_->GetPreloadedSaveGameDataSize(), 0u);
    EXPECT_EQ(state_->LoadGame(static_cast<std::uint32_t>(data_.Find(u"Q_Cut"))), kSavedGame_Damaged);

    // A record that is too short for its body loads into memory and fails the restore.
    ASSERT_EQ(state_->LoadGame(static_cast<std::uint32_t>(data_.Find(u"Q_Short body"))), 0u);
    codes.lines.clear();
    MessageRef load(kMsgID_LoadGame);
    Deliver(load.get());
    // Exactly one message: the restore reports its error and sends none of the avatar or
    // synchronisation messages of a successful load.
    EXPECT_EQ(codes.lines, Strings{"213 10"});
    EXPECT_EQ(state_->GetPreloadedSaveGameDataSize(), 0u);

    // No header in a record of 100 bytes: reported, nothing read past the data.
    ASSERT_EQ(state_->LoadGame(static_cast<std::uint32_t>(data_.Find(u"Q_Tiny"))), 0u);
    log_.Clear();
    VokSaveGameHeader header;
    // A value the call has to overwrite: -1 afterwards shows that a failed read clears the
    // caller's header instead of leaving old contents in it.
    header.mSaveType = 9;
    EXPECT_FALSE(state_->GetPreloadedSaveGameHeader(header));
    EXPECT_EQ(header.mSaveType, -1);
    EXPECT_EQ(log_.Text(), "VokDataMgr::LoadSaveGameHeader: save game chunk wrong size\n");
    EXPECT_FALSE(state_->PreloadCampaignState());
    // No restore runs for this record, so the data has to be freed by hand; a restore frees it
    // even when it fails.
    state_->FreePreloadedSaveGameData();

    // The save beside them is untouched.
    ASSERT_EQ(state_->LoadGame(static_cast<std::uint32_t>(data_.Find(u"Q_Good"))), 0u);
    codes.lines.clear();
    Deliver(load.get());
    EXPECT_EQ(std::count(codes.lines.begin(), codes.lines.end(), std::string("213 10")), 0);
    EXPECT_TRUE(fatal_.None());
}

// --- Replay journals.

std::string JournalHostFile() {
    // The same host path serves for reading the journal back. It is empty when the path cannot be
    // mapped.
    char host[4096];
    return plat::MapPath("d:\\save\\replay\\defaultReplay.rpf", plat::PathUse::Write, host, sizeof host)
               ? std::string(host)
               : std::string();
}

TEST_F(SaveTest, AJournalRecordedOnTheHostPlaysBack) {
    Codes codes;
    InPhase(kGameStatePhase_Action);
    game_.mWord = 0xAB;
    // The snapshot takes the header of the last save: this one says "in a mission".
    ASSERT_TRUE(state_->SaveGame(u"Q_Before", false, kSavedGameType_QuickMission));
    // The toggle request below does not keep this name: the recording goes to defaultReplay.rpf,
    // which is the file JournalHostFile looks for.
    state_->SetJournalOutputFileName(KQString("elsewhere.rpf"));
    MessageRef toggle(kMsgID_ToggleJournalRecord);
    toggle->AddPayload(true);
    Deliver(toggle.get());
    EXPECT_EQ(state_->GetJournalOutputFileName(), "defaultReplay.rpf");
    ASSERT_TRUE(state_->IsJournalOutputOpen());
    EXPECT_EQ(codes.lines, Strings{"55"});
    // What the network manager records follows the snapshot.
    *state_->GetJournalOutputStream() << "RECORDS";
    codes.lines.clear();
    Deliver(toggle.get());
    EXPECT_EQ(codes.lines, Strings{"56"}) << "the second toggle stops the recording";
    EXPECT_TRUE(state_->IsJournalOutputOpen()) << "the stream stays open";
    // Closed before the file is read, since bytes still buffered in the stream would be missing
    // from it.
    state_->CloseJournalOutputStream();
    const std::string file = tavrin::test::ReadHostFile(JournalHostFile());
    // More than the 172 bytes of the header, so a snapshot body lies between it and the appended
    // records.
    ASSERT_GT(file.size(), 172u);
    EXPECT_EQ(file.substr(file.size() - 7), "RECORDS");

    game_.mWord = 0;
    codes.lines.clear();
    // Update acts on the flag and clears it, so the journal is played once and not again at each
    // update.
    state_->SetLaunchFlag(kLaunchFlag_PlayJournal, true);
    state_->Update();
    EXPECT_FALSE(state_->IsLaunchFlagSet(kLaunchFlag_PlayJournal));
    EXPECT_EQ(log_.Text(), "VokStateMgr: Loading save game version # 0.7\n");
    EXPECT_EQ(game_.mWord, 0xABu);
    EXPECT_TRUE(state_->IsLoadingFromJournal());
    ASSERT_FALSE(codes.lines.empty());
    EXPECT_EQ(codes.lines.back(), "60");
    std::string rest;
    *state_->GetJournalInputStream() >> rest;
    // The snapshot's load has to stop exactly at its end. A byte too many or too few would change
    // the text read here, and the records after it would be out of step.
    EXPECT_EQ(rest, "RECORDS") << "the network manager reads on after the snapshot";
    state_->CloseJournalInputStream();
    EXPECT_FALSE(state_->HasJournalInputStream());
}

TEST_F(SaveTest, JournalRequestsThatCannotRunDoNothing) {
    Codes codes;
    InPhase(kGameStatePhase_Shell);
    // A journal that is not there is logged; the game goes on.
    state_->SetJournalInputFileName(KQString("c:\\elsewhere\\missing.rpf"));
    log_.Clear();
    MessageRef play(kMsgID_JournalPlayRequest);
    Deliver(play.get());
    // Only the file name of the request is used: the folder "c:\elsewhere" is dropped and the
    // journal is looked for in the replay folder.
    EXPECT_NE(log_.Text().find("VokStateMgr::OpenJournalInputStream() Could not open file: d:\\save\\replay\\missing.rpf"),
              std::string::npos);
    EXPECT_TRUE(codes.lines.empty());
    EXPECT_TRUE(fatal_.None());

    // A false toggle, and any request on a client, change nothing.
    MessageRef off(kMsgID_ToggleJournalRecord);
    off->AddPayload(false);
    Deliver(off.get());
    // From here on this machine is a client, so the toggle with true, which starts a recording on
    // a host, must be ignored, as must the plain record request.
    PlayClient(1);
    MessageRef on(kMsgID_ToggleJournalRecord);
    on->AddPayload(true);
    Deliver(on.get());
    MessageRef record(kMsgID_JournalRecordRequest);
    Deliver(record.get());
    EXPECT_FALSE(state_->IsJournalOutputOpen());
    EXPECT_TRUE(codes.lines.empty());
}

TEST_F(SaveTest, AJournalBeforeAnySaveHoldsNoMissionPart) {
    InPhase(kGameStatePhase_Action);
    // No save comes before this request, so there is no earlier header to take over. The snapshot
    // is marked as not made in a mission although the phase is the action phase.
    MessageRef record(kMsgID_JournalRecordRequest);
    Deliver(record.get());
    ASSERT_TRUE(state_->IsJournalOutputOpen());
    state_->CloseJournalOutputStream();
    const std::string file = tavrin::test::ReadHostFile(JournalHostFile());
    ASSERT_GT(file.size(), 172u);
    // Offset 168 lies inside the 172-byte header. This byte decides whether the managers' part is
    // expected, so a wrong value would make the load misread what follows.
    EXPECT_EQ(file[168], 0) << "saved-during-a-mission byte";
    Log().clear();
    ASSERT_TRUE(state_->OpenJournalInputStream());
    EXPECT_TRUE(state_->LoadGameFromStream(*state_->GetJournalInputStream(), true));
    // No reset and no apply: without a mission part the managers are left alone, yet the load
    // counts as a success and the game starts.
    EXPECT_EQ(Take(), (Strings{"game:start", "game:unsuspend"}));
    state_->CloseJournalInputStream();
}

}  // namespace
}  // namespace state_test
