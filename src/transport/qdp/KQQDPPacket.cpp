#include "transport/qdp/KQQDPPacket.h"

#include "core/debug/KQAssert.h"

void KQQDPPacketWriter::Begin(std::uint8_t* buffer, std::uint32_t maximumSize) {
    mTOC.Reset();
    mBuffer = buffer;
    mSizeRemaining = maximumSize > kQDPPacketTOCSize ? maximumSize - kQDPPacketTOCSize : 0;
    mDataLength = kQDPPacketTOCSize;
    mVoiceLength = 0;
    Release();
}

void KQQDPPacketWriter::Reserve(std::uint32_t bytes, std::uint32_t tableEntries) {
    mReservedSize = bytes;
    mReservedTable = tableEntries;
}

bool KQQDPPacketWriter::CanAdd(std::uint32_t packedSize) const {
    return mBuffer && packedSize > 0 && packedSize <= SizeRemaining() &&
           mTOC.BytesUsed() + packedSize / 255 + mReservedTable < kQDPMaximumNumberOfElements &&
           mTOC.NumberOfElements() < kQDPMaximumNumberOfElements;
}

bool KQQDPPacketWriter::Add(const KQQDPPacketElement& element, bool overReserve) {
    const std::uint32_t size = element.PackedSize();
    const std::uint32_t reservedSize = mReservedSize;
    const std::uint32_t reservedTable = mReservedTable;
    if (overReserve) Release();
    const bool fits = CanAdd(size);
    mReservedSize = reservedSize;
    mReservedTable = reservedTable;
    if (!fits) return false;
    const bool voice = element.GetType() == kQDPVoicePacket;
    // Voice goes last: nothing else may follow it.
    if (!KQVERIFY(voice || mVoiceLength == 0)) return false;
    element.Write(mBuffer + mDataLength + mVoiceLength);
    mTOC.AddElement(size);
    mSizeRemaining -= size;
    if (voice) {
        mVoiceLength += size;
    } else {
        mDataLength += size;
    }
    return true;
}

std::uint32_t KQQDPPacketWriter::Finish() {
    if (!mBuffer || mTOC.NumberOfElements() == 0) return 0;
    mTOC.Write(mBuffer);
    return mDataLength + mVoiceLength;
}

bool KQQDPPacketReader::Begin(const std::uint8_t* datagram, std::uint32_t size) {
    mDatagram = datagram;
    mSize = size;
    mPosition = kQDPPacketTOCSize;
    mNextElement = 0;
    mDropped = 0;
    mTOC.Reset();
    if (!datagram || size < kQDPPacketTOCSize) {
        const std::uint8_t none[kQDPPacketTOCSize] = {};
        mTOC.Read(none);  // invalid: no magic
        return false;
    }
    mTOC.Read(datagram);
    return mTOC.IsValid();
}

KQQDPPacketElement* KQQDPPacketReader::ElementFor(std::uint8_t kind) {
    const std::uint8_t type = kind & 0x0F;
    const std::uint8_t control = kind >> 4;
    if (type == kQDPControlPacket) {
        switch (control) {
            case kQDPRequestOpenControl: return &mRequestOpen;
            case kQDPAcknowledgeOpenControl: return &mAcknowledgeOpen;
            case kQDPOpenCompleteControl: return &mOpenComplete;
            case kQDPPingControl: return &mPing;
            case kQDPReliableCloseControl: return &mClose;
            case kQDPAckControl: return &mAck;
            case kQDPResetControl: return &mReset;
            default: return nullptr;
        }
    }
    if (control != kQDPNoControl) return nullptr;
    switch (type) {
        case kQDPOrderedReliablePacket: return &mOrdered;
        case kQDPUnorderedReliablePacket: return &mUnordered;
        case kQDPUnreliablePacket: return &mUnreliable;
        case kQDPVoicePacket: return &mVoice;
        default: return nullptr;
    }
}

bool KQQDPPacketReader::PortsAreValid(const KQQDPPacketElement& element) {
    auto ok = [](std::uint8_t a, std::uint8_t b) { return a != kQDPNoLogicalPort && b != kQDPNoLogicalPort; };
    if (element.GetType() != kQDPControlPacket) {
        const auto& data = static_cast<const KQQDPDataPacketElement&>(element);
        return ok(data.mReceiverPort, data.mSenderPort);
    }
    switch (element.GetControlType()) {
        case kQDPRequestOpenControl: {
            const auto& e = static_cast<const KQQDPReliableRequestOpenPacketElement&>(element);
            return ok(e.mListeningPort, e.mInitiatingPort);
        }
        case kQDPAcknowledgeOpenControl: {
            const auto& e = static_cast<const KQQDPReliableAcknowledgeOpenPacketElement&>(element);
            return ok(e.mListeningPort, e.mInitiatingPort);
        }
        case kQDPOpenCompleteControl: {
            const auto& e = static_cast<const KQQDPReliableOpenCompletePacketElement&>(element);
            return ok(e.mListeningPort, e.mInitiatingPort);
        }
        case kQDPReliableCloseControl: {
            const auto& e = static_cast<const KQQDPReliableClosePacketElement&>(element);
            return ok(e.mReceiverPort, e.mSenderPort);
        }
        case kQDPAckControl: {
            const auto& e = static_cast<const KQQDPAckPacketElement&>(element);
            return ok(e.mDataTransmissionPort, e.mAckTransmissionPort);
        }
        case kQDPResetControl: {
            const auto& e = static_cast<const KQQDPResetPacketElement&>(element);
            return ok(e.mRecipientPort, e.mClaimedPeeredPort);
        }
        default: return true;  // the ping names no port
    }
}

KQQDPPacketElement* KQQDPPacketReader::Next(KQDataPool* pool) {
    if (!mDatagram || !mTOC.IsValid()) return nullptr;
    while (mNextElement < mTOC.NumberOfElements()) {
        const std::uint16_t size = mTOC.ElementSize(mNextElement);
        if (mPosition + size > mSize) {  // it and every later element are ignored
            mNextElement = mTOC.NumberOfElements();
            return nullptr;
        }
        const std::uint8_t* bytes = mDatagram + mPosition;
        ++mNextElement;
        mPosition += size;
        KQQDPPacketElement* element = size > 0 ? ElementFor(bytes[0]) : nullptr;
        if (!element) {
            ++mDropped;
            continue;
        }
        bool sized = false;
        if (element == &mAck) {
            sized = size >= KQQDPAckPacketElement::OverheadPackedSize() &&
                    (size - KQQDPAckPacketElement::OverheadPackedSize()) / 2u <= kQDPMaxReliablePacketsInFlight;
            if (sized) mAck.Read(bytes, size);
        } else if (element->GetType() != kQDPControlPacket) {
            auto* data = static_cast<KQQDPDataPacketElement*>(element);
            sized = size >= data->OverheadPackedSize();
            if (sized) {
                data->Read(bytes, size, pool);
                // No buffer for the payload: the element is dropped (reliable data comes again).
                if (size > data->OverheadPackedSize() && !data->mPayload) sized = false;
            }
        } else {
            element->Reset();
            sized = size == element->PackedSize();
            if (sized) element->Read(bytes);
        }
        if (sized && !PortsAreValid(*element)) {
            KQQDPReleasePayload(element);
            sized = false;
        }
        if (!sized) {
            ++mDropped;
            continue;
        }
        return element;
    }
    return nullptr;
}
