// The channel's packet assembly (one datagram at a time) and its statistics report.
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQDataPool.h"
#include "transport/library/KQTransportClock.h"
#include "transport/library/KQWendmark.h"
#include "transport/qdp/KQQDPChannel.h"
#include "transport/qdp/KQQDPMultiplexer.h"
#include "transport/qdp/KQQDPPacket.h"
#include "transport/settings/KQQDPNetworkInfo.h"

namespace {

// A record without a payload counts as size 0, the same reading KQQueueMatches takes for the size
// key, so a record that matched a size limit is measured the same way when the writer is asked for
// room.
std::uint16_t PayloadSize(const KQQDPDataRecord& record) { return record.mPayload ? record.mPayload->UsedSize() : 0; }

// Hands the element the record's payload pointer, not the bytes. The record still owns the buffer,
// so each caller decides after Add whether the buffer goes on to a sent queue or back to the pool.
void FillReliable(KQQDPDataPacketElement& element, const KQQDPDataRecord& record) {
    element.mReceiverPort = record.mReceiverPort;
    element.mSenderPort = record.mSenderPort;
    element.mSequenceNumber = record.mSequenceNumber;
    element.mPayload = record.mPayload;
}

bool TableFull(const KQQDPPacketWriter& writer) { return !writer.CanAddAny(); }

}  // namespace

void KQQDPChannel::LogLine(const char* text) const {
    KQChannelText(1, "KQQDPChannel@", static_cast<const void*>(this), text);
}

void KQQDPChannel::LogVerbose(const char* text) const {
    if (WendmarkMessageLogging()) LogLine(text);
}

// The mean is weighted by the packets sent before this one, so BuildPacket must make these calls
// before it raises mPacketsSent. With an average of 2 over 3 packets, a value of 6 gives (2 * 3 +
// 6) / 4 = 3. While no packet has been sent, the value itself becomes the mean.
void KQQDPChannel::Delayed(float& average, std::uint32_t& maximum, std::uint32_t value) const {
    const auto n = static_cast<long double>(mStatistics.mPacketsSent);
    average = static_cast<float>((average * n + value) / (n + 1));
    if (value > maximum) maximum = value;
}

// Resends from the head of a sent queue that stays sorted by mTime, because new and resent records
// alike join the tail stamped with the current time. A record resent here has just been stamped,
// so with a delay above zero the walk ends when it comes round again. When Add refuses, the record
// keeps its old time and place and is still due for the next packet.
void KQQDPChannel::WriteRetransmissions(KQQDPPacketWriter& writer, KQQDPDataQueue& sent, bool ordered,
                                        std::uint32_t delay, std::uint32_t timeMs) {
    KQQDPDataRecord record;
    while (!TableFull(writer) && sent.PeekHead(&record)) {
        // Later records were sent later: the first not yet due ends the walk.
        if (!KQTransportMsElapsed(record.mTime, delay, timeMs)) return;
        const KQQDPPortRecord& port = mOwner->GetPort(record.mSenderPort);
        // The type is tested first, so the set is asked about a sequence number only while it is a
        // transmission set. A record whose port has no such set any more, or whose packet has
        // arrived, leaves the queue here, and its payload must be released because the queue was
        // its last holder.
        if (port.mTransmissionAckSet.GetType() != KQQDPAckSet::kTransmissionAckSet ||
            port.mTransmissionAckSet.WasPacketReceived(record.mSequenceNumber)) {
            KQDataPool::Release(record.mPayload);
            sent.RemoveHead();
            continue;
        }
        // Both kinds live on the stack and the base reference picks the one to fill, so the
        // ordered and unordered queues share the rest of the loop.
        KQQDPOrderedReliablePacketElement orderedElement;
        KQQDPUnorderedReliablePacketElement unorderedElement;
        KQQDPDataPacketElement& element = ordered ? static_cast<KQQDPDataPacketElement&>(orderedElement)
                                                  : static_cast<KQQDPDataPacketElement&>(unorderedElement);
        FillReliable(element, record);
        // Data cut when nothing was held back may need the whole packet: a due
        // retransmission goes first, and the Acks follow in a later packet.
        if (!writer.Add(element, true)) return;
        ++mStatistics.mRetransmittedElements;
        if (WendmarkMessageLogging()) {
            if (ordered) {
                KQChannelText(1, "KQQDPChanne@", static_cast<const void*>(this),
                              ": Retransmitting ordered reliable packet sequence number ", record.mSequenceNumber, '\n');
            } else {
                KQChannelText(1, "KQQDPChannel@", static_cast<const void*>(this),
                              ": Retransmitting unordered reliable packet sequence number ", record.mSequenceNumber,
                              '\n');
            }
        }
        // Moving the record to the tail with a fresh time keeps the queue sorted, which the early
        // return above depends on. The sequence number and the payload stay the same: this is the
        // same packet again, not a new one in flight.
        sent.RemoveHead();
        record.mTime = timeMs;
        sent.AddTail(record);
    }
    if (TableFull(writer) && !sent.IsEmpty())
        LogVerbose(ordered ? ": Table of contents full with ordered reliable retransmission packets still pending transmission\n"
                           : ": Table of contents full with unordered reliable retransmission packets still pending transmission\n");
}

// Cuts at most one chunk per port and packet from the front of the port's framing buffer, which is
// a byte stream without message borders. Returns the bytes still waiting over the active ordered
// ports, including those held back by a closed window or a refused pool copy.
std::uint32_t KQQDPChannel::WriteNewOrderedData(KQQDPPacketWriter& writer, std::uint32_t timeMs) {
    std::uint32_t delayed = 0;
    bool stopped = false;
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it) {
        const std::uint8_t local = *it;
        KQQDPPortRecord& port = mOwner->GetPort(local);
        if (port.mPortType != kQDPOrderedReliablePort || port.mPortState != kQDPActive ||
            port.mReliableFramingBufferUsed == 0 || !port.mReliableFramingBuffer)
            continue;
        const std::uint32_t waiting = port.mReliableFramingBufferUsed;
        // An element takes five bytes beside its payload, so n is the whole element, limited by
        // the room left. With 1000 bytes waiting and 405 free, n is 405 and the chunk 400, leaving
        // 600 for a later packet; with 100 waiting, n is 105 and the buffer empties.
        const std::uint32_t n = waiting + 5u < writer.SizeRemaining() ? waiting + 5u : writer.SizeRemaining();
        // At five bytes or fewer there is no room for even one payload byte, and the subtraction
        // below would give an empty chunk or wrap.
        if (n > 5) {
            const auto chunk = static_cast<std::uint16_t>(n - 5);
            if (port.mTransmissionAckSet.NumberOfPacketsInFlight() < kQDPMaxReliablePacketsInFlight && writer.CanAdd(n)) {
                // The copy is made before the port is touched. If it is refused, the bytes stay in
                // the framing buffer and no sequence number is used up, so a later packet can try
                // again with the same data.
                KQDataPoolBuffer* payload = CopyForSending(port.mReliableFramingBuffer, chunk);
                if (payload) {
                    // The remainder moves to the front so that the next chunk again starts at
                    // offset 0. Source and destination overlap whenever more than a chunk remains,
                    // hence memmove and not memcpy.
                    std::memmove(port.mReliableFramingBuffer, port.mReliableFramingBuffer + chunk, waiting - chunk);
                    port.mReliableFramingBufferUsed = static_cast<std::uint16_t>(waiting - chunk);
                    const std::uint16_t id = QDPNextPacketID(port.mTransmissionAckSet.LastPacketSent());
                    // Registering the number makes the packet count against the window, and makes
                    // LastPacketSent give the right predecessor for the next chunk.
                    port.mTransmissionAckSet.AddSentPacket(id);
                    const KQQDPDataRecord record{timeMs, local, port.mPeerAddress.LogicalPort(), id, payload};
                    KQQDPOrderedReliablePacketElement element;
                    FillReliable(element, record);
                    writer.Add(element);
                    if (!mSentOrderedData.AddTail(record)) KQDataPool::Release(payload);
                }
            } else {
                stopped = true;
            }
        } else {
            stopped = true;
        }
        delayed += port.mReliableFramingBufferUsed;
    }
    if (stopped) LogVerbose(": Table of contents full with ordered reliable data still pending transmission\n");
    return delayed;
}

// Sends the pending records that fit, taking a sequence number for each and moving it to the sent
// queue. When the record found belongs to a port whose window is full, the walk ends and the
// record stays pending.
void KQQDPChannel::WriteNewUnorderedData(KQQDPPacketWriter& writer, std::uint32_t timeMs) {
    KQQDPDataRecord record;
    // The test for more than five bytes also protects the unsigned subtraction below, which would
    // otherwise wrap to a huge size limit and match every record.
    while (!TableFull(writer) && writer.SizeRemaining() > 5) {
        const KQQDPSenderAndSizeKey key{kAnyLogicalPort, writer.SizeRemaining() - 5u};
        if (!mPendingUnorderedData.Find(key, &record)) return;
        KQQDPPortRecord& port = mOwner->GetPort(record.mSenderPort);
        if (port.mTransmissionAckSet.GetType() != KQQDPAckSet::kTransmissionAckSet ||
            port.mTransmissionAckSet.NumberOfPacketsInFlight() >= kQDPMaxReliablePacketsInFlight ||
            !writer.CanAdd(5u + PayloadSize(record)))
            return;
        // The number is assigned only when the record really goes out. Records can overtake each
        // other in the pending queue, so numbering them earlier would put them on the wire out of
        // sequence.
        record.mSequenceNumber = QDPNextPacketID(port.mTransmissionAckSet.LastPacketSent());
        port.mTransmissionAckSet.AddSentPacket(record.mSequenceNumber);
        record.mTime = timeMs;
        KQQDPUnorderedReliablePacketElement element;
        FillReliable(element, record);
        writer.Add(element);
        // This must be the key used by Find, computed before Add used up room. With 300 bytes free
        // the limit is 295 and a 200-byte record matches; a key computed now would allow less than
        // 100 bytes and miss it. The payload is not released, as ownership passes to the sent
        // queue.
        mPendingUnorderedData.Remove(key);
        if (!mSentUnorderedData.AddTail(record)) KQDataPool::Release(record.mPayload);
    }
    if (TableFull(writer) && !mPendingUnorderedData.IsEmpty())
        LogVerbose(": Table of contents full with unordered reliable packets still pending transmission\n");
}

// Datagrams are written once, with no window, sequence number or sent queue, so the payload goes
// back to the pool as soon as Add has taken the element. If Add refuses, the record stays pending
// with its payload.
void KQQDPChannel::WriteUnreliableData(KQQDPPacketWriter& writer) {
    KQQDPDataRecord record;
    while (!TableFull(writer) && writer.SizeRemaining() > 3) {
        // A smaller datagram overtakes a larger one that does not fit.
        const KQQDPSenderAndSizeKey key{kAnyLogicalPort, writer.SizeRemaining() - 3u};
        if (!mPendingUnreliableData.Find(key, &record)) return;
        KQQDPUnreliableDataPacketElement element;
        element.mReceiverPort = record.mReceiverPort;
        element.mSenderPort = record.mSenderPort;
        element.mPayload = record.mPayload;
        if (!writer.Add(element)) {
            LogLine(": Unreliable packet too big to fit in data packet\n");
            return;
        }
        KQDataPool::Release(record.mPayload);
        mPendingUnreliableData.Remove(key);
    }
    if (TableFull(writer) && !mPendingUnreliableData.IsEmpty())
        LogVerbose(": Table of contents full with unreliable packets still pending transmission\n");
}

// Writes an Ack for each active port where arriving data made one due or the interval has passed,
// then a round trip probe when its time has come. Returns how many of these did not fit; they
// remain due, since the times and flags change only after a successful Add.
std::uint32_t KQQDPChannel::WriteAcksAndProbe(KQQDPPacketWriter& writer, std::uint32_t timeInSeconds,
                                              std::uint32_t timeMs) {
    std::uint32_t delayed = 0;
    // A packet that goes out anyway carries Acks at the shorter pace of the round trip time. Voice
    // is written after this step, so its queue has to be checked here as well as the elements
    // already in the table.
    const bool hasData = writer.TOC().NumberOfElements() > 0 || !mPendingVoiceData.IsEmpty();
    const std::uint32_t interval = hasData ? RoundTripTime() : mOwner->NetworkInfo()->IdleAckInterval();
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it) {
        KQQDPPortRecord& port = mOwner->GetPort(*it);
        if (port.mPortState != kQDPActive) continue;
        if (!port.mAckRequired && !KQTransportMsElapsed(port.mLastAckTime, interval, timeMs)) continue;
        KQQDPAckPacketElement ack;
        ack.mDataTransmissionPort = port.mPeerAddress.LogicalPort();
        ack.mAckTransmissionPort = *it;
        port.mReceptionAckSet.GetAck(&ack.mLastPacketReceived, ack.mNacks, &ack.mNumberOfNacks);
        if (!writer.Add(ack)) {
            LogVerbose(": Ack too big to fit in data packet\n");
            ++delayed;
            continue;
        }
        port.mLastAckTime = timeMs;
        port.mAckRequired = false;
    }
    const auto pingInterval = static_cast<std::uint32_t>(mOwner->NetworkInfo()->PingInterval());
    // The comparison is strict: with an interval of 5 and the last probe at second 100, the next
    // goes out at 106. The probe belongs to the channel and not to a port, so it is sent even when
    // no port is connected.
    if (!mPeerAddress.IsXboxBroadcastAddress() && pingInterval + mLastRTTProbeTime < timeInSeconds) {
        KQQDPPingPacketElement ping;
        ping.mIsReply = false;
        // Only the low 16 bits of the clock travel: 70000 ms becomes 4464. The same truncated
        // value is kept in mProbeTimeStamp so that a reply can be compared with it.
        ping.mTimeStamp = static_cast<std::uint16_t>(timeMs);
        if (writer.Add(ping)) {
            mLastRTTProbeTime = timeInSeconds;
            mProbeOutstanding = true;
            mProbeTimeStamp = ping.mTimeStamp;
        } else {
            LogVerbose(": Ping too big to fit in data packet\n");
            ++delayed;
        }
    }
    return delayed;
}

// Adds up the room for due Acks first and waiting control elements second, then sets it aside in
// the writer. It has to run before the data steps, and BuildPacket must call Release before the
// Acks are written, or they could not use the room kept for them.
void KQQDPChannel::ReserveForControl(KQQDPPacketWriter& writer) const {
    // At most half the table and a fifth of the packet are held back.
    constexpr std::uint32_t kMostEntries = kQDPMaximumNumberOfElements / 2;
    const std::uint32_t mostBytes = mOwner->NetworkInfo()->MaximumPacketPayloadSize() / 5u;
    std::uint32_t bytes = 0;
    std::uint32_t entries = 0;
    // A refused size changes neither total, so after an Ack with a long list of missing packets is
    // turned down, the smaller control elements can still be held. With a packet size of 1300 the
    // byte limit is 260.
    auto hold = [&](std::uint32_t size) {
        if (entries >= kMostEntries || bytes + size > mostBytes) return false;
        bytes += size;
        ++entries;
        return true;
    };
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it) {
        const KQQDPPortRecord& port = mOwner->GetPort(*it);
        // Only an Ack that data arriving made due: one that merely repeats the last
        // state goes where there is room, and holding it back from every packet would
        // keep the largest unordered messages of an idle connection waiting for ever.
        if (port.mPortState != kQDPActive || !port.mAckRequired) continue;
        // The Ack is measured as it would be written now: its fixed part plus two bytes for each
        // missing packet it has to name.
        if (!hold(KQQDPAckPacketElement::OverheadPackedSize() + 2u * static_cast<std::uint32_t>(port.mReceptionAckSet.MissingCount())))
            break;
    }
    for (std::uint32_t i = 0; i < mControlQueue.GetCount(); ++i)
        if (!hold(5)) break;
    writer.Reserve(bytes, entries);
}

// Elements leave strictly in queue order, so a handshake step is not overtaken by a later one.
// Each is removed and given back to its pool only after it was written; the first that does not
// fit stops the loop, and the number left is returned.
std::uint32_t KQQDPChannel::WriteControlElements(KQQDPPacketWriter& writer) {
    while (!mControlQueue.IsEmpty()) {
        KQQDPPacketElement* element = mControlQueue.GetHead();
        if (!writer.Add(*element)) break;
        mControlQueue.RemoveHead();
        ReleaseControlElement(element);
    }
    return mControlQueue.GetCount();
}

// Voice keeps its order: unlike the unreliable queue, a record that does not fit blocks those
// behind it and waits at the head for the next packet.
void KQQDPChannel::WriteVoice(KQQDPPacketWriter& writer) {
    KQQDPDataRecord record;
    while (mPendingVoiceData.PeekHead(&record)) {
        KQQDPVoiceDataPacketElement element;
        element.mReceiverPort = record.mReceiverPort;
        element.mSenderPort = record.mSenderPort;
        element.mPayload = record.mPayload;
        if (!writer.Add(element)) {
            if (TableFull(writer)) {
                LogVerbose(": Table of contents full with voice packets still pending transmission\n");
            } else {
                LogLine(": Voice packet too big to fit in data packet\n");
            }
            return;
        }
        KQDataPool::Release(record.mPayload);
        mPendingVoiceData.RemoveHead();
    }
}

// Mirrors the conditions under which WriteNewOrderedData can cut a chunk. Leaving out the window
// test would report data that another datagram in this pass could not carry.
bool KQQDPChannel::OrderedDataWaiting() const {
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it) {
        const KQQDPPortRecord& port = mOwner->GetPort(*it);
        if (port.mPortType == kQDPOrderedReliablePort && port.mPortState == kQDPActive &&
            port.mReliableFramingBufferUsed > 0 &&
            port.mTransmissionAckSet.NumberOfPacketsInFlight() < kQDPMaxReliablePacketsInFlight)
            return true;
    }
    return false;
}

// Fills one datagram in order of precedence: ping reply, ordered data, unordered data, unreliable
// data, Acks and probe, control elements, then voice. Each step takes what fits and leaves the
// rest in its queue. False means there is nothing to send, and once the output pointers have
// passed their checks both sizes are then zero.
bool KQQDPChannel::BuildPacket(std::uint8_t* packetBuffer, std::uint16_t* packetDataSize,
                               std::uint16_t* packetVoiceSize, std::uint32_t timeInSeconds, std::uint32_t timeMs) {
    KQASSERT(IsInitialized());
    mMoreToSend = false;
    if (!KQVERIFY(packetBuffer) || !KQVERIFY(packetDataSize) || !KQVERIFY(packetVoiceSize)) return false;
    *packetDataSize = 0;
    *packetVoiceSize = 0;
    if (!mInitialized) return false;
    const KQQDPNetworkInfo& settings = *mOwner->NetworkInfo();
    KQQDPPacketWriter writer;
    writer.Begin(packetBuffer, settings.MaximumPacketPayloadSize());
    const std::uint32_t threeTrips = 3u * RoundTripTime();
    // The larger of the configured minimum and three round trips. With a minimum of 200 ms, a
    // round trip of 100 gives 300, and one of 50 gives 200.
    const std::uint32_t delay = settings.MinRetransmitDelay() > threeTrips ? settings.MinRetransmitDelay() : threeTrips;

    // The reply goes in while the packet is still empty, ahead of the reservation and of the
    // element count below, so it neither competes with data nor counts as data carried.
    if (mPingReplyPending) {
        KQQDPPingPacketElement reply;
        reply.mIsReply = true;
        reply.mTimeStamp = mPingReplyTimeStamp;
        writer.Add(reply);
        mPingReplyPending = false;
    }
    // Room for the Acks and handshake elements due, so that two full streams in opposite
    // directions cannot crowd out each other's acknowledgements.
    ReserveForControl(writer);
    const std::uint8_t elementsBeforeData = writer.TOC().NumberOfElements();
    WriteRetransmissions(writer, mSentOrderedData, true, delay, timeMs);
    const std::uint32_t orderedDelayed = WriteNewOrderedData(writer, timeMs);
    Delayed(mStatistics.mAverageOrderedDelayed, mStatistics.mMaxOrderedDelayed, orderedDelayed);
    // New unordered data goes before unordered retransmissions, the reverse of the ordered steps.
    // Records sent here carry the current time, so the retransmission step that follows does not
    // take them as due.
    WriteNewUnorderedData(writer, timeMs);
    Delayed(mStatistics.mAverageUnorderedDelayed, mStatistics.mMaxUnorderedDelayed, mPendingUnorderedData.GetUsedSize());
    WriteRetransmissions(writer, mSentUnorderedData, false, delay, timeMs);
    WriteUnreliableData(writer);
    Delayed(mStatistics.mAverageUnreliableDelayed, mStatistics.mMaxUnreliableDelayed,
            mPendingUnreliableData.GetUsedSize());
    const bool carriedData = writer.TOC().NumberOfElements() > elementsBeforeData;
    // Gives the held room back for the Acks and control elements; voice can use whatever they
    // leave.
    writer.Release();
    std::uint32_t controlDelayed = WriteAcksAndProbe(writer, timeInSeconds, timeMs);
    controlDelayed += WriteControlElements(writer);
    if (controlDelayed > 0 && TableFull(writer))
        LogVerbose(": Table of contents full with control packets still pending transmission\n");
    Delayed(mStatistics.mAverageControlDelayed, mStatistics.mMaxControlDelayed, controlDelayed);
    const std::uint8_t elementsBeforeVoice = writer.TOC().NumberOfElements();
    WriteVoice(writer);
    Delayed(mStatistics.mAverageVoiceDelayed, mStatistics.mMaxVoiceDelayed, mPendingVoiceData.GetUsedSize());
    // Whatever did not fit goes in a further datagram of the same pass, as long as each one
    // moves something: a queue the windows hold back waits for the next pass.
    if (carriedData || writer.TOC().NumberOfElements() > elementsBeforeVoice) {
        mMoreToSend = OrderedDataWaiting() || !mPendingUnorderedData.IsEmpty() || !mPendingUnreliableData.IsEmpty() ||
                      !mPendingVoiceData.IsEmpty();
    }

    const std::uint32_t length = writer.Finish();
    // An empty packet leaves mPacketsSent, the sent means and mLastActivityTime alone, so updates
    // with nothing to send do not make the channel look active.
    if (length == 0) {
        ++mStatistics.mEmptyUpdates;
        return false;
    }
    *packetDataSize = static_cast<std::uint16_t>(writer.DataLength());
    *packetVoiceSize = static_cast<std::uint16_t>(writer.VoiceLength());
    // Taken before the increment below, so that n is the number of earlier packets, the same
    // weight Delayed used for this packet.
    const auto n = static_cast<long double>(mStatistics.mPacketsSent);
    mStatistics.mAverageSentSize = static_cast<float>((mStatistics.mAverageSentSize * n + length) / (n + 1));
    mStatistics.mAverageSentElements =
        static_cast<float>((mStatistics.mAverageSentElements * n + writer.TOC().NumberOfElements()) / (n + 1));
    ++mStatistics.mPacketsSent;
    mLastActivityTime = timeInSeconds;
    return true;
}

void KQQDPChannel::DumpStatistics() const {
    const KQQDPChannelStatistics& s = mStatistics;
    // The owner is null until it has been set, so a default address stands in for the local one
    // and the counters can still be printed.
    if (mOwner) {
        KQChannelLine(1, "Wendmark: Network Statistics dump for QDP tranmissions between ", mOwner->BaseAddress(), " and ",
                      mPeerAddress);
    } else {
        KQChannelLine(1, "Wendmark: Network Statistics dump for QDP tranmissions between ", KQAddress(), " and ",
                      mPeerAddress);
    }
    KQChannelLine(1, "   Number of Packets Sent: ", s.mPacketsSent);
    KQChannelLine(1, "   Number of Packets Received: ", s.mPacketsReceived);
    KQChannelLine(1, "   Number of Retransmitted Data Elements: ", s.mRetransmittedElements);
    KQChannelLine(1, "   Number of Updates With No Data Sent: ", s.mEmptyUpdates);
    KQChannelLine(1, "   Average Size of Packet Sent: ", s.mAverageSentSize);
    KQChannelLine(1, "   Average Size of Packet Received: ", s.mAverageReceivedSize);
    KQChannelLine(1, "   Average Number of Sent Packet Components: ", s.mAverageSentElements);
    KQChannelLine(1, "   Average Number of Received Packet Components: ", s.mAverageReceivedElements);
    // The ordered amounts are bytes left in framing buffers, while the control amounts further
    // down count elements, so the figures are not comparable with each other.
    KQChannelLine(1, "   Average Amount of Ordered Reliable Data Delayed: ", s.mAverageOrderedDelayed);
    KQChannelLine(1, "   Maxmimum Amount of Ordered Reliable Data Delayed: ", s.mMaxOrderedDelayed);
    KQChannelLine(1, "   Average Number of Unordered Reliable Data Packets Delayed: ", s.mAverageUnorderedDelayed);
    KQChannelLine(1, "   Maxmimum Number of Unordered Reliable Data Packets Delayed: ", s.mMaxUnorderedDelayed);
    KQChannelLine(1, "   Average Number of Unreliable Data Packets Delayed: ", s.mAverageUnreliableDelayed);
    KQChannelLine(1, "   Maxmimum Number of Unreliable Data Packets Delayed: ", s.mMaxUnreliableDelayed);
    KQChannelLine(1, "   Average Number of Voice Data Packets Delayed: ", s.mAverageVoiceDelayed);
    KQChannelLine(1, "   Maxmimum Number of Voice Data Packets Delayed: ", s.mMaxVoiceDelayed);
    KQChannelLine(1, "   Average Number of Control Packets Delayed: ", s.mAverageControlDelayed);
    KQChannelLine(1, "   Maxmimum Number of Control Packets Delayed: ", s.mMaxControlDelayed);
}
