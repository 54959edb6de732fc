// KQAudioController: the sounds of one simulated object (a soldier, a mounted gun, a vehicle),
// handed out by the sound manager when the object attaches and taken back when it detaches.
// Every operation an object may ask has a default here; each kind overrides what it serves,
// and an operation asked of a kind that does not serve it is an assertion. No sound is played
// yet: a controller keeps its state and the sounds it was asked to play, for the tests and the
// display to read.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class ISoundPropagation;
class IVokSimController;
struct HumanSoundRecord;
struct SelectiveOption;

class KQAudioController {
public:
    // The controller kinds, the indices of the manager's pools and lists.
    enum Kind : std::uint32_t {
        kKind_BulletHit = 0,
        kKind_Combat = 1,
        kKind_SimGun = 2,
        kKind_SimHuman = 3,
        kKind_SimJet = 4,
        kKind_SimHelicopter = 5,
        kKind_SimWhVehicle = 6,
        kKind_SimTrVehicle = 7,
        kNumKinds = 8,
    };
    // A sound the controller was asked to play: its id, where, and after what delay.
    struct PlayedSound {
        std::int32_t mSoundID = -1;
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
        float mDelay = 0.0f;
    };
    static constexpr std::uint32_t kPlayedSoundRecord = 8;

    KQAudioController() = default;
    virtual ~KQAudioController() = default;
    KQAudioController(const KQAudioController&) = delete;
    KQAudioController& operator=(const KQAudioController&) = delete;

    virtual Kind GetKind() const = 0;
    // Bound to the object (after a Reset), or to nothing.
    void AttachTo(IVokSimController* object);
    IVokSimController* GetAttachedObject() const { return mAttachedObject; }
    // Back to the state of a new controller of the kind, bound to nothing.
    virtual void Reset();
    // Once a frame: the world tells how each sound the controller plays where it is reaches the
    // nearest local player. A controller without positioned sounds has nothing to ask.
    virtual void UpdatePropagation(const ISoundPropagation& world) { (void)world; }

    // --- Weapons: the firing sounds of the item (a slot of the object's inventory).
    virtual void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                             std::uint32_t item);
    virtual void StopFiring(std::uint32_t item);
    // The firing sounds move to the point (a mounted gun's muzzle).
    virtual void SetPosition(const KQVector3& point);

    // --- Ground vehicles.
    virtual void UpdateEngineSound(const KQVector3& vehiclePosition, const KQVector3& enginePosition,
                                   const KQVector3& velocity, float gas);
    virtual void PlayExplosionSound();
    virtual void PlayDestroyedSounds();

    // --- Soldiers.
    virtual void OnKilled(bool byTeammate, std::int32_t attackerID);
    virtual void UpdateHumanState(const HumanSoundRecord& record);
    virtual bool IsVoicePlaying() const;
    virtual float GetVoiceLevel() const;
    virtual bool IsVoiceCueReady() const;
    virtual bool IsTalking() const;

    // --- What the controller was asked to play: the count since the last reset, and the last
    // kPlayedSoundRecord of them, oldest first (an empty record past those kept).
    std::uint32_t GetPlayedSoundCount() const { return mPlayedCount; }
    const PlayedSound& GetPlayedSound(std::uint32_t index) const;
    // How many of the kept sounds had this id.
    std::uint32_t CountPlayed(std::int32_t soundID) const;

protected:
    void PlaySound(std::int32_t soundID, const KQVector3& position, float delay = 0.0f);

private:
    IVokSimController* mAttachedObject = nullptr;
    PlayedSound mPlayed[kPlayedSoundRecord];
    std::uint32_t mPlayedCount = 0;
};
