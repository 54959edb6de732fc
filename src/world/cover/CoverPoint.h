// CoverPoint: one place where a soldier can take cover: at a wall (the plan vectors to the
// wall's two ends) or behind a cylinder (radius above 0), with its crouch, stand and taken
// flags; answers whether it shields from a threat, which side is open and how far to lean.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/math/KQVector.h"

class VokStreamReader;

class CoverPoint {
public:
    // The stored form: location, two boundaries, radius, crouch and stand flags.
    static constexpr std::uint32_t kStreamSize = 34;
    // How far a leaning soldier moves out towards a wall end.
    static constexpr float kLeanOffset = 0.3f;
    // Boundaries whose lengths differ by less than |(0.1, 0.1)| leave both sides open.
    static constexpr float kSideTolerance = 0.141421f;
    // A threat more than this off the wall's outward normal is not shielded (pi / 4).
    static constexpr float kCoverAngle = 0.785398f;

    enum ExposedSide : int { kExposed_Left = 1, kExposed_Right = 2, kExposed_Both = 3 };

    CoverPoint() = default;
    CoverPoint(const KQVector3& location, float radius, const KQVector2& left, const KQVector2& right, bool crouch);

    const KQVector3& GetLocation() const { return mLocation; }
    float GetRadius() const { return mRadius; }
    const KQVector2& GetLeftBoundry() const { return mLeftBoundry; }
    const KQVector2& GetRightBoundry() const { return mRightBoundry; }
    bool IsCylinder() const { return mRadius > 0.0f; }
    bool Crouch() const { return mCrouch != 0; }
    bool Stand() const { return mStand != 0; }
    bool IsTaken() const { return mTaken != 0; }
    void SetCrouch(bool on) { mCrouch = on ? 1 : 0; }
    void SetStand(bool on) { mStand = on ? 1 : 0; }
    void SetTaken(bool on) { mTaken = on ? 1 : 0; }

    // Whether a soldier standing at standing is shielded from threat: the threat lies
    // between the wall's ends and behind the wall (a cylinder: on the far side from the
    // standing place). Needs the scene's cover points for a cylinder's standing place.
    bool ProvidesCoverFrom(const KQVector3& threat, const KQVector3& standing) const;
    bool IsThreatWithinWall(const KQVector3& threat, const KQVector3& standing) const;
    bool IsThreatBehindWall(const KQVector3& threat) const;
    // 1: the left side is open (the point is nearer the left end), 2 the right, 3 both.
    int GetExposedSide() const;
    float GetLeftLeanX() const { return LeanOffset(mLeftBoundry).x; }
    float GetLeftLeanY() const { return LeanOffset(mLeftBoundry).y; }
    float GetRightLeanX() const { return LeanOffset(mRightBoundry).x; }
    float GetRightLeanY() const { return LeanOffset(mRightBoundry).y; }

    // The 34-byte stored form; reading clears the taken flag.
    void Write(std::ostream& out) const;
    void Read(VokStreamReader& in);

private:
    static KQVector2 LeanOffset(const KQVector2& boundary);

    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    KQVector2 mLeftBoundry{0.0f, 0.0f};
    KQVector2 mRightBoundry{0.0f, 0.0f};
    std::uint8_t mCrouch = 0;
    std::uint8_t mTaken = 0;
    std::uint8_t mStand = 0;
};
