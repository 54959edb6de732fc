// A frame of 64 soldiers' animation: each motion manager advances its walk, applies it to its
// 26 bones, builds the model transforms and the skin matrices. Its counterpart in the same
// run is the bare sampling of the same pose (BM_SamplePose_MotionData). Items are bones.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CharacterWriter.h"
#include "SmtWriter.h"
#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionNames.h"
#include "assets/character/CharacterLoader.h"
#include "assets/character/MotionManager.h"
#include "core/math/KQFastMath.h"

namespace {

// Times one animation step for a crowd of managers that share one motion bank and one character
// loader. A single Fixture is built on first use: it reads the bank from disk, turns the soldier
// skeleton into bone records in memory, and loads those back through CharacterLoader. It then
// starts the walk on each manager. The benchmark checks the fixture's ok flag before it touches
// the managers, then runs the same four calls on each of them per iteration.
constexpr int kCharacters = 64;
// The casual walk: the bank's slots are the motion-name table's ids.
const std::uint16_t kWalk = static_cast<std::uint16_t>(GetMotionNameID("5114_eum_cas_wlk2"));

// The soldier's skeleton as character-file bone records, children under their parents.
charmake::BoneLayout SkeletonLayout(const std::vector<smt::SkeletonBone>& bones, std::int32_t index) {
    charmake::BoneLayout layout;
    layout.name = bones[static_cast<std::size_t>(index)].name;
    layout.offset[0] = bones[static_cast<std::size_t>(index)].x;
    layout.offset[1] = bones[static_cast<std::size_t>(index)].y;
    layout.offset[2] = bones[static_cast<std::size_t>(index)].z;
    // Each call scans the whole table for bones whose parent is this index, so siblings keep their
    // table order. The recursion ends only if the parent links hold no cycle.
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].parent == index) layout.children.push_back(SkeletonLayout(bones, static_cast<std::int32_t>(i)));
    }
    return layout;
}

struct Fixture {
    // The managers are handed pointers to the bank and the loader. Members are destroyed in
    // reverse order, so managers must stay declared after both.
    MotionBank bank;
    BoneList bones;
    CharacterLoader loader;
    std::vector<std::unique_ptr<MotionManager>> managers;
    // Set only at the constructor's last step; every early return leaves it false.
    bool ok = false;

    Fixture() {
        KQFastMath::BuildTables();
        std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/data/motion/motion.dat", std::ios::binary);
        if (!bank.Read(in) || !bank.GetMotionData(kWalk) || bank.GetMotionData(kWalk)->GetNumFrames() == 0) return;
        const std::vector<smt::SkeletonBone>& skeleton = smt::SoldierSkeleton();
        bones.SetNumBones(static_cast<std::uint16_t>(skeleton.size()));
        for (std::size_t i = 0; i < skeleton.size(); ++i) bones.SetBoneName(static_cast<std::uint16_t>(i), skeleton[i].name);
        std::vector<std::uint8_t> records;
        charmake::AppendBoneRecord(records, SkeletonLayout(skeleton, 0));
        // The string is built from an iterator range, so zero bytes inside the records do not cut
        // it short.
        std::istringstream file(std::string(records.begin(), records.end()));
        if (!loader.ReadSkeleton(file, &bones)) return;
        for (int c = 0; c < kCharacters; ++c) {
            auto manager = std::make_unique<MotionManager>();
            manager->SetMotionBank(&bank);
            if (!manager->CreateFromLoader(&loader)) return;
            // The fifth argument differs per manager, so they do not all get the same start: 0 for
            // c = 0, 2.59 for c = 1, 163.17 for c = 63.
            manager->SetNextMotion(kWalk, true, 0, 0, 0.37f * static_cast<float>(c * 7) , 0);
            managers.push_back(std::move(manager));
        }
        ok = true;
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_AnimateCharacters_MotionManager(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("the soldier's skeleton or data/motion/motion.dat does not read");
        // SkipWithError does not leave the function, and the front() calls below need a manager to
        // exist.
        return;
    }
    for (auto _ : state) {
        for (auto& manager : f.managers) {
            manager->UpdateMotion(1.0f / 30.0f);
            manager->ApplyMotionsToBones();
            manager->UpdateBoneModelTransforms();
            manager->UpdateSkinMatrices();
        }
        benchmark::DoNotOptimize(f.managers.front()->GetCharacterNode());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters * f.managers.front()->GetNumBones());
}
BENCHMARK(BM_AnimateCharacters_MotionManager);


}  // namespace
