// Remote voice as the voice channel's master relays it: arbitrary bytes as the body of the
// remote-voice message (talker, byte count, listener bits and the voice bytes) into the voice
// manager, whose packet walk may read nothing past the count it was given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "VoiceFuzzEngine.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/KQPlayerIDSet.h"
#include "state/IVokNetworkMgr.h"
#include "state/player/VokPlayerInfo.h"

namespace {

// Every player of systems 0-15 has a record.
class EveryoneNetwork : public IVokNetworkMgr {
public:
    VokPlayerInfo* GetPlayerInfo(const KQPlayerID&) const override { return &mInfo; }
    mutable VokPlayerInfo mInfo;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = [] {
        KQClassUtils::Create()->Initialize();
        static EveryoneNetwork network;
        IVokNetworkMgr::Set(&network);
        const char grammar[] = "#JSGF V1.0;\ngrammar g;\npublic <g> = advance;\n";
        tavrin::fuzz::WriteGrammarFile(reinterpret_cast<const std::uint8_t*>(grammar), sizeof grammar - 1);
        VoiceManager& voice = tavrin::fuzz::FuzzVoiceManager();
        voice.Initialize();
        KQGameMessage* add = KQGameMessage::Create(kMsgID_AddLogicalSystem);
        add->AddPayload(static_cast<unsigned char>(5));
        add->AddPayload(static_cast<unsigned char>(kSystemChannel_Chat));
        voice.HandleAddLogicalSystem(add);
        add->Release();
        return true;
    }();
    (void)ready;
    tavrin::fuzz::ByteReader in(data, size);
    const std::uint8_t talker = in.Byte();
    const std::uint8_t count = in.Byte();
    const std::uint8_t listeners = in.Byte();
    // The message's own buffer: the count says how much of it the sender filled.
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& byte : bytes) byte = in.Byte();
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_RemoteVoiceChat);
    if (!msg) return 0;
    msg->AddPayload(static_cast<char>(0));
    msg->AddPayload(talker);
    msg->AddPayload(count);
    msg->AddPayload(static_cast<void*>(bytes.empty() ? nullptr : bytes.data()));
    KQPlayerIDSet set;
    set.SetSystemPlayers(0, listeners & 0x0F);
    msg->SetDestinationSet(set);
    tavrin::fuzz::FuzzVoiceManager().HandleRemoteVoiceChat(msg);
    msg->Release();
    return 0;
}
