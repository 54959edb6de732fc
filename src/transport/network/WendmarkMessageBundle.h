// WendmarkMessageBundle: several small encoded messages for one peer carried as one: a
// count and a buffer of nested items, each one message's whole encoding.
#pragma once

#include <cstdint>

#include "core/streams/KQCommBuffer.h"
#include "transport/network/KQMessage.h"

inline constexpr std::uint16_t kWendmarkMessageBundleMessage = 14;

class WendmarkMessageBundle final : public KQMessage {
public:
    // Empty: count 0, no messages.
    WendmarkMessageBundle();
    WendmarkMessageBundle(std::int8_t source, KQCommBuffer* buffer);
    WendmarkMessageBundle(KQAddress* sourceAddress, KQCommBuffer* buffer);
    WendmarkMessageBundle(const WendmarkMessageBundle& other) = default;

    bool Encode(KQCommBuffer* buffer) const override;
    void Describe(KQString* description) const override;
    KQMessage* Clone() const override;
    // The messages go to the connection's receive queue, to be dispatched in turn.
    void Process(KQConnection* connection) override;

    static KQMessage* Create(std::int8_t sourceID, KQAddress* sourceAddress, KQCommBuffer* buffer);
    static void Register(class KQNetwork* network);

    // One encoded message appended as a nested item; the new count (unchanged when the
    // append failed).
    std::uint16_t Add(const KQCommBuffer& message);
    void Clear();
    std::uint16_t MessageCount() const { return mMessageCount; }
    const KQCommBuffer& Messages() const { return mMessages; }

private:
    void DecodeFields(KQCommBuffer* buffer);

    std::uint16_t mMessageCount = 0;
    KQCommBuffer mMessages;
};
