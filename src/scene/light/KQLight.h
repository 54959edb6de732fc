// KQLight: an ambient, directional, point or spot light with colour, intensity, a distance
// attenuation with a reach and a cone; it answers how strongly a point is lit, expresses
// itself in an object's space for model-space lighting, and streams (version 8). Reach and
// factors always follow from the attenuation start and end; lights are never owned by lists.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/IKQLight.h"
#include "render/KQColor.h"

class Room;
struct KQShaderLight;

// The console variable "lightingBug": ToObjectSpace keeps the world attenuation distances
// instead of dividing them by the object's scale.
extern bool gLightingBug;

class KQLight : public IKQLight {
public:
    static constexpr std::int32_t kVersion = 8;

    // Ambient, direction (1, 0, 0), enabled, intensity 1, colour (0, 0, 0, 1), start 0,
    // end 1 (reach 11), cone angle 45 with a cosine of 0 until the angle is set or read.
    KQLight();
    // The level loader's form: enabled, intensity 1, not shadow-mapped.
    KQLight(std::int32_t type, const KQVector3& position, const KQVector3& direction, const KQColor& color,
            float attenuationStart, float attenuationEnd, float coneAngle);
    virtual ~KQLight() = default;
    KQLight(const KQLight&) = default;
    KQLight& operator=(const KQLight&) = default;

    void SetName(const KQString& name) { mName = name; }
    void SetName(const char* name) override { mName = name ? name : ""; }
    const KQString& GetName() const { return mName; }
    // Clears the shadow-mapped flag for every type but spot.
    void SetType(std::int32_t type) override;
    std::int32_t GetType() const override { return mType; }
    void SetOwnerRoom(Room* room) { mOwnerRoom = room; }
    Room* GetOwnerRoom() const { return mOwnerRoom; }

    void SetPosition(const KQVector3& position) { mPosition = position; }
    const KQVector3& GetPosition() const override { return mPosition; }
    void SetDirection(const KQVector3& direction) { mDirection = direction; }
    const KQVector3& GetDirection() const override { return mDirection; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const override { return mEnabled; }
    void SetIntensity(float intensity) { mIntensity = intensity; }
    float GetIntensity() const override { return mIntensity; }
    void SetColor(const KQColor& color) { mColor = color; }
    const KQColor& GetColor() const override { return mColor; }
    void GetColor(KQColor& out) const { out = mColor; }
    void SetShadowMapped(bool shadowMapped) { mShadowMapped = shadowMapped; }
    bool IsShadowMapped() const override { return mShadowMapped; }

    // Each stores its value and derives reach and factors again.
    void SetAttenuationStart(float start);
    void SetAttenuationEnd(float end);
    float GetAttenuationStart() const { return mAttenuationStart; }
    float GetAttenuationEnd() const { return mAttenuationEnd; }
    float GetReach() const override { return mReach; }
    float GetConstantFactor() const { return mConstantFactor; }
    float GetLinearFactor() const { return mLinearFactor; }
    // 1 at the start, 1/10 at the end, 1/100 at the reach; 0 for a light whose end is 0.
    float GetAttenuation(float distance) const;

    // Degrees; stores the angle and its cosine.
    void SetConeAngle(float degrees);
    float GetConeAngle() const override { return mConeAngle; }
    float GetConeCosine() const override { return mConeCosine; }

    // Intensity, times the attenuation for point and spot lights.
    float GetIntensityAt(const KQVector3& point) const override;
    // Lighting of a surface point with a unit normal: 1 ambient, the facing for a
    // directional light, facing times attenuation (times the cone) for point and spot.
    float GetLightingFactor(const KQVector3& point, const KQVector3& normal) const;
    // As GetLightingFactor, but a directional light darkens a sphere from its lit pole
    // (1) to its far pole (1 - darkening).
    float GetLightingFactorForSphere(const KQVector3& point, const KQVector3& normal, const KQBoundingSphere& sphere,
                                     float darkening) const;
    // Whether the light reaches the point at all.
    bool Affects(const KQVector3& point) const;

    void ToObjectSpace(const KQTransform& objectTransform) override;
    // ToObjectSpace with the transform the matrix holds (its row length is the scale).
    void UpdateForObject(const KQMatrix43& objectTransform) override;
    const KQVector3& GetObjectSpacePosition() const override { return mObjectPosition; }
    const KQVector3& GetObjectSpaceDirection() const override { return mObjectDirection; }
    float GetObjectSpaceStart() const override { return mObjectStart; }
    float GetObjectSpaceEnd() const override { return mObjectEnd; }
    float GetObjectSpaceReach() const override { return mObjectReach; }
    float GetObjectSpaceConstantFactor() const override { return mObjectConstantFactor; }
    float GetObjectSpaceLinearFactor() const override { return mObjectLinearFactor; }

    // The stream form, version 8; reach, factors, cosine and object-space values are derived.
    virtual bool Write(std::ostream& out) const;
    // False when the stream ends early or fails, or a number is not finite; a wrong version
    // is reported and the fields are read in this layout regardless.
    virtual bool Read(std::istream& in);
    virtual std::uint32_t GetMemorySize() const { return sizeof(KQLight); }
    // Gives the shaders this light's shadow map when it has one it may sample this frame
    // (matrices, depth map, projected texture, distance); the plain light has none and
    // leaves the record's shadow as not ready.
    virtual void FillShaderShadow(KQShaderLight& out) const { (void)out; }

private:
    struct Falloff {
        float reach = 0.0f;
        float constant = 0.0f;
        float linear = 0.0f;
    };
    // Reach and factors of a start and an end.
    static Falloff DeriveFalloff(float start, float end);
    void Derive();

    KQString mName;
    std::int32_t mType = kLightAmbient;
    Room* mOwnerRoom = nullptr;
    std::uint8_t mStreamFlagA = 0;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
    bool mEnabled = true;
    float mIntensity = 1.0f;
    bool mShadowMapped = false;
    KQColor mColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint8_t mStreamFlagB = 0;
    float mAttenuationStart = 0.0f;
    float mAttenuationEnd = 1.0f;
    float mReach = 0.0f;
    float mConstantFactor = 0.0f;
    float mLinearFactor = 0.0f;
    KQVector3 mObjectPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mObjectDirection{1.0f, 0.0f, 0.0f};
    float mObjectStart = 0.0f;
    float mObjectEnd = 0.0f;
    float mObjectReach = 0.0f;
    float mObjectConstantFactor = 0.0f;
    float mObjectLinearFactor = 0.0f;
    float mConeAngle = 45.0f;
    float mConeCosine = 0.0f;
};
