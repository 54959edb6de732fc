// Shared by the input tests: the input layer's clocks on FakeInputClock with scripts
// off, an input object whose events read as a vector, and a fixture with both fakes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/input/FakeInputDevices.h"
#include "frame/input/KQInputImplx.h"

namespace tavrin::test {

// While it lives, both clocks of the input layer read FakeInputClock (set to 1000 ms)
// and script recording and playback start off; at the end the clocks are unset and
// scripts are off again.
class FakeInputClocks {
public:
    FakeInputClocks() {
        FakeInputClock::now = 1000;
        KQInputImplx::SetSystemClock(FakeInputClock::Read);
        KQInputImplx::SetRealClock(FakeInputClock::Read);
        gRecordInput = gPlayInputScript = false;
    }
    ~FakeInputClocks() {
        KQInputImplx::SetSystemClock(nullptr);
        KQInputImplx::SetRealClock(nullptr);
        gRecordInput = gPlayInputScript = false;
    }
    FakeInputClocks(const FakeInputClocks&) = delete;
    FakeInputClocks& operator=(const FakeInputClocks&) = delete;
};

// An input layer whose events since the last Update a test reads as a vector.
class EventInput : public KQInputImplx {
public:
    std::vector<KQInputEvent> Events() {
        const KQInputEvent* events = nullptr;
        std::int32_t count = 0;
        GetEvents(events, count);
        return std::vector<KQInputEvent>(events, events + count);
    }
};

class InputTest : public testing::Test {
protected:
    FakeInputClocks clocks;
    FakeInputDevices devices;
};

}  // namespace tavrin::test
