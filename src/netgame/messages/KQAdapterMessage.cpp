#include "netgame/messages/KQAdapterMessage.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <streambuf>

#include "core/containers/KQMemoryPool.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQMemoryStream.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/system/IKQSystemDirectory.h"
#include "state/IVokNetworkMgr.h"

namespace {

// A stream buffer over one fixed array that bodies are written into from its start; the
// body read last is read from the same array through a memory stream (which knows the bytes
// left). Nothing is allocated after the first use.
class SharedBuffer : public std::streambuf {
public:
    void BeginWrite() { setp(mBytes, mBytes + KQAdapterStream::kSize); }
    std::uint32_t PutPosition() const { return static_cast<std::uint32_t>(pptr() - pbase()); }
    char* Bytes() { return mBytes; }

protected:
    // The array is full: the body is refused by its writer.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // What fits, copied at once (the base class copies in steps through overflow).
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        const std::streamsize room = epptr() - pptr();
        const std::streamsize put = count < room ? count : room;
        if (put <= 0) return 0;
        std::memcpy(pptr(), bytes, static_cast<std::size_t>(put));
        pbump(static_cast<int>(put));
        return put;
    }

private:
    char mBytes[KQAdapterStream::kSize];
};

struct Shared {
    SharedBuffer buffer;
    std::ostream out{&buffer};
    KQMemoryStream in;
};

Shared& TheShared() {
    static Shared shared;
    return shared;
}

// Adapter objects: fixed slots from one pool, so that a message costs no heap allocation.
struct alignas(std::max_align_t) AdapterSlot {
    unsigned char bytes[128];
};

// Made at compile time, so that taking and giving back a slot reads no guard on the way;
// the first take that finds it empty makes it usable.
constinit KQMemoryPool<AdapterSlot> sSlotPool{KQMemoryPool<AdapterSlot>::Unset{}};

[[gnu::noinline]] AdapterSlot* AllocateSlotWhenDry() {
    if (sSlotPool.GetBlockSize() == 0) sSlotPool.Init(32, 1, 1, "KQAdapterMessage");
    return sSlotPool.Allocate();
}

// The system a message from this network id came from: a client names the server 255.
KQSystemIDValue SenderOf(std::int8_t source) {
    if (source == kServerNetworkID) return 0;
    return KQSystemID::IsValidID(source) ? source : kSystemID_Undefined;
}

}  // namespace

// --- The shared stream

std::ostream& KQAdapterStream::BeginWrite() {
    Shared& shared = TheShared();
    shared.buffer.BeginWrite();
    shared.out.clear();
    return shared.out;
}

const std::uint8_t* KQAdapterStream::Data() { return reinterpret_cast<const std::uint8_t*>(TheShared().buffer.Bytes()); }

std::uint32_t KQAdapterStream::PutPosition() { return TheShared().buffer.PutPosition(); }

bool KQAdapterStream::WriteFailed() { return !TheShared().out.good(); }

bool KQAdapterStream::ReadBlock(KQCommBuffer* buffer) {
    Shared& shared = TheShared();
    std::uint16_t length = 0;
    if (!buffer || !buffer->Decode(shared.buffer.Bytes(), static_cast<std::uint16_t>(kSize), &length)) return false;
    shared.in.Reset(shared.buffer.Bytes(), length);
    return true;
}

std::istream& KQAdapterStream::Body() { return TheShared().in; }

// --- The adapter

void* KQAdapterMessage::operator new(std::size_t size) {
    if (!KQVERIFY(size <= sizeof(AdapterSlot))) throw std::bad_alloc();
    AdapterSlot* slot = sSlotPool.TakeFree();
    if (!slot) [[unlikely]]
        slot = AllocateSlotWhenDry();
    if (!slot) throw std::bad_alloc();
    return slot;
}

void KQAdapterMessage::operator delete(void* slot) { sSlotPool.Free(static_cast<AdapterSlot*>(slot)); }

KQAdapterMessage::KQAdapterMessage(std::uint16_t type) : KQMessage(type, kOutgoingNetworkID) {}

KQAdapterMessage::KQAdapterMessage(std::int8_t source, KQCommBuffer* buffer)
    : KQMessage(source, buffer), mSenderSystem(SenderOf(source)) {
    if (mSenderSystem == kSystemID_Undefined) SetUninitialized();
}

KQAdapterMessage::KQAdapterMessage(KQAddress* sourceAddress, KQCommBuffer* buffer)
    : KQMessage(sourceAddress, buffer), mSenderSystem(0) {}

KQAdapterMessage::KQAdapterMessage(const KQAdapterMessage& other)
    : KQMessage(other),
      KQObject(other),
      mGameMessage(other.mGameMessage),
      mSenderSystem(other.mSenderSystem),
      mDestinationScopeFlags(other.mDestinationScopeFlags),
      mDestinationSystem(other.mDestinationSystem) {
    if (mGameMessage) mGameMessage->AddRef();
}

KQAdapterMessage::~KQAdapterMessage() { ReleaseGameMessage(); }

void KQAdapterMessage::ReleaseGameMessage() {
    if (mGameMessage) mGameMessage->Release();
    mGameMessage = nullptr;
}

void KQAdapterMessage::SetGameMessage(KQGameMessage* msg) {
    KQASSERT_TEXT(msg, "msg");
    if (!msg) return;
    msg->AddRef();
    ReleaseGameMessage();
    mGameMessage = msg;
}

void KQAdapterMessage::SetDestination(KQSystemIDValue system) {
    mDestinationSystem = system;
    mDestinationScopeFlags =
        mGameMessage ? static_cast<std::uint8_t>(mGameMessage->GetDestination().GetSystemPlayers(system) & 0xF) : 0;
}

bool KQAdapterMessage::Encode(KQCommBuffer* buffer) const {
    KQASSERT_TEXT(mGameMessage, "mGameMessage");
    KQASSERT_TEXT(buffer, "buffer");
    if (!mGameMessage || !buffer) return false;
    const bool dataEncoded = KQMessage::Encode(buffer) && buffer->Encode(mDestinationScopeFlags);
    KQASSERT(dataEncoded);
    return dataEncoded && EncodeBody(buffer);
}

bool KQAdapterMessage::EncodeBody(KQCommBuffer* buffer) const {
    std::ostream& out = KQAdapterStream::BeginWrite();
    WriteBin(out);
    const std::uint32_t size = KQAdapterStream::PutPosition();
    if (KQAdapterStream::WriteFailed() || size >= kStreamBufferSize) {
        KQChannelLine(0, "KQAdapterMessage: message ", mGameMessage->GetMessageID(), " not sent, its body passes ",
                      kStreamBufferSize - 1, " bytes");
        return false;
    }
    const bool dataEncoded = buffer->Encode(KQAdapterStream::Data(), static_cast<std::uint16_t>(size));
    KQASSERT(dataEncoded);
    return dataEncoded;
}

void KQAdapterMessage::DecodeFromCommBuffer(KQCommBuffer* buffer) {
    KQASSERT_TEXT(buffer, "buffer");
    if (!IsInitialized() || !buffer) return;
    if (!buffer->Decode(&mDestinationScopeFlags) || !KQAdapterStream::ReadBlock(buffer) ||
        !ReadBin(KQAdapterStream::Body()) || !mGameMessage) {
        ReleaseGameMessage();
        SetUninitialized();
        return;
    }
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    KQPlayerIDSet destination;
    if (KQPlayerIDSet::IsStorableID(local))
        destination.SetSystemPlayers(local, static_cast<std::uint8_t>(mDestinationScopeFlags & 0xF));
    mGameMessage->SetDestinationSet(destination);
}

void KQAdapterMessage::Deliver() {
    if (!mGameMessage) return;
    mGameMessage->SetSender(mSenderSystem);
    if (IVokNetworkMgr* network = IVokNetworkMgr::Get()) network->ReceiveGameMessage(mGameMessage);
}

void KQAdapterMessage::Process(KQConnection*) { Deliver(); }

void KQAdapterMessage::DescribeAs(const char* className, KQString* description) const {
    KQASSERT_TEXT(description != nullptr, "description != NULL");
    if (!description) return;
    char text[192];
    if (!IsInitialized() || !mGameMessage) {
        std::snprintf(text, sizeof text, "Uninitialized %s object", className);
    } else {
        const IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
        const char* name = bus ? bus->GetMessageName(mGameMessage->GetMessageID()) : nullptr;
        std::snprintf(text, sizeof text, "%s-%s Time: %f", className, name ? name : "",
                      static_cast<double>(mGameMessage->GetTimestamp()));
    }
    description->Set(text);
}
