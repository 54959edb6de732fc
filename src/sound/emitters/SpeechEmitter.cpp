/*
 * Turns a spoken line's samples into a table of loudness steps when its voice starts, then reads
 * that table back by play time to move a mouth. Play clears the table and the clock,
 * OnVoiceStarted fills the table, Update runs the clock, and GetMouthLevel looks up the step and
 * eases toward it. A line whose samples cannot be read still gets a table of the right length,
 * filled with zeros.
 */
#include "sound/emitters/SpeechEmitter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sound/VokSoundMgr.h"
#include "sound/device/WaveBankEntry.h"
#include "sound/heap/KQAudioHeapManager.h"

// Each step holds the peak of its own sixtieth of a second. At 48000 Hz k is 800, and looking at
// every eighth sample makes 100 reads a step.
std::uint32_t SpeechEmitter::BuildEnvelope(const std::int16_t* samples, std::uint32_t sampleCount, float duration,
                                           std::uint32_t sampleRate, std::uint8_t (&out)[kEnvelopeSteps]) {
    std::memset(out, 0, sizeof out);
    // Written as a negated test so that a NaN duration also gives no steps.
    if (!(duration > 0.0f)) return 0;
    std::uint32_t steps = static_cast<std::uint32_t>(duration * static_cast<float>(kStepsPerSecond));
    if (steps > kEnvelopeSteps) steps = kEnvelopeSteps;
    const std::uint32_t k = sampleRate / kStepsPerSecond;
    // The length is still answered without samples, and the cleared table reads as silence.
    if (!samples) return steps;
    for (std::uint32_t i = 0; i < steps; ++i) {
        std::int32_t peak = 0;
        for (std::uint32_t j = 0; j < k; j += 8) {
            // The index is 64-bit so that a long table at a high rate cannot wrap past the bound
            // check below.
            const std::uint64_t at = static_cast<std::uint64_t>(k) * i + j;
            if (at >= sampleCount) break;
            // Widened before abs, since -32768 has no positive counterpart in 16 bits.
            const std::int32_t value = std::abs(static_cast<std::int32_t>(samples[at]));
            if (value > peak) peak = value;
        }
        // Peaks under 800 match neither branch and keep the 0 from the memset, so faint noise does
        // not move the lips.
        if (peak >= 32000) {
            out[i] = 255;
        } else if (peak >= 800) {
            out[i] = static_cast<std::uint8_t>(static_cast<float>(peak) / 122.835f);
        }
    }
    return steps;
}

void SpeechEmitter::OnVoiceStarted(std::uint32_t playOffset, float duration, std::uint32_t sampleRate) {
    // Only the voice's own region of the heap is read, and only 16-bit PCM: any other
    // line keeps a closed mouth.
    const std::int16_t* samples = nullptr;
    std::uint32_t count = 0;
    VokSoundMgr* sound = VokSoundMgr::Get();
    KQAudioHeapManager* heap = sound ? sound->GetHeapManager() : nullptr;
    WAVEBANKENTRY entry;
    void* base = nullptr;
    std::uint32_t size = 0;
    if (heap && mSoundID != -1 && heap->GetWaveEntry(mSoundID, entry) && !entry.IsAdpcm() && entry.Is16Bit()) {
        heap->GetHeap(&base, &size);
        if (base && playOffset < size) {
            // The region the emitter plays: from its start offset to its end (0: the wave's end).
            const std::uint32_t start = mPlayParams.mPlayOffset;
            const std::uint32_t end = mPlayParams.mEndOffset != 0 && mPlayParams.mEndOffset < entry.mPlayLength
                                          ? mPlayParams.mEndOffset
                                          : entry.mPlayLength;
            std::uint32_t bytes = end > start ? end - start : 0;
            // Cannot wrap, because playOffset was checked to be below size.
            if (bytes > size - playOffset) bytes = size - playOffset;
            samples = reinterpret_cast<const std::int16_t*>(static_cast<const std::uint8_t*>(base) + playOffset);
            count = bytes / 2;
        }
    }
    mEnvelopeLength = BuildEnvelope(samples, count, duration, sampleRate, mEnvelope);
}

float SpeechEmitter::GetMouthLevel() {
    // The 0.4 moves to the next step a little early: 0.015 s gives 0.9 + 0.4 = 1.3, so step 1.
    const std::uint32_t position = static_cast<std::uint32_t>(mElapsed * static_cast<float>(kStepsPerSecond) + 0.4f);
    if (!IsActive() || position >= mEnvelopeLength) {
        mMouthLevel = 0.0f;
        return 0.0f;
    }
    const float target = static_cast<float>(mEnvelope[position]) / 255.0f;
    float change = target - mMouthLevel;
    // Small differences are ignored to stop jitter, so the level may rest short of its target:
    // from 0 toward 0.25 it goes 0.1, 0.2 and stays. The easing is per call, not per second.
    if (std::fabs(change) < 0.06f) return mMouthLevel;
    if (change > 0.1f) change = 0.1f;
    if (change < -0.1f) change = -0.1f;
    mMouthLevel += change;
    return mMouthLevel;
}

// The tests run from the lowest level up and the first match wins: -30 passes the first two and
// returns -1000.
std::int16_t SpeechEmitter::RadioVolume(std::int16_t level) {
    if (level <= -40) return -1600;
    if (level <= -32) return -1400;
    if (level <= -28) return -1000;
    if (level <= -25) return -800;
    if (level <= -20) return -400;
    return 0;
}

void SpeechEmitter::Play(bool looping, float delay) {
    // A paused line keeps its clock and table, so its mouth carries on where it stopped.
    if (!mPaused && delay <= 0.0f) {
        mElapsed = 0.0f;
        mEnvelopeLength = 0;
        mMouthLevel = 0.0f;
        std::memset(mEnvelope, 0, sizeof mEnvelope);
    }
    if (mRadio) {
        SetPlayFlags(mPlayParams.mRoutingFlags | 0x08);
        VokSoundMgr* sound = VokSoundMgr::Get();
        mPlayParams.SetMixBin(6, 25, RadioVolume(sound ? sound->GetOutputLevel() : 0));
    }
    Emitter::Play(looping, delay);
}

void SpeechEmitter::Update(float dt) {
    if (!mPaused && IsActive()) mElapsed += dt;
    Emitter::Update(dt);
}

// Unlike Play, this also drops the cue kind and the radio mark, so both must be set again after a
// Reset.
void SpeechEmitter::Reset() {
    mElapsed = 0.0f;
    mEnvelopeLength = 0;
    mMouthLevel = 0.0f;
    std::memset(mEnvelope, 0, sizeof mEnvelope);
    mCueKind = -1;
    mRadio = 0;
    Emitter::Reset();
}
