// SimTurret: a vehicle's turret as the vehicle base builds it: its components (a node that
// turns about an axis at a speed, within a least and a greatest angle) and the rest pose
// each component starts from. The turret's aiming comes with the vehicle's weapons.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQVector.h"

class KQNode;

inline constexpr std::uint16_t kClassID_SimTurret = 43;

class SimTurret {
public:
    struct Component {
        KQNode* mNode = nullptr;
        KQVector3 mAxis{0.0f, 0.0f, 1.0f};
        float mSpeed = 0.0f;  // radians per second
        float mMinAngle = 0.0f;
        float mMaxAngle = 0.0f;
        float mAngle = 0.0f;
        KQMatrix33 mRestRotation;
    };

    // A component over that node turning about the axis; its index.
    std::uint32_t AddComponent(KQNode* node, const KQVector3& axis);
    std::uint32_t GetNumComponents() const { return mComponents.Size(); }
    const Component& GetComponent(std::uint32_t index) const { return mComponents[index]; }
    KQNode* GetComponentNode(std::uint32_t index) const;
    void SetComponentSpeed(std::uint32_t index, float radiansPerSecond);
    void SetComponentLimits(std::uint32_t index, float minAngle, float maxAngle);
    // Each component's rest pose is its node's rotation now.
    void ComputeRestPose();
    // Stream form: the component count (u32), then each component's angle. Read fails the
    // stream, changing nothing, when the count differs from the built turret's or an angle
    // is not finite; angles are kept within their limits.
    void Write(std::ostream& out) const;
    void Read(std::istream& in);

private:
    KQArray<Component> mComponents{2};
};
