#include "scene/particles/KQParticleSystem.h"

#include <cmath>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "core/math/KQSinCos.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQPointModel.h"
#include "scene/model/KQShaderJoin.h"
#include "scene/particles/KQGravityForce.h"
#include "scene/particles/KQWindForce.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

std::int32_t KeyCount(std::int32_t count) {
    return count > KQParticleDefinition::kMaxKeys ? KQParticleDefinition::kMaxKeys : count;
}

// The blend record of each mode.
constexpr KQBlendState kBlendModes[4] = {
    {kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha},
    {kBlend_On, kBlendFactor_One, kBlendFactor_One},
    {kBlend_On, kBlendFactor_DestColor, kBlendFactor_Zero},
    {kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_One},
};

// The pair of keys k, k + 1 whose times hold u, the last such pair when several do;
// -1 when none does. The scan runs from the last pair and stops at the first it finds.
inline std::int32_t CoveringPair(const float* times, std::int32_t count, float u) {
    for (std::int32_t k = KeyCount(count) - 2; k >= 0; --k) {
        if (times[k] <= u && u <= times[k + 1]) return k;
    }
    return -1;
}

// The value at u between keys (ta, va) and (tb, vb). Keys at one time: the first holds.
inline float BlendKeys(float ta, float tb, float va, float vb, float u) {
    if (!(tb - ta != 0.0f)) return va;
    const float w = (u - ta) / (tb - ta);
    return w * vb + (1.0f - w) * va;
}

inline float Interpolate(const float* times, const float* values, std::int32_t count, float u, float start) {
    const std::int32_t k = CoveringPair(times, count, u);
    return k < 0 ? BlendKeys(0.0f, 1.0f, start, start, u) : BlendKeys(times[k], times[k + 1], values[k], values[k + 1], u);
}

float R() { return gRandom.UnitFloat(__FILE__, __LINE__); }
float R2() { return gRandom.FloatRange(0.0f, 2.0f, __FILE__, __LINE__); }

}  // namespace

KQParticleSystem::KQParticleSystem() : KQBaseObject(kMemoryBlock_None, kObjectType_ParticleSystem) {}

KQGravityForce& KQParticleSystem::GetGravityForce() {
    static KQGravityForce gravity;
    return gravity;
}

KQWindForce& KQParticleSystem::GetWindForce() {
    static KQWindForce wind;
    return wind;
}

KQParticleSystem::~KQParticleSystem() { delete mPointModel; }

void KQParticleSystem::CopyDefinition(const KQParticleSystem& other) {
    mDef = other.mDef;
    if (other.mTextureSet && mPointModel) SetTexture(other.mTextureName.CStr());
    if (mPointModel && other.mPointModel) mPointModel->SetBlendState(other.mPointModel->GetBlendState());
    // The pool keeps the capacity it was made with; no live particle beyond it.
    if (mNumberOfUsedParticles > mNumberOfParticles) mNumberOfUsedParticles = mNumberOfParticles;
}

void KQParticleSystem::SetNumberOfParticles(std::uint32_t n) {
    KQBlendState previousBlend{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    const bool hadModel = mPointModel != nullptr;
    if (hadModel) previousBlend = mPointModel->GetBlendState();
    delete mPointModel;
    mPointModel = nullptr;

    mNumberOfParticles = n;
    mNumberOfUsedParticles = 0;
    mVelocity.assign(n, KQVector3(0.0f, 0.0f, 0.0f));
    mSpin.assign(n, Spin{});
    mSpinRate.assign(n, 0.0f);
    mAge.assign(n, 0.0f);
    mLifetime.assign(n, 0.0f);
    mBaseSize.assign(n, 0.0f);
    mBirthPosition.assign(n, KQVector3(0.0f, 0.0f, 0.0f));
    std::uint32_t points = n;
    if (mDef.spawnType == 4) {
        // The child kind: its capacity follows a factor no definition sets, so it stays empty.
        const float children = static_cast<float>(n) * (mDef.life + mDef.lifeVar) * 15.0f * mChildFactor;
        mChildNumberOfParticles = children > 0.0f ? static_cast<std::uint32_t>(children) : 0u;
        mChildNumberOfUsedParticles = 0;
        points = mChildNumberOfParticles;
    }
    mPointModel = new KQPointModel;
    mPointModel->SetNumberOfVertices(points);
    mPointModel->SetNumberOfPoints(points);
    mPointModel->SetAllSizes(mDef.size);
    mPointModel->SetMaxSize(mDef.size + mDef.sizeVar);
    mPointModel->SetDepthState(kDepth_On, kCompare_LessEqual, kDepthWrite_Off);
    if (mTextureSet) {
        if (KQRenderer* renderer = KQRenderer::Get()) {
            mPointModel->SetSurface(renderer->GetSurface(mTextureName.CStr(), kSurfaceMemoryBlock), kAddress_Clamp);
        }
        if (hadModel) mPointModel->SetBlendState(previousBlend);
    }
}

void KQParticleSystem::SetDirection(const KQVector3& v) {
    mDef.direction = v.Normalized();
    const float x = v.x, y = v.y, z = v.z;
    if ((z <= x && x <= y) || (z > x && z <= y)) {
        mPerpendicular1 = KQVector3(0.0f, 0.0f, 1.0f);
        mPerpendicular2 = KQVector3(1.0f, 0.0f, 0.0f);
    } else if (z <= x && x > y) {
        mPerpendicular1 = KQVector3(0.0f, 1.0f, 0.0f);
        mPerpendicular2 = KQVector3(0.0f, 0.0f, 1.0f);
    } else {
        mPerpendicular1 = KQVector3(1.0f, 0.0f, 0.0f);
        mPerpendicular2 = KQVector3(0.0f, 1.0f, 0.0f);
    }
}

void KQParticleSystem::SetTexture(const char* path) {
    if (!mPointModel || !path) return;
    mTextureSet = true;
    const char* slash = std::strrchr(path, '\\');
    mTextureName = slash ? slash + 1 : path;
    if (KQRenderer::Get()) mPointModel->SetSurface(KQRenderer::Get()->GetSurface(path, kSurfaceMemoryBlock),
                                                   kAddress_Clamp);
}

void KQParticleSystem::SetBlendMode(std::int32_t mode) {
    if (!mPointModel || mode < 0 || mode > 3) return;
    mPointModel->SetBlendState(kBlendModes[mode]);
}

std::int32_t KQParticleSystem::GetBlendMode() const {
    if (!mPointModel) return 0;
    const KQBlendState& state = mPointModel->GetBlendState();
    for (std::int32_t mode = 0; mode < 4; ++mode) {
        const KQBlendState& b = kBlendModes[mode];
        if (state.mode == b.mode && state.source == b.source && state.destination == b.destination) return mode;
    }
    return 0;
}

void KQParticleSystem::ComputeBoundingSphere() {
    KQASSERT(mPointModel);
    mLocalSphere = KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f),
                                    (1.0f + mDef.speedVar) * mDef.speed * (mDef.life + mDef.lifeVar));
}

KQBoundbox KQParticleSystem::GetBoundingBox() {
    ComputeBoundingSphere();
    const float r = mLocalSphere.GetRadius();
    KQBoundbox box;
    box.AddPoint(KQVector3(-r, -r, -r));
    box.AddPoint(KQVector3(r, r, r));
    return box;
}

void KQParticleSystem::RemoveParticle(std::uint32_t i) {
    if (!KQVERIFY(i < mNumberOfParticles) || mNumberOfUsedParticles == 0 || !mPointModel) return;
    const std::uint32_t last = mNumberOfUsedParticles - 1;
    if (i != last && i < mPointModel->GetNumberOfVertices() && last < mPointModel->GetNumberOfVertices()) {
        KQPointVertex* points = mPointModel->GetPoints();
        const std::uint32_t index = points[i].index;
        points[i] = points[last];
        points[i].index = index;
        mVelocity[i] = mVelocity[last];
        mSpin[i] = mSpin[last];
        mSpinRate[i] = mSpinRate[last];
        mAge[i] = mAge[last];
        mLifetime[i] = mLifetime[last];
        mBaseSize[i] = mBaseSize[last];
        mBirthPosition[i] = mBirthPosition[last];
    }
    --mNumberOfUsedParticles;
    KQASSERT(mNumberOfUsedParticles <= mNumberOfParticles);
    mPointModel->SetNumberOfPoints(mNumberOfUsedParticles);
}

float KQParticleSystem::ComputeTime(float t) {
    if (mDef.firstUpdate) {
        mDef.firstUpdate = false;
        if (mDef.animationType == 1) mDef.animationPhase = mDef.keyStartTime - mDef.animationFrequency * t;
    }
    const float x = mDef.animationFrequency * t + mDef.animationPhase;
    const float span = mDef.keyEndTime - mDef.keyStartTime;
    float tau = 0.0f;
    switch (mDef.cycleType) {
        case 0: tau = x; break;
        case 1: tau = span != 0.0f ? std::fmod(x, span) + mDef.keyStartTime : mDef.keyStartTime; break;
        case 2:
            if (span != 0.0f) {
                const float f = std::fmod(x, 2.0f * span);
                tau = f <= span ? mDef.keyStartTime + f : mDef.keyEndTime - (f - span);
            } else {
                tau = mDef.keyStartTime;
            }
            break;
        default: KQASSERT(0); tau = 0.0f; break;
    }
    if (tau > mDef.keyEndTime) {
        mFinished = true;
        return mDef.keyEndTime;
    }
    if (tau < mDef.keyStartTime) return mDef.keyStartTime;
    return tau;
}

void KQParticleSystem::Update(float t, const KQTransform& transform) {
    const float tau = ComputeTime(t);
    const float keySpan = mDef.keyEndTime - mDef.keyStartTime;
    // Equal key times map no animation time at all.
    const float scale = keySpan != 0.0f ? (mDef.animStop - mDef.animStart) / keySpan : 0.0f;
    if (tau == 0.0f) {
        mLastTime = 0.0f;
        mEmitTime = 0.0f;
        return;
    }
    if (mLastTime <= 0.0f) {
        mEmitTime += (tau - mLastTime) * scale;
        mLastTime = tau;
        return;
    }
    const float d = tau - mLastTime;
    if (d > -0.001f && d < 0.001f) {
        mEmitTime += d * scale;
        return;
    }
    if (tau < mLastTime) mLastTime = tau;
    if (tau >= mLastTime && mPointModel && mDef.spawnType != 4) Advance(tau, transform);
}

float KQParticleSystem::InterpolateKeys(const float* times, const float* values, std::int32_t count, float u,
                                        float start) {
    return Interpolate(times, values, count, u, start);
}

float KQParticleSystem::KeyPosition(std::uint32_t i, std::int32_t cycle, float period) const {
    float u = 0.0f;
    if (cycle == 0) {
        // A lifetime of 0 stays on the first key.
        u = mLifetime[i] > 0.0f ? mAge[i] / mLifetime[i] : 0.0f;
    } else {
        u = period > 0.0f ? std::fmod(mAge[i], period) / period : 0.0f;
    }
    return u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
}

std::uint32_t KQParticleSystem::DesiredBirths(float T) const {
    const float S = mDef.emitterStart, E = mDef.emitterStop, W = mEmitTime;
    const float N = static_cast<float>(mNumberOfParticles);
    // An emitter interval of no length (or backwards) gives no particles.
    if (!(E > S)) return 0;
    float desired = 0.0f;
    if (T < S) {
        desired = 0.0f;
    } else if (T < S + W) {
        desired = T > E ? N : N * (T - S) / (E - S);
    } else if (T < E) {
        desired = N * W / (E - S);
    } else if (T < E + W) {
        desired = N * (W - (T - E)) / (E - S);
    }
    KQASSERT_TEXT(desired <= N, "desired <= mNumberOfParticles");
    if (!(desired > 0.0f)) return 0;
    return desired >= N ? mNumberOfParticles : static_cast<std::uint32_t>(desired);
}

void KQParticleSystem::Advance(float tau, const KQTransform& transform) {
    const float keySpan = mDef.keyEndTime - mDef.keyStartTime;
    const float scale = keySpan != 0.0f ? (mDef.animStop - mDef.animStart) / keySpan : 0.0f;
    const float dt = (tau - mLastTime) * scale;
    if (dt < 0.001f) {
        mEmitTime += dt;
        return;
    }
    const float T = tau * scale;

    for (std::uint32_t i = 0; i < mNumberOfUsedParticles;) {
        if (mAge[i] + dt > mLifetime[i]) {
            RemoveParticle(i);
        } else {
            ++i;
        }
    }

    KQPointVertex* points = mPointModel->GetPoints();
    const std::uint32_t live =
        mNumberOfUsedParticles < mPointModel->GetNumberOfVertices() ? mNumberOfUsedParticles : mPointModel->GetNumberOfVertices();
    KQForce* gravity = mDef.gravity ? &GetGravityForce() : nullptr;
    KQForce* wind = mDef.wind ? &GetWindForce() : nullptr;
    const auto sameCycle = [](std::int32_t cycleA, float periodA, std::int32_t cycleB, float periodB) {
        // Without cycling the period is not read; with it, equal periods give equal positions.
        return cycleA == cycleB && (cycleA == 0 || periodA == periodB);
    };
    const bool colorSharesSize = sameCycle(mDef.colorCycle, mDef.colorPeriod, mDef.sizeCycle, mDef.sizePeriod);
    const bool alphaSharesSize = sameCycle(mDef.alphaCycle, mDef.alphaPeriod, mDef.sizeCycle, mDef.sizePeriod);
    const bool alphaSharesColor = sameCycle(mDef.alphaCycle, mDef.alphaPeriod, mDef.colorCycle, mDef.colorPeriod);
    for (std::uint32_t i = 0; i < live; ++i) {
        KQPointVertex& point = points[i];
        const KQVector3 previous = point.position;
        KQVector3& velocity = mVelocity[i];
        if (mDef.accelerate) velocity += velocity * dt * mDef.accelerationMult;
        const float lifeFactor = mLifetime[i] != 0.0f ? 6.0f / mLifetime[i] : 0.0f;
        float step = dt;
        if (gravity) gravity->Apply(previous, point.position, velocity, lifeFactor, step, T, mDef.gravityMult);
        if (wind) wind->Apply(previous, point.position, velocity, lifeFactor, step, T, mDef.windMult);
        point.position += velocity * dt;

        Spin& spin = mSpin[i];
        spin.angle += mSpinRate[i] * dt;
        if (spin.angle > kTwoPi) spin.angle -= kTwoPi;
        point.rotation = spin.angle;
        KQSinCos(spin.angle, point.rotationSin, point.rotationCos);

        // The three key tables usually share their cycle: the life position is found once
        // for each distinct cycle and period.
        float sizeU = 0.0f, colorU = 0.0f, alphaU = 0.0f;
        if (mDef.numSizeKeys > 1) sizeU = KeyPosition(i, mDef.sizeCycle, mDef.sizePeriod);
        if (mDef.numColorKeys > 1) {
            colorU = mDef.numSizeKeys > 1 && colorSharesSize ? sizeU : KeyPosition(i, mDef.colorCycle, mDef.colorPeriod);
        }
        if (mDef.numAlphaKeys > 1) {
            alphaU = mDef.numSizeKeys > 1 && alphaSharesSize     ? sizeU
                     : mDef.numColorKeys > 1 && alphaSharesColor ? colorU
                                                                 : KeyPosition(i, mDef.alphaCycle, mDef.alphaPeriod);
        }

        float m = mDef.sizeKeyValue[0];
        if (mDef.numSizeKeys > 1) m = Interpolate(mDef.sizeKeyTime, mDef.sizeKeyValue, mDef.numSizeKeys, sizeU, 1.0f);
        point.size = mBaseSize[i] * m;

        KQVector3 rgb = mDef.colorKeyValue[0];
        if (mDef.numColorKeys > 1) {
            // One search for the three channels, which share their key times.
            const std::int32_t k = CoveringPair(mDef.colorKeyTime, mDef.numColorKeys, colorU);
            if (k < 0) {
                const float none = BlendKeys(0.0f, 1.0f, 0.0f, 0.0f, colorU);
                rgb = KQVector3(none, none, none);
            } else {
                const float ta = mDef.colorKeyTime[k], tb = mDef.colorKeyTime[k + 1];
                const KQVector3& a = mDef.colorKeyValue[k];
                const KQVector3& b = mDef.colorKeyValue[k + 1];
                rgb = KQVector3(BlendKeys(ta, tb, a.x, b.x, colorU), BlendKeys(ta, tb, a.y, b.y, colorU),
                                BlendKeys(ta, tb, a.z, b.z, colorU));
            }
        }
        float alpha = mDef.alphaKeyValue[0];
        if (mDef.numAlphaKeys > 1) {
            alpha = Interpolate(mDef.alphaKeyTime, mDef.alphaKeyValue, mDef.numAlphaKeys, alphaU, 1.0f);
        }
        mPointModel->SetColor(i, KQColor(rgb.x, rgb.y, rgb.z, alpha));
        mAge[i] += dt;
    }

    mEmitTime += dt;
    std::uint32_t desired = DesiredBirths(T);
    const bool emitted = desired != 0;
    desired += mPendingBirths;
    const std::uint32_t free = mNumberOfParticles - mNumberOfUsedParticles;
    std::uint32_t births = desired;
    if (desired > free) {
        births = free;
        mPendingBirths = desired - free;
    } else {
        mPendingBirths = 0;
    }
    if (emitted) mEmitTime = 0.0f;
    for (std::uint32_t j = 0; j < births; ++j) Birth(mNumberOfUsedParticles + j, dt, transform);

    mNumberOfUsedParticles += births;
    KQASSERT(mNumberOfUsedParticles <= mNumberOfParticles);
    mPointModel->SetNumberOfPoints(mNumberOfUsedParticles);
    mHasLiveParticles = mNumberOfUsedParticles != 0;
    mLastTime = tau;
}

void KQParticleSystem::Birth(std::uint32_t u, float dt, const KQTransform& transform) {
    if (u >= mPointModel->GetNumberOfVertices()) return;
    const float offset = R() * dt;
    const float sv = (R2() - 1.0f) * mDef.speedVar;
    const float lv = (R2() - 1.0f) * mDef.lifeVar;
    const float zv = (R2() - 1.0f) * mDef.sizeVar;
    mAge[u] = dt - offset;
    mLifetime[u] = mDef.life + lv;

    KQVector3 velocity(0.0f, 0.0f, 0.0f);
    if (mDef.systemType == 3) {
        const float a = (2.0f * R() - 1.0f) * mDef.offAxisSpread + mDef.offAxis;
        const float b = (2.0f * R() - 1.0f) * mDef.offPlaneSpread + mDef.offPlane;
        velocity = KQVector3(std::sin(b) * std::sin(a), std::cos(b) * std::sin(a), std::cos(a));
        velocity.x *= (2.0f * R() - 1.0f) * sv + mDef.speed;
        velocity.y *= (2.0f * R() - 1.0f) * sv + mDef.speed;
        velocity.z *= (2.0f * R() - 1.0f) * sv + mDef.speed;
    } else {
        float j1 = 0.0f, j2 = 0.0f;
        if (mDef.directionVar != 0.0f) {
            j1 = 0.05f - R() / 10.0f;
            j2 = 0.05f - R() / 10.0f;
        }
        velocity = mDef.direction + mPerpendicular1 * j1 + mPerpendicular2 * j2;
        const float length = velocity.Length();
        velocity = length > 0.0f ? velocity * ((mDef.speed + sv) / length) : KQVector3(0.0f, 0.0f, 0.0f);
    }

    Spin& spin = mSpin[u];
    if (mDef.axisEntered == 0) {
        spin.axis.x = gRandom.FloatRange(-1.0f, 1.0f, __FILE__, __LINE__);
        spin.axis.y = gRandom.FloatRange(-1.0f, 1.0f, __FILE__, __LINE__);
        spin.axis.z = gRandom.FloatRange(-1.0f, 1.0f, __FILE__, __LINE__);
        spin.axis.Normalize();
    } else {
        spin.axis = mDef.axis;
    }
    spin.angle = gRandom.FloatRange(mDef.spinPhase - mDef.spinPhaseVar, mDef.spinPhase + mDef.spinPhaseVar, __FILE__,
                                    __LINE__);
    const float s = (R() * mDef.spinTimeVar + 1.0f) * mDef.spinTime;
    mSpinRate[u] = (s >= 0.0001f || s <= -0.0001f) ? kTwoPi / s : 0.0f;
    mPointModel->SetRotation(u, spin.angle);

    const KQVector3& e = mDef.emitterSize;
    const float px = R() * e.x - 0.5f * e.x;
    const float py = R() * e.y - 0.5f * e.y;
    const float pz = R() * e.z - 0.5f * e.z;
    const KQVector3 local = KQVector3(px, py, pz) + velocity * mAge[u];
    const KQVector3 world = transform.TransformPoint(local);
    KQPointVertex& point = mPointModel->GetPoints()[u];
    point.position = world;
    mBaseSize[u] = mDef.size + zv;
    point.size = mBaseSize[u] * mDef.sizeKeyValue[0];
    const KQVector3& rgb = mDef.colorKeyValue[0];
    mPointModel->SetColor(u, KQColor(rgb.x, rgb.y, rgb.z, mDef.alphaKeyValue[0]));
    mVelocity[u] = transform.Rotate(velocity);
    mBirthPosition[u] = world;
}

void KQParticleSystem::Draw(KQCamera* cullCamera, KQCamera* drawCamera, const KQTransform& transform,
                            const KQMatrix& worldMatrix) {
    if (!mPointModel || !mHasLiveParticles || !cullCamera || !drawCamera) return;
    const KQBoundingSphere sphere(transform.TransformPoint(mLocalSphere.GetCenter()),
                                  mLocalSphere.GetRadius() * transform.GetScale());
    if (cullCamera->TestSphere(sphere) == kCull_Outside) return;
    KQSetSceneObjectTransform(worldMatrix, transform, *drawCamera);
    const KQBlendState& blend = mPointModel->GetBlendState();
    if (drawCamera->HasAccumulator() && blend.mode == 0) {
        const bool additive = blend.destination == 1 && (blend.source == 1 || blend.source == 2);
        if (!additive) {
            drawCamera->Accumulate(mPointModel, worldMatrix, transform, sphere, 0, nullptr);
            return;
        }
    }
    mPointModel->Draw(drawCamera);
}
