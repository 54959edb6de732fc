/*
 * Copies, frees and recycles the steps a plan owns, and makes steps from element names. A name is
 * turned into a kind id, and that id indexes both the name table and the table of make and renew
 * functions, so the two must follow the order of StepType. GiveSteps hands a plan's steps to the
 * spares, where Keep resets each one to its defaults; CreateStep with spares later draws on them
 * through Take. Each step has one owner at a time: a plan, the spares or the caller that has just
 * received it.
 */
#include "data/mission/SetupFilePlanEntry.h"

#include <typeinfo>

#include "core/debug/KQAssertText.h"
#include "core/text/KQNamedTable.h"
#include "data/KQDataValues.h"

SetupFilePlanEntry::SetupFilePlanEntry(const SetupFilePlanEntry& other)
    : SetupEntryOf<SetupFilePlanEntry>(other), mParent(other.mParent) {
    // A Clone that runs out of memory gives null, which AddStep ignores, so the copy can end up
    // shorter than its source.
    for (KQListIter<Step*> it = other.mSteps.Begin(); !it.AtEnd(); ++it) AddStep((*it)->Clone());
}

SetupFilePlanEntry& SetupFilePlanEntry::operator=(const SetupFilePlanEntry& other) {
    // Without this test, DeleteSteps would free the very steps that are about to be cloned.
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
    // Keep has stored or deleted each step by now, so the plan must drop its pointers or its
    // destructor would delete them again.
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
    // With mPos0 at (0, 0, 0) and mPos1 at (3, 0, 4) the radius is 5.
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
    // The exact class is compared because a Kind built over an object of a derived class would
    // replace it with the wrong type.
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
    // Members are reset one by one here, so a field added to PathStep or Step needs its own line
    // or a reused path keeps the old value.
    path.mAction = kNew.mAction;
    path.mVeskId = kNew.mVeskId;
    return true;
}

using P = SetupFilePlanEntry;

// How each kind of step is made new, and made new again where it lies, by kind id.
struct StepKind {
    P::Step* (*make)();
    bool (*renew)(P::Step*);
};
template <typename Kind>
constexpr StepKind KindOf() {
    return {NewStep<Kind>, RenewStep<Kind>};
}
// Indexed by kind id: kPath is 5, so PathStep's entry must be the sixth.
const StepKind kStepKinds[SetupFilePlanEntry::kNumStepTypes] = {
    KindOf<P::AnimationStep>(),     KindOf<P::AlertnessStep>(),          KindOf<P::CombatROEStep>(),
    KindOf<P::CoverStep>(),         KindOf<P::MoveROEStep>(),            KindOf<P::PathStep>(),
    KindOf<P::VoiceStep>(),         KindOf<P::AddZoneStep>(),            KindOf<P::AmbushStep>(),
    KindOf<P::ClearRoomStep>(),     KindOf<P::DestroyTargetStep>(),      KindOf<P::EnterVehicleStep>(),
    KindOf<P::ExitVehicleStep>(),   KindOf<P::EscortVehicleStep>(),      KindOf<P::FollowStep>(),
    KindOf<P::FormationStep>(),     KindOf<P::GrenadesStep>(),           KindOf<P::PaceStep>(),
    KindOf<P::PatrolStep>(),        KindOf<P::RestartStep>(),            KindOf<P::SpeedStep>(),
    KindOf<P::StanceStep>(),        KindOf<P::ToggleAIStep>(),           KindOf<P::WaitStep>(),
    KindOf<P::OrientationStep>(),   KindOf<P::DefendZoneStep>(),         KindOf<P::HelicopterLandStep>(),
    KindOf<P::UnloadVehicleStep>(), KindOf<P::HelicopterBladesOnStep>(), KindOf<P::ManGunStep>(),
};

}  // namespace

const char* SetupFilePlanEntry::GetStepElementName(std::int32_t type) {
    // Ids such as -1 or 30 give null, which WritePlanSteps takes as the sign to leave the step
    // out.
    if (type < 0 || type >= kNumStepTypes) return nullptr;
    return kStepElementNames[type];
}

namespace {
std::int32_t StepKindOf(const KQString& elementName) {
    // Built on the first call and reused; callers treat a negative place as an unknown name.
    static const KQNameIndex kTypes = KQIndexNames(kStepElementNames);
    return kTypes.Place(elementName);
}
}  // namespace

SetupFilePlanEntry::Step* SetupFilePlanEntry::CreateStep(const KQString& elementName) {
    const std::int32_t type = StepKindOf(elementName);
    return type >= 0 ? kStepKinds[type].make() : nullptr;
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
    // The order matters: the range test guards both table lookups, and a step is stored only after
    // its reset. If any part fails, the step is deleted below, so the caller must not use it after
    // this call.
    const bool kept =
        type >= 0 && type < kNumStepTypes && kStepKinds[type].renew(step) && mSteps[type].Add(step) != kKQInvalidIndex;
    if (!kept) delete step;
}

SetupFilePlanEntry::Step* SetupFilePlanEntry::SpareSteps::Take(std::int32_t type) {
    // The type is not checked here, so it must already be a valid kind id, as CreateStep ensures.
    KQArray<Step*>& steps = mSteps[type];
    const std::uint32_t count = steps.Size();
    if (count == 0) return kStepKinds[type].make();
    Step* const step = steps[count - 1];
    // The last step is taken, so no others move: with three kept, index 2 is returned and two
    // remain. Shrinking the array also ends the spares' ownership, so their destructor will not
    // delete it.
    steps.Resize(count - 1);
    return step;
}
