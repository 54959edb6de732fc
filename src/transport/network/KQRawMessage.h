// KQRawMessage: one received message before it is decoded: the bytes a comm port
// delivered, the network id or address they came from, when, and a text for the logs.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"
#include "transport/address/KQAddress.h"
#include "transport/network/KQMessage.h"

// A value: copied where it is queued, decoded once.
class KQRawMessage {
public:
    KQRawMessage() = default;
    KQRawMessage(const KQRawMessage& other);
    KQRawMessage(std::int8_t networkId, const KQCommBuffer& rawContents, const char* description);
    KQRawMessage(const KQAddress& address, const KQCommBuffer& rawContents);
    KQRawMessage(const KQAddress& address, const KQCommBuffer& rawContents, const char* description);
    virtual ~KQRawMessage() { Clear(); }
    KQRawMessage& operator=(const KQRawMessage& other);

    // Each clears first, stores the source, a copy of the bytes and the time; true when
    // what was stored is valid (an id other than kUnknownNetworkID, an initialised address).
    bool Set(std::int8_t networkId, const KQCommBuffer& rawContents, const char* description = nullptr);
    bool Set(const KQAddress& address, const KQCommBuffer& rawContents, const char* description = nullptr);
    bool Copy(const KQRawMessage& other);
    // No contents and a kUnknownNetworkID source.
    void Clear();

    bool HasContents() const { return mHasContents; }
    std::int8_t NetworkID() const { return mNetworkID; }
    const KQAddress& SourceAddress() const { return mSourceAddress; }
    const KQCommBuffer& RawData() const { return mRawData; }
    std::uint32_t TimeReceived() const { return mTimeReceived; }
    const KQString& Description() const { return mDescription; }

    // The message the registry's creator builds from the bytes, owned by the caller; null
    // when it was decoded before, has no type, an unregistered one, or the creator refused.
    // Afterwards the raw message has no contents, whatever the outcome.
    KQMessage* Decode(const KQMessageRegistry& registry);

private:
    void Stamp(const KQCommBuffer& rawContents, const char* description);

    bool mHasContents = false;
    std::int8_t mNetworkID = kNoNetworkID;
    KQAddress mSourceAddress;
    KQCommBuffer mRawData;
    std::uint32_t mTimeReceived = 0;
    KQString mDescription;
};

std::ostream& operator<<(std::ostream& out, const KQRawMessage& message);
std::istream& operator>>(std::istream& in, KQRawMessage& message);
