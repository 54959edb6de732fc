// ActionBehaviors: the single-soldier actions of the squad's special orders: planting a
// demolition charge on a spot, holding a laser designator on a laze point, and walking to a
// stationary gun and mounting it. The fire team's do-action behaviour pushes them on its
// soldier; each marks that order done when it succeeds.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class HumanAI;
class VokSimController;

// Walks to the spot, takes the charge in hand and sets it down.
class PlaceDemoChargeBehavior final
    : public PooledBehavior<PlaceDemoChargeBehavior, kPlaceDemoChargeBehaviorType, 120, 1> {
public:
    static constexpr const char* kName = "PlaceDemoChargeBehavior";
    enum DemoState : std::int32_t { kStart = 0, kWalking = 1, kSelecting = 2, kPlaced = 3, kFinished = 4 };
    // The charge asked for this often without coming to hand: he has none to place.
    static constexpr std::int32_t kMaxRequests = 10;
    static constexpr std::int32_t kChargeItemType = 4;
    static constexpr std::int32_t kVoiceClip = 11;
    static constexpr std::int32_t kAnnouncement = 20;

    // The spot (hides the reported location, Behavior::SetLocation).
    void SetLocation(const KQVector3& point) { mSpot = point; }
    const KQVector3& GetSpot() const { return mSpot; }
    std::int32_t GetDemoState() const { return mDemoState; }

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The state (i32, 0-4, else the read fails) and the spot (three floats).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void Finish(HumanAI& human, bool& completed);

    std::int32_t mDemoState = kStart;
    KQVector3 mSpot{0.0f, 0.0f, 0.0f};
    // Requests of the charge in this placement (not streamed).
    std::int32_t mRequests = 0;
};

// Selects the designator, finds a line to the laze point and holds the beam on it, telling
// the mission script when the lazing begins and when it is broken off.
class LazeTargetBehavior final : public PooledBehavior<LazeTargetBehavior, kLazeTargetBehaviorType, 204, 2> {
public:
    static constexpr const char* kName = "LazeTargetBehavior";
    enum LazeState : std::int32_t {
        kInitialize = 0,
        kSelecting = 1,
        kCheckBeam = 2,
        kRepositioning = 3,
        kBegin = 4,
        kLazing = 5,
        kFinished = 7
    };
    static constexpr std::int32_t kDesignatorItemType = 6;
    static constexpr float kMaxRangeSquared = 10000.0f;
    static constexpr float kMinRangeSquared = 25.0f;
    static constexpr float kRecheckPeriod = 0.25f;
    static constexpr float kBeamBeyond = 5.0f;
    static constexpr float kPeekSeconds = 150.0f;
    static constexpr float kLOSRadius = 0.05f;

    LazeTargetBehavior* SetIdealStartPosition(const KQVector3& position) {
        mIdealStartPosition = position;
        return this;
    }
    LazeTargetBehavior* SetLazePoint(const KQVector3& point) {
        mLazePoint = point;
        return this;
    }
    LazeTargetBehavior* SetPreferredStance(std::int32_t stance) {
        mPreferredStance = stance;
        return this;
    }
    const KQVector3& GetLazePoint() const { return mLazePoint; }
    const KQVector3& GetIdealStartPosition() const { return mIdealStartPosition; }
    std::int32_t GetLazeState() const { return mLazeState; }
    bool IsLazeBegun() const { return mLazeBegun; }
    bool CanSeeAimPos() const { return mCanSeeAimPos; }

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The fourteen fields in their order; a state outside 0-5 and 7 fails the read.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // One step of lazing: false while he cannot fire at the point now.
    bool Laze(HumanAI& human);
    // The beam from the muzzle toward the point ends in a laze waypoint's box.
    bool BeamReachesWaypoint(const HumanAI& human) const;
    void Finish(HumanAI& human, bool& completed);

    KQVector3 mLazePoint{0.0f, 0.0f, 0.0f};
    KQVector3 mIdealStartPosition{0.0f, 0.0f, 0.0f};
    bool mInitialized = false;
    bool mCanSeeAimPos = false;
    bool mAtIdealStart = false;
    bool mLazeBegun = false;
    std::int32_t mLazeState = kInitialize;
    KQVector3 mDirToTarget{0.0f, 0.0f, 0.0f};
    float mMaxRangeSquared = kMaxRangeSquared;
    float mMinRangeSquared = kMinRangeSquared;
    KQVector3 mMuzzlePosition{0.0f, 0.0f, 0.0f};
    float mRecheckTime = 0.0f;
    std::int32_t mLastStance = 0;
    std::int32_t mPreferredStance = 0;
};

// Walks to a stationary gun, looks at it and mounts it; while somebody else holds it he keeps
// trying.
class ManStationaryGunBehavior final
    : public PooledBehavior<ManStationaryGunBehavior, kManStationaryGunBehaviorType, 208, 2> {
public:
    static constexpr const char* kName = "ManStationaryGunBehavior";
    enum GunState : std::int32_t { kStart = 0, kNearGun = 1, kWalkAgain = 2, kMount = 3, kCheck = 4, kAborted = 5 };
    static constexpr float kLookHeight = 1.5f;
    static constexpr float kMaxLookTime = 2.0f;
    static constexpr float kOffPositionSquared = 0.25f;

    void SetGunID(std::int32_t id) { mGunID = id; }
    std::int32_t GetGunID() const { return mGunID; }
    std::int32_t GetGunState() const { return mGunState; }
    float GetLookTime() const { return mLookTime; }
    const KQVector3& GetGunPosition() const { return mGunPosition; }

    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The gun id (u32), the gun position (three floats), the state (i32, 0-5, else the read
    // fails), the look time (float); an id that names no gun reads as none.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // The gun of the id now (held by id, looked up when used); null when it names none.
    VokSimController* FindGun() const;
    void PushWalk(HumanAI& human);
    void Finish(HumanAI& human, bool& completed);

    std::int32_t mGunID = -1;
    KQVector3 mGunPosition{0.0f, 0.0f, 0.0f};
    std::int32_t mGunState = kStart;
    float mLookTime = 0.0f;
};
