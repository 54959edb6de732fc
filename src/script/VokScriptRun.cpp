// The interpreter: the pending runs taken in order, each block's operations on the operand stack, the
// query and response tables, arming and retiring blocks, and the temporary ids of one run.
#include <bit>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptTriggers.h"

namespace {

// Queries and responses installed over the tables' entries (VokScriptQueries.cpp,
// VokScriptResponses.cpp).
VokScriptMgr::QueryFunction sQueries[kScriptQueryCount] = {};
VokScriptMgr::ResponseFunction sResponses[kScriptResponseCount] = {};

// Set while a run is in progress: a nested call leaves the new runs to the outer loop.
bool sExecuting = false;

}  // namespace

// An id outside the table is refused with false and changes nothing; installing over a filled
// entry replaces it. InstallResponse follows the same rule.
bool VokScriptMgr::InstallQuery(std::int32_t id, QueryFunction query) {
    if (id < 0 || id >= kScriptQueryCount) return false;
    sQueries[id] = query;
    return true;
}

bool VokScriptMgr::InstallResponse(std::int32_t id, ResponseFunction response) {
    if (id < 0 || id >= kScriptResponseCount) return false;
    sResponses[id] = response;
    return true;
}

void VokScriptMgr::ExecutePendingBlocks() {
    if (sExecuting) return;
    sExecuting = true;
    std::int32_t runs = 0;
    while (!mPendingBlocks.IsEmpty()) {
        // With a limit of N, runs 1 to N go ahead and the next turn breaks before taking its head,
        // so the runs left keep their order.
        if (++runs > kMaxScriptRunsPerPass) {
            KQChannelLine(0, "Script Error: ", kMaxScriptRunsPerPass, " block runs in one pass; the ",
                          mPendingBlocks.GetCount(), " left wait for the next");
            break;
        }
        // The count falls together with the queue entry, because RetireBlock reads it as the
        // number of runs still queued.
        Block* block = mPendingBlocks.First()->mValue;
        mPendingBlocks.RemoveHead();
        --block->pendingCount;
        TriggerBase* trigger = mTriggers[block->triggerType];
        trigger->OnBlockStart(*block);
        // A block retired while runs were queued is not run again. With three queued, the first
        // run retires it at count 2, the second entry leaves 1, and the third reaches 0 and frees
        // it.
        if (block->mDeletionPending) {
            RetireBlock(block);
            continue;
        }
        // Cleared for each run, so a block is retired after it unless something in the run sets
        // the flag.
        mKeepArmed = false;
        mRunFault = nullptr;
        RunBlock(*block);
        // Words a faulty script left behind would become the next run's arguments.
        if (!mRunFault && mStack.Size() != 0) Fault("words left on the operand stack");
        while (mStack.Size() > 0) {
            std::uint32_t word = 0;
            mStack.Pop(word);
        }
        // Done before the next block starts, so a temporary id is good for one run.
        FreeTemporaryIDs();
        if (mRunFault) {
            KQChannelLine(0, "Script Error: block ", block->id, " (trigger ", block->triggerType, ") ended: ", mRunFault);
            mRunFault = nullptr;
            mKeepArmed = false;
        }
        // The trigger is told first, since RetireBlock may delete the block.
        trigger->OnBlockDone(*block, mKeepArmed);
        if (!mKeepArmed) RetireBlock(block);
    }
    sExecuting = false;
}

// Stops early when a response returns false or a fault is set. Words still on the stack are left
// for ExecutePendingBlocks to report and drop.
void VokScriptMgr::RunBlock(Block& block) {
    const Op* op = block.ops.get();
    const Op* const end = op + block.mNumOps;
    for (; op != end; ++op) {
        switch (op->opcode) {
        case kOp_Nop:
            break;
        case kOp_PushInt:
        case kOp_PushFloat:
        case kOp_PushBool:
        case kOp_PushString:
            // Every kind of constant takes one 32-bit word; a float travels as its bits, so 1.0 is
            // 0x3F800000.
            mStack.Push(static_cast<std::uint32_t>(op->operand));
            break;
        case kOp_Response:
            if (!PerformResponse(op->operand)) return;
            break;
        case kOp_Query: {
            std::uint32_t result = 0;
            // What the query takes off the stack is gone before its result goes on.
            mStack.Push(*EvaluateQuery(result, op->operand));
            break;
        }
        default:
            Fault("an operation code the interpreter does not know");
            break;
        }
        if (mRunFault) return;
    }
}

VokScriptMgr::ResponseFunction VokScriptMgr::InstalledResponse(std::int32_t id) {
    return id >= 0 && id < kScriptResponseCount ? sResponses[id] : nullptr;
}

VokScriptMgr::QueryFunction VokScriptMgr::InstalledQuery(std::int32_t id) {
    return id >= 0 && id < kScriptQueryCount ? sQueries[id] : nullptr;
}

// An empty stack yields 0 and reads nothing.
std::int32_t VokScriptMgr::PopInt() {
    std::uint32_t word = 0;
    if (mStack.Size() == 0) [[unlikely]] {
        // The calling operation still runs to its end with this 0; RunBlock tests for the fault
        // once it has returned.
        Fault("an operand taken from an empty stack");
        return 0;
    }
    mStack.Pop(word);
    return static_cast<std::int32_t>(word);
}

// Just the low byte counts: 0x01 is true, 0x100 is false.
bool VokScriptMgr::PopBool() { return (static_cast<std::uint32_t>(PopInt()) & 0xFF) != 0; }

float VokScriptMgr::PopFloat() { return std::bit_cast<float>(PopInt()); }

// Deletes the block at once when no run is queued. Otherwise it marks it, and ExecutePendingBlocks
// calls again as each queued run comes up.
void VokScriptMgr::RetireBlock(Block* block) {
    KQASSERT(block);
    if (!block) return;
    if (!block->mDeletionPending) mTriggers[block->triggerType]->RemoveBlock(*block);
    if (block->pendingCount != 0) {
        block->mDeletionPending = true;
        return;
    }
    KQListIter<Block*> it = mBlocks.Find(block);
    if (!it.AtEnd()) mBlocks.Remove(it);
    mTriggers[block->triggerType]->Forget(*block);
    delete block;
}

// An id already enabled is left alone, so its blocks are not added to their triggers twice.
// Several blocks may share one id.
void VokScriptMgr::EnableBlocks(std::int32_t id) {
    if (mEnabledBlockIDs.Find(id) != mEnabledBlockIDs.End()) return;
    mEnabledBlockIDs.Insert(id);
    for (KQListIter<Block*> it = mBlocks.Begin(); !it.AtEnd(); ++it) {
        Block* block = *it;
        if (block->id == id) mTriggers[block->triggerType]->AddBlock(*block);
    }
}

// The blocks stay in mBlocks, and runs already queued stay queued.
void VokScriptMgr::DisableBlocks(std::int32_t id) {
    if (!mEnabledBlockIDs.Remove(id)) return;
    for (KQListIter<Block*> it = mBlocks.Begin(); !it.AtEnd(); ++it) {
        Block* block = *it;
        if (block->id == id) mTriggers[block->triggerType]->RemoveBlock(*block);
    }
}

// ---- temporary ids

std::int32_t VokScriptMgr::AddTemporaryObject(std::uint32_t objectID) {
    mObjectIDs.Insert(mNextTemporaryID, objectID);
    return mNextTemporaryID++;
}

std::int32_t VokScriptMgr::AddTemporaryUnit(std::uint32_t unitID) {
    mUnitIDs.Insert(mNextTemporaryID, unitID);
    return mNextTemporaryID++;
}

std::int32_t VokScriptMgr::AddTemporaryZone(std::int32_t zoneID) {
    mZoneIDs.Insert(mNextTemporaryID, zoneID);
    return mNextTemporaryID++;
}

std::int32_t VokScriptMgr::AddTemporaryString(const KQString& text) {
    mStrings.Insert(mNextTemporaryStringID, text);
    return mNextTemporaryStringID++;
}

// Ids are handed out without gaps, so the first one found in no map ends the sweep. Strings have
// their own counter and their own sweep.
void VokScriptMgr::FreeTemporaryIDs() {
    for (std::int32_t id = kFirstTemporaryScriptID;
         mObjectIDs.Remove(id) || mUnitIDs.Remove(id) || mZoneIDs.Remove(id); ++id) {
    }
    mNextTemporaryID = kFirstTemporaryScriptID;
    for (std::int32_t id = kFirstTemporaryScriptID; mStrings.Remove(id); ++id) {
    }
    mNextTemporaryStringID = kFirstTemporaryScriptID;
}
