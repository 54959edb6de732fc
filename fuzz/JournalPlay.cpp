// Arbitrary bytes as a journal input stream, played to its end through the journal's player
// with every record due at once: each record's adapter (the generic, client-to-client and
// compact classes) reads its body from the stream. Nothing may reach the fatal-error handler,
// and the playback ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "netgame/journal/KQFileHost.h"
#include "netgame/messages/KQGenericMessage.h"
#include "netgame/messages/VokMsgFamily.h"
#include "sim/payloads/SimPayloadClasses.h"
#include "state/IVokNetworkMgr.h"

namespace {

class CountingNetwork : public IVokNetworkMgr {
public:
    void ReceiveGameMessage(KQGameMessage* msg) override {
        if (msg->GetSender() != 62 || msg->GetPayloadCount() > kMaxMessagePayloads) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static bool ready = [] {
        KQClassUtils::Create()->Initialize();
        IKQClassUtils* classes = IKQClassUtils::Get();
        RegisterSimPayloadClasses(*classes);
        classes->RegisterClass(kClassID_KQGenericMessage, &KQGenericMessage::Create);
        classes->RegisterClass(kClassID_KQClientToClientMessage, &KQClientToClientMessage::Create);
        VokRegisterCompactClasses();
        IVokNetworkMgr::Set(new CountingNetwork());
        return true;
    }();
    (void)ready;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    tavrin::fuzz::FatalErrorCount() = 0;
    KQInputFileHost player;
    player.SetStream(&in);
    if (player.Open(0.0f)) {
        // Every record is due: a playback either ends or waits on nothing.
        const float later = std::numeric_limits<float>::max();
        if (player.Update(62, later) == KQInputFileHost::Step::kWaiting) std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
