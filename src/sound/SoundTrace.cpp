/*
 * Turns sound events into text fields and hands them to one installed function, gWriter, which all
 * the trace functions here share. Each of them returns before formatting when no writer is set, so
 * a call costs one test while tracing is off.
 */
#include "sound/SoundTrace.h"

#include <cstdio>

namespace {

SoundTraceWriter gWriter = nullptr;

}  // namespace

// Passing null turns tracing off again.
void SetSoundTraceWriter(SoundTraceWriter writer) { gWriter = writer; }

bool IsSoundTraceOn() { return gWriter != nullptr; }

void TraceSoundPlay(std::int32_t soundID, std::int32_t kind, const KQVector3& position, std::int32_t volume,
                    std::int32_t ownerObject) {
    if (!gWriter) return;
    char line[192];
    // The text lives in a stack buffer, so the writer has to use or copy it before it returns;
    // snprintf cuts a longer line at 191 characters instead of overrunning the buffer.
    std::snprintf(line, sizeof line, "\"sound\":\"play\",\"sid\":%d,\"kind\":%d,\"pos\":[%.3f,%.3f,%.3f],\"vol\":%d,\"obj\":%d",
                  soundID, kind, static_cast<double>(position.x), static_cast<double>(position.y),
                  static_cast<double>(position.z), volume, ownerObject);
    gWriter(line);
}

void TraceSoundEnvironment(std::int32_t preset) {
    if (!gWriter) return;
    char line[64];
    std::snprintf(line, sizeof line, "\"sound\":\"environment\",\"preset\":%d", preset);
    gWriter(line);
}

void TraceVoiceMode(std::uint32_t port, const char* mode, bool active) {
    if (!gWriter) return;
    char line[96];
    std::snprintf(line, sizeof line, "\"voice\":\"mode\",\"port\":%u,\"mode\":\"%s\",\"active\":%d", port, mode,
                  active ? 1 : 0);
    gWriter(line);
}

void TraceListener(std::int32_t index, const KQVector3& position, const KQVector3& forward) {
    if (!gWriter) return;
    char line[192];
    std::snprintf(line, sizeof line, "\"listener\":%d,\"pos\":[%.3f,%.3f,%.3f],\"fwd\":[%.3f,%.3f,%.3f]", index,
                  static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.z),
                  static_cast<double>(forward.x), static_cast<double>(forward.y), static_cast<double>(forward.z));
    gWriter(line);
}
