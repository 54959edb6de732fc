// IVokSoundMgr: the sound manager as the rest of the game reaches it. Get answers null
// until VokSoundMgr::Create has made it.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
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
    // The frame's sound work.
    virtual void Update() = 0;
    // Fills a gun fire mode's sound ids and offsets from its start and end sound names,
    // which it leaves upper-cased; without a matching weapon sound the ids stay -1.
    virtual void SetupSelectiveSounds(SelectiveOption& option) = 0;
    // A barrage shell of the visual effect type (6 to 12) leaves its gun at the position.
    virtual void PlayBarrageLaunchSound(std::int32_t kind, const KQVector3& launch) {
        (void)kind;
        (void)launch;
    }
    // The shell of that type comes down at the impact point from the direction: an
    // incoming-shell sound timed to end at the impact time (seconds of game time).
    virtual void PlayBarrageIncomingSound(std::int32_t kind, const KQVector3& impact, const KQVector3& direction,
                                          float impactTime) {
        (void)kind;
        (void)impact;
        (void)direction;
        (void)impactTime;
    }
    // The speaker (an object id, -1: none) says the named cue through the speech manager;
    // without one nothing is said.
    virtual void Speak(std::int32_t speakerID, const KQString& cue) {
        (void)speakerID;
        (void)cue;
    }
    // An interface sound of the type.
    virtual void PlayUISound(std::uint32_t type) { (void)type; }
    // A sound without a place, at a linear volume, after a delay in seconds.
    virtual void PlaySound2D(std::int32_t soundID, float volume, float delay) {
        (void)soundID;
        (void)volume;
        (void)delay;
    }
    // One of the numbered sounds of the file name's series, in turn.
    virtual void PlayAlternatingSound(const char* file, float volume, float delay) {
        (void)file;
        (void)volume;
        (void)delay;
    }
    // The menu music.
    virtual void StartMenuStream() = 0;
    // Every stream stops.
    virtual void StopStreams() = 0;
    // The sound system's own work between frames (the movie screen runs it around each
    // decode); it advances no sound time.
    virtual void ServiceAudio() {}
    // The player's sound options (headphones) reach the output.
    virtual void ApplySoundSettings() = 0;
    // A new audio controller bound to the simulated object (a mounted gun, a soldier, a wheeled
    // or tracked ground vehicle), or null; a manager without controllers answers null.
    virtual KQAudioController* AttachAudioController(IVokSimController* object) {
        (void)object;
        return nullptr;
    }
    // The object's controller is released; the object keeps no pointer to it after.
    virtual void DetachAudioController(IVokSimController* object) { (void)object; }
};
