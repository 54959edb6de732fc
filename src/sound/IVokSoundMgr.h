// IVokSoundMgr: the sound manager as the rest of the game reaches it. Get answers null
// until VokSoundMgr::Create has made it.
#pragma once

#include <cstdint>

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
    // Plays the named speech for the object (0xFFFFFFFF: no object) through the speech
    // manager; without one nothing is played.
    virtual void Speak(std::uint32_t objectID, const char* speechName) {
        (void)objectID;
        (void)speechName;
    }
};
