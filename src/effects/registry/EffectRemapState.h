// EffectRemapState: one local player's colour remap: the requests waiting to show (the
// highest preset first), the base preset (default or night vision), the request showing
// and its blend weight over the base, and the parameter record handed to the post-processing
// pass. The presets are the rows of the remap preset table.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"

class RemapPresetTable;

// A request: preset row, strength (0 to 1) and the time it was made (seconds).
struct RemapRequest {
    std::int32_t mPreset = 0;
    float mValue = 1.0f;
    float mStart = 0.0f;
};

// What the colour-remap pass takes, blended from the base and the active preset.
struct EffectRemapParameters {
    std::uint8_t mRemapOn = 0;
    std::uint8_t mBloomOn = 0;
    std::int32_t mRemapSelectorA = 0;
    std::int32_t mRemapSelectorB = 0;
    std::int32_t mBloomSelectorA = 0;
    std::int32_t mBloomSelectorB = 0;
    float mWeight = 0.0f;
    float mBloomWeight = 0.0f;
    float mRemap[3] = {0.0f, 0.0f, 0.0f};
    float mBloom[3] = {0.0f, 0.0f, 0.0f};
    float mCombine[2] = {0.0f, 0.0f};
};

class EffectRemapState {
public:
    // Empties the queue; base and active become the default request.
    void Reset();
    void SetBase(std::int32_t preset) { mBase.mPreset = preset; }
    // Queues the request made at now (seconds).
    void Trigger(std::int32_t preset, float value, float now);
    // Drops what has run its preset's duration, takes the next request when none shows, and
    // works out the weight of the one that shows at now (milliseconds).
    void Update(float now, const RemapPresetTable& table);
    EffectRemapParameters GetParameters(const RemapPresetTable& table) const;

    const RemapRequest& GetBase() const { return mBase; }
    const RemapRequest& GetActive() const { return mActive; }
    float GetWeight() const { return mWeight; }
    std::uint32_t GetNumPending() const { return mPending.Size(); }

private:
    // The index of the pending request with the highest preset (as unsigned), or -1.
    std::int32_t Top() const;

    KQArray<RemapRequest> mPending{8};
    RemapRequest mBase;
    RemapRequest mActive;
    float mWeight = 0.0f;
};
