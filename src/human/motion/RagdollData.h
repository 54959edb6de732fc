// RagdollData: the soldier's ragdoll as its data file "ragdoll.hke" keeps it (a small binary
// form of ours): named rigid bodies with mass, place in the T pose and box size, and the
// joints between them (kinds 1 ball-and-socket, 2 hinge, 7 cone and twist) with their limits.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

struct RagdollBodyData {
    std::string name;  // "Ragdoll " and a bone's name
    float mass = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
    float size[3] = {0.0f, 0.0f, 0.0f};            // the full extents of its box
};

struct RagdollConstraintData {
    std::int32_t kind = 1;
    std::uint32_t bodyA = 0;  // indices into the bodies
    std::uint32_t bodyB = 0;
    float pivot[3] = {0.0f, 0.0f, 0.0f};
    float axis[3] = {1.0f, 0.0f, 0.0f};
    float planeAxis[3] = {0.0f, 1.0f, 0.0f};
    // minimum and maximum angle (hinge), cone, plane, twist minimum and maximum (cone and
    // twist), radians.
    float limits[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

class RagdollData {
public:
    static constexpr char kMagic[4] = {'T', 'R', 'D', 'L'};
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::uint32_t kMaxBodies = 32;
    static constexpr std::uint32_t kMaxConstraints = 64;
    static constexpr std::uint32_t kMaxNameLength = 64;

    // The magic and version, the bodies, the constraints (little-endian). False, with a line
    // on channel 0 and nothing kept, for a short or wrong file: counts above the limits, a
    // body name that is not "Ragdoll " and one of the skeleton's bones or that comes twice,
    // a value that is not finite, a mass below 0 or a size not above 0, or a constraint
    // naming a body the file lacks or joining a body to itself. Constraints of other kinds
    // are kept: the ragdoll skips them.
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;

    // The body of that name, -1 when none.
    std::int32_t FindBody(const std::string& name) const;

    std::vector<RagdollBodyData> mBodies;
    std::vector<RagdollConstraintData> mConstraints;
};
