#include "data/mission/SetupFilePlanEntry.h"

#include "core/debug/KQAssertText.h"
#include "core/text/KQNamedTable.h"
#include "data/KQDataValues.h"

SetupFilePlanEntry::SetupFilePlanEntry(const SetupFilePlanEntry& other)
    : SetupEntryOf<SetupFilePlanEntry>(other), mParent(other.mParent) {
    for (KQListIter<Step*> it = other.mSteps.Begin(); !it.AtEnd(); ++it) AddStep((*it)->Clone());
}

SetupFilePlanEntry& SetupFilePlanEntry::operator=(const SetupFilePlanEntry& other) {
    if (this == &other) return *this;
    SetupEntryOf<SetupFilePlanEntry>::operator=(other);
    DeleteSteps();
    mParent = other.mParent;
    for (KQListIter<Step*> it = other.mSteps.Begin(); !it.AtEnd(); ++it) AddStep((*it)->Clone());
    return *this;
}

void SetupFilePlanEntry::DeleteSteps() {
    for (KQListIter<Step*> it = mSteps.Begin(); !it.AtEnd(); ++it) delete *it;
    mSteps.RemoveAll();
}

void SetupFilePlanEntry::AddStep(Step* step) {
    if (step) mSteps.AddTail(step);
}

SetupFilePlanEntry::PathStep::PathStep(const PathStep& other) : StepOf<PathStep, kPath>(other), mAction(other.mAction) {
    for (KQListIter<PathPoint> it = other.mPoints.Begin(); !it.AtEnd(); ++it) mPoints.AddTail(*it);
}

float SetupFilePlanEntry::AddZoneStep::GetRadius() const {
    KQASSERT_TEXT(mType == ztRadius, "mType == ztRadius");
    return (mPos1 - mPos0).Length();
}

namespace {

// Element names by kind id.
const char* const kStepElementNames[SetupFilePlanEntry::kNumStepTypes] = {
    "Animation", "Alertness", "CombatROE", "Cover", "MoveROE", "Path", "Voice", "AddZone", "Ambush", "ClearRoom",
    "DestroyTarget", "EnterVehicle", "ExitVehicle", "EscortVehicle", "Follow", "Formation", "Grenades", "Pace",
    "Patrol", "Restart", "Speed", "Stance", "ToggleAI", "Wait", "Orientation", "DefendZone", "HelicopterLand",
    "UnloadVehicle", "HelicopterBladesOn", "ManGun",
};

template <typename Kind>
SetupFilePlanEntry::Step* NewStep() {
    return new (std::nothrow) Kind();
}

using StepFactory = SetupFilePlanEntry::Step* (*)();
using P = SetupFilePlanEntry;
const StepFactory kStepFactories[SetupFilePlanEntry::kNumStepTypes] = {
    NewStep<P::AnimationStep>,      NewStep<P::AlertnessStep>,      NewStep<P::CombatROEStep>,
    NewStep<P::CoverStep>,          NewStep<P::MoveROEStep>,        NewStep<P::PathStep>,
    NewStep<P::VoiceStep>,          NewStep<P::AddZoneStep>,        NewStep<P::AmbushStep>,
    NewStep<P::ClearRoomStep>,      NewStep<P::DestroyTargetStep>,  NewStep<P::EnterVehicleStep>,
    NewStep<P::ExitVehicleStep>,    NewStep<P::EscortVehicleStep>,  NewStep<P::FollowStep>,
    NewStep<P::FormationStep>,      NewStep<P::GrenadesStep>,       NewStep<P::PaceStep>,
    NewStep<P::PatrolStep>,         NewStep<P::RestartStep>,        NewStep<P::SpeedStep>,
    NewStep<P::StanceStep>,         NewStep<P::ToggleAIStep>,       NewStep<P::WaitStep>,
    NewStep<P::OrientationStep>,    NewStep<P::DefendZoneStep>,     NewStep<P::HelicopterLandStep>,
    NewStep<P::UnloadVehicleStep>,  NewStep<P::HelicopterBladesOnStep>, NewStep<P::ManGunStep>,
};

}  // namespace

const char* SetupFilePlanEntry::GetStepElementName(std::int32_t type) {
    if (type < 0 || type >= kNumStepTypes) return nullptr;
    return kStepElementNames[type];
}

SetupFilePlanEntry::Step* SetupFilePlanEntry::CreateStep(const KQString& elementName) {
    static const KQNameIndex kTypes = KQIndexNames(kStepElementNames);
    const std::int32_t type = kTypes.Place(elementName);
    return type >= 0 ? kStepFactories[type]() : nullptr;
}
