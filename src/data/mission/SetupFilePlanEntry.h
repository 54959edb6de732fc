// SetupFilePlanEntry: a named, ordered list of orders (steps) that a fire team, a vehicle
// or a waypoint of a mission setup holds by the plan's editor id. A plan owns its steps:
// copies clone every step, so two plans never share one. Steps are kinds of Step, each
// with its own editor id from the setup's id space.
#pragma once

#include <cstdint>
#include <new>

#include "core/containers/KQArray.h"
#include "core/containers/KQList.h"
#include "data/mission/SetupObjectEntry.h"

class SetupFilePlanEntry : public SetupEntryOf<SetupFilePlanEntry> {
public:
    // One order of a plan. A caller that needs a kind's members casts by GetType.
    struct Step {
        Step() = default;
        virtual ~Step() = default;
        virtual std::int32_t GetType() const = 0;
        // A new step of the same kind with every member copied (null when out of memory).
        virtual Step* Clone() const = 0;

        std::int32_t mVeskId = 0;

    protected:
        Step(const Step&) = default;
        Step& operator=(const Step&) = default;
    };

    // The kinds of step; the value is the kind's GetType and never changes (files and the
    // AI know steps by it).
    enum StepType : std::int32_t {
        kAnimation = 0, kAlertness, kCombatROE, kCover, kMoveROE, kPath, kVoice, kAddZone, kAmbush,
        kClearRoom, kDestroyTarget, kEnterVehicle, kExitVehicle, kEscortVehicle, kFollow, kFormation,
        kGrenades, kPace, kPatrol, kRestart, kSpeed, kStance, kToggleAI, kWait, kOrientation,
        kDefendZone, kHelicopterLand, kUnloadVehicle, kHelicopterBladesOn, kManGun,
        kNumStepTypes
    };
    // The shape of an AddZone step's area.
    enum ZoneShape : std::int32_t { ztBox = 0, ztRadius = 1 };

    // The Clone and GetType of each kind, written once.
    template <typename Kind, std::int32_t Type>
    struct StepOf : Step {
        static constexpr std::int32_t kType = Type;
        std::int32_t GetType() const override { return Type; }
        Step* Clone() const override { return new (std::nothrow) Kind(static_cast<const Kind&>(*this)); }
    };

    // One point of a Path step's route, in route order.
    struct PathPoint {
        KQVector3 mPos = SetupOrigin();
        float mAltitude = 0.0f;     // above the ground; negative keeps the previous point's height
        float mSpeed = 0.0f;        // the vehicle's speed from this point on
        float mOffsetAngle = 0.0f;  // handed to the vehicle AI with the point
        KQString mOffsetTarget;     // the object's name handed to the vehicle AI with the point
        std::int32_t mMoveType = 0;
    };

    struct AnimationStep : StepOf<AnimationStep, kAnimation> { KQString mFile; };
    struct AlertnessStep : StepOf<AlertnessStep, kAlertness> { std::int32_t mChange = 0; std::int32_t mState = 0; };
    struct CombatROEStep : StepOf<CombatROEStep, kCombatROE> { std::int32_t mState = 0; };
    struct CoverStep : StepOf<CoverStep, kCover> {
        KQVector3 mPos0 = SetupOrigin();
        KQVector3 mPos1 = SetupOrigin();
        std::int32_t mLvl = 0;
        float mTime = 0.0f;  // seconds the cover is held
    };
    struct MoveROEStep : StepOf<MoveROEStep, kMoveROE> { std::int32_t mState = 0; };
    struct PathStep : StepOf<PathStep, kPath> {
        PathStep() = default;
        // Route points are copied one by one.
        PathStep(const PathStep& other);
        PathStep& operator=(const PathStep&) = delete;

        KQList<PathPoint> mPoints;
        std::int32_t mAction = 0;  // 0 once, 1 back and forth, 2 closed circuit
    };
    // Steps of plans let go of, kept by kind to be made new again: a setup read after
    // another takes its steps (and a path its point nodes) from here, not from the heap.
    class SpareSteps {
    public:
        SpareSteps() = default;
        ~SpareSteps();
        SpareSteps(const SpareSteps&) = delete;
        SpareSteps& operator=(const SpareSteps&) = delete;

        // Takes the step, made as a new one of its kind is.
        void Keep(Step* step);
        // A new step of the kind: a kept one, or one from the heap (null when out of memory).
        Step* Take(std::int32_t type);

    private:
        KQArray<Step*> mSteps[kNumStepTypes];
    };
    struct VoiceStep : StepOf<VoiceStep, kVoice> { KQString mFile; };
    struct AddZoneStep : StepOf<AddZoneStep, kAddZone> {
        std::int32_t mType = ztBox;  // ztBox: corners mPos0, mPos1; ztRadius: centre mPos0 through mPos1
        KQVector3 mPos0 = SetupOrigin();
        KQVector3 mPos1 = SetupOrigin();
        std::int32_t mLvl = 0;
        // The circle's radius (asserts the zone is a circle).
        float GetRadius() const;
    };
    struct AmbushStep : StepOf<AmbushStep, kAmbush> {
        KQVector3 mPos0 = SetupOrigin();
        KQVector3 mPos1 = SetupOrigin();
        std::int32_t mLvl = 0;
    };
    struct ClearRoomStep : StepOf<ClearRoomStep, kClearRoom> { std::int32_t mRoom = 0; };
    struct DestroyTargetStep : StepOf<DestroyTargetStep, kDestroyTarget> {
        std::int32_t mTarget = -1;  // script id; -1 is the player's own soldier
    };
    struct EnterVehicleStep : StepOf<EnterVehicleStep, kEnterVehicle> {
        KQString mTarget;            // the vehicle's name as read; the writer writes the current one
        std::int32_t mTargetID = 0;  // the vehicle entry's editor id
        bool mDriver = false;
    };
    struct ExitVehicleStep : StepOf<ExitVehicleStep, kExitVehicle> {};
    struct EscortVehicleStep : StepOf<EscortVehicleStep, kEscortVehicle> {
        KQString mTarget;
        std::int32_t mTargetID = 0;  // vehicle entry
        float mRange = 0.0f;
    };
    struct FollowStep : StepOf<FollowStep, kFollow> {
        KQString mTarget;
        std::int32_t mTargetID = 0;  // actor entry, 0 none
        float mRange = 0.0f;
    };
    struct FormationStep : StepOf<FormationStep, kFormation> { std::int32_t mChange = 0; std::int32_t mType = 0; };
    struct GrenadesStep : StepOf<GrenadesStep, kGrenades> { std::int32_t mFragUsage = 1; };
    struct PaceStep : StepOf<PaceStep, kPace> { std::int32_t mChange = 0; std::int32_t mType = 0; };
    struct PatrolStep : StepOf<PatrolStep, kPatrol> {};
    struct RestartStep : StepOf<RestartStep, kRestart> {};
    struct SpeedStep : StepOf<SpeedStep, kSpeed> { float mRate = 0.0f; };
    struct StanceStep : StepOf<StanceStep, kStance> { std::int32_t mChange = 0; std::int32_t mType = 0; };
    struct ToggleAIStep : StepOf<ToggleAIStep, kToggleAI> { bool mEnabled = false; };
    struct WaitStep : StepOf<WaitStep, kWait> { float mTime = 0.0f; };
    struct OrientationStep : StepOf<OrientationStep, kOrientation> {
        KQVector3 mPos = SetupOrigin();
        std::int32_t mLvl = 0;
        float mFacing = 0.0f;
    };
    struct DefendZoneStep : StepOf<DefendZoneStep, kDefendZone> {};
    struct HelicopterLandStep : StepOf<HelicopterLandStep, kHelicopterLand> {};
    struct UnloadVehicleStep : StepOf<UnloadVehicleStep, kUnloadVehicle> {};
    struct HelicopterBladesOnStep : StepOf<HelicopterBladesOnStep, kHelicopterBladesOn> { bool mEnabled = true; };
    struct ManGunStep : StepOf<ManGunStep, kManGun> { bool mLocked = true; };

    // The element name of a kind ("Path" ...), or null for an id outside the table.
    static const char* GetStepElementName(std::int32_t type);
    // A new step with its defaults for the element name (exact case), or null when none is
    // that name (or out of memory).
    static Step* CreateStep(const KQString& elementName);
    // The same, taken from the spare steps when one of the kind is kept.
    static Step* CreateStep(const KQString& elementName, SpareSteps& spares);

    SetupFilePlanEntry() = default;
    ~SetupFilePlanEntry() override { DeleteSteps(); }
    SetupFilePlanEntry(const SetupFilePlanEntry& other);
    SetupFilePlanEntry& operator=(const SetupFilePlanEntry& other);

    // Deletes every step and leaves the list empty.
    void DeleteSteps();
    // The same, the steps kept by the spares instead.
    void GiveSteps(SpareSteps& spares);
    // Takes ownership of the step and appends it (null is ignored).
    void AddStep(Step* step);
    std::int32_t GetNumSteps() const { return mSteps.GetCount(); }

    KQList<Step*> mSteps;  // in execution order
    bool mParent = false;  // held by a team, vehicle or waypoint
};
