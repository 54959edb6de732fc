// The presentation managers' world for one test: the message bus with rules that play master
// or client, a state stand-in, and the recording graphics system under the renderer the
// display makes; messages delivered as from any system.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/gfx/GfxDevice.h"
#include "state/IVokStateMgr.h"

namespace presentation_test {

inline constexpr KQSystemIDValue kLocal = 0;

class PresentationTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        PlayThreeSystems(kLocal, true);
        previousState_ = IVokStateMgr::Set(&state_);
        state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_SinglePlayer);
        plat::SetGfxSystemOverride(&gfx_);
    }
    void TearDown() override {
        plat::SetGfxSystemOverride(nullptr);
        plat::SetVideoFlags(0);
        IVokStateMgr::Set(previousState_);
        bus_test::BusTest::TearDown();
    }

    // Sends the message with the payloads fill adds, as if from that system.
    void Deliver(std::uint16_t id, KQSystemIDValue from, const std::function<void(KQGameMessage&)>& fill = {}) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        if (fill) fill(*msg);
        if (from != kLocal) {
            msg->SetSender(from);
            msg->SetIncoming();
        }
        mgr_->SendNow(msg, false);
        msg->Release();
        mgr_->Update();
    }
    void DeliverBool(std::uint16_t id, bool value, KQSystemIDValue from = kLocal) {
        Deliver(id, from, [&](KQGameMessage& msg) { msg.AddPayload(value); });
    }

    VokStateStandIn state_;
    plat::RecordingGfxSystem gfx_;

private:
    IVokStateMgr* previousState_ = nullptr;
};

// Counts the messages of one id that reach this console.
class MessageCounter {
public:
    explicit MessageCounter(std::uint16_t id) : mID(id) {
        KQGameMessageHandler<MessageCounter>::Register(this, id, &MessageCounter::On, KQSenderRights::Anyone());
    }
    ~MessageCounter() {
        if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) messages->UnregisterProcessor(mID, this);
    }
    void On(KQGameMessage*) { ++mCount; }
    int Count() const { return mCount; }

private:
    std::uint16_t mID;
    int mCount = 0;
};

}  // namespace presentation_test
