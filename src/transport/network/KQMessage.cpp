/*
 * Implements the part of a message that all kinds share: the type id at the front of the buffer,
 * the source, and an initialised flag that tells whether the rest can be relied on. Encode writes
 * the id and the decoding constructors read it back, each leaving the buffer placed for a derived
 * class's fields. Failures show in the flag, since the constructors return nothing.
 */
#include "transport/network/KQMessage.h"

#include <cstdio>
#include <new>
#include <ostream>

#include "core/debug/KQAssert.h"
#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"

KQMessage::KQMessage(std::uint16_t type, std::int8_t source) : mInitialized(true), mType(type), mSource(source) {
    KQASSERT(source != kUnknownNetworkID);
}

// On any early return the message keeps its defaults, uninitialised with type 0 and source
// kNoNetworkID, so a creator must test IsInitialized.
KQMessage::KQMessage(std::int8_t source, KQCommBuffer* buffer) {
    if (source == kUnknownNetworkID || !buffer) return;
    buffer->ResetDecode();
    std::uint16_t type = 0;
    const bool typeKnown = buffer->Decode(&type);
    if (!typeKnown) return;
    mInitialized = true;
    mType = type;
    mSource = source;
}

KQMessage::KQMessage(KQAddress* sourceAddress, KQCommBuffer* buffer) {
    if (!sourceAddress || !buffer) return;
    mSource = kUnknownNetworkID;
    // Ownership is taken before the type is decoded, so the destructor frees the address even when
    // the decode fails.
    mSourceAddress = sourceAddress;
    buffer->ResetDecode();
    std::uint16_t type = 0;
    if (!buffer->Decode(&type)) return;
    mInitialized = true;
    mType = type;
}

KQMessage::KQMessage(const KQMessage& other) {
    if (!other.mInitialized) return;
    if (other.mSourceAddress) {
        // Each copy needs its own address because each destructor deletes one. If the allocation
        // fails, the copy stays uninitialised.
        mSourceAddress = new (std::nothrow) KQAddress(*other.mSourceAddress);
        if (!mSourceAddress) return;
    }
    mInitialized = true;
    mType = other.mType;
    mSource = other.mSource;
}

KQMessage::KQMessage() { KQASSERT(false); }

KQMessage& KQMessage::operator=(const KQMessage&) {
    KQASSERT(false);
    return *this;
}

KQMessage::~KQMessage() {
    if (mSourceAddress) {
        KQASSERT(mSource == kUnknownNetworkID);
        delete mSourceAddress;
    }
}

std::uint16_t KQMessage::Type() const {
    KQASSERT(IsInitialized());
    return mType;
}

bool KQMessage::Encode(KQCommBuffer* buffer) const {
    KQASSERT(IsInitialized());
    if (!buffer || !mInitialized) return false;
    // Clearing first makes the type id the first item, where the decoding constructors look for it
    // after ResetDecode.
    buffer->Clear();
    const bool encodeResult = buffer->Encode(mType);
    KQASSERT(encodeResult);
    return encodeResult;
}

void KQMessage::Describe(KQString* description) const {
    if (!KQVERIFY(description)) return;
    char text[64];
    std::snprintf(text, sizeof text, mInitialized ? "KQMessage (%u) Object" : "Uninitialized KQMessage (%u) Object",
                  static_cast<unsigned>(mType));
    description->Set(text);
}

std::ostream& operator<<(std::ostream& out, const KQMessage& message) {
    KQString description;
    message.Describe(&description);
    return out << description.CStr();
}
