// One playing sound: its buffer, volume, frequency, placement (positioned in the world,
// or a listener-relative direction made from a plain voice's mix-bin levels), low-pass
// filter, the reverb and radio sends, and its transport (play, pause, stop, status, offset).
#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace plat {

class AudioBuffer;

enum class AudioStatus { Stopped, Playing, Paused };

class AudioSource {
public:
    AudioSource();
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    bool IsValid() const { return mId != 0; }
    std::uint32_t GetId() const { return mId; }

    // Stops the source and plays the buffer from now on (null: none).
    void SetBuffer(const AudioBuffer* buffer);
    // Hundredths of a decibel (gain 10^(v / 2000); -10000 silent), the headroom taken off
    // it (600: -6 dB) and a further linear gain (a positioned group's own volume).
    void SetVolume(std::int32_t volume);
    void SetHeadroom(std::uint32_t headroom);
    void SetGainScale(float gain);
    // Plays at `hz` sample frames a second (the buffer's own rate is the base); 0 keeps
    // the buffer's rate.
    void SetFrequency(std::uint32_t hz);

    // Positioned in the world (relative false) or around the listener (true).
    void SetRelative(bool relative);
    void SetPosition(const AudioVector& position);
    void SetVelocity(const AudioVector& velocity);
    // Inverse distance clamped between the two, rolloff 1.
    void SetDistances(float minimum, float maximum);
    // A plain voice's speakers: the bins become a direction around the listener and a gain
    // for the stereo mix (left: front left, back left and the positioned left bins;
    // centre and low frequency to both, the centre at -3 dB); bin 10 feeds the reverb send
    // and bin 25 the radio send. An empty list silences the direct path.
    void SetMixBins(const AudioMixBin* bins, std::uint32_t count);
    // Sends of a positioned source: the reverb and the radio slot at these gains (0: off).
    void SetSends(float reverb, float radio);
    // A low-pass on the direct path: the gain above the filter's reference at 5 kHz (1: none).
    void SetLowPass(float gainHighFrequency);

    void Play(bool looping);
    // Pausing acts only while playing; resuming only while paused.
    void Pause(bool pause);
    void Stop();
    AudioStatus GetStatus() const;
    // The sample frame being played in the buffer.
    std::uint32_t GetOffset() const;

private:
    void ApplyGain();
    void ApplyFilter();

    std::uint32_t mId = 0;
    std::uint32_t mFilter = 0;
    std::uint32_t mBaseRate = 22050;
    std::int32_t mVolume = 0;
    std::uint32_t mHeadroom = 0;
    float mGainScale = 1.0f;
    float mSpeakerGain = 1.0f;
    float mLowPass = 1.0f;
    float mSendGain[2] = {0.0f, 0.0f};
};

}  // namespace plat
