// The memory tracker of the play tests' process: each test reads the whole trace of the game
// it started into this process, a tree of heap blocks a line (some 180,000 blocks for the
// grenade's 600 frames on m01), more than the table sized for the game's own live blocks
// holds. This program sizes its table for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory/KQXMemTracker.h"
#include "play/PlayRun.h"
#include "support/AssertRecorder.h"

// This program's own definition, in place of the library's.
std::uint32_t KQXMemTrackerTableSlots() { return 1u << 22; }

namespace {

using tavrin::test::Json;

// Trace lines of the soldiers' once-a-second form, held as the play tests hold them: every
// block they take is entered in the table and counted, none is left untracked.
TEST(PlayMemory, AWholeTraceReadIntoTheProcessIsCountedBlockByBlock) {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    tavrin::test::AssertRecorder asserts;
    const std::uint32_t untracked = tracker->GetNumUntracked();
    const std::uint32_t blocks = tracker->GetNumAllocations(kTotalMemory);
    const std::string line =
        R"({"t":12.5,"f":750,"obj":"soldier","id":4101,"name":"Kessa yard rifleman two",)"
        R"("pos":[10.25,-3.5,0.0],"order":{"kind":"take cover","target":"the pump house wall"}})";
    std::vector<Json> lines;
    for (int i = 0; i < 30000; ++i) lines.push_back(Json::parse(line));
    EXPECT_GT(tracker->GetNumAllocations(kTotalMemory) - blocks, KQXMemTracker::kAllocationTableSlots);
    EXPECT_EQ(tracker->GetNumUntracked(), untracked);
    EXPECT_FALSE(asserts.Fired("i != kInvalidArrayIndex"));
}

}  // namespace
