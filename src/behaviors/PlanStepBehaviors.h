// PlanStepBehaviors: the pooled behaviours that mission plans, squad orders and explosions
// configure when they make them: what each holds of its step (delays, files, targets, routes,
// zones, covers). Their running bodies come with the behaviours themselves; until then each
// keeps what it was given, and a reset clears it for the pool.
#pragma once

#include <cstdint>
#include <utility>

#include "ai/VehicleAIBase.h"
#include "behaviors/PooledBehavior.h"
#include "behaviors/VehicleDestroyTargetBehavior.h"
#include "behaviors/VehicleLocationBehavior.h"
#include "behaviors/VehicleRestartPlan.h"
#include "behaviors/VehicleStepBehaviors.h"
#include "behaviors/ZoneBehaviors.h"
#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class DelayBehavior final : public PooledBehavior<DelayBehavior, kDelayBehaviorType, 87, 1> {
public:
    static constexpr const char* kName = "DelayBehavior";
    static constexpr float kDefaultDelay = 20.0f;

    void SetDelay(float seconds) { mDelay = seconds; }
    float GetDelay() const { return mDelay; }
    // Game-clock seconds the wait began; below 0 before the first run.
    float GetStartTime() const { return mStartTime; }
    void Reset() override {
        mDelay = kDefaultDelay;
        mStartTime = -1.0f;
        Behavior::Reset();
    }
    // The first run starts the wait (it never ends there, whatever the delay); done once
    // more than the delay has passed since. The same for every kind of AI.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override { Wait(completed, addElement); }
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override { Wait(completed, addElement); }
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override { Wait(completed, addElement); }

protected:
    // The delay and the start time, floats.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void Wait(bool& completed, Behavior*& addElement);

    float mDelay = kDefaultDelay;
    float mStartTime = -1.0f;
};

// A behaviour that plays one named file (an animation, a voice).
template <typename T, std::int32_t Type, std::uint16_t ClassID>
class FileBehavior : public PooledBehavior<T, Type, ClassID, 1> {
public:
    void SetFile(const KQString& file) { mFile = file; }
    const KQString& GetFile() const { return mFile; }
    void Reset() override {
        mFile = KQString();
        Behavior::Reset();
    }

private:
    KQString mFile;
};

class TeamAnimationBehavior final : public FileBehavior<TeamAnimationBehavior, kTeamAnimationBehaviorType, 99> {
public:
    static constexpr const char* kName = "TeamAnimationBehavior";
};

class TeamVoiceBehavior final : public FileBehavior<TeamVoiceBehavior, kTeamVoiceBehaviorType, 100> {
public:
    static constexpr const char* kName = "TeamVoiceBehavior";
};

// A behaviour that keeps to a named object within a range (a vehicle to escort, a soldier to
// follow).
template <typename T, std::int32_t Type, std::uint16_t ClassID>
class RangeBehavior : public PooledBehavior<T, Type, ClassID, 1> {
public:
    void SetRange(float range) { mRange = range; }
    float GetRange() const { return mRange; }
    void Reset() override {
        mName = KQString();
        mRange = 0.0f;
        Behavior::Reset();
    }

protected:
    KQString mName;
    float mRange = 0.0f;
};

class EscortVehicleBehavior final : public RangeBehavior<EscortVehicleBehavior, kEscortVehicleBehaviorType, 85> {
public:
    static constexpr const char* kName = "EscortVehicleBehavior";
    void SetVehicleName(const KQString& name) { mName = name; }
    const KQString& GetVehicleName() const { return mName; }
};

class TeamFollowBehavior final : public RangeBehavior<TeamFollowBehavior, kTeamFollowBehaviorType, 193> {
public:
    static constexpr const char* kName = "TeamFollowBehavior";
    // The empty name follows nobody in particular.
    void SetTargetName(const KQString& name) { mName = name; }
    const KQString& GetTargetName() const { return mName; }
};

// A target to destroy: a game object, or (id -1) a position.
template <typename T, std::int32_t Type, std::uint16_t ClassID>
class TargetBehavior : public PooledBehavior<T, Type, ClassID, 1> {
public:
    void SetTargetID(std::int32_t gameObjectID) { mTargetID = gameObjectID; }
    std::int32_t GetTargetID() const { return mTargetID; }
    void SetTargetLocation(const KQVector3& point) { mTargetLocation = point; }
    const KQVector3& GetTargetLocation() const { return mTargetLocation; }
    void Reset() override {
        mTargetID = -1;
        mTargetLocation = KQVector3(0.0f, 0.0f, 0.0f);
        Behavior::Reset();
    }

private:
    std::int32_t mTargetID = -1;
    KQVector3 mTargetLocation{0.0f, 0.0f, 0.0f};
};

class DestroyTargetBehavior final : public TargetBehavior<DestroyTargetBehavior, kDestroyTargetBehaviorType, 135> {
public:
    static constexpr const char* kName = "DestroyTargetBehavior";
};
