/*
 * Computes how strongly a light reaches points in world space and prepares its values for an
 * object's own space. The setters turn the start and end distances into a falloff, 1 / (linear *
 * distance + constant), and the lighting questions read those stored factors, so a distance
 * changed without its setter would leave them stale. ToObjectSpace fills a second set of position,
 * direction and falloff beside the world set; it holds for one object and the light as it was at
 * that call, so it must run again after either changes. Write and Read store the settings alone,
 * and Read rebuilds the derived values through the setters.
 */
#include "scene/light/KQLight.h"

#include <cfloat>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQMatrix43.h"
#include "core/streams/KQStreamIO.h"

// While true, ToObjectSpace leaves the object's scale out of the light's position and falloff
// distances.
bool gLightingBug = false;

namespace {

constexpr float kPi = 3.14159265358979f;
// Below this, 1 - cone cosine is a cone of no width.
constexpr float kNarrowCone = 1e-6f;

// NaN also gives 0, since the comparison fails.
float Max0(float x) { return x > 0.0f ? x : 0.0f; }

// Clamps before the cast because converting a double beyond float's range is undefined in C++. NaN
// passes both tests and stays NaN.
float ToFloat(double x) {
    if (x > FLT_MAX) return FLT_MAX;
    if (x < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(x);
}

}  // namespace

KQLight::KQLight() { SetAttenuationEnd(1.0f); }

// The start is stored by the initialiser without deriving anything; SetAttenuationEnd in the body
// then derives the falloff from both distances.
KQLight::KQLight(std::int32_t type, const KQVector3& position, const KQVector3& direction, const KQColor& color,
                 float attenuationStart, float attenuationEnd, float coneAngle)
    : mType(type), mPosition(position), mDirection(direction), mColor(color), mAttenuationStart(attenuationStart) {
    SetConeAngle(coneAngle);
    SetAttenuationEnd(attenuationEnd);
}

// Leaving the spot type drops the shadow map flag, and returning to it does not bring the flag
// back.
void KQLight::SetType(std::int32_t type) {
    mType = type;
    if (type != kLightSpot) mShadowMapped = false;
}

// Makes the denominator 1 at start and 10 at end, so the light falls to a tenth there. With start
// 10 and end 19, linear is 1, constant is -9 and reach is 109.
KQLight::Falloff KQLight::DeriveFalloff(float start, float end) {
    Falloff f;
    if (end == 0.0f) return f;
    // Keeps a small positive span when the distances are swapped: an end of 100 gives a start of
    // about 99.999, a very steep falloff.
    if (start > end) start = end * 0.99999f;
    // In double, held to the float range: extreme distances give huge factors, never
    // infinities that would turn the lighting answers into NaN.
    const double span = static_cast<double>(end) - static_cast<double>(start);
    const double linear = 9.0 / span;
    // Written with negations so that a NaN also lands here. With linear 0, GetAttenuation gives 1
    // at every distance; the cut at the end comes from the reach tests in GetLightingFactor and
    // Affects.
    if (!(span > 0.0) || !(linear < FLT_MAX)) {
        // Start and end together: full strength up to the end and nothing beyond, rather
        // than the division by zero of the falloff.
        f.linear = 0.0f;
        f.constant = 1.0f;
        f.reach = end;
        return f;
    }
    const double constant = 1.0 - linear * static_cast<double>(start);
    // The distance where the denominator is 100, that is 1 percent strength, which works out as
    // start + 11 * span.
    const double reach = (100.0 - constant) / linear;
    f.linear = ToFloat(linear);
    f.constant = ToFloat(constant);
    f.reach = ToFloat(reach);
    return f;
}

void KQLight::Derive() {
    const Falloff f = DeriveFalloff(mAttenuationStart, mAttenuationEnd);
    mReach = f.reach;
    mConstantFactor = f.constant;
    mLinearFactor = f.linear;
}

void KQLight::SetAttenuationStart(float start) {
    mAttenuationStart = start;
    Derive();
}

void KQLight::SetAttenuationEnd(float end) {
    mAttenuationEnd = end;
    Derive();
}

// Distances short of the start count as the start, which holds the result at 1 near the light.
// With start 10 and end 19, distance 5 gives 1, 19 gives 0.1 and 28 gives 1/19.
float KQLight::GetAttenuation(float distance) const {
    const float d = distance > mAttenuationStart ? distance : mAttenuationStart;
    const float denominator = d * mLinearFactor + mConstantFactor;
    // An end of 0 leaves both factors 0: such a light lights nothing.
    return denominator > 0.0f ? 1.0f / denominator : 0.0f;
}

// The angle runs from the axis to the edge of the cone, so it is half the full opening; 60 degrees
// stores a cosine of 0.5.
void KQLight::SetConeAngle(float degrees) {
    mConeAngle = degrees;
    mConeCosine = std::cos(degrees * (kPi / 180.0f));
}

// Uses distance alone: the cone, the reach and the surface normal play no part here.
float KQLight::GetIntensityAt(const KQVector3& point) const {
    switch (mType) {
        case kLightAmbient:
        case kLightDirectional:
            return mIntensity;
        case kLightPoint:
        case kLightSpot:
            return mIntensity * GetAttenuation(mPosition.Distance(point));
        default:
            KQASSERT(0);
            return 0.0f;
    }
}

// The geometric share of the light, without intensity, colour or the enabled flag. Directions
// point away from the light, hence the negated dot products. Neither mDirection nor normal is
// normalised here, so both must have unit length.
float KQLight::GetLightingFactor(const KQVector3& point, const KQVector3& normal) const {
    switch (mType) {
        case kLightAmbient:
            return 1.0f;
        case kLightDirectional:
            return Max0(-mDirection.Dot(normal));
        case kLightPoint:
        case kLightSpot: {
            KQVector3 l = mPosition - point;
            const float lengthSquared = l.LengthSquared();
            // Compares squares so that points out of reach are turned away before the square root.
            if (lengthSquared > mReach * mReach) return 0.0f;
            const float d = std::sqrt(lengthSquared);
            // A point at the light itself has no direction to it: it faces the light fully.
            float facing = 1.0f;
            if (d > 0.0f) {
                l *= 1.0f / d;
                facing = Max0(normal.Dot(l));
            }
            float factor = facing * GetAttenuation(d);
            if (mType == kLightSpot && d > 0.0f) {
                const float axial = Max0(-mDirection.Dot(l));
                const float width = 1.0f - mConeCosine;
                // Fades linearly in the cosine, from 1 on the axis to 0 at the edge: with a cone
                // cosine of 0.5, an axial value of 0.75 gives 0.5. A cone of almost no width
                // becomes a yes or no test, which avoids dividing by nearly zero.
                const float cone = width > kNarrowCone ? Max0((axial - mConeCosine) / width)
                                                       : (axial >= mConeCosine ? 1.0f : 0.0f);
                factor *= cone;
            }
            return factor;
        }
        default:
            return 0.0f;
    }
}

// For a directional light the normal is ignored and the shade comes from the distance to the
// sphere's point facing the light. With radius 2 and darkening 0.5, that point gets 1, the centre
// 0.75 and the opposite pole 0.5. Points outside the sphere can go lower, as the result is not
// clamped.
float KQLight::GetLightingFactorForSphere(const KQVector3& point, const KQVector3& normal,
                                          const KQBoundingSphere& sphere, float darkening) const {
    if (mType != kLightDirectional) return GetLightingFactor(point, normal);
    const float radius = sphere.GetRadius();
    if (!(radius > 0.0f)) return 1.0f;
    const KQVector3 litPole = sphere.GetCenter() - mDirection * radius;
    return 1.0f - point.Distance(litPole) / (2.0f * radius) * darkening;
}

// A yes or no test by reach and cone, without the normal, so a surface facing away from the light
// still counts as affected.
bool KQLight::Affects(const KQVector3& point) const {
    switch (mType) {
        case kLightAmbient:
        case kLightDirectional:
            return true;
        case kLightPoint:
        case kLightSpot: {
            const KQVector3 l = mPosition - point;
            const float lengthSquared = l.LengthSquared();
            if (lengthSquared > mReach * mReach) return false;
            if (mType == kLightSpot) {
                const float length = std::sqrt(lengthSquared);
                // The apex itself lies in the cone.
                if (length > 0.0f && mConeCosine > -mDirection.Dot(l) / length) return false;
            }
            return true;
        }
        default:
            return false;
    }
}

// Takes the length of the first row as the scale of the whole matrix, so the scale must be uniform
// for the remaining part to be a pure rotation. A row of almost no length is left undivided.
void KQLight::UpdateForObject(const KQMatrix43& m) {
    const float scale = KQVector3(m(0, 0), m(0, 1), m(0, 2)).Length();
    const float inverse = scale > 1e-6f ? 1.0f / scale : 1.0f;
    KQTransform transform;
    transform.SetRotation(KQMatrix33(m(0, 0) * inverse, m(0, 1) * inverse, m(0, 2) * inverse, m(1, 0) * inverse,
                                     m(1, 1) * inverse, m(1, 2) * inverse, m(2, 0) * inverse, m(2, 1) * inverse,
                                     m(2, 2) * inverse));
    transform.SetTranslation(m.GetTranslation());
    transform.SetScale(scale);
    ToObjectSpace(transform);
}

// The type decides what is written: ambient nothing, directional the direction, point the position
// and falloff, spot all of them. Fields a type does not use keep their earlier values.
void KQLight::ToObjectSpace(const KQTransform& objectTransform) {
    if (mType == kLightAmbient) return;
    if (mType == kLightDirectional || mType == kLightSpot) mObjectDirection = objectTransform.InverseRotate(mDirection);
    if (mType != kLightPoint && mType != kLightSpot) return;
    const float scale = objectTransform.GetScale();
    // A collapsed object has no space of its own: its distances stay the world's.
    const bool scaled = !gLightingBug && std::fabs(scale) > 1e-6f;
    const float inverseScale = scaled ? 1.0f / scale : 1.0f;
    mObjectPosition = objectTransform.InverseRotate((mPosition - objectTransform.GetPosition()) * inverseScale);
    if (scaled) {
        // Distances shrink with the space, so brightness stays the same. At scale 2, start 10 and
        // end 19 become 5 and 9.5, giving linear 2 and constant -9; world distance 19 is 9.5 here
        // and still yields 0.1.
        mObjectStart = mAttenuationStart * inverseScale;
        mObjectEnd = mAttenuationEnd * inverseScale;
        const Falloff f = DeriveFalloff(mObjectStart, mObjectEnd);
        mObjectReach = f.reach;
        mObjectConstantFactor = f.constant;
        mObjectLinearFactor = f.linear;
    } else {
        mObjectStart = mAttenuationStart;
        mObjectEnd = mAttenuationEnd;
        mObjectReach = mReach;
        mObjectConstantFactor = mConstantFactor;
        mObjectLinearFactor = mLinearFactor;
    }
}

// The order and width of these fields are the stream format, and Read must follow them exactly.
// One check at the end is enough because a failed stream stays failed.
bool KQLight::Write(std::ostream& out) const {
    const std::int32_t version = kVersion;
    const std::uint32_t shadowMapped = mShadowMapped ? 1u : 0u;
    const std::uint32_t reserved = 0;
    const float color[4] = {mColor.r, mColor.g, mColor.b, mColor.a};
    KQWriteLong(out, &version);
    KQString::WriteBinary(out, mName);
    KQWriteLong(out, &mType);
    KQWriteByte(out, &mStreamFlagA);
    KQWriteVector3(out, &mPosition);
    KQWriteVector3(out, &mDirection);
    KQWriteBool(out, &mEnabled);
    KQWriteFloat(out, &mIntensity);
    KQWriteData(out, color, sizeof(color));
    KQWriteByte(out, &mStreamFlagB);
    KQWriteFloat(out, &mAttenuationStart);
    KQWriteFloat(out, &mAttenuationEnd);
    KQWriteFloat(out, &mConeAngle);
    KQWriteUInt32(out, &shadowMapped);
    KQWriteUInt32(out, &reserved);
    KQWriteUInt32(out, &reserved);
    return static_cast<bool>(out);
}

// Everything goes into locals first, so a short or refused stream leaves the light unchanged.
bool KQLight::Read(std::istream& in) {
    std::int32_t version = 0;
    KQReadLong(in, &version);
    if (!in) return false;
    KQASSERT(version == kVersion);
    KQString name;
    KQString::ReadBinary(in, name);
    std::int32_t type = 0;
    std::uint8_t flagA = 0, flagB = 0, enabled = 0;
    KQVector3 position(0.0f, 0.0f, 0.0f), direction(1.0f, 0.0f, 0.0f);
    float intensity = 0.0f, start = 0.0f, end = 0.0f, angle = 0.0f;
    float color[4] = {};
    std::uint32_t shadowMapped = 0, reserved = 0;
    KQReadLong(in, &type);
    KQReadByte(in, &flagA);
    KQReadVector3(in, &position);
    KQReadVector3(in, &direction);
    // Read as a byte and compared with 0 later, so any nonzero value means enabled.
    KQReadByte(in, &enabled);
    KQReadFloat(in, &intensity);
    KQReadData(in, color, sizeof(color));
    KQReadByte(in, &flagB);
    KQReadFloat(in, &start);
    KQReadFloat(in, &end);
    KQReadFloat(in, &angle);
    KQReadUInt32(in, &shadowMapped);
    KQReadUInt32(in, &reserved);
    KQReadUInt32(in, &reserved);
    if (!in) return false;
    // Numbers that are not finite would poison every lighting answer: the light is
    // refused whole and keeps what it had.
    const float numbers[] = {position.x, position.y, position.z, direction.x, direction.y, direction.z, intensity,
                             color[0],   color[1],   color[2],   color[3],    start,       end,         angle};
    for (float value : numbers) {
        if (!std::isfinite(value)) return false;
    }
    mName = name;
    SetType(type);
    mStreamFlagA = flagA;
    mPosition = position;
    mDirection = direction;
    mEnabled = enabled != 0;
    mIntensity = intensity;
    mColor = KQColor(color[0], color[1], color[2], color[3]);
    mStreamFlagB = flagB;
    // This call still derives with the old end; the next one settles the falloff with both new
    // distances.
    SetAttenuationStart(start);
    SetAttenuationEnd(end);
    SetConeAngle(angle);
    // Must come after SetType, which clears this flag for types other than spot; the stored value
    // has the last word.
    mShadowMapped = shadowMapped != 0;
    return true;
}
