// VokLocalPlayerSlot: what one controller of this console takes part in: whether it plays,
// the object it controls and the soldier its view follows, and its player's options.
#pragma once

#include <cstdint>

#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerOptions.h"

struct VokLocalPlayerSlot {
    std::uint32_t mAvatarID = kInvalidGameObjectID;
    std::uint32_t mFollowedHumanID = kInvalidGameObjectID;
    VokPlayerOptions mOptions;
    bool mActive = false;
    bool mObserver = false;

    bool IsObserver() const { return mObserver; }
    void SetObserver(bool observer) { mObserver = observer; }
    void SetActive(bool active) { mActive = active; }
    void SetAvatarID(std::uint32_t id) { mAvatarID = id; }
    void SetFollowedHumanID(std::uint32_t id) { mFollowedHumanID = id; }

    // The per-mission part: the ids and the observer flag; active and the options stay.
    void Reset() {
        mAvatarID = kInvalidGameObjectID;
        mFollowedHumanID = kInvalidGameObjectID;
        mObserver = false;
    }
};
