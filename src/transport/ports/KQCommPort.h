// KQCommPort: an end point that moves whole messages: its input and output buffers, its
// metrics, the optional data budgets, and the operations the connection layer drives it by.
#pragma once

#include <cstdint>

#include "transport/ports/KQCommMetrics.h"
#include "transport/ports/KQInputBuffer.h"
#include "transport/ports/KQOutputBuffer.h"
#include "transport/ports/KQPort.h"

class KQCommBuffer;

// The connection calls ProcessPortInput, reads while MessageWaiting, sends, then calls
// ProcessPortIO. Every call into the multiplexer is made under its lock.
class KQCommPort : public KQPort {
public:
    // The kind has deleted both buffers by then.
    ~KQCommPort() override;

    virtual void ProcessPortIO() {}
    // Lets the metrics roll over; the kinds call it at their end.
    virtual void ProcessPortInput();
    virtual void Close() = 0;
    // Not supported here: result 7.
    virtual bool Send(std::uint8_t flags, std::uint16_t dataSize, const void* data);
    virtual bool Send(const KQAddress& destination, std::uint8_t flags, std::uint16_t dataSize, const void* data);
    virtual void NextMessage();
    virtual bool MessageSource(KQAddress* address) = 0;
    virtual bool PeerAddress(KQAddress* address) = 0;
    virtual bool SupportsMultiplePeers() const = 0;
    virtual bool IsReliable() const = 0;
    // The output buffer's bytes due now, within the transmit budget.
    virtual std::uint16_t TransmitSize() const;
    virtual bool Activate();
    virtual bool Deactivate();
    // The multiplexer took dataSize bytes, or dataSize bytes arrived at the receive pointer
    // (the messages completed).
    virtual void DataSent(std::uint16_t dataSize);
    virtual std::uint32_t DataReceived(std::uint16_t dataSize);
    virtual std::uint8_t DataMessageFlags() const { return KQIOBuffer::PacketFlag(kSizeField) | KQIOBuffer::PacketFlag(kData); }

    bool IsActive() const { return IsInitialized() && mActive; }
    KQCommMetrics* GetMetrics();
    // Not owned; nulls switch throttling off.
    void SetDataBudgets(std::uint16_t* receiveBudget, std::uint16_t* transmitBudget);
    // A waiting data message (a ping does not count).
    bool MessageWaiting() const;
    // Active, connected or connectionless, and the message fits the buffer and an element.
    bool CanSend(std::uint8_t flags, std::uint16_t dataSize) const;
    bool TransmitPending() const;
    std::uint16_t ReceiveSize() const;
    // The buffer's bytes as one data message.
    bool Send(KQCommBuffer& buffer);
    bool Send(const KQAddress& destination, KQCommBuffer& buffer);
    // The waiting message, then consumed; one too large for the caller's bytes, or for the
    // comm buffers' pool, stays (5).
    bool ReadMessage(KQCommBuffer* buffer);
    bool ReadMessage(std::uint16_t bufferSize, std::uint16_t* sizeReceived, void* buffer);

    KQInputBuffer* InputBuffer() const { return mInputBuffer; }
    KQOutputBuffer* OutputBuffer() const { return mOutputBuffer; }

protected:
    KQInputBuffer* mInputBuffer = nullptr;    // owned
    KQOutputBuffer* mOutputBuffer = nullptr;  // owned
    KQCommMetrics mMetrics;
    std::uint16_t* mReceiveBudget = nullptr;
    std::uint16_t* mTransmitBudget = nullptr;
    bool mActive = false;
    // The largest framed message one element of the kind carries (the stream: any).
    std::uint32_t mLargestFramedMessage = 0xFFFFFFFFu;
};
