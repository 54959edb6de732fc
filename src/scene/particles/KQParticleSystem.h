// KQParticleSystem: the particle emitter. A fixed pool of particles (sized once by
// SetNumberOfParticles, nothing allocated per frame) lives as the points of an owned point
// model; every Update maps the effect time onto the system's animation time, kills the
// particles whose lifetime ran out (swap-removes, so live ones stay packed at the front),
// moves, spins, sizes and colours the others from key tables and emits new ones at the
// rate that spreads the whole count over the emitter's interval. Particles live in world
// space: moving the emitter moves only where new ones are born. Draws come from the shared
// random generator of the effects (gEffectsRandom), so a seeded generator gives the same
// particles every run.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/KQColor.h"
#include "scene/objects/KQBaseObject.h"

class KQCamera;
class KQGravityForce;
class KQPointModel;
class KQWindForce;
struct KQPointVertex;

// The values a particle effect's definition file gives (named by their keys); every one
// has a start value. Angles in radians, times in animation seconds.
struct KQParticleDefinition {
    static constexpr std::int32_t kMaxKeys = 4;

    std::int32_t systemType = 6;  // 3 spherical emission, anything else directional
    KQVector3 emitterSize{0.0f, 0.0f, 0.0f};
    float speed = 0.0f, speedVar = 0.0f;
    float life = 0.0f, lifeVar = 0.0f;
    float size = 0.0f, sizeVar = 0.0f;
    std::int32_t numColorKeys = 1;
    float colorKeyTime[kMaxKeys] = {0.0f, 0.0f, 0.0f, 0.0f};
    KQVector3 colorKeyValue[kMaxKeys] = {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    std::int32_t colorCycle = 0;
    float colorPeriod = 1000.0f;
    std::int32_t numAlphaKeys = 1;
    float alphaKeyTime[kMaxKeys] = {0.0f, 0.0f, 0.0f, 0.0f};
    float alphaKeyValue[kMaxKeys] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t alphaCycle = 0;
    float alphaPeriod = 1000.0f;
    std::int32_t numSizeKeys = 1;
    float sizeKeyTime[kMaxKeys] = {0.0f, 0.0f, 0.0f, 0.0f};
    float sizeKeyValue[kMaxKeys] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t sizeCycle = 0;
    float sizePeriod = 1000.0f;
    KQVector3 direction{0.0f, 0.0f, 1.0f};  // normalised by SetDirection
    float directionVar = 0.0f;
    float offAxis = 0.0f, offAxisSpread = 0.0f;
    float offPlane = 0.0f, offPlaneSpread = 0.0f;
    std::int32_t axisEntered = 1;
    KQVector3 axis{0.0f, 0.0f, 1.0f};
    float spinTime = 0.0f, spinTimeVar = 0.0f;
    float spinPhase = 0.0f, spinPhaseVar = 0.0f;
    std::int32_t spawnType = 0;  // 4: the child-particle kind
    float animStart = 0.0f, animStop = 0.0f;
    float emitterStart = 0.0f, emitterStop = 0.0f;
    bool gravity = false;
    float gravityMult = 1.0f;
    bool wind = false;
    float windMult = 1.0f;
    bool accelerate = false;
    float accelerationMult = 1.0f;
    std::int32_t animationType = 0;  // 1: the first update aligns the phase to KeyStartTime
    std::int32_t cycleType = 0;      // 0 once, 1 loop, 2 ping-pong
    float keyStartTime = 0.0f, keyEndTime = 1.0f;
    float animationFrequency = 1.0f, animationPhase = 0.0f;
    bool firstUpdate = true;
    // Stored and copied, without effect on the particles.
    float birthRate = 0.0f;
    std::int32_t birthMethod = 1;
    std::int32_t partClass = 0, maxGens = 0;
    float axisVar = 0.0f;
    std::int32_t directionMethod = 0;
    float emitterOffset = 0.0f;
    bool hideEmitter = true;
    bool gridTexture = false;
    std::int32_t numFrames = 16;
    float gridTexturePeriod = 1.0f;
    float defaultTime = 0.0f;
    bool autoUpdate = false, sceneGraphUpdate = false;
};

class KQParticleSystem : public KQBaseObject {
public:
    static constexpr std::uint32_t kSurfaceMemoryBlock = 6;

    KQParticleSystem();
    ~KQParticleSystem() override;

    // The gravity and the wind every system applies to its particles when its definition
    // asks for them; the effects manager sets their strength and direction from the weather.
    static KQGravityForce& GetGravityForce();
    static KQWindForce& GetWindForce();
    KQParticleSystem(const KQParticleSystem&) = delete;
    KQParticleSystem& operator=(const KQParticleSystem&) = delete;

    // The definition values; change them through the setters below where one exists.
    KQParticleDefinition& Definition() { return mDef; }
    const KQParticleDefinition& Definition() const { return mDef; }
    // Copies another system's definition (its texture, blend mode and emitter-plane axes
    // too). The particle count stays this system's own: the pool keeps the capacity it was
    // made with.
    void CopyDefinition(const KQParticleSystem& other);

    // Frees the pool and the point model and makes them anew for n particles (none live);
    // n is then both the capacity and the number emitted.
    void SetNumberOfParticles(std::uint32_t n);
    // Emits at most n particles (no more than the capacity), none live; nothing is made
    // anew, so a pooled system takes the count of each definition copied into it.
    void LimitNumberOfParticles(std::uint32_t n);
    std::uint32_t GetParticleCapacity() const { return mCapacity; }
    // The two axes of the emitter plane (SetDirection resets them).
    void SetPlaneAxes(const KQVector3& v1, const KQVector3& v2) {
        mPerpendicular1 = v1;
        mPerpendicular2 = v2;
    }
    const KQVector3& GetPlaneAxis1() const { return mPerpendicular1; }
    const KQVector3& GetPlaneAxis2() const { return mPerpendicular2; }
    // Starts the time base again: no live particles, no births owed, not finished; the
    // next update is a first one.
    void Restart();
    void SetDirection(const KQVector3& direction);
    void SetAxis(const KQVector3& axis) { mDef.axis = axis; }
    void SetTexture(const char* path);
    // 0 alpha blending, 1 additive, 2 multiplicative, 3 additive by alpha; others ignored.
    void SetBlendMode(std::int32_t mode);
    std::int32_t GetBlendMode() const;
    void KillAllParticles() { mNumberOfUsedParticles = 0; }

    void ComputeBoundingSphere();
    KQBoundbox GetBoundingBox();

    // t: the effect time in seconds; transform: the emitter's world placement.
    virtual void Update(float t, const KQTransform& transform);
    virtual void Draw(KQCamera* cullCamera, KQCamera* drawCamera, const KQTransform& transform,
                      const KQMatrix& worldMatrix);
    virtual void DrawSimple(KQCamera* camera, const KQTransform& transform, const KQMatrix& worldMatrix) {
        Draw(camera, camera, transform, worldMatrix);
    }
    // Moves the last live particle into slot i.
    void RemoveParticle(std::uint32_t i);

    // The time mapping of an effect time onto animation time (clears FirstUpdate).
    float ComputeTime(float t);
    // The key interpolation: a position u in [0, 1] of `count` keys; `start` is the value
    // a position no pair of keys covers takes.
    static float InterpolateKeys(const float* times, const float* values, std::int32_t count, float u, float start);

    std::uint32_t GetNumberOfParticles() const { return mNumberOfParticles; }
    std::uint32_t GetNumberOfUsedParticles() const { return mNumberOfUsedParticles; }
    std::uint32_t GetPendingBirths() const { return mPendingBirths; }
    float GetLastTime() const { return mLastTime; }
    float GetEmitTime() const { return mEmitTime; }
    bool HasLiveParticles() const { return mHasLiveParticles; }
    bool IsFinished() const { return mFinished; }
    const KQString& GetTextureName() const { return mTextureName; }
    KQPointModel* GetPointModel() const { return mPointModel; }
    const KQBoundingSphere& GetLocalSphere() const { return mLocalSphere; }
    float GetAge(std::uint32_t i) const { return mAge[i]; }
    float GetLifetime(std::uint32_t i) const { return mLifetime[i]; }
    const KQVector3& GetVelocity(std::uint32_t i) const { return mVelocity[i]; }
    const KQVector3& GetBirthPosition(std::uint32_t i) const { return mBirthPosition[i]; }
    float GetSpinRate(std::uint32_t i) const { return mSpinRate[i]; }

private:
    void Advance(float tau, const KQTransform& transform);
    // The steps of one advance over the first `live` particles: acceleration, forces and
    // motion (where the definition has forces); then the motion without them when `move`,
    // spin, size, colour and alpha from the key tables, and ageing.
    void Move(KQPointVertex* points, std::uint32_t live, float dt, float elapsed);
    void Animate(KQPointVertex* points, std::uint32_t live, float dt, bool move);
    void Birth(std::uint32_t slot, float dt, const KQTransform& transform);
    std::uint32_t DesiredBirths(float systemTime) const;

    KQParticleDefinition mDef;
    std::uint32_t mNumberOfParticles = 0;
    std::uint32_t mCapacity = 0;
    std::uint32_t mNumberOfUsedParticles = 0;
    std::uint32_t mChildNumberOfParticles = 0;
    std::uint32_t mChildNumberOfUsedParticles = 0;
    float mChildFactor = 0.0f;
    KQPointModel* mPointModel = nullptr;
    KQBoundingSphere mLocalSphere;
    KQVector3 mPerpendicular1{1.0f, 0.0f, 0.0f};
    KQVector3 mPerpendicular2{0.0f, 1.0f, 0.0f};
    float mLastTime = -1.0f;
    float mEmitTime = 0.0f;
    std::uint32_t mPendingBirths = 0;
    bool mHasLiveParticles = false;
    bool mFinished = false;
    KQString mTextureName;
    bool mTextureSet = false;

    // One entry a particle; the float arrays run on to a whole number of the blocks Animate
    // works in, so that a block never reads past them, and the velocities have one entry
    // more, so that a velocity can be read as four floats (the entries past the pool are
    // unused). A live particle's point keeps its spin angle as its rotation, with that
    // angle's sine and cosine, so particles that do not turn need neither worked again.
    std::vector<KQVector3> mVelocity;
    std::vector<float> mSpinAngle;
    std::vector<KQVector3> mSpinAxis;
    std::vector<float> mSpinRate;
    std::vector<float> mAge;
    std::vector<float> mLifetime;
    std::vector<float> mBaseSize;
    std::vector<KQVector3> mBirthPosition;
};
