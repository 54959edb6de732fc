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
    std::vector<std::int16_t> mBlock;
    std::vector<float> mFloatBlock;
};

}  // namespace plat
