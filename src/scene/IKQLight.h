// IKQLight: what the renderer reads of a scene light (the light set's lists, the shaders'
// light constants), and IKQNodeLights, the list a scene node pushes its lights onto while
// it draws. The renderer installs its node-light list with IKQNodeLights::Set; with none
// installed the node's lights light nothing. Includes nothing above frame.
#pragma once

#include <cstdint>

#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"

class KQColor;

// Light type numbers.
enum KQLightType : std::int32_t {
    kLightAmbient = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightSpot = 3,
    kLightProjected = 4,
};

class IKQLight {
public:
    virtual std::int32_t GetType() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual const KQColor& GetColor() const = 0;
    virtual float GetIntensity() const = 0;
    virtual const KQVector3& GetPosition() const = 0;
    virtual const KQVector3& GetDirection() const = 0;
    // Distance at which the attenuation reaches one hundredth.
    virtual float GetReach() const = 0;
    virtual float GetConeAngle() const = 0;
    virtual float GetConeCosine() const = 0;
    virtual bool IsShadowMapped() const = 0;
    // Intensity times the distance attenuation at a world point.
    virtual float GetIntensityAt(const KQVector3& point) const = 0;

    // Expresses the light in the space of an object placed by the transform; the getters
    // below answer for the last object until the next call.
    virtual void ToObjectSpace(const KQTransform& objectTransform) = 0;
    virtual const KQVector3& GetObjectSpacePosition() const = 0;
    virtual const KQVector3& GetObjectSpaceDirection() const = 0;
    virtual float GetObjectSpaceStart() const = 0;
    virtual float GetObjectSpaceEnd() const = 0;
    virtual float GetObjectSpaceReach() const = 0;
    // Attenuation at distance d: 1 / (max(d, start) x linear + constant).
    virtual float GetObjectSpaceConstantFactor() const = 0;
    virtual float GetObjectSpaceLinearFactor() const = 0;

protected:
    ~IKQLight() = default;
};

// The renderer's list of lights for the node being drawn.
class IKQNodeLights {
public:
    virtual void AddNodeLight(IKQLight* light) = 0;
    // Removes the first entry of the light; nothing when it is absent.
    virtual void RemoveNodeLight(IKQLight* light) = 0;

    static IKQNodeLights* Get() { return Slot(); }
    // Installs a list (null: none); answers the one installed before.
    static IKQNodeLights* Set(IKQNodeLights* lights) {
        IKQNodeLights* previous = Slot();
        Slot() = lights;
        return previous;
    }

protected:
    ~IKQNodeLights() = default;

private:
    static IKQNodeLights*& Slot() {
        static IKQNodeLights* slot = nullptr;
        return slot;
    }
};
