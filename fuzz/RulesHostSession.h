// RulesHostSession: a host's rules and state managers with two client consoles joined, for
// the fuzz targets that send the host requests from this console or a client.
#pragma once

#include <cstdint>

#include "DeliverMessage.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "state/IVokNetworkMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace tavrin::fuzz {

// The host (system 0) and clients 1 and 2, each with the player of controller 0.
class RulesSessionPlayers : public IVokNetworkMgr {
public:
    // Slot i holds system i. All three share controller 0, so only the system tells their player
    // IDs apart.
    RulesSessionPlayers() {
        for (int i = 0; i < kPlayers; ++i) {
            mPlayers[i].SetSystemID(static_cast<KQSystemIDValue>(i));
            mPlayers[i].SetControllerIdx(0);
        }
    }
    std::int32_t GetPlayerCount() const override { return kPlayers; }
    std::int32_t GetLastPlayerIndex() const override { return kPlayers - 1; }
    // An index outside 0 to 2 gives null. The cast is needed because the interface hands out a
    // mutable player from a const method.
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override {
        return index >= 0 && index < kPlayers ? const_cast<VokPlayerInfo*>(&mPlayers[index]) : nullptr;
    }
    // Compares the packed ID byte, so system and controller must both match; a player of
    // controller 1 gives null.
    VokPlayerInfo* GetPlayerInfo(const KQPlayerID& id) const override {
        for (const VokPlayerInfo& player : mPlayers)
            if (player.GetPlayerID() == id.GetByte()) return const_cast<VokPlayerInfo*>(&player);
        return nullptr;
    }

private:
    static constexpr int kPlayers = 3;
    VokPlayerInfo mPlayers[kPlayers];
};

// Delivers at once on this console as sent by sender (-1: this console).
inline void DeliverToHost(KQGameMessage* msg, int sender) {
    // The destination comes from the rules manager, which must therefore exist before the first
    // delivery.
    DeliverNow(msg, IVokRulesMgr::Get()->GetLocalSystemID(), sender);
}

// There is no destructor. The targets keep one static session, so its state carries over from one
// input to the next.
struct RulesHostSession {
    VokStateMgr* state = nullptr;
    VokRulesMgr* rules = nullptr;
    KQGameMessageMgr* messages = nullptr;

    // The order matters: the rules manager and the player list are in place before the joins,
    // which are delivered at once through the former.
    RulesHostSession() {
        KQClassUtils::Create()->Initialize();
        KQClockMgr::Create();
        messages = KQGameMessageMgr::Create();
        messages->Initialize();
        rules = VokRulesMgr::Create();
        rules->Initialize("Tavrin", -1, 0x01000000, 0x01000000);
        state = VokStateMgr::Create();
        state->Initialize("", nullptr);
        state->ActivatePlayer(0);
        IVokNetworkMgr::Set(new RulesSessionPlayers());
        // System 0 is this console and is not announced. Each client is added as a physical system
        // first, then gets one logical system per channel, Spare included.
        for (int system : {1, 2}) {
            SystemMessage(kMsgID_AddPhysicalSystem, system, 0);
            for (int channel = kSystemChannel_Sim; channel <= kSystemChannel_Spare; ++channel)
                SystemMessage(kMsgID_AddLogicalSystem, system, channel);
        }
        // Gives the message manager a turn, so that anything the joins queued is dealt with before
        // the first input.
        messages->Update();
    }

private:
    // The system comes first in both forms, and channel is used only for a logical system. The
    // casts choose the payload type: without them a literal such as 0 would be added as an int.
    static void SystemMessage(std::uint16_t id, int system, int channel) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayload(static_cast<char>(system));
        if (id == kMsgID_AddPhysicalSystem) {
            msg->AddPayload(static_cast<short>(0));
            msg->AddPayload(static_cast<unsigned char>(1));
        } else {
            msg->AddPayload(static_cast<unsigned char>(channel));
            msg->AddPayload(static_cast<unsigned char>(kSystemScope_Slaves));
        }
        DeliverToHost(msg, -1);
    }
};

}  // namespace tavrin::fuzz
