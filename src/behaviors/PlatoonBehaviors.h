// The platoon orders: assault a point, defend a point, charge a target or a point, patrol a
// zone, seek a target. Each is taken from its pool, set before it first runs and given to the
// platoon's AI as its order.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQVector.h"
#include "ai/AIParams.h"

class IVokSimController;

// The setters' common check: a behaviour is set up before it first runs.
#define VOK_BEHAVIOR_UNSTARTED() KQASSERT_TEXT(mState == kUninitialized, "mState == kUninitialized")

class PlatoonAssaultBehavior final : public PooledBehavior<PlatoonAssaultBehavior, kPlatoonAssaultBehaviorType, 194, 1> {
public:
    static constexpr const char* kName = "PlatoonAssaultBehavior";
    void Reset() override {
        mLocation = KQVector3(0.0f, 0.0f, 0.0f);
        mAllowRetreat = true;
        mScale = 1.0f;
        Behavior::Reset();
    }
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

class PlatoonChargeBehavior final : public PooledBehavior<PlatoonChargeBehavior, kPlatoonChargeBehaviorType, 198, 1> {
public:
    static constexpr const char* kName = "PlatoonChargeBehavior";
    void Reset() override {
        mTarget = nullptr;
        mLocation = KQVector3(0.0f, 0.0f, 0.0f);
        mHasLocation = false;
        mEngageRange = AIParam(AIParams::aipPlatoonChargeEngageRange);
        Behavior::Reset();
    }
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
    float mEngageRange = AIParam(AIParams::aipPlatoonChargeEngageRange);
};

class PlatoonDefendBehavior final : public PooledBehavior<PlatoonDefendBehavior, kPlatoonDefendBehaviorType, 197, 1> {
public:
    static constexpr const char* kName = "PlatoonDefendBehavior";
    void Reset() override {
        mLocation = KQVector3(0.0f, 0.0f, 0.0f);
        Behavior::Reset();
    }
    void SetLocation(const KQVector3& point) { VOK_BEHAVIOR_UNSTARTED(); mLocation = point; }
    const KQVector3& GetLocation() const { return mLocation; }

private:
    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
};

class PlatoonPatrolBehavior final : public PooledBehavior<PlatoonPatrolBehavior, kPlatoonPatrolBehaviorType, 199, 1> {
public:
    static constexpr const char* kName = "PlatoonPatrolBehavior";
    void Reset() override {
        mZoneID = -1;
        Behavior::Reset();
    }
    // A zone script id.
    void SetZone(std::int32_t zoneID) { VOK_BEHAVIOR_UNSTARTED(); mZoneID = zoneID; }
    std::int32_t GetZone() const { return mZoneID; }

private:
    std::int32_t mZoneID = -1;
};

class PlatoonSeekBehavior final : public PooledBehavior<PlatoonSeekBehavior, kPlatoonSeekBehaviorType, 200, 1> {
public:
    static constexpr const char* kName = "PlatoonSeekBehavior";
    void Reset() override {
        mTarget = nullptr;
        Behavior::Reset();
    }
    void SetTarget(const IVokSimController* target) { VOK_BEHAVIOR_UNSTARTED(); mTarget = target; }
    const IVokSimController* GetTarget() const { return mTarget; }

private:
    const IVokSimController* mTarget = nullptr;
};

#undef VOK_BEHAVIOR_UNSTARTED
