#include "ai/KQScript.h"

std::int32_t Behavior::mInUse = 0;

KQScript::~KQScript() { Clear(); }

bool KQScript::IsTopBehavior(std::int32_t type) const { return mHead && mHead->GetType() == type; }

std::uint32_t KQScript::GetNumBehaviors() const {
    std::uint32_t count = 0;
    for (const Behavior* b = mHead; b; b = b->mNextInScript) ++count;
    return count;
}

void KQScript::Clear() {
    while (mHead) PopFront();
}

void KQScript::PushFront(Behavior* behavior) {
    if (!behavior) return;
    behavior->mNextInScript = mHead;
    mHead = behavior;
}

void KQScript::PopFront() {
    Behavior* head = mHead;
    if (!head) return;
    mHead = head->mNextInScript;
    head->mNextInScript = nullptr;
    head->Release();
}
