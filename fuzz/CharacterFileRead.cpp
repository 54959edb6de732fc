// Reads arbitrary bytes as a whole character file (version, the QOB model portion through
// the renderer's registries, the skeleton of the soldier's 26 bones), as a character file's
// skeleton alone (the bone records after the model portion) and as a motion manager's
// saved state. A skeleton that reads keeps its bones within 32 with each index once, builds
// a manager that updates and skins without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ModelFileSupport.h"
#include "SmtWriter.h"
#include "assets/anim/Bone.h"
#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/character/CharacterLoader.h"
#include "assets/character/MotionManager.h"
#include "core/math/KQFastMath.h"

namespace {

const BoneList& Bones() {
    static BoneList list;
    static const bool filled = [] {
        const char* names[] = {"root", "spine", "head", "arm", "hand", "leg"};
        list.SetNumBones(6);
        for (std::uint16_t i = 0; i < 6; ++i) list.SetBoneName(i, names[i]);
        return true;
    }();
    (void)filled;
    return list;
}

// The soldier's skeleton, the one our character files are made on.
const BoneList& SoldierBones() {
    static BoneList list;
    static const bool filled = [] {
        const std::vector<smt::SkeletonBone>& skeleton = smt::SoldierSkeleton();
        list.SetNumBones(static_cast<std::uint16_t>(skeleton.size()));
        for (std::size_t i = 0; i < skeleton.size(); ++i) list.SetBoneName(static_cast<std::uint16_t>(i), skeleton[i].name);
        return true;
    }();
    (void)filled;
    return list;
}

MotionBank& Bank() {
    static MotionBank bank;
    static const bool filled = [] {
        bank.SetNumMotions(2);
        for (std::uint16_t id = 0; id < 2; ++id) bank.GetMotionData(id)->Allocate(12, 6);
        return true;
    }();
    (void)filled;
    return bank;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        // The whole file. What it registers goes back with the loader; a skeleton that
        // reads drives a manager whose skins are built for the model.
        tavrin::fuzz::ModelRenderer();
        std::istringstream in(bytes);
        CharacterLoader loader;
        if (loader.Read(in, "fuzz.chr", &SoldierBones())) {
            if (!loader.GetRoot() || !loader.GetModel() || loader.GetNumBones() > Bone::kMaxBones) std::abort();
            MotionManager manager;
            manager.SetMotionBank(&Bank());
            if (!manager.CreateFromLoader(&loader)) std::abort();
            manager.UpdateMotion(0.05f);
            manager.ApplyMotionsToBones();
            manager.UpdateBoneModelTransforms();
            manager.UpdateSkinMatrices();
            manager.UpdateModels();
            // A second character of the same name keeps the registered model and parses
            // its own portion past.
            std::istringstream again(bytes);
            CharacterLoader second;
            if (second.Read(again, "fuzz.chr", &SoldierBones()) && second.GetModel() != loader.GetModel()) std::abort();
        }
    }
    {
        std::istringstream in(bytes);
        CharacterLoader loader;
        if (loader.ReadSkeleton(in, &Bones())) {
            if (!loader.GetRoot() || loader.GetNumBones() > Bone::kMaxBones) std::abort();
            MotionManager manager;
            manager.SetMotionBank(&Bank());
            if (!manager.CreateFromLoader(&loader)) std::abort();
            manager.SetNextMotion(0, true, 3, 0, 0, 3);
            manager.UpdateMotion(0.05f);
            manager.ApplyMotionsToBones();
            manager.UpdateBoneModelTransforms();
            manager.UpdateBoundingBox();
            manager.GetHelperPoint("hand", nullptr, nullptr);
            for (std::uint16_t i = 0; i < manager.GetNumRainPoints(); ++i) manager.GetRainPoint(i, nullptr, nullptr);
        }
    }
    {
        std::istringstream skeleton(std::string("\x25\0\0\0\1\0\0\0\4\0\0\0root", 16) + std::string(28, '\0') +
                                    std::string(8, '\0'));
        CharacterLoader loader;
        if (!loader.ReadSkeleton(skeleton, &Bones())) std::abort();
        MotionManager manager;
        manager.SetMotionBank(&Bank());
        manager.CreateFromLoader(&loader);
        std::istringstream in(bytes);
        if (manager.ReadState(in)) {
            manager.UpdateMotion(0.05f);
            manager.ApplyMotionsToBones();
        }
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
