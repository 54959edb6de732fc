// KQQDPAckSet: the bookkeeping of reliable delivery on one connected port: the reception
// set (latest ID received, the IDs still missing below it) and the transmission set (the
// ID last sent, the IDs not yet acknowledged). IDs are 16-bit serial numbers.
#pragma once

#include <cstdint>

#include "core/containers/KQSet.h"
#include "transport/qdp/KQQDPPacketElement.h"

// The ID after id: id + 1, and 0 after 65535.
inline std::uint16_t QDPNextPacketID(std::uint16_t id) { return static_cast<std::uint16_t>(id + 1); }
// Serial order modulo 65536: a follows b when (a - b) mod 65536 is 1 to 32767.
inline bool QDPPacketIDFollows(std::uint16_t a, std::uint16_t b) {
    const std::uint16_t distance = static_cast<std::uint16_t>(a - b);
    return distance >= 1 && distance <= 32767;
}
inline bool QDPPacketIDPrecedes(std::uint16_t a, std::uint16_t b) { return QDPPacketIDFollows(b, a); }

class KQQDPAckSet {
public:
    enum Type : std::int32_t { kIllegalAckSet = -1, kReceptionAckSet = 0, kTransmissionAckSet = 1 };
    // What the reception set makes of an arriving reliable element.
    enum class Judgement { kDuplicate, kOutsideWindow, kAccepted };

    KQQDPAckSet() = default;
    KQQDPAckSet(const KQQDPAckSet& other) { *this = other; }
    KQQDPAckSet& operator=(const KQQDPAckSet& other);

    void Initialize(Type type, std::uint16_t startPacketID);
    Type GetType() const { return mType; }

    // Equal to or before the last ID and not missing (on a transmission set: acknowledged).
    bool WasPacketReceived(std::uint16_t packetID) const;
    // Reception: up to the last ID, or at most 16 after it.
    bool IsPacketIDValid(std::uint16_t packetID) const;
    // Reception: records an accepted ID (a gap filled, or the IDs skipped up to it missing).
    void MarkPacketReceived(std::uint16_t packetID);
    // Reception: the latest ID and the missing ones in ascending order, at most 16.
    void GetAck(std::uint16_t* lastPacketReceived, std::uint16_t* nackBuffer, std::uint8_t* numberOfNacks) const;
    // Reception: the judgement of an arriving reliable element, marked when accepted. One
    // whose acceptance would leave more than 16 IDs missing counts as outside the window.
    Judgement Judge(std::uint16_t packetID);

    // Transmission: the ID sent joins the IDs in flight.
    void AddSentPacket(std::uint16_t packetID);
    // Transmission: everything up to lastPacketReceived is acknowledged, less the nacks.
    void ApplyAck(std::uint16_t lastPacketReceived, const std::uint16_t* nackBuffer, std::uint8_t numberOfNacks);
    std::uint16_t LastPacketSent() const;
    std::int32_t NumberOfPacketsInFlight() const;

    std::uint16_t LastPacketID() const { return mLastPacketID; }
    std::int32_t MissingCount() const { return mMissingPackets.GetCount(); }
    bool IsMissing(std::uint16_t packetID) const { return mMissingPackets.Find(packetID) != mMissingPackets.End(); }

private:
    // The IDs missing after an accepted packetID.
    std::int32_t MissingAfter(std::uint16_t packetID) const;

    Type mType = kIllegalAckSet;
    std::uint16_t mLastPacketID = 0;
    KQSet<std::uint16_t> mMissingPackets;
};
