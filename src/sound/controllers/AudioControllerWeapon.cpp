#include "sound/controllers/AudioControllerWeapon.h"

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
