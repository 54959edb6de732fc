// The sound device: OpenAL Soft's loopback device at 48000 Hz, 16-bit stereo, rendered by
// the game's frame clock, its block sent to the host's audio device (SDL's queue), to the
// capture file, or nowhere (the null output); the listener and the two effect slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioTypes.h"

namespace plat {

enum class AudioOutput { Null, Device, Capture, DeviceAndCapture };

struct AudioDeviceOptions {
    bool tryHostDevice = false;  // a window run: open the host's audio device when there is one
};

// The capture file of --sound-capture: a RIFF WAV of the mix (48000 Hz, 16-bit stereo),
// opened at start-up so that a file that cannot be written ends the run before it starts,
// written as the device renders and finished at exit (or when the device closes).
bool OpenAudioCapture(const char* hostPath, int* systemError);
bool IsAudioCaptureOpen();
// Writes the header's lengths and closes the file; nothing when none is open.
void CloseAudioCapture();

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The open device (one at a time), or null.
    static AudioDevice* Get();

    // Opens the loopback device and its one context; never fails as a mix: without OpenAL
    // the mix renders silence. Answers where the mix goes.
    AudioOutput Open(const AudioDeviceOptions& options);
    void Close();
    bool IsOpen() const { return mOpen; }
    // False when OpenAL could not open its loopback device (the mix is silence).
    bool HasMixer() const { return mContext != nullptr; }
    bool HasEffects() const { return mEffectsReady; }
    AudioOutput GetOutput() const { return mOutput; }

    // Renders `frames` sample frames of the mix (interleaved left, right) into out; the
    // first call of a frame longer than a tenth of a second grows a scratch block.
    void Render(std::uint32_t frames, std::int16_t* out);
    // One frame of the game: renders milliseconds x 48 sample frames and sends them on.
    void RenderFrame(std::uint32_t milliseconds);
    std::uint64_t GetRenderedFrames() const { return mRenderedFrames; }
    // The last rendered frame's level: the mean of both channels' RMS in decibels below
    // full scale (-100 for silence).
    float GetOutputLevel() const { return mOutputLevel; }
    // Each channel's RMS of the last rendered frame.
    const AudioOutputLevels& GetOutputLevels() const { return mOutputLevels; }
    // The mix's clock in 100-nanosecond units: the rendered sample frames' time.
    std::uint64_t GetTime() const { return mRenderedFrames * 10000000u / kAudioMixRate; }

    // From the first Defer on, the listener's and the sources' changes wait for the next
    // Commit (alcSuspendContext, alcProcessContext); Commit defers again after it.
    void Defer();
    void Commit();
    bool IsDeferring() const { return mDeferring; }
    // World units a metre (1: the game's units are metres) and the Doppler scale; false
    // without a mixer.
    bool SetDistanceFactor(float metresPerUnit);
    bool SetDopplerFactor(float factor);

    // The reverb slot's room: the I3DL2 settings as the EAX reverb's (a slot without
    // effect when `off`); false without effects.
    bool SetReverb(const AudioI3DL2Listener& listener, bool off);
    bool IsReverbOn() const { return mReverbOn; }
    // The radio effect's parameter words as the DSP took them (effect 3, byte offsets 28,
    // 32 and 36: edge, gain and low-pass cut-off as 24-bit fractions, the cut-off of half
    // the mix rate); they take effect at CommitEffectData. False for any other word.
    bool SetEffectData(std::uint32_t effect, std::uint32_t offset, std::uint32_t value);
    bool CommitEffectData();
    struct RadioSettings {
        float edge = 0.2f;
        float gain = 1.0f;
        float lowPassCutoff = 8000.0f;
    };
    const RadioSettings& GetRadioSettings() const { return mRadio; }

    // The listener, in the left-handed axes.
    void SetListener(const AudioVector& position, const AudioVector& front, const AudioVector& top);
    void SetListenerVelocity(const AudioVector& velocity);

    // The effect slots the sources' two sends feed (0 without effects).
    std::uint32_t GetReverbSlot() const { return mReverbSlot; }
    std::uint32_t GetRadioSlot() const { return mRadioSlot; }

private:
    void OpenEffects();
    void SendBlock(const std::int16_t* samples, std::uint32_t frames);

    bool mOpen = false;
    AudioOutput mOutput = AudioOutput::Null;
    void* mDevice = nullptr;   // ALCdevice
    void* mContext = nullptr;  // ALCcontext
    std::uint32_t mHostDevice = 0;  // SDL audio device id
    bool mSdlAudio = false;
    bool mEffectsReady = false;
    std::uint32_t mReverbEffect = 0;
    std::uint32_t mRadioEffect = 0;
    std::uint32_t mReverbSlot = 0;
    std::uint32_t mRadioSlot = 0;
    std::uint64_t mRenderedFrames = 0;
    float mOutputLevel = -100.0f;
    AudioOutputLevels mOutputLevels;
    bool mDeferring = false;
    bool mReverbEax = false;
    bool mReverbOn = false;
    std::uint32_t mRadioWords[3] = {};
    RadioSettings mRadio;
    std::vector<std::int16_t> mBlock;
    std::vector<float> mFloatBlock;
};

}  // namespace plat
