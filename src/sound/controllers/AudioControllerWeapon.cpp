#include "sound/controllers/AudioControllerWeapon.h"

#include "sound/ISoundPropagation.h"

void AudioControllerWeapon::Start(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                                  std::uint32_t item) {
    mOption = option;
    mPosition = point;
    mLocalPlayer = localPlayer;
    mItem = item;
    mFiring = true;
    ++mStarts;
}

void AudioControllerWeapon::Stop() {
    if (!mFiring) return;
    mFiring = false;
    ++mStops;
}

void AudioControllerWeapon::UpdatePropagation(const ISoundPropagation& world) {
    if (!mFiring) return;
    mPropagation.mPosition = mPosition;
    world.UpdateSoundPropagation(mPropagation);
}
