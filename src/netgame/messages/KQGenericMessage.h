// KQGenericMessage and KQClientToClientMessage: the adapters of game messages without a compact
// class of their own: the game message in its own stream form; the client-to-client class, which
// a client sends for a message addressed beyond the host, puts the copy's destination first.
#pragma once

#include <cstdint>

#include "netgame/messages/KQAdapterMessage.h"

inline constexpr std::uint16_t kMessageType_Generic = 3002;
inline constexpr std::uint16_t kMessageType_ClientToClient = 3010;
inline constexpr std::uint16_t kClassID_KQGenericMessage = 166;
inline constexpr std::uint16_t kClassID_KQClientToClientMessage = 167;

class KQGenericMessage : public KQAdapterMessage,
                         public KQAdapterRegistration<KQGenericMessage, kMessageType_Generic> {
public:
    KQGenericMessage() : KQAdapterMessage(kMessageType_Generic) {}
    KQGenericMessage(std::int8_t source, KQCommBuffer* buffer);
    KQGenericMessage(KQAddress* sourceAddress, KQCommBuffer* buffer);
    KQGenericMessage(const KQGenericMessage& other) = default;

    std::uint16_t GetClassID() const override { return kClassID_KQGenericMessage; }
    KQMessage* Clone() const override { return new KQGenericMessage(*this); }
    // "KQGenericMessage-<message name> Time: <timestamp>".
    void Describe(KQString* description) const override { DescribeAs("KQGenericMessage", description); }
    void WriteBin(std::ostream& out) const override;
    // A new game message from the pool, read whole or refused.
    bool ReadBin(std::istream& in) override;
};

// On the host a copy is delivered when its destination names the host; a copy naming another
// console is dropped with a line: the host relays no client's message under its own name.
class KQClientToClientMessage : public KQAdapterMessage,
                                public KQAdapterRegistration<KQClientToClientMessage, kMessageType_ClientToClient> {
public:
    KQClientToClientMessage() : KQAdapterMessage(kMessageType_ClientToClient) {}
    KQClientToClientMessage(std::int8_t source, KQCommBuffer* buffer);
    KQClientToClientMessage(KQAddress* sourceAddress, KQCommBuffer* buffer);
    KQClientToClientMessage(const KQClientToClientMessage& other) = default;

    std::uint16_t GetClassID() const override { return kClassID_KQClientToClientMessage; }
    KQMessage* Clone() const override { return new KQClientToClientMessage(*this); }
    void Describe(KQString* description) const override { DescribeAs("KQClientToClientMessage", description); }
    // The 9-byte destination holding this copy's destination system alone, then the game
    // message's stream form.
    void WriteBin(std::ostream& out) const override;
    bool ReadBin(std::istream& in) override;
    void Process(KQConnection* connection) override;

    // The systems the body named, as read before the common decode replaced the destination.
    KQSystemIDSet GetBodyDestination() const { return mBodyDestination; }

private:
    KQSystemIDSet mBodyDestination = kSystemIDSet_Empty;
};
