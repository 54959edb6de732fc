// KQScript: a stack of behaviours that its owner runs head first; every AI holds one, and so
// does every behaviour (its head is its current sub-behaviour). Behavior: one entry of it.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "core/object/KQStreamable.h"

class Behavior;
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
    // Releases every behaviour, head first.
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

    std::int32_t GetOwnerID() const { return mOwnerID; }
    void SetOwnerID(std::int32_t id) { mOwnerID = id; }
    std::uint32_t GetSerialNumber() const { return mSerialNumber; }

    // Stream form: the head behaviour by its class id (0 for none) and its data, which holds
    // the behaviours after it. Owner id and serial number stay out of it.
    void WriteScript(std::ostream& out) const;
    // Reads a stack in place of an empty one. Only the registered behaviour classes are
    // made; false, with the reader failed and the script left empty, for anything else.
    bool ReadScript(VokStreamReader& in);

    // The most behaviours a read script may chain or nest; past it the read fails.
    static constexpr std::uint32_t kMaxReadDepth = 256;

private:
    friend class Behavior;
    // One behaviour object of the stream (class id, then its data); null for id 0.
    static bool ReadBehaviorObject(VokStreamReader& in, Behavior*& out);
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
    virtual std::int32_t GetType() const = 0;
    // Platoon behaviours: the order they carry out is done.
    virtual bool IsOrderCompleted() const { return false; }
    State GetState() const { return mState; }

    Behavior* GetNext() const { return mNext; }
    const KQVector3& GetLocation() const { return mLocation; }
    void SetLocation(const KQVector3& point) { mLocation = point; }

    // A tab and the name on channel 0, then each sub-behaviour the same way.
    void Dump() const;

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
    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    Behavior* mNext = nullptr;
};
