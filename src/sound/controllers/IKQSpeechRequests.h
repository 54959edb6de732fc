// IKQSpeechRequests: what a soldier's sound asks of the squad's speech: a cue spoken by a
// soldier, or spoken about him by a squad mate (no speaker: the speech manager picks one).
#pragma once

#include <cstdint>

class KQAudioController;

class IKQSpeechRequests {
public:
    virtual void Speak(KQAudioController* speaker, std::int32_t cue, float delay) = 0;
    virtual void SpeakAbout(KQAudioController* speaker, KQAudioController* about, std::int32_t cue, float delay) = 0;

protected:
    ~IKQSpeechRequests() = default;
};
