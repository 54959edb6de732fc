/*
 * Drives one OpenAL source, turning the sound layer's units and axes into source properties. When
 * the constructor gets no source, mId stays 0 and the other methods skip their work on it. Gain is
 * the product of four stored factors that ApplyGain multiplies, so their setters may come in any
 * order. SetRelative and SetMixBins overwrite each other's rolloff and speaker gain, so the later
 * call decides whether distance or the bins set the level.
 */
#include "platform/audio/AudioSource.h"

#include <cmath>

#include "platform/audio/AudioAl.h"
#include "platform/audio/AudioBuffer.h"
#include "platform/audio/AudioDevice.h"

namespace plat {

AudioSource::AudioSource() {
    if (!al::HasContext()) return;
    ALuint id = 0;
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return;
    mId = id;
    alSourcef(mId, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(mId, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(mId, AL_MAX_DISTANCE, 5000.0f);
    if (al::GenFilters) {
        ALuint filter = 0;
        al::GenFilters(1, &filter);
        if (alGetError() == AL_NO_ERROR) {
            mFilter = filter;
            al::Filteri(mFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        }
    }
}

AudioSource::~AudioSource() {
    if (mId == 0 || !al::HasContext()) return;
    alSourceStop(mId);
    alSourcei(mId, AL_BUFFER, 0);
    const ALuint id = mId;
    alDeleteSources(1, &id);
    if (mFilter != 0 && al::DeleteFilters) {
        const ALuint filter = mFilter;
        al::DeleteFilters(1, &filter);
    }
}

void AudioSource::SetBuffer(const AudioBuffer* buffer) {
    if (mId == 0) return;
    alSourceStop(mId);
    alSourcei(mId, AL_BUFFER, buffer && buffer->IsValid() ? static_cast<ALint>(buffer->GetId()) : 0);
    // The pitch is not worked out again here, so SetFrequency has to follow a change to a buffer
    // of another rate. A null buffer keeps the last rate.
    if (buffer) mBaseRate = buffer->GetFormat().rate;
}

void AudioSource::SetVolume(std::int32_t volume) {
    mVolume = volume;
    ApplyGain();
}

void AudioSource::SetHeadroom(std::uint32_t headroom) {
    mHeadroom = headroom;
    ApplyGain();
}

void AudioSource::SetGainScale(float gain) {
    mGainScale = gain < 0.0f ? 0.0f : gain;
    ApplyGain();
}

void AudioSource::ApplyGain() {
    if (mId == 0) return;
    // Capped before the cast, as a huge unsigned value could turn negative and, negated below,
    // raise the gain; 10000 already reaches the silent floor.
    const std::int32_t headroom = mHeadroom > 10000 ? 10000 : static_cast<std::int32_t>(mHeadroom);
    // With volume -600 and headroom 600 the first two factors are about 0.501 each, so the gain is
    // about 0.251 before the linear ones.
    const float gain = AudioVolumeToGain(mVolume) * AudioVolumeToGain(-headroom) * mGainScale * mSpeakerGain;
    alSourcef(mId, AL_GAIN, gain);
}

void AudioSource::SetFrequency(std::uint32_t hz) {
    if (mId == 0 || mBaseRate == 0) return;
    float pitch = hz == 0 ? 1.0f : static_cast<float>(hz) / static_cast<float>(mBaseRate);
    // OpenAL wants a pitch above zero: 10 Hz on a 22050 Hz buffer would give 0.00045 and becomes
    // 0.001.
    if (pitch < 0.001f) pitch = 0.001f;
    alSourcef(mId, AL_PITCH, pitch);
}

void AudioSource::SetRelative(bool relative) {
    if (mId == 0) return;
    alSourcei(mId, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
    // A positioned source takes its level from the distance, not from speaker bins.
    alSourcef(mId, AL_ROLLOFF_FACTOR, 1.0f);
    // Undoes the level SetMixBins may have left; the position it set stays until SetPosition.
    mSpeakerGain = 1.0f;
    ApplyGain();
}

void AudioSource::SetPosition(const AudioVector& position) {
    if (mId != 0) alSource3f(mId, AL_POSITION, position.x, position.y, -position.z);
}

void AudioSource::SetVelocity(const AudioVector& velocity) {
    if (mId != 0) alSource3f(mId, AL_VELOCITY, velocity.x, velocity.y, -velocity.z);
}

void AudioSource::SetDistances(float minimum, float maximum) {
    if (mId == 0) return;
    // The negated comparisons also catch NaN; a call with (0, -1) ends as 0.001 for both
    // distances.
    if (!(minimum > 0.0f)) minimum = 0.001f;
    if (!(maximum >= minimum)) maximum = minimum;
    alSourcef(mId, AL_REFERENCE_DISTANCE, minimum);
    alSourcef(mId, AL_MAX_DISTANCE, maximum);
}

void AudioSource::SetMixBins(const AudioMixBin* bins, std::uint32_t count) {
    if (mId == 0) return;
    float left = 0.0f;
    float right = 0.0f;
    float sends[2] = {0.0f, 0.0f};
    constexpr float kCentre = 0.70710678f;  // -3 dB into each side
    // Levels on one side add up linearly, while each send keeps its loudest entry. A null list
    // skips the loop and leaves the level at 0.
    for (std::uint32_t i = 0; bins && i < count; ++i) {
        const float gain = AudioVolumeToGain(bins[i].volume);
        switch (bins[i].bin) {
            case 0: case 4: case 6: case 8: left += gain; break;
            case 1: case 5: case 7: case 9: right += gain; break;
            case 2: left += gain * kCentre; right += gain * kCentre; break;
            case 3: left += gain; right += gain; break;
            case 10: sends[0] = gain > sends[0] ? gain : sends[0]; break;
            case 25: sends[1] = gain > sends[1] ? gain : sends[1]; break;
            default: break;
        }
    }
    // The pair as a direction and a gain: the mixer pans a source at azimuth a with the
    // constant-power law, left cos and right sin of (a + 90°) / 2.
    const float level = std::sqrt(left * left + right * right);
    float azimuth = 0.0f;
    // Left alone gives atan2 0 and so -90°, hard left; equal sides give 45°, doubled less 90° is
    // 0, straight ahead.
    if (level > 0.0f) azimuth = 2.0f * std::atan2(right, left) - 1.5707963f;
    // Bins 0 and 1 both at volume 0 give a level of 1.414, held to 1.
    mSpeakerGain = level > 1.0f ? 1.0f : level;
    alSourcei(mId, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(mId, AL_POSITION, std::sin(azimuth), 0.0f, -std::cos(azimuth));
    alSourcef(mId, AL_ROLLOFF_FACTOR, 0.0f);
    ApplyGain();
    SetSends(sends[0], sends[1]);
}

void AudioSource::SetSends(float reverb, float radio) {
    mSendGain[0] = reverb;
    mSendGain[1] = radio;
    AudioDevice* device = AudioDevice::Get();
    if (mId == 0 || !device || !device->HasEffects()) return;
    alSource3i(mId, AL_AUXILIARY_SEND_FILTER, reverb > 0.0f ? static_cast<ALint>(device->GetReverbSlot()) : 0, 0,
               AL_FILTER_NULL);
    alSource3i(mId, AL_AUXILIARY_SEND_FILTER, radio > 0.0f ? static_cast<ALint>(device->GetRadioSlot()) : 0, 1,
               AL_FILTER_NULL);
    // Drops an error from the sends, which AudioStream::Reclaim could otherwise take for a failed
    // unqueue.
    alGetError();
}

void AudioSource::SetLowPass(float gainHighFrequency) {
    mLowPass = gainHighFrequency < 0.0f ? 0.0f : gainHighFrequency > 1.0f ? 1.0f : gainHighFrequency;
    ApplyFilter();
}

void AudioSource::ApplyFilter() {
    if (mId == 0 || mFilter == 0) return;
    if (mLowPass >= 1.0f) {
        alSourcei(mId, AL_DIRECT_FILTER, AL_FILTER_NULL);
        return;
    }
    al::Filterf(mFilter, AL_LOWPASS_GAIN, 1.0f);
    al::Filterf(mFilter, AL_LOWPASS_GAINHF, mLowPass);
    // The source takes over the filter's settings when it is attached, so a changed filter has to
    // be attached again to be heard.
    alSourcei(mId, AL_DIRECT_FILTER, static_cast<ALint>(mFilter));
    alGetError();
}

void AudioSource::Play(bool looping) {
    if (mId == 0) return;
    alSourcei(mId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // alSourcePlay alone would resume a paused source; rewinding first makes playback start at the
    // first frame.
    alSourceRewind(mId);
    alSourcePlay(mId);
}

void AudioSource::Pause(bool pause) {
    if (mId == 0) return;
    const AudioStatus status = GetStatus();
    if (pause && status == AudioStatus::Playing) alSourcePause(mId);
    if (!pause && status == AudioStatus::Paused) alSourcePlay(mId);
}

void AudioSource::Stop() {
    if (mId != 0) alSourceStop(mId);
}

AudioStatus AudioSource::GetStatus() const {
    if (mId == 0) return AudioStatus::Stopped;
    ALint state = AL_STOPPED;
    alGetSourcei(mId, AL_SOURCE_STATE, &state);
    // A source not yet played, or rewound, is in AL_INITIAL and counts as Stopped.
    return state == AL_PLAYING ? AudioStatus::Playing : state == AL_PAUSED ? AudioStatus::Paused : AudioStatus::Stopped;
}

std::uint32_t AudioSource::GetOffset() const {
    if (mId == 0) return 0;
    ALint offset = 0;
    alGetSourcei(mId, AL_SAMPLE_OFFSET, &offset);
    return offset < 0 ? 0 : static_cast<std::uint32_t>(offset);
}

}  // namespace plat
