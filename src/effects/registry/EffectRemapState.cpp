/*
 * Queues timed remap requests, shows one at a time over a base preset, and blends the two into the
 * parameters for drawing. Trigger only queues; Update moves a request into the active slot and
 * sets the weight, which GetParameters then reads, so Update must run first for current values.
 * Request times are in seconds, while Update takes milliseconds and converts them.
 */
#include "effects/registry/EffectRemapState.h"

#include "effects/registry/RemapPreset.h"

namespace {

bool Expired(const RemapRequest& request, const RemapPresetTable& table, float now) {
    return now > request.mStart + table.GetRow(request.mPreset).mDuration;
}

}  // namespace

void EffectRemapState::Reset() {
    mPending.Resize(0);
    mBase = RemapRequest{};
    mActive = RemapRequest{};
    mWeight = 0.0f;
}

void EffectRemapState::Trigger(std::int32_t preset, float value, float now) {
    RemapRequest request;
    request.mPreset = preset;
    request.mValue = value;
    request.mStart = now;
    mPending.Add(request);
}

// Presets compare as unsigned, so a negative one outranks every positive one; on a tie the lowest
// index wins.
std::int32_t EffectRemapState::Top() const {
    std::int32_t top = -1;
    for (std::uint32_t i = 0; i < mPending.Size(); ++i) {
        if (top < 0 || static_cast<std::uint32_t>(mPending[i].mPreset) >
                           static_cast<std::uint32_t>(mPending[static_cast<std::uint32_t>(top)].mPreset)) {
            top = static_cast<std::int32_t>(i);
        }
    }
    return top;
}

void EffectRemapState::Update(float now, const RemapPresetTable& table) {
    const float t = now / 1000.0f;
    // Only the top request is tested, so an expired one of lower preset stays queued until it
    // becomes the top.
    for (std::int32_t top = Top(); top >= 0 && Expired(mPending[static_cast<std::uint32_t>(top)], table, t);
         top = Top()) {
        mPending.RemoveAt(static_cast<std::uint32_t>(top));
    }
    // A showing request is not interrupted by a higher preset. The next one keeps its original
    // start: made at 10 s with a 4 s duration and taken at 13 s, it has 1 s left.
    if (mActive.mPreset == 0 || Expired(mActive, table, t)) {
        if (const std::int32_t top = Top(); top >= 0) {
            mActive = mPending[static_cast<std::uint32_t>(top)];
            mPending.RemoveAt(static_cast<std::uint32_t>(top));
        } else if (mActive.mPreset != 0) {
            mActive = RemapRequest{};
        }
    }
    mWeight = 0.0f;
    // Weight 0 makes GetParameters return the base alone.
    if (mActive.mPreset == mBase.mPreset || mActive.mPreset == 0) return;
    const RemapPreset& preset = table.GetRow(mActive.mPreset);
    const float d = preset.mDuration;
    // A preset of no duration shows nothing; a fade of no length is at full strength.
    if (!(d > 0.0f)) return;
    // Each fade takes half the share: duration 4 and share 0.5 give 1 s at either end, so a start
    // at 10 gives 0.5 at both 10.5 and 13.5.
    const float f = preset.mFadeShare * 0.5f * d;
    const float s = mActive.mStart;
    float w = 1.0f;
    if (f > 0.0f && t < s + f) w = (t - s) / f;
    else if (f > 0.0f && t > s + d - f) w = (s + d - t) / f;
    if (w < 0.0f) w = 0.0f;
    mWeight = w * mActive.mValue;
}

EffectRemapParameters EffectRemapState::GetParameters(const RemapPresetTable& table) const {
    const RemapPreset& b = table.GetRow(mBase.mPreset);
    const RemapPreset& a = table.GetRow(mActive.mPreset);
    const float w = mWeight;
    EffectRemapParameters p;
    p.mWeight = w;
    p.mBloomWeight = w;
    if (w != 0.0f && w != 1.0f) {
        // Selectors can't be interpolated, so both are passed on, and either preset being on keeps
        // the effect on while blending.
        p.mRemapOn = b.mRemapOn | a.mRemapOn;
        p.mBloomOn = b.mBloomOn | a.mBloomOn;
        p.mRemapSelectorA = b.mRemapSelector;
        p.mRemapSelectorB = a.mRemapSelector;
        p.mBloomSelectorA = b.mBloomSelector;
        p.mBloomSelectorB = a.mBloomSelector;
        const auto lerp = [w](float from, float to) { return from + (to - from) * w; };
        for (int i = 0; i < 3; ++i) {
            p.mRemap[i] = lerp(b.mRemap[i], a.mRemap[i]);
            p.mBloom[i] = lerp(b.mBloom[i], a.mBloom[i]);
        }
        for (int i = 0; i < 2; ++i) p.mCombine[i] = lerp(b.mCombine[i], a.mCombine[i]);
        return p;
    }
    const RemapPreset& source = w == 0.0f ? b : a;
    p.mRemapOn = source.mRemapOn;
    p.mBloomOn = source.mBloomOn;
    // At weight 0 or 1 both selectors match, so the result doesn't depend on which is read.
    p.mRemapSelectorA = p.mRemapSelectorB = source.mRemapSelector;
    p.mBloomSelectorA = p.mBloomSelectorB = source.mBloomSelector;
    for (int i = 0; i < 3; ++i) {
        p.mRemap[i] = source.mRemap[i];
        p.mBloom[i] = source.mBloom[i];
    }
    for (int i = 0; i < 2; ++i) p.mCombine[i] = source.mCombine[i];
    return p;
}
