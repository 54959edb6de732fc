// KQMessage: the base of every message that crosses the network: its type id, where it
// came from, its encoding into a comm buffer, and the creators that rebuild it.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/containers/KQMap.h"
#include "core/text/KQString.h"
#include "transport/address/KQAddress.h"
#include "transport/network/KQNetworkIDs.h"

class KQCommBuffer;
class KQConnection;

class KQMessage {
public:
    virtual ~KQMessage();
    // Clears the buffer and writes the type id (04, id low, id high); a derived class then
    // appends its fields. False for an uninitialised message or a failed write.
    virtual bool Encode(KQCommBuffer* buffer) const;
    virtual void Describe(KQString* description) const;
    virtual KQMessage* Clone() const = 0;
    // Acts on a received message; connection is the one it arrived on.
    virtual void Process(KQConnection* connection) = 0;

    bool IsInitialized() const { return mInitialized; }
    std::uint16_t Type() const;
    std::int8_t Source() const { return mSource; }
    // Only for a kUnknownNetworkID source; owned by the message.
    const KQAddress* SourceAddress() const { return mSourceAddress; }

protected:
    // For sending: source is never kUnknownNetworkID.
    KQMessage(std::uint16_t type, std::int8_t source);
    // Decoding from a sender with a network id: the type is read from the buffer.
    KQMessage(std::int8_t source, KQCommBuffer* buffer);
    // Decoding from a sender known only by address, which the message takes.
    KQMessage(KQAddress* sourceAddress, KQCommBuffer* buffer);
    KQMessage(const KQMessage& other);
    // Not for use: reports "false" and leaves an uninitialised message.
    KQMessage();
    // Not supported: reports "false" and leaves the target as it was.
    KQMessage& operator=(const KQMessage& other);

    // A derived decode constructor whose field failed to decode.
    void SetUninitialized() { mInitialized = false; }

private:
    bool mInitialized = false;
    std::uint16_t mType = 0;
    std::int8_t mSource = kNoNetworkID;
    KQAddress* mSourceAddress = nullptr;
};

std::ostream& operator<<(std::ostream& out, const KQMessage& message);

// A creator rebuilds one message class from received bytes: sourceAddress is given exactly
// when sourceID is kUnknownNetworkID, and the creator owns it (handing it to the message or
// deleting it). None when the class refuses that kind of source.
using KQMessageCreator = KQMessage* (*)(std::int8_t sourceID, KQAddress* sourceAddress, KQCommBuffer* buffer);
using KQMessageRegistry = KQMap<std::uint16_t, KQMessageCreator>;
