/*
 * Plays a region of a shared block of sound memory on one platform source, either straight to
 * speaker bins or placed in the world by a mix-in voice. Initialize must come first, then
 * SetMixinTarget for a 3D kind, then BindEntry, which fixes format, region and loop, and then
 * Play. Settings are kept in members as well as sent to the source, so pitch and filter changes
 * can be recombined later. Positioned calls on a kqv3D voice go to its target, and ApplyTarget
 * copies the target's placement, gain and sends back onto the source.
 */
#include "sound/device/XBAudioVoice.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "platform/audio/AudioBuffer.h"
#include "platform/audio/AudioSource.h"
#include "sound/device/KQAudioEmitter.h"
#include "sound/device/XB3DMixinVoice.h"

namespace {

// Where a 3D-forwarded call goes: the voice's own mix-in voice (kind 3), else nowhere.
XB3DMixinVoice* ForwardTarget(std::int32_t type, XB3DMixinVoice* target) {
    if (type != kqv3D) {
        KQASSERT(!"a positioned call on a voice without a mix-in voice of its own");
        return nullptr;
    }
    if (!target) KQASSERT(target);
    return target;
}

// The low-pass gain the layer takes for a cutoff: the filter's own gain at the top of the
// band, (2 sin(pi f / 48000))^2, which is 1 at 8000 Hz and above.
float LowPassGain(std::int32_t cutoff) {
    // For example, 4000 Hz gives 2 sin(15 degrees) = 0.518, squared 0.268. Below 30 Hz the gain
    // drops to exactly 0, at the same limit CutoffCoefficient uses.
    if (cutoff < 30) return 0.0f;
    if (cutoff > 8000) return 1.0f;
    const double s = 2.0 * std::sin(M_PI * cutoff / 48000.0);
    return static_cast<float>(s * s > 1.0 ? 1.0 : s * s);
}

}  // namespace

XBAudioVoice::XBAudioVoice(std::int32_t type) : KQAudioVoice(type) {}

// The buffer is declared after the source and so is destroyed before it, which is why the source
// must let go of it here. Unroute comes before Release because this voice may hold the target's
// last reference.
XBAudioVoice::~XBAudioVoice() {
    if (mSource) mSource->Stop();
    if (mMixinTarget) {
        mMixinTarget->Unroute(this);
        mMixinTarget->Release();
        mMixinTarget = nullptr;
    }
    if (mSource) mSource->SetBuffer(nullptr);
}

// Only the heap's address is kept, so the memory must stay valid while entries are bound from it.
// With a null heap, BindEntry attaches no buffer.
bool XBAudioVoice::Initialize(const void* heapData, std::uint32_t heapBytes) {
    auto source = std::make_unique<plat::AudioSource>();
    auto buffer = std::make_unique<plat::AudioBuffer>();
    // Without a mixer the voice still keeps its state; only the layer's calls do nothing.
    mSource = std::move(source);
    mBuffer = std::move(buffer);
    mHeap = static_cast<const std::uint8_t*>(heapData);
    mHeapBytes = heapData ? heapBytes : 0;
    return true;
}

void XBAudioVoice::SetMixinTarget(XB3DMixinVoice* target) {
    if (!KQVERIFY(mSource)) return;
    if (!target) {
        if (mMixinTarget) {
            mMixinTarget->Unroute(this);
            mMixinTarget->Release();
        }
        mMixinTarget = nullptr;
        mSource->SetRelative(true);
        return;
    }
    KQASSERT(!mMixinTarget);
    if (mMixinTarget) {
        mMixinTarget->Unroute(this);
        mMixinTarget->Release();
    }
    mMixinTarget = target;
    target->AddRef();
}

void XBAudioVoice::BindEntry(const WAVEBANKENTRY& entry, std::uint32_t start, std::uint32_t end) {
    if (!KQVERIFY(mSource)) return;
    if (end != 0 && start >= end) {
        KQASSERT(start < end);
        end = 0;
    }
    const std::uint32_t channels = entry.GetChannels();
    const std::uint32_t rate = entry.GetRate();
    const std::uint32_t align = entry.GetBlockAlign();
    const std::uint32_t bytesPerSecond = entry.GetBytesPerSecond();
    // An ADPCM block can only be decoded from its beginning, so start moves down to a block edge
    // and the length below is cut to whole blocks. With blocks of 36 bytes, start 100 and end 200
    // become start 72 and length 108 (128 less 20).
    if (entry.IsAdpcm() && align != 0) start -= start % align;

    std::uint32_t length = 0;
    if (end != 0) {
        length = end - start;
    } else {
        length = entry.mPlayLength > start ? entry.mPlayLength - start : 0;
    }
    if (entry.IsAdpcm() && align != 0) length -= length % align;
    const std::uint32_t offset = start + entry.mPlayOffset;

    mDuration = bytesPerSecond != 0 ? static_cast<float>(length) / static_cast<float>(bytesPerSecond) : 0.0f;
    mPlayOffset = offset;
    mPlayLength = length;
    // A region shorter than the entry's loop cannot hold it, so the whole region becomes the loop.
    if (length < entry.mLoopLength) {
        mLoopStart = 0;
        mLoopLength = length;
    } else {
        mLoopStart = entry.mLoopStart;
        mLoopLength = entry.mLoopLength;
    }
    mBaseFrequency = rate;
    mFrequency = rate;
    mAppliedFrequency = rate;
    mChannelCount = channels;

    // The region's bytes go to the source's buffer; a region outside the heap plays nothing.
    mSource->SetBuffer(nullptr);
    plat::AudioFormat format;
    format.tag = entry.IsAdpcm() ? plat::AudioFormatTag::XboxAdpcm : plat::AudioFormatTag::Pcm;
    format.channels = channels;
    format.rate = rate;
    format.bits = entry.Is16Bit() ? 16 : 8;
    // Testing offset first keeps mHeapBytes - offset from wrapping, and comparing length with that
    // difference avoids an overflowing offset + length.
    const bool inHeap = mHeap && offset <= mHeapBytes && length <= mHeapBytes - offset;
    KQASSERT(inHeap);
    // The loop region is the entry's, from the start of its play region; the buffer starts
    // at the bound start.
    const std::uint32_t loopStart = mLoopStart > start ? mLoopStart - start : 0;
    if (inHeap && format.IsValid() && mBuffer->Set(format, mHeap + offset, length, loopStart, mLoopLength)) {
        mSource->SetBuffer(mBuffer.get());
    }
    // The voice joins its target here; SetMixinTarget only stores the pointer and takes a
    // reference, so the target has to be set before binding.
    if (mMixinTarget) mMixinTarget->Route(this);
}

void XBAudioVoice::SetPitchScale(float scale) {
    if (scale < 0.1f) scale = 0.1f;
    if (scale > 2.0f) {
        KQASSERT(scale <= 2.0f);
        scale = 2.0f;
    }
    mPitchScale = scale;
    SetFrequency(mFrequency);
}

void XBAudioVoice::SetFilter(std::int32_t cutoff, std::int32_t resonance) {
    if (!mSource) return;
    const std::uint16_t c = CutoffCoefficient(cutoff);
    const std::uint16_t r = ResonanceCoefficient(resonance);
    // These words are only kept for GetFilterCoefficients; what the source hears is the single
    // gain in mLowPass. The second pair is filled for 2D voices alone.
    mFilterCoefficients[0] = c;
    mFilterCoefficients[1] = r;
    mFilterCoefficients[2] = mType == kqv2D ? c : 0;
    mFilterCoefficients[3] = mType == kqv2D ? r : 0;
    mLowPass = LowPassGain(cutoff);
    ApplyLowPass();
}

void XBAudioVoice::ClearFilter() {
    if (!mSource) return;
    for (std::uint16_t& word : mFilterCoefficients) word = 0;
    mLowPass = 1.0f;
    ApplyLowPass();
}

void XBAudioVoice::SetHeadroom2D(bool raised) {
    KQASSERT(mType == kqv2D);
    SetHeadroom(raised ? kHeadroom2D : 0);
}

std::uint16_t XBAudioVoice::CutoffCoefficient(std::int32_t hz) {
    if (hz < 30) return 0x8000;
    if (hz > 8000) return 0;
    // The word is log2 of the filter factor in steps of 1/4096, as a 16-bit two's complement
    // number. For 4000 Hz, log2(0.518) is about -0.95, giving -3891, stored as 0xF0CD. 30 Hz comes
    // out near -8, which is 0x8000, the word lower cutoffs take.
    const double value = 4096.0 * std::log2(2.0 * std::sin(M_PI * hz / 48000.0));
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(value) & 0xFFFF);
}

std::uint16_t XBAudioVoice::ResonanceCoefficient(std::int32_t decibels) {
    if (decibels < 0) decibels = 0;
    if (decibels > 22) decibels = 22;
    // 0 dB gives 32768, 6 dB gives 16422 and the limit of 22 dB gives 2602, so more resonance
    // means a smaller word.
    const double value = 32768.0 * std::pow(10.0, -0.05 * decibels);
    const auto word = static_cast<std::uint32_t>(value);
    return static_cast<std::uint16_t>(word > 0xFFFF ? 0xFFFF : word);
}

float XBAudioVoice::GetDuration() { return mDuration; }

void XBAudioVoice::SetVolume(std::int32_t volume) {
    if (!KQVERIFY(mSource)) return;
    mSource->SetVolume(volume);
}

void XBAudioVoice::SetFrequency(std::uint32_t hz) {
    // Zero asks for the bound entry's own rate. mFrequency holds the rate before pitch scaling, so
    // SetPitchScale can pass it back in without scales building up.
    mFrequency = hz == 0 ? mBaseFrequency : hz;
    if (!mSource) return;
    // The two scales add as offsets from 1 rather than multiply: 1.5 and 0.75 give 1.25, so 22050
    // Hz plays at 27562 Hz.
    const double product = static_cast<double>(mFrequency) * (mPitchScale + mPitchScale2 - 1.0);
    // A product at or below zero (pitch scales that cancel) plays at 100 Hz, not at none.
    mAppliedFrequency = product <= 0.0 ? 100u : static_cast<std::uint32_t>(product);
    if (mAppliedFrequency < 100) mAppliedFrequency = 100;
    mSource->SetFrequency(mAppliedFrequency);
}

void XBAudioVoice::SetPitch(float scale, std::uint32_t hz) {
    mPitchScale2 = scale;
    SetFrequency(hz);
}

void XBAudioVoice::SetVelocity(float x, float y, float z, bool applyNow) {
    if (XB3DMixinVoice* target = ForwardTarget(mType, mMixinTarget)) target->SetVelocity(x, y, z, applyNow);
}

void XBAudioVoice::SetDistances(float minimum, float maximum, bool applyNow) {
    if (mType != kqv3D) return;
    if (XB3DMixinVoice* target = ForwardTarget(mType, mMixinTarget)) target->SetDistances(minimum, maximum, applyNow);
}

void XBAudioVoice::SetPosition(const KQVector3& position, bool applyNow) {
    if (XB3DMixinVoice* target = ForwardTarget(mType, mMixinTarget)) target->SetPosition(position, applyNow);
}

void XBAudioVoice::SetI3DL2Source(const DSI3DL2BUFFER& source) {
    if (XB3DMixinVoice* target = ForwardTarget(mType, mMixinTarget)) target->SetI3DL2Source(source);
}

void XBAudioVoice::AssignMixBins(const KQAudioPlayParams& params) {
    // A targeted voice has no mix-in voice of its own, so it leaves the bins of the one it feeds
    // alone.
    if (mType == kqvTargeted3D) return;
    plat::AudioMixBin list[kMaxMixBins];
    std::uint32_t count = 0;
    const std::uint32_t flags = params.mRoutingFlags;
    if (mType == kqv3D) {
        if (mMixinTarget) {
            if (flags & kAudioRoute_Reverb) {
                const plat::AudioMixBin bins[] = {{6, 0}, {8, 0}, {7, 0}, {9, 0}, {10, 0}};
                mMixinTarget->SetMixBins(bins, 5);
            } else {
                const plat::AudioMixBin bins[] = {{6, 0}, {8, 0}, {7, 0}, {9, 0}};
                mMixinTarget->SetMixBins(bins, 4);
            }
        }
        // For kqv3D the speaker bins above go to the target; the voice's own list holds at most
        // bin 25, which SetMixBins turns into the radio send.
        if (flags & kAudioRoute_Effect25) {
            list[count++] = plat::AudioMixBin{25, 0};
            KQASSERT(mChannelCount == 1);
        }
    } else {
        count = KQRoutingMixBins(params, mChannelCount, list, kMaxMixBins);
    }
    if (count > 0) SetMixBins(list, count);
}

void XBAudioVoice::UpdateMixBins(const KQAudioPlayParams& params) {
    plat::AudioMixBin list[kMaxMixBins];
    std::uint32_t count = 0;
    // A manual panning level above 0 is the caller's fault: the update is dropped.
    const bool valid = KQUpdatedMixBins(params, list, kMaxMixBins, count);
    KQASSERT(valid);
    if (valid && count > 0) SetMixBins(list, count);
}

void XBAudioVoice::SetMixBins(const plat::AudioMixBin* bins, std::uint32_t count) {
    KQASSERT(count < kMaxMixBins + 1);
    if (count > kMaxMixBins) count = kMaxMixBins;
    for (std::uint32_t i = 0; i < count; ++i) mMixBins[i] = bins[i];
    mMixBinCount = count;
    mRadioSend = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (bins[i].bin == 25) mRadioSend = plat::AudioVolumeToGain(bins[i].volume);
    }
    if (!mSource) return;
    // Sources of these kinds are not given the bin list here; only the radio send taken from it
    // reaches them, through ApplyTarget.
    if (mType == kqvTargeted3D || mType == kqv3D) {
        ApplyTarget();
    } else {
        mSource->SetMixBins(mMixBins, mMixBinCount);
    }
}

void XBAudioVoice::SetHeadroom(std::uint32_t headroom) {
    mHeadroom = headroom;
    if (mSource) mSource->SetHeadroom(headroom);
}

void XBAudioVoice::ApplyLowPass() {
    if (!mSource) return;
    const float target = mMixinTarget ? mMixinTarget->GetLowPass() : 1.0f;
    mSource->SetLowPass(mLowPass * target);
}

void XBAudioVoice::ApplyTarget() {
    if (!mSource || !mMixinTarget || (mType != kqvTargeted3D && mType != kqv3D)) return;
    mSource->SetRelative(false);
    mSource->SetPosition(mMixinTarget->GetPlacement());
    mSource->SetVelocity(mMixinTarget->GetMotion());
    mSource->SetDistances(mMixinTarget->GetMinDistance(), mMixinTarget->GetMaxDistance());
    mSource->SetGainScale(mMixinTarget->GetGain());
    mSource->SetSends(mMixinTarget->FeedsReverb() ? 1.0f : 0.0f, mRadioSend);
    ApplyLowPass();
}

bool XBAudioVoice::Play(const KQAudioPlayParams& params) {
    if (!KQVERIFY(mSource)) return false;
    // Suppressed playback counts as success, but nothing is applied and the owner is not told.
    if (params.mSuppressPlayback) return true;
    if (params.mNotifyOwner && mOwner) mOwner->OnVoiceStarted(mPlayOffset, mDuration, mBaseFrequency);
    SetVolume(params.mVolume);
    AssignMixBins(params);
    // Runs second, so that when it yields any bins they replace the list AssignMixBins just set.
    UpdateMixBins(params);
    if (mType == kqv3D) {
        SetPitch(params.mPitchScale, params.mFrequency);
        SetVelocity(params.mVelocity.x, params.mVelocity.y, params.mVelocity.z, false);
        SetDistances(params.mMinDistance, params.mMaxDistance, false);
        SetPosition(params.mPosition, false);
        SetHeadroom(0);
    } else if (mType == kqvTargeted3D) {
        SetHeadroom(0);
    } else {
        const bool noHeadroom = (params.mRoutingFlags & kAudioRoute_ManualPanning) || params.mNoHeadroom;
        SetHeadroom(noHeadroom ? 0 : kHeadroom2D);
    }
    if (params.mI3DL2Set) SetI3DL2Source(params.mI3DL2);
    // Comes after the calls that change the target and before Play, so the source does not start
    // with its previous placement.
    if (mType == kqvTargeted3D || mType == kqv3D) ApplyTarget();
    mSource->Play(params.mLooping != 0);
    return true;
}

void XBAudioVoice::Pause(bool pause) {
    if (!KQVERIFY(mSource)) return;
    mSource->Pause(pause);
}

void XBAudioVoice::Stop() {
    if (!KQVERIFY(mSource)) return;
    mSource->Stop();
}

bool XBAudioVoice::IsPlaying() {
    // Unlike Pause and Stop, asking before Initialize does not assert and simply answers false.
    if (!mSource) return false;
    return mSource->GetStatus() == plat::AudioStatus::Playing;
}
