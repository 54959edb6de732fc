// KQStreamManager: the music streams as the sound manager plays them: a stream by id with
// a cross-fade from the current one, a fade-out, pause and stop, and the frame's upkeep.
#pragma once

#include <cstdint>

class KQStreamManager {
public:
    virtual ~KQStreamManager() = default;
    virtual bool Start() = 0;
    virtual void Update(float dt) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void StopAll() = 0;
    virtual void PlayStream(std::int32_t soundID, bool looping, float fadeIn, float fadeOut) = 0;
    virtual void FadeOutStream(float seconds) = 0;
};
