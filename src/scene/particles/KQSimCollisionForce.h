// KQSimCollisionForce: bounces a moving point off the world's collision geometry, which it
// reaches through callbacks the simulation installs once for every instance: the segment
// test, and the reading and writing of the handle of the world part it collides with.
#pragma once

#include <istream>
#include <ostream>

#include "scene/particles/KQForce.h"

class KQSimCollisionForce : public KQForce {
public:
    // True when the segment from previous to position hits the geometry, with the impact
    // point, the surface normal there and the distance along the segment.
    using CollisionCallback = bool (*)(const KQVector3& previous, const KQVector3& position, KQVector3& impactPoint,
                                       KQVector3& impactNormal, float& distance);
    // The handle's stream form; false when it cannot be read or written.
    using ReadCallback = bool (*)(std::istream& in, void*& appData);
    using WriteCallback = bool (*)(std::ostream& out, const void* appData);

    KQSimCollisionForce() : KQForce(kForceType_SimCollision, 1) {}

    // Without a hit the point is left as it is. On a hit the point sits 0.01 above the
    // impact along the normal and the velocity is mirrored off the surface (by the caller's
    // scale), turned at random within a cone whose width grows with the spread, and damped.
    // True once the collision callback has been asked, hit or not; false when none is
    // installed.
    bool Apply(const KQVector3& previous, KQVector3& position, KQVector3& velocity, float factor, float& stepTime,
               float elapsed, float scale) override;
    // Nothing to move.
    void Transform(const KQTransform& transform) override { (void)transform; }
    // Spread, damping (f32 each), then what the installed callback reads or writes.
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    float GetSpread() const { return mSpread; }
    void SetSpread(float spread) { mSpread = spread; }
    float GetDamping() const { return mDamping; }
    void SetDamping(float damping) { mDamping = damping; }
    void* GetAppData() const { return mAppData; }
    void SetAppData(void* appData) { mAppData = appData; }

    // Installed once (null removes); shared by every instance.
    static void SetCollisionCallback(CollisionCallback callback) { sCollision = callback; }
    static void SetReadCallback(ReadCallback callback) { sRead = callback; }
    static void SetWriteCallback(WriteCallback callback) { sWrite = callback; }
    static CollisionCallback GetCollisionCallback() { return sCollision; }

private:
    float mSpread = 0.0f;
    float mDamping = 0.5f;
    void* mAppData = nullptr;

    static inline CollisionCallback sCollision = nullptr;
    static inline ReadCallback sRead = nullptr;
    static inline WriteCallback sWrite = nullptr;
};
