// ISimHumanControl: what the simulation manager's control hand-over, cheats and console
// commands change on a soldier: who controls it, its shown name, the respawn request of its
// death, its burning head and its place. The soldier class implements it beside ISimHuman.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class ISimHumanControl {
public:
    // The soldier is a player's avatar, steered from that player's controller (0 to 3).
    virtual void SetPlayerControlled(std::uint8_t controllerIdx) = 0;
    // The soldier is the AI's again.
    virtual void SetAIControlled() = 0;
    virtual void SetDisplayName(const KQUnicodeString& name) = 0;
    // Set once a respawn was asked for the soldier's current death.
    virtual bool IsRespawnRequested() const = 0;
    virtual void SetRespawnRequested(bool requested) = 0;
    // The burning-head state, as it is; set or cleared.
    virtual bool IsHeadOnFire() const = 0;
    virtual void SetHeadOnFire(bool on) = 0;
    // Moves the soldier there at once (its room looked up again, the move told to the others).
    virtual void Teleport(const KQVector3& position) = 0;
    // The soldier's mission record (ActorData) found again by its name.
    virtual void FindActorData() = 0;
    // The replicated state back to its start; with the flag the view takes the default field
    // of view.
    virtual void ResetControlState(bool defaultFieldOfView) = 0;
    // The current and target field of view of the soldier's state, radians (the camera's "fov").
    virtual void SetFieldsOfView(float radians) = 0;
    // Kills the soldier at once (the simulation's master only; elsewhere nothing happens).
    virtual void Kill() = 0;

protected:
    ~ISimHumanControl() = default;
};
