#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "transport/library/KQTransportClock.h"
#include "transport/ports/KQDatagramPort.h"

namespace {

std::uint32_t Now() { return static_cast<std::uint32_t>(KQTransportSeconds()); }

}  // namespace

bool KQStreamPort::Activate() {
    const bool result = KQCommPort::Activate();
    mTickCounter = 0;
    mCurrentTime = Now();
    mLastSendTime = mCurrentTime;
    mLastReceiveTime = mCurrentTime;
    return result;
}

void KQStreamPort::DataSent(std::uint16_t dataSize) {
    mLastSendTime = mCurrentTime;
    KQCommPort::DataSent(dataSize);
}

std::uint32_t KQStreamPort::DataReceived(std::uint16_t dataSize) {
    mLastReceiveTime = mCurrentTime;
    return KQCommPort::DataReceived(dataSize);
}

void KQStreamPort::ProcessPortIO() {
    if (!IsActive()) return;
    bool recalibrated = false;
    if (mTickCounter >= kClockReadInterval) {
        const std::uint32_t reading = Now();
        if (reading > mCurrentTime + kKeepAliveSeconds || reading < mCurrentTime) {
            mLastSendTime = reading;
            mLastReceiveTime = reading;
            recalibrated = true;
            KQChannelText(1, "KQStreamPort::ProcessPortIO: Time delta out of bounds, recalibrating\n");
        }
        mCurrentTime = reading;
        mTickCounter = 0;
    } else {
        ++mTickCounter;
    }
    if (mCurrentTime - mLastSendTime > kTimeoutSeconds || mCurrentTime - mLastReceiveTime > kTimeoutSeconds) {
        KQChannelText(0, "KQStreamPort::ProcessPortIO: KQConnection Timed Out\n");
        Close();
        return;
    }
    if (mInputBuffer && mInputBuffer->HasFailed()) {
        KQChannelText(0, "KQStreamPort::ProcessPortIO: Unrecoverable error occurred on input buffer.\n");
        Close();
        return;
    }
    const std::uint8_t ping = KQIOBuffer::PacketFlag(kPing);
    if ((recalibrated || mCurrentTime - mLastSendTime > kKeepAliveSeconds) && !TransmitPending() && CanSend(ping, 0)) {
        const bool sent = Send(ping, 0, nullptr);
        KQASSERT(sent);
    }
    while (mInputBuffer && mInputBuffer->MessageWaiting() && mInputBuffer->MessageType() == kMessageTypePing)
        mInputBuffer->NextMessage();
}
