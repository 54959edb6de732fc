// The sound layer's small value types: vectors in the left-handed axes the sound code
// hands over (the layer turns them right-handed), sample formats and mix-bin levels.
#pragma once

#include <cstdint>

namespace plat {

// The mix's rate and layout: 48000 sample frames a second, 16-bit stereo.
inline constexpr std::uint32_t kAudioMixRate = 48000;
inline constexpr std::uint32_t kAudioMixChannels = 2;
// Volumes are hundredths of a decibel; this and below is silence.
inline constexpr std::int32_t kAudioVolumeSilent = -10000;

// A vector in the sound code's left-handed axes (x right, y up, z ahead).
struct AudioVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

enum class AudioFormatTag : std::uint32_t { Pcm = 0, XboxAdpcm = 1 };

struct AudioFormat {
    AudioFormatTag tag = AudioFormatTag::Pcm;
    std::uint32_t channels = 1;  // 1 or 2
    std::uint32_t rate = 22050;  // sample frames a second
    std::uint32_t bits = 16;     // 8 or 16 (PCM)

    // Bytes of one sample frame (PCM) or of one block (ADPCM).
    std::uint32_t BlockAlign() const;
    // Sample frames in `bytes` of data (whole frames or blocks).
    std::uint32_t FramesIn(std::uint32_t bytes) const;
    bool IsValid() const;
};

// One (mix bin, volume) pair: bins 0 front left, 1 front right, 2 centre, 3 low
// frequency, 4 back left, 5 back right, 6 to 9 the positioned front left, front right,
// back left and back right, 10 the reverb send, 11 and up the effect sends (25 the radio).
struct AudioMixBin {
    std::uint32_t bin = 0;
    std::int32_t volume = 0;
};

// A room's reverb as the I3DL2 listener settings give it: levels in hundredths of a
// decibel, times and delays in seconds, diffusion and density in percent, the
// high-frequency reference in hertz.
struct AudioI3DL2Listener {
    std::int32_t room = -10000;
    std::int32_t roomHF = 0;
    float roomRolloffFactor = 0.0f;
    float decayTime = 1.0f;
    float decayHFRatio = 0.5f;
    std::int32_t reflections = -10000;
    float reflectionsDelay = 0.02f;
    std::int32_t reverb = -10000;
    float reverbDelay = 0.04f;
    float diffusion = 100.0f;
    float density = 100.0f;
    float hfReference = 5000.0f;
};

// The RMS level of each output channel of the last rendered frame, as a fraction of full
// scale (1 for a full-scale square wave, 0 for silence).
struct AudioOutputLevels {
    float rms[kAudioMixChannels] = {};
};

// Linear gain of a volume in hundredths of a decibel: 10^(v / 2000), 0 at the silent floor.
float AudioVolumeToGain(std::int32_t volume);

}  // namespace plat
