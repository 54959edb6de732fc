/*
 * Keeps the table from message type to creator and runs the receive loop that turns a connection's
 * raw messages into objects, processes them and deletes them. A type claimed by two different
 * creators is handed to DuplicateHandler, which yields no message, so the loop drops it.
 */
#include "transport/network/KQNetwork.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQCommBuffer.h"
#include "transport/library/KQWendmark.h"
#include "transport/network/KQConnection.h"
#include "transport/network/KQRawMessage.h"

KQNetwork::KQNetwork(KQNetworkInfo* info, void* userValue) : mNetworkInfo(info), mUserValue(userValue) {
    mInitialized = KQVERIFY_TEXT(info, "info");
}

KQNetwork::~KQNetwork() {
    mNetworkInfo = nullptr;
    mUserValue = nullptr;
}

// Registering the same creator twice is harmless. If type 5 has creator A and B is then
// registered, neither decodes it any more: DuplicateHandler takes the entry, and registering A
// again is reported too. Only UnregisterMessageType frees the type for a new creator.
void KQNetwork::RegisterMessageType(std::uint16_t type, KQMessageCreator creator) {
    KQMessageCreator existing = nullptr;
    if (!mRegistry.Lookup(type, existing)) {
        mRegistry.Insert(type, creator);
        return;
    }
    if (existing == creator) return;
    KQVERIFY_TEXT(false, "location->second == handler");
    mRegistry.Remove(type);
    mRegistry.Insert(type, &KQNetwork::DuplicateHandler);
}

void KQNetwork::UnregisterMessageType(std::uint16_t type) { mRegistry.Remove(type); }

KQMessage* KQNetwork::DuplicateHandler(std::int8_t, KQAddress* sourceAddress, KQCommBuffer* buffer) {
    // The creator owns what it is handed.
    delete sourceAddress;
    if (!KQVERIFY_TEXT(buffer, "data != NULL")) return nullptr;
    buffer->ResetDecode();
    std::uint16_t type = 0;
    buffer->Decode(&type);
    KQChannelLine(1, "Duplicate Handler KQMessage Received, KQMessage Type ", type);
    return nullptr;
}

// The base knows no peers, and this answer turns off the second decode in ProcessConnection.
std::int8_t KQNetwork::NetworkIDOfSource(const KQConnection&, const KQAddress&) const { return kUnknownNetworkID; }

void KQNetwork::ProcessConnection(KQConnection** connection) {
    if (!KQVERIFY_TEXT(connection, "connection != NULL") || !*connection || !(*connection)->IsActive()) return;
    (*connection)->Update();
    KQVERIFY_TEXT(*connection, "(*connection)");
    // Every condition is tested again for each message, since processing one may pause or stop the
    // network or clear the caller's connection pointer. Messages not yet read then stay in the
    // connection's queue.
    while (IsActive() && *connection && (*connection)->MessageWaiting() && !IsMessageProcessingPaused()) {
        KQRawMessage raw;
        const bool messageRead = (*connection)->ReadMessage(&raw);
        if (!KQVERIFY(messageRead)) return;
        // From an address on a shared connection: a message that only a known peer may send
        // (a game message) is that peer's when the address is one of its ports.
        const std::int8_t peer =
            raw.NetworkID() == kUnknownNetworkID ? NetworkIDOfSource(**connection, raw.SourceAddress()) : kUnknownNetworkID;
        // Copied before the first decode, so the second try starts from the bytes as they arrived;
        // without a known peer the copy is skipped.
        const KQCommBuffer bytes = peer != kUnknownNetworkID ? raw.RawData() : KQCommBuffer();
        KQMessage* message = raw.Decode(mRegistry);
        // The address form goes first and wins if a creator accepts it. Otherwise, for an address
        // belonging to peer 3, the same bytes are decoded again as coming from id 3.
        if (!message && peer != kUnknownNetworkID) {
            KQRawMessage own;
            own.Set(peer, bytes);
            message = own.Decode(mRegistry);
        }
        const bool log = WendmarkMessageLogging();
        if (!message) {
            if (log) {
                KQChannelText(1, "ProcessConnection: Unregistered message received from ");
                KQChannelLine(1, static_cast<int>((*connection)->PortID()));
            }
            // The raw message has already left the queue, so it is dropped and the loop goes on to
            // the next.
            continue;
        }
        if (message->Source() == kOutputOnlyNetworkID) {
            // Only a creator can give a message this source; none of ours does.
            KQASSERT(message->Source() != kOutputOnlyNetworkID);
            if (log) KQChannelLine(1, "ProcessConnection: Discarded ", *message, " from an OutputOnly (*connection)");
        } else {
            if (log) KQChannelLine(1, "ProcessConnection: Processing ", *message, " from ", static_cast<int>(message->Source()));
            message->Process(*connection);
        }
        // The loop owns the message, so Process must not keep a pointer to it.
        delete message;
    }
}
