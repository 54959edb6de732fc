/*
 * Writes input events as lines of decimal text, reads such text back into entries and opens the
 * files that hold it. The writer puts out eight numbers per event, and the reader takes them
 * through a tokenizer in the same order, so the two must change together. Reading works on text
 * already in memory and appends to the caller's array; the open functions map a path and open a
 * stream.
 */
#include "frame/input/KQInputScript.h"

#include <cctype>
#include <charconv>

#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"

namespace {

void LogScriptLine(const char* text, std::int32_t value) {
    KQChannelLine(0, text, value);
}

// Whitespace-separated decimal tokens of the script text.
class ScriptTokens {
public:
    // Keeps pointers into the caller's text, which must outlive the tokenizer; the length bounds
    // it, so no terminating zero is needed.
    ScriptTokens(const char* text, std::size_t length) : mNext(text), mEnd(text + length) {}

    // Blanks go first so that the newline after the last entry counts as the end instead of
    // starting another entry.
    bool AtEnd() {
        SkipBlanks();
        return mNext >= mEnd;
    }

    // A decimal integer token within [low, high]; false (and nothing consumed past the
    // token) when the token is missing, not a number or out of range.
    bool Get(std::int64_t low, std::int64_t high, std::int64_t& value) {
        SkipBlanks();
        const char* start = mNext;
        while (mNext < mEnd && !IsBlank(*mNext)) ++mNext;
        if (start == mNext) return false;
        const char* digits = start;
        if (*digits == '+') ++digits;  // from_chars takes '-' but not '+'
        std::int64_t parsed = 0;
        auto [end, error] = std::from_chars(digits, mNext, parsed);
        // The whole token has to be a number: "12x" stops at the x and fails, and so does a lone
        // "+" or a value too large for 64 bits.
        if (error != std::errc() || end != mNext) return false;
        if (parsed < low || parsed > high) return false;
        value = parsed;
        return true;
    }

private:
    // isspace is undefined for negative values, which a plain char can hold for bytes above 127.
    static bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    void SkipBlanks() {
        while (mNext < mEnd && IsBlank(*mNext)) ++mNext;
    }

    const char* mNext;
    const char* mEnd;
};

constexpr std::int64_t kInt32Low = -2147483648LL;
constexpr std::int64_t kInt32High = 2147483647LL;
// Times and flags are written as signed decimals; unsigned readings of the same bits
// are accepted as well.
constexpr std::int64_t kUInt32High = 4294967295LL;

}  // namespace

void KQWriteInputScriptEvent(std::ostream& out, std::uint32_t time, const KQInputEvent& event) {
    // A time of 4294967295 goes out as -1; the reader's cast to 32 unsigned bits restores it.
    out << static_cast<std::int32_t>(time) << '\n'
        << static_cast<std::int16_t>(event.mMsgID) << '\n'
        << static_cast<std::int16_t>(event.mButton) << '\n'
        << static_cast<std::int16_t>(event.mValue) << '\n'
        << static_cast<std::int32_t>(event.mFlags) << '\n'
        << (event.mAnalog ? 1 : 0) << '\n'
        << (event.mMarked ? 1 : 0) << '\n'
        << static_cast<std::int32_t>(event.mController) << '\n';
}

std::uint32_t KQReadInputScript(const char* text, std::size_t length, KQArray<KQInputScriptEntry>& script) {
    if (!text) return 0;
    ScriptTokens tokens(text, length);
    // An entry takes at least 16 characters (eight one-digit numbers, each with its
    // separator): room for that many is made once, not a step at a time.
    const std::uint64_t most = static_cast<std::uint64_t>(script.Size()) + length / 16 + 1;
    // With an empty array, 160 bytes of text ask for 0 + 10 + 1 = 11 entries; the extra one covers
    // a last entry without its separator. The upper test keeps the cast from cutting the count
    // short.
    if (most > script.Capacity() && most < 0xFFFFFFFFu) script.SetCapacity(static_cast<std::uint32_t>(most));
    std::uint32_t added = 0;
    while (!tokens.AtEnd()) {
        std::int64_t time, msgID, button, value, flags, analog, marked, controller;
        if (!tokens.Get(kInt32Low, kUInt32High, time) || !tokens.Get(-32768, 32767, msgID) ||
            !tokens.Get(-32768, 32767, button) || !tokens.Get(-32768, 32767, value) ||
            !tokens.Get(kInt32Low, kUInt32High, flags) || !tokens.Get(kInt32Low, kInt32High, analog) ||
            !tokens.Get(kInt32Low, kInt32High, marked) || !tokens.Get(-32768, 32767, controller)) {
            break;  // a truncated or malformed entry ends the script
        }
        // All eight values are consumed by now, so continue resumes at the next entry's first
        // number. A controller of 7 loses only its own entry, while 40000 already failed in Get
        // and ended the script.
        if (controller < 0 || controller >= static_cast<std::int64_t>(kMaxInputControllers)) {
            LogScriptLine("KQInputImplx: input script entry skipped, bad controller ", static_cast<std::int32_t>(controller));
            continue;
        }
        if (button < 0 || button >= kMaxInputBindings) {
            LogScriptLine("KQInputImplx: input script entry skipped, bad button ", static_cast<std::int32_t>(button));
            continue;
        }
        KQInputScriptEntry entry;
        // Both -1 and 4294967295 pass the range test and give the same bits here.
        entry.mTime = static_cast<std::uint32_t>(time);
        entry.mMsgID = static_cast<std::int16_t>(msgID);
        entry.mButton = static_cast<std::int16_t>(button);
        entry.mValue = static_cast<std::int16_t>(value);
        entry.mFlags = static_cast<std::uint32_t>(flags);
        entry.mAnalog = analog != 0;
        entry.mMarked = marked != 0;
        entry.mController = static_cast<std::uint8_t>(controller);
        // When the array refuses an entry, reading stops; those added before stay and are counted.
        if (script.Add(entry) == kKQInvalidIndex) break;
        ++added;
    }
    return added;
}

bool KQOpenInputScriptForRead(const char* gamePath, std::ifstream& in) {
    char host[1024];
    if (plat::MapPath(gamePath, plat::PathUse::Write, host, sizeof host) &&
        plat::OpenRegularFileStream(host, in, std::ios::in | std::ios::binary))
        return true;
    // Drops any error state left by the first attempt, so that it cannot spoil the second.
    in.clear();
    if (!plat::MapPath(gamePath, plat::PathUse::Read, host, sizeof host)) return false;
    return plat::OpenRegularFileStream(host, in, std::ios::in | std::ios::binary);
}

bool KQOpenInputScriptForWrite(const char* gamePath, bool append, std::ofstream& out) {
    char host[1024];
    if (!plat::MapPath(gamePath, plat::PathUse::Write, host, sizeof host)) return false;
    // Binary mode keeps each newline as the single byte written, on Windows too.
    out.open(host, std::ios::out | std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    return out.is_open();
}
