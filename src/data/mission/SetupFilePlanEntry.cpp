#include "data/mission/SetupFilePlanEntry.h"

#include <typeinfo>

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

void SetupFilePlanEntry::GiveSteps(SpareSteps& spares) {
    for (KQListIter<Step*> it = mSteps.Begin(); !it.AtEnd(); ++it) spares.Keep(*it);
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

// A step made as a new one of its kind is, where it lies; false (nothing done) for a step
// of a class of its own.
template <typename Kind>
bool RenewStep(SetupFilePlanEntry::Step* step) {
    if (typeid(*step) != typeid(Kind)) return false;
    Kind* kind = static_cast<Kind*>(step);
    kind->~Kind();
    new (kind) Kind();
    return true;
}
// A path keeps its list, and the list its nodes, for the points read next.
template <>
bool RenewStep<SetupFilePlanEntry::PathStep>(SetupFilePlanEntry::Step* step) {
    if (typeid(*step) != typeid(SetupFilePlanEntry::PathStep)) return false;
    auto& path = static_cast<SetupFilePlanEntry::PathStep&>(*step);
    static const SetupFilePlanEntry::PathStep kNew;
    path.mPoints.RemoveAll();
    path.mAction = kNew.mAction;
    path.mVeskId = kNew.mVeskId;
    return true;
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

using StepRenewer = bool (*)(SetupFilePlanEntry::Step*);
const StepRenewer kStepRenewers[SetupFilePlanEntry::kNumStepTypes] = {
    RenewStep<P::AnimationStep>,      RenewStep<P::AlertnessStep>,      RenewStep<P::CombatROEStep>,
    RenewStep<P::CoverStep>,          RenewStep<P::MoveROEStep>,        RenewStep<P::PathStep>,
    RenewStep<P::VoiceStep>,          RenewStep<P::AddZoneStep>,        RenewStep<P::AmbushStep>,
    RenewStep<P::ClearRoomStep>,      RenewStep<P::DestroyTargetStep>,  RenewStep<P::EnterVehicleStep>,
    RenewStep<P::ExitVehicleStep>,    RenewStep<P::EscortVehicleStep>,  RenewStep<P::FollowStep>,
    RenewStep<P::FormationStep>,      RenewStep<P::GrenadesStep>,       RenewStep<P::PaceStep>,
    RenewStep<P::PatrolStep>,         RenewStep<P::RestartStep>,        RenewStep<P::SpeedStep>,
    RenewStep<P::StanceStep>,         RenewStep<P::ToggleAIStep>,       RenewStep<P::WaitStep>,
    RenewStep<P::OrientationStep>,    RenewStep<P::DefendZoneStep>,     RenewStep<P::HelicopterLandStep>,
    RenewStep<P::UnloadVehicleStep>,  RenewStep<P::HelicopterBladesOnStep>, RenewStep<P::ManGunStep>,
};

}  // namespace

const char* SetupFilePlanEntry::GetStepElementName(std::int32_t type) {
    if (type < 0 || type >= kNumStepTypes) return nullptr;
    return kStepElementNames[type];
}

namespace {
std::int32_t StepKindOf(const KQString& elementName) {
    static const KQNameIndex kTypes = KQIndexNames(kStepElementNames);
    return kTypes.Place(elementName);
}
}  // namespace

SetupFilePlanEntry::Step* SetupFilePlanEntry::CreateStep(const KQString& elementName) {
    const std::int32_t type = StepKindOf(elementName);
    return type >= 0 ? kStepFactories[type]() : nullptr;
}

SetupFilePlanEntry::Step* SetupFilePlanEntry::CreateStep(const KQString& elementName, SpareSteps& spares) {
    const std::int32_t type = StepKindOf(elementName);
    return type >= 0 ? spares.Take(type) : nullptr;
}

SetupFilePlanEntry::SpareSteps::~SpareSteps() {
    for (KQArray<Step*>& steps : mSteps) {
        for (Step* step : steps) delete step;
    }
}

void SetupFilePlanEntry::SpareSteps::Keep(Step* step) {
    if (!step) return;
    const std::int32_t type = step->GetType();
    const bool kept =
        type >= 0 && type < kNumStepTypes && kStepRenewers[type](step) && mSteps[type].Add(step) != kKQInvalidIndex;
    if (!kept) delete step;
}

SetupFilePlanEntry::Step* SetupFilePlanEntry::SpareSteps::Take(std::int32_t type) {
    KQArray<Step*>& steps = mSteps[type];
    const std::uint32_t count = steps.Size();
    if (count == 0) return kStepFactories[type]();
    Step* const step = steps[count - 1];
    steps.Resize(count - 1);
    return step;
}
