// Arbitrary bytes as a received comm buffer into the sixteen compact adapters' decoders,
// each message they return described, cloned, re-encoded and processed. Nothing may reach
// the fatal-error handler; a delivered message has only wire classes and nested messages
// among its payloads, at most 255 of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "netgame/messages/VokMsgFamily.h"
#include "sim/payloads/SimPayloadClasses.h"
#include "state/IVokNetworkMgr.h"

namespace {

class RecordingNetwork : public IVokNetworkMgr {
public:
    void ReceiveGameMessage(KQGameMessage* msg) override {
        if (msg->GetPayloadCount() > kMaxMessagePayloads) std::abort();
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            const std::uint16_t id = msg->GetPayload(i)->GetClassID();
            if (id != kClassID_KQGameMessage && !IKQClassUtils::Get()->IsWireClass(id)) std::abort();
        }
    }
};

using Decoder = KQMessage* (*)(std::int8_t, KQAddress*, KQCommBuffer*);
constexpr Decoder kDecoders[] = {
    &VokMsg_UpdateSimHuman::CreateFromCommBuffer,          &VokMsg_UpdateSimVehicle::CreateFromCommBuffer,
    &VokMsg_ControllerFiredWeapon::CreateFromCommBuffer,   &VokMsg_ControllerStartedShooting::CreateFromCommBuffer,
    &VokMsg_ControllerStoppedShooting::CreateFromCommBuffer, &VokMsg_ControllerThrewItem::CreateFromCommBuffer,
    &VokMsg_GunshotHitController::CreateFromCommBuffer,    &VokMsg_GunshotHitWorld::CreateFromCommBuffer,
    &VokMsg_GunshotMissed::CreateFromCommBuffer,           &VokMsg_HumanDamaged::CreateFromCommBuffer,
    &VokMsg_WorldDamaged::CreateFromCommBuffer,            &VokMsg_DownloadData::CreateFromCommBuffer,
    &VokMsg_RespawnHuman::CreateFromCommBuffer,            &VokMsg_CreateGameObject::CreateFromCommBuffer,
    &VokMsg_DeleteGameObject::CreateFromCommBuffer,        &VokMsg_RigidBodyDamaged::CreateFromCommBuffer,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static bool ready = [] {
        KQClassUtils::Create()->Initialize();
        RegisterSimPayloadClasses(*IKQClassUtils::Get());
        VokRegisterCompactClasses();
        IVokNetworkMgr::Set(new RecordingNetwork());
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    // First byte: the class; the rest: the comm buffer from the host.
    const Decoder decode = kDecoders[data[0] % (sizeof kDecoders / sizeof kDecoders[0])];
    KQCommBuffer buffer;
    buffer.Set(data + 1, static_cast<std::uint16_t>(size - 1 > 0xFFFF ? 0xFFFF : size - 1), true);
    tavrin::fuzz::FatalErrorCount() = 0;
    if (KQMessage* message = decode(kServerNetworkID, nullptr, &buffer)) {
        KQString description;
        message->Describe(&description);
        KQMessage* clone = message->Clone();
        KQCommBuffer again;
        clone->Encode(&again);
        delete clone;
        message->Process(nullptr);
        delete message;
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
