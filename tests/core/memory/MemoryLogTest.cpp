#include <gtest/gtest.h>

#include <string>

#include "core/memory/KQMemoryLog.h"
#include "platform/kernel/KernelMemory.h"
#include "support/TestDrives.h"

namespace {

// A process of known size: what it uses of the 64 MiB budget, and its heap.
plat::MemoryStatus gProcess;
bool FakeMemoryStatus(plat::MemoryStatus& status) {
    status = gProcess;
    status.availablePhysical = status.usedPhysical < status.totalPhysical ? status.totalPhysical - status.usedPhysical : 0;
    return true;
}

std::string MemoryLogText() { return tavrin::test::ReadHostFile(tavrin::test::HostDir('r') + "/memory.log"); }

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(MemoryLog, LineStartsWithTheDropInAvailableMemory) {
    plat::SetMemoryStatusSource(&FakeMemoryStatus);
    gProcess.totalPhysical = 67108864;
    gProcess.usedPhysical = 17108864;
    gProcess.heapInUse = 9000000;
    KQEnableMemoryLog();
    ASSERT_NE(KQGetMemoryLogSwitch(), nullptr);
    *KQGetMemoryLogSwitch() = true;
    KQOpenMemoryLog();
    ASSERT_NE(KQGetMemoryLog(), nullptr);
    EXPECT_EQ(MemoryLogText().rfind("# bytes more resident than at the line before <-- used by step, resident bytes "
                                    "(heap: ", 0),
              0u)
        << "the file opens with the line on how to read it";

    gProcess.usedPhysical += 1000;
    gProcess.heapInUse += 800;
    KQWriteMemoryLogLine("Main: begin");
    EXPECT_TRUE(EndsWith(MemoryLogText(), "1000 <-- used by Main: begin, 17109864 (heap 9000800, budget 67108864)\n"))
        << MemoryLogText();

    gProcess.usedPhysical -= 5000;  // memory came back: the first number is negative
    KQWriteMemoryLogLine("pool");
    EXPECT_TRUE(EndsWith(MemoryLogText(), "-5000 <-- used by pool, 17104864 (heap 9000800, budget 67108864)\n"))
        << MemoryLogText();

    KQSetMemoryLogOn(false);
    const std::string before = MemoryLogText();
    gProcess.usedPhysical += 100;
    KQWriteMemoryLogLine("off");
    EXPECT_EQ(MemoryLogText(), before);

    // The reference moved with every line written, not with the skipped one.
    KQSetMemoryLogOn(true);
    KQWriteMemoryLogLine("on again");
    EXPECT_TRUE(EndsWith(MemoryLogText(), "100 <-- used by on again, 17104964 (heap 9000800, budget 67108864)\n"))
        << MemoryLogText();

    // Past the budget nothing is available any more, yet the drop still tells the growth.
    gProcess.usedPhysical = 67108864 + 4096;
    KQWriteMemoryLogLine("over");
    gProcess.usedPhysical += 4096;
    KQWriteMemoryLogLine("further over");
    EXPECT_TRUE(EndsWith(MemoryLogText(), "4096 <-- used by further over, 67117056 (heap 9000800, budget 67108864)\n"))
        << MemoryLogText();

    // The closing line holds the largest figures of any line, even from different lines.
    gProcess.usedPhysical = 20000000;
    gProcess.heapInUse = 30000000;
    KQWriteMemoryLogLine("heap peak");
    KQWriteMemoryLogPeak();
    EXPECT_TRUE(EndsWith(MemoryLogText(), "peak: resident 67117056 (heap 30000000, budget 67108864)\n"))
        << MemoryLogText();
    plat::SetMemoryStatusSource(nullptr);
}

}  // namespace
