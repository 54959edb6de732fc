// AudioControllerWeapon: the firing sounds of one weapon inside a soldier's, a mounted gun's or
// a vehicle's audio controller: whether it fires, with which fire mode, where and for whom.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/SoundPropagation.h"

class ISoundPropagation;
struct SelectiveOption;

class AudioControllerWeapon {
public:
    // The item of a weapon that no one started.
    static constexpr std::uint32_t kNoItem = 0xFFFFFFFFu;

    // Its sounds are attenuated by distance, obstruction and occlusion.
    AudioControllerWeapon() { mPropagation.mFlags = SoundPropagationParms::kFlag_Full; }

    // Firing from the point with the fire mode's sounds; a second start while firing moves on
    // to the new mode and point.
    void Start(const SelectiveOption* option, const KQVector3& point, bool localPlayer, std::uint32_t item);
    // Nothing when not firing.
    void Stop();
    // The firing sounds follow the muzzle.
    void SetPosition(const KQVector3& point) { mPosition = point; }
    // Back to silence, with nothing counted.
    void Reset() { *this = AudioControllerWeapon(); }
    // While firing, the world tells how the sounds reach the nearest local player.
    void UpdatePropagation(const ISoundPropagation& world);
    const SoundPropagationParms& GetPropagation() const { return mPropagation; }

    bool IsFiring() const { return mFiring; }
    const SelectiveOption* GetOption() const { return mOption; }
    const KQVector3& GetPosition() const { return mPosition; }
    bool IsLocalPlayer() const { return mLocalPlayer; }
    std::uint32_t GetItem() const { return mItem; }
    // Bursts started and ended since the last reset.
    std::uint32_t GetStartCount() const { return mStarts; }
    std::uint32_t GetStopCount() const { return mStops; }

private:
    const SelectiveOption* mOption = nullptr;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    SoundPropagationParms mPropagation;
    std::uint32_t mItem = kNoItem;
    std::uint32_t mStarts = 0;
    std::uint32_t mStops = 0;
    bool mFiring = false;
    bool mLocalPlayer = false;
};
