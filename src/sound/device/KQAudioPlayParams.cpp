/*
 * Turns a sound's routing flags and mix-bin levels into bin and volume pairs. KQRoutingMixBins
 * works from the flags, KQUpdatedMixBins from the levels stored by SetMixBin. Both append through
 * a bounded add, so neither writes past the given capacity.
 */
#include "sound/device/KQAudioPlayParams.h"

#include "core/debug/KQAssert.h"

std::uint32_t KQRoutingMixBins(const KQAudioPlayParams& params, std::uint32_t channels, plat::AudioMixBin* list,
                               std::uint32_t capacity) {
    std::uint32_t count = 0;
    // What the flags would add beyond the list's room is dropped.
    auto add = [&](std::uint32_t bin, std::int32_t volume) {
        if (count < capacity) list[count++] = plat::AudioMixBin{bin, volume};
    };
    const std::uint32_t flags = params.mRoutingFlags;
    const bool stereo = channels == 2;
    // The first match in this chain sets the speakers; the flags below it add to them. Four
    // speakers with low frequency and reverb (0x46) give bins 0, 1, 4, 5, 3 and 10 for one
    // channel, eight pairs for two.
    if (flags & (kAudioRoute_Virtual3D | kAudioRoute_ManualPanning)) {
        add(6, 0), add(7, 0), add(8, 0), add(9, 0);
    } else if (flags & kAudioRoute_FrontPair) {
        add(0, 0), add(1, 0);
    } else if (flags & kAudioRoute_FourSpeakers) {
        add(0, 0), add(1, 0), add(4, 0), add(5, 0);
    } else if (flags & kAudioRoute_FourSpeakersBackDown) {
        add(0, 0), add(1, 0), add(4, -600), add(5, -600);
    } else if (flags & kAudioRoute_Centre) {
        add(2, 0);
        if (stereo) add(2, 0);
    }
    if (flags & kAudioRoute_LowFrequency) {
        add(3, 0);
        if (stereo) add(3, 0);
    }
    if (flags & kAudioRoute_Reverb) {
        add(10, -300);
        if (stereo) add(10, -300);
    }
    if (flags & kAudioRoute_Effect25) {
        KQASSERT(channels == 1);
        add(25, 0);
    }
    return count;
}

bool KQUpdatedMixBins(const KQAudioPlayParams& params, plat::AudioMixBin* list, std::uint32_t capacity,
                      std::uint32_t& count) {
    count = 0;
    auto add = [&](std::uint32_t bin, std::int32_t volume) {
        if (count < capacity) list[count++] = plat::AudioMixBin{bin, volume};
    };
    if (params.mRoutingFlags & kAudioRoute_ManualPanning) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            // An unset pair holds 1, so it voids the update just as a real level above 0 does.
            // Pairs before it are already written and counted, so on false the caller must ignore
            // list and count.
            if (params.mMixBins[i].mVolume > 0) return false;
            add(params.mMixBins[i].mBin, params.mMixBins[i].mVolume);
        }
    }
    if (params.mMixBins[5].mVolume != KQAudioPlayParams::kVolumeNotSet) add(3, params.mMixBins[5].mVolume);
    if (params.mMixBins[4].mVolume != KQAudioPlayParams::kVolumeNotSet) add(2, params.mMixBins[4].mVolume);
    if ((params.mRoutingFlags & kAudioRoute_Effect25) && params.mMixBins[6].mVolume != KQAudioPlayParams::kVolumeNotSet)
        add(25, params.mMixBins[6].mVolume);
    return true;
}

void KQAudioPlayParams::SetMixBin(std::uint32_t index, std::uint32_t bin, std::int32_t level) {
    if (index >= kMixBinPairs) {
        KQASSERT(false);
        return;
    }
    // The stored bin matters to KQUpdatedMixBins for indexes 0 to 3 only; for 4, 5 and 6 it uses
    // bins 2, 3 and 25 whatever is stored.
    mMixBins[index] = KQAudioMixBinPair{bin, level};
}
