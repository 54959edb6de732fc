/*
 * Joins a port's input and output buffers to the layers on both sides of it. The multiplexer asks
 * TransmitSize and ReceiveSize how much may move, then reports what did through DataSent and
 * DataReceived, which charge the metrics and budgets before they advance the buffers. The
 * connection side tests MessageWaiting or CanSend and then calls ReadMessage or Send. Much of this
 * depends on the port being initialised and active, and the reading and unsupported-send paths
 * leave their outcome in mResult.
 */
#include "transport/ports/KQCommPort.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/streams/KQCommBuffer.h"

KQCommPort::~KQCommPort() {
    // The derived port must have deleted the buffers and set both pointers to null. The budgets
    // belong to someone else and are merely let go.
    KQASSERT(!mInputBuffer);
    KQASSERT(!mOutputBuffer);
    mReceiveBudget = nullptr;
    mTransmitBudget = nullptr;
}

void KQCommPort::ProcessPortInput() {
    // Rolls the metrics over even when no bytes move, so an idle port's running counts do not
    // linger.
    if (IsActive()) mMetrics.Update();
}

bool KQCommPort::Send(std::uint8_t, std::uint16_t, const void*) {
    // A derived port overrides the forms of Send it can serve; the others end here.
    mResult = kPortNotSupported;
    return false;
}

bool KQCommPort::Send(const KQAddress&, std::uint8_t, std::uint16_t, const void*) {
    mResult = kPortNotSupported;
    return false;
}

void KQCommPort::NextMessage() {
    if (!KQVERIFY(MessageWaiting())) return;
    mInputBuffer->NextMessage();
}

std::uint16_t KQCommPort::TransmitSize() const {
    if (!IsInitialized() || !KQVERIFY(mOutputBuffer)) return 0;
    const std::uint16_t size = mOutputBuffer->TransmitSize();
    // The smaller of what is due and what the budget leaves: 1200 bytes due with a budget of 500
    // gives 500. A null budget sets no limit.
    return mTransmitBudget && *mTransmitBudget < size ? *mTransmitBudget : size;
}

bool KQCommPort::Activate() {
    KQASSERT(IsInitialized());
    KQASSERT(!mActive);
    // Each activation starts the counts afresh, so nothing carries over from an earlier active
    // period.
    mMetrics.Reset();
    mActive = true;
    return IsInitialized();
}

bool KQCommPort::Deactivate() {
    KQASSERT(IsInitialized());
    KQASSERT(mActive);
    mActive = false;
    return IsInitialized();
}

void KQCommPort::DataSent(std::uint16_t dataSize) {
    if (!IsInitialized()) return;
    KQASSERT(dataSize != 0);
    // This check must come before the budget is charged, because TransmitSize reads the same
    // budget.
    KQASSERT(TransmitSize() >= dataSize);
    mMetrics.DataSent(dataSize);
    // The budget stops at 0; a plain subtraction would wrap the unsigned value round to a large
    // allowance.
    if (mTransmitBudget)
        *mTransmitBudget = static_cast<std::uint16_t>(*mTransmitBudget > dataSize ? *mTransmitBudget - dataSize : 0);
    if (KQVERIFY(mOutputBuffer)) mOutputBuffer->DataSent(dataSize);
}

std::uint32_t KQCommPort::DataReceived(std::uint16_t dataSize) {
    if (!IsInitialized()) return 0;
    KQASSERT(dataSize != 0);
    KQASSERT(ReceiveSize() >= dataSize);
    mMetrics.DataReceived(dataSize);
    if (mReceiveBudget)
        *mReceiveBudget = static_cast<std::uint16_t>(*mReceiveBudget > dataSize ? *mReceiveBudget - dataSize : 0);
    return KQVERIFY(mInputBuffer) ? mInputBuffer->DataReceived(dataSize) : 0;
}

KQCommMetrics* KQCommPort::GetMetrics() {
    KQASSERT(IsInitialized());
    return &mMetrics;
}

void KQCommPort::SetDataBudgets(std::uint16_t* receiveBudget, std::uint16_t* transmitBudget) {
    mReceiveBudget = receiveBudget;
    mTransmitBudget = transmitBudget;
}

bool KQCommPort::MessageWaiting() const {
    if (!IsActive() || !mInputBuffer) return false;
    // Looks at the front message alone: a ping there gives false even with data behind it, until
    // the front moves on.
    return mInputBuffer->MessageWaiting() && mInputBuffer->MessageType() == kMessageTypeData;
}

bool KQCommPort::CanSend(std::uint8_t flags, std::uint16_t dataSize) const {
    if (!IsActive() || !mOutputBuffer) return false;
    if (mStatus != kConnected && mStatus != kConnectionless) return false;
    // A message no element of this kind could carry would never leave.
    if (mOutputBuffer->FramedMessageSize(flags, dataSize) > mLargestFramedMessage) return false;
    return mOutputBuffer->CanAddMessage(flags, dataSize);
}

bool KQCommPort::TransmitPending() const { return IsActive() && mOutputBuffer && !mOutputBuffer->IsEmpty(); }

std::uint16_t KQCommPort::ReceiveSize() const {
    if (!IsInitialized() || !mInputBuffer) return 0;
    const std::uint16_t size = mInputBuffer->MaxReceiveSize();
    return mReceiveBudget && *mReceiveBudget < size ? *mReceiveBudget : size;
}

bool KQCommPort::Send(KQCommBuffer& buffer) { return Send(DataMessageFlags(), buffer.DataSize(), buffer.Data()); }

bool KQCommPort::Send(const KQAddress& destination, KQCommBuffer& buffer) {
    return Send(destination, DataMessageFlags(), buffer.DataSize(), buffer.Data());
}

bool KQCommPort::ReadMessage(KQCommBuffer* buffer) {
    if (!MessageWaiting()) {
        mResult = kPortNoMessageWaiting;
        return false;
    }
    if (!KQVERIFY(buffer)) return false;
    const std::uint16_t size = mInputBuffer->MessageDataSize();
    buffer->Set(size > 0 ? mInputBuffer->MessageData() : nullptr, size, mInputBuffer->MessageHasTypeInformation());
    // The comm buffers' pool is full: the message stays for a later read.
    if (buffer->DataSize() != size) {
        mResult = kPortBufferTooSmall;
        return false;
    }
    // Consumed last, because NextMessage may move or overwrite the storage the bytes were taken
    // from.
    NextMessage();
    mResult = kPortSuccess;
    return true;
}

bool KQCommPort::ReadMessage(std::uint16_t bufferSize, std::uint16_t* sizeReceived, void* buffer) {
    if (!MessageWaiting()) {
        mResult = kPortNoMessageWaiting;
        return false;
    }
    const std::uint16_t size = mInputBuffer->MessageDataSize();
    // A refused message stays at the front and sizeReceived is not written, so the caller can
    // retry with more room.
    if (bufferSize < size) {
        mResult = kPortBufferTooSmall;
        return false;
    }
    // An empty message needs no destination, so a null buffer is accepted when the size is 0.
    if (!KQVERIFY(sizeReceived) || (size > 0 && !KQVERIFY(buffer))) return false;
    if (size > 0) std::memcpy(buffer, mInputBuffer->MessageData(), size);
    *sizeReceived = size;
    NextMessage();
    mResult = kPortSuccess;
    return true;
}
