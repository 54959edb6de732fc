// IKQAudioController: what a simulated object asks of its sound: firing, moving, being hit,
// destroyed or wrecked, and the voice queries of a soldier. The object keeps this pointer.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

struct HumanSoundRecord;
struct SelectiveOption;

class IKQAudioController {
public:
    // --- Weapons: the firing sounds of the item (a slot of the object's inventory).
    virtual void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                             std::uint32_t item) = 0;
    virtual void StopFiring(std::uint32_t item) = 0;
    // The firing sounds move to the point (a mounted gun's muzzle).
    virtual void SetPosition(const KQVector3& point) = 0;
    // The sounds fade in or out over the time (kMsgID_EnableController, kMsgID_DisableController).
    virtual void Enable(float fadeTime) = 0;
    virtual void Disable(float fadeTime) = 0;

    // --- Ground vehicles.
    virtual void UpdateEngineSound(const KQVector3& vehiclePosition, const KQVector3& enginePosition,
                                   const KQVector3& velocity, float gas) = 0;
    virtual void PlayExplosionSound() = 0;
    virtual void PlayDestroyedSounds() = 0;

    // --- Aircraft: a helicopter's position, velocity and rotor value; a jet's position.
    virtual void UpdateHelicopter(const KQVector3& position, const KQVector3& velocity, float rotor) = 0;
    virtual void UpdateJet(const KQVector3& position) = 0;

    // --- Soldiers.
    virtual void OnKilled(bool byTeammate, std::int32_t attackerID) = 0;
    virtual void UpdateHumanState(const HumanSoundRecord& record) = 0;
    virtual bool IsSpeaking() const = 0;
    // The mouth's level for the lips, 0 to 1.
    virtual float GetSpeechLevel() const = 0;
    virtual bool IsVoiceCueReady() const = 0;
    virtual bool IsTalking() const = 0;

protected:
    ~IKQAudioController() = default;
};
