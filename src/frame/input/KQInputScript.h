// Input scripts: every input event of a run written as text (eight lines per event) and
// read back to replay the run. Readers take the bytes of a file from outside: each
// value is checked, and an entry with an out-of-range controller or button is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "frame/input/KQInput.h"

// The script the game records, and plays by default. Lower case like every file name
// of the program.
inline constexpr const char* kInputScriptPath = "d:\\inputscript.npt";
inline constexpr std::size_t kInputScriptNameSize = 128;

struct KQInputScriptEntry {
    std::uint32_t mTime = 0;  // real-clock milliseconds of the recorded frame
    std::int16_t mMsgID = kInputNoMessage;
    std::int16_t mButton = 0;
    std::int16_t mValue = 0;
    std::uint32_t mFlags = 0;
    bool mAnalog = false;
    bool mMarked = false;
    std::uint8_t mController = 0;
};

// Appends the eight lines of one event recorded at `time`. Message id, button and
// value keep their low 16 bits.
void KQWriteInputScriptEvent(std::ostream& out, std::uint32_t time, const KQInputEvent& event);

// Reads entries from script text until the text ends or a value fails to read (the
// entries read so far stay). Entries with a controller above 3 or a button outside the
// binding table are skipped with a log line. Answers the number of entries appended.
std::uint32_t KQReadInputScript(const char* text, std::size_t length, KQArray<KQInputScriptEntry>& script);

// Script files through the drive map. A script on d: is looked for first where the
// program writes d: files (so a recorded script can be played at once), then in the data.
bool KQOpenInputScriptForRead(const char* gamePath, std::ifstream& in);
// Opens for appending, or empties the file when `append` is false.
bool KQOpenInputScriptForWrite(const char* gamePath, bool append, std::ofstream& out);
