// EmitterParams: what a caller gives an emitter's Setup: the sound, the voice kind, the play
// flags, the propagation flags, the play region and whether the emitter wants the wave data;
// a positioned sound's defaults or a 2D one's.
#pragma once

#include <cstdint>

struct EmitterParams {
    std::int32_t mSoundID = -1;
    std::uint32_t mVoiceType = 3;
    std::uint32_t mFlags = 0x14;
    std::uint32_t mPropagationFlags = 2;
    std::uint32_t mStartOffset = 0;
    std::uint32_t mEndOffset = 0;
    std::uint32_t mWantsWaveData = 0;  // the low byte

    EmitterParams() = default;
    EmitterParams(std::int32_t soundID, bool twoD) { SetSound(soundID, twoD); }
    // Words 0-5; the wave data is not wanted.
    EmitterParams(std::int32_t soundID, std::uint32_t voiceType, std::uint32_t flags, std::uint32_t propagationFlags,
                  std::uint32_t startOffset, std::uint32_t endOffset)
        : mSoundID(soundID),
          mVoiceType(voiceType),
          mFlags(flags),
          mPropagationFlags(propagationFlags),
          mStartOffset(startOffset),
          mEndOffset(endOffset),
          mWantsWaveData(0) {}

    // The sound with the 2D defaults (voice 0, flags 0x40, no propagation) or the positioned
    // ones (voice 3, flags 0x14, propagation 2).
    void SetSound(std::int32_t soundID, bool twoD) {
        mSoundID = soundID;
        mVoiceType = twoD ? 0 : 3;
        mFlags = twoD ? 0x40 : 0x14;
        mPropagationFlags = twoD ? 0 : 2;
        mStartOffset = 0;
        mEndOffset = 0;
        mWantsWaveData = 0;
    }
    // A start of -1 (no offset) is the wave's start.
    void SetOffsets(std::uint32_t start, std::uint32_t end) {
        mStartOffset = start == 0xFFFFFFFFu ? 0 : start;
        mEndOffset = end;
    }
};
static_assert(sizeof(EmitterParams) == 28);
