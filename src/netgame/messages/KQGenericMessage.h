// KQGenericMessage and KQClientToClientMessage: the adapters of game messages without a compact
// class of their own: the game message in its own stream form; the client-to-client class, which
// a client sends for a message addressed beyond the host, puts the copy's destination first.
#pragma once

#include <cstdint>

#include "frame/system/KQPlayerIDSet.h"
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

// A client's message addressed beyond the host. The client sends the host one copy per
// destination, its body naming that destination. The host delivers the copy that names it
// and relays the others; a relayed copy's body names the client it came from (the host knows
// it from the connection it arrived on), so that the receiver takes the message with that
// client's rights, never the host's.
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
    // The 9-byte system set (this copy's destination alone, or on a relayed copy the
    // client it came from), then the game message's stream form.
    void WriteBin(std::ostream& out) const override;
    bool ReadBin(std::istream& in) override;
    // On the host: delivered when the body names the host, relayed to the other systems it
    // names. On a client: a copy from the host, delivered as sent by the client its body
    // names; any other is dropped with a line.
    void Process(KQConnection* connection) override;

    // The systems and scope flags the body named, as read before the common decode replaced
    // the destination.
    KQPlayerIDSet GetBodySystems() const { return mBodySystems; }
    // The host's relay of a client's message names the client (kSystemID_Undefined: a copy
    // the client sends itself).
    void SetOrigin(KQSystemIDValue origin) { mOrigin = origin; }
    KQSystemIDValue GetOrigin() const { return mOrigin; }

private:
    void ProcessOnHost();
    void ProcessOnClient();

    KQPlayerIDSet mBodySystems;
    KQSystemIDValue mOrigin = kSystemID_Undefined;
};
