// Reads arbitrary bytes as the ragdoll data file. A read either refuses the file and keeps
// nothing, or keeps bodies of known names and constraints of bodies it has, within the limits,
// and writes a form that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "human/motion/RagdollData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    RagdollData ragdoll;
    if (!ragdoll.Read(in)) {
        if (!ragdoll.mBodies.empty() || !ragdoll.mConstraints.empty()) std::abort();
        return 0;
    }
    if (ragdoll.mBodies.size() > RagdollData::kMaxBodies || ragdoll.mConstraints.size() > RagdollData::kMaxConstraints)
        std::abort();
    for (const RagdollConstraintData& c : ragdoll.mConstraints) {
        if (c.bodyA >= ragdoll.mBodies.size() || c.bodyB >= ragdoll.mBodies.size()) std::abort();
    }
    std::ostringstream out;
    ragdoll.Write(out);
    RagdollData again;
    std::istringstream back(out.str());
    if (!again.Read(back)) std::abort();
    std::ostringstream twice;
    again.Write(twice);
    if (twice.str() != out.str()) std::abort();
    return 0;
}
