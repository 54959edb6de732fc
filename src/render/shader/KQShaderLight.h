// What the shaders read of lights and cameras: KQShaderLight (a light's world values, the
// object-space values of its update for the object being drawn, and its shadow map when
// it has one), KQShaderLightSet (the sun and the node, room and pixel light lists of the
// current draw) and KQShaderCamera. The scene fills them; the renderer never owns a light.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "render/IKQSurface.h"
#include "render/KQColor.h"
#include "render/KQComPtr.h"

struct KQShaderLight {
    enum Type : std::uint32_t { kNone = 0, kDirectional = 1, kPoint = 2, kSpot = 3 };

    std::uint32_t type = kNone;
    KQColor color{1.0f, 1.0f, 1.0f, 1.0f};
    KQVector3 position{0.0f, 0.0f, 0.0f};   // world
    KQVector3 direction{0.0f, 0.0f, -1.0f};  // world, unit length
    float range = 0.0f;
    float coneAngle = 45.0f;  // degrees, from the axis to the cone's edge
    float coneCos = 0.70710678f;
    float attenuationStart = 0.0f;
    float attenuationEnd = 0.0f;

    // Object-space values of the last TransformToObject.
    KQVector3 objectPosition{0.0f, 0.0f, 0.0f};
    KQVector3 objectDirection{0.0f, 0.0f, -1.0f};
    float objectStart = 0.0f;
    float objectEnd = 0.0f;
    float intercept = 1.0f;  // falloff = intercept + slope * distance: 1 at start, 0 at end
    float slope = 0.0f;

    // A shadow-mapped light: ready when its map was drawn this frame.
    bool shadowMapped = false;
    bool shadowReady = false;
    KQMatrix shadowMapProjection;
    KQMatrix lightTextureProjection;
    KQComPtr<IKQSurface> shadowDepthTexture;
    KQComPtr<IKQSurface> projectedTexture;
    float squaredDistance = 0.0f;

    bool IsReadyShadowMapped() const { return shadowMapped && shadowReady; }
    // Brings position (point, spot), direction (directional, spot) and the attenuation
    // distances (divided by the scale) into the object's space.
    void TransformToObject(const KQTransform& transform);
};

class KQShaderLightSet {
public:
    enum List : std::uint32_t { kNodeLights = 0, kRoomLights = 1, kPixelLights = 2 };

    KQShaderLightSet();
    // The one light set the shaders read (inline: every object transform and batch draw asks).
    static KQShaderLightSet& Get() {
        static KQShaderLightSet set;
        return set;
    }

    KQShaderLight& GetSun() { return mSun; }
    std::vector<KQShaderLight*>& GetList(List list) { return mLists[list]; }
    const std::vector<KQShaderLight*>& GetList(List list) const { return mLists[list]; }
    // The sun, then every light of the node, room and pixel lists.
    void TransformLights(const KQTransform& transform);
    void ClearLists();

private:
    KQShaderLight mSun;
    std::vector<KQShaderLight*> mLists[3];
};

struct KQShaderCamera {
    KQMatrix viewProjection;
    KQVector3 position{0.0f, 0.0f, 0.0f};
    std::uint32_t viewportX = 0;
    std::uint32_t viewportY = 0;
    std::uint32_t viewportWidth = 640;
    std::uint32_t viewportHeight = 480;
};
