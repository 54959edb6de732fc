// KQQDPDataRecord: one piece of data a channel keeps (waiting to be sent, sent and not yet
// acknowledged, or received and not yet read), and the keys its queues search by.
#pragma once

#include <cstdint>

#include "core/containers/KQIndexedQueue.h"
#include "core/streams/KQDataPool.h"
#include "transport/qdp/KQQDPAckSet.h"

struct KQQDPDataRecord {
    std::uint32_t mTime = 0;  // ms: when a sent record was last sent
    std::uint8_t mSenderPort = 255;
    std::uint8_t mReceiverPort = 255;
    std::uint16_t mSequenceNumber = 0xFFFF;  // reliable data; 0xFFFF while unassigned
    KQDataPoolBuffer* mPayload = nullptr;     // owned by the record
};

// Pending unordered and unreliable data: the sender port (255: any) and a largest payload.
struct KQQDPSenderAndSizeKey {
    std::uint8_t port;
    std::uint32_t sizeLimit;
};
// Pending voice and the sent queues: the sender port.
struct KQQDPSenderKey {
    std::uint8_t port;
};
// The received datagram and unordered queues: the receiver port.
struct KQQDPReceiverKey {
    std::uint8_t port;
};
// The received ordered queue: the receiver port and the sequence number. (65535 is a
// sequence number like any other, so it never stands for "any" here.)
struct KQQDPReceiverAndSequenceKey {
    std::uint8_t port;
    std::uint16_t sequenceNumber;
};

inline bool KQQueueMatches(const KQQDPDataRecord& record, const KQQDPSenderAndSizeKey& key) {
    const std::uint32_t size = record.mPayload ? record.mPayload->UsedSize() : 0;
    return (key.port == 255 || record.mSenderPort == key.port) && size <= key.sizeLimit;
}
inline bool KQQueueMatches(const KQQDPDataRecord& record, const KQQDPSenderKey& key) {
    return record.mSenderPort == key.port;
}
inline bool KQQueueMatches(const KQQDPDataRecord& record, const KQQDPReceiverKey& key) {
    return record.mReceiverPort == key.port;
}
inline bool KQQueueMatches(const KQQDPDataRecord& record, const KQQDPReceiverAndSequenceKey& key) {
    return record.mReceiverPort == key.port && record.mSequenceNumber == key.sequenceNumber;
}

// The sent queues: a record of the port whose packet the peer has acknowledged.
struct KQQDPAcknowledgedKey {
    std::uint8_t port;
    const KQQDPAckSet* transmissionSet;
};
inline bool KQQueueMatches(const KQQDPDataRecord& record, const KQQDPAcknowledgedKey& key) {
    return record.mSenderPort == key.port && key.transmissionSet->WasPacketReceived(record.mSequenceNumber);
}

// A buffer of pool holding a copy of bytes to send; null when the pool has none (or size
// is 0). Data to send may not take the last quarter of the pool's records or blocks: that
// room is kept for data arriving, so that two consoles whose pools are full of data for
// each other still receive, acknowledge and so free what they sent.
KQDataPoolBuffer* KQQDPCopyToPoolForSending(KQDataPool* pool, const std::uint8_t* bytes, std::uint16_t size);

using KQQDPDataQueue = KQIndexedQueue<KQQDPDataRecord>;
