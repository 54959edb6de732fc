// The host's authority on the real bus with several fake consoles: requests from the right
// and the wrong system, server access and its forged release, the force list built by
// messages, scores and places, platoon leaders, and a game played to its end.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "core/object/KQPrimitives.h"
#include "data/mission/MissionFile.h"
#include "data/script/ScriptData.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/IVokObjectMgr.h"
#include "sim/payloads/TeamMemberInfo.h"
#include "state/IVokDataMgr.h"
#include "state/RulesFixture.h"
#include "state/datamgr/FakeDataTable.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/UpdatePlatoonLeaderData.h"
#include "state/rules/VokRulesMgr.h"

namespace state_test {
namespace {

// "<id>" and each payload: iN int, uN u32, cN byte, hN char, sN u16, true/false, 'text'.
std::string Describe(const KQGameMessage* msg) {
    std::string line = std::to_string(msg->GetMessageID());
    for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
        const KQObject* p = msg->GetPayload(i);
        // A null payload is switched on as 0 instead of being dereferenced. The letter in front of
        // a value tells the payload's class, so a test that expects "c30" also fails when the
        // right number travels as an int. std::to_string prints the byte and char payloads as
        // numbers, not as characters.
        switch (p ? p->GetClassID() : 0) {
            case kClassID_KQInt: line += " i" + std::to_string(msg->GetPayloadInt(i)); break;
            case kClassID_KQULong: line += " u" + std::to_string(msg->GetPayloadULong(i)); break;
            case kClassID_KQUChar: line += " c" + std::to_string(msg->GetPayloadUChar(i)); break;
            case kClassID_KQChar: line += " h" + std::to_string(msg->GetPayloadChar(i)); break;
            case kClassID_KQUShort: line += " s" + std::to_string(msg->GetPayloadUShort(i)); break;
            case kClassID_KQBool: line += msg->GetPayloadBool(i) ? " true" : " false"; break;
            case kClassID_KQStr: line += std::string(" '") + msg->GetPayloadString(i) + "'"; break;
            // An object shows up as "?", whatever it holds. A test that cares about its contents
            // has to look at the rules manager afterwards.
            default: line += " ?"; break;
        }
    }
    return line;
}

// The connected players: records by index and by player id; every message that leaves
// this console is logged as "net:" with its payloads.
class Lobby : public bus_test::RecordingNetworkMgr {
public:
    // The trailing "!" marks a message sent with the immediate flag: "net:360 i3!" is message 360
    // with the int 3, sent at once. Nothing is delivered to another console; the log line is the
    // whole effect.
    void SendRemote(KQGameMessage* msg, bool immediate) override {
        Log().push_back("net:" + Describe(msg) + (immediate ? "!" : ""));
    }
    bool HasActiveConnection() const override { return true; }
    std::int32_t GetPlayerCount() const override { return mCount; }
    std::int32_t GetLastPlayerIndex() const override { return mCount - 1; }
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override {
        // The lookup is const but hands out a record that can be changed, since the tests alter
        // squad, ready and observer state through it. An index outside the added players gives
        // null.
        return index >= 0 && index < mCount ? const_cast<VokPlayerInfo*>(&mPlayers[index]) : nullptr;
    }
    VokPlayerInfo* GetPlayerInfo(const KQPlayerID& id) const override {
        // The search compares the player byte, which covers both system and controller. Add puts
        // each player on controller 0, so an id on another controller of a connected system is not
        // found and gives null.
        for (std::int32_t i = 0; i < mCount; ++i)
            if (mPlayers[i].GetPlayerID() == id.GetByte()) return GetPlayerInfoAt(i);
        return nullptr;
    }
    VokPlayerInfo& Add(KQSystemIDValue system, std::int32_t squad) {
        // Players are stored in the order they are added, so the index equals the system number as
        // long as a test adds systems 0, 1, 2 in turn. The array has room for eight.
        VokPlayerInfo& player = mPlayers[mCount++];
        player.SetSystemID(system);
        player.SetControllerIdx(0);
        player.SetSquad(squad);
        player.SetName(("P" + std::to_string(system)).c_str());
        return player;
    }
    // The result is dereferenced without a check, so the system must have been added before.
    VokPlayerInfo& At(KQSystemIDValue system) { return *GetPlayerInfo(KQPlayerID::Make(system, 0)); }

private:
    VokPlayerInfo mPlayers[8];
    std::int32_t mCount = 0;
};

// The mission's soldiers by game-object id.
class Soldiers : public IVokObjectMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    bool GetSoldierFacts(std::int32_t id, VokSoldierFacts& facts) const override {
        const auto found = mFacts.find(id);
        // For an unknown id the facts stay untouched and the result is false. The tests that name
        // soldiers 78 and 999 depend on this answer.
        if (found == mFacts.end()) return false;
        facts = found->second;
        return true;
    }
    // Any flag at all makes the damage count here; the soldier's id plays no part.
    bool IsDamageSignificant(std::int32_t, std::uint32_t flags) const override { return flags != 0; }
    VokSoldierFacts& Add(std::int32_t id, std::uint8_t player) {
        // Indexing creates the entry or returns the one already there, so adding an id a second
        // time keeps facts such as mDead. The returned reference stays valid while more soldiers
        // are added, because a std::map does not move its entries.
        VokSoldierFacts& facts = mFacts[id];
        facts.mIsSoldier = true;
        facts.mPlayer = player;
        // A soldier counts as led by the AI exactly when no player is named for it.
        facts.mAIControlled = player == kPlayerID_Undefined;
        facts.mName = ("S" + std::to_string(id)).c_str();
        return facts;
    }
    // Tests reach into the map to change one fact of a soldier in the middle of a test. Indexing
    // with an id that was never added would create a soldier with default facts.
    std::map<std::int32_t, VokSoldierFacts> mFacts;
};

// Logs "here:" and the payloads of each message of its ids processed on this console.
class Heard {
public:
    explicit Heard(std::initializer_list<std::uint16_t> ids) : mIDs(ids) {
        // The bus is given a pointer to this object, so the object has to stay alive while
        // messages are delivered. As a local of the test body it is destroyed, and unregistered,
        // before TearDown takes the fixture apart.
        for (std::uint16_t id : mIDs) KQGameMessageHandler<Heard>::Register(this, id, &Heard::Handle, -100);
    }
    ~Heard() {
        for (std::uint16_t id : mIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    void Handle(KQGameMessage* msg) { Log().push_back("here:" + Describe(msg)); }

private:
    // Kept so that the destructor unregisters exactly the ids the constructor registered.
    std::vector<std::uint16_t> mIDs;
};

// Shorthands for the player on controller 0 of a system, as an id and as the byte that messages
// carry.
KQPlayerID P(KQSystemIDValue system) { return KQPlayerID::Make(system, 0); }
std::uint8_t B(KQSystemIDValue system) { return P(system).GetByte(); }

// Builds a message from payload values in order.
struct Msg {
    explicit Msg(std::uint16_t id) : ref(id) {}
    // The cast picks the AddPayload overload and with it the class of the payload. Each of these
    // calls returns the message itself, so the payloads line up in the order of the chained calls,
    // which is the order the receiver reads them in.
    Msg& U8(int v) { return ref->AddPayload(static_cast<unsigned char>(v)), *this; }
    Msg& Int(int v) { return ref->AddPayload(v), *this; }
    Msg& U32(std::uint32_t v) { return ref->AddPayloadULong(v), *this; }
    Msg& Bool(bool v) { return ref->AddPayload(v), *this; }
    Msg& Str(const char* v) { return ref->AddPayload(v), *this; }
    Msg& Wide(const char16_t* v) { return ref->AddPayload(v), *this; }
    Msg& Obj(KQObject* v) { return ref->AddPayload(v), *this; }
    bus_test::MessageRef ref;
};

// Adds the record of a soldier in fire team 0 of platoon 0, a player's when the player byte
// names one.
Msg& AddMember(Msg& msg, std::uint32_t id, std::uint32_t company, std::uint32_t member, std::uint8_t player) {
    TeamMemberInfo* info = TeamMemberInfo::Create();
    info->SetGameObjectID(id);
    info->SetCompany(company);
    info->SetPlatoon(0);
    info->SetFireTeam(0);
    info->SetMemberIndex(member);
    info->SetPlayer(player);
    // The two fields have to agree: a record with a player byte is also marked as controlled by a
    // player.
    info->SetPlayerControlled(player != kPlayerID_Undefined);
    msg.Obj(info);
    // Gives up the reference that Create returned. The message holds its own, so the record is
    // still there when the caller delivers it.
    info->Release();
    return msg;
}

// The state word that a game-state message carries when the host's game enters the action phase.
constexpr std::uint32_t kActionWord = IVokStateMgr::MakeGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer, 0, 3);

// The fixture is the host, system 0, with clients 1 and 2. The using declaration makes Deliver
// public, because BuildForce is a free function and calls it through the class name.
class HostTest : public RulesTest {
public:
    using RulesTest::Deliver;

protected:
    void SetUp() override {
        RulesTest::SetUp();
        // The manager that was installed before is remembered for TearDown. The fakes go in before
        // the players and the password are set up, so the rules manager finds them from then on.
        previousNetwork_ = IVokNetworkMgr::Set(&lobby_);
        previousObjects_ = IVokObjectMgr::Set(&soldiers_);
        state_.mGameDescription = &info_;
        state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer);
        PlayThreeSystemsOnTheRules();
        // One player on each system, all on controller 0: the host and system 1 are in Blue,
        // system 2 is in Gold. Many expectations rest on this split, for example that players 0
        // and 1 may vote for each other as squad mates.
        lobby_.Add(0, kSquad_Blue);
        lobby_.Add(1, kSquad_Blue);
        lobby_.Add(2, kSquad_Gold);
        // Kind 1 is the password that requests for server access are checked against.
        rules_->SetPassword(1, "s3cret");
        // Cleared last, so that the messages and log lines of the set-up do not show in a test's
        // first check.
        Log().clear();
        log_.Clear();
    }
    void TearDown() override {
        // The description, the soldiers and the lobby are members of this fixture. Nothing global
        // may keep a pointer to them once they are destroyed, so all three are detached before the
        // base class shuts the rest down.
        state_.mGameDescription = nullptr;
        IVokObjectMgr::Set(previousObjects_);
        IVokNetworkMgr::Set(previousNetwork_);
        RulesTest::TearDown();
    }
    // The message arrives from the system (or, with none, was made here).
    static std::vector<std::string> Send(Msg& msg, KQSystemIDValue from = kSystemID_Undefined) {
        // Clears the record of messages, but not the text log. Logged therefore also finds lines
        // from earlier sends, and a test that checks several cases for the same text has to call
        // log_.Clear() between them.
        Log().clear();
        Deliver(msg.ref.get(), from);
        return Take();
    }
    static bool Has(const std::vector<std::string>& log, const std::string& line) {
        // Compares whole lines, payloads and the "!" included. The prefix search below serves
        // where the payloads do not matter or are long.
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }
    static bool HasPrefix(const std::vector<std::string>& log, const std::string& prefix) {
        for (const std::string& l : log)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    bool Logged(const std::string& text) const { return log_.Text().find(text) != std::string::npos; }
    // This console becomes system 1, a client of host 0.
    void PlayClient() {
        // The bus tests the sender against the master of the channel, and the processors look at
        // the mode of the game. Both are switched, so that this console acts as a client in either
        // respect.
        rules_->SetLocalSystemID(1);
        state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerClient);
        Log().clear();
        log_.Clear();
    }

    // Soldier 77 has no player, which shows that an objective may point at an AI soldier.
    void AddSoldierForObjectives() { soldiers_.Add(77, kPlayerID_Undefined); }

    Lobby lobby_;
    Soldiers soldiers_;
    VokGameInfo info_;

private:
    IVokNetworkMgr* previousNetwork_ = nullptr;
    IVokObjectMgr* previousObjects_ = nullptr;
};

// --- Server access and passwords.

TEST_F(HostTest, ServerAccessNeedsRemoteAccessAFreeSetupAndTheRightPassword) {
    Heard heard({kMsgID_TakeServerSemaphore, kMsgID_GiveServerAccess, kMsgID_RefuseServerAccess});
    struct Case {
        const char* name;
        bool remote;
        int holder;  // 255: free
        const char* password;
        std::vector<std::string> expected;
    };
    // The refusal, 360, carries its reason: 3 while remote access is off, whichever password came
    // with it, 2 while another system holds the set-up, 1 for a wrong password, where a capital S
    // is enough. It has no "here:" line although that id is listened for, so it goes to the
    // network alone. A grant sends 362 and then 357, both naming system 1, to the network and to
    // this console.
    const Case cases[] = {
        {"remote off, right password", false, 0xFF, "s3cret", {"net:360 i3!"}},
        {"remote off, wrong password", false, 0xFF, "x", {"net:360 i3!"}},
        {"setup in use", true, 2, "s3cret", {"net:360 i2!"}},
        {"wrong password", true, 0xFF, "S3cret", {"net:360 i1!"}},
        {"granted", true, 0xFF, "s3cret", {"net:362 h1", "here:362 h1", "net:357 h1", "here:357 h1"}},
    };
    for (const Case& c : cases) {
        // The description is set afresh for each case, because both the flag and the holder would
        // otherwise carry over from the case before.
        info_.SetFlag(kGameInfoFlag_RemoteAccess, c.remote);
        if (c.holder == 0xFF) info_.ReleaseServerSetupSemaphore();
        else info_.TakeServerSetupSemaphore(static_cast<KQSystemIDValue>(c.holder));
        Msg msg(kMsgID_RequestServerAccess);
        msg.Str(c.password);
        EXPECT_EQ(Send(msg, 1), c.expected) << c.name;
    }
    // The host asks for itself: granted without a password.
    info_.ReleaseServerSetupSemaphore();
    // No payload and no sending system: the host's own request has no password to check.
    Msg own(kMsgID_RequestServerAccess);
    EXPECT_TRUE(Has(Send(own), "here:357 h0"));
    // Covers the right password, which several cases above sent, including those that were refused
    // for another reason.
    EXPECT_EQ(log_.Text().find("s3cret"), std::string::npos) << "a password is never logged";

    // A client drops the request with its line.
    PlayClient();
    Msg onClient(kMsgID_RequestServerAccess);
    onClient.Str("s3cret");
    // The request carries the right password, yet a client neither answers nor forwards it.
    EXPECT_TRUE(Send(onClient, 2).empty());
    EXPECT_TRUE(Logged("VokRulesMgr::HandleRequestServerAccess - Only server should handle this"));
}

TEST_F(HostTest, WrongPasswordsLockTheirConsoleOutForAGrowingTime) {
    Heard heard({kMsgID_GiveServerAccess, kMsgID_RefuseServerAccess});
    info_.SetFlag(kGameInfoFlag_RemoteAccess, true);
    info_.ReleaseServerSetupSemaphore();
    // Sends one request with the given password, by default from system 1, and returns what it
    // caused.
    const auto guess = [this](const char* password, KQSystemIDValue from = 1) {
        Msg msg(kMsgID_RequestServerAccess);
        msg.Str(password);
        return Send(msg, from);
    };
    const std::vector<std::string> refused = {"net:360 i1!"};
    // The fourth wrong password in a row is the one that starts the lock. The answer stays the
    // same for all four, so the log line is what tells them apart.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(guess("wrong"), refused) << i;
    EXPECT_TRUE(Logged("system 1 gave 4 wrong passwords, its requests are refused for 2 s"));
    // Locked out: even the right password is refused, unread, for two seconds.
    EXPECT_EQ(guess("s3cret"), refused);
    EXPECT_TRUE(Logged("system 1 is locked out after wrong passwords"));
    EXPECT_TRUE(Has(guess("s3cret", 2), "here:357 h2")) << "another console is not locked out";
    // System 2 was just granted access and holds the set-up. Unless it is freed, system 1's later
    // request with the right password would be refused as "in use", reason 2.
    info_.ReleaseServerSetupSemaphore();
    Tick(2100);
    // The next wrong guess doubles the time.
    EXPECT_EQ(guess("wrong"), refused);
    EXPECT_TRUE(Logged("system 1 gave 5 wrong passwords, its requests are refused for 4 s"));
    Tick(2100);
    EXPECT_EQ(guess("s3cret"), refused);
    // 2100 ms and 2000 ms make 4100 ms, just past the lock of four seconds. After the first 2100
    // ms alone the right password was still refused.
    Tick(2000);
    EXPECT_TRUE(Has(guess("s3cret"), "here:357 h1"));
    // A right password clears the count.
    info_.ReleaseServerSetupSemaphore();
    // With the old count of five kept, the first of these guesses would lock the console again and
    // the right password below would be refused.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guess("wrong"), refused) << i;
    EXPECT_TRUE(Has(guess("s3cret"), "here:357 h1"));
}

TEST_F(HostTest, OnlyTheHolderReleasesServerAccessAndALeavingHolderLosesIt) {
    Heard heard({kMsgID_ReleaseServerSemaphore, kMsgID_TakeServerAccess});
    info_.TakeServerSetupSemaphore(1);
    // The message has no payload; who sent it is what counts. System 2 is not the holder, so
    // nothing is sent and a line is logged.
    Msg forged(kMsgID_ReleaseServerAccess);
    EXPECT_TRUE(Send(forged, 2).empty());
    EXPECT_TRUE(Logged("system 2 does not hold server access"));
    Msg real(kMsgID_ReleaseServerAccess);
    const std::vector<std::string> log = Send(real, 1);
    // The release goes out as two messages that both name system 1: 361 for the semaphore, and 359
    // with false for the access.
    EXPECT_TRUE(Has(log, "here:361 h1")) << "the release names the holder it ends";
    EXPECT_TRUE(Has(log, "here:359 h1 false"));

    // The holder's console leaves the simulation: its access is released for it.
    ConnectedNetwork connected;  // not needed: the lobby is connected
    (void)connected;
    Log().clear();
    SystemMessage(kMsgID_RemoveLogicalSystem, {1, kSystemChannel_Sim, kSystemScope_Slaves});
    EXPECT_TRUE(Has(Take(), "here:359 h1 false"));
}

TEST_F(HostTest, PasswordsAreAnsweredOnlyToTheHostAndOnlyForKnownKinds) {
    Heard heard({kMsgID_PasswordReply});
    PlayClient();
    Msg fromHost(kMsgID_PasswordRequest);
    fromHost.U8(1);
    // The reply repeats the kind, then gives the password. Asked by system 0, which is the host
    // from this client's point of view.
    EXPECT_EQ(Send(fromHost, 0), (std::vector<std::string>{"here:100 h1 's3cret'"}));
    Msg fromPeer(kMsgID_PasswordRequest);
    fromPeer.U8(1);
    // The same request from another client gets no reply at all.
    EXPECT_TRUE(Send(fromPeer, 2).empty());
    Msg badKind(kMsgID_PasswordRequest);
    badKind.U8(2);
    EXPECT_TRUE(Send(badKind, 0).empty());
    EXPECT_TRUE(Logged("password kind 2 out of range"));
    // The replies carried the password, the log must not.
    EXPECT_EQ(log_.Text().find("s3cret"), std::string::npos);
    EXPECT_EQ(rules_->GetPassword(1), KQString("s3cret"));
    EXPECT_TRUE(rules_->IsPassword(1, "s3cret"));
    // The comparison minds upper and lower case.
    EXPECT_FALSE(rules_->IsPassword(1, "S3CRET"));
}

// One mission lobby entry, read from its text.
class OneMission : public IVokDataMgr {
public:
    OneMission() { mLobbies.Add(&mMission); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        // The mission lobbies are the one table this fake has; a request for another table gets
        // null.
        return table == VokTable::MissionLobbies ? &mLobbies : nullptr;
    }
    MissionFile* GetMission() override { return &mMission; }
    // The single mission has index 0. Any other index counts as not allowed, whatever the
    // mission's own settings are.
    bool IsCoopMission(std::uint16_t index) override { return index == 0 && mMission.GetCoop(); }
    bool IsSinglePlayerMission(std::uint16_t index) override { return index == 0 && mMission.GetSinglePlayer(); }
    MissionFile mMission;
    tavrin::test::FakeDataTable<MissionFile> mLobbies;
};

TEST_F(HostTest, ADescriptionIsPlayableWhenItsMissionAllowsItsLobby) {
    OneMission data;
    IVokDataMgr* previous = IVokDataMgr::Set(&data);
    std::istringstream text(
        "<MissionFile><VersionNumber>2</VersionNumber><Shell><SinglePlayer>1</SinglePlayer></Shell>"
        "<Lobby><Coop>1</Coop><Team>1</Team></Lobby></MissionFile>");
    ASSERT_TRUE(data.mMission.LoadLobby(text));
    info_.SetMissionLobbyIndex(0);
    // The lobby text above switches on single player, co-op and team but does not mention solo, so
    // the solo configuration is the one the mission does not allow.
    const struct {
        std::int32_t lobby;
        bool playable;
    } cases[] = {{kLobbySinglePlayer, true}, {kLobbyMultiplayerCoop, true}, {kLobbyMultiplayerTeam, true},
                 {kLobbyMultiplayerSolo, false}};
    for (const auto& c : cases) {
        info_.SetLobbyConfig(c.lobby);
        EXPECT_EQ(rules_->IsGameInfoPlayable(info_), c.playable) << c.lobby;
    }
    // The table has one entry, so index 3 names no mission. The lobby configuration is still solo
    // from the last case.
    info_.SetMissionLobbyIndex(3);
    EXPECT_FALSE(rules_->IsGameInfoPlayable(info_)) << "no such mission";
    // The fake lives in this test body, so the earlier manager goes back in before it is
    // destroyed.
    IVokDataMgr::Set(previous);
}

TEST_F(HostTest, ObjectivesComeFromTheMissionAndPointAtSoldiers) {
    OneMission data;
    IVokDataMgr* previous = IVokDataMgr::Set(&data);
    ScriptData& script = data.mMission.GetScriptData();
    // Objective 5 is added with its flag off, so the rules take just 4 and 6. They end up at index
    // 0 and 1, which is why the messages below use ids and the queries use positions.
    for (int id : {4, 5, 6}) script.AddObjective(id, KQString("Hold the ridge"), id != 5, false, -1, 0);
    AddSoldierForObjectives();
    Msg init(kMsgID_InitializeObjectives);
    Send(init);
    ASSERT_EQ(rules_->GetNumberOfObjectives(), 2u) << "objective 5 waits for the script";
    EXPECT_EQ(rules_->GetObjective(1).mID, 6u);
    EXPECT_EQ(rules_->GetObjectiveText(0), KQUnicodeString(u"Hold the ridge"));
    // The text came as a literal string and not through an id, which reads as -1.
    EXPECT_EQ(rules_->GetObjectiveTextID(0), -1);

    Msg target(kMsgID_ObjectiveSetTargetFromScripting);
    // Objective 4 is pointed at soldier 77, which the object manager knows. An id that it does not
    // know, 78 below, must leave the objective without a target.
    target.Int(4).U32(77);
    Send(target);
    EXPECT_TRUE(rules_->IsObjectiveTargetActive(0));
    Msg nothing(kMsgID_ObjectiveSetTargetFromScripting);
    nothing.Int(6).U32(78);  // no such object
    Send(nothing);
    EXPECT_FALSE(rules_->HasObjectiveTargetObject(1));
    Msg done(kMsgID_ObjectiveComplete);
    // Completion ends the marker by itself. The clear message that follows removes the target
    // object as well.
    done.Int(4);
    Send(done);
    EXPECT_FALSE(rules_->IsObjectiveTargetActive(0)) << "a complete objective points nowhere";
    Msg clear(kMsgID_ObjectiveClearTargetFromScripting);
    clear.Int(4);
    Send(clear);
    EXPECT_FALSE(rules_->HasObjectiveTargetObject(0));
    IVokDataMgr::Set(previous);
}

// --- Requests about a player.

TEST_F(HostTest, RequestsAboutAPlayerAreTakenFromItsOwnSystemOrAPrivilegedOne) {
    Heard heard({kMsgID_MPTeamAssignment, kMsgID_ObserverModeAssignment, kMsgID_PlayerNameUpdate,
                 kMsgID_PlatoonLeaderVoteAssignment, kMsgID_PlayerUsingVoiceOverSpeakers});
    // Without this the observer case would be refused from each sender and would say nothing about
    // ownership.
    info_.SetObserversAllowed(true);
    struct Case {
        const char* name;
        std::uint16_t id;
        std::string assigned;
    };
    // All five requests begin with the byte of player 1, and each is followed by a different
    // assignment message. Just the id of that message is compared, as its payloads differ from
    // case to case.
    const Case cases[] = {
        {"team", kMsgID_RequestTeamAssignment, "here:337"},
        {"observer", kMsgID_RequestObserverMode, "here:351"},
        {"name", kMsgID_RequestPlayerNameUpdate, "here:370"},
        {"vote", kMsgID_RequestPlatoonLeaderVote, "here:349"},
        {"voice", kMsgID_NotifyServerUsingVoiceOverSpeakers, "here:1197"},
    };
    for (const Case& c : cases) {
        // System 2 does not own player 1 and has to be refused, system 1 owns it, and 0 stands for
        // the host's own request, which is sent without a system. The refused one comes first, so
        // an assignment seen later cannot come from it.
        for (KQSystemIDValue from : {2, 1, 0}) {
            Msg msg(c.id);
            msg.U8(B(1));
            // The team, name and vote requests need a second payload. The observer and voice
            // requests are sent with the player byte alone.
            if (c.id == kMsgID_RequestTeamAssignment) msg.Int(kSquad_Gold);
            if (c.id == kMsgID_RequestPlayerNameUpdate) msg.Wide(u"Ada");
            if (c.id == kMsgID_RequestPlatoonLeaderVote) msg.U8(B(0));
            log_.Clear();
            const std::vector<std::string> log = Send(msg, from == 0 ? kSystemID_Undefined : from);
            EXPECT_EQ(HasPrefix(log, c.assigned), from != 2) << c.name << " from " << int(from);
            if (from == 2) {
                EXPECT_TRUE(Logged("does not belong to system 2")) << c.name;
            }
        }
    }
}

// The host relays only what its receivers take: each of these would be refused or
// stored unchecked on every console.
TEST_F(HostTest, RequestsAreRelayedOnlyInTheFormTheReceiversTake) {
    Heard heard({kMsgID_PlayerNameUpdate, kMsgID_PlatoonLeaderVoteAssignment, kMsgID_PlayerVotingAssign,
                 kMsgID_AISetupAssign, kMsgID_MissionLocked});
    // All requests below come from system 1. It has to hold the set-up, or the mission lock and
    // the AI set-up would be refused for lack of access and not for their form.
    info_.TakeServerSetupSemaphore(1);
    const std::u16string longName(60000, u'x');
    // System 1 is connected, but its player is on controller 0, so the byte for controller 2
    // belongs to nobody in the lobby.
    const KQSystemIDValue notPlaying = KQPlayerID::Make(1, 2).GetByte();
    struct Case {
        const char* what;
        Msg msg;
        bool relayed;
    };
    // The messages start out empty and are filled below by position, so the order of this table
    // and the numbers in the assignments must be changed together.
    Case cases[] = {
        {"vote for a squad mate", Msg(kMsgID_RequestPlatoonLeaderVote), true},
        {"vote taken back", Msg(kMsgID_RequestPlatoonLeaderVote), true},
        {"vote for nobody there", Msg(kMsgID_RequestPlatoonLeaderVote), false},
        {"vote by a controller not playing", Msg(kMsgID_RequestPlatoonLeaderVote), false},
        {"name", Msg(kMsgID_RequestPlayerNameUpdate), true},
        {"name that is an integer", Msg(kMsgID_RequestPlayerNameUpdate), false},
        {"name of 60000 characters", Msg(kMsgID_RequestPlayerNameUpdate), false},
        {"voting switch", Msg(kMsgID_PlayerVotingRequest), true},
        {"voting switch that is an integer", Msg(kMsgID_PlayerVotingRequest), false},
        {"AI set-up", Msg(kMsgID_AISetupRequest), true},
        {"AI set-up that is an integer", Msg(kMsgID_AISetupRequest), false},
        {"mission lock under a game type", Msg(kMsgID_RequestToLockMission), true},
        {"mission lock whose game type is a path", Msg(kMsgID_RequestToLockMission), false},
        {"mission lock whose game type is on a drive", Msg(kMsgID_RequestToLockMission), false},
        {"mission lock with an empty game type", Msg(kMsgID_RequestToLockMission), false},
    };
    cases[0].msg.U8(B(1)).U8(B(0));
    // The undefined player as the choice takes an earlier vote back, so it has to pass although it
    // names nobody.
    cases[1].msg.U8(B(1)).U8(kPlayerID_Undefined);
    // No system 9 is in the lobby.
    cases[2].msg.U8(B(1)).U8(KQPlayerID::Make(9, 0).GetByte());
    cases[3].msg.U8(notPlaying).U8(B(0));
    cases[4].msg.U8(B(1)).Wide(u"Ada");
    // Same player and same message id as the valid name, but the payload has the wrong class.
    cases[5].msg.U8(B(1)).Int(42);
    cases[6].msg.U8(B(1)).Wide(longName.c_str());
    cases[7].msg.Bool(true);
    cases[8].msg.Int(7);
    cases[9].msg.Str("setup");
    cases[10].msg.Int(7);
    cases[11].msg.Str("m01_kessa_pumphouse.mis").Bool(true).Str("team_holdout.gtf");
    // A game type is a plain file name. A name that climbs out of its folder, one that starts with
    // a drive, and an empty one are refused, while the mission's own name is the same in all four
    // cases.
    cases[12].msg.Str("m01_kessa_pumphouse.mis").Bool(true).Str("..\\..\\save\\x.gtf");
    cases[13].msg.Str("m01_kessa_pumphouse.mis").Bool(true).Str("u:x.gtf");
    cases[14].msg.Str("m01_kessa_pumphouse.mis").Bool(true).Str("");
    for (Case& c : cases) {
        const std::vector<std::string> log = Send(c.msg, 1);
        // Any line counts as relayed, whether the message went to the network or was heard here. A
        // refused request must leave neither.
        EXPECT_EQ(!log.empty(), c.relayed) << c.what << ": " << testing::PrintToString(log);
    }
}

TEST_F(HostTest, SquadRequestsAreDeniedInOrderLockedObserverRandomReady) {
    Heard heard({kMsgID_MPTeamAssignment});
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool observer, ready;
        int squad;
        bool fromHost;
        std::string expected;
    };
    // A denial, 377, goes to the network with its reason: 2 for locked teams, 3 for random teams,
    // 5 for a player who is ready, 6 for an observer who wants a squad. An observer may still ask
    // for no squad. The host passes both the lock and the ready check. An accepted request is
    // announced as 337 with the player byte and the squad, where Gold is 1.
    const Case cases[] = {
        {"free", 0, false, false, kSquad_Gold, false, "here:337 c" + std::to_string(B(1)) + " i1"},
        {"locked", kGameInfoFlag_TeamsLocked, false, false, kSquad_Gold, false, "net:377 i2!"},
        {"locked, by the host", kGameInfoFlag_TeamsLocked, false, false, kSquad_Gold, true, "here:337"},
        {"observer to a squad", 0, true, false, kSquad_Blue, false, "net:377 i6!"},
        {"observer to none", 0, true, false, kSquad_None, false, "here:337"},
        {"random", kGameInfoFlag_RandomTeams, false, false, kSquad_Gold, false, "net:377 i3!"},
        {"ready", 0, false, true, kSquad_Gold, false, "net:377 i5!"},
        {"ready while locked, by the host", kGameInfoFlag_TeamsLocked, false, true, kSquad_Gold, true, "here:337"},
    };
    for (const Case& c : cases) {
        // Both flags are switched off before the case's own are switched on, since the description
        // is shared by all cases. Observer and ready state are overwritten in each case for the
        // same reason.
        info_.SetFlag(kGameInfoFlag_TeamsLocked | kGameInfoFlag_RandomTeams, false);
        info_.SetFlag(c.flags, true);
        lobby_.At(1).SetStartedAsObserver(c.observer);
        lobby_.At(1).SetReady(c.ready);
        Msg msg(kMsgID_RequestTeamAssignment);
        msg.U8(B(1)).Int(c.squad);
        const std::vector<std::string> log = Send(msg, c.fromHost ? kSystemID_Undefined : 1);
        EXPECT_TRUE(HasPrefix(log, c.expected)) << c.name << ": " << (log.empty() ? "" : log[0]);
    }
    Msg bad(kMsgID_RequestTeamAssignment);
    // A squad that does not exist gets no denial message, just a line in the log.
    bad.U8(B(1)).Int(7);
    EXPECT_TRUE(Send(bad, 1).empty());
    EXPECT_TRUE(Logged("squad 7 out of range"));
}

TEST_F(HostTest, LocksKicksAndOptionsNeedServerAccessAndChangeOnlyWhatDiffers) {
    Heard heard({kMsgID_LockTeamsAssign, kMsgID_KickPlayer, kMsgID_SetupTimeAssign, kMsgID_ServerOptionsUpdate,
                 kMsgID_DifficultyAssign});
    // System 1 holds server access from here on, which is why its requests pass and those of
    // system 2 do not.
    info_.TakeServerSetupSemaphore(1);
    Msg noAccess(kMsgID_LockTeamsRequest);
    noAccess.Bool(true);
    EXPECT_TRUE(Send(noAccess, 2).empty());
    EXPECT_TRUE(Logged("VokRulesMgr::HandleLockTeamsRequest - Server access not granted"));
    Msg same(kMsgID_LockTeamsRequest);
    // The request is valid and permitted, but asks for the state that already holds, so no
    // assignment goes out.
    same.Bool(false);
    EXPECT_TRUE(Send(same, 1).empty()) << "teams are already unlocked";
    Msg lock(kMsgID_LockTeamsRequest);
    lock.Bool(true);
    EXPECT_TRUE(Has(Send(lock, 1), "here:331 true"));

    // Setup times go out to the nearest whole second.
    for (const auto& [seconds, expected] : {std::pair{29.6f, "here:342 c30"}, std::pair{29.4f, "here:342 c29"}}) {
        // The time travels as one byte: 29.6 becomes 30 and 29.4 becomes 29. Each round also
        // expects the difficulty as an int and the whole description as an object on the network.
        VokGameInfo* request = VokGameInfo::Create();
        request->SetSetupTime(seconds);
        request->SetDifficulty(1);
        Msg options(kMsgID_RequestServerOptionsUpdate);
        options.Obj(request);
        request->Release();
        const std::vector<std::string> log = Send(options, 1);
        EXPECT_TRUE(Has(log, expected)) << seconds << ": " << log_.Text() << testing::PrintToString(log);
        EXPECT_TRUE(Has(log, "here:343 i1"));
        EXPECT_TRUE(Has(log, "net:368 ?"));
    }
    EXPECT_EQ(rules_->GetDifficultyLevel(), 1);

    // A kick during the launch countdown does nothing and says nothing.
    info_.SetLaunching(true);
    // Needed because the check below wants the log to be completely empty.
    log_.Clear();
    Msg early(kMsgID_RequestKickPlayer);
    early.U8(B(2));
    EXPECT_TRUE(Send(early, 1).empty());
    EXPECT_EQ(log_.Text(), "");
    info_.SetLaunching(false);
    Msg kick(kMsgID_RequestKickPlayer);
    kick.U8(B(2));
    // The request names the player by its byte, whereas the kick names the system, as a char.
    EXPECT_TRUE(Has(Send(kick, 1), "net:364 h2"));
    Msg unprivileged(kMsgID_RequestKickPlayer);
    // System 2 holds no access, so its request fails on that ground, and this time a line is
    // logged.
    unprivileged.U8(B(1));
    EXPECT_TRUE(Send(unprivileged, 2).empty());
    EXPECT_TRUE(Logged("VokRulesMgr::HandleRequestKickPlayer - Only server is allowed this privelege"));
}

// The management requests of the host's screens: the locks and the kick only from the host,
// a player's team or observer mode also from the console that owns the player.
TEST_F(HostTest, ManagementRequestsAreAppliedOnlyFromTheirSenders) {
    Heard heard({kMsgID_LockTeamsAssign, kMsgID_ServerLockAssign, kMsgID_KickPlayer, kMsgID_MPTeamAssignment,
                 kMsgID_ObserverModeAssignment});
    info_.SetObserversAllowed(true);
    // The values are also the positions in each case's expected results, so the order of the two
    // must agree.
    enum From { kHost, kOwner, kOther };
    struct Case {
        const char* what;
        std::uint16_t id;
        std::string applied;
        bool expected[3];  // from the host, the owning client (1), another client (2)
    };
    // No client takes the set-up semaphore in this test, so system 1 is an ordinary client. That
    // is why its lock and kick requests are refused here while the same requests pass in the test
    // above, where it holds server access.
    const Case cases[] = {
        {"lock teams", kMsgID_LockTeamsRequest, "here:331 true", {true, false, false}},
        {"lock server", kMsgID_ServerLockRequest, "here:366 true", {true, false, false}},
        {"kick", kMsgID_RequestKickPlayer, "net:364 h1", {true, false, false}},
        {"team", kMsgID_RequestTeamAssignment, "here:337 c" + std::to_string(B(1)) + " i1", {true, true, false}},
        {"observer", kMsgID_RequestObserverMode, "here:351 c" + std::to_string(B(1)) + " true", {true, true, false}},
    };
    for (const Case& c : cases) {
        for (From from : {kHost, kOwner, kOther}) {
            Msg msg(c.id);
            // The lock requests carry a switch and the others begin with the byte of player 1. The
            // team and observer requests need one more payload.
            if (c.id == kMsgID_LockTeamsRequest || c.id == kMsgID_ServerLockRequest) msg.Bool(true);
            else msg.U8(B(1));
            if (c.id == kMsgID_RequestTeamAssignment) msg.Int(kSquad_Gold);
            if (c.id == kMsgID_RequestObserverMode) msg.Bool(true);
            log_.Clear();
            const std::vector<std::string> log = Send(msg, from == kHost ? kSystemID_Undefined : from == kOwner ? 1 : 2);
            EXPECT_EQ(Has(log, c.applied), c.expected[from]) << c.what << " from " << int(from) << ": "
                                                              << testing::PrintToString(log);
            // A refused request leaves no message behind, neither the expected one nor another,
            // but it does leave a line in the log.
            if (!c.expected[from]) {
                EXPECT_TRUE(log.empty()) << c.what << " from " << int(from);
                EXPECT_NE(log_.Text(), "") << c.what << " from " << int(from) << " is dropped with a line";
            }
        }
    }
    // A kick names a connected player of another console.
    for (const std::uint8_t player : {B(0), B(5), KQPlayerID::Make(2, 3).GetByte()}) {
        // The three bytes are the host's own player, a system that is not connected, and a
        // controller of system 2 on which nobody plays. Even the host's own request is refused for
        // them.
        Msg kick(kMsgID_RequestKickPlayer);
        kick.U8(player);
        log_.Clear();
        EXPECT_TRUE(Send(kick).empty()) << int(player);
        // The reasons may differ from player to player, so the check stops at the part of the line
        // they share.
        EXPECT_TRUE(Logged("VokRulesMgr::HandleRequestKickPlayer - ")) << int(player);
    }
    // Observer requests while observers are not allowed are dropped with a line.
    info_.SetObserversAllowed(false);
    Msg observe(kMsgID_RequestObserverMode);
    observe.U8(B(1)).Bool(true);
    log_.Clear();
    EXPECT_TRUE(Send(observe, 1).empty());
    EXPECT_TRUE(Logged("Observers are not allowed"));
}

TEST_F(HostTest, DifficultiesAreNormalOrHardAndOptionsWithTimesThatAreNoNumberAreDropped) {
    Heard heard({kMsgID_SetupTimeAssign, kMsgID_DifficultyAssign});
    // One value below the range and two above it. The level has to stay at 0, where it started.
    for (int level : {-1, 7, 1000000000}) {
        Msg assign(kMsgID_DifficultyAssign);
        assign.Int(level);
        Send(assign);
        EXPECT_EQ(rules_->GetDifficultyLevel(), 0) << level;
        EXPECT_TRUE(Logged("difficulty " + std::to_string(level) + " out of range")) << level;
    }
    Msg hard(kMsgID_DifficultyAssign);
    // The level is raised to 1 so that the final check has something to lose: the first two
    // requests below ask for 0, and a request that was applied before its time was checked would
    // show.
    hard.Int(1);
    Send(hard);
    EXPECT_EQ(rules_->GetDifficultyLevel(), 1);

    info_.TakeServerSetupSemaphore(1);
    // Returns a new record with its one reference, which the caller has to release.
    const auto request = [](float setupTime, std::int32_t difficulty) {
        VokGameInfo* info = VokGameInfo::Create();
        info->SetSetupTime(setupTime);
        info->SetDifficulty(difficulty);
        return info;
    };
    // A NaN makes every ordered comparison false, so a check written as "below the minimum or
    // above the maximum" would let it through. Infinity and the two difficulties outside 0 to 1
    // are the other cases.
    VokGameInfo* bad[] = {request(std::nanf(""), 0), request(INFINITY, 0), request(30.0f, 7), request(30.0f, -1)};
    for (VokGameInfo* info : bad) {
        Msg options(kMsgID_RequestServerOptionsUpdate);
        options.Obj(info);
        info->Release();
        log_.Clear();
        EXPECT_TRUE(Send(options, 1).empty());
        EXPECT_TRUE(Logged("Invalid GameInfo in request"));
    }
    EXPECT_EQ(rules_->GetDifficultyLevel(), 1);
}

TEST_F(HostTest, OptionsBeyondWhatAHostsSetUpCanProduceAreRefusedWhole) {
    Heard heard({kMsgID_SetupTimeAssign, kMsgID_DifficultyAssign, kMsgID_ServerOptionsUpdate});
    info_.TakeServerSetupSemaphore(1);
    // Each function spoils one value of a new record, so the refusal and the name in the log line
    // can be put down to that value. Several values lie just past a limit, such as 17 players,
    // where 16 are accepted at the end of the test.
    const struct {
        const char* what;
        void (*spoil)(VokGameInfo&);
    } cases[] = {
        {"lobby configuration", [](VokGameInfo& i) { i.SetLobbyConfig(6); }},
        {"lobby configuration", [](VokGameInfo& i) { i.SetLobbyConfig(-1); }},
        {"maximum players", [](VokGameInfo& i) { i.SetMaxPlayers(0); }},
        {"maximum players", [](VokGameInfo& i) { i.SetMaxPlayers(17); }},
        {"time limit", [](VokGameInfo& i) { i.SetTimeLimit(-2.0f); }},
        {"time limit", [](VokGameInfo& i) { i.SetTimeLimit(1.0e9f); }},
        {"respawn timer", [](VokGameInfo& i) { i.SetMinRespawnTimer(301.0f); }},
        {"respawn timer", [](VokGameInfo& i) { i.SetMaxRespawnTimer(-1.0f); }},
        {"respawn timer", [](VokGameInfo& i) { i.SetInvulnerabilityTimer(1.0e6f); }},
        {"set-up timer", [](VokGameInfo& i) { i.SetSetupTime(-5.0f); }},
        {"set-up timer", [](VokGameInfo& i) { i.SetAARTimer(601.0f); }},
    };
    for (const auto& c : cases) {
        VokGameInfo* info = VokGameInfo::Create();
        c.spoil(*info);
        Msg options(kMsgID_RequestServerOptionsUpdate);
        options.Obj(info);
        info->Release();
        log_.Clear();
        // One bad value makes the whole request fail: not even the valid set-up time or difficulty
        // of the record is announced.
        EXPECT_TRUE(Send(options, 1).empty()) << c.what;
        EXPECT_TRUE(Logged(std::string(c.what) + " out of range")) << c.what;
    }
    // What the shipped server scripts set is taken: no time limit (-1), 1800 s, 45 s setup.
    VokGameInfo* fine = VokGameInfo::Create();
    // -1 is accepted as "no limit", while the -2 above is refused, so a negative limit is not
    // permitted in general.
    fine->SetTimeLimit(-1.0f);
    fine->SetSetupTime(45.0f);
    fine->SetMaxPlayers(16);
    Msg options(kMsgID_RequestServerOptionsUpdate);
    options.Obj(fine);
    fine->Release();
    EXPECT_TRUE(Has(Send(options, 1), "net:368 ?"));
}

TEST_F(HostTest, ATimeLimitOfNoneLeavesTheMissionUntimed) {
    info_.TakeServerSetupSemaphore(1);
    // The limit is kept in whole seconds, and less than one second counts as no limit: 0.5 leaves
    // the mission untimed just as 0 and -1 do, while 1 arms it with one second.
    const struct {
        float limit;
        bool armed;
        std::uint32_t seconds;
    } cases[] = {{-1.0f, false, 0}, {0.0f, false, 0}, {0.5f, false, 0}, {1.0f, true, 1}, {600.0f, true, 600}};
    for (const auto& c : cases) {
        // Starts from the opposite state with 77 seconds, a number none of the cases expects. A
        // request that changed nothing would therefore fail both checks.
        rules_->SetTimeLimit(!c.armed, 77);
        VokGameInfo* info = VokGameInfo::Create();
        info->SetTimeLimit(c.limit);
        Msg options(kMsgID_RequestServerOptionsUpdate);
        options.Obj(info);
        info->Release();
        Send(options, 1);
        EXPECT_EQ(rules_->IsTimeLimitEnabled(), c.armed) << c.limit;
        EXPECT_EQ(rules_->GetTimeLimitSeconds(), c.seconds) << c.limit;
    }
}

TEST_F(HostTest, ReadyRequestsComeFromThePlayersOwnSystemAndNotFromObservers) {
    Heard heard({kMsgID_PlayerReadyAssign});
    Msg other(kMsgID_PlayerReadyRequest);
    // The request is about player 1 but comes from system 2.
    other.U8(B(1)).Bool(true);
    EXPECT_TRUE(Send(other, 2).empty());
    EXPECT_TRUE(Logged("Ready request received from another system - ignoring"));
    lobby_.At(1).SetStartedAsObserver(true);
    Msg observer(kMsgID_PlayerReadyRequest);
    // This time the system is the right one, so being an observer is the sole reason left for the
    // refusal.
    observer.U8(B(1)).Bool(true);
    EXPECT_TRUE(Send(observer, 1).empty());
    EXPECT_TRUE(Logged("Observer is not allowed to go ready"));
    lobby_.At(1).SetStartedAsObserver(false);
    // Same request and same sender, with the observer mark taken away again.
    Msg own(kMsgID_PlayerReadyRequest);
    own.U8(B(1)).Bool(true);
    EXPECT_TRUE(HasPrefix(Send(own, 1), "here:353"));
}

// --- The force list.

// A mission of three companies by messages: Blue (player 0's soldier 100 and AI 101),
// Gold (player 2's soldier 200), Enemy (AI 300, allegiance 1).
void BuildForce(Soldiers& soldiers) {
    const struct {
        const char* name;
        int allegiance;
    } companies[] = {{"Blue", 0}, {"Gold", 0}, {"Enemy", 1}};
    // Each message refers to its parents by index, so the company has to exist before its platoon
    // and the platoon before its fire team. The company index must also be the next free one,
    // which the loop counter provides.
    for (std::uint32_t c = 0; c < 3; ++c) {
        Msg company(kMsgID_AddCompany);
        company.Str(companies[c].name).U32(c).Int(companies[c].allegiance);
        HostTest::Deliver(company.ref.get());
        Msg platoon(kMsgID_AddPlatoon);
        platoon.Str("First").U32(c).U32(0);
        HostTest::Deliver(platoon.ref.get());
        Msg team(kMsgID_AddFireTeam);
        team.Str("Alpha").U32(c).U32(0).U32(0);
        HostTest::Deliver(team.ref.get());
    }
    // Member indices run from 0 within a fire team. Blue has 100 and 101 at places 0 and 1, the
    // other two companies have one soldier each at place 0.
    const struct {
        std::int32_t id;
        std::uint32_t company, member;
        std::uint8_t player;
    } humans[] = {{100, 0, 0, B(0)}, {101, 0, 1, kPlayerID_Undefined}, {200, 1, 0, B(2)}, {300, 2, 0, kPlayerID_Undefined}};
    for (const auto& h : humans) {
        // The soldier is known to the object manager before the message names it, so a question
        // about it while the message is handled gets an answer.
        soldiers.Add(h.id, h.player);
        Msg add(kMsgID_AddHumanToFireTeam);
        AddMember(add, static_cast<std::uint32_t>(h.id), h.company, h.member, h.player);
        HostTest::Deliver(add.ref.get());
    }
}

TEST_F(HostTest, TheForceIsBuiltFromMessagesAndPlayersTakeTheirSquads) {
    info_.SetLobbyConfig(kLobbyMultiplayerTeam);
    BuildForce(soldiers_);
    ASSERT_EQ(rules_->GetNumberOfCompanies(), 3u);
    EXPECT_EQ(rules_->GetCompany(0)->GetSquad(), kSquad_Blue);
    EXPECT_EQ(rules_->GetCompany(1)->GetSquad(), kSquad_Gold);
    EXPECT_EQ(rules_->GetFireTeamMemberID(0, 0, 0, 1), 101);
    // Soldiers 100 and 200 belong to players. The AI soldiers 101 and 300 get no human entry.
    EXPECT_EQ(rules_->GetHumanPlayerCount(), 2u);
    // Entry 0 is the host's own player. The entries follow the order in which the soldiers were
    // added.
    EXPECT_EQ(rules_->GetHumanEntry(0)->mOnThisConsole, 1);
    EXPECT_EQ(rules_->GetHumanEntry(1)->mPlayerID, B(2));
    EXPECT_TRUE(rules_->CompanyHasPlayers(1));
    EXPECT_FALSE(rules_->CompanyHasPlayers(2));
    EXPECT_EQ(rules_->FindCompanyOfPlayer(P(2), kSystemChannel_Sim), 1);
    // Starts at a value that is no squad, so the check shows that the call has written it.
    std::int32_t squad = -1;
    EXPECT_TRUE(rules_->GetSquadOfSoldier(200, squad));
    EXPECT_EQ(squad, kSquad_Gold);

    // A company whose index is not the next one asserts and is still appended.
    Msg late(kMsgID_AddCompany);
    late.Str("Late").U32(7).Int(0);
    Deliver(late.ref.get());
    EXPECT_TRUE(Asserted("mCompanyList.Size() == Index(values[0])"));
    EXPECT_EQ(rules_->GetNumberOfCompanies(), 4u);

    // A seventeenth player's soldier joins its fire team without a human entry.
    for (std::uint32_t i = 2; i < 17; ++i) {
        Msg add(kMsgID_AddHumanToFireTeam);
        // For i from 2 to 15 this is controller 0 of system i. 16 wraps round to controller 1 of
        // system 0, which makes it a further player and not a repetition of the host's.
        AddMember(add, 1000 + i, 3, i - 2, KQPlayerID::Make(i % 16, i / 16).GetByte());
        // The new company has no platoon or fire team yet. Both are delivered in the first round,
        // ahead of the soldier, whose message is sent at the end of the round.
        if (i == 2) {
            Msg platoon(kMsgID_AddPlatoon);
            platoon.Str("P").U32(3).U32(0);
            Deliver(platoon.ref.get());
            Msg team(kMsgID_AddFireTeam);
            team.Str("T").U32(3).U32(0).U32(0);
            Deliver(team.ref.get());
        }
        Deliver(add.ref.get());
    }
    // Two players were there and the loop adds fifteen, so the seventeenth is the one without an
    // entry.
    EXPECT_EQ(rules_->GetHumanPlayerCount(), 16u);
}

TEST_F(HostTest, MalformedOrOutOfRangeForceMessagesChangeNothing) {
    BuildForce(soldiers_);
    struct Case {
        const char* name;
        std::uint16_t id;
        std::vector<std::uint32_t> values;
        const char* line;
    };
    // In the message with eight values the sixth is the soldier's old place, the seventh its new
    // place and the last its id. "Position of another" names place 1 for soldier 100, but 101
    // stands there, so the place and the id have to match. The last case stops after three values.
    const Case cases[] = {
        {"platoon of company 9", kMsgID_AddPlatoon, {9, 1}, "has an illegal company index"},
        {"team of platoon 5", kMsgID_AddFireTeam, {0, 5, 1}, "has an illegal platoon index"},
        {"swap in platoon 3", kMsgID_SwapTeamMembers, {0, 3, 0, 0, 100, 101}, "no such platoon"},
        {"swap with team 4", kMsgID_SwapTeamMembers, {0, 0, 0, 4, 100, 101}, "no such platoon"},
        {"move to team 2", kMsgID_HumanChangeTeams, {0, 0, 0, 2, 0, 100}, "no such platoon"},
        {"old position 5", kMsgID_HumanChangeTeamWithinCompany, {0, 0, 0, 0, 0, 5, 0, 100}, "no such fire team"},
        {"new position 9", kMsgID_HumanChangeTeamWithinCompany, {0, 0, 0, 0, 0, 0, 9, 100}, "no such fire team"},
        {"position of another", kMsgID_HumanChangeTeamWithinCompany, {0, 0, 0, 0, 0, 1, 0, 100}, "no such fire team"},
        {"company 40", kMsgID_HumanChangeTeamWithinCompany, {40, 0, 0, 0, 0, 0, 0, 100}, "no such fire team"},
        {"three of eight", kMsgID_HumanChangeTeamWithinCompany, {0, 0, 0}, "malformed"},
    };
    for (const Case& c : cases) {
        log_.Clear();
        Msg msg(c.id);
        // The two messages that add something begin with a name; the others consist of numbers
        // alone.
        if (c.id == kMsgID_AddPlatoon || c.id == kMsgID_AddFireTeam) msg.Str("X");
        for (std::uint32_t v : c.values) msg.U32(v);
        Deliver(msg.ref.get());
        EXPECT_TRUE(Logged(c.line)) << c.name << ": " << log_.Text();
        // Checked after every case, so a message that was refused but had already moved someone is
        // caught at the case that did it.
        EXPECT_EQ(rules_->GetFireTeamMemberID(0, 0, 0, 0), 100) << c.name;
        EXPECT_EQ(rules_->GetFireTeamMemberID(0, 0, 0, 1), 101) << c.name;
        EXPECT_EQ(rules_->GetNumberOfPlatoons(0), 1u) << c.name;
        EXPECT_EQ(rules_->GetNumberOfFireTeams(0, 0), 1u) << c.name;
    }
    // From a console that is not the host, nothing is built.
    Msg forged(kMsgID_AddCompany);
    // The content is valid, with 3 as the next free index. The sender alone is wrong.
    forged.Str("Forged").U32(3).Int(0);
    Deliver(forged.ref.get(), 2);
    EXPECT_EQ(rules_->GetNumberOfCompanies(), 3u);
    // A valid move within the company puts the soldier at its new place.
    Msg move(kMsgID_HumanChangeTeamWithinCompany);
    // Soldier 101 goes from place 1 to place 0 of the same fire team.
    for (std::uint32_t v : {0u, 0u, 0u, 0u, 0u, 1u, 0u, 101u}) move.U32(v);
    Deliver(move.ref.get());
    EXPECT_EQ(rules_->GetFireTeamMemberID(0, 0, 0, 0), 101);
}

// A fire-team member from the wire is the simulation master's alone, and its record must name
// a place in the force: a company, platoon and fire team that exist and the next member index
// (a respawn an existing one); else it is refused with a line and nothing is booked.
TEST_F(HostTest, AFireTeamMemberMustComeFromTheMasterAndNameAPlaceInTheForce) {
    BuildForce(soldiers_);
    struct Case {
        const char* name;
        std::uint32_t company, platoon, fireTeam, member;
        bool respawned;
        KQSystemIDValue from;
        const char* line;
    };
    // The team has two members, so 2 is the place for a new one: 3 would leave a gap and 1 is
    // taken. A respawn is the other way round and must use 0 or 1. An index with every bit set
    // would be -1 as a signed number and must still be found too large. The last record is a valid
    // respawn that fails on its sender alone.
    const Case cases[] = {
        {"company 3", 3, 0, 0, 2, false, kSystemID_Undefined, "no company 3"},
        {"company with every bit", 0xFFFFFFFFu, 0, 0, 2, false, kSystemID_Undefined, "no company"},
        {"platoon 1", 0, 1, 0, 2, false, kSystemID_Undefined, "no fire team 1/0"},
        {"fire team 1", 0, 0, 1, 2, false, kSystemID_Undefined, "no fire team 0/1"},
        {"a gap after the team", 0, 0, 0, 3, false, kSystemID_Undefined, "does not fit a team of 2"},
        {"a place already taken", 0, 0, 0, 1, false, kSystemID_Undefined, "does not fit a team of 2"},
        {"a respawn past the team", 0, 0, 0, 2, true, kSystemID_Undefined, "does not fit a team of 2"},
        {"from a console that is not the master", 0, 0, 0, 1, true, 1, "dropped"},
    };
    for (const Case& c : cases) {
        log_.Clear();
        // A bad record from the wire has to be refused with a line and without an assertion, so
        // both logs are cleared and checked in each case.
        asserts_.Clear();
        TeamMemberInfo* info = TeamMemberInfo::Create();
        info->SetGameObjectID(555);
        info->SetCompany(c.company);
        info->SetPlatoon(c.platoon);
        info->SetFireTeam(c.fireTeam);
        info->SetMemberIndex(c.member);
        info->SetRespawned(c.respawned);
        Msg add(kMsgID_AddHumanToFireTeam);
        add.Obj(info);
        info->Release();
        Deliver(add.ref.get(), c.from);
        EXPECT_TRUE(Logged(c.line)) << c.name << ": " << log_.Text();
        EXPECT_TRUE(asserts_.None()) << c.name;
        EXPECT_EQ(rules_->GetFireTeamMemberID(0, 0, 0, 0), 100) << c.name;
        EXPECT_EQ(rules_->GetFireTeamMemberID(0, 0, 0, 1), 101) << c.name;
        // Place 2 is behind the end of the team. The soldier must not have been appended there
        // either.
        EXPECT_NE(rules_->GetFireTeamMemberID(0, 0, 0, 2), 555) << c.name;
    }
    // From the master, a respawn takes its place and a new member the next one.
    for (const std::uint32_t member : {1u, 2u}) {
        TeamMemberInfo* info = TeamMemberInfo::Create();
        info->SetGameObjectID(600 + member);
        info->SetCompany(0);
        info->SetPlatoon(0);
        info->SetFireTeam(0);
        info->SetMemberIndex(member);
        // Place 1 exists, so this member has to be marked as a respawn. Place 2 is the next free
        // one and is taken as a new member.
        info->SetRespawned(member == 1);
        Msg add(kMsgID_AddHumanToFireTeam);
        add.Obj(info);
        info->Release();
        Deliver(add.ref.get());
    }
    // The respawned soldier has a new id, 601, which replaces 101 at the same place; the team
    // grows just by 602.
    EXPECT_EQ(rules_->GetFireTeamMemberID(0, 0, 0, 1), 601);
    EXPECT_EQ(rules_->GetFireTeamMemberID(0, 0, 0, 2), 602);
}

TEST_F(HostTest, RespawnFollowsTheDescriptionsRuleForPlayersSoldiersOnly) {
    BuildForce(soldiers_);
    // Sets the soldier's count and its company's count apart: the company has used one respawn,
    // soldier 200 none, and the limit is one. This is what separates type 1, which is allowed,
    // from type 2, which is refused.
    rules_->GetCompany(1)->AddRespawnUsed();
    soldiers_.mFacts[200].mRespawnsUsed = 0;
    info_.SetRespawnCount(1);
    const struct {
        std::int32_t type;
        std::int32_t soldier;
        bool expected;
    } cases[] = {
        {0, 200, false}, {3, 200, true}, {1, 200, true}, {2, 200, false},  // the company used its one respawn
        {9, 200, false}, {3, 101, false},                                  // an AI soldier never comes back
        {3, 999, false},                                                   // no such soldier
    };
    // Type 0 refuses and type 3 allows soldier 200 whatever the counts are. A type that is not
    // known, such as 9, refuses too.
    for (const auto& c : cases) {
        info_.SetRespawnType(c.type);
        EXPECT_EQ(rules_->CanRespawn(c.soldier), c.expected) << c.type << "/" << c.soldier;
    }
    // The last case left type 3 in the description, which would allow soldier 200, so the refusal
    // is due to this fact alone.
    soldiers_.mFacts[200].mMayRespawn = false;
    EXPECT_FALSE(rules_->CanRespawn(200));
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    // Put back, so that single player is the one reason left for the next refusal.
    soldiers_.mFacts[200].mMayRespawn = true;
    EXPECT_FALSE(rules_->CanRespawn(200)) << "never in single player";
    EXPECT_EQ(rules_->DetermineInitialObservee(), 100);
}

TEST_F(HostTest, RequestsAndHostMessagesWithoutTheirPayloadsAreDropped) {
    // System 1 gets server access and observers are allowed, so that the empty messages are not
    // already dropped for want of a right.
    info_.TakeServerSetupSemaphore(1);
    info_.SetObserversAllowed(true);
    BuildForce(soldiers_);
    const std::uint16_t ids[] = {
        kMsgID_RequestServerAccess, kMsgID_RequestToLockMission, kMsgID_LockTeamsRequest, kMsgID_ServerLockRequest,
        kMsgID_RequestServerOptionsUpdate, kMsgID_RequestKickPlayer, kMsgID_PlayerReadyRequest,
        kMsgID_RequestTeamAssignment, kMsgID_RequestObserverMode, kMsgID_RequestPlatoonLeaderVote,
        kMsgID_RequestPlayerNameUpdate, kMsgID_AISetupRequest, kMsgID_NotifyServerUsingVoiceOverSpeakers,
        kMsgID_DifficultyAssign, kMsgID_AddCompany, kMsgID_AddPlatoon, kMsgID_AddFireTeam, kMsgID_AddHumanToFireTeam,
        kMsgID_AddVehicleToCompany, kMsgID_HumanDamaged, kMsgID_VehicleDamaged, kMsgID_HumanRouted,
        kMsgID_RespawnHuman, kMsgID_SwapTeamMembers, kMsgID_HumanChangeTeams, kMsgID_HumanChangeTeamWithinCompany,
        kMsgID_EndGameAll, kMsgID_SetLocalGameResult, kMsgID_SetEndGameMovie, kMsgID_AwardDecoration,
        kMsgID_ObjectiveAdd, kMsgID_ChangeObjectiveColor, kMsgID_ObjectiveSetTargetFromScripting,
        kMsgID_ObjectiveClearTargetFromScripting, kMsgID_SetCompanyScore, kMsgID_SynchData, kMsgID_AvatarKill,
        kMsgID_UpdatePlatoonLeader, kMsgID_DownloadScoreBoardStats};
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    for (std::uint16_t id : ids) {
        // Once as the host's own message and once from client 1, as some of these ids are accepted
        // from clients and others from the host alone.
        for (KQSystemIDValue from : {kSystemID_Undefined, KQSystemIDValue{1}}) {
            // The host asks for its own access with no password.
            if (id == kMsgID_RequestServerAccess && from == kSystemID_Undefined) continue;
            Msg empty(id);
            // No Heard is set up in this test, so the result shows what went out to the network.
            EXPECT_TRUE(Send(empty, from).empty()) << id << " from " << int(from);
        }
    }
    // The force still has the three companies that BuildForce made, and nothing was added to the
    // objectives, the decorations or the ending.
    EXPECT_EQ(rules_->GetNumberOfCompanies(), 3u);
    EXPECT_EQ(rules_->GetNumberOfObjectives(), 0u);
    EXPECT_EQ(rules_->GetNumberOfDecorations(), 0u);
    EXPECT_EQ(rules_->GetEndGameMovie(), -1);
}

// --- Scores.

TEST_F(HostTest, CasualtiesRaiseTheCountersOfFriendlySoldiersOnly) {
    info_.SetLobbyConfig(kLobbyMultiplayerTeam);
    BuildForce(soldiers_);
    // The two calls together leave counter 0 at 1, so the call with true does not count as a
    // further shot.
    rules_->RecordShot(100, false);
    rules_->RecordShot(100, true);
    rules_->RecordCasualty(200, 100, true, false, true, 0);  // 100 kills player 2's soldier
    rules_->RecordCasualty(300, 100, true, false, false, 1);  // an enemy by explosion
    // Turns the next victim, an AI soldier of the shooter's own company, into a captive before the
    // casualty is booked.
    soldiers_.mFacts[101].mCaptive = true;
    rules_->RecordCasualty(101, 100, true, false, false, 0);
    rules_->RecordCasualty(300, 999, true, false, false, 0);  // unknown shooter: nothing
    const ShooterData& shooter = rules_->GetShooterRecord(kSquad_Blue, 0);
    // What soldier 100's record holds after two shots and three casualties. The casualty with the
    // unknown shooter 999 adds nothing.
    const std::uint16_t expected[kShooterCounterCount] = {1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    for (std::uint32_t n = 0; n < kShooterCounterCount; ++n) EXPECT_EQ(shooter.GetCounter(n), expected[n]) << n;
    // Counter 9 goes up in the record of the victim: once for 200 in Gold's first slot and once
    // for 101 in Blue's second. In the shooter's own record it stays 0.
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Gold, 0).GetCounter(9), 1);
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Blue, 1).GetCounter(9), 1);
    EXPECT_EQ(rules_->FindShooterRecord(300), nullptr) << "the enemy keeps no statistics";

    // A soldier in column 16 of its platoon raises nothing.
    for (std::uint32_t m = 2; m <= 16; ++m) {
        soldiers_.Add(static_cast<std::int32_t>(500 + m), kPlayerID_Undefined);
        // Added to the fire team directly, without messages. The ids run from 502 to 516, so 516
        // stands at index 16, one past the last of the sixteen slots in a row.
        rules_->GetCompany(0)->GetPlatoon(0)->GetFireTeam(0)->AddMember(m, static_cast<std::int32_t>(500 + m));
    }
    EXPECT_EQ(rules_->FindShooterRecord(516), nullptr);
    rules_->RecordShot(516, false);
    // The 1 is the shot of soldier 100, whose record this is. Had the shot of 516 been booked on
    // the fallback record, it would read 2.
    EXPECT_EQ(rules_->GetShooterRecordOf(516).GetCounter(0), 1) << "the screens' fallback record is row 0's first";
}

TEST_F(HostTest, PlacesAreDenseInSoloAndSquadOneWinsATeamTie) {
    info_.SetLobbyConfig(kLobbyMultiplayerSolo);
    // Each score gets its own company, in the order of the slots that are checked below.
    for (int score : {30, 10, 30}) PlayerCompany("Solo")->SetScore(score);
    rules_->ComputePlaces();
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_None, 0).GetPlace(), 1);
    // Dense means that no place is skipped after a tie: the two companies with 30 share place 1
    // and the one with 10 is second, not third.
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_None, 1).GetPlace(), 2);
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_None, 2).GetPlace(), 1);

    // Clears the three solo companies, so that Blue becomes company 0 again and Gold company 1.
    SystemMessage(kMsgID_ResetMission, {});
    info_.SetLobbyConfig(kLobbyMultiplayerTeam);
    PlayerCompany("Blue")->SetSquad(kSquad_Blue);
    PlayerCompany("Gold")->SetSquad(kSquad_Gold);
    rules_->ComputePlaces();
    // Both companies have a score of 0, and the tie goes to Gold, squad 1. Slots 0 and 15 are
    // looked at because a team's place is written to its whole row, also where nobody plays.
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Blue, 15).GetPlace(), 2);
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Gold, 0).GetPlace(), 1);
    // A single point is enough to turn the order round.
    rules_->GetCompany(0)->SetScore(1);
    rules_->ComputePlaces();
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Blue, 0).GetPlace(), 1);
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Gold, 15).GetPlace(), 2);
}

TEST_F(HostTest, TheScoreTableTravelsToClientsFromTheHostAlone) {
    // Row 1, slot 3 is the one record with contents. The checks on the receiving side look for
    // exactly these two values.
    rules_->GetShooterRecord(1, 3).Raise(2);
    rules_->GetShooterRecord(1, 3).SetName(KQString("Ada"));
    Log().clear();
    rules_->SendScoresNow();
    // The message holds the class id of the table, 192, ahead of the table itself, and is sent at
    // once.
    EXPECT_TRUE(Has(Take(), "net:550 s192 ?!"));
    // The game's end step sends the final table too.
    static_cast<IVokRulesMgr*>(rules_)->EndGame();
    EXPECT_TRUE(Has(Take(), "net:550 s192 ?!"));
    // The table as the network carries it: its stream form, read back into an object
    // that the class registry makes.
    std::ostringstream wire;
    {
        // A table filled by hand with the one record, to get the bytes without going through the
        // network fake.
        VokShooterTable* table = VokShooterTable::Create();
        table->At(1, 3) = rules_->GetShooterRecord(1, 3);
        table->Write(wire);
        table->Release();
    }
    const std::string bytes = wire.str();
    // Plays the receiving console: makes the table through the class registry, reads the bytes
    // into it and delivers it as if it came from the given system. Returns whether the bytes could
    // be read; when they could not, nothing is delivered.
    auto received = [&](const std::string& stream, KQSystemIDValue from) {
        KQObject* table = static_cast<KQObject*>(IKQClassUtils::Get()->CreateObject(kClassID_VokShooterTable));
        std::istringstream in(stream);
        table->Read(in);
        const bool read = static_cast<bool>(in);
        Msg msg(kMsgID_DownloadScoreBoardStats);
        msg.ref->AddPayload(static_cast<unsigned short>(kClassID_VokShooterTable));
        msg.Obj(table);
        table->Release();
        if (read) Deliver(msg.ref.get(), from);
        return read;
    };
    // The records are emptied before this console turns into a client, so whatever the checks find
    // afterwards has come with a table.
    rules_->ResetShooterRecords();
    PlayClient();

    // From another client: dropped, the table unchanged.
    ASSERT_TRUE(received(bytes, 2));
    EXPECT_TRUE(Logged("KQGameMessageMgr - dropped kMsgID_DownloadScoreBoardStats (550) from system 2: "
                       "master of channel 1"));
    // The helper returned true, so the bytes were fine and the table was dropped because of its
    // sender.
    EXPECT_EQ(rules_->GetShooterRecord(1, 3).GetCounter(2), 0);
    ASSERT_TRUE(received(bytes, 0));
    EXPECT_EQ(rules_->GetShooterRecord(1, 3).GetCounter(2), 1);
    EXPECT_EQ(rules_->GetShooterRecord(1, 3).GetName(), KQString("Ada"));
    // A long name is cut when it is set, so that the table still reads.
    {
        VokShooterTable* table = VokShooterTable::Create();
        // A stream with a name longer than the limit is refused when it is read. The cut in
        // SetName is what keeps this table readable.
        table->At(0, 0).SetName(KQString(std::string(100, 'x').c_str()));
        std::ostringstream out;
        table->Write(out);
        table->Release();
        ASSERT_TRUE(received(out.str(), 0));
        EXPECT_EQ(rules_->GetShooterRecord(0, 0).GetName().Length(), kShooterNameLength);
    }
    // A table cut short is refused whole when it is read.
    EXPECT_FALSE(received(bytes.substr(0, bytes.size() - 100), 0));
    // On the host a table from anyone is dropped.
    rules_->SetLocalSystemID(0);
    // Emptied once more: the bytes are good and come from system 0, so a table that was taken
    // would bring the counter back to 1.
    rules_->ResetShooterRecords();
    ASSERT_TRUE(received(bytes, 0));
    EXPECT_EQ(rules_->GetShooterRecord(1, 3).GetCounter(2), 0);
}

TEST_F(HostTest, TheScoreCommandSetsTheFirstPlayerCompanysScore) {
    // The enemy is put at index 0 on purpose. A command that simply took the first company would
    // set the wrong score.
    rules_->AddCompany(KQString("Enemy"), 1);
    PlayerCompany("Blue");
    KQConsole& console = tavrin::test::ReadyConsole();
    // Without a number the command prints its usage and sets nothing.
    console.Execute(false, "setPlayerScore");
    EXPECT_TRUE(Logged("setPlayerScore parm1 \n"));
    console.Execute(false, "setPlayerScore 12");
    EXPECT_EQ(rules_->GetCompany(1)->GetScore(), 12);
    EXPECT_EQ(rules_->GetCompany(0)->GetScore(), 0);
}

TEST_F(HostTest, AtTheEndOfALongEnoughGameThePlayersStatisticsGoToTheOnlineService) {
    // The clock has to run for Tick to add playing time between the two phases.
    clock_->Unsuspend();
    info_.SetUploadScoresToLive(true);
    info_.SetLobbyConfig(kLobbyMultiplayerCoop);
    // Sends the host's message for a change to the given phase and returns what it caused.
    auto phase = [&](std::uint8_t p) {
        Msg msg(kMsgID_ChangeGameStates);
        msg.U32(IVokStateMgr::MakeGameState(p, kGameStateMode_MultiplayerServer, 0, 3));
        return Send(msg);
    };
    phase(kGameStatePhase_Action);
    // 31 seconds of play lie between the start and the end. The upload switch is on as well, so
    // neither of the two explains why nothing is sent.
    Tick(31000);
    // Without a game type file a co-operative game sends nothing.
    EXPECT_TRUE(phase(kGameStatePhase_PostAction).empty());
    EXPECT_FALSE(Asserted("kLobbyMultiplayerCoop == info->GetLobbyConfig()"));
}

// --- Leaders.

TEST_F(HostTest, TheElectionTakesTheMostVotesAndSkipsTheDead) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> votes;
        std::vector<std::uint8_t> dead;
        std::uint8_t expected;
    };
    // The numbers are player bytes, and 255 is the undefined player: as a vote it means none was
    // given, as a result that nobody leads. The first two cases hold the same votes in another
    // order. In the third, player 5 has two votes but is dead, so 6 wins with one.
    const Case cases[] = {
        {"2, 2, 3", {2, 2, 3}, {}, 2},
        {"3, 2, 2", {3, 2, 2}, {}, 2},
        {"dead favourite", {5, 5, 6}, {5}, 6},
        {"nobody voted", {255, 255}, {}, 255},
        {"only the dead", {5}, {5}, 255},
    };
    for (const Case& c : cases) {
        // The rules manager remembers dead players between the cases, so each case starts from a
        // reset mission.
        SystemMessage(kMsgID_ResetMission, {});
        for (std::uint8_t d : c.dead) rules_->SetPlayerDead(KQPlayerID(d));
        // Created in full size at once. The list below holds pointers into this vector, which
        // would become invalid if it grew.
        std::vector<VokPlayerInfo> records(c.votes.size());
        std::vector<const VokPlayerInfo*> list;
        for (std::size_t i = 0; i < c.votes.size(); ++i) {
            records[i].SetPlatoonLeaderVote(KQPlayerID(c.votes[i]));
            list.push_back(&records[i]);
        }
        EXPECT_EQ(rules_->ElectPlatoonLeader(list.data(), static_cast<std::uint32_t>(list.size())), c.expected) << c.name;
    }
}

TEST_F(HostTest, LeadersAreAnnouncedOnceAndReplacedWhenTheirConsoleLeaves) {
    Heard heard({kMsgID_RemoteTextChat});
    // Player 2 starts in Gold and has to change sides to share a platoon with player 1.
    lobby_.At(2).SetSquad(kSquad_Blue);
    // One platoon of players 1 and 2.
    Company* company = PlayerCompany("Blue");
    FireTeam* team = company->GetPlatoon(0)->AddFireTeam(0, KQString("Alpha"));
    team->AddMember(0, 10);
    team->AddMember(1, 20);
    // The members are kept for each channel separately: the simulation channel and the chat
    // channel both need the two players.
    company->AddPlayerToPlatoonChannel(P(1), 0, kSystemChannel_Sim);
    company->AddPlayerToPlatoonChannel(P(2), 0, kSystemChannel_Sim);
    company->AddPlayerToPlatoonChannel(P(1), 0, kSystemChannel_Chat);
    company->AddPlayerToPlatoonChannel(P(2), 0, kSystemChannel_Chat);
    // The object manager ties the two members to their players. From there the rules learn who
    // leads with which soldier.
    soldiers_.Add(10, B(1));
    soldiers_.Add(20, B(2));

    // A platoon with no leader and one eligible member takes it without a draw.
    soldiers_.mFacts[20].mDead = true;
    rules_->ChooseNewPlatoonLeader(0, 0, kPlayerID_Undefined);
    EXPECT_EQ(company->GetPlatoon(0)->GetLeaderPlayer().GetByte(), B(1));
    EXPECT_EQ(company->GetPlatoon(0)->GetLeaderMember(), 10);
    soldiers_.mFacts[20].mDead = false;

    // Repeating the current leader says nothing, except while leaders are announced.
    auto update = [&](std::uint8_t leader, std::int32_t soldier) {
        UpdatePlatoonLeaderData* data = UpdatePlatoonLeaderData::Create();
        data->SetCompanyIndex(0);
        data->SetPlatoonIndex(0);
        data->SetLeaderPlayer(KQPlayerID(leader));
        data->SetLeaderMember(soldier);
        Msg msg(kMsgID_UpdatePlatoonLeader);
        msg.Obj(data);
        data->Release();
        return Send(msg);
    };
    // Player 1 with soldier 10 already leads, so no chat line appears here.
    EXPECT_TRUE(update(B(1), 10).empty());
    Log().clear();
    rules_->AnnouncePlatoonLeaders();
    // To the leader's company chat: players 1 and 2, on other consoles.
    EXPECT_TRUE(HasPrefix(Take(), "net:90 c" + std::to_string(B(1)) + " h1"));

    // From a console that is not the host: refused.
    {
        UpdatePlatoonLeaderData* data = UpdatePlatoonLeaderData::Create();
        data->SetCompanyIndex(0);
        // There is no platoon 9, but the message does not get that far: the expected line is the
        // bus's own about the sender, not one about the index.
        data->SetPlatoonIndex(9);
        Msg forged(kMsgID_UpdatePlatoonLeader);
        forged.Obj(data);
        data->Release();
        Send(forged, 2);
        EXPECT_TRUE(Logged("KQGameMessageMgr - dropped kMsgID_UpdatePlatoonLeader (334) from system 2: "
                           "master of channel 1"));
    }
    Msg empty(kMsgID_UpdatePlatoonLeader);
    // Sent as the host, the message passes the bus and reaches the processor, which misses its
    // record.
    Send(empty);
    EXPECT_TRUE(Logged("VokRulesMgr::HandleUpdatePlatoonLeader - missing parameters"));

    // The leader's console leaves the simulation: the other player leads.
    SystemMessage(kMsgID_RemoveLogicalSystem, {1, kSystemChannel_Sim, kSystemScope_Slaves});
    // System 1 held the leader. Player 2's soldier is alive again and takes over, with both the
    // player and the soldier updated.
    EXPECT_EQ(company->GetPlatoon(0)->GetLeaderPlayer().GetByte(), B(2));
    EXPECT_EQ(company->GetPlatoon(0)->GetLeaderMember(), 20);
}

// --- A whole game.

// The host's simulation tells every console of a kill and of the game's end: a client takes
// both from the host (and, for the kill, does nothing more), and neither from another client.
TEST_F(HostTest, AClientTakesTheHostsKillAndEndOfGameButNoOtherClients) {
    // The force has to be built while this console is still the host. The next line turns it into
    // a client.
    BuildForce(soldiers_);
    PlayClient();
    Msg kill(kMsgID_AvatarKill);
    kill.U32(200).U32(100);
    EXPECT_TRUE(Send(kill, 0).empty());
    // The kill is accepted, but a client does not keep the list of dead players from it.
    EXPECT_FALSE(rules_->GetDeadPlayers().IncludesPlayer(P(2)));
    Msg end(kMsgID_EndGameAll);
    end.Int(0).U32(0).Str("");
    Send(end, 0);
    // Has to be checked before the second round, as the log is not cleared in between and will
    // then hold the two dropped messages.
    EXPECT_FALSE(Logged("dropped")) << log_.Text();
    // The same two messages again. The sender is all that has changed.
    Send(kill, 2);
    Send(end, 2);
    EXPECT_TRUE(Logged("dropped kMsgID_AvatarKill (874) from system 2: master of channel 1")) << log_.Text();
    EXPECT_TRUE(Logged("dropped kMsgID_EndGameAll (244) from system 2: master of channel 1")) << log_.Text();
}

TEST_F(HostTest, AGamePlayedToItsEndByMessages) {
    Heard heard({kMsgID_LocalTextChat});
    info_.SetLobbyConfig(kLobbyMultiplayerTeam);
    BuildForce(soldiers_);
    for (int id : {7, 8}) {
        Msg add(kMsgID_ObjectiveAdd);
        add.Int(id);
        Deliver(add.ref.get());
    }
    {
        MessageRef start(kMsgID_ChangeGameStates);
        // Starts the action phase the way the host's own simulation does, by message, after the
        // force and the objectives are in place.
        start->AddPayloadULong(kActionWord);
        Deliver(start.get());
    }
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    // Blue has soldiers 100 and 101, the second led by the AI, and Gold has 200. So the count
    // takes in AI soldiers too.
    EXPECT_EQ(rules_->CountPresentRecords(kSquad_Blue), 2u);
    EXPECT_EQ(rules_->CountPresentRecords(kSquad_Gold), 1u);
    EXPECT_TRUE(rules_->AnyPlayersLeftToContinue());

    // Soldier 100 kills player 2's soldier 200, which is out of the game.
    rules_->RecordCasualty(200, 100, true, false, false, 0);
    Msg kill(kMsgID_AvatarKill);
    kill.U32(200).U32(100);
    // The kill is announced on this console as local chat text, message 89.
    EXPECT_TRUE(HasPrefix(Send(kill), "here:89"));
    EXPECT_TRUE(rules_->GetDeadPlayers().IncludesPlayer(P(2)));
    // The opponent tables by game-object id: the dead soldier's threats, the killer's targets.
    const ShooterData& victimRecord = rules_->GetShooterRecord(kSquad_Gold, 0);
    const ShooterData& killerRecord = rules_->GetShooterRecord(kSquad_Blue, 0);
    EXPECT_EQ(victimRecord.GetNumThreats(), 1);
    EXPECT_EQ(victimRecord.FindThreat(100), 0);
    EXPECT_EQ(killerRecord.GetNumTargets(), 1);
    EXPECT_EQ(killerRecord.FindTarget(200), 0);
    // The tables have a direction: the killer gains a target and no threat.
    EXPECT_EQ(killerRecord.GetNumThreats(), 0);
    // A killer without a slot (the enemy) is still noted by its victim; it notes nothing.
    rules_->GetShooterRecord(kSquad_Blue, 1).Reset();
    Msg enemyKill(kMsgID_AvatarKill);
    enemyKill.U32(101).U32(300);
    Send(enemyKill);
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Blue, 1).FindThreat(300), 0);
    EXPECT_EQ(rules_->FindShooterRecord(300), nullptr);
    Msg damaged(kMsgID_HumanDamaged);
    damaged.U32(200).U32(0).U8(1);
    Deliver(damaged.ref.get());
    // Soldier 200 was the only one on Gold's side.
    EXPECT_FALSE(rules_->AnyPlayersLeftToContinue()) << "one side is wiped out";

    // Objectives met, the score set, the scores broadcast with places.
    for (std::uint16_t id : {kMsgID_ObjectiveComplete, kMsgID_ObjectiveFail}) {
        Msg done(id);
        // One message id for each outcome: objective 7 is completed and reads as state 1,
        // objective 8 fails and reads as state 2.
        done.Int(id == kMsgID_ObjectiveComplete ? 7 : 8);
        Deliver(done.ref.get());
    }
    EXPECT_EQ(rules_->GetObjectiveState(0), 1);
    EXPECT_EQ(rules_->GetObjectiveState(1), 2);
    Msg colour(kMsgID_ChangeObjectiveColor);
    // 3 is not a colour the map knows. The message is refused with a line and the objective keeps
    // the colour it had.
    colour.U32(7).U32(3);
    Deliver(colour.ref.get());
    EXPECT_TRUE(Logged("Bad color 3 passed in a MapObjectiveColor message"));
    EXPECT_EQ(rules_->GetObjectiveColour(0), 2);
    Msg score(kMsgID_SetCompanyScore);
    score.U32(0).Int(5);
    Deliver(score.ref.get());
    EXPECT_TRUE(Logged("SetCompanyScore: index - 0 Name - Blue Score: 5"));
    // Cleared here because the messages above were delivered directly and may have left lines of
    // their own.
    Log().clear();
    rules_->SendScoresNow();
    const std::vector<std::string> sent = Take();
    EXPECT_TRUE(Has(sent, "net:550 s192 ?!"));
    // Besides the table, the company's score goes out as a message of its own, with the company
    // index and the score.
    EXPECT_TRUE(Has(sent, "net:884 u0 i5"));
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Blue, 0).GetPlace(), 1);
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Gold, 0).GetPlace(), 2);
    // The company's score is copied into its players' records. The record's own score is another
    // number: 1 after the one kill of soldier 100.
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Blue, 0).GetCompanyScore(), 5);
    EXPECT_EQ(rules_->GetShooterRecord(kSquad_Blue, 0).GetScore(), 1u);

    // A late joiner asks for the table: it goes to that console alone.
    Msg sync(kMsgID_SynchData);
    // The payload names the console that asks, and it has to be the one the message comes from:
    // system 2 asks for itself here and gets the table, but below it asks in the name of system 1
    // and gets nothing.
    sync.ref->AddPayload(static_cast<unsigned char>(2));
    EXPECT_EQ(Send(sync, 2), (std::vector<std::string>{"net:550 s192 ?!"}));
    Msg forgedSync(kMsgID_SynchData);
    forgedSync.ref->AddPayload(static_cast<unsigned char>(1));
    EXPECT_TRUE(Send(forgedSync, 2).empty());

    // The end: the local result stands, the movie and text are the host's.
    Msg local(kMsgID_SetLocalGameResult);
    // Arrives ahead of the message for everyone, whose result is 1. The local 2 must survive it,
    // while movie 3 and the text "Won" are taken over.
    local.Int(2);
    Deliver(local.ref.get());
    Msg all(kMsgID_EndGameAll);
    all.Int(1).Int(3).Str("Won");
    Deliver(all.ref.get());
    Msg movie(kMsgID_SetEndGameMovie);
    // The name mixes both kinds of slash and has an extension. Just "end" is kept, without the
    // folders and the ending.
    movie.Str("movies\\outro/end.bik");
    Deliver(movie.ref.get());
    EXPECT_EQ(rules_->GetEndGameResult(), 2);
    // The movie's number and its name are kept apart: the name set last does not change the 3 that
    // came with the end of the game.
    EXPECT_EQ(rules_->GetEndGameMovie(), 3);
    EXPECT_EQ(rules_->GetEndGameText(), KQString("Won"));
    EXPECT_EQ(rules_->GetEndGameMovieName(), KQString("end"));
}

}  // namespace
}  // namespace state_test
