// SoundTrace: the sound lines of the play harness's trace: a voice started, a reverb chosen,
// a voice port's mode and, once a second, each listener. The harness installs the writer
// while its trace is open; without one nothing is formatted and nothing is written.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

// Writes one trace line whose frame and time the harness puts first; `fields` is the rest
// of the JSON object without its braces, beginning with its first field.
using SoundTraceWriter = void (*)(const char* fields);

void SetSoundTraceWriter(SoundTraceWriter writer);
bool IsSoundTraceOn();
// "sound":"play","sid","kind","pos","vol","obj" (the owner's object id, -1 for none).
void TraceSoundPlay(std::int32_t soundID, std::int32_t kind, const KQVector3& position, std::int32_t volume,
                    std::int32_t ownerObject);
// "sound":"environment","preset": the reverb preset the listener's zone chose.
void TraceSoundEnvironment(std::int32_t preset);
// "voice":"mode","port","mode" ("inactive", "chat", "speech", "mail"),"active": the processing
// mode a controller port was given and whether the engine runs it (it does not while the
// port has no headset).
void TraceVoiceMode(std::uint32_t port, const char* mode, bool active);
// "listener","pos","fwd".
void TraceListener(std::int32_t index, const KQVector3& position, const KQVector3& forward);
