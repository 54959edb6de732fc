// The cheat modes: the host's toggles with their chat lines and their relay to the clients,
// the unauthorized source, the local modes, the client's update from the host, a burning
// head and the mission shortcuts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "assets/character/SkinScaleModes.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/avatars/AvatarsTestFixture.h"
#include "simulation/cheats/SimSkinScales.h"
#include "ui/IKQStringTable.h"

namespace simulation_test {
namespace {

// Table 14's cheat texts.
class CheatTexts : public IKQStringTable {
public:
    // Takes the base id of table 14 off the asked id and looks up what is left, so MakeId(14, 0) +
    // 748 gives "Chicken". An id that doesn't come down to one of the seven listed numbers returns
    // false and leaves text as it was.
    bool GetText(std::int32_t id, KQUnicodeString& text) const override {
        static const std::map<std::int32_t, const char*> texts = {
            {748, "Chicken"}, {749, "Slow motion"}, {750, "Helium"}, {751, "Paper"},
            {752, "Mega noggin"}, {753, " on"}, {754, " off"}};
        const auto it = texts.find(id - MakeId(14, 0));
        if (it == texts.end()) return false;
        text.Set(it->second);
        return true;
    }
};

class CheatsTest : public AvatarTest {
protected:
    // Set hands back the table that was in place, which is kept so that TearDown can put it back.
    // Chat lines are the only messages listened for here; a test that needs others adds them
    // itself.
    void SetUp() override {
        AvatarTest::SetUp();
        previousTexts_ = IKQStringTable::Set(&texts_);
        received_.Listen({kMsgID_RemoteTextChat});
    }
    // The string table goes back first because texts_ dies with the fixture. Tests may end with a
    // mode still on, as the first one does with paper mode, so the modes are reset here, through
    // sim_ and before the base class tears down.
    void TearDown() override {
        IKQStringTable::Set(previousTexts_);
        sim_->ResetCheatModes();
        AvatarTest::TearDown();
    }
    // Payload 0 is the request flag. The default sender of -1 stands for this console itself; 0
    // and up name a system on the network, which is how the tests pose as the host or as another
    // client.
    void Request(std::uint16_t id, bool request = true, int from = -1) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayload(request);
        Deliver(msg, from);
    }
    std::vector<std::string> ChatLines() const {
        std::vector<std::string> lines;
        for (const KQGameMessage* msg : received_.Of(kMsgID_RemoteTextChat)) {
            std::string line;
            // Payload 2 holds the line as 16-bit characters. Cutting each to a char loses nothing
            // here because the cheat texts are plain ASCII, and a null payload gives an empty line
            // instead of a crash.
            for (const char16_t* c = msg->GetPayloadUIStr(2); c && *c; ++c) line += static_cast<char>(*c);
            lines.push_back(line);
        }
        return lines;
    }

    CheatTexts texts_;

private:
    IKQStringTable* previousTexts_ = nullptr;
};

TEST_F(CheatsTest, TheHostsTogglesAreAnnouncedAndPassedToTheClients) {
    const struct {
        std::uint16_t id;
        bool (VokSimulationMgr::*mode)() const;
        const char* name;
    } cases[] = {
        {kMsgID_ChickenMode, &VokSimulationMgr::IsChickenMode, "Chicken"},
        {kMsgID_PaperMode, &VokSimulationMgr::IsPaperMode, "Paper"},
        {kMsgID_MegaNogginMode, &VokSimulationMgr::IsMegaNogginMode, "Mega noggin"},
    };
    for (const auto& c : cases) {
        // Both records start empty for each mode, so the two chat lines and two relays expected
        // below belong to this mode alone.
        received_.mGot.clear();
        net_.Clear();
        Request(c.id);
        EXPECT_TRUE((sim_->*c.mode)()) << c.name;
        // Sent while the mode is on: had false meant "switch off", the mode would end here, and
        // the next true request would switch it on again instead of off.
        Request(c.id, false);
        EXPECT_TRUE((sim_->*c.mode)()) << "a false request does nothing";
        Request(c.id);
        EXPECT_FALSE((sim_->*c.mode)()) << c.name;
        EXPECT_EQ(ChatLines(), (std::vector<std::string>{std::string(c.name) + " on", std::string(c.name) + " off"}));
        std::size_t relayed = 0;
        // The comparison adds 0 or 1 per message sent. It asks for the id and a true flag
        // together, so chat traffic isn't counted and the false request would not be either.
        for (const KQGameMessage* msg : net_.mSent) relayed += msg->GetMessageID() == c.id && msg->GetPayloadBool(0);
        EXPECT_EQ(relayed, 2u) << "each toggle goes on to the clients";
    }
    // The motion managers' scales follow the paper and mega-noggin modes.
    Request(kMsgID_PaperMode);
    // The loop toggled each mode on and off again, so the single paper request before this line
    // switches paper on and leaves mega noggin off.
    EXPECT_TRUE(SimSkinScales().paperMode);
    EXPECT_FALSE(SimSkinScales().megaNogginMode);
}

TEST_F(CheatsTest, AClientFollowsTheHostAndRefusesAnyoneElse) {
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
    // This console becomes system 1, which makes system 0 the host and system 2 just another
    // client.
    BeSystem(1);
    // The two requests fail at different points. The one from system 2 is dropped by the message
    // manager before a handler sees it; the local one reaches HandlePaperMode, which refuses it.
    // That is why two different log lines are looked for.
    Request(kMsgID_ChickenMode, true, 2);
    Request(kMsgID_PaperMode);  // the client's own buttons
    EXPECT_FALSE(sim_->IsChickenMode());
    EXPECT_FALSE(sim_->IsPaperMode());
    EXPECT_NE(log_.Text().find("KQGameMessageMgr - dropped kMsgID_ChickenMode (1117) from system 2: master of channel 1"),
              std::string::npos);
    EXPECT_NE(log_.Text().find("VokSimulationMgr::HandlePaperMode - msg from unauthorized source"), std::string::npos);
    Request(kMsgID_ChickenMode, true, 0);
    EXPECT_TRUE(sim_->IsChickenMode());
    EXPECT_TRUE(ChatLines().empty()) << "the host announces, not the client";
    EXPECT_TRUE(net_.mSent.empty());

    // A joining client takes the host's modes; from anyone else they are dropped.
    const auto update = [&](bool chicken, bool paper, bool noggin, int from) {
        // The payload order is chicken, paper, mega noggin. Unlike the single requests, these
        // flags are the states to take over and not toggles.
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UpdateClientCheats);
        msg->AddPayload(chicken);
        msg->AddPayload(paper);
        msg->AddPayload(noggin);
        Deliver(msg, from);
    };
    update(false, true, true, 2);
    EXPECT_FALSE(sim_->IsPaperMode());
    // Chicken mode is still on from the host's request above, so the false in this update has to
    // switch it off, while the two true flags switch their modes on.
    update(false, true, true, 0);
    EXPECT_FALSE(sim_->IsChickenMode());
    EXPECT_TRUE(sim_->IsPaperMode());
    EXPECT_TRUE(SimSkinScales().megaNogginMode);
}

TEST_F(CheatsTest, SlowMotionAndHeliumAreLocalAndSlowMotionSinglePlayerOnly) {
    KQPlayerIDSet here;
    // The local scope of the simulation channel gets player bit 0 of system 0, so that lines meant
    // for this console have someone to go to.
    here.SetSystemPlayers(0, 0x1);
    rules_.SetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Local, here);
    Request(kMsgID_SlowMotionMode);
    EXPECT_TRUE(sim_->IsSlowMotionMode());
    EXPECT_FLOAT_EQ(clock_->GetTimeScale(), 0.3f);
    // Helium is requested between the two slow motion requests to show that the modes don't
    // disturb each other: the second slow motion request still brings the time scale back from 0.3
    // to 1.
    Request(kMsgID_HeliumMode);
    EXPECT_TRUE(sim_->IsHeliumMode());
    Request(kMsgID_SlowMotionMode);
    EXPECT_FLOAT_EQ(clock_->GetTimeScale(), 1.0f);
    EXPECT_EQ(ChatLines(), (std::vector<std::string>{"Slow motion on", "Helium on", "Slow motion off"}));
    EXPECT_TRUE(net_.mSent.empty()) << "told to this console only";

    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    // Slow motion was off before this request, so a toggle that went through would show as on and
    // as a time scale of 0.3.
    Request(kMsgID_SlowMotionMode);
    EXPECT_FALSE(sim_->IsSlowMotionMode());
    EXPECT_FLOAT_EQ(clock_->GetTimeScale(), 1.0f);
}

TEST_F(CheatsTest, ABurningHeadTakesItsStatesFromTheHostOnly) {
    AvatarSoldier& soldier = Soldier(3, 0);
    const auto torch = [&](bool on, int from = -1) {
        // The message names the soldier by its object ID, 3, and then gives the wanted state.
        // Without a sender it counts as coming from this console, which is the host here.
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_TorchActorHead);
        msg->AddPayload(3u);
        msg->AddPayload(on);
        Deliver(msg, from);
    };
    torch(true, 1);
    EXPECT_FALSE(soldier.mHeadOnFire);
    torch(true);
    EXPECT_TRUE(soldier.mHeadOnFire);
    torch(true);
    EXPECT_TRUE(soldier.mHeadOnFire) << "a burning head of a live soldier stays lit";
    // Only the flag is set, so the head is still burning when the next message arrives; it is that
    // message, though it asks for fire, that puts the head out.
    soldier.mDead = true;
    torch(true);
    EXPECT_FALSE(soldier.mHeadOnFire) << "a dead soldier's burning head goes out";
    torch(true);
    torch(false);
    EXPECT_FALSE(soldier.mHeadOnFire);
    EXPECT_NE(log_.Text().find("Burn Baby Burn"), std::string::npos);
}

TEST_F(CheatsTest, TheMissionShortcutsEndASinglePlayerMissionOnly) {
    received_.Listen({kMsgID_EndGameAll, kMsgID_ChangeGameStates});
    Deliver(KQGameMessage::Create(kMsgID_AutoLose));
    const auto ends = received_.Of(kMsgID_EndGameAll);
    // An ASSERT, since the lines after it index the first message and must not run on an empty
    // list.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->GetPayloadInt(0), 2);
    EXPECT_EQ(ends[0]->GetPayloadInt(1), -1);
    const auto changes = received_.Of(kMsgID_ChangeGameStates);
    ASSERT_EQ(changes.size(), 1u);
    // The new game state travels packed in one unsigned value, so the phase has to be unpacked
    // before it can be compared.
    EXPECT_EQ(IVokStateMgr::GetStatePhase(changes[0]->GetPayloadULong(0)), kGameStatePhase_PostAction);
    EXPECT_NE(log_.Text().find("autolose - skipping to after action review..."), std::string::npos);

    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    Deliver(KQGameMessage::Create(kMsgID_AutoWin));
    // The record is not cleared in between, so the count of 1 is the message from the lost
    // mission; a win accepted on a multiplayer server would make it 2.
    EXPECT_EQ(received_.Of(kMsgID_EndGameAll).size(), 1u);
}

}  // namespace
}  // namespace simulation_test
