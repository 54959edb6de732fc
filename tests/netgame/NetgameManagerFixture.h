// The real network manager on the bus of the game networking tests, with a recorder of the
// messages it sends to this console and helpers that send it messages as another console would.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/NetgameFixture.h"
#include "netgame/VokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "transport/library/KQWendmark.h"

namespace netgame_test {

// One message as a recorder saw it: its id, sender and payloads as text.
struct Seen {
    std::uint16_t id;
    KQSystemIDValue sender;
    std::vector<std::string> payloads;
    KQPlayerIDSet destination;
};

// Rules whose chat recipients, voice group type and voice recipients a test sets.
class ChatRules : public NetRules {
public:
    KQPlayerIDSet GetChatDestinationSet(KQPlayerID, std::int32_t, bool) const override { return chatRecipients; }
    std::uint8_t GetVoiceChatGroupType(KQPlayerID) const override { return voiceGroupType; }
    KQPlayerIDSet GetVoiceChatGroup(KQPlayerID, std::int32_t) const override { return voiceRecipients; }
    KQPlayerIDSet chatRecipients;
    std::uint8_t voiceGroupType = 4;
    KQPlayerIDSet voiceRecipients;
};

class ManagerTest : public bus_test::BusTestWith<ChatRules, bus_test::RecordingNetwork> {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        clock_->Initialize();
        clock_->Unsuspend();
        clock_->Update();
        manager_ = VokNetworkMgr::Create();
        manager_->SetGamePort(0);
        ASSERT_EQ(manager_->Initialize(), 0);
    }
    void TearDown() override {
        for (std::uint16_t id : watched_) mgr_->UnregisterProcessor(id, this);
        delete manager_;
        WendmarkSetMessageLogging(false);
        BusTestWith::TearDown();
    }

    // Records every message of the ids that reaches this console from now on.
    void Watch(std::initializer_list<std::uint16_t> ids) {
        for (std::uint16_t id : ids) {
            KQGameMessageHandler<ManagerTest>::Register(this, id, &ManagerTest::Record, KQSenderRights::Anyone());
            watched_.push_back(id);
        }
    }
    void Record(KQGameMessage* msg) {
        Seen seen{msg->GetMessageID(), msg->GetSender(), {}, msg->GetDestination()};
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) seen.payloads.push_back(Text(msg, i));
        seen_.push_back(seen);
    }
    static std::string Text(const KQGameMessage* msg, std::uint32_t i) {
        switch (msg->GetPayload(i)->GetClassID()) {
            case kClassID_KQChar: return std::to_string(static_cast<int>(msg->GetPayloadChar(i)));
            case kClassID_KQUChar: return std::to_string(static_cast<int>(msg->GetPayloadUChar(i)));
            case kClassID_KQShort: return std::to_string(msg->GetPayloadShort(i));
            case kClassID_KQInt: return std::to_string(msg->GetPayloadInt(i));
            case kClassID_KQULong: return std::to_string(msg->GetPayloadULong(i));
            case kClassID_KQInt64: return std::to_string(msg->GetPayloadInt64(i));
            case kClassID_KQBool: return msg->GetPayloadBool(i) ? "true" : "false";
            default: return "class " + std::to_string(msg->GetPayload(i)->GetClassID());
        }
    }
    std::vector<Seen> SeenOf(std::uint16_t id) const {
        std::vector<Seen> of;
        for (const Seen& seen : seen_)
            if (seen.id == id) of.push_back(seen);
        return of;
    }

    // A message as it arrives from another console: sender set, incoming, delivered.
    template <typename Fill>
    void Arrive(std::uint16_t id, KQSystemIDValue sender, Fill&& fill) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        fill(msg);
        msg->SetSender(sender);
        msg->SetDestinationSystem(rules_.GetLocalSystemID());
        msg->SetIncoming();
        IKQGameMessageMgr::Send(msg, true);
        msg->Release();
    }
    // The same made on this console.
    template <typename Fill>
    void Local(std::uint16_t id, Fill&& fill) {
        KQSendMessage(id, KQMessageRoute::SendLocal(), fill);
    }
    // Frames of the manager and of the bus (which delivers the posts) of at most 50 ms until
    // ms milliseconds have passed; one frame for 0.
    void Frame(std::uint32_t ms = 0) {
        do {
            const std::uint32_t step = ms < 50 ? ms : 50;
            ms -= step;
            bus_test::FakeNow() += step;
            clock_->Update();
            manager_->Update();
            mgr_->Update();
        } while (ms > 0);
    }
    // A system of players known to the rules (channel 0, all) and to the manager's table.
    void AddSystem(KQSystemIDValue system, std::uint8_t controllers, KQSystemIDValue sender = 0) {
        KQPlayerIDSet all = rules_.GetPlayerIDSet(kSystemChannel_All, kSystemScope_All);
        all.SetSystemPlayers(system, controllers);
        rules_.SetPlayerIDSet(kSystemChannel_All, kSystemScope_All, all);
        auto fill = [&](KQGameMessage* add) {
            add->AddPayload(static_cast<char>(system));
            add->AddPayload(kSystemChannel_Players);
            add->AddPayload(kSystemScope_Slaves);
            add->AddPayload(1);
            for (std::uint32_t c = 0; c < 4; ++c) {
                if (((controllers >> c) & 1) == 0) continue;
                VokPlayerInfo* info = VokPlayerInfo::Create();
                info->SetSystemID(system);
                info->SetControllerIdx(static_cast<std::uint8_t>(c));
                info->SetName("Sam");
                add->AddPayload(static_cast<KQObject*>(info));
                info->Release();
            }
        };
        if (sender == rules_.GetLocalSystemID()) Local(kMsgID_AddLogicalSystem, fill);
        else Arrive(kMsgID_AddLogicalSystem, sender, fill);
    }
    // A system-link host with a set that records what it is handed.
    RecordingSet* Host() {
        manager_->AddTransition(2, &RecordingSet::Make);
        manager_->SetSystemLinkGame();
        KQSendMessage(kMsgID_GameStateRequest, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayloadULong(IVokStateMgr::MakeGameState(1, 2, 25, 0));
            msg->AddPayloadULong(0);
        });
        return RecordingSet::Last();
    }
    // Systems 0 to count - 1 each with its controller 0 in every set; this console is local,
    // and system 0 the master of every channel.
    void Systems(KQSystemIDValue count, KQSystemIDValue local) {
        PlaySystems(count, local, local == 0);
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMasterSystemID(c, 0);
    }

    VokNetworkMgr* manager_ = nullptr;
    std::vector<Seen> seen_;

private:
    std::vector<std::uint16_t> watched_;
};

}  // namespace netgame_test
