#include "RagdollSample.h"

#include <string>

namespace {

// Metres, z up, facing +x (the game's forward), the left side +y; the joints of the bind
// pose: hips 0.90, knees 0.48, shoulders 1.40, elbows 1.12, neck 1.45.
struct Body {
    const char* bone;
    float mass;
    float x, y, z;           // centre
    float sx, sy, sz;        // full extents
};

constexpr Body kBodies[] = {
    {"root_pelvis", 12.0f, 0.0f, 0.0f, 0.92f, 0.20f, 0.30f, 0.16f},
    {"L_thigh", 9.0f, 0.0f, 0.10f, 0.69f, 0.16f, 0.15f, 0.42f},
    {"L_calf", 4.0f, 0.0f, 0.10f, 0.28f, 0.13f, 0.12f, 0.40f},
    {"R_thigh", 9.0f, 0.0f, -0.10f, 0.69f, 0.16f, 0.15f, 0.42f},
    {"R_calf", 4.0f, 0.0f, -0.10f, 0.28f, 0.13f, 0.12f, 0.40f},
    {"stomach", 20.0f, 0.0f, 0.0f, 1.19f, 0.20f, 0.32f, 0.40f},
    {"L_upperarm", 2.5f, 0.0f, 0.19f, 1.27f, 0.10f, 0.10f, 0.30f},
    {"L_forearm", 1.5f, 0.0f, 0.19f, 1.00f, 0.09f, 0.09f, 0.24f},
    {"head", 5.0f, 0.01f, 0.0f, 1.62f, 0.22f, 0.20f, 0.24f},
    {"R_upperarm", 2.5f, 0.0f, -0.19f, 1.27f, 0.10f, 0.10f, 0.30f},
    {"R_forearm", 1.5f, 0.0f, -0.19f, 1.00f, 0.09f, 0.09f, 0.24f},
};

RagdollConstraintData Joint(std::int32_t kind, std::uint32_t a, std::uint32_t b, float x, float y, float z) {
    RagdollConstraintData c;
    c.kind = kind;
    c.bodyA = a;
    c.bodyB = b;
    c.pivot[0] = x;
    c.pivot[1] = y;
    c.pivot[2] = z;
    return c;
}

// A cone about the downward (or upward) axis with its plane and twist limits.
RagdollConstraintData Cone(std::uint32_t a, std::uint32_t b, float y, float z, float down, float cone, float twist) {
    RagdollConstraintData c = Joint(7, a, b, 0.0f, y, z);
    c.axis[0] = 0.0f;
    c.axis[2] = down;
    c.planeAxis[0] = 0.0f;
    c.planeAxis[1] = 1.0f;
    c.limits[2] = cone;
    c.limits[3] = cone * 0.5f;
    c.limits[4] = -twist;
    c.limits[5] = twist;
    return c;
}

// A hinge about the sideways axis pointing right, -y (knees and elbows), with its limits:
// a positive angle carries the lower limb forward.
RagdollConstraintData Hinge(std::uint32_t a, std::uint32_t b, float y, float z, float low, float high) {
    RagdollConstraintData c = Joint(2, a, b, 0.0f, y, z);
    c.axis[0] = 0.0f;
    c.axis[1] = -1.0f;
    c.limits[0] = low;
    c.limits[1] = high;
    return c;
}

}  // namespace

RagdollData MakeSampleRagdoll() {
    RagdollData data;
    for (const Body& b : kBodies) {
        RagdollBodyData body;
        body.name = std::string("Ragdoll ") + b.bone;
        body.mass = b.mass;
        body.position[0] = b.x;
        body.position[1] = b.y;
        body.position[2] = b.z;
        body.size[0] = b.sx;
        body.size[1] = b.sy;
        body.size[2] = b.sz;
        data.mBodies.push_back(body);
    }
    data.mConstraints = {
        Cone(0, 1, 0.10f, 0.90f, -1.0f, 1.2f, 0.3f),     // left hip
        Hinge(1, 2, 0.10f, 0.48f, -2.4f, 0.0f),          // left knee
        Cone(0, 3, -0.10f, 0.90f, -1.0f, 1.2f, 0.3f),    // right hip
        Hinge(3, 4, -0.10f, 0.48f, -2.4f, 0.0f),         // right knee
        Cone(0, 5, 0.0f, 1.00f, 1.0f, 0.5f, 0.4f),       // waist
        Cone(5, 6, 0.19f, 1.40f, -1.0f, 1.6f, 0.8f),     // left shoulder
        Hinge(6, 7, 0.19f, 1.12f, 0.0f, 2.4f),           // left elbow
        Joint(1, 5, 8, 0.0f, 0.0f, 1.45f),               // neck
        Cone(5, 9, -0.19f, 1.40f, -1.0f, 1.6f, 0.8f),    // right shoulder
        Hinge(9, 10, -0.19f, 1.12f, 0.0f, 2.4f),         // right elbow
    };
    return data;
}
