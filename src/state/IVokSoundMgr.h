// IVokSoundMgr: the sound manager as the rest of the game reaches it. Get answers null
// until VokSoundMgr::Create has made it.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class IVokSimController;
class KQAudioController;
class KQManager;
struct SelectiveOption;

class IVokSoundMgr : public KQServiceSlot<IVokSoundMgr> {
public:
    virtual ~IVokSoundMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable.
    virtual KQManager* GetManager() = 0;
    // Stops the menu music when it plays and is not held.
    virtual void StopMenuStream() = 0;
    // Fills a gun fire mode's sound fields from its start and end sound names, which it
    // leaves upper-cased; fields without a matching weapon sound stay -1.
    virtual void ResolveWeaponSounds(SelectiveOption& option) = 0;
    // A new audio controller bound to the simulated object (a mounted gun, a soldier, a wheeled
    // or tracked ground vehicle), or null; a manager without controllers answers null.
    virtual KQAudioController* AttachAudioController(IVokSimController* object) {
        (void)object;
        return nullptr;
    }
    // The object's controller is released; the object keeps no pointer to it after.
    virtual void DetachAudioController(IVokSimController* object) { (void)object; }
    // A barrage shell of the visual effect type (6 to 12) leaves its gun at the position:
    // its launch sound, scaled by the distance to the listener.
    virtual void PlayBarrageLaunchSound(std::int32_t type, const KQVector3& position) {
        (void)type;
        (void)position;
    }
    // The shell of that type flies from the position at the velocity: an incoming-shell
    // sound timed to end at the end time (seconds of game time).
    virtual void StartIncomingShellSound(std::int32_t type, const KQVector3& position, const KQVector3& velocity,
                                         float endTime) {
        (void)type;
        (void)position;
        (void)velocity;
        (void)endTime;
    }
    // Plays the named speech for the object (0xFFFFFFFF: no object) through the speech
    // manager; without one nothing is played.
    virtual void Speak(std::uint32_t objectID, const char* speechName) {
        (void)objectID;
        (void)speechName;
    }
};
