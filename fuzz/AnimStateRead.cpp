// Reads arbitrary bytes as the saved forms of the skeleton: a bone hierarchy, one bone's
// animation state, a motion play-info list and a limb-anchor list. What reads stays within
// 32 bones, samples and updates without fault, and its written form reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "assets/anim/Bone.h"
#include "assets/anim/MotionBank.h"
#include "core/math/KQFastMath.h"

namespace {

// Walks siblings in the loop and recurses only into children, so the call depth follows the depth
// of the tree, not its bone count. A null bone gives 0; a root with two leaf children gives 1 + (1
// + 1) = 3.
std::uint32_t CountBones(const Bone* bone) {
    std::uint32_t count = 0;
    for (; bone; bone = bone->GetRightSibling()) count += 1 + CountBones(bone->GetLeftChild());
    return count;
}

// The static initializer fills the bank on the first call only, so later inputs share the same
// four motions and must leave them unchanged.
const MotionBank& Bank() {
    static MotionBank bank;
    static const bool filled = [] {
        MotionBank& b = bank;
        b.SetNumMotions(4);
        for (std::uint16_t id = 0; id < 4; ++id) {
            MotionData& motion = *b.GetMotionData(id);
            motion.SetMotionID(static_cast<std::int16_t>(id));
            motion.Allocate(static_cast<std::uint16_t>(10 + id), 2);
            motion.SetNumRotationKeys(0, 2);
            motion.SetRotationKey(0, 0, 0, KQQuat());
            // The second key's position, 9, stays below the first Allocate argument of every
            // motion (10 to 13). The quaternion has unit length: 0.36 + 0.64 = 1.
            motion.SetRotationKey(0, 1, 9, KQQuat(0.0f, 0.6f, 0.0f, 0.8f));
            motion.SetNumTranslationKeys(1, 1);
            motion.SetTranslationKey(1, 0, 3, KQVector3(1.0f, 2.0f, 3.0f));
        }
        return true;
    }();
    (void)filled;
    return bank;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The count outlives a call, so it is cleared here for the check at the end to cover this
    // input alone.
    tavrin::fuzz::FatalErrorCount() = 0;
    {
        std::istringstream in(bytes);
        Bone root;
        const bool ok = root.ReadHierarchy(in);
        // Checked before looking at ok, so a refused read must not leave an oversized tree behind
        // either.
        if (CountBones(&root) > Bone::kMaxBones) std::abort();
        if (ok) {
            std::ostringstream out;
            root.WriteHierarchy(out);
            std::istringstream back(out.str());
            Bone again;
            if (!again.ReadHierarchy(back)) std::abort();
            std::ostringstream twice;
            again.WriteHierarchy(twice);
            // Compares two written forms, not the input, which may hold bytes the reader never
            // consumed.
            if (twice.str() != out.str()) std::abort();
            root.UpdateModelTransforms();
            KQBoundbox box;
            root.AddToBoundingBox(box);
        }
    }
    {
        std::istringstream in(bytes);
        Bone bone;
        bone.SetLocalLocation(KQVector3(0.0f, 0.0f, 1.0f));
        if (bone.ReadState(in, &Bank())) {
            std::ostringstream out;
            bone.WriteState(out);
            std::istringstream back(out.str());
            Bone again;
            if (!again.ReadState(back, &Bank())) std::abort();
            std::ostringstream twice;
            again.WriteState(twice);
            if (twice.str() != out.str()) std::abort();
            bone.UpdateLimbAnchors(0.016f);
            bone.ApplyLocationOverrides();
        }
        // Runs after a refused ReadState too, so whatever list the bone then holds must still be
        // usable.
        MotionPlayInfoList& list = bone.GetOwnMotionPlayInfoList();
        for (MotionPlayInfo* info = list.First(); info; info = info->GetNext()) {
            if (!info->GetMotionData(0)) std::abort();  // entries without their motion are dropped
        }
        // The bank sets keys for indices 0 and 1 only; index 2 samples one without any.
        for (std::uint16_t b = 0; b < 3; ++b) {
            KQQuat q;
            KQVector3 v;
            list.GetRotation(b, q);
            list.GetLocation(b, bone.GetLocalLocation(), v);
        }
    }
    {
        std::istringstream in(bytes);
        MotionPlayInfoList plays;
        plays.Read(in, &Bank());
        // Continues on the same stream, from where the play-info list stopped.
        LimbAnchorList anchors;
        anchors.Read(in);
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
