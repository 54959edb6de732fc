// The rules manager on the real message bus with a fake clock: a console that starts as
// system 0, master of every channel, with a script manager that logs the limits' notices.
#pragma once

#include <string>
#include <vector>

#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/IVokScriptMgr.h"
#include "state/StateFixture.h"
#include "state/rules/VokRulesMgr.h"

namespace state_test {

// Logs the rules manager's notices.
class LoggingScript : public IVokScriptMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void OnGameTimerExpired() override { Log().push_back("timer expired"); }
    void FireScoreLimitReachedForGame() override { Log().push_back("score limit"); }
};

class ConnectedNetwork : public bus_test::RecordingNetworkMgr {
public:
    bool HasActiveConnection() const override { return true; }
    std::int32_t GetPlayerCount() const override { return 3; }
};

class RulesTest : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        previousState_ = IVokStateMgr::Set(&state_);
        previousScript_ = IVokScriptMgr::Set(&script_);
        rules_ = VokRulesMgr::Create();
        ASSERT_EQ(rules_->Initialize("Tavrin", -1, 0x01000000, 0x01000000), 0);
        Log().clear();
        log_.Clear();
    }
    void TearDown() override {
        delete rules_;
        IVokScriptMgr::Set(previousScript_);
        IVokStateMgr::Set(previousState_);
        BusTestWith::TearDown();
    }

    // A message from this console, or, with a sender, one that arrived from it.
    static void Deliver(KQGameMessage* msg, KQSystemIDValue from = kSystemID_Undefined) {
        if (from != kSystemID_Undefined) {
            msg->SetSender(from);
            msg->SetIncoming();
        }
        msg->SetDestinationSystem(IVokRulesMgr::Get()->GetLocalSystemID());
        IKQGameMessageMgr::Get()->SendNow(msg, false);
    }
    static void SystemMessage(std::uint16_t id, std::initializer_list<int> bytes) {
        MessageRef msg(id);
        bool first = true;
        for (int b : bytes) {
            if (first) msg->AddPayload(static_cast<char>(b));
            else msg->AddPayload(static_cast<unsigned char>(b));
            first = false;
        }
        Deliver(msg.get());
    }
    // A console connects with the player on controller 0 and joins the channel.
    static void Connect(int system, int mask = 0x1) {
        MessageRef msg(kMsgID_AddPhysicalSystem);
        msg->AddPayload(static_cast<char>(system));
        msg->AddPayload(static_cast<short>(0));
        msg->AddPayload(static_cast<unsigned char>(mask));
        Deliver(msg.get());
    }
    static void Join(int system, int channel, int scope) {
        SystemMessage(kMsgID_AddLogicalSystem, {system, channel, scope});
    }
    static void StateChanged(std::uint32_t now, std::uint32_t old) {
        MessageRef msg(kMsgID_GameStateChanged);
        msg->AddPayloadULong(now);
        msg->AddPayloadULong(old);
        Deliver(msg.get());
    }
    // Consoles 1 and 2, each with the player on controller 0, slaves of channels 1 to 4.
    static void PlayThreeSystemsOnTheRules() {
        for (int system : {1, 2}) {
            Connect(system);
            for (int channel = kSystemChannel_Sim; channel <= kSystemChannel_Spare; ++channel)
                Join(system, channel, kSystemScope_Slaves);
        }
    }
    KQSystemIDSet Systems(std::uint8_t channel, std::uint8_t scope) const {
        return rules_->GetSystemIDSet(channel, scope);
    }
    // The game clock moves at most 0.1 s a frame: step it in frames.
    void Tick(std::uint32_t ms) {
        for (std::uint32_t step = 0; step < ms; step += 100) {
            bus_test::FakeNow() += 100;
            clock_->Update();
        }
    }
    static std::vector<std::string> Take() {
        std::vector<std::string> log = Log();
        Log().clear();
        return log;
    }

    // A company with one platoon of players.
    Company* PlayerCompany(const char* name) {
        Company* company = rules_->AddCompany(KQString(name), 0);
        company->AddPlatoon(0, KQString("P"))->MarkHasPlayers();
        return company;
    }

    VokStateStandIn state_;
    LoggingScript script_;
    VokRulesMgr* rules_ = nullptr;

private:
    IVokStateMgr* previousState_ = nullptr;
    IVokScriptMgr* previousScript_ = nullptr;
};

inline constexpr std::uint32_t kActionServer = IVokStateMgr::MakeGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer, 0, 3);
inline constexpr std::uint32_t kPostActionServer =
    IVokStateMgr::MakeGameState(kGameStatePhase_PostAction, kGameStateMode_MultiplayerServer, 0, 3);
inline constexpr std::uint32_t kPreActionServer =
    IVokStateMgr::MakeGameState(kGameStatePhase_PreAction, kGameStateMode_MultiplayerServer, 0, 3);

}  // namespace state_test
