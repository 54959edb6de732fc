#include "netgame/messages/KQGenericMessage.h"

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/system/IKQSystemDirectory.h"

namespace {

// A game message from the pool read from the body; none when the body does not hold one whole.
KQGameMessage* ReadGameMessage(std::istream& in, KQGameMessage* msg) {
    if (!msg) return nullptr;
    if (msg->ReadMessage(in)) return msg;
    msg->Release();
    return nullptr;
}

}  // namespace

// --- KQGenericMessage

KQGenericMessage::KQGenericMessage(std::int8_t source, KQCommBuffer* buffer) : KQAdapterMessage(source, buffer) {
    DecodeFromCommBuffer(buffer);
}

KQGenericMessage::KQGenericMessage(KQAddress* sourceAddress, KQCommBuffer* buffer)
    : KQAdapterMessage(sourceAddress, buffer) {
    DecodeFromCommBuffer(buffer);
}

void KQGenericMessage::WriteBin(std::ostream& out) const {
    KQASSERT_TEXT(mGameMessage, "mGameMessage");
    if (mGameMessage) mGameMessage->Write(out);
}

bool KQGenericMessage::ReadBin(std::istream& in) {
    ReleaseGameMessage();
    mGameMessage = ReadGameMessage(in, KQGameMessage::Create());
    return mGameMessage != nullptr;
}

// --- KQClientToClientMessage

KQClientToClientMessage::KQClientToClientMessage(std::int8_t source, KQCommBuffer* buffer)
    : KQAdapterMessage(source, buffer) {
    DecodeFromCommBuffer(buffer);
}

KQClientToClientMessage::KQClientToClientMessage(KQAddress* sourceAddress, KQCommBuffer* buffer)
    : KQAdapterMessage(sourceAddress, buffer) {
    DecodeFromCommBuffer(buffer);
}

void KQClientToClientMessage::WriteBin(std::ostream& out) const {
    KQASSERT_TEXT(mGameMessage, "mGameMessage");
    if (!mGameMessage) return;
    // Byte k holds system 2k in its low nibble and 2k + 1 in its high one.
    std::uint8_t destination[kCompactDestinationSize] = {};
    const KQSystemIDValue system = GetDestinationSystem();
    if (system >= 0 && static_cast<std::uint32_t>(system) < 2 * kCompactDestinationSize) {
        const std::uint8_t flags = GetDestinationScopeFlags() & 0xF;
        destination[system / 2] = static_cast<std::uint8_t>(system % 2 ? flags << 4 : flags);
    }
    KQWriteData(out, destination, sizeof destination);
    mGameMessage->Write(out);
}

bool KQClientToClientMessage::ReadBin(std::istream& in) {
    ReleaseGameMessage();
    mBodyDestination = kSystemIDSet_Empty;
    KQGameMessage* msg = KQGameMessage::Create();
    if (!msg) return false;
    msg->SetDestinationSet(KQPlayerIDSet());
    // The destination's reader takes a short stream for a broken file.
    std::uint64_t left = 0;
    if (!KQStreamBytesLeft(in, left) || left < kCompactDestinationSize || !msg->ReadDestination(in)) {
        msg->Release();
        return false;
    }
    mBodyDestination = msg->GetDestinationSystemIDSet();
    mGameMessage = ReadGameMessage(in, msg);
    return mGameMessage != nullptr;
}

void KQClientToClientMessage::Process(KQConnection*) {
    if (!mGameMessage) return;
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    if (KQSystemID::SetIncludesID(mBodyDestination, local)) Deliver();
    const KQSystemIDSet others = KQSystemID::GetSetWithoutID(mBodyDestination, local);
    if (others != kSystemIDSet_Empty)
        KQChannelLine(0, "KQClientToClientMessage: message ", mGameMessage->GetMessageID(), " from system ",
                      static_cast<int>(GetSenderSystem()), " names another console (system set ", others,
                      "), not relayed");
}
