/*
 * Turns the step table text into a list in memory, line by line, and looks tables up by sound id.
 * Parse walks the text with one cursor that ReadNumber moves on, checks a whole line in local
 * storage and only then appends it, so a refused line leaves nothing behind. Find searches that
 * same list, and Parse uses it too, to refuse a sound that already has a table.
 */
#include "sound/ambience/FootstepTables.h"

#include "core/debug/KQDebugger.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A decimal number of at most nine digits at text[at], moving at past it.
bool ReadNumber(const char* text, std::size_t end, std::size_t& at, std::uint32_t& value) {
    while (at < end && IsSpace(text[at])) ++at;
    std::size_t digits = 0;
    value = 0;
    while (at < end && text[at] >= '0' && text[at] <= '9') {
        // Nine digits reach at most 999999999, which fits 32 bits, so the multiplication below
        // cannot wrap.
        if (++digits > 9) return false;
        value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
        ++at;
    }
    // The digits must end at a space or at the line's end: 12x is refused rather than read as 12.
    return digits > 0 && (at == end || IsSpace(text[at]));
}

}  // namespace

std::uint32_t FootstepTables::Parse(const char* text, std::size_t length, const char* name) {
    mCount = 0;
    std::uint32_t refused = 0;
    std::uint32_t lineNumber = 0;
    std::size_t start = 0;
    while (text && start < length) {
        std::size_t end = start;
        while (end < length && text[end] != '\n') ++end;
        ++lineNumber;
        std::size_t at = start;
        while (at < end && IsSpace(text[at])) ++at;
        const bool blank = at == end || text[at] == '#';
        const std::size_t next = end + 1;
        if (blank) {
            start = next;
            continue;
        }
        const char* why = nullptr;
        Table table;
        std::uint32_t id = 0;
        // One more than the 65 values a full table needs (64 steps and the end 0), so an overlong
        // line is noticed without writing past the array.
        std::uint32_t values[kMaxSteps + 2];
        std::uint32_t count = 0;
        if (!ReadNumber(text, end, at, id) || id >= static_cast<std::uint32_t>(kSoundIds)) {
            why = "no sound id";
        } else if (!ReadNumber(text, end, at, table.mSamples) || table.mSamples == 0 || table.mSamples > kMaxSamples) {
            why = "no length in samples";
        } else {
            for (;;) {
                while (at < end && IsSpace(text[at])) ++at;
                if (at == end) break;
                if (count == kMaxSteps + 2) {
                    why = "more steps than a table holds";
                    break;
                }
                if (!ReadNumber(text, end, at, values[count])) {
                    why = "an offset that is no number";
                    break;
                }
                ++count;
            }
        }
        if (!why && count < 2) why = "fewer than one step";
        if (!why && values[count - 1] != 0) why = "no end (0) after the last step";
        if (!why && count - 1 > kMaxSteps) why = "more steps than a table holds";
        // Offsets must rise and stay inside the sound; i + 1 < count leaves out the closing 0.
        // With 1000 samples, 0 400 0 passes as two steps, while 0 400 400 0 is refused.
        for (std::uint32_t i = 0; !why && i + 1 < count; ++i) {
            if (values[i] >= table.mSamples) why = "an offset past the sound's end";
            else if (i > 0 && values[i] <= values[i - 1]) why = "offsets out of order";
        }
        if (!why && Find(static_cast<std::int32_t>(id))) why = "a second table of the same sound";
        if (!why && mCount == kMaxTables) why = "more tables than the sounds have";
        if (why) {
            ++refused;
            KQChannelLine(0, "sound: ", name, " line ", lineNumber, " is refused: ", why);
        } else {
            table.mSoundID = static_cast<std::int32_t>(id);
            table.mSteps = count - 1;
            for (std::uint32_t i = 0; i < count; ++i) table.mOffsets[i] = values[i];
            mTables[mCount++] = table;
        }
        start = next;
    }
    return refused;
}

const FootstepTables::Table* FootstepTables::Find(std::int32_t soundID) const {
    for (std::uint32_t i = 0; i < mCount; ++i) {
        if (mTables[i].mSoundID == soundID) return &mTables[i];
    }
    return nullptr;
}
