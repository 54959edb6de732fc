// SimPhysicsStepper: the fixed-step clock of the physics world: frame time goes into an
// accumulator that is stepped in whole steps, at most 20 a frame; the rest, however large,
// is carried to the next frames.
#pragma once

#include <cstdint>

class SimPhysicsStepper {
public:
    static constexpr std::int32_t kMaxStepsPerFrame = 20;
    static constexpr float kDefaultStep = 0.016f;
    // The accumulator starts a little above one step, so the first stepped frame steps.
    static constexpr float kStartSlack = 0.01f;

    explicit SimPhysicsStepper(float step = kDefaultStep) : mStep(step), mAccumulator(step + kStartSlack) {}

    // Adds the frame time and calls step(length) for each whole step while the accumulator is
    // strictly above one step; answers the steps taken.
    template <typename StepFn>
    std::int32_t Advance(float frameTime, StepFn&& step) {
        mAccumulator += frameTime;
        std::int32_t steps = 0;
        while (mAccumulator > mStep && steps < kMaxStepsPerFrame) {
            step(mStep);
            mAccumulator -= mStep;
            ++steps;
        }
        return steps;
    }

    float GetStep() const { return mStep; }
    // A step length that is not positive is refused.
    void SetStep(float step) {
        if (step > 0.0f) mStep = step;
    }
    float GetAccumulator() const { return mAccumulator; }
    void SetAccumulator(float seconds) { mAccumulator = seconds; }

private:
    float mStep;
    float mAccumulator;
};
