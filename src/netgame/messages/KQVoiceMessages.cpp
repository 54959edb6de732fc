/*
 * Moves one block of voice bytes between a game message and a message body. Writing checks the
 * payload layout, then streams header, leading fields and bytes; reading puts the bytes in the
 * message's own buffer and gives the new game message a pointer to them. That pointer is why
 * copying needs its own step: a copied message must point at its own buffer, not the source's. The
 * two directions differ in one leading group byte, which moves the payload indexes by one, and in
 * when the sender is checked: while decoding from a client, while processing from the master.
 */
#include "netgame/messages/KQVoiceMessages.h"

#include <cstring>
#include <new>

#include "core/containers/KQMemoryPool.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "core/streams/KQCommBuffer.h"
#include "core/streams/KQStreamIO.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"

namespace {

// Fixed slots of one size from one pool each, so that voice costs no heap allocation.
template <std::size_t kSize>
struct alignas(std::max_align_t) Slot {
    unsigned char bytes[kSize];
};

template <std::size_t kSize>
KQMemoryPool<Slot<kSize>>& SlotPool(const char* name) {
    // One static pool exists per slot size, set up by the first call; later names are ignored.
    // Equal slot sizes would therefore share a pool.
    static KQMemoryPool<Slot<kSize>> pool;
    if (pool.GetBlockSize() == 0) pool.Init(16, 1, 1, name);
    return pool;
}

// Each must be at least the size of the object placed in it; a class grown past its slot makes
// TakeSlot throw.
constexpr std::size_t kMessageSlot = 512;
constexpr std::size_t kBlockSlot = 320;

template <std::size_t kSize>
void* TakeSlot(std::size_t size, const char* name) {
    if (!KQVERIFY(size <= kSize)) throw std::bad_alloc();
    Slot<kSize>* slot = SlotPool<kSize>(name).Allocate();
    if (!slot) throw std::bad_alloc();
    return slot;
}

// The bytes the stream holds from its position, or false for a stream without a bound.
bool BytesLeft(std::istream& in, std::uint64_t need) {
    std::uint64_t left = 0;
    return KQStreamBytesLeft(in, left) && left >= need;
}

void WriteByte(std::ostream& out, std::uint8_t value) { out.put(static_cast<char>(value)); }

}  // namespace

// --- The voice block

KQVoiceBlock* KQVoiceBlock::Create(const void* data, std::uint32_t size) {
    // The local type reaches the protected constructor and ties creation and release to the
    // 320-byte pool.
    struct Made : KQVoiceBlock {
        static void* operator new(std::size_t bytes) { return TakeSlot<kBlockSlot>(bytes, "KQVoiceBlock"); }
        static void operator delete(void* slot) { SlotPool<kBlockSlot>("KQVoiceBlock").Free(static_cast<Slot<kBlockSlot>*>(slot)); }
    };
    auto* block = new Made();
    // 300 bytes are cut to 255. Null data or a size of 0 leaves the block all zeros.
    if (data && size > 0) std::memcpy(block->mData, data, size < kVoiceDataSize ? size : kMaxVoiceBlock);
    return block;
}

// --- What both share

void* KQVoiceMessage::operator new(std::size_t size) { return TakeSlot<kMessageSlot>(size, "KQVoiceMessage"); }

void KQVoiceMessage::operator delete(void* slot) {
    SlotPool<kMessageSlot>("KQVoiceMessage").Free(static_cast<Slot<kMessageSlot>*>(slot));
}

bool KQVoiceMessage::HoldsVoice(const KQGameMessage* msg, std::uint32_t first) {
    // With first 1 the message needs at least 4 payloads: talker at 1, size at 2, data at 3.
    if (!msg || msg->GetPayloadCount() < first + 3) return false;
    const KQObject* size = msg->GetPayloadChecked(first + 1, kClassID_KQUChar);
    const KQObject* data = msg->GetPayloadChecked(first + 2, kClassID_KQVoidPtr);
    return msg->GetPayloadChecked(first, kClassID_KQUChar) && size && size->GetUChar() > 0 && data &&
           data->GetVoidPtr();
}

void KQVoiceMessage::WriteVoice(std::ostream& out, std::uint32_t first) const {
    KQASSERT_TEXT(mGameMessage != nullptr, "mGameMessage != NULL");
    if (!HoldsVoice(mGameMessage, first)) {
        // The failed state tells the caller that no body was made; not one byte has been written.
        out.setstate(std::ios::failbit);
        return;
    }
    mGameMessage->WriteHeader(out);
    for (std::uint32_t i = 0; i < first; ++i) WriteByte(out, static_cast<std::uint8_t>(mGameMessage->GetPayload(i)->GetChar()));
    WriteByte(out, mGameMessage->GetPayloadUChar(first));
    const std::uint8_t size = mGameMessage->GetPayloadUChar(first + 1);
    KQASSERT_TEXT(size > 0, "voiceDataSize > 0");
    WriteByte(out, size);
    out.write(static_cast<const char*>(mGameMessage->GetPayloadVoidPtr(first + 2)), size);
}

bool KQVoiceMessage::ReadVoice(std::istream& in, std::uint16_t id, bool withGroup) {
    KQASSERT_TEXT(mGameMessage == nullptr, "mGameMessage == NULL");
    ReleaseGameMessage();
    KQGameMessage* msg = KQGameMessage::Create(id);
    if (!msg) return false;
    // With a group the fields are group, talker, size; without, talker, size. Counting back from
    // lead finds size and talker in both layouts.
    const std::uint32_t lead = withGroup ? 3 : 2;
    std::uint8_t fields[3] = {};
    if (!msg->ReadHeader(in) || msg->GetMessageID() != id || !BytesLeft(in, lead) ||
        !in.read(reinterpret_cast<char*>(fields), lead)) {
        msg->Release();
        return false;
    }
    const std::uint8_t size = fields[lead - 1];
    // A size of 0 carries no voice; the size byte cannot name more than the buffer holds.
    if (size == 0 || !BytesLeft(in, size) || !in.read(reinterpret_cast<char*>(mVoiceData), size)) {
        msg->Release();
        return false;
    }
    if (withGroup) msg->AddPayload(static_cast<char>(fields[0]));
    msg->AddPayload(fields[lead - 2]);
    msg->AddPayload(size);
    msg->AddPayload(static_cast<void*>(mVoiceData));
    // Set last, so a body refused midway leaves no game message here.
    mGameMessage = msg;
    return true;
}

void KQVoiceMessage::TakeVoiceCopy(const KQVoiceMessage& other, std::uint32_t dataIndex) {
    std::memcpy(mVoiceData, other.mVoiceData, sizeof mVoiceData);
    const KQGameMessage* source = other.mGameMessage;
    // Drops whatever the base copy left here, so that this object ends with a message of its own
    // or none.
    ReleaseGameMessage();
    if (!source) return;
    KQGameMessage* copy = KQGameMessage::Create(source->GetMessageID());
    if (!copy) return;
    copy->SetTimestamp(source->GetTimestamp());
    copy->SetSender(source->GetSender());
    copy->SetDestinationSet(source->GetDestination());
    // The same payloads, the data payload aimed at this buffer; a payload that was no pointer
    // into the other's buffer (a message built here) is copied into it.
    for (std::uint32_t i = 0; i < source->GetPayloadCount() && i < dataIndex; ++i) copy->AddPayload(source->GetPayload(i));
    if (dataIndex < source->GetPayloadCount()) {
        const void* data = source->GetPayload(dataIndex)->GetVoidPtr();
        // The size payload stands just before the data one. It is a byte, so the copy below cannot
        // pass 255 bytes and fits the buffer.
        const std::uint32_t size =
            dataIndex > 0 ? source->GetPayload(dataIndex - 1)->GetUChar() : 0;
        if (data && data != other.mVoiceData && size > 0) std::memcpy(mVoiceData, data, size);
        copy->AddPayload(static_cast<void*>(mVoiceData));
    }
    mGameMessage = copy;
}

// --- KQVoiceFromClientMessage

KQVoiceFromClientMessage::KQVoiceFromClientMessage(std::int8_t source, KQCommBuffer* buffer)
    : KQVoiceMessage(source, buffer) {
    // Decodes by hand, since this body has a sender byte where DecodeFromCommBuffer expects scope
    // flags.
    if (!IsInitialized() || !buffer) return;
    // The sender byte must name the console of the connection: no client speaks as another.
    std::uint8_t sender = 0;
    if (!buffer->Decode(&sender) || sender != static_cast<std::uint8_t>(GetSenderSystem()) ||
        !KQAdapterStream::ReadBlock(buffer) || !ReadBin(KQAdapterStream::Body()) || !mGameMessage) {
        ReleaseGameMessage();
        SetUninitialized();
        return;
    }
    // No scope flags arrive in this form, so the message is addressed to this console with all
    // four low flag bits set.
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    KQPlayerIDSet destination;
    if (KQPlayerIDSet::IsStorableID(local)) destination.SetSystemPlayers(local, 0xF);
    mGameMessage->SetDestinationSet(destination);
}

KQVoiceFromClientMessage::KQVoiceFromClientMessage(const KQVoiceFromClientMessage& other)
    : KQVoiceMessage(other), KQAdapterRegistration() {
    // Payloads are talker, size, data, so the data is payload 2.
    TakeVoiceCopy(other, 2);
}

bool KQVoiceFromClientMessage::Encode(KQCommBuffer* buffer) const {
    KQASSERT_TEXT(mGameMessage, "mGameMessage");
    KQASSERT_TEXT(buffer, "buffer");
    if (!mGameMessage || !buffer) return false;
    // The byte after the header comes from the game message's sender, which must be this console
    // or the receiving constructor refuses the message.
    const bool dataEncoded =
        KQMessage::Encode(buffer) && buffer->Encode(static_cast<std::uint8_t>(mGameMessage->GetSender()));
    KQASSERT_TEXT(dataEncoded, "dataEncoded");
    return dataEncoded && EncodeBody(buffer);
}

bool KQVoiceFromClientMessage::ReadBin(std::istream& in) {
    return ReadVoice(in, kMsgID_LocalVoiceChat, false);
}

// --- KQVoiceToClientMessage

KQVoiceToClientMessage::KQVoiceToClientMessage(std::int8_t source, KQCommBuffer* buffer)
    : KQVoiceMessage(source, buffer) {
    DecodeFromCommBuffer(buffer);
}

KQVoiceToClientMessage::KQVoiceToClientMessage(const KQVoiceToClientMessage& other)
    : KQVoiceMessage(other), KQAdapterRegistration() {
    // The group char in front moves the data to payload 3.
    TakeVoiceCopy(other, 3);
}

bool KQVoiceToClientMessage::CanCarry(const KQGameMessage* msg) const {
    // HoldsVoice goes first: it rejects null and proves that payload 0 exists.
    return HoldsVoice(msg, 1) && msg->GetPayloadChecked(0, kClassID_KQChar);
}

bool KQVoiceToClientMessage::ReadBin(std::istream& in) { return ReadVoice(in, kMsgID_RemoteVoiceChat, true); }

void KQVoiceToClientMessage::Process(KQConnection*) {
    const KQSystemIDValue master = IKQSystemDirectory::Get()->GetMasterSystemID(kSystemChannel_Chat);
    // Compared with the chat master of this moment, so voice from a former master is dropped after
    // a change.
    if (GetSenderSystem() != master) {
        KQChannelLine(0, "KQVoiceToClientMessage: voice from system ", static_cast<int>(GetSenderSystem()),
                      ", which is not the chat master, dropped");
        return;
    }
    Deliver();
}

void VokRegisterVoiceClasses() {
    IKQClassUtils* classes = IKQClassUtils::Get();
    if (!classes) return;
    classes->RegisterClass(kClassID_KQVoiceFromClientMessage, &KQVoiceFromClientMessage::Create);
    classes->RegisterClass(kClassID_KQVoiceToClientMessage, &KQVoiceToClientMessage::Create);
}
