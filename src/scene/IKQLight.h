// IKQLight: a scene light as the renderer's light set reaches it: named, typed (0 none,
// 1 directional, 2 point, 3 spot) and brought into an object's space before the object is
// drawn. The scene owns its lights; the renderer holds plain pointers.
#pragma once

#include <cstdint>

class KQMatrix43;

class IKQLight {
public:
    virtual void SetName(const char* name) = 0;
    virtual void SetType(std::int32_t type) = 0;
    // Computes the light's values in the space of an object with that world transform:
    // the direction for types 1 and 3, the position for types 2 and 3.
    virtual void UpdateForObject(const KQMatrix43& objectTransform) = 0;

protected:
    ~IKQLight() = default;
};
