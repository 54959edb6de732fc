// KQQDPPacketWriter and KQQDPPacketReader: one QDP datagram built element by element
// behind its table of contents, and a received one walked element by element.
#pragma once

#include <cstdint>

#include "transport/qdp/KQQDPPacketElement.h"
#include "transport/qdp/KQQDPPacketTOC.h"

class KQDataPool;

// Builds into a caller's buffer of the settings' maximum payload size. Voice elements are
// added after every other element, so that the datagram is its data part, then its voice part.
class KQQDPPacketWriter {
public:
    void Begin(std::uint8_t* buffer, std::uint32_t maximumSize);
    // Room in the table and in the buffer for one more element of the size, outside the
    // room held back by Reserve.
    bool CanAdd(std::uint32_t packedSize) const;
    // A table entry is free outside the held-back room.
    bool CanAddAny() const { return mTOC.BytesUsed() + mReservedTable < kQDPMaximumNumberOfElements; }
    // Holds back bytes and table entries from the elements added until Release.
    void Reserve(std::uint32_t bytes, std::uint32_t tableEntries);
    void Release() {
        mReservedSize = 0;
        mReservedTable = 0;
    }
    // Writes the element when it fits; false (nothing written) when it does not. An
    // element that may use the held-back room says so (overReserve).
    bool Add(const KQQDPPacketElement& element, bool overReserve = false);
    // Writes the table of contents; the datagram's length, 0 when it holds no element
    // (such a packet is not sent).
    std::uint32_t Finish();

    const KQQDPPacketTOC& TOC() const { return mTOC; }
    // The table and the non-voice elements, and the voice elements after them.
    std::uint32_t DataLength() const { return mDataLength; }
    std::uint32_t VoiceLength() const { return mVoiceLength; }
    std::uint32_t SizeRemaining() const { return mSizeRemaining > mReservedSize ? mSizeRemaining - mReservedSize : 0; }

private:
    KQQDPPacketTOC mTOC;
    std::uint8_t* mBuffer = nullptr;
    std::uint32_t mSizeRemaining = 0;
    std::uint32_t mDataLength = 0;
    std::uint32_t mVoiceLength = 0;
    std::uint32_t mReservedSize = 0;
    std::uint32_t mReservedTable = 0;
};

// Every field comes from an unauthenticated sender: an element of size 0, a fixed-size
// control element whose size is not its own, an ack below its overhead or with more than
// 16 nacks, a data element below its overhead, one naming port 255, one of an unknown kind,
// and a data element for whose payload the pool has no buffer are passed over, and the
// elements after them are still read. The first element that would end past the datagram
// ends the walk.
class KQQDPPacketReader {
public:
    // False for a datagram shorter than the table of contents or with an invalid one.
    bool Begin(const std::uint8_t* datagram, std::uint32_t size);
    // The next element to act on, or null after the last. A data element's payload
    // belongs to the caller (KQQDPReleasePayload gives it back).
    KQQDPPacketElement* Next(KQDataPool* pool);

    const KQQDPPacketTOC& TOC() const { return mTOC; }
    // Elements passed over so far.
    std::uint32_t Dropped() const { return mDropped; }

private:
    // The element of the kind byte, or null for an unknown kind.
    KQQDPPacketElement* ElementFor(std::uint8_t kind);
    static bool PortsAreValid(const KQQDPPacketElement& element);

    KQQDPPacketTOC mTOC;
    const std::uint8_t* mDatagram = nullptr;
    std::uint32_t mSize = 0;
    std::uint32_t mPosition = 0;
    std::uint8_t mNextElement = 0;
    std::uint32_t mDropped = 0;

    KQQDPReliableRequestOpenPacketElement mRequestOpen;
    KQQDPReliableAcknowledgeOpenPacketElement mAcknowledgeOpen;
    KQQDPReliableOpenCompletePacketElement mOpenComplete;
    KQQDPPingPacketElement mPing;
    KQQDPReliableClosePacketElement mClose;
    KQQDPAckPacketElement mAck;
    KQQDPResetPacketElement mReset;
    KQQDPOrderedReliablePacketElement mOrdered;
    KQQDPUnorderedReliablePacketElement mUnordered;
    KQQDPUnreliableDataPacketElement mUnreliable;
    KQQDPVoiceDataPacketElement mVoice;
};
