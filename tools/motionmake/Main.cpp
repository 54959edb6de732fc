// motionmake: writes our standing, walking and jogging cycles of the soldier's skeleton as
// motion files in <data>/motion/, named as the motion-name table names those motions, then
// loads them as the game does into the bank "motion.dat": one slot per motion id of the
// table, the slots of motions we do not make left empty.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "SmtWriter.h"
#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionLoader.h"
#include "assets/anim/MotionNames.h"
#include "core/files/KQModSystem.h"
#include "core/math/KQFastMath.h"
#include "platform/kernel/KernelDrives.h"

namespace {

// Bit 19 of a motion's flag word: the motion travels, so its root movement on the
// ground plane is taken out into its velocity.
constexpr std::uint32_t kMotionFlag_Travels = 1u << 19;

struct MotionFile {
    const char* name;
    smt::Motion (*make)();
    std::uint32_t flags;
};

// Standing casually, the casual walk and the casual jog.
const MotionFile kMotions[] = {
    {"5000_us_cas_a", &smt::MakeIdle, 0},
    {"5114_eum_cas_wlk2", &smt::MakeWalk, kMotionFlag_Travels},
    {"5166_eum_cas_jog", &smt::MakeRun, kMotionFlag_Travels},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: motionmake <data directory>\n");
        return 2;
    }
    const std::filesystem::path data = std::filesystem::absolute(argv[1]);
    const std::filesystem::path motionDir = data / "motion";
    std::filesystem::create_directories(motionDir);
    for (const MotionFile& file : kMotions) {
        std::ofstream out(motionDir / (std::string(file.name) + ".smt"), std::ios::binary | std::ios::trunc);
        smt::Write(out, file.make());
        if (!out) {
            std::fprintf(stderr, "motionmake: cannot write %s.smt\n", file.name);
            return 1;
        }
    }

    KQFastMath::BuildTables();
    // Load them back as the game does: through the mod file system, thinned at rate 4.
    plat::SetDriveRoot('d', data.c_str());
    plat::SetRunDirectory(data.c_str());
    KQModSystem mods;
    mods.AddDiscMod();
    BoneList bones;
    const std::vector<smt::SkeletonBone>& skeleton = smt::SoldierSkeleton();
    bones.SetNumBones(static_cast<std::uint16_t>(skeleton.size()));
    for (std::size_t i = 0; i < skeleton.size(); ++i) bones.SetBoneName(static_cast<std::uint16_t>(i), skeleton[i].name);
    MotionBank bank;
    bank.SetNumMotions(static_cast<std::uint16_t>(kNumMotions));
    for (const MotionFile& file : kMotions) {
        const std::int32_t id = GetMotionNameID(file.name);
        if (id >= kNumMotions) {
            std::fprintf(stderr, "motionmake: %s is not a motion name\n", file.name);
            return 1;
        }
        const std::uint8_t travels = (file.flags & kMotionFlag_Travels) ? 1 : 0;
        MotionLoader loader;
        loader.SetBoneList(&bones);
        loader.SetReductionMode(MotionLoader::kReduction_ByRate);
        loader.SetReductionParameter(4.0f);
        loader.SetRebaseTranslation(1, 1, 1);
        loader.SetExtractVelocity(travels, travels, 0);
        if (!loader.Load(*bank.GetMotionData(id), (std::string("motion\\") + file.name).c_str(), static_cast<std::int16_t>(id), file.flags)) {
            std::fprintf(stderr, "motionmake: %s.smt does not load\n", file.name);
            return 1;
        }
    }
    std::filesystem::remove(motionDir / "motion.dat");
    if (!bank.WriteMotionDataBank("d:\\motion\\motion.dat")) {
        std::fprintf(stderr, "motionmake: cannot write motion.dat\n");
        return 1;
    }
    return 0;
}
