// KQScript: a stack of behaviours that its owner runs head first; every AI holds one, and so
// does every behaviour (its head is its current sub-behaviour). Behavior: one entry of it.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "core/object/KQStreamable.h"

class AI;
class Behavior;
class FireTeamAI;
class PlatoonAI;
class VokStreamReader;

class KQScript {
public:
    // Empty, with the next serial number and no owner (-1).
    KQScript();
    // Expects an empty stack ("!mTopBehavior"); whatever is left is released.
    virtual ~KQScript();
    KQScript(const KQScript&) = delete;
    KQScript& operator=(const KQScript&) = delete;

    // True when the head behaviour has that type.
    bool IsTopBehavior(std::int32_t type) const;
    // True when any behaviour of the chain (not their sub-behaviours) has that type.
    bool ContainsBehavior(std::int32_t type) const;
    Behavior* TopBehavior() const { return mTopBehavior; }
    Behavior* GetCurrentBehavior() const { return mTopBehavior; }
    bool IsScriptEmpty() const { return mTopBehavior == nullptr; }
    std::uint32_t GetNumBehaviors() const;
    // Releases every behaviour, head first. Only the outermost clear (not one reached through
    // a released behaviour's reset) sends its record.
    void Clear();
    // The behaviour becomes the head (null is ignored) and takes the script's owner id.
    void PushFront(Behavior* behavior);
    // The behaviour goes behind the last one (null is ignored) and takes the owner id.
    void PushBack(Behavior* behavior);
    // Releases the head; the one under it becomes the head.
    void PopFront();
    // Releases the behaviour at that position (0 is the head); past the end asserts
    // "behavior" and changes nothing.
    void RemoveAt(std::uint32_t position);
    // Runs the head with the execute operation of the AI's kind (soldier, vehicle, fire team,
    // asked in that order; else "false" and nothing runs); a completed head is popped, a
    // behaviour it hands back is pushed on top. Only a completed LocationBehavior hands the
    // call on to the next head.
    void Execute(AI* ai);

    std::int32_t GetOwnerID() const { return mOwnerID; }
    void SetOwnerID(std::int32_t id) { mOwnerID = id; }
    std::uint32_t GetSerialNumber() const { return mSerialNumber; }

    // Stream form: the head behaviour by its class id (0 for none) and its data, which holds
    // the behaviours after it. Owner id and serial number stay out of it.
    void WriteScript(std::ostream& out) const;
    // Reads a stack in place of what the script holds (released first). Only the registered
    // behaviour classes are made; false, with the reader failed and the script left empty,
    // for anything else.
    bool ReadScript(VokStreamReader& in);

    // The deepest sub-stacks a read script may nest; past it the read fails.
    static constexpr std::uint32_t kMaxReadDepth = 16;
    // The longest chain a read script may hold; past it the read fails.
    static constexpr std::uint32_t kMaxChainLength = 9999;

    // The operations of a stack-change record.
    enum Operation : std::int32_t { kOpPushFront = 1, kOpPushBack = 2, kOpPopFront = 3, kOpRemoveAt = 5, kOpClear = 6 };
    // The debug link's record types of a stack change and of a behaviour's new location.
    static constexpr std::uint32_t kChangeRecordType = 1;
    static constexpr std::uint32_t kLocationRecordType = 6;

private:
    friend class Behavior;
    // One stack-change record to the debugging tool: owner id, serial, operation, the
    // behaviour's type and serial, the position (RemoveAt only; -1 otherwise).
    void SendChange(Operation operation, const Behavior* behavior, std::int32_t position = -1) const;
    // One behaviour object of the stream (class id, then its data); null for id 0.
    static bool ReadBehaviorObject(VokStreamReader& in, Behavior*& out);
    // A chain's first object and every successor nested in it, read in a loop.
    static bool ReadChain(VokStreamReader& in, Behavior*& head);
    static void WriteBehaviorObject(const Behavior* behavior, std::ostream& out);
    // Releases the behaviour and every one linked behind it, unlinking each.
    static void ReleaseChain(Behavior* first);

    Behavior* mTopBehavior = nullptr;
    Behavior* mEndElement = nullptr;
    std::uint32_t mSerialNumber;
    std::int32_t mOwnerID = -1;
};

// The behaviour types (0-57), one per pooled behaviour class.
enum BehaviorType : std::int32_t {
    kDelayBehaviorType = 0,
    kLocationBehaviorType,
    kMoveInFormationBehaviorType,
    kEngageThreatBehaviorType,
    kSuppressBehaviorType,
    kRunForCoverBehaviorType,
    kHumanDestroyTargetBehaviorType,
    kCoverAreaBehaviorType,
    kProbeBehaviorType,
    kPlaceDemoChargeBehaviorType,
    kFragLocationBehaviorType,
    kHostageBehaviorType,
    kCaptiveBehaviorType,
    kRideBehaviorType,
    kMedicBehaviorType,
    kAttackVehicleBehaviorType,
    kLazeTargetBehaviorType,
    kAcquireLOSBehaviorType,
    kManStationaryGunBehaviorType,
    kRunFromExplosionBehaviorType,
    kVehicleDestroyTargetBehaviorType,
    kVehicleEngageThreatBehaviorType,
    kVehicleLocationBehaviorType,
    kVehicleStateChangeType,
    kVehicleRestartPlanType,
    kHelicopterLandBehaviorType,
    kVehicleUnloadBehaviorType,
    kTeamLocationBehaviorType,
    kTeamEngagementBehaviorType,
    kTeamInvestigationBehaviorType,
    kTeamPatrolZoneBehaviorType,
    kTeamCoverBehaviorType,
    kScatterBehaviorType,
    kTeamDoActionBehaviorType,
    kTeamWingmanBehaviorType,
    kTeamHoldBehaviorType,
    kDefendZoneBehaviorType,
    kDefendVehicleBehaviorType,
    kOpenFightBehaviorType,
    kTeamPathBehaviorType,
    kTeamAnimationBehaviorType,
    kTeamVoiceBehaviorType,
    kTeamStateChangeType,
    kTeamRestartPlanType,
    kTeamDefendZoneBehaviorType,
    kEscortVehicleBehaviorType,
    kDestroyTargetBehaviorType,
    kTeamFollowBehaviorType,
    kTeamEscortHumanBehaviorType,
    kTeamTakeCoverBehaviorType,
    kTeamProtectFriendlyBehaviorType,
    kTeamSuppressBehaviorType,
    kTeamRegroupBehaviorType,
    kPlatoonAssaultBehaviorType,
    kPlatoonDefendBehaviorType,
    kPlatoonChargeBehaviorType,
    kPlatoonPatrolBehaviorType,
    kPlatoonSeekBehaviorType,
    kNumBehaviorTypes
};

class Behavior : public KQScript, public KQStreamable {
public:
    enum State : std::int32_t { kUninitialized = 0, kRunning, kDone };

    Behavior() = default;
    // A copy takes the source's own fields only: its stack, next link and owner stay its own.
    Behavior(const Behavior& other) : KQScript(), KQStreamable(other), mState(other.mState), mLocation(other.mLocation) {}
    Behavior& operator=(const Behavior& other) {
        mState = other.mState;
        mLocation = other.mLocation;
        return *this;
    }
    // Expects an empty sub-behaviour stack ("IsScriptEmpty()").
    ~Behavior() override;

    // Resets the behaviour and hands it back to the pool it came from; a behaviour of no
    // pool (a local object) is only reset.
    virtual void Release() { Reset(); }
    // Sub-behaviours released, no next link, location (0, 0, 0); a class resets its own
    // fields first and then calls this.
    virtual void Reset();
    // The class name (also its pool's name) and its type (0-57).
    virtual const char* GetName() const = 0;
    virtual std::int32_t Type() const = 0;

    // One frame of the behaviour for an AI of that kind: completed set when it has finished
    // (it is popped and released), addElement a pooled behaviour to push on top. The base
    // asserts "false": the class does not run for that kind.
    virtual void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement);
    virtual void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement);
    virtual void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement);
    // The platoon AI runs its order itself.
    virtual void ExecutePlatoon(PlatoonAI* platoon);
    // The platoon orders: a fire team of theirs came back; the order is done. The base
    // asserts "false" (and answers false).
    virtual void OnFireTeamRespawned(FireTeamAI* team);
    virtual bool IsOrderCompleted() const;

    // The fire-team queries.
    virtual bool AllowsEngagement() const { return true; }
    virtual bool AllowsHold() const { return true; }
    virtual bool IsPatrolling() const { return false; }
    virtual bool IsInterruptedByHold() const { return false; }
    virtual bool IsOnRoute() const { return false; }
    // The soldier and vehicle queries: what the head sub-behaviour answers; without one true
    // for the first two and false for the rest.
    virtual bool CanCheckSix() const { return Head() ? Head()->CanCheckSix() : true; }
    virtual bool AllowsStanceChange() const { return Head() ? Head()->AllowsStanceChange() : true; }
    virtual bool IsStationary() const { return Head() && Head()->IsStationary(); }
    virtual bool CanShootWhileMoving() const { return Head() && Head()->CanShootWhileMoving(); }
    virtual bool IsBusy() const { return Head() && Head()->IsBusy(); }
    virtual bool IsEnRoute() const { return Head() && Head()->IsEnRoute(); }
    virtual bool IsEscortedOrRiding() const { return Head() && Head()->IsEscortedOrRiding(); }
    virtual bool ChecksTeammatesInLine() const { return Head() && Head()->ChecksTeammatesInLine(); }
    virtual bool ControlsFiring() const { return Head() && Head()->ControlsFiring(); }
    virtual bool ControlsStance() const { return Head() && Head()->ControlsStance(); }
    virtual bool AllowsClamber() const { return Head() && Head()->AllowsClamber(); }
    virtual bool IsRunningForCover() const { return Head() && Head()->IsRunningForCover(); }

    State GetState() const { return mState; }

    Behavior* GetNext() const { return mNext; }
    // Set only by the stacks.
    void SetNext(Behavior* next) { mNext = next; }
    const KQVector3& GetLocation() const { return mLocation; }
    // Only a point more than 2 units from the present location is taken: one location record
    // to the debugging tool, then the point. (A class's own SetLocation setter hides this one;
    // call it qualified.)
    void SetLocation(const KQVector3& point);

    // A tab and the name on channel 0, then each sub-behaviour the same way.
    void Dump() const;
    // Stops in the debugger (debug builds; nothing otherwise).
    void BreakInDebugger() const;

    // Stream form of every behaviour: its own stack, the behaviour after it (class id and
    // data, 0 for none), then the class's own fields (WriteFields).
    void Write(std::ostream& out) const final;
    // For the class registry's readers; the checked form is ReadBehavior.
    void Read(std::istream& in) final;
    // Reads the form Write writes; false (the reader failed, nothing left linked) when it
    // does not fit.
    bool ReadBehavior(VokStreamReader& in);

    // How many behaviours are out of their pools (all classes together).
    static std::uint16_t mInUse;

protected:
    // The class's own fields, after the Behavior part; none by default.
    virtual void WriteFields(std::ostream& out) const { (void)out; }
    virtual bool ReadFields(VokStreamReader& in) {
        (void)in;
        return true;
    }
    // Releases the behaviours linked behind this one and unlinks them.
    void ReleaseChainAfter();

    State mState = kUninitialized;

private:
    friend class KQScript;
    const Behavior* Head() const { return TopBehavior(); }

    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    Behavior* mNext = nullptr;
};
