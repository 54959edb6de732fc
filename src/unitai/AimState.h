// AimState: how a soldier's AI aims: the scale the mission script puts on its accuracy.
#pragma once

class AimState {
public:
    float GetAccuracyModifier() const { return mAccuracyModifier; }
    void SetAccuracyModifier(float modifier) { mAccuracyModifier = modifier; }

private:
    float mAccuracyModifier = 1.0f;
};
