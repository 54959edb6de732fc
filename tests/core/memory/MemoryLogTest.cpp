#include <gtest/gtest.h>

#include <string>

#include "core/memory/KQMemoryLog.h"
#include "platform/kernel/KernelMemory.h"
#include "support/TestDrives.h"

namespace {

plat::MemoryStatus gMachine;
bool FakeMemoryStatus(plat::MemoryStatus& status) {
    status = gMachine;
    return true;
}

std::string MemoryLogText() { return tavrin::test::ReadHostFile(tavrin::test::HostDir('r') + "/memory.log"); }

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(MemoryLog, LineStartsWithTheDropInAvailableMemory) {
    plat::SetMemoryStatusSource(&FakeMemoryStatus);
    gMachine.totalPhysical = 67108864;
    gMachine.availablePhysical = 50000000;
    KQEnableMemoryLog();
    ASSERT_NE(KQGetMemoryLogSwitch(), nullptr);
    *KQGetMemoryLogSwitch() = true;
    KQOpenMemoryLog();
    ASSERT_NE(KQGetMemoryLog(), nullptr);

    gMachine.availablePhysical -= 1000;
    KQWriteMemoryLogLine("Main: begin");
    EXPECT_TRUE(EndsWith(MemoryLogText(), "1000 <-- used by Main: begin, 17109864\n")) << MemoryLogText();

    gMachine.availablePhysical += 5000;  // memory came back: the first number is negative
    KQWriteMemoryLogLine("pool");
    EXPECT_TRUE(EndsWith(MemoryLogText(), "-5000 <-- used by pool, 17104864\n")) << MemoryLogText();

    KQSetMemoryLogOn(false);
    const std::string before = MemoryLogText();
    gMachine.availablePhysical -= 100;
    KQWriteMemoryLogLine("off");
    EXPECT_EQ(MemoryLogText(), before);

    // The reference moved with every line written, not with the skipped one.
    KQSetMemoryLogOn(true);
    KQWriteMemoryLogLine("on again");
    EXPECT_TRUE(EndsWith(MemoryLogText(), "100 <-- used by on again, 17104964\n")) << MemoryLogText();
    plat::SetMemoryStatusSource(nullptr);
}

}  // namespace
