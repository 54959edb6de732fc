#include "data/mission/SetupFilePlanEntry.h"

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
