// KQAdapterMessage: the base of every network message that carries a game message between
// consoles: a counted reference to the game message, the scope flags of the one destination
// a copy goes to, and its body streamed through the one shared 16384-byte stream buffer.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/debug/KQAssertText.h"
#include "core/object/KQObject.h"
#include "frame/system/KQSystemID.h"
#include "transport/network/KQMessage.h"
#include "transport/network/KQNetwork.h"

class KQCommBuffer;
class KQGameMessage;

// The stream every adapter body is written into and read from, one message at a time, over
// a buffer made once: bodies are shorter than kSize bytes.
class KQAdapterStream {
public:
    static constexpr std::uint32_t kSize = 16384;
    // Cleared (state, put and get positions 0), for a body to be written.
    static std::ostream& BeginWrite();
    // The bytes written since BeginWrite, and their count (kSize or more: the body overran).
    static const std::uint8_t* Data();
    static std::uint32_t PutPosition();
    static bool WriteFailed();
    // The body of length bytes read from the comm buffer's block into the buffer; false,
    // with the comm buffer failed, for a block longer than the buffer or none at all.
    static bool ReadBlock(KQCommBuffer* buffer);
    // The stream over exactly the body read last, from its start.
    static std::istream& Body();
};

// Adapter classes have an outgoing constructor (no arguments), one from a connection
// (source network id, comm buffer), one from an address, and a copy; their creators come from
// KQAdapterRegistration below. Objects come from a pool of fixed slots, never the heap per message.
class KQAdapterMessage : public KQMessage, public KQObject {
public:
    // Source id of a message built on this console.
    static constexpr std::int8_t kOutgoingNetworkID = -2;
    // The body must be shorter than this.
    static constexpr std::uint32_t kStreamBufferSize = KQAdapterStream::kSize;

    ~KQAdapterMessage() override;

    // Header (the type), the destination scope flags as an 8-bit value, then the body as a
    // block. False, sending nothing, without a game message or for a body of kStreamBufferSize
    // bytes or more (one log line).
    bool Encode(KQCommBuffer* buffer) const override;
    // Sets the game message's sender and hands it to the network manager.
    void Process(KQConnection* connection) override;
    // Takes a reference of its own; null is refused (asserts).
    virtual void SetGameMessage(KQGameMessage* msg);
    KQGameMessage* GetGameMessage() const { return mGameMessage; }
    // Whether the class's body can carry the message as it stands; the network manager sends
    // one it cannot generically.
    virtual bool CanCarry(const KQGameMessage* msg) const { return msg != nullptr; }
    virtual bool IsUnreliable() const { return false; }
    virtual bool IsVoice() const { return false; }
    // The scope flags the game message's destination holds for the system (0 when it is
    // not in it); the copy sent next goes to that system.
    virtual void SetDestination(KQSystemIDValue system);
    std::uint8_t GetDestinationScopeFlags() const { return mDestinationScopeFlags; }
    KQSystemIDValue GetDestinationSystem() const { return mDestinationSystem; }
    // On the receiver: the system that sent the message (the connection's network id, the
    // server's as 0); never a byte of the body.
    KQSystemIDValue GetSenderSystem() const { return mSenderSystem; }
    // A message replayed from the journal names the journal's player as its sender.
    void SetSenderSystem(KQSystemIDValue system) { mSenderSystem = system; }

    // The body: the game message in the class's form. ReadBin answers false for a body that
    // does not decode whole; the message is then dropped.
    virtual void WriteBin(std::ostream& out) const = 0;
    virtual bool ReadBin(std::istream& in) = 0;
    // The streamable Read and Write are the body's.
    void Read(std::istream& in) override { ReadBin(in); }
    void Write(std::ostream& out) const override { WriteBin(out); }

    static void* operator new(std::size_t size);
    static void operator delete(void* slot);

protected:
    explicit KQAdapterMessage(std::uint16_t type);
    KQAdapterMessage(std::int8_t source, KQCommBuffer* buffer);
    KQAdapterMessage(KQAddress* sourceAddress, KQCommBuffer* buffer);
    KQAdapterMessage(const KQAdapterMessage& other);

    // Reads the flags and the body, then gives the game message a destination of this
    // console alone with the received flags; a part that does not decode leaves the message
    // uninitialised. The receiving constructors of each class call it.
    void DecodeFromCommBuffer(KQCommBuffer* buffer);
    // The body written through the shared stream into the buffer as one block; false (one
    // log line) for a body of kStreamBufferSize bytes or more. A class whose body it can
    // gather in bytes of its own writes them as the block instead.
    virtual bool EncodeBody(KQCommBuffer* buffer) const;
    // Log text of the classes: "<class>-<message name> Time: <timestamp>".
    void DescribeAs(const char* className, KQString* description) const;
    // Hands the game message to the network manager with the sender set.
    void Deliver();
    void ReleaseGameMessage();

    KQGameMessage* mGameMessage = nullptr;

private:
    KQSystemIDValue mSenderSystem = 0;
    std::uint8_t mDestinationScopeFlags = 0;
    KQSystemIDValue mDestinationSystem = kSystemID_Undefined;
};

// What every adapter class registers: its type with a network, its decoder and its creator
// in the class registry. Message is the concrete class; Type its network type id.
template <typename Message, std::uint16_t Type>
struct KQAdapterRegistration {
    static void Register(KQNetwork* network);
    // Refuses a message that came from an address (its address is destroyed) and one that
    // did not decode whole.
    static KQMessage* CreateFromCommBuffer(std::int8_t sourceID, KQAddress* sourceAddress, KQCommBuffer* buffer);
    static KQStreamable* Create();
};

template <typename Message, std::uint16_t Type>
void KQAdapterRegistration<Message, Type>::Register(KQNetwork* network) {
    KQASSERT_TEXT(network, "network");
    if (network) network->RegisterMessageType(Type, &CreateFromCommBuffer);
}

template <typename Message, std::uint16_t Type>
KQMessage* KQAdapterRegistration<Message, Type>::CreateFromCommBuffer(std::int8_t sourceID, KQAddress* sourceAddress,
                                                                       KQCommBuffer* buffer) {
    if (sourceID == kUnknownNetworkID) {
        delete sourceAddress;
        return nullptr;
    }
    KQASSERT_TEXT(sourceAddress == nullptr, "source == NULL");
    delete sourceAddress;
    Message* constructed = new Message(sourceID, buffer);
    if (!constructed->IsInitialized() || constructed->Type() != Type) {
        constructed->Release();
        return nullptr;
    }
    return constructed;
}

template <typename Message, std::uint16_t Type>
KQStreamable* KQAdapterRegistration<Message, Type>::Create() {
    return static_cast<KQObject*>(new Message());
}
