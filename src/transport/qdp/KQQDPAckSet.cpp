#include "transport/qdp/KQQDPAckSet.h"

#include "core/debug/KQAssert.h"

KQQDPAckSet& KQQDPAckSet::operator=(const KQQDPAckSet& other) {
    if (this == &other) return *this;
    mType = other.mType;
    mLastPacketID = other.mLastPacketID;
    mMissingPackets.Clear();
    for (auto it = other.mMissingPackets.Begin(); it != other.mMissingPackets.End(); ++it) mMissingPackets.Insert(*it);
    return *this;
}

void KQQDPAckSet::Initialize(Type type, std::uint16_t startPacketID) {
    mType = type;
    mLastPacketID = startPacketID;
    mMissingPackets.Clear();
}

bool KQQDPAckSet::WasPacketReceived(std::uint16_t packetID) const {
    KQASSERT(mType != kIllegalAckSet);
    if (packetID != mLastPacketID && !QDPPacketIDPrecedes(packetID, mLastPacketID)) return false;
    return !IsMissing(packetID);
}

bool KQQDPAckSet::IsPacketIDValid(std::uint16_t packetID) const {
    KQASSERT(mType == kReceptionAckSet);
    if (packetID == mLastPacketID || QDPPacketIDPrecedes(packetID, mLastPacketID)) return true;
    return static_cast<std::uint16_t>(packetID - mLastPacketID) <= kQDPMaxReliablePacketsInFlight;
}

std::int32_t KQQDPAckSet::MissingAfter(std::uint16_t packetID) const {
    if (QDPPacketIDPrecedes(packetID, mLastPacketID)) return mMissingPackets.GetCount() - (IsMissing(packetID) ? 1 : 0);
    if (packetID == mLastPacketID) return mMissingPackets.GetCount();
    return mMissingPackets.GetCount() + static_cast<std::uint16_t>(packetID - mLastPacketID) - 1;
}

void KQQDPAckSet::MarkPacketReceived(std::uint16_t packetID) {
    KQASSERT(mType == kReceptionAckSet);
    KQASSERT(!WasPacketReceived( packetID ));
    KQASSERT(IsPacketIDValid( packetID ));
    if (QDPPacketIDPrecedes(packetID, mLastPacketID)) {
        mMissingPackets.Remove(packetID);
    } else if (QDPPacketIDFollows(packetID, mLastPacketID)) {
        for (std::uint16_t id = QDPNextPacketID(mLastPacketID); id != packetID; id = QDPNextPacketID(id))
            mMissingPackets.Insert(id);
        mLastPacketID = packetID;
    }
    KQASSERT(mMissingPackets.GetCount() <= kQDPMaxReliablePacketsInFlight);
}

KQQDPAckSet::Judgement KQQDPAckSet::Judge(std::uint16_t packetID) {
    if (WasPacketReceived(packetID)) return Judgement::kDuplicate;
    if (!IsPacketIDValid(packetID) || MissingAfter(packetID) > kQDPMaxReliablePacketsInFlight)
        return Judgement::kOutsideWindow;
    MarkPacketReceived(packetID);
    return Judgement::kAccepted;
}

void KQQDPAckSet::GetAck(std::uint16_t* lastPacketReceived, std::uint16_t* nackBuffer,
                         std::uint8_t* numberOfNacks) const {
    KQASSERT(mType == kReceptionAckSet);
    const bool haveLast = KQVERIFY(lastPacketReceived);
    const bool haveNacks = KQVERIFY(nackBuffer);
    const bool haveCount = KQVERIFY(numberOfNacks);
    if (!haveLast || !haveNacks || !haveCount) return;
    *lastPacketReceived = mLastPacketID;
    // The set is ordered by value: ascending numeric order, as the element carries it.
    std::uint8_t count = 0;
    for (auto it = mMissingPackets.Begin(); it != mMissingPackets.End() && count < kQDPMaxReliablePacketsInFlight; ++it)
        nackBuffer[count++] = *it;
    *numberOfNacks = count;
}

void KQQDPAckSet::AddSentPacket(std::uint16_t packetID) {
    KQASSERT(mType == kTransmissionAckSet);
    mLastPacketID = packetID;
    mMissingPackets.Insert(packetID);
}

void KQQDPAckSet::ApplyAck(std::uint16_t lastPacketReceived, const std::uint16_t* nackBuffer,
                           std::uint8_t numberOfNacks) {
    KQASSERT(mType == kTransmissionAckSet);
    if (numberOfNacks > 0 && !KQVERIFY(nackBuffer)) return;
    const std::uint8_t nackCount = numberOfNacks < kQDPMaxReliablePacketsInFlight ? numberOfNacks
                                                                                 : kQDPMaxReliablePacketsInFlight;
    auto nacked = [&](std::uint16_t id) {
        for (std::uint8_t i = 0; i < nackCount; ++i)
            if (nackBuffer[i] == id) return true;
        return false;
    };
    // The acknowledged IDs are gathered first and removed after the walk, a few at a time.
    bool more = true;
    while (more) {
        std::uint16_t acknowledged[kQDPMaxReliablePacketsInFlight];
        std::uint32_t count = 0;
        more = false;
        for (auto it = mMissingPackets.Begin(); it != mMissingPackets.End(); ++it) {
            const std::uint16_t id = *it;
            if (id != lastPacketReceived && !(QDPPacketIDPrecedes(id, lastPacketReceived) && !nacked(id))) continue;
            if (count == kQDPMaxReliablePacketsInFlight) {
                more = true;
                break;
            }
            acknowledged[count++] = id;
        }
        for (std::uint32_t i = 0; i < count; ++i) mMissingPackets.Remove(acknowledged[i]);
    }
}

std::uint16_t KQQDPAckSet::LastPacketSent() const {
    KQASSERT(mType == kTransmissionAckSet);
    return mLastPacketID;
}

std::int32_t KQQDPAckSet::NumberOfPacketsInFlight() const {
    KQASSERT(mType == kTransmissionAckSet);
    return mMissingPackets.GetCount();
}
