// Indexed debugging channels (0 main log, 1 network log, 2 artists' log, up to 10):
// write with stream insertions, then Flush sends the text to the log file and the
// debug output. Writers of channels 0 and 1 hold Lock/Unlock around writing and flushing.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/kernel/KernelSync.h"

inline constexpr std::uint16_t kMaxNumDebuggers = 10;

class KQDebugger : public std::ostringstream {
public:
    using OutputCallback = void (*)(const char* text);

    struct Message {
        char text[128];
        std::uint32_t expiry;  // KQGetTimeMs at which the text is cleared; 0 = never set
    };

    explicit KQDebugger(std::uint32_t numMessages);
    ~KQDebugger() override;
    KQDebugger(const KQDebugger&) = delete;
    KQDebugger& operator=(const KQDebugger&) = delete;

    // The channel table. Create asserts the slot is free; Get answers null for an
    // empty slot; Instance is Get for callers that tested Get already.
    static KQDebugger* Create(std::uint32_t numMessages, std::uint16_t index);
    static KQDebugger* Get(std::uint16_t index);
    static KQDebugger* Instance(std::uint16_t index);
    static void SetInstance(KQDebugger* debugger, std::uint16_t index);
    static void DestroyAll();
    static void Lock(std::uint16_t index);
    static void Unlock(std::uint16_t index);
    // The channel, locked for writing, or null when it does not exist; EndWrite flushes
    // and unlocks it. Callers use KQChannelWrite and its kin below.
    static KQDebugger* BeginWrite(std::uint16_t index);
    static void EndWrite(std::uint16_t index);

    // Opens the channel's log file (a game path, e.g. "d:\KV2.log"), emptying it.
    void OpenLogFile(const char* path);
    bool IsLogFileOpen() const { return mLogFileOpen; }

    // Sends the collected text to the log file, the debug output and the callback.
    void Flush();

    // Whether every flush also goes to the debug output (the terminal). A warning (see
    // MarkWarning) goes there whatever this says.
    void SetDebugOutput(bool enabled) { mDebugOutput = enabled; }
    // The text collected until the next Flush is a warning or an error: it goes to the
    // debug output even when the channel's echo is off.
    void MarkWarning() { mWarning = true; }
    void SetStandardOutput(bool enabled) { mStandardOutput = enabled; }
    void SetOutputCallback(OutputCallback callback) { mOutputCallback = callback; }

    // On-screen message slots: the collected text goes into a slot (-1 = first free,
    // else clamped) instead of the log. AddTimedMessage lives for 180 seconds.
    void AddMessage(std::int32_t slot, std::uint32_t lifetimeMs);
    void AddTimedMessage(std::int32_t slot);
    void ExpireMessages();
    std::uint32_t GetNumMessages() const { return mNumMessages; }
    const Message& GetMessage(std::uint32_t slot) const { return mMessages[slot < mNumMessages ? slot : 0]; }

private:
    bool mLogFileOpen = false;
    std::ofstream mLogFile;
    bool mDebugOutput = true;
    bool mWarning = false;
    bool mStandardOutput = false;
    std::uint32_t mNumMessages;
    Message* mMessages;
    plat::CriticalSection mLock;
    OutputCallback mOutputCallback = nullptr;

    static KQDebugger* mInstance[kMaxNumDebuggers];
};

// The platform's millisecond tick count, used for message expiry.
std::uint32_t KQGetTimeMs();

// The one way to write to a channel: under the channel's lock, the values one after
// another as stream insertions, then Flush. Nothing when the channel does not exist.
// KQChannelLine ends the text with an end of line, KQChannelText writes it as it is,
// KQChannelPrintf formats it (1023 characters at most), and KQChannelWrite hands the
// locked channel to a function for text built in steps (loops, conditions).
template <typename Write>
void KQChannelWrite(std::uint16_t channel, Write&& write) {
    KQDebugger* out = KQDebugger::BeginWrite(channel);
    if (!out) return;
    write(*out);
    KQDebugger::EndWrite(channel);
}
template <typename... Values>
void KQChannelText(std::uint16_t channel, const Values&... values) {
    KQChannelWrite(channel, [&](KQDebugger& out) { ((out << values), ...); });
}
template <typename... Values>
void KQChannelLine(std::uint16_t channel, const Values&... values) {
    KQChannelWrite(channel, [&](KQDebugger& out) { ((out << values), ...) << '\n'; });
}
// KQChannelWarning writes a line like KQChannelLine, marked as a warning or an error, so
// that it reaches the terminal even when the channel's echo is off.
template <typename... Values>
void KQChannelWarning(std::uint16_t channel, const Values&... values) {
    KQChannelWrite(channel, [&](KQDebugger& out) {
        out.MarkWarning();
        ((out << values), ...) << '\n';
    });
}
void KQChannelPrintf(std::uint16_t channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes text on channel 0 under its lock and flushes it (nothing when it is missing).
void KQWriteChannel0(const char* text);

// Print helpers on channel 0 (written only when it exists).
void KQDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void KQDebugPrint(const char* text);
void KQDebugScreenMessage(const char* text);
void KQDebugScreenMessage(const char* text, std::int32_t slot);
void KQDebugScreenMessageFor(const char* text, std::uint32_t lifetimeMs);  // first free slot
void KQDebugScreenMessage(const char* text, std::int32_t slot, std::uint32_t lifetimeMs);
