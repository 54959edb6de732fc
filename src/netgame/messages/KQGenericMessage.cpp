/*
 * Carries a game message in its own stream form, either bare or behind a table of the systems it
 * concerns. Writing starts from the held message; reading drops that one, takes a new one from the
 * pool and keeps it only when the whole body decodes. The receiving constructors hand over to the
 * common decode, which reads the flags and the body. A client-to-client copy changes meaning on
 * its way: from a client the table names the destination, from the host the origin, so Process
 * first asks which side this console is on.
 */
#include "netgame/messages/KQGenericMessage.h"

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/system/IKQSystemDirectory.h"
#include "netgame/VokNetworkMgr.h"

namespace {

// A game message from the pool read from the body; none when the body does not hold one whole.
KQGameMessage* ReadGameMessage(std::istream& in, KQGameMessage* msg) {
    // Takes over the caller's reference: it comes back with the message on success and is released
    // on failure, so a caller just stores the result.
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
    // Byte k holds system 2k in its low nibble and 2k + 1 in its high one; a system is named
    // by a nibble that is not 0.
    std::uint8_t systems[kCompactDestinationSize] = {};
    const bool relayed = mOrigin != kSystemID_Undefined;
    const KQSystemIDValue system = relayed ? mOrigin : GetDestinationSystem();
    // System 5 with flags 3 sets byte 2 to 0x30. Flags of 0 are raised to 1, since an empty nibble
    // would name nobody; a system outside the table leaves it all zero.
    if (system >= 0 && static_cast<std::uint32_t>(system) < 2 * kCompactDestinationSize) {
        std::uint8_t flags = GetDestinationScopeFlags() & 0xF;
        if (flags == 0) flags = 1;
        systems[system / 2] = static_cast<std::uint8_t>(system % 2 ? flags << 4 : flags);
    }
    KQWriteData(out, systems, sizeof systems);
    mGameMessage->Write(out);
}

bool KQClientToClientMessage::ReadBin(std::istream& in) {
    ReleaseGameMessage();
    mBodySystems = KQPlayerIDSet();
    KQGameMessage* msg = KQGameMessage::Create();
    if (!msg) return false;
    msg->SetDestinationSet(KQPlayerIDSet());
    // The destination's reader takes a short stream for a broken file.
    std::uint64_t left = 0;
    if (!KQStreamBytesLeft(in, left) || left < kCompactDestinationSize || !msg->ReadDestination(in)) {
        msg->Release();
        return false;
    }
    mBodySystems = msg->GetDestination();
    mGameMessage = ReadGameMessage(in, msg);
    return mGameMessage != nullptr;
}

void KQClientToClientMessage::Process(KQConnection*) {
    if (!mGameMessage) return;
    if (IKQSystemDirectory::Get()->IsMaster(kSystemChannel_Sim)) ProcessOnHost();
    else ProcessOnClient();
}

void KQClientToClientMessage::ProcessOnHost() {
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    const KQSystemIDValue origin = GetSenderSystem();
    // Never back to the client it came from.
    KQPlayerIDSet others = mBodySystems;
    // With systems 0, 2 and 3 named on host 0 by client 2, the host delivers its own copy and
    // relays to 3 alone.
    others.RemoveSystem(local);
    others.RemoveSystem(origin);
    if (KQSystemID::SetIncludesID(mBodySystems.GetSystemIDSet(), local)) Deliver();
    if (others.GetSystemIDSet() == kSystemIDSet_Empty) return;
    if (VokNetworkMgr* network = VokNetworkMgr::Get()) network->RelayClientMessage(mGameMessage, origin, others);
}

void KQClientToClientMessage::ProcessOnClient() {
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    const KQSystemIDSet named = mBodySystems.GetSystemIDSet();
    // The host relays a client's message naming that client alone: not the host, not this
    // console.
    KQSystemIDValue origin = kSystemID_Undefined;
    // Only a set of exactly one bit matches: 8 gives origin 3, while 12 (systems 2 and 3) matches
    // none and leaves the origin undefined. The loop starts at 1 because 0 is the host.
    for (KQSystemIDValue system = 1; system <= kVokLastWireSystem; ++system)
        if (named == (KQSystemIDSet{1} << system)) origin = system;
    if (GetSenderSystem() != 0 || origin == kSystemID_Undefined || origin == local) {
        KQChannelLine(0, "KQClientToClientMessage: message ", mGameMessage->GetMessageID(), " from system ",
                      static_cast<int>(GetSenderSystem()), " names no other client as its origin (system set ", named,
                      "), dropped");
        return;
    }
    // Must precede Deliver, which hands the message on under the sender set here; otherwise it
    // would go out as the host's.
    SetSenderSystem(origin);
    Deliver();
}
