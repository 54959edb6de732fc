/*
 * Mixes the game's sound on demand and sends it on. Open makes a loopback device and context,
 * loads the effects and picks the output; RenderFrame then pulls the mix block by block through
 * Render, measures it and passes it to SendBlock for the SDL queue and the WAV file. The capture
 * file is shared state outside the class, so it has to be opened before the device for Open to
 * count it as an output. Without a context the same path runs on silence, and the clock of
 * rendered frames still advances. Format sizes and the volume curve are worked out here too.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/audio/AudioAl.h"

namespace plat {

namespace al {
// Failed loading and Close put this pointer back to null but leave the others as they were, so
// this is the one to test.
LPALGENFILTERS GenFilters = nullptr;
LPALDELETEFILTERS DeleteFilters = nullptr;
LPALFILTERI Filteri = nullptr;
LPALFILTERF Filterf = nullptr;
LPALGENEFFECTS GenEffects = nullptr;
LPALDELETEEFFECTS DeleteEffects = nullptr;
LPALEFFECTI Effecti = nullptr;
LPALEFFECTF Effectf = nullptr;
LPALGENAUXILIARYEFFECTSLOTS GenAuxiliaryEffectSlots = nullptr;
LPALDELETEAUXILIARYEFFECTSLOTS DeleteAuxiliaryEffectSlots = nullptr;
LPALAUXILIARYEFFECTSLOTI AuxiliaryEffectSloti = nullptr;

bool HasContext() { return alcGetCurrentContext() != nullptr; }
}  // namespace al

// The bytes of one PCM frame or one ADPCM block over all channels: 16-bit stereo gives 4, stereo
// ADPCM 72. PCM with fewer than 8 bits gives 0, which FramesIn has to catch before dividing.
std::uint32_t AudioFormat::BlockAlign() const {
    if (tag == AudioFormatTag::XboxAdpcm) return 36 * channels;
    return channels * (bits / 8);
}

std::uint32_t AudioFormat::FramesIn(std::uint32_t bytes) const {
    const std::uint32_t align = BlockAlign();
    if (align == 0) return 0;
    // The division comes first so that a partial block counts for nothing: 200 bytes of stereo
    // ADPCM are 2 blocks of 72, hence 128 frames.
    if (tag == AudioFormatTag::XboxAdpcm) return bytes / align * 64;
    return bytes / align;
}

// The bit depth is not looked at for ADPCM, since its samples are decoded to 16 bits whatever the
// field holds.
bool AudioFormat::IsValid() const {
    if (channels < 1 || channels > 2 || rate == 0) return false;
    return tag == AudioFormatTag::XboxAdpcm || bits == 8 || bits == 16;
}

// Volumes are hundredths of a decibel, so dividing by 2000 gives the exponent of an amplitude
// gain: -2000 is -20 dB and gives 0.1, -600 gives about 0.5. Positive volumes do not amplify.
float AudioVolumeToGain(std::int32_t volume) {
    if (volume <= kAudioVolumeSilent) return 0.0f;
    if (volume >= 0) return 1.0f;
    return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

namespace {

// Not owned: set by Open and cleared by Close, but only by the device it points to.
AudioDevice* gOpenDevice = nullptr;

// The capture file: its header is written with zero lengths at the open and finished at
// the close.
std::FILE* gCapture = nullptr;
// Kept in 64 bits, as a long capture can pass what the header's 32-bit length can hold.
std::uint64_t gCaptureBytes = 0;

// Writes the low byte first whatever the host's byte order, as RIFF needs: 48000 (0xBB80) becomes
// 80 BB 00 00.
void PutWord(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
    at[2] = static_cast<unsigned char>(value >> 16);
    at[3] = static_cast<unsigned char>(value >> 24);
}

// Writes at the file's current position, so the caller must be at the start. The array begins
// zeroed, which lets the 16-bit fields be set by their low byte alone.
void WriteWaveHeader(std::FILE* file, std::uint32_t dataBytes) {
    unsigned char header[44] = {};
    std::memcpy(header, "RIFF", 4);
    // The RIFF length leaves out its own first 8 bytes: 36 bytes of header remain, then the data.
    PutWord(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutWord(header + 16, 16);
    header[20] = 1;  // PCM
    header[22] = kAudioMixChannels;
    PutWord(header + 24, kAudioMixRate);
    // Bytes a second: 48000 frames of 2 channels at 2 bytes make 192000.
    PutWord(header + 28, kAudioMixRate * kAudioMixChannels * 2);
    header[32] = kAudioMixChannels * 2;
    header[34] = 16;
    std::memcpy(header + 36, "data", 4);
    PutWord(header + 40, dataBytes);
    std::fwrite(header, 1, sizeof header, file);
}

}  // namespace

bool OpenAudioCapture(const char* hostPath, int* systemError) {
    // An earlier capture is finished first, even if the new file then fails to open.
    CloseAudioCapture();
    std::FILE* file = hostPath ? std::fopen(hostPath, "wb") : nullptr;
    if (!file) {
        if (systemError) *systemError = hostPath ? errno : EINVAL;
        return false;
    }
    WriteWaveHeader(file, 0);
    if (std::ferror(file)) {
        // A failed write need not set errno, so EIO stands in for a zero and the caller still gets
        // an error code.
        if (systemError) *systemError = errno ? errno : EIO;
        std::fclose(file);
        return false;
    }
    gCapture = file;
    gCaptureBytes = 0;
    return true;
}

bool IsAudioCaptureOpen() { return gCapture != nullptr; }

// The cap leaves room for the 36 header bytes that WriteWaveHeader adds: 0xFFFFFFD0 + 36 is
// 0xFFFFFFF4, which still fits 32 bits. It is also a multiple of 4, so the described data ends on
// a whole stereo frame.
void CloseAudioCapture() {
    if (!gCapture) return;
    // A RIFF length is 32 bits: a longer capture keeps its first 4 GB described.
    const std::uint32_t bytes = gCaptureBytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<std::uint32_t>(gCaptureBytes);
    // On a file that cannot seek the header keeps its zero lengths, but the file is closed all the
    // same.
    if (std::fseek(gCapture, 0, SEEK_SET) == 0) WriteWaveHeader(gCapture, bytes);
    std::fclose(gCapture);
    gCapture = nullptr;
    gCaptureBytes = 0;
}

AudioDevice::~AudioDevice() { Close(); }

AudioDevice* AudioDevice::Get() { return gOpenDevice; }

// Opening an open device changes nothing and ignores the new options; Close it first to choose
// another output.
AudioOutput AudioDevice::Open(const AudioDeviceOptions& options) {
    if (mOpen) return mOutput;
    // A loopback device plays nothing by itself and advances only when Render asks for samples,
    // which ties the mix to the game's clock.
    mDevice = alcLoopbackOpenDeviceSOFT(nullptr);
    if (mDevice) {
        ALCdevice* device = static_cast<ALCdevice*>(mDevice);
        // HRTF and the output limiter are turned off so that neither alters the mix. The two
        // auxiliary sends let a source feed the reverb and radio slots at once.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, static_cast<ALCint>(kAudioMixRate), ALC_HRTF_SOFT, ALC_FALSE,
                                     ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 2, 0};
        if (alcIsRenderFormatSupportedSOFT(device, static_cast<ALCsizei>(kAudioMixRate), ALC_STEREO_SOFT,
                                           ALC_FLOAT_SOFT)) {
            mContext = alcCreateContext(device, attributes);
        }
        // Either failure undoes everything, so a null mContext alone tells the other methods that
        // there is no mixer.
        if (!mContext || !alcMakeContextCurrent(static_cast<ALCcontext*>(mContext))) {
            if (mContext) alcDestroyContext(static_cast<ALCcontext*>(mContext));
            mContext = nullptr;
            alcCloseDevice(device);
            mDevice = nullptr;
        }
    }
    if (mContext) {
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alDopplerFactor(1.0f);
        alSpeedOfSound(343.3f);
        const AudioVector origin;
        // Facing +z with +y up; SetListener flips z, which gives OpenAL's own default of looking
        // down -z.
        SetListener(origin, AudioVector{0.0f, 0.0f, 1.0f}, AudioVector{0.0f, 1.0f, 0.0f});
        OpenEffects();
    }

    // Where the block goes: the host's device in a window run, the capture file when one
    // is open, else nowhere.
    bool hostDevice = false;
    if (options.tryHostDevice && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        // Records that this device started SDL's audio, so that Close ends it exactly once.
        mSdlAudio = true;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kAudioMixRate);
        want.format = AUDIO_S16SYS;
        want.channels = kAudioMixChannels;
        want.samples = 1024;
        SDL_AudioSpec have{};
        // With no changes allowed, SDL converts to the host's format itself and the queue can take
        // the mix as it is.
        mHostDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (mHostDevice != 0) {
            // SDL opens devices paused; queued audio would not play without this.
            SDL_PauseAudioDevice(mHostDevice, 0);
            hostDevice = true;
        } else {
            // No device to play on: the audio drivers SDL tried (and the threads and
            // libraries they started) go at once rather than at the end of the run.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            mSdlAudio = false;
        }
    }
    // Fixed until the next Open: SendBlock writes to the capture file only if it was open at this
    // point.
    mOutput = hostDevice && gCapture ? AudioOutput::DeviceAndCapture
              : hostDevice           ? AudioOutput::Device
              : gCapture             ? AudioOutput::Capture
                                     : AudioOutput::Null;
    mRenderedFrames = 0;
    mOutputLevel = -100.0f;
    mOutputLevels = AudioOutputLevels{};
    // Room for a tenth of a second, 4800 frames or 9600 samples; RenderFrame splits longer frames
    // into blocks of this size.
    mBlock.assign(static_cast<std::size_t>(kAudioMixRate / 10) * kAudioMixChannels, 0);
    mFloatBlock.assign(mBlock.size(), 0.0f);
    mOpen = true;
    gOpenDevice = this;
    return mOutput;
}

// Each early return leaves mEffectsReady false, and the device then plays on without reverb or
// radio effect. Needs the context to be current, since the entry points and objects are asked of
// it.
void AudioDevice::OpenEffects() {
    ALCdevice* device = static_cast<ALCdevice*>(mDevice);
    if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) return;
    al::GenFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
    al::DeleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
    al::Filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
    al::Filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
    al::GenEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
    al::DeleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
    al::Effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
    al::Effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
    al::GenAuxiliaryEffectSlots =
        reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
    al::DeleteAuxiliaryEffectSlots =
        reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
    al::AuxiliaryEffectSloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
    // The effects are used only if the whole set is there, so later code need not test each
    // pointer.
    if (!al::GenFilters || !al::DeleteFilters || !al::Filteri || !al::Filterf || !al::GenEffects ||
        !al::DeleteEffects || !al::Effecti || !al::Effectf || !al::GenAuxiliaryEffectSlots ||
        !al::DeleteAuxiliaryEffectSlots || !al::AuxiliaryEffectSloti) {
        al::GenFilters = nullptr;
        return;
    }
    alGetError();
    ALuint effects[2] = {};
    ALuint slots[2] = {};
    al::GenEffects(2, effects);
    al::GenAuxiliaryEffectSlots(2, slots);
    if (alGetError() != AL_NO_ERROR) {
        al::GenFilters = nullptr;
        return;
    }
    mReverbEffect = effects[0];
    mRadioEffect = effects[1];
    mReverbSlot = slots[0];
    mRadioSlot = slots[1];
    al::Effecti(mReverbEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    // Reading the error also clears it, so a refused EAX reverb falls back to the standard one
    // without failing the check at the end. SetReverb uses this flag to pick the matching
    // parameter names.
    mReverbEax = alGetError() == AL_NO_ERROR;
    if (!mReverbEax) al::Effecti(mReverbEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    al::Effecti(mRadioEffect, AL_EFFECT_TYPE, AL_EFFECT_DISTORTION);
    al::AuxiliaryEffectSloti(mReverbSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(mReverbEffect));
    al::AuxiliaryEffectSloti(mRadioSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(mRadioEffect));
    mEffectsReady = alGetError() == AL_NO_ERROR;
    mReverbOn = mEffectsReady;
}

// Does nothing on a device that is not open, and in that case leaves an open capture file alone.
// Otherwise it returns the device to a state from which Open can start again.
void AudioDevice::Close() {
    if (!mOpen) return;
    if (mContext) {
        // Slots and effects are deleted while the context is still current; the calls would have
        // nothing to act on afterwards.
        if (mEffectsReady) {
            const ALuint slots[2] = {mReverbSlot, mRadioSlot};
            const ALuint effects[2] = {mReverbEffect, mRadioEffect};
            al::DeleteAuxiliaryEffectSlots(2, slots);
            al::DeleteEffects(2, effects);
        }
        // The order matters: the context is released before it is destroyed, and destroyed before
        // its device closes.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(mContext));
        alcCloseDevice(static_cast<ALCdevice*>(mDevice));
    }
    mContext = nullptr;
    mDevice = nullptr;
    mEffectsReady = false;
    mReverbOn = false;
    mDeferring = false;
    mReverbSlot = mRadioSlot = mReverbEffect = mRadioEffect = 0;
    al::GenFilters = nullptr;
    if (mHostDevice != 0) SDL_CloseAudioDevice(mHostDevice);
    mHostDevice = 0;
    if (mSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mSdlAudio = false;
    // Comes after the last possible block, so the lengths written to the header cover the whole
    // capture.
    CloseAudioCapture();
    mOpen = false;
    if (gOpenDevice == this) gOpenDevice = nullptr;
}

// Only fills `out`: the clock, the levels and the outputs are RenderFrame's work, so a direct call
// moves the mixer on without counting in GetTime.
void AudioDevice::Render(std::uint32_t frames, std::int16_t* out) {
    if (frames == 0 || !out) return;
    if (mContext) {
        // The mixer renders floats and the layer rounds them: 16-bit output of the mixer
        // itself would be dithered, and silence must stay exactly 0.
        const std::size_t samples = static_cast<std::size_t>(frames) * kAudioMixChannels;
        if (mFloatBlock.size() < samples) mFloatBlock.resize(samples);
        alcRenderSamplesSOFT(static_cast<ALCdevice*>(mDevice), mFloatBlock.data(), static_cast<ALCsizei>(frames));
        for (std::size_t i = 0; i < samples; ++i) {
            const float scaled = mFloatBlock[i] * 32768.0f;
            // 0.5 becomes 16384, while 1.0 scales to 32768, one more than 16 bits can hold, and is
            // cut to 32767. Clamping before the conversion keeps loud peaks from wrapping round to
            // the opposite sign.
            out[i] = scaled >= 32767.0f    ? std::int16_t{32767}
                     : scaled <= -32768.0f ? std::int16_t{-32768}
                                           : static_cast<std::int16_t>(std::lrint(scaled));
        }
    } else {
        std::memset(out, 0, static_cast<std::size_t>(frames) * kAudioMixChannels * sizeof(std::int16_t));
    }
}

// Cuts the time into blocks that fit mBlock: 16 ms is 768 frames in one block, 250 ms is 12000
// frames in blocks of 4800, 4800 and 2400. The sums run over all blocks, so the levels describe
// the whole frame.
void AudioDevice::RenderFrame(std::uint32_t milliseconds) {
    if (!mOpen) return;
    std::uint64_t left = static_cast<std::uint64_t>(milliseconds) * (kAudioMixRate / 1000);
    const std::uint32_t blockFrames = static_cast<std::uint32_t>(mBlock.size() / kAudioMixChannels);
    double sum[2] = {0.0, 0.0};
    std::uint64_t measured = 0;
    while (left > 0) {
        const std::uint32_t frames = left < blockFrames ? static_cast<std::uint32_t>(left) : blockFrames;
        Render(frames, mBlock.data());
        for (std::uint32_t i = 0; i < frames; ++i) {
            const double l = mBlock[2 * i];
            const double r = mBlock[2 * i + 1];
            sum[0] += l * l;
            sum[1] += r * r;
        }
        measured += frames;
        SendBlock(mBlock.data(), frames);
        mRenderedFrames += frames;
        left -= frames;
    }
    // A frame of 0 ms renders nothing and keeps the last levels, which also avoids dividing by
    // zero.
    if (measured > 0) {
        double level = 0.0;
        for (std::uint32_t c = 0; c < kAudioMixChannels; ++c) {
            const double rms = std::sqrt(sum[c] / static_cast<double>(measured)) / 32768.0;
            mOutputLevels.rms[c] = static_cast<float>(rms);
            // An RMS of 1e-5 is -100 dB, so the floor joins the curve without a step and log10
            // never sees zero. The mean is taken in decibels: one channel at 0.1 (-20 dB) beside a
            // silent one gives -60.
            level += rms > 1e-5 ? 20.0 * std::log10(rms) : -100.0;
        }
        mOutputLevel = static_cast<float>(level / 2.0);
    }
}

void AudioDevice::SendBlock(const std::int16_t* samples, std::uint32_t frames) {
    const std::size_t bytes = static_cast<std::size_t>(frames) * kAudioMixChannels * sizeof(std::int16_t);
    if (gCapture && (mOutput == AudioOutput::Capture || mOutput == AudioOutput::DeviceAndCapture)) {
        // Only blocks written in full count towards the length in the header.
        if (std::fwrite(samples, 1, bytes, gCapture) == bytes) gCaptureBytes += bytes;
    }
    // The limit follows the block's size: 16 ms is 3072 bytes, so a new block is dropped while
    // more than 12288 bytes wait.
    if (mHostDevice != 0) {
        // At most four frames' blocks wait in the queue: a host that plays slower than the
        // game renders loses the excess rather than falling ever further behind.
        if (SDL_GetQueuedAudioSize(mHostDevice) <= 4 * bytes) {
            SDL_QueueAudio(mHostDevice, samples, static_cast<Uint32>(bytes));
        }
    }
}

// The game's axes are left-handed and OpenAL's right-handed, so z changes sign in the position and
// in both direction vectors; flipping only some of them would swap left and right or turn the
// listener.
void AudioDevice::SetListener(const AudioVector& position, const AudioVector& front, const AudioVector& top) {
    if (!mContext) return;
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    const ALfloat orientation[6] = {front.x, front.y, -front.z, top.x, top.y, -top.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

// Used for the Doppler shift only: OpenAL does not move the listener by it, so the position must
// still be set.
void AudioDevice::SetListenerVelocity(const AudioVector& velocity) {
    if (!mContext) return;
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, -velocity.z);
}

void AudioDevice::Defer() {
    if (!mContext) return;
    alcSuspendContext(static_cast<ALCcontext*>(mContext));
    mDeferring = true;
}

// Applies the gathered changes together, then suspends again for the next batch. Without an
// earlier Defer there is nothing held back, and it returns at once.
void AudioDevice::Commit() {
    if (!mContext || !mDeferring) return;
    ALCcontext* context = static_cast<ALCcontext*>(mContext);
    alcProcessContext(context);
    alcSuspendContext(context);
}

bool AudioDevice::SetDistanceFactor(float metresPerUnit) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!mContext || !(metresPerUnit > 0.0f)) return false;
    alGetError();
    // Metres per unit is an effects-extension property; without effects it is skipped and the
    // answer is still true.
    if (mEffectsReady) alListenerf(AL_METERS_PER_UNIT, metresPerUnit);
    return alGetError() == AL_NO_ERROR;
}

bool AudioDevice::SetDopplerFactor(float factor) {
    // Zero is accepted and turns the Doppler shift off.
    if (!mContext || factor < 0.0f) return false;
    alGetError();
    alDopplerFactor(factor);
    return alGetError() == AL_NO_ERROR;
}

namespace {

float LevelGain(std::int32_t level, float most) {
    const float gain = AudioVolumeToGain(level);
    return gain > most ? most : gain;
}

float Clamp(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

}  // namespace

bool AudioDevice::SetReverb(const AudioI3DL2Listener& listener, bool off) {
    if (!mEffectsReady) return false;
    alGetError();
    if (off) {
        // The slot itself stays, so sources that send to it need no change; the next call with
        // `off` false attaches the effect again.
        al::AuxiliaryEffectSloti(mReverbSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        mReverbOn = false;
        return alGetError() == AL_NO_ERROR;
    }
    // The I3DL2 fields are the EAX reverb's one for one: levels become gains, percentages
    // fractions, each within the effect's range.
    const ALuint e = mReverbEffect;
    // The two reverb types have separate parameter names, so the branch must match the type
    // OpenEffects managed to set.
    if (mReverbEax) {
        al::Effectf(e, AL_EAXREVERB_DENSITY, Clamp(listener.density / 100.0f, 0.0f, 1.0f));
        al::Effectf(e, AL_EAXREVERB_DIFFUSION, Clamp(listener.diffusion / 100.0f, 0.0f, 1.0f));
        al::Effectf(e, AL_EAXREVERB_GAIN, LevelGain(listener.room, 1.0f));
        al::Effectf(e, AL_EAXREVERB_GAINHF, LevelGain(listener.roomHF, 1.0f));
        al::Effectf(e, AL_EAXREVERB_GAINLF, 1.0f);
        al::Effectf(e, AL_EAXREVERB_DECAY_TIME, Clamp(listener.decayTime, 0.1f, 20.0f));
        al::Effectf(e, AL_EAXREVERB_DECAY_HFRATIO, Clamp(listener.decayHFRatio, 0.1f, 2.0f));
        al::Effectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, LevelGain(listener.reflections, 3.16f));
        al::Effectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, Clamp(listener.reflectionsDelay, 0.0f, 0.3f));
        al::Effectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, LevelGain(listener.reverb, 10.0f));
        al::Effectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, Clamp(listener.reverbDelay, 0.0f, 0.1f));
        al::Effectf(e, AL_EAXREVERB_HFREFERENCE, Clamp(listener.hfReference, 1000.0f, 20000.0f));
        al::Effectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, Clamp(listener.roomRolloffFactor, 0.0f, 10.0f));
    } else {
        // The standard reverb has no low-frequency gain and no reference frequency, so hfReference
        // has no effect here.
        al::Effectf(e, AL_REVERB_DENSITY, Clamp(listener.density / 100.0f, 0.0f, 1.0f));
        al::Effectf(e, AL_REVERB_DIFFUSION, Clamp(listener.diffusion / 100.0f, 0.0f, 1.0f));
        al::Effectf(e, AL_REVERB_GAIN, LevelGain(listener.room, 1.0f));
        al::Effectf(e, AL_REVERB_GAINHF, LevelGain(listener.roomHF, 1.0f));
        al::Effectf(e, AL_REVERB_DECAY_TIME, Clamp(listener.decayTime, 0.1f, 20.0f));
        al::Effectf(e, AL_REVERB_DECAY_HFRATIO, Clamp(listener.decayHFRatio, 0.1f, 2.0f));
        al::Effectf(e, AL_REVERB_REFLECTIONS_GAIN, LevelGain(listener.reflections, 3.16f));
        al::Effectf(e, AL_REVERB_REFLECTIONS_DELAY, Clamp(listener.reflectionsDelay, 0.0f, 0.3f));
        al::Effectf(e, AL_REVERB_LATE_REVERB_GAIN, LevelGain(listener.reverb, 10.0f));
        al::Effectf(e, AL_REVERB_LATE_REVERB_DELAY, Clamp(listener.reverbDelay, 0.0f, 0.1f));
        al::Effectf(e, AL_REVERB_ROOM_ROLLOFF_FACTOR, Clamp(listener.roomRolloffFactor, 0.0f, 10.0f));
    }
    // A slot copies its effect when the effect is attached: the new settings need it again.
    al::AuxiliaryEffectSloti(mReverbSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(mReverbEffect));
    mReverbOn = true;
    // One check covers every setting above: a single refused value answers false, though the
    // others have been applied.
    return alGetError() == AL_NO_ERROR;
}

// Offsets 28, 32 and 36 land in words 0, 1 and 2. The raw value is only stored, so a group of
// words can change without being heard half-done.
bool AudioDevice::SetEffectData(std::uint32_t effect, std::uint32_t offset, std::uint32_t value) {
    if (effect != 3 || offset < 28 || offset > 36 || offset % 4 != 0) return false;
    mRadioWords[(offset - 28) / 4] = value;
    return true;
}

// Turns the stored words into settings: 4194304 is 0.5, which as a cut-off is half of 24000, or
// 12000 Hz. Words that were never set are 0 and give edge 0, gain 0.01 and a cut-off of 80 Hz, the
// low ends of the ranges.
bool AudioDevice::CommitEffectData() {
    constexpr float kFraction = 1.0f / 8388608.0f;  // 2^23: the DSP's 24-bit fractions
    mRadio.edge = Clamp(static_cast<float>(mRadioWords[0]) * kFraction, 0.0f, 1.0f);
    mRadio.gain = Clamp(static_cast<float>(mRadioWords[1]) * kFraction, 0.01f, 1.0f);
    mRadio.lowPassCutoff =
        Clamp(static_cast<float>(mRadioWords[2]) * kFraction * static_cast<float>(kAudioMixRate / 2), 80.0f, 24000.0f);
    // By now mRadio holds the new settings, so GetRadioSettings shows them even when no effect can
    // play them.
    if (!mEffectsReady) return false;
    alGetError();
    al::Effectf(mRadioEffect, AL_DISTORTION_EDGE, mRadio.edge);
    al::Effectf(mRadioEffect, AL_DISTORTION_GAIN, mRadio.gain);
    al::Effectf(mRadioEffect, AL_DISTORTION_LOWPASS_CUTOFF, mRadio.lowPassCutoff);
    // Attached anew because the slot works from its own copy of the effect.
    al::AuxiliaryEffectSloti(mRadioSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(mRadioEffect));
    return alGetError() == AL_NO_ERROR;
}

}  // namespace plat
