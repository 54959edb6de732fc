// ISimHuman: a simulated soldier as the simulation manager and the other subsystems ask it
// for what only soldiers have. This holds what the simulation manager needs so far.
#pragma once

#include <cstdint>

class KQGameObject;

class ISimHuman {
public:
    // The player byte of the player controlling the soldier (255 for an AI soldier).
    virtual std::uint8_t GetPlayerID() const = 0;
    // The object the soldier handles (a gun, a door), or null.
    virtual KQGameObject* GetManipulationTarget() const = 0;
    virtual void ClearManipulationTarget() = 0;

protected:
    ~ISimHuman() = default;
};
