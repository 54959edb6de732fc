// The platoon orders: assault a point, defend a point, charge a target or a point, patrol a
// zone, seek a target. Each is taken from its pool, set before it first runs and given to the
// platoon's AI as its order.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQVector.h"
#include "unitai/AIParams.h"

class IVokSimController;

// The setters' common check: a behaviour is set up before it first runs.
#define VOK_BEHAVIOR_UNSTARTED() KQASSERT_TEXT(mState == kUninitialized, "mState == kUninitialized")

class PlatoonAssaultBehavior : public PooledBehavior<PlatoonAssaultBehavior> {
public:
    static constexpr const char* kPoolName = "PlatoonAssaultBehavior";
    std::int32_t GetType() const override { return kType_PlatoonAssault; }
    void SetLocation(const KQVector3& point) { VOK_BEHAVIOR_UNSTARTED(); mLocation = point; }
    // The assault may pull back once its losses pass the retreat threshold.
    void SetAllowRetreat(bool allow) { VOK_BEHAVIOR_UNSTARTED(); mAllowRetreat = allow; }
    // Scales the gather range and the approach and retreat time limits.
    void SetScale(float scale) { VOK_BEHAVIOR_UNSTARTED(); mScale = scale; }
    const KQVector3& GetLocation() const { return mLocation; }
    bool GetAllowRetreat() const { return mAllowRetreat; }
    float GetScale() const { return mScale; }

private:
    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    bool mAllowRetreat = true;
    float mScale = 1.0f;
};

class PlatoonChargeBehavior : public PooledBehavior<PlatoonChargeBehavior> {
public:
    static constexpr const char* kPoolName = "PlatoonChargeBehavior";
    std::int32_t GetType() const override { return kType_PlatoonCharge; }
    void SetTarget(const IVokSimController* target) { VOK_BEHAVIOR_UNSTARTED(); mTarget = target; }
    void SetLocation(const KQVector3& point) { VOK_BEHAVIOR_UNSTARTED(); mLocation = point; mHasLocation = true; }
    void SetEngageRange(float range) { VOK_BEHAVIOR_UNSTARTED(); mEngageRange = range; }
    const IVokSimController* GetTarget() const { return mTarget; }
    const KQVector3& GetLocation() const { return mLocation; }
    bool HasLocation() const { return mHasLocation; }
    float GetEngageRange() const { return mEngageRange; }

private:
    const IVokSimController* mTarget = nullptr;
    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    bool mHasLocation = false;
    float mEngageRange = AIParams::kPlatoonChargeEngageRange;
};

class PlatoonDefendBehavior : public PooledBehavior<PlatoonDefendBehavior> {
public:
    static constexpr const char* kPoolName = "PlatoonDefendBehavior";
    std::int32_t GetType() const override { return kType_PlatoonDefend; }
    void SetLocation(const KQVector3& point) { VOK_BEHAVIOR_UNSTARTED(); mLocation = point; }
    const KQVector3& GetLocation() const { return mLocation; }

private:
    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
};

class PlatoonPatrolBehavior : public PooledBehavior<PlatoonPatrolBehavior> {
public:
    static constexpr const char* kPoolName = "PlatoonPatrolBehavior";
    std::int32_t GetType() const override { return kType_PlatoonPatrol; }
    // A zone script id.
    void SetZone(std::int32_t zoneID) { VOK_BEHAVIOR_UNSTARTED(); mZoneID = zoneID; }
    std::int32_t GetZone() const { return mZoneID; }

private:
    std::int32_t mZoneID = -1;
};

class PlatoonSeekBehavior : public PooledBehavior<PlatoonSeekBehavior> {
public:
    static constexpr const char* kPoolName = "PlatoonSeekBehavior";
    std::int32_t GetType() const override { return kType_PlatoonSeek; }
    void SetTarget(const IVokSimController* target) { VOK_BEHAVIOR_UNSTARTED(); mTarget = target; }
    const IVokSimController* GetTarget() const { return mTarget; }

private:
    const IVokSimController* mTarget = nullptr;
};

#undef VOK_BEHAVIOR_UNSTARTED
