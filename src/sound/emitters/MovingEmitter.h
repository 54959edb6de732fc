// MovingEmitter: a sound whose source flies past the listener on a straight line at high
// speed (a bullet passing close by): launched from behind a point along a direction, it moves
// itself every frame while it plays.
#pragma once

#include "core/math/KQVector.h"
#include "sound/emitters/Emitter.h"

class KQRandom;

class MovingEmitter : public Emitter {
public:
    static constexpr float kMinSpeed = 175.0f;
    static constexpr float kMaxSpeed = 225.0f;
    // The source starts this many seconds before it passes the origin.
    static constexpr float kLeadTime = 0.3f;

    MovingEmitter();

    bool IsBasicEmitter() const override { return false; }
    bool IsMovingEmitter() const override { return true; }
    // The speed cleared; the direction keeps its last value.
    void Reset() override;
    // Moves while active and not paused, then the base update.
    void Update(float dt) override;

    // Placed kLeadTime behind the origin along the unit direction (another is an assertion and
    // is kept as it is), at a speed drawn from the sound's random stream.
    void Launch(const KQVector3& origin, const KQVector3& direction, KQRandom& random);
    // As above with the speed given (the draw's result).
    void LaunchAtSpeed(const KQVector3& origin, const KQVector3& direction, float speed);

    float GetSpeed() const { return mSpeed; }
    const KQVector3& GetDirection() const { return mDirection; }

private:
    float mSpeed = 0.0f;
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
};
