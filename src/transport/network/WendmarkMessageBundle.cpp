/*
 * Packs encoded messages into one message on the sending side and hands them to a connection on
 * the receiving side. Add appends to mMessages and raises the count, and Encode writes both after
 * the base message's fields. On arrival the raw message's decode calls Create, whose constructors
 * read the two fields back through DecodeFields, and Process queues the nested items under the
 * bundle's own source. Register must have run on the network first, or the type has no creator.
 */
#include "transport/network/WendmarkMessageBundle.h"

#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "transport/network/KQConnection.h"
#include "transport/network/KQNetwork.h"

WendmarkMessageBundle::WendmarkMessageBundle() : KQMessage(kWendmarkMessageBundleMessage, kLocalNetworkID) {}

WendmarkMessageBundle::WendmarkMessageBundle(std::int8_t source, KQCommBuffer* buffer) : KQMessage(source, buffer) {
    DecodeFields(buffer);
}

WendmarkMessageBundle::WendmarkMessageBundle(KQAddress* sourceAddress, KQCommBuffer* buffer)
    : KQMessage(sourceAddress, buffer) {
    DecodeFields(buffer);
}

void WendmarkMessageBundle::DecodeFields(KQCommBuffer* buffer) {
    // The base constructor reads its part of the buffer first; if that failed, the fields after it
    // are not touched.
    if (!IsInitialized()) return;
    // Bytes from a peer: a failed field leaves the message uninitialised, which the raw
    // message's decode drops with its line.
    if (!buffer->Decode(&mMessageCount) || !buffer->Decode(&mMessages)) {
        // The count may have been read before the messages failed, so both are emptied and no
        // count stands without its items.
        mMessageCount = 0;
        mMessages.Clear();
        SetUninitialized();
    }
}

bool WendmarkMessageBundle::Encode(KQCommBuffer* buffer) const {
    if (!IsInitialized()) return false;
    const bool dataEncoded = KQMessage::Encode(buffer) && buffer->Encode(mMessageCount) && buffer->Encode(mMessages);
    KQASSERT(dataEncoded);
    return dataEncoded;
}

void WendmarkMessageBundle::Describe(KQString* description) const {
    if (!KQVERIFY_TEXT(description, "description")) return;
    description->Set(IsInitialized() ? "WendmarkMessageBundle object" : "Uninitialized WendmarkMessageBundle object");
}

KQMessage* WendmarkMessageBundle::Clone() const { return new (std::nothrow) WendmarkMessageBundle(*this); }

void WendmarkMessageBundle::Process(KQConnection* connection) {
    if (!connection || !KQVERIFY(connection->IsInitialized())) return;
    if (Source() == kUnknownNetworkID && SourceAddress()) {
        connection->QueueBundledMessages(*SourceAddress(), mMessageCount, mMessages);
    } else if (Source() != kUnknownNetworkID) {
        connection->QueueBundledMessages(Source(), mMessageCount, mMessages);
    }
    // The queue call has been given the items by now; emptying the bundle keeps a second Process
    // from queueing them again.
    Clear();
}

// Takes ownership of sourceAddress: a built message receives it, and the failing paths that hold
// one delete it. An address goes with kUnknownNetworkID and with no other id; a mismatch gives
// null.
KQMessage* WendmarkMessageBundle::Create(std::int8_t sourceID, KQAddress* sourceAddress, KQCommBuffer* buffer) {
    if (!KQVERIFY(buffer)) {
        delete sourceAddress;
        return nullptr;
    }
    if (sourceID == kUnknownNetworkID) {
        if (!KQVERIFY(sourceAddress)) return nullptr;
        auto* message = new (std::nothrow) WendmarkMessageBundle(sourceAddress, buffer);
        if (!message) delete sourceAddress;
        return message;
    }
    if (!KQVERIFY(!sourceAddress)) {
        delete sourceAddress;
        return nullptr;
    }
    return new (std::nothrow) WendmarkMessageBundle(sourceID, buffer);
}

void WendmarkMessageBundle::Register(KQNetwork* network) {
    if (KQVERIFY(network)) network->RegisterMessageType(kWendmarkMessageBundleMessage, &WendmarkMessageBundle::Create);
}

std::uint16_t WendmarkMessageBundle::Add(const KQCommBuffer& message) {
    // The count rises only after the append succeeded, so it keeps matching the number of nested
    // items.
    if (mMessages.Encode(message)) ++mMessageCount;
    return mMessageCount;
}

void WendmarkMessageBundle::Clear() {
    mMessageCount = 0;
    mMessages.Clear();
}
