// KQProjectedShadowManager: real-time sun shadows of characters on the static scene. It
// keeps the table of shadow casters (scene nodes, each with a value in [0, 1] that lightens
// its shadow) and, once per drawn room, renders for every caster near the camera a depth
// map as the sun sees it, then has the room draw its static and foliage geometry again with
// that map projected on it (compare sampling), darkening what lies behind the caster. The
// renderer makes the one instance at start-up and forwards its caster operations here; the
// table holds plain pointers, so a node is removed before it is destroyed. The scene side
// (IKQShadowScene) draws the nodes. Render thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "core/math/KQMatrix.h"
#include "core/math/KQVector.h"
#include "render/post/KQPostProcessingManager.h"

class IKQNode;

// A camera as the shadow passes use it: where it is, its matrices (left-handed, depth 0 at
// the near plane) and the eight corners of its frustum (near plane first, then far, the
// same corner order in both), and its viewport.
struct KQShadowView {
    KQVector3 position{0.0f, 0.0f, 0.0f};
    KQMatrix view;
    KQMatrix projection;
    KQMatrix viewProjection;
    KQVector3 corners[8];
    KQPostViewport viewport;
    // The scene's own camera behind this view, handed back to the scene unchanged.
    void* sceneCamera = nullptr;
};

// What the shadow passes need of the room being drawn.
class IKQShadowScene {
public:
    // The sun light's direction (the way the light travels); false when there is no
    // current room or it has no sun.
    virtual bool GetSunDirection(KQVector3& direction) const = 0;
    // Draws the caster for the light's view (depth only: the caster render mode is on).
    virtual void DrawCaster(IKQNode* caster, const KQShadowView& light) = 0;
    // Draws the room's static and foliage nodes for the camera, culled by the light's
    // frustum, with an accumulator of the shadow pass's own (the receiver mode is on).
    virtual void DrawReceivers(const KQShadowView& camera, const KQShadowView& light) = 0;

protected:
    ~IKQShadowScene() = default;
};

// Console variables ("projShadowEnable" and the rest, names as the fields).
struct KQProjectedShadowSettings {
    bool projShadowEnable = true;
    bool projShadowDrawCam = false;
    bool projShadowCullFront = false;
    float projShadowZOffset = 1.0f;
    float projShadowZSlopeScale = 1.0f;
    float projShadowFadeStart = 10.0f;
    float projShadowFadeDist = 15.0f;
    std::int32_t projShadowSize = 300;
    float projShadowMaxZ = 65535.0f;
    float projShadowFarMult = 100.0f;
    float projShadowDarkFactor = 0.5f;
};
extern KQProjectedShadowSettings gProjectedShadowSettings;

class KQProjectedShadowManager {
public:
    KQProjectedShadowManager() = default;
    virtual ~KQProjectedShadowManager() = default;
    KQProjectedShadowManager(const KQProjectedShadowManager&) = delete;
    KQProjectedShadowManager& operator=(const KQProjectedShadowManager&) = delete;

    // Changes the value of a node already in the table and answers true; a node not in
    // it is not added and the answer is false.
    virtual bool SetCasterValue(IKQNode* node, float value);
    // Puts the node in the table with value 0 (or resets it to 0); null is ignored.
    virtual void AddCaster(IKQNode* node);
    // The number of entries taken out: 1, or 0 for a node not in the table.
    virtual std::size_t RemoveCaster(IKQNode* node);
    // Draws every caster's shadow into the current room as the camera sees it.
    virtual void DrawShadows(const KQShadowView& camera, IKQShadowScene& scene) = 0;

    const std::map<IKQNode*, float>& GetCasters() const { return mCasters; }
    // Shadows the last DrawShadows drew.
    std::int32_t GetDrawnShadowCount() const { return mDrawnShadows; }

protected:
    std::map<IKQNode*, float> mCasters;
    std::int32_t mDrawnShadows = 0;
};

// The strength of a shadow at a camera distance: full up to fadeStart, none at fadeDist,
// times (1 - value) and the darkness factor. Equal fade start and distance give a hard
// edge (full strength up to the distance) rather than a division by zero.
float KQShadowAttenuation(float distance, float value, const KQProjectedShadowSettings& settings);
// The light's camera for a caster's sphere: from 2 r before the centre against the sun's
// direction, up (0, 0, 1) unless the sun is within 0.99 of it, then (0, 1, 0); orthographic,
// 2 r wide, near r, far r x farMult.
KQShadowView KQMakeShadowLightView(const KQVector3& centre, float radius, const KQVector3& sunDirection,
                                   float farMult);
// Whether two frusta (their eight corners) can overlap: false when all corners of one lie
// outside a single face plane of the other.
bool KQFrustaOverlap(const KQVector3 a[8], const KQVector3 b[8]);
// The matrix taking world points to the depth map's coordinates: x and y normalised (top
// row first), z scaled to 0..65535.
KQMatrix KQShadowTextureMatrix(const KQMatrix& lightViewProjection);

KQProjectedShadowManager* CreateProjectedShadowManager();
