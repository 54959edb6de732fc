/*
 * Turns a binary stream into a checked list of ragdoll bodies and constraints, and writes such
 * lists back in the same field order. Reading goes through a stream reader whose Ok state is
 * tested before values are judged, so a short read is told apart from bad content. Records gather
 * in local lists and reach the object only after the last check, while every refusal logs one line
 * and returns false. Constraints name their bodies by index in the list, so bodies come first and
 * their order must be kept.
 */
#include "human/motion/RagdollData.h"

#include <cmath>
#include <cstring>

#include "core/debug/KQDebugger.h"
#include "frame/messages/VokStreamReader.h"
#include "human/motion/HumanMotion.h"

namespace {

constexpr const char* kWho = "RagdollData::Read";

// A body is tied to the skeleton by its name alone: the prefix, then a bone type name matched
// exactly, case included. A name shorter than the prefix fails the compare, so the substr below
// stays in range.
bool KnownBodyName(const std::string& name) {
    static const std::string prefix = "Ragdoll ";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string bone = name.substr(prefix.size());
    for (std::uint32_t i = 0; i < HumanMotion::kNumBoneTypes; ++i) {
        if (bone == HumanMotion::GetBoneTypeName(i)) return true;
    }
    return false;
}

template <std::size_t N>
bool Finite(const float (&values)[N]) {
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

template <std::size_t N>
void Floats(VokStreamReader& r, float (&values)[N]) {
    for (float& v : values) v = r.Get<float>();
}

template <std::size_t N>
void PutFloats(std::ostream& out, const float (&values)[N]) {
    for (float v : values) VokPut<float>(out, v);
}

// Always returns false, so a caller can log and leave in one statement.
bool Refuse(const char* why, std::uint64_t value) {
    KQChannelLine(0, kWho, " - ", why, " (", value, "), no ragdoll");
    return false;
}

}  // namespace

// The old content is dropped first, so after a refusal the object is empty rather than holding the
// previous ragdoll.
bool RagdollData::Read(std::istream& in) {
    mBodies.clear();
    mConstraints.clear();
    VokStreamReader r(in, kWho);
    char magic[4] = {};
    r.Bytes(magic, sizeof(magic));
    const std::uint32_t version = r.Get<std::uint32_t>();
    if (!r.Ok() || std::memcmp(magic, kMagic, sizeof(magic)) != 0) return Refuse("not a ragdoll file", 0);
    if (version != kVersion) return Refuse("an unknown version", version);

    std::vector<RagdollBodyData> bodies;
    // A body is at least its name's length word and 11 floats.
    const std::uint32_t numBodies = r.Count<std::uint32_t>(48, kMaxBodies, "body count");
    for (std::uint32_t i = 0; r.Ok() && i < numBodies; ++i) {
        RagdollBodyData body;
        const KQString name = r.Text(kMaxNameLength);
        body.name = name.CStr();
        body.mass = r.Get<float>();
        Floats(r, body.position);
        Floats(r, body.rotation);
        Floats(r, body.size);
        // Leaves the loop before the half-read body is judged; the check after both loops then
        // reports the cut file.
        if (!r.Ok()) break;
        if (!KnownBodyName(body.name)) return Refuse("a body of no bone of the skeleton", i);
        for (const RagdollBodyData& other : bodies) {
            if (other.name == body.name) return Refuse("a body named twice", i);
        }
        // A NaN size fails these comparisons, but an infinite one passes them, hence the Finite
        // test as well. A mass of zero is accepted.
        const bool sized = body.size[0] > 0.0f && body.size[1] > 0.0f && body.size[2] > 0.0f;
        if (!std::isfinite(body.mass) || body.mass < 0.0f || !Finite(body.position) || !Finite(body.rotation) ||
            !Finite(body.size) || !sized)
            return Refuse("a body with a bad mass, place or size", i);
        bodies.push_back(body);
    }
    std::vector<RagdollConstraintData> constraints;
    const std::uint32_t numConstraints = r.Count<std::uint32_t>(72, kMaxConstraints, "constraint count");
    for (std::uint32_t i = 0; r.Ok() && i < numConstraints; ++i) {
        RagdollConstraintData c;
        c.kind = r.Get<std::int32_t>();
        c.bodyA = r.Get<std::uint32_t>();
        c.bodyB = r.Get<std::uint32_t>();
        Floats(r, c.pivot);
        Floats(r, c.axis);
        Floats(r, c.planeAxis);
        Floats(r, c.limits);
        if (!r.Ok()) break;
        // Indices are unsigned, so one test covers the range: with 11 bodies 0 to 10 pass, and a
        // stored -1 reads as 4294967295 and is refused.
        if (c.bodyA >= bodies.size() || c.bodyB >= bodies.size() || c.bodyA == c.bodyB)
            return Refuse("a constraint of bodies the file lacks", i);
        if (!Finite(c.pivot) || !Finite(c.axis) || !Finite(c.planeAxis) || !Finite(c.limits))
            return Refuse("a constraint with a value that is not finite", i);
        constraints.push_back(c);
    }
    if (!r.Ok()) return Refuse("the file is cut short", 0);
    mBodies = std::move(bodies);
    mConstraints = std::move(constraints);
    return true;
}

// Field order and widths must match Read; a change to either needs the other changed too.
void RagdollData::Write(std::ostream& out) const {
    out.write(kMagic, sizeof(kMagic));
    VokPut<std::uint32_t>(out, kVersion);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mBodies.size()));
    for (const RagdollBodyData& body : mBodies) {
        VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(body.name.size()));
        out.write(body.name.data(), static_cast<std::streamsize>(body.name.size()));
        VokPut<float>(out, body.mass);
        PutFloats(out, body.position);
        PutFloats(out, body.rotation);
        PutFloats(out, body.size);
    }
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mConstraints.size()));
    for (const RagdollConstraintData& c : mConstraints) {
        VokPut<std::int32_t>(out, c.kind);
        VokPut<std::uint32_t>(out, c.bodyA);
        VokPut<std::uint32_t>(out, c.bodyB);
        PutFloats(out, c.pivot);
        PutFloats(out, c.axis);
        PutFloats(out, c.planeAxis);
        PutFloats(out, c.limits);
    }
}

// Takes the full name, prefix included, and gives the index that constraints use, or -1 when there
// is none. Read refuses duplicates, so in a list it loaded the first match is the only one.
std::int32_t RagdollData::FindBody(const std::string& name) const {
    for (std::size_t i = 0; i < mBodies.size(); ++i) {
        if (mBodies[i].name == name) return static_cast<std::int32_t>(i);
    }
    return -1;
}
