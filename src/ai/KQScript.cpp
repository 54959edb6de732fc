/*
 * Keeps behaviours in a singly linked stack threaded through their own next links, runs the head
 * for its AI, and writes and reads whole stacks as streams. A behaviour is itself a script, so
 * releasing, dumping, writing and reading recurse into sub-stacks. The stack owns what is pushed
 * on it: an entry is unlinked first and then handed back through Release. Head and end pointer
 * must change together, both null when the stack is empty. While the debugging tool listens, stack
 * changes and newly taken locations are reported to it.
 */
#include "ai/KQScript.h"

#include "ai/AI.h"
#include "ai/BehaviorClasses.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/VokStreamReader.h"
#include "platform/kernel/KernelDebug.h"
#include "simulation/druvo/DruvoAccess.h"

std::uint16_t Behavior::mInUse = 0;

namespace {

// Every script (AI or behaviour) takes the next number when it is made.
std::uint32_t gNextScriptSerial = 0;
// How many clears are under way: only the outermost one sends its record.
std::uint32_t gClearDepth = 0;
// How deep the sub-stack being read sits.
std::uint32_t gReadDepth = 0;

// The fields of a stack-change and of a location record, after the record's head.
constexpr std::uint32_t kChangeSerialAt = 12;
constexpr std::uint32_t kChangeOperationAt = 16;
constexpr std::uint32_t kChangeTypeAt = 20;
constexpr std::uint32_t kChangeBehaviorSerialAt = 24;
constexpr std::uint32_t kChangePositionAt = 28;
constexpr std::uint32_t kLocationTypeAt = 12;
constexpr std::uint32_t kLocationSerialAt = 16;
constexpr std::uint32_t kLocationPointAt = 20;
// Beyond this squared distance a new location is taken.
constexpr float kLocationChangeSquared = 4.0f;

}  // namespace

// The successor is saved and the link cut before Release, because Release resets the entry and a
// reset drops the next link; reading it afterwards would lose the rest of the chain.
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

bool KQScript::IsTopBehavior(std::int32_t type) const { return mTopBehavior && mTopBehavior->Type() == type; }

bool KQScript::ContainsBehavior(std::int32_t type) const {
    for (const Behavior* b = mTopBehavior; b; b = b->mNext)
        if (b->Type() == type) return true;
    return false;
}

std::uint32_t KQScript::GetNumBehaviors() const {
    std::uint32_t count = 0;
    for (const Behavior* b = mTopBehavior; b; b = b->mNext) ++count;
    return count;
}

void KQScript::SendChange(Operation operation, const Behavior* behavior, std::int32_t position) const {
    // Leaves before any record is built when nobody listens, so stack changes cost almost nothing
    // in normal play.
    if (!DruvoAccess::IsListening()) return;
    DruvoRecord record(kChangeRecordType, mOwnerID);
    record.PutU32(kChangeSerialAt, mSerialNumber);
    record.PutS32(kChangeOperationAt, operation);
    record.PutS32(kChangeTypeAt, behavior ? behavior->Type() : -1);
    record.PutS32(kChangeBehaviorSerialAt, behavior ? static_cast<std::int32_t>(behavior->GetSerialNumber()) : -1);
    record.PutS32(kChangePositionAt, position);
    DruvoAccess::Get().SendNotification(record);
}

void KQScript::Clear() {
    ++gClearDepth;
    // The record must go out before the release, while the head still has its type and serial to
    // report. Releasing an entry resets it, which clears its own sub-stack through this same
    // method at depth 2 or more, and that sends nothing.
    if (mTopBehavior && gClearDepth == 1) SendChange(kOpClear, mTopBehavior);
    Behavior* b = mTopBehavior;
    // The script is emptied before the chain is released, so code reached from a Release finds an
    // empty stack instead of entries already given back.
    mTopBehavior = nullptr;
    mEndElement = nullptr;
    ReleaseChain(b);
    --gClearDepth;
}

void KQScript::PushFront(Behavior* behavior) {
    if (!behavior) return;
    behavior->SetOwnerID(mOwnerID);
    SendChange(kOpPushFront, behavior);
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
    SendChange(kOpPushBack, behavior);
    if (!mTopBehavior) {
        mTopBehavior = behavior;
    } else {
        KQASSERT_TEXT(mEndElement, "mEndElement");
        Behavior* tail = mEndElement;
        // With the end pointer missing, the tail is found by walking from the head, so the new
        // entry never overwrites a link.
        if (!tail)
            for (tail = mTopBehavior; tail->mNext; tail = tail->mNext) {}
        tail->mNext = behavior;
    }
    mEndElement = behavior;
}

void KQScript::PopFront() {
    Behavior* head = mTopBehavior;
    if (!head) return;
    SendChange(kOpPopFront, head);
    // The head is also the end only when it is the last entry; a stale end pointer would trip the
    // assertion in the next PushFront.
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
    // Stops at the entry before the wanted one. For position 2 the loop steps once, to the second
    // entry, and the third is removed. With three entries, position 3 stops at the last one, whose
    // next link is null, so nothing is removed.
    for (std::uint32_t i = 1; before && i < position; ++i) before = before->mNext;
    Behavior* removed = before ? before->mNext : nullptr;
    KQASSERT_TEXT(removed, "behavior");
    if (!removed) return;
    SendChange(kOpRemoveAt, removed, static_cast<std::int32_t>(position));
    before->mNext = removed->mNext;
    // Removing the last entry makes its predecessor the end, otherwise PushBack would append to a
    // released behaviour.
    if (removed == mEndElement) mEndElement = before;
    removed->mNext = nullptr;
    removed->Release();
}

void KQScript::Execute(AI* ai) {
    while (mTopBehavior) {
        bool completed = false;
        Behavior* addElement = nullptr;
        Behavior* head = mTopBehavior;
        // A null AI counts as kNone and takes the default branch, which leaves without touching
        // the stack.
        switch (ai ? ai->GetExecuteKind() : AI::ExecuteKind::kNone) {
            case AI::ExecuteKind::kHuman: head->ExecuteHuman(ai, completed, addElement); break;
            case AI::ExecuteKind::kVehicle: head->ExecuteVehicle(ai, completed, addElement); break;
            case AI::ExecuteKind::kFireTeam: head->ExecuteFireTeam(ai, completed, addElement); break;
            default: KQASSERT_TEXT(false, "false"); return;
        }
        // A finished movement leg hands the frame on. The head may have emptied the stack
        // (a plan restart releases it): it is asked only while it is still the head, and a
        // stack changed under it hands nothing on.
        const bool leg = completed && head == mTopBehavior && head->Type() == kLocationBehaviorType;
        // Popping comes before pushing, so a handed-back behaviour replaces a completed head. When
        // the head is not completed, it lands on top and the old head resumes once it is popped.
        if (completed) PopFront();
        if (addElement) PushFront(addElement);
        // Several finished legs can pass in one call: with legs A and B both at their end and a
        // hold behind them, A and B are popped and the hold still runs this frame.
        if (!leg) return;
    }
}

void KQScript::WriteBehaviorObject(const Behavior* behavior, std::ostream& out) {
    VokPut<std::uint16_t>(out, behavior ? behavior->GetClassID() : 0);
    if (behavior) behavior->Write(out);
}

void KQScript::WriteScript(std::ostream& out) const { WriteBehaviorObject(mTopBehavior, out); }

bool KQScript::ReadBehaviorObject(VokStreamReader& in, Behavior*& out) {
    out = nullptr;
    const std::uint16_t id = in.Get<std::uint16_t>();
    // Id 0 is a valid end of chain: the answer is true with a null behaviour. Callers must check
    // both.
    if (!in.Ok() || id == 0) return in.Ok();
    // Only the behaviour classes come out of a script: any other registered class is refused.
    IKQClassUtils* registry = IKQClassUtils::Get();
    Behavior* behavior = nullptr;
    // The table is asked before the registry creates anything, so an id from the stream cannot
    // make an object of another class.
    if (BehaviorClassTable::FindByClassID(id) && registry) {
        KQStreamable* made = registry->CreateObject(id);
        behavior = dynamic_cast<Behavior*>(made);
        KQASSERT_TEXT(behavior || !made, "behavior");
    }
    if (!behavior) {
        in.Fail("behavior class id", id);
        return false;
    }
    out = behavior;
    return true;
}

bool KQScript::ReadChain(VokStreamReader& in, Behavior*& head) {
    // Each successor is nested in its predecessor's data: stack, successor, then fields. The
    // chain is read in a loop, then the fields from the tail back to the head.
    head = nullptr;
    // For a chain A, B the stream holds A's id, A's stack, B's id, B's stack, 0, B's fields, A's
    // fields. Fields therefore cannot be read until the last successor is known.
    Behavior* next = nullptr;
    if (!ReadBehaviorObject(in, next)) return false;
    if (!next) return true;
    // Tested only once an object has been read, so an empty sub-stack at the limit is still
    // accepted. The object is not linked anywhere yet and must be released here.
    if (gReadDepth >= kMaxReadDepth) {
        next->Release();
        in.Fail("behavior depth", gReadDepth);
        return false;
    }
    ++gReadDepth;
    bool ok = true;
    Behavior* tail = nullptr;
    std::uint32_t count = 0;
    while (next) {
        if (tail) tail->mNext = next;
        else head = next;
        tail = next;
        next = nullptr;
        // The entry over the limit is already linked, so the common failure path below releases it
        // with the others.
        if (++count > kMaxChainLength) {
            KQASSERT_TEXT(false, "false");
            KQChannelLine(0, "whoa, Nellie, we found ", count, " scripts.  that's GOTTA be too many");
            in.Fail("behavior chain", count);
            ok = false;
            break;
        }
        if (!tail->ReadScript(in) || !ReadBehaviorObject(in, next)) {
            ok = false;
            break;
        }
    }
    // Reverse the chain, then read each one's fields while turning it back.
    Behavior* reversed = nullptr;
    for (Behavior* b = head; b;) {
        Behavior* after = b->mNext;
        b->mNext = reversed;
        reversed = b;
        b = after;
    }
    head = nullptr;
    while (reversed) {
        Behavior* before = reversed->mNext;
        // After a failure no more fields are read, but the relinking goes on, so that the whole
        // chain hangs from head again and can be released.
        if (ok && !(reversed->ReadFields(in) && in.Ok())) ok = false;
        reversed->mNext = head;
        head = reversed;
        reversed = before;
    }
    --gReadDepth;
    if (ok) return true;
    ReleaseChain(head);
    head = nullptr;
    return false;
}

bool KQScript::ReadScript(VokStreamReader& in) {
    Clear();
    Behavior* head = nullptr;
    if (!ReadChain(in, head)) return false;
    mTopBehavior = head;
    Behavior* tail = head;
    while (tail && tail->mNext) tail = tail->mNext;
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
    // The link is only dropped, not released; whoever resets a linked behaviour must have taken
    // its successors first.
    mNext = nullptr;
    mLocation = KQVector3(0.0f, 0.0f, 0.0f);
}

void Behavior::ReleaseChainAfter() {
    Behavior* b = mNext;
    mNext = nullptr;
    ReleaseChain(b);
}

void Behavior::ExecuteVehicle(AI*, bool&, Behavior*&) { KQASSERT_TEXT(false, "false"); }
void Behavior::ExecuteHuman(AI*, bool&, Behavior*&) { KQASSERT_TEXT(false, "false"); }
void Behavior::ExecuteFireTeam(AI*, bool&, Behavior*&) { KQASSERT_TEXT(false, "false"); }
void Behavior::ExecutePlatoon(PlatoonAI*) { KQASSERT_TEXT(false, "false"); }
void Behavior::OnFireTeamRespawned(FireTeamAI*) { KQASSERT_TEXT(false, "false"); }

bool Behavior::IsOrderCompleted() const {
    KQASSERT_TEXT(false, "false");
    return false;
}

void Behavior::SetLocation(const KQVector3& point) {
    // The comparison is with the last location taken, so small moves add up: a target drifting 1.5
    // units is ignored (2.25), and at 3 units (9) it is taken.
    if (point.DistanceSquared(mLocation) <= kLocationChangeSquared) return;
    mLocation = point;
    if (!DruvoAccess::IsListening()) return;
    DruvoRecord record(kLocationRecordType, GetOwnerID());
    record.PutS32(kLocationTypeAt, Type());
    record.PutU32(kLocationSerialAt, GetSerialNumber());
    record.PutFloat(kLocationPointAt, point.x);
    record.PutFloat(kLocationPointAt + 4, point.y);
    record.PutFloat(kLocationPointAt + 8, point.z);
    DruvoAccess::Get().SendNotification(record);
}

void Behavior::BreakInDebugger() const {
#ifndef NDEBUG
    plat::DebugBreak();
#endif
}

void Behavior::Dump() const {
    KQChannelLine(0, '\t', GetName());
    for (const Behavior* b = TopBehavior(); b; b = b->mNext) b->Dump();
}

void Behavior::Write(std::ostream& out) const {
    // The order of stack, successor and fields must match ReadChain and ReadBehavior; changing one
    // side alone makes streams unreadable.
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
    // A failed ReadChain has already released its own partial chain, so only the sub-stack read
    // before it is left to clear.
    if (!ReadChain(in, next)) {
        Clear();
        return false;
    }
    mNext = next;
    if (ReadFields(in) && in.Ok()) return true;
    // The successors are linked by now, so a failure in the fields must release them as well as
    // the sub-stack.
    ReleaseChainAfter();
    Clear();
    return false;
}
