#include "netgame/journal/KQFileHost.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/VokStreamReader.h"
#include "netgame/messages/KQAdapterMessage.h"

// --- The recorder

bool KQOutputFileHost::Open() {
    if (mConnectStatus != 0) return IsOpen();
    if (!mOutputStream || !mOutputStream->good()) return false;
    mConnectStatus = kOpen;
    mStartTime = KQClockMgr::GameTime();
    VokPut<float>(*mOutputStream, mStartTime);
    return mOutputStream->good();
}

bool KQOutputFileHost::Close() {
    if (mConnectStatus != kOpen) return false;
    mConnectStatus = 0;
    if (mOutputStream) mOutputStream->flush();
    return true;
}

void KQOutputFileHost::Write(const KQAdapterMessage& adapter) {
    KQASSERT_TEXT(mConnectStatus == kOpen, "mConnectStatus == kUserConnectState_Connected");
    if (mConnectStatus != kOpen || !mOutputStream) return;
    VokPut<std::uint16_t>(*mOutputStream, adapter.GetClassID());
    adapter.WriteBin(*mOutputStream);
}

// --- The player

KQInputFileHost::~KQInputFileHost() { Close(); }

bool KQInputFileHost::Open(float now) {
    if (mConnectStatus != 0) return IsOpen();
    if (!mInputStream) return false;
    VokStreamReader reader(*mInputStream, "KQInputFileHost::Open");
    mRecordedStartTime = reader.Get<float>();
    if (!reader.Ok()) {
        KQChannelLine(0, "KQInputFileHost::Open - the journal ends before its start time, not played");
        return false;
    }
    // The file is outside the program: a start time that is no number would hold every
    // record back for ever.
    if (!std::isfinite(mRecordedStartTime)) {
        KQChannelLine(0, "KQInputFileHost::Open - the journal's start time is not a finite number, not played");
        return false;
    }
    mConnectStatus = kOpen;
    mStartTime = now;
    return true;
}

bool KQInputFileHost::Close() {
    ReleasePending();
    if (mConnectStatus != kOpen) return false;
    mConnectStatus = 0;
    return true;
}

void KQInputFileHost::ReleasePending() {
    if (mPendingMessage) mPendingMessage->Release();
    mPendingMessage = nullptr;
    mPendingTime = 0.0f;
}

KQInputFileHost::Step KQInputFileHost::Update(std::int8_t sender, float now) {
    if (mConnectStatus != kOpen || !mInputStream) return Step::kEnd;
    mPlayTime = now - mStartTime + mRecordedStartTime;
    for (;;) {
        if (mPendingMessage) {
            if (mPlayTime < mPendingTime) return Step::kWaiting;
            KQAdapterMessage* due = mPendingMessage;
            mPendingMessage = nullptr;
            mPendingTime = 0.0f;
            due->SetSenderSystem(sender);
            due->Process(nullptr);
            due->Release();
            continue;
        }
        std::istream& in = *mInputStream;
        if (in.peek() == std::char_traits<char>::eof()) return Step::kEnd;
        VokStreamReader reader(in, "KQInputFileHost::Update");
        const std::uint16_t classID = reader.Get<std::uint16_t>();
        if (!reader.Ok()) {
            KQChannelLine(0, "KQInputFileHost::Update - the journal ends inside a record, playback ends");
            return Step::kBroken;
        }
        IKQClassUtils* classes = IKQClassUtils::Get();
        KQStreamable* made = classes ? classes->CreateObject(classID) : nullptr;
        auto* adapter = dynamic_cast<KQAdapterMessage*>(made);
        if (!adapter) {
            // No later record can be found without the class's body: the journal ends here.
            KQChannelLine(0, "KQInputFileHost::Update - record of class ", classID,
                          " has no network message class, playback ends");
            if (auto* object = dynamic_cast<KQObject*>(made)) object->Release();
            else delete made;
            return Step::kEnd;
        }
        if (!adapter->ReadBin(in) || !adapter->GetGameMessage()) {
            adapter->Release();
            KQChannelLine(0, "KQInputFileHost::Update - the journal ends inside a record of class ", classID,
                          ", playback ends");
            return Step::kBroken;
        }
        if (!std::isfinite(adapter->GetGameMessage()->GetTimestamp())) {
            adapter->Release();
            KQChannelLine(0, "KQInputFileHost::Update - a record of class ", classID,
                          " has a time that is not a finite number, playback ends");
            return Step::kBroken;
        }
        mPendingMessage = adapter;
        mPendingTime = adapter->GetGameMessage()->GetTimestamp();
    }
}
