// IKQAttachedEffect: what a placed object needs of an effect attached to it (billboards,
// decals, lights, particle and projectile effects): the notice that the object goes away.
#pragma once

class KQInstanceObject;

class IKQAttachedEffect {
public:
    // The object is being destroyed (or has changed beyond repair): the effect must take
    // itself off the object's list (KQInstanceObject::RemoveAttachedEffect) and let go of it.
    virtual void OnObjectChanged(KQInstanceObject* object) = 0;

protected:
    ~IKQAttachedEffect() = default;
};
