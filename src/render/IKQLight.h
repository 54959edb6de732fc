// IKQLight: what the renderer reads and sets of a scene light (the light set's lists, the
// shaders' light constants): named, typed, brought into an object's space before the object
// is drawn. IKQNodeLights is the list a scene node pushes its lights onto while it draws; the
// renderer installs its light set with IKQNodeLights::Set, and with none installed the node's
// lights light nothing. The scene owns its lights; the renderer holds plain pointers.
// Includes nothing above frame.
#pragma once

#include <cstdint>

#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"

class KQColor;
class KQMatrix43;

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
    virtual void SetName(const char* name) = 0;
    virtual void SetType(std::int32_t type) = 0;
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

    // Expresses the light in the space of an object placed by the transform (the direction
    // for directional and spot lights, the position for point and spot lights); the getters
    // below answer for the last object until the next call.
    virtual void ToObjectSpace(const KQTransform& objectTransform) = 0;
    // The same for an object given by its world matrix (rotation rows times a uniform scale,
    // then the translation), as the renderer's light set holds it.
    virtual void UpdateForObject(const KQMatrix43& objectTransform) = 0;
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
    // Appends the light; answers its index in the list.
    virtual std::uint32_t AddNodeLight(IKQLight* light) = 0;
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
