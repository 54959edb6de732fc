/*
 * Keeps one received message as undecoded bytes with its source, and turns it into a typed message
 * once. Both Set overloads clear the old state, store the source as an id or, under
 * kUnknownNetworkID, as an address, and let Stamp add bytes, time and text. Decode peeks at the
 * leading type, finds its creator in the registry and hands the built message to the caller.
 * mHasContents ties these together: Stamp and the copy of a filled message raise it, Clear and
 * Decode lower it.
 */
#include "transport/network/KQRawMessage.h"

#include <istream>
#include <new>
#include <ostream>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "transport/library/KQTransportClock.h"

KQRawMessage::KQRawMessage(const KQRawMessage& other) {
    const bool copied = Copy(other);
    KQASSERT(copied);
}

KQRawMessage::KQRawMessage(std::int8_t networkId, const KQCommBuffer& rawContents, const char* description) {
    Set(networkId, rawContents, description);
}

KQRawMessage::KQRawMessage(const KQAddress& address, const KQCommBuffer& rawContents) { Set(address, rawContents); }

KQRawMessage::KQRawMessage(const KQAddress& address, const KQCommBuffer& rawContents, const char* description) {
    Set(address, rawContents, description);
}

KQRawMessage& KQRawMessage::operator=(const KQRawMessage& other) {
    const bool copied = Copy(other);
    KQASSERT(copied);
    return *this;
}

void KQRawMessage::Stamp(const KQCommBuffer& rawContents, const char* description) {
    mHasContents = true;
    mRawData = rawContents;
    mTimeReceived = KQTransportMs();
    // A null text leaves the description empty, since both Set overloads clear it before they call
    // this.
    if (description) mDescription.Set(description);
}

bool KQRawMessage::Set(std::int8_t networkId, const KQCommBuffer& rawContents, const char* description) {
    Clear();
    KQASSERT(networkId != kUnknownNetworkID);
    mNetworkID = networkId;
    Stamp(rawContents, description);
    return true;
}

bool KQRawMessage::Set(const KQAddress& address, const KQCommBuffer& rawContents, const char* description) {
    Clear();
    KQASSERT(address.IsInitialized());
    mNetworkID = kUnknownNetworkID;
    mSourceAddress = address;
    Stamp(rawContents, description);
    return mSourceAddress.IsInitialized();
}

bool KQRawMessage::Copy(const KQRawMessage& other) {
    // Without this test a self-assignment would clear the very contents it is about to copy.
    if (&other == this) return true;
    Clear();
    // Copying an empty message leaves this one as Clear does, with kUnknownNetworkID as the source
    // even if the other held kNoNetworkID.
    if (!other.mHasContents) return true;
    mHasContents = true;
    mNetworkID = other.mNetworkID;
    mSourceAddress = other.mSourceAddress;
    mRawData = other.mRawData;
    mTimeReceived = other.mTimeReceived;
    mDescription = other.mDescription;
    return mNetworkID != kUnknownNetworkID || mSourceAddress.IsInitialized();
}

void KQRawMessage::Clear() {
    mHasContents = false;
    mNetworkID = kUnknownNetworkID;
    mSourceAddress.Reset();
    mRawData.Clear();
    mTimeReceived = 0;
    if (!mDescription.IsEmpty()) mDescription.Clear();
}

KQMessage* KQRawMessage::Decode(const KQMessageRegistry& registry) {
    if (!mHasContents) {
        KQChannelText(1, "Wendmark: Attempt to decode a packet twice\n");
        return nullptr;
    }
    // Lowered before the first check on the bytes, so each failing return below also uses the
    // message up.
    mHasContents = false;
    mRawData.ResetDecode();
    std::uint16_t type = 0;
    const bool typeKnown = mRawData.Decode(&type);
    // Reading the type was only a look ahead; the creator must get the buffer from its first byte,
    // type included.
    mRawData.ResetDecode();
    if (!typeKnown) {
        KQChannelText(1, "Wendmark: Unable to determine packet type\n");
        return nullptr;
    }
    KQMessageCreator creator = nullptr;
    auto entry = registry.Find(type);
    if (entry == registry.End()) return nullptr;
    creator = entry.GetValue();
    if (!creator) return nullptr;
    KQMessage* message = nullptr;
    if (mNetworkID == kUnknownNetworkID) {
        // The creator takes over this heap copy, while mSourceAddress stays with the raw message.
        auto* address = new (std::nothrow) KQAddress(mSourceAddress);
        if (!address) return nullptr;
        message = creator(kUnknownNetworkID, address, &mRawData);
    } else {
        message = creator(mNetworkID, nullptr, &mRawData);
    }
    if (!message) return nullptr;
    if (!message->IsInitialized()) {
        KQChannelLine(1, "Decode: Discarding uninitialized message (type ", type, " from source ",
                      static_cast<int>(mNetworkID), ")");
        delete message;
        return nullptr;
    }
    return message;
}

std::ostream& operator<<(std::ostream& out, const KQRawMessage&) { return out << "KQRawMessage object"; }

std::istream& operator>>(std::istream& in, KQRawMessage&) { return in; }
