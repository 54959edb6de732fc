// A motion controller over the recording motion manager and a fake soldier, with helpers to
// set the soldier's movement bits and variation seed.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "human/motion/HumanMotion.h"
#include "human/motion/FakeMotionOwner.h"
#include "human/motion/MotionState.h"
#include "human/motion/RecordingMotionManager.h"

namespace motion_test {

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        MotionState::GetSwitches() = MotionState::Switches{};
        motion = std::make_unique<HumanMotion>(owner, manager);
    }
    void TearDown() override { MotionState::GetSwitches() = MotionState::Switches{}; }

    // The movement word's flags and the variation seed in bits 13-15, this frame and the last.
    void Move(std::uint16_t flags, std::uint32_t seed = 0, bool sameAsLastFrame = true) {
        const auto word = static_cast<std::uint16_t>(flags | (seed << SimHumanState::kFidgetShift));
        owner.state.SetActionFlags(word);
        if (sameAsLastFrame) owner.previous.SetActionFlags(word);
    }
    // Steps one frame: the clock moves on and the state machine runs.
    void Step(float seconds = 1.0f / 30.0f) {
        owner.now += seconds;
        owner.frameTime = seconds;
        motion->UpdateStateMachine();
    }
    MotionState& State(std::int32_t id) { return *motion->GetState(id); }

public:

    FakeMotionOwner owner;
    RecordingMotionManager manager;
    std::unique_ptr<HumanMotion> motion;
};

}  // namespace motion_test
