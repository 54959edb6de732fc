#include "ai/KQScript.h"

#include "ai/BehaviorClasses.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/VokStreamReader.h"

std::uint16_t Behavior::mInUse = 0;

namespace {

// Every script (AI or behaviour) takes the next number when it is made.
std::uint32_t gNextScriptSerial = 0;
// How deep the behaviour object being read sits (chains and sub-stacks alike).
std::uint32_t gReadDepth = 0;
// The longest chain a read walks to find its tail.
constexpr std::uint32_t kMaxChainWalk = 9999;

}  // namespace

void KQScript::ReleaseChain(Behavior* b) {
    while (b) {
        Behavior* next = b->mNext;
        b->mNext = nullptr;
        b->Release();
        b = next;
    }
}

KQScript::KQScript() : mSerialNumber(gNextScriptSerial++) {}

KQScript::~KQScript() {
    KQASSERT_TEXT(!mTopBehavior, "!mTopBehavior");
    Clear();
}

bool KQScript::IsTopBehavior(std::int32_t type) const { return mTopBehavior && mTopBehavior->GetType() == type; }

bool KQScript::ContainsBehavior(std::int32_t type) const {
    for (const Behavior* b = mTopBehavior; b; b = b->mNext)
        if (b->GetType() == type) return true;
    return false;
}

std::uint32_t KQScript::GetNumBehaviors() const {
    std::uint32_t count = 0;
    for (const Behavior* b = mTopBehavior; b; b = b->mNext) ++count;
    return count;
}

void KQScript::Clear() {
    Behavior* b = mTopBehavior;
    mTopBehavior = nullptr;
    mEndElement = nullptr;
    ReleaseChain(b);
}

void KQScript::PushFront(Behavior* behavior) {
    if (!behavior) return;
    behavior->SetOwnerID(mOwnerID);
    if (!mTopBehavior) {
        KQASSERT_TEXT(mEndElement == nullptr, "mEndElement == NULL");
        mEndElement = behavior;
    }
    behavior->mNext = mTopBehavior;
    mTopBehavior = behavior;
}

void KQScript::PushBack(Behavior* behavior) {
    if (!behavior) return;
    behavior->SetOwnerID(mOwnerID);
    if (!mTopBehavior) {
        mTopBehavior = behavior;
    } else {
        KQASSERT_TEXT(mEndElement, "mEndElement");
        Behavior* tail = mEndElement;
        if (!tail)
            for (tail = mTopBehavior; tail->mNext; tail = tail->mNext) {}
        tail->mNext = behavior;
    }
    mEndElement = behavior;
}

void KQScript::PopFront() {
    Behavior* head = mTopBehavior;
    if (!head) return;
    if (head == mEndElement) mEndElement = nullptr;
    mTopBehavior = head->mNext;
    head->mNext = nullptr;
    head->Release();
}

void KQScript::RemoveAt(std::uint32_t position) {
    if (position == 0) {
        PopFront();
        return;
    }
    Behavior* before = mTopBehavior;
    for (std::uint32_t i = 1; before && i < position; ++i) before = before->mNext;
    Behavior* removed = before ? before->mNext : nullptr;
    KQASSERT_TEXT(removed, "behavior");
    if (!removed) return;
    before->mNext = removed->mNext;
    if (removed == mEndElement) mEndElement = before;
    removed->mNext = nullptr;
    removed->Release();
}

void KQScript::WriteBehaviorObject(const Behavior* behavior, std::ostream& out) {
    VokPut<std::uint16_t>(out, behavior ? behavior->GetClassID() : 0);
    if (behavior) behavior->Write(out);
}

void KQScript::WriteScript(std::ostream& out) const { WriteBehaviorObject(mTopBehavior, out); }

bool KQScript::ReadBehaviorObject(VokStreamReader& in, Behavior*& out) {
    out = nullptr;
    const std::uint16_t id = in.Get<std::uint16_t>();
    if (!in.Ok()) return false;
    if (id == 0) return true;
    if (gReadDepth >= kMaxReadDepth) {
        in.Fail("behavior depth", gReadDepth);
        return false;
    }
    // Only the behaviour classes come out of a script: any other registered class is refused.
    IKQClassUtils* registry = IKQClassUtils::Get();
    Behavior* behavior = nullptr;
    if (BehaviorClassTable::FindByClassID(id) && registry) {
        KQStreamable* made = registry->CreateObject(id);
        behavior = dynamic_cast<Behavior*>(made);
        KQASSERT_TEXT(behavior || !made, "behavior");
    }
    if (!behavior) {
        in.Fail("behavior class id", id);
        return false;
    }
    ++gReadDepth;
    const bool ok = behavior->ReadBehavior(in);
    --gReadDepth;
    if (!ok) {
        behavior->Release();
        return false;
    }
    out = behavior;
    return true;
}

bool KQScript::ReadScript(VokStreamReader& in) {
    Clear();
    Behavior* head = nullptr;
    if (!ReadBehaviorObject(in, head)) return false;
    mTopBehavior = head;
    Behavior* tail = head;
    std::uint32_t links = 0;
    while (tail && tail->mNext && links < kMaxChainWalk) {
        tail = tail->mNext;
        ++links;
    }
    if (tail && tail->mNext) {
        KQASSERT_TEXT(false, "false");
        KQChannelLine(0, "whoa, Nellie, we found ", links + 1, " scripts.  that's GOTTA be too many");
    }
    mEndElement = tail;
    return true;
}

// --- Behavior

Behavior::~Behavior() {
    KQASSERT_TEXT(IsScriptEmpty(), "IsScriptEmpty()");
    ReleaseChainAfter();
}

void Behavior::Reset() {
    Clear();
    mNext = nullptr;
    mLocation = KQVector3(0.0f, 0.0f, 0.0f);
}

void Behavior::ReleaseChainAfter() {
    Behavior* b = mNext;
    mNext = nullptr;
    ReleaseChain(b);
}

void Behavior::Dump() const {
    KQChannelLine(0, '\t', GetName());
    for (const Behavior* b = TopBehavior(); b; b = b->mNext) b->Dump();
}

void Behavior::Write(std::ostream& out) const {
    WriteScript(out);
    WriteBehaviorObject(mNext, out);
    WriteFields(out);
}

void Behavior::Read(std::istream& in) {
    VokStreamReader reader(in, "Behavior::Read");
    ReadBehavior(reader);
}

bool Behavior::ReadBehavior(VokStreamReader& in) {
    Reset();
    if (!ReadScript(in)) return false;
    Behavior* next = nullptr;
    if (!ReadBehaviorObject(in, next)) return false;
    mNext = next;
    if (ReadFields(in) && in.Ok()) return true;
    ReleaseChainAfter();
    Clear();
    return false;
}
