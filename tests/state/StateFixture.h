// The state manager on the real message bus with a fake clock: a console that may play
// client or master, a user interface that logs its updates, and a recorder of the
// messages the manager sends to this console.
#pragma once

#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "state/StateBus.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/IVokUIMgr.h"

namespace state_test {

using bus_test::Log;
using bus_test::MessageRef;

// Logs "ui" for each update asked of the user interface.
class LoggingUI : public VokUIStandIn {
public:
    void Update() override { Log().push_back("ui"); }
};

// Logs each message of its ids as "<id>" and its 32-bit payloads in hex.
class Recorder {
public:
    explicit Recorder(std::initializer_list<std::uint16_t> ids) : mIDs(ids) {
        for (std::uint16_t id : mIDs) KQGameMessageHandler<Recorder>::Register(this, id, &Recorder::Handle);
    }
    ~Recorder() {
        for (std::uint16_t id : mIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    void Handle(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID());
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            char text[16];
            if (msg->GetPayloadChecked(i, kClassID_KQULong)) {
                std::snprintf(text, sizeof text, " %08X", msg->GetPayloadULong(i));
            } else if (msg->GetPayloadChecked(i, kClassID_KQBool)) {
                std::snprintf(text, sizeof text, msg->GetPayloadBool(i) ? " true" : " false");
            } else if (msg->GetPayloadChecked(i, kClassID_KQUChar)) {
                std::snprintf(text, sizeof text, " c%u", msg->GetPayloadUChar(i));
            } else {
                std::snprintf(text, sizeof text, " ?");
            }
            line += text;
        }
        // The words the state manager holds while the message is handled.
        if (const VokStateMgr* state = VokStateMgr::Get()) {
            char words[32];
            std::snprintf(words, sizeof words, " @%08X/%08X", state->GetGameState(), state->GetPreviousGameState());
            if (msg->GetMessageID() == kMsgID_GameStateRequest || msg->GetMessageID() == kMsgID_GameStateChanged)
                line += words;
        }
        Log().push_back(line);
    }

private:
    std::vector<std::uint16_t> mIDs;
};

class StateTest : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        previousUI_ = IVokUIMgr::Set(&ui_);
        state_ = VokStateMgr::Create();
        ASSERT_EQ(state_->Initialize("", nullptr), 0);
    }
    void TearDown() override {
        delete state_;
        IVokUIMgr::Set(previousUI_);
        BusTestWith::TearDown();
    }

    static std::vector<std::string> Take() {
        std::vector<std::string> log = Log();
        Log().clear();
        return log;
    }

    // A message from this console, or, with a sender, one that arrived from it.
    static void Deliver(KQGameMessage* msg, KQSystemIDValue from = kSystemID_Undefined) {
        if (from != kSystemID_Undefined) {
            msg->SetSender(from);
            msg->SetIncoming();
        }
        IKQGameMessageMgr::Send(msg);
    }
    static void RequestState(std::uint32_t word, KQSystemIDValue from = kSystemID_Undefined) {
        MessageRef msg(kMsgID_ChangeGameStates);
        msg->AddPayloadULong(word);
        Deliver(msg.get(), from);
    }
    // The word becomes current through a request, and the bus delivers the changed
    // message; the log is emptied.
    void MakeCurrent(std::uint32_t word) {
        RequestState(word);
        mgr_->Update();
        Log().clear();
        log_.Clear();
    }
    // Rules of a client: this console is system `local` of three, system 0 is master.
    void PlayClient(KQSystemIDValue local) {
        PlayThreeSystems(local, false);
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMasterSystemID(c, 0);
    }

    using Strings = std::vector<std::string>;
    LoggingUI ui_;
    VokStateMgr* state_ = nullptr;

private:
    IVokUIMgr* previousUI_ = nullptr;
};

}  // namespace state_test
