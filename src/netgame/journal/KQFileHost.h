// KQOutputFileHost and KQInputFileHost: the journal's recorder and player over the state
// manager's journal streams: the start time of the recording, then one record per message
// (the adapter's class id and its body) until the end of the stream.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

class KQAdapterMessage;

class KQOutputFileHost {
public:
    void SetStream(std::ostream* stream) { mOutputStream = stream; }
    // Opens once: the start time (the game clock's) written first. False when the stream is
    // missing or cannot be written.
    bool Open();
    // True when it was open.
    bool Close();
    bool IsOpen() const { return mConnectStatus == kOpen; }
    float GetStartTime() const { return mStartTime; }
    // The adapter's class id (u16) and its body.
    void Write(const KQAdapterMessage& adapter);

private:
    static constexpr std::int32_t kOpen = 5;
    std::int32_t mConnectStatus = 0;
    float mStartTime = 0.0f;
    std::ostream* mOutputStream = nullptr;
};

class KQInputFileHost {
public:
    // What a playback step came to.
    enum class Step : std::uint8_t { kWaiting, kEnd, kBroken };

    ~KQInputFileHost();
    void SetStream(std::istream* stream) { mInputStream = stream; }
    // Opens once at the time and reads the recording's start time; false (one line) for a
    // stream without it.
    bool Open(float now);
    bool Close();
    bool IsOpen() const { return mConnectStatus == kOpen; }
    // Delivers every record whose time has come by the game clock's time now, in file order,
    // as sent by the system; a record ahead of the recording's clock holds back all later ones.
    // kEnd at the end of the stream or at a class that has no adapter; kBroken (one line) for
    // a record cut short.
    Step Update(std::int8_t sender, float now);

private:
    static constexpr std::int32_t kOpen = 5;
    void ReleasePending();

    std::int32_t mConnectStatus = 0;
    float mStartTime = 0.0f;
    std::istream* mInputStream = nullptr;
    float mRecordedStartTime = 0.0f;
    float mPlayTime = 0.0f;
    KQAdapterMessage* mPendingMessage = nullptr;
    float mPendingTime = 0.0f;
};
