/*
 * Collects streamed text in one debugger per channel and passes it on by one of two routes. A
 * writer holds the channel's lock from BeginWrite to EndWrite, where Flush sends the pending text
 * to the log file, the debug or standard output and the callback. AddMessage instead moves the
 * pending text into a slot of the message table, where it stays until ExpireMessages clears it or
 * another message replaces it. Both routes empty the stream, so a text takes one or the other.
 */
#include "core/debug/KQDebugger.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/debug/KQAssert.h"
#include "platform/kernel/KernelDebug.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelTime.h"

KQDebugger* KQDebugger::mInstance[kMaxNumDebuggers] = {};

namespace {
constexpr std::uint32_t kTimedMessageLifetimeMs = 180000;
constexpr std::size_t kFlushChunk = 1024;
}  // namespace

// At least one message slot always exists, so AddMessage can fall back on slot 0 and compute
// mNumMessages - 1 without wrapping.
KQDebugger::KQDebugger(std::uint32_t numMessages) : mNumMessages(numMessages ? numMessages : 1) {
    mMessages = new Message[mNumMessages];
    for (std::uint32_t i = 0; i < mNumMessages; ++i) {
        mMessages[i].text[0] = '\0';
        mMessages[i].expiry = 0;
    }
}

KQDebugger::~KQDebugger() {
    if (mLogFileOpen) mLogFile.close();
    delete[] mMessages;
}

KQDebugger* KQDebugger::Create(std::uint32_t numMessages, std::uint16_t index) {
    KQASSERT(index < kMaxNumDebuggers);
    if (index >= kMaxNumDebuggers) return nullptr;
    KQASSERT(!mInstance[index]);
    mInstance[index] = new KQDebugger(numMessages);
    return mInstance[index];
}

KQDebugger* KQDebugger::Get(std::uint16_t index) {
    KQASSERT(index < kMaxNumDebuggers);
    return index < kMaxNumDebuggers ? mInstance[index] : nullptr;
}

KQDebugger* KQDebugger::Instance(std::uint16_t index) { return Get(index); }

// The slot takes over the debugger: DestroyAll deletes whatever it finds there, so the object must
// come from new and sit in one slot only. The debugger replaced here is not deleted.
void KQDebugger::SetInstance(KQDebugger* debugger, std::uint16_t index) {
    KQASSERT(index < kMaxNumDebuggers);
    if (index < kMaxNumDebuggers) mInstance[index] = debugger;
}

void KQDebugger::DestroyAll() {
    for (auto& slot : mInstance) {
        KQDebugger* debugger = slot;
        // Cleared before the delete, so that Get gives null instead of a dying object while the
        // destructor runs.
        slot = nullptr;
        delete debugger;
    }
}

void KQDebugger::Lock(std::uint16_t index) {
    KQDebugger* debugger = Get(index);
    KQASSERT(debugger);
    if (debugger) debugger->mLock.Enter();
}

void KQDebugger::Unlock(std::uint16_t index) {
    KQDebugger* debugger = Get(index);
    KQASSERT(debugger);
    if (debugger) debugger->mLock.Leave();
}

// Returns with the lock held, and the caller must then call EndWrite. Null means that the channel
// has no debugger and nothing was locked; unlike Lock, this raises no assertion, so a missing
// channel can simply be skipped.
KQDebugger* KQDebugger::BeginWrite(std::uint16_t index) {
    KQDebugger* debugger = Get(index);
    if (debugger) debugger->mLock.Enter();
    return debugger;
}

void KQDebugger::EndWrite(std::uint16_t index) {
    KQDebugger* debugger = Get(index);
    KQASSERT(debugger);
    if (!debugger) return;
    // Flushed while the lock is still held, so another writer cannot add to the stream before this
    // text is out.
    debugger->Flush();
    debugger->mLock.Leave();
}

void KQDebugger::OpenLogFile(const char* path) {
    char hostPath[2048];
    if (path && plat::MapPath(path, plat::PathUse::Write, hostPath, sizeof hostPath)) {
        if (mLogFileOpen) mLogFile.close();
        // Opening empties an existing file, and binary mode keeps line ends as they were written.
        mLogFile.open(hostPath, std::ios::out | std::ios::trunc | std::ios::binary);
        mLogFileOpen = mLogFile.is_open();
    } else {
        mLogFileOpen = false;
    }
    if (!mLogFileOpen) {
        MarkWarning();
        *this << "Unable to open the file [" << (path ? path : "") << "]" << std::endl;
        Flush();
    }
}

// Sends the pending text to each enabled output. The view points into the stream's own buffer, so
// the stream may be emptied only after the last output has used it.
void KQDebugger::Flush() {
    std::string_view text = view();
    if (mLogFileOpen) {
        mLogFile.write(text.data(), static_cast<std::streamsize>(text.size()));
        mLogFile.flush();
    }
    // A warning is echoed even when mDebugOutput is off. The mark is read and then cleared, so it
    // covers this flush alone.
    const bool echo = mDebugOutput || mWarning;
    mWarning = false;
    if (echo) {
        // The debug print takes terminated text; copy through a stack buffer in chunks.
        char chunk[kFlushChunk + 1];
        for (std::size_t done = 0; done < text.size(); done += kFlushChunk) {
            // The last chunk takes what is left: 2500 characters go out as 1024, 1024 and 452.
            std::size_t n = text.size() - done < kFlushChunk ? text.size() - done : kFlushChunk;
            std::memcpy(chunk, text.data() + done, n);
            chunk[n] = '\0';
            if (mStandardOutput) {
                std::printf("%s", chunk);
            } else {
                plat::DebugPrint(chunk);
            }
        }
        if (mStandardOutput) std::fflush(stdout);
    }
    if (mOutputCallback) {
        // The view need not end in a terminator, so the callback gets a terminated copy.
        std::string copy(text);
        mOutputCallback(copy.c_str());
    }
    str(std::string());
}

// Slot -1 picks the first slot with empty text, or slot 0, replacing its message, when none is
// empty. Other negative slots also mean 0, and one past the end becomes the last: with 8 slots, 20
// becomes 7.
void KQDebugger::AddMessage(std::int32_t slot, std::uint32_t lifetimeMs) {
    std::uint32_t chosen = 0;
    if (slot == -1) {
        for (std::uint32_t i = 0; i < mNumMessages; ++i) {
            if (mMessages[i].text[0] == '\0') {
                chosen = i;
                break;
            }
        }
    } else if (slot < 0) {
        chosen = 0;
    } else {
        chosen = static_cast<std::uint32_t>(slot) < mNumMessages ? static_cast<std::uint32_t>(slot) : mNumMessages - 1;
    }
    std::string_view text = view();
    // Longer text is cut to leave room for the terminator.
    std::size_t n = text.size() < sizeof(Message::text) - 1 ? text.size() : sizeof(Message::text) - 1;
    std::memcpy(mMessages[chosen].text, text.data(), n);
    mMessages[chosen].text[n] = '\0';
    mMessages[chosen].expiry = KQGetTimeMs() + lifetimeMs;
    str(std::string());
}

void KQDebugger::AddTimedMessage(std::int32_t slot) { AddMessage(slot, kTimedMessageLifetimeMs); }

void KQDebugger::ExpireMessages() {
    std::uint32_t now = KQGetTimeMs();
    for (std::uint32_t i = 0; i < mNumMessages; ++i) {
        // An expiry of 0 marks a slot that has not been given a message yet. Emptying the text is
        // what frees a slot for the search in AddMessage.
        if (mMessages[i].expiry != 0 && mMessages[i].expiry <= now) mMessages[i].text[0] = '\0';
    }
}

std::uint32_t KQGetTimeMs() { return plat::TickCountMs(); }

namespace {
void ChannelVPrintf(std::uint16_t channel, const char* format, va_list args) {
    // Leaves before formatting when the channel has no debugger. Otherwise the text is cut to 1023
    // characters by the buffer below.
    if (!KQDebugger::Get(channel)) return;
    char buffer[1024];
    buffer[0] = '\0';
    if (format) std::vsnprintf(buffer, sizeof buffer, format, args);
    KQChannelText(channel, static_cast<const char*>(buffer));
}
}  // namespace

void KQDebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ChannelVPrintf(0, format, args);
    va_end(args);
}

void KQChannelPrintf(std::uint16_t channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ChannelVPrintf(channel, format, args);
    va_end(args);
}

void KQWriteChannel0(const char* text) { KQChannelText(0, text ? text : ""); }

void KQDebugPrint(const char* text) { KQWriteChannel0(text); }

namespace {
// Puts text in the message table of channel 0 without flushing it to the outputs. When timed is
// true, lifetimeMs is ignored and the default lifetime applies.
void ScreenMessage(const char* text, std::int32_t slot, std::uint32_t lifetimeMs, bool timed) {
    // Tested first because Lock asserts when there is no debugger; here the message is dropped
    // quietly.
    if (!KQDebugger::Get(0)) return;
    KQDebugger::Lock(0);
    KQDebugger& out = *KQDebugger::Instance(0);
    out << (text ? text : "");
    if (timed) {
        out.AddTimedMessage(slot);
    } else {
        out.AddMessage(slot, lifetimeMs);
    }
    KQDebugger::Unlock(0);
}
}  // namespace

void KQDebugScreenMessage(const char* text) { ScreenMessage(text, -1, 0, true); }
void KQDebugScreenMessage(const char* text, std::int32_t slot) { ScreenMessage(text, slot, 0, true); }
// A separate name keeps the lifetime apart from the slot: as an overload it would differ only in
// signedness, and a plain int argument would select the slot.
void KQDebugScreenMessageFor(const char* text, std::uint32_t lifetimeMs) { ScreenMessage(text, -1, lifetimeMs, false); }
void KQDebugScreenMessage(const char* text, std::int32_t slot, std::uint32_t lifetimeMs) {
    ScreenMessage(text, slot, lifetimeMs, false);
}
